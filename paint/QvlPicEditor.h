// The picture view: shows the portfolio's current picture inside a rectangle of the screen
// at one of five zoom modes, panned around a stored view position and tiled when the
// canvas wraps, and maps the pointer back to picture coordinates for the tools.
//
// The record, setters, dirty rectangles and display colours (QvlPicEditor.cpp); the layout
// and the mouse mapping (QvlPicEditorLayout.cpp); the frame: re-composite, display curve,
// texture upload and drawing (QvlPicEditorDraw.cpp). One view per process, main thread only.
#pragma once

#include "foundation/KivHandle.h"
#include "platform/KivGLTexture.h"

#include <cstdint>

class c_QvlLayer;
class c_QvlPic;
class cKiv_Window;

// The view's zoom modes; the picture's own mode byte maps onto them (see NormaliseMode).
enum QvlViewZoomMode : int32_t {
    kQvlZoomActualSize = 0,
    kQvlZoomMagnified = 1,
    kQvlZoomReduced = 2,
    kQvlZoomFitWhole = 3,
    kQvlZoomFitSide = 4,
};
// The divisor in the fit modes: which side of the picture fits the area.
constexpr int32_t kQvlFitByWidth = -1;
constexpr int32_t kQvlFitByHeight = -2;
// Entries of the display curve.
constexpr int32_t kQvlDisplayCurveSize = 1024;
// Id of the full-view zone in the view's window.
constexpr int32_t kQvlPicViewZoneId = 1;

// A rectangle the next frame must refresh; on a wrapping canvas it may run past the right
// or bottom edge.
struct QvlDirtyRect {
    int32_t set = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// What one layout gives, apart from the view (the layout tables of the tests use it).
struct QvlLayoutInput {
    int32_t mode, factor, divisor; // the picture's view mode byte, magnify and reduce factors
    int32_t picW, picH;
    int32_t wrapX, wrapY;
    int32_t centreX, centreY;
    int32_t viewX, viewY, viewW, viewH; // the view rect
    int32_t screenW, screenH;           // the view's whole size in pixels
    uint8_t wholeDesktop, integerFit;
};
struct QvlLayoutResult {
    int32_t valid; // 0: an area below one pixel, nothing laid out
    int32_t mode, factor, divisor;
    int32_t visibleW, visibleH, drawnW, drawnH, left, top, originX, originY;
};
QvlLayoutResult QvlPicEditor_ComputeLayout(const QvlLayoutInput& in);

class cQvl_PicEditor {
public:
    c_QvlLayer* composite = nullptr; // the visible layers merged, as 8-bit RGBA words
    c_QvlLayer* outline = nullptr;   // one byte per pixel: the selection's outline codes
    KivHandle curveHandle = nullptr;
    int32_t curveCount = 0; // 0 and no data when the table could not be had
    float* curveData = nullptr;
    int32_t zoomerMagnification = 16;
    uint8_t rebuild = 1;
    uint8_t previewKind = 0; // 0 none, 1 box, 2 line
    uint8_t subPixelCoords = 0;
    cKiv_Window* hostWindow = nullptr;
    int32_t visibleW = 100, visibleH = 100;
    int32_t viewX = 100, viewY = 100, viewW = 600, viewH = 400;
    int32_t originX = 100, originY = 100;
    int32_t drawnW = 600, drawnH = 400;
    int32_t left = 0, top = 0;
    int32_t zoomMode = kQvlZoomActualSize;
    int32_t divisor = 1;
    int32_t factor = 1;
    int32_t lastMode = 0, lastPicW = 1, lastPicH = 1;
    int32_t layoutChanged = 0;
    KivTiledTexture picTexture = nullptr;
    KivTiledTexture outlineTexture = nullptr;
    QvlDirtyRect picDirty, outlineDirty;
    int32_t outlinePhase = 0;
    float outlineTime = 0, outlineFraction = 0;
    uint8_t useWholeDesktop = 0;
    uint8_t areaEmpty = 0; // the last layout found no area: the pointer is never over it

    // Defaults; becomes the global view; makes the display curve and the full-view button.
    cQvl_PicEditor();
    virtual ~cQvl_PicEditor();
    cQvl_PicEditor(const cQvl_PicEditor&) = delete;
    cQvl_PicEditor& operator=(const cQvl_PicEditor&) = delete;

    static cQvl_PicEditor* GetGlobal();

    // ---- Settings (QvlPicEditor.cpp) ----
    void SetHostWindow(cKiv_Window* window) { hostWindow = window; }
    void SetSubPixelCoords(int32_t flag) { subPixelCoords = flag ? 1 : 0; }
    int32_t GetSubPixelCoords() const { return subPixelCoords; }
    void SetUseWholeDesktop(int32_t flag) { useWholeDesktop = flag ? 1 : 0; }
    void SetRebuild() { rebuild = 1; }
    void SetPreviewKind(int32_t kind) { previewKind = uint8_t(kind); }
    // Deletes the composite, the outline and both textures; the next frame rebuilds all.
    void ReleaseTextures();

    // ---- Dirty rectangles (QvlPicEditor.cpp) ----
    // United on the wrapping canvas with what is pending; nothing without a current picture.
    void InvalidatePicRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void InvalidateOutlineRect(int32_t x, int32_t y, int32_t w, int32_t h);

    // ---- Display colours (QvlPicEditor.cpp) ----
    // Linear RGB to display bytes 0xRRGGBB through the display curve.
    uint32_t ColorToDisplayRgb(const float* rgb) const;

    // ---- Layout and mouse (QvlPicEditorLayout.cpp) ----
    // Lays the current picture out around (cx, cy); true when anything changed.
    bool UpdateLayout(int32_t cx, int32_t cy);
    void GetViewCenter(int32_t* x, int32_t* y) const;
    // The pointer in picture coordinates; 1 when it is over the picture (or the press on
    // the view is held), 0 otherwise and without a current picture.
    int32_t MouseToPic(int32_t* x, int32_t* y) const;
    int32_t MouseToPicF(float* x, float* y) const;

    // ---- The frame (QvlPicEditorDraw.cpp) ----
    void Draw(cKiv_Window* window);

    static void ResetForTests();

private:
    // The mapping before the result; fx, fy in floats when sub-pixel.
    int32_t MapPointer(bool fractional, double* x, double* y) const;
    // Draw's steps.
    void TakeViewRect(cKiv_Window* window);
    bool RefreshPicture(c_QvlPic* pic);
    bool RefreshOutline(c_QvlPic* pic);
    bool Recomposite(c_QvlPic* pic);
    bool RewriteOutline(c_QvlPic* pic);
    // Fit modes: the texture holds the visible area reduced (shrink) or is drawn stretched.
    void FitScaling(int32_t picW, int32_t picH, bool* shrink, bool* stretch) const;
    KivTiledTexture MakeTexture(c_QvlLayer* source, int32_t format) const;
    void DrawPicture(c_QvlPic* pic, double frameTime);
    void DrawAtEveryCopy(c_QvlPic* pic, KivTiledTexture texture, const float* corners) const;
    void DrawPreviews() const;
    void RegisterZone(cKiv_Window* window) const;
};

// A span taken onto the canvas: into it on a wrapping axis (at most one period long),
// clipped to it otherwise. False when nothing is left.
bool QvlPicEditor_NormaliseSpan(int32_t* start, int32_t* length, int32_t size, bool wrap);
// A one-pixel line in the pixel overlay as two quads meeting at its middle, coloured `ends`
// (0xRRGGBB) at both ends and `middle` where they meet.
void QvlPicEditor_DrawGradientLine(float x0, float y0, float x1, float y1, uint32_t ends,
                                   uint32_t middle);
// Registers the view in the picture model's service table and the tool box's hooks.
void QvlPicEditor_RegisterServices();
