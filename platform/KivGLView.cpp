/*
 * Ties a window's GL context to one heap-allocated view and keeps the latest view in gView; both
 * creation and Reshape store the drawable size, and Reshape does so before it sets the projection.
 */
#include "platform/KivGLView.h"

#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "host/HostGLWindow.h"

namespace {
cKiv_OurGLView* gView = nullptr;

void ReadDrawableSize() {
    KivHost_GetGLDrawableSize(&KivGL_ViewSize.width, &KivGL_ViewSize.height);
}
} // namespace

cKiv_OurGLView* cKiv_OurGLView::InitWithFrame(SDL_Window* window) {
    if (!KivHost_CreateGLWindowContext(window)) return nullptr;
    auto* view = new cKiv_OurGLView;
    ReadDrawableSize();
    gView = view;
    return view;
}

cKiv_OurGLView::~cKiv_OurGLView() {
    KivHost_DestroyGLWindowContext();
    // Destroying a view that a later one has replaced leaves the newer pointer in place.
    if (gView == this) gView = nullptr;
}

void cKiv_OurGLView::Reshape() {
    ReadDrawableSize();
    KivGL_SetProjection();
}

void cKiv_OurGLView::DrawRect() {
    KivGL_BumpRedrawCount();
    KivGrund_FakeVbl();
}

cKiv_OurGLView* KivGL_GetView() {
    return gView;
}
