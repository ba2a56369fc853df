// The layout builder's window and panel frames: fitting, the frame and its bars, the drag
// zones of the body and the title, dragging, and the title click.
#include "platform/KivGL.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <cmath>

namespace {
// A drag shorter than this on both axes is a click, not a move.
constexpr float kMoveThreshold = 0.01f;
constexpr uint16_t kHeldButtons = kKivModButtonLeft | kKivModButtonRight;
} // namespace

void cKiv_InterfaceGadget::ResetPerFrame() {
    idCounter_ = kKivZoneOk;
    ResetRow();
    rowCursor_ = 1;
    pendingActivation_ = 0;
    // What a builder remembers of one window must not bind elements of the next one.
    lastValueFieldId_ = 0;
    lastOptionVariable_ = nullptr;
    lastOptionCallback_ = nullptr;
}

// The grid counts are stored before FitWindow, which sizes the window from them, and the frame and
// title are then placed from that size. Without the keep-open box the flag is cleared on each
// call, after FrameDrag has run inside DrawWindowFrame.
void cKiv_InterfaceGadget::BeginWindow(cKiv_Window* window, const char* title, int32_t columns,
                                       float rows, int32_t keepOpenBox) {
    columns_ = columns;
    rows_ = rows;
    FitWindow(window);
    DrawWindowFrame(window);
    DrawTitle(title);
    AddMinimiseButton();
    if (keepOpenBox) {
        AddPermanentCheckBox();
    } else {
        window->SetKeepOpen(0);
    }
}

// Sizes a window once and keeps its position; later calls return at the fitted flag, so changed
// counts do not resize it. With 2 columns, element width 1, row height 0.2 and no margin, the
// width is 2 x (1 + 0.1) = 2.2.
void cKiv_InterfaceGadget::FitWindow(cKiv_Window* window) {
    if (window->IsFitted()) return;
    window->SetFitted(1);
    const float margin = window->IsFramed() ? frameMargin_ : 0;
    window->SetMargin(margin);
    const float w = 2 * margin + float(columns_) * (elementWidth_ + rowHeight_ / 2);
    float h = (rowHeight_ + gap_) * rows_ + 2 * margin + titleBarHeight_ + bottomBarHeight_;
    // Rows have one gap fewer than their number; with no rows there is no gap to take back.
    if (rows_ > 0) h -= gap_;
    float x, y, ow, oh;
    window->GetRect(&x, &y, &ow, &oh);
    window->SetRect(x, y, w, h); // no longer the screen's size
    window->KeepOnScreen(1);
}

void cKiv_InterfaceGadget::DrawWindowFrame(cKiv_Window* window) {
    ResetPerFrame();
    hasTitle_ = hasBottom_ = 1;
    const int32_t framed = window->IsFramed();
    const float e = framed ? frameBorder_ : 0;
    frameMargin_ = frameBorder_ / 2;
    window->SetMargin(framed ? frameMargin_ : 0);
    // The margin has changed since ResetPerFrame measured the row, so the span is measured again.
    ResetRow();
    DrawFrameBox(window, e, window->IsFrontmost() ? 0xffffff : frameBorderColour_);
    DrawSeparatorBars(window, e);
    RegisterFrameZones(window);
    FrameDrag(window);
}

// A panel has no bars, so Band gives its rows the whole inner height, and no drag zones are
// registered here.
void cKiv_InterfaceGadget::DrawPanelFrame(cKiv_Window* window) {
    ResetPerFrame();
    hasTitle_ = hasBottom_ = 0;
    const int32_t framed = window->IsFramed();
    const float e = framed ? frameBorder_ : 0;
    frameMargin_ = frameBorder_ * 0.35f;
    DrawFrameBox(window, e, frameBorderColour_);
    window->SetMargin(framed ? frameMargin_ : 0);
    ResetRow();
}

void cKiv_InterfaceGadget::RegisterFrameZones(cKiv_Window* window) {
    cKiv_MouseSurface* surface = window->GetMouseSurface();
    float w, h;
    window->GetSize(&w, &h);
    KivMouseZone body;
    body.id = kKivZoneBody;
    body.x = 0;
    // The body zone is centred half a title bar low, so it ends where the title zone begins. With
    // height 2, title bar 0.2 and no content offset, it spans -1 to 0.8 and the title 0.8 to 1.
    body.y = contentOffsetY_ - titleBarHeight_ / 2;
    body.w = w;
    body.h = h - titleBarHeight_;
    body.firesWhileHeld = 1;
    surface->RegisterZone(body);
    // The copy carries over x, width and firing while held, so both zones can drag the window.
    KivMouseZone title = body;
    title.id = kKivZoneTitle;
    title.y = (h - titleBarHeight_) / 2;
    title.h = titleBarHeight_;
    surface->RegisterZone(title);
}

// Works in two phases: while a button is held on either zone the window follows the pointer, and
// the first pass after that settles whether a title press was a click.
void cKiv_InterfaceGadget::FrameDrag(cKiv_Window* window) {
    cKiv_MouseSurface* surface = window->GetMouseSurface();
    cKiv_Desktop* desktop = window->GetDesktop();
    const int32_t held = surface->GetHeldZoneId();
    const bool captured = desktop && desktop->GetPressedSurface() == surface;
    if (captured && (held == kKivZoneBody || held == kKivZoneTitle) &&
        (surface->GetCurrentReport().mods & kHeldButtons)) {
        float px, py, ox, oy, sx, sy, x, y, w, h;
        desktop->GetPointer(&px, &py);
        surface->GetPressPosition(&ox, &oy);
        window->GetRect(&x, &y, &w, &h);
        // Subtracting the press position keeps the grabbed point under the pointer.
        window->SetPosition(px - ox, py - oy);
        if (window->IsMinimised()) window->KeepOnScreen(1);
        desktop->GetLastPressPosition(&sx, &sy);
        const bool moved =
            std::fabs(px - sx) > kMoveThreshold || std::fabs(py - sy) > kMoveThreshold;
        // A window dragged away stays open after use.
        if (moved) window->SetKeepOpen(1);
        window->SetFrameDrag(1, moved ? 1 : 0);
        return;
    }
    if (window->IsFrameDragging() && surface->GetPressedZoneId() == kKivZoneTitle) {
        // An unmoved click on the title of a window that was already frontmost minimises it if it
        // stays open, else cancels it. A click that merely brought it to the front does neither.
        if (!window->WasMoved() && window->GetWasFrontmost())
            pendingActivation_ = window->GetKeepOpen() ? kKivZoneMinimise : kKivZoneCancel;
        window->SetFrameDrag(0, window->WasMoved());
    }
}

void cKiv_InterfaceGadget::DrawTitle(const char* text) {
    if (!text) return;
    hasTitle_ = 1;
    float w, h;
    Inner(&w, &h);
    titleText_->SetAlignment(0, 0);
    BeginFlatText();
    titleText_->DrawLine(text, 0, h / 2 - titleText_->GetHeight() / 2 + contentOffsetY_, 0);
    EndFlatText();
}

// Text over the lit boxes: unlit, blended, without depth writes.
void cKiv_InterfaceGadget::BeginFlatText() {
    KivGL_EnableLighting(0);
    KivGL_SetDepthMask(0);
    KivGL_EnableBlend(1);
}

// Sets fixed states instead of restoring saved ones, so these pairs must not be nested.
void cKiv_InterfaceGadget::EndFlatText() {
    KivGL_EnableBlend(0);
    KivGL_SetDepthMask(1);
    KivGL_EnableLighting(1);
}

// Must run after the frame is drawn and before the next ResetPerFrame, which drops the request. A
// cancel that activates nothing falls back to OK; a minimise has no fallback. The request is
// cleared either way, so it is tried once.
void cKiv_InterfaceGadget::ApplyPendingActivation(cKiv_MouseSurface* surface) {
    if (!pendingActivation_) return;
    if (!surface->ActivateZone(pendingActivation_) && pendingActivation_ == kKivZoneCancel)
        surface->ActivateZone(kKivZoneOk);
    pendingActivation_ = 0;
}
