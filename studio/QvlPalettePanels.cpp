/*
 * Draws two palette panels for the current picture, a gradient between four corner colours and
 * four stacks of five colours, and handles the clicks on them. Drawing registers zones whose
 * arguments name a corner or a stack position, and the callbacks use these to index the same
 * palette floats. Picking sets the paint colour; dropping and pushing add an undo step, write the
 * palette and mark the panel for refresh and the picture as dirty. The gradient is cached as a
 * texture in the panel's record until that mark, the picture or the pixel size changes.
 */
#include "studio/QvlPalettePanels.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "platform/KivGL.h"
#include "studio/QvlCursorPairs.h"
#include "studio/QvlNamedColors.h"
#include "studio/QvlPanelCatalog.h"
#include "ui/KivButton.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivPanelWindow.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The corners take the ids 20 to 23, just below the gradient's 24, so the ranges do not overlap.
constexpr int32_t kCornerIds = 20;
constexpr int32_t kGradientZone = 24;
// Together these fix the palette layout: 4 stacks of 5 colours with 3 floats each, 60 floats in
// all, stack after stack with the top colour first.
constexpr int32_t kStackCount = 4, kStackDepth = 5;
constexpr int32_t kGradientTile = 64;

const char* const kDropHelp = "Left- or right-click to drop the paint color in this corner.";
const char* const kPickHelp = "Left- or right-click to pick up this color.";
const char* const kPushHelp =
    "Left- or right-click to place the paint color on the top of the stack,\r"
    "which will push the previous colors down one step.";

// NaN fails every comparison, so it ends at the low bound.
float Clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

// The panel's record: its page's user data, else the catalogue's for that kind.
QvlPalettePanelData* PanelData(cKiv_Window* window, bool box) {
    // The page's data is cast unchecked, so it must hold a QvlPalettePanelData. Windows without
    // such data share one catalogue record per kind, and with it the refresh mark and the cached
    // gradient.
    if (window && window->IsPanelWindow()) {
        const intptr_t data = static_cast<cKiv_Window_Panel*>(window)->GetCurrentPanelData();
        if (data) return reinterpret_cast<QvlPalettePanelData*>(data);
    }
    return box ? &QvlPanelCatalog_BoxPaletteData() : &QvlPanelCatalog_ColorStacksData();
}

// The picture a palette callback works on: none outside a panel window.
c_QvlPic* CallbackPic(cKiv_Window* window) {
    if (!window || !window->IsPanelWindow()) return nullptr;
    return c_QvlPortfolio::CurrentPic();
}

// A negative palette number selects entry 0. The result can be null and must be tested.
float* Colours(c_QvlPic* pic, int32_t kind, const QvlPalettePanelData* data,
               int32_t* created = nullptr) {
    return pic->GetPaletteEntry(kind, std::max(data->paletteNumber, 0), created);
}

void SetPaint(cKiv_Window* window, const float* rgb) {
    if (cKiv_ToolBox* tools = cKiv_ToolBox::GetGlobal()) tools->SetPaintColor(rgb, window);
}

const float* Paint(cKiv_Window* window) {
    cKiv_ToolBox* tools = cKiv_ToolBox::GetGlobal();
    return tools ? tools->GetPaintColor(window) : nullptr;
}

// A settings step first, so that the change undoes like any edit.
void BeforeChange(c_QvlPic* pic) {
    if (pic->undo) pic->undo->AddStep(kQvlUndoSettings, 0);
}

// The refresh mark makes the next draw of the box panel rebuild its gradient.
void AfterChange(c_QvlPic* pic, QvlPalettePanelData* data) {
    data->refresh = 1;
    pic->dirty = 1;
}

// QvlLinearToDisplay gives 0xRRGGBB with an empty top byte, so the alpha is filled in here. Black
// would otherwise be 0, the same as no colour bits at all.
uint32_t Face(const float* rgb) {
    return 0xFF000000u | QvlLinearToDisplay(rgb);
}

// Screen pixels per world unit.
float PixelsPerUnit() {
    // A view 1080 pixels high over a plane of 2 units gives 540. A plane without height gives 0,
    // which makes the gradient 0 pixels wide and high, so none is built.
    return KivGL_ViewPlane.height > 0 ? float(KivGL_ViewSize.height) / KivGL_ViewPlane.height : 0;
}

cKiv_SimpleButton& ZoneButton() {
    static cKiv_SimpleButton button;
    return button;
}

// The corner number goes in twice: added to kCornerIds it makes the zone id, and as the integer
// argument it tells QvlDropPaintColorInCorner where to write. The cursor applies to the next zone,
// so it must be set right before the button.
void DrawCorner(cKiv_InterfaceGadget* g, int32_t side, int32_t corner, const float* rgb) {
    const float r = g->GetRowHeight();
    g->AllocateColumn(side, r, 1);
    KivUi_SetNextZoneCursor(FillCursorPair);
    g->AddTextButton(kCornerIds + corner, side, 1, nullptr, kDropHelp, QvlDropPaintColorInCorner,
                     corner, Face(rgb), 0x80F0E0A0u, 0);
}

// The box is larger than the gradient so that a rim shows around it. With a row height of 1 the
// bevel is 0.28 and the box grows by 0.448, which is 0.224 on each side.
void DrawGradientBacking(cKiv_InterfaceGadget* g, float cy, float aw, float ah) {
    const float b = 0.28f * g->GetRowHeight(), grow = 1.6f * b;
    cKiv_InterfaceShape shape;
    shape.SetAbsoluteBevel(b);
    KivGL_SetSmoothShading(1);
    shape.DrawBevelBoxAt(0, cy, 0, aw + grow, ah + grow, 0, 0xC0808080u, 0x01F0E0A0u);
    KivGL_SetSmoothShading(0);
}

// The image borrows the vector's storage, so the pixels must have been read by the time this
// function returns. Without a picture view there is no curve, and the values are scaled directly.
KivTiledTexture BuildGradientTexture(const float* corners, int32_t v, int32_t w) {
    const cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    std::vector<uint32_t> pixels(size_t(v) * size_t(w));
    QvlBuildBoxGradient(corners, v, w, view ? view->curveData : nullptr,
                        view ? view->curveCount : 0, pixels.data());
    KivImage image;
    KivImage_Init(&image);
    image.width = v;
    image.height = w;
    image.format = kKivImageXRGB;
    image.pixelPtr = pixels.data();
    return KivGL_CreateTiledTextureWhole(&image, kGradientTile);
}

// The gradient at 1:1, its top left at the area's top left on screen.
void DrawGradient(cKiv_Window* window, KivTiledTexture texture, float cy, float aw, float ah) {
    // World y grows upwards and screen y downwards, hence top minus y below. With the plane's top
    // at 1, y at 0.5 and 540 pixels per unit, the gradient starts at pixel row 270. Lighting and
    // depth are switched back on at the end, not restored to what they were.
    float x = -aw / 2, y = cy + ah / 2;
    window->GetMouseSurface()->LocalToPlane(&x, &y);
    const float s = PixelsPerUnit();
    const auto px = int32_t(std::lround((x - KivGL_ViewPlane.left) * s));
    const auto py = int32_t(std::lround((KivGL_ViewPlane.top - y) * s));
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_DrawTiledTexture2D(texture, px, py, 1);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
}

void UpdateGradient(cKiv_Window* window, QvlPalettePanelData* data, const float* corners,
                    int32_t created, float cy, float aw, float ah) {
    const float s = PixelsPerUnit();
    const auto v = int32_t(std::lround(std::max(aw, 0.0f) * s));
    const auto w = int32_t(std::lround(std::max(ah, 0.0f) * s));
    if (data->cachedGradient) {
        // The texture is drawn at 1:1, so a cached one is of use only if its size in pixels
        // matches the area exactly.
        const KivGL_TileLayout l = KivGL_TiledTextureLayout(data->cachedGradient);
        if (data->refresh || created || l.texWidth != v || l.texHeight != w)
            KivGL_DeleteTiledTexture(&data->cachedGradient);
    }
    // The deletion above takes the handle's address and this test relies on it having been
    // cleared. Sizes above 2 also keep the divisions by v - 1 and w - 1 in QvlBuildBoxGradient
    // away from zero.
    if (!data->cachedGradient && v > 2 && w > 2) {
        data->cachedGradient = BuildGradientTexture(corners, v, w);
        if (!data->cachedGradient) {
            // The mark is cleared on failure too, but the handle is still null, so the next draw
            // tries again.
            data->refresh = 0;
            return;
        }
    }
    if (data->cachedGradient) DrawGradient(window, data->cachedGradient, cy, aw, ah);
    data->refresh = 0;
}

// The middle half set apart: stacks 0 and 3 in the outer pieces, 1 and 2 in its halves.
template <typename Draw> void FourColumns(cKiv_InterfaceGadget* g, Draw draw) {
    g->ResetRow();
    float free = 0, x = 0;
    g->SpanPiece(0, &x, &free);
    // With 8 units free, the middle takes 4 and leaves 2 on each side. Splitting the middle then
    // gives four equal columns that read 0, 1, 2, 3 from left to right, though they are drawn as
    // 0, 3, 1, 2.
    g->AllocateColumn(0, 0.5f * free, 1);
    draw(0, -1);
    draw(3, 1);
    g->AllocateColumn(0, 0, 1);
    draw(1, -1);
    draw(2, 1);
}

} // namespace

void QvlBoxPaletteMix(const float* corners, float u, float v, float* out) {
    u = Clamp01(u), v = Clamp01(v);
    for (int32_t c = 0; c < 3; ++c) {
        const float left = corners[c] + (corners[6 + c] - corners[c]) * v;
        const float right = corners[3 + c] + (corners[9 + c] - corners[3 + c]) * v;
        out[c] = left + (right - left) * u;
    }
}

// Without a curve the value is scaled and truncated, so 0.5 becomes 127. With one, the value is a
// position along the curve's evenly spaced entries.
uint8_t QvlGradientByte(float value, const float* curve, int32_t count) {
    if (!curve || count < 1) {
        const float b = value * 255.0f;
        return b > 0 ? (b < 255 ? uint8_t(b) : 255) : 0;
    }
    // Written as a negation so that NaN also ends at 0 and never reaches the conversion to an
    // index.
    if (!(value >= 0)) return 0;
    if (value > 1) return 255;
    // With 5 entries a value of 0.6 gives t = 2.4, so the result lies four tenths of the way from
    // entry 2 to entry 3. A value of 1 lands on the last entry with no fraction, and the bound
    // check below keeps the read inside the table.
    const float t = float(count - 1) * value;
    const auto i = int32_t(t);
    const float f = t - float(i);
    float c = curve[i];
    if (f > 0 && i + 1 < count) c += (curve[i + 1] - c) * f;
    const float b = c * 255.0f;
    return b > 0 ? (b < 255 ? uint8_t(b) : 255) : 0;
}

// Computes the same mix as QvlBoxPaletteMix, but works out the left end and the span once per row.
// Both sizes must be above 1, and out must hold v * w pixels. Dividing by the size less one puts
// the outer pixels exactly on the corner colours: 5 columns sit at 0, 0.25, 0.5, 0.75 and 1.
void QvlBuildBoxGradient(const float* corners, int32_t v, int32_t w, const float* curve,
                         int32_t count, uint32_t* out) {
    const float invX = 1.0f / float(v - 1), invY = 1.0f / float(w - 1);
    for (int32_t y = 0; y < w; ++y) {
        const float fy = float(y) * invY;
        float left[3], span[3];
        for (int32_t c = 0; c < 3; ++c) {
            left[c] = corners[c] + (corners[6 + c] - corners[c]) * fy;
            const float right = corners[3 + c] + (corners[9 + c] - corners[3 + c]) * fy;
            span[c] = right - left[c];
        }
        uint32_t* row = out + size_t(y) * size_t(v);
        for (int32_t x = 0; x < v; ++x) {
            const float fx = float(x) * invX;
            row[x] = uint32_t(QvlGradientByte(left[0] + span[0] * fx, curve, count)) << 16 |
                     uint32_t(QvlGradientByte(left[1] + span[1] * fx, curve, count)) << 8 |
                     QvlGradientByte(left[2] + span[2] * fx, curve, count);
        }
    }
}

// Clearing the picture id as well makes the next draw treat any picture with a nonzero id as new.
void QvlReleasePaletteTexture(QvlPalettePanelData* data) {
    if (!data) return;
    KivGL_DeleteTiledTexture(&data->cachedGradient);
    data->pictureId = 0;
}

void QvlDrawBoxPalettePanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    QvlPalettePanelData* data = PanelData(window, true);
    if (window->IsPanelWindow() && static_cast<cKiv_Window_Panel*>(window)->TakeCurrentPanelFlag())
        data->refresh = 1;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) return;
    // The cached texture shows the palette of the picture drawn last, so another picture must not
    // reuse it.
    if (pic->uniqueId != data->pictureId) {
        data->pictureId = pic->uniqueId;
        data->refresh = 1;
    }
    int32_t created = 0;
    const float* corners = Colours(pic, kQvlBoxPalette, data, &created);
    if (!corners) return;
    if (created) data->refresh = 1;

    float W = 0, H = 0;
    window->GetSize(&W, &H);
    const float m = window->GetMargin(), r = g->GetRowHeight();
    // The area is one row height smaller than the content both ways, which centres the corner
    // boxes on the gradient's corners. With a width of 10, a margin of 0.5 and a row height of 1
    // the gradient is 8 wide and ends 4 from the middle, where a corner box reaches from 3.5 to
    // 4.5.
    const float aw = W - 2 * m - r, ah = H - 2 * m - r, cy = g->GetContentOffsetY();
    DrawGradientBacking(g, cy, aw, ah);
    // A zone of no area would divide by zero in the pick.
    if (aw > 0 && ah > 0) {
        KivUi_SetNextZoneCursor(PickCursorPair);
        ZoneButton().InvisibleZone(0, cy, aw, ah, nullptr, kGradientZone, QvlPickFromBoxPalette, 0);
    }
    UpdateGradient(window, data, corners, created, cy, aw, ah);
    // The corner boxes lie over the gradient's corners: registered last, they take the click.
    g->SetRow(1);
    g->ResetRow();
    DrawCorner(g, -1, 0, corners);
    DrawCorner(g, 1, 1, corners + 3);
    g->SetRow(-1);
    DrawCorner(g, -1, 2, corners + 6);
    DrawCorner(g, 1, 3, corners + 9);
}

void QvlDrawColorStacksPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!g || !pic) return;
    QvlPalettePanelData* data = PanelData(window, false);
    float* colours = Colours(pic, kQvlColorStacks, data);
    if (!colours) return;
    // Six rows: one for the push buttons and five for the colours. The early returns all come
    // before this call, so the restore at the end is always reached.
    g->SetRowHeight(window, g->GetRowHeight(), 6);
    g->SetRow(1);
    FourColumns(g, [&](int32_t stack, int32_t side) {
        KivUi_SetNextZoneCursor(FillCursorPair);
        g->AddButton(0, side, "> <", kPushHelp, QvlPushPaintColorOnStack, stack);
    });
    for (int32_t p = 0; p < kStackDepth; ++p) {
        g->SetRow(float(2 + p));
        FourColumns(g, [&](int32_t stack, int32_t side) {
            // Position 3 of stack 2 is colour 13, which starts at float 39.
            const float* rgb = colours + 3 * (kStackDepth * stack + p);
            KivUi_SetNextZoneCursor(PickCursorPair);
            // The stack travels in the integer argument and the depth in the pointer argument;
            // QvlPickFromColorStack unpacks them in the same way.
            g->AddTextButton3d(0, side, 1, nullptr, kPickHelp, QvlPickFromColorStack, stack,
                               reinterpret_cast<void*>(intptr_t(p)), QvlLinearToDisplay(rgb), 0);
        });
    }
    g->RestoreRowHeight();
}

void QvlPickFromBoxPalette(cKiv_Window* window, KivMouseZone* zone) {
    c_QvlPic* pic = CallbackPic(window);
    if (!pic || !zone || !(zone->w > 0) || !(zone->h > 0)) return;
    const float* corners = Colours(pic, kQvlBoxPalette, PanelData(window, true));
    if (!corners) return;
    float x = 0, y = 0;
    window->GetMouseSurface()->MouseInZone(zone->id, &x, &y);
    float rgb[3];
    // The mouse position is measured from the zone's centre with y upwards, while the mix wants 0
    // to 1 from the top left. In a zone 4 wide and 2 high, the point (1, 0.5) gives u = 0.75 and v
    // = 0.25.
    QvlBoxPaletteMix(corners, (x + zone->w / 2) / zone->w, (zone->h / 2 - y) / zone->h, rgb);
    SetPaint(window, rgb);
}

void QvlDropPaintColorInCorner(cKiv_Window* window, KivMouseZone* zone) {
    c_QvlPic* pic = CallbackPic(window);
    const float* paint = Paint(window);
    // Checked before the undo step, so that a click with nothing to drop leaves no empty step
    // behind.
    if (!pic || !zone || !paint || zone->intArg < 0 || zone->intArg > 3) return;
    QvlPalettePanelData* data = PanelData(window, true);
    // The step comes before the palette is fetched, since the fetch itself can create the entry,
    // and before the write, so that it can hold the old colours.
    BeforeChange(pic);
    float* corners = Colours(pic, kQvlBoxPalette, data);
    if (!corners) return;
    std::copy(paint, paint + 3, corners + 3 * zone->intArg);
    AfterChange(pic, data);
}

void QvlPickFromColorStack(cKiv_Window* window, KivMouseZone* zone) {
    c_QvlPic* pic = CallbackPic(window);
    if (!pic || !zone) return;
    const intptr_t s = zone->intArg, p = reinterpret_cast<intptr_t>(zone->ptrArg);
    // Both numbers index the palette directly, so each is checked against its range.
    if (s < 0 || s >= kStackCount || p < 0 || p >= kStackDepth) return;
    const float* colours = Colours(pic, kQvlColorStacks, PanelData(window, false));
    if (colours) SetPaint(window, colours + 3 * (kStackDepth * s + p));
}

void QvlPushPaintColorOnStack(cKiv_Window* window, KivMouseZone* zone) {
    c_QvlPic* pic = CallbackPic(window);
    const float* paint = Paint(window);
    if (!pic || !zone || !paint || zone->intArg < 0 || zone->intArg >= kStackCount) return;
    QvlPalettePanelData* data = PanelData(window, false);
    BeforeChange(pic);
    float* colours = Colours(pic, kQvlColorStacks, data);
    if (!colours) return;
    float* stack = colours + 3 * kStackDepth * zone->intArg;
    // The top four colours, 12 floats, move down by one colour and the fifth is lost. The ranges
    // overlap, so the copy must run from the end; a forward copy would repeat the top colour all
    // the way down.
    std::copy_backward(stack, stack + 3 * (kStackDepth - 1), stack + 3 * kStackDepth);
    std::copy(paint, paint + 3, stack);
    AfterChange(pic, data);
}
