/*
 * Holds one help request at a time, so the last Request made replaces any earlier one. The hold
 * flag makes ClearFrameRequest, ClearRequest and ResetTimer do nothing, while Frame and Reset act
 * regardless of it.
 */
#include "ui/KivPopupHelp.h"

#include <algorithm>

cKiv_PopupHelp* gKiv_PopupHelp = nullptr;

void cKiv_PopupHelp::ClearFrameRequest() {
    if (held_) return;
    requestPending_ = 0;
    shownId_ = 0;
    requestedId_ = 0;
    for (std::string& line : requestedLines_) line.clear();
}

void cKiv_PopupHelp::Request(float x, float y, float w, float h, float depth,
                             const char* const lines[3], int32_t id) {
    requestPending_ = 1;
    requestedId_ = id;
    for (int i = 0; i < 3; ++i) requestedLines_[i] = lines[i] ? lines[i] : "";
    const float rect[5] = {x, y, w, h, depth};
    std::copy(rect, rect + 5, requestedRect_);
}

void cKiv_PopupHelp::ClearRequest() {
    if (!held_) requestPending_ = 0;
}

// Nothing is drawn yet, so there is nothing to suppress.
void cKiv_PopupHelp::WindowUpkeep(cKiv_Window*) {}

// Drops only the pending mark; the requested id and lines stay readable until ClearFrameRequest or
// another Request.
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
