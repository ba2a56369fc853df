// The geometry and texel builders of tiled textures, apart from GL so that they can be
// checked without a context.
//
// Scale modes: 1 one texel per pixel, n >= 2 one texel per n x n block (box average), -1 the
// source width fits the texture width, -2 the source height fits the texture height. The
// covered source starts at the origin and wraps around the image's right and bottom edges.
#pragma once

#include "foundation/KivImage.h"

#include <cstdint>

// The eight fields of a tiled texture, in their stored order.
struct KivGL_TileLayout {
    int32_t columns, rows, tile, originX, originY, texWidth, texHeight, scaleMode;
};

// Plans a tiled texture of the region (ox, oy, w, h) of an image of imageW x imageH, with
// its covered size in *coverW, *coverH. False (nothing can be made) for sizes or a tile
// below 1, scale modes 0 and below -2, or a region that covers no pixel.
bool KivGL_PlanTiledTexture(int32_t imageW, int32_t imageH, int32_t tile, int32_t ox, int32_t oy,
                            int32_t w, int32_t h, int32_t mode, KivGL_TileLayout* layout,
                            int32_t* coverW, int32_t* coverH);
// The covered source size of a stored layout over an image of imageW x imageH.
void KivGL_CoveredSize(const KivGL_TileLayout& layout, int32_t imageW, int32_t imageH,
                       int32_t* coverW, int32_t* coverH);
// A coordinate wrapped into [0, size).
int32_t KivGL_WrapCoordinate(int32_t v, int32_t size);

// A half-open run of source coordinates, [begin, end).
struct KivGL_Span {
    int32_t begin, end;
};
// The pieces of a changed rectangle that the texture shows: up to two column spans and two
// row spans (a second span is the part found again across the image's edge).
struct KivGL_UpdatePieces {
    KivGL_Span columns[2];
    KivGL_Span rows[2];
    int32_t columnCount, rowCount;
};
// False when the rectangle lies wholly outside the covered range.
bool KivGL_SplitTiledUpdate(const KivGL_TileLayout& layout, int32_t imageW, int32_t imageH,
                            int32_t x, int32_t y, int32_t w, int32_t h, KivGL_UpdatePieces* pieces);
// The tiles whose texels show any pixel of the piece (columns x rows of source
// coordinates): first and last tile column and row, inclusive. False when none.
bool KivGL_TilesOfPiece(const KivGL_TileLayout& layout, int32_t imageW, int32_t imageH,
                        KivGL_Span columns, KivGL_Span rows, int32_t* firstColumn,
                        int32_t* lastColumn, int32_t* firstRow, int32_t* lastRow);

// Bytes per texel of the texture layout of an image format (RGB 3, RGBA 4, alpha 1); 0 for
// formats that give no texture.
int32_t KivGL_TileTexelBytes(uint8_t imageFormat);
// Bytes from one texel row of a tile's scratch buffer to the next (rows start at multiples
// of 4 bytes, the unpack alignment).
int32_t KivGL_TileRowBytes(int32_t tile, uint8_t imageFormat);
// Fills the texels of tile (column, row) that lie inside the texture into `texels` (rows
// of KivGL_TileRowBytes). False for formats that give no texture or an image without pixels.
bool KivGL_BuildTile(const KivGL_TileLayout& layout, const KivImage& image, int32_t column,
                     int32_t row, uint8_t* texels);
