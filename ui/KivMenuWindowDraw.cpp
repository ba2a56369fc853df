// The menu window's frame: drag and title-bar clicks, the rows, the bars.
#include "platform/KivGL.h"
#include "ui/KivTextDisplayCyber.h"
#include "ui/KivButton.h"
#include "ui/KivCyberFont.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivFont.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivMenuShared.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivTextDisplay.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
// Draws a menu window frame by frame and turns presses on it into moves and clicks. Draw gets the
// table from the builder if there is one, has the window measured, scales the metrics to fit, then
// handles dragging, rows and bars in that order; a click on the title bar is held back until the
// buttons' zones are registered. The drawing objects are shared by all menus and keep their
// settings between calls, so each step sets the height, opacity or colours it relies on.
// Coordinates are relative to the window's centre, with y growing upwards.
std::unique_ptr<KivMenuShared> gShared;

// The label of a row with its arrow ("..." or " ->"), in a buffer reused by every row.
const char* WithArrow(const char* label, const char* arrow) {
    // The returned pointer is good only until the next call, so a row must finish drawing its text
    // before another row asks for one. A null label yields the arrow alone.
    static std::string buffer;
    buffer.assign(label ? label : "");
    buffer.append(arrow);
    return buffer.c_str();
}

constexpr const char* kCheckMark = "\xA4\xA4HL\xC3\xA4\xA4h";
constexpr const char* kKeepOpenHelp =
    "If checked, this will\rbecome a re-usable\rpermanent menu\rinstead of closing\rafter 1 use.";
} // namespace

KivMenuShared& KivMenu_Shared() {
    if (!gShared) {
        // The font is looked up on the first call only; a desktop font set later has no effect
        // until KivMenu_ResetShared drops the objects.
        cKiv_Font* font = gKiv_Desktop ? gKiv_Desktop->GetFont() : nullptr;
        auto* s = new KivMenuShared{};
        if (font) {
            auto* t = new cKiv_TextDisplay_SpriteQuad(0xffffff, nullptr, 0, 0.016f, 0);
            t->SetFont(font);
            s->text = t;
        } else {
            s->text = new cKiv_TextDisplay_Cyber(0xffffff, nullptr, 0, 0.016f, 0);
        }
        s->box = new cKiv_InterfaceShape();
        s->row = new cKiv_SimpleButton();
        s->bar = new cKiv_LiteButton_2d(font);
        s->drag = new cKiv_SimpleButton();
        s->drag->SetClickSound(0);
        s->drag->SetHoverSoundFlag(0);
        gShared.reset(s);
    }
    return *gShared;
}

void KivMenu_ResetShared() {
    if (!gShared) return;
    // The struct holds raw pointers and has no destructor, so its members must be deleted before
    // the struct itself goes.
    delete gShared->text;
    delete gShared->box;
    delete gShared->row;
    delete gShared->bar;
    delete gShared->drag;
    gShared.reset();
}

void cKiv_Window_Lite::ResetForTests() {
    KivMenu_ResetShared();
    KivMenu_Colours() = KivMenuColours{};
}

int32_t cKiv_Window_Lite::IsFront() const {
    return IsFrontmost();
}

void cKiv_Window_Lite::HandleDrag(const KivMenuMetrics& m, float w, float h, int32_t* clickId) {
    KivMenuShared& s = KivMenu_Shared();
    const float bh = m.bh;
    s.drag->SetFiresWhileHeld(1);
    // The body zone spans everything below the title bar: its height is h - bh, so its centre sits
    // bh / 2 below the window's. The title zone covers the remaining strip at the top.
    s.drag->InvisibleZone(0, -bh / 2, w, h - bh, nullptr, kKivZoneBody, nullptr, 0);
    s.drag->InvisibleZone(0, (h - bh) / 2, w, bh, nullptr, kKivZoneTitle, nullptr, 0);
    // The button is shared, so the held mode is switched off again for the next menu.
    s.drag->SetFiresWhileHeld(0);
    cKiv_Desktop* d = GetDesktop();
    cKiv_MouseSurface* surface = GetMouseSurface();
    // The held zone is dropped on the release, so a held zone is a held button.
    const int32_t held = surface->GetHeldZoneId();
    const uint8_t button = surface->GetPressReport().button;
    // The press must belong to this window's surface and have started on one of the two drag
    // zones; holding a row or a bar button does not move the menu.
    const bool dragging = d->GetPressedSurface() == surface &&
                          (held == kKivZoneBody || held == kKivZoneTitle) &&
                          (button == 1 || button == 2);
    if (dragging) {
        float px, py, ox, oy, pressX, pressY;
        d->GetPointer(&px, &py);
        surface->GetPressOffset(&ox, &oy);
        d->GetLastPressPosition(&pressX, &pressY);
        // Subtracting the press offset keeps the grabbed point under the pointer, with no jump
        // when the drag begins.
        SetPosition(px - ox, py - oy);
        if (IsMinimised()) KeepOnScreen(0);
        // Marks a drag in progress, so the first frame after the release can tell that it has just
        // ended.
        dragMarker_ = GetSerial();
        // Up to 0.01 on both axes still counts as a click. A pointer 0.02 to the right of the
        // press makes it a move, which also keeps the menu open; returning to the start clears
        // moved_ but not the kept-open state.
        if (std::abs(px - pressX) > 0.01f || std::abs(py - pressY) > 0.01f) {
            if (!cancelMenu_) SetKeepOpen(1);
            moved_ = 1;
        } else {
            moved_ = 0;
        }
    } else if (dragMarker_ == GetSerial()) {
        // A title-bar click without a move minimises or restores a kept-open menu and closes
        // another. The menu must already have been in front, so a click that only raises it does
        // neither.
        if (surface->GetPressedZoneId() == kKivZoneTitle && !moved_ && GetWasFrontmost())
            *clickId = GetKeepOpen() ? kKivZoneMinimise : kKivZoneCancel;
        dragMarker_ = 0;
    }
}

float cKiv_Window_Lite::RowZone(float y, float w, float h, const char* help, int32_t id,
                                KivZoneCallback cb, intptr_t intArg, void* ptrArg,
                                int32_t enabled) {
    cKiv_SimpleButton* row = KivMenu_Shared().row;
    // The row button is shared, so its arguments are replaced for each row; otherwise a row would
    // pass on those of the previous one.
    row->SetZoneArgs(intArg, ptrArg);
    if (enabled && itemCursor_) KivUi_SetNextZoneCursor(*itemCursor_);
    // A disabled row still gets its zone and help, but a null callback, so pressing it runs
    // nothing.
    row->InvisibleZone(0, y, w, h, help, id, enabled ? cb : nullptr, intArg);
    // The glow is read back from the zone just registered, and is 0 when there is no surface or no
    // such zone.
    const KivMouseZone* z = gKiv_MouseSurface ? gKiv_MouseSurface->FindZone(id) : nullptr;
    return z ? float(z->glow) : 0;
}

void cKiv_Window_Lite::DrawListRow(const KivMenuItem& it, int32_t id, const KivMenuMetrics& m,
                                   float w, float* y, float opacity) {
    KivMenuShared& s = KivMenu_Shared();
    const KivMenuColours& c = KivMenu_Colours();
    // Separators and markers return before RowZone, so they cannot be hovered or pressed. A marker
    // is a fifth as wide as a separator and a fifth as opaque.
    if (it.kind == kKivMenuSeparator || it.kind == kKivMenuMarker) {
        const float t = it.kind == kKivMenuSeparator ? 1.0f : 0.2f;
        // *y is the centre of a full row, whose top is at *y + rh / 2. A strip of height rh / 4
        // starting there has its centre rh / 8 lower, hence 0.375 * rh; stepping by rh / 4 then
        // puts the next row right under it.
        s.box->DrawGlowDiamondAt(0, *y + 0.375f * m.rh, t * w, m.rh / 4, c.separator, t * opacity);
        *y -= m.rh / 4;
        return;
    }
    const float rowOpacity = (it.enabled ? 1.0f : 0.3f) * opacity;
    const float subArrow = 1.1f * s.text->TextWidth(" ->");
    const char* text = it.label ? it.label : "";
    uint32_t colour = c.action;
    KivZoneCallback cb = it.callback;
    intptr_t intArg = it.argument;
    void* ptrArg = reinterpret_cast<void*>(it.data);
    float arrow = 0;
    switch (it.kind) {
    case kKivMenuDialog:
        text = WithArrow(it.label, "...");
        colour = c.dialog;
        arrow = 1.1f * s.text->TextWidth("...");
        break;
    case kKivMenuSubmenu:
        text = WithArrow(it.label, " ->");
        colour = c.submenu;
        // This order, factory as the int argument and level as the pointer, is what
        // OpenSubmenuFromZone unpacks. The item's own callback is not used.
        intArg = intptr_t(it.submenuFactory);
        ptrArg = reinterpret_cast<void*>(it.argument);
        cb = OpenSubmenuFromZone;
        break;
    case kKivMenuCheckbox:
        colour = c.checkText;
        // The tag takes the place of the variable's width, while the int argument remains the
        // variable's address.
        ptrArg = reinterpret_cast<void*>(intptr_t(it.tag));
        arrow = subArrow;
        break;
    default:
        break;
    }
    // The extra th gives half a text height of padding on each side. A text 0.1 wide at full scale
    // makes lw 0.116, and the action markers below land at -0.05 and 0.05, the ends of the text.
    const float lw = s.text->TextWidth(text) + m.th;
    const float glow = RowZone(*y, lw + arrow, m.rh, it.help, id, cb, intArg, ptrArg, it.enabled);
    // Drawn before the label so that the text lies on top; a glow too faint to see is skipped.
    if (glow / 2 > 0.001f)
        s.box->DrawGlowBarAt(0, *y, 0, lw + arrow, m.rh, 0.18f, c.hover, glow / 2);
    if (it.kind == kKivMenuAction) {
        if (it.checked)
            s.box->DrawGlowDiamondAt(-lw / 2 + m.th / 2, *y, 0.8f * m.rh, 1.75f * m.rh, c.marker,
                                     rowOpacity);
        if (it.extra)
            s.box->DrawGlowDiamondAt(lw / 2 - m.th / 2, *y, 0.8f * m.rh, 1.75f * m.rh, c.marker,
                                     rowOpacity);
    }
    s.text->SetOpacity(rowOpacity);
    s.text->DrawLineInColour(text, colour, -s.text->TextWidth(text) / 2, *y, 0);
    if (it.kind == kKivMenuCheckbox) {
        // An unchecked box keeps a faint mark, showing that the row can be checked. On a disabled
        // row the factors multiply: a checked mark gets 0.8 * 0.3 = 0.24 of the menu's opacity.
        s.text->SetOpacity((it.checked ? 0.8f : 0.1f) * rowOpacity);
        s.text->DrawLineInColour(kCheckMark, c.checkMark, -(lw + subArrow) / 2 + 0.75f * m.th, *y,
                                 0);
    }
    *y -= m.rh;
}

void cKiv_Window_Lite::DrawEntryRow(const KivMenuEntry& e, int32_t id, const KivMenuMetrics& m,
                                    float w, float* y, float opacity) {
    KivMenuShared& s = KivMenu_Shared();
    // A divider registers no zone, yet DrawRows has already counted an id for it.
    if (e.kind == 5) {
        s.box->DrawGlowBarAt(0, *y, 0, w - m.th, m.rh / 4, 0.18f, 0xa0c0c0, opacity);
        *y -= m.rh;
        return;
    }
    const char* text = e.text ? e.text : "";
    // Kinds 1 and 2 use a fixed opener and ignore the entry's callback; a kind not listed keeps
    // null and shows as a row that does nothing.
    KivZoneCallback cb = nullptr;
    switch (e.kind) {
    case 1:
        text = WithArrow(e.text, "..."), cb = cKiv_Window_Dialog::OpenFromEntry;
        break;
    case 2:
        text = WithArrow(e.text, " ->"), cb = OpenEntries;
        break;
    case 3:
        cb = e.callback;
        break;
    case 4:
        text = WithArrow(e.text, " ->"), cb = e.callback;
        break;
    default:
        break;
    }
    const float lw = s.text->TextWidth(text) + m.th;
    const float glow = RowZone(*y, lw, m.rh, e.help, id, cb, e.intArg, e.ptrArg, 1);
    if (glow / 2 > 0.001f)
        s.box->DrawGlowBarAt(0, *y, 0, lw, m.rh, 0.18f, KivMenu_Colours().hover, glow / 2);
    s.text->SetOpacity(opacity);
    s.text->DrawLineInColour(text, e.highlight == 1 ? 0xffff00 : 0xa0c0c0,
                             -s.text->TextWidth(text) / 2, *y, 0);
    *y -= m.rh;
}

void cKiv_Window_Lite::DrawRows(const KivMenuMetrics& m, float w, float h, float opacity) {
    // Centres the column between the bars. Ten plain rows at full scale make h 0.272, so y starts
    // at 0.106 - 0.016 = 0.09 and the last row is at -0.09, leaving the same margin above and
    // below.
    float y = (h - 2 * m.bh) / 2 - m.th;
    if (list_) {
        for (int32_t i = 0; i < list_->GetCount(); ++i) {
            const KivMenuItem& it = *list_->ItemAt(i);
            // Hidden items keep their ids, so later rows keep theirs.
            if (!it.hidden) DrawListRow(it, i + 1, m, w, &y, opacity);
        }
    } else if (entries_) {
        // Skipped entries use up no id, unlike hidden list items: with the second of three skipped
        // the zones are 1 and 2, whereas a list with its second item hidden gives 1 and 3.
        int32_t id = 0;
        for (const KivMenuEntry* e = entries_; e->id >= 0; ++e)
            if (e->id != kKivMenuEntrySkipped) DrawEntryRow(*e, ++id, m, w, &y, opacity);
    }
}

void cKiv_Window_Lite::DrawBars(const KivMenuMetrics& m, float w, float h, float opacity,
                                int32_t front) {
    KivMenuShared& s = KivMenu_Shared();
    const KivMenuColours& c = KivMenu_Colours();
    const float bh = m.bh, barY = -(h - bh) / 2;
    s.box->DrawBevelBoxAt(0, (h - bh) / 2, 0, w, bh, 0, c.frameFill,
                          front ? c.borderFront : c.borderCovered);
    const char* title = list_ ? list_->GetTitle() : title_;
    if (title) {
        s.text->SetOpacity(opacity);
        s.text->DrawLineInColour(title, c.title, -s.text->TextWidth(title) / 2, (h - bh) / 2, 0);
    }
    s.box->DrawBevelBoxAt(0, barY, 0, w, bh, 0, c.frameFill,
                          front ? c.borderFront : c.borderCovered);

    cKiv_LiteButton_2d* b = s.bar;
    b->SetOpacity(opacity);
    const uint32_t* pair = front ? c.buttonFront : c.buttonCovered;
    b->SetColorPair(pair[0], pair[1]);
    b->SetTextColor(c.closeText);
    b->SetSize(m.cw, m.rh, 0);
    b->SetTextScale(0.7f);
    b->SetHelpLines("Close this menu.", nullptr, nullptr);
    // The zone is kKivZoneOk under either label, which is why Draw can turn a title-bar cancel
    // into it.
    b->DrawAt((w - m.cw) / 2 - m.hh, barY, cancelMenu_ ? "Cancel" : "Close", "Close this menu.",
              kKivZoneOk, CloseButton, 0);
    // A cancel menu has no keep-open or minimise button, matching HandleDrag, which does not keep
    // such a menu open.
    if (cancelMenu_) return;
    // Puts the button's left edge hh inside the frame. With w = 0.2 at full scale keepX is 0.008 -
    // 0.09 = -0.082, and the minimise button follows at -0.054, a gap of hh between them.
    const float keepX = m.hh - (w - m.rh) / 2;
    b->SetColorPair(0xfffff9e0, 0xff808080);
    b->SetTextColor(c.keepOpenText);
    b->SetSize(m.rh, m.rh, 0);
    b->SetHelpLines(kKeepOpenHelp, nullptr, nullptr);
    b->DrawAt(keepX, barY, GetKeepOpen() ? "P" : " ", kKeepOpenHelp, kKivZoneKeepOpen,
              ToggleKeepOpen, 0);
    const char* minimiseHelp = IsMinimised() ? "Make this\rwindow return\rto its normal size."
                                             : "Make this\rwindow smaller.";
    b->SetColorPair(c.buttonCovered[0], c.buttonCovered[1]);
    b->SetTextColor(c.minimiseText);
    b->SetTextScale(1.2f);
    b->SetHelpLines(minimiseHelp, nullptr, nullptr);
    b->DrawAt(keepX + m.rh + m.hh, barY, IsMinimised() ? "+" : "-", minimiseHelp, kKivZoneMinimise,
              ToggleMinimise, 0);
}

void cKiv_Window_Lite::Draw(cKiv_Window* window) {
    if (!window || !window->IsMenuWindow()) return;
    auto* menu = static_cast<cKiv_Window_Lite*>(window);
    if (menu->builder_) {
        // Last frame's table is forgotten, but its texts stay until the builder hands new
        // ones: the zones registered from them may still fire before this frame.
        menu->entries_ = nullptr;
        menu->builder_(window);
    }
    // A builder that supplied no table leaves nothing to measure or draw in this frame.
    if (!menu->entries_ && !menu->list_) return;
    int32_t state, event;
    window->GetState(&state, &event);
    if (event == kKivWindowEventOpened) {
        window->SetKeyCallback(cKiv_Window_Info::OnKey);
        window->SetCursor(1);
    }
    // Has to run before the metrics are scaled, since it updates fitScale_, and before GetRect,
    // since it may resize the window.
    menu->MeasureAndPlace();

    KivMenuMetrics m = menu->Metrics();
    const float s = menu->fitScale_;
    m.th *= s, m.g *= s, m.rh *= s, m.bh *= s, m.hh *= s, m.cw *= s;
    double openness, closedness;
    window->GetFade(&openness, &closedness);
    const float opacity = state == kKivWindowSteady ? 1.0f : float(openness);
    // Deletion is only requested, so the window stays valid for the rest of this frame.
    if (window->IsClosed()) window->RequestDelete();
    float x, y, w, h;
    window->GetRect(&x, &y, &w, &h);

    KivMenuShared& sh = KivMenu_Shared();
    // Measuring leaves the shared text at the unscaled height, so the fitted one is set again
    // before anything is drawn.
    sh.text->SetHeight(m.th);
    sh.text->SetAlignment(-1, 0);
    int32_t clickId = 0;
    menu->HandleDrag(m, w, h, &clickId);

    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    const KivMenuColours& c = KivMenu_Colours();
    const int32_t front = menu->IsFront();
    sh.box->SetOpacity(c.frameOpacity * opacity);
    sh.box->SetAbsoluteBevel(m.hh / 4);
    sh.box->SetColourPair(c.frameFill, front ? c.borderFront : c.borderCovered);
    sh.box->DrawBevelBoxAt(0, 0, 0, w, h - 2 * m.bh, 0, c.frameFill,
                           front ? c.borderFront : c.borderCovered);
    // Rows are drawn at the plain fade opacity; the frame's own translucency applies to the panel
    // and, set again below, to the bars.
    sh.box->SetOpacity(opacity);
    menu->DrawRows(m, w, h, opacity);
    sh.box->SetOpacity(c.frameOpacity * opacity);
    menu->DrawBars(m, w, h, opacity, front);
    // The text display is shared, so a faded or disabled row must not leave its opacity behind.
    sh.text->SetOpacity(1);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    KivGL_EnableBlend(0);

    if (clickId) {
        cKiv_MouseSurface* surface = window->GetMouseSurface();
        // The bar's button answers for cancel when no separate cancel zone exists. This runs after
        // DrawBars because that is where the button's zone is registered.
        if (clickId == kKivZoneCancel && !surface->FindZone(kKivZoneCancel)) clickId = kKivZoneOk;
        surface->ActivateZone(clickId);
    }
}
