/*
 * Arithmetic on axes that wrap around: positions are first reduced into one period, then a
 * rectangle is cut at the canvas edges or two spans are joined into one.
 */
#include "picture/QvlWrap.h"

#include <algorithm>

int32_t QvlWrap_Mod(int64_t v, int32_t period) {
    if (period <= 0) return 0;
    int64_t m = v % period;
    // The remainder keeps the sign of `v`: -3 with period 100 leaves -3, which becomes 97.
    if (m < 0) m += period;
    return int32_t(m);
}

int32_t QvlWrap_CutRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t canvasW,
                        int32_t canvasH, QvlWrapCut pieces[4]) {
    if (canvasW <= 0 || canvasH <= 0 || w <= 0 || h <= 0) return 0;
    // Capping the size at the canvas lets each axis cross its edge at most once, so four pieces
    // suffice.
    w = std::min(w, canvasW);
    h = std::min(h, canvasH);
    x = QvlWrap_Mod(x, canvasW);
    y = QvlWrap_Mod(y, canvasH);
    // With x 90, w 30 and a canvas 100 wide, 20 columns stay at 90 and 10 continue at 0.
    const int32_t overX = std::max(0, int32_t(int64_t(x) + w - canvasW));
    const int32_t overY = std::max(0, int32_t(int64_t(y) + h - canvasH));
    int32_t n = 0;
    pieces[n++] = {x, y, w - overX, h - overY};
    if (overX > 0) pieces[n++] = {0, y, overX, h - overY};
    if (overY > 0) pieces[n++] = {x, 0, w - overX, overY};
    if (overX > 0 && overY > 0) pieces[n++] = {0, 0, overX, overY};
    return n;
}

void WrapUniteSpan(int32_t* start, int32_t* length, int32_t start2, int32_t length2,
                   int32_t period) {
    if (period <= 0) return;
    *start = QvlWrap_Mod(*start, period);
    // 64-bit ends: callers may pass lengths beyond the period on a wrapping axis.
    int64_t startA = *start, lenA = *length;
    int64_t startB = QvlWrap_Mod(start2, period), lenB = length2;
    if (startB > startA) {
        std::swap(startA, startB);
        std::swap(lenA, lenB);
    }
    const int64_t endA = startA + lenA;
    int64_t endB = startB + lenB;
    const int64_t gapForward = std::max<int64_t>(0, startA - endB);
    const int64_t gapAround = std::max<int64_t>(0, startB + period - endA);
    // Bridges the smaller gap: for period 100, spans 90+5 and 5+10 lie 75 apart forward but 10
    // around, so B moves to 105 and the union is 90+25.
    if (gapForward > gapAround) {
        startB += period;
        endB += period;
    }
    const int64_t s = std::min(startA, startB);
    const int64_t len = std::max(endA, endB) - s;
    if (len >= period) {
        *start = 0;
        *length = period;
    } else {
        *start = int32_t(s);
        *length = int32_t(len);
    }
}
