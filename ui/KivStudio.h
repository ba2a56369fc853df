// The studio and panel bases the applications build their interface from. A studio keeps
// four styled layout builders and numbered slots of tabbed panel windows, runs its Layout
// again when the view's aspect or its layout state changes and then fits the other panel
// windows around the main one. A panel is one page of a tabbed panel window: a title, a short
// title for a narrow tab, a colour and Draw. Main thread only.
#pragma once

#include <cstdint>

class cKiv_Font;
class cKiv_InterfaceGadget;
class cKiv_Window;
class cKiv_Window_Panel;

namespace kiv::ui {

class Panel {
public:
    Panel() = default;
    // Virtual: panel windows and studios delete derived pages through this base.
    virtual ~Panel() = default;
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Draws the page into `window` (called every frame for the current page).
    virtual void Draw(cKiv_Window* window) = 0;

    void SetTitle(const char* title) { title_ = title; }
    const char* GetTitle() const { return title_; }
    void SetShortTitle(const char* title) { shortTitle_ = title; }
    const char* GetShortTitle() const { return shortTitle_; }
    void SetColor(uint32_t rgb) { colour_ = rgb; }
    uint32_t GetColor() const { return colour_; }

private:
    const char* title_ = nullptr;
    const char* shortTitle_ = nullptr;
    uint32_t colour_ = 0x0000ff;
};

// Visibility modes of PlaceWindow.
enum : int32_t {
    kStudioShown = 0,
    kStudioHidden = 1,
    kStudioShownWithState = 2,  // shown while the layout state is non-zero
    kStudioHiddenWithState = 3, // hidden while the layout state is non-zero
};

class Studio {
public:
    static constexpr int32_t kSlots = 99;
    static constexpr int32_t kColourCount = 250;

    // Four builders with `font`; the last two become the dialogs' default builders. The new
    // studio is the process-wide one.
    explicit Studio(cKiv_Font* font);
    // Deletes the builders; the windows stay, but forget the studio and their builder.
    virtual ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // Places and fills the panel windows (the first slot; a derived studio may name its own
    // placing step Layout).
    virtual void DoLayout() = 0;
    // A change of this value asks for a new layout.
    virtual int32_t GetLayoutState() = 0;

    // Once per frame, before the desktop's frame.
    void UpdateFrame();
    // Lays out on the next frame, which is drawn.
    void RequestLayout();
    // Creates the slot's window the first time; shows or hides it by `mode`; x is a fraction
    // of the view's width, y in plane units. Returns the number of pages the window holds (0:
    // new, needs AttachPanels). A slot outside 0..98 or no desktop: nothing, 0.
    int32_t PlaceWindow(int32_t slot, float x, float y, float w, float h, int32_t mode,
                        int32_t alternate);
    // Adds the pages to the slot's window in order; without a window they are deleted.
    void AttachPanels(int32_t slot, Panel* a, Panel* b = nullptr, Panel* c = nullptr);
    // Page n of the slot's window; null for an empty slot or a page it does not hold.
    Panel* GetPanel(int32_t slot, int32_t n) const;
    cKiv_Window_Panel* GetWindow(int32_t slot) const;
    // Slots outside 0..98 are ignored.
    void SetMainWindow(int32_t slot);
    int32_t GetMainWindow() const { return mainSlot_; }
    // A panel window of this studio is deleted: its slot empties.
    void ForgetWindow(const cKiv_Window_Panel* window);

    cKiv_InterfaceGadget* GetPanelGadget() const { return gadgets_[0]; }
    cKiv_InterfaceGadget* GetAltPanelGadget() const { return gadgets_[1]; }
    cKiv_InterfaceGadget* GetDialogGadget() const { return gadgets_[2]; }
    cKiv_InterfaceGadget* GetCompactDialogGadget() const { return gadgets_[3]; }
    int32_t GetLayoutStateSeen() const { return state_; }

    // A UI colour table of 250 entries: the entry at `index` clamped to 0..249.
    static uint32_t& UiColorRef(uint32_t* table, int32_t index);
    // Every entry 0x808080.
    static void FillColorTable(uint32_t* table);

    // The process-wide studio (null when none).
    static Studio* GetGlobal();

protected:
    // Builder n (0..3) becomes `gadget`, owned from now on; the previous one is deleted.
    void ReplaceGadget(int32_t n, cKiv_InterfaceGadget* gadget);

    // Grows the main window into the room the visible panel windows leave, then every other
    // visible panel window horizontally and, in a second pass, vertically. A studio whose
    // panel windows keep the sizes its layout gives them grows the main window alone.
    virtual void ReflowWindows();
    // The first step of ReflowWindows; false without a main window.
    bool GrowMainWindow();

private:
    static bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

    cKiv_InterfaceGadget* gadgets_[4];
    int32_t state_ = 0, previousState_ = 0;
    cKiv_Window_Panel* windows_[kSlots] = {};
    float lastAspect_ = 0;
    int32_t mainSlot_ = 0;
    int32_t layoutRequest_ = 0;
};

} // namespace kiv::ui
