#include "platform/KivGLTiles.h"

#include "host/KivBytes.h"

#include <algorithm>
#include <vector>

namespace {
// ceil(a / b) for a >= 0, b >= 1, written as the texture sizes are defined.
int64_t CeilDiv(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

bool ValidMode(int32_t mode) {
    return mode >= 1 || mode == -1 || mode == -2;
}

// One axis of a layout: where texel i's block of source pixels starts and how far it runs,
// as offsets from the origin before wrapping.
struct Axis {
    int64_t origin, size, cover, texels, mode;

    int64_t BlockStart(int64_t i) const {
        if (mode >= 1) return i * mode;
        return i * cover / texels;
    }
    int64_t BlockEnd(int64_t i) const {
        return mode >= 1 ? BlockStart(i) + mode : BlockStart(i + 1);
    }
    // The block of texel i in source coordinates: first pixel and pixel count, cut at the
    // image's edge, never wrapped.
    void Block(int64_t i, int32_t* first, int32_t* count) const {
        const int64_t s = (origin + BlockStart(i)) % size;
        const int64_t n = BlockEnd(i) - BlockStart(i);
        *first = int32_t(s);
        *count = int32_t(std::max<int64_t>(0, std::min(s + n, size) - s));
    }
    // Texels whose blocks meet the offsets [d0, d1), clipped to the texture.
    bool Texels(int64_t d0, int64_t d1, int64_t* first, int64_t* last) const {
        d0 = std::max<int64_t>(d0, 0);
        d1 = std::min(d1, cover);
        if (d0 >= d1) return false;
        int64_t lo = 0, hi = texels; // lowest texel whose block ends after d0
        while (lo < hi) {
            const int64_t mid = (lo + hi) / 2;
            if (BlockEnd(mid) > d0)
                hi = mid;
            else
                lo = mid + 1;
        }
        *first = lo;
        lo = 0, hi = texels; // lowest texel whose block starts at or after d1
        while (lo < hi) {
            const int64_t mid = (lo + hi) / 2;
            if (BlockStart(mid) >= d1)
                hi = mid;
            else
                lo = mid + 1;
        }
        *last = std::min(lo, texels) - 1;
        return *first <= *last;
    }
};

Axis ColumnAxis(const KivGL_TileLayout& l, int32_t imageW, int32_t coverW) {
    return {l.originX, imageW, coverW, l.texWidth, l.scaleMode};
}
Axis RowAxis(const KivGL_TileLayout& l, int32_t imageH, int32_t coverH) {
    return {l.originY, imageH, coverH, l.texHeight, l.scaleMode};
}

// Splits [v, v + len) of one axis into the pieces the covered range [o, o + cover) shows.
int32_t SplitAxis(int64_t v, int64_t len, int64_t o, int64_t cover, int64_t size,
                  KivGL_Span out[2]) {
    const int64_t end1 = o + cover;
    int64_t ve = v + len;
    // A rectangle left of the origin is looked for one image further on.
    if (o >= ve) v += size, ve += size;
    if (v >= end1) return 0;
    int32_t n = 0;
    auto add = [&](int64_t b, int64_t e) {
        if (b < e) out[n++] = {int32_t(b), int32_t(e)};
    };
    if (v < o) {
        add(o, std::min(ve, end1));
        // Columns left of the origin that the covered range reaches again after wrapping.
        if (ve <= end1 && v + size < end1) add(v, end1 - size);
    } else {
        add(v, std::min(ve, end1));
        // The part beyond the covered range, wrapped back to the image's start.
        if (ve > end1 && ve - size > o) add(o, ve - size);
    }
    return n;
}

// Offsets from the origin of a piece given in source coordinates: a piece below the
// origin is the part found again after the image's edge.
void PieceOffsets(KivGL_Span piece, int64_t origin, int64_t size, int64_t* d0, int64_t* d1) {
    *d0 = piece.begin >= origin ? piece.begin - origin : piece.begin - origin + size;
    *d1 = *d0 + (int64_t(piece.end) - piece.begin);
}
} // namespace

int32_t KivGL_WrapCoordinate(int32_t v, int32_t size) {
    const int32_t r = v % size;
    return r < 0 ? r + size : r;
}

bool KivGL_PlanTiledTexture(int32_t imageW, int32_t imageH, int32_t tile, int32_t ox, int32_t oy,
                            int32_t w, int32_t h, int32_t mode, KivGL_TileLayout* layout,
                            int32_t* coverW, int32_t* coverH) {
    if (imageW < 1 || imageH < 1 || tile < 1 || w < 1 || h < 1 || !ValidMode(mode)) return false;
    int64_t cw, ch;
    if (mode == -2) {
        cw = std::min<int64_t>(int64_t(w) * imageH / h, imageW), ch = imageH;
    } else if (mode == -1) {
        cw = imageW, ch = std::min<int64_t>(int64_t(h) * imageW / w, imageH);
    } else {
        cw = std::min<int64_t>(int64_t(mode) * w, imageW);
        ch = std::min<int64_t>(int64_t(mode) * h, imageH);
    }
    if (cw < 1 || ch < 1) return false;
    int64_t tw, th;
    if (mode == -2) {
        tw = (cw * h - 1) / ch + 1, th = h;
    } else if (mode == -1) {
        tw = w, th = (ch * w - 1) / cw + 1;
    } else {
        tw = CeilDiv(cw, mode), th = CeilDiv(ch, mode);
    }
    layout->tile = tile;
    layout->columns = int32_t(CeilDiv(tw, tile));
    layout->rows = int32_t(CeilDiv(th, tile));
    layout->originX = KivGL_WrapCoordinate(ox, imageW);
    layout->originY = KivGL_WrapCoordinate(oy, imageH);
    layout->texWidth = int32_t(tw);
    layout->texHeight = int32_t(th);
    layout->scaleMode = mode;
    *coverW = int32_t(cw);
    *coverH = int32_t(ch);
    return true;
}

void KivGL_CoveredSize(const KivGL_TileLayout& l, int32_t imageW, int32_t imageH, int32_t* coverW,
                       int32_t* coverH) {
    int64_t cw = 0, ch = 0;
    if (l.texWidth > 0 && l.texHeight > 0) {
        if (l.scaleMode == -2) {
            cw = std::min<int64_t>(int64_t(imageH) * l.texWidth / l.texHeight, imageW), ch = imageH;
        } else if (l.scaleMode == -1) {
            cw = imageW, ch = std::min<int64_t>(int64_t(imageW) * l.texHeight / l.texWidth, imageH);
        } else {
            cw = std::min<int64_t>(int64_t(l.scaleMode) * l.texWidth, imageW);
            ch = std::min<int64_t>(int64_t(l.scaleMode) * l.texHeight, imageH);
        }
    }
    *coverW = int32_t(std::max<int64_t>(cw, 0));
    *coverH = int32_t(std::max<int64_t>(ch, 0));
}

bool KivGL_SplitTiledUpdate(const KivGL_TileLayout& l, int32_t imageW, int32_t imageH, int32_t x,
                            int32_t y, int32_t w, int32_t h, KivGL_UpdatePieces* pieces) {
    int32_t coverW, coverH;
    KivGL_CoveredSize(l, imageW, imageH, &coverW, &coverH);
    pieces->columnCount = SplitAxis(x, w, l.originX, coverW, imageW, pieces->columns);
    pieces->rowCount = SplitAxis(y, h, l.originY, coverH, imageH, pieces->rows);
    if (pieces->columnCount == 0 || pieces->rowCount == 0) {
        pieces->columnCount = pieces->rowCount = 0;
        return false;
    }
    return true;
}

bool KivGL_TilesOfPiece(const KivGL_TileLayout& l, int32_t imageW, int32_t imageH,
                        KivGL_Span columns, KivGL_Span rows, int32_t* firstColumn,
                        int32_t* lastColumn, int32_t* firstRow, int32_t* lastRow) {
    int32_t coverW, coverH;
    KivGL_CoveredSize(l, imageW, imageH, &coverW, &coverH);
    const Axis ax = ColumnAxis(l, imageW, coverW), ay = RowAxis(l, imageH, coverH);
    int64_t d0, d1, e0, e1, i0, i1, j0, j1;
    PieceOffsets(columns, l.originX, imageW, &d0, &d1);
    PieceOffsets(rows, l.originY, imageH, &e0, &e1);
    if (!ax.Texels(d0, d1, &i0, &i1) || !ay.Texels(e0, e1, &j0, &j1)) return false;
    *firstColumn = int32_t(i0 / l.tile), *lastColumn = int32_t(i1 / l.tile);
    *firstRow = int32_t(j0 / l.tile), *lastRow = int32_t(j1 / l.tile);
    return true;
}

int32_t KivGL_TileTexelBytes(uint8_t imageFormat) {
    switch (imageFormat) {
    case kKivImageXRGB:
        return 3;
    case kKivImageRGBA:
        return 4;
    case kKivImageGray8:
        return 1;
    default:
        return 0;
    }
}

int32_t KivGL_TileRowBytes(int32_t tile, uint8_t imageFormat) {
    return (tile * KivGL_TileTexelBytes(imageFormat) + 3) & ~3;
}

namespace {
// The texel of one block of pixels, in the texture layout of the image's format. All
// divisions are integer divisions rounding to nearest; sums are 64-bit because an alpha-
// weighted sum of a large fit block passes 32 bits.
struct BlockSums {
    uint64_t count = 0, c[3] = {0, 0, 0}, alpha = 0;
};

// Calls add(pixel) for each pixel of the block of k columns from s and m rows from t.
template <typename Pixel, typename Add>
void ForEachPixel(const Pixel* px, int32_t stride, int32_t s, int32_t k, int32_t t, int32_t m,
                  Add add) {
    for (int32_t yy = t; yy < t + m; ++yy) {
        const Pixel* row = px + int64_t(yy) * stride;
        for (int32_t xx = s; xx < s + k; ++xx) add(row[xx]);
    }
}

uint8_t Mean(uint64_t sum, uint64_t count) {
    return count ? uint8_t((sum + count / 2) / count) : 0;
}

void AverageRgb(const uint32_t* px, int32_t stride, int32_t s, int32_t k, int32_t t, int32_t m,
                uint8_t* out) {
    BlockSums sum;
    ForEachPixel(px, stride, s, k, t, m, [&](uint32_t w) {
        sum.c[0] += (w >> 16) & 0xFF, sum.c[1] += (w >> 8) & 0xFF, sum.c[2] += w & 0xFF;
        ++sum.count;
    });
    for (int ch = 0; ch < 3; ++ch) out[ch] = Mean(sum.c[ch], sum.count);
}

void AverageRgba(const uint32_t* px, int32_t stride, int32_t s, int32_t k, int32_t t, int32_t m,
                 uint8_t* out) {
    BlockSums sum;
    ForEachPixel(px, stride, s, k, t, m, [&](uint32_t w) {
        const uint64_t a = w & 0xFF;
        sum.c[0] += ((w >> 24) & 0xFF) * a, sum.c[1] += ((w >> 16) & 0xFF) * a;
        sum.c[2] += ((w >> 8) & 0xFF) * a, sum.alpha += a;
        ++sum.count;
    });
    const uint8_t a = Mean(sum.alpha, sum.count);
    if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // The colour is the mean weighted by alpha, so transparent pixels lend it nothing.
    for (int ch = 0; ch < 3; ++ch) out[ch] = Mean(sum.c[ch], sum.alpha);
    out[3] = a;
}

void AverageGray(const uint8_t* px, int32_t stride, int32_t s, int32_t k, int32_t t, int32_t m,
                 uint8_t* out) {
    BlockSums sum;
    ForEachPixel(px, stride, s, k, t, m, [&](uint8_t v) { sum.c[0] += v, ++sum.count; });
    out[0] = Mean(sum.c[0], sum.count);
}

// One row of a 1:1 tile: texel i shows pixel (columns[i], t).
void CopyRow(const KivImage& image, const void* data, int32_t t, const int32_t* columns, int32_t n,
             uint8_t* out) {
    const int64_t row = int64_t(t) * image.width;
    if (image.format == kKivImageGray8) {
        const uint8_t* src = static_cast<const uint8_t*>(data) + row;
        for (int32_t i = 0; i < n; ++i) out[i] = src[columns[i]];
        return;
    }
    const uint32_t* src = static_cast<const uint32_t*>(data) + row;
    if (image.format == kKivImageRGBA) {
        // 0xRRGGBBAA read most significant byte first is R, G, B, A.
        for (int32_t i = 0; i < n; ++i) KivBytes_PutBE32(out + 4 * i, src[columns[i]]);
        return;
    }
    for (int32_t i = 0; i < n; ++i, out += 3) {
        const uint32_t w = src[columns[i]];
        out[0] = uint8_t(w >> 16), out[1] = uint8_t(w >> 8), out[2] = uint8_t(w);
    }
}

void AverageTexel(const KivImage& image, const void* data, int32_t s, int32_t k, int32_t t,
                  int32_t m, uint8_t* out) {
    const int32_t stride = image.width;
    if (image.format == kKivImageGray8)
        AverageGray(static_cast<const uint8_t*>(data), stride, s, k, t, m, out);
    else if (image.format == kKivImageXRGB)
        AverageRgb(static_cast<const uint32_t*>(data), stride, s, k, t, m, out);
    else
        AverageRgba(static_cast<const uint32_t*>(data), stride, s, k, t, m, out);
}
} // namespace

bool KivGL_BuildTile(const KivGL_TileLayout& l, const KivImage& image, int32_t column, int32_t row,
                     uint8_t* texels) {
    const int32_t bpp = KivGL_TileTexelBytes(image.format);
    const void* data = KivImage_PixelData(&image);
    if (bpp == 0 || !data || image.width < 1 || image.height < 1) return false;
    int32_t coverW, coverH;
    KivGL_CoveredSize(l, image.width, image.height, &coverW, &coverH);
    const Axis ax = ColumnAxis(l, image.width, coverW), ay = RowAxis(l, image.height, coverH);
    const int32_t rowBytes = KivGL_TileRowBytes(l.tile, image.format);
    const int32_t i0 = column * l.tile, j0 = row * l.tile;
    const int32_t n = std::max(0, std::min(i0 + l.tile, l.texWidth) - i0);
    const int32_t jEnd = std::min(j0 + l.tile, l.texHeight);
    // The column blocks are the same on every row of the tile.
    std::vector<int32_t> first(static_cast<size_t>(n)), count(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) ax.Block(i0 + i, &first[i], &count[i]);
    for (int32_t j = j0; j < jEnd; ++j) {
        int32_t t, m;
        ay.Block(j, &t, &m);
        uint8_t* out = texels + int64_t(j - j0) * rowBytes;
        if (l.scaleMode == 1) {
            CopyRow(image, data, t, first.data(), n, out);
            continue;
        }
        for (int32_t i = 0; i < n; ++i, out += bpp)
            AverageTexel(image, data, first[i], count[i], t, m, out);
    }
    return true;
}
