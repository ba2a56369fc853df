/*
 * Creates, binds and deletes OpenGL textures, and cuts images too large or awkward for one texture
 * into grids of square tiles. Single textures pass through Upload, which leaves them bound and
 * recorded in the bound-texture cache. A tiled texture is one handle holding its layout and then
 * its GL names; creation plans the layout, generates the names and fills them through the update
 * function. Tile uploads and draws bind directly, past the cache, so each ends by making GL and
 * the cache agree again. Drawing builds one TileGrid per axis and sends a strip per tile.
 */
#include "platform/KivGLTexture.h"

#include "platform/KivGL.h"
#include "host/HostGL.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kRecordFields = 32; // eight i32 before the names

// Bit 2 asks for linear filtering, bit 4 for mipmaps and bit 8 for blending between mipmap levels;
// bit 8 has no effect without bit 4. So 6 gives GL_LINEAR_MIPMAP_NEAREST, 14 gives
// GL_LINEAR_MIPMAP_LINEAR and 8 alone gives GL_NEAREST.
GLint MinFilter(uint32_t filter) {
    const bool linear = filter & 2, mipmaps = filter & 4, between = filter & 8;
    if (!mipmaps) return linear ? GL_LINEAR : GL_NEAREST;
    if (linear) return between ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return between ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

// Pixel transfer state belongs to the context and applies to glTexImage2D, so a scale or bias left
// by other drawing would alter the texels. These values pass them through unchanged.
void NeutralPixelTransfer() {
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
}

// Unpack state for rows of `rowLength` pixels starting at multiples of 4 bytes.
void SetUnpack(GLint rowLength) {
    // A row length of 0 makes GL take the width of the upload itself.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

// Checks everything before the first GL call, so a refused upload leaves the binding, the cache
// and the texture as they were. `layout` serves as both the internal format and the format of the
// caller's bytes.
bool Upload(const uint32_t* name, GLenum layout, const void* pixels, int32_t width, int32_t height,
            int32_t wrap, uint32_t filter) {
    if (!KivHost_HasGLContext() || !name || !pixels || width < 1 || height < 1) return false;
    // Binds without asking the cache, then records the name, so both agree whatever was bound
    // before.
    glBindTexture(GL_TEXTURE_2D, *name);
    KivGL_SetBoundTexture(*name);
    const GLint wrapMode = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Bit 1 of the filter governs magnification alone; MinFilter reads the other bits.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (filter & 1) ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    // The same bit selects a mipmap filter in MinFilter. The two must go together, since a texture
    // with a mipmap filter but only level 0 is incomplete and GL does not sample it.
    if (filter & 4) {
        // The mipmap builder reads with the unpack state: set it rather than inherit it.
        SetUnpack(0);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(layout), width, height, layout, GL_UNSIGNED_BYTE,
                          pixels);
    } else {
        SetUnpack(width);
        NeutralPixelTransfer();
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(layout), width, height, 0, layout, GL_UNSIGNED_BYTE,
                     pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    return true;
}

// The handle's bytes: the layout, then the names.
struct TiledRecord {
    KivGL_TileLayout layout;
    // The names start directly behind the layout, at byte 32. The assertion below ties that offset
    // to the size used when the handle is allocated.
    uint32_t* Names() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Names() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(TiledRecord) == kRecordFields);

TiledRecord* Record(KivTiledTexture texture) {
    return KivHandle_Ptr<TiledRecord>(texture);
}

uint32_t TileName(const TiledRecord* r, int32_t column, int32_t row) {
    // Names lie row by row: with 3 columns, column 1 of row 2 is name 7. The product is taken in
    // 64 bits, and the caller keeps column and row within the layout.
    return r->Names()[int64_t(row) * r->layout.columns + column];
}

GLenum TileLayoutFormat(uint8_t imageFormat) {
    switch (imageFormat) {
    case kKivImageXRGB:
        return GL_RGB;
    case kKivImageRGBA:
        return GL_RGBA;
    // Formats without a texel size are refused before any upload, so this serves the remaining
    // accepted formats.
    default:
        return GL_ALPHA;
    }
}

// Whole tiles are specified anew with nearest filtering so the picture's texels stay crisp.
void UploadTile(uint32_t name, int32_t tile, uint8_t imageFormat, const uint8_t* texels) {
    // The cache is not told about this bind; KivGL_UpdateTiledTexture restores the binding once
    // all tiles are done.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    SetUnpack(tile);
    NeutralPixelTransfer();
    const GLenum format = TileLayoutFormat(imageFormat);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), tile, tile, 0, format, GL_UNSIGNED_BYTE, texels);
    // Left set, the row length would skew every later upload that does not set its own.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void UploadPiece(const TiledRecord* r, const KivImage* image, KivGL_Span columns, KivGL_Span rows,
                 uint8_t* scratch) {
    int32_t c0, c1, r0, r1;
    if (!KivGL_TilesOfPiece(r->layout, image->width, image->height, columns, rows, &c0, &c1, &r0,
                            &r1))
        return;
    // Both ends of each range are included. Every tile is built in the same scratch buffer, which
    // can be overwritten at once because glTexImage2D copies the texels before it returns. A tile
    // that KivGL_BuildTile declines keeps its present contents.
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t column = c0; column <= c1; ++column)
            if (KivGL_BuildTile(r->layout, *image, column, row, scratch))
                UploadTile(TileName(r, column, row), r->layout.tile, image->format, scratch);
}

// No texture stays bound after a tiled draw, so the cache stays truthful.
void UnbindAfterTiles(uint32_t lastName) {
    KivGL_SetBoundTexture(lastName);
    if (lastName != 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        KivGL_SetBoundTexture(0);
    }
}

// Tile edges and texture-coordinate ends of a tiled draw along one axis.
struct TileGrid {
    int32_t count;                   // tiles along the axis
    int32_t origin;                  // where the first tile starts
    int32_t step;                    // units per whole tile
    int32_t extent;                  // units of the whole texture
    float lastCoord;                 // texture coordinate where the last tile ends
    int64_t stretch = 0, texels = 0; // stretched draws: edges at k * tile * stretch / texels

    // Edge k is the start of tile k and also the end of tile k - 1. Neighbours therefore get the
    // same integer and leave no gap, even when a stretched edge is rounded. With 100 texels in
    // tiles of 64 stretched over 50 units, the edges are 0, 64 * 50 / 100 = 32, and 50.
    int32_t Edge(int32_t k, int32_t tile) const {
        // The end comes from the extent and not from whole steps, which cuts a partly used last
        // tile at the edge of the picture.
        if (k >= count) return origin + extent;
        if (stretch) return origin + int32_t(int64_t(k) * tile * stretch / texels);
        return origin + k * step;
    }
    // Tiles before the last one are used in full, so their coordinate runs to 1.
    float Coord(int32_t k) const { return k == count - 1 ? lastCoord : 1.0f; }
};

// Example with zoom 2, tile 64 and 100 texels: the step is 128 and the extent 200, so the last
// tile covers 72 units and its coordinate ends at 72 / 128 = 0.5625, which is 36 of 64 texels.
// When the extent divides evenly the remainder is 0 and the last tile counts as whole. Zoom and
// tile must be at least 1.
TileGrid Grid(int32_t count, int32_t origin, int32_t zoom, int32_t tile, int32_t texels) {
    const int32_t step = zoom * tile, extent = zoom * texels;
    const int32_t last = extent % step ? extent % step : step;
    return {count, origin, step, extent, float(last) / float(step)};
}

// Draws every tile as a 4-vertex strip, top row first; `colors` (four floats per vertex)
// is filled per tile when given.
template <typename PerTile>
void DrawTiles(const TiledRecord* r, const TileGrid& gx, const TileGrid& gy, PerTile perTile) {
    float vertices[8], coords[8];
    // The pointers are set once; the loop rewrites the arrays behind them, and glDrawArrays reads
    // them afresh for each tile.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    uint32_t name = 0;
    for (int32_t row = 0; row < gy.count; ++row) {
        const float y0 = float(gy.Edge(row, r->layout.tile)),
                    y1 = float(gy.Edge(row + 1, r->layout.tile)), v = gy.Coord(row);
        for (int32_t column = 0; column < gx.count; ++column) {
            const float x0 = float(gx.Edge(column, r->layout.tile)),
                        x1 = float(gx.Edge(column + 1, r->layout.tile)), u = gx.Coord(column);
            // Corner order is top-left, top-right, bottom-left, bottom-right, as a strip needs.
            // The shaded draw's colours follow the same order.
            const float vs[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
            const float cs[8] = {0, 0, u, 0, 0, v, u, v};
            std::memcpy(vertices, vs, sizeof vs);
            std::memcpy(coords, cs, sizeof cs);
            // Runs after the vertices are in place and before the draw, so a callback can derive
            // colours from this tile's corners.
            perTile(vertices);
            name = TileName(r, column, row);
            glBindTexture(GL_TEXTURE_2D, name);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    UnbindAfterTiles(name);
}

// At least one column and one row are required, so DrawTiles binds at least one tile and has a
// last name to hand to UnbindAfterTiles.
bool Drawable(KivTiledTexture texture) {
    const TiledRecord* r = Record(texture);
    return KivHost_HasGLContext() && r && r->layout.columns > 0 && r->layout.rows > 0;
}
} // namespace

bool KivGL_GenTextures(uint32_t* names, int32_t n) {
    if (!names || n < 1) return false;
    if (!KivHost_HasGLContext()) {
        // Zero names stay valid arguments for KivGL_BindTexture, where 0 means no texture.
        std::fill(names, names + n, 0u);
        return false;
    }
    glGenTextures(n, names);
    return true;
}

bool KivGL_DeleteTextures(uint32_t* names, int32_t n) {
    // On failure the names are left as they are; they are zeroed only after a real deletion.
    if (!names || n < 1 || !KivHost_HasGLContext()) return false;
    glDeleteTextures(n, names);
    // GL unbinds a deleted texture and hands its name out again; a cache still holding it
    // would skip the bind of the next texture given that name.
    if (std::find(names, names + n, KivGL_GetBoundTexture()) != names + n) KivGL_SetBoundTexture(0);
    std::fill(names, names + n, 0u);
    return true;
}

// A null pointer unbinds, just as a name of 0 does. The GL call is skipped when the cache already
// holds the name, so code that binds directly must bring GL and the cache back together
// afterwards.
bool KivGL_BindTexture(const uint32_t* name) {
    if (!KivHost_HasGLContext()) return false;
    const uint32_t n = name ? *name : 0;
    if (n != KivGL_GetBoundTexture()) glBindTexture(GL_TEXTURE_2D, n);
    KivGL_SetBoundTexture(n);
    return true;
}

// Takes words with red in the top byte and alpha in the lowest, unlike the 0xAARRGGBB of
// KivGL_SetColorArgb. They are converted into a scratch copy, and the caller's pixels are not
// changed.
bool KivGL_CreateTextureRgba(const uint32_t* name, const uint32_t* pixels, int32_t width,
                             int32_t height, int32_t wrap, uint32_t filter) {
    if (!KivHost_HasGLContext() || !pixels || width < 1 || height < 1) return false;
    // Computed in 64 bits: 65536 by 65536 pixels need 2^34 bytes, which would wrap to 0 in 32 bits
    // and slip past the limit below.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes > kKivHandleMaxSize) return false;
    KivHandle scratch = KivHandle_Alloc(uint32_t(bytes));
    if (!scratch) return false;
    uint8_t* out = KivHandle_Ptr<uint8_t>(scratch);
    for (uint64_t i = 0; i < bytes / 4; ++i) {
        const uint32_t w = pixels[i];
        // Shifts rather than a plain copy give the order R, G, B, A on any processor: 0x11223344
        // becomes the bytes 11, 22, 33, 44.
        out[4 * i] = uint8_t(w >> 24), out[4 * i + 1] = uint8_t(w >> 16);
        out[4 * i + 2] = uint8_t(w >> 8), out[4 * i + 3] = uint8_t(w);
    }
    const bool done = Upload(name, GL_RGBA, out, width, height, wrap, filter);
    // GL has copied the pixels by now, so the scratch is released whether or not the upload
    // succeeded.
    KivHandle_Free(&scratch);
    return done;
}

// Rows must be padded to a multiple of 4 bytes, as SetUnpack tells GL: a row of 5 pixels holds 15
// bytes and takes up 16. The one-byte formats below follow the same rule, so a row of 5 takes up
// 8.
bool KivGL_CreateTextureRgb(const uint32_t* name, const uint8_t* pixels, int32_t width,
                            int32_t height, int32_t wrap, uint32_t filter) {
    return Upload(name, GL_RGB, pixels, width, height, wrap, filter);
}

bool KivGL_CreateTextureLuminance(const uint32_t* name, const uint8_t* pixels, int32_t width,
                                  int32_t height, int32_t wrap, uint32_t filter) {
    return Upload(name, GL_LUMINANCE, pixels, width, height, wrap, filter);
}

bool KivGL_CreateTextureAlpha(const uint32_t* name, const uint8_t* pixels, int32_t width,
                              int32_t height, int32_t wrap, uint32_t filter) {
    return Upload(name, GL_ALPHA, pixels, width, height, wrap, filter);
}

// Returns null on any failure and leaves nothing allocated. With scale mode 0 the names are
// generated but no texels are uploaded, because the update returns early with success.
KivTiledTexture KivGL_CreateTiledTexture(const KivImage* image, int32_t tile, int32_t ox,
                                         int32_t oy, int32_t width, int32_t height,
                                         int32_t scaleMode) {
    if (!KivHost_HasGLContext() || !image || KivGL_TileTexelBytes(image->format) == 0 ||
        !KivImage_PixelData(image))
        return nullptr;
    KivGL_TileLayout layout;
    int32_t coverW, coverH;
    if (!KivGL_PlanTiledTexture(image->width, image->height, tile, ox, oy, width, height, scaleMode,
                                &layout, &coverW, &coverH))
        return nullptr;
    const uint64_t tiles = uint64_t(layout.columns) * uint64_t(layout.rows);
    // The first limit keeps the record within the largest handle, at 4 bytes per name after the 32
    // of the layout. The second keeps the count within the signed type that glGenTextures takes.
    if (tiles > (kKivHandleMaxSize - kRecordFields) / 4 || tiles > uint64_t(INT32_MAX))
        return nullptr;
    KivTiledTexture texture = KivHandle_AllocZeroed(uint32_t(kRecordFields + 4 * tiles));
    if (!texture) return nullptr;
    TiledRecord* r = Record(texture);
    // The layout has to be stored before the update, which reads the tile size and the column
    // count from the record.
    r->layout = layout;
    glGenTextures(GLsizei(tiles), r->Names());
    if (!KivGL_UpdateTiledTexture(texture, image, layout.originX, layout.originY, coverW, coverH)) {
        // Gives back both the GL names and the record.
        KivGL_DeleteTiledTexture(&texture);
        return nullptr;
    }
    return texture;
}

KivTiledTexture KivGL_CreateTiledTextureWhole(const KivImage* image, int32_t tile) {
    if (!image) return nullptr;
    // Any scale mode but 0 gets its tiles filled; 1 is used here.
    return KivGL_CreateTiledTexture(image, tile, 0, 0, image->width, image->height, 1);
}

// Returns true also when there is nothing to upload, and false for bad arguments, a missing
// context or no scratch memory. Arguments are checked before scale mode, so a bad image fails even
// for tiles that are never filled.
bool KivGL_UpdateTiledTexture(KivTiledTexture texture, const KivImage* image, int32_t x, int32_t y,
                              int32_t width, int32_t height) {
    const TiledRecord* r = Record(texture);
    if (!KivHost_HasGLContext() || !r || !image || KivGL_TileTexelBytes(image->format) == 0 ||
        !KivImage_PixelData(image) || image->width < 1 || image->height < 1)
        return false;
    if (r->layout.scaleMode == 0) return true; // such tiles are never filled
    KivGL_UpdatePieces pieces;
    // The changed area may fall into several spans per axis; the loops below upload every pairing
    // of a column span with a row span.
    if (!KivGL_SplitTiledUpdate(r->layout, image->width, image->height, x, y, width, height,
                                &pieces))
        return true;
    const uint64_t bytes =
        uint64_t(KivGL_TileRowBytes(r->layout.tile, image->format)) * uint64_t(r->layout.tile);
    if (bytes > kKivHandleMaxSize) return false;
    // One scratch tile serves every tile of the call; without it nothing is uploaded.
    KivHandle scratch = KivHandle_AllocZeroed(uint32_t(bytes));
    if (!scratch) return false;
    uint8_t* texels = KivHandle_Ptr<uint8_t>(scratch);
    for (int32_t ry = 0; ry < pieces.rowCount; ++ry)
        for (int32_t cx = 0; cx < pieces.columnCount; ++cx)
            UploadPiece(r, image, pieces.columns[cx], pieces.rows[ry], texels);
    KivHandle_Free(&scratch);
    // The tiles were bound directly; bind again what the cache says is bound, or the next
    // bind of that texture would be skipped and draw a tile instead.
    glBindTexture(GL_TEXTURE_2D, KivGL_GetBoundTexture());
    return true;
}

// Each texel covers `zoom` units of the current matrix, starting at (x, y). The vertex array stays
// enabled afterwards and the texture-coordinate array is switched off. A refused draw returns
// before any state changes.
void KivGL_DrawTiledTexture(KivTiledTexture texture, int32_t x, int32_t y, int32_t zoom) {
    if (!Drawable(texture) || zoom < 1) return;
    const TiledRecord* r = Record(texture);
    const KivGL_TileLayout& l = r->layout;
    glNormal3f(0, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Under GL's default modulation, white leaves the texels' own colours as they are.
    glColor4f(1, 1, 1, 1);
    DrawTiles(r, Grid(l.columns, x, zoom, l.tile, l.texWidth),
              Grid(l.rows, y, zoom, l.tile, l.texHeight), [](const float*) {});
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Inside the pixel overlay a unit is a window pixel, so x and y count from the top left and `zoom`
// is pixels per texel. The overlay is closed even if the draw is refused.
void KivGL_DrawTiledTexture2D(KivTiledTexture texture, int32_t x, int32_t y, int32_t zoom) {
    KivGL_Begin2D();
    KivGL_DrawTiledTexture(texture, x, y, zoom);
    KivGL_End2D();
}

void KivGL_DrawTiledTextureStretched(KivTiledTexture texture, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    if (!Drawable(texture)) return;
    const TiledRecord* r = Record(texture);
    const KivGL_TileLayout& l = r->layout;
    // Zoom 1 gives the tile count, the origin and the last coordinate, which do not depend on the
    // drawn size. The lines below then replace the extent and set the ratio that places the inner
    // edges.
    TileGrid gx = Grid(l.columns, x, 1, l.tile, l.texWidth);
    TileGrid gy = Grid(l.rows, y, 1, l.tile, l.texHeight);
    gx.extent = width, gx.stretch = width, gx.texels = l.texWidth;
    gy.extent = height, gy.stretch = height, gy.texels = l.texHeight;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
    DrawTiles(r, gx, gy, [](const float*) {});
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// `corners` holds 16 floats, R, G, B, A for the top-left, top-right, bottom-left and bottom-right
// of the whole picture. Colours are blended between them by position.
void KivGL_DrawTiledTextureShaded(KivTiledTexture texture, int32_t x, int32_t y, int32_t zoom,
                                  const float* corners) {
    if (!Drawable(texture) || zoom < 1 || !corners) return;
    const TiledRecord* r = Record(texture);
    const KivGL_TileLayout& l = r->layout;
    const TileGrid gx = Grid(l.columns, x, zoom, l.tile, l.texWidth);
    const TileGrid gy = Grid(l.rows, y, zoom, l.tile, l.texHeight);
    float colors[16];
    // GL reads this array at each tile's draw, after the callback has filled it for that tile.
    glColorPointer(4, GL_FLOAT, 0, colors);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    DrawTiles(r, gx, gy, [&](const float* vertices) {
        for (int v = 0; v < 4; ++v) {
            // The far edges land exactly on the end colours.
            const float tx = float(vertices[2 * v] - x) / float(gx.extent);
            const float ty = float(vertices[2 * v + 1] - y) / float(gy.extent);
            for (int ch = 0; ch < 4; ++ch) {
                // Blends along the top and bottom edges by tx first, then between the two results
                // by ty.
                const float top = corners[ch] + (corners[4 + ch] - corners[ch]) * tx;
                const float bottom = corners[8 + ch] + (corners[12 + ch] - corners[8 + ch]) * tx;
                colors[4 * v + ch] = top + (bottom - top) * ty;
            }
        }
    });
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Clears the caller's handle, so a second call with the same variable does nothing. The cache
// needs no check as in KivGL_DeleteTextures, since the tiled functions here leave no tile name in
// it.
void KivGL_DeleteTiledTexture(KivTiledTexture* texture) {
    if (!texture || !*texture) return;
    TiledRecord* r = Record(*texture);
    const int64_t tiles = int64_t(r->layout.columns) * r->layout.rows;
    // Without a context the names are gone with it; the record is freed all the same.
    if (KivHost_HasGLContext() && tiles > 0) glDeleteTextures(GLsizei(tiles), r->Names());
    KivHandle_Free(texture);
    *texture = nullptr;
}

// Returns a copy. A null record gives a zeroed layout, with no columns or rows.
KivGL_TileLayout KivGL_TiledTextureLayout(KivTiledTexture texture) {
    const TiledRecord* r = Record(texture);
    return r ? r->layout : KivGL_TileLayout{};
}

// The names are in row order, columns times rows of them. The pointer leads into the record
// itself, so it must not be used after KivGL_DeleteTiledTexture.
const uint32_t* KivGL_TiledTextureNames(KivTiledTexture texture) {
    const TiledRecord* r = Record(texture);
    return r ? r->Names() : nullptr;
}
