// Blend modes: how a colour laid on top (the blend colour) combines with the colour under it
// (the background colour).
//
// Kernels see straight-alpha linear-light RGB only, never alpha, opacity, coverage or masks,
// and clamp nothing. Every caller keeps the same contract:
//   1. copy the blend colour into three floats;
//   2. call the kernel with the background (the target before the mix) and the copy;
//   3. mix per channel: target = w x result + (1 - w) x background, with the caller's own
//      weight w; the target's alpha is not changed by a blend mode.
// Mode 0 (Normal) has no kernel: callers lay the blend colour over with straight alpha. A
// non-zero number without a kernel leaves the target unchanged.
//
// Fetch the kernel once per pass (one merge, one run over rows, one filter pass), never per
// pixel. Where a pass works on whole rows of RGBA pixels, the row form does the same
// arithmetic in a loop the compiler vectorises.
#pragma once

#include <cstdint>

// Blend mode number 0..58; 0 is Normal, 45 to 48 are unassigned.
using QvlBlendMode = int32_t;

// Overwrites the blend colour (Lr, Lg, Lb) with the blended colour.
using QvlBlendKernel = void (*)(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb);

// The kernel of a mode, or null for 0, 45..48 and anything outside 1..58.
QvlBlendKernel GetBlendKernel(QvlBlendMode mode);

// Row form of the same kernel: for n pixels of four floats (R, G, B, A), overwrites the RGB
// of each blend pixel with the kernel's result for it and the background pixel at the same
// index; alpha is left as it is. Null exactly where GetBlendKernel is null.
using QvlBlendRowKernel = void (*)(const float* background, float* blend, int32_t n);
QvlBlendRowKernel GetBlendRowKernel(QvlBlendMode mode);

// Merge form, the kernel and step 3 in one pass: for n pixels, where w = opacity x the layer
// pixel's alpha is above 0 and so is the target pixel's alpha, the target's RGB becomes
// w x result + (1 - w) x target; its alpha stays. Null exactly where GetBlendKernel is null.
using QvlBlendMergeRowKernel = void (*)(float* target, const float* layer, int32_t n,
                                        float opacity);
QvlBlendMergeRowKernel GetBlendMergeRowKernel(QvlBlendMode mode);

// Single-channel combine (one mask or selection merged into another): x is the background
// value, v the incoming one, which the kernel overwrites.
using QvlMaskCombineOp = int32_t;
using QvlMaskCombineKernel = void (*)(float x, float& v);

// Kernels for 2..6 and 9..11; null for every other number. 0 is the selection operations'
// Replace, a plain mix the caller does without a kernel.
QvlMaskCombineKernel GetMaskCombineKernel(QvlMaskCombineOp op);

// The blend menu in menu order: every mode with a kernel, and Normal, has exactly one row.
struct QvlBlendModeName {
    int32_t mode;
    const char* name; // Mac Roman
    const char* tip;  // Mac Roman with \r line breaks, or null
};
constexpr int kQvlBlendModeNameCount = 55;
extern const QvlBlendModeName QvlBlendModeNameTable[kQvlBlendModeNameCount];
