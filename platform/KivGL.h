// The OpenGL view's drawing state: projection, world units, lights and materials, state
// switches, the two-dimensional pixel overlay, scissor, clears and presentation.
//
// World units: the plane z = 0 seen from the eye at (0, 0, 2), one unit high, as wide as
// the view's aspect, y up, origin at the centre. Front faces are clockwise and back faces
// are culled. Everything runs on the main thread with a current context (host/).
#pragma once

#include <cstdint>

// The view's drawable size in pixels.
struct KivGL_Size {
    int32_t width;
    int32_t height;
};
// The visible rectangle of the plane z = 0 in world units.
struct KivGL_Plane {
    float width, height, left, top, right, bottom;
};
// Eye distance, near and far planes, and the frustum's half sizes at the near plane.
struct KivGL_ProjectionRecord {
    float eye, nearPlane, farPlane, halfWidth, halfHeight;
};
// A directional light: direction (w 0), ambient and diffuse colours (alpha 1).
struct KivGL_LightRecord {
    float x, y, z;
    float ambientR, ambientG, ambientB;
    float diffuseR, diffuseG, diffuseB;
};
// Made by the engine start, deleted at shutdown; only the orientation base is read.
struct KivGL_ViewOrientation {
    uint32_t zero;
    uint8_t unused0, unused1;
    uint8_t orientationBase;
};

extern KivGL_Size KivGL_ViewSize;
extern KivGL_Plane KivGL_ViewPlane;
extern KivGL_ProjectionRecord KivGL_Projection;
extern KivGL_LightRecord KivGL_LightTable[8];
extern float KivGL_CmPerPixel; // 0.025 until start-up measures the main display

// Every drawing-state value back to its process-start value (for tests).
void KivGL_Reset();

// The view orientation record.
KivGL_ViewOrientation* KivGL_CreateViewOrientation();
void KivGL_DeleteViewOrientation();
KivGL_ViewOrientation* KivGL_GetViewOrientationRecord();
// Quarter turns of the view: always 0 here.
int32_t KivGL_GetOrientation();

// Start-up: projection, lights, the display's cm per pixel, default state, then the ready
// callback. Returns 0; -1 when no GL context is current (start-up must then fail).
int32_t KivGL_Init(int32_t pixelUnits);
// Runs `callback` once GL is up: at once (and once only) when GL came up before any
// callback was registered.
void KivGL_SetReadyCallback(void (*callback)());
bool KivGL_IsUp();
void KivGL_SetProjection();
int32_t KivGL_SetProjectionAndLights();
void KivGL_SetDefaultState();
void KivGL_ResetState();
void KivGL_Finish();
void KivGL_Present();
void KivGL_PresentHook();
void KivGrund_SuspendHook(int32_t = 0);
void* KivGL_NullHook();
void KivGL_BumpRedrawCount();
int32_t KivGL_GetRedrawCount();
void KivGL_ClearDepth();
void KivGL_ClearColorAndDepth();

// Lights 0..7 (other numbers are ignored) and the material emission.
void KivGL_SetLight(int32_t n, const KivGL_LightRecord& light);
void KivGL_GetLight(int32_t n, KivGL_LightRecord* light);
void KivGL_SetLightAmbient(int32_t n, float r, float g, float b);
void KivGL_SetLightDiffuse(int32_t n, float r, float g, float b);
void KivGL_SetEmission(float r, float g, float b);

// State switches and matrices: direct GL calls, no shadowing.
void KivGL_EnableBlend(int32_t flag);
void KivGL_EnableLighting(int32_t flag);
void KivGL_EnableNormalize(const void* flag);
void KivGL_EnableScissor(const void* flag);
// x, y, w, h in window pixels from the top left; switches the scissor test on.
void KivGL_SetScissorRect(int32_t x, int32_t y, int32_t w, int32_t h);
// On: the normal frustum and depth test; off: no depth test, far plane pushed out 1e8 times.
void KivGL_SetDepthMode(int32_t flag);
void KivGL_SetDepthMask(int32_t flag);
void KivGL_SetSmoothShading(int32_t flag);
void KivGL_SetPolygonOffset(int32_t units);
void KivGL_Translate(float x, float y, float z);
// axis 0 x, 1 y, 2 z; whole turns are removed from the angle.
void KivGL_RotateAboutAxis(float degrees, int32_t axis);
void KivGL_PushMatrix();
void KivGL_PopMatrix();
// Window pixels, origin top left, y down; leaves the projection matrix current.
void KivGL_Begin2D();
void KivGL_End2D();

// Units.
void KivGL_PixelToPlane(const KivGL_ViewOrientation* orientation, int32_t x, int32_t y, float* px,
                        float* py);
float KivGL_UnitsPerCmOfHeight();
float KivGL_UnitsPerCm();
// Centimetres per pixel of a display of `heightPixels` and `heightMM`; 0.025 when the
// physical size is unknown (0 mm).
float KivGL_MeasureCmPerPixel(int32_t heightPixels, float heightMM);

// The bound-texture cache (textures bind through it, see KivGLTexture.h).
uint32_t KivGL_GetBoundTexture();
void KivGL_SetBoundTexture(uint32_t name);
