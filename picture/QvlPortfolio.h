// The portfolio: the one list of every picture kept on disk, one folder each inside the
// portfolio folder, with "Portfolio_Data/Pfo.Head" beside them. It owns the pictures and
// the filter factory, knows the current picture, gives numbers (1..n, the folder suffix) and
// unique ids (never reused), selects pictures (saving the one left, loading the one
// entered), runs the start-up step the picture view calls every frame, copies layers
// between pictures and holds the memory budget of every operation that adds pixels.
//
// Main thread only; every call changes the current folder.
#pragma once

#include "picture/QvlSaveFailure.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class c_QvlLayer;
class c_QvlPic;
enum class QvlSaveLayers : uint8_t;
enum class QvlUnload : uint8_t;
class cKiv_Window;
namespace duvaruzodazodi {
class FilterFactory;
}

// Where a new picture goes, relative to the current one; any other value means after the last.
enum QvlPicPosition : int32_t {
    kQvlPicAfterCurrent = 0,
    kQvlPicBeforeCurrent = 1,
    kQvlPicBeforeFirst = 3,
    kQvlPicAtEnd = 4,
};

// A line of the message on damage found on disk; `drawing` names the drawing a layer's line
// is about ("" for others), as the line shows it after "of the drawing".
struct QvlDamageLine {
    std::string line;
    std::string drawing;
};

// What stands at the path of the portfolio folder after it was moved from under the run.
enum class QvlFolderHolds : uint8_t {
    kNothing,      // no folder
    kWhatWasRead,  // every drawing's folder with its header as this run last read or wrote it
    kSomethingElse // a folder holding other files
};

// The record tag and length of "Pfo.Head".
constexpr uint32_t kQvlPfoHeadTag = 0x20001;
constexpr uint32_t kQvlPfoHeadLength = 40;

class c_QvlPortfolio {
public:
    int8_t startupCounter = -1; // -1 before the first start-up call, 0 after it, 1 when done
    c_QvlPic* firstPic = nullptr;
    c_QvlPic* lastPic = nullptr;
    c_QvlPic* currentPic = nullptr;
    int32_t sourcePicId = 0; // the picture bookmarked as the source of layer transfers
    int32_t lastViewedId = 0;
    uint8_t viewed = 0; // the picture view drew the current picture since it was selected
    std::unique_ptr<duvaruzodazodi::FilterFactory> filterFactory;
    int32_t highestNumber = 0;
    int32_t highestUniqueId = 0; // kept across runs in "Pfo.Head"
    uint8_t storageOK = 1;
    uint8_t integerFitZoom = 0; // the fit view modes use whole zoom steps

    // Registers itself as the process-wide portfolio.
    c_QvlPortfolio();
    // Deletes the filter factory; the pictures are left to the process end (tests call
    // DestroyAllForTests).
    virtual ~c_QvlPortfolio();
    c_QvlPortfolio(const c_QvlPortfolio&) = delete;
    c_QvlPortfolio& operator=(const c_QvlPortfolio&) = delete;

    // ---- Virtual operations, in slot order ----
    // "Noname" of the default size after the current picture, with one colour layer.
    virtual c_QvlPic* NewDefaultPic();
    virtual void OnPicLoaded(c_QvlPic* pic);
    // The main display's size (1024 x 768 when it is not known).
    virtual void GetDefaultPicSize(int32_t* w, int32_t* h);
    // Documents, then "DuvaruzOdazodi_Stuff/Portfolio" (made when create is set).
    virtual bool EnterPortfolioFolder(bool create);
    virtual bool EnterExportFolder(bool create);
    virtual int32_t MinFreeStorageMB();

    // ---- Access ----
    static c_QvlPortfolio* Get();
    // The current picture, else the first, else null.
    c_QvlPic* GetCurrentPic() const;
    // The portfolio's current picture; null without a portfolio or a picture.
    static c_QvlPic* CurrentPic();
    int32_t CountPics() const;
    c_QvlPic* FindPic(int32_t uniqueId) const;
    uint8_t UsesIntegerFitZoom() const { return integerFitZoom; }
    // Makes the filter factory when there is none; derived constructors call it.
    void CreateFilterFactory();

    // ---- Selection ----
    // Saves (and unloads) the current picture, then loads the other one and makes it
    // current. False when the current picture could not be saved: it then stays current
    // with all its pixels, and a message tells the user what and why. Null or the current
    // picture: true.
    bool SelectPic(c_QvlPic* pic);
    void SelectNextPic();
    void SelectPrevPic();
    void SelectPicById(int32_t uniqueId);

    // ---- Creation and removal ----
    // A new picture named up to the first '.' (20 characters at most), inserted and, when
    // the list held pictures, selected. Null when it cannot be made.
    c_QvlPic* NewPic(const char* name, int32_t w, int32_t h, int32_t position);
    void InsertNewPic(c_QvlPic* pic, int32_t position);
    // Takes ownership: gives the picture its portfolio, an undo history, a number and a
    // unique id when it has none (or the id is in use already), and makes its folder. A new
    // number is one whose folder name nothing on disk holds.
    void AddPic(c_QvlPic* pic, int32_t position);
    // Deletes the picture with its folder (null: the current one). Refused with one
    // picture or none. The folder is removed only as an entry of the portfolio folder,
    // after a checked entry of that folder, so nothing outside it can go.
    void DestroyPic(c_QvlPic* pic);
    // Deletes a picture that never reached the disk whole (an import whose save failed) with
    // whatever its folder holds, the only picture too, so that no empty folder is left.
    void DiscardNewPic(c_QvlPic* pic);
    // Takes the picture out of the list (the caller owns it afterwards).
    void UnlinkPic(c_QvlPic* pic);

    // ---- Storage ----
    // Saves the current picture; false, with what and why kept as the last save failure,
    // when that failed (the picture then keeps its pixels).
    bool SaveCurrentPic(bool unload);
    // Saves the picture; false, with what and why kept as the last save failure, when that
    // failed.
    bool SavePicNoted(c_QvlPic* pic, QvlSaveLayers layers, QvlUnload unload);
    // Saves the current picture, then writes "Portfolio_Data/Pfo.Head"; false when either
    // failed (nothing happens without a current picture). With unload the picture gives up
    // its pixels only when both were written, by one more save whose failure is kept and
    // answered as theirs.
    bool SaveHeader(bool unload);
    // What the last failed save could not write and why.
    const QvlSaveFailure& LastSaveFailure() const { return saveFailure_; }
    // Tells the last save failure in a message box, unless a box with the same words is
    // still open: one failure is told once, however often the save is tried.
    void TellSaveFailure();
    // Reads the portfolio; a folder that cannot be reached or made is told once, as the
    // reason no drawing can be saved.
    void LoadHeader();
    void LoadAllPics();
    // Gives a picture without a folder of its own (none this run made or read for it) a
    // number and a unique id that nothing on disk holds: a folder there by its name belongs
    // to another drawing. Called with the portfolio folder current; leaves it current.
    void ClaimFolder(c_QvlPic* pic);
    // Whether the start told this failure already (its drawings' folder not reached).
    bool ToldAtStart(KivFilFailure reason, const std::string& inTheWay) const;
    // Whether the start could not reach the drawings' folder: the drawings on disk are
    // unknown to this run.
    bool DrawingsUnread() const { return diskUnread_; }
    // Whether the start found that folder out of reach because HOME is not set.
    bool HomeUnsetAtStart() const { return startFailure_.homeUnset; }
    void ClearAllUndo();
    // What the folder at `portfolioPath` (a real path) holds of this run's drawings.
    QvlFolderHolds WhatStandsAt(const std::string& portfolioPath) const;
    // Every drawing takes its folder in the drawings' folder just taken back as its own
    // (c_QvlPic::AdoptFolderAtItsPath).
    void AdoptFoldersAtTheirPaths();
    void StartupStep(cKiv_Window* window);
    // The record of "Pfo.Head": false for a damaged one; else the current and highest ids.
    static bool ParseHeaderRecord(const void* bytes, uint32_t length, uint32_t* currentId,
                                  uint32_t* highestId);

    // ---- Layers between pictures ----
    c_QvlLayer* TransferLayer(c_QvlLayer* layer);
    c_QvlLayer* TransferCurrentLayer(c_QvlPic* pic, int32_t kind);
    c_QvlLayer* TransferFromPic(int32_t uniqueId, int32_t kind);

    // ---- Memory ----
    int32_t FitsInMemory(int32_t w, int32_t h, c_QvlLayer* layers, c_QvlPic* pic,
                         int32_t extraLayers, int32_t extraKind);
    int64_t PixelsThatFit(c_QvlPic* pic, int32_t extraKind);

    // ---- Caches ----
    void FreeCaches();

    // ---- Damage found on disk ----
    // A line naming a picture folder or a layer that could not be read and whose files were
    // left as they are. The lines of one start-up step are told together in one message
    // box when the step ends; outside it at once. A layer's line names its drawing (as
    // shown): the message names a drawing with several damaged layers once.
    void NoteDamage(const std::string& line, const std::string& drawing = std::string());
    // Numbers of picture folders that exist but could not be read, and of files named as
    // picture folders: no picture takes them.
    const std::vector<int32_t>& KeptNumbers() const { return keptNumbers_; }
    // Unique ids that the headers of those folders give, where a header could be read: the
    // drawings are on disk, and come back once their files can be read again.
    const std::vector<int32_t>& KeptIds() const { return keptIds_; }
    // The whole path (Mac Roman) of the folder kept unread whose header gave the id; with id 0
    // the first one whose header gave none (its drawing's id is unknown); empty when none.
    std::string KeptFolderPath(int32_t id) const;
    // Reads the folder kept unread for the id again, or those whose header gave no id: once
    // the files of the id's drawing read, the picture joins the portfolio (not selected) and
    // is returned, and its folder is no longer kept; else null. A folder gone (or behind a
    // link to a missing disk) stays kept for this run.
    c_QvlPic* ReadKeptFolder(int32_t id);
    // The line that tells a picture folder that cannot be read; `drawing` is its name as
    // shown, "" when unknown.
    static std::string UnreadableFolderLine(const std::string& drawing, const std::string& path);
    // The line that tells a drawing whose folder left its path while the program ran: gone
    // (moved or deleted), or `replaced` by another folder.
    static std::string FolderLeftLine(const std::string& drawing, const std::string& path,
                                      bool replaced);
    // The line that tells which drawing the strokes go to in place of one that cannot be read.
    static std::string TakesTheStrokesLine(const c_QvlPic* pic);

    // Deletes every picture and forgets the singleton when it is this one.
    void DestroyAllForTests();

private:
    // The reason of the failure just met, into the last save failure.
    void NoteFailureReason();
    void LinkPic(c_QvlPic* pic, int32_t position);
    // DestroyPic without its guard: a member of the list goes with its folder.
    void RemoveWithFolder(c_QvlPic* pic);
    void RecomputeEnds(c_QvlPic* from);
    bool UniqueIdInUse(int32_t id, const c_QvlPic* except) const;
    void KeepStrayFiles();
    // LoadAllPics: the steps after the folders were read.
    void RepairDuplicates();
    void GiveMissingNumbers();
    void SaveDirtyPics();
    void CloseOneGap();
    void SaveRepaired(c_QvlPic* pic);
    // The folder's number and, from a header that could be read, its unique id are kept; the
    // line that tells it is returned.
    std::string KeepUnreadableFolder(const std::string& name, const c_QvlPic* header);
    void RecomputeHighestNumber();
    bool NumberHeld(int32_t number) const;
    void TellDamage();
    // Raises the highest number and unique id above all that the current (portfolio) folder
    // holds: its entries' numbers (into *numbers), "Pfo.Head" and every picture header.
    // Returns the highest unique id found.
    int32_t LearnWhatDiskHolds(std::vector<int32_t>* numbers);

    std::vector<int32_t> keptNumbers_;
    std::vector<int32_t> keptIds_;
    struct KeptFolder {
        int32_t id;
        std::string name; // in the portfolio folder
        std::string path; // whole, Mac Roman
    };
    std::vector<KeptFolder> keptFolders_; // id 0: the header gave none
    std::vector<QvlDamageLine> damageLines_;
    bool holdDamage_ = false;
    bool storageCheckDue_ = false; // the start-up's storage check waits for the import report
    QvlSaveFailure saveFailure_;
    bool diskUnread_ = false; // the start could not reach the drawings' folder
    // The start's current drawing is kept unread: another one opens, and the start says which.
    bool currentKeptUnread_ = false;
    bool startFailureTold_ = false;
    QvlSaveFailure startFailure_; // what the start told: its reason and what is in the way
};

// The message telling which folders and layers could not be read, one line each; the layers
// of one drawing follow its name, told once, when there are several.
std::string QvlPortfolio_DamageMessage(const std::vector<QvlDamageLine>& lines);

// The storage warning of the start-up and the undo check: a text with zero bytes in its colour
// mark-up, so it has an explicit length and is never copied as a C string.
extern const char kQvlStorageWarning[];
extern const uint32_t kQvlStorageWarningLength;
