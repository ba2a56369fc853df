// Layer files: the header (a chunk run of the layer's settings) and the pixel map (the raw
// packed pixels), named by the layer id, in the current folder. Header files come from disk
// and are outside input: every record is checked against its layout, and the geometry
// against itself and the memory budget, before anything is made from it.
#include "picture/QvlLayer.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "picture/QvlFileCommit.h"
#include "picture/QvlPic.h"
#include "platform/KivGrund.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

// Pixel maps and thumbnails are written as the machine holds them: little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace {

enum : uint32_t {
    kTagKind = 0x20001, // also the background inside the class record
    kTagId = 0x20009,
    kTagRect = 0x20002,
    kTagFlags = 0x20003,
    kTagOpacity = 0x2000A,
    kTagClass = 0x20004,
    kTagThumbnail = 0x20005,
    kTagName = 0x20006,
    kTagAlphaLock = 0x40000001,
};

// The largest thumbnail a picture makes: its box, 64 x 32 words.
constexpr uint32_t kMaxThumbnailBytes = 64 * 32 * 4;

void FileName(uint32_t id, const char* suffix, char out[32]) {
    std::snprintf(out, 32, "%010u%s", id, suffix);
}

bool FolderStandsAt(const char* name) {
    return KivHost_IsFolder(KivHost_ResolvePath(name));
}

bool AppendWords(KivHandle h, uint8_t** pos, uint32_t tag, std::initializer_list<uint32_t> words) {
    uint8_t b[32];
    uint32_t n = 0;
    for (uint32_t w : words) KivBytes_PutLE32(b + 4 * n++, w);
    return KivChunks_Append(h, pos, tag, b, 4 * n);
}

// A class record {inner tag {payload of 4 bytes}}.
uint8_t* AppendClassRecord(KivHandle h, uint8_t* pos, uint32_t innerTag, const uint8_t inner[4]) {
    const int64_t start = KivChunks_BeginContainer(h, &pos, kTagClass);
    if (start < 0 || !KivChunks_Append(h, &pos, innerTag, inner, 4)) return nullptr;
    KivChunks_EndContainer(h, pos, start);
    return pos;
}

// The nested run of the class record, or null when it is missing or does not validate.
const uint8_t* ClassRun(const void* records, uint32_t length, uint32_t* runLength) {
    const uint8_t* run = KivChunks_FindPayload(kTagClass, records, length, runLength);
    if (!run || KivChunks_Validate(run, *runLength) < 0) return nullptr;
    return run;
}

// Whether the stored geometry describes a packed rect inside a full layer this process may
// hold: 1 <= w <= full width, 0 <= x <= full width - w, likewise for y.
bool GeometryFits(const int32_t g[6], int32_t components) {
    const int64_t x = g[0], y = g[1], w = g[2], h = g[3], fw = g[4], fh = g[5];
    if (w < 1 || h < 1 || x < 0 || y < 0 || x + w > fw || y + h > fh) return false;
    const uint64_t bytes = uint64_t(fw) * uint64_t(fh) * uint64_t(components) * 4;
    const uint64_t budget = uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
    return bytes <= kKivHandleMaxSize && bytes <= budget;
}

// Opacity is a percent; NaN and values outside 0..100 come only from damaged files.
int32_t OpacityFromFile(float v) {
    if (std::isnan(v)) return 100;
    return int32_t(std::fmin(100.0f, std::fmax(0.0f, v)));
}

// Whether a whole run of records holds every record the writer always writes, the first of
// each tag at least as long as the writer makes it (the thumbnail is the only record it may
// leave out). Every record is visited, the last one too: an empty name's record is a bare
// head at the very end.
bool HoldsEverySavedRecord(const uint8_t* run, uint32_t length) {
    struct Always {
        uint32_t tag, payload;
        int8_t found; // -1 not yet, 0 too short, 1 there
    } always[] = {{kTagKind, 12, -1},   {kTagRect, 24, -1}, {kTagFlags, 4, -1},
                  {kTagOpacity, 8, -1}, {kTagClass, 8, -1}, {kTagName, 0, -1}};
    for (uint32_t at = 0; at + kKivChunkHead <= length;) {
        const uint32_t n = KivBytes_GetLE32(run + at), tag = KivBytes_GetLE32(run + at + 4);
        if (n < kKivChunkHead) return false;
        for (Always& r : always)
            if (r.tag == tag && r.found < 0) r.found = n - kKivChunkHead >= r.payload ? 1 : 0;
        at += n;
    }
    for (const Always& r : always)
        if (r.found != 1) return false;
    return true;
}

void ReadName(c_QvlLayer* l, const uint8_t* p, uint32_t n) {
    if (n > 3 && n % 4 == 0)
        for (int k = 0; k < 3 && n > 0 && p[n - 1] == 0; ++k) --n;
    if (n == 0) return;
    const uint32_t keep = n < 20 ? n : 20;
    std::memcpy(l->name, p, keep);
    l->name[keep] = 0;
}

} // namespace

// ---- Class records ----------------------------------------------------------------------

uint8_t* c_QvlLayer_Gfx::WriteExtraChunk(KivHandle h, uint8_t* pos) {
    const uint8_t inner[4] = {uint8_t(alphaLock), 0, 0, 0};
    return AppendClassRecord(h, pos, kTagAlphaLock, inner);
}

void c_QvlLayer_Gfx::ReadExtraChunk(const void* records, uint32_t length) {
    uint32_t n = 0;
    const uint8_t* run = ClassRun(records, length, &n);
    const uint8_t* p = run ? KivChunks_FindPayloadPtr(kTagAlphaLock, run, n, 1) : nullptr;
    if (p) alphaLock = int8_t(p[0]);
}

uint8_t* c_QvlLayer_MonoComp_NoType::WriteExtraChunk(KivHandle h, uint8_t* pos) {
    uint8_t inner[4];
    KivBytes_PutLEFloat(inner, background);
    return AppendClassRecord(h, pos, kTagKind, inner);
}

void c_QvlLayer_MonoComp_NoType::ReadExtraChunk(const void* records, uint32_t length) {
    uint32_t n = 0;
    const uint8_t* run = ClassRun(records, length, &n);
    const uint8_t* p = run ? KivChunks_FindPayloadPtr(kTagKind, run, n, 4) : nullptr;
    if (p) background = KivBytes_GetLEFloat(p);
}

// ---- Header -----------------------------------------------------------------------------

bool c_QvlLayer::IsStorable() const {
    const bool readable = kind == kQvlLayerGfx || kind == kQvlLayerFilter || kind == kQvlLayerWax ||
                          kind == kQvlLayerTexture || kind == kQvlLayerSelection;
    const bool format = bytesPerComponent == 0 || bytesPerComponent == 4;
    return readable && format && components == (kind == kQvlLayerGfx ? 4 : 1);
}

uint32_t c_QvlLayer::WriteHeader(KivHandle h, uint32_t offset, bool withId) {
    return WriteHeader(h, offset, withId, !withId);
}

uint32_t c_QvlLayer::WriteHeader(KivHandle h, uint32_t offset, bool withId, bool withThumbnail) {
    if (!IsStorable() || !h || !h->data || offset > KivHandle_GetSize(h)) return 0;
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h) + offset;
    // An unpacked layer's full size is its size.
    const int32_t fw = packed ? fullWidth : width, fh = packed ? fullHeight : height;
    uint8_t flags[4] = {uint8_t(visible), uint8_t(blendOn), 0, 0};
    uint8_t op[8];
    KivBytes_PutLEFloat(op, float(opacity));
    KivBytes_PutLE32(op + 4, uint32_t(blendMode));
    bool ok = AppendWords(h, &pos, kTagKind,
                          {uint32_t(kind), uint32_t(bytesPerComponent), uint32_t(components)});
    if (ok && withId) ok = AppendWords(h, &pos, kTagId, {id});
    ok = ok && AppendWords(h, &pos, kTagRect,
                           {uint32_t(dataX), uint32_t(dataY), uint32_t(width), uint32_t(height),
                            uint32_t(fw), uint32_t(fh)});
    ok = ok && KivChunks_Append(h, &pos, kTagFlags, flags, 4);
    ok = ok && KivChunks_Append(h, &pos, kTagOpacity, op, 8);
    if (!ok || !(pos = WriteExtraChunk(h, pos))) return 0;
    if (withThumbnail && thumbnail) {
        const uint32_t n = KivHandle_GetSize(thumbnail);
        if (!KivChunks_Append(h, &pos, kTagThumbnail, thumbnail->data, n)) return 0;
    }
    // The name padded with zeros to a multiple of 4; a name that fills it gets no zero.
    uint8_t padded[24] = {};
    const uint32_t len = uint32_t(strnlen(name, 20));
    std::memcpy(padded, name, len);
    if (!KivChunks_Append(h, &pos, kTagName, padded, (len + 3) & ~3u)) return 0;
    return uint32_t(pos - KivHandle_Ptr<uint8_t>(h));
}

std::unique_ptr<c_QvlLayer> c_QvlLayer::ParseHeader(const void* records, uint32_t length) {
    const uint8_t* k = KivChunks_FindPayloadPtr(kTagKind, records, length, 12);
    const uint8_t* r = KivChunks_FindPayloadPtr(kTagRect, records, length, 24);
    if (!k || !r) return nullptr;
    const int32_t kind = int32_t(KivBytes_GetLE32(k));
    const int32_t bpc = int32_t(KivBytes_GetLE32(k + 4));
    const int32_t comps = int32_t(KivBytes_GetLE32(k + 8));
    int32_t g[6];
    for (int i = 0; i < 6; ++i) g[i] = int32_t(KivBytes_GetLE32(r + 4 * i));
    if ((bpc != 0 && bpc != 4) || comps != (kind == kQvlLayerGfx ? 4 : 1)) return nullptr;
    if (!GeometryFits(g, comps)) return nullptr;
    // Kinds 0 and 4 are never stored, so never read back.
    if (kind == kQvlLayerMono || kind == kQvlLayerMask) return nullptr;
    std::unique_ptr<c_QvlLayer> l = QvlNewLayerOfKind(kind);
    if (!l) return nullptr;
    l->bytesPerComponent = bpc;
    l->components = comps;
    l->dataX = l->storedX = g[0];
    l->dataY = l->storedY = g[1];
    l->width = l->storedWidth = g[2];
    l->height = l->storedHeight = g[3];
    l->fullWidth = g[4];
    l->fullHeight = g[5];
    l->packed = 1;
    if (const uint8_t* f = KivChunks_FindPayloadPtr(kTagFlags, records, length, 2)) {
        l->visible = int8_t(f[0]);
        l->blendOn = int8_t(f[1]);
    }
    const uint8_t* idp = KivChunks_FindPayloadPtr(kTagId, records, length, 4);
    const uint32_t id = idp ? KivBytes_GetLE32(idp) : 0;
    if (const uint8_t* o = KivChunks_FindPayloadPtr(kTagOpacity, records, length, 8)) {
        l->opacity = OpacityFromFile(KivBytes_GetLEFloat(o));
        l->blendMode = int32_t(KivBytes_GetLE32(o + 4));
    }
    l->ReadExtraChunk(records, length);
    uint32_t n = 0;
    // Only a size a thumbnail can have; its upload checks it against the picture again.
    const uint8_t* t = KivChunks_FindPayload(kTagThumbnail, records, length, &n);
    if (t && n > 0 && n % 4 == 0 && n <= kMaxThumbnailBytes) {
        l->thumbnail = KivHandle_Alloc(n);
        if (l->thumbnail) std::memcpy(l->thumbnail->data, t, n);
    }
    if (const uint8_t* nm = KivChunks_FindPayload(kTagName, records, length, &n))
        ReadName(l.get(), nm, n);
    l->id = id;
    l->SetChanged(false);
    return l;
}

// ---- Files ------------------------------------------------------------------------------

std::unique_ptr<c_QvlLayer> c_QvlLayer::ParseHeaderFile(const void* bytes, uint32_t length) {
    // A file cut inside a record, or after the records that are read first, would otherwise
    // read as a whole layer of default settings, which the next save makes permanent.
    if (!QvlFileCommit_IsWholeRun(bytes, length) ||
        !HoldsEverySavedRecord(static_cast<const uint8_t*>(bytes), length))
        return nullptr;
    return ParseHeader(bytes, length);
}

std::unique_ptr<c_QvlLayer> c_QvlLayer::LoadHeaderFile(uint32_t id) {
    char fileName[32];
    FileName(id, ".LayHead", fileName);
    KivHandle h = KivFil_ReadFile(fileName);
    if (!h) return nullptr;
    std::unique_ptr<c_QvlLayer> l = ParseHeaderFile(h->data, KivHandle_GetSize(h));
    if (l) l->headOnDisk = KivHost_MarkOfBytes(h->data, KivHandle_GetSize(h));
    KivHandle_Free(&h);
    if (!l) return nullptr;
    l->id = id;
    l->SetChanged(false);
    return l;
}

std::unique_ptr<c_QvlLayer> c_QvlLayer::DamagedStandIn(uint32_t id, int32_t w, int32_t h) {
    std::unique_ptr<c_QvlLayer> l = QvlNewLayerOfKind(kQvlLayerGfx);
    if (!l) return nullptr;
    l->bytesPerComponent = 0;
    l->components = 4;
    l->width = l->storedWidth = l->height = l->storedHeight = 1;
    l->fullWidth = w;
    l->fullHeight = h;
    l->packed = 1;
    l->id = id;
    l->headDamaged = 1;
    l->SetChanged(false);
    return l;
}

bool c_QvlLayer::TakeEmptyPixels() {
    const bool whole = kind == kQvlLayerWax;
    const int32_t w = whole ? fullWidth : 1, h = whole ? fullHeight : 1;
    if (bytesPerComponent != 4 || !AllocateBuffer(0, 0, w, h, PixelBytes())) return false;
    float* p = KivHandle_Ptr<float>(pixels);
    std::fill(p, p + BufferBytes() / 4, *clearValue);
    if (components == 1) background = *clearValue;
    storedX = storedY = 0;
    storedWidth = w;
    storedHeight = h;
    blank = 1;
    return true;
}

KivHandle c_QvlLayer::ReadWholeMap() const {
    char fileName[32];
    FileName(id, ".LayMap", fileName);
    KivHandle h = KivFil_ReadFile(fileName);
    if (h && KivHandle_GetSize(h) == BufferBytes() && BufferBytes() != 0) return h;
    KivHandle_Free(&h);
    return nullptr;
}

bool c_QvlLayer::MapReadsWhole() const {
    // Without a pixel format or a data rect the layer has no map to read.
    if (bytesPerComponent == 0 || BufferBytes() == 0) return true;
    KivHandle h = ReadWholeMap();
    const bool whole = h != nullptr;
    KivHandle_Free(&h);
    return whole;
}

void c_QvlLayer::LoadPixels() {
    if (pixels || bytesPerComponent == 0 || mapDamaged) return;
    pixelsChanged = 0;
    char fileName[32];
    FileName(id, ".LayMap", fileName);
    if (KivHandle h = ReadWholeMap()) {
        pixels = h;
        mapOnDisk = KivHost_MarkOfBytes(h->data, KivHandle_GetSize(h));
    } else {
        uint64_t size = 0;
        int64_t modified = 0;
        const bool there = KivHost_FileStamp(KivHost_ResolvePath(fileName), &size, &modified);
        if (BufferBytes() == 0) {
            bytesPerComponent = 0; // no data rect: a layer without pixels
            return;
        }
        if (there) {
            if (size != BufferBytes()) mapDamaged = 1; // cut or empty: kept as it is
            // One of the right size that could not be read now (memory) leaves the layer
            // unloaded.
            return;
        }
        // The pixels the header speaks of are gone. The layer goes on empty, so that what is
        // drawn on it now shows and is saved.
        mapMissing = 1;
        if (!TakeEmptyPixels()) return;
    }
    if (kind == kQvlLayerWax || kind == kQvlLayerTexture) Pack(false);
}

std::string c_QvlLayer::FolderInPlaceOfMap() const {
    char map[32];
    FileName(id, ".LayMap", map);
    const std::string path = KivHost_ResolvePath(map);
    return KivHost_IsFolder(path) ? KivHost_Utf8ToMacRoman(path) : std::string();
}

bool c_QvlLayer::HoldsItsFilesAt(const std::string& folderPath) const {
    const std::pair<const char*, const KivHostFileMark*> files[] = {{".LayHead", &headOnDisk},
                                                                    {".LayMap", &mapOnDisk}};
    for (const auto& [suffix, mark] : files) {
        char fileName[32];
        FileName(id, suffix, fileName);
        if (mark->known && KivHost_MarkOfFile(folderPath + "/" + fileName) != *mark) return false;
    }
    return true;
}

bool c_QvlLayer::StageSave(QvlFileCommit* commit, bool* heldByFolder) {
    if (heldByFolder) *heldByFolder = false;
    mapStaged = headStaged = {};
    if (pixelsChanged) headerChanged = 1;
    if (!headerChanged) return true;
    // Until the layer holds pixels again its damaged files stay as they are.
    if (KeepsDamagedFiles()) return true;
    // A header is never written without the map it describes.
    if (mapMissing && pixels) pixelsChanged = 1;
    if (!IsStorable() || !commit) return false;
    char fileName[32];
    if (heldByFolder) {
        // A folder where one of its files goes: the layer stays out of the set with its
        // changes kept, and the rest of the picture can still be written.
        char map[32], header[32];
        FileName(id, ".LayMap", map);
        FileName(id, ".LayHead", header);
        const char* held = pixels && pixelsChanged && FolderStandsAt(map) ? map
                           : FolderStandsAt(header)                       ? header
                                                                          : nullptr;
        if (held) {
            KivFil_NoteFolderInTheWay(held);
            *heldByFolder = true;
            return true;
        }
    }
    KivHandle head = KivHandle_Alloc(1024);
    if (!head) return false;
    if (pixels && !packed) Pack(true);
    // The map goes first: a header never describes a map that was not written.
    bool ok = true;
    if (pixels && pixelsChanged) {
        FileName(id, ".LayMap", fileName);
        ok = commit->Stage(pixels, fileName);
        if (ok) mapStaged = KivHost_MarkOfBytes(pixels->data, KivHandle_GetSize(pixels));
    }
    const uint32_t used = ok ? WriteHeader(head, 0, false) : 0;
    ok = used > 0 && KivHandle_Resize(head, used);
    if (ok) {
        FileName(id, ".LayHead", fileName);
        ok = commit->Stage(head, fileName);
        if (ok) headStaged = KivHost_MarkOfBytes(head->data, KivHandle_GetSize(head));
    }
    KivHandle_Free(&head);
    return ok;
}

void c_QvlLayer::FinishSave(bool committed, bool unload) {
    if (committed && !headerChanged) {
        // Nothing was written: the files already hold the layer.
        if (unload) {
            KivHandle_Free(&pixels);
            packed = 1;
            dataX = storedX;
            dataY = storedY;
            width = storedWidth;
            height = storedHeight;
        }
        return;
    }
    if (committed) {
        if (headStaged.known) headOnDisk = headStaged;
        if (mapStaged.known) mapOnDisk = mapStaged;
        headerChanged = pixelsChanged = 0;
        if (pixels) mapDamaged = mapMissing = headDamaged = 0; // its files hold it again
        // An unpacked layer's header holds its data rect and size, and unloading an unchanged
        // layer later goes back to what the files hold.
        if (!packed) {
            storedX = dataX;
            storedY = dataY;
            storedWidth = fullWidth = width;
            storedHeight = fullHeight = height;
        }
        if (unload) KivHandle_Free(&pixels);
    }
    // The current layer is painted on: it must not stay packed in memory, written or not.
    if (pixels && pic && pic->currentLayer == this) Pack(false);
}

bool c_QvlLayer::Save(bool unload) {
    QvlFileCommit commit;
    const bool ok = StageSave(&commit) && commit.Commit();
    FinishSave(ok, unload);
    return ok;
}

void c_QvlLayer::DeleteFiles() {
    if (!pic || !pic->EnterFolder(false)) return;
    char fileName[32];
    FileName(id, ".LayHead", fileName);
    KivFil_DeleteFile(fileName);
    FileName(id, ".LayMap", fileName);
    KivFil_DeleteFile(fileName);
    headOnDisk = mapOnDisk = {};
}
