/*
 * Turns a rectangle that may hang over the edges of a repeating canvas into kernel calls that stay
 * inside it. Both splitters follow one path: FxCutWrapRect normalises a copy of the rectangle and
 * cuts it, then each piece goes to the kernel, in bands on the pool or in one call. They differ in
 * what the kernel gets: pointers already moved to the piece, or canvas coordinates with the
 * buffers' bases.
 */
#include "picture/QvlSpan.h"
#include "picture/FxRow.h"
#include "picture/QvlPool.h"
#include "picture/QvlWrap.h"

float gQvlColourLow = -FLT_MAX;
float gQvlColourHigh = FLT_MAX;

namespace {

// One axis of the normalisation, in 64 bits so that no sum can overflow. Returns false
// when nothing of the axis remains.
bool NormaliseAxis(int64_t size, bool wrap, int64_t& start, int64_t& length) {
    if (size <= 0) return false;
    if (wrap) {
        // A length that covers the axis becomes the full axis from 0, which gives one piece where
        // a start of 30 would give two.
        if (length >= size) {
            start = 0;
            length = size;
        } else {
            start = QvlWrap_Mod(start, int32_t(size));
        }
    } else {
        // The near edge is clipped first, as the far check uses the new start: with size 100,
        // start -10 and length 30 become 0 and 20. A start of 120 leaves a length of -20, which
        // the final test turns down.
        if (start < 0) {
            length += start;
            start = 0;
        }
        if (start + length > size) length = size - start;
    }
    return length > 0;
}

} // namespace

// Leaves rect as it was when it returns false, since the results are written back only after both
// axes pass.
bool FxNormaliseWrapRect(QvlWrapRect& rect) {
    int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    if (!NormaliseAxis(rect.canvasWidth, rect.wrapX, x, w) ||
        !NormaliseAxis(rect.canvasHeight, rect.wrapY, y, h))
        return false;
    // Each value now lies within the canvas size, so it fits again.
    rect.x = int32_t(x);
    rect.y = int32_t(y);
    rect.width = int32_t(w);
    rect.height = int32_t(h);
    return true;
}

int FxCutWrapRect(const QvlWrapRect& in, QvlWrapPiece pieces[4]) {
    QvlWrapRect rect = in;
    if (!FxNormaliseWrapRect(rect)) return 0;
    int64_t cw = rect.canvasWidth, ch = rect.canvasHeight;
    int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // On a clipped axis the overhang is 0. On a repeating one it is less than the length, so the
    // first piece is never empty: canvas 100, x 90, width 30 gives 20 over, cut as 10 pixels at 90
    // and 20 at 0.
    int64_t overX = x + w > cw ? x + w - cw : 0;
    int64_t overY = y + h > ch ? y + h - ch : 0;
    int n = 0;
    auto add = [&](int64_t px, int64_t py, int64_t pw, int64_t ph) {
        QvlWrapPiece& p = pieces[n++];
        p = QvlWrapPiece{};
        p.canvasWidth = rect.canvasWidth;
        p.canvasHeight = rect.canvasHeight;
        p.x = int32_t(px);
        p.y = int32_t(py);
        p.width = int32_t(pw);
        p.height = int32_t(ph);
        p.wrapX = rect.wrapX;
        p.wrapY = rect.wrapY;
    };
    add(x, y, w - overX, h - overY);
    if (overX > 0) add(0, y, overX, h - overY);
    if (overY > 0) add(x, 0, w - overX, overY);
    if (overX > 0 && overY > 0) add(0, 0, overX, overY);
    return n;
}

// A new span kernel whose result depends on pixel order, or that writes to its params, must be
// named here, because all others are banded.
bool FxKernelRunsInBands(QvlSpanKernel kernel) {
    // These fold into their record or draw from the one random sequence in pixel order.
    return kernel != FxRow_MaxRgb && kernel != FxRow_RandomColourNoise &&
           kernel != FxRow_RandomMonoFill;
}

bool FxKernelRunsInBands(QvlPieceKernel kernel) {
    return kernel != FxRow_RoughenMono && kernel != FxRow_RoughenRgba;
}

namespace {

// Rows [r0, r1) of a piece as a span.
QvlSpan SpanOf(const QvlWrapPiece& p, int64_t r0, int64_t r1, QvlRgbaPixel* source,
               QvlRgbaPixel* destination, float* mask, float* aux) {
    // An absent buffer stays null: no offset is ever taken from a null base.
    size_t index = size_t(p.y + r0) * size_t(p.canvasWidth) + size_t(p.x);
    QvlSpan span;
    span.source = source ? source + index : nullptr;
    span.destination = destination ? destination + index : nullptr;
    span.mask = mask ? mask + index : nullptr;
    span.aux = aux ? aux + index : nullptr;
    span.width = p.width;
    span.rows = int32_t(r1 - r0);
    // Pixels from the end of one row of the piece to its start in the next canvas row: 90 for a
    // piece 10 wide on a canvas of 100.
    span.gap = p.canvasWidth - p.width;
    return span;
}

} // namespace

void FxForEachRgbaSpan(QvlSpanKernel kernel, void* params, const QvlWrapRect& rect,
                       QvlRgbaPixel* source, QvlRgbaPixel* destination, float* mask, float* aux) {
    QvlWrapPiece pieces[4];
    int n = FxCutWrapRect(rect, pieces);
    const bool bands = FxKernelRunsInBands(kernel);
    for (int i = 0; i < n; ++i) {
        const QvlWrapPiece& p = pieces[i];
        // Holds references to locals of this pass, so the pool must be done with it before the
        // next piece.
        auto run = [&](int64_t r0, int64_t r1) {
            QvlSpan span = SpanOf(p, r0, r1, source, destination, mask, aux);
            kernel(&span, params);
        };
        if (bands)
            QvlPool_ForEachBand(p.height, p.width, run);
        else
            run(0, p.height);
    }
}

void FxForEachWrappedPiece(QvlPieceKernel kernel, void* params, const QvlWrapRect& rect,
                           QvlRgbaPixel* source, QvlRgbaPixel* destination, float* mask,
                           float* aux) {
    QvlWrapPiece pieces[4];
    int n = FxCutWrapRect(rect, pieces);
    const bool bands = FxKernelRunsInBands(kernel);
    for (int i = 0; i < n; ++i) {
        QvlWrapPiece& p = pieces[i];
        p.source = source;
        p.destination = destination;
        p.mask = mask;
        p.aux = aux;
        auto run = [&](int64_t r0, int64_t r1) {
            // Each band works on its own copy of the piece. Only y and height change while the
            // buffer bases stay whole: rows 8 to 16 of a piece at y 20 become y 28, height 8.
            QvlWrapPiece band = p;
            band.y = p.y + int32_t(r0);
            band.height = int32_t(r1 - r0);
            kernel(&band, params);
        };
        if (bands)
            QvlPool_ForEachBand(p.height, p.width, run);
        else
            run(0, p.height);
    }
}
