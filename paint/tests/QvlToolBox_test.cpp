// The settings and tool of each mouse button, the paint colour pair and split mode.
#include "paint/tests/QvlToolTestUtil.h"

#include "paint/QvlSelectionOpBase.h"
#include "picture/QvlSelectionOpPars.h"

namespace {
using qvltooltest::RecordingTip;
using qvltooltest::ToolBoxTest;

TEST_F(ToolBoxTest, FreshBoxPaintsTheLeftButtonWithThePrimarySettings) {
    QvlResolvedSettings s;
    box->ResolveSettings(1, &s);
    EXPECT_EQ(s.tool, tip);
    EXPECT_FLOAT_EQ(s.size, 35.0f);
    EXPECT_FLOAT_EQ(s.hardness, 0.6f);
    EXPECT_FLOAT_EQ(s.strength, 1.0f);
    EXPECT_FLOAT_EQ(s.flow, 0.25f);
    EXPECT_EQ(s.colors[kQvlColorPaint], box->paint.primary);
    EXPECT_EQ(s.colors[kQvlColorTool], nullptr);
}

TEST_F(ToolBoxTest, RightButtonToolByComplementAndSplit) {
    auto* complement = new RecordingTip(2, 1);
    box->AddTool(complement);
    struct Case {
        int32_t complementOff;
        bool addPan;
        QvlToolId want;
    } cases[] = {
        {1, false, 2}, // complement on: the primary tool's complement
        {0, false, 1}, // complement off, no tool 53: the first tool
        {0, true, 53}, // complement off: "Pan Pic In Viewer"
    };
    for (const Case& c : cases) {
        if (c.addPan) box->AddTool(new RecordingTip(53, 1));
        box->complementSplitOff = c.complementOff;
        QvlResolvedSettings s;
        box->ResolveSettings(2, &s);
        ASSERT_NE(s.tool, nullptr);
        EXPECT_EQ(s.tool->id, c.want) << c.complementOff << c.addPan;
        EXPECT_FLOAT_EQ(s.size, 35.0f); // split off: the primary settings
    }
}

TEST_F(ToolBoxTest, SizeResolvesWithinOneAndTheLargestTip) {
    for (auto [value, want] : {std::pair{0, 1.0f}, {-5, 1.0f}, {300, 300.0f}, {900, 300.0f}}) {
        box->size.primary = value;
        QvlResolvedSettings s;
        box->ResolveSettings(1, &s);
        EXPECT_FLOAT_EQ(s.size, want) << value;
    }
}

TEST_F(ToolBoxTest, RightPressSetsPaintColourSplittingOnlyPaint) {
    const float rgb[3] = {0.1f, 0.2f, 0.3f};
    box->SetPaintColorForButton(rgb, 2);
    EXPECT_EQ(box->splitMode, 1);
    EXPECT_EQ(box->paint.split, 1);
    EXPECT_EQ(box->size.split + box->softness.split + box->drawMode.split, 0);
    EXPECT_EQ(box->secondaryToolSwitch, 0);
    EXPECT_FLOAT_EQ(box->paint.secondary[2], 0.3f);
    EXPECT_FLOAT_EQ(box->paint.primary[1], 0.39f);
    EXPECT_EQ(box->GetPaintColorForButton(2), box->paint.secondary);
    // Without a window the primary colour, even in split mode.
    EXPECT_EQ(box->GetPaintColor(nullptr), box->paint.primary);
    box->SetPaintColorForButton(nullptr, 1); // nothing
    EXPECT_FLOAT_EQ(box->paint.primary[1], 0.39f);
}

TEST_F(ToolBoxTest, ToolButtonPerMouseButton) {
    box->AddTool(new RecordingTip(7, 1));
    box->ChooseTool(7, 2); // right: becomes the secondary tool and turns split on
    EXPECT_EQ(box->secondaryTool->id, 7);
    EXPECT_EQ(box->secondaryToolSwitch, 1);
    EXPECT_EQ(box->splitMode, 1);
    box->ChooseTool(7, 2); // the same right-click again turns it off
    EXPECT_EQ(box->secondaryToolSwitch, 0);
    box->ChooseTool(1, 2); // the primary tool's own id: the switch stays off
    EXPECT_EQ(box->secondaryToolSwitch, 0);
    box->ChooseTool(99, 1); // unknown id: the first tool
    EXPECT_EQ(box->primaryTool, box->ToolAt(0));
    EXPECT_EQ(box->FindTool(12345), box->ToolAt(0));
}

TEST_F(ToolBoxTest, SyncSplitStateSwitchesSplitOffWhenNothingIsSplit) {
    box->SyncSplitState(); // first sight; the complement wins over the secondary tool
    EXPECT_EQ(box->secondaryToolSwitch, 0);
    box->splitMode = 1;
    box->ClearSplitSettings();
    box->SyncSplitState(); // split switched on with nothing split: the paint splits
    EXPECT_EQ(box->paint.split, 1);
    box->paint.split = 0;
    box->SyncSplitState(); // nothing split any more: split mode goes off
    EXPECT_EQ(box->splitMode, 0);
}

TEST(ContrastingTextColor, MidGreyIsLight) {
    struct Case {
        float v;
        uint32_t want;
    } cases[] = {{0.5f, 0u}, {0.4f, 0xFFFFFFu}, {1.0f, 0u}, {0.0f, 0xFFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(GetContrastingTextColor(c.v, c.v, c.v), c.want) << c.v;
}

TEST_F(ToolBoxTest, ServicesReachTheToolBox) {
    QvlSelectionOpPars pars;
    pars.mode = 9, pars.strength = 3, pars.modeRow = 1, pars.strengthRow = 0, pars.fields[0] = 5;
    EXPECT_TRUE(QvlToolBox_InitSelectionOpBasePars(&pars));
    EXPECT_EQ(pars.mode, 0);
    EXPECT_EQ(pars.strength, 100);
    EXPECT_EQ(pars.modeRow, 0);
    EXPECT_EQ(pars.strengthRow, 1);
    EXPECT_EQ(pars.fields[0], 5);
    box->tipTableEven = KivHandle_AllocZeroed(16);
    box->tipTableEvenWidth = 4;
    QvlToolBox_FreeTipTables();
    EXPECT_EQ(box->tipTableEven, nullptr);
    EXPECT_EQ(box->tipTableEvenWidth, 0);
    EXPECT_EQ(QvlToolBox_IsInputPending(), 0);
    Press(3, 3);
    EXPECT_EQ(QvlToolBox_IsInputPending(), 1);
}

} // namespace
