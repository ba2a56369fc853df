// The picture view's frame: the start-up step, the view rect, the layout, the re-composite
// of what changed into the 8-bit display copy, the tiled textures of the visible area, the
// drawing (tiled when the canvas wraps) with the animated selection outline and the tool
// previews, and the full-view zone that feeds the tool box.
//
// Only changed rectangles are merged again and uploaded; a composite or outline that cannot
// be had keeps its dirty state and the frame draws nothing, so the next frame tries again.
#include "paint/QvlPicEditor.h"

#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlWrap.h"
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "ui/KivDesktop.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kOutlinePeriod = 0.8f;

cQvl_Layer_Selection* VisibleSelection(const c_QvlPic* pic) {
    cQvl_Layer_Selection* sel = pic->selectionLayer;
    return sel && !sel->IsHidden() ? sel : nullptr;
}

QvlDirtyRect WholePicture(const c_QvlPic* pic) {
    return {1, 0, 0, pic->width, pic->height};
}

KivImage ImageOf(const c_QvlLayer* layer, uint8_t format) {
    KivImage image;
    KivImage_Init(&image);
    image.width = layer->width;
    image.height = layer->height;
    image.format = format;
    image.pixels = layer->pixels;
    return image;
}

// A layer of the picture's size with one byte per pixel for the outline codes.
c_QvlLayer* NewOutlineLayer(int32_t w, int32_t h) {
    const uint64_t bytes = uint64_t(w) * uint64_t(h);
    if (w < 1 || h < 1 || bytes > kKivHandleMaxSize) return nullptr;
    KivHandle pixels = KivHandle_AllocZeroed(uint32_t(bytes));
    if (!pixels) return nullptr;
    auto* layer = new c_QvlLayer_MonoComp_NoType;
    layer->pixels = pixels;
    layer->bytesPerComponent = 1;
    layer->components = 1;
    layer->width = layer->fullWidth = w;
    layer->height = layer->fullHeight = h;
    return layer;
}

// The corner colours of the outline at an animation phase and fraction: top corners
// (b, b, 0, a), bottom corners (c, c, 0, a).
void OutlineCorners(int32_t phase, float f, float corners[16]) {
    const bool odd = (phase & 1) != 0;
    const float a = odd ? f * 0.75f + 0.25f : (1.0f - f) * 0.75f + 0.25f;
    float b = odd ? 1.0f : f;
    if (phase & 4) b = 1.0f - b;
    const int32_t next = phase + 1;
    float c = (next & 1) ? 1.0f : f;
    if (next & 4) c = 1.0f - c;
    const float top[4] = {b, b, 0, a}, bottom[4] = {c, c, 0, a};
    for (int32_t i = 0; i < 4; ++i) {
        corners[i] = corners[4 + i] = top[i];
        corners[8 + i] = corners[12 + i] = bottom[i];
    }
}

// Copies left and right (or above and below) of the drawn picture that fill the view.
void CopyRange(bool wrap, int32_t origin, int32_t drawn, int32_t viewStart, int32_t viewLen,
               int32_t* first, int32_t* last) {
    *first = *last = 0;
    if (!wrap || drawn < 1) return;
    const int64_t before = int64_t(origin) - viewStart;
    const int64_t after = int64_t(viewStart) + viewLen - (int64_t(origin) + drawn);
    if (before > 0) *first = -int32_t((before + drawn - 1) / drawn);
    if (after > 0) *last = int32_t((after + drawn - 1) / drawn);
}

} // namespace

// A one-pixel line as two quads meeting at its middle, coloured `ends` at both ends and
// `middle` where they meet.
void QvlPicEditor_DrawGradientLine(float x0, float y0, float x1, float y1, uint32_t ends,
                                   uint32_t middle) {
    const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const uint32_t colours[4] = {ends, middle, ends, middle};
    const float from[2][2] = {{x0, y0}, {x1, y1}};
    for (int32_t i = 0; i < 2; ++i) {
        const float* p = from[i];
        // Each half runs from its end to the middle; half a pixel across it, turned so that
        // the quad runs clockwise on screen.
        float dx = mx - p[0], dy = my - p[1];
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) {
            dx /= len, dy /= len;
        } else {
            dx = i == 0 ? 1.0f : -1.0f, dy = 0;
        }
        const float nx = -dy * 0.5f, ny = dx * 0.5f;
        const KivGL_Vec3 v[4] = {{p[0] - nx, p[1] - ny, 0},
                                 {mx - nx, my - ny, 0},
                                 {p[0] + nx, p[1] + ny, 0},
                                 {mx + nx, my + ny, 0}};
        KivGL_DrawColoredQuadRgbFacing(v, colours);
    }
}

// ---- The frame -------------------------------------------------------------------------

void cQvl_PicEditor::Draw(cKiv_Window* window) {
    if (gKiv_Desktop && gKiv_Desktop->IsQuitting()) return;
    c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (portfolio) portfolio->StartupStep(window);
    if (cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal()) box->SyncSplitState();
    const double frameTime = window ? window->GetFrameTime() : 0.0;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer) return;
    layer->Pack(false);

    TakeViewRect(window);
    int32_t cx = 0, cy = 0;
    pic->GetViewPos(&cx, &cy);
    const bool changed = UpdateLayout(cx, cy) || layoutChanged;
    if (areaEmpty) {
        RegisterZone(window);
        return;
    }
    cQvl_Layer_Selection* sel = VisibleSelection(pic);
    if (!sel || rebuild) {
        delete outline;
        outline = nullptr;
        KivGL_DeleteTiledTexture(&outlineTexture);
        outlineDirty = WholePicture(pic);
    }
    if (rebuild) {
        rebuild = 0;
        picDirty = WholePicture(pic);
        delete composite;
        composite = nullptr;
        KivGL_DeleteTiledTexture(&picTexture);
    }
    if (changed) {
        KivGL_DeleteTiledTexture(&picTexture);
        KivGL_DeleteTiledTexture(&outlineTexture);
    }
    // Ahead of the first dab, while the pointer rests over the view.
    if (!picDirty.set && window && window->IsMouseInside()) {
        if (!layer->HasBackup())
            layer->GetBackup();
        else
            pic->GetWorkMap();
    }
    bool ok = true;
    if (picDirty.set || changed || !picTexture) ok = RefreshPicture(pic);
    if (ok && sel && (outlineDirty.set || changed || !outlineTexture)) ok = RefreshOutline(pic);
    layoutChanged = 0;
    if (ok && picTexture) DrawPicture(pic, frameTime);
    RegisterZone(window);
    if (ok && portfolio) portfolio->viewed = 1;
}

void cQvl_PicEditor::TakeViewRect(cKiv_Window* window) {
    if (!window) return;
    float cx = 0, cy = 0, w = 0, h = 0;
    window->GetRect(&cx, &cy, &w, &h);
    const double m = window->GetMargin();
    const double cw = w - 2 * m, ch = h - 2 * m;
    const int32_t W = KivGL_ViewSize.width, H = KivGL_ViewSize.height;
    int32_t x0 = int32_t(std::trunc((cx - cw / 2) * H)) + W / 2;
    int32_t x1 = x0 + int32_t(std::trunc(cw * H));
    int32_t y0 = H / 2 - int32_t(std::trunc((cy + ch / 2) * H));
    int32_t y1 = y0 + int32_t(std::trunc(ch * H));
    // Edges within 3 pixels of the screen's edges belong to it.
    auto snap = [](int32_t* v, int32_t edge) {
        if (*v >= edge - 3 && *v <= edge + 3) *v = edge;
    };
    snap(&x0, 0), snap(&x1, W), snap(&y0, 0), snap(&y1, H);
    viewX = x0, viewY = y0, viewW = x1 - x0, viewH = y1 - y0;
}

// ---- The picture ----------------------------------------------------------------------

bool cQvl_PicEditor::RefreshPicture(c_QvlPic* pic) {
    if (composite && (composite->width != pic->width || composite->height != pic->height)) {
        delete composite;
        composite = nullptr;
        KivGL_DeleteTiledTexture(&picTexture);
    }
    if (!composite) {
        c_QvlLayer_Gfx* merged = pic->MergeVisible(false, -1);
        if (!merged) {
            picDirty = WholePicture(pic);
            return false;
        }
        if (curveCount >= 2) merged->ApplyCurve(curveCount, curveData);
        merged->ConvertTo8Bit(1);
        composite = merged;
    } else if (picDirty.set && !Recomposite(pic)) {
        return false;
    }
    if (!picTexture) {
        picTexture = MakeTexture(composite, kKivImageRGBA);
    } else if (picDirty.set) {
        const KivImage image = ImageOf(composite, kKivImageRGBA);
        KivGL_UpdateTiledTexture(picTexture, &image, picDirty.x, picDirty.y, picDirty.w,
                                 picDirty.h);
    }
    picDirty.set = 0;
    return true;
}

bool cQvl_PicEditor::Recomposite(c_QvlPic* pic) {
    QvlWrapCut pieces[4];
    const int32_t n = QvlWrap_CutRect(picDirty.x, picDirty.y, picDirty.w, picDirty.h, pic->width,
                                      pic->height, pieces);
    for (int32_t i = 0; i < n; ++i) {
        const QvlWrapCut& p = pieces[i];
        c_QvlLayer_Gfx* merged = pic->MergeToLayer(p.x, p.y, p.w, p.h, false, -1);
        if (!merged) return false; // the pending rectangle stays for the next frame
        if (curveCount >= 2) merged->ApplyCurve(curveCount, curveData);
        composite->CopyFrom(merged);
        delete merged;
    }
    return true;
}

void cQvl_PicEditor::FitScaling(int32_t picW, int32_t picH, bool* shrink, bool* stretch) const {
    *shrink = *stretch = false;
    if (zoomMode != kQvlZoomFitWhole && zoomMode != kQvlZoomFitSide) return;
    if (divisor == kQvlFitByWidth) {
        if (visibleW != picW || drawnW != viewW) return;
        *shrink = visibleW > drawnW;
        *stretch = visibleW < drawnW;
    } else {
        *shrink = drawnH < picH;
        *stretch = drawnH > picH;
    }
}

KivTiledTexture cQvl_PicEditor::MakeTexture(c_QvlLayer* source, int32_t format) const {
    int32_t tile = 32;
    for (int32_t i = 0; i < 5 && std::min(visibleW, visibleH) / 10 > tile; ++i) tile *= 2;
    const KivImage image = ImageOf(source, uint8_t(format));
    bool shrink = false, stretch = false;
    FitScaling(source->width, source->height, &shrink, &stretch);
    int32_t w = visibleW, h = visibleH, scale = 1;
    if (zoomMode == kQvlZoomReduced || shrink) w = drawnW, h = drawnH, scale = divisor;
    return KivGL_CreateTiledTexture(&image, tile, left, top, w, h, scale);
}

// ---- The outline ----------------------------------------------------------------------

bool cQvl_PicEditor::RefreshOutline(c_QvlPic* pic) {
    cQvl_Layer_Selection* sel = VisibleSelection(pic);
    sel->Pack(false);
    if (outline && (outline->width != pic->width || outline->height != pic->height)) {
        delete outline;
        outline = nullptr;
        KivGL_DeleteTiledTexture(&outlineTexture);
    }
    if (!outline) {
        outline = NewOutlineLayer(pic->width, pic->height);
        if (!outline) {
            outlineDirty = WholePicture(pic);
            return false;
        }
        sel->BuildOutlineMap(outline, 0, 0, pic->width, pic->height);
    } else if (outlineDirty.set) {
        // A pixel's code depends on its four neighbours: the ring around the change too.
        QvlDirtyRect& d = outlineDirty;
        int32_t x = d.x - 1, y = d.y - 1, w = d.w + 2, h = d.h + 2;
        if (QvlPicEditor_NormaliseSpan(&x, &w, pic->width, pic->repeatX != 0) &&
            QvlPicEditor_NormaliseSpan(&y, &h, pic->height, pic->repeatY != 0))
            d = {1, x, y, w, h};
        QvlWrapCut pieces[4];
        const int32_t n = QvlWrap_CutRect(outlineDirty.x, outlineDirty.y, outlineDirty.w,
                                          outlineDirty.h, pic->width, pic->height, pieces);
        for (int32_t i = 0; i < n; ++i)
            sel->BuildOutlineMap(outline, pieces[i].x, pieces[i].y, pieces[i].w, pieces[i].h);
    }
    if (!outlineTexture) {
        outlineTexture = MakeTexture(outline, kKivImageGray8);
    } else if (outlineDirty.set) {
        const KivImage image = ImageOf(outline, kKivImageGray8);
        KivGL_UpdateTiledTexture(outlineTexture, &image, outlineDirty.x, outlineDirty.y,
                                 outlineDirty.w, outlineDirty.h);
    }
    outlineDirty.set = 0;
    return true;
}

// ---- Drawing --------------------------------------------------------------------------

void cQvl_PicEditor::DrawPicture(c_QvlPic* pic, double frameTime) {
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_Begin2D();
    KivGL_EnableBlend(pic->IsPaperOn() ? 0 : 1);
    KivGL_SetScissorRect(viewX, viewY, viewW, viewH);
    DrawAtEveryCopy(pic, picTexture, nullptr);
    if (outlineTexture) {
        outlineTime += float(frameTime);
        if (outlineTime >= kOutlinePeriod) {
            outlineTime = 0;
            ++outlinePhase;
        }
        outlineFraction = outlineTime / kOutlinePeriod;
        float corners[16];
        OutlineCorners(outlinePhase, outlineFraction, corners);
        KivGL_EnableBlend(1);
        DrawAtEveryCopy(pic, outlineTexture, corners);
    }
    KivGL_SetSmoothShading(1);
    DrawPreviews();
    KivGL_SetSmoothShading(0);
    KivGL_End2D();
    KivGL_EnableScissor(nullptr);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    KivGL_EnableBlend(0);
}

void cQvl_PicEditor::DrawAtEveryCopy(c_QvlPic* pic, KivTiledTexture texture,
                                     const float* corners) const {
    bool shrink = false, stretch = false;
    FitScaling(pic->width, pic->height, &shrink, &stretch);
    const int32_t zoom = zoomMode == kQvlZoomMagnified ? factor : 1;
    auto drawAt = [&](int32_t kx, int32_t ky) {
        const int32_t x = originX + kx * drawnW, y = originY + ky * drawnH;
        if (stretch)
            KivGL_DrawTiledTextureStretched(texture, x, y, drawnW, drawnH);
        else if (corners)
            KivGL_DrawTiledTextureShaded(texture, x, y, zoom, corners);
        else
            KivGL_DrawTiledTexture(texture, x, y, zoom);
    };
    int32_t x0, x1, y0, y1;
    CopyRange(pic->repeatX != 0, originX, drawnW, viewX, viewW, &x0, &x1);
    CopyRange(pic->repeatY != 0, originY, drawnH, viewY, viewH, &y0, &y1);
    // Rows above and below first, then the middle row.
    for (int32_t ky = y0; ky <= y1; ++ky) {
        if (ky == 0) continue;
        for (int32_t kx = x0; kx <= x1; ++kx) drawAt(kx, ky);
    }
    for (int32_t kx = x0; kx <= x1; ++kx) drawAt(kx, 0);
}

void cQvl_PicEditor::DrawPreviews() const {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!box || !pic) return;
    const bool fit = zoomMode == kQvlZoomFitWhole || zoomMode == kQvlZoomFitSide;
    double scale = zoomMode == kQvlZoomMagnified ? factor : 1;
    if (fit && divisor == kQvlFitByWidth)
        scale = double(drawnW) / pic->width;
    else if (fit)
        scale = double(drawnH) / pic->height;
    else if (zoomMode == kQvlZoomReduced)
        scale = 1.0 / divisor;
    auto sx = [&](float v) { return float(std::trunc((v - left) * scale + originX)); };
    auto sy = [&](float v) { return float(std::trunc((v - top) * scale + originY)); };
    constexpr uint32_t kEnds = 0x800000, kMiddle = 0x00FF80;
    int32_t count = 0;
    const QvlAnchorPoint* a = box->GetAnchorPoints(&count);
    if ((previewKind == 1 || previewKind == 2) && a && count >= 1) {
        const QvlAnchorPoint &p = a[0], &q = a[count];
        if (previewKind == 1) {
            const float x0 = std::min(sx(p.x), sx(q.x)), x1 = std::max(sx(p.x), sx(q.x)) + 1;
            const float y0 = std::min(sy(p.y), sy(q.y)), y1 = std::max(sy(p.y), sy(q.y)) + 1;
            QvlPicEditor_DrawGradientLine(x0, y0 + 0.5f, x1, y0 + 0.5f, kEnds, kMiddle);
            QvlPicEditor_DrawGradientLine(x1 - 0.5f, y0, x1 - 0.5f, y1, kEnds, kMiddle);
            QvlPicEditor_DrawGradientLine(x1, y1 - 0.5f, x0, y1 - 0.5f, kEnds, kMiddle);
            QvlPicEditor_DrawGradientLine(x0 + 0.5f, y1, x0 + 0.5f, y0, kEnds, kMiddle);
        } else {
            QvlPicEditor_DrawGradientLine(sx(p.x) + 0.5f, sy(p.y) + 0.5f, sx(q.x) + 0.5f,
                                          sy(q.y) + 0.5f, kEnds, kMiddle);
        }
    }
    const float* m = box->markerLine;
    if (m[2] > 0)
        QvlPicEditor_DrawGradientLine(sx(m[0]) + 0.5f, sy(m[1]) + 0.5f, sx(m[3]) + 0.5f,
                                      sy(m[4]) + 0.5f, 0x00FF80, 0x0000FF);
}
