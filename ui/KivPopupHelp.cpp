#include "ui/KivPopupHelp.h"

#include "platform/KivGL.h"
#include "ui/KivFont.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivTextDisplayCyber.h"
#include "ui/KivWindow.h"

#include <algorithm>

cKiv_PopupHelp* gKiv_PopupHelp = nullptr;

namespace {
constexpr float kScreenTop = 0.5f, kScreenBottom = -0.5f;
constexpr double kPressQuiet = 3.0; // a zone just pressed shows no help for this long
constexpr float kOpacity = 0.8f;
} // namespace

cKiv_PopupHelp::cKiv_PopupHelp(cKiv_Font* font) : font_(font), box_(new cKiv_InterfaceShape) {
    if (font) {
        auto* d = new cKiv_TextDisplay_SpriteQuad(0xFFFFFF, font->TextureNames(), 0, 0.05f, 0);
        d->SetFont(font);
        display_.reset(d);
    } else {
        display_.reset(new cKiv_TextDisplay_Cyber(0xFFFFFF, nullptr, 0, 0.05f, 0));
    }
    display_->SetDepth(0);
    display_->SetOpacity(kOpacity);
    display_->SetAlignment(-1, 0);
    box_->SetColourPair(fillColour_, edgeColour_);
    box_->SetOpacity(kOpacity);
    // Forcing help from inside a menu must not close the menu.
    KivMouseSurface_ExemptFromMenuRule(HelpZoneCallback);
}

cKiv_PopupHelp::~cKiv_PopupHelp() = default;

// --- Requests

void cKiv_PopupHelp::Request(float x, float y, float, float w, float h, float, const char* line1,
                             const char* line2, const char* line3, int32_t id) {
    Prepare(x, y, w, h, line1, line2, line3, id);
}

void cKiv_PopupHelp::Prepare(float x, float y, float w, float h, const char* line1,
                             const char* line2, const char* line3, int32_t id) {
    pending_.zoneX = x, pending_.zoneY = y, pending_.zoneW = w, pending_.zoneH = h;
    const float textHeight = relativeHeight_ ? 0.35f * h : fixedTextHeight_;
    float anchorX = x;
    int32_t side = 0;
    if (x < 0) anchorX = x - 0.4f * w, side = -1;
    if (x > 0) anchorX = x + 0.4f * w, side = 1;
    Lines lines;
    const char* given[3] = {line1, line2, line3};
    for (int i = 0; i < 3; ++i) {
        lines.given[i] = given[i] != nullptr;
        if (given[i]) lines.text[i] = given[i];
    }
    float tw = 0, th = 0;
    if (JoinAndMeasure(lines, textHeight, &tw, &th) && 0.75f * w >= tw) anchorX = x, side = 0;
    if (lines.Any()) {
        pending_.anchorX = anchorX, pending_.anchorY = y;
        pending_.textHeight = textHeight;
        pending_.side = side;
        pending_.lines = std::move(lines);
        pending_.id = id;
        pending_.pointer = 1;
        pending_.window = gKiv_MouseSurface ? gKiv_MouseSurface->GetWindow() : nullptr;
        requested_ = pending_;
    }
    requestPending_ = 1;
}

void cKiv_PopupHelp::ShowTourItem(float x, float y, float w, float h, const char* text,
                                  int32_t id) {
    Prepare(x, y, w, h, text, nullptr, nullptr, id);
    const KivMouseZone* zone = gKiv_MouseSurface ? gKiv_MouseSurface->FindZone(id) : nullptr;
    if (id == 0 || !zone || !zone->callback) pending_.pointer = 0;
}

void cKiv_PopupHelp::HelpZoneCallback(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_PopupHelp* help = gKiv_PopupHelp;
    if (!help || (window && window->GetPlatformFlag())) return;
    help->timer_ = kForcedTimer;
    help->helpMode_ = 1;
    help->forcedId_ = zone ? zone->id : 0;
    help->forcedWindow_ = window;
    help->held_ = 1;
}

bool cKiv_PopupHelp::JoinAndMeasure(const Lines& lines, float height, float* w, float* h) {
    buffer_.clear();
    for (int i = 0; i < 3; ++i)
        if (lines.given[i]) buffer_ += lines.text[i];
    if (buffer_.size() > size_t(kBufferSize - 1)) buffer_.resize(kBufferSize - 1);
    *w = *h = 0;
    if (buffer_.empty()) return false;
    display_->SetHeight(height);
    display_->Prepare();
    display_->MeasureBlock(buffer_.c_str(), w, h);
    return *w > 0 && *h > 0;
}

// --- The frame

void cKiv_PopupHelp::ClearFrameRequest() {
    if (held_) return;
    pending_.window = shown_.window = nullptr;
    shown_.id = 0;
    requestPending_ = 0;
    pending_.lines = {};
    buffer_.clear();
    shown_.lines = {};
    requested_ = {};
}

void cKiv_PopupHelp::ClearRequest() {
    if (!held_) requestPending_ = 0;
}

void cKiv_PopupHelp::WindowUpkeep(cKiv_Window* window) {
    // Overlays keep their help; tours (which nothing starts here) would too.
    if (!window || held_ || !requestPending_ || window->GetLayer() >= kKivLayerOverlay) return;
    const cKiv_MouseSurface* surface = window->GetMouseSurface();
    const int32_t pressed = surface->GetPressedZoneId(), hovered = surface->GetHoveredZoneId();
    if (!pressed || !hovered) return;
    if (forcedWindow_ == window && forcedId_ == hovered) return;
    const KivStructMouseReport& now = surface->GetCurrentReport();
    const bool dragging = now.happening == kKivMouseDrag;
    const bool recent = now.time - surface->GetPressReport().time < kPressQuiet;
    if (dragging || (hovered == pressed && recent)) ClearRequest();
}

void cKiv_PopupHelp::Frame(double dt) {
    placement_ = {};
    if (requestPending_) {
        shown_ = pending_;
        pending_.lines = {};
        requestPending_ = 0;
        if (shown_.id != forcedId_ || shown_.window != forcedWindow_) held_ = 0;
    }
    if (!shown_.lines.Any() || (!enabled_ && timer_ < 9999)) {
        timer_ = 0;
        return;
    }
    if (shown_.lines == timedLines_ && shown_.id == timedId_) {
        timer_ += dt;
    } else if (timer_ >= 1000) {
        timer_ += dt;
    } else {
        timer_ = 0;
        timedLines_ = shown_.lines;
        timedId_ = shown_.id;
    }
    if (timer_ >= kDelay) Draw();
    if (!held_) shown_.lines = {};
}

void cKiv_PopupHelp::ResetTimer() {
    if (!held_) timer_ = 0;
}

void cKiv_PopupHelp::Draw() {
    float tw = 0, th = 0;
    const float height = shown_.textHeight;
    if (!JoinAndMeasure(shown_.lines, height, &tw, &th)) return;
    KivPopupPlacement& p = placement_;
    const float m = 1.1f * height;
    p.width = tw + m, p.height = th + m;
    const float ts = 1.2f * height + 0.6f * shown_.zoneH;
    p.y = shown_.anchorY;
    if (shown_.pointer) {
        const float d = 1.2f * height + (shown_.zoneH + p.height) / 2;
        p.triangle = true;
        p.triangleX = shown_.zoneX;
        p.triangleSize = ts;
        p.y = shown_.anchorY + d;
        p.triangleDown = true;
        p.triangleY = p.y - ((ts + p.height) / 2 - 0.005f);
        if (p.y > kScreenTop - p.height / 2) {
            p.y = shown_.anchorY - d;
            p.triangleDown = false;
            p.triangleY = p.y + (ts + p.height) / 2 - 0.005f;
            if (p.y - p.height / 2 < kScreenBottom) p.y = p.height / 2 + kScreenBottom;
        }
    }
    p.x = shown_.anchorX;
    if (shown_.side == -1) p.x += tw / 2;
    if (shown_.side == 1) p.x -= tw / 2;
    const float left = KivGL_ViewPlane.left, right = KivGL_ViewPlane.right;
    if (p.x < left + p.width / 2)
        p.x = left + p.width / 2;
    else if (p.x > right - p.width / 2)
        p.x = right - p.width / 2;
    p.textX = p.x - tw / 2, p.textY = p.y;
    p.drawn = true;

    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    if (p.triangle) {
        const uint32_t edge = edgeColour_ & 0xFFFFFF;
        KivGL_PushMatrix();
        KivGL_Translate(p.triangleX, p.triangleY, 0);
        if (p.triangleDown) KivGL_RotateAboutAxis(180, 2);
        box_->SetDefaultBevel();
        box_->DrawBevelTriangleAt(0, 0, 0.7f * ts, ts, edge, edge);
        KivGL_PopMatrix();
    }
    box_->SetAbsoluteBevel(0.35f * m);
    box_->DrawBevelBoxAt(p.x, p.y, 0, p.width, p.height, 0.01f, fillColour_, edgeColour_);
    display_->SetHeight(height);
    display_->DrawBlock(buffer_.c_str(), p.textX, p.textY, 0);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    KivGL_EnableBlend(0);
}

void cKiv_PopupHelp::Reset() {
    held_ = helpMode_ = requestPending_ = 0;
    shown_ = pending_ = requested_ = {};
    timedLines_ = {};
    timedId_ = forcedId_ = 0;
    forcedWindow_ = nullptr;
    buffer_.clear();
    timer_ = 0;
    placement_ = {};
}
