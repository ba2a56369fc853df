// The painting studio's layout: the show flags of its three panel groups, the frame panels it
// places itself (menu bar, minimized substitutes, toggle tabs) and the toggle callbacks.
#pragma once

#include "ui/KivStudio.h"

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

// Show flags (not saved: every run starts with all three set).
extern int32_t QvlStudio_ShowMenuBar;
extern int32_t QvlStudio_ShowMainPanels;
extern int32_t QvlStudio_ShowExtraPanels;

// Window slots of the layout; a panel group lives in the slot of its first catalogue id.
enum QvlStudioSlot : int32_t {
    kQvlSlotPictureView = 1,
    kQvlSlotMenuBar = 19,
    kQvlSlotLayerSubstitute = 20,
    kQvlSlotToolSubstitute = 21,
    kQvlSlotMainTab = 22,
    kQvlSlotMenuBarTab = 23,
    kQvlSlotExtraTab = 24,
};

// Zone callbacks whose pointer argument is one of the show flags; both ask for a layout.
// The tab form: a right-click hides all three groups, or shows all when all are hidden;
// any other click flips the flag.
void QvlTogglePanelGroupTab(cKiv_Window* window, KivMouseZone* zone);
void QvlTogglePanelGroupFlag(cKiv_Window* window, KivMouseZone* zone);

namespace kiv::tool::qvl {

// The buttons of the ten menus across the top.
class MenuBarPanel : public kiv::ui::Panel {
public:
    void Draw(cKiv_Window* window) override;
};

// A thin strip left where a main group is hidden: a click shows the main groups again.
class MinimizedMainSubstitutePanel : public kiv::ui::Panel {
public:
    MinimizedMainSubstitutePanel();
    void Draw(cKiv_Window* window) override;
};

// The toggle tabs: one labelled check box bound to a show flag; the label only while the
// main groups are shown.
class ToggleExtraPanelsPanel : public kiv::ui::Panel {
public:
    void Draw(cKiv_Window* window) override;
};
class ToggleMenuBarPanel : public kiv::ui::Panel {
public:
    void Draw(cKiv_Window* window) override;
};
class ToggleMainPanelsPanel : public kiv::ui::Panel {
public:
    void Draw(cKiv_Window* window) override;
};

} // namespace kiv::tool::qvl
