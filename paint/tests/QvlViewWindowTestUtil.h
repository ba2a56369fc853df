// The window tests' scene: a desktop with one window over the whole screen that draws the
// picture view, frames drawn on demand, and everything reset after each test.
#pragma once

#include "paint/tests/QvlPicEditorTestUtil.h"

#include "host/HostGL.h"
#include "platform/KivGL.h"
#include "paint/QvlToolBox.h"
#include "ui/KivDesktop.h"

#include <gtest/gtest.h>

namespace qvlviewtest {

inline void DrawView(cKiv_Window* w) {
    cQvl_PicEditor::GetGlobal()->Draw(w);
}

class ViewWindowTest : public ::testing::Test {
protected:
    ViewScene s;
    cKiv_Desktop* desk = nullptr;
    cKiv_Window* win = nullptr;
    double t = 10; // the time of the last mouse report

    void SetUp() override { QvlServices_ResetForTests(); }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        QvlToolBox_SetCurrentPicSource(nullptr);
        s.Destroy();
        KivDesktop_ResetForTests();
        QvlServices_ResetForTests();
    }
    // The desktop and its window for the scene's view (made first).
    void OpenWindow() {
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
};

} // namespace qvlviewtest
