// Conversions between layer kinds and formats: taking another layer's or an image record's
// pixels, turning floats into bytes, block copies and colour curves.
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPool.h"

#include <algorithm>
#include <cstring>

namespace {

// A source whose buffer lies whole, unpacked, in float: the only kind a conversion reads.
bool Readable(const c_QvlLayer* l) {
    return l->bytesPerComponent == 4 && !l->packed && l->HoldsBuffer(l->pixels);
}

bool IsMonoSource(int32_t kind) {
    return kind == kQvlLayerFilter || kind == kQvlLayerWax || kind == kQvlLayerTexture;
}

// Takes a new buffer of the source's size filled by fill(dst, count of source pixels).
template <typename Fill>
void TakeConverted(c_QvlLayer* l, const c_QvlLayer* src, uint64_t pixelBytes, Fill fill) {
    const uint64_t n = uint64_t(src->width) * uint64_t(src->height);
    const uint64_t bytes = n * pixelBytes;
    if (bytes == 0 || bytes > kKivHandleMaxSize) return;
    KivHandle fresh = KivHandle_AllocZeroed(uint32_t(bytes));
    if (!fresh) return;
    fill(KivHandle_Ptr<float>(fresh), n);
    KivHandle_Free(&l->pixels);
    l->pixels = fresh;
    l->dataX = l->dataY = 0;
    l->width = src->width;
    l->height = src->height;
    l->bytesPerComponent = 4;
    l->SetChanged(true);
    l->blank = 0;
}

// Copies a source of the same size and pixel size; the size fields stay.
void TakeCopy(c_QvlLayer* l, const c_QvlLayer* src) {
    if (src->width != l->width || src->height != l->height || l->packed) return;
    KivHandle fresh = KivHandle_Duplicate(src->pixels);
    if (!fresh) return;
    KivHandle_Free(&l->pixels);
    l->pixels = fresh;
    l->bytesPerComponent = src->bytesPerComponent;
    l->SetChanged(true);
    l->blank = 0;
}

// Floats of `count` pixels into bytes: colour pixels as one word each, any other component
// count value by value. In place too (dst at the floats): every byte is written at or
// before the floats it comes from.
void FloatsToBytes(const float* f, uint8_t* dst, uint64_t count, int32_t components) {
    if (components == 4) {
        for (uint64_t i = 0; i < count; ++i) {
            const QvlRgba8Word w = QvlRgba8(f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]);
            std::memcpy(dst + 4 * i, &w, 4);
        }
        return;
    }
    const uint64_t values = count * uint64_t(components);
    for (uint64_t i = 0; i < values; ++i) dst[i] = QvlFloatToByte(f[i]);
}

} // namespace

// Packed sources, or sources of another size, are refused: their buffers do not hold the
// pixel grid the result would claim. From kinds 0, 4 and 6 nothing changes.
void c_QvlLayer_MonoComp_NoType::ConvertFrom(c_QvlLayer* src, bool useR, bool useG, bool useB,
                                             bool useA) {
    if (!src || src == this || packed) return;
    if (src->kind == kQvlLayerGfx) {
        if (!src->pixels) {
            width = src->width;
            height = src->height;
            return;
        }
        if (!Readable(src) || src->components != 4) return;
        const int chosen = int(useR) + int(useG) + int(useB);
        TakeConverted(this, src, 4, [&](float* d, uint64_t n) {
            const QvlRgbaPixel* s = KivHandle_Ptr<QvlRgbaPixel>(src->pixels);
            for (uint64_t i = 0; i < n; ++i) {
                const QvlRgbaPixel& p = s[i];
                float v = 1.0f;
                if (chosen)
                    v = ((useR ? p.r : 0.0f) + (useG ? p.g : 0.0f) + (useB ? p.b : 0.0f)) /
                        float(chosen);
                d[i] = useA ? (chosen ? v * p.a : p.a) : v;
            }
        });
    } else if (IsMonoSource(src->kind) && Readable(src) && src->components == 1) {
        TakeCopy(this, src);
    }
}

void c_QvlLayer_Gfx::ConvertFrom(c_QvlLayer* src, bool useR, bool useG, bool useB, bool useA) {
    if (!src || src == this || packed || !Readable(src)) return;
    if (src->kind == kQvlLayerGfx) {
        TakeCopy(this, src);
    } else if (IsMonoSource(src->kind) && src->components == 1) {
        TakeConverted(this, src, 16, [&](float* d, uint64_t n) {
            const float* s = KivHandle_Ptr<float>(src->pixels);
            for (uint64_t i = 0; i < n; ++i) {
                const float v = s[i];
                d[4 * i + 0] = useR ? v : 1.0f;
                d[4 * i + 1] = useG ? v : 1.0f;
                d[4 * i + 2] = useB ? v : 1.0f;
                d[4 * i + 3] = useA ? v : 1.0f;
            }
        });
    }
}

// Everything is checked before the old pixels go, so a bad record leaves the layer whole.
bool c_QvlLayer_Gfx::SetFromImage(KivImage* image) {
    if (!image || image->width <= 0 || image->height <= 0) return false;
    const uint8_t fmt = image->format;
    if (fmt != kKivImageXRGB && fmt != kKivImageARGB && fmt != kKivImageFloat4) return false;
    const uint64_t n = uint64_t(image->width) * uint64_t(image->height);
    const uint64_t srcBytes = n * (fmt == kKivImageFloat4 ? 16 : 4);
    if (n * 16 > kKivHandleMaxSize) return false;
    if (image->pixels ? KivHandle_GetSize(image->pixels) < srcBytes : !image->pixelPtr)
        return false;
    KivHandle fresh = nullptr;
    if (fmt == kKivImageFloat4 && image->pixels) {
        fresh = image->pixels; // taken over
        image->pixels = nullptr;
    } else {
        fresh = KivHandle_Alloc(uint32_t(n * 16));
        if (!fresh) return false;
        const void* data = KivImage_PixelData(image);
        float* d = KivHandle_Ptr<float>(fresh);
        if (fmt == kKivImageFloat4) {
            std::memcpy(d, data, n * 16);
        } else {
            const uint8_t* w = static_cast<const uint8_t*>(data);
            for (uint64_t i = 0; i < n; ++i) {
                uint32_t word;
                std::memcpy(&word, w + i * 4, 4);
                d[4 * i + 0] = float((word >> 16) & 255) / 255.0f;
                d[4 * i + 1] = float((word >> 8) & 255) / 255.0f;
                d[4 * i + 2] = float(word & 255) / 255.0f;
                d[4 * i + 3] = fmt == kKivImageXRGB ? 1.0f : float(word >> 24) / 255.0f;
            }
        }
        KivHandle_Free(&image->pixels);
    }
    KivHandle_Free(&pixels);
    pixels = fresh;
    dataX = dataY = 0;
    width = image->width;
    height = image->height;
    packed = 0;
    bytesPerComponent = 4;
    SetChanged(true);
    blank = 0;
    return true;
}

void c_QvlLayer::ConvertTo8Bit(int32_t n) {
    if (n != 1 || bytesPerComponent != 4 || !HoldsBuffer(pixels)) return;
    const uint64_t rowValues = uint64_t(width) * uint64_t(components);
    const float* f = KivHandle_Ptr<float>(pixels);
    // Into a buffer of its own, rows banded on the pool; in place on this thread when no
    // buffer can be had.
    KivHandle bytes = KivHandle_Alloc(uint32_t(rowValues * uint64_t(height)));
    if (bytes) {
        uint8_t* b = KivHandle_Ptr<uint8_t>(bytes);
        QvlPool_ForEachBand(height, width, [&](int64_t r0, int64_t r1) {
            FloatsToBytes(f + uint64_t(r0) * rowValues, b + uint64_t(r0) * rowValues,
                          uint64_t(r1 - r0) * uint64_t(width), components);
        });
        KivHandle_Free(&pixels);
        pixels = bytes;
    } else {
        FloatsToBytes(f, KivHandle_Ptr<uint8_t>(pixels), uint64_t(width) * uint64_t(height),
                      components);
        KivHandle_Resize(pixels, uint32_t(rowValues * uint64_t(height)));
    }
    bytesPerComponent = 1;
    SetChanged(true);
}

// Clipped to both buffers: a stored rect larger than either never reads or writes outside.
void c_QvlLayer::CopyFrom(const c_QvlLayer* src) {
    if (!src || src == this || bytesPerComponent == 0 || src->bytesPerComponent == 0) return;
    if (components != src->components || !HoldsBuffer(pixels) || !src->HoldsBuffer(src->pixels))
        return;
    const bool toBytes = src->bytesPerComponent == 4 && bytesPerComponent == 1;
    const int32_t px = PixelBytes();
    if (!toBytes && (px != src->PixelBytes() || (px != 4 && px != 16))) return;
    if (toBytes && components != 1 && components != 4) return;
    int32_t rx, ry, rw, rh;
    src->GetStoredRect(&rx, &ry, &rw, &rh);
    const int64_t x0 = std::max<int64_t>({rx, src->dataX, 0});
    const int64_t y0 = std::max<int64_t>({ry, src->dataY, 0});
    const int64_t x1 =
        std::min<int64_t>({int64_t(rx) + rw, int64_t(src->dataX) + src->width, int64_t(width)});
    const int64_t y1 =
        std::min<int64_t>({int64_t(ry) + rh, int64_t(src->dataY) + src->height, int64_t(height)});
    if (x1 <= x0 || y1 <= y0) return;
    const uint64_t spx = uint64_t(src->PixelBytes());
    const uint8_t* s = KivHandle_Ptr<uint8_t>(src->pixels);
    uint8_t* d = KivHandle_Ptr<uint8_t>(pixels);
    const uint64_t count = uint64_t(x1 - x0);
    // Rows are independent: banded on the pool (the picture view's frame copies through here).
    QvlPool_ForEachBand(y1 - y0, x1 - x0, [&](int64_t b0, int64_t b1) {
        for (int64_t y = y0 + b0; y < y0 + b1; ++y) {
            const uint8_t* sr =
                s +
                (uint64_t(y - src->dataY) * uint64_t(src->width) + uint64_t(x0 - src->dataX)) * spx;
            uint8_t* dr = d + (uint64_t(y) * uint64_t(width) + uint64_t(x0)) * uint64_t(px);
            if (!toBytes) {
                std::memcpy(dr, sr, count * uint64_t(px));
                continue;
            }
            FloatsToBytes(reinterpret_cast<const float*>(sr), dr, count, components);
        }
    });
}

void c_QvlLayer_Gfx::ApplyCurve(int32_t n, const float* table) {
    if (n < 2 || !table || bytesPerComponent != 4 || !HoldsBuffer(pixels)) return;
    const float last = float(n - 1);
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(pixels);
    const uint64_t count = uint64_t(width) * uint64_t(height);
    auto curve = [&](float& v) { v = ApplyCurveTable(v, table, last); };
    // Pixels are independent: banded on the pool.
    QvlPool_ForEachBand(int64_t(count), 1, [&](int64_t b0, int64_t b1) {
        for (int64_t i = b0; i < b1; ++i) {
            curve(p[i].r);
            curve(p[i].g);
            curve(p[i].b);
        }
    });
}
