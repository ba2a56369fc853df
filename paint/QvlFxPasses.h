// What the effect drivers share: the region of a rectangle grown by a margin, a pass of a
// span or piece kernel over it, the blurs with a width per axis, and whole-layer scratch
// that is checked against the memory budget before it is had.
#pragma once

#include "paint/QvlFxPars.h"

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlSpan.h"

#include <cstdint>
#include <utility>

namespace qvlfx {

template <class P> const P& As(const QvlFxBase& p) {
    return static_cast<const P&>(p);
}

inline float Percent(int32_t v) {
    return float(v) / 100.0f;
}

// Reach of a blur width: the kernel's half-length and one more.
inline int32_t Reach(double width) {
    return int32_t(3.5 * width) + 1;
}

// The buffers of a layer-sized effect and the rectangle its passes work on.
struct Canvas {
    int32_t W = 0, H = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t wrapX = 0, wrapY = 0;
    QvlRgbaPixel* pixels = nullptr; // the layer's
    QvlRgbaPixel* backup = nullptr; // the layer as it was before the effect

    explicit Canvas(const QvlFxApplyRecord& rec);
    // The rectangle grown by mx left and right, my up and down.
    QvlFxRegion Grown(int32_t mx, int32_t my, void* buffer = nullptr) const;
    QvlFxRegion Grown(int32_t m, void* buffer = nullptr) const { return Grown(m, m, buffer); }
    int64_t Pixels() const { return int64_t(W) * int64_t(H); }
};

void Span(QvlSpanKernel kernel, void* params, const QvlFxRegion& region, QvlRgbaPixel* source,
          QvlRgbaPixel* destination, float* mask = nullptr, float* aux = nullptr);
void Piece(QvlPieceKernel kernel, void* params, const QvlFxRegion& region, QvlRgbaPixel* source,
           QvlRgbaPixel* destination, float* mask = nullptr, float* aux = nullptr);

// A Gaussian blur in place of region.pixels with a width per axis (reach 3.5). A width of 0
// or less means no pass on that axis: the kernel's weights would be 0 / 0.
bool BlurRgba(const QvlFxRegion& region, float widthX, float widthY);
bool BlurMono(const QvlFxRegion& region, float widthX, float widthY);

// Whether scratch of `bytesPerPixel` for each of `pixels` fits one handle per buffer of
// `largestBuffer` bytes per pixel and the budget of `budgetBytes` in all.
bool ScratchFits(int64_t pixels, int64_t bytesPerPixel, int64_t largestBuffer,
                 uint64_t budgetBytes);

// Whole-layer scratch buffers, freed when it goes. Ok() is false when the memory budget
// refuses the total or memory runs out; then none is held.
class Scratch {
public:
    // `colour` buffers of RGBA pixels and `mono` maps of floats, zero-filled.
    Scratch(const Canvas& c, int colour, int mono);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool Ok() const { return ok_; }
    QvlRgbaPixel* Colour(int i) const { return KivHandle_Ptr<QvlRgbaPixel>(colour_[i]); }
    float* Mono(int i) const { return KivHandle_Ptr<float>(mono_[i]); }
    void FreeMono(int i) { KivHandle_Free(&mono_[i]); }

private:
    void Release();
    KivHandle colour_[2] = {nullptr, nullptr};
    KivHandle mono_[2] = {nullptr, nullptr};
    bool ok_ = false;
};

// Two maps used alternately: a pass reads the current one (as mask) and writes the other
// (as aux), which then becomes current.
struct MapPair {
    float* cur;
    float* next;
    void Swap() { std::swap(cur, next); }
};
void MapPass(QvlPieceKernel kernel, void* params, const QvlFxRegion& region, MapPair& maps);

// Tests see every pass a driver runs (kernel, region, parameters); null when nobody looks.
using SpanObserver = void (*)(QvlSpanKernel kernel, const QvlFxRegion& region, const void* params);
using PieceObserver = void (*)(QvlPieceKernel kernel, const QvlFxRegion& region,
                               const void* params);
extern SpanObserver gSpanObserver;
extern PieceObserver gPieceObserver;

} // namespace qvlfx
