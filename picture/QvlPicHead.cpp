// The picture header: the run of tagged chunks that holds a picture's settings and the ids
// of its layers ("Pic.Head", and the start of a native picture file). All words are
// little-endian. The layers themselves are in their own files.
#include "picture/QvlPic.h"

#include "foundation/KivChunks.h"
#include "picture/QvlLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- Writing --------------------------------------------------------------------------

// Payload bytes built with explicit byte order, then appended as one record.
struct Payload {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        const size_t at = bytes.size();
        // The write goes through an offset and a fresh data(), because the resize may move the
        // bytes.
        bytes.resize(at + 4);
        KivBytes_PutLE32(bytes.data() + at, v);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void Float(float v) {
        uint32_t u;
        // Copies the bits unchanged, so a float takes the same byte-order path as a word.
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void Byte(uint8_t v) { bytes.push_back(v); }
    bool AppendTo(KivHandle h, uint8_t** pos, uint32_t tag) const {
        return KivChunks_Append(h, pos, tag, bytes.data(), uint32_t(bytes.size()));
    }
};

// A palette handle as little-endian floats (a tail that is not a whole float as it is).
Payload PaletteBytes(KivHandle palette) {
    Payload p;
    const uint8_t* b = KivHandle_Ptr<uint8_t>(palette);
    const uint32_t n = KivHandle_GetSize(palette);
    // A 50-byte palette gives 12 floats, then bytes 48 and 49 unconverted. The palette must not be
    // null; WriteHeader tests that first.
    for (uint32_t i = 0; i + 4 <= n; i += 4) {
        float f;
        std::memcpy(&f, b + i, 4);
        p.Float(f);
    }
    for (uint32_t i = n - n % 4; i < n; ++i) p.Byte(b[i]);
    return p;
}

// A palette record's payload as a new handle of floats; null when empty.
KivHandle PaletteFromBytes(const uint8_t* p, uint32_t n) {
    if (!p || n == 0) return nullptr;
    KivHandle h = KivHandle_Alloc(n);
    if (!h) return nullptr;
    uint8_t* d = KivHandle_Ptr<uint8_t>(h);
    // The plain copy brings over a tail shorter than a float; the loop then rewrites the whole
    // floats in the machine's own byte order. The caller owns the handle.
    std::memcpy(d, p, n);
    for (uint32_t i = 0; i + 4 <= n; i += 4) {
        const float f = KivBytes_GetLEFloat(p + i);
        std::memcpy(d + i, &f, 4);
    }
    return h;
}

} // namespace

uint32_t c_QvlPic::WriteHeader(KivHandle h, uint32_t offset, bool withBlankRecord) const {
    if (!h || !h->data || offset > KivHandle_GetSize(h)) return 0;
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h) + offset;
    // Once an append fails, ok stops all later ones and the result is 0, though h may already hold
    // the earlier records.
    bool ok = KivChunks_AppendU32(h, &pos, kQvlHeadNextLayerId, uint32_t(nextLayerId));
    Payload size;
    size.I32(width);
    size.I32(height);
    ok = ok && size.AppendTo(h, &pos, kQvlHeadSize);
    Payload ids;
    // Ids run bottom to top, then the selection's, then a 0 that ends the list: layers 3 and 7
    // with selection 5 give 3, 7, 5, 0. A layer with id 0 is left out because its id would end the
    // list early.
    for (const c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (l->id != 0) ids.U32(l->id);
    if (selectionLayer && selectionLayer->id != 0) ids.U32(selectionLayer->id);
    ids.U32(0);
    ok = ok && ids.AppendTo(h, &pos, kQvlHeadLayerIds);
    Payload flags;
    // Bit 0 is the horizontal wrap and bit 1 the vertical, so wrapping both ways gives 3.
    flags.Byte(uint8_t((repeatX ? 1 : 0) | (repeatY ? 2 : 0)));
    flags.Byte(paperOn ? 1 : 0);
    flags.Byte(viewMode);
    flags.Byte(bookmarked);
    ok = ok && flags.AppendTo(h, &pos, kQvlHeadFlags);
    Payload view;
    view.I32(viewX);
    view.I32(viewY);
    view.Float(float(magnifyFactor));
    view.Float(float(reduceFactor));
    ok = ok && view.AppendTo(h, &pos, kQvlHeadView);
    ok = ok &&
         KivChunks_AppendU32(h, &pos, kQvlHeadCurrentLayer, currentLayer ? currentLayer->id : 0);
    Payload paper;
    paper.Float(paperR);
    paper.Float(paperG);
    paper.Float(paperB);
    ok = ok && paper.AppendTo(h, &pos, kQvlHeadPaper);
    Payload unique;
    unique.I32(uniqueId);
    // Pads the record to 16 bytes; ReadSettings uses only the first word.
    for (int i = 0; i < 3; ++i) unique.U32(0);
    ok = ok && unique.AppendTo(h, &pos, kQvlHeadUniqueId);
    // Only x decides whether the point is set. Without the record, a picture read back keeps the
    // constructor's NaN.
    if (!std::isnan(cloneX)) {
        Payload clone;
        clone.Float(cloneX);
        clone.Float(cloneY);
        ok = ok && clone.AppendTo(h, &pos, kQvlHeadCloneSource);
    }
    // A failure before or in opening the container gives a negative value, so one test covers
    // both. The container is written even without palettes. Its inner tags have the same numbers
    // as the next-id and size records, and only the nesting keeps them apart.
    const int64_t container = ok ? KivChunks_BeginContainer(h, &pos, kQvlHeadPalettes) : -1;
    ok = container >= 0;
    if (ok && boxPalette) ok = PaletteBytes(boxPalette).AppendTo(h, &pos, kQvlHeadBoxPalette);
    if (ok && colorStacks) ok = PaletteBytes(colorStacks).AppendTo(h, &pos, kQvlHeadColorStacks);
    if (ok) KivChunks_EndContainer(h, pos, container);
    if (ok && withBlankRecord) {
        Payload blank;
        blank.Byte(allBlank);
        for (int i = 0; i < 3; ++i) blank.Byte(0);
        ok = blank.AppendTo(h, &pos, kQvlHeadAllBlank);
    }
    // The import source goes only into a header that also carries the blank record.
    if (ok && withBlankRecord && !importSource.fileName.empty()) {
        Payload source;
        source.U32(importSource.resized);
        // 64-bit values go low word first. The name follows the five words without a terminator,
        // its length being what is left of the payload.
        source.U32(uint32_t(importSource.size));
        source.U32(uint32_t(importSource.size >> 32));
        source.U32(uint32_t(uint64_t(importSource.modified)));
        source.U32(uint32_t(uint64_t(importSource.modified) >> 32));
        for (char c : importSource.fileName) source.Byte(uint8_t(c));
        ok = source.AppendTo(h, &pos, kQvlHeadImportSource);
    }
    if (!ok) return 0;
    // Measured from the handle's present data, so the result includes the starting offset.
    return uint32_t(pos - KivHandle_Ptr<uint8_t>(h));
}

// ---- Reading --------------------------------------------------------------------------

namespace {

// A zoom factor stored as a float: whole steps 1..1000000, anything else (NaN too) is 1.
int32_t FactorFromFloat(float f) {
    // The range test must come before the cast, since converting NaN or a value too large for
    // int32_t is undefined. 2.9 becomes 2.
    return (f >= 1.0f && f <= 1000000.0f) ? int32_t(f) : 1;
}

// The largest id the layer list names, so that new layers never take an id in use.
int64_t LargestListedId(const uint8_t* p, uint32_t n) {
    // Held in 64 bits so that ids above INT32_MAX still compare as large positive numbers.
    int64_t most = 0;
    for (uint32_t i = 0; p && i + 4 <= n; i += 4) {
        const uint32_t id = KivBytes_GetLE32(p + i);
        if (id == 0) break;
        most = std::max<int64_t>(most, id);
    }
    return most;
}

// Each record is optional: where one isn't found, the value the constructor set stays.
void ReadSettings(c_QvlPic* pic, const uint8_t* run, uint32_t n) {
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadNextLayerId, run, n, 4))
        pic->nextLayerId = int32_t(std::min<uint32_t>(KivBytes_GetLE32(p), INT32_MAX));
    uint32_t idsLength = 0;
    const uint8_t* ids = KivChunks_FindPayload(kQvlHeadLayerIds, run, n, &idsLength);
    const int64_t listed = LargestListedId(ids, idsLength);
    // A stored counter of 4 with listed ids 3 and 9 becomes 9, so the next new layer takes 10.
    pic->nextLayerId =
        int32_t(std::min<int64_t>(std::max<int64_t>(pic->nextLayerId, listed), INT32_MAX));
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadFlags, run, n, 4)) {
        pic->repeatX = p[0] & 1;
        pic->repeatY = (p[0] >> 1) & 1;
        pic->paperOn = p[1] & 1;
        // A byte outside 0..5, such as 9, falls back to the magnified view.
        const int8_t mode = int8_t(p[2]);
        // 0 is how the picture view numbers actual size.
        uint8_t view = kQvlViewMagnified;
        if (mode == 0)
            view = kQvlViewActualSize;
        else if (mode >= 1 && mode <= 5)
            view = uint8_t(mode);
        pic->viewMode = view;
        pic->bookmarked = p[3];
    }
    // Replaces the centred view that the constructor worked out from the size.
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadView, run, n, 16)) {
        pic->viewX = int32_t(KivBytes_GetLE32(p));
        pic->viewY = int32_t(KivBytes_GetLE32(p + 4));
        pic->magnifyFactor = FactorFromFloat(KivBytes_GetLEFloat(p + 8));
        pic->reduceFactor = FactorFromFloat(KivBytes_GetLEFloat(p + 12));
    }
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadPaper, run, n, 12)) {
        pic->paperR = KivBytes_GetLEFloat(p);
        pic->paperG = KivBytes_GetLEFloat(p + 4);
        pic->paperB = KivBytes_GetLEFloat(p + 8);
    }
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadUniqueId, run, n, 4))
        pic->uniqueId = int32_t(KivBytes_GetLE32(p));
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadCloneSource, run, n, 8)) {
        pic->cloneX = KivBytes_GetLEFloat(p);
        pic->cloneY = KivBytes_GetLEFloat(p + 4);
    }
    if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadAllBlank, run, n, 1))
        pic->allBlank = p[0] ? 1 : 0;
    uint32_t m = 0;
    const uint8_t* p = KivChunks_FindPayload(kQvlHeadImportSource, run, n, &m);
    // Five words take 20 bytes, so a usable record has at least one more byte for the name; an
    // empty name would mean no source.
    if (p && m > 20) {
        // Widened to 64 bits because shifting a 32-bit word by 32 is undefined.
        const auto word = [&](uint32_t at) { return uint64_t(KivBytes_GetLE32(p + at)); };
        QvlPicImportSource& s = pic->importSource;
        s.resized = word(0) != 0;
        s.size = word(4) | word(8) << 32;
        s.modified = int64_t(word(12) | word(16) << 32);
        s.fileName.assign(reinterpret_cast<const char*>(p + 20), m - 20);
    }
}

// The palette handles are overwritten without being freed, so pic must be newly made, as in
// ParseHeader.
void ReadPalettes(c_QvlPic* pic, const uint8_t* run, uint32_t n) {
    uint32_t length = 0;
    const uint8_t* c = KivChunks_FindPayload(kQvlHeadPalettes, run, n, &length);
    if (!c) return;
    uint32_t m = 0;
    // Searches inside the container's payload only; in the outer run the same tag would find the
    // next layer id.
    const uint8_t* box = KivChunks_FindPayload(kQvlHeadBoxPalette, c, length, &m);
    // m may be stale when a record isn't found, but the null pointer alone already gives a null
    // palette.
    pic->boxPalette = PaletteFromBytes(box, m);
    const uint8_t* stacks = KivChunks_FindPayload(kQvlHeadColorStacks, c, length, &m);
    pic->colorStacks = PaletteFromBytes(stacks, m);
}

} // namespace

std::unique_ptr<c_QvlPic> c_QvlPic::ParseHeader(const void* records, uint32_t length) {
    const uint8_t* run = static_cast<const uint8_t*>(records);
    const uint8_t* size = KivChunks_FindPayloadPtr(kQvlHeadSize, run, length, 8);
    if (!size) return nullptr;
    const int32_t w = int32_t(KivBytes_GetLE32(size));
    const int32_t h = int32_t(KivBytes_GetLE32(size + 4));
    // Checked before construction, because the constructor would clamp a bad size instead of
    // refusing it.
    if (w < 1 || h < 1 || w > kQvlPicMaxSide || h > kQvlPicMaxSide) return nullptr;
    auto pic = std::make_unique<c_QvlPic>(w, h);
    // Comes after construction, whose SetSize would otherwise overwrite the stored view. The
    // listed ids only raise the id counter here; the new picture's stack stays empty.
    ReadSettings(pic.get(), run, length);
    ReadPalettes(pic.get(), run, length);
    // The constructor leaves the byte set, but a header just read needs no rewriting.
    pic->dirty = 0;
    QvlRefreshPalettePanels();
    return pic;
}

std::unique_ptr<c_QvlPic> c_QvlPic::ParseHeaderHandle(KivHandle h) {
    // ParseHeader doesn't check the run as a whole, so the handle has to pass validation before
    // its records are searched.
    if (!h || !h->data || KivChunks_ValidateHandle(h) != 0) return nullptr;
    return ParseHeader(h->data, KivHandle_GetSize(h));
}
