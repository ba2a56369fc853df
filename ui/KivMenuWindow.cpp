// The menu window's life: creation, the openers that bring an existing menu forward, the
// bottom bar's toggles and the measuring of its rows.
#include "ui/KivMenuWindow.h"

#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMenuShared.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cmath>

// Builds menu windows, finds open ones to reuse, and works out how large each must be. The openers
// look for a menu with the same source (factory and argument, table, or builder) and raise it, or
// else make a window and hand it that source; those called from a zone then ask the calling window
// to close. MeasureAndPlace sizes the window through Measure, whose row heights must agree with
// the steps of the drawing code, or rows would drift out of the frame.
KivMenuColours& KivMenu_Colours() {
    static KivMenuColours colours;
    return colours;
}

// Lengths are fractions of the screen height, which counts as 1. At scale 1 th is 0.016 and g
// 0.004, so rh is 0.02, bh 0.03, hh 0.008 and cw 0.0528; at 0.5 each is halved.
KivMenuMetrics KivMenuMetrics::At(float scale) {
    KivMenuMetrics m{};
    m.th = 0.016f * scale;
    m.g = 0.004f * scale;
    m.rh = m.th + m.g;
    m.bh = 1.5f * m.rh;
    m.hh = m.th / 2;
    m.cw = 3.3f * m.th;
    return m;
}

// The half-screen rectangle is only a start, replaced by the measured size once there are rows to
// show. A null desktop is accepted and skips the raise request.
cKiv_Window_Lite::cKiv_Window_Lite(cKiv_Desktop* desktop) : cKiv_Window(desktop, kKivWindowMenu) {
    SetRect(0, 0, 0.5f, 0.5f);
    GetMouseSurface()->SetOpaque(1);
    SetPinned(0);
    SetCloseOnQuit(1);
    SetCloseAfterUse(1);
    SetLayer(kKivLayerPopup);
    if (desktop) desktop->SetRaiseRequest(this);
    SwitchContent(Draw);
}

// The list goes with its unique_ptr, while the texts are a plain handle that has to be freed by
// hand.
cKiv_Window_Lite::~cKiv_Window_Lite() {
    KivHandle_Free(&entryTexts_);
}

void cKiv_Window_Lite::SetBorderColors(uint32_t covered, uint32_t front) {
    KivMenu_Colours().borderCovered = covered;
    KivMenu_Colours().borderFront = front;
}

cKiv_Window_Lite* cKiv_Window_Lite::Create(cKiv_Desktop* desktop) {
    auto* menu = new cKiv_Window_Lite(desktop);
    if (desktop) desktop->AddWindow(menu);
    return menu;
}

// The caller's desktop wins over the global one. With neither, the menu comes back unlinked and
// unplaced.
cKiv_Window_Lite* cKiv_Window_Lite::OpenAfter(cKiv_Window* caller) {
    cKiv_Desktop* d = caller && caller->GetDesktop() ? caller->GetDesktop() : gKiv_Desktop;
    auto* menu = new cKiv_Window_Lite(d);
    if (!d) return menu;
    d->AddWindowAfter(menu, caller);
    float x, y;
    d->GetLastPressPosition(&x, &y);
    menu->SetPosition(x, y);
    return menu;
}

void cKiv_Window_Lite::SetEntries(const KivMenuEntry* entries, const char* title, KivHandle texts) {
    entries_ = entries;
    if (title) title_ = title;
    // Passing the handle already held must not free it, since it stays in use; a different handle,
    // or null, releases the old texts.
    if (texts != entryTexts_) KivHandle_Free(&entryTexts_);
    entryTexts_ = texts;
    const uint32_t size = texts ? KivHandle_GetSize(texts) : 0;
    if (size != textSizeSeen_ && gKiv_MouseSurface) gKiv_MouseSurface->ClearZones();
    textSizeSeen_ = size;
}

// Takes ownership of `list` and deletes the one held before. Factory and argument stay as the
// menu's identity, which the openers compare to find it again.
void cKiv_Window_Lite::SetList(KivMenuFactory factory, intptr_t argument, kiv::ui::MenuList* list) {
    factory_ = factory;
    factoryArg_ = argument;
    list_.reset(list);
}

namespace {
// Back to front, the first menu that `match` accepts.
template <typename Match> cKiv_Window_Lite* FindMenu(cKiv_Desktop* d, Match match) {
    if (!d) return nullptr;
    for (cKiv_Window* w = d->GetBackMost(); w; w = w->GetNextInFront()) {
        // IsMenuWindow is what makes the cast below valid. A menu already asked to be deleted is
        // passed over, so an opener makes a new one instead of raising one about to vanish.
        if (!w->IsMenuWindow() || w->GetDeleteRequest()) continue;
        auto* menu = static_cast<cKiv_Window_Lite*>(w);
        if (match(menu)) return menu;
    }
    return nullptr;
}

cKiv_Desktop* DesktopOf(cKiv_Window* w) {
    return w && w->GetDesktop() ? w->GetDesktop() : gKiv_Desktop;
}

// An existing menu brought forward to the last press position.
void BringForward(cKiv_Window_Lite* menu) {
    menu->BringToFront();
    float x, y;
    menu->GetDesktop()->GetLastPressPosition(&x, &y);
    menu->SetPosition(x, y);
    // Has to follow the move, because a press near an edge can put part of the menu outside the
    // screen.
    menu->KeepOnScreen(1);
}
} // namespace

cKiv_Window_Lite* cKiv_Window_Lite::OpenMenu(cKiv_Desktop* desktop, KivMenuFactory factory,
                                             intptr_t argument, int32_t atPress) {
    if (!desktop || !factory) return nullptr;
    cKiv_Window_Lite* menu = FindMenu(desktop, [&](cKiv_Window_Lite* m) {
        // The argument counts too: one factory with levels 1 and 2 gives two separate menus.
        return m->factory_ == factory && m->factoryArg_ == argument && m->list_;
    });
    if (menu) {
        menu->BringToFront();
        // Unlike BringForward, this leaves an existing menu where it is and does not take it to
        // the press position.
        if (atPress) menu->KeepOnScreen(1);
        return menu;
    }
    // A list that could not be made opens nothing.
    kiv::ui::MenuList* list = factory(argument);
    if (!list) return nullptr;
    menu = Create(desktop);
    menu->SetList(factory, argument, list);
    if (atPress) {
        float x, y;
        desktop->GetLastPressPosition(&x, &y);
        menu->SetPosition(x, y);
    }
    return menu;
}

// The zone carries the factory in intArg and the level in ptrArg, as DrawListRow packs them. Open
// menus are searched before the factory runs, so no list is built only to be discarded. The
// calling window closes last because OpenAfter still needs it for the desktop and the stacking
// place.
void cKiv_Window_Lite::OpenSubmenuFromZone(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_Desktop* d = DesktopOf(window);
    auto factory = reinterpret_cast<KivMenuFactory>(zone ? zone->intArg : 0);
    if (!d || !factory) return;
    const auto argument = intptr_t(zone->ptrArg);
    if (cKiv_Window_Lite* menu = FindMenu(d, [&](cKiv_Window_Lite* m) {
            return m->factory_ == factory && m->factoryArg_ == argument && m->list_;
        })) {
        BringForward(menu);
    } else if (kiv::ui::MenuList* list = factory(argument)) {
        OpenAfter(window)->SetList(factory, argument, list);
    }
    if (window) window->Close();
}

// The table's address is its identity, so equal tables at two addresses open two menus. The null
// handle means the menu owns no texts for such a table.
void cKiv_Window_Lite::OpenEntries(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_Desktop* d = DesktopOf(window);
    const auto* table = reinterpret_cast<const KivMenuEntry*>(zone ? zone->intArg : 0);
    if (!d || !table) return;
    if (cKiv_Window_Lite* menu =
            FindMenu(d, [&](cKiv_Window_Lite* m) { return m->entries_ == table; })) {
        BringForward(menu);
    } else {
        OpenAfter(window)->SetEntries(table, static_cast<const char*>(zone->ptrArg), nullptr);
    }
    if (window) window->Close();
}

void cKiv_Window_Lite::OpenEntriesFromZone(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_Desktop* d = DesktopOf(window);
    auto builder = reinterpret_cast<KivEntryBuilder>(zone ? zone->intArg : 0);
    if (!d || !builder) return;
    if (cKiv_Window_Lite* menu =
            FindMenu(d, [&](cKiv_Window_Lite* m) { return m->builder_ == builder; })) {
        BringForward(menu);
    } else {
        cKiv_Window_Lite* opened = OpenAfter(window);
        // Only the builder is stored; the table does not exist until Draw runs the builder inside
        // the new window.
        opened->builder_ = builder;
        opened->title_ = static_cast<const char*>(zone->ptrArg);
    }
    if (window) window->Close();
}

void cKiv_Window_Lite::CloseButton(cKiv_Window* window, KivMouseZone*) {
    // Keeping a menu open spares it closing after use, not its own Close.
    if (window) window->SwitchContent(nullptr);
}

void cKiv_Window_Lite::ToggleKeepOpen(cKiv_Window* window, KivMouseZone*) {
    if (window) window->SetKeepOpen(!window->GetKeepOpen());
}

void cKiv_Window_Lite::ToggleMinimise(cKiv_Window* window, KivMouseZone*) {
    if (!window) return;
    window->SetMinimised(!window->IsMinimised());
    // A fixed table is measured only while unplaced, so clearing the flag makes the next frame
    // size it with the new metrics.
    window->SetPlaced(0);
}

KivMenuMetrics cKiv_Window_Lite::Metrics() const {
    return KivMenuMetrics::At(IsMinimised() ? 0.5f : 1.0f);
}

// --- Measuring

void cKiv_Window_Lite::Measure(float screenW, float* W, float* H, float* fit) {
    const KivMenuMetrics m = Metrics();
    cKiv_TextDisplay* text = KivMenu_Shared().text;
    text->SetHeight(m.th);
    const float dialogArrow = 1.1f * text->TextWidth("...");
    const float subArrow = 1.1f * text->TextWidth(" ->");
    const char* title = list_ ? list_->GetTitle() : title_;
    // The floor leaves room for the bottom bar's three buttons: 0.0528 + 0.028 * 2.5 = 0.1228 at
    // full scale. A wider title raises it.
    float w0 = std::max(m.cw + (m.rh + m.hh) * 2.5f, title ? text->TextWidth(title) : 0.0f);
    float height = 0;
    if (list_) {
        // Must come before the count is read, as Refresh may rebuild the items.
        list_->RefreshChecks();
        for (int32_t i = 0; i < list_->GetCount(); ++i) {
            const KivMenuItem& it = *list_->ItemAt(i);
            if (it.hidden) continue;
            const float label = it.label ? text->TextWidth(it.label) : 0;
            switch (it.kind) {
            case kKivMenuAction:
                w0 = std::max(w0, label + subArrow / 2);
                break;
            case kKivMenuDialog:
                w0 = std::max(w0, label + dialogArrow);
                break;
            case kKivMenuSubmenu:
            case kKivMenuCheckbox:
                w0 = std::max(w0, label + subArrow);
                break;
            default:
                break;
            }
            // These heights mirror the steps DrawListRow takes down the window.
            height +=
                it.kind == kKivMenuSeparator || it.kind == kKivMenuMarker ? 0.25f * m.rh : m.rh;
        }
    } else if (entries_) {
        for (const KivMenuEntry* e = entries_; e->id >= 0; ++e) {
            if (e->id == kKivMenuEntrySkipped) continue;
            // Dividers count as a full row here, unlike list separators, because DrawEntryRow
            // steps a full row for them.
            height += m.rh;
            const float t = e->text ? text->TextWidth(e->text) : 0;
            const float arrow = e->kind == 1                   ? dialogArrow
                                : e->kind == 2 || e->kind == 4 ? subArrow
                                                               : 0;
            w0 = std::max(w0, t + arrow);
        }
    }
    float w = w0 + 2 * m.hh;
    // The gap under the last row is taken off. Ten plain rows at full scale give 0.2 - 0.004 +
    // 0.016 + 0.06 = 0.272.
    float h = height - m.g + 2 * m.hh + 2 * m.bh;
    const float sx = w > screenW && w > 0 ? screenW / w : 1;
    const float sy = h > 1 ? 1 / h : 1;
    // The tighter side sets one factor for both, which keeps the shape. Fifty plain rows give h =
    // 1.072, so s is about 0.933 and h ends at 1.
    const float s = std::min(sx, sy);
    if (s < 1) w *= s, h *= s;
    *W = w, *H = h, *fit = s;
}

void cKiv_Window_Lite::MeasureAndPlace() {
    // A fixed table cannot change its source between frames, so it is sized once. Lists and built
    // tables are measured again each frame.
    const bool fixedTable = entries_ && !list_ && !builder_;
    if (fixedTable && IsPlaced()) return;
    float W, H, s;
    Measure(KivWindow_ScreenWidth(), &W, &H, &s);
    // Stored even when the size below is left alone, since Draw multiplies its metrics by it.
    fitScale_ = s;
    if (fixedTable) {
        SetSize(W, H);
        KeepOnScreen(1);
        SetPlaced(1);
        return;
    }
    // A tenth of a row: a list that changes by less keeps its size (and place).
    const float threshold = Metrics().rh / 10;
    float lastW, lastH;
    GetSize(&lastW, &lastH);
    if (std::abs(W - lastW) > threshold || std::abs(H - lastH) > threshold) {
        SetSize(W, H);
        KeepOnScreen(1);
    }
}
