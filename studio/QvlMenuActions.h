// What the Edit, View, File, Portfolio and Help menus own beside their items: the labels
// their refreshes rewrite in place, their own actions, the Help menu's section flags and
// the hooks through which the top-level application hides and quits.
#pragma once

#include "ui/KivMouseZone.h"

#include <cstdint>

class cKiv_Window;

namespace kiv::tool::qvl {

// "Undo (n)" / "Undo", "Redo (n)" / "Redo": the Edit menu's Undo and Redo labels.
extern char QvlUndoLabel[12];
extern char QvlRedoLabel[12];
// "All n Pictures" ("All Pictures" for one) and the count last written into it.
extern char QvlAllPicturesLabel[18];
extern int32_t QvlAllPicturesCount;
// The Help menu's four section flags (1 unfolded); every run starts folded.
extern int32_t QvlHelpSectionFlags[4];

// Writes "Undo (n)" (n > 0, at most four digits) or "Undo" into one of the labels above;
// the word is its first four bytes.
void QvlWriteCountLabel(char* label, int32_t count);
// Writes the count after "All " (1: "Pictures" alone).
void QvlWriteAllPicturesLabel(int32_t count);

// The hide and quit of the whole application: the top-level application fills them at its
// launch; until then hiding asks the platform and quitting asks the desktop.
struct QvlAppHooks {
    KivZoneCallback hide;
    KivZoneCallback quit;
};
QvlAppHooks& QvlStudio_AppHooks();
void QvlStudio_SetAppHooks(KivZoneCallback hide, KivZoneCallback quit);

} // namespace kiv::tool::qvl

// Zone callbacks of the menus.
// int: the zoom factor; in magnify mode it becomes the factor, in reduce mode the divisor.
void QvlSetZoomFactorAction(cKiv_Window* window, KivMouseZone* zone);
// int: the colour scheme number.
void QvlSelectColorSchemeAction(cKiv_Window* window, KivMouseZone* zone);
// int: 1 bookmarks the current picture, 0 takes its bookmark away.
void QvlSetBookmarkFlagAction(cKiv_Window* window, KivMouseZone* zone);
// A check box's zone: int is the address of the section flag; the menu stays open.
void QvlToggleHelpSection(cKiv_Window* window, KivMouseZone* zone);

// A menu check box hands its bound variable in the zone's int argument; the panels' toggles
// take it in the pointer argument. This calls `toggle` with the variable moved there.
template <KivZoneCallback toggle>
void QvlToggleBoundVariable(cKiv_Window* window, KivMouseZone* zone) {
    if (!zone) return;
    KivMouseZone bound = *zone;
    bound.ptrArg = reinterpret_cast<void*>(zone->intArg);
    toggle(window, &bound);
}
