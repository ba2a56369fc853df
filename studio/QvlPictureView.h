// The picture view's window: window slot 1 of the studio, one untitled panel that draws the
// picture view every frame. The studio's main window, grown into the free space.
#pragma once

class cKiv_Window;

// The content builder: the picture view's frame in this window.
void QvlDrawPictureView(cKiv_Window* window);
