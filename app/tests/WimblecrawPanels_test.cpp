// The panels' choices without a window: tip sizes by picture, strength, the tool buttons and
// the last colour tool, the layer positions and label, the undo and redo labels.
#include "app/WimblecrawPanels.h"

#include "app/WimblecrawToolBox.h"
#include "app/WimblecrawToolChoice.h"
#include "paint/QvlDab.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivMouseZone.h"

#include <gtest/gtest.h>

namespace {

using namespace wimblecraw;

// Each row lists the sizes for indices 0 to 5. Width and height swapped give the same sizes, and a
// picture of 0 x 0 still gets 1, so no tip vanishes. Sizes do not simply scale: the last step is
// 38 to 57 (half as much again) at 1024 x 768 but only 200 to 250 at 5000 x 4000.
TEST(WimblecrawPanels, TipSizesByPictureAndIndex) {
    struct Row {
        int32_t w, h;
        int32_t sizes[kBrushSizes];
    } rows[] = {
        {1024, 768, {3, 7, 15, 26, 38, 57}}, {768, 1024, {3, 7, 15, 26, 38, 57}},
        {100, 100, {1, 1, 2, 3, 5, 7}},      {5000, 4000, {20, 40, 80, 140, 200, 250}},
        {0, 0, {1, 1, 1, 1, 1, 1}},
    };
    for (const Row& r : rows)
        for (int32_t i = 0; i < kBrushSizes; ++i)
            EXPECT_EQ(BrushSizeFor(i, r.w, r.h), r.sizes[i]) << r.w << " x " << r.h << " #" << i;
    EXPECT_EQ(BrushSizeFor(-3, 1024, 768), 3) << "below the table: the first size";
    EXPECT_EQ(BrushSizeFor(99, 1024, 768), 57) << "above the table: the last size";
}

TEST(WimblecrawPanels, TheLayerLabelShowsTwoAboveTheThirdLayer) {
    // Shifted by one, as the loop starts at -1: want[0] is the label for no layer, want[5] the one
    // for index 4.
    const char* want[] = {"0", "0", "1", "2", "2", "2"};
    for (int32_t i = -1; i <= 4; ++i) EXPECT_STREQ(LayerLabel(i), want[i + 1]) << i;
}

// The choices live in globals that outlast a test, so both SetUp and TearDown put them back to the
// same defaults.
class PanelChoices : public qvltest::PortfolioTest {
protected:
    KivScriptedHost host;
    c_QvlPic* pic = nullptr;
    void SetUp() override {
        PortfolioTest::SetUp();
        QvlServices_ResetForTests();
        QvlDab_ResetForTests();
        KivGrund_ResetForTests();
        host.displayW = 1024, host.displayH = 768;
        KivGrund_SetHost(&host);
        pic = portfolio->NewPic("Panels", 1024, 768, 0);
        for (int i = 0; i < 3; ++i) pic->NewGfxLayer();
        (new ToolBox)->Init();
        // Forgets which size and strength were last applied. Otherwise an Apply call could take a
        // choice equal to the previous test's for one already made and leave the new tool box as
        // it is.
        ResetAppliedForTests();
        gBrushSizeIndex = 4, gStrength = 100;
        gCurrentToolId = kDefaultToolId, gLastColorToolId = 0;
    }
    void TearDown() override {
        // No member holds the tool box made in SetUp; Box() finds it through ToolBox::Get().
        cKiv_ToolBox::ResetForTests();
        ResetAppliedForTests();
        gBrushSizeIndex = 4, gStrength = 100;
        gCurrentToolId = kDefaultToolId, gLastColorToolId = 0;
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr); // the fake host dies with the fixture
        QvlServices_ResetForTests();
        PortfolioTest::TearDown();
    }
    static KivMouseZone Zone(intptr_t argument) {
        KivMouseZone z{};
        z.intArg = argument;
        return z;
    }
    ToolBox* Box() const { return ToolBox::Get(); }
};

TEST_F(PanelChoices, TheSizeFollowsTheIndexNotThePicture) {
    ApplyBrushSize();
    EXPECT_EQ(Box()->size.primary, 38);
    KivMouseZone z = Zone(5);
    SelectBrushSize(nullptr, &z);
    ApplyBrushSize();
    EXPECT_EQ(Box()->size.primary, 57);
    // Another picture: the tip stays until another size is chosen.
    portfolio->NewPic("Small", 100, 100, 0);
    // Proves that the new picture is the current one; otherwise the unchanged 57 below would show
    // nothing.
    ASSERT_EQ(c_QvlPortfolio::CurrentPic()->width, 100);
    ApplyBrushSize();
    EXPECT_EQ(Box()->size.primary, 57);
    z = Zone(0);
    SelectBrushSize(nullptr, &z);
    ApplyBrushSize();
    // Only now does the small picture count: index 0 at 100 x 100 gives 1, where 1024 x 768 would
    // give 3.
    EXPECT_EQ(Box()->size.primary, 1);
    z = Zone(77);
    SelectBrushSize(nullptr, &z);
    EXPECT_EQ(gBrushSizeIndex, kBrushSizes - 1) << "a size argument stays in the table";
}

TEST_F(PanelChoices, StrengthReachesTheLeftButtonOnly) {
    const int32_t right = Box()->strength.secondary;
    // A value other than the default 100, so that the check below sees ApplyStrength write it.
    Box()->strength.primary = 1;
    ApplyStrength();
    EXPECT_EQ(Box()->strength.primary, 100) << "first applied on start";
    KivMouseZone z = Zone(25);
    SelectStrength(nullptr, &z);
    EXPECT_EQ(gStrength, 25);
    EXPECT_EQ(Box()->strength.primary, 25);
    EXPECT_EQ(Box()->strength.secondary, right);
}

// The steps build on one another. The eraser becomes the primary tool but leaves the last colour
// tool alone, and the unknown id 1234567 changes neither.
TEST_F(PanelChoices, ToolButtonsAndTheLastColourTool) {
    struct Step {
        int32_t pressed;
        int32_t wantPrimary, wantLastColour;
    } steps[] = {
        {kToolEraser, kToolEraser, 0},
        {kToolPen, kToolPen, kToolPen},
        {kToolEraser, kToolEraser, kToolPen},
        {1234567, kToolEraser, kToolPen},
        {kToolWormPen, kToolWormPen, kToolWormPen},
    };
    for (const Step& s : steps) {
        KivMouseZone z = Zone(s.pressed);
        SelectToolButton(nullptr, &z);
        ASSERT_NE(Box()->primaryTool, nullptr);
        EXPECT_EQ(Box()->primaryTool->id, s.wantPrimary) << s.pressed;
        EXPECT_EQ(gLastColorToolId, s.wantLastColour) << s.pressed;
    }
}

TEST_F(PanelChoices, LayerPositionsFromTheBottom) {
    c_QvlLayer* top = LayerByIndex(2);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetNext(), nullptr);
    EXPECT_EQ(LayerByIndex(0), pic->GetFirstLayer());
    EXPECT_EQ(LayerByIndex(3), nullptr);
    EXPECT_EQ(LayerByIndex(-1), nullptr);
    pic->SetCurrentLayer(top);
    // With nullptr the index is that of the picture's current layer.
    EXPECT_EQ(CurrentLayerIndex(nullptr), 2);
    EXPECT_STREQ(LayerLabel(CurrentLayerIndex(nullptr)), "2");
    EXPECT_EQ(CurrentLayerIndex(LayerByIndex(1)), 1);
    // An imported picture of five layers: its top one still shows "2".
    pic->NewGfxLayer();
    // Three layers from SetUp and two more make five, so the newest, on top, has index 4.
    pic->SetCurrentLayer(pic->NewGfxLayer());
    EXPECT_EQ(CurrentLayerIndex(nullptr), 4);
    EXPECT_STREQ(LayerLabel(CurrentLayerIndex(nullptr)), "2");
}

TEST_F(PanelChoices, TheUndoLabelsCarryTheirColourBytes) {
    // Bytes 0 to 2 are a fixed prefix, 3 to 5 the colour, and 6 the arrow.
    const char* u = UndoLabel(true);
    // The literal is split because "\xA4C" would be read as one hex escape.
    EXPECT_EQ(std::string(u, 3), "\xA4\xA4"
                                 "C");
    // Cast because a plain char may be signed, and 255 would then compare as -1.
    EXPECT_EQ(uint8_t(u[3]), 255);
    EXPECT_EQ(uint8_t(u[4]), 0);
    EXPECT_EQ(u[6], '<');
    const char* r = RedoLabel(false);
    EXPECT_EQ(uint8_t(r[3]), 128);
    EXPECT_EQ(uint8_t(r[5]), 128);
    EXPECT_EQ(r[6], '>');
    r = RedoLabel(true);
    EXPECT_EQ(uint8_t(r[3]), 0);
    EXPECT_EQ(uint8_t(r[4]), 255);
}

} // namespace
