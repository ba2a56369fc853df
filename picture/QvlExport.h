// The exporter: writes a picture as a file in the portfolio's export folder. The dispatcher
// picks one writer per type (each format in its own file); a writer either leaves a file
// image in `output` for the dispatcher to write or, like the system writer, writes itself.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class c_QvlPic;
class c_QvlLayer;

// The export request, filled by the caller.
struct QvlExportOptions {
    int32_t type;             // QvlFileType
    int32_t quality;          // JPEG quality 0..10, Targa compression
    int32_t bits;             // PSD bits per channel
    int32_t includeHidden;    // hidden layers take part in the composite
    int32_t keepTransparency; // 0: the paper is laid under
};

// The file types by extension (the importer's numbers).
enum QvlFileType : int32_t {
    kQvlFileNone = 0,
    kQvlFileNative = 1,
    kQvlFileJpeg = 2,
    kQvlFilePng = 3,
    kQvlFileTarga = 4,
    kQvlFilePsd = 5,
    kQvlFileTiff = 6,
    kQvlFilePfm = 7,
    kQvlFileRadiance = 8,
    kQvlFileIco = 9,
    kQvlFileGif = 11,
    kQvlFileBmp = 12,
    kQvlFileOldNative = 13,
    kQvlFileSystem = 14,
};

// The records of a native picture file besides the picture header's.
enum QvlPicFileTag : uint32_t {
    kQvlFileHead = 1974,
    kQvlFilePixels = 0x20008, // inside a layer container
    kQvlFileLayer = 0x20009,
    kQvlFileName = 0x2000A,
};
constexpr uint32_t kQvlFileHeadLength = 28;

class cQvl_Export {
public:
    c_QvlPic* pic = nullptr; // the picture being written
    const QvlExportOptions* options = nullptr;
    KivHandle output = nullptr; // the file image a writer built, owned
    const char* extension = "pic";
    std::string presetPath;   // replaces the picture's name in this export only
    std::string systemFolder; // type 14's folder (host path); empty refuses type 14
    c_QvlLayer* paperLayer = nullptr;
    int32_t curveSize = 4096;
    // Names built in one second: the same name again gets a counter before the extension.
    uint32_t (*clock)() = nullptr; // whole seconds; null: the system clock
    std::string lastName;
    uint32_t lastSecond = 0;
    int32_t sameSecondCount = 0;

    // With registerIt, the process-wide exporter.
    explicit cQvl_Export(bool registerIt);
    virtual ~cQvl_Export();
    cQvl_Export(const cQvl_Export&) = delete;
    cQvl_Export& operator=(const cQvl_Export&) = delete;
    static cQvl_Export* Get();

    // Writes the picture as the options ask; true when the file was written. The current
    // layer, its hidden state and the layer stack are as before, whatever happened.
    bool Export(c_QvlPic* picture, const QvlExportOptions* opts);
    // The next export's name instead of the picture's (copied; used by that export only).
    void SetOutputPath(const char* text);
    // The output file name: the preset (consumed) or the picture's name through the
    // file-name map, then "." and the extension.
    std::string BuildOutputPath();
    // Linear light to sRGB over the layer's R, G and B.
    void ApplyExportCurve(c_QvlLayer* layer);
    // The composite through the host's image writer (JPEG, PNG, TIFF, BMP).
    int32_t WriteSystemImage();
    // The "Paper" layer at the bottom of the stack (unless the paper is off and not always);
    // 0 when it could not be made, the picture then as it was.
    int32_t AddPaperLayer(bool always);

    // The native file of `pic` into `output`: with a name, the name record and the layer ids
    // (whole-picture steps, savepoints, the clipboard); withoutPixels leaves out the pixel
    // records. Every layer is packed and stays so. 1, or 0 when memory ran out (nothing in
    // output then).
    int32_t WriteNative(const char* name, bool withoutPixels);

    // Whole-picture write (QvlNativeWrite.cpp): the native file with the picture's name and
    // layer ids as `name` in the current folder, or with a null name as the picture's
    // savepoint. True when the file was written.
    bool WriteNativeFile(c_QvlPic* picture, const char* name, bool withoutPixels);

    // The other writers: each leaves its file image in `output`; 1 on success.
    int32_t WritePsd();
    int32_t WriteTarga();
    int32_t WritePfm();
    int32_t WriteRadiance();

private:
    bool Dispatch(c_QvlPic* picture, const QvlExportOptions* opts);
    // The linear-to-sRGB table of curveSize entries, made once; null below 2 entries.
    const float* ExportCurve();
    std::vector<float> curveTable;
};

// Eight-bit encoding shared by the 8-bit writers: c x 255 + 0.5 limited to 0..255, NaN 0.
uint8_t QvlExport_EncodeByte(float c);
