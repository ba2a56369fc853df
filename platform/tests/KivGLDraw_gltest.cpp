// The drawing primitives on a real (offscreen) context: vertex orders seen through flat
// shading, the full-texture quad, and the array draws.
#include "platform/KivGLDraw.h"
#include "platform/KivGLTexture.h"
#include "platform/tests/KivGLViewTest.h"

#include <vector>

namespace {

// An empty subclass, so that these tests form a suite of their own on the shared fixture.
class KivGLDraw : public KivGLViewTest {};

TEST_F(KivGLDraw, FlatShadingShowsTheLastVertexSent) {
    // With flat shading a primitive takes the colour of its last vertex: quads send their
    // corners 0, 1, 3, 2 and triangles 0, 2, 1, so corner 2 (quads) and 1 (triangles) win.
    MakeView(64, 64);
    // Corners run top-left, top-right, bottom-left, bottom-right, so corner 2 is the bottom-left
    // one.
    const KivGL_Vec3 quad[4] = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}, {64, 64, 0}};
    const KivGL_Vec3 triangle[3] = {{0, 0, 0}, {0, 64, 0}, {64, 0, 0}}; // counter-clockwise
    // Each corner has its own colour, so the pixel read back names the vertex that won: blue for
    // corner 2, green for corner 1.
    const uint32_t argb[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const uint32_t rgb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    // Every draw function receives both shapes and both colour tables and uses what it needs,
    // which lets one loop run primitives with different parameters.
    const struct {
        const char* what;
        void (*draw)(const KivGL_Vec3*, const KivGL_Vec3*, const uint32_t*, const uint32_t*);
        KivRGBA expected;
    } cases[] = {
        {"coloured quad",
         [](const KivGL_Vec3* q, const KivGL_Vec3*, const uint32_t* c, const uint32_t*) {
             KivGL_DrawColoredQuad(q, {0, 0, 1}, c);
         },
         {0, 0, 255, 255}},
        {"coloured quad rgb",
         [](const KivGL_Vec3* q, const KivGL_Vec3*, const uint32_t*, const uint32_t* c) {
             // The words here have a zero top byte, yet the expected pixel is opaque: this call
             // must not take alpha from the word.
             KivGL_DrawColoredQuadRgbFacing(q, c);
         },
         {0, 0, 255, 255}},
        {"flat quad",
         [](const KivGL_Vec3* q, const KivGL_Vec3*, const uint32_t*, const uint32_t*) {
             // 0xAA in the top byte must not show up either; only 0x12, 0x34 and 0x56 reach the
             // pixel, with alpha 255.
             KivGL_DrawFlatQuad(q, {0, 0, 1}, 0xAA123456);
         },
         {0x12, 0x34, 0x56, 255}},
        {"coloured triangle",
         [](const KivGL_Vec3*, const KivGL_Vec3* t, const uint32_t* c, const uint32_t*) {
             // The triangle is sent 0, 2, 1, so the last vertex is 1 and the result is green,
             // unlike the quads.
             KivGL_DrawColoredTriangle(t, {0, 0, 1}, c);
         },
         {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        Begin2DFlat();
        // Set again for each case, after Begin2DFlat, so that every primitive is drawn with flat
        // shading whatever the setup did.
        KivGL_SetSmoothShading(0);
        c.draw(quad, triangle, argb, rgb);
        KivGL_End2D();
        // The point (8, 8) lies inside the triangle as well as the quad, since 8 + 8 is below 64,
        // so one probe serves all cases.
        EXPECT_EQ(Pixel(8, 8), c.expected) << c.what;
    }
    // Smooth shading is switched back on so that flat shading does not outlast the test.
    KivGL_SetSmoothShading(1);
}

TEST_F(KivGLDraw, FullTextureQuadShowsTheTextureUpright) {
    MakeView(32, 32);
    // Two rows of 2 RGB texels, each row 8 bytes: red, green / blue, white.
    const uint8_t rows[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    uint32_t name = 0;
    KivGL_GenTextures(&name, 1);
    ASSERT_TRUE(KivGL_CreateTextureRgb(&name, rows, 2, 2, 0, 0));
    Begin2DFlat();
    // White leaves the texel colours unchanged when they are multiplied by the current colour.
    KivGL_SetColorRgb(0xFFFFFF);
    const KivGL_Vec3 v[4] = {{0, 0, 0}, {32, 0, 0}, {0, 32, 0}, {32, 32, 0}};
    KivGL_DrawQuadFullTexture(v);
    KivGL_End2D();
    // Each texel covers 16 x 16 pixels, so the four probes lie well inside their own texel. A
    // vertical flip would swap red with blue.
    EXPECT_EQ(Pixel(4, 4), (KivRGBA{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(28, 4), (KivRGBA{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(4, 28), (KivRGBA{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(28, 28), (KivRGBA{255, 255, 255, 255}));
    KivGL_DeleteTextures(&name, 1);
}

TEST_F(KivGLDraw, ArrayDraws) {
    MakeView(40, 40);
    // Corners of a square from (10, 10) to (30, 30), top-left, top-right, bottom-left,
    // bottom-right: the strip order of the text quads.
    const float square[8] = {10, 10, 30, 10, 10, 30, 30, 30};
    // All four corners share one colour, so interpolation cannot change the value at the centre.
    const uint8_t colors[16] = {200, 100, 50, 255, 200, 100, 50, 255,
                                200, 100, 50, 255, 200, 100, 50, 255};
    // A fan walks round the outline, so the bottom corners swap places compared with the strip
    // order.
    const uint16_t fan[4] = {0, 1, 3, 2};
    const uint16_t strip[4] = {0, 1, 2, 3};
    // Swapping the two corners of each row reverses the winding. The square then faces away and
    // must be culled, leaving the background.
    const uint16_t backwards[4] = {1, 0, 3, 2};
    const struct {
        const char* what;
        void (*draw)(const uint16_t*);
        const uint16_t* indices;
        bool drawn;
    } cases[] = {
        {"strip", [](const uint16_t*) { KivGL_DrawStrip(4, 0); }, nullptr, true},
        {"indexed fan", [](const uint16_t* i) { KivGL_DrawIndexedFan(4, i); }, fan, true},
        {"indexed strip", [](const uint16_t* i) { KivGL_DrawIndexedStrip(4, i); }, strip, true},
        {"strip facing away", [](const uint16_t* i) { KivGL_DrawIndexedStrip(4, i); }, backwards,
         false},
    };
    for (const auto& c : cases) {
        Begin2DFlat();
        KivGL_SetVertexArray(square);
        KivGL_SetColorArray(colors);
        KivGL_EnableColorArray(1);
        c.draw(c.indices);
        KivGL_EnableColorArray(0);
        KivGL_End2D();
        EXPECT_EQ(Pixel(20, 20), c.drawn ? (KivRGBA{200, 100, 50, 255}) : (KivRGBA{0, 0, 0, 255}))
            << c.what;
        // A point outside the square stays black, which catches a draw that spills over the whole
        // view.
        EXPECT_EQ(Pixel(5, 5), (KivRGBA{0, 0, 0, 255})) << c.what;
    }
}

TEST_F(KivGLDraw, TiledDrawInItsOwnOverlay) {
    MakeView(32, 32);
    // As an RGBA word this is red 255, green 128, blue 0, alpha 255.
    std::vector<uint32_t> words(4 * 4, 0xFF8000FF);
    KivImage image;
    KivImage_Init(&image);
    // The image points straight into the vector's storage, so words must stay alive and unresized
    // while the image is in use.
    image.width = image.height = 4, image.format = kKivImageRGBA, image.pixelPtr = words.data();
    KivTiledTexture t = KivGL_CreateTiledTextureWhole(&image, 4);
    ASSERT_NE(t, nullptr);
    KivGL_ClearColorAndDepth();
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    // Called without Begin2DFlat, unlike the other tests: the draw has to set up window
    // coordinates itself. Four texels at zoom 3 from (8, 8) cover pixels 8 to 19, so 20 is the
    // first one outside.
    KivGL_DrawTiledTexture2D(t, 8, 8, 3);
    EXPECT_EQ(Pixel(8, 8), (KivRGBA{255, 128, 0, 255}));
    EXPECT_EQ(Pixel(19, 19), (KivRGBA{255, 128, 0, 255}));
    EXPECT_EQ(Pixel(20, 19)[0], 0);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The draw must leave the modelview matrix selected, or later matrix calls would change the
    // wrong stack.
    EXPECT_EQ(mode, GL_MODELVIEW);
    KivGL_DeleteTiledTexture(&t);
}

} // namespace
