// Changed rectangles, the backup, blocks for undo, single-pixel reads and the mask
// operations, all on a canvas that may repeat in x and y.
#include "picture/QvlLayer.h"

#include "picture/QvlPic.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Calls fn(index, count, rows) for each piece of a wrapped rect on the layer's buffer.
template <typename Fn>
void ForEachPiece(const c_QvlLayer* l, int32_t x, int32_t y, int32_t w, int32_t h, Fn fn) {
    // A rect that wraps on both axes falls into four parts at most, hence the fixed array.
    QvlWrapCut cuts[4];
    const int32_t n = QvlWrap_CutRect(x, y, w, h, l->width, l->height, cuts);
    // Each piece is passed as the index of its first pixel: a cut at x 5, y 2 on a layer 100 wide
    // gives 205. Later rows follow at steps of the layer's width.
    for (int32_t i = 0; i < n; ++i) fn(cuts[i].x + cuts[i].y * l->width, cuts[i].w, cuts[i].h);
}

// Whether rows (index, count, rows) stepping by `width` lie inside both buffers.
bool RowsFit(const c_QvlLayer* l, int32_t index, int32_t count, int32_t rows) {
    if (index < 0 || count <= 0 || rows <= 0 || !l->HoldsBuffer(l->pixels)) return false;
    // This is the end index, one past the last pixel touched, in 64 bits so that large layers
    // cannot overflow it. On a 10 x 4 layer, index 32 with count 8 and one row ends at 40 and
    // fits; count 9 ends at 41 and is refused.
    const uint64_t last = uint64_t(index) + uint64_t(rows - 1) * uint64_t(l->width) + count;
    return last <= uint64_t(l->width) * uint64_t(l->height);
}

// Copies rows of whole pixels between two buffers of the layer's size and format.
void CopyRows(const c_QvlLayer* l, KivHandle from, KivHandle to, int32_t index, int32_t count,
              int32_t rows) {
    // Both handles are tested as well as the range, so a missing or wrongly sized backup turns the
    // copy into a no-op, not an error.
    if (!RowsFit(l, index, count, rows) || !l->HoldsBuffer(from) || !l->HoldsBuffer(to)) return;
    const uint64_t px = uint64_t(l->PixelBytes());
    const uint8_t* src = KivHandle_Ptr<uint8_t>(from);
    uint8_t* dst = KivHandle_Ptr<uint8_t>(to);
    for (int32_t r = 0; r < rows; ++r) {
        const uint64_t at = (uint64_t(index) + uint64_t(r) * uint64_t(l->width)) * px;
        std::memmove(dst + at, src + at, size_t(count * px));
    }
}

void GrowRect(QvlChangedRect* r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t W, int32_t H) {
    // The first rect is stored as it is and then united with itself below. Later ones widen x and
    // y separately, so the result is one bounding rect that may also cover pixels nobody changed.
    if (!r->set) *r = {1, x, y, w, h};
    WrapUniteSpan(&r->x, &r->w, x, w, W);
    WrapUniteSpan(&r->y, &r->h, y, h, H);
}

// Float colour rows: calls fn(pixel, mask value or null) for each pixel of the rows.
template <typename Fn>
void ForEachMaskedPixel(c_QvlLayer* l, int32_t index, int32_t count, int32_t rows,
                        const float* mask, int32_t maskGap, Fn fn) {
    // Pixels are read as four floats here, so other component sizes are left alone without notice.
    if (l->bytesPerComponent != 4 || !RowsFit(l, index, count, rows)) return;
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels) + index;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t i = 0; i < count; ++i) fn(p[i], mask ? mask + i : nullptr);
        // Layer and mask step separately: the layer by its full width, the mask by count plus its
        // gap. A tightly stored mask therefore has gap 0.
        p += l->width;
        if (mask) mask += count + maskGap;
    }
}

// A mask the two mask operations may read at the layer's pixel indices.
bool UsableMask(const c_QvlLayer* l, const c_QvlLayer* mask) {
    // The mask must be one float per pixel with the layer's exact size, because callers use the
    // layer's pixel index directly as the mask index.
    return mask->bytesPerComponent == 4 && mask->components == 1 && mask->pixels && !mask->packed &&
           mask->width == l->width && mask->height == l->height && mask->HoldsBuffer(mask->pixels);
}

} // namespace

// ---- Changed rectangles -----------------------------------------------------------------

void c_QvlLayer::AddChangedRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The same area goes into two rects with separate lifetimes: ApplyAlphaLock clears only
    // alphaLockRect, so the lock can be applied early while dirtyRect still tells CommitChanges
    // what to copy.
    GrowRect(&dirtyRect, x, y, w, h, width, height);
    GrowRect(&alphaLockRect, x, y, w, h, width, height);
    headerChanged = pixelsChanged = 1;
    blank = 0;
}

void c_QvlLayer::ApplyAlphaLock() {
    if (!alphaLockRect.set) return;
    // Only the flag is cleared; the coordinates stay in place and are read through r below.
    alphaLockRect.set = 0;
    if (!pixels || packed) return;
    const QvlChangedRect& r = alphaLockRect;
    ForEachPiece(this, r.x, r.y, r.w, r.h, [&](int32_t index, int32_t count, int32_t rows) {
        RestoreAlphaRows(index, count, rows);
    });
}

// ---- Backup -----------------------------------------------------------------------------

KivHandle c_QvlLayer::GetBackup() {
    // The backup is made on first request. A fresh copy equals the pixels, so nothing counts as
    // dirty any more; if duplication fails, dirtyRect stays set and the caller gets null.
    if (!backup && pixels) {
        backup = KivHandle_Duplicate(pixels);
        if (backup) dirtyRect.set = 0;
    }
    return backup;
}

// Without a backup there is nothing for the dirty rect to differ from, so both go together.
void c_QvlLayer::DropBackup() {
    KivHandle_Free(&backup);
    dirtyRect.set = 0;
}

void c_QvlLayer::CopyRowsToBackup(int32_t index, int32_t count, int32_t rows) {
    CopyRows(this, pixels, backup, index, count, rows);
}

// Narrows the base copy to float layers; with other component sizes the backup keeps its old rows.
void c_QvlLayer_Gfx::CopyRowsToBackup(int32_t index, int32_t count, int32_t rows) {
    if (bytesPerComponent == 4) c_QvlLayer::CopyRowsToBackup(index, count, rows);
}

void c_QvlLayer::RestoreRowsFromBackup(int32_t index, int32_t count, int32_t rows) {
    CopyRows(this, backup, pixels, index, count, rows);
}

// The base leaves alpha alone; c_QvlLayer_Gfx has the version that copies it back from the backup.
void c_QvlLayer::RestoreAlphaRows(int32_t, int32_t, int32_t) {}

void c_QvlLayer_Gfx::RestoreAlphaRows(int32_t index, int32_t count, int32_t rows) {
    // Colours keep their new values and only alpha returns to the backup's, so this must run while
    // the backup still holds the state before the change.
    if (bytesPerComponent != 4 || !alphaLock || !HoldsBuffer(backup)) return;
    if (!RowsFit(this, index, count, rows)) return;
    const QvlRgbaPixel* b = KivHandle_Ptr<QvlRgbaPixel>(backup) + index;
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(pixels) + index;
    for (int32_t r = 0; r < rows; ++r, p += width, b += width)
        for (int32_t i = 0; i < count; ++i) p[i].a = b[i].a;
}

// Despite the name, data flows from the backup to the pixels: the rect's uncommitted changes are
// overwritten. The dirty rect stays set.
void c_QvlLayer::SyncBackupRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!backup || w <= 0 || h <= 0) return;
    // A backup in the full grid no longer matches missing or packed pixels, so it is dropped
    // instead of copied.
    if (!pixels || packed) {
        DropBackup();
        return;
    }
    ForEachPiece(this, x, y, w, h, [&](int32_t index, int32_t count, int32_t rows) {
        RestoreRowsFromBackup(index, count, rows);
    });
}

namespace {

// The next shape or fill relies on a work map of zeros over what was committed.
void ResetWorkMap(const c_QvlLayer* l, const QvlChangedRect& r) {
    c_QvlPic* pic = l->pic;
    if (!pic || !pic->workMap) return;
    // Negative sizes count as 0 before the unsigned conversion, which would otherwise turn them
    // into huge values.
    const uint64_t words =
        uint64_t(l->width > 0 ? l->width : 0) * uint64_t(l->height > 0 ? l->height : 0);
    if (l->packed || words == 0 || KivHandle_GetSize(pic->workMap) < words * 4 ||
        l->width != pic->width || l->height != pic->height) {
        KivHandle_Clear(pic->workMap); // the map's rows are not the layer's: clear it all
        return;
    }
    uint32_t* map = KivHandle_Ptr<uint32_t>(pic->workMap);
    // With matching grids only the committed rect is zeroed, at 4 bytes per map entry.
    ForEachPiece(l, r.x, r.y, r.w, r.h, [&](int32_t index, int32_t count, int32_t rows) {
        for (int32_t row = 0; row < rows; ++row)
            std::memset(map + uint64_t(index) + uint64_t(row) * l->width, 0, size_t(count) * 4);
    });
}

} // namespace

// Makes the changed area the new reference state: it clears the work map there, applies the alpha
// lock, then copies the pixels to the backup. Without a dirty rect it does nothing.
void c_QvlLayer::CommitChanges() {
    if (!dirtyRect.set) return;
    dirtyRect.set = 0;
    const QvlChangedRect r = dirtyRect;
    ResetWorkMap(this, r);
    if (!pixels || packed) {
        DropBackup();
        return;
    }
    // This must come before the copy below. The lock takes the old alpha from the backup, and once
    // the new pixels were copied there it would only restore the new alpha.
    ApplyAlphaLock();
    // With no backup yet, the whole buffer is duplicated, which already includes the changed rect.
    if (!backup) {
        backup = KivHandle_Duplicate(pixels);
        return;
    }
    ForEachPiece(this, r.x, r.y, r.w, r.h, [&](int32_t index, int32_t count, int32_t rows) {
        CopyRowsToBackup(index, count, rows);
    });
}

// ---- Blocks -----------------------------------------------------------------------------

namespace {

// Walks the pieces of a wrapped rect together with their place in a w x h block: piece A at
// the block's top left, B to its right, C below it, D at the bottom right.
template <typename Fn>
void ForEachBlockPiece(const c_QvlLayer* l, int32_t x, int32_t y, int32_t w, int32_t h, Fn fn) {
    QvlWrapCut cuts[4];
    const int32_t n = QvlWrap_CutRect(x, y, w, h, l->width, l->height, cuts);
    // Relies on piece A being the first cut, since its size gives the offset of the others. If a
    // rect 30 wide at x 90 on a layer 100 wide is cut into 10 and 20 columns, the second piece
    // lands at block column 10.
    const int32_t aw = n ? cuts[0].w : 0, ah = n ? cuts[0].h : 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t bx = cuts[i].x == cuts[0].x ? 0 : aw;
        const int32_t by = cuts[i].y == cuts[0].y ? 0 : ah;
        fn(cuts[i], bx, by);
    }
}

// CopyDirtyRect and PutRect share this test, so a pixel size refused for saving is refused for
// restoring too.
bool CopyablePixel(int32_t px) {
    return px == 4 || px == 16;
}

} // namespace

KivHandle c_QvlLayer::CopyDirtyRect() const {
    // The backup is preferred because it still holds the pixels from before the change. Call this
    // before CommitChanges, which clears the dirty rect and overwrites the backup there.
    const KivHandle src = backup ? backup : pixels;
    const int32_t px = PixelBytes();
    if (!src || !dirtyRect.set || !CopyablePixel(px) || !HoldsBuffer(src)) return nullptr;
    const int32_t w = std::min(dirtyRect.w, width), h = std::min(dirtyRect.h, height);
    if (w <= 0 || h <= 0) return nullptr;
    // Computed in 64 bits and checked before the cast: 40000 x 40000 pixels of 16 bytes is 25.6
    // billion bytes, which would wrap in the 32-bit size.
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(px);
    if (bytes > kKivHandleMaxSize) return nullptr;
    KivHandle block = KivHandle_Alloc(uint32_t(bytes));
    if (!block) return nullptr;
    const uint8_t* s = KivHandle_Ptr<uint8_t>(src);
    uint8_t* d = KivHandle_Ptr<uint8_t>(block);
    // The block is stored without gaps, w pixels per row, with the wrapped pieces joined into one
    // rect. The new handle passes to the caller.
    ForEachBlockPiece(
        this, dirtyRect.x, dirtyRect.y, w, h, [&](const QvlWrapCut& c, int32_t bx, int32_t by) {
            for (int32_t r = 0; r < c.h; ++r)
                std::memcpy(d + (uint64_t(by + r) * w + bx) * px,
                            s + (uint64_t(c.y + r) * width + c.x) * px, size_t(c.w) * px);
        });
    return block;
}

// Blocks come back from undo files: the block must hold the rect and the rect fit the layer.
void c_QvlLayer::PutRect(int32_t x, int32_t y, KivHandle block, int32_t w, int32_t h) {
    const int32_t px = PixelBytes();
    if (!pixels || !block || !CopyablePixel(px) || !HoldsBuffer(pixels)) return;
    // Unlike CopyDirtyRect, which caps the size, an oversized rect is refused whole, as the
    // block's row length depends on w.
    if (w <= 0 || h <= 0 || w > width || h > height) return;
    if (KivHandle_GetSize(block) < uint64_t(w) * uint64_t(h) * uint64_t(px)) return;
    const uint8_t* s = KivHandle_Ptr<uint8_t>(block);
    uint8_t* d = KivHandle_Ptr<uint8_t>(pixels);
    // The reverse of the copy in CopyDirtyRect, with the same placing of pieces. It writes pixels
    // only: no changed rect is recorded and the backup is not updated.
    ForEachBlockPiece(this, x, y, w, h, [&](const QvlWrapCut& c, int32_t bx, int32_t by) {
        for (int32_t r = 0; r < c.h; ++r)
            std::memcpy(d + (uint64_t(c.y + r) * width + c.x) * px,
                        s + (uint64_t(by + r) * w + bx) * px, size_t(c.w) * px);
    });
}

// ---- Reads ------------------------------------------------------------------------------

namespace {

// The nearest pixel index on one axis, wrapped or -1 when outside.
int64_t NearestOnAxis(float v, int32_t size, bool repeat) {
    // Halves round up: 2.5 gives 3 and -0.5 gives 0.
    const double c = std::floor(double(v) + 0.5);
    // NaN and infinity must leave here, since converting them to an integer below is undefined.
    if (!std::isfinite(c) || size <= 0) return -1;
    if (repeat) {
        // fmod keeps the sign of its first argument, so on an axis of 100, -1 stays -1 and needs
        // the added size to become 99.
        double m = std::fmod(c, double(size));
        if (m < 0) m += size;
        return int64_t(m);
    }
    return (c < 0 || c >= size) ? -1 : int64_t(c);
}

} // namespace

void c_QvlLayer::GetPixelAt(float x, float y, float* r, float* g, float* b, float* a) const {
    *r = *g = *b = *a = 0.0f;
    // Coordinates refer to the picture's grid when there is a picture. A layer without one uses
    // its own size and never repeats.
    const int32_t W = pic ? pic->width : width, H = pic ? pic->height : height;
    const bool rx = pic && pic->repeatX, ry = pic && pic->repeatY;
    const int64_t col = NearestOnAxis(x, W, rx), row = NearestOnAxis(y, H, ry);
    if (col < 0 || row < 0 || !pixels || components != 4 || bytesPerComponent != 4) return;
    // A packed or odd-sized buffer does not hold the picture's pixel grid.
    const uint64_t index = uint64_t(col) + uint64_t(row) * uint64_t(W);
    // The height is not compared; the byte check, at 16 bytes per pixel, covers a buffer with too
    // few rows.
    if (packed || width != W || (index + 1) * 16 > KivHandle_GetSize(pixels)) return;
    const QvlRgbaPixel& p = KivHandle_Ptr<QvlRgbaPixel>(pixels)[index];
    *r = p.r;
    *g = p.g;
    *b = p.b;
    *a = p.a;
}

// Finds the smallest box around mask values below 1.0, in plain buffer coordinates without
// wrapping. Where the mask cannot be read, the whole picture is reported, or the whole layer if it
// has no picture.
void c_QvlLayer::GetMaskBounds(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
    if (!pixels || bytesPerComponent != 4 || components != 1 || !HoldsBuffer(pixels)) {
        *x = *y = 0;
        *w = pic ? pic->width : width;
        *h = pic ? pic->height : height;
        return;
    }
    const float* p = KivHandle_Ptr<float>(pixels);
    const int32_t W = width, H = height;
    auto below1 = [&](int32_t cx, int32_t cy) { return p[uint64_t(cy) * W + cx] < 1.0f; };
    auto rowHas = [&](int32_t cy) {
        for (int32_t cx = 0; cx < W; ++cx)
            if (below1(cx, cy)) return true;
        return false;
    };
    int32_t top = 0;
    while (top < H && !rowHas(top)) ++top;
    // A mask with no value below 1.0 gives an empty box at y = H, so callers must expect zero
    // width and height.
    if (top == H) {
        *x = 0;
        *y = H;
        *w = *h = 0;
        return;
    }
    // This loop needs no bound: row top is known to hold a value, so it stops there at the latest.
    // The column loops below end for the same reason.
    int32_t bottom = H - 1;
    while (!rowHas(bottom)) --bottom;
    // Only rows top to bottom are searched, as the others hold nothing below 1.0. Values at (3, 2)
    // and (7, 5) alone give x 3, y 2, w 5, h 4.
    auto colHas = [&](int32_t cx) {
        for (int32_t cy = top; cy <= bottom; ++cy)
            if (below1(cx, cy)) return true;
        return false;
    };
    int32_t left = 0;
    while (!colHas(left)) ++left;
    int32_t right = W - 1;
    while (!colHas(right)) --right;
    *x = left;
    *y = top;
    *w = right - left + 1;
    *h = bottom - top + 1;
}

// ---- Mask operations --------------------------------------------------------------------

void c_QvlLayer_Gfx::AlphaTimesMask(int32_t index, int32_t count, int32_t rows, const float* mask,
                                    int32_t maskGap) {
    // A null mask acts as all zeros and clears alpha. Values of 1.0 or more leave alpha as it is;
    // alpha 0.5 under mask 0.25 becomes 0.125.
    ForEachMaskedPixel(this, index, count, rows, mask, maskGap,
                       [](QvlRgbaPixel& p, const float* m) {
                           if (!m)
                               p.a = 0.0f;
                           else if (*m < 1.0f)
                               p.a = p.a * *m;
                       });
}

void c_QvlLayer_Gfx::AlphaTimesOneMinusMask(int32_t index, int32_t count, int32_t rows,
                                            const float* mask, int32_t maskGap) {
    // Here a null mask means nothing to take away, the opposite of AlphaTimesMask, and leaving now
    // lets the lambda read m unchecked.
    if (!mask) return;
    ForEachMaskedPixel(this, index, count, rows, mask, maskGap,
                       [](QvlRgbaPixel& p, const float* m) {
                           // Alpha 0.8 under mask 0.25 becomes 0.6, and a mask value of 1 clears
                           // it.
                           if (*m > 0.0f) p.a = float(double(p.a) * (1.0 - double(*m)));
                       });
}

void c_QvlLayer::AlphaTimesMaskRect(int32_t x, int32_t y, int32_t w, int32_t h, c_QvlLayer* mask) {
    // Alpha changes in place and no changed rect is recorded here. A null mask is valid input and
    // clears the rect's alpha.
    if (w <= 0 || h <= 0 || !pixels || packed) return;
    // An unloaded, packed or differently sized mask cannot be read at our pixel indices.
    if (mask && !UsableMask(this, mask)) return;
    const float* m = mask ? KivHandle_Ptr<float>(mask->pixels) : nullptr;
    ForEachPiece(this, x, y, w, h, [&](int32_t index, int32_t count, int32_t rows) {
        // The gap makes count plus gap equal the mask's width: a piece 10 wide on a mask 100 wide
        // has gap 90, so each mask row stays level with its layer row.
        AlphaTimesMask(index, count, rows, m ? m + index : nullptr, mask ? mask->width - count : 0);
    });
}

void c_QvlLayer::AlphaTimesOneMinusMaskRect(int32_t x, int32_t y, int32_t w, int32_t h,
                                            c_QvlLayer* mask) {
    // A null mask leaves the layer untouched, whereas AlphaTimesMaskRect clears alpha for it.
    if (!mask || w <= 0 || h <= 0 || !pixels || packed || !UsableMask(this, mask)) return;
    const float* m = KivHandle_Ptr<float>(mask->pixels);
    ForEachPiece(this, x, y, w, h, [&](int32_t index, int32_t count, int32_t rows) {
        AlphaTimesOneMinusMask(index, count, rows, m + index, mask->width - count);
    });
}
