// Layer thumbnails: a small QvlRgba8Word image of a colour layer, four samples per pixel
// whatever the layer size, uploaded into the picture's texture for the layer's stack place.
#include "picture/QvlLayer.h"

#include "picture/QvlPic.h"
#include "platform/KivGLTexture.h"

#include <cmath>
#include <cstring>

namespace {

// The layer pixel at integer position (x, y) of its buffer; transparent outside it.
QvlRgbaPixel Sample(const c_QvlLayer* l, const QvlRgbaPixel* p, float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    if (!(fx >= 0 && fy >= 0 && fx < float(l->width) && fy < float(l->height))) return {0, 0, 0, 0};
    return p[int64_t(fx) + int64_t(fy) * l->width];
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
    // A packed layer is sampled over its full size, relative to its packed data.
    const float sx = float(packed ? fullWidth : width) / float(tw);
    const float sy = float(packed ? fullHeight : height) / float(th);
    const float x0 = packed ? -float(storedX) : 0.0f;
    float y = packed ? -float(storedY) : 0.0f;
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(pixels);
    QvlRgba8Word* out = KivHandle_Ptr<QvlRgba8Word>(thumbnail);
    for (int32_t j = 0; j < th; ++j, y += sy) {
        float x = x0;
        for (int32_t i = 0; i < tw; ++i, x += sx) {
            const QvlRgbaPixel s[4] = {Sample(this, p, x, y),
                                       Sample(this, p, x + 0.4f * sx, y + 0.1f * sy),
                                       Sample(this, p, x + 0.1f * sx, y + 0.4f * sy),
                                       Sample(this, p, x + 0.4f * sx, y + 0.4f * sy)};
            float a = 0, r = 0, g = 0, b = 0;
            for (const QvlRgbaPixel& q : s) {
                a += q.a;
                r += q.a * q.r;
                g += q.a * q.g;
                b += q.a * q.b;
            }
            if (a > 0) {
                r /= a;
                g /= a;
                b /= a;
                a /= 4;
            }
            *out++ = QvlRgba8(r, g, b, a);
        }
    }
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
