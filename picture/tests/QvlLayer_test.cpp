/*
 * Checks how layers start, allocate, clear, clone, pack and unpack, and how names, visibility and
 * the blank answer behave. The tests build layers of several kinds, run an operation, and compare
 * the fields and often the raw pixel bytes. Packing is the thread through much of it: Pack(true)
 * crops a layer to its content box and records the background and full size, and Pack(false) needs
 * those fields to rebuild the buffer. Some tests therefore set the fields by hand, as if a header
 * had been read. Wax differs, since Pack(true) leaves it whole.
 */
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace qvltest;

namespace {

using LayerAlloc = LayerTest;

TEST_F(LayerAlloc, EachKindStartsWithItsDefaults) {
    struct Case {
        int32_t kind, components, neutralIsOne;
        // Selection is the one kind here that clears to 1; the others clear to 0. Only the colour
        // layer has four components.
        float clear;
    } cases[] = {{kQvlLayerMono, 1, 1, 0.0f},     {kQvlLayerGfx, 4, 0, 0.0f},
                 {kQvlLayerFilter, 1, 1, 0.0f},   {kQvlLayerWax, 1, 0, 0.0f},
                 {kQvlLayerMask, 1, 0, 0.0f},     {kQvlLayerTexture, 1, 1, 0.0f},
                 {kQvlLayerSelection, 1, 0, 1.0f}};
    for (const Case& c : cases) {
        std::unique_ptr<c_QvlLayer> l = QvlNewLayerOfKind(c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(l->GetKind(), c.kind);
        EXPECT_EQ(l->components, c.components);
        EXPECT_EQ(l->neutralIsOne, c.neutralIsOne);
        // clearValue is a pointer, so the value behind it is compared. Clones are expected to
        // carry the same pointer.
        EXPECT_EQ(*l->clearValue, c.clear);
        EXPECT_STREQ(l->GetName(), "NoName");
        EXPECT_EQ(l->visible, 1);
        EXPECT_EQ(l->opacity, 100);
        EXPECT_EQ(l->bytesPerComponent, 0);
        // A new layer counts as changed from the start. Tests that want to see an operation set
        // the marks must first reset them with SetChanged(false).
        EXPECT_EQ(l->headerChanged, 1);
        EXPECT_EQ(l->pixelsChanged, 1);
        EXPECT_TRUE(l->IsBlank());
        EXPECT_EQ(l->GetPixels(), nullptr);
    }
}

TEST_F(LayerAlloc, EachKindFillsAsItsKindSays) {
    struct Case {
        int32_t kind;
        // Mono and filter layers take the rectangle but get no buffer, so their `fill` is not
        // looked at. Texture is absent because its pixels do not share one value; it has its own
        // test below.
        bool allocates;
        float fill; // every pixel, for the kinds that fill one value
    } cases[] = {{kQvlLayerMono, false, 0},   {kQvlLayerGfx, true, 0.0f},
                 {kQvlLayerFilter, false, 0}, {kQvlLayerWax, true, 0.0f},
                 {kQvlLayerMask, true, 0.0f}, {kQvlLayerSelection, true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<c_QvlLayer> l = QvlNewLayerOfKind(c.kind);
        l->AllocatePixels(3, 4, 7, 5);
        int32_t x, y, w, h;
        l->GetDataRect(&x, &y, &w, &h);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 5);
        EXPECT_EQ(l->packed, 0);
        if (!c.allocates) {
            EXPECT_EQ(l->pixels, nullptr);
            EXPECT_EQ(l->bytesPerComponent, 0);
            continue;
        }
        ASSERT_NE(l->pixels, nullptr);
        EXPECT_EQ(l->bytesPerComponent, 4);
        const int n = 7 * 5 * l->components;
        // The buffer holds exactly the pixels with no padding: 35 x 4 = 140 bytes for one
        // component and 560 for colour.
        ASSERT_EQ(KivHandle_GetSize(l->pixels), uint32_t(n * 4));
        for (int i = 0; i < n; ++i) ASSERT_EQ(Floats(*l)[i], c.fill) << i;
    }
}

TEST_F(LayerAlloc, TextureHoldsRampsThatRestartAtZero) {
    c_QvlLayer_Texture t;
    t.AllocatePixels(0, 0, 200, 60); // 12000 pixels: more than one ramp
    const float* p = Floats(t);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0001f);
    EXPECT_EQ(p[2], 0.0001f + 0.0001f);
    int restart = -1;
    // Looks for the first zero after the start, which is where the second ramp begins. If none
    // turns up, -1 remains and the next assertion stops the test before the value is used as an
    // index.
    for (int i = 1; i < 12000 && restart < 0; ++i)
        if (p[i] == 0.0f) restart = i;
    // Steps of 0.0001 reach 1 after about 10000 pixels. The window allows for the rounding error
    // gathered by adding floats, so the exact restart index is left open.
    ASSERT_GT(restart, 9900);
    ASSERT_LT(restart, 10100);
    EXPECT_GT(p[restart - 1], 0.999f);
    EXPECT_LE(p[restart - 1], 1.0f);
    EXPECT_EQ(p[restart + 1], 0.0001f);
}

TEST_F(LayerAlloc, RefusesEmptyAndOversizedLayersAndKeepsExistingPixels) {
    // Zero width, zero height, a negative width, and a size whose 4.9 billion pixels do not fit in
    // 32 bits.
    const int32_t sizes[][2] = {{0, 10}, {10, 0}, {-3, 4}, {70000, 70000}};
    for (auto& s : sizes) {
        for (int32_t kind : {kQvlLayerGfx, kQvlLayerMask, kQvlLayerMono}) {
            std::unique_ptr<c_QvlLayer> l = QvlNewLayerOfKind(kind);
            l->AllocatePixels(0, 0, s[0], s[1]);
            EXPECT_EQ(l->pixels, nullptr);
            EXPECT_EQ(l->bytesPerComponent, 0);
            // The product is checked only for the empty sizes, because 70000 x 70000 would
            // overflow the int32 multiplication. For -3 x 4 it must still be 0, so the negative
            // width may not be kept beside a height of 4.
            if (s[0] <= 0 || s[1] <= 0) {
                EXPECT_EQ(l->width * l->height, 0) << kind;
            }
        }
    }
    cQvl_Layer_Mask m;
    m.AllocatePixels(0, 0, 4, 4);
    KivHandle first = m.pixels;
    m.AllocatePixels(1, 1, 8, 8);
    // A layer that has pixels ignores a second allocation: handle and size stay as the first call
    // left them. Otherwise the old buffer would be lost or would no longer match its size.
    EXPECT_EQ(m.pixels, first);
    EXPECT_EQ(m.width, 4);
}

TEST_F(LayerAlloc, WaxHasAValidStoredRectAndFullSizeFromTheStart) {
    c_QvlLayer_Wax wax;
    wax.AllocatePixels(0, 0, 30, 20);
    // These fields are filled in by allocation alone, without any packing.
    EXPECT_EQ(wax.storedWidth, 30);
    EXPECT_EQ(wax.storedHeight, 20);
    EXPECT_EQ(wax.fullWidth, 30);
    EXPECT_EQ(wax.fullHeight, 20);
}

// ---- Clear ------------------------------------------------------------------------------

using LayerClear = LayerTest;

TEST_F(LayerClear, EveryPixelTakesTheClearValue) {
    for (int32_t kind : {kQvlLayerGfx, kQvlLayerMask, kQvlLayerWax, kQvlLayerTexture,
                         kQvlLayerSelection, kQvlLayerMono}) {
        SCOPED_TRACE(kind);
        auto l = MakeFilled(kind, 6, 5, [](int x, int y) { return 0.25f * float(x + y); });
        l->SetChanged(false);
        // The marks and the blank flag are set to the opposite of what is expected, so the checks
        // below see what Clear itself does.
        l->blank = 0;
        l->Clear();
        const float want = kind == kQvlLayerSelection ? 1.0f : 0.0f;
        const int n = 30 * l->components;
        for (int i = 0; i < n; ++i) ASSERT_EQ(Floats(*l)[i], want) << i;
        EXPECT_EQ(l->blank, 1);
        EXPECT_EQ(l->headerChanged, 1);
        EXPECT_EQ(l->pixelsChanged, 1);
    }
}

TEST_F(LayerClear, WithoutPixelsOnlyMarksBlank) {
    c_QvlLayer_Gfx l;
    l.blank = 0;
    l.SetChanged(false);
    l.Clear();
    EXPECT_EQ(l.blank, 1);
    // With no buffer there is no pixel content to change, so the header mark stays off although
    // the blank flag goes on.
    EXPECT_EQ(l.headerChanged, 0);
}

// A cleared packed mono layer must come back cleared, whatever its old background was.
TEST_F(LayerClear, PackedLayerShrinksToOnePixelAndUnpacksCleared) {
    for (int32_t kind : {kQvlLayerGfx, kQvlLayerMask, kQvlLayerSelection}) {
        SCOPED_TRACE(kind);
        // Background 0.5 everywhere, content in the middle.
        auto l = MakeFilled(kind, 10, 8, [](int x, int y) {
            return (x >= 3 && x < 6 && y >= 2 && y < 4) ? 0.75f : 0.5f;
        });
        l->Pack(true);
        ASSERT_EQ(l->packed, 1);
        l->Clear();
        // Clearing does not unpack. The buffer shrinks to one pixel and both rectangles become 1 x
        // 1, while the full size of 10 x 8 is kept for the later Pack(false).
        EXPECT_EQ(l->packed, 1);
        EXPECT_EQ(l->dataX, 0);
        EXPECT_EQ(l->dataY, 0);
        EXPECT_EQ(l->width, 1);
        EXPECT_EQ(l->height, 1);
        EXPECT_EQ(l->storedWidth, 1);
        EXPECT_EQ(l->storedHeight, 1);
        EXPECT_EQ(KivHandle_GetSize(l->pixels), uint32_t(l->PixelBytes()));
        l->Pack(false);
        ASSERT_EQ(l->packed, 0);
        ASSERT_EQ(l->width, 10);
        // The 0.5 background that packing recorded must be gone. If Clear left it in place,
        // unpacking would fill the margins with 0.5 again.
        const float want = kind == kQvlLayerSelection ? 1.0f : 0.0f;
        for (int i = 0; i < 80 * l->components; ++i) ASSERT_EQ(Floats(*l)[i], want) << i;
        EXPECT_TRUE(l->IsBlank());
    }
}

// ---- Clone ------------------------------------------------------------------------------

using LayerClone = LayerTest;

TEST_F(LayerClone, CopiesFieldsAndPixelsAndResetsItsOwnState) {
    for (int32_t kind : {kQvlLayerMono, kQvlLayerGfx, kQvlLayerFilter, kQvlLayerWax, kQvlLayerMask,
                         kQvlLayerTexture, kQvlLayerSelection}) {
        SCOPED_TRACE(kind);
        auto src = MakeFilled(kind, 5, 4, [](int x, int y) { return float(x * 10 + y); });
        // An address used purely as a marker: the test compares it and does not follow it. Both
        // layers get a null `pic` again before they are destroyed.
        auto* fakePic = reinterpret_cast<c_QvlPic*>(0x1000);
        src->pic = fakePic;
        src->id = 7;
        src->SetName("Orig");
        src->opacity = 40;
        src->SetBlendMode(12);
        // The backup, the thumbnail, its slot and the id belong to one layer only. They are set
        // here so that the checks below can show that the clone starts without them.
        src->backup = KivHandle_Duplicate(src->pixels);
        src->thumbnail = KivHandle_Alloc(16);
        src->thumbSlot = 3;
        src->SetChanged(false);
        // The rectangle outlives the SetChanged(false) that follows, and the clone is expected to
        // copy it, although its own change marks are set afresh.
        src->AddChangedRect(1, 1, 2, 2);
        src->SetChanged(false);
        // These values do not fit the 5 x 4 layer on purpose: the clone must copy the fields as
        // they are and not work them out again.
        src->storedX = 1, src->storedWidth = 2, src->fullWidth = 9, src->background = 0.5f;
        if (kind == kQvlLayerGfx) static_cast<c_QvlLayer_Gfx*>(src.get())->alphaLock = 1;

        std::unique_ptr<c_QvlLayer> c(src->Clone());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetKind(), kind);
        EXPECT_EQ(c->neutralIsOne, src->neutralIsOne);
        EXPECT_EQ(c->clearValue, src->clearValue);
        ASSERT_NE(c->pixels, nullptr);
        // Equal bytes in a different handle: the clone has a buffer of its own, so editing or
        // freeing one layer leaves the other alone.
        EXPECT_NE(c->pixels, src->pixels);
        EXPECT_EQ(Bytes(*c), Bytes(*src));
        EXPECT_EQ(c->id, 0u);
        EXPECT_EQ(c->backup, nullptr);
        EXPECT_EQ(c->thumbnail, nullptr);
        EXPECT_EQ(c->thumbSlot, 0);
        EXPECT_EQ(c->headerChanged, 1);
        EXPECT_EQ(c->pixelsChanged, 1);
        EXPECT_EQ(c->below, nullptr);
        EXPECT_EQ(c->above, nullptr);
        EXPECT_EQ(c->pic, fakePic);
        EXPECT_STREQ(c->GetName(), "Orig");
        EXPECT_EQ(c->opacity, 40);
        EXPECT_EQ(c->blendMode, 12);
        EXPECT_EQ(c->dirtyRect.set, 1);
        EXPECT_EQ(c->dirtyRect.w, 2);
        EXPECT_EQ(c->storedX, 1);
        EXPECT_EQ(c->fullWidth, 9);
        EXPECT_EQ(c->background, 0.5f);
        if (kind == kQvlLayerGfx) {
            EXPECT_EQ(static_cast<c_QvlLayer_Gfx*>(c.get())->alphaLock, 1);
        }
        // Both pointers are cleared before the layers go out of scope, so that no destructor meets
        // the made-up address.
        c->pic = nullptr;
        src->pic = nullptr;
    }
}

// A filter object that counts its live instances and carries one parameter.
struct CountingFilter : cQvl_LayAux_Filter {
    // One counter for all instances. The constructor and destructor keep it in step, so a leaked
    // filter leaves it above 0 and a double delete takes it below.
    static inline int live = 0;
    float param;
    explicit CountingFilter(float p) : param(p) { ++live; }
    ~CountingFilter() override { --live; }
    std::unique_ptr<cQvl_LayAux_Filter> Duplicate() const override {
        // Goes through the counting constructor, so the copy is included in `live`. It does not
        // set `owner`; the layer that receives the copy has to do that.
        return std::make_unique<CountingFilter>(param);
    }
    void ApplyRows(QvlRgbaPixel*, int32_t, const float*, int32_t, int32_t, int32_t,
                   float) override {}
};

TEST_F(LayerClone, FilterCloneOwnsItsOwnFilterObject) {
    {
        auto src = std::make_unique<c_QvlLayer_Filter>();
        src->filterType = 5;
        src->filter = std::make_unique<CountingFilter>(0.25f);
        src->filter->owner = src.get();
        std::unique_ptr<c_QvlLayer> c(src->Clone());
        auto* fc = static_cast<c_QvlLayer_Filter*>(c.get());
        EXPECT_EQ(fc->filterType, 5);
        ASSERT_NE(fc->filter, nullptr);
        EXPECT_NE(fc->filter, src->filter);
        // The copied filter must point at the clone. If it still named the source, the pointer
        // would dangle after src.reset() below.
        EXPECT_EQ(fc->filter->owner, fc);
        EXPECT_EQ(static_cast<CountingFilter*>(fc->filter.get())->param, 0.25f);
        EXPECT_EQ(CountingFilter::live, 2);
        src.reset();
        // Destroying the source takes only its own filter with it; the clone's copy lives on until
        // the inner block ends.
        EXPECT_EQ(CountingFilter::live, 1);
    }
    EXPECT_EQ(CountingFilter::live, 0);
    c_QvlLayer_Filter none;
    std::unique_ptr<c_QvlLayer> c(none.Clone());
    // A filter layer with no filter object can be cloned too, and the copy has none either.
    EXPECT_EQ(static_cast<c_QvlLayer_Filter*>(c.get())->filter, nullptr);
}

TEST_F(LayerClone, CloneOfALayerWithoutPixelsHasNone) {
    c_QvlLayer_Gfx g;
    std::unique_ptr<c_QvlLayer> c(g.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pixels, nullptr);
}

// ---- Pack and unpack --------------------------------------------------------------------

using LayerPack = LayerTest;

struct Pattern {
    const char* name;
    std::function<float(int, int)> fn; // mono value / colour alpha; background 0
    int32_t boxX, boxY, boxW, boxH;    // the packed data rect
};

std::vector<Pattern> Patterns() {
    // An empty layer still keeps one pixel, at (0, 0), so a packed buffer is never empty. In the
    // third pattern the content rows run from 2 to 9, both included, which makes the box 8 high;
    // its columns run from 0 to 15, so it spans the full width.
    return {
        {"empty", [](int, int) { return 0.0f; }, 0, 0, 1, 1},
        {"small box",
         [](int x, int y) { return (x >= 5 && x < 8 && y >= 3 && y < 5) ? 1.0f : 0.0f; }, 5, 3, 3,
         2},
        {"touches the wrap edges",
         [](int x, int y) {
             return ((x == 0 && y == 4) || (x == 15 && y == 2) || (x == 7 && y == 9)) ? 0.5f : 0.0f;
         },
         0, 2, 16, 8},
        {"one corner pixel", [](int x, int y) { return (x == 15 && y == 0) ? 2.0f : 0.0f; }, 15, 0,
         1, 1},
    };
}

TEST_F(LayerPack, PackThenUnpackGivesTheSamePixels) {
    for (int32_t kind : {kQvlLayerGfx, kQvlLayerMono, kQvlLayerMask, kQvlLayerSelection,
                         kQvlLayerTexture, kQvlLayerWax}) {
        for (const Pattern& pat : Patterns()) {
            SCOPED_TRACE(std::string(pat.name) + " kind " + std::to_string(kind));
            auto l = MakeFilled(kind, 16, 12, pat.fn);
            const std::vector<uint8_t> before = Bytes(*l);
            // The backup is there to show that packing frees it. For wax, which is not packed, the
            // test makes no claim about it.
            l->backup = KivHandle_Duplicate(l->pixels);
            l->Pack(true);
            EXPECT_EQ(l->packed, kind == kQvlLayerWax ? 0 : 1);
            // The full size is recorded for wax as well, even though its pixels are not cropped.
            EXPECT_EQ(l->fullWidth, 16);
            EXPECT_EQ(l->fullHeight, 12);
            if (kind != kQvlLayerWax) {
                EXPECT_EQ(l->backup, nullptr);
            }
            if (kind != kQvlLayerWax) {
                EXPECT_EQ(l->dataX, pat.boxX);
                EXPECT_EQ(l->dataY, pat.boxY);
                EXPECT_EQ(l->width, pat.boxW);
                EXPECT_EQ(l->height, pat.boxH);
                EXPECT_EQ(l->storedX, l->dataX);
                EXPECT_EQ(l->storedWidth, l->width);
                // The buffer is really cut down to the box: for the small box that is 3 x 2
                // pixels, so 24 bytes for one component and 96 for colour.
                EXPECT_EQ(KivHandle_GetSize(l->pixels),
                          uint32_t(pat.boxW * pat.boxH * l->PixelBytes()));
                EXPECT_EQ(l->blank, std::string(pat.name) == "empty" ? 1 : 0);
            } else {
                EXPECT_EQ(l->width, 16); // never cropped
            }
            l->Pack(false);
            EXPECT_EQ(l->packed, 0);
            EXPECT_EQ(l->dataX, 0);
            EXPECT_EQ(l->dataY, 0);
            EXPECT_EQ(l->width, 16);
            EXPECT_EQ(l->height, 12);
            // The margins come back as the background found while packing, not as the clear value.
            // This shows with the selection layer, whose margin here is 0 while it clears to 1.
            EXPECT_EQ(Bytes(*l), before);
        }
    }
}

TEST_F(LayerPack, TextureRampRoundTrips) {
    c_QvlLayer_Texture t;
    // The 13500 pixels run past one ramp. The four corners all hold different values, so no
    // background is found and the whole buffer has to survive the round trip.
    t.AllocatePixels(0, 0, 150, 90);
    const std::vector<uint8_t> before = Bytes(t);
    t.Pack(true);
    EXPECT_EQ(t.packed, 1);
    t.Pack(false);
    EXPECT_EQ(t.packed, 0);
    EXPECT_EQ(Bytes(t), before);
}

TEST_F(LayerPack, MonoBackgroundComesFromCornersThatShareAnEdge) {
    struct Case {
        float tl, tr, bl, br;
        bool crops;
        float background;
    } cases[] = {
        {1, 1, 0, 0, true, 0},  // BL = BR first
        {1, 1, 0, 2, true, 1},  // then TL = TR
        {3, 1, 0, 1, true, 1},  // then TR = BR
        {3, 1, 3, 2, true, 3},  // then TL = BL
        {1, 2, 3, 4, false, 0}, // no pair along an edge: whole buffer
        {1, 2, 2, 1, false, 0}, // equal only across a diagonal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tl << c.tr << c.bl << c.br);
        auto l = MakeFilled(kQvlLayerMask, 8, 6, [&](int x, int y) {
            if (x == 0 && y == 0) return c.tl;
            if (x == 7 && y == 0) return c.tr;
            if (x == 0 && y == 5) return c.bl;
            if (x == 7 && y == 5) return c.br;
            // Apart from the corners, every pixel holds the expected background, so in the
            // cropping cases only the differing corners count as content.
            return c.background;
        });
        // Values that packing would not produce here. If they are still there afterwards, the case
        // without a background left both fields alone.
        l->background = -9.0f;
        l->blank = 1;
        l->Pack(true);
        EXPECT_EQ(l->packed, 1);
        // Without a background the layer still counts as packed; its box is just the full 8 x 6.
        if (!c.crops) {
            EXPECT_EQ(l->width, 8);
            EXPECT_EQ(l->height, 6);
            EXPECT_EQ(l->background, -9.0f);
            EXPECT_EQ(l->blank, 1);
            continue;
        }
        EXPECT_EQ(l->background, c.background);
    }
}

TEST_F(LayerPack, UniformMonoPacksToOnePixelAndUnpacksFilled) {
    auto l = MakeFilled(kQvlLayerMask, 9, 7, [](int, int) { return 0.5f; });
    l->Pack(true);
    EXPECT_EQ(l->width, 1);
    EXPECT_EQ(l->height, 1);
    EXPECT_EQ(l->background, 0.5f);
    // Blank means that nothing differs from the background, not that the pixels are 0: this layer
    // holds 0.5 everywhere.
    EXPECT_EQ(l->blank, 1);
    l->Pack(false);
    // All 63 pixels are rebuilt from the background, as the packed buffer holds only one.
    for (int i = 0; i < 63; ++i) ASSERT_EQ(Floats(*l)[i], 0.5f);
}

TEST_F(LayerPack, NanIsContentInMonoButNotInColourAlpha) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto mono = MakeFilled(kQvlLayerMask, 8, 8,
                           [&](int x, int y) { return x == 4 && y == 5 ? nan : 0.0f; });
    mono->Pack(true);
    // NaN is unequal to every number, so in a mono layer it differs from the background 0 and
    // becomes a 1 x 1 box of content at (4, 5). Skipping it would lose the pixel on unpacking.
    EXPECT_EQ(mono->dataX, 4);
    EXPECT_EQ(mono->dataY, 5);
    EXPECT_EQ(mono->blank, 0);
    auto gfx =
        MakeFilled(kQvlLayerGfx, 8, 8, [&](int x, int y) { return x == 4 && y == 5 ? nan : 0.0f; });
    gfx->Pack(true);
    // In a colour layer the alpha decides what is content, and a NaN alpha does not count, so the
    // layer packs as if it were empty.
    EXPECT_EQ(gfx->width, 1);
    EXPECT_EQ(gfx->blank, 1);
}

TEST_F(LayerPack, EmptyColourLayerStaysBlankAfterUnpacking) {
    c_QvlLayer_Gfx g;
    g.AllocatePixels(0, 0, 20, 10);
    g.Pack(true);
    EXPECT_TRUE(g.IsBlank());
    g.Pack(false);
    EXPECT_EQ(g.blank, 1);
    // Unpacking brings back the full buffer of 3200 bytes even though the layer is blank; the
    // blank flag does not stand in for the pixels.
    EXPECT_EQ(KivHandle_GetSize(g.pixels), 20u * 10u * 16u);
}

TEST_F(LayerPack, UnpackOfAnUnloadedLayerKeepsItPacked) {
    c_QvlLayer_Gfx g;
    // Only the header fields are set and there is no buffer, as for a layer whose pixels have not
    // been loaded. Keeping `packed` at 1 means the rectangle is still read correctly once they
    // are.
    g.packed = 1;
    g.bytesPerComponent = 4;
    g.fullWidth = 10;
    g.fullHeight = 10;
    g.storedWidth = 2;
    g.storedHeight = 2;
    g.backup = KivHandle_Alloc(4);
    g.Pack(false);
    EXPECT_EQ(g.packed, 1);
    // The backup is released even though there was nothing to unpack.
    EXPECT_EQ(g.backup, nullptr);
}

// A stored rect that does not fit the full size (a damaged header) must not move rows out of
// the buffer: the layer stays packed and unchanged.
TEST_F(LayerPack, UnpackRefusesAStoredRectOutsideTheFullSize) {
    auto l = MakeFilled(kQvlLayerMask, 2, 2, [](int, int) { return 0.5f; });
    l->packed = 1;
    // 9 + 2 = 11 passes the full width of 10 by one column.
    l->storedX = 9;
    l->storedY = 0;
    l->storedWidth = 2;
    l->storedHeight = 2;
    l->fullWidth = 10;
    l->fullHeight = 10;
    l->Pack(false);
    EXPECT_EQ(l->packed, 1);
    EXPECT_EQ(KivHandle_GetSize(l->pixels), 16u);
}

TEST_F(LayerPack, WaxReadPackedFromAFileIsUnpackedWhole) {
    auto wax = MakeFilled(kQvlLayerWax, 6, 4, [](int x, int) { return x == 2 ? 1.0f : 0.0f; });
    wax->packed = 1;
    // The stored rectangle already covers the full size, so unpacking has nothing to add around
    // it.
    wax->storedWidth = wax->fullWidth = 6;
    wax->storedHeight = wax->fullHeight = 4;
    wax->Pack(false);
    EXPECT_EQ(wax->packed, 0);
    EXPECT_EQ(wax->width, 6);
}

// A packed wax layer holding less than the whole layer (cleared while packed, or so stored in
// its file) still unpacks to its full size.
TEST_F(LayerPack, WaxHoldingLessThanTheWholeLayerUnpacksToItsFullSize) {
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "stored so");
        auto wax = MakeFilled(kQvlLayerWax, 6, 4, [](int x, int) { return x == 2 ? 1.0f : 0.0f; });
        wax->packed = 1;
        wax->storedWidth = wax->fullWidth = 6;
        wax->storedHeight = wax->fullHeight = 4;
        // Stays at zero for the cleared case, which is the value wax clears to; the other case
        // fills it in below.
        float want[24] = {};
        if (cleared) {
            wax->Clear();
        } else {
            // Column 2 alone, rows 1..2, over a background of 0.5.
            KivHandle_Resize(wax->pixels, 8);
            // The 8 bytes left are two floats, one for each row of the one-column box.
            KivHandle_Ptr<float>(wax->pixels)[0] = KivHandle_Ptr<float>(wax->pixels)[1] = 1.0f;
            // The data and stored rectangles are set alike, so the position and size agree with
            // the two floats in the buffer.
            wax->dataX = wax->storedX = 2;
            wax->dataY = wax->storedY = 1;
            wax->width = wax->storedWidth = 1;
            wax->height = wax->storedHeight = 2;
            wax->background = 0.5f;
            for (int i = 0; i < 24; ++i)
                want[i] = (i % 6 == 2 && i / 6 >= 1 && i / 6 <= 2) ? 1.0f : 0.5f;
        }
        wax->Pack(false);
        EXPECT_EQ(wax->packed, 0);
        ASSERT_EQ(wax->width, 6);
        ASSERT_EQ(wax->height, 4);
        ASSERT_EQ(KivHandle_GetSize(wax->pixels), 96u);
        for (int i = 0; i < 24; ++i) EXPECT_EQ(Floats(*wax)[i], want[i]) << i;
    }
}

// ---- Plain operations -------------------------------------------------------------------

TEST_F(LayerAlloc, NamesAreCutAndDefaulted) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{nullptr, "NoName"},
                 {"", "NoName"},
                 {"Sky", "Sky"},
                 {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"}};
    for (const Case& c : cases) {
        c_QvlLayer_Gfx g;
        g.SetChanged(false);
        g.SetName(c.in);
        EXPECT_STREQ(g.GetName(), c.out);
        // The header is marked even when the name stays the same: setting "NoName" on a new layer
        // counts as a change. The visibility calls tested next behave differently.
        EXPECT_EQ(g.headerChanged, 1);
    }
}

TEST_F(LayerAlloc, VisibilityMarksTheHeaderOnlyOnChange) {
    c_QvlLayer_Gfx g;
    g.SetChanged(false);
    // A new layer is already visible, so this call changes nothing and must leave the mark off.
    g.Show();
    EXPECT_EQ(g.headerChanged, 0);
    g.Hide();
    EXPECT_EQ(g.headerChanged, 1);
    EXPECT_TRUE(g.IsHidden());
    g.SetChanged(false);
    g.ToggleVisible();
    EXPECT_FALSE(g.IsHidden());
    EXPECT_EQ(g.headerChanged, 1);
    g.SetChanged(false);
    g.SetBlendMode(3);
    EXPECT_EQ(g.blendOn, 1);
    // Choosing a blend mode switches blending on but does not mark the header, unlike a name or a
    // change of visibility.
    EXPECT_EQ(g.headerChanged, 0);
}

TEST_F(LayerAlloc, BlankAnswerFollowsPackedSizeAndFormat) {
    c_QvlLayer_Gfx g;
    EXPECT_TRUE(g.IsBlank()); // no format
    g.AllocatePixels(0, 0, 4, 4);
    g.blank = 1;
    g.packed = 1; // packed with more than one pixel each way: holds something
    // The blank flag is still 1, but a packed box larger than one pixel overrides it.
    EXPECT_FALSE(g.IsBlank());
    g.packed = 0;
    g.blank = 1;
    // Once the layer is no longer packed, the flag alone gives the answer again.
    EXPECT_TRUE(g.IsBlank());
}

} // namespace
