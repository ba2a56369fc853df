// The drawing objects every menu window shares, made by the first one and kept for the
// process (ui internal).
#pragma once

class cKiv_InterfaceShape;
class cKiv_LiteButton_2d;
class cKiv_SimpleButton;
class cKiv_TextDisplay;

struct KivMenuShared {
    cKiv_TextDisplay* text;
    cKiv_InterfaceShape* box;
    cKiv_SimpleButton* row;  // the rows' zones
    cKiv_LiteButton_2d* bar; // the bottom-bar buttons
    cKiv_SimpleButton* drag; // silent drag zones
};
// Made with the global desktop's font (a vector-font display without one).
KivMenuShared& KivMenu_Shared();
void KivMenu_ResetShared();
