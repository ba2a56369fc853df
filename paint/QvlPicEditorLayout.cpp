// The picture view's layout: zoom mode, picture size and area to the visible picture area,
// the drawn size and the screen origin; and the pointer mapped back to picture pixels.
//
// All of it is integer arithmetic in 64 bits: aspect ratios compare by cross-multiplying,
// and offsets left of or above the origin divide with floor, so the column left of the
// origin is left - 1 and the wrap seam maps exactly.
#include "paint/QvlPicEditor.h"

#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlWrap.h"
#include "platform/KivGL.h"
#include "ui/KivDesktop.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Invalid modes, Magnified below 2 and Reduced below 2 are laid out as Actual Size.
int32_t NormaliseMode(int32_t mode, int32_t factor, int32_t divisor) {
    if (mode < kQvlZoomMagnified || mode > kQvlZoomFitSide) return kQvlZoomActualSize;
    if (mode == kQvlZoomMagnified && factor < 2) return kQvlZoomActualSize;
    if (mode == kQvlZoomReduced && divisor < 2) return kQvlZoomActualSize;
    return mode;
}

bool IsFit(int32_t mode) {
    return mode == kQvlZoomFitWhole || mode == kQvlZoomFitSide;
}

// Whether the fit modes fit the picture's width to the area (else its height).
bool FitsByWidth(int32_t mode, int64_t picW, int64_t picH, int64_t areaW, int64_t areaH) {
    if (mode == kQvlZoomFitWhole) return picW * areaH >= areaW * picH;
    return areaW * picH > picW * areaH;
}

// One axis after the sizes: start, clamp or wrap, offset and origin.
struct Axis {
    int64_t start, visible, drawn;
};

Axis PlaceAxis(int64_t centre, int64_t visible, int64_t drawn, int64_t size, bool wrap,
               int64_t area, int64_t viewStart, int64_t viewLen, bool whole, int32_t mode,
               int64_t f, int64_t d, int64_t* origin) {
    int64_t start = centre - visible / 2;
    bool far = false, near = false;
    if (wrap) {
        start = QvlWrap_Mod(start, int32_t(size));
    } else {
        if (start + visible > size) start = size - visible, far = true;
        if (start < 0) start = 0, near = true, far = false;
    }
    int64_t offset = (drawn - area) / 2;
    if (drawn > area && (far || near)) offset = far ? drawn - area : 0;
    const int64_t spanStart = -offset, spanEnd = spanStart + drawn, viewEnd = viewStart + viewLen;
    if (!whole || spanEnd <= viewStart || spanStart >= viewEnd) {
        *origin = viewStart - offset;
        return {start, visible, drawn};
    }
    // Laid out over the whole screen: keep only what lies over the view rect.
    const int64_t cs = std::max<int64_t>(0, viewStart - spanStart);
    const int64_t ce = std::max<int64_t>(0, spanEnd - viewEnd);
    int64_t rs = 0, re = 0;
    if (mode == kQvlZoomMagnified) {
        rs = (cs + f - 1) / f, re = (ce + f - 1) / f;
    } else if (mode == kQvlZoomReduced) {
        rs = cs * d, re = ce * d;
    } else if (mode == kQvlZoomActualSize) {
        rs = cs, re = ce;
    }
    start += rs;
    if (wrap) start = QvlWrap_Mod(start, int32_t(size));
    visible = std::max<int64_t>(1, visible - rs - re);
    const int64_t cutStart = std::max(spanStart, viewStart);
    *origin = cutStart;
    return {start, visible, std::min(spanEnd, viewEnd) - cutStart};
}

} // namespace

QvlLayoutResult QvlPicEditor_ComputeLayout(const QvlLayoutInput& in) {
    QvlLayoutResult r{};
    int32_t mode = NormaliseMode(in.mode, in.factor, in.divisor);
    int64_t f = in.factor, d = in.divisor;
    bool fit = IsFit(mode);
    const bool whole = in.wholeDesktop && !(fit && !in.integerFit);
    int64_t areaW = whole ? in.screenW : in.viewW, areaH = whole ? in.screenH : in.viewH;
    const int64_t pw = in.picW, ph = in.picH;
    // A minimised or squashed view has no area: nothing to lay out, nothing to divide by.
    if (areaW < 1 || areaH < 1 || pw < 1 || ph < 1) return r;

    if (fit && in.integerFit) {
        const bool byWidth = FitsByWidth(mode, pw, ph, areaW, areaH) || in.divisor == -1;
        const int64_t size = byWidth ? pw : ph, a = byWidth ? areaW : areaH;
        const int64_t most = size * 88 / 100;
        const bool whole_ = mode == kQvlZoomFitWhole;
        if (a < most) {
            mode = kQvlZoomReduced;
            d = (most - 1) / a + 1;
        } else {
            f = a / size;
            mode = f >= 2 ? kQvlZoomMagnified : kQvlZoomActualSize;
            // Fit Whole shows all of the picture: one slightly larger than the area is
            // reduced, never cropped at Actual Size.
            if (whole_ && mode == kQvlZoomActualSize && a < size) mode = kQvlZoomReduced, d = 2;
        }
        if (whole_ && mode == kQvlZoomReduced)
            while ((size + d - 1) / d > a) ++d;
        fit = false;
    }
    r.mode = mode;
    r.factor = int32_t(f);
    r.divisor = int32_t(d);

    int64_t vw = areaW, vh = areaH;
    auto magnifiedSpan = [f](int64_t area) {
        const int64_t q = area / f, rest = area % f;
        return q + std::min<int64_t>(rest, (q & 1) ? 2 : 1);
    };
    if (mode == kQvlZoomMagnified) {
        vw = magnifiedSpan(areaW), vh = magnifiedSpan(areaH);
    } else if (mode == kQvlZoomReduced) {
        vw = areaW * d, vh = areaH * d;
    } else if (fit) {
        if (FitsByWidth(mode, pw, ph, areaW, areaH)) {
            vw = pw, vh = (areaW / 2 + areaH * pw) / areaW, d = kQvlFitByWidth;
        } else {
            vh = ph, vw = (areaH / 2 + areaW * ph) / areaH, d = kQvlFitByHeight;
        }
        r.divisor = int32_t(d);
    }
    vw = std::max<int64_t>(1, std::min(vw, pw));
    vh = std::max<int64_t>(1, std::min(vh, ph));

    int64_t dw = vw, dh = vh;
    if (mode == kQvlZoomMagnified) {
        dw = vw * f, dh = vh * f;
    } else if (mode == kQvlZoomReduced) {
        dw = (vw + d - 1) / d, dh = (vh + d - 1) / d;
    } else if (fit && d == kQvlFitByWidth) {
        dw = areaW, dh = (areaW * vh - 1) / vw + 1;
    } else if (fit) {
        dh = areaH, dw = (vw * areaH - 1) / vh + 1;
    }

    bool wholeX = whole, wholeY = whole;
    if (whole && dw <= in.viewW) areaW = in.viewW, wholeX = false;
    if (whole && dh <= in.viewH) areaH = in.viewH, wholeY = false;

    int64_t ox = 0, oy = 0;
    const Axis x = PlaceAxis(in.centreX, vw, dw, pw, in.wrapX != 0, areaW, in.viewX, in.viewW,
                             wholeX, mode, f, d, &ox);
    const Axis y = PlaceAxis(in.centreY, vh, dh, ph, in.wrapY != 0, areaH, in.viewY, in.viewH,
                             wholeY, mode, f, d, &oy);
    r.valid = 1;
    r.visibleW = int32_t(x.visible), r.visibleH = int32_t(y.visible);
    r.drawnW = int32_t(x.drawn), r.drawnH = int32_t(y.drawn);
    r.left = int32_t(x.start), r.top = int32_t(y.start);
    r.originX = int32_t(ox), r.originY = int32_t(oy);
    return r;
}

bool cQvl_PicEditor::UpdateLayout(int32_t cx, int32_t cy) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) return false;
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    QvlLayoutInput in{};
    in.mode = pic->viewMode, in.factor = pic->magnifyFactor, in.divisor = pic->reduceFactor;
    in.picW = pic->width, in.picH = pic->height;
    in.wrapX = pic->repeatX, in.wrapY = pic->repeatY;
    in.centreX = cx, in.centreY = cy;
    in.viewX = viewX, in.viewY = viewY, in.viewW = viewW, in.viewH = viewH;
    in.screenW = KivGL_ViewSize.width, in.screenH = KivGL_ViewSize.height;
    in.wholeDesktop = useWholeDesktop;
    in.integerFit = portfolio && portfolio->UsesIntegerFitZoom() ? 1 : 0;
    const QvlLayoutResult r = QvlPicEditor_ComputeLayout(in);
    areaEmpty = r.valid ? 0 : 1;
    if (!r.valid) return false;
    zoomMode = r.mode, divisor = r.divisor, factor = r.factor;
    originX = r.originX, originY = r.originY;
    const bool changed = r.drawnW != drawnW || r.drawnH != drawnH || r.left != left ||
                         r.top != top || r.visibleW != visibleW || r.visibleH != visibleH ||
                         r.mode != lastMode || pic->width != lastPicW || pic->height != lastPicH;
    if (changed) {
        drawnW = r.drawnW, drawnH = r.drawnH, left = r.left, top = r.top;
        visibleW = r.visibleW, visibleH = r.visibleH;
        layoutChanged = 1;
        int32_t px = 0, py = 0;
        pic->GetViewPos(&px, &py);
        if (px != cx || py != cy) pic->SetViewPos(left + visibleW / 2, top + visibleH / 2);
        if (gKiv_Desktop) gKiv_Desktop->Wake();
    }
    lastMode = r.mode, lastPicW = pic->width, lastPicH = pic->height;
    return changed;
}

void cQvl_PicEditor::GetViewCenter(int32_t* x, int32_t* y) const {
    *x = left + visibleW / 2;
    *y = top + visibleH / 2;
}

int32_t cQvl_PicEditor::MapPointer(bool fractional, double* x, double* y) const {
    *x = *y = 0;
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || areaEmpty) return 0;
    int32_t px = 0, py = 0;
    if (gKiv_Desktop) gKiv_Desktop->GetPointerPixels(&px, &py);
    const int64_t mx = int64_t(px) - viewX, my = int64_t(py) - viewY;
    const int64_t dxi = int64_t(px) - originX, dyi = int64_t(py) - originY;
    bool over = mx >= 0 && mx < viewW && my >= 0 && my < viewH;
    if (!pic->repeatX && !(dxi >= 0 && dxi < drawnW)) over = false;
    if (!pic->repeatY && !(dyi >= 0 && dyi < drawnH)) over = false;

    // n / m in picture pixels, floored (or exact in floats).
    auto scale = [fractional](int64_t v, int64_t n, int64_t m) -> double {
        if (m <= 0) return 0;
        return fractional ? double(v) * double(n) / double(m) : double(FloorDiv(v * n, m));
    };
    double dx = double(dxi), dy = double(dyi);
    switch (NormaliseMode(zoomMode, factor, divisor)) {
    case kQvlZoomMagnified:
        dx = scale(dxi, 1, factor), dy = scale(dyi, 1, factor);
        break;
    case kQvlZoomReduced:
        dx = double(dxi * divisor), dy = double(dyi * divisor);
        break;
    case kQvlZoomFitWhole:
    case kQvlZoomFitSide:
        if (visibleW == pic->width && drawnW == viewW) {
            dx = scale(dxi, visibleW, viewW), dy = scale(dyi, visibleW, viewW);
        } else {
            dx = scale(dxi, pic->height, drawnH), dy = scale(dyi, pic->height, drawnH);
        }
        break;
    default:
        break;
    }
    *x = dx + left;
    *y = dy + top;
    // A press on the view keeps mapping while it is held, wherever the pointer goes.
    if (hostWindow && gKiv_Desktop) {
        const cKiv_MouseSurface* surface = hostWindow->GetMouseSurface();
        if (surface && gKiv_Desktop->GetPressedSurface() == surface &&
            surface->GetPressedZoneId() == kQvlPicViewZoneId)
            over = true;
    }
    return over ? 1 : 0;
}

int32_t cQvl_PicEditor::MouseToPic(int32_t* x, int32_t* y) const {
    double fx = 0, fy = 0;
    const int32_t over = MapPointer(false, &fx, &fy);
    *x = int32_t(fx);
    *y = int32_t(fy);
    return over;
}

int32_t cQvl_PicEditor::MouseToPicF(float* x, float* y) const {
    double fx = 0, fy = 0;
    const int32_t over = MapPointer(subPixelCoords != 0, &fx, &fy);
    *x = float(fx);
    *y = float(fy);
    return over;
}
