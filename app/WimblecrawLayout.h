// The drawing application's studio: the picture view over the whole screen and a column of
// six small panel windows at the left or right edge, which Tab moves and Space or a click
// that no window takes hides. A click window in front of everything catches those clicks and
// passes plain left presses on. The alternative platform's four layouts, its swipe window
// and restore button are here too. Main thread only.
#pragma once

#include "studio/QvlStudio.h"

#include <array>
#include <cstdint>

class cKiv_Desktop;
class cKiv_Font;
class cKiv_SimpleButton;
class cKiv_Window;
struct KivMouseZone;

namespace kiv::ui {
class Panel;
}

namespace wimblecraw {

// --- The state words

extern int32_t gPanelSide;    // 0 left, 1 right; kept by the settings file
extern int32_t gPanelsHidden; // 0 shown, 1 hidden: the mode of the panel windows; not kept
extern int32_t gCollapsed;    // alternative: 1 only the restore button shows; not kept
// The alternative narrow layouts: 1 the band lies at the top edge, 0 at the bottom edge.
extern int32_t gVerticalSide;

// Window slots; the alternative layouts put the undo and colour panels in 24 and 25.
enum StudioSlot : int32_t {
    kSlotPictureView = 1,
    kSlotMainMenu = 19,
    kSlotUndo = 20,
    kSlotTools = 21,
    kSlotStrength = 22,
    kSlotBrushes = 23,
    kSlotToolColors = 24,
    kSlotAltUndo = 24,
    kSlotAltToolColors = 25,
};
constexpr int32_t kScreenZoneId = 42;

// One panel window's place as PlaceWindow takes it: x a fraction of the view's width, y,
// width and height in world units; the panel the window gets when it holds none.
struct PanelPlace {
    int32_t slot;
    float x, y, w, h;
    kiv::ui::Panel* (*make)();
};
using PanelPlaces = std::array<PanelPlace, 6>;
struct Rect {
    float x, y, w, h;
};

// The column of this platform for a panel side.
PanelPlaces ColumnPlaces(int32_t side);
// How far the column stands in from the screen's edge so that its buttons, which stand in
// front of the screen plane and so are drawn further out by the perspective, stay whole:
// half the plane's width times depth / eye distance.
float ColumnInset(float planeWidth, float eye);
// The alternative layouts in their placing order; w is the screen's width in world units.
PanelPlaces AltPlaces(bool narrow, bool largeUnits, int32_t panelSide, int32_t verticalSide,
                      float w);
// The swipe window's rectangle (centre and size) on a w x h screen.
Rect SwipeRect(bool narrow, bool largeUnits, int32_t collapsed, int32_t panelSide,
               int32_t verticalSide, float w, float h);

class Studio : public kiv::tool::qvl::QvlStudio {
public:
    // Styles the panel builder, makes the two buttons, the click window (or the swipe window
    // on the alternative platform) and applies the colour scheme.
    explicit Studio(cKiv_Font* font);
    ~Studio() override;

    // Button animation into the prototype, then Layout or one of the alternative layouts.
    void DoLayout() override;
    // The fixed scheme of this application; the number is ignored. Asks for a layout.
    void SetColorScheme(int32_t number) override;
    void Layout() override;
    // Fits a picture never changed to the screen again, then the picture-view window.
    void CreatePictureView() override;
    // The column keeps the sizes Layout gives it (it ends above the bottom edge); only the
    // picture-view window grows into the room it leaves. The alternative layouts grow all.
    void ReflowWindows() override;
    virtual void LayoutNarrowLarge();
    virtual void LayoutWideLarge();
    virtual void LayoutNarrowSmall();
    virtual void LayoutWideSmall();

    cKiv_Window* GetClickWindow() const { return clickWindow_; }
    // The desktop the studio was made on (a test may run the program more than once).
    cKiv_Desktop* GetDesktop() const { return desktop_; }
    cKiv_Window* GetSwipeWindow() const { return swipeWindow_; }

    // The one studio, null before the first active frame.
    static Studio* Get();

private:
    void PlacePanels(const PanelPlaces& places, int32_t mode);
    void AltLayout(bool narrow, bool large);

    cKiv_Desktop* desktop_ = nullptr;
    cKiv_Window* clickWindow_ = nullptr;
    cKiv_Window* swipeWindow_ = nullptr;
};

// The full-screen button (the click window's zone) and the restore button.
cKiv_SimpleButton* FullScreenButton();
cKiv_SimpleButton* RestoreButton();

// --- Callbacks
void DrawClickWindow(cKiv_Window* window);
// A plain left press goes on to the windows behind; any other press flips the panels.
void OnScreenClick(cKiv_Window* window, KivMouseZone* zone);
void OnRestoreButton(cKiv_Window* window, KivMouseZone* zone);
void DrawSwipeWindow(cKiv_Window* window);
void OnSwipeVertical(cKiv_Window* window, int32_t value);
void OnSwipeHorizontal(cKiv_Window* window, int32_t value);
// Asks the studio, when there is one, to lay out on the next frame.
void RequestStudioLayout();

} // namespace wimblecraw
