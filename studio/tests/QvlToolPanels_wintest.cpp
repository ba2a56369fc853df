// The Tool Settings and Tools panels and the paint colour dialog in the studio's own layout
// in a real window under Xvfb: Tool Settings for Pen, Rectangle and Magic Wand, shared and
// split, side by side (studio_tool_settings.png), the Tools panel with the dialog over it
// (studio_tools_and_color.png); right-clicks and slider drags through the window's zones.
#include "studio/tests/QvlStudioScene.h"

#include "paint/QvlToolBox.h"
#include "studio/QvlPaintColorDialog.h"
#include "studio/QvlToolPanels.h"
#include "ui/KivDialog.h"

#include <cstring>

namespace {

using namespace qvlstudiotest;

constexpr int32_t kSettingsSlot = 3, kToolsSlot = 12;

class ToolPanelsWindow : public StudioScene {
protected:
    cKiv_ToolBox* box = nullptr;

    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        StudioScene::TearDown();
    }
    void OpenWithTools() {
        Open(3);
        if (!IsOpen()) return;
        box = new cKiv_ToolBox;
        box->Init();
        QvlToolBox_RegisterServices();
        Frame(3);
    }
    // The window's pixels out of a frame (A, R, G, B).
    std::vector<uint8_t> Crop(const std::vector<uint8_t>& argb, cKiv_Window* w, int32_t* cw,
                              int32_t* ch) {
        float x = 0, y = 0, ww = 0, wh = 0;
        w->GetRect(&x, &y, &ww, &wh);
        const int32_t left = std::max(0, int32_t((x - ww / 2 + KivGL_ViewPlane.width / 2) * kH));
        const int32_t top = std::max(0, int32_t((0.5f - (y + wh / 2)) * kH));
        *cw = std::min(int32_t(ww * kH), kW - left);
        *ch = std::min(int32_t(wh * kH), kH - top);
        std::vector<uint8_t> out(size_t(*cw) * *ch * 4);
        for (int32_t r = 0; r < *ch; ++r)
            std::memcpy(&out[size_t(r) * *cw * 4], &argb[(size_t(top + r) * kW + left) * 4],
                        size_t(*cw) * 4);
        return out;
    }
    // Press at the zone's point `across` its width, drag to `to`, release.
    void Drag(cKiv_Window* w, int32_t id, float across, float to, int32_t button = 1) {
        KivMouseZone* z = w->GetMouseSurface()->FindZone(id);
        ASSERT_NE(z, nullptr) << id;
        float x0 = z->x - z->w / 2 + across * z->w, x1 = z->x - z->w / 2 + to * z->w;
        float y = z->y, yy = z->y;
        w->GetMouseSurface()->LocalToPlane(&x0, &y);
        w->GetMouseSurface()->LocalToPlane(&x1, &yy);
        Send(kKivMouseDown, x0, y, button);
        held = true;
        Frame();
        Send(kKivMouseMove, x1, y, button);
        Frame();
        Send(kKivMouseUp, x1, y, button);
        held = false;
        Frame();
    }
};

TEST_F(ToolPanelsWindow, ToolSettingsForThreeToolsSharedAndSplit) {
    OpenWithTools();
    ASSERT_TRUE(IsOpen());
    struct State {
        QvlToolId tool;
        int32_t split, complement, secondary;
        QvlToolId secondaryTool;
    } states[] = {
        {1, 0, 1, 0, 3},  {1, 1, 1, 0, 3},   // Pen; split: the Eraser on the right
        {33, 0, 1, 0, 3}, {33, 1, 0, 1, 38}, // Rectangle; split: Soft Ellipse on the right
        {48, 0, 0, 0, 3}, {48, 1, 0, 0, 3},  // Magic Wand; split: the same tool on the right
    };
    std::vector<std::vector<uint8_t>> crops;
    int32_t cw = 0, ch = 0;
    for (const State& s : states) {
        box->primaryTool = box->FindTool(s.tool);
        box->secondaryTool = box->FindTool(s.secondaryTool);
        box->splitMode = s.split;
        box->complementSplitOn = box->complementSplitOff = s.complement;
        box->secondaryToolSwitch = uint8_t(s.secondary);
        box->strength.split = uint8_t(s.split); // one more split setting in the split shots
        box->tolerance.split = uint8_t(s.split);
        Frame(3);
        cKiv_Window* w = studio->GetWindow(kSettingsSlot);
        ASSERT_NE(w, nullptr);
        crops.push_back(Crop(Shot("tool_settings_frame"), w, &cw, &ch));
        EXPECT_EQ(w->GetMouseSurface()->FindZone(34) != nullptr, s.split && s.secondary) << s.tool;
        box->ClearSplitSettings();
        box->size.split = box->softness.split = box->drawMode.split = box->paint.split = 1;
    }
    // Side by side, each crop of the same window size.
    const int32_t n = int32_t(crops.size());
    std::vector<uint8_t> strip(size_t(cw) * n * ch * 4);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t r = 0; r < ch; ++r)
            std::memcpy(&strip[(size_t(r) * cw * n + size_t(i) * cw) * 4],
                        &crops[size_t(i)][size_t(r) * cw * 4], size_t(cw) * 4);
    KivUiShot_ExpectGolden(strip, cw * n, ch, ShotPath("tool_settings"),
                           std::string(KIV_TEST_SOURCE_DIR) +
                               "/fixtures/studio_tool_settings_golden.png");
}

TEST_F(ToolPanelsWindow, RightClicksAndASizeDragChangeTheToolBox) {
    OpenWithTools();
    ASSERT_TRUE(IsOpen());
    box->primaryTool = box->FindTool(1);
    Frame(2);
    cKiv_Window* w = studio->GetWindow(kSettingsSlot);
    ASSERT_NE(w, nullptr);
    Click(kSettingsSlot, 702, 2);
    EXPECT_EQ(box->splitMode, 1);
    EXPECT_EQ(box->strength.split, 1);
    EXPECT_EQ(box->size.split, 0);
    EXPECT_EQ(box->paint.split, 0);
    Frame(2);
    EXPECT_NE(w->GetMouseSurface()->FindZone(701), nullptr) << "\"Str:\" with two values";
    // The paint colour split too, so that something stays split: the tool box's per-frame
    // sync switches split mode off when nothing is.
    Click(kSettingsSlot, 811, 2);
    EXPECT_EQ(box->paint.split, 1);
    Click(kSettingsSlot, 702, 2);
    EXPECT_EQ(box->strength.split, 0);
    EXPECT_EQ(box->splitMode, 1);
    Frame(2);
    EXPECT_EQ(w->GetMouseSurface()->FindZone(701), nullptr);
    EXPECT_NE(w->GetMouseSurface()->FindZone(810), nullptr);

    // A left drag on the Size row goes to its slider: all the way right is the largest tip.
    Drag(w, 502, 0.3f, 1.2f);
    EXPECT_EQ(box->size.primary, box->maxTipSize);
    EXPECT_EQ(box->size.split, 0);
    Drag(w, 502, 0.5f, -0.2f);
    EXPECT_EQ(box->size.primary, 1);
}

TEST_F(ToolPanelsWindow, ToolsPanelAndThePaintColorDialogReachingFour) {
    OpenWithTools();
    ASSERT_TRUE(IsOpen());
    box->primaryTool = box->FindTool(1);
    Click(kSettingsSlot, 809); // the paint box opens the dialog
    Frame(4);
    cKiv_Window* dialog = desk->FindDialog(QvlDrawPrimaryPaintColorDialog);
    ASSERT_NE(dialog, nullptr);
    dialog->SetPosition(0.1f, 0.1f);
    Frame(30); // an opening dialog takes every report
    dialog->FocusField(kQvlPaintColorSliderMax);
    dialog->SelectFieldText();
    dialog->InsertFieldText("4");
    dialog->CommitField(kQvlPaintColorSliderMax, kKivCommitTyped);
    Frame(2);
    EXPECT_EQ(gQvlPaintColorFields.sliderMax, 4.0);
    Drag(dialog, 110, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(box->paint.primary[0], 4.0f);
    // The Tools panel is the second page of the Undo group.
    Click(kToolsSlot, kKivZoneTabBase + 1);
    Frame(20);
    cKiv_Window* tools = studio->GetWindow(kToolsSlot);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(static_cast<cKiv_Window_Panel*>(tools)->GetCurrentPage(), 1);
    Frame(4);
    ExpectGolden("tools_and_color");
}

} // namespace
