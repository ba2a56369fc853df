// The exporter: writes a picture as a file. Only what the native picture file needs is here
// so far; the dispatcher, the other formats and the output name come with export.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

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
    const char* presetPath = nullptr;
    c_QvlLayer* paperLayer = nullptr;
    int32_t curveSize = 4096;

    // With registerIt, the process-wide exporter.
    explicit cQvl_Export(bool registerIt);
    virtual ~cQvl_Export();
    cQvl_Export(const cQvl_Export&) = delete;
    cQvl_Export& operator=(const cQvl_Export&) = delete;
    static cQvl_Export* Get();

    // The native file of `pic` into `output`: with a name, the name record and the layer ids
    // (whole-picture steps, savepoints, the clipboard); withoutPixels leaves out the pixel
    // records. Every layer is packed and stays so. 1, or 0 when memory ran out (nothing in
    // output then).
    int32_t WriteNative(const char* name, bool withoutPixels);

    // Whole-picture write (QvlNativeWrite.cpp): the native file with the picture's name and
    // layer ids as `name` in the current folder, or with a null name as the picture's
    // savepoint. True when the file was written.
    bool WriteNativeFile(c_QvlPic* picture, const char* name, bool withoutPixels);
};
