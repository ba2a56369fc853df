// The composite of the whole stack into one free-standing colour layer, over a rectangle of
// a canvas that may wrap.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlWrap.h"

#include <algorithm>

namespace {

// One axis of the clamp; false when nothing of it is left.
bool ClampAxis(int32_t* start, int32_t* length, int32_t size, bool repeat) {
    int64_t s = *start, n = *length;
    if (repeat) {
        n = std::min<int64_t>(n, size);
        // A start past the end wraps like a negative one: the rectangle stays on the canvas.
        s = QvlWrap_Mod(s, size);
        *start = int32_t(s);
        *length = int32_t(n);
        return n > 0;
    }
    int64_t end = s + n;
    const bool outside = s > size || end < 0;
    s = std::max<int64_t>(s, 0);
    end = std::min<int64_t>(end, size);
    n = end - s;
    *start = int32_t(s);
    *length = int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    return !outside && n > 0;
}

} // namespace

void c_QvlPic::ClampRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
    const bool xs = ClampAxis(x, w, width, repeatX != 0);
    const bool ys = ClampAxis(y, h, height, repeatY != 0);
    if (!xs || !ys) *w = 0;
}
