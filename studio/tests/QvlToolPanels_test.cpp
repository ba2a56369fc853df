// The Tool Settings panel on a desktop without GL: which rows each tool gets, the right
// button's tool, right-clicks that split and join a setting, clicks that reach the control
// under a split zone, typed sizes; and the paint colour dialog's commits.
#include "studio/QvlPaintColorDialog.h"
#include "studio/QvlToolPanels.h"

#include "studio/tests/QvlPanelTest.h"
#include "ui/KivMouseSurface.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Tests here change the toolbox directly or send mouse reports and typed text to a real panel
// window, run frames so the panel draws again, then look up zones by id to see what it now offers.
// Open() has to run before Zone(), ClickZone() or Type(), because window_ is null until then. The
// tests that only check toolbox logic or the colour commits skip it.
class ToolSettingsTest : public qvlpaneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The toolbox is the base fixture's, and box_ only borrows it. The colour commits further
        // down get no window or toolbox as an argument and still change this one.
        box_ = tools_;
        box_->Init(); // the catalogue
        // These fields are global, so values typed in one test would otherwise carry over into the
        // next.
        gQvlPaintColorFields = {};
    }
    cKiv_Window_Panel* Open() {
        window_ = Panel(QvlDrawToolSettingsPanel);
        window_->SetRect(0, 0, 0.3f, 0.62f);
        Frames(3);
        return window_;
    }
    const KivMouseZone* Zone(int32_t id) { return window_->GetMouseSurface()->FindZone(id); }
    bool Has(int32_t id) { return Zone(id) != nullptr; }
    // How many rows a zone spans.
    int32_t Rows(int32_t id) {
        // A zone of n rows is n row heights plus n - 1 gaps high, so adding one gap and dividing
        // by row plus gap gives n. With rows of 0.02 and gaps of 0.005, a height of 0.095 gives
        // 0.1 / 0.025 = 4. Rounding absorbs float error, and a missing zone counts as 0 rows.
        const KivMouseZone* z = Zone(id);
        const float r = gadget_->GetRowHeight(), g = gadget_->GetGap();
        return z ? int32_t(std::lround((z->h + g) / (r + g))) : 0;
    }
    // Only the toolbox changes here; an open panel needs a frame before its zones match the new
    // tool.
    void Use(QvlToolId id) { box_->primaryTool = box_->FindTool(id); }
    // A press and release on a zone at a fraction of its width (0 its left edge).
    void ClickZone(int32_t id, float across = 0.5f, int32_t button = 1) {
        const KivMouseZone* z = Zone(id);
        ASSERT_NE(z, nullptr) << id;
        // A zone's x is its centre, so half the width is taken off first: for a zone 0.2 wide
        // centred on 0, a fraction of 0.02 gives -0.096. The point is worked out once, so the
        // release lands where the press did even if the frame between them moves the zone.
        float x = z->x - z->w / 2 + across * z->w, y = z->y;
        window_->GetMouseSurface()->LocalToPlane(&x, &y);
        KivStructMouseReport down = At(kKivMouseDown, x, y, t_ += 1);
        KivStructMouseReport up = At(kKivMouseUp, x, y, t_ += 0.05);
        if (button == 2) {
            down.button = up.button = 2;
            down.mods = up.mods = kKivModButtonRight;
        }
        Send(down);
        Frames(1);
        Send(up);
        Frames(1);
    }
    void Type(int32_t id, const char* text) {
        window_->FocusField(id);
        // Selecting the old text first makes the insertion replace it instead of adding to it.
        window_->SelectFieldText();
        window_->InsertFieldText(text);
        window_->CommitField(id, kKivCommitTyped);
    }

    cKiv_ToolBox* box_ = nullptr;
    cKiv_Window_Panel* window_ = nullptr;
    double t_ = 1;
};

TEST_F(ToolSettingsTest, TheRightButtonsToolAndTheSecondButtonLine) {
    // Only the complement flag for the current split state counts: the third case sets
    // complementSplitOff while split and still gets the Pen. The text has to be checked as well as
    // the tool, since the first two cases both give the Pen and differ only in their text.
    struct Case {
        int32_t split, complementOn, complementOff, secondarySwitch;
        const char* tool;
        const char* text;
    } cases[] = {
        {0, 1, 0, 0, "Pen", "Pan Pic In Viewer"}, // the right button uses the left's settings
        {0, 0, 1, 0, "Pen", "Eraser"},
        {1, 0, 1, 0, "Pen", "Same as primary"},
        {1, 1, 0, 0, "Eraser", "Eraser"},
        {1, 0, 0, 1, "2-Color Pen", "Same as primary"},
        {1, 1, 0, 1, "Eraser", "Eraser"}, // the complement wins
    };
    Use(1);
    for (const Case& c : cases) {
        box_->splitMode = c.split;
        box_->complementSplitOn = c.complementOn;
        box_->complementSplitOff = c.complementOff;
        box_->secondaryToolSwitch = uint8_t(c.secondarySwitch);
        EXPECT_STREQ(QvlSecondButtonTool(*box_)->GetName(), c.tool) << c.text;
        EXPECT_STREQ(QvlSecondButtonText(*box_), c.text) << c.tool;
    }
}

TEST_F(ToolSettingsTest, RowsFollowWhatTheToolUses) {
    // The extra colour boxes take their rows from the paint box, so paintRows plus the highlight,
    // inner and outer boxes comes to 4 in every case: 4 + 0 for the Pen, 2 + 2 for the 3-Color
    // Rectangle.
    struct Case {
        QvlToolId tool;
        int32_t paintRows;
        bool highlight, inner, outer, flow, tolerance, size, selection, drawMode;
    } cases[] = {
        {1, 4, false, false, false, false, false, true, false, true},  // Pen
        {8, 3, true, false, false, false, false, true, false, true},   // Sprinkled Pen
        {3, 3, false, false, true, false, false, true, false, true},   // 2-Color Pen
        {37, 2, false, true, true, false, false, false, false, false}, // 3-Color Rectangle
        {16, 4, false, false, false, true, false, true, false, false}, // Airbrush
        {48, 4, false, false, false, false, true, false, true, false}, // Magic Wand (Click)
        {9, 4, false, false, false, false, false, false, false, true}, // Pixel Pen
    };
    Open();
    for (const Case& c : cases) {
        Use(c.tool);
        Frames(2);
        SCOPED_TRACE(box_->primaryTool->GetName());
        EXPECT_EQ(Rows(811), c.paintRows);
        EXPECT_EQ(Rows(809), c.paintRows);
        EXPECT_EQ(Has(800), c.highlight);
        EXPECT_EQ(Has(806), c.inner);
        EXPECT_EQ(Has(803), c.outer);
        EXPECT_EQ(Has(750), c.flow);
        EXPECT_EQ(Has(780), c.tolerance);
        EXPECT_EQ(Has(500), c.size);
        EXPECT_EQ(Has(727), c.selection);
        EXPECT_EQ(Has(737), c.drawMode);
        EXPECT_FALSE(Has(810)) << "split off: one shared box";
        EXPECT_TRUE(Has(33));
        EXPECT_EQ(Rows(35), 2);
    }
    // Neither tool paints: the box takes the middle half of the row.
    Use(2);
    Frames(2);
    const KivMouseZone* paint = Zone(809);
    const KivMouseZone* row = Zone(811);
    ASSERT_TRUE(paint && row);
    EXPECT_NEAR(paint->w, row->w / 2, 0.01f);
    // x is the centre of a zone, so equal x values mean the half-width box sits in the middle of
    // its row.
    EXPECT_NEAR(paint->x, row->x, 0.01f);
}

TEST_F(ToolSettingsTest, RightClicksSplitAndJoinOneSetting) {
    Use(1);
    Open();
    ASSERT_EQ(box_->splitMode, 0);
    // Size and paint carry a split flag while split mode is off, where it has no effect. The first
    // right-click therefore has to clear them as it turns the mode on, or they would split along
    // with Strength.
    ASSERT_TRUE(box_->size.split && box_->paint.split); // the defaults
    ClickZone(702, 0.5f, 2);
    EXPECT_EQ(box_->splitMode, 1);
    EXPECT_EQ(box_->strength.split, 1);
    EXPECT_EQ(box_->size.split, 0);
    EXPECT_EQ(box_->softness.split, 0);
    EXPECT_EQ(box_->paint.split, 0);
    EXPECT_EQ(box_->secondaryToolSwitch, 0);
    EXPECT_EQ(box_->complementSplitOn, box_->complementSplitOff);
    EXPECT_EQ(box_->strength.primary, 100) << "the slider under it was not touched";
    Frames(1);
    EXPECT_TRUE(Has(700));
    EXPECT_TRUE(Has(701));
    EXPECT_FALSE(Has(501)) << "Size stays shared";
    // The second right-click joins it; split mode stays on.
    ClickZone(702, 0.5f, 2);
    EXPECT_EQ(box_->strength.split, 0);
    EXPECT_EQ(box_->splitMode, 1);
    Frames(1);
    EXPECT_FALSE(Has(701));
}

TEST_F(ToolSettingsTest, ASplitWithTheSecondaryToolOnTurnsTheComplementOff) {
    Use(1);
    box_->complementSplitOff = 1;
    // The setting to split is named by the address of its flag, so the reference lets the test
    // pass the very byte that the call clears and sets again.
    uint8_t& tool = box_->secondaryToolSwitch;
    tool = 1; // cleared with every split, then this byte is set
    QvlSplitOrJoinSetting(box_, &tool);
    EXPECT_EQ(box_->splitMode, 1);
    EXPECT_EQ(tool, 1);
    EXPECT_EQ(box_->complementSplitOn, 0);
    // A null flag names no setting, and with split mode already on the call leaves the secondary
    // tool switch as it was.
    QvlSplitOrJoinSetting(box_, nullptr);
    EXPECT_EQ(tool, 1);
}

TEST_F(ToolSettingsTest, ALeftClickOnASplitZoneReachesTheSliderUnderIt) {
    Use(1);
    Open();
    // A press at 2% of the width should pull the slider from 100 to almost nothing, while the two
    // checks after it show that a left click splits nothing.
    ClickZone(702, 0.02f);
    EXPECT_LE(box_->strength.primary, 3) << "near the slider's lowest end, from 100";
    EXPECT_EQ(box_->strength.split, 0);
    EXPECT_EQ(box_->splitMode, 0);
    // The draw-mode buttons under their zone: "/" is Line.
    const KivMouseZone* row = Zone(737);
    ASSERT_NE(row, nullptr);
    ClickZone(737, 0.75f);
    EXPECT_EQ(box_->drawMode.primary, 1);
    ClickZone(737, 0.25f);
    EXPECT_EQ(box_->drawMode.primary, 0);
}

TEST_F(ToolSettingsTest, TypedSizesAndPercentages) {
    Use(1);
    Open();
    // Sizes are held to 1 to 300 and percentages to 0 to 100, so a typed 0 becomes 1 in a size
    // field but stays 0 in a percentage field.
    struct Case {
        int32_t field;
        const char* typed;
        int32_t want;
    } cases[] = {
        {500, "0", 1}, {500, "9999", 300}, {501, "-5", 1}, {501, "120", 120},
        {700, "0", 0}, {700, "150", 100},  {750, "0", 0},  {780, "0", 0},
    };
    for (const Case& c : cases) {
        Type(c.field, c.typed);
        KivWindowField* f = window_->FindField(c.field);
        ASSERT_TRUE(f->id && f->value) << c.field;
        EXPECT_EQ(*static_cast<int32_t*>(f->value), c.want) << c.field << " " << c.typed;
    }
    EXPECT_EQ(box_->size.primary, 300);
    // The upper limit follows maxTipSize, so the same 9999 that gave 300 now gives 50.
    box_->maxTipSize = 50;
    Type(500, "9999");
    EXPECT_EQ(box_->size.primary, 50);
    EXPECT_EQ(QvlClampToolSizes(window_, 600, kKivCommitTyped), -1);
}

TEST_F(ToolSettingsTest, PaintColourFromTheClickingButton) {
    Use(8);
    Open();
    // The values are copied because the click could overwrite the array they are compared with.
    const float before[3] = {box_->highlight.primary[0], box_->highlight.primary[1],
                             box_->highlight.primary[2]};
    ClickZone(800);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(box_->highlight.primary[c], before[c]) << "no picture";
    // The order matters: the first click must find no picture and change nothing, and the same
    // click with a picture copies the primary paint colour into the highlight.
    portfolio_->NewPic("Paint", 8, 8, 0);
    ClickZone(800);
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(box_->highlight.primary[c], box_->paint.primary[c]);
}

TEST_F(ToolSettingsTest, PaintColourDialogCommits) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t field;
        double typed;
        float stored; // red of the primary paint colour
        int32_t result;
    } cases[] = {
        {kQvlPaintColorRed, 0.5, 0.5f, 0},        {kQvlPaintColorRed, 4.0, 4.0f, 0},
        {kQvlPaintColorRed, kInf, 4.0f, 1},       {kQvlPaintColorRed, kNaN, 4.0f, 1},
        {kQvlPaintColorRed, -kInf, 4.0f, 1},      {kQvlPaintColorRed, 1e39, FLT_MAX, 1},
        {kQvlPaintColorRed, -1e300, -FLT_MAX, 1},
    };
    QvlPaintColorFields& f = gQvlPaintColorFields;
    // The cases build on each other: infinity and NaN are refused and leave the 4.0 stored by the
    // second case. 1e39 is finite as a double but beyond the float range, so it is held to FLT_MAX
    // instead. A result of 1 means the typed value was not taken as it stood.
    for (const Case& c : cases) {
        f.red = c.typed;
        EXPECT_EQ(QvlCommitPaintColorField(nullptr, c.field, 0), c.result) << c.typed;
        EXPECT_EQ(box_->paint.primary[0], c.stored) << c.typed;
        EXPECT_TRUE(std::isfinite(f.red)) << c.typed;
        EXPECT_EQ(float(f.red), c.stored) << "the field shows what is stored";
    }
    // Green and blue of the right button's colour while it is split.
    box_->splitMode = 1;
    f.green = 2.5;
    f.blue = 0.25;
    EXPECT_EQ(QvlCommitSecondaryPaintColorField(nullptr, kQvlPaintColorGreen, 1), 0);
    EXPECT_EQ(QvlCommitSecondaryPaintColorField(nullptr, kQvlPaintColorBlue, 1), 0);
    EXPECT_EQ(box_->paint.secondary[1], 2.5f);
    EXPECT_EQ(box_->paint.secondary[2], 0.25f);
    // The loop above committed only red, so the primary green still has its starting value, which
    // shows that the secondary commits left it alone.
    EXPECT_EQ(box_->paint.primary[1], 0.39f);

    struct Range {
        int32_t field;
        double max, min, wantMax, wantMin;
        int32_t result;
    } ranges[] = {
        {kQvlPaintColorSliderMax, 0, 0, 0.1, 0, 1},
        {kQvlPaintColorSliderMax, 4, 0, 4, 0, 0},
        {kQvlPaintColorSliderMin, 1, 2, 1, 0.9, 1},
        {kQvlPaintColorSliderMin, 1, -1, 1, -1, 0},
    };
    // The end being edited gives way and stays 0.1 from the other: a maximum of 0 over a minimum
    // of 0 becomes 0.1, and a minimum of 2 under a maximum of 1 becomes 0.9. Both ends are set
    // afresh for each case, so these do not depend on their order.
    for (const Range& r : ranges) {
        f.sliderMax = r.max, f.sliderMin = r.min;
        EXPECT_EQ(QvlCommitPaintColorField(nullptr, r.field, 0), r.result) << r.field;
        EXPECT_NEAR(f.sliderMax, r.wantMax, 1e-12) << r.field;
        EXPECT_NEAR(f.sliderMin, r.wantMin, 1e-12) << r.field;
    }
}

} // namespace
