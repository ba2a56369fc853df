// Filter layers in a composite built bottom to top, and stored filter layers read back
// from their ".LayHead" files.
#include "foundation/KivFil.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlFilterTypes.h"
#include "picture/QvlLayer.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace qvltest;

namespace {

// Base fixture for both groups of tests here. The factory member registers itself while it lives,
// so a SetFilterType call in a test body can create a filter object; without it a layer would keep
// its type number but change no pixels.
class FilterComposite : public LayerTest {
protected:
    duvaruzodazodi::FilterFactory factory;
};

constexpr int32_t kW = 4;

// Makes a layer one pixel high and as wide as the list. AllocatePixels has to come first, because
// the copy needs a pixel block of exactly px.size() pixels.
std::unique_ptr<c_QvlLayer_Gfx> Colour(std::vector<QvlRgbaPixel> px) {
    auto l = std::make_unique<c_QvlLayer_Gfx>();
    l->AllocatePixels(0, 0, int32_t(px.size()), 1);
    std::memcpy(l->pixels->data, px.data(), px.size() * sizeof(QvlRgbaPixel));
    return l;
}

// The empty composite a picture composites into: its window is the whole row.
std::unique_ptr<c_QvlLayer_Gfx> EmptyComposite() {
    auto t = Colour(std::vector<QvlRgbaPixel>(kW, QvlRgbaPixel{0, 0, 0, 0}));
    t->SetStoredRect(0, 0, kW, 1);
    t->visible = 0; // no content yet
    return t;
}

// Gives a filter spanning the row but without coverage, so its background and opacity alone decide
// the weight until SetCoverage is called.
std::unique_ptr<c_QvlLayer_Filter> FilterLayer(QvlFilterType type) {
    auto f = std::make_unique<c_QvlLayer_Filter>();
    f->AllocatePixels(0, 0, kW, 1);
    f->SetFilterType(type);
    return f;
}

// Coverage says how much of the picture below is kept: 0 gives the full effect and 1 none. The
// list is copied whole, so it must not hold more values than the layer has pixels.
void SetCoverage(c_QvlLayer_Filter& f, std::vector<float> cov) {
    f.AllocateCoverage();
    std::memcpy(f.pixels->data, cov.data(), cov.size() * sizeof(float));
}

// Colour below, the filter, and a colour layer above that covers only the last pixel.
std::vector<QvlRgbaPixel> Composite(c_QvlLayer_Filter& filter) {
    auto below = Colour(std::vector<QvlRgbaPixel>(kW, QvlRgbaPixel{0.2f, 0.4f, 0.6f, 1}));
    auto above = Colour({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}});
    auto t = EmptyComposite();
    // The order matters: a filter rewrites what the composite holds at that moment. Merged after
    // it, the upper layer is not filtered, so the last pixel ends white in each test here.
    below->MergeInto(t.get());
    filter.MergeInto(t.get());
    above->MergeInto(t.get());
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(t->pixels);
    return std::vector<QvlRgbaPixel>(p, p + kW);
}

void Expect(const std::vector<QvlRgbaPixel>& got, const std::vector<QvlRgbaPixel>& want) {
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].r, want[i].r, 1e-6f);
        EXPECT_NEAR(got[i].g, want[i].g, 1e-6f);
        EXPECT_NEAR(got[i].b, want[i].b, 1e-6f);
        EXPECT_NEAR(got[i].a, want[i].a, 1e-6f);
    }
}

const QvlRgbaPixel kBelow = {0.2f, 0.4f, 0.6f, 1};
// Invert gives 1 - x, so 0.2, 0.4, 0.6 becomes 0.8, 0.6, 0.4. Half way between the two colours
// each channel is 0.5, which is kHalf.
const QvlRgbaPixel kInverted = {0.8f, 0.6f, 0.4f, 1};
const QvlRgbaPixel kHalf = {0.5f, 0.5f, 0.5f, 1};
const QvlRgbaPixel kWhite = {1, 1, 1, 1};

TEST_F(FilterComposite, FilterRewritesWhatLiesBelowByCoverage) {
    auto f = FilterLayer(kQvlFilterInvert);
    SetCoverage(*f, {0, 0.5f, 1, 0});
    // The weight is 1 - coverage: 1, 0.5 and 0 for the first three pixels. The fourth is inverted
    // too, then hidden by the white pixel above.
    Expect(Composite(*f), {kInverted, kHalf, kBelow, kWhite});
}

TEST_F(FilterComposite, WithoutCoverageTheWholePictureAtTheOpacity) {
    auto f = FilterLayer(kQvlFilterInvert);
    // The layer's opacity is a percentage; with no coverage and a background of 0 the weight is
    // 0.5 in each pixel.
    f->opacity = 50;
    Expect(Composite(*f), {kHalf, kHalf, kHalf, kWhite});
}

TEST_F(FilterComposite, LayersThatChangeNothing) {
    // Each row switches the effect off by one cause alone. Type 13 leaves the layer without a
    // filter object, while Invert with mode 47 has an object but no blend to run.
    struct Case {
        const char* what;
        QvlFilterType type;
        int32_t opacity, visible, blendMode;
    } cases[] = {{"no type yet", 0, 100, 1, 0},
                 {"unknown type", 13, 100, 1, 0},
                 {"hidden", kQvlFilterInvert, 100, 0, 0},
                 {"opacity 0", kQvlFilterInvert, 0, 1, 0},
                 {"Just Blend, mode 0", kQvlFilterJustBlend, 100, 1, 0},
                 {"a mode without a kernel", kQvlFilterInvert, 100, 1, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = FilterLayer(c.type);
        f->opacity = c.opacity;
        f->visible = c.visible;
        f->blendMode = c.blendMode;
        Expect(Composite(*f), {kBelow, kBelow, kBelow, kWhite});
    }
}

TEST_F(FilterComposite, ScreensWithTheBlendBoxOff) {
    auto f = FilterLayer(kQvlFilterJustBlend);
    f->blendMode = 20;
    f->blendOn = 0;
    // Screening a colour with itself gives 1 - (1 - x)(1 - x): 0.2 becomes 1 - 0.64 = 0.36. Just
    // Blend therefore uses its mode even when blendOn is 0.
    const QvlRgbaPixel screened = {0.36f, 0.64f, 0.84f, 1};
    Expect(Composite(*f), {screened, screened, screened, kWhite});
}

TEST_F(FilterComposite, PackedCoverageUsesTheBackgroundOutsideIt) {
    // Coverage only over pixel 1 (value 0); the background 0.5 stands for the rest.
    auto f = FilterLayer(kQvlFilterInvert);
    // Only pixel 1 differs from the neutral 1, so packing can shrink the stored coverage to that
    // single pixel, which the width check confirms.
    SetCoverage(*f, {1, 0, 1, 1});
    f->Pack(true);
    ASSERT_EQ(f->packed, 1);
    ASSERT_EQ(f->width, 1);
    f->background = 0.5f; // packing leaves the neutral 1 there
    // Pixel 1 has coverage 0 and is fully inverted. Outside the packed area the weight is 1 - 0.5,
    // so pixels 0 and 2 move half way.
    Expect(Composite(*f), {kHalf, kInverted, kHalf, kWhite});
}

// ---- Stored filter layers ---------------------------------------------------------------

class FilterFiles : public FilterComposite {
protected:
    KivTestHome home;
};

TEST_F(FilterFiles, EveryTypeRoundTripsThroughItsHeaderFile) {
    // Type 13 goes along as an unknown type: it has no filter object, so the parameter block is
    // skipped and only its number, background and coverage must survive.
    for (QvlFilterType t = 1; t <= 13; ++t) {
        SCOPED_TRACE(t);
        auto l = FilterLayer(t);
        l->id = 3;
        SetCoverage(*l, {0.25f, 0.5f, 0.75f, 1});
        if (auto* p = static_cast<cQvl_LayAux_FilterParams*>(l->filter.get())) {
            const QvlFilterParamLayout* layout = QvlFilter_ParamLayout(t);
            // Whole numbers run -40, -9, 22 and so on. No two slots are equal, so a swapped or
            // shifted field would show in the comparison.
            for (int i = 0; i < layout->wholeCount; ++i) p->whole[i] = 31 * i - 40;
            for (int i = 0; i < layout->floatCount; ++i) p->values[i] = 0.1f * float(i) - 1.3f;
            p->flag = 0;
        }
        ASSERT_TRUE(l->Save(false));
        std::unique_ptr<c_QvlLayer> read(c_QvlLayer::LoadHeaderFile(3));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->GetKind(), kQvlLayerFilter);
        auto* back = static_cast<c_QvlLayer_Filter*>(read.get());
        EXPECT_EQ(back->filterType, t);
        EXPECT_EQ(back->background, l->background);
        ASSERT_EQ(back->filter != nullptr, t <= 12);
        if (back->filter) {
            auto* a = static_cast<cQvl_LayAux_FilterParams*>(back->filter.get());
            auto* b = static_cast<cQvl_LayAux_FilterParams*>(l->filter.get());
            // The object must point at the layer just read, not at the one that was saved.
            EXPECT_EQ(back->filter->owner, back);
            EXPECT_EQ(std::memcmp(a->whole, b->whole, sizeof a->whole), 0);
            EXPECT_EQ(std::memcmp(a->values, b->values, sizeof a->values), 0);
            EXPECT_EQ(a->flag, 0);
        }
        // The pixels are loaded separately from the header. Both layers are then brought to the
        // unpacked form, so that Bytes compares the same extent.
        back->LoadPixels();
        back->Pack(false);
        l->Pack(false);
        EXPECT_EQ(Bytes(*back), Bytes(*l));
        // Each round uses id 3 again, so both files are removed before the next type is saved.
        KivFil_DeleteFile("0000000003.LayHead");
        KivFil_DeleteFile("0000000003.LayMap");
    }
}

} // namespace
