// Helpers shared by the kernel tests: run a span kernel over a row of pixels and compare
// pixels with NaN counted as equal to NaN.
#pragma once

#include "picture/QvlSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Px = QvlRgbaPixel;

inline bool SameFloat(float a, float b, float tol) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (a == b) return true;
    return std::fabs(a - b) <= tol * std::fmax(1.0f, std::fabs(b));
}

inline void ExpectPixel(const Px& got, const Px& want, float tol = 1e-6f) {
    EXPECT_TRUE(SameFloat(got.r, want.r, tol) && SameFloat(got.g, want.g, tol) &&
                SameFloat(got.b, want.b, tol) && SameFloat(got.a, want.a, tol))
        << "got " << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "; want " << want.r
        << ", " << want.g << ", " << want.b << ", " << want.a;
}

inline void ExpectSameBits(const Px& got, const Px& want) {
    EXPECT_TRUE(SameFloat(got.r, want.r, 0) && SameFloat(got.g, want.g, 0) &&
                SameFloat(got.b, want.b, 0) && SameFloat(got.a, want.a, 0))
        << "got " << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "; want " << want.r
        << ", " << want.g << ", " << want.b << ", " << want.a;
}

// Buffers of one row; the kernel runs once over the whole row through the splitter.
struct Row {
    std::vector<Px> source, destination;
    std::vector<float> mask, aux;

    void Run(QvlSpanKernel kernel, void* params) {
        int32_t n = int32_t(std::max({source.size(), destination.size(), mask.size(), aux.size()}));
        QvlWrapRect rect{n, 1, 0, 0, n, 1, 0, 0, nullptr};
        FxForEachRgbaSpan(kernel, params, rect, source.empty() ? nullptr : source.data(),
                          destination.empty() ? nullptr : destination.data(),
                          mask.empty() ? nullptr : mask.data(), aux.empty() ? nullptr : aux.data());
    }
};

// Which canvas pixels a rectangle covers, through the splitter's own cut.
inline std::vector<bool> Covered(const QvlWrapRect& r) {
    std::vector<bool> in(size_t(r.canvasWidth) * r.canvasHeight, false);
    QvlWrapPiece pieces[4];
    int n = FxCutWrapRect(r, pieces);
    for (int i = 0; i < n; ++i)
        for (int y = pieces[i].y; y < pieces[i].y + pieces[i].height; ++y)
            for (int x = pieces[i].x; x < pieces[i].x + pieces[i].width; ++x)
                in[size_t(y) * r.canvasWidth + x] = true;
    return in;
}

// One pixel through a destination kernel.
inline Px OnDestination(QvlSpanKernel kernel, void* params, Px d) {
    Row row;
    row.destination = {d};
    row.Run(kernel, params);
    return row.destination[0];
}
