// The studio base: its builders and window slots, the layout run per frame and the reflow
// of the panel windows around the main one.
#include "ui/KivStudio.h"

#include "platform/KivGL.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivPanelWindow.h"

#include <algorithm>

namespace kiv::ui {

namespace {
Studio* gStudio = nullptr;
// Growth without a limit in practice: the panels and the screen stop it.
constexpr float kNoLimit = 10000;
} // namespace

Studio::Studio(cKiv_Font* font) {
    for (auto*& g : gadgets_) g = new cKiv_InterfaceGadget(font);
    // Builders 2 and 3 are lent to the dialogs but stay owned here, which is why the destructor
    // has to withdraw them.
    cKiv_Window_Dialog::SetDefaultGadgets(gadgets_[2], gadgets_[3]);
    gStudio = this;
}

Studio::~Studio() {
    // The windows outlive the studio; they must not draw with its builders.
    for (cKiv_Window_Panel*& w : windows_) {
        if (!w) continue;
        w->SetStudio(nullptr);
        w->SetGadget(nullptr);
        w = nullptr;
    }
    // Defaults that a later studio has installed are left alone; only this studio's own builders
    // are withdrawn, before they are deleted.
    if (cKiv_Window_Dialog::GetDefaultGadget(0) == gadgets_[2])
        cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
    for (auto*& g : gadgets_) {
        delete g;
        g = nullptr;
    }
    if (gStudio == this) gStudio = nullptr;
}

void Studio::ReplaceGadget(int32_t n, cKiv_InterfaceGadget* gadget) {
    // Installing the builder already in place must return early, or the delete below would free
    // the one being kept.
    if (n < 0 || n > 3 || gadgets_[n] == gadget) return;
    delete gadgets_[n];
    gadgets_[n] = gadget;
}

Studio* Studio::GetGlobal() {
    return gStudio;
}

// The new state is stored before DoLayout runs, because PlaceWindow reads it for the two modes
// that depend on the state. The stored width starts at 0, so the first call with a real view width
// lays out. The request is cleared last, so one raised during DoLayout is absorbed by this run.
void Studio::UpdateFrame() {
    bool needsLayout = layoutRequest_ != 0;
    if (KivGL_ViewPlane.width != lastAspect_) {
        lastAspect_ = KivGL_ViewPlane.width;
        needsLayout = true;
    }
    previousState_ = state_;
    state_ = GetLayoutState();
    if (state_ != previousState_ || needsLayout) {
        DoLayout();
        ReflowWindows();
    }
    layoutRequest_ = 0;
}

void Studio::RequestLayout() {
    layoutRequest_ = 1;
    KivGL_BumpRedrawCount();
}

bool Studio::GrowMainWindow() {
    cKiv_Window_Panel* main = GetWindow(mainSlot_);
    if (!main) return false;
    main->Grow(kNoLimit, kNoLimit, kNoLimit, kNoLimit);
    return true;
}

void Studio::ReflowWindows() {
    if (!GrowMainWindow()) return;
    cKiv_Window_Panel* main = GetWindow(mainSlot_);
    cKiv_Desktop* d = main->GetDesktop();
    if (!d) return;
    // Every width is grown before any height, so the vertical pass starts from the final widths.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (cKiv_Window* w = d->GetBackMost(); w; w = w->GetNextInFront()) {
            if (w == main || !w->IsPanelWindow() || w->IsHidden()) continue;
            if (pass == 0) {
                w->GrowHorizontally(kNoLimit, kNoLimit);
            } else {
                w->GrowVertically(kNoLimit, kNoLimit);
            }
        }
    }
}

// The builder choice counts only when the slot's window is created; later calls with another
// `alternate` keep the first builder. An unknown mode leaves the visibility as it was.
int32_t Studio::PlaceWindow(int32_t slot, float x, float y, float w, float h, int32_t mode,
                            int32_t alternate) {
    if (!ValidSlot(slot)) return 0;
    cKiv_Window_Panel*& window = windows_[slot];
    if (!window) {
        if (!gKiv_Desktop) return 0;
        window = gKiv_Desktop->CreatePanelWindow(alternate ? gadgets_[1] : gadgets_[0]);
        window->SetStudio(this);
    }
    switch (mode) {
    case kStudioShown:
        window->Unhide();
        break;
    case kStudioHidden:
        window->Hide();
        break;
    case kStudioShownWithState:
        state_ ? window->Unhide() : window->Hide();
        break;
    case kStudioHiddenWithState:
        state_ ? window->Hide() : window->Unhide();
        break;
    default:
        break;
    }
    // With a view width of 1.6, x = 0.25 lands at 0.4, so windows keep their relative place when
    // the aspect changes. Position and size are both set before the window is fitted to the
    // screen.
    window->SetPosition(KivGL_ViewPlane.width * x, y);
    window->SetSize(w, h);
    window->KeepOnScreen(0);
    return window->GetPageCount();
}

void Studio::AttachPanels(int32_t slot, Panel* a, Panel* b, Panel* c) {
    cKiv_Window_Panel* window = GetWindow(slot);
    // Omitted pages arrive as null, which AddPanel ignores and delete accepts.
    for (Panel* p : {a, b, c}) {
        if (window) {
            window->AddPanel(p);
        } else {
            delete p;
        }
    }
}

cKiv_Window_Panel* Studio::GetWindow(int32_t slot) const {
    return ValidSlot(slot) ? windows_[slot] : nullptr;
}

Panel* Studio::GetPanel(int32_t slot, int32_t n) const {
    cKiv_Window_Panel* window = GetWindow(slot);
    return window ? window->GetPage(n) : nullptr;
}

void Studio::SetMainWindow(int32_t slot) {
    if (ValidSlot(slot)) mainSlot_ = slot;
}

// Emptying the slot keeps GetWindow from returning a deleted window and lets PlaceWindow create a
// new one there.
void Studio::ForgetWindow(const cKiv_Window_Panel* window) {
    for (cKiv_Window_Panel*& w : windows_)
        if (w == window) w = nullptr;
}

uint32_t& Studio::UiColorRef(uint32_t* table, int32_t index) {
    // Index -1 gives entry 0 and 300 gives entry 249, so the reference stays inside a table of
    // full size.
    return table[std::clamp(index, 0, kColourCount - 1)];
}

void Studio::FillColorTable(uint32_t* table) {
    std::fill(table, table + kColourCount, 0x808080u);
}

} // namespace kiv::ui
