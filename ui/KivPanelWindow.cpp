// The tabbed panel window: its pages, the tab strip, the switch by tab and the frame.
#include "ui/KivPanelWindow.h"

#include "platform/KivGL.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr double kFirstOpening = 0.001;
constexpr const char* kTabHelp = "Click to bring to front.";

cKiv_Window_Panel* AsPanel(cKiv_Window* w) {
    return w && w->IsPanelWindow() ? static_cast<cKiv_Window_Panel*>(w) : nullptr;
}
} // namespace

cKiv_Window_Panel* cKiv_Desktop::CreatePanelWindow(cKiv_InterfaceGadget* gadget) {
    auto* window = new cKiv_Window_Panel(this, gadget);
    AddWindow(window);
    return window;
}

cKiv_Window_Panel::cKiv_Window_Panel(cKiv_Desktop* desktop, cKiv_InterfaceGadget* gadget)
    : cKiv_Window(desktop, kKivWindowPanel), gadget_(gadget) {
    SetRect(0, 0, 0.5f, 0.5f);
    // The first opening is all but instant; the panel time applies from its end on.
    SetAnimationTime(kFirstOpening);
    SwitchContent(Draw);
    GetMouseSurface()->SetOpaque(1);
    SetEdgeFlags(1, 1);
    SetLayer(kKivLayerPanel);
}

cKiv_Window_Panel::~cKiv_Window_Panel() {
    if (studio_) studio_->ForgetWindow(this);
    for (Slot& s : slots_) {
        delete s.page;
        s.page = nullptr;
    }
}

void cKiv_Window_Panel::AddPanel(kiv::ui::Panel* page) {
    if (!page) return;
    // The window owns the pages it is given. One that finds no free slot is deleted at once, so
    // the caller's pointer may be dead after the call.
    if (count_ >= kMaxPages) {
        delete page;
        return;
    }
    slots_[count_++] = {page, 0};
}

void cKiv_Window_Panel::AddHelpPanel(const char* title, const char* shortTitle, uint32_t colour,
                                     KivPanelCallback callback, intptr_t data) {
    auto* page = new NewPanelHelpPanel(callback, data, 0);
    page->SetTitle(title);
    page->SetShortTitle(shortTitle);
    page->SetColor(colour);
    // AddPanel may delete the page, so success is read from the count and the page is not touched
    // after the call. The help mark is what later allows the cast to NewPanelHelpPanel.
    const int32_t before = count_;
    AddPanel(page);
    if (count_ > before) slots_[before].help = 1;
}

kiv::ui::Panel* cKiv_Window_Panel::GetPage(int32_t n) const {
    return n >= 0 && n < count_ ? slots_[n].page : nullptr;
}

int32_t cKiv_Window_Panel::IsHelpPage(int32_t n) const {
    return n >= 0 && n < count_ ? slots_[n].help : 0;
}

NewPanelHelpPanel* cKiv_Window_Panel::CurrentHelpPage() const {
    return IsHelpPage(current_) ? static_cast<NewPanelHelpPanel*>(slots_[current_].page) : nullptr;
}

intptr_t cKiv_Window_Panel::GetCurrentPanelData() const {
    const NewPanelHelpPanel* page = CurrentHelpPage();
    return page ? page->GetData() : 0;
}

// Reading clears the flag, so a second call returns 0 until FlagHelpPages sets it again. A 0 is
// also returned when the current page is not a help page.
int32_t cKiv_Window_Panel::TakeCurrentPanelFlag() {
    NewPanelHelpPanel* page = CurrentHelpPage();
    if (!page) return 0;
    const int32_t flag = page->GetFlag();
    page->SetFlag(0);
    return flag;
}

void cKiv_Window_Panel::FlagHelpPages(KivPanelCallback callback, int32_t value) {
    for (int32_t i = 0; i < count_; ++i) {
        if (!slots_[i].help) continue;
        auto* page = static_cast<NewPanelHelpPanel*>(slots_[i].page);
        if (page->GetCallback() == callback) page->SetFlag(value);
    }
}

float cKiv_Window_Panel::GetFrameMargin() const {
    return gadget_ ? gadget_->GetFrameMargin(this) : 0;
}

void cKiv_Window_Panel::OnTabClick(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_Window_Panel* panel = AsPanel(window);
    if (!panel || !zone) return;
    // The clicked page waits in other_ while the old one stays on show; Draw swaps the two at the
    // opened event.
    panel->other_ = int32_t(zone->intArg);
    // Closes and opens again; the opening shows the requested page.
    window->SwitchContent(window->GetContent());
    const float w = window->GetWidth();
    // Twice the tab's offset from the centre over the width: w = 0.5 and x = 0.125 give 0.5, which
    // Draw turns into its limit of 25.
    panel->tilt_ = w > 0 ? 2 * (zone->x / w) : 0;
}

// Full openness gives the current colour and zero openness the mean of both, so swapping the two
// pages at zero causes no jump. Channels of 200 and 100 give 175 at 0.5 and 150 at 0. Bits above
// the low 24 are dropped.
uint32_t cKiv_Window_Panel::BlendFrameColour(uint32_t current, uint32_t before, double openness) {
    const double c = 1 - openness;
    uint32_t out = 0;
    for (int32_t shift : {16, 8, 0}) {
        const double a = (current >> shift) & 0xff, b = (before >> shift) & 0xff;
        const double v = a * openness + (a + b) / 2 * c;
        out |= uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
    }
    return out;
}

// The buffer must hold kTitleBytes. "About" becomes "-About-"; a title that is too long is cut by
// bytes, and null leaves an empty string, for which Draw draws no title.
void cKiv_Window_Panel::FormatTitle(char* buffer, const char* title) {
    buffer[0] = 0;
    if (!title) return;
    // "-", at most what fits, "-" and the terminator.
    const size_t room = kTitleBytes - 3;
    const size_t n = std::min(std::strlen(title), room);
    buffer[0] = '-';
    std::memcpy(buffer + 1, title, n);
    buffer[n + 1] = '-';
    buffer[n + 2] = 0;
}

void cKiv_Window_Panel::DrawTabs(float w, float h, double c) {
    cKiv_SimpleButton_3d* tab = gadget_->GetBaseButton();
    const float t = 1.2f * gadget_->GetTitleBarHeight();
    // Needs at least two pages, since the current one gets no tab. Three pages in a width of 0.6
    // give tabs of 0.3 with centres at -0.15 and 0.15.
    const float tw = w / float(count_ - 1);
    const float d = IsFramed() ? t / 4 : 0;
    const float yt = (h - t) / 2;
    const int32_t lit = tab->GetLit();
    tab->SetLit(1);
    tab->SetTextColor(gadget_->GetTitleTextColour());
    tab->SetTextScaleAndLift(0.6f, 0);
    tab->SetSize(tw, t, d);
    tab->SetFaceTexture(gadget_->GetFrameTexture());
    cKiv_TextDisplay* text = tab->GetTextDisplay();
    const auto fc = float(c);
    float x = -(w - tw) / 2;
    for (int32_t i = 0; i < count_; ++i) {
        // x does not advance here, so the remaining tabs close up without a gap.
        if (i == current_) continue;
        const kiv::ui::Panel* page = slots_[i].page;
        tab->SetBodyColor(page->GetColor());
        const char* label = page->GetTitle();
        if (label && text && text->TextWidth(label) > tw - 0.4f * t) label = page->GetShortTitle();
        // The tab folds backwards about its lower edge as the window closes.
        KivGL_PushMatrix();
        KivGL_Translate(0, yt - t / 2, -d / 2 - gadget_->GetFrameBorderSize());
        KivGL_RotateAboutAxis(-50 * fc, 0);
        KivGL_Translate(0, -(yt - t / 2), 0);
        KivGL_RotateAboutAxis(-80 * fc * fc, 0);
        // The id follows the page index and not the place in the strip, so a tab keeps it when
        // another page becomes current. OnTabClick reads the same index from intArg.
        tab->DrawAt(x, yt, label, kTabHelp, kKivZoneTabBase + i, OnTabClick, i);
        KivGL_PopMatrix();
        x += tw;
    }
    tab->SetLit(lit);
}

void cKiv_Window_Panel::Draw(cKiv_Window* window) {
    cKiv_Window_Panel* p = AsPanel(window);
    if (!p) return;
    int32_t state, event;
    window->GetState(&state, &event);
    // With current_ 0 and other_ 2 this shows page 2 and leaves page 0 as the one the colour
    // blends from. It runs before the gadget test so that the event is not missed.
    if (event == kKivWindowEventOpened) std::swap(p->current_, p->other_);
    double o, closedness;
    window->GetFade(&o, &closedness);
    const double c = 1 - o;
    float x, y, w, h;
    window->GetRect(&x, &y, &w, &h);
    cKiv_InterfaceGadget* g = p->gadget_;
    if (!g) return;
    if (p->current_ >= p->count_) p->current_ = p->count_ - 1;
    if (p->current_ < 0) p->current_ = 0;
    // Without pages only the frame is drawn, in a fixed colour: there is no page -1.
    if (p->count_ <= 0) {
        p->current_ = 0;
        p->title_[0] = 0;
        p->frameColour_ = kEmptyFrameColour;
        g->SetCaptionColour(p->frameColour_);
        g->DrawPanelFrame(window);
        return;
    }
    const bool tabs = p->count_ > 1;
    const float t = 1.2f * g->GetTitleBarHeight();
    if (tabs) {
        p->DrawTabs(w, h, c);
        // The body loses 0.85t and its centre drops by half of that, so the bottom edge stays in
        // place. The tabs are drawn first because they need the full height.
        window->SetSize(w, h - 0.85f * t);
        g->SetContentOffsetY(-0.425f * t);
    }
    const kiv::ui::Panel* page = p->slots_[p->current_].page;
    FormatTitle(p->title_, page->GetTitle());
    const kiv::ui::Panel* before = p->GetPage(p->other_);
    p->frameColour_ =
        BlendFrameColour(page->GetColor(), before ? before->GetColor() : page->GetColor(), o);
    g->SetCaptionColour(p->frameColour_);
    g->DrawPanelFrame(window);

    // The page tips backwards about the top edge and turns toward the clicked tab.
    float dw, dh;
    window->GetSize(&dw, &dh);
    const auto c2 = float(c * c);
    const float a = std::clamp(50 * p->tilt_, -25.0f, 25.0f);
    KivGL_PushMatrix();
    // At full openness c2 is 0 and the two translations cancel, so the page is drawn
    // untransformed.
    KivGL_Translate(0, dh / 2, -0.12f * dw * c2);
    KivGL_RotateAboutAxis(45 * c2, 0);
    KivGL_RotateAboutAxis(a * c2, 1);
    KivGL_Translate(0, -dh / 2, 0);
    if (p->title_[0]) g->DrawTitle(c >= 0.7 ? " " : p->title_);
    p->slots_[p->current_].page->Draw(window);
    KivGL_PopMatrix();

    // Undoes the shortening made for the tabs; otherwise the window would lose another 0.85t of
    // height each frame.
    window->SetRect(x, y, w, h);
    g->SetContentOffsetY(0);
}
