// The eight selection operations. Each works in place on the selection layer's pixels over
// its whole rectangle, with the picture's repeat flags.
#include "picture/FxBlur.h"
#include "picture/FxRow.h"
#include "picture/QvlLayer.h"
#include "picture/QvlSelectionExtreme.h"
#include "picture/QvlSelectionOps.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

QvlWrapRect WholeRect(const QvlFxApplyRecord& rec) {
    return {rec.width, rec.height, 0, 0, rec.width, rec.height, rec.wrapX, rec.wrapY, nullptr};
}

float* Values(const QvlFxApplyRecord& rec) {
    c_QvlLayer* l = rec.layer;
    if (!l || !l->pixels || l->packed || l->components != 1 || l->bytesPerComponent != 4 ||
        l->width != rec.width || l->height != rec.height || !l->HoldsBuffer(l->pixels))
        return nullptr;
    return KivHandle_Ptr<float>(l->pixels);
}

void MonoKernel(const QvlFxApplyRecord& rec, QvlSpanKernel kernel, void* params) {
    if (float* v = Values(rec))
        FxForEachRgbaSpan(kernel, params, WholeRect(rec), nullptr, nullptr, nullptr, v);
}

void Contrast(const QvlFxApplyRecord& rec, float mid, float factor) {
    FxMidFactorParams p{mid, factor};
    MonoKernel(rec, FxRow_MonoContrast, &p);
}

// n passes of a 3x3 kernel, each reading the previous pass's output: they alternate
// between the layer's pixels and a scratch buffer, and the result ends in the pixels. The
// scratch is taken before anything is touched, so without it the selection stays as it was.
// `extreme` names the exact shortcut of the minimum (1) and maximum (2) kernels, 0 for none;
// it needs no scratch.
bool Passes(const QvlFxApplyRecord& rec, int32_t n, QvlPieceKernel kernel, int extreme) {
    float* v = Values(rec);
    if (!v || n <= 0) return true;
    if (extreme && QvlExtreme_CanShortcut(v, rec.width, rec.height))
        return QvlExtreme_Square(v, rec.width, rec.height, rec.wrapX, rec.wrapY, n, extreme == 1);
    const uint64_t bytes = uint64_t(rec.width) * uint64_t(rec.height) * sizeof(float);
    if (bytes > kKivHandleMaxSize) return false;
    KivHandle scratch = KivHandle_Alloc(uint32_t(bytes));
    if (!scratch) return false;
    const QvlWrapRect r = WholeRect(rec);
    float* in = v;
    float* out = KivHandle_Ptr<float>(scratch);
    for (int32_t i = 0; i < n; ++i) {
        FxForEachWrappedPiece(kernel, nullptr, r, nullptr, nullptr, in, out);
        std::swap(in, out);
    }
    if (in != v) std::memcpy(v, in, bytes);
    KivHandle_Free(&scratch);
    return true;
}

bool Blur(const QvlFxApplyRecord& rec, float rx, float ry) {
    float* v = Values(rec);
    if (!v) return true;
    QvlWrapRect r = WholeRect(rec);
    r.pixels = v;
    return FxGaussianBlurMono(r, rx, ry, 3.5f);
}

} // namespace

bool InvertSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars&) {
    MonoKernel(rec, FxRow_MonoInvert, nullptr);
    return true;
}

bool SelectionContrast(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    const float mid = float(1.0 - double(pars.fields[kSelOpMidLevel]) / 100.0);
    Contrast(rec, mid, float(pars.fields[kSelOpContrast]) / 100.0f);
    return true;
}

// Grow spreads the selected (small) values, Shrink the unselected (large) ones.
bool GrowSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    return Passes(rec, pars.fields[kSelOpPixels], FxRow_Min3x3Mono, 1);
}

bool ShrinkSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    return Passes(rec, pars.fields[kSelOpPixels], FxRow_Max3x3Mono, 2);
}

bool BlurSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    return Passes(rec, pars.fields[kSelOpPixels], FxRow_Blur3x3Mono, 0);
}

bool FlipSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    const int32_t bits =
        (pars.fields[kSelOpFlipHorizontally] ? 1 : 0) | (pars.fields[kSelOpFlipVertically] ? 2 : 0);
    if (Values(rec) && bits) rec.layer->Flip(bits);
    return true;
}

bool ScrollSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    const int64_t d = pars.fields[kSelOpScrollDistance];
    const int64_t dx = d * (int64_t(pars.fields[kSelOpScrollRight] != 0) -
                            int64_t(pars.fields[kSelOpScrollLeft] != 0));
    const int64_t dy = d * (int64_t(pars.fields[kSelOpScrollDown] != 0) -
                            int64_t(pars.fields[kSelOpScrollUp] != 0));
    // Whole turns of the canvas change nothing, so the distance is taken modulo its side.
    if (Values(rec) && (dx || dy))
        rec.layer->Scroll(int32_t(dx % rec.width), int32_t(dy % rec.height));
    return true;
}

bool SelectionSplash(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars) {
    if (!Values(rec)) return true;
    const float sx = float(pars.fields[kSelOpSplashSizeX]) / 5.0f;
    const float sy = float(pars.fields[kSelOpSplashSizeY]) / 5.0f;
    const float L = std::sqrt(sx * sx + sy * sy);
    const float c = float(pars.fields[kSelOpSplashCoverage]) / 100.0f;
    float k = 2.1f * L + 2.0f;
    // Random spots of 1 or a random level on 0.
    FxNoiseParams noise{2.0f / (sx * sy * L + 8.0f) * (c - 0.5f) + 0.5f + 0.0001f, 0.5f};
    MonoKernel(rec, FxRow_RandomMonoFill, &noise);
    if (!Blur(rec, sx, sy)) return false;
    Contrast(rec, 0.375f, k);
    if (!Blur(rec, sx / 2, sy / 2)) return false;
    const float mid = c >= 1.0f ? 0.0f : 0.4f - (0.03f * std::sqrt(L) + 0.1f) * (c - 0.5f);
    Contrast(rec, mid, k);
    if (!Blur(rec, 1.5f * sx + 2.0f, 1.5f * sy + 2.0f)) return false;
    k = (k - 1.0f) * (1.0f - float(pars.fields[kSelOpSplashSoftness]) / 100.0f) + 1.0f;
    Contrast(rec, mid, k);
    // The splashed areas become the selected ones (0).
    MonoKernel(rec, FxRow_MonoInvert, nullptr);
    return true;
}
