// The window's OpenGL view: its context, its size and its redraw requests.
//
// The shell creates the window (after KivHost_SetGLWindowAttributes) and the view on it;
// the view tracks the drawable size in KivGL_ViewSize and re-runs the projection.
#pragma once

#include <cstdint>

struct SDL_Window;

class cKiv_OurGLView {
public:
    // Makes the window's context current and reads the drawable size. Null when no context
    // can be made (KivHost_GLWindowError says why): start-up must then fail.
    static cKiv_OurGLView* InitWithFrame(SDL_Window* window);
    ~cKiv_OurGLView();

    // The drawable changed size: store it and re-run the projection.
    void Reshape();
    // The system asks for the view's content: count a redraw and run one frame at once.
    void DrawRect();
    // No assistant context exists on this platform.
    void* AssistantContext() const { return nullptr; }

private:
    cKiv_OurGLView() = default;
};

// The one view, or null.
cKiv_OurGLView* KivGL_GetView();
