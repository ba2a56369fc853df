// A real window under Xvfb with the OpenGL view and the drawing state started, for the
// window tests that draw a scene and read it back.
#pragma once

#include "host/HostGLWindow.h"
#include "host/testing/HostTestWindow.h"
#include "platform/KivGL.h"
#include "platform/KivGLView.h"

#include <string>

class KivUiTestWindow {
public:
    // Empty on success, else why the window, its view or the drawing state failed.
    std::string Open(const char* title, int32_t width, int32_t height) {
        window_ = KivTestWindow_Create(title, width, height, true);
        if (!window_) return KivTestWindow_Error();
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        view_ = cKiv_OurGLView::InitWithFrame(window_);
        if (!view_) return KivHost_GLWindowError();
        if (KivGL_Init(0) != 0) return "the drawing state did not start";
        return {};
    }
    ~KivUiTestWindow() {
        delete view_;
        KivGL_Reset();
        KivTestWindow_Destroy(window_);
    }

private:
    SDL_Window* window_ = nullptr;
    cKiv_OurGLView* view_ = nullptr;
};
