// The selection layer's outline map: for every pixel, which of the levels 0, 0.5 and 1 the
// values around it straddle. The picture view draws it as the animated selection line.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <algorithm>

namespace {

uint8_t OutlineCode(float a, float b, float c) {
    const float lo = std::min({a, b, c}), hi = std::max({a, b, c});
    if (lo <= 0.0f && hi > 0.0f) return kQvlOutlineInner;
    if (lo < 0.5f && hi >= 0.5f) return kQvlOutlineHalf;
    if (lo < 1.0f && hi >= 1.0f) return kQvlOutlineOuter;
    return kQvlOutlineNone;
}

// The neighbour at i - 1 or i + 1 along an axis of n values spaced `step` apart; beyond the
// edge it is the opposite end on a repeating axis, else "not selected".
float Neighbour(const float* p, int32_t i, int32_t n, int64_t step, int32_t dir, bool repeat) {
    const int32_t j = i + dir;
    if (j >= 0 && j < n) return p[j * step];
    if (!repeat) return 1.0f;
    return p[(dir < 0 ? n - 1 : 0) * step];
}

} // namespace

void cQvl_Layer_Selection::BuildOutlineMap(c_QvlLayer* target, int32_t x, int32_t y, int32_t w,
                                           int32_t h) {
    if (!target || !visible || !pixels || packed || target->packed || !target->pixels) return;
    const int32_t W = width, H = height;
    if (W <= 0 || H <= 0 || target->width != W || target->height != H) return;
    if (!HoldsBuffer(pixels) || KivHandle_GetSize(target->pixels) < uint64_t(W) * uint64_t(H))
        return;
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + w, W));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + h, H));
    if (x0 >= x1 || y0 >= y1) return;
    const bool rx = pic && pic->repeatX, ry = pic && pic->repeatY;
    const float* p = KivHandle_Ptr<float>(pixels);
    uint8_t* out = KivHandle_Ptr<uint8_t>(target->pixels);
    for (int32_t r = y0; r < y1; ++r) {
        const float* row = p + int64_t(r) * W;
        for (int32_t c = x0; c < x1; ++c)
            out[int64_t(r) * W + c] = OutlineCode(Neighbour(row, c, W, 1, -1, rx), row[c],
                                                  Neighbour(row, c, W, 1, 1, rx));
    }
    for (int32_t c = x0; c < x1; ++c) {
        const float* col = p + c;
        for (int32_t r = y0; r < y1; ++r) {
            const uint8_t code = OutlineCode(Neighbour(col, r, H, W, -1, ry), col[int64_t(r) * W],
                                             Neighbour(col, r, H, W, 1, ry));
            uint8_t& o = out[int64_t(r) * W + c];
            if (code > o) o = code;
        }
    }
}
