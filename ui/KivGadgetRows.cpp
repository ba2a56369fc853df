// The layout builder's geometry: the content band, rows, slots, columns and the row span.
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

#include <algorithm>

namespace {
// A row height the builder never goes below: a content band too short for its rows would
// otherwise give empty or negative elements.
constexpr float kMinRowHeight = 1e-4f;
} // namespace

// Follows the global mouse surface, so it must be set to the window being drawn. Without one this
// is null, and Inner and Band then measure 0.
cKiv_Window* cKiv_InterfaceGadget::Current() {
    return gKiv_MouseSurface ? gKiv_MouseSurface->GetWindow() : nullptr;
}

cKiv_MouseSurface* cKiv_InterfaceGadget::Surface() {
    return gKiv_MouseSurface;
}

void cKiv_InterfaceGadget::Inner(float* w, float* h) const {
    const cKiv_Window* window = Current();
    *w = *h = 0;
    if (!window) return;
    window->GetSize(w, h);
    *w -= 2 * window->GetMargin();
    *h -= 2 * window->GetMargin();
}

// Gives the height left between the bars and how far its centre lies from the window's. With inner
// height 2, title bar 0.2 and bottom bar 0.1, the band is 1.7 and the shift -0.05, so it runs from
// -0.9 to 0.8.
void cKiv_InterfaceGadget::Band(const cKiv_Window* window, float* band, float* shift) const {
    float w = 0, h = 0;
    if (window) {
        window->GetSize(&w, &h);
        h -= 2 * window->GetMargin();
    }
    *band = h;
    *shift = 0;
    if (hasTitle_) *band -= titleBarHeight_, *shift -= titleBarHeight_ / 2;
    if (hasBottom_) *band -= bottomBarHeight_, *shift += bottomBarHeight_ / 2;
}

float cKiv_InterfaceGadget::ContentTop() const {
    float band, shift;
    Band(Current(), &band, &shift);
    return band / 2 + shift + contentOffsetY_;
}

// Returns a row's top edge: positive rows count down from the top, negative ones up from the
// bottom, and 0 is a row centred on the origin. With row height 0.2 and gap 0.02, row 3 starts
// 0.44 below the top. Fractions are allowed.
float cKiv_InterfaceGadget::RowY(float r) const {
    const float p = rowHeight_ + gap_;
    if (r == 0) return rowHeight_ / 2;
    const float top = ContentTop();
    if (r > 0) return top - (r - 1) * p;
    float band, shift;
    Band(Current(), &band, &shift);
    return top - band + rowHeight_ + (-r - 1) * p;
}

// Returns a centre; negative columns count from the right. Modes from 2 up split the width into
// that many columns: width 2 in mode 4 puts column 1 at -0.75. Mode 0 steps outward from the
// centre line, mode 1 starts on it, and others start at the edges.
float cKiv_InterfaceGadget::ColumnX(int32_t a, int32_t mode, float w) const {
    if (a == 0) return 0;
    float inner, h;
    Inner(&inner, &h);
    const float q = w + 2 * gap_;
    const float fa = float(a);
    if (mode >= 2) {
        const float c = inner / float(mode);
        return a >= 1 ? -inner / 2 + c / 2 + (fa - 1) * c : inner / 2 - c / 2 + (fa + 1) * c;
    }
    switch (mode) {
    case 0:
        return a >= 1 ? gap_ + w / 2 + (fa - 1) * q : -w / 2 - gap_ + (fa + 1) * q;
    case 1:
        return a >= 1 ? (fa - 1) * q : (fa + 1) * q;
    default:
        return a >= 1 ? -inner / 2 + w / 2 + (fa - 1) * q : inner / 2 - w / 2 + (fa + 1) * q;
    }
}

// The vertical counterpart of ColumnX, with positive slots counting downward. A band of 1.6 in
// mode 4 puts slot 1 at 0.6 and slot -1 at -0.6, before the shift. Outside the split modes, steps
// use the row height even when h differs.
float cKiv_InterfaceGadget::RowSlotY(int32_t a, int32_t mode, float h) const {
    float band, shift;
    Band(Current(), &band, &shift);
    const float p = rowHeight_ + 2 * gap_;
    const float fa = float(a);
    float y = 0;
    if (a == 0) {
        y = 0;
    } else if (mode >= 2) {
        const float r = band / float(mode);
        y = a >= 1 ? band / 2 - r / 2 - (fa - 1) * r : -band / 2 + r / 2 + (-fa - 1) * r;
    } else if (mode == 0) {
        y = a >= 1 ? -h / 2 - gap_ - (fa - 1) * p : gap_ + h / 2 + (-fa - 1) * p;
    } else if (mode == 1) {
        y = a >= 1 ? -(fa - 1) * p : (-fa - 1) * p;
    } else {
        y = a >= 1 ? band / 2 - h / 2 - (fa - 1) * p : -band / 2 + h / 2 + (-fa - 1) * p;
    }
    return y + shift + contentOffsetY_;
}

void cKiv_InterfaceGadget::CellXY(int32_t column, float row, int32_t columns, float* x,
                                  float* y) const {
    *x = ColumnX(column, columns, elementWidth_);
    *y = RowY(row);
}

float cKiv_InterfaceGadget::GetFrameBorder(const cKiv_Window* window) const {
    return window && window->IsFramed() ? frameBorder_ : 0;
}

float cKiv_InterfaceGadget::GetFrameMargin(const cKiv_Window* window) const {
    return window && window->IsFramed() ? frameMargin_ : 0;
}

// --- The row span

void cKiv_InterfaceGadget::ResetRow() {
    float w, h;
    Inner(&w, &h);
    // Uses the inner width, so the window's margin must be set first.
    spanLeft_ = -w / 2;
    spanRight_ = w / 2;
    takenLeft_ = takenRight_ = 0;
    rowFull_ = 0;
}

// Cuts a piece off the free span and returns its centre. As 0 is also a valid centre, taken is
// what tells success from a full row.
float cKiv_InterfaceGadget::AllocateColumn(int32_t side, float w, int32_t withGap, bool* taken) {
    if (taken) *taken = false;
    const float free = spanRight_ - spanLeft_;
    if (rowFull_ || spanLeft_ >= spanRight_ || gap_ >= free) return 0;
    const float g = withGap ? gap_ : 0;
    float n = g + w;
    // A piece too wide is cut to fit: free 0.3, gap 0.1 and width 0.5 leave 0.2.
    if (n > free) w = free - g, n = free;
    if (taken) *taken = true;
    // From a span of -1 to 1, width 0.4 with gap 0.1 is centred at -0.8 and the span then starts
    // at -0.5.
    if (side < 0) {
        const float x = spanLeft_ + w / 2;
        spanLeft_ += n;
        takenLeft_ = n;
        return x;
    }
    if (side > 0) {
        const float x = spanRight_ - w / 2;
        spanRight_ -= n;
        takenRight_ = n;
        return x;
    }
    const float m = (spanLeft_ + spanRight_) / 2;
    const float v = w < 0 ? free : w;
    // Width 0 splits the row into two halves with the gap between them and closes it to further
    // pieces.
    if (v == 0) {
        rowFull_ = 1;
        spanLeft_ = m - g / 2;
        spanRight_ = m + g / 2;
        takenLeft_ = takenRight_ = (free - g) / 2;
    } else if (free - v > 0 && 2 * g < free - v) {
        takenLeft_ = takenRight_ = (free - v) / 2;
        spanLeft_ += takenLeft_;
        spanRight_ -= takenRight_;
    } else if (taken) {
        *taken = false; // nothing changed
    }
    return m;
}

// The fraction is of what is still free: with free 2 and gap 0.1, two calls with 0.5 give 1 and
// then 0.45.
float cKiv_InterfaceGadget::AllocateFraction(int32_t side, float fraction) {
    const float free = spanRight_ - spanLeft_;
    if (rowFull_ || free <= gap_) return 0;
    return AllocateColumn(side, fraction * free, 1);
}

float cKiv_InterfaceGadget::AllocateMiddleThird() {
    const float free = spanRight_ - spanLeft_;
    if (rowFull_ || free <= 0) return 0;
    // Leaves three equal parts: free 2 and gap 0.1 give (2 - 0.2) / 3 = 0.6.
    return AllocateColumn(0, (free - 2 * gap_) / 3, 1);
}

float cKiv_InterfaceGadget::GetFreeWidth(int32_t side) const {
    // A full row's halves were stored without their gap, so none is taken off.
    const float g = rowFull_ ? 0 : gap_;
    const float w = side < 0 ? takenLeft_ - g : side > 0 ? takenRight_ - g : spanRight_ - spanLeft_;
    return w <= 0 ? gap_ : w;
}

float cKiv_InterfaceGadget::ColumnWidth(int32_t n, int32_t reserved, float extra) const {
    float free = spanRight_ - spanLeft_;
    if (free <= 0) free = gap_;
    // Free 2 and gap 0.1 give three columns of 0.6; reserved adds gaps for further pieces.
    if (n > 1) return (free - gap_ * float(n + reserved - 1) - extra) / float(n);
    return free - extra;
}

void cKiv_InterfaceGadget::SpanPiece(int32_t side, float* x, float* w) const {
    const float g = rowFull_ ? 0 : gap_;
    if (side < 0) {
        *x = spanLeft_ - takenLeft_ / 2 - g;
        *w = takenLeft_ - g;
    } else if (side > 0) {
        *x = spanRight_ + takenRight_ / 2 + g;
        *w = takenRight_ - g;
    } else {
        *x = (spanLeft_ + spanRight_) / 2;
        *w = spanRight_ - spanLeft_;
    }
    if (*w <= 0) *w = gap_;
}

// --- Row height

void cKiv_InterfaceGadget::SetRowHeight(cKiv_Window* window, float h, int32_t n) {
    savedRowHeight_ = rowHeight_;
    if (window && n != 0) {
        float band, shift;
        Band(window, &band, &shift);
        // The rows are made to fill the band and the passed height is ignored: band 1.7, 5 rows
        // and gap 0.02 give 0.324.
        h = (band - float(n - 1) * gap_) / float(n);
    } else {
        gap_ = 0.1f * h;
    }
    h = std::max(h, kMinRowHeight);
    rowHeight_ = indicatorWidth_ = h;
    ResizePrototypes();
}
