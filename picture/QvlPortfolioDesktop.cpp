/*
 * Stateless helpers that ask the live desktop or window anew on each call; a missing one means no
 * message, or false.
 */
#include "picture/QvlPortfolioDesktop.h"

#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <cstring>

void QvlDesktop_ShowBusyMessage(int32_t kind) {
    if (gKiv_Desktop) gKiv_Desktop->RunWithBusyMessage(nullptr, nullptr, 0, kind);
}

bool QvlDesktop_IsWindowOpening(cKiv_Window* window) {
    if (!window) return false;
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    return state == kKivWindowOpening;
}

bool QvlDesktop_IsMessageShown(const char* text) {
    if (!gKiv_Desktop || !text) return false;
    const size_t length = KivText_Length(text);
    for (cKiv_Window* w = gKiv_Desktop->GetFrontMost(); w; w = w->GetNextBehind()) {
        // Windows of other kinds cast to null and are skipped.
        const auto* box = dynamic_cast<const cKiv_Window_Info*>(w);
        const char* shown = box ? box->GetText() : nullptr;
        // Lengths must match first, so memcmp never reads past the shorter text.
        if (!shown || KivText_Length(shown) != length || std::memcmp(shown, text, length) != 0)
            continue;
        int32_t state = 0, event = 0;
        w->GetState(&state, &event);
        // A closing box doesn't end the search: one behind it may show the same words.
        if (state != kKivWindowClosing) return true;
    }
    return false;
}
