// Layer thumbnails: a small QvlRgba8Word image of a colour layer, four samples per pixel
// whatever the layer size, uploaded into the picture's texture for the layer's stack place.
// A merge resamples only the thumbnail pixels that read what it merges: the view merges
// every rectangle it shows changed, so a thumbnail stays what a whole refresh would give.
#include "picture/QvlLayer.h"

#include "picture/QvlPic.h"
#include "platform/KivGLTexture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The layer pixel at integer position (x, y) of its buffer; transparent outside it.
QvlRgbaPixel Sample(const c_QvlLayer& l, const QvlRgbaPixel* p, float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    if (!(fx >= 0 && fy >= 0 && fx < float(l.width) && fy < float(l.height))) return {0, 0, 0, 0};
    return p[int64_t(fx) + int64_t(fy) * l.width];
}

// The three sample positions of one thumbnail column or row, in buffer pixels.
struct Side {
    float at[3];
};

// The sides of n columns (or rows), the first at v, each the step s on from the one before.
// Columns sample at 0, 0.4 and 0.1 of a step, rows at 0, 0.1 and 0.4.
std::vector<Side> SidesOf(float v, float s, int32_t n, bool columns) {
    std::vector<Side> sides(static_cast<size_t>(n));
    for (Side& side : sides) {
        side =
            columns ? Side{{v, v + 0.4f * s, v + 0.1f * s}} : Side{{v, v + 0.1f * s, v + 0.4f * s}};
        v += s;
    }
    return sides;
}

// Whether a side samples a buffer position in [lo, hi).
bool Reads(const Side& side, int64_t lo, int64_t hi) {
    for (const float v : side.at) {
        const float f = std::floor(v);
        if (f >= float(lo) && f < float(hi)) return true;
    }
    return false;
}

// Four samples, their colours weighted by alpha.
QvlRgba8Word ThumbPixel(const c_QvlLayer& l, const QvlRgbaPixel* p, const Side& c, const Side& r) {
    const QvlRgbaPixel s[4] = {Sample(l, p, c.at[0], r.at[0]), Sample(l, p, c.at[1], r.at[1]),
                               Sample(l, p, c.at[2], r.at[2]), Sample(l, p, c.at[1], r.at[2])};
    float a = 0, red = 0, g = 0, b = 0;
    for (const QvlRgbaPixel& q : s) {
        a += q.a;
        red += q.a * q.r;
        g += q.a * q.g;
        b += q.a * q.b;
    }
    if (a > 0) {
        red /= a;
        g /= a;
        b /= a;
        a /= 4;
    }
    return QvlRgba8(red, g, b, a);
}

// The sampling a whole refresh of the layer would use now. A packed layer is sampled over
// its full size, relative to its packed data.
QvlThumbBasis BasisOf(const c_QvlLayer& l) {
    QvlThumbBasis b;
    b.pic = l.pic;
    b.pixels = l.pixels;
    b.thumbnail = l.thumbnail;
    b.width = l.width;
    b.height = l.height;
    b.thumbWidth = l.pic->thumbWidth;
    b.thumbHeight = l.pic->thumbHeight;
    b.sx = float(l.packed ? l.fullWidth : l.width) / float(b.thumbWidth);
    b.sy = float(l.packed ? l.fullHeight : l.height) / float(b.thumbHeight);
    b.x0 = l.packed ? -float(l.storedX) : 0.0f;
    b.y0 = l.packed ? -float(l.storedY) : 0.0f;
    return b;
}

// Resamples the thumbnail pixels that read buffer rectangle (x, y, w, h), or all of them.
void SampleThumbnail(const c_QvlLayer& l, const QvlThumbBasis& b, const int64_t* rect) {
    const std::vector<Side> columns = SidesOf(b.x0, b.sx, b.thumbWidth, true);
    const std::vector<Side> rows = SidesOf(b.y0, b.sy, b.thumbHeight, false);
    std::vector<uint8_t> column(columns.size(), 1);
    for (size_t i = 0; rect && i < columns.size(); ++i)
        column[i] = Reads(columns[i], rect[0], rect[0] + rect[2]);
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l.pixels);
    QvlRgba8Word* out = KivHandle_Ptr<QvlRgba8Word>(l.thumbnail);
    for (size_t j = 0; j < rows.size(); ++j, out += columns.size()) {
        if (rect && !Reads(rows[j], rect[1], rect[1] + rect[3])) continue;
        for (size_t i = 0; i < columns.size(); ++i)
            if (column[i]) out[i] = ThumbPixel(l, p, columns[i], rows[j]);
    }
}

} // namespace

void c_QvlLayer_Gfx::RefreshThumbnail() {
    if (bytesPerComponent != 4 || !pic) {
        KivHandle_Free(&thumbnail);
        return;
    }
    // An unloaded layer keeps the thumbnail its file held.
    if (!HoldsBuffer(pixels)) return;
    const int32_t tw = pic->thumbWidth, th = pic->thumbHeight;
    if (tw <= 0 || th <= 0) return;
    const uint32_t bytes = uint32_t(tw) * uint32_t(th) * 4;
    if (!thumbnail) thumbnail = KivHandle_Alloc(bytes);
    if (!thumbnail || !KivHandle_Resize(thumbnail, bytes)) return;
    thumbBasis = BasisOf(*this);
    SampleThumbnail(*this, thumbBasis, nullptr);
}

void c_QvlLayer::RefreshThumbnailIn(int32_t x, int32_t y, int32_t w, int32_t h) {
    const bool current = thumbnail && pic && components == 4 && bytesPerComponent == 4 &&
                         HoldsBuffer(pixels) && thumbBasis == BasisOf(*this) &&
                         KivHandle_GetSize(thumbnail) ==
                             uint32_t(thumbBasis.thumbWidth) * uint32_t(thumbBasis.thumbHeight) * 4;
    if (!current) {
        RefreshThumbnail();
        return;
    }
    if (w <= 0 || h <= 0) return;
    const int64_t rect[4] = {x, y, w, h};
    SampleThumbnail(*this, thumbBasis, rect);
}

void c_QvlLayer_Gfx::UploadThumbnail() {
    if (!pic || !thumbnail) return;
    if (bytesPerComponent == 0) {
        thumbSlot = 0;
        return;
    }
    const int32_t tw = pic->thumbWidth, th = pic->thumbHeight;
    const int32_t bw = pic->thumbBoxWidth, bh = pic->thumbBoxHeight;
    // A thumbnail of another size (read from a file, or from an older picture size) would be
    // read past its end: it is dropped until the next refresh.
    if (tw <= 0 || th <= 0 || tw > bw || th > bh ||
        KivHandle_GetSize(thumbnail) != uint32_t(tw) * uint32_t(th) * 4) {
        KivHandle_Free(&thumbnail);
        return;
    }
    int32_t layersBelow = 0;
    for (const c_QvlLayer* l = below; l; l = l->below) ++layersBelow;
    thumbSlot = 1 + layersBelow;
    if (thumbSlot - 1 >= pic->thumbTextureCount) return;
    pic->CreateThumbnailTextures();
    if (!pic->thumbTextures) return;
    KivHandle box = KivHandle_AllocZeroed(uint32_t(bw) * uint32_t(bh) * 4);
    if (!box) return;
    const QvlRgba8Word* src = KivHandle_Ptr<QvlRgba8Word>(thumbnail);
    QvlRgba8Word* dst = KivHandle_Ptr<QvlRgba8Word>(box) + int64_t((bh - th) / 2) * bw;
    for (int32_t r = 0; r < th; ++r)
        std::memcpy(dst + int64_t(r) * bw, src + int64_t(r) * tw, size_t(tw) * 4);
    KivGL_CreateTextureRgba(KivHandle_Ptr<uint32_t>(pic->thumbTextures) + (thumbSlot - 1),
                            KivHandle_Ptr<uint32_t>(box), bw, bh, 0, 3);
    KivHandle_Free(&box);
}
