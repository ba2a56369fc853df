#include "ui/KivPopupHelp.h"

cKiv_PopupHelp* gKiv_PopupHelp = nullptr;

void cKiv_PopupHelp::ClearFrameRequest() {
    if (held_) return;
    requestPending_ = 0;
    shownId_ = 0;
}

void cKiv_PopupHelp::ClearRequest() {
    if (!held_) requestPending_ = 0;
}

// No element requests help yet, so there is nothing to suppress or draw.
void cKiv_PopupHelp::WindowUpkeep(cKiv_Window*) {}

void cKiv_PopupHelp::Frame(double) {
    requestPending_ = 0;
}

void cKiv_PopupHelp::ResetTimer() {
    if (!held_) timer_ = 0;
}

void cKiv_PopupHelp::Reset() {
    held_ = helpMode_ = requestPending_ = 0;
    shownId_ = 0;
    timer_ = 0;
}
