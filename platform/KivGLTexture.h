// Textures: names with the bound-texture cache, creation in four byte layouts, and tiled
// textures (a region of a KivImage cut into square tiles, re-uploaded by changed rectangle).
//
// Every operation needs a current GL context on the main thread; without one it does
// nothing and says so (false, or none), so code that makes textures runs in tests without
// GL. Filter bits: 1 linear magnification, 2 linear minification (within a mipmap level),
// 4 mipmaps, 8 (with 4) linear between mipmap levels. Wrap: non-zero repeats, 0 clamps to
// the edge texel.
#pragma once

#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "platform/KivGLTiles.h"

#include <cstdint>

// A zeroed handle: the eight fields of KivGL_TileLayout, then columns x rows u32 texture
// names, row-major.
using KivTiledTexture = KivHandle;

bool KivGL_GenTextures(uint32_t* names, int32_t n);
// Deletes n (at least 1) textures and sets the names to 0.
bool KivGL_DeleteTextures(uint32_t* names, int32_t n);
// Binds *name (0 for null) unless the cache already holds it.
bool KivGL_BindTexture(const uint32_t* name);

// Uploads into the texture *name. Pixels: u32 words 0xRRGGBBAA; bytes R, G, B; one grey or
// alpha byte. Rows of the byte layouts start at multiples of 4 bytes.
bool KivGL_CreateTextureRgba(const uint32_t* name, const uint32_t* pixels, int32_t width,
                             int32_t height, int32_t wrap, uint32_t filter);
bool KivGL_CreateTextureRgb(const uint32_t* name, const uint8_t* pixels, int32_t width,
                            int32_t height, int32_t wrap, uint32_t filter);
bool KivGL_CreateTextureLuminance(const uint32_t* name, const uint8_t* pixels, int32_t width,
                                  int32_t height, int32_t wrap, uint32_t filter);
bool KivGL_CreateTextureAlpha(const uint32_t* name, const uint8_t* pixels, int32_t width,
                              int32_t height, int32_t wrap, uint32_t filter);

// A tiled texture of the region (ox, oy, width, height) of the image, uploaded whole. None
// for images of formats other than 1 (RGB), 3 (RGBA) and 4 (alpha), sizes below 1, scale
// modes 0 and below -2, a failed allocation, or no context.
KivTiledTexture KivGL_CreateTiledTexture(const KivImage* image, int32_t tile, int32_t ox,
                                         int32_t oy, int32_t width, int32_t height,
                                         int32_t scaleMode);
KivTiledTexture KivGL_CreateTiledTextureWhole(const KivImage* image, int32_t tile);
// Re-uploads every tile that shows a pixel of the rectangle (source pixels; the image
// wraps at its edges). False when nothing could be uploaded (no context, no scratch memory,
// an unusable image); true also when the rectangle lies outside the texture.
bool KivGL_UpdateTiledTexture(KivTiledTexture texture, const KivImage* image, int32_t x, int32_t y,
                              int32_t width, int32_t height);
// Top-left texel at (x, y), each texel zoom x zoom units; made for the 2D pixel overlay.
void KivGL_DrawTiledTexture(KivTiledTexture texture, int32_t x, int32_t y, int32_t zoom);
// The same inside its own KivGL_Begin2D / KivGL_End2D: x, y are window pixels.
void KivGL_DrawTiledTexture2D(KivTiledTexture texture, int32_t x, int32_t y, int32_t zoom);
void KivGL_DrawTiledTextureStretched(KivTiledTexture texture, int32_t x, int32_t y, int32_t width,
                                     int32_t height);
// Texels multiplied by colours interpolated from the corners: 16 floats, RGBA of (x, y),
// (x + width, y), (x, y + height), (x + width, y + height).
void KivGL_DrawTiledTextureShaded(KivTiledTexture texture, int32_t x, int32_t y, int32_t zoom,
                                  const float* cornerColors);
// Deletes the tiles, frees the handle and clears *texture.
void KivGL_DeleteTiledTexture(KivTiledTexture* texture);

// The fields of a tiled texture and its tile names (for its owner and tests).
KivGL_TileLayout KivGL_TiledTextureLayout(KivTiledTexture texture);
const uint32_t* KivGL_TiledTextureNames(KivTiledTexture texture);
