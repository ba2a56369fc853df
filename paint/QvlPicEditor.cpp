// The picture view's record: construction, the settings, the dirty rectangles other code
// reports, the display colours of the swatches and the registration of its services.
#include "paint/QvlPicEditor.h"

#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlWrap.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"

#include <algorithm>
#include <memory>

namespace {

cQvl_PicEditor* gPicEditor = nullptr;

} // namespace

// Returns false, with both values unchanged, when nothing of the span lies on the side. For a size
// of 100, start 90 and length 30 become 90 and 10 without wrap; with wrap they stay, so a wrapped
// span may run past the end.
bool QvlPicEditor_NormaliseSpan(int32_t* start, int32_t* length, int32_t size, bool wrap) {
    if (*length <= 0 || size <= 0) return false;
    if (wrap) {
        *start = QvlWrap_Mod(*start, size);
        *length = std::min(*length, size);
        return true;
    }
    const int64_t s = std::max<int64_t>(*start, 0);
    // The sum is taken in 64 bits, since start + length can overflow an int32_t.
    const int64_t e = std::min<int64_t>(int64_t(*start) + *length, size);
    if (e <= s) return false;
    *start = int32_t(s);
    *length = int32_t(e - s);
    return true;
}

namespace {

// Adds a rectangle to a pending one: the first as it is (normalised like every other),
// each further one united with it per axis on the circle of the picture's side.
void Unite(QvlDirtyRect* d, const c_QvlPic& pic, int32_t x, int32_t y, int32_t w, int32_t h) {
    // An empty span on either axis drops the whole rectangle: the pending one stays as it was and
    // the desktop is not woken.
    if (!QvlPicEditor_NormaliseSpan(&x, &w, pic.width, pic.repeatX != 0) ||
        !QvlPicEditor_NormaliseSpan(&y, &h, pic.height, pic.repeatY != 0))
        return;
    if (!d->set) {
        *d = {1, x, y, w, h};
    } else {
        WrapUniteSpan(&d->x, &d->w, x, w, pic.width);
        WrapUniteSpan(&d->y, &d->h, y, h, pic.height);
    }
    if (gKiv_Desktop) gKiv_Desktop->Wake();
}

// The view's one full-view button, made once per process.
std::unique_ptr<cKiv_SimpleButton>& FullViewButton() {
    // Starts out empty; the view's constructor fills it through the returned reference. It
    // outlives the views, so a later one finds the button already made.
    static std::unique_ptr<cKiv_SimpleButton> button;
    return button;
}

// Looks v up in the curve, interpolating between samples. With n = 4, v = 0.5 gives t = 1.5,
// halfway between curve[1] and curve[2].
uint8_t DisplayByte(float v, int32_t n, const float* curve) {
    if (!(v > 0.0f)) return 0; // NaN too
    if (v >= 1.0f) return 255;
    // Without a usable curve the value is scaled directly and truncated: 0.5 gives 127.
    if (n < 2 || !curve) return uint8_t(std::min(255.0f, v * 255.0f));
    const float t = float(n - 1) * v;
    // A v just below 1 can round t up to n - 1; the cap keeps i + 1 inside the table.
    const int32_t i = std::min(int32_t(t), n - 2);
    const float f = t - float(i);
    const float c = f > 0.0f ? f * curve[i + 1] + (1.0f - f) * curve[i] : curve[i];
    const double b = double(c) * 255.0 + 0.5;
    // The limits are tested before the cast, as converting an out-of-range double to uint8_t is
    // undefined.
    return b <= 0.0 ? 0 : b >= 255.0 ? 255 : uint8_t(b);
}

} // namespace

// The newest view becomes the global one. If the curve cannot be allocated construction still goes
// on, as DisplayByte can work without a table.
cQvl_PicEditor::cQvl_PicEditor() {
    gPicEditor = this;
    const uint32_t bytes = uint32_t(kQvlDisplayCurveSize * sizeof(float));
    curveHandle = KivHandle_Alloc(bytes);
    if (curveHandle) {
        curveCount = kQvlDisplayCurveSize;
        curveData = KivHandle_Ptr<float>(curveHandle);
        MakeLinearToSrgbTable(curveCount, curveData);
    }
    if (!FullViewButton()) {
        FullViewButton() = std::make_unique<cKiv_SimpleButton>();
        FullViewButton()->SetClickSound(0);
        FullViewButton()->SetFiresWhileHeld(1);
    }
    QvlPicEditor_RegisterServices();
}

cQvl_PicEditor::~cQvl_PicEditor() {
    ReleaseTextures();
    KivHandle_Free(&curveHandle);
    curveData = nullptr;
    curveCount = 0;
    // A newer view may have taken over the global since; it must stay registered when an older one
    // goes.
    if (gPicEditor == this) gPicEditor = nullptr;
}

cQvl_PicEditor* cQvl_PicEditor::GetGlobal() {
    return gPicEditor;
}

void cQvl_PicEditor::ResetForTests() {
    // Deleting null does nothing, so this may be called when there is no view.
    delete gPicEditor;
    gPicEditor = nullptr;
}

// The pointers are nulled so that a second call, such as the destructor's, does not delete twice.
// The rebuild flag records that the textures are gone.
void cQvl_PicEditor::ReleaseTextures() {
    delete composite;
    composite = nullptr;
    delete outline;
    outline = nullptr;
    KivGL_DeleteTiledTexture(&picTexture);
    KivGL_DeleteTiledTexture(&outlineTexture);
    rebuild = 1;
}

// The rectangle is in the current picture's pixels; without a current picture the report is
// dropped.
void cQvl_PicEditor::InvalidatePicRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (c_QvlPic* pic = c_QvlPortfolio::CurrentPic()) Unite(&picDirty, *pic, x, y, w, h);
}

void cQvl_PicEditor::InvalidateOutlineRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (c_QvlPic* pic = c_QvlPortfolio::CurrentPic()) Unite(&outlineDirty, *pic, x, y, w, h);
}

// Packs three bytes as 0xRRGGBB with the top byte 0: {1, 0, 0} gives 0xFF0000. rgb must point to
// three floats.
uint32_t cQvl_PicEditor::ColorToDisplayRgb(const float* rgb) const {
    return uint32_t(DisplayByte(rgb[0], curveCount, curveData)) << 16 |
           uint32_t(DisplayByte(rgb[1], curveCount, curveData)) << 8 |
           uint32_t(DisplayByte(rgb[2], curveCount, curveData));
}

void cQvl_PicEditor::RegisterZone(cKiv_Window* window) const {
    if (!window || !FullViewButton()) return;
    float w = 0, h = 0;
    window->GetSize(&w, &h);
    const float m = window->GetMargin();
    // The zone leaves out the margin on both sides: a window 200 wide with a margin of 10 gets a
    // zone 180 wide.
    FullViewButton()->InvisibleZone(0, 0, w - 2 * m, h - 2 * m, nullptr, kQvlPicViewZoneId,
                                    cKiv_ToolBox::OnPictureMouse, 0);
}

// The lambdas capture nothing, so no pointer to a particular view is kept in them. Those taking a
// view use it unchecked, and GetGlobal can return null, so callers must test it first.
void QvlPicEditor_RegisterServices() {
    QvlPicViewServices view;
    view.GetGlobal = [] { return cQvl_PicEditor::GetGlobal(); };
    view.SetRebuild = [](cQvl_PicEditor* v) { v->SetRebuild(); };
    view.InvalidatePicRect = [](cQvl_PicEditor* v, int32_t x, int32_t y, int32_t w, int32_t h) {
        v->InvalidatePicRect(x, y, w, h);
    };
    view.InvalidateOutlineRect = [](cQvl_PicEditor* v, int32_t x, int32_t y, int32_t w, int32_t h) {
        v->InvalidateOutlineRect(x, y, w, h);
    };
    QvlServices_SetPicView(view);
    QvlToolBoxViewHooks hooks;
    // The tool box hooks look the view up at each call: with none, this one reports false and
    // SetPreviewKind does nothing.
    hooks.MouseToPicF = [](cKiv_Window*, float* x, float* y) {
        const cQvl_PicEditor* v = cQvl_PicEditor::GetGlobal();
        return v && v->MouseToPicF(x, y) != 0;
    };
    hooks.SetPreviewKind = [](int32_t kind) {
        if (cQvl_PicEditor* v = cQvl_PicEditor::GetGlobal()) v->SetPreviewKind(kind);
    };
    QvlToolBox_SetViewHooks(hooks);
}
