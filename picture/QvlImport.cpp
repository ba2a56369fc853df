// The importer's type table and the size check every reader makes before it allocates.
#include "picture/QvlImport.h"

#include "foundation/KivHandle.h"
#include "foundation/KivMemoryBudget.h"
#include "foundation/KivStr.h"
#include "picture/QvlExport.h"
#include "picture/QvlPic.h"

#include <cstring>

namespace {

struct TypeByExtension {
    const char* extension;
    int32_t type;
};

constexpr TypeByExtension kTypes[] = {
    {"qvlp", kQvlFileNative},   {"qvlp_beta", kQvlFileNative}, {"jpg", kQvlFileJpeg},
    {"jpeg", kQvlFileJpeg},     {"png", kQvlFilePng},          {"tga", kQvlFileTarga},
    {"psd", kQvlFilePsd},       {"tif", kQvlFileTiff},         {"tiff", kQvlFileTiff},
    {"pfm", kQvlFilePfm},       {"hdr", kQvlFileRadiance},     {"pic", kQvlFileRadiance},
    {"ico", kQvlFileIco},       {"gif", kQvlFileGif},          {"bmp", kQvlFileBmp},
    {"qvl", kQvlFileOldNative},
};

} // namespace

int32_t cQvl_Import::FileType(const char* name) {
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot) return kQvlFileNone;
    for (const TypeByExtension& t : kTypes)
        if (KivStr_Compare(dot + 1, t.extension, 0)) return t.type;
    return kQvlFileNone;
}

bool cQvl_Import::CheckSize(int64_t w, int64_t h, int64_t layerCount) {
    const uint64_t budget = uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
    const bool sides = w >= 1 && h >= 1 && w <= kQvlPicMaxSide && h <= kQvlPicMaxSide;
    const uint64_t layerBytes = sides ? uint64_t(w) * uint64_t(h) * 16 : 0;
    const uint64_t count = layerCount > 0 ? uint64_t(layerCount) : 1;
    if (sides && layerBytes <= kKivHandleMaxSize && layerBytes <= budget / count) return true;
    failCause = kQvlImportTooLarge;
    return false;
}
