// Textures on a real (offscreen) context: channel order of the four layouts, the bind
// cache, the unpack state left behind, and tiled textures drawn plain, stretched and shaded
// and updated across the image's edge, all checked by pixels read back.
#include "platform/KivGLDraw.h"
#include "platform/KivGLTexture.h"
#include "platform/tests/KivGLViewTest.h"
#include "platform/tests/KivTestImage.h"

#include <cstdlib>
#include <vector>

namespace {

using TestImage = KivTestImage;

// XRGB pixels whose red is the column and green the row.
TestImage CoordinateImage(int32_t w, int32_t h) {
    TestImage t(w, h, kKivImageXRGB);
    // The constant blue of 0x40 tells image pixels from the cleared background, whose blue is 0.
    // Column 10, row 3 gives 0x0A0340. Columns and rows must stay below 256 to fit their bytes.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) t.At(x, y) = uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40;
    return t;
}

class KivGLTexture : public KivGLViewTest {
protected:
    // The bound texture drawn over (x, y, w, h) window pixels in white.
    void DrawBoundTexture(float x, float y, float w, float h) {
        // Positions and texture coordinates list the corners in the same order, so the first texel
        // lands at the top left.
        const KivGL_Vec3 v[4] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
        const KivGL_Vec2 tc[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        KivGL_SetColorRgb(0xFFFFFF);
        KivGL_DrawTexturedQuad(v, {0, 0, 1}, tc);
    }
    // Asks GL itself, while KivGL_GetBoundTexture gives the cache's view; comparing the two shows
    // whether a bind really happened. Starting from -1 keeps a failed query from looking like
    // "nothing bound".
    GLint BoundInGL() {
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }
};

TEST_F(KivGLTexture, ChannelOrderOfTheFourLayouts) {
    MakeView(64, 32);
    // 4 x 2 texels each; rows of the byte layouts are whole multiples of 4 bytes.
    const uint32_t rgba[8] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF10,
                              0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
    const uint8_t rgb[24] = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                             130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240};
    const uint8_t gray[8] = {5, 50, 100, 150, 200, 250, 1, 2};
    // The cases hold plain function pointers, which only lambdas without captures convert to, so
    // the expected-value functions read the pixel tables through static pointers.
    struct Case {
        const char* what;
        bool (*create)(const uint32_t*, const void*);
        const void* pixels;
        KivRGBA (*expected)(int i);
    };
    static const uint32_t* gRgba = rgba;
    static const uint8_t* gRgb = rgb;
    static const uint8_t* gGray = gray;
    const Case cases[] = {
        {"rgba",
         [](const uint32_t* n, const void* p) {
             return KivGL_CreateTextureRgba(n, static_cast<const uint32_t*>(p), 4, 2, 0, 0);
         },
         rgba,
         [](int i) {
             const uint32_t w = gRgba[i];
             // Red sits in the top byte of the word and alpha in the lowest: 0x11223344 must read
             // back as 0x11, 0x22, 0x33, 0x44.
             return KivRGBA{uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
         }},
        {"rgb",
         [](const uint32_t* n, const void* p) {
             return KivGL_CreateTextureRgb(n, static_cast<const uint8_t*>(p), 4, 2, 0, 0);
         },
         rgb,
         [](int i) {
             return KivRGBA{gRgb[3 * i], gRgb[3 * i + 1], gRgb[3 * i + 2], 255};
         }},
        {"luminance",
         [](const uint32_t* n, const void* p) {
             return KivGL_CreateTextureLuminance(n, static_cast<const uint8_t*>(p), 4, 2, 1, 0);
         },
         gray,
         [](int i) {
             return KivRGBA{gGray[i], gGray[i], gGray[i], 255};
         }},
        {"alpha",
         [](const uint32_t* n, const void* p) {
             return KivGL_CreateTextureAlpha(n, static_cast<const uint8_t*>(p), 4, 2, 0, 0);
         },
         gray,
         [](int i) {
             // An alpha texture carries no colour of its own; the white comes from the current
             // colour set in DrawBoundTexture.
             return KivRGBA{255, 255, 255, gGray[i]};
         }},
    };
    for (const Case& c : cases) {
        uint32_t name = 0;
        ASSERT_TRUE(KivGL_GenTextures(&name, 1));
        ASSERT_TRUE(c.create(&name, c.pixels)) << c.what;
        // Creating a texture must leave it bound and known to the cache, because DrawBoundTexture
        // binds nothing itself.
        EXPECT_EQ(KivGL_GetBoundTexture(), name) << c.what;
        Begin2DFlat();
        DrawBoundTexture(0, 0, 32, 16);
        KivGL_End2D();
        // The 4 x 2 texels fill 32 x 16 pixels, 8 pixels each, and the probe takes the middle of
        // each. Texel 5 is column 1, row 1, read at (12, 12).
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Pixel(8 * (i % 4) + 4, 8 * (i / 4) + 4), c.expected(i))
                << c.what << " texel " << i;
        KivGL_DeleteTextures(&name, 1);
        // Deleting also zeroes the caller's name, so a stale one cannot be used by mistake.
        EXPECT_EQ(name, 0u);
    }
}

TEST_F(KivGLTexture, MipmappedUploadAfterATiledUpdateReadsItsOwnRows) {
    MakeView(64, 32);
    TestImage tiled = CoordinateImage(40, 20);
    // The image is 40 wide and the tiles 16, so a tile's rows are shorter than the image's. The
    // row length must be back at its default of 0 afterwards, or the next upload would step
    // through memory wrongly.
    KivTiledTexture t = KivGL_CreateTiledTexture(tiled.Get(), 16, 0, 0, 40, 20, 1);
    ASSERT_NE(t, nullptr);
    GLint rowLength = -1;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 0);

    // Even a row length left set by someone else does not skew the mipmap builder.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 64);
    const uint8_t rgb[24] = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                             130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240};
    uint32_t name = 0;
    KivGL_GenTextures(&name, 1);
    // Filter bits 4 and 8 ask for mipmaps and for blending between levels, so the upload goes
    // through the mipmap builder, the path under test here.
    ASSERT_TRUE(KivGL_CreateTextureRgb(&name, rgb, 4, 2, 1, 4 | 8));
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);
    Begin2DFlat();
    DrawBoundTexture(0, 0, 32, 16);
    KivGL_End2D();
    // The texture is drawn enlarged eight times, so the full-size level is sampled with nearest
    // filtering and every texel must come back exactly.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Pixel(8 * (i % 4) + 4, 8 * (i / 4) + 4),
                  (KivRGBA{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255}))
            << "texel " << i;
    KivGL_DeleteTextures(&name, 1);
    KivGL_DeleteTiledTexture(&t);
    // Deletion clears the handle through its address.
    EXPECT_EQ(t, nullptr);
}

TEST_F(KivGLTexture, FilterBitsChooseTheFilters) {
    MakeView(16, 16);
    // The pixels do not matter here, as only the texture parameters are read back.
    const uint8_t gray[16] = {};
    const struct {
        uint32_t bits;
        GLint mag, min;
    } cases[] = {{0, GL_NEAREST, GL_NEAREST},
                 {1 | 2, GL_LINEAR, GL_LINEAR},
                 {4, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
                 {13, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
                 {2 | 4, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
                 {2 | 4 | 8, GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
    for (const auto& c : cases) {
        uint32_t name = 0;
        KivGL_GenTextures(&name, 1);
        ASSERT_TRUE(KivGL_CreateTextureLuminance(&name, gray, 4, 4, 1, c.bits));
        GLint mag = 0, min = 0, wrap = 0;
        // These queries read whichever texture is bound, so they rely on creation leaving the new
        // one bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(mag, c.mag) << c.bits;
        EXPECT_EQ(min, c.min) << c.bits;
        EXPECT_EQ(wrap, GL_REPEAT);
        KivGL_DeleteTextures(&name, 1);
    }
}

TEST_F(KivGLTexture, BindCacheSparesRepeatedBindsAndForgetsDeletedNames) {
    MakeView(16, 16);
    uint32_t names[2] = {};
    KivGL_GenTextures(names, 2);
    KivGL_BindTexture(&names[0]);
    EXPECT_EQ(BoundInGL(), GLint(names[0]));
    // Unbound behind the cache's back: a bind of the cached name issues no GL call.
    glBindTexture(GL_TEXTURE_2D, 0);
    KivGL_BindTexture(&names[0]);
    // Still 0: the cache believed names[0] was bound and skipped the call. Code that binds through
    // GL directly therefore has to restore the binding itself.
    EXPECT_EQ(BoundInGL(), 0);
    KivGL_BindTexture(&names[1]);
    EXPECT_EQ(BoundInGL(), GLint(names[1]));
    // A null pointer unbinds, in GL and in the cache alike.
    KivGL_BindTexture(nullptr);
    EXPECT_EQ(BoundInGL(), 0);
    EXPECT_EQ(KivGL_GetBoundTexture(), 0u);

    // GL hands a deleted name out again; the next bind of it must really bind.
    KivGL_BindTexture(&names[1]);
    const uint32_t deleted = names[1];
    // GL drops the binding of a deleted texture. If the cache kept the number, the bind below
    // would be skipped and nothing would be bound.
    KivGL_DeleteTextures(&names[1], 1);
    EXPECT_EQ(KivGL_GetBoundTexture(), 0u);
    // Using the old number again stands in for GL handing it out a second time, which it is free
    // to do but cannot be made to do on demand.
    uint32_t again = deleted;
    KivGL_BindTexture(&again);
    EXPECT_EQ(BoundInGL(), GLint(deleted));
    KivGL_DeleteTextures(names, 1);
}

TEST_F(KivGLTexture, ATiledUpdateLeavesTheCachedTextureBound) {
    MakeView(32, 16);
    const uint8_t grey[16] = {200, 200, 200, 200, 200, 200, 200, 200,
                              200, 200, 200, 200, 200, 200, 200, 200};
    uint32_t name = 0;
    KivGL_GenTextures(&name, 1);
    ASSERT_TRUE(KivGL_CreateTextureLuminance(&name, grey, 4, 4, 0, 0));
    TestImage img = CoordinateImage(8, 8);
    // Creating and updating build their tiles behind the cache, which still says `name`.
    KivTiledTexture t = KivGL_CreateTiledTexture(img.Get(), 4, 0, 0, 8, 8, 1);
    ASSERT_NE(t, nullptr);
    // Building tiles binds them one after another, so the earlier binding has to be restored; the
    // cache would otherwise name a texture that GL no longer has bound.
    EXPECT_EQ(BoundInGL(), GLint(name));
    // The rectangle covers columns and rows 5 and 6, inside the tile that spans 4 to 7 both ways.
    ASSERT_TRUE(KivGL_UpdateTiledTexture(t, img.Get(), 5, 5, 2, 2));
    EXPECT_EQ(BoundInGL(), GLint(name));
    KivGL_BindTexture(&name); // the cache spares this bind
    Begin2DFlat();
    DrawBoundTexture(0, 0, 32, 16);
    KivGL_End2D();
    // With a tile left bound, this pixel would show the tile's coordinate colours instead of the
    // even grey.
    EXPECT_EQ(Pixel(20, 8), (KivRGBA{200, 200, 200, 255}));
    KivGL_DeleteTiledTexture(&t);
    KivGL_DeleteTextures(&name, 1);
}

TEST_F(KivGLTexture, ColoredQuadDrawsUntexturedAndLeavesTheTextureBound) {
    MakeView(32, 32);
    // A black texture would turn any colour multiplied by it black, so the expected colour can
    // appear only if texturing is off during the draw.
    const uint8_t black[16] = {};
    uint32_t name = 0;
    KivGL_GenTextures(&name, 1);
    KivGL_CreateTextureLuminance(&name, black, 4, 4, 0, 0);
    Begin2DFlat();
    const KivGL_Vec3 v[4] = {{0, 0, 0}, {32, 0, 0}, {0, 32, 0}, {32, 32, 0}};
    const uint32_t colors[4] = {0xFF206060, 0xFF206060, 0xFF206060, 0xFF206060};
    KivGL_DrawColoredQuad(v, {0, 0, 1}, colors);
    KivGL_End2D();
    EXPECT_EQ(Pixel(16, 16), (KivRGBA{32, 96, 96, 255}));
    // Switching texturing off must not be done by unbinding: both the cache and GL still have to
    // hold the texture.
    EXPECT_EQ(KivGL_GetBoundTexture(), name);
    EXPECT_EQ(BoundInGL(), GLint(name));
    KivGL_DeleteTextures(&name, 1);
}

TEST_F(KivGLTexture, ColourWords) {
    MakeView(8, 8);
    const struct {
        void (*set)(uint32_t);
        uint32_t word;
        // SetColorArgb takes alpha from the top byte, so 0x80 becomes 128. SetColorRgb ignores
        // that byte: 0x10 on top still gives alpha 255.
        float r, g, b, a;
    } cases[] = {{KivGL_SetColorArgb, 0xFF206060, 32, 96, 96, 255},
                 {KivGL_SetColorArgb, 0x80FF0001, 255, 0, 1, 128},
                 {KivGL_SetColorRgb, 0x00206060, 32, 96, 96, 255},
                 {KivGL_SetColorRgb, 0x10206060, 32, 96, 96, 255}};
    for (const auto& c : cases) {
        c.set(c.word);
        GLfloat color[4];
        glGetFloatv(GL_CURRENT_COLOR, color);
        // GL keeps the current colour as floats from 0 to 1, so it is scaled to byte range and
        // compared with a small tolerance.
        EXPECT_NEAR(color[0] * 255, c.r, 1e-3) << std::hex << c.word;
        EXPECT_NEAR(color[1] * 255, c.g, 1e-3) << std::hex << c.word;
        EXPECT_NEAR(color[2] * 255, c.b, 1e-3) << std::hex << c.word;
        EXPECT_NEAR(color[3] * 255, c.a, 1e-3) << std::hex << c.word;
    }
}

TEST_F(KivGLTexture, TiledChannelOrderPerImageFormat) {
    MakeView(16, 16);
    const struct {
        uint8_t format;
        uint32_t word;
        uint8_t byte;
        // The unused top byte 0xEE of an XRGB word must not become alpha. A grey image supplies
        // alpha only, so its colour is the white of the draw.
        KivRGBA expected;
    } cases[] = {{kKivImageXRGB, 0xEE112233, 0, {0x11, 0x22, 0x33, 255}},
                 {kKivImageRGBA, 0x11223344, 0, {0x11, 0x22, 0x33, 0x44}},
                 {kKivImageGray8, 0, 0x5A, {255, 255, 255, 0x5A}}};
    for (const auto& c : cases) {
        TestImage img(3, 2, c.format);
        // Gray8 images keep their pixels in the byte array and the other formats in the word
        // array; 6 is the 3 x 2 pixel count.
        if (c.format == kKivImageGray8)
            img.bytes.assign(6, c.byte);
        else
            img.words.assign(6, c.word);
        KivTiledTexture t = KivGL_CreateTiledTextureWhole(img.Get(), 4);
        ASSERT_NE(t, nullptr);
        Begin2DFlat();
        KivGL_DrawTiledTexture(t, 0, 0, 4);
        KivGL_End2D();
        // At zoom 4 the image covers 12 x 8 pixels, so (10, 6) falls in its last texel, column 2
        // of row 1. This also checks an image that does not fill its tile of 4.
        EXPECT_EQ(Pixel(10, 6), c.expected) << int(c.format);
        KivGL_DeleteTiledTexture(&t);
    }
    // Formats without a texture layout give none instead of blank tiles.
    TestImage argb(3, 2, kKivImageARGB);
    EXPECT_EQ(KivGL_CreateTiledTextureWhole(argb.Get(), 4), nullptr);
}

TEST_F(KivGLTexture, PlainDrawShowsEveryTexelAtItsZoomAndUnbinds) {
    MakeView(256, 160);
    TestImage img = CoordinateImage(100, 70);
    KivTiledTexture t = KivGL_CreateTiledTexture(img.Get(), 64, 0, 0, 100, 70, 1);
    ASSERT_NE(t, nullptr);
    // 100 columns in tiles of 64 need two, the second only partly filled.
    EXPECT_EQ(KivGL_TiledTextureLayout(t).columns, 2);
    uint32_t other = 0;
    KivGL_GenTextures(&other, 1);
    KivGL_BindTexture(&other);
    Begin2DFlat();
    KivGL_DrawTiledTexture(t, 3, 5, 2);
    KivGL_End2D();
    // At zoom 2 from (3, 5), texel column c starts at pixel 3 + 2c. Column 64, the first of the
    // second tile, is at 131, and column 99 covers 201 and 202, so 203 is background. Rows work
    // the same way from 5: row 64 is at 133 and row 69 covers 143 and 144.
    const struct {
        int x, y;
        KivRGBA expected;
    } probes[] = {{3, 5, {0, 0, 0x40, 255}},       {4, 6, {0, 0, 0x40, 255}},
                  {131, 5, {64, 0, 0x40, 255}},    {3, 133, {0, 64, 0x40, 255}},
                  {201, 143, {99, 69, 0x40, 255}}, {202, 144, {99, 69, 0x40, 255}},
                  {203, 143, {0, 0, 0, 255}},      {201, 145, {0, 0, 0, 255}}};
    for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
    EXPECT_EQ(KivGL_GetBoundTexture(), 0u);
    EXPECT_EQ(BoundInGL(), 0);
    GLboolean texCoords = GL_TRUE;
    glGetBooleanv(GL_TEXTURE_COORD_ARRAY, &texCoords);
    // The texture coordinate array must be off again, or a later array draw would read through a
    // pointer it did not set.
    EXPECT_FALSE(texCoords);
    // The cache forgot the texture bound before the draw, so binding it again binds.
    KivGL_BindTexture(&other);
    EXPECT_EQ(BoundInGL(), GLint(other));
    KivGL_DeleteTextures(&other, 1);
    KivGL_DeleteTiledTexture(&t);
}

TEST_F(KivGLTexture, StretchedDrawFillsTheRectangle) {
    MakeView(64, 48);
    TestImage img = CoordinateImage(100, 70);
    KivTiledTexture t = KivGL_CreateTiledTexture(img.Get(), 64, 0, 0, 100, 70, 1);
    ASSERT_NE(t, nullptr);
    Begin2DFlat();
    // The size is given in pixels here instead of a zoom: 100 x 70 texels are squeezed into 50 x
    // 35.
    KivGL_DrawTiledTextureStretched(t, 0, 0, 50, 35);
    KivGL_End2D();
    // Half size: window pixel i shows texel 2i or 2i + 1, across the tile edge at 32.
    for (int i : {0, 10, 31, 32, 40, 49}) {
        // Red holds the column number, so the pixel tells which texel was sampled. Either of the
        // two is accepted, as the sample point falls on the border between them.
        const int r = Pixel(i, 0)[0];
        EXPECT_TRUE(r == 2 * i || r == 2 * i + 1) << "column " << i << " shows " << r;
    }
    for (int j : {0, 20, 31, 32, 34}) {
        const int g = Pixel(0, j)[1];
        EXPECT_TRUE(g == 2 * j || g == 2 * j + 1) << "row " << j << " shows " << g;
    }
    // Every texel has blue 0x40, so a zero shows that the draw stopped at the rectangle's edge.
    EXPECT_EQ(Pixel(50, 0)[2], 0);
    EXPECT_EQ(Pixel(0, 35)[2], 0);
    EXPECT_EQ(BoundInGL(), 0);
    KivGL_DeleteTiledTexture(&t);
}

TEST_F(KivGLTexture, ShadedDrawInterpolatesTheCornerColours) {
    MakeView(80, 80);
    TestImage img(64, 64, kKivImageRGBA);
    img.words.assign(64 * 64, 0xFFFFFFFF);
    KivTiledTexture t = KivGL_CreateTiledTextureWhole(img.Get(), 32);
    ASSERT_NE(t, nullptr);
    // Four RGBA colours in the order top-left red, top-right green, bottom-left blue, bottom-right
    // white.
    const float corners[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    Begin2DFlat();
    KivGL_DrawTiledTextureShaded(t, 0, 0, 1, corners);
    KivGL_End2D();
    const struct {
        int x, y;
        KivRGBA expected;
    } probes[] = {{0, 0, {255, 0, 0, 255}},
                  {63, 0, {0, 255, 0, 255}},
                  {0, 63, {0, 0, 255, 255}},
                  {63, 63, {255, 255, 255, 255}},
                  {32, 32, {128, 128, 128, 255}}};
    for (const auto& p : probes) {
        const KivRGBA got = Pixel(p.x, p.y);
        // Pixels are sampled at their centres, half a pixel inside the image, so the corners are
        // not quite pure: red at (0, 0) comes to about 251.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(got[ch], p.expected[ch], 6) << p.x << ", " << p.y << " channel " << ch;
    }
    EXPECT_EQ(Pixel(64, 10)[0], 0);
    GLboolean colors = GL_TRUE;
    glGetBooleanv(GL_COLOR_ARRAY, &colors);
    // A colour array left enabled would override the current colour in later array draws.
    EXPECT_FALSE(colors);
    EXPECT_EQ(BoundInGL(), 0);
    KivGL_DeleteTiledTexture(&t);
}

TEST_F(KivGLTexture, UpdateByAChangedRectangleAcrossTheWrap) {
    MakeView(128, 8);
    TestImage img = CoordinateImage(100, 4);
    // Origin 90: texel 0 shows column 90, texel 10 column 0.
    KivTiledTexture t = KivGL_CreateTiledTexture(img.Get(), 16, 90, 0, 100, 4, 1);
    ASSERT_NE(t, nullptr);
    // Drawn three times: before any change and after each update, to see which tiles were uploaded
    // again.
    auto draw = [&] {
        Begin2DFlat();
        KivGL_DrawTiledTexture(t, 0, 0, 1);
        KivGL_End2D();
    };
    draw();
    EXPECT_EQ(Pixel(0, 0)[0], 90);
    EXPECT_EQ(Pixel(10, 0)[0], 0);
    EXPECT_EQ(Pixel(99, 0)[0], 89);

    // Columns 95..104 (95..99, then 0..4 past the edge) change; so, unannounced, do column
    // 5 and column 50 (texels 15 and 60).
    for (int32_t y = 0; y < 4; ++y) {
        // The modulo folds columns 100 to 104 back to 0 to 4, the same wrap the update has to
        // follow.
        for (int32_t x = 95; x < 105; ++x) img.At(x % 100, y) = 0xFF00FF;
        img.At(5, y) = img.At(50, y) = 0x00FFFF;
    }
    // The rectangle is given in image columns and may run past the right edge: 10 columns from 95
    // are texels 5 to 14, all within the first tile of 16.
    ASSERT_TRUE(KivGL_UpdateTiledTexture(t, img.Get(), 95, 0, 10, 4));
    draw();
    for (int texel : {5, 9, 10, 14}) EXPECT_EQ(Pixel(texel, 1)[0], 255) << "texel " << texel;
    // Texel 4 shows column 94, just left of the change, and must keep its value even though its
    // tile was rebuilt.
    EXPECT_EQ(Pixel(4, 1)[0], 94);
    // Texel 15 shares the first tile, so it was rebuilt with it; texel 60 was not.
    EXPECT_EQ(Pixel(15, 1)[2], 255);
    // Texel 60 lies in the tile from 48 to 63, outside the announced rectangle, so it still shows
    // the old column number 50.
    EXPECT_EQ(Pixel(60, 1)[0], 50);

    // Column 5 alone re-uploads the tile holding texel 15 (columns 64..79 of the texture
    // are another tile and stay as they were).
    for (int32_t y = 0; y < 4; ++y) img.At(5, y) = img.At(70, y) = 0x123456;
    ASSERT_TRUE(KivGL_UpdateTiledTexture(t, img.Get(), 5, 0, 1, 4));
    draw();
    EXPECT_EQ(Pixel(15, 2), (KivRGBA{0x12, 0x34, 0x56, 255}));
    // Column 70 is texel 80, whose tile was not announced as changed, so its old red value of 70
    // remains.
    EXPECT_EQ(Pixel(80, 2)[0], 70);
    KivGL_DeleteTiledTexture(&t);
}

TEST_F(KivGLTexture, BoxAverageWeightsColourByAlpha) {
    MakeView(8, 8);
    TestImage img(2, 2, kKivImageRGBA);
    // Two opaque red pixels and two fully transparent green ones, placed diagonally.
    img.words = {0xFF0000FF, 0x00FF0000, 0x00FF0000, 0xFF0000FF};
    // The last argument makes each texel the average of a 2 x 2 block, so the image becomes a
    // single texel.
    KivTiledTexture t = KivGL_CreateTiledTexture(img.Get(), 4, 0, 0, 1, 1, 2);
    ASSERT_NE(t, nullptr);
    Begin2DFlat();
    KivGL_DrawTiledTexture(t, 0, 0, 4);
    KivGL_End2D();
    // Alpha is the plain mean, (255 + 0 + 0 + 255) / 4, rounded to 128. Colour is weighted by
    // alpha, so the transparent green adds nothing and red stays 255; an unweighted mean would
    // give a murky half red, half green.
    EXPECT_EQ(Pixel(1, 1), (KivRGBA{255, 0, 0, 128}));
    KivGL_DeleteTiledTexture(&t);
}

} // namespace
