// The tabbed panel window: the studio's docked window of up to ten pages, one shown. With
// more than one page the others are a strip of 3d tabs along its top; a tab click folds the
// window away and opens it on that page, turning toward the tab. The frame takes the current
// page's colour, blended toward the page shown before while switching. Layer 10000, pinned.
#pragma once

#include "ui/KivStudio.h"
#include "ui/KivWindow.h"

#include <cstdint>

// A page built from a content function: its Draw calls the function with the window. The
// data word and the flag word are the caller's (cKiv_Desktop::FlagPanels sets the flag).
class NewPanelHelpPanel : public kiv::ui::Panel {
public:
    NewPanelHelpPanel(KivPanelCallback callback, intptr_t data, int32_t flag)
        : callback_(callback), data_(data), flag_(flag) {}
    void Draw(cKiv_Window* window) override {
        if (callback_) callback_(window);
    }
    KivPanelCallback GetCallback() const { return callback_; }
    intptr_t GetData() const { return data_; }
    int32_t GetFlag() const { return flag_; }
    void SetFlag(int32_t flag) { flag_ = flag; }

private:
    KivPanelCallback callback_;
    intptr_t data_;
    int32_t flag_;
};

class cKiv_Window_Panel : public cKiv_Window {
public:
    static constexpr int32_t kMaxPages = 10;
    static constexpr int32_t kTitleBytes = 52;
    // The frame's colour while the window holds no page.
    static constexpr uint32_t kEmptyFrameColour = 0x0000ff;

    cKiv_Window_Panel(cKiv_Desktop* desktop, cKiv_InterfaceGadget* gadget);
    // Deletes the pages; the studio forgets the window.
    ~cKiv_Window_Panel() override;

    cKiv_InterfaceGadget* GetNormalGadget() const override { return gadget_; }
    void FlagHelpPages(KivPanelCallback callback, int32_t value) override;
    float GetFrameMargin() const override;

    // Appends a page (owned from now on). A null page is ignored; with ten pages held the
    // new one is deleted.
    void AddPanel(kiv::ui::Panel* page);
    // Appends a NewPanelHelpPanel of `callback` and `data` and marks its slot a help page.
    void AddHelpPanel(const char* title, const char* shortTitle, uint32_t colour,
                      KivPanelCallback callback, intptr_t data);
    // The data word of the current page when it is a help page, else 0.
    intptr_t GetCurrentPanelData() const;
    // The flag word of the current help page, cleared on reading; else 0.
    int32_t TakeCurrentPanelFlag();

    // Zone callback of a tab (int argument the page): switch to that page.
    static void OnTabClick(cKiv_Window* window, KivMouseZone* zone);
    static void Draw(cKiv_Window* window);

    void SetStudio(kiv::ui::Studio* studio) { studio_ = studio; }
    kiv::ui::Studio* GetStudio() const { return studio_; }
    void SetGadget(cKiv_InterfaceGadget* gadget) { gadget_ = gadget; }
    int32_t GetPageCount() const { return count_; }
    // Page n, or null when the window does not hold it.
    kiv::ui::Panel* GetPage(int32_t n) const;
    int32_t IsHelpPage(int32_t n) const;
    int32_t GetCurrentPage() const { return current_; }
    int32_t GetOtherPage() const { return other_; }
    float GetTabTilt() const { return tilt_; }
    // The title drawn in the last frame ("" when the page had none).
    const char* GetTitleText() const { return title_; }
    // The frame colour of the last frame.
    uint32_t GetFrameColour() const { return frameColour_; }

    // The frame colour at openness o: the current colour, blended toward the mean of it and
    // the colour shown before as the window closes; every channel at most 255.
    static uint32_t BlendFrameColour(uint32_t current, uint32_t before, double openness);
    // "-title-" cut to fit `kTitleBytes` with its terminator; "" for a null title.
    static void FormatTitle(char* buffer, const char* title);

private:
    struct Slot {
        kiv::ui::Panel* page = nullptr;
        int32_t help = 0;
    };
    void DrawTabs(float w, float h, double closedness);
    NewPanelHelpPanel* CurrentHelpPage() const;

    cKiv_InterfaceGadget* gadget_;
    Slot slots_[kMaxPages];
    char title_[kTitleBytes] = {};
    int32_t count_ = 0;
    int32_t current_ = 0;
    int32_t other_ = 0;
    float tilt_ = 0;
    kiv::ui::Studio* studio_ = nullptr;
    uint32_t frameColour_ = kEmptyFrameColour;
};
