// The size commands' validators, fits check and operations.
#include "studio/QvlPictureSize.h"

#include "foundation/KivStr.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "studio/QvlPictureOps.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>

// Keeps the numbers of three size commands consistent while the user types, and then applies them
// to a picture. A validator corrects the committed field, recomputes the fields linked to it and
// reports the changed ids through Marks. The operations later receive the same record as an
// untyped pointer and pass its values on without clamping, so a record has to go through its
// validator first. QvlSizeFits is a separate question, asked by the caller before it offers the
// operation.
QvlMarginsRecord gQvlMarginsRecord;
QvlNewPictureRecord gQvlNewPictureRecord;
QvlScalePictureRecord gQvlScalePictureRecord;

namespace {

// Marks a field; the result is whether `id` (the committed one) is among those marked.
struct Marks {
    // May be null when the caller wants no list; `own` is still worked out then.
    std::vector<int32_t>* ids;
    int32_t committed;
    int32_t own = 0;
    void Mark(int32_t id) {
        if (id == committed) own = 1;
        // The search keeps ids unique, because a validator may mark one field several times in a
        // single commit.
        if (ids && std::find(ids->begin(), ids->end(), id) == ids->end()) ids->push_back(id);
    }
};

int32_t ClampSide(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, 1, kQvlMaxSide));
}

// Rounds x + 0.5 down into a side, NaN and overflow included.
int32_t RoundSide(double x) {
    const double v = std::floor(x + 0.5);
    // Written as a negation so that NaN, which fails every comparison, also ends at 1.
    if (!(v >= 1)) return 1;
    // The limit is tested while the value is still a double, because converting one that is out of
    // range to int32_t is undefined.
    return v > kQvlMaxSide ? kQvlMaxSide : int32_t(v);
}

template <class T> bool KeepIn(T* v, T lo, T hi) {
    const T c = std::clamp(*v, lo, hi);
    if (c == *v) return false;
    *v = c;
    return true;
}

// An area of at most the maximum; nothing (or not a number, or typed empty) is the minimum.
bool KeepArea(double* a, int32_t how) {
    // NaN differs even from itself, so the comparison below also reports a change when NaN was
    // replaced.
    const double before = *a;
    if (*a > kQvlMaxArea) *a = kQvlMaxArea;
    if (!(*a > 0) || how == kKivCommitTypedEmpty) *a = kQvlMinArea;
    return !(*a == before);
}

double AreaOf(int64_t w, int64_t h) {
    return double(w * h) / 1000000.0;
}

// The factor that gives `area` megapixels from w x h.
double AreaFactor(double area, int64_t w, int64_t h) {
    // Both sides are multiplied by this factor, so the area grows with its square: 4 megapixels
    // from 1000 x 1000 give 2, hence 2000 x 2000. Callers raise both sides to at least 1, which
    // keeps the divisor above zero.
    return KivMath_NthRoot(2, area * 1000000.0 / double(w * h));
}

// One margin and the side it shrinks: up and down go with the height.
struct MarginPair {
    // These point into the record itself, so correcting `*self` corrects the field's value.
    int32_t *self, *opposite;
    int32_t side;
};

} // namespace

int32_t QvlValidateMargins(QvlMarginsRecord& r, int32_t W, int32_t H, int32_t id, int32_t how,
                           std::vector<int32_t>* marked) {
    (void)how;
    MarginPair p;
    switch (id) {
    case kQvlMarginLeft:
        p = {&r.left, &r.right, W};
        break;
    case kQvlMarginRight:
        p = {&r.right, &r.left, W};
        break;
    case kQvlMarginUp:
        p = {&r.up, &r.down, H};
        break;
    case kQvlMarginDown:
        p = {&r.down, &r.up, H};
        break;
    default:
        return -1;
    }
    Marks m{marked, id};
    // The side keeps at least one pixel.
    const int64_t lowest = 1 - int64_t(p.side) - int64_t(*p.opposite);
    // With side 640 and opposite margin -600, `lowest` is -39, which leaves exactly one pixel. The
    // lower limit comes last, so it wins over the maximum.
    int64_t v = std::min<int64_t>(*p.self, kQvlMaxMargin);
    if (v < lowest) v = lowest;
    if (v != *p.self) *p.self = int32_t(v), m.Mark(id);
    // A deficit that is left (the picture's size changed under the margins).
    auto mend = [&](int32_t side, int32_t* a, int32_t idA, int32_t* b, int32_t idB) {
        // Example: left -300 and right -200 on a picture now 100 wide give size -400 and d 401.
        // Left gains 200 and right 201, ending at -100 and 1, which leaves one pixel. If only one
        // margin is negative, it takes the whole deficit.
        const int64_t size = int64_t(side) + *a + *b;
        if (size > 0) return;
        const int64_t d = 1 - size;
        if (*a < 0 && *b < 0) {
            *a = int32_t(*a + d / 2), *b = int32_t(*b + (d - d / 2));
            m.Mark(idA), m.Mark(idB);
        } else if (*a < 0) {
            *a = int32_t(*a + d), m.Mark(idA);
        } else {
            *b = int32_t(*b + d), m.Mark(idB);
        }
    };
    // Both directions are mended whichever margin was committed, so committing Up also repairs
    // Left and Right.
    mend(W, &r.left, kQvlMarginLeft, &r.right, kQvlMarginRight);
    mend(H, &r.up, kQvlMarginUp, &r.down, kQvlMarginDown);
    return m.own;
}

int32_t QvlValidateNewPicture(QvlNewPictureRecord& r, int32_t, int32_t, int32_t id, int32_t how,
                              std::vector<int32_t>* marked) {
    if (id != kQvlNewWidth && id != kQvlNewHeight && id != kQvlNewArea) return -1;
    Marks m{marked, id};
    // The area leads only while it is being typed. When the focus leaves it, it is recomputed from
    // the whole-pixel sides.
    const bool areaTyped = id == kQvlNewArea && how != kKivCommitFocusLeft;
    if (areaTyped) {
        if (KeepArea(&r.area, how)) m.Mark(kQvlNewArea);
        // Later area commits scale from this first size, so rounding does not build up. After 1024
        // x 768 has shrunk to 1 x 1, typing 1 megapixel still gives 1155 x 866.
        if (!r.saved) r.savedWidth = r.width, r.savedHeight = r.height, r.saved = 1;
        const int64_t w = std::max(r.savedWidth, 1), h = std::max(r.savedHeight, 1);
        const double f = AreaFactor(r.area, w, h);
        r.width = RoundSide(double(w) * f);
        r.height = RoundSide(double(h) * f);
        m.Mark(kQvlNewWidth), m.Mark(kQvlNewHeight);
    }
    if (KeepIn(&r.width, 1, kQvlMaxSide)) m.Mark(kQvlNewWidth);
    if (KeepIn(&r.height, 1, kQvlMaxSide)) m.Mark(kQvlNewHeight);
    if (!areaTyped) {
        // A commit that does not type an area ends the series; the next typed area starts from the
        // sides as they are then.
        r.saved = 0;
        r.area = AreaOf(r.width, r.height);
        m.Mark(kQvlNewArea);
    }
    return m.own;
}

int32_t QvlValidateScalePicture(QvlScalePictureRecord& r, int32_t W, int32_t H, int32_t id,
                                int32_t how, std::vector<int32_t>* marked) {
    // The id values overlap between dialogs: 1050 is the y percentage here but the width in New
    // Picture. Each dialog therefore needs its own validator.
    if (id != kQvlScaleX && id != kQvlScaleY && id != kQvlScaleWidth && id != kQvlScaleHeight &&
        id != kQvlScaleArea)
        return -1;
    // Both are divisors below.
    W = std::max(W, 1), H = std::max(H, 1);
    Marks m{marked, id};
    const bool keep = r.keepRatio != 0;
    auto percentFromPixels = [&] {
        r.xPercent = double(r.newWidth) * 100.0 / W;
        r.yPercent = keep ? r.xPercent : double(r.newHeight) * 100.0 / H;
        m.Mark(kQvlScaleX), m.Mark(kQvlScaleY);
    };
    auto sizes = [&] { m.Mark(kQvlScaleWidth), m.Mark(kQvlScaleHeight); };
    switch (id) {
    case kQvlScaleX:
    case kQvlScaleY: {
        double& own = id == kQvlScaleX ? r.xPercent : r.yPercent;
        double& other = id == kQvlScaleX ? r.yPercent : r.xPercent;
        if (!(own >= kQvlMinPercent)) own = kQvlMinPercent, m.Mark(id);
        if (own > kQvlMaxPercent) own = kQvlMaxPercent, m.Mark(id);
        if (keep) other = own, m.Mark(id == kQvlScaleX ? kQvlScaleY : kQvlScaleX);
        // While typing, the percentage stays as entered and sets the pixels. On leaving, it is
        // recomputed from them: 33.333 of 640 gives 213 pixels, then shows 33.28125.
        if (how == kKivCommitFocusLeft) {
            percentFromPixels();
        } else {
            r.newWidth = RoundSide(double(W) * r.xPercent / 100.0);
            r.newHeight = RoundSide(double(H) * r.yPercent / 100.0);
            sizes();
        }
        break;
    }
    case kQvlScaleWidth:
        if (KeepIn(&r.newWidth, 1, kQvlMaxSide)) m.Mark(id);
        // Adding half the divisor rounds to nearest: width 333 from 640 x 480 gives 160160 / 640,
        // so height 250.
        if (keep)
            r.newHeight = ClampSide((W / 2 + int64_t(H) * r.newWidth) / W), m.Mark(kQvlScaleHeight);
        percentFromPixels();
        break;
    case kQvlScaleHeight:
        if (KeepIn(&r.newHeight, 1, kQvlMaxSide)) m.Mark(id);
        if (keep)
            r.newWidth = ClampSide((H / 2 + int64_t(W) * r.newHeight) / H), m.Mark(kQvlScaleWidth);
        percentFromPixels();
        break;
    default: // the area
        if (how != kKivCommitFocusLeft) {
            if (KeepArea(&r.area, how)) m.Mark(id);
            // With the ratio kept, the shape comes from the current picture, otherwise from the
            // two new sides. Typing 1.2288 for 640 x 480 gives factor 2, hence 1280 x 960.
            const int64_t w = keep ? W : std::max(r.newWidth, 1);
            const int64_t h = keep ? H : std::max(r.newHeight, 1);
            const double f = AreaFactor(r.area, w, h);
            r.newWidth = RoundSide(double(w) * f);
            r.newHeight = RoundSide(double(h) * f);
            sizes();
        }
        percentFromPixels();
        break;
    }
    // A typed area is not replaced by the product of the rounded sides, which would alter it under
    // the user's hands.
    if (!(id == kQvlScaleArea && how != kKivCommitFocusLeft)) {
        r.area = AreaOf(r.newWidth, r.newHeight);
        m.Mark(kQvlScaleArea);
    }
    return m.own;
}

bool QvlSizeFits(int64_t newW, int64_t newH, c_QvlPic* pic) {
    // Only the pixel count matters, not the shape: 100 x 400 passes for a 200 x 200 picture, even
    // without a portfolio.
    if (pic && newW * newH <= int64_t(pic->width) * pic->height) return true;
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    if (!pf || newW < 1 || newH < 1 || newW > INT32_MAX || newH > INT32_MAX) return false;
    return pf->FitsInMemory(int32_t(newW), int32_t(newH), nullptr, pic, 0, 0) != 0;
}

void QvlKeepRatioToggle(cKiv_Window* window, KivMouseZone* zone) {
    if (zone)
        if (auto* v = static_cast<int32_t*>(zone->ptrArg)) *v = *v ? 0 : 1;
    // The x percentage wins: switching the ratio on overwrites y with it.
    if (window) window->CommitField(kQvlScaleX, kKivCommitByCode);
}

void QvlMarginsOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlMarginsRecord*>(record);
    if (!pic || !r) return;
    // The step has to be added before the margins change the picture. A picture without an undo
    // object is changed all the same.
    if (pic->undo) pic->undo->AddStep(kQvlUndoWhole, 0);
    pic->AddMargins(r->left, r->right, r->up, r->down);
}

void QvlNewPictureOp(c_QvlPic*, void* record) {
    const auto* r = static_cast<const QvlNewPictureRecord*>(record);
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    if (!r || !pf) return;
    cKiv_Window* w = QvlLiveWindow(r->window);
    const char* name = w ? w->GetFieldText(kQvlNewName) : "Untitled";
    if (c_QvlPic* pic = pf->NewPic(name, r->width, r->height, kQvlPicAfterCurrent))
        pic->NewGfxLayer();
}

void QvlScalePictureOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlScalePictureRecord*>(record);
    if (!pic || !r) return;
    if (pic->undo) pic->undo->AddStep(kQvlUndoWhole, 0);
    // Only the percentages reach the picture; `newWidth` and `newHeight` are not read here.
    pic->ScaleBy(double(float(r->xPercent) / 100.0f), double(float(r->yPercent) / 100.0f));
}

void QvlPictureSize_ResetForTests() {
    // Empty braces restore the default member values, such as 1024 x 768, not zeros.
    gQvlMarginsRecord = {};
    gQvlNewPictureRecord = {};
    gQvlScalePictureRecord = {};
}
