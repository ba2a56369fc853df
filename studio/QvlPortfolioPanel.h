// The Portfolio panel: the pictures of the portfolio and moving between them. Every change
// of picture saves one picture and loads another, so it runs as the desktop's busy job on
// the frame after the loading message; only setting the bookmark runs at once.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;
struct KivMenuEntry;

void QvlDrawPortfolioPanel(cKiv_Window* window);
// Entry builder of the "Pictures In The Portfolio" menu: one entry per picture, carrying
// its unique id.
void QvlBuildPictureList(cKiv_Window* window);

// Zone callbacks.
void QvlGoToNeighbourPic(cKiv_Window* window, KivMouseZone* zone); // int: -1 previous, 1 next
void QvlGoToLastPic(cKiv_Window* window, KivMouseZone* zone);
void QvlBookmark(cKiv_Window* window, KivMouseZone* zone);    // int: 0 set, 1 go to it
void QvlGoToPicture(cKiv_Window* window, KivMouseZone* zone); // int: the picture's unique id

// "The portfolio contains n pictures." (" picture." for one), rewritten in place.
const char* QvlPortfolioCountText(int32_t count);
// The table the last build made, ended by id -1 (tests).
const KivMenuEntry* QvlPictureListTable();
