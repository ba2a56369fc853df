/*
 * Exercises a picture as the owner of its layers, and also its size, view, name, blank flag and
 * palettes. The stack is a doubly linked chain that starts at bottomLayer and is followed upward
 * through above; the selection layer hangs beside it but draws its id from the same counter. One
 * layer is current and stays unpacked, and making another one current packs the layer left behind,
 * which several tests rely on. The fixture supplies an empty picture of 16 by 12.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace qvltest;

namespace {

struct PicTest : PicFixture {
    // A colour layer with one opaque pixel at (x, y), so that packing shows.
    c_QvlLayer* AddGfx(const char* name, int32_t position, int32_t x = 0, int32_t y = 0) {
        // The layer is complete before it goes in, and from InsertLayer on it belongs to the
        // picture, so the tests do not delete it. A returned pointer dies with the layer, for
        // example when a later insert replaces it.
        auto* l = new c_QvlLayer_Gfx;
        l->AllocatePixels(0, 0, pic->width, pic->height);
        KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[y * pic->width + x] = {1, 1, 1, 1};
        l->SetName(name);
        pic->InsertLayer(l, position);
        return l;
    }
    std::string Names() const {
        std::string s;
        // Walks from the bottom up, so the first letter of the result is the lowest layer.
        for (const c_QvlLayer* l = pic->bottomLayer; l; l = l->above) s += l->GetName();
        return s;
    }
};

TEST_F(PicTest, ANewPictureHasTheDefaults) {
    EXPECT_STREQ(pic->GetName(), "NoName");
    EXPECT_EQ(pic->paperOn, 1);
    EXPECT_EQ(pic->paperR, 1.0f);
    EXPECT_EQ(pic->viewMode, kQvlViewActualSize);
    EXPECT_EQ(pic->magnifyFactor, 4);
    EXPECT_EQ(pic->dirty, 1);
    EXPECT_EQ(pic->allBlank, 1);
    float cx = 0, cy = 0;
    pic->GetCloneSource(&cx, &cy);
    EXPECT_TRUE(std::isnan(cx)); // unset: callers may test either coordinate
    EXPECT_TRUE(std::isnan(cy));
    int32_t x, y;
    // The view starts at the middle of the canvas: 16 / 2 = 8 and 12 / 2 = 6.
    pic->GetViewPos(&x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 6);
    ASSERT_NE(pic->thumbTextures, nullptr);
    EXPECT_EQ(KivHandle_GetSize(pic->thumbTextures), 30u * 4);
}

TEST_F(PicTest, InsertingIntoAnEmptyPictureMakesBottomTopAndCurrent) {
    c_QvlLayer* a = AddGfx("a", kQvlInsertAbove);
    EXPECT_EQ(pic->GetFirstLayer(), a);
    EXPECT_EQ(pic->GetTopLayer(), a);
    EXPECT_EQ(pic->GetCurrentLayer(), a);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(a->packed, 0);
}

TEST_F(PicTest, ANewColourLayerLandsAboveAndBecomesCurrentWithTheOldPacked) {
    c_QvlLayer* a = AddGfx("a", kQvlInsertTop, 3, 4);
    c_QvlLayer* b = pic->NewGfxLayer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->above, b);
    EXPECT_EQ(pic->GetTopLayer(), b);
    EXPECT_EQ(pic->GetCurrentLayer(), b);
    EXPECT_EQ(b->id, 2u);
    EXPECT_EQ(a->packed, 1);
    EXPECT_EQ(a->width, 1); // packed to its one pixel
    EXPECT_EQ(a->dataX, 3);
    EXPECT_EQ(b->packed, 0);
    EXPECT_EQ(b->width, 16);
}

TEST_F(PicTest, PositionZeroReplacesTheCurrentLayerInPlace) {
    AddGfx("a", kQvlInsertTop);
    c_QvlLayer* b = AddGfx("b", kQvlInsertTop);
    AddGfx("c", kQvlInsertTop);
    // With b current, the insert has to relink both neighbours: "abc" becomes "arc". The new layer
    // does not inherit id 2, so looking that up finds nothing afterwards.
    pic->SetCurrentLayer(b);
    c_QvlLayer* r = AddGfx("r", kQvlInsertReplace);
    EXPECT_EQ(Names(), "arc");
    EXPECT_EQ(pic->CountLayers(), 3);
    EXPECT_EQ(pic->GetCurrentLayer(), r);
    EXPECT_EQ(r->above->below, r);
    EXPECT_EQ(r->below->above, r);
    EXPECT_EQ(pic->FindLayer(2), nullptr);
    // The replaced layer may also be an end of the stack.
    pic->SetCurrentLayer(pic->GetTopLayer());
    c_QvlLayer* t = AddGfx("t", kQvlInsertReplace);
    EXPECT_EQ(Names(), "art");
    EXPECT_EQ(pic->GetTopLayer(), t);
    EXPECT_EQ(t->above, nullptr);
}

TEST_F(PicTest, NewLayersOfEachKindGoWhereTheirKindBelongs) {
    AddGfx("g", kQvlInsertTop);
    c_QvlLayer* wax = pic->NewWaxLayer();
    c_QvlLayer* tex = pic->NewTextureLayer();
    // Going back to the colour layer puts wax above the current layer, so "just above the current
    // one" differs from "on top". The stack ends as texture, colour, filter, wax.
    pic->SetCurrentLayer(pic->FindLayer(1));
    c_QvlLayer* filter = pic->NewFilterLayer();
    ASSERT_TRUE(wax && tex && filter);
    EXPECT_EQ(pic->GetFirstLayer(), tex);
    EXPECT_EQ(pic->GetTopLayer(), wax);
    EXPECT_EQ(filter->below, pic->FindLayer(1));
    EXPECT_EQ(pic->GetCurrentLayer(), filter);
    EXPECT_EQ(pic->CountLayers(), 4);
    EXPECT_EQ(pic->CountLayersOfKind(kQvlLayerWax), 1);
    EXPECT_EQ(pic->CountLayersOfKind(kQvlLayerGfx), 1);
    EXPECT_EQ(filter->width, 16); // the rectangle only
    EXPECT_EQ(filter->pixels, nullptr);
}

TEST_F(PicTest, AllLayersVisible) {
    // An empty stack answers -1, which is neither yes nor no, so a caller must not treat the
    // result as a plain truth value.
    EXPECT_EQ(pic->AllLayersVisible(1), -1);
    AddGfx("a", kQvlInsertTop);
    c_QvlLayer* b = AddGfx("b", kQvlInsertTop);
    EXPECT_EQ(pic->AllLayersVisible(0), 1); // paper on
    // With argument 0 the paper decides too: switching it off turns the answer to 0 though both
    // layers are still visible. A nonzero low byte leaves the paper out of account.
    pic->paperOn = 0;
    EXPECT_EQ(pic->AllLayersVisible(0), 0);
    EXPECT_EQ(pic->AllLayersVisible(0x100), 0); // only the low byte counts
    EXPECT_EQ(pic->AllLayersVisible(1), 1);
    pic->FindLayer(1)->Hide();
    EXPECT_EQ(pic->AllLayersVisible(1), 0);
    (void)b;
}

TEST_F(PicTest, TheMaskLayerIsTheVisibleSelectionElseWaxAboveTheCurrentLayer) {
    c_QvlLayer* below = pic->NewWaxLayer();
    c_QvlLayer* g = AddGfx("g", kQvlInsertTop);
    EXPECT_EQ(pic->GetCurrentLayer(), g);
    EXPECT_EQ(pic->GetMaskLayer(), nullptr); // wax below the current layer is not found
    c_QvlLayer* hiddenWax = pic->NewWaxLayer();
    c_QvlLayer* above = pic->NewWaxLayer();
    pic->SetCurrentLayer(g);
    // The search goes upward from g and skips hidden wax, so it passes this layer and finds the
    // one above it. The hidden selection is passed over in the same way until it is shown again.
    hiddenWax->Hide();
    cQvl_Layer_Selection* sel = pic->GetOrCreateSelectionLayer();
    ASSERT_NE(sel, nullptr);
    sel->Hide();
    EXPECT_EQ(pic->GetMaskLayer(), above);
    // The mask comes back unpacked although g, and not this layer, is current.
    EXPECT_EQ(above->packed, 0);
    sel->Show();
    EXPECT_EQ(pic->GetMaskLayer(), sel);
    (void)below;
}

TEST_F(PicTest, TheSelectionLayerStartsUnselectedOutsideTheStack) {
    AddGfx("a", kQvlInsertTop);
    pic->dirty = 0;
    cQvl_Layer_Selection* sel = pic->GetOrCreateSelectionLayer();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(pic->GetOrCreateSelectionLayer(), sel);
    EXPECT_EQ(sel->id, 2u);
    EXPECT_EQ(sel->pic, pic.get());
    EXPECT_EQ(pic->dirty, 1);
    EXPECT_EQ(pic->CountLayers(), 1);
    const float* p = Floats(*sel);
    for (int i = 0; i < 16 * 12; ++i) ASSERT_EQ(p[i], 1.0f);
}

TEST_F(PicTest, SetSizeRescalesTheViewAndFitsTheThumbnail) {
    // The box is 32 high and 64 wide for a picture wider than tall, else 32 wide. The picture is
    // fitted inside with its proportions kept: 200 by 50 scales by 64 / 200 to 64 by 16, and 50 by
    // 100 by 32 / 100 to 16 by 32.
    struct Case {
        int32_t w, h, boxW, thumbW, thumbH;
    } cases[] = {
        {100, 50, 64, 64, 32}, {200, 50, 64, 64, 16}, {50, 100, 32, 16, 32}, {40, 40, 32, 32, 32}};
    for (const Case& c : cases) {
        c_QvlPic p(c.w, c.h);
        EXPECT_EQ(p.thumbBoxWidth, c.boxW) << c.w << "x" << c.h;
        EXPECT_EQ(p.thumbBoxHeight, 32);
        EXPECT_EQ(p.thumbWidth, c.thumbW) << c.w << "x" << c.h;
        EXPECT_EQ(p.thumbHeight, c.thumbH) << c.w << "x" << c.h;
    }
    pic->SetViewPos(4, 9);
    // Made only so that SetSize has a work map to drop. The view follows the new sides: 4 * 32 /
    // 16 = 8 and 9 * 4 / 12 = 3.
    pic->GetWorkMap();
    EXPECT_TRUE(pic->SetSize(32, 4));
    EXPECT_EQ(pic->viewX, 8);
    EXPECT_EQ(pic->viewY, 3);
    EXPECT_EQ(pic->workMap, nullptr);
}

TEST_F(PicTest, ASizeOfZeroIsRefused) {
    EXPECT_FALSE(pic->SetSize(0, 5));
    EXPECT_FALSE(pic->SetSize(5, -1));
    EXPECT_FALSE(pic->SetSize(kQvlPicMaxSide + 1, 5));
    EXPECT_EQ(pic->width, 16);
    EXPECT_EQ(pic->height, 12);
    // The constructor has no result to refuse with, so it raises bad sides to 1.
    c_QvlPic tiny(0, 0);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
}

TEST_F(PicTest, SetNameStopsAtTheExtensionAndTwentyCharacters) {
    pic->SetName("Holiday.png");
    EXPECT_STREQ(pic->GetName(), "Holiday");
    pic->SetName("abcdefghijklmnopqrstuvwxyz");
    EXPECT_STREQ(pic->GetName(), "abcdefghijklmnopqrst");
}

TEST_F(PicTest, UpdateBlankFlagFollowsTheLayers) {
    EXPECT_TRUE(pic->UpdateBlankFlag()); // an empty stack keeps the stored value
    pic->NewGfxLayer();
    // Cleared to show that dirty is set only when the blank flag changes: it stays 0 while the
    // flag remains 1, and becomes 1 when the painted layer turns the flag to 0.
    pic->dirty = 0;
    EXPECT_TRUE(pic->UpdateBlankFlag());
    EXPECT_EQ(pic->dirty, 0);
    AddGfx("painted", kQvlInsertTop);
    pic->SetCurrentLayer(pic->GetFirstLayer()); // packs the painted one: it has content
    EXPECT_FALSE(pic->UpdateBlankFlag());
    EXPECT_EQ(pic->allBlank, 0);
    EXPECT_EQ(pic->dirty, 1);
}

TEST_F(PicTest, PaletteGroupsAreMadeWithTheDefaultColours) {
    int32_t created = 0;
    pic->dirty = 0;
    float* g2 = pic->GetPaletteEntry(kQvlBoxPalette, 2, &created);
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(pic->dirty, 1);
    // Asking for group 2 makes groups 0 to 2 as well. A group is 4 colours of 3 floats, 48 bytes,
    // so g2[9] starts its last colour.
    EXPECT_EQ(KivHandle_GetSize(pic->boxPalette), 3u * 48);
    const float yellow[3] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g2[9 + i], yellow[i]);
    g2[0] = 0.25f;
    float* again = pic->GetPaletteEntry(kQvlBoxPalette, 2, &created);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(again[0], 0.25f);
    float* stacks = pic->GetPaletteEntry(kQvlColorStacks, 0, &created);
    ASSERT_NE(stacks, nullptr);
    // One group here is 20 colours of 3 floats, 240 bytes. Components may lie outside 0 to 1, as
    // the next two values show.
    EXPECT_EQ(KivHandle_GetSize(pic->colorStacks), 240u);
    EXPECT_EQ(stacks[1 * 3 + 0], 2.5f);   // colour 1
    EXPECT_EQ(stacks[19 * 3 + 1], -0.2f); // colour 19
    EXPECT_EQ(pic->GetPaletteEntry(3, 0, &created), nullptr);
    EXPECT_EQ(pic->GetPaletteEntry(kQvlBoxPalette, -1, &created), nullptr);

    c_QvlPic copy(4, 4);
    copy.CopyPalettes(pic.get());
    ASSERT_NE(copy.boxPalette, nullptr);
    EXPECT_NE(copy.boxPalette, pic->boxPalette);
    // Float 24 is the first of group 2, 2 * 12 + 0, which was changed above: the copy takes the
    // current values, not the defaults, into a block of its own.
    EXPECT_EQ(KivHandle_Ptr<float>(copy.boxPalette)[24], 0.25f);
    // A null source leaves the palettes already held in place.
    copy.CopyPalettes(nullptr);
    EXPECT_NE(copy.boxPalette, nullptr);
    copy.FreePalettes();
    EXPECT_EQ(copy.boxPalette, nullptr);
    EXPECT_EQ(copy.colorStacks, nullptr);
}

TEST_F(PicTest, DestroyingThePictureFreesEverything) {
    // Counted while the fixture's own picture is alive, so only the handles of the inner picture
    // have to be gone at the end. The calls below make it allocate its optional parts, since one
    // never created could not show a leak.
    const uint32_t before = KivHandle_CountLive();
    {
        c_QvlPic p(8, 8);
        p.NewGfxLayer();
        p.NewWaxLayer();
        p.GetOrCreateSelectionLayer();
        p.GetWorkMap();
        int32_t created;
        p.GetPaletteEntry(kQvlColorStacks, 1, &created);
        std::string path;
        p.BuildFolderPath(&path);
    }
    EXPECT_EQ(KivHandle_CountLive(), before);
}

} // namespace
