// The importer: the type table, the size check every reader makes before it allocates, and
// importing one file (read, build the picture, insert the layers, linearise, fit memory).
#include "picture/QvlImport.h"

#include "foundation/KivHandle.h"
#include "foundation/KivMemoryBudget.h"
#include "foundation/KivStr.h"
#include "picture/QvlExport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"

#include "foundation/KivImage.h"
#include "host/HostFiles.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cmath>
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

// ---- Importing one file -----------------------------------------------------------------

namespace {

bool IsSystemType(int32_t type) {
    return type == kQvlFileJpeg || type == kQvlFilePng || type == kQvlFileTiff ||
           type == kQvlFileIco || type == kQvlFileGif || type == kQvlFileBmp;
}

uint64_t BudgetBytes() {
    return uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
}

// A picture name from a file name: up to the first '.', at most 20 characters, and never
// carrying mark-up into the texts that show it.
std::string PicNameFrom(const char* text) {
    char name[kQvlPicNameLength + 1] = {};
    size_t n = 0;
    while (text && text[n] && text[n] != '.' && n < kQvlPicNameLength) ++n;
    if (n) std::memcpy(name, text, n);
    KivText_DisarmMarkup(name);
    return n ? name : "Noname"; // a name the listing could not convert, or ".png"
}

} // namespace

bool QvlImport_ShrinkSize(int32_t w, int32_t h, double ratio, int32_t* newW, int32_t* newH) {
    if (w <= 0 || h <= 0 || !(ratio <= 0.8)) return false;
    const double t = std::sqrt(ratio > 0 ? ratio : 0);
    const double f = t <= 0.85 ? t : 0.8;
    int64_t nw = int64_t(w * f + 0.5);
    if (nw >= 10) nw -= nw % 10;
    nw = std::max<int64_t>(nw, 1);
    const int64_t nh = std::max<int64_t>((nw * h + w / 2) / w, 1);
    *newW = int32_t(nw);
    *newH = int32_t(nh);
    return true;
}

void cQvl_Import::ResetReaderState() {
    layers.clear();
    layers.push_back(std::make_unique<c_QvlLayer_Gfx>());
    KivHandle_Free(&fileImage);
    KivHandle_Free(&pixels);
    readPos = readEnd = nullptr;
    pic.reset();
    result = nullptr;
    sourceDepth = 8;
    flipX = flipY = 0;
    gamma = 0.0f;
    paperR = paperG = paperB = 1.0f;
    paperOn = 1;
    nameFound = 0;
    width = height = 42;
    failCause = kQvlImportUnreadable;
    failReason = 0;
}

void cQvl_Import::Fail(int32_t cause) {
    failCause = cause;
    layers.clear();
    pic.reset();
    KivHandle_Free(&fileImage);
    KivHandle_Free(&pixels);
    readPos = readEnd = nullptr;
    result = nullptr;
    RecordResult(false);
}

KivHandle cQvl_Import::ReadCurrentFile() {
    const std::string path = !hostPath.empty() ? hostPath : KivHost_ResolvePath(fileName.c_str());
    const uint64_t cap = std::min<uint64_t>(BudgetBytes(), kKivHandleMaxSize);
    KivHandle h = nullptr;
    bool tooLarge = false;
    const bool ok = KivHost_ReadWholeFile(path, UINT64_MAX, [&](uint64_t n) -> void* {
        if (n > cap) tooLarge = true;
        if (n == 0 || n > cap) return nullptr;
        h = KivHandle_Alloc(uint32_t(n));
        return KivHandle_Ptr<void>(h);
    });
    if (!ok) KivHandle_Free(&h);
    failCause = tooLarge ? kQvlImportTooLarge : kQvlImportUnreadable;
    return h;
}

int32_t cQvl_Import::RunReader(int32_t type) {
    if (IsSystemType(type)) return ReadSystemImage();
    KivHandle image = ReadCurrentFile();
    if (!image) return 0;
    SetFileImage(image);
    readPos = KivHandle_Ptr<uint8_t>(fileImage);
    readEnd = readPos + KivHandle_GetSize(fileImage);
    switch (type) {
    case kQvlFileNative: {
        // The picture's header holds the size every layer of the file has.
        const int32_t ok = ReadNative();
        if (!ok || !pic) return ok;
        pic->GetSize(&width, &height);
        return NativeSizeHolds() ? 1 : 0;
    }
    case kQvlFileTarga:
        return ReadTarga();
    case kQvlFilePsd:
        return ReadPsd();
    case kQvlFilePfm:
        return ReadPfm();
    case kQvlFileRadiance:
        return ReadRadiance();
    case kQvlFileOldNative:
        return ReadOldNative();
    default:
        failCause = kQvlImportUnknownFormat;
        return 0;
    }
}

bool cQvl_Import::NativeSizeHolds() {
    // As a picture folder's: a size record that no layer of the file bears out is damage.
    bool borne = layers.empty() && !pic->selectionLayer;
    for (const auto& l : layers)
        borne = borne || (l->fullWidth == width && l->fullHeight == height);
    if (const c_QvlLayer* s = pic->selectionLayer)
        borne = borne || (s->fullWidth == width && s->fullHeight == height);
    if (!borne) {
        failCause = kQvlImportUnreadable;
        return false;
    }
    // And a layer of that size must fit the memory budget.
    return CheckSize(width, height);
}

int32_t cQvl_Import::ReadSystemImage() {
    KivHandle bytes = ReadCurrentFile();
    if (!bytes) return 0;
    const uint8_t* data = KivHandle_Ptr<uint8_t>(bytes);
    const size_t size = KivHandle_GetSize(bytes);
    int32_t w = 0, h = 0;
    // The header first: a huge declared size is refused before any pixel buffer exists.
    if (!KivHost_ProbeImage(data, size, &w, &h) || !CheckSize(w, h)) {
        KivHandle_Free(&bytes);
        return 0;
    }
    KivImage image;
    KivImage_Init(&image);
    const bool read = KivImage_ReadBytes(&image, data, size);
    KivHandle_Free(&bytes);
    auto* first = layers.empty() ? nullptr : dynamic_cast<c_QvlLayer_Gfx*>(layers[0].get());
    const bool taken = read && first && first->SetFromImage(&image);
    KivHandle_Free(&image.pixels);
    if (!taken || !first->pixels) return 0;
    first->GetSize(&width, &height);
    if (image.gammaSet && (image.gamma < 2.196f || image.gamma > 2.204f)) gamma = image.gamma;
    return 1;
}

c_QvlPic* cQvl_Import::BuildPicture(bool addToPortfolio) {
    c_QvlPortfolio* portfolio = addToPortfolio ? c_QvlPortfolio::Get() : nullptr;
    const std::string name = PicNameFrom(fileName.c_str());
    if (pic) {
        // The native reader built it; a name record in the file wins over the file's name.
        if (nameFound)
            KivText_DisarmMarkup(pic->name);
        else
            pic->SetName(name.c_str());
        if (!portfolio) return pic.get();
        c_QvlPic* p = pic.release();
        portfolio->InsertNewPic(p, 0);
        return p;
    }
    if (portfolio) return portfolio->NewPic(name.c_str(), width, height, 0);
    pic = std::make_unique<c_QvlPic>(width, height);
    pic->SetName(name.c_str());
    return pic.get();
}

void cQvl_Import::InsertLayers(c_QvlPic* target) {
    const int32_t flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
    for (std::unique_ptr<c_QvlLayer>& owned : layers) {
        c_QvlLayer* l = owned.release();
        const bool wasPacked = l->packed != 0;
        if (!wasPacked) {
            l->width = width;
            l->height = height;
        }
        if (l->kind == kQvlLayerGfx) l->bytesPerComponent = 4;
        l->Pack(false);
        if (flips) l->Flip(flips);
        l->SetChanged(true);
        target->InsertLayer(l, kQvlInsertAbove);
        l->RefreshThumbnail();
        l->UploadThumbnail();
        if (wasPacked) l->Pack(true);
    }
    layers.clear();
    // A selection read from a file may carry no id (exported files have none) or one of a
    // stack layer: without a fresh one the picture header would not list it.
    if (cQvl_Layer_Selection* s = target->selectionLayer)
        if (s->id == 0 || target->FindLayer(s->id)) s->id = target->TakeLayerId();
}

void cQvl_Import::Linearise(c_QvlPic* target) {
    if (gamma == 1.0f || curveSize < 2) return;
    std::vector<float> table(static_cast<size_t>(curveSize));
    if (gamma != 0.0f)
        MakePowerTable(gamma, curveSize, table.data());
    else
        MakeSrgbToLinearTable(curveSize, table.data());
    for (c_QvlLayer* l = target->bottomLayer; l; l = l->above)
        l->ApplyCurve(curveSize, table.data());
}

void cQvl_Import::FitMemory(c_QvlPic* target, int32_t type) {
    c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!portfolio || type == kQvlFileNative || type == kQvlFileOldNative) return;
    if (portfolio->FitsInMemory(0, 0, nullptr, target, 0, 0)) return;
    const double pixelsNow = double(target->width) * double(target->height);
    const double ratio = double(portfolio->PixelsThatFit(target, 0)) / pixelsNow;
    int32_t w = 0, h = 0;
    if (!QvlImport_ShrinkSize(target->width, target->height, ratio, &w, &h)) return;
    target->Scale(w, h);
    resized = 1;
}

bool cQvl_Import::Commit(c_QvlPic* target) {
    c_QvlPortfolio* portfolio = target->portfolio;
    if (!portfolio) return true;
    // Only the current picture keeps its pixels; any other is on disk once written.
    const QvlUnload unload =
        target == portfolio->currentPic ? QvlUnload::kKeep : QvlUnload::kUnload;
    // The file it came from is written with it: a run that ends before the report is
    // answered leaves the file and its picture, and the next start makes no second one.
    if (!hostName.empty()) target->importSource = {hostName, stampSize, stampModified, resized};
    if (portfolio->SavePicNoted(target, QvlSaveLayers::kWrite, unload)) {
        QvlApp_TakePlace(target);
        return true;
    }
    // Never a picture in memory that no start finds again, nor an empty folder.
    failReason = int32_t(portfolio->LastSaveFailure().reason);
    portfolio->DiscardNewPic(target);
    Fail(kQvlImportNotSaved);
    return false;
}

void cQvl_Import::ImportOne(int32_t type, bool addToPortfolio) {
    ResetReaderState();
    if (!RunReader(type)) {
        Fail(failCause);
        return;
    }
    // A picture nobody could open again is not made: its file, which reads, waits for a free
    // place.
    if (addToPortfolio && c_QvlPortfolio::Get() && !QvlApp_HasFreePlace()) {
        Fail(kQvlImportNoPlace);
        return;
    }
    KivHandle_Free(&fileImage);
    readPos = readEnd = nullptr;
    if (pixels) {
        // The reader's pixels are the first layer's, and must be all of it.
        const uint64_t need =
            uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 16;
        if (layers.empty() || need == 0 || KivHandle_GetSize(pixels) < need) {
            Fail(kQvlImportUnreadable);
            return;
        }
        KivHandle_Free(&layers[0]->pixels);
        layers[0]->pixels = pixels;
        pixels = nullptr;
    }
    c_QvlPic* target = BuildPicture(addToPortfolio);
    if (!target) {
        Fail(kQvlImportUnreadable);
        return;
    }
    target->sourceDepth = sourceDepth;
    target->importSource = {};
    InsertLayers(target);
    target->paperR = paperR;
    target->paperG = paperG;
    target->paperB = paperB;
    target->paperOn = paperOn;
    Linearise(target);
    FitMemory(target, type);
    if (addToPortfolio && c_QvlPortfolio::Get()) {
        c_QvlPortfolio::Get()->OnPicLoaded(target);
        if (!Commit(target)) return;
    }
    result = target;
    RecordResult(true);
}

c_QvlPic* cQvl_Import::ImportFile(const char* name, bool addToPortfolio) {
    resized = 0;
    folderScan = nullptr;
    fileName = name ? name : "";
    hostPath.clear();
    hostName.clear();
    const int32_t type = FileType(name);
    if (type == kQvlFileNone) return nullptr;
    ImportOne(type, addToPortfolio);
    if (!result) return nullptr;
    return addToPortfolio ? result : pic.release();
}
