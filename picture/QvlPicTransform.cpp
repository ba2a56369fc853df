// Whole-picture transforms: every stack layer bottom to top, then the selection, each one
// unpacked around its operation, then the picture's own size.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <algorithm>
#include <climits>

namespace {

template <typename Op> void ForEachLayerUnpacked(c_QvlPic* pic, Op op) {
    auto run = [&](c_QvlLayer* l) {
        const bool wasPacked = l->packed != 0;
        if (wasPacked) l->Pack(false);
        op(l);
        if (wasPacked) l->Pack(true);
    };
    for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) run(l);
    if (pic->selectionLayer) run(pic->selectionLayer);
}

// A side computed in double precision: below 1 it is 1, past the largest side it is refused
// later (and NaN counts as 1).
int32_t SideFrom(double v) {
    if (!(v >= 1.0)) return 1;
    if (v > double(kQvlPicMaxSide)) return kQvlPicMaxSide + 1;
    return int32_t(v);
}

bool SideFits(int64_t side) {
    return side >= 1 && side <= kQvlPicMaxSide;
}

} // namespace

void c_QvlPic::Turn(int32_t quarterTurns) {
    if (!bottomLayer) return;
    const int32_t code = quarterTurns & 3;
    if (code != 0) ForEachLayerUnpacked(this, [&](c_QvlLayer* l) { l->Turn(code); });
    if (code & 1) SetSize(height, width);
    dirty = 1;
}

void c_QvlPic::Flip(int32_t bits) {
    if (!bottomLayer) return;
    if (bits & 3) ForEachLayerUnpacked(this, [&](c_QvlLayer* l) { l->Flip(bits & 3); });
    dirty = 1;
}

void c_QvlPic::AddMargins(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (!bottomLayer) return;
    const int64_t w = int64_t(left) + width + right, h = int64_t(top) + height + bottom;
    // A picture is at least one pixel: the layers are left alone rather than cut to nothing.
    if (!SideFits(w) || !SideFits(h)) return;
    ForEachLayerUnpacked(this, [&](c_QvlLayer* l) { l->ChangeCanvas(left, right, top, bottom); });
    SetSize(int32_t(w), int32_t(h));
    dirty = 1;
}

void c_QvlPic::Scale(int32_t w, int32_t h) {
    if (!bottomLayer) return;
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!SideFits(w) || !SideFits(h)) return;
    ForEachLayerUnpacked(this, [&](c_QvlLayer* l) { l->ScaleTo(w, h); });
    SetSize(w, h);
    dirty = 1;
}

void c_QvlPic::ScaleBy(double fx, double fy) {
    Scale(SideFrom(width * fx + 0.5), SideFrom(height * fy + 0.5));
}

namespace {

struct Margins {
    int64_t left, right, top, bottom;
};

// The empty margins of one layer from its packed data rect; false for a blank layer, which
// has no content to keep.
bool ContentMargins(c_QvlLayer* l, Margins* m) {
    const bool wasPacked = l->packed != 0;
    if (!wasPacked) l->Pack(true);
    const bool blank = l->packed && l->blank;
    int64_t left = l->width != l->fullWidth ? l->dataX : 0;
    int64_t top = l->height != l->fullHeight ? l->dataY : 0;
    *m = {left, int64_t(l->fullWidth) - l->width - left, top,
          int64_t(l->fullHeight) - l->height - top};
    if (!l->packed) *m = {0, 0, 0, 0}; // never packed (no pixels): it covers everything
    if (!wasPacked) l->Pack(false);
    return !blank;
}

} // namespace

void c_QvlPic::Trim(int32_t toSelection, int32_t border) {
    if (!bottomLayer) return;
    Margins m = {0, 0, 0, 0};
    if (toSelection & 0xFF) {
        c_QvlLayer* s = selectionLayer;
        if (!s) return;
        const bool wasPacked = s->packed != 0;
        if (wasPacked) s->Pack(false);
        int32_t x, y, w, h;
        s->GetMaskBounds(&x, &y, &w, &h);
        if (wasPacked) s->Pack(true);
        s->Hide();
        if (w != 0) m.left = x, m.right = int64_t(width) - w - x;
        if (h != 0) m.top = y, m.bottom = int64_t(height) - h - y;
    } else {
        bool any = false;
        m = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
        for (c_QvlLayer* l = bottomLayer; l; l = l->above) {
            Margins lm;
            if (!ContentMargins(l, &lm)) continue;
            any = true;
            m = {std::min(m.left, lm.left), std::min(m.right, lm.right), std::min(m.top, lm.top),
                 std::min(m.bottom, lm.bottom)};
        }
        if (!any) m = {0, 0, 0, 0};
    }
    const int64_t keep = std::max(border, 0);
    auto cut = [&](int64_t margin) {
        return int32_t(std::clamp<int64_t>(margin - keep, 0, INT32_MAX));
    };
    const int32_t l = cut(m.left), r = cut(m.right), t = cut(m.top), b = cut(m.bottom);
    if (l || r || t || b) AddMargins(-l, -r, -t, -b);
    dirty = 1;
}
