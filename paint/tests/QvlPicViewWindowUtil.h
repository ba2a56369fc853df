// A picture view in a real window under Xvfb: the desktop and its full-screen window that
// draws the view, the frame, the shot and the mouse reports sent at a screen position.
#pragma once

#include "paint/tests/QvlPicEditorTestUtil.h"

#include "paint/QvlToolBox.h"
#include "platform/KivGL.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/tests/KivUiShot.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvlviewtest {

class PicViewWindowTest : public ::testing::Test {
protected:
    ViewScene s;
    cKiv_Desktop* desk = nullptr;
    cKiv_Window* win = nullptr;
    double t = 10;

    void SetUp() override { QvlServices_ResetForTests(); }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        QvlToolBox_SetCurrentPicSource(nullptr);
        s.Destroy();
        KivDesktop_ResetForTests();
        QvlServices_ResetForTests();
    }
    static void DrawView(cKiv_Window* w) { cQvl_PicEditor::GetGlobal()->Draw(w); }
    // The desktop and its window over the scene's view.
    void OpenDesktop() {
        desk = new cKiv_Desktop(nullptr);
        desk->SetAnimationTime(0);
        win = desk->CreateWindow();
        win->SetRect(0, 0, KivWindow_ScreenWidth(), KivWindow_ScreenHeight());
        win->SetAnimationTime(0);
        win->SwitchContent(DrawView);
        s.view->SetHostWindow(win);
    }
    void Frame(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            KivGL_ResetState();
            glClearColor(0.2f, 0.2f, 0.22f, 1);
            KivGL_ClearColorAndDepth();
            desk->Frame(1.0 / 30);
        }
    }
    // A left-button report at a screen position.
    void Send(uint8_t happening, int32_t x, int32_t y) {
        KivStructMouseReport r{};
        r.time = t += 0.02;
        r.x = x, r.y = y;
        r.happening = happening;
        r.mods = kKivModButtonLeft;
        if (happening != kKivMouseMove) r.button = 1;
        KivInput_DispatchMouseReport(&r);
    }
};

} // namespace qvlviewtest
