// A real window for the window tests: an SDL window under Xvfb, the view's GL context on it
// and the drawing state started.
#pragma once

#include "host/HostGLWindow.h"
#include "host/testing/HostTestWindow.h"
#include "platform/KivGL.h"
#include "platform/KivGLView.h"

#include <gtest/gtest.h>

class KivUiShotWindow {
public:
    // Check with IsOpen: gtest's assertions cannot leave a constructor.
    KivUiShotWindow(const char* title, int32_t width, int32_t height) {
        window_ = KivTestWindow_Create(title, width, height, true);
        EXPECT_NE(window_, nullptr) << KivTestWindow_Error();
        if (!window_) return;
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        view_ = cKiv_OurGLView::InitWithFrame(window_);
        EXPECT_NE(view_, nullptr) << KivHost_GLWindowError();
        if (view_) {
            EXPECT_EQ(KivGL_Init(0), 0);
        }
    }
    ~KivUiShotWindow() {
        delete view_;
        KivGL_Reset();
        KivTestWindow_Destroy(window_);
    }
    KivUiShotWindow(const KivUiShotWindow&) = delete;
    KivUiShotWindow& operator=(const KivUiShotWindow&) = delete;
    bool IsOpen() const { return view_ != nullptr; }

private:
    SDL_Window* window_ = nullptr;
    cKiv_OurGLView* view_ = nullptr;
};
