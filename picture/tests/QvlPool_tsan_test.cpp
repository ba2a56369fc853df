// The worker pool, and every banded kernel, merge and filter run with one thread and with
// several: the values must be identical to the bit.
#include "foundation/KivImage.h"
#include "host/HostFiles.h"
#include "host/testing/HostCodecFixtures.h"
#include "host/testing/HostColourFixtures.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/FxBlur.h"
#include "picture/FxRow.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// Small, with bands of a few rows (QvlPool_SetBandPixels), so that the pool cuts every
// piece into several bands and the tests stay quick under ThreadSanitizer.
constexpr int32_t kW = 96, kH = 64;
constexpr size_t kN = size_t(kW) * kH;
const int kThreadCounts[] = {3, 8};

struct Pool : ::testing::Test {
    void SetUp() override {
        KivHandle_InitTable();
        InitMathTables(nullptr);
        QvlPool_SetBandPixels(256);
    }
    void TearDown() override {
        QvlPool_SetBandPixels(0);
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

// A file write that fails on a worker is the caller's to tell: its error and path come back
// as the caller's first failure, after one the caller met itself.
TEST_F(Pool, AWriteThatFailsOnAWorkerIsTheCallersFailure) {
    struct Context {
        std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> workerWrote{false};
        // A file where its folder belongs: the write fails with ENOTDIR.
        std::string inTheWay = (std::filesystem::temp_directory_path() /
                                ("kiv-not-a-folder-" + std::to_string(getpid())))
                                   .string();
        std::string path = inTheWay + "/file";
    } context;
    KivTestHome::Put(context.inTheWay, "a file");
    const QvlPoolBandFn band = [](int64_t, int64_t, int64_t, void* c) {
        auto* x = static_cast<Context*>(c);
        // The caller's bands wait until a worker has made the write, so that one does.
        if (std::this_thread::get_id() == x->caller) {
            KivTest_WaitFor("a band on a worker", [x] { return x->workerWrote.load(); });
            return;
        }
        if (!x->workerWrote.exchange(true)) EXPECT_FALSE(KivHost_WriteWholeFile(x->path, "x", 1));
    };
    QvlPool_SetThreads(4);
    for (const bool callerFailedFirst : {false, true}) {
        SCOPED_TRACE(callerFailedFirst ? "after the caller's own failure" : "alone");
        KivHost_ClearWriteError();
        if (callerFailedFirst) KivHost_NoteWriteError(EROFS, "/the/caller's");
        context.workerWrote = false;
        QvlPool_ForBands(4, 1, 4, band, &context);
        EXPECT_EQ(KivHost_FirstWriteError(), callerFailedFirst ? EROFS : ENOTDIR);
        EXPECT_EQ(KivHost_FirstWriteErrorPath(),
                  callerFailedFirst ? "/the/caller's" : context.path);
    }
    KivHost_ClearWriteError();
    std::filesystem::remove(context.inTheWay);
}

TEST_F(Pool, SpanKernelsGiveTheSameBits) {
    FxAmountParams amount{0.6f}, alphaAdd{-0.2f};
    FxColourParams fill{0.2f, 0.4f, 0.6f, 0.8f};
    FxRgbParams cap{0.7f, 0.6f, 0.5f}, threshold{0.1f, 0.2f, 0.3f}, satRgb{1.5f, 0.5f, 2.0f};
    FxMidFactorParams alphaContrast{0.4f, 0.5f}, monoContrast{0.5f, 2.0f};
    FxContrastRgbParams contrast{0.5f, 0.4f, 0.3f, 1.5f, 0.5f, 2.0f};
    FxRangeParams range{0.1f, 0.9f};
    FxFactorParams saturation{1.7f};
    FxChannelMixerParams mixer{
        {0.5f, 0.3f, 0.2f, 0.1f}, {0.1f, 0.8f, 0.1f, 0}, {0, 0.2f, 0.9f, 0}, 0.01f, 0.02f, 0.03f};
    FxPosterizeParams posterize{0.25f, 0.2f, 0.1f, 0.0f, -0.5f, 0.3f};
    FxColourOverParams over{0.3f, 0.6f, 0.9f, 0.7f, 0}, overScreen{0.3f, 0.6f, 0.9f, 0.7f, 20};
    FxMonoMergeParams mono{0.5f, 10}, monoReplace{0.7f, 0};
    struct Case {
        const char* name;
        QvlSpanKernel kernel;
        void* params;
    };
    std::vector<Case> cases = {
        {"Copy", FxRow_Copy, nullptr},
        {"FillColour", FxRow_FillColour, &fill},
        {"MixTowardSource", FxRow_MixTowardSource, &amount},
        {"MixResultMasked", FxRow_MixResultMasked, &amount},
        {"ContrastRgb", FxRow_ContrastRgb, &contrast},
        {"AlphaContrast", FxRow_AlphaContrast, &alphaContrast},
        {"AlphaAdd", FxRow_AlphaAdd, &alphaAdd},
        {"ClampRgb", FxRow_ClampRgb, &range},
        {"CapRgb", FxRow_CapRgb, &cap},
        {"SubtractThreshold", FxRow_SubtractThreshold, &threshold},
        {"Saturation", FxRow_Saturation, &saturation},
        {"SaturationRgb", FxRow_SaturationRgb, &satRgb},
        {"ChannelMixer", FxRow_ChannelMixer, &mixer},
        {"PosterizeLinear", FxRow_PosterizeLinear, &posterize},
        {"PosterizeCurved", FxRow_PosterizeCurved, &posterize},
        {"AlphaToMono", FxRow_AlphaToMono, nullptr},
        {"MonoContrast", FxRow_MonoContrast, &monoContrast},
        {"MonoInvert", FxRow_MonoInvert, nullptr},
        {"ColourOver", FxRow_ColourOver, &over},
        {"ColourOver screen", FxRow_ColourOver, &overScreen},
        {"MonoMergeBySelMode", FxRow_MonoMergeBySelMode, &mono},
        {"MonoMergeBySelMode replace", FxRow_MonoMergeBySelMode, &monoReplace},
    };
    // The merges of an effect result and of one layer over another: each rule, and blend
    // modes of every family (they share one loop, so a few of them stand for all).
    std::vector<FxMergeParams> merges;
    std::vector<FxBlendParams> blends;
    for (int32_t mode : {kFxMergeApplyOver, kFxMergeReplace, kFxMergeApplyUnder})
        merges.push_back({0.75f, mode});
    for (int32_t mode : {0, 1, 3, 10, 20, 31, 39, 44, 49, 56}) {
        if (mode) merges.push_back({0.6f, mode});
        blends.push_back({0.8f, mode});
    }
    // The rule kernels over every rectangle, the merges over the wrapped one (four pieces).
    const size_t ruleKernels = cases.size();
    for (FxMergeParams& m : merges) {
        cases.push_back({"MergeResultMasked", FxRow_MergeResultMasked, &m});
        cases.push_back({"MergeResult", FxRow_MergeResult, &m});
    }
    for (FxBlendParams& b : blends) {
        cases.push_back({"BlendThroughMask", FxRow_BlendThroughMask, &b});
        cases.push_back({"BlendByMode", FxRow_BlendByMode, &b});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(FxKernelRunsInBands(c.kernel)) << c.name;
        for (size_t k = i < ruleKernels ? 0 : 1; k < (i < ruleKernels ? 3 : 2); ++k) {
            const QvlWrapRect& r = kRects[k];
            ExpectSameWithAnyThreads(c.name, [&](Canvas& v) {
                FxForEachRgbaSpan(c.kernel, c.params, r, v.source.data(), v.destination.data(),
                                  v.mask.data(), v.aux.data());
            });
        }
    }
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
        for (int wrap = 0; wrap < 4; ++wrap)
            for (float radius : {1.0f, 6.0f, 40.0f}) {
                r.wrapX = uint8_t(wrap & 1);
                r.wrapY = uint8_t(wrap >> 1);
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
    // Every mode over content; into a fresh composite, which treats every blend mode alike,
    // Normal and a few of them.
    for (int32_t mode = 0; mode <= 58; ++mode)
        for (int32_t fresh : {0, 1}) {
            if (fresh && mode != 0 && mode != 3 && mode != 40) continue;
            ExpectSameWithAnyThreads("merge", [&](Canvas& v) {
                auto target = LayerOf(v.destination), layer = LayerOf(v.source);
                target->SetStoredRect(7, 5, kW - 20, kH - 9);
                target->visible = fresh ? 0 : 1;
                layer->SetBlendMode(mode);
                layer->opacity = 70;
                layer->MergeInto(target.get());
                std::memcpy(v.destination.data(), target->pixels->data, kN * sizeof(QvlRgbaPixel));
            });
        }
    for (int row = 0; QvlFilterTypeTable[row].name; ++row)
        for (int32_t mode : {0, 20, 40})
            ExpectSameWithAnyThreads(QvlFilterTypeTable[row].name, [&](Canvas& v) {
                c_QvlLayer_Filter filter;
                filter.SetFilterType(QvlFilterTypeTable[row].type);
                filter.blendMode = mode; // the formula, then a blend mode
                filter.ApplyToRgbaRows(v.destination.data(), 0, v.mask.data(), 0, kW, kH, 0.75f);
                filter.ApplyToRgbaRows(v.source.data() + 3, 3, nullptr, 0, kW - 3, kH, 0.5f);
                std::memcpy(v.destination.data(), v.source.data(), 64); // keep both in view
            });
    ExpectSameWithAnyThreads("wax", [&](Canvas& v) {
        c_QvlLayer_Wax wax;
        wax.ApplyToRgbaRows(v.destination.data(), 0, v.mask.data(), 0, kW, kH, 0.6f);
    });
}

// The whole stack, strip by strip: colour layers in several modes, a filter layer with
// coverage, a packed wax layer whose background covers the rest, hidden layers, with paper,
// over rectangles that wrap or are clipped.
TEST_F(Pool, MergeToLayerGivesTheSameBits) {
    duvaruzodazodi::FilterFactory factory;
    struct Area {
        int32_t x, y, w, h;
        uint8_t repeatX, repeatY;
    } areas[] = {{0, 0, kW, kH, 0, 0},
                 {-30, 10, 50, 40, 1, 0},
                 {40, -7, kW, 30, 1, 1},
                 {-5, -5, 30, 30, 0, 0}};
    for (const Area& a : areas)
        for (int32_t hidden : {0, 1})
            ExpectSameWithAnyThreads("MergeToLayer", [&](Canvas& v) {
                c_QvlPic pic(kW, kH);
                pic.paperOn = 1;
                pic.paperR = 0.9f;
                pic.repeatX = a.repeatX;
                pic.repeatY = a.repeatY;
                const int32_t modes[] = {20, 0, 40, 3, 31};
                for (int i = 0; i < 5; ++i) {
                    c_QvlLayer* l = pic.NewGfxLayer();
                    std::memcpy(l->pixels->data, i & 1 ? v.destination.data() : v.source.data(),
                                kN * sizeof(QvlRgbaPixel));
                    l->SetBlendMode(modes[i]);
                    l->opacity = 100 - 10 * i;
                    if (i == 3) l->visible = 0;
                }
                // A filter layer whose coverage differs from its background only in a band,
                // packed when the wax layer above becomes current.
                auto* filter = static_cast<c_QvlLayer_Filter*>(pic.NewFilterLayer());
                ASSERT_TRUE(filter);
                filter->SetFilterType(kQvlFilterHSV);
                filter->AllocateCoverage();
                ASSERT_TRUE(filter->pixels);
                float* coverage = KivHandle_Ptr<float>(filter->pixels);
                std::fill_n(coverage, kN, 0.3f);
                std::memcpy(coverage + kN / 3, v.mask.data(), kW * 10 * sizeof(float));
                filter->background = 0.3f;
                auto* wax = static_cast<c_QvlLayer_Wax*>(pic.NewWaxLayer());
                ASSERT_TRUE(wax && wax->pixels);
                std::fill_n(KivHandle_Ptr<float>(wax->pixels) + kN / 2, kW * 5, 1.0f);
                std::unique_ptr<c_QvlLayer_Gfx> m(pic.MergeToLayer(a.x, a.y, a.w, a.h, hidden, -1));
                ASSERT_TRUE(m);
                const size_t n = size_t(m->width) * size_t(m->height);
                ASSERT_LE(n, kN);
                std::memcpy(v.destination.data(), m->pixels->data, n * sizeof(QvlRgbaPixel));
            });
}

// Floats into bytes, banded into a buffer of its own: the words of a plain loop, with any
// thread count.
TEST_F(Pool, ConvertTo8BitGivesThePlainLoopsWords) {
    const Canvas base;
    std::vector<QvlRgba8Word> want(kN);
    for (size_t i = 0; i < kN; ++i) {
        const QvlRgbaPixel& p = base.source[i];
        want[i] = QvlRgba8(p.r, p.g, p.b, p.a);
    }
    for (int threads : {1, 3, 8}) {
        QvlPool_SetThreads(threads);
        auto l = LayerOf(base.source);
        l->ConvertTo8Bit(1);
        ASSERT_EQ(KivHandle_GetSize(l->pixels), kN * 4);
        EXPECT_EQ(std::memcmp(l->pixels->data, want.data(), kN * 4), 0) << threads << " threads";
    }
}

} // namespace

// The image reader draws a tagged photo into sRGB in row bands on this pool: the same bits
// for any thread count, and other bits than the untagged file's. A matrix profile, and the
// conversions of Little CMS's own path: a CMYK and a look-up-table profile at 8 bits, and a
// look-up-table profile at 16 bits.
TEST_F(Pool, ImageColourConversionGivesTheSameBits) {
    std::vector<uint8_t> rgb(kN * 3), cmyk(kN * 4);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 % 251);
    for (size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = uint8_t(i * 11 % 253);
    std::vector<uint16_t> deep(kN * 4);
    for (size_t i = 0; i < deep.size(); ++i) deep[i] = i % 4 == 3 ? 65535 : uint16_t(i * 4099);
    using MakeFile = std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>;
    const struct {
        const char* name;
        KivFixtureProfile profile;
        MakeFile make;
    } cases[] = {
        {"matrix", KivFixtureProfile::WideGamut,
         [&](auto& icc) { return KivFixture_JpegWithProfile(rgb, kW, kH, icc); }},
        {"CMYK", KivFixtureProfile::CmykPress,
         [&](auto& icc) { return KivFixture_JpegWithProfile(cmyk, kW, kH, icc); }},
        {"table", KivFixtureProfile::RgbTable,
         [&](auto& icc) { return KivFixture_JpegWithProfile(rgb, kW, kH, icc); }},
        {"table, 16 bits", KivFixtureProfile::RgbTable,
         [&](auto& icc) { return KivFixture_Png16(kW, kH, deep, icc); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> profile = KivFixture_Profile(c.profile);
        const auto read = [&](const std::vector<uint8_t>& icc) {
            const std::vector<uint8_t> file = c.make(icc);
            KivImage image;
            KivImage_Init(&image);
            std::vector<float> px;
            if (KivImage_ReadBytes(&image, file.data(), file.size()))
                px.assign(KivHandle_Ptr<float>(image.pixels),
                          KivHandle_Ptr<float>(image.pixels) + kN * 4);
            KivHandle_Free(&image.pixels);
            return px;
        };
        QvlPool_SetThreads(1);
        const std::vector<float> one = read(profile);
        ASSERT_EQ(one.size(), kN * 4);
        EXPECT_NE(one, read({}));
        for (int threads : kThreadCounts) {
            QvlPool_SetThreads(threads);
            EXPECT_EQ(read(profile), one) << threads;
        }
    }
}
