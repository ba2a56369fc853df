/*
 * Keeps one transparent window over the whole screen and draws the picture editor's view in it.
 * Opening it hands the desktop the draw function and makes the window the view's host, if a view
 * exists by then.
 */
#include "app/WimblecrawViewWindow.h"

#include "paint/QvlPicEditor.h"
#include "ui/KivDesktop.h"
#include "ui/KivWindow.h"

namespace wimblecraw {

namespace {

cKiv_Window* gViewWindow = nullptr;
const KivCursorPair kViewCursor = {1, -1};

void FitToScreen(cKiv_Window* window) {
    window->SetRect(0, 0, KivWindow_ScreenWidth(), KivWindow_ScreenHeight());
}

} // namespace

cKiv_Window* OpenViewWindow() {
    // Before the desktop exists this returns null and stores nothing, so a later call can still
    // open the window.
    if (gViewWindow || !gKiv_Desktop) return gViewWindow;
    gViewWindow = gKiv_Desktop->OpenWindow(DrawViewWindow);
    gViewWindow->SetLayer(1);
    gViewWindow->SetAnimationTime(0);
    // The background behind it still runs: it clears the frame and keeps the menus current.
    gViewWindow->SetTransparent(1);
    gViewWindow->SetCursorPair(&kViewCursor);
    FitToScreen(gViewWindow);
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->SetHostWindow(gViewWindow);
    return gViewWindow;
}

cKiv_Window* ViewWindow() {
    return gViewWindow;
}

void DrawViewWindow(cKiv_Window* window) {
    // Fitted again at each draw, so the window follows a change of screen size.
    FitToScreen(window);
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->Draw(window);
}

void ResetViewWindowForTests() {
    gViewWindow = nullptr;
}

} // namespace wimblecraw
