// The value dialog: identity by content, keys, the flip and the edited block's snapshot.
#include "ui/KivDialog.h"

#include "platform/KivGL.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"

#include <algorithm>
#include <cstring>

namespace {
// The constructor copies these pointers, so changing the defaults affects dialogs made afterwards,
// not those already open. Nothing here deletes the gadgets.
cKiv_InterfaceGadget* gDefaultGadget = nullptr;
cKiv_InterfaceGadget* gDefaultCompact = nullptr;
constexpr uint8_t kReturn = 13, kSpace = 32;
constexpr int32_t kKeyEscape = 1, kKeyEnter = 60;

// Return and space are matched by character, Enter by key code, so the record must hold both.
bool IsConfirmKey(const cKiv_Keyboard* k) {
    return k->GetChar() == kReturn || k->GetChar() == kSpace || k->GetKey() == kKeyEnter;
}

// The type check makes the cast valid; callers may pass null or another kind of window and test
// the result.
cKiv_Window_Dialog* AsDialog(cKiv_Window* w) {
    return w && w->IsDialog() ? static_cast<cKiv_Window_Dialog*>(w) : nullptr;
}
} // namespace

// A missing compact gadget falls back to the caller's own gadget before the default one: (g, null)
// gives g for both, while (null, c) gives the default normal gadget and c.
cKiv_Window_Dialog::cKiv_Window_Dialog(cKiv_Desktop* desktop, cKiv_InterfaceGadget* gadget,
                                       cKiv_InterfaceGadget* compact)
    : cKiv_Window(desktop, kKivWindowDialog), gadget_(gadget ? gadget : gDefaultGadget),
      compact_(compact  ? compact
               : gadget ? gadget
                        : gDefaultCompact) {
    SetDefaultButton(kKivZoneOk);
    SetRect(0, 0, 0.5f, 0.5f);
    SetCloseOnQuit(1);
    GetMouseSurface()->SetOpaque(1);
    SetPinned(0);
    SetLayer(kKivLayerPopup);
    // The desktop holds a single raise request, so a dialog made later replaces this one's.
    if (desktop) desktop->SetRaiseRequest(this);
    // The window's own content is the flip; the caller's content sits in content_ and is called
    // from inside DrawFlip.
    SwitchContent(DrawFlip);
}

// The restore must come before the snapshot is freed. It writes through data_, so an owner that
// frees the block earlier has to call ForgetBlock first.
cKiv_Window_Dialog::~cKiv_Window_Dialog() {
    if (cancelled_ && !GetKeepOpen()) RestoreBlock();
    KivHandle_Free(&snapshot_);
}

void cKiv_Window_Dialog::SetDefaultGadgets(cKiv_InterfaceGadget* normal,
                                           cKiv_InterfaceGadget* compact) {
    gDefaultGadget = normal;
    gDefaultCompact = compact ? compact : normal;
}

cKiv_InterfaceGadget* cKiv_Window_Dialog::GetDefaultGadget(int32_t compact) {
    return compact ? gDefaultCompact : gDefaultGadget;
}

cKiv_InterfaceGadget* cKiv_Window_Dialog::GetGadget() const {
    return IsMinimised() ? compact_ : gadget_;
}

cKiv_Window_Dialog* cKiv_Desktop::CreateDialog(cKiv_InterfaceGadget* gadget,
                                               cKiv_InterfaceGadget* compact) {
    auto* dialog = new cKiv_Window_Dialog(this, gadget, compact);
    AddWindow(dialog);
    return dialog;
}

// Measured from the normal gadget even while minimised, unlike GetGadget.
float cKiv_Window_Dialog::GetFrameMargin() const {
    return gadget_ ? gadget_->GetFrameMargin(this) : 0;
}

cKiv_Window_Dialog* cKiv_Window_Dialog::OpenAfter(cKiv_Window* caller, cKiv_InterfaceGadget* gadget,
                                                  cKiv_InterfaceGadget* compact) {
    cKiv_Desktop* d = caller && caller->GetDesktop() ? caller->GetDesktop() : gKiv_Desktop;
    auto* dialog = new cKiv_Window_Dialog(d, gadget, compact);
    // Without a desktop the dialog is returned unlinked and unplaced, and the caller has to keep
    // track of it.
    if (!d) return dialog;
    d->AddWindowAfter(dialog, caller);
    float x, y;
    d->GetLastPressPosition(&x, &y);
    dialog->SetPosition(x, y);
    return dialog;
}

// The content's address travels in the zone's integer argument and serves as the dialog's
// identity, so choosing the same entry twice raises the open dialog instead of making a second.
void cKiv_Window_Dialog::OpenFromZone(cKiv_Window* window, KivMouseZone* zone) {
    auto content = reinterpret_cast<KivWindowContent>(zone ? zone->intArg : 0);
    cKiv_Desktop* d = window && window->GetDesktop() ? window->GetDesktop() : gKiv_Desktop;
    if (!d || !content) return;
    if (cKiv_Window* found = d->FindDialog(content)) {
        found->BringToFront();
    } else {
        OpenAfter(window, nullptr, nullptr)->SetContent(content);
    }
    if (window) window->Close(); // nothing for a pinned or kept-open window
}

void cKiv_Window_Dialog::OpenFromEntry(cKiv_Window* window, KivMouseZone* zone) {
    OpenFromZone(window, zone);
}

int32_t cKiv_Window_Dialog::OnKey(cKiv_Window* window, cKiv_Keyboard* keyboard) {
    auto* dialog = AsDialog(window);
    if (!dialog || !keyboard) return 0;
    // The dialog's own handler goes first; a non-zero result stops the standard keys, so it can
    // take over Return or Escape.
    if (dialog->keyHandler_) {
        if (int32_t used = dialog->keyHandler_(window, keyboard)) return used;
    }
    if (IsConfirmKey(keyboard)) {
        window->GetMouseSurface()->ActivateZone(window->GetDefaultButton());
        return 1;
    }
    if (keyboard->GetKey() == kKeyEscape) {
        // Marks the dialog before it starts to leave, because the destructor reads the mark to
        // decide whether to write the snapshot back.
        dialog->cancelled_ = 1;
        window->SwitchContent(nullptr);
        return 1;
    }
    return 0;
}

void cKiv_Window_Dialog::DrawFlip(cKiv_Window* window) {
    auto* dialog = AsDialog(window);
    if (!dialog) return;
    int32_t state, event;
    window->GetState(&state, &event);
    // Keys are connected on the opened event, so OnKey serves the dialog from its first drawn
    // frame.
    if (event == kKivWindowEventOpened) {
        window->SetKeyCallback(OnKey);
        window->SetCursor(1);
    }
    // Depth left by windows drawn earlier would otherwise cut into the dialog as it turns.
    KivGL_ClearDepth();
    double openness, closedness;
    window->GetFade(&openness, &closedness);
    // Squaring eases the movement near the open position: at closedness 0.5, c is 0.25, which
    // turns an opening dialog by 45 degrees and a closing one by -15.
    const auto c = float(closedness * closedness);
    float x, y, w, h;
    window->GetRect(&x, &y, &w, &h);
    auto content = dialog->content_;
    if (state == kKivWindowOpening || state == kKivWindowOpenRequested) {
        KivGL_PushMatrix();
        // At c = 1 the offset plus y is 0.6 whatever the dialog's place; the closing branch ends
        // at -0.6 in the same way.
        KivGL_Translate(0, c * (0.6f - y), c);
        KivGL_RotateAboutAxis(c * 180, 1);
        if (content) content(window);
        KivGL_PopMatrix();
    } else if (state == kKivWindowClosing || state == kKivWindowSwitchRequested) {
        KivGL_PushMatrix();
        KivGL_Translate(0, -c * (y + 0.6f), c);
        KivGL_RotateAboutAxis(c * -60, 0);
        if (content) content(window);
        KivGL_PopMatrix();
        // Deletion is requested after the last draw and not done here, since this function still
        // runs on the window.
        if (window->IsClosed()) window->RequestDelete();
    } else if (content) {
        content(window);
    }
}

// --- The edited block

const cKiv_Window_Dialog* cKiv_Window_Dialog::OtherEditorOf(const void* data) const {
    cKiv_Desktop* d = GetDesktop();
    if (!d || !data) return nullptr;
    // The back-most window is not examined.
    cKiv_Window* back = d->GetBackMost();
    for (cKiv_Window* w = back ? back->GetNextInFront() : nullptr; w; w = w->GetNextInFront()) {
        const auto* other = AsDialog(w);
        // Blocks are matched by address alone; the lengths are not compared.
        if (other && other != this && other->data_ == data) return other;
    }
    return nullptr;
}

void cKiv_Window_Dialog::EditBlock(void* data, int32_t length) {
    if (!data || length <= 0) return;
    KivHandle_Free(&snapshot_);
    data_ = data;
    length_ = length;
    const cKiv_Window_Dialog* other = OtherEditorOf(data);
    // Another editor may have changed the block already. If the first dialog opened on 5 and made
    // it 7, a fresh copy would hold 7, while its snapshot still holds 5.
    if (other && other->snapshot_) {
        snapshot_ = KivHandle_Duplicate(other->snapshot_);
    } else if ((snapshot_ = KivHandle_Alloc(uint32_t(length)))) {
        std::memcpy(KivHandle_Ptr<uint8_t>(snapshot_), data, size_t(length));
    }
}

void cKiv_Window_Dialog::RestoreBlock() {
    // While another dialog edits the block, writing back would wipe out its changes; that dialog
    // has its own copy of the snapshot for its own cancel.
    if (!snapshot_ || !data_ || OtherEditorOf(data_)) return;
    // Never more than the block this dialog was given, whatever the shared snapshot holds.
    const uint32_t n = std::min(KivHandle_GetSize(snapshot_), uint32_t(length_));
    std::memcpy(data_, KivHandle_Ptr<uint8_t>(snapshot_), n);
}

void cKiv_Window_Dialog::ForgetBlock(const void* data) {
    if (!gKiv_Desktop || !data) return;
    for (cKiv_Window* w = gKiv_Desktop->GetBackMost(); w; w = w->GetNextInFront()) {
        auto* dialog = AsDialog(w);
        if (dialog && dialog->data_ == data) {
            // With data_ null, RestoreBlock returns at once, so cancelling afterwards cannot write
            // into the departed block.
            dialog->data_ = nullptr;
            KivHandle_Free(&dialog->snapshot_);
        }
    }
}
