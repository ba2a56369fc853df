// The native picture file ("qvlp"): one chunk run holding a head record, the picture header
// records, an optional name record and one container per layer with its header records and
// its packed pixels. Files come from disk, the clipboard and the Import folder: every length
// is checked against the run it lies in before it is used.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"

#include "foundation/KivChunks.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <cstring>

namespace {

cQvl_Export* gExporter = nullptr;
cQvl_Import* gImporter = nullptr;

// A layer container holding this record is of a kind this reader does not know.
constexpr uint32_t kForeignLayerRecord = 0x20007;

const char kHeadText[17] = {'D', 'u', 'v', 'a', 'r', 'u', 'z', 'O', 'd',
                            'a', 'z', 'o', 'd', 'i', 'P', 'i', 'c'};

bool AppendHead(KivHandle h, uint8_t** pos) {
    uint8_t payload[kQvlFileHeadLength - kKivChunkHead] = {};
    std::memcpy(payload, kHeadText, sizeof(kHeadText));
    payload[17] = payload[18] = payload[19] = 1;
    return KivChunks_Append(h, pos, kQvlFileHead, payload, sizeof(payload));
}

// The name padded with zeros to a multiple of 4 (no zero at all when it fills it).
bool AppendName(KivHandle h, uint8_t** pos, const char* name) {
    const uint32_t n = uint32_t(strnlen(name, kQvlPicNameLength));
    uint8_t padded[kQvlPicNameLength + 4] = {};
    std::memcpy(padded, name, n);
    return KivChunks_Append(h, pos, kQvlFileName, padded, (n + 3) & ~3u);
}

// One layer's container: its header records and, unless left out, its pixel record.
bool AppendLayer(KivHandle h, uint8_t** pos, c_QvlLayer* l, bool withId, bool withPixels) {
    l->Pack(true);
    const uint32_t bytes = l->pixels ? KivHandle_GetSize(l->pixels) : 0;
    if (!KivChunks_Reserve(h, pos, bytes + 1024)) return false;
    const int64_t start = KivChunks_BeginContainer(h, pos, kQvlFileLayer);
    if (start < 0) return false;
    const uint32_t at = uint32_t(*pos - KivHandle_Ptr<uint8_t>(h));
    const uint32_t end = l->WriteHeader(h, at, withId, false);
    if (end == 0) return false;
    *pos = KivHandle_Ptr<uint8_t>(h) + end;
    if (withPixels && l->pixels &&
        !KivChunks_Append(h, pos, kQvlFilePixels, l->pixels->data, bytes))
        return false;
    KivChunks_EndContainer(h, *pos, start);
    return true;
}

// The pixel record of a container: false when it is there but is not exactly the stored
// rect's packed pixels, or cannot be copied.
bool ReadPixels(c_QvlLayer* l, const uint8_t* contents, uint32_t length) {
    uint32_t n = 0;
    const uint8_t* p = KivChunks_FindPayload(kQvlFilePixels, contents, length, &n);
    if (!p || n == 0) return true;
    if (uint64_t(n) != l->BufferBytes()) return false;
    l->pixels = KivHandle_Alloc(n);
    if (!l->pixels) return false;
    std::memcpy(l->pixels->data, p, n);
    return true;
}

} // namespace

// ---- The objects ----------------------------------------------------------------------

cQvl_Export::cQvl_Export(bool registerIt) {
    if (registerIt) gExporter = this;
}

cQvl_Export::~cQvl_Export() {
    KivHandle_Free(&output);
    if (gExporter == this) gExporter = nullptr;
}

cQvl_Export* cQvl_Export::Get() {
    return gExporter;
}

cQvl_Import::cQvl_Import(bool registerIt) {
    if (registerIt) gImporter = this;
}

cQvl_Import::~cQvl_Import() {
    layers.clear();
    pic.reset();
    KivHandle_Free(&fileImage);
    KivHandle_Free(&pixels);
    if (gImporter == this) gImporter = nullptr;
}

cQvl_Import* cQvl_Import::Get() {
    return gImporter;
}

void cQvl_Import::SetFileImage(KivHandle image) {
    KivHandle_Free(&fileImage);
    fileImage = image;
}

// ---- Writing --------------------------------------------------------------------------

int32_t cQvl_Export::WriteNative(const char* name, bool withoutPixels) {
    KivHandle_Free(&output);
    extension = "qvlp";
    if (!pic) return 0;
    KivHandle h = KivHandle_AllocZeroed(1000);
    if (!h) return 0;
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h);
    bool ok = AppendHead(h, &pos);
    const uint32_t end = ok ? pic->WriteHeader(h, kQvlFileHeadLength, false) : 0;
    ok = end > 0;
    if (ok) pos = KivHandle_Ptr<uint8_t>(h) + end;
    // A name that does not fit is left out; the file is still whole without it.
    if (ok && name) AppendName(h, &pos, name);
    const bool withId = name != nullptr;
    for (c_QvlLayer* l = pic->bottomLayer; ok && l; l = l->above)
        ok = AppendLayer(h, &pos, l, withId, !withoutPixels);
    if (ok && pic->selectionLayer)
        ok = AppendLayer(h, &pos, pic->selectionLayer, withId, !withoutPixels);
    ok = ok && KivHandle_Resize(h, uint32_t(pos - KivHandle_Ptr<uint8_t>(h)));
    if (!ok) {
        KivHandle_Free(&h);
        return 0;
    }
    KivChunks_WalkHandle(h);
    output = h;
    return 1;
}

// ---- Reading --------------------------------------------------------------------------

int32_t cQvl_Import::ReadNative() {
    sourceDepth = 0;
    gamma = 1.0f;
    layers.clear();
    pic.reset();
    nameFound = 0;
    if (!fileImage || KivChunks_ValidateHandle(fileImage) < 0) return 0;
    const uint8_t* run = KivHandle_Ptr<uint8_t>(fileImage);
    const uint32_t length = KivHandle_GetSize(fileImage);
    pic = c_QvlPic::ParseHeader(run, length);
    if (!pic) return 0;
    paperR = pic->paperR;
    paperG = pic->paperG;
    paperB = pic->paperB;
    paperOn = pic->paperOn;
    uint32_t n = 0;
    if (const uint8_t* name = KivChunks_FindPayload(kQvlFileName, run, length, &n)) {
        nameFound = 1;
        const uint32_t keep = uint32_t(strnlen(reinterpret_cast<const char*>(name),
                                               n < kQvlPicNameLength ? n : kQvlPicNameLength));
        std::memcpy(pic->name, name, keep);
        pic->name[keep] = 0;
    }
    uint32_t off = 0;
    while (off < length) {
        const uint8_t* c = KivChunks_FindHeader(kQvlFileLayer, run + off, length - off);
        if (!c) return 1;
        const uint32_t chunk = KivBytes_GetLE32(c);
        const uint8_t* contents = c + kKivChunkHead;
        const uint32_t contentLength = chunk - kKivChunkHead;
        off = uint32_t(c - run) + chunk;
        std::unique_ptr<c_QvlLayer> l = c_QvlLayer::ParseHeader(contents, contentLength);
        if (!l || KivChunks_FindHeader(kForeignLayerRecord, contents, contentLength)) return 0;
        if (!ReadPixels(l.get(), contents, contentLength)) return 0;
        l->SetChanged(true);
        if (l->kind == kQvlLayerSelection) {
            if (pic->selectionLayer) {
                pic->selectionLayer->pic = nullptr;
                delete pic->selectionLayer;
            }
            l->pic = pic.get();
            pic->selectionLayer = static_cast<cQvl_Layer_Selection*>(l.release());
        } else {
            layers.push_back(std::move(l));
        }
    }
    return 1;
}
