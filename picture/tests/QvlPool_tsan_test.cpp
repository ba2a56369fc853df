// The worker pool, and every banded kernel, merge and filter run with one thread and with
// several: the values must be identical to the bit.
#include "picture/FxBlur.h"
#include "picture/FxRow.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Large enough that the pool cuts every piece into several bands.
constexpr int32_t kW = 512, kH = 320;
constexpr size_t kN = size_t(kW) * kH;
const int kThreadCounts[] = {3, 8};

struct Pool : ::testing::Test {
    void SetUp() override {
        KivHandle_InitTable();
        InitMathTables(nullptr);
    }
    void TearDown() override {
        QvlPool_SetThreads(0);
        KivHandle_FreeAll();
    }
};

// Pixels with alpha 0, negative and above-1 colours, so that every branch is met.
struct Canvas {
    std::vector<QvlRgbaPixel> source, destination;
    std::vector<float> mask, aux;
    Canvas() : source(kN), destination(kN), mask(kN), aux(kN) {
        uint32_t s = 11;
        for (size_t i = 0; i < kN; ++i) {
            s = s * 1664525u + 1013904223u;
            const float v = float(s >> 8) / 16777216.0f;
            source[i] = {1.4f * v - 0.2f, 1 - v, 0.5f * v, (s & 3) ? v : 0.0f};
            destination[i] = {1 - v, v, 0.25f, (s & 4) ? 1.0f : v};
            mask[i] = (s & 8) ? v : 1.0f;
            aux[i] = 1 - v;
        }
    }
    bool operator==(const Canvas& o) const {
        return !std::memcmp(destination.data(), o.destination.data(), kN * sizeof(QvlRgbaPixel)) &&
               !std::memcmp(aux.data(), o.aux.data(), kN * sizeof(float));
    }
};

// Runs work on a fresh canvas with one thread and with several, and compares.
void ExpectSameWithAnyThreads(const char* what, const std::function<void(Canvas&)>& work) {
    static const Canvas base;
    QvlPool_SetThreads(1);
    Canvas one = base;
    work(one);
    for (int n : kThreadCounts) {
        QvlPool_SetThreads(n);
        Canvas many = base;
        work(many);
        EXPECT_TRUE(many == one) << what << " with " << n << " threads";
    }
}

// Plain, wrapped from inside the canvas, and clipped past a non-repeating edge.
const QvlWrapRect kRects[] = {
    {kW, kH, 0, 0, kW, kH, 0, 0, nullptr},
    {kW, kH, kW / 4, kH / 4, kW, kH, 1, 1, nullptr},
    {kW, kH, 37, -20, kW - 60, kH, 0, 0, nullptr},
};

TEST_F(Pool, BandsCoverTheRangeOnceAndNestedJobsRunInline) {
    for (int threads : {1, 3, 8}) {
        QvlPool_SetThreads(threads);
        std::vector<std::atomic<int>> hits(1000);
        std::atomic<int> bands{0};
        QvlPool_ForBands(
            1000, 10, 0,
            [](int64_t b, int64_t e, int64_t, void* c) {
                auto* h = static_cast<std::vector<std::atomic<int>>*>(c);
                for (int64_t i = b; i < e; ++i) (*h)[size_t(i)]++;
            },
            &hits);
        for (auto& h : hits) EXPECT_EQ(h.load(), 1);
        QvlPool_ForEachBand(64, kQvlPoolBandPixels, [&](int64_t b, int64_t e) {
            bands++;
            int64_t inner = 0; // a job from inside a band stays on that thread, whole
            QvlPool_ForEachBand(1000, 1, [&](int64_t ib, int64_t ie) { inner += ie - ib; });
            EXPECT_EQ(inner, 1000);
            EXPECT_GT(e, b);
        });
        EXPECT_EQ(bands.load(), std::min(threads, 64));
    }
    QvlPool_SetThreads(8);
    int calls = 0; // too small to share
    QvlPool_ForEachBand(10, 10, [&](int64_t, int64_t) { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(Pool, SpanKernelsGiveTheSameBits) {
    FxContrastRgbParams contrast{0.5f, 0.4f, 0.3f, 1.5f, 0.5f, 2.0f};
    FxMergeParams over{0.75f, kFxMergeApplyOver}, screen{0.5f, 20}, hue{0.6f, 40};
    FxBlendParams blend{0.8f, 3};
    FxMonoMergeParams mono{0.5f, 10};
    struct Case {
        const char* name;
        QvlSpanKernel kernel;
        void* params;
    } cases[] = {
        {"ContrastRgb", FxRow_ContrastRgb, &contrast},
        {"MergeResultMasked over", FxRow_MergeResultMasked, &over},
        {"MergeResultMasked screen", FxRow_MergeResultMasked, &screen},
        {"MergeResult hue", FxRow_MergeResult, &hue},
        {"BlendByMode multiply", FxRow_BlendByMode, &blend},
        {"MonoMergeBySelMode", FxRow_MonoMergeBySelMode, &mono},
        {"AlphaToMono", FxRow_AlphaToMono, nullptr},
    };
    for (const Case& c : cases)
        for (const QvlWrapRect& r : kRects)
            ExpectSameWithAnyThreads(c.name, [&](Canvas& v) {
                FxForEachRgbaSpan(c.kernel, c.params, r, v.source.data(), v.destination.data(),
                                  v.mask.data(), v.aux.data());
            });
}

TEST_F(Pool, NeighbourhoodKernelsGiveTheSameBits) {
    FxSharpenParams sharpen{0.7f};
    struct Case {
        const char* name;
        QvlPieceKernel kernel;
        void* params;
    } cases[] = {
        {"Sharpen3x3", FxRow_Sharpen3x3, &sharpen},
        {"Laplace3x3", FxRow_Laplace3x3, nullptr},
        {"EdgeStrengthToMono", FxRow_EdgeStrengthToMono, nullptr},
        {"Max3x3Mono", FxRow_Max3x3Mono, nullptr},
        {"Min3x3Mono", FxRow_Min3x3Mono, nullptr},
        {"MeanOfHigherNeighboursMono", FxRow_MeanOfHigherNeighboursMono, nullptr},
        {"Blur3x3Mono", FxRow_Blur3x3Mono, nullptr},
    };
    for (const Case& c : cases)
        for (QvlWrapRect r : kRects)
            for (uint8_t wrap : {0, 1}) {
                r.wrapX = r.wrapY = wrap;
                ExpectSameWithAnyThreads(c.name, [&](Canvas& v) {
                    FxForEachWrappedPiece(c.kernel, c.params, r, v.source.data(),
                                          v.destination.data(), v.mask.data(), v.aux.data());
                });
            }
}

TEST_F(Pool, BlursGiveTheSameBits) {
    for (QvlWrapRect r : kRects)
        for (uint8_t wrap : {0, 1})
            for (float radius : {1.0f, 6.0f}) {
                r.wrapX = r.wrapY = wrap;
                ExpectSameWithAnyThreads("blur", [&](Canvas& v) {
                    QvlWrapRect colour = r, mono = r;
                    colour.pixels = v.destination.data();
                    mono.pixels = v.aux.data();
                    EXPECT_TRUE(FxGaussianBlurRgba(colour, radius, radius * 0.5f, 3.5f));
                    EXPECT_TRUE(FxGaussianBlurMono(mono, radius, radius, 3.5f));
                });
            }
}

// A layer over the canvas's destination pixels and another over its source pixels.
std::unique_ptr<c_QvlLayer_Gfx> LayerOf(const std::vector<QvlRgbaPixel>& pixels) {
    auto l = std::make_unique<c_QvlLayer_Gfx>();
    l->AllocatePixels(0, 0, kW, kH);
    std::memcpy(l->pixels->data, pixels.data(), kN * sizeof(QvlRgbaPixel));
    return l;
}

TEST_F(Pool, MergesAndFilterLayersGiveTheSameBits) {
    duvaruzodazodi::FilterFactory factory;
    for (int32_t mode : {0, 3, 20, 40, 55})
        for (int32_t fresh : {0, 1})
            ExpectSameWithAnyThreads("merge", [&](Canvas& v) {
                auto target = LayerOf(v.destination), layer = LayerOf(v.source);
                target->SetStoredRect(7, 5, kW - 20, kH - 9);
                target->visible = fresh ? 0 : 1;
                layer->SetBlendMode(mode);
                layer->opacity = 70;
                layer->MergeInto(target.get());
                std::memcpy(v.destination.data(), target->pixels->data, kN * sizeof(QvlRgbaPixel));
            });
    for (int row = 0; QvlFilterTypeTable[row].name; ++row)
        ExpectSameWithAnyThreads(QvlFilterTypeTable[row].name, [&](Canvas& v) {
            c_QvlLayer_Filter filter;
            filter.SetFilterType(QvlFilterTypeTable[row].type);
            filter.blendMode = 20; // the formula, then a blend mode
            filter.ApplyToRgbaRows(v.destination.data(), 0, v.mask.data(), 0, kW, kH, 0.75f);
            filter.ApplyToRgbaRows(v.source.data() + 3, 3, nullptr, 0, kW - 3, kH, 0.5f);
            std::memcpy(v.destination.data(), v.source.data(), 64); // keep both in view
        });
    ExpectSameWithAnyThreads("wax", [&](Canvas& v) {
        c_QvlLayer_Wax wax;
        wax.ApplyToRgbaRows(v.destination.data(), 0, v.mask.data(), 0, kW, kH, 0.6f);
    });
}

TEST_F(Pool, MergeVisibleGivesTheSameBits) {
    ExpectSameWithAnyThreads("MergeVisible", [&](Canvas& v) {
        c_QvlPic pic(kW, kH);
        pic.paperOn = 1;
        pic.paperR = 0.9f;
        for (int i = 0; i < 3; ++i) {
            c_QvlLayer* l = pic.NewGfxLayer();
            std::memcpy(l->pixels->data, i == 1 ? v.destination.data() : v.source.data(),
                        kN * sizeof(QvlRgbaPixel));
            l->SetBlendMode(i == 2 ? 20 : 0);
        }
        std::unique_ptr<c_QvlLayer_Gfx> m(pic.MergeVisible(false, -1));
        ASSERT_TRUE(m);
        std::memcpy(v.destination.data(), m->pixels->data, kN * sizeof(QvlRgbaPixel));
    });
}

} // namespace
