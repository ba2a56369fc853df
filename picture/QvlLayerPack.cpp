// Packing a layer to the bounding box of its content, and unpacking it to its full size.
#include "picture/QvlLayer.h"
#include "picture/QvlPool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Box {
    int32_t x, y, w, h;
};

// The content box of a w x h buffer; a box of width 0 when nothing is content.
template <typename IsContent> Box FindContentBox(int32_t w, int32_t h, IsContent isContent) {
    auto rowHas = [&](int32_t y) {
        for (int32_t x = 0; x < w; ++x)
            if (isContent(x, y)) return true;
        return false;
    };
    auto colHas = [&](int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y)
            if (isContent(x, y)) return true;
        return false;
    };
    int32_t top = 0;
    while (top < h && !rowHas(top)) ++top;
    if (top == h) return {0, 0, 0, 0};
    int32_t bottom = h - 1;
    while (!rowHas(bottom)) --bottom;
    int32_t left = 0;
    while (!colHas(left, top, bottom)) ++left;
    int32_t right = w - 1;
    while (!colHas(right, top, bottom)) --right;
    return {left, top, right - left + 1, bottom - top + 1};
}

// The same box for content that lies inside `within`, searched row by row in bands: each row
// from both ends, so that a row of content costs little.
template <typename IsContent> Box FindContentBoxInBands(const Box& within, IsContent isContent) {
    std::vector<int32_t> first(size_t(std::max(within.h, 0))), last(first.size());
    QvlPool_ForEachBand(within.h, within.w, [&](int64_t r0, int64_t r1) {
        for (int64_t r = r0; r < r1; ++r) {
            const int32_t y = within.y + int32_t(r), end = within.x + within.w;
            int32_t x = within.x;
            while (x < end && !isContent(x, y)) ++x;
            first[size_t(r)] = x;
            if (x == end) continue;
            int32_t x1 = end - 1;
            while (!isContent(x1, y)) --x1;
            last[size_t(r)] = x1;
        }
    });
    const int32_t end = within.x + within.w;
    int32_t top = -1, bottom = -1, left = end, right = within.x;
    for (int32_t r = 0; r < within.h; ++r) {
        if (first[size_t(r)] == end) continue;
        if (top < 0) top = r;
        bottom = r;
        left = std::min(left, first[size_t(r)]);
        right = std::max(right, last[size_t(r)]);
    }
    if (top < 0) return {0, 0, 0, 0};
    return {left, within.y + top, right - left + 1, bottom - top + 1};
}

// The background of a mono buffer from its corners; false when no two corners that share an
// edge are equal.
bool ChooseBackground(const float* p, int32_t w, int32_t h, float* b) {
    const float tl = p[0], tr = p[w - 1];
    const float bl = p[uint64_t(h - 1) * w], br = p[uint64_t(h - 1) * w + (w - 1)];
    if (bl == br)
        *b = bl;
    else if (tl == tr)
        *b = tl;
    else if (tr == br)
        *b = tr;
    else if (tl == bl)
        *b = tl;
    else
        return false;
    return true;
}

// Moves the box's rows to the start of the buffer and shrinks the handle to it.
void CropTo(c_QvlLayer* l, const Box& box) {
    const uint64_t px = uint64_t(l->PixelBytes());
    uint8_t* p = KivHandle_Ptr<uint8_t>(l->pixels);
    for (int32_t r = 0; r < box.h; ++r) {
        const uint64_t from = (uint64_t(box.y + r) * l->width + box.x) * px;
        std::memmove(p + uint64_t(r) * box.w * px, p + from, size_t(box.w * px));
    }
    KivHandle_Resize(l->pixels, uint32_t(uint64_t(box.w) * box.h * px));
    l->dataX = l->storedX = box.x;
    l->dataY = l->storedY = box.y;
    l->width = l->storedWidth = box.w;
    l->height = l->storedHeight = box.h;
}

// The common start of packing; false when there is nothing (more) to do.
bool BeginPack(c_QvlLayer* l) {
    KivHandle_Free(&l->backup);
    if (!l->pixels || l->packed) return false;
    l->storedX = l->storedY = 0;
    l->storedWidth = l->fullWidth = l->width;
    l->storedHeight = l->fullHeight = l->height;
    l->packed = 1;
    // Only float buffers are cropped; an 8-bit buffer stays whole.
    return l->bytesPerComponent == 4 && l->HoldsBuffer(l->pixels);
}

// Grows a packed buffer back to its full size, the stored rows at their place and every other
// pixel `fill` (pixelBytes bytes). False, and the layer unchanged, when it cannot grow.
bool Expand(c_QvlLayer* l, const void* fill) {
    const uint64_t px = uint64_t(l->PixelBytes());
    const uint64_t fw = uint64_t(l->fullWidth), fh = uint64_t(l->fullHeight);
    const uint64_t bytes = fw * fh * px;
    if (px == 0 || bytes == 0 || bytes > kKivHandleMaxSize) return false;
    const int64_t sx = l->storedX, sy = l->storedY, sw = l->storedWidth, sh = l->storedHeight;
    // The stored rect must lie in the full layer and match the buffer, or rows would be
    // moved out of bounds.
    if (sx < 0 || sy < 0 || sw <= 0 || sh <= 0 || sx + sw > int64_t(fw) || sy + sh > int64_t(fh) ||
        KivHandle_GetSize(l->pixels) < uint64_t(sw * sh) * px)
        return false;
    if (!KivHandle_Resize(l->pixels, uint32_t(bytes))) return false;
    uint8_t* p = KivHandle_Ptr<uint8_t>(l->pixels);
    // Zero fills (colour, a background of +0.0, 8-bit buffers) are plain memsets.
    static const uint8_t kZero[16] = {};
    const bool zero = l->bytesPerComponent != 4 || std::memcmp(fill, kZero, px) == 0;
    auto fillRun = [&](uint64_t from, uint64_t count) {
        if (zero) {
            std::memset(p + from * px, 0, size_t(count * px));
        } else if (px == 4) {
            float* f = reinterpret_cast<float*>(p) + from;
            std::fill(f, f + count, *static_cast<const float*>(fill));
        } else {
            for (uint64_t i = 0; i < count; ++i) std::memcpy(p + (from + i) * px, fill, px);
        }
    };
    // Last row first: every row moves to a place at or after its own.
    for (int64_t r = sh - 1; r >= 0; --r) {
        const uint64_t to = (uint64_t(sy + r) * fw + uint64_t(sx)) * px;
        std::memmove(p + to, p + uint64_t(r) * uint64_t(sw) * px, size_t(sw * px));
    }
    for (uint64_t y = 0; y < fh; ++y) {
        const bool stored = int64_t(y) >= sy && int64_t(y) < sy + sh;
        if (!stored) {
            fillRun(y * fw, fw);
            continue;
        }
        fillRun(y * fw, uint64_t(sx));
        fillRun(y * fw + uint64_t(sx + sw), fw - uint64_t(sx + sw));
    }
    l->dataX = l->dataY = 0;
    l->width = int32_t(fw);
    l->height = int32_t(fh);
    l->packed = 0;
    return true;
}

// The common start of unpacking; false when there is nothing (more) to do.
bool BeginUnpack(c_QvlLayer* l) {
    if (!l->packed) return false;
    KivHandle_Free(&l->backup);
    if (!l->pixels) return false; // not loaded: stays packed
    if (l->storedWidth == l->fullWidth && l->storedHeight == l->fullHeight) {
        l->packed = 0;
        l->blank = 0;
        return false;
    }
    return true;
}

} // namespace

void c_QvlLayer_Gfx::Pack(bool pack) {
    if (!pack) {
        if (!BeginUnpack(this)) return;
        const bool single = storedWidth == 1 && storedHeight == 1;
        const bool wasBlank =
            single && bytesPerComponent == 4 && KivHandle_Ptr<QvlRgbaPixel>(pixels)->a == 0.0f;
        const QvlRgbaPixel zero = {0, 0, 0, 0};
        if (Expand(this, &zero)) blank = wasBlank ? 1 : 0;
        return;
    }
    if (!BeginPack(this)) return;
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(pixels);
    const int32_t w = width;
    // A NaN alpha is not content.
    Box box = FindContentBox(width, height,
                             [&](int32_t x, int32_t y) { return p[uint64_t(y) * w + x].a > 0.0f; });
    blank = box.w == 0 ? 1 : 0;
    if (box.w == 0) box = {0, 0, 1, 1};
    if (box.w == width && box.h == height) return;
    CropTo(this, box);
}

bool c_QvlLayer_Gfx::PackFrom(KivHandle* buffer, int32_t w, int32_t h, int32_t x, int32_t y,
                              int32_t cw, int32_t ch, bool take) {
    const uint64_t bytes = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0)) * 16;
    if (pixels || !buffer || bytes == 0 || KivHandle_GetSize(*buffer) != bytes) return false;
    const auto* from = KivHandle_Ptr<const QvlRgbaPixel>(*buffer);
    Box box = {0, 0, w, h};
    if (!take) {
        // The rectangle's part inside the buffer.
        const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + cw, w);
        const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + ch, h);
        const Box within = x0 < x1 && y0 < y1
                               ? Box{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)}
                               : Box{0, 0, 0, 0};
        // A NaN alpha is not content.
        box = FindContentBoxInBands(
            within, [&](int32_t cx, int32_t cy) { return from[uint64_t(cy) * w + cx].a > 0.0f; });
    }
    if (box.w == w && box.h == h) {
        // A fresh buffer costs a page fault per page: the buffer itself is packed.
        AllocateUncleared(0, 0, w, h, *buffer);
        *buffer = nullptr;
        if (!pixels) return false;
        Pack(true);
        return true;
    }
    blank = box.w == 0 ? 1 : 0;
    if (box.w == 0) box = {0, 0, 1, 1};
    if (!AllocateBuffer(box.x, box.y, box.w, box.h, int32_t(sizeof(QvlRgbaPixel)))) return false;
    auto* to = KivHandle_Ptr<QvlRgbaPixel>(pixels);
    QvlPool_ForEachBand(box.h, box.w, [&](int64_t r0, int64_t r1) {
        for (int64_t r = r0; r < r1; ++r)
            std::memcpy(to + uint64_t(r) * box.w, from + uint64_t(box.y + r) * w + box.x,
                        size_t(box.w) * sizeof(QvlRgbaPixel));
    });
    storedX = box.x;
    storedY = box.y;
    storedWidth = box.w;
    storedHeight = box.h;
    fullWidth = w;
    fullHeight = h;
    packed = 1;
    return true;
}

void c_QvlLayer_MonoComp_NoType::Pack(bool pack) {
    if (!pack) {
        if (!BeginUnpack(this)) return;
        const bool single = storedWidth == 1 && storedHeight == 1;
        const bool wasBlank =
            single && bytesPerComponent == 4 && *KivHandle_Ptr<float>(pixels) == *clearValue;
        if (Expand(this, &background)) blank = wasBlank ? 1 : 0;
        return;
    }
    if (!BeginPack(this)) return;
    const float* p = KivHandle_Ptr<float>(pixels);
    float b = 0.0f;
    if (!ChooseBackground(p, width, height, &b)) return; // packed with the whole buffer
    const int32_t w = width;
    // A NaN is content: it never equals the background.
    Box box = FindContentBox(width, height,
                             [&](int32_t x, int32_t y) { return !(p[uint64_t(y) * w + x] == b); });
    blank = box.w == 0 ? 1 : 0;
    if (box.w == 0) box = {0, 0, 1, 1};
    if (box.w == width && box.h == height) return;
    CropTo(this, box);
    background = b;
}

// Wax is never cropped. Packing only brings the stored rect and full size up to date, so that
// saving and unloading keep the whole layer; unpacking clears the flag a file read left.
void c_QvlLayer_Wax::Pack(bool pack) {
    if (!pixels) return;
    if (pack) {
        if (packed) return;
        storedX = dataX;
        storedY = dataY;
        storedWidth = fullWidth = width;
        storedHeight = fullHeight = height;
        return;
    }
    if (!packed) return;
    if (storedWidth == fullWidth && storedHeight == fullHeight) {
        packed = 0;
        return;
    }
    // Less than the whole layer (a packed wax layer that was cleared, or a file that holds
    // less): it grows back like any mono layer, or its buffer would never match its size.
    c_QvlLayer_MonoComp_NoType::Pack(false);
}
