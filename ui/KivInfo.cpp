// The message box: fit to the text and the screen, the fade, the close keys and the shot
// that lets one older box close when a newer window covers it.
#include "platform/KivGL.h"
#include "ui/KivTextDisplayCyber.h"
#include "ui/KivButton.h"
#include "ui/KivCyberFont.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivFont.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Armed by each box that opens; used up by the first older box that finds itself covered.
int32_t gAutoCloseShot = 0;
// A margin of one text height on every side, so no line runs into the border.
constexpr float kTextHeight = 0.02f, kEdge = 0.01f;

// The height of the text's lines as its end draws them (a message's body, under its
// headline), from the pitch of one more line against a plain line's: a size mark-up that
// holds to the end (a message all in large type) makes the margin grow with the text.
float BodyHeight(cKiv_TextDisplay* display, const char* text) {
    const auto pitch = [&](const std::string& t) {
        float w = 0, h = 0, more = 0;
        display->MeasureBlock(t.c_str(), &w, &h);
        display->MeasureBlock((t + "\r").c_str(), &w, &more);
        return more - h;
    };
    const float plain = pitch("X");
    if (plain <= 0) return kTextHeight;
    return kTextHeight * pitch(std::string(text, KivText_Length(text))) / plain;
}

bool CoveredByInteractiveWindow(const cKiv_Window* w) {
    for (const cKiv_Window* o = w->GetNextInFront(); o && o->GetLayer() < kKivLayerOverlay;
         o = o->GetNextInFront())
        if (!o->IsHidden() && o->GetMouseSurface()->HasZones()) return true;
    return false;
}

cKiv_TextDisplay* MakeDisplay(cKiv_Desktop* desktop) {
    cKiv_Font* font = desktop ? desktop->GetFont() : nullptr;
    if (!font) return new cKiv_TextDisplay_Cyber(0, nullptr, 0, kTextHeight, 0);
    auto* d = new cKiv_TextDisplay_SpriteQuad(0, nullptr, 0, kTextHeight, 0);
    d->SetFont(font);
    return d;
}
} // namespace

cKiv_Window_Info::cKiv_Window_Info(cKiv_Desktop* desktop)
    : cKiv_Window(desktop, kKivWindowMessageBox), box_(new cKiv_InterfaceShape()),
      display_(MakeDisplay(desktop)), click_(new cKiv_SimpleButton()) {
    click_->SetHoverSoundFlag(0);
    SetRect(0, 0, 0.5f, 0.5f);
    GetMouseSurface()->SetOpaque(1);
    SetPinned(0);
    SetCloseOnQuit(1);
    SetLayer(kKivLayerPopup);
    if (desktop) desktop->SetRaiseRequest(this);
    SwitchContent(Draw);
}

cKiv_Window_Info::~cKiv_Window_Info() {
    delete box_;
    delete display_;
    delete click_;
}

int32_t cKiv_Window_Info::IsShotArmed() {
    return gAutoCloseShot;
}

void cKiv_Window_Info::ResetForTests() {
    gAutoCloseShot = 0;
}

namespace {
// What callers asked for, so that layers whose tests run without a desktop can see it.
int32_t gOpenRequests = 0;
std::string gLastRequestText; // a copy: the caller's text may be gone
bool gHasLastRequest = false;
} // namespace

int32_t KivWindowInfo_OpenCountForTests() {
    return gOpenRequests;
}

const char* KivWindowInfo_LastTextForTests() {
    return gHasLastRequest ? gLastRequestText.c_str() : nullptr;
}

void KivWindowInfo_ResetForTests() {
    gOpenRequests = 0;
    gLastRequestText.clear();
    gHasLastRequest = false;
}

void cKiv_Window_Info::SetText(const char* text) {
    hasText_ = text != nullptr;
    text_.assign(text ? text : "", KivText_Length(text));
}

cKiv_Window_Info* cKiv_Window_Info::Open(const char* text, int32_t atPress) {
    ++gOpenRequests;
    gHasLastRequest = text != nullptr;
    gLastRequestText.assign(text ? text : "", KivText_Length(text));
    if (!gKiv_Desktop) return nullptr;
    auto* box = new cKiv_Window_Info(gKiv_Desktop);
    gKiv_Desktop->AddWindow(box);
    box->SetText(text);
    if (atPress) {
        float x, y;
        gKiv_Desktop->GetLastPressPosition(&x, &y);
        box->SetPosition(x, y);
    }
    return box;
}

cKiv_Window_Info* cKiv_Window_Info::OpenAfter(cKiv_Window* caller) {
    cKiv_Desktop* d = caller && caller->GetDesktop() ? caller->GetDesktop() : gKiv_Desktop;
    if (!d) return nullptr;
    auto* box = new cKiv_Window_Info(d);
    d->AddWindowAfter(box, caller);
    float x, y;
    d->GetLastPressPosition(&x, &y);
    box->SetPosition(x, y);
    return box;
}

void cKiv_Window_Info::OpenFromZone(cKiv_Window* window, KivMouseZone* zone) {
    if (cKiv_Window_Info* box = OpenAfter(window))
        box->SetText(reinterpret_cast<const char*>(zone ? zone->intArg : 0));
}

void cKiv_Window_Info::OnClick(cKiv_Window* window, KivMouseZone*) {
    if (window) window->Close();
}

int32_t cKiv_Window_Info::OnKey(cKiv_Window* window, cKiv_Keyboard* keyboard) {
    if (!window || !keyboard) return 0;
    if (keyboard->GetChar() == 13 || keyboard->GetChar() == 32 || keyboard->GetKey() == 60) {
        window->GetMouseSurface()->ActivateZone(kKivZoneOk);
        return 1;
    }
    if (keyboard->GetKey() == 1) {
        window->SwitchContent(nullptr); // whatever its keep-open flag
        return 1;
    }
    return 0;
}

void cKiv_Window_Info::Place(float* x, float* y, float bw, float bh, float left, float right,
                             float top, float bottom) {
    constexpr float kTolerance = 0.001f;
    bool movedX = false, movedY = false;
    if (*x - bw / 2 < left) {
        *x = left + bw / 2, movedX = true;
    } else if (*x + bw / 2 + kEdge > right) {
        *x = right - bw / 2 - kEdge, movedX = true;
    }
    if (*y + bh / 2 > top) {
        *y = top - bh / 2, movedY = true;
    } else if (*y - bh / 2 - kEdge < bottom) {
        *y = bottom + bh / 2 + kEdge, movedY = true;
    }
    if (movedX && (*x - bw / 2 < left - kTolerance || *x + bw / 2 > right + kTolerance)) *x = 0;
    if (movedY && (*y + bh / 2 > top + kTolerance || *y - bh / 2 < bottom - kTolerance)) *y = 0;
}

void cKiv_Window_Info::Fit(cKiv_TextDisplay* display, const char* text, float screenW, float* bw,
                           float* bh, float* textW, float* textH) {
    display->SetHeight(kTextHeight);
    *bw = *bh = 0;
    if (!text || !*text) return;
    const float pad = 2 * std::max(kTextHeight, BodyHeight(display, text));
    if (!display->MeasureBlock(text, textW, textH) || *textW <= 0 || *textH <= 0) return;
    *bw = *textW + pad, *bh = *textH + pad;
    if (*bw > screenW || *bh > 1) {
        const float s = std::min(*bw > screenW ? screenW / *bw : 1.0f, *bh > 1 ? 1 / *bh : 1.0f);
        display->SetHeight(kTextHeight * s);
        display->MeasureBlock(text, textW, textH);
        *bw *= s, *bh *= s;
    }
}

void cKiv_Window_Info::Draw(cKiv_Window* window) {
    if (!window || window->GetKind() != kKivWindowMessageBox) return;
    static_cast<cKiv_Window_Info*>(window)->DrawBox();
}

void cKiv_Window_Info::DrawBox() {
    int32_t state, event;
    GetState(&state, &event);
    if (event == kKivWindowEventOpened) {
        SetKeyCallback(OnKey);
        SetCursor(1);
        box_->SetColourPair(0xffffff, 0x0000ff);
        box_->SetAbsoluteBevel(0.005f);
        display_->SetColour(0);
        gAutoCloseShot = 1;
    } else if (gAutoCloseShot && CoveredByInteractiveWindow(this)) {
        SwitchContent(nullptr);
        gAutoCloseShot = 0;
    }
    display_->SetAlignment(-1, 0);
    float bw, bh;
    Fit(display_, GetText(), KivWindow_ScreenWidth(), &bw, &bh, &textW_, &textH_);
    boxW_ = bw, boxH_ = bh;
    // Nothing to show: no box, and no zone that would take clicks unseen.
    if (bw <= 0 || bh <= 0) {
        if (IsClosed()) RequestDelete();
        return;
    }
    float x, y, w, h;
    GetRect(&x, &y, &w, &h);
    Place(&x, &y, bw, bh, KivGL_ViewPlane.left, KivGL_ViewPlane.right, KivGL_ViewPlane.top,
          KivGL_ViewPlane.bottom);
    SetRect(x, y, bw, bh);
    double openness, closedness;
    GetFade(&openness, &closedness);
    const float opacity = state == kKivWindowSteady ? 1.0f : float(openness);
    if (IsClosed()) RequestDelete();

    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    display_->SetOpacity(opacity);
    box_->SetOpacity(opacity);
    box_->SetPosition(0, 0, 0);
    box_->SetSize(bw, bh, 0);
    box_->DrawBevelBoxWithShadow(0.01f);
    display_->DrawBlock(text_.c_str(), -textW_ / 2, 0, 0);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    KivGL_EnableBlend(0);
    click_->InvisibleZone(0, 0, bw, bh, nullptr, kKivZoneOk, OnClick, 0);
}
