// Row kernels: the per-pixel work of the layer effects, the selection operations and the
// merging of an effect result back into a layer. Span kernels are called by
// FxForEachRgbaSpan once per piece; the roughen kernels are piece kernels for
// FxForEachWrappedPiece. Parameter records are owned by the caller and read once per call.
//
// Two rules recur: a colour kernel that changes colours leaves pixels whose alpha is not
// above 0 untouched, and colour results that can leave the float range are clamped to the
// colour limits (QvlClampToLimits).
#pragma once

#include "picture/QvlSpan.h"

#include <cstdint>

// --- Colour and mono kernels ----------------------------------------------------------

struct FxAmountParams { // MixTowardSource, MixResultMasked (null: 1), AlphaAdd
    float amount;
};
struct FxColourParams { // FillColour
    float r, g, b, a;
};
struct FxRgbParams { // CapRgb, SubtractThreshold, SaturationRgb, MaxRgb (result)
    float r, g, b;
};
struct FxMidFactorParams { // AlphaContrast, MonoContrast
    float mid, factor;
};
struct FxContrastRgbParams {
    float midR, midG, midB;
    float factorR, factorG, factorB;
};
struct FxRangeParams { // ClampRgb
    float low, high;
};
struct FxFactorParams { // Saturation
    float factor;
};
struct FxChannelMixerParams {
    float red[4]; // weights of R, G, B, A for the new red
    float green[4];
    float blue[4];
    float offsetR, offsetG, offsetB;
};
struct FxPosterizeParams {
    float stepR, stepG, stepB;
    float offsetR, offsetG, offsetB;
};

void FxRow_Copy(QvlSpan* span, void* params);
void FxRow_FillColour(QvlSpan* span, void* params);
void FxRow_MixTowardSource(QvlSpan* span, void* params);
void FxRow_MixResultMasked(QvlSpan* span, void* params);
void FxRow_ContrastRgb(QvlSpan* span, void* params);
void FxRow_AlphaContrast(QvlSpan* span, void* params);
void FxRow_AlphaAdd(QvlSpan* span, void* params);
void FxRow_ClampRgb(QvlSpan* span, void* params);
void FxRow_CapRgb(QvlSpan* span, void* params);
void FxRow_SubtractThreshold(QvlSpan* span, void* params);
void FxRow_Saturation(QvlSpan* span, void* params);
void FxRow_SaturationRgb(QvlSpan* span, void* params);
void FxRow_ChannelMixer(QvlSpan* span, void* params);
void FxRow_PosterizeLinear(QvlSpan* span, void* params);
void FxRow_PosterizeCurved(QvlSpan* span, void* params);
void FxRow_AlphaToMono(QvlSpan* span, void* params);
void FxRow_MonoContrast(QvlSpan* span, void* params);
void FxRow_MonoInvert(QvlSpan* span, void* params);

// --- Statistics -------------------------------------------------------------------------

// Folds the largest R, G and B of the source pixels with alpha above 0 into its FxRgbParams
// record, so that the pieces of a wrapped rectangle give one result. Start the record with
// FxMaxRgb_Start before the call.
void FxRow_MaxRgb(QvlSpan* span, void* params);
void FxMaxRgb_Start(FxRgbParams* record);

// Alpha-weighted mean colour of the pixels with alpha above 0 of a gapless w x h block, and
// the mean alpha over all its pixels. A block without such pixels gives colour 0.
void FxMeanColour(const QvlRgbaPixel* pixels, int32_t w, int32_t h, QvlRgbaPixel* out);

// --- Random kernels ---------------------------------------------------------------------

struct FxNoiseParams { // RandomColourNoise, RandomMonoFill
    float density, opaque;
};
struct FxRoughenParams {
    float density, opaque;
    int32_t rangeX, rangeY;
};

// A probability as the 16-bit threshold the random kernels compare with: p x 65536 as an
// unsigned 32-bit integer; below 0 and NaN give 0, too large gives 4294967295.
uint32_t FxProbabilityThreshold(float p);
// A coordinate mirrored into 0..size-1 the way roughen reads across a non-repeating edge.
int32_t FxRoughenMirror(int64_t c, int32_t size);

void FxRow_RandomColourNoise(QvlSpan* span, void* params);
void FxRow_RandomMonoFill(QvlSpan* span, void* params);
void FxRow_RoughenMono(QvlWrapPiece* piece, void* params);
void FxRow_RoughenRgba(QvlWrapPiece* piece, void* params);

// --- Merges -----------------------------------------------------------------------------

// Mode numbers of the merges of an effect result: 0 Apply Over, -1 Replace (Mix below full
// strength), -2 Apply Under, a positive number is a blend mode.
constexpr int32_t kFxMergeApplyOver = 0;
constexpr int32_t kFxMergeReplace = -1;
constexpr int32_t kFxMergeApplyUnder = -2;

struct FxMergeParams { // MergeResult, MergeResultMasked (null: strength 1, mode 0)
    float strength;
    int32_t mode;
};
struct FxBlendParams { // BlendThroughMask, BlendByMode (null: opacity 1, mode 0)
    float opacity;
    int32_t mode;
};
struct FxColourOverParams {
    float r, g, b, opacity;
    int32_t mode;
};
struct FxMonoMergeParams { // MonoMergeBySelMode (null: strength 1, op 0)
    float strength;
    int32_t op; // QvlMaskCombineOp; 0 Replace
};

// Source = the pixels before the effect, destination = its result and the final pixels.
void FxRow_MergeResultMasked(QvlSpan* span, void* params);
void FxRow_MergeResult(QvlSpan* span, void* params);
// The source laid over the destination.
void FxRow_BlendThroughMask(QvlSpan* span, void* params);
void FxRow_BlendByMode(QvlSpan* span, void* params);
// A colour laid over the destination; a null record does nothing.
void FxRow_ColourOver(QvlSpan* span, void* params);
// Mask = the selection as it was, aux = the new selection, receives the final values.
void FxRow_MonoMergeBySelMode(QvlSpan* span, void* params);
