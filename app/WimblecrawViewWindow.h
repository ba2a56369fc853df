// The window that shows the drawing over the whole screen, in place of the studio until the
// studio's layout exists (docs/seams.md).
#pragma once

class cKiv_Window;

namespace wimblecraw {

// Opens the window once; later calls return the same window.
cKiv_Window* OpenViewWindow();
// The window, null before it was opened.
cKiv_Window* ViewWindow();
// Content: the picture view over the screen.
void DrawViewWindow(cKiv_Window* window);
void ResetViewWindowForTests();

} // namespace wimblecraw
