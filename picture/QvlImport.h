// The importer: turns image files into pictures. The reader state is filled by ImportOne and
// the format readers (one per format, each in its own file); the Import-folder scan keeps
// three lists of the files it met and reports them in the "Import" dialog.
#pragma once

#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class c_QvlPic;
class c_QvlLayer;
class c_KivFil_FolderScan;
class cKiv_Window;

// Why a file was not imported; the report words each cause.
enum QvlImportCause : int32_t {
    kQvlImportUnknownFormat = 0, // no reader for the file name's extension
    kQvlImportUnreadable = 1,    // the file could not be read, or its reader refused it
    kQvlImportTooLarge = 2,      // its size or its declared dimensions do not fit memory
    // The file is good but stays in the Import folder, whatever the report's ticks say:
    kQvlImportNotSaved = 3, // the picture's folder could not be written whole (reason kept)
    kQvlImportNoPlace = 4,  // the application had no free place to open it from again
};
constexpr int32_t kQvlImportCauses = 5;

// Whether the report may delete the file of a failed entry of that cause when ticked.
inline bool QvlImport_CauseDeletable(int32_t cause) {
    return cause != kQvlImportNotSaved && cause != kQvlImportNoPlace;
}

// One file of a scan's lists: the name the file system holds (the only name files are
// deleted by) and the Mac Roman form shown to the user.
struct QvlImportEntry {
    std::string hostName;
    std::string displayName;
    int32_t cause = kQvlImportUnknownFormat; // failed list only
    int32_t reason = 0;                      // a KivFilFailure, for kQvlImportNotSaved
    uint64_t size = 0;                       // the file as the scan found it
    int64_t modified = 0;
    int32_t picId = 0;     // imported: the unique id of the picture made from it
    bool regular = true;   // a regular file; anything else (a pipe, a device) is never removed
    bool heldBack = false; // kept by the answer while its picture was not safe on disk
};

// A file the user kept in the Import folder: passed over by every later scan of the run
// while its name, length and modification time stay the same.
struct QvlImportKept {
    std::string hostName;
    uint64_t size = 0;
    int64_t modified = 0;
    bool operator==(const QvlImportKept&) const = default;
};

// The KivFilFailure reasons a save can give: every kind.
constexpr int32_t kQvlImportSaveReasons = kKivFilFailureCount;

// The report's numbers: imported, resized, failed by cause, and the files not saved by the
// disk's reason.
struct QvlImportCounts {
    int32_t imported = 0, resized = 0;
    int32_t failedBy[kQvlImportCauses] = {};
    int32_t notSavedBy[kQvlImportSaveReasons] = {};
};

class cQvl_Import {
public:
    // The three lists of the last scan and the report's ticks. Each report starts with the
    // imported files ticked, unless one was resized (deleting it would lose the full-size
    // original), and the failed ones unticked: deleting a file that was not imported is only
    // ever the user's choice.
    std::vector<QvlImportEntry> imported, failed, resizedList;
    int32_t deleteImported = 1;
    int32_t deleteFailed = 1;
    std::vector<QvlImportKept> kept; // files left in the Import folder during this run
    // Files that found no free place: passed over only while there is still none.
    std::vector<QvlImportKept> waiting;
    uint64_t stampSize = 0; // the file being scanned, as IsKept found it
    int64_t stampModified = 0;
    bool stampRegular = true;
    c_KivFil_FolderScan* folderScan = nullptr; // while a scan runs
    std::string fileName;                      // Mac Roman name of the file being imported
    std::string hostPath;       // its real path while scanning (else resolved from fileName)
    std::string hostName;       // its name as the file system holds it, while scanning
    c_QvlPic* result = nullptr; // the picture the last ImportOne made, or null

    // The reader state.
    int32_t width = 42, height = 42;
    int32_t sourceDepth = 8; // 16 for 16-bit PSD data, 0 for float data
    std::unique_ptr<c_QvlPic> pic;
    std::vector<std::unique_ptr<c_QvlLayer>> layers; // bottom to top; layers[0] the first
    KivHandle fileImage = nullptr;                   // owned
    KivHandle pixels = nullptr;       // pixels a reader left for the first layer, owned
    const uint8_t* readPos = nullptr; // read position and end within fileImage
    const uint8_t* readEnd = nullptr;
    uint8_t flipX = 0, flipY = 0, resized = 0;
    float gamma = 0.0f; // 1 linear, 0 sRGB, else a power curve
    float paperR = 1.0f, paperG = 1.0f, paperB = 1.0f;
    int32_t paperOn = 1;
    uint8_t nameFound = 0;
    int32_t failCause = kQvlImportUnreadable; // set by a reader that refuses a size
    int32_t failReason = 0;                   // the disk's reason when the save failed
    int32_t curveSize = 4096;

    // With registerIt, the process-wide importer.
    explicit cQvl_Import(bool registerIt);
    virtual ~cQvl_Import();
    cQvl_Import(const cQvl_Import&) = delete;
    cQvl_Import& operator=(const cQvl_Import&) = delete;
    static cQvl_Import* Get();

    // The type by the extension after the last '.', any case; 0 for none.
    static int32_t FileType(const char* name);
    // Readers call this with a header's dimensions before allocating any pixels: false (and
    // the too-large cause) when a side is 0 or above the cap, or the float pixels of that
    // many layers would not fit the memory budget.
    bool CheckSize(int64_t w, int64_t h, int64_t layerCount = 1);

    // Imports the current file name (or the folder scan's entry) of that type; the picture
    // is left in `pic` without addToPortfolio, and the file is entered into a list.
    void ImportOne(int32_t type, bool addToPortfolio);
    // The new picture, or null; used by the clipboard with addToPortfolio false.
    c_QvlPic* ImportFile(const char* name, bool addToPortfolio);
    // 1 when the Import folder holds a file; in import mode every file is imported and the
    // report opens.
    int32_t ScanImportFolder(bool countOnly);
    // Whether the file at path is one the user kept (same name, length and time), or one
    // that waits for a free place while none is free; takes its stamp for the lists (length
    // and time 0 for an entry that is no regular file).
    bool IsKept(const std::string& name, const std::string& path);
    // The picture of the portfolio already made from the file being scanned (by an earlier
    // run whose report was never answered), or null.
    c_QvlPic* MadeFromScannedFile() const;

    // The lists and the report.
    void RecordResult(bool success);
    void ClearLists();
    // The report's content builder (on the registered importer) and its two buttons.
    static void ShowReport(cKiv_Window* window);
    void ReportOk(cKiv_Window* window);
    void ReportCancel(cKiv_Window* window);
    // Opens the report on the desktop unless it is open already.
    static void OpenReport();
    // Lists waiting for an answer: with a desktop, while the report is open.
    bool ReportPending() const;
    bool ReportListed() const;
    QvlImportCounts Counts() const;

    // Readers: each works on fileImage (the system reader on the file itself) and fills the
    // reader state; 1, or 0 for a file it refuses (wrong signature or shape, data that end
    // early, memory).
    int32_t ReadNative();
    int32_t ReadSystemImage();
    int32_t ReadPsd();
    int32_t ReadTarga();
    int32_t ReadPfm();
    int32_t ReadRadiance();
    int32_t ReadOldNative();

    // Takes a file image (owned from now on) for the readers.
    void SetFileImage(KivHandle image);

    // Whole-picture restore (QvlNativeRestore.cpp): replaces the old picture by the native
    // file `name` in the current folder, or with a null name by the picture's savepoint.
    // Returns the picture in force afterwards; the old object is gone when that differs.
    c_QvlPic* RestoreNative(c_QvlPic* old, const char* name);

private:
    void ResetReaderState();
    // The current file whole, refused (too-large cause) beyond the memory budget; null, with
    // the cause set, when it cannot be had. An empty file counts as unreadable.
    KivHandle ReadCurrentFile();
    int32_t RunReader(int32_t type);
    // A native file's picture size: borne out by one of its layers (else unreadable, as a
    // picture folder's) and within the budget for one layer (else too large).
    bool NativeSizeHolds();
    c_QvlPic* BuildPicture(bool addToPortfolio);
    void InsertLayers(c_QvlPic* target);
    void Linearise(c_QvlPic* target);
    void FitMemory(c_QvlPic* target, int32_t type);
    // Counts a new picture of the portfolio as imported only once its folder is written
    // whole; otherwise it goes with its folder and the file is listed as not saved.
    bool Commit(c_QvlPic* target);
    void Fail(int32_t cause);
    // Whether the answer may delete the entry's file: a regular file of a deletable cause,
    // and for an imported one only while its picture is whole on disk and placed there. A
    // picture that is placed but not whole on disk is given in *notWhole (else null).
    bool MayDelete(const QvlImportEntry& e, c_QvlPic** notWhole) const;
    // The report was answered: the pictures of the imported files no longer name the files
    // they came from, so that a file the user kept is imported again at a later start.
    void ForgetSources();
};

// The shrink rule of an import that does not fit: `ratio` is the share of the picture's
// pixels that fit. False when the picture is kept at its size; otherwise the new size (a
// width rounded down to a multiple of 10 while that leaves 10 or more, every side 1 or more).
bool QvlImport_ShrinkSize(int32_t w, int32_t h, double ratio, int32_t* newW, int32_t* newH);

// The report's text lines, in order: the imported part (the count, the resize line, the
// question), then one line per failure cause the user may delete and the question, then the
// files that stay whatever is ticked (not saved, with the disk's reason; no free place).
std::vector<std::string> QvlImport_ReportLines(const QvlImportCounts& counts);
