// Row walkers shared by the kernel files: call a per-pixel function over the pixels of a
// span, one gap step per row. The per-pixel functions are inlined into plain row loops.
#pragma once

#include "picture/QvlSpan.h"

#include <cmath>

template <typename F> inline void FxWalkDestination(const QvlSpan* s, F f) {
    QvlRgbaPixel* d = s->destination;
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, d += step)
        for (int32_t i = 0; i < w; ++i) f(d[i]);
}

template <typename F> inline void FxWalkSourceDestination(const QvlSpan* s, F f) {
    const QvlRgbaPixel* src = s->source;
    QvlRgbaPixel* d = s->destination;
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, src += step, d += step)
        for (int32_t i = 0; i < w; ++i) f(src[i], d[i]);
}

template <typename F> inline void FxWalkSourceDestinationMask(const QvlSpan* s, F f) {
    const QvlRgbaPixel* src = s->source;
    QvlRgbaPixel* d = s->destination;
    const float* m = s->mask;
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, src += step, d += step, m += step)
        for (int32_t i = 0; i < w; ++i) f(src[i], d[i], m[i]);
}

template <typename F> inline void FxWalkAux(const QvlSpan* s, F f) {
    float* a = s->aux;
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, a += step)
        for (int32_t i = 0; i < w; ++i) f(a[i]);
}

template <typename F> inline void FxWalkMaskAux(const QvlSpan* s, F f) {
    const float* m = s->mask;
    float* a = s->aux;
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, m += step, a += step)
        for (int32_t i = 0; i < w; ++i) f(m[i], a[i]);
}

// A colour pixel as one 4-lane vector (R, G, B, A), for kernels whose per-channel rule is
// the same on every lane; g++ and clang both lower it to plain SSE.
using FxV4 = float __attribute__((vector_size(16)));
using FxM4 = int32_t __attribute__((vector_size(16)));

inline FxV4 FxLoad(const QvlRgbaPixel& p) {
    FxV4 v;
    __builtin_memcpy(&v, &p, sizeof v);
    return v;
}
inline void FxStore(QvlRgbaPixel& p, FxV4 v) {
    __builtin_memcpy(&p, &v, sizeof v);
}

// top laid over under with the weight c (straight alpha): A = (1 - c) under A + c and the
// colour mixed by c / A.
inline QvlRgbaPixel FxLayOver(const QvlRgbaPixel& top, const QvlRgbaPixel& under, float c) {
    const float a = (1.0f - c) * under.a + c, k = c / a;
    return QvlRgbaPixel{k * top.r + (1.0f - k) * under.r, k * top.g + (1.0f - k) * under.g,
                        k * top.b + (1.0f - k) * under.b, a};
}

// d and s mixed by their alpha shares e and f: A = e + f; the colour is the weighted mean
// when A > 0 and d's colour otherwise.
inline QvlRgbaPixel FxMixShares(const QvlRgbaPixel& d, float e, const QvlRgbaPixel& s, float f) {
    const float a = e + f, ed = e / a, fs = f / a;
    const bool on = a > 0.0f;
    return QvlRgbaPixel{on ? ed * d.r + fs * s.r : d.r, on ? ed * d.g + fs * s.g : d.g,
                        on ? ed * d.b + fs * s.b : d.b, a};
}

// clamp(x, 0, 1) in the form the kernels use: a NaN passes unchanged.
inline float FxClamp01(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// "The integer part, less 1 when x < 0", kept in float so that no value can overflow an
// integer conversion.
inline float FxIntegerPartLessOne(float q, float x) {
    float t = std::trunc(q);
    return x < 0.0f ? t - 1.0f : t;
}
