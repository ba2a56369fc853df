// The effect drivers' shared passes, blurs and scratch.
#include "paint/QvlFxPasses.h"

#include "foundation/KivMemoryBudget.h"
#include "picture/FxBlur.h"
#include "picture/QvlMath.h"

#include <algorithm>
#include <limits>

namespace qvlfx {

// Optional hooks, skipped while null. They run before the empty-region check, so they also see
// passes that then draw nothing.
SpanObserver gSpanObserver = nullptr;
PieceObserver gPieceObserver = nullptr;

Canvas::Canvas(const QvlFxApplyRecord& rec)
    : x(rec.x), y(rec.y), w(rec.width), h(rec.height), wrapX(rec.wrapX), wrapY(rec.wrapY) {
    // Canvas keeps raw pointers into the layer's buffers and owns neither, so the layer must keep
    // both buffers in place while a driver runs.
    rec.layer->GetSize(&W, &H);
    pixels = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->pixels);
    backup = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->backup);
}

// A margin moves the origin out once and widens the size twice: x 10, width 20 and margin 3 give x
// 7, width 26. A negative margin shrinks the region, and may leave it empty.
QvlFxRegion Canvas::Grown(int32_t mx, int32_t my, void* buffer) const {
    // In 64 bits: a margin beyond the canvas is cut by the walkers.
    auto clamp = [](int64_t v) {
        // Half the int range, so that position plus size still fits in 32 bits: 1073741823 +
        // 1073741823 = 2147483646.
        return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    return QvlFxRegion{W,
                       H,
                       clamp(int64_t(x) - mx),
                       clamp(int64_t(y) - my),
                       clamp(int64_t(w) + 2 * int64_t(mx)),
                       clamp(int64_t(h) + 2 * int64_t(my)),
                       wrapX,
                       wrapY,
                       buffer};
}

void Span(QvlSpanKernel kernel, void* params, const QvlFxRegion& region, QvlRgbaPixel* source,
          QvlRgbaPixel* destination, float* mask, float* aux) {
    if (gSpanObserver) gSpanObserver(kernel, region, params);
    // An empty region is a valid request, for instance after shrinking, and the walker is not
    // called for it.
    if (region.width <= 0 || region.height <= 0) return;
    FxForEachRgbaSpan(kernel, params, region, source, destination, mask, aux);
}

void Piece(QvlPieceKernel kernel, void* params, const QvlFxRegion& region, QvlRgbaPixel* source,
           QvlRgbaPixel* destination, float* mask, float* aux) {
    if (gPieceObserver) gPieceObserver(kernel, region, params);
    if (region.width <= 0 || region.height <= 0) return;
    FxForEachWrappedPiece(kernel, params, region, source, destination, mask, aux);
}

void MapPass(QvlPieceKernel kernel, void* params, const QvlFxRegion& region, MapPair& maps) {
    // The kernel reads the current map and writes the other one, so a neighbourhood pass never
    // reads its own output. After the swap the result is `maps.cur`; a pointer taken before the
    // pass is stale.
    Piece(kernel, params, region, nullptr, nullptr, maps.cur, maps.next);
    maps.Swap();
}

namespace {

// Shared by the one-axis and two-axis blurs, so that both use the same extent.
constexpr float kExtent = 3.5f;

// One axis only: the convolution with the blur's weights and a line of scratch.
template <typename Pixel, typename Convolve>
bool BlurOneAxis(const QvlFxRegion& r, float width, Convolve convolve) {
    int taps = 0;
    double* weights = nullptr;
    KivHandle kernel = MakeGaussianKernel(width, kExtent, &taps, &weights);
    // Sized by the longer canvas side, so one formula serves both directions: a 4000 x 3000 canvas
    // gets 4000 pixels. The product is in 64 bits so that the limit check below sees the true
    // size.
    const int64_t line = int64_t(std::max(r.canvasWidth, r.canvasHeight)) * int64_t(sizeof(Pixel));
    KivHandle scratch =
        kernel && line <= int64_t(kKivHandleMaxSize) ? KivHandle_Alloc(uint32_t(line)) : nullptr;
    // Without scratch, which also covers a missing kernel, the convolution is not run and the blur
    // reports failure.
    const bool ok =
        scratch && convolve(static_cast<Pixel*>(r.pixels), r.canvasWidth, r.canvasHeight, r.x, r.y,
                            r.width, r.height, r.wrapX, r.wrapY, taps, weights, scratch);
    KivHandle_Free(&scratch);
    KivHandle_Free(&kernel);
    return ok;
}

template <typename Pixel, typename Both, typename H, typename V>
bool Blur(const QvlFxRegion& r, float wx, float wy, Both both, H horizontal, V vertical) {
    // Nothing to blur counts as success, because drivers abandon the effect on false.
    if (r.width <= 0 || r.height <= 0) return true;
    // A width of 0 or less switches its axis off: widths 2 and 0 give a horizontal blur only, and
    // two zeros leave the pixels unchanged and return true.
    const bool x = wx > 0.0f, y = wy > 0.0f;
    if (x && y) return both(r, wx, wy, kExtent);
    if (x) return BlurOneAxis<Pixel>(r, wx, horizontal);
    if (y) return BlurOneAxis<Pixel>(r, wy, vertical);
    return true;
}

} // namespace

// The region's buffer is untyped, so it must hold colour pixels here and floats in BlurMono.
bool BlurRgba(const QvlFxRegion& r, float wx, float wy) {
    return Blur<QvlRgbaPixel>(r, wx, wy, FxGaussianBlurRgba, FxConvolveRgbaHorizontal,
                              FxConvolveRgbaVertical);
}

bool BlurMono(const QvlFxRegion& r, float wx, float wy) {
    return Blur<float>(r, wx, wy, FxGaussianBlurMono, FxConvolveMonoHorizontal,
                       FxConvolveMonoVertical);
}

bool ScratchFits(int64_t pixels, int64_t bytesPerPixel, int64_t largestBuffer,
                 uint64_t budgetBytes) {
    if (pixels <= 0 || bytesPerPixel <= 0) return true;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Dividing first tests for overflow without causing it. The next product is then covered too,
    // provided `largestBuffer` is not above `bytesPerPixel`, as in the Scratch constructor.
    if (pixels > kMax / bytesPerPixel) return false;
    if (pixels * largestBuffer > int64_t(kKivHandleMaxSize)) return false;
    // 1000000 pixels at 24 bytes need 24000000 bytes, which fits a 32 MB budget of 33554432.
    return uint64_t(pixels * bytesPerPixel) <= budgetBytes;
}

Scratch::Scratch(const Canvas& c, int colour, int mono) {
    const int64_t n = c.Pixels();
    const int64_t perPixel = colour * int64_t(sizeof(QvlRgbaPixel)) + mono * int64_t(sizeof(float));
    const int64_t largest = colour ? int64_t(sizeof(QvlRgbaPixel)) : int64_t(sizeof(float));
    const uint64_t budget = uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
    // Checked before anything is allocated; drivers must test Ok() before using a buffer.
    if (!ScratchFits(n, perPixel, largest, budget)) return;
    ok_ = true;
    for (int i = 0; i < colour; ++i) {
        colour_[i] = KivHandle_AllocZeroed(uint32_t(n * int64_t(sizeof(QvlRgbaPixel))));
        // One failed allocation keeps `ok_` false, whatever the later ones return.
        ok_ = ok_ && colour_[i];
    }
    for (int i = 0; i < mono; ++i) {
        mono_[i] = KivHandle_AllocZeroed(uint32_t(n * int64_t(sizeof(float))));
        ok_ = ok_ && mono_[i];
    }
    // All or nothing: a partial set is given back at once. The destructor still calls Release
    // afterwards, so Release has to stand a second call.
    if (!ok_) Release();
}

Scratch::~Scratch() {
    Release();
}

void Scratch::Release() {
    // Walks the whole arrays, not just the slots that were asked for.
    for (KivHandle& h : colour_) KivHandle_Free(&h);
    for (KivHandle& h : mono_) KivHandle_Free(&h);
}

} // namespace qvlfx
