// The drawing state on a real (offscreen) context: projection, pixel mapping, scissor,
// depth mode, rotations, lights, the ready callback and culling, checked by pixels read back.
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "platform/tests/KivGLViewTest.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<float, 16>;

// The 16 values are in GL's column-major order, so element numbers in failure messages count down
// the columns.
Matrix Current(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// A small flat quad of world units centred on (px, py) in the plane z = 0.
void DrawSquareAt(float px, float py, float half, uint32_t rgb) {
    // Corners go row by row: top left, top right, bottom left, bottom right. This is the order
    // that faces the eye, and any mirrored order would be culled.
    const KivGL_Vec3 v[4] = {{px - half, py + half, 0},
                             {px + half, py + half, 0},
                             {px - half, py - half, 0},
                             {px + half, py - half, 0}};
    KivGL_DrawFlatQuadFacing(v, rgb);
}

// Adds nothing to the fixture; it only gives the tests below their own suite name.
class KivGLView : public KivGLViewTest {};

TEST_F(KivGLView, PlaneAndPixelMappingOf1024By768) {
    MakeView(1024, 768);
    EXPECT_NEAR(KivGL_ViewPlane.width, 1.3333f, 1e-4);
    EXPECT_EQ(KivGL_ViewPlane.height, 1.0f);
    EXPECT_NEAR(KivGL_ViewPlane.left, -0.6667f, 1e-4);
    EXPECT_NEAR(KivGL_ViewPlane.right, 0.6667f, 1e-4);
    EXPECT_EQ(KivGL_ViewPlane.top, 0.5f);
    EXPECT_EQ(KivGL_ViewPlane.bottom, -0.5f);
    float px, py;
    // Pixels map to their centres, half a pixel inside the plane's edge. One pixel is 1 / 768 of a
    // unit, so pixel 0 lies at -0.6667 + 0.5 / 768 = -0.6660 across and 0.5 - 0.5 / 768 = 0.4993
    // up.
    KivGL_PixelToPlane(KivGL_GetViewOrientationRecord(), 0, 0, &px, &py);
    EXPECT_NEAR(px, -0.6660f, 1e-4);
    EXPECT_NEAR(py, 0.4993f, 1e-4);
    KivGL_PixelToPlane(KivGL_GetViewOrientationRecord(), 1023, 767, &px, &py);
    EXPECT_NEAR(px, 0.6660f, 1e-4);
    EXPECT_NEAR(py, -0.4993f, 1e-4);

    // A square of a third of a pixel drawn at the plane point of a pixel lights that pixel
    // and none of its neighbours: the projection puts the plane where the mapping says.
    KivGL_ClearColorAndDepth();
    KivGL_EnableLighting(0);
    const int cases[][2] = {{0, 0}, {1023, 767}, {700, 100}};
    for (const auto& c : cases) {
        KivGL_PixelToPlane(KivGL_GetViewOrientationRecord(), c[0], c[1], &px, &py);
        // The half side is a sixth of a pixel, so the square covers the pixel's centre only if
        // projection and mapping agree to within that distance.
        DrawSquareAt(px, py, 0.5f / 768 / 3, 0xFF8000);
    }
    for (const auto& c : cases) {
        EXPECT_EQ(Pixel(c[0], c[1]), (KivRGBA{255, 128, 0, 255})) << c[0] << ", " << c[1];
        // Looks at the left neighbour, or at the right one in column 0, where there is no left
        // one.
        const int nx = c[0] > 0 ? c[0] - 1 : c[0] + 1;
        EXPECT_EQ(Pixel(nx, c[1])[0], 0) << "beside " << c[0] << ", " << c[1];
    }
}

// GL measures the box from the bottom left, so the top has to be converted: 600 - 20 - 50 = 530.
// The view's height differs from its width so that mixing them up would show.
TEST_F(KivGLView, ScissorRectIsGivenFromTheTopLeft) {
    MakeView(200, 600);
    KivGL_SetScissorRect(10, 20, 100, 50);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_THAT(box, ::testing::ElementsAre(10, 530, 100, 50));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    glClearColor(0, 1, 0, 1);
    // A clear obeys the scissor, so green lands only inside the box, columns 10..109 and rows
    // 20..69. The probes sit on both sides of those limits.
    glClear(GL_COLOR_BUFFER_BIT);
    KivGL_EnableScissor(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    const struct {
        int x, y;
        bool inside;
    } probes[] = {{10, 20, true},  {109, 69, true},  {9, 20, false},
                  {10, 19, false}, {110, 69, false}, {109, 70, false}};
    for (const auto& p : probes)
        EXPECT_EQ(Pixel(p.x, p.y)[1], p.inside ? 255 : 0) << p.x << ", " << p.y;
}

// Turning depth off swaps the projection as well as the depth test, so turning it on again has to
// bring back both. The matrices are compared exactly, which would catch a drift from undoing the
// change by arithmetic.
TEST_F(KivGLView, DepthModeOffThenOnRestoresTheFrustum) {
    MakeView(640, 480);
    const Matrix projection = Current(GL_PROJECTION_MATRIX);
    KivGL_SetDepthMode(0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    const Matrix far = Current(GL_PROJECTION_MATRIX);
    EXPECT_NE(far, projection);
    KivGL_SetDepthMode(1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Current(GL_PROJECTION_MATRIX), projection);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Later rotations and loads go to the current matrix, so the call has to leave modelview
    // selected and not the projection it just edited.
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// Axis 0, 1 and 2 stand for x, y and z. Whole turns are dropped without changing direction: 725
// leaves 5, and -450 leaves -90 about z, which is the same as 90 about -z.
TEST_F(KivGLView, RotationsDropWholeTurnsAndKeepTheSign) {
    MakeView(64, 64);
    const struct {
        float degrees;
        int axis;
        float same, x, y, z; // the equivalent plain rotation
    } cases[] = {{-450, 2, 90, 0, 0, -1},
                 {725, 0, 5, 1, 0, 0},
                 {30, 1, 30, 0, 1, 0},
                 {-30, 1, -30, 0, 1, 0}};
    for (const auto& c : cases) {
        // Both rotations start from the identity, so the matrices differ only by the call under
        // test and nothing builds up from one case to the next.
        glLoadIdentity();
        glRotatef(c.same, c.x, c.y, c.z);
        const Matrix expected = Current(GL_MODELVIEW_MATRIX);
        glLoadIdentity();
        KivGL_RotateAboutAxis(c.degrees, c.axis);
        ExpectMatrixNear(Current(GL_MODELVIEW_MATRIX), expected, 1e-5f);
    }
}

TEST_F(KivGLView, StartUpLightsAndDefaultState) {
    MakeView(64, 64);
    // Light 1's start colours are read back into the table; light 0 keeps the white diffuse.
    EXPECT_NEAR(KivGL_LightTable[1].diffuseR, 0.4f, 1e-6);
    EXPECT_NEAR(KivGL_LightTable[1].diffuseG, 0.2f, 1e-6);
    EXPECT_NEAR(KivGL_LightTable[0].ambientR, 0.2f, 1e-6);
    // White is GL's own default diffuse for light 0, while the other lights default to black.
    EXPECT_EQ(KivGL_LightTable[0].diffuseR, 1.0f);
    GLint front, cull;
    glGetIntegerv(GL_FRONT_FACE, &front);
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(front, GL_CW);
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));

    // The values are exact binary fractions, so they can be compared for equality after the trip
    // through GL.
    KivGL_SetLightDiffuse(3, 0.5f, 0.25f, 0.125f);
    KivGL_SetLightAmbient(9, 1, 1, 1); // ignored
    KivGL_LightRecord back{};
    KivGL_GetLight(3, &back);
    EXPECT_EQ(back.diffuseR, 0.5f);
    EXPECT_EQ(back.diffuseB, 0.125f);
    EXPECT_EQ(KivGL_LightTable[3].diffuseG, 0.25f);
    GLfloat diffuse[4];
    glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
    // The setter takes only three colour parts, so the fourth value GL needs is filled in as 1.
    EXPECT_EQ(diffuse[3], 1.0f);
}

// The callback takes no arguments, so the count has to live in a global, and each test has to
// clear it before use.
int gReadyCalls = 0;
void CountReady() {
    ++gReadyCalls;
}
int gOtherCalls = 0;
void CountOther() {
    ++gOtherCalls;
}

// A callback registered late runs inside the registering call. Once one has run, a second
// registration stays silent even though GL is up, so the notice is given once per start-up and not
// once per callback.
TEST_F(KivGLView, ReadyCallbackRunsOnceWhetherRegisteredBeforeOrAfterStartUp) {
    // After start-up: at once, exactly once; a later registration does not run.
    gReadyCalls = gOtherCalls = 0;
    MakeView(64, 64);
    EXPECT_TRUE(KivGL_IsUp());
    KivGL_SetReadyCallback(CountReady);
    EXPECT_EQ(gReadyCalls, 1);
    KivGL_SetReadyCallback(CountOther);
    EXPECT_EQ(gReadyCalls, 1);
    EXPECT_EQ(gOtherCalls, 0);

    // Before start-up: it runs when GL comes up.
    gReadyCalls = 0;
    // Reset makes the notice available again. The start-up steps are spelled out here because
    // MakeView also calls KivGL_Init, which would leave no moment to register before it.
    KivGL_Reset();
    KivGL_CreateViewOrientation();
    KivGL_ViewSize = {64, 64};
    KivGL_SetReadyCallback(CountReady);
    EXPECT_EQ(gReadyCalls, 0);
    ASSERT_EQ(KivGL_Init(0), 0);
    EXPECT_EQ(gReadyCalls, 1);
    KivGL_Finish();
    EXPECT_FALSE(KivGL_IsUp());
}

// Quad corners from top left to top right to bottom left run clockwise, while a facing triangle
// runs counter-clockwise. Three corners taken from a quad therefore need two of them swapped
// before they can be drawn as a triangle.
TEST_F(KivGLView, CullingFollowsTheVertexOrder) {
    MakeView(200, 200);
    KivGL_EnableLighting(0);
    // Corners row by row face the eye; 1, 0, 3, 2 is the mirror order and is culled.
    const KivGL_Vec3 quad[4] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    const KivGL_Vec3 mirrored[4] = {quad[1], quad[0], quad[3], quad[2]};
    // A triangle faces the eye when its corners run counter-clockwise.
    const KivGL_Vec3 facing[3] = {{0, 0.5f, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}};
    const KivGL_Vec3 away[3] = {{0, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}};
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and one table
        // can hold every kind of shape.
        void (*draw)(const KivGL_Vec3*);
        const KivGL_Vec3* corners;
        // For the triangles, pixel (110, 70) is the plane point (0.0525, 0.1475), with 200 pixels
        // to a unit. It is inside because x is above 0 and y lies between x and 0.5.
        int x, y; // a pixel inside the shape
        bool drawn;
    } cases[] = {
        {"quad row by row", [](const KivGL_Vec3* v) { KivGL_DrawFlatQuadFacing(v, 0xFFFFFF); },
         quad, 100, 100, true},
        {"quad mirrored", [](const KivGL_Vec3* v) { KivGL_DrawFlatQuadFacing(v, 0xFFFFFF); },
         mirrored, 100, 100, false},
        {"textured quad",
         [](const KivGL_Vec3* v) {
             KivGL_DrawTexturedQuad(v, {0, 0, 1}, nullptr);
         },
         quad, 100, 100, true},
        {"triangle counter-clockwise",
         [](const KivGL_Vec3* v) {
             KivGL_DrawTriangle(v, {0, 0, 1}, nullptr);
         },
         facing, 110, 70, true},
        {"triangle clockwise",
         [](const KivGL_Vec3* v) {
             KivGL_DrawTriangle(v, {0, 0, 1}, nullptr);
         },
         away, 110, 70, false},
    };
    for (const auto& c : cases) {
        // Cleared for every case, since white left by the shape before would make a culled one
        // look drawn.
        KivGL_ClearColorAndDepth();
        // The calls with a null texture are given no colour, so they draw with the current one.
        KivGL_SetColorRgb(0xFFFFFF);
        c.draw(c.corners);
        EXPECT_EQ(Pixel(c.x, c.y)[0], c.drawn ? 255 : 0) << c.what;
    }
}

TEST_F(KivGLView, ProjectionCountsRedrawsAndSkipsAnEmptyDrawable) {
    MakeView(320, 240);
    const int32_t before = KivGL_GetRedrawCount();
    const KivGL_Plane plane = KivGL_ViewPlane;
    // A window can briefly have no area. The projection then has to leave the plane and the
    // counter alone, as a zero height would spoil the width to height ratio.
    KivGL_ViewSize = {0, 0};
    KivGL_SetProjection();
    EXPECT_EQ(KivGL_GetRedrawCount(), before);
    EXPECT_EQ(KivGL_ViewPlane.width, plane.width);
    KivGL_ViewSize = {480, 240};
    KivGL_SetProjection();
    EXPECT_EQ(KivGL_GetRedrawCount(), before + 1);
    // The height of the plane stays 1, so its width is the aspect ratio: 480 / 240 = 2.
    EXPECT_EQ(KivGL_ViewPlane.width, 2.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ::testing::ElementsAre(0, 0, 480, 240));
}

// In the overlay one unit is one pixel and y grows downwards. The quad from (10, 5) to (30, 15)
// fills columns 10..29 and rows 5..14, so the right and bottom edges are exclusive.
TEST_F(KivGLView, OverlayMapsWindowPixelsWithYDown) {
    MakeView(100, 80);
    Begin2DFlat();
    const KivGL_Vec3 v[4] = {{10, 5, 0}, {30, 5, 0}, {10, 15, 0}, {30, 15, 0}};
    KivGL_DrawFlatQuadFacing(v, 0x00FF00);
    KivGL_End2D();
    EXPECT_EQ(Pixel(10, 5), (KivRGBA{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(29, 14), (KivRGBA{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(30, 14)[1], 0);
    EXPECT_EQ(Pixel(10, 15)[1], 0);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

} // namespace
