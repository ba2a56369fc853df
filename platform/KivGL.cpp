/*
 * Keeps the fixed-function OpenGL view of the window: projection, lights, default drawing state,
 * and the sizes that turn pixels into plane units. KivGL_Init needs a current context; it sets
 * projection and lights, reads the lights back into KivGL_LightTable, then applies the default
 * state from that table. KivGL_SetProjection derives the frustum and KivGL_ViewPlane from
 * KivGL_ViewSize, and does nothing until an orientation record exists and the size is positive.
 * The conversions at the end rely on those shared records, so a new view size needs
 * KivGL_SetProjection before they are used.
 */
#include "platform/KivGL.h"

#include "host/HostGL.h"
#include "host/HostGLWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

KivGL_Size KivGL_ViewSize = {0, 0};
KivGL_Plane KivGL_ViewPlane = {0, 0, 0, 0, 0, 0};
// The two half extents stay 0 until KivGL_SetProjection has run; glFrustum refuses such an empty
// width.
KivGL_ProjectionRecord KivGL_Projection = {2.0f, 0.0625f, 10.0f, 0, 0};
KivGL_LightRecord KivGL_LightTable[8] = {};
float KivGL_CmPerPixel = 0.025f;

namespace {
constexpr float kDefaultCmPerPixel = 0.025f;
// With the depth test off nothing may be clipped away behind the far plane.
constexpr float kFarWithoutDepth = 100000000.0f;

// Nonzero makes one plane unit one pixel; zero makes the plane 1 unit high whatever the window
// size.
int32_t gPixelUnits = 0;
uint32_t gBoundTexture = 0;
bool gUp = false;
// Set when KivGL_Init finished with no callback registered, so that KivGL_SetReadyCallback can
// deliver the news late.
bool gReadyPending = false;
void (*gReadyCallback)() = nullptr;
int32_t gRedrawCounter = 0;
std::unique_ptr<KivGL_ViewOrientation> gOrientation;

bool ValidLight(int32_t n) {
    return n >= 0 && n < 8;
}

// Leaves the matrix mode on model-view, which KivGL_SetProjection relies on for the look-at that
// follows.
void LoadFrustum(float farPlane) {
    const KivGL_ProjectionRecord& p = KivGL_Projection;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-p.halfWidth, p.halfWidth, -p.halfHeight, p.halfHeight, p.nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
}
} // namespace

// Makes no GL call: only the variables here return to their start values, and the orientation
// record is freed.
void KivGL_Reset() {
    KivGL_ViewSize = {0, 0};
    KivGL_ViewPlane = {0, 0, 0, 0, 0, 0};
    KivGL_Projection = {2.0f, 0.0625f, 10.0f, 0, 0};
    for (auto& light : KivGL_LightTable) light = {};
    KivGL_CmPerPixel = kDefaultCmPerPixel;
    gPixelUnits = 0;
    gBoundTexture = 0;
    gUp = false;
    gReadyPending = false;
    gReadyCallback = nullptr;
    gRedrawCounter = 0;
    gOrientation.reset();
}

// The record stays owned here. The pointer is valid until the next create, delete or reset.
KivGL_ViewOrientation* KivGL_CreateViewOrientation() {
    gOrientation = std::make_unique<KivGL_ViewOrientation>(KivGL_ViewOrientation{0, 0, 0, 1});
    return gOrientation.get();
}

void KivGL_DeleteViewOrientation() {
    gOrientation.reset();
}

KivGL_ViewOrientation* KivGL_GetViewOrientationRecord() {
    return gOrientation.get();
}

int32_t KivGL_GetOrientation() {
    if (!gOrientation) return 0;
    const int32_t globalSetting = 0;
    // C++ keeps the sign in %, hence the added 4: base 3 gives 1 - 3 = -2, then 2, and base 1
    // gives 0.
    return ((globalSetting + 1 - gOrientation->orientationBase) % 4 + 4) % 4;
}

float KivGL_MeasureCmPerPixel(int32_t heightPixels, float heightMM) {
    // A display that does not know its size (Xvfb, projectors) reports 0 mm.
    if (heightPixels <= 0 || !(heightMM > 0) || !std::isfinite(heightMM)) return kDefaultCmPerPixel;
    // Millimetres to centimetres per pixel: 300 mm over 1200 pixels gives 300 / 12000 = 0.025.
    return heightMM / (float(heightPixels) * 10.0f);
}

int32_t KivGL_Init(int32_t pixelUnits) {
    gPixelUnits = pixelUnits;
    gBoundTexture = 0;
    // Without a context the program would run behind a black window: refuse start-up.
    if (!KivHost_HasGLContext()) return -1;
    int32_t displayW = 0, displayH = 0;
    float displayMM = 0;
    KivHost_GetMainDisplaySize(&displayW, &displayH, &displayMM);
    KivGL_SetProjectionAndLights();
    KivGL_CmPerPixel = KivGL_MeasureCmPerPixel(displayH, displayMM);
    // Must come before KivGL_SetDefaultState, which writes the table back to GL: a table still
    // zeroed would put out the lights just set.
    for (int32_t n = 0; n < 8; ++n) KivGL_GetLight(n, &KivGL_LightTable[n]);
    KivGL_SetDefaultState();
    gUp = true;
    if (gReadyCallback)
        gReadyCallback();
    else
        gReadyPending = true;
    return 0;
}

void KivGL_SetReadyCallback(void (*callback)()) {
    gReadyCallback = callback;
    if (gReadyPending && callback) {
        // Cleared before the call, so a callback that registers again from inside is not run
        // twice.
        gReadyPending = false;
        callback();
    }
}

bool KivGL_IsUp() {
    return gUp;
}

void KivGL_SetProjection() {
    if (!gOrientation) return;
    // A minimised window may report a 0 x 0 drawable: keep the last projection.
    if (KivGL_ViewSize.width <= 0 || KivGL_ViewSize.height <= 0) return;
    const float w = float(KivGL_ViewSize.width);
    const float h = float(KivGL_ViewSize.height);
    // In pixel units all distances grow with the height, so the perspective stays the same as with
    // a plane 1 unit high.
    const float scale = gPixelUnits ? h : 1.0f;
    KivGL_ProjectionRecord& p = KivGL_Projection;
    p.eye = 2.0f * scale;
    p.nearPlane = 0.0625f * scale;
    p.farPlane = 10.0f * scale;
    const float planeW = gPixelUnits ? w : w / h;
    const float planeH = gPixelUnits ? h : 1.0f;
    // At the distance of the eye the frustum spans exactly the plane.
    p.halfWidth = planeW * p.nearPlane / p.eye * 0.5f;
    // For 1600 x 900 without pixel units: 1 * 0.0625 / 2 * 0.5 = 0.015625 at the near plane, which
    // widens to 0.5 at the eye's distance of 2, half the plane's height.
    p.halfHeight = planeH * p.nearPlane / p.eye * 0.5f;
    // Centred on the origin with y upwards. It is filled in even without a context, so
    // KivGL_PixelToPlane does not depend on one.
    KivGL_ViewPlane = {planeW, planeH, -planeW / 2, planeH / 2, planeW / 2, -planeH / 2};
    if (KivHost_HasGLContext()) {
        glViewport(0, 0, KivGL_ViewSize.width, KivGL_ViewSize.height);
        LoadFrustum(p.farPlane);
        glLoadIdentity();
        gluLookAt(0, 0, p.eye, 0, 0, 0, 0, 1, 0);
    }
    ++gRedrawCounter;
}

int32_t KivGL_SetProjectionAndLights() {
    KivGL_SetProjection();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    // Light positions are taken through the model-view matrix: set under the look-at.
    const GLfloat pos0[] = {-0.5f, 1.0f, 0.3f, 0}, amb0[] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat pos1[] = {0, -1.0f, 0.3f, 0}, amb1[] = {0.1f, 0, 0, 1},
                  dif1[] = {0.4f, 0.2f, 0, 1};
    // These calls bypass KivGL_LightTable; KivGL_Init copies the result into it afterwards. No
    // diffuse colour is set for the first light, which GL starts as white.
    glLightfv(GL_LIGHT0, GL_POSITION, pos0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, amb0);
    glLightfv(GL_LIGHT1, GL_POSITION, pos1);
    glLightfv(GL_LIGHT1, GL_AMBIENT, amb1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, dif1);
    return 0;
}

void KivGL_SetDefaultState() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // With 0 units only sloped polygons are pushed back; one facing the viewer squarely keeps its
    // depth.
    glPolygonOffset(0.1f, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Sets the factors only; KivGL_EnableBlend decides whether blending happens.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so something drawn later in the same plane covers what is there.
    glDepthFunc(GL_LEQUAL);
    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1};
    const GLfloat black[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    for (int32_t n = 0; n < 8; ++n) KivGL_SetLight(n, KivGL_LightTable[n]);
    // Front faces are clockwise, the reverse of GL's default; polygons wound the other way are
    // culled.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // From here on the current glColor replaces the ambient and diffuse material set above;
    // specular and emission stay as set.
    glEnable(GL_COLOR_MATERIAL);
}

// Blending, scissor test, depth mask and matrices are not part of the default state and stay as
// the last caller left them.
void KivGL_ResetState() {
    KivGL_SetDefaultState();
}

void KivGL_Finish() {
    if (!gUp) return;
    glFinish();
    gUp = false;
}

void KivGL_Present() {
    KivHost_PresentGL();
}
void KivGL_PresentHook() {}
void KivGrund_SuspendHook(int32_t) {}
void* KivGL_NullHook() {
    return nullptr;
}
void KivGL_BumpRedrawCount() {
    ++gRedrawCounter;
}
int32_t KivGL_GetRedrawCount() {
    return gRedrawCounter;
}
// glClear obeys the depth mask and the scissor test: with the mask off the depth buffer stays as
// it was.
void KivGL_ClearDepth() {
    glClear(GL_DEPTH_BUFFER_BIT);
}
void KivGL_ClearColorAndDepth() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The fourth position value of 0 makes the light directional. GL turns the direction by the
// model-view matrix current at the call, while the table keeps it as passed in.
void KivGL_SetLight(int32_t n, const KivGL_LightRecord& light) {
    if (!ValidLight(n)) return;
    const GLenum id = GL_LIGHT0 + GLenum(n);
    const GLfloat position[] = {light.x, light.y, light.z, 0};
    const GLfloat ambient[] = {light.ambientR, light.ambientG, light.ambientB, 1};
    const GLfloat diffuse[] = {light.diffuseR, light.diffuseG, light.diffuseB, 1};
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_AMBIENT, ambient);
    glLightfv(id, GL_DIFFUSE, diffuse);
    KivGL_LightTable[n] = light;
}

// Asks GL, not the table, so the position comes back already transformed into eye space. An index
// outside 0 to 7 leaves the record untouched.
void KivGL_GetLight(int32_t n, KivGL_LightRecord* light) {
    if (!ValidLight(n)) return;
    const GLenum id = GL_LIGHT0 + GLenum(n);
    GLfloat position[4], ambient[4], diffuse[4];
    glGetLightfv(id, GL_POSITION, position);
    glGetLightfv(id, GL_AMBIENT, ambient);
    glGetLightfv(id, GL_DIFFUSE, diffuse);
    *light = {position[0], position[1], position[2], ambient[0], ambient[1],
              ambient[2],  diffuse[0],  diffuse[1],  diffuse[2]};
}

void KivGL_SetLightAmbient(int32_t n, float r, float g, float b) {
    if (!ValidLight(n)) return;
    KivGL_LightRecord light = KivGL_LightTable[n];
    light.ambientR = r, light.ambientG = g, light.ambientB = b;
    // Sends the whole light again, its direction included, so a rotation in the current model-view
    // matrix turns the light too.
    KivGL_SetLight(n, light);
}

void KivGL_SetLightDiffuse(int32_t n, float r, float g, float b) {
    if (!ValidLight(n)) return;
    KivGL_LightRecord light = KivGL_LightTable[n];
    light.diffuseR = r, light.diffuseG = g, light.diffuseB = b;
    KivGL_SetLight(n, light);
}

void KivGL_SetEmission(float r, float g, float b) {
    const GLfloat emission[] = {r, g, b, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

namespace {
void Switch(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}
} // namespace

void KivGL_EnableBlend(int32_t flag) {
    Switch(GL_BLEND, flag != 0);
}
void KivGL_EnableLighting(int32_t flag) {
    Switch(GL_LIGHTING, flag != 0);
}
// The pointer serves only as a flag: anything but null switches on.
void KivGL_EnableNormalize(const void* flag) {
    Switch(GL_NORMALIZE, flag != nullptr);
}
void KivGL_EnableScissor(const void* flag) {
    Switch(GL_SCISSOR_TEST, flag != nullptr);
}

void KivGL_SetScissorRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Callers count y from the top, GL from the bottom: in a view 900 high, y 100 and h 50 give
    // 900 - 100 - 50 = 750.
    glScissor(x, KivGL_ViewSize.height - y - h, w, h);
    glEnable(GL_SCISSOR_TEST);
}

void KivGL_SetDepthMode(int32_t flag) {
    // Only the loaded matrix gets the distant far plane; the record keeps the normal one for
    // switching back. KivGL_SetProjection loads the normal one again, even with the depth test
    // off.
    LoadFrustum(flag ? KivGL_Projection.farPlane : KivGL_Projection.farPlane * kFarWithoutDepth);
    Switch(GL_DEPTH_TEST, flag != 0);
}

void KivGL_SetDepthMask(int32_t flag) {
    // Only the low byte counts, so 256 means off.
    glDepthMask((flag & 0xFF) ? GL_TRUE : GL_FALSE);
}
void KivGL_SetSmoothShading(int32_t flag) {
    glShadeModel(flag ? GL_SMOOTH : GL_FLAT);
}
void KivGL_SetPolygonOffset(int32_t units) {
    glPolygonOffset(0.1f, float(units));
}
void KivGL_Translate(float x, float y, float z) {
    glTranslatef(x, y, z);
}

void KivGL_RotateAboutAxis(float degrees, int32_t axis) {
    if (axis < 0 || axis > 2) return;
    const float sign = degrees < 0 ? -1.0f : 1.0f;
    float magnitude = std::fabs(degrees);
    // Drops whole turns but keeps the fraction. The sign has moved to the axis: -450 becomes 90
    // degrees about the negative axis.
    magnitude -= float(int64_t(magnitude) / 360 * 360);
    glRotatef(magnitude, axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
}

void KivGL_PushMatrix() {
    glPushMatrix();
}
void KivGL_PopMatrix() {
    glPopMatrix();
}

// Call in model-view mode and pair with KivGL_End2D. The mode stays on projection in between, so
// KivGL_Translate would act on that matrix there. Do not nest: GL guarantees only two levels of
// projection stack.
void KivGL_Begin2D() {
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // An offscreen context has only a front buffer; selecting the back one there would be
    // refused with an error.
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    if (doubleBuffered) glDrawBuffer(GL_BACK);
    // One unit per pixel, with the origin at the top left and y downwards.
    glOrtho(0, KivGL_ViewSize.width, KivGL_ViewSize.height, 0, -1, 1);
}

void KivGL_End2D() {
    // Pops in reverse order: projection first, as that mode is still current, then model-view.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The half pixel aims at the pixel's centre: in a 1600 x 900 view with a plane 1 unit high, pixel
// (0, 0) gives about (-0.888, 0.499). The view size must not be 0.
void KivGL_PixelToPlane(const KivGL_ViewOrientation*, int32_t x, int32_t y, float* px, float* py) {
    const float w = float(KivGL_ViewSize.width), h = float(KivGL_ViewSize.height);
    *px = (float(x) + 0.5f - w / 2) * KivGL_ViewPlane.width / w;
    *py = -(float(y) + 0.5f - h / 2) * KivGL_ViewPlane.height / h;
}

float KivGL_UnitsPerCmOfHeight() {
    if (gPixelUnits) return 1.0f / KivGL_CmPerPixel;
    // The plane is 1 unit high: 900 pixels at 0.025 cm are 22.5 cm, so 1 cm is about 0.044 units.
    return 1.0f / (float(KivGL_ViewSize.height) * KivGL_CmPerPixel);
}

float KivGL_UnitsPerCm() {
    if (gPixelUnits) return 1.0f / KivGL_CmPerPixel;
    // Here the longer side counts as 1 unit, so in a landscape window the result is smaller than
    // KivGL_UnitsPerCmOfHeight gives.
    const int32_t longer = std::max(KivGL_ViewSize.width, KivGL_ViewSize.height);
    return 1.0f / (float(longer) * KivGL_CmPerPixel);
}

uint32_t KivGL_GetBoundTexture() {
    return gBoundTexture;
}
// Only records the name; the caller does the binding in GL.
void KivGL_SetBoundTexture(uint32_t name) {
    gBoundTexture = name;
}
