// The studio test program's scene: the painting studio with its own layout in a real window
// under Xvfb, over a portfolio holding one picture of three colour layers, with the clicks,
// frames and screenshots the window tests of the studio's panels, menus and dialogs share.
// A test derives from StudioScene and calls Open() first.
#pragma once

#include "paint/QvlPicEditor.h"
#include "paint/tests/QvlPicEditorTestUtil.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "platform/KivInput.h"
#include "studio/QvlStudio.h"
#include "studio/QvlStudioLayout.h"
#include "studio/QvlStudioSettings.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivUiShotWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qvlstudiotest {

constexpr int32_t kW = 1024, kH = 640;
constexpr int32_t kPicW = 160, kPicH = 120;

class StudioScene : public qvltest::PortfolioTest {
protected:
    void TearDown() override {
        studio.reset();
        cQvl_PicEditor::ResetForTests();
        KivDesktop_ResetForTests();
        QvlServices_ResetForTests();
        KivMenu_Colours() = KivMenuColours{};
        QvlStudio_ShowMenuBar = QvlStudio_ShowMainPanels = QvlStudio_ShowExtraPanels = 1;
        QvlStudio_ColorScheme = 3;
        window.reset();
        PortfolioTest::TearDown();
    }

    // The window, the fonts, the picture, the view and the studio in scheme `scheme`; check
    // IsOpen() after it.
    void Open(int32_t scheme = 3) {
        window = std::make_unique<KivUiShotWindow>("wimblecraw studio", kW, kH);
        if (!window->IsOpen()) return;
        ASSERT_TRUE(fonts.Load());
        portfolio->startupCounter = 1;
        pic = portfolio->NewPic("Studio", kPicW, kPicH, 0);
        pic->paperOn = 0;
        for (const qvlviewtest::PixelFn& f : qvlviewtest::ThreeLayers(kPicH))
            qvlviewtest::Fill(pic->NewGfxLayer(), f);
        pic->SetCurrentLayer(pic->bottomLayer);
        desk = new cKiv_Desktop(&fonts.text);
        desk->SetAnimationTime(0);
        view = new cQvl_PicEditor;
        QvlStudio_ColorScheme = scheme;
        studio = std::make_unique<kiv::tool::qvl::QvlStudio>(&fonts.text);
        QvlStudio_RegisterServices();
    }
    bool IsOpen() const { return window && window->IsOpen() && studio; }

    void Frame(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            KivGL_ResetState();
            glClearColor(0.1f, 0.1f, 0.12f, 1);
            KivGL_ClearColorAndDepth();
            studio->UpdateFrame();
            desk->Frame(1.0 / 30);
        }
    }

    // The frame as A, R, G, B bytes, also written as studio_<name>.png in the build folder.
    std::vector<uint8_t> Shot(const std::string& name) {
        glReadBuffer(GL_BACK);
        std::vector<uint8_t> argb = KivUiShot_Read(kW, kH);
        EXPECT_TRUE(
            KivHost_WriteImage(ShotPath(name), kKivHostImagePng, kW, kH, argb.data(), false, 1));
        return argb;
    }
    void ExpectGolden(const std::string& name) {
        glReadBuffer(GL_BACK);
        KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, ShotPath(name),
                               std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/studio_" + name +
                                   "_golden.png");
    }
    static std::string ShotPath(const std::string& name) {
        return std::string(KIV_BINARY_DIR) + "/studio_" + name + ".png";
    }
    static uint32_t At(const std::vector<uint8_t>& argb, int32_t x, int32_t y) {
        const uint8_t* p = &argb[(size_t(y) * kW + x) * 4];
        return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }

    // The centre of zone `id` of the window in the plane; false when the window has none.
    static bool ZoneCentre(cKiv_Window* w, int32_t id, float* x, float* y) {
        KivMouseZone* z = w ? w->GetMouseSurface()->FindZone(id) : nullptr;
        if (!z) return false;
        *x = z->x, *y = z->y;
        w->GetMouseSurface()->LocalToPlane(x, y);
        return true;
    }
    // A mouse report at a plane point: button 1 left, 2 right.
    void Send(uint8_t happening, float x, float y, int32_t button = 1) {
        KivStructMouseReport r{};
        r.time = t += 0.05;
        r.x = int32_t((x + KivGL_ViewPlane.width / 2) * kH);
        r.y = int32_t((0.5f - y) * kH);
        r.happening = happening;
        if (happening != kKivMouseMove || held)
            r.mods = button == 2 ? kKivModButtonRight : kKivModButtonLeft;
        if (happening == kKivMouseDown || happening == kKivMouseUp) r.button = uint8_t(button);
        KivInput_DispatchMouseReport(&r);
    }
    // Press and release on zone `id` of the slot's window, a frame after each.
    void Click(int32_t slot, int32_t id, int32_t button = 1) {
        float x = 0, y = 0;
        ASSERT_TRUE(ZoneCentre(studio->GetWindow(slot), id, &x, &y)) << slot << " " << id;
        Send(kKivMouseDown, x, y, button);
        Frame();
        Send(kKivMouseUp, x, y, button);
        Frame();
    }
    // A recorded stroke on the current layer, as the tools record one.
    void RecordStroke(int32_t x, int32_t y, int32_t w, int32_t h) {
        c_QvlLayer* l = pic->currentLayer;
        l->Pack(false);
        l->GetBackup();
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i) qvlviewtest::SetPixel(l, i, j, {1, 1, 1, 1});
        l->AddChangedRect(x, y, w, h);
        pic->undo->AddStep(kQvlUndoRect, 0);
        l->CommitChanges();
    }

    std::unique_ptr<KivUiShotWindow> window;
    kivtextscene::Fonts fonts;
    c_QvlPic* pic = nullptr;
    cQvl_PicEditor* view = nullptr;
    cKiv_Desktop* desk = nullptr;
    std::unique_ptr<kiv::tool::qvl::QvlStudio> studio;
    double t = 10;
    bool held = false;
};

} // namespace qvlstudiotest
