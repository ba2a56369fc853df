/*
 * Draws three panels afresh on each call and handles the clicks and field edits they produce. The
 * drawing functions hand each button an integer and sometimes a pointer, which come back in the
 * mouse zone when the matching callback runs; the callbacks then change the current picture or the
 * global picture editor. The View panel works on the picture's own mode, factors and repeat flags,
 * while the Zoomer keeps its magnification in the editor. The Zoomer first tries to draw the
 * enlarged pixels and falls back to a slider when it cannot. Value fields are bound again at every
 * draw, since the current picture may have changed.
 */
#include "studio/QvlViewPanels.h"

#include "paint/QvlPicEditor.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGL.h"
#include "platform/KivGLTexture.h"
#include "studio/QvlPictureInfoPanels.h"
#include "studio/QvlStudio.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Field ids count per window: 500 is bound to the picture's magnifyFactor in the View panel and to
// the editor's zoomerMagnification in the Zoomer.
constexpr int32_t kMagnifyField = 500, kReduceField = 550;
constexpr int32_t kZoomerTile = 64;
// One click on a navigation button moves the view centre by this many picture pixels.
constexpr int32_t kStep = 20;
const char* const kMoveHelp =
    "Move the viewer in this direction.\rRight-click to go to the edge of the picture.";
const char* const kRepeatXHelp = "View and edit the picture as horizontally repeating tiles.\r\r"
                                 "All tools and effects support this mode!";
const char* const kRepeatYHelp = "View and edit the picture as vertically repeating tiles.\r\r"
                                 "All tools and effects support this mode!";

// What the View panel's fields hold while there is no picture: a commit then writes here,
// never into a picture that may have been unloaded.
int32_t gNoPictureValue = 1;

uint32_t Ui(int32_t index) {
    return QvlStudio_UiColor(index);
}

// Registers the int field once per window, then binds it to `value` (every frame).
void BindIntField(cKiv_Window* window, int32_t id, int32_t* value) {
    // The lookup's result is read without a null test; a field that is not registered yet shows
    // itself by an id other than the one asked for.
    if (window->FindField(id)->id != id) window->AddValueField(id, 3, value, kKivFieldInt, "X");
    window->BindField(id, value);
}

void ZoomSlider(cKiv_InterfaceGadget* g, int32_t id, const char* label, const char* help) {
    g->AddSlider(id, 1, 100, 1, label, help, Ui(26), Ui(27), Ui(16), Ui(22), Ui(23));
}

// The mode is sent as the zone's integer, which QvlSetViewMode stores. The colour index 16 instead
// of 17 marks the button of the mode in use.
void ModeButton(cKiv_InterfaceGadget* g, const c_QvlPic* pic, int32_t side, int32_t rows,
                int32_t mode, const char* label, const char* help) {
    const bool chosen = pic->viewMode == mode;
    g->AddButtonRows(0, side, rows, label, help, QvlSetViewMode, mode, 1, Ui(15),
                     Ui(chosen ? 16 : 17));
}

void RepeatBox(cKiv_InterfaceGadget* g, int32_t side, int32_t* value, const char* label,
               const char* help) {
    // The box is given the address of the picture's flag, which QvlToggleRepeat receives as the
    // zone's pointer, so a single callback serves both axes.
    g->AllocateColumn(side, 0.035f, 1);
    g->AddCheckBoxWithText(side, value, label, help, QvlToggleRepeat);
}

// A zone carries one integer and one pointer, so dy travels inside the pointer. It is a number and
// must never be dereferenced; QvlMoveViewer converts it back through intptr_t, which keeps
// negative steps such as -20 intact.
void MoveButton(cKiv_InterfaceGadget* g, int32_t side, int32_t rows, const char* label, int32_t dx,
                int32_t dy, const char* help = kMoveHelp) {
    g->AddButtonRows(0, side, rows, label, help, QvlMoveViewer, dx, 1, Ui(0), Ui(16),
                     reinterpret_cast<void*>(intptr_t(dy)));
}

void MiddleColumn(cKiv_InterfaceGadget* g) {
    g->ResetRow();
    g->AllocateColumn(0, 0.023f, 1);
}

// Screen pixels per world unit.
float PixelsPerUnit() {
    // A view plane without height gives 0. The content size then rounds to 0 pixels, and
    // DrawZoomedPixels gives up before it creates a texture.
    return KivGL_ViewPlane.height > 0 ? float(KivGL_ViewSize.height) / KivGL_ViewPlane.height : 0;
}

// ---- The Zoomer's picture

struct ZoomerView {
    QvlZoomerSpan x, y;
    int32_t e;
    int32_t px, py; // the pointer's picture pixel
};

// The region's top left on screen: centred, or at the edge it stuck to.
int32_t RegionOrigin(const QvlZoomerSpan& s, int32_t e, int32_t contentStart, int32_t content) {
    // The drawn size may exceed the content, since partly visible pixels count as whole. With 100
    // screen pixels at magnification 8, 13 pixels take 104, so a centred region starts 2 before
    // the content and one stuck to the high edge starts 4 before it. The scissor rectangle cuts
    // off the excess.
    const int32_t drawn = s.count * e;
    if (s.stuck < 0) return contentStart;
    if (s.stuck > 0) return contentStart + content - drawn;
    return contentStart + (content - drawn) / 2;
}

// The frame lies just outside the enlarged pixel, so it does not cover the pixel's colour: for x =
// 46 and e = 8 it spans 45 to 55. The half-pixel offsets put each line on the middle of a screen
// pixel. The colour gradient needs smooth shading, which the caller switches on around this call.
void DrawPointerFrame(int32_t x, int32_t y, int32_t e) {
    constexpr uint32_t kCorner = 0xFFFF00, kMiddle = 0x0000FF;
    const float x0 = float(x - 1), y0 = float(y - 1), x1 = float(x + e + 1), y1 = float(y + e + 1);
    QvlPicEditor_DrawGradientLine(x0, y0 + 0.5f, x1, y0 + 0.5f, kCorner, kMiddle);
    QvlPicEditor_DrawGradientLine(x1 - 0.5f, y0, x1 - 0.5f, y1, kCorner, kMiddle);
    QvlPicEditor_DrawGradientLine(x1, y1 - 0.5f, x0, y1 - 0.5f, kCorner, kMiddle);
    QvlPicEditor_DrawGradientLine(x0 + 0.5f, y1, x0 + 0.5f, y0, kCorner, kMiddle);
}

// Draws the enlarged pixels around the pointer; false when there is nothing to show.
bool DrawZoomedPixels(cKiv_Window* window, const cQvl_PicEditor* view, const c_QvlPic* pic) {
    int32_t px = 0, py = 0;
    if (!view->MouseToPic(&px, &py) || !view->composite || !view->composite->pixels) return false;
    float W = 0, H = 0;
    window->GetSize(&W, &H);
    const float m = window->GetMargin(), s = PixelsPerUnit();
    // P and Q are the content's width and height in screen pixels, with the window's margin taken
    // off both sides.
    const auto P = int32_t(std::lround((W - 2 * m) * s)), Q = int32_t(std::lround((H - 2 * m) * s));
    // The magnification is a divisor below, so a value under 1 is raised here too, whether or not
    // the field's commit has corrected it yet.
    const int32_t e = std::max(view->zoomerMagnification, 1);
    if (P < 1 || Q < 1) return false;
    // The tools wrap positions beyond a repeating picture's size.
    auto wrap = [](int32_t v, int32_t n) { return ((v % n) + n) % n; };
    // The remainder of a negative number is negative in C++, hence the added n: with a width of
    // 100, -3 becomes 97. Without repetition the position stays as it is.
    const int32_t wx = pic->repeatX ? wrap(px, pic->width) : px;
    const int32_t wy = pic->repeatY ? wrap(py, pic->height) : py;
    const QvlZoomerSpan sx =
        QvlZoomerAxis(pic->width, wx, QvlZoomerShownCount(P, e), pic->repeatX != 0);
    const QvlZoomerSpan sy =
        QvlZoomerAxis(pic->height, wy, QvlZoomerShownCount(Q, e), pic->repeatY != 0);
    const c_QvlLayer* c = view->composite;
    // The image only describes the composite's existing pixels; they are not copied here, and the
    // composite must stay valid until the texture has been made.
    KivImage image;
    KivImage_Init(&image);
    image.width = c->width;
    image.height = c->height;
    image.format = kKivImageRGBA;
    image.pixels = c->pixels;
    KivTiledTexture texture =
        KivGL_CreateTiledTexture(&image, kZoomerTile, sx.start, sy.start, sx.count, sy.count, 1);
    // This is the last early return. It comes before any drawing state is changed, so there is
    // nothing to restore.
    if (!texture) return false;

    // The content rectangle in window pixels.
    float left = -W / 2 + m, top = H / 2 - m;
    // The window's top left corner is converted to view plane units and then to screen pixels.
    // Plane y grows upwards and screen y downwards, which is why cy subtracts from the plane's
    // top.
    window->GetMouseSurface()->LocalToPlane(&left, &top);
    const auto cx = int32_t(std::lround((left - KivGL_ViewPlane.left) * s));
    const auto cy = int32_t(std::lround((KivGL_ViewPlane.top - top) * s));
    const int32_t ox = RegionOrigin(sx, e, cx, P), oy = RegionOrigin(sy, e, cy, Q);
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_Begin2D();
    // Limits drawing to the content rectangle, because the outermost pixels may reach beyond it.
    KivGL_SetScissorRect(cx, cy, P, Q);
    KivGL_EnableBlend(pic->IsPaperOn() ? 0 : 1);
    KivGL_DrawTiledTexture(texture, ox, oy, e);
    KivGL_EnableBlend(0);
    KivGL_SetSmoothShading(1);
    // The wrapped position is needed here, since the spans were computed from it. At a picture
    // edge the region stops moving and the frame leaves the centre instead: with start 0, wx = 2
    // and e = 8, it lies 16 screen pixels from the region's origin.
    DrawPointerFrame(ox + (wx - sx.start) * e, oy + (wy - sy.start) * e, e);
    KivGL_SetSmoothShading(0);
    KivGL_End2D();
    // The scissor, lighting and depth mode are put back for whatever is drawn next; a new return
    // between the setup and these lines would have to do the same.
    KivGL_EnableScissor(nullptr);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    // The texture lives for a single draw, so each successful creation must be matched by this
    // deletion.
    KivGL_DeleteTiledTexture(&texture);
    return true;
}

// ---- The Zoomer's numbers

void FormatNumber(char* out, size_t size, float v) {
    std::snprintf(out, size, "%.2f", double(v));
    // At most two decimals: drop trailing zeros and a bare point.
    char* end = out + std::strlen(out);
    // 12.50 becomes "12.5" and 3.00 becomes "3". The loop stops at the point, so 100.00 keeps the
    // zeros before it and becomes "100".
    if (std::strchr(out, '.')) {
        while (end > out && end[-1] == '0') *--end = 0;
        if (end > out && end[-1] == '.') *--end = 0;
    }
}

// A box of `rows` rows at the right with label and number pairs.
void NumberBox(cKiv_InterfaceGadget* g, float block, int32_t id, int32_t rows,
               const char* const* labels, const float* values) {
    // The box is one button spanning all the rows, so the starting row is remembered and the texts
    // are then placed by going through the same rows again.
    const float row = g->GetRow();
    g->ResetRow();
    g->AllocateColumn(1, block, 1);
    g->AddTextButton(id, 1, rows, nullptr, nullptr, nullptr, 0, Ui(36), Ui(37), 0);
    // The texts sit inside the box, clear of its edges.
    const float inset = 0.2f * g->GetRowHeight();
    for (int32_t i = 0; i < rows; ++i) {
        char number[32];
        FormatNumber(number, sizeof number, values[i]);
        g->SetRow(row + float(i));
        g->ResetRow();
        g->AllocateColumn(1, inset, 0);
        g->AllocateColumn(1, block - 2 * inset, 1);
        g->DrawTextBlock(1, 1, -1, 0, labels[i], 1, Ui(38), 0, 1, 0.7f);
        g->DrawTextBlock(1, 1, 1, 0, number, 1, Ui(39), 0, 1, 0.7f);
    }
    // Leaves the gadget just below the box, so a following box stacks under it: two rows starting
    // at row 1 put the next one at row 3.
    g->SetRow(row + float(rows));
}

void DrawZoomerNumbers(cKiv_InterfaceGadget* g, const cQvl_PicEditor* view) {
    float x = 0, y = 0;
    if (!view->MouseToPicF(&x, &y)) return;
    cKiv_TextDisplay* digits = g->GetSecondText();
    const float th = 0.7f * g->GetRowHeight();
    // The text display belongs to the gadget and is used by other drawing too, so its height is
    // saved here and restored at the end, together with the digit spacing. No return may be added
    // in between.
    const float old = digits->GetHeight();
    digits->SetHeight(th);
    // Equal advances for all digits keep the numbers from shifting as the pointer moves, and let
    // the width of "8" stand for any digit in the block width.
    digits->SetFixedAdvanceRange('0', '9');
    const float digit = digits->TextWidth("8") + 0.15f * th;
    const float block = 1.55f * th + 9 * digit + 0.7f * digit;
    g->ResetRow();
    float mid = 0, free = 0;
    g->SpanPiece(0, &mid, &free);
    // The numbers are left out when the panel is too narrow; a box may take at most two fifths of
    // the free width.
    if (free > 2.5f * block) {
        g->SetRow(1);
        const char* const xy[] = {"x:", "y:"};
        const float pos[] = {x, y};
        NumberBox(g, block, 1000, 2, xy, pos);
        QvlTwoPointMeasure m;
        // The second box appears only while something is being measured. Kind 1 labels the two
        // values as width and height, other kinds as distances, and kind 2 adds the length in a
        // third box.
        if (QvlMeasureTwoPoint(x, y, &m)) {
            const char* const box[] = {"width:", "height:"};
            const char* const line[] = {"x-dist:", "y-dist:"};
            const float ab[] = {m.a, m.b};
            NumberBox(g, block, 1001, 2, m.kind == 1 ? box : line, ab);
            if (m.kind == 2) {
                const char* const length[] = {"length:"};
                NumberBox(g, block, 1002, 1, length, &m.length);
            }
        }
    }
    digits->SetFixedAdvanceRange(0, 0);
    digits->SetHeight(old);
}

} // namespace

// With an even number of whole pixels one partial pixel is added, with an odd number up to two,
// one for each side. At magnification 8, 100 screen pixels hold 12 whole ones with 4 left over,
// giving 13; 90 hold 11 with 2 left over, also giving 13. The remainder limits the addition, so 96
// gives just 12.
int32_t QvlZoomerShownCount(int32_t pixels, int32_t e) {
    if (e < 1 || pixels < 1) return 0;
    const int32_t c = pixels / e, r = pixels % e;
    return c + std::min(r, c % 2 ? 2 : 1);
}

QvlZoomerSpan QvlZoomerAxis(int32_t size, int32_t pointer, int32_t shown, bool repeats) {
    // A picture smaller than the area is shown whole, and RegionOrigin centres it because nothing
    // is stuck. This applies to repeating pictures as well.
    if (size < shown) return {0, size, 0};
    int32_t start = pointer - shown / 2, stuck = 0;
    // For size 200 and shown 13, pointer 50 starts at 44. Pointer 2 would start at -4 and is held
    // at 0, stuck -1; pointer 198 would start at 192 and is held at 187, stuck 1. A repeating
    // picture skips this, so its start may be negative or run past the size.
    if (!repeats) {
        if (start < 0) start = 0, stuck = -1;
        if (start > size - shown) start = size - shown, stuck = 1;
    }
    return {start, shown, stuck};
}

void QvlDrawViewPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Both fields are bound before the test for a picture, so that neither keeps the address of
    // one that has gone.
    BindIntField(window, kMagnifyField, pic ? &pic->magnifyFactor : &gNoPictureValue);
    BindIntField(window, kReduceField, pic ? &pic->reduceFactor : &gNoPictureValue);
    if (!pic) return;
    g->SetRow(1);
    switch (pic->viewMode) {
    case kQvlViewMagnified:
        ZoomSlider(g, kMagnifyField, "Magnification:", "Zoom in.");
        break;
    case kQvlViewReduced:
        ZoomSlider(g, kReduceField, "Reduction:", "Zoom out");
        break;
    case kQvlViewFitWhole:
    case kQvlViewFitSide:
    case kQvlViewActualSize:
        // These modes have no slider, but its row is still skipped so that the buttons stay in
        // place when the mode changes.
        g->NextRow(1);
        break;
    default:
        break; // mode 0: the rows below start one row higher
    }
    g->ResetRow();
    g->AllocateFraction(0, 0.16f);
    ModeButton(g, pic, -1, 1, kQvlViewReduced, "Reduce",
               "Display the picture smaller than the actual size.");
    ModeButton(g, pic, 1, 1, kQvlViewMagnified, "Magnify",
               "Display the picture larger than the actual size.");
    // The button object is reused for the following buttons, so its text scale is halved only for
    // "1:1" and then put back. That button spans two rows, between the pairs at the sides.
    cKiv_SimpleButton_3d* b = g->GetRowButton();
    const float scale = b->GetTextScale();
    b->SetTextScale(0.5f * scale);
    ModeButton(g, pic, 0, 2, kQvlViewActualSize, "1:1", "Display the picture at 100%.");
    b->SetTextScale(scale);
    g->NextRow(1);
    g->AllocateFraction(0, 0.16f);
    ModeButton(g, pic, -1, 1, kQvlViewFitWhole, "Fit Whole", "Display the whole picture.");
    ModeButton(g, pic, 1, 1, kQvlViewFitSide, "Fit Side",
               "Display all of the shortest side of the picture.");
    g->SetRow(-2);
    g->DrawSecondTextRow(0, 0, 0, "Repeat:");
    g->SetRow(-1);
    RepeatBox(g, -1, &pic->repeatX, "X", kRepeatXHelp);
    RepeatBox(g, 1, &pic->repeatY, "Y", kRepeatYHelp);
}

void QvlDrawNavigationPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    g->SetRow(1);
    MiddleColumn(g);
    // Picture y grows downwards, so up is a negative dy.
    MoveButton(g, 0, 2, "U\rP", 0, -kStep);
    g->NextRow(1);
    MiddleColumn(g);
    MoveButton(g, -1, 1, nullptr, -kStep, -kStep);
    MoveButton(g, 1, 1, nullptr, kStep, -kStep);
    g->NextRow(1);
    MiddleColumn(g);
    MoveButton(g, -1, 1, "LT", -kStep, 0);
    MoveButton(g, 0, 1, "C", 0, 0, "Move the viewer to the center of the picture.");
    MoveButton(g, 1, 1, "RT", kStep, 0);
    g->NextRow(1);
    MiddleColumn(g);
    MoveButton(g, 0, 2, "D\rN", 0, kStep);
    MoveButton(g, -1, 1, nullptr, -kStep, kStep);
    MoveButton(g, 1, 1, nullptr, kStep, kStep);
    g->NextRow(2);
}

void QvlDrawZoomerPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    if (!g || !view) return;
    // Unlike in the View panel, this field changes the editor's own magnification, so the
    // picture's zoom is left alone.
    BindIntField(window, kMagnifyField, &view->zoomerMagnification);
    window->SetFieldCallback(QvlCommitZoomerField);
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // The slider and the enlarged pixels replace each other: when there is no picture, no pointer
    // position on it or no texture, the slider is shown so that the magnification can be set.
    if (!pic || !DrawZoomedPixels(window, view, pic)) {
        g->SetRow(1);
        ZoomSlider(g, kMagnifyField, "Magnification:", "Zoom in.");
        return;
    }
    DrawZoomerNumbers(g, view);
}

int32_t QvlCommitZoomerField(cKiv_Window*, int32_t id, int32_t) {
    cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    if (id != kMagnifyField || !view) return -1;
    // A typed 0 would divide by zero when the pixels are counted.
    const int32_t clamped = std::clamp(view->zoomerMagnification, 1, 100);
    // Reports whether the value had to be corrected: 250 becomes 100 and gives 1, while 40 stays
    // and gives 0. Fields other than the magnification give -1.
    const int32_t changed = clamped != view->zoomerMagnification ? 1 : 0;
    view->zoomerMagnification = clamped;
    return changed;
}

void QvlSetViewMode(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Choosing the current mode again returns early, so the picture is not marked as changed.
    if (!pic || !zone || pic->viewMode == zone->intArg) return;
    pic->viewMode = uint8_t(zone->intArg);
    pic->dirty = 1;
}

void QvlToggleRepeat(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    auto* value = static_cast<int32_t*>(zone ? zone->ptrArg : nullptr);
    // The pointer leads into a picture, so it is used only while there is a current one, which is
    // also the one marked as changed.
    if (!pic || !value) return;
    *value = *value ? 0 : 1;
    pic->dirty = 1;
}

void QvlMoveViewer(cKiv_Window* window, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    if (!pic || !view || !zone) return;
    const auto dx = int32_t(zone->intArg);
    const auto dy = int32_t(reinterpret_cast<intptr_t>(zone->ptrArg));
    // Without a window there is no mouse press to ask about, so the call counts as a plain step.
    const bool toEdge = window && window->GetMouseSurface()->GetPressReport().button != 1;
    int32_t x = 0, y = 0;
    view->GetViewCenter(&x, &y);
    // A zero step means the centre whichever button was used, because the edge code below acts
    // only on an axis with a movement.
    if (dx == 0 && dy == 0) {
        x = pic->width / 2, y = pic->height / 2;
    } else {
        x += dx, y += dy;
    }
    // Repetition is switched off only for the layout call. From x = 300 in a picture 800 wide, a
    // right-click on "RT" asks for 300 + 20 + 800 = 1120, and UpdateLayout must see repeatX as 0
    // to stop there.
    const int32_t repeatX = pic->repeatX, repeatY = pic->repeatY;
    if (toEdge) {
        // A whole picture further, with repetition off on that axis, stops at the edge.
        if (dx) pic->repeatX = 0, x += dx > 0 ? pic->width : -pic->width;
        if (dy) pic->repeatY = 0, y += dy > 0 ? pic->height : -pic->height;
    }
    view->UpdateLayout(x, y);
    // The user's repeat settings must be back before anything else reads them; this is a move of
    // the view, so the picture is not marked as changed.
    pic->repeatX = repeatX, pic->repeatY = repeatY;
}
