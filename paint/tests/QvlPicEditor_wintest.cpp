// The picture view in a real window under Xvfb: a picture of three colour layers with a
// selection drawn magnified, at actual size and wrapped (the shots are written into the build
// folder as pic_view_*.png), and a stroke sent as mouse reports through the view's zone and
// the tool box that shows in the next frame.
#include "paint/tests/QvlPicViewWindowUtil.h"

#include "host/HostImage.h"
#include "paint/QvlPen.h"
#include "ui/tests/KivUiShotWindow.h"

#include <cmath>
#include <string>

namespace {
using namespace qvlviewtest;

constexpr int32_t kW = 640, kH = 480, kPicW = 160, kPicH = 120;

std::string ShotPath(const char* name) {
    return std::string(KIV_BINARY_DIR) + "/pic_view_" + name + ".png";
}

class PicViewWindow : public PicViewWindowTest {
protected:
    void Open() {
        s.Make(kPicW, kPicH, ThreeLayers(kPicH));
        cQvl_Layer_Selection* sel = s.pic->GetOrCreateSelectionLayer();
        ASSERT_NE(sel, nullptr);
        sel->Pack(false);
        float* m = KivHandle_Ptr<float>(sel->pixels);
        for (int32_t y = 30; y < 90; ++y)
            for (int32_t x = 40; x < 120; ++x) m[y * kPicW + x] = 0.0f;
        OpenDesktop();
    }
    std::vector<uint8_t> Shot(const char* name) {
        glReadBuffer(GL_BACK);
        std::vector<uint8_t> argb = KivUiShot_Read(kW, kH);
        EXPECT_TRUE(
            KivHost_WriteImage(ShotPath(name), kKivHostImagePng, kW, kH, argb.data(), false, 1));
        return argb;
    }
    static uint32_t At(const std::vector<uint8_t>& argb, int32_t x, int32_t y) {
        const uint8_t* p = &argb[(size_t(y) * kW + x) * 4];
        return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // The composite's display colour at a picture pixel, as 0xRRGGBB.
    uint32_t PicColour(int32_t x, int32_t y) const { return CompositeAt(*s.view, x, y) >> 8; }
};

TEST_F(PicViewWindow, MagnifiedActualSizeAndWrapped) {
    KivUiShotWindow window("wimblecraw picture view", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();

    s.Zoom(kQvlZoomMagnified, 3, kPicW / 2, kPicH / 2);
    Frame(3);
    ASSERT_NE(s.view->picTexture, nullptr);
    ASSERT_NE(s.view->outlineTexture, nullptr);
    EXPECT_EQ(s.view->drawnW, 3 * kPicW);
    const std::vector<uint8_t> magnified = Shot("magnified");
    // Picture pixel (10, 10) covers screen pixels origin + 30 .. + 32.
    EXPECT_EQ(At(magnified, s.view->originX + 31, s.view->originY + 31), PicColour(10, 10));
    EXPECT_EQ(At(magnified, 5, 5), 0x333338u); // outside the picture: the clear colour

    s.Zoom(kQvlZoomActualSize, 0, kPicW / 2, kPicH / 2);
    Frame(2);
    const std::vector<uint8_t> actual = Shot("actual_size");
    EXPECT_EQ(s.view->originX, (kW - kPicW) / 2);
    EXPECT_EQ(At(actual, s.view->originX + 10, s.view->originY + 100), PicColour(10, 100));

    s.pic->repeatX = s.pic->repeatY = 1;
    QvlPicView_SetRebuild();
    Frame(2);
    const std::vector<uint8_t> wrapped = Shot("wrapped");
    // Copies fill the window on both axes, shifted by whole pictures.
    for (auto [x, y] : {std::pair{3, 4}, {200, 300}, {630, 470}}) {
        EXPECT_EQ(At(wrapped, x, y), At(wrapped, x + (x < kPicW ? kPicW : -kPicW), y)) << x;
        EXPECT_EQ(At(wrapped, x, y), At(wrapped, x, y + (y < kPicH ? kPicH : -kPicH))) << y;
    }
    EXPECT_NE(At(wrapped, 5, 5), 0x333338u);
}

TEST_F(PicViewWindow, TheBoxPreviewAndTheMarkerLine) {
    KivUiShotWindow window("wimblecraw picture view previews", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();
    s.pic->selectionLayer->Hide();
    s.Zoom(kQvlZoomMagnified, 3, kPicW / 2, kPicH / 2);
    cKiv_ToolBox* box = new cKiv_ToolBox;
    // One anchor placed at (20, 20) and the rubber band's end at (60, 40).
    QvlAnchorPoint* a = KivHandle_Ptr<QvlAnchorPoint>(box->anchorList);
    ASSERT_NE(a, nullptr);
    a[0] = {20, 20, 1};
    a[1] = {60, 40, -1};
    s.view->SetPreviewKind(1);
    const float marker[5] = {20, 60, 1, 140, 100};
    std::copy(marker, marker + 5, box->markerLine);
    Frame(3);
    const std::vector<uint8_t> shot = Shot("previews");
    const int32_t ox = s.view->originX, oy = s.view->originY;
    ASSERT_EQ(ox, 80);
    // The box's top edge: 0x800000 at its ends, 0x00FF80 where its halves meet.
    auto near = [](uint32_t got, uint32_t want) {
        for (int32_t sh : {16, 8, 0})
            if (std::abs(int32_t(got >> sh & 0xFF) - int32_t(want >> sh & 0xFF)) > 12) return false;
        return true;
    };
    const int32_t x0 = ox + 60, x1 = ox + 181, y0 = oy + 60;
    EXPECT_TRUE(near(At(shot, (x0 + x1) / 2, y0), 0x00FF80)) << std::hex << At(shot, 200, y0);
    EXPECT_TRUE(near(At(shot, x0, y0), 0x800000)) << std::hex << At(shot, x0, y0);
    EXPECT_TRUE(near(At(shot, x0, (y0 + oy + 121) / 2), 0x00FF80));
    // The marker line's middle is blue.
    EXPECT_TRUE(near(At(shot, ox + 240, oy + 240), 0x0000FF))
        << std::hex << At(shot, ox + 240, oy + 240);
}

TEST_F(PicViewWindow, AStrokeThroughTheToolBoxShowsInTheNextFrame) {
    KivUiShotWindow window("wimblecraw picture view stroke", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();
    s.pic->selectionLayer->Hide();
    s.Zoom(kQvlZoomMagnified, 2, kPicW / 2, kPicH / 2);
    cKiv_ToolBox* box = new cKiv_ToolBox;
    auto* pen = new cQvl_Tool_Pen;
    box->AddTool(pen);
    box->Init();
    QvlToolBox_RegisterServices();
    box->ChooseTool(pen->id, 1);
    box->paint.primary[0] = box->paint.primary[1] = box->paint.primary[2] = 1.0f;
    box->size.primary = 9;
    box->softness.primary = 0;
    Frame(3);
    const std::vector<uint8_t> before = Shot("before_stroke");

    // A stroke across the middle row of the picture, on screen.
    const int32_t y = s.view->originY + s.view->drawnH / 2;
    const int32_t x0 = s.view->originX + 40, x1 = s.view->originX + s.view->drawnW - 40;
    Send(kKivMouseDown, x0, y);
    Frame();
    for (int32_t x = x0 + 10; x <= x1; x += 10) {
        Send(kKivMouseMove, x, y);
        Frame();
        if (x == x0 + 40) {
            // The dabs so far show in the frame after their events.
            const std::vector<uint8_t> now = Shot("during_stroke");
            EXPECT_EQ(At(now, x0 + 10, y), 0xFFFFFFu);
            EXPECT_EQ(At(now, x1, y), At(before, x1, y));
        }
    }
    Send(kKivMouseUp, x1, y);
    Frame();
    const std::vector<uint8_t> after = Shot("after_stroke");
    int32_t changed = 0;
    for (int32_t x = x0; x <= x1; ++x) changed += At(before, x, y) != At(after, x, y);
    EXPECT_GT(changed, (x1 - x0) / 2);
    EXPECT_EQ(At(after, (x0 + x1) / 2, y), 0xFFFFFFu);
    EXPECT_EQ(At(after, x0, s.view->originY + 4), At(before, x0, s.view->originY + 4));
}

} // namespace
