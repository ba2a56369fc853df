// The tool box: the one object that holds what the painting tools share. The tool list and
// the tool of each mouse button, the per-button settings and four colour pairs with the
// two-button split mode (QvlToolBox.cpp); the input queue, the stroke points, the anchors
// and the dispatch of every mouse event on the picture to the current tool
// (QvlToolInput.cpp, QvlStrokePoints.cpp). Main thread only.
#pragma once

#include "foundation/KivHandle.h"
#include "paint/QvlTool.h"

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

// One per-button setting: the right button's value counts only in split mode with the
// split byte set.
struct QvlButtonSetting {
    int32_t primary, secondary;
    uint8_t split;
};

// A pair of linear RGB colours (values may exceed 1).
struct QvlColorPair {
    float primary[3], secondary[3];
    uint8_t split;
};

// The settings of the button that pressed, converted for the stroke context.
struct QvlResolvedSettings {
    cQvl_Tool* tool;
    float size, hardness, profile, strength, flow, tolerance;
    int32_t drawMode, selectionMode, blendMode;
    float* colors[kQvlColorSlots];
};

// What the tool box needs of the picture view, which registers it when it is made
// (QvlPicEditor_RegisterServices). Default: no view, so a mouse event cannot be mapped and no
// preview is drawn.
struct QvlToolBoxViewHooks {
    // The pointer's position in picture coordinates for an event on the view's window.
    bool (*MouseToPicF)(cKiv_Window* window, float* x, float* y) = nullptr;
    // What the view draws while anchors are collected (0 nothing, 1 box, 2 line).
    void (*SetPreviewKind)(int32_t kind) = nullptr;
};
void QvlToolBox_SetViewHooks(const QvlToolBoxViewHooks& hooks);

// Where the stroke finds its picture: the portfolio's current one unless a test sets another;
// null goes back to the portfolio's.
void QvlToolBox_SetCurrentPicSource(c_QvlPic* (*source)());

// Capacities of the three lists; each has one more slot for its end mark.
constexpr int32_t kQvlInputQueueStart = 10000;
constexpr int32_t kQvlInputQueueGrowth = 2000;
constexpr int32_t kQvlStrokePointsStart = 5000;
constexpr int32_t kQvlAnchorCapacity = 100;
// The right button's tool when split and complement are both off.
constexpr QvlToolId kQvlPanPicInViewerId = 53;

class cKiv_ToolBox : public cQvl_Tools_CommonBase {
public:
    // ---- Tools and button state ----
    cQvl_Tool* primaryTool = nullptr;
    cQvl_Tool* secondaryTool = nullptr;
    uint8_t secondaryToolSwitch = 1;
    uint8_t prevSecondaryToolSwitch = 255;
    float lastPress[3] = {0, 0, -1};   // x, y, w: of the last press (1.0) or anchor (strength)
    float markerPoint[3] = {0, 0, -1}; // w < 0: none
    float markerLine[5] = {0, 0, -1, 0, 0};
    int32_t splitMode = 0; // "2-Button Split"
    int32_t complementSplitOn = 1;
    int32_t complementSplitOff = 1;
    int32_t prevSplitMode = -1;
    int32_t prevAnySplit = -1;

    // ---- The input queue ----
    KivHandle inputQueue = nullptr; // capacity + 1 QvlInputEvent, the last kind -1
    int32_t queueCapacity = kQvlInputQueueStart;
    int32_t eventCount = 0;
    int32_t readIndex = 0;
    double prevTime = 0;
    int32_t queueResizes = 0; // how often the queue grew (the benchmark reports it)

    int32_t maxTipSize = 300;

    // ---- Colours and settings ----
    QvlColorPair highlight = {{2.0f, 1.5f, 0.25f}, {0.875f, 1.8f, 2.0f}, 0};
    QvlColorPair paint = {{0.0f, 0.39f, 0.15f}, {0.25f, 0.4f, 0.0f}, 1};
    QvlColorPair innerEdge = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, 0};
    QvlColorPair outerEdge = {{0.0f, 0.0f, 0.15f}, {0.0f, 0.1f, 0.0f}, 0};
    QvlButtonSetting size = {35, 50, 1};
    QvlButtonSetting softness = {40, 5, 1};
    QvlButtonSetting profile = {50, 50, 0};
    QvlButtonSetting strength = {100, 40, 0};
    QvlButtonSetting flow = {50, 10, 0};
    QvlButtonSetting tolerance = {20, 10, 0};
    QvlButtonSetting drawMode = {0, 0, 1}; // 0 Standard, 1 Line
    QvlButtonSetting selectionMode = {0, 0, 0};
    QvlButtonSetting blendMode = {0, 1, 0};
    uint8_t blendSwitch[2] = {0, 0}; // primary, secondary: the blend mode counts when set

    // ---- Stroke state between calls of the smoother ----
    int32_t pointCounter = 0;
    uint8_t strokeStarted = 0;
    int32_t storedReadIndex = -1;
    float prevSegX = 0, prevSegY = 0, prevSegLength = 1.0f;
    float prevStepX = 1.0f, prevStepY = 1.0f;
    int32_t prevMajorAxis = 0; // 0 none, 1 x, 2 y
    float prevTimePerPixel = 1.0f;
    KivHandle strokePoints = nullptr; // pointCapacity + 1 QvlStrokePoint
    int32_t pointCapacity = kQvlStrokePointsStart;
    int32_t pointResizes = 0;

    // ---- Tip tables and the pick-up buffer (the brush tip) ----
    KivHandle tipTableEven = nullptr, tipTableOdd = nullptr;
    int32_t tipTableEvenWidth = 0, tipTableOddWidth = 0;
    KivHandle pickUpBuffer = nullptr;
    int32_t pickUpWidth = 0, pickUpHeight = 0;

    int32_t buttonInUse = 1;        // 1 left, 2 right: of the current press
    KivHandle toolList = nullptr;   // cQvl_Tool* entries ended by null
    KivHandle anchorList = nullptr; // kQvlAnchorCapacity + 1 QvlAnchorPoint

    // Sets every default, becomes the global tool box and allocates the three lists.
    cKiv_ToolBox();
    virtual ~cKiv_ToolBox();
    cKiv_ToolBox(const cKiv_ToolBox&) = delete;
    cKiv_ToolBox& operator=(const cKiv_ToolBox&) = delete;
    // Fills the tool list once: the painting application's 54 tools with "Oil Paint" on the
    // left button and "2-Color Pen" as the secondary tool (QvlToolCatalog.cpp); the
    // top-level application's tool box overrides it. A list that already exists is kept.
    virtual void CreateTools();

    // ---- Settings, colours and tools (QvlToolBox.cpp) ----
    static cKiv_ToolBox* GetGlobal();
    // Builds the tip tables for the maximum tip size, then CreateTools.
    void Init();
    // The destructor's body: frees every list, buffer and tool.
    void Destroy();
    void FreeTipTables();
    // Appends a tool to the list (the list owns it); false when the list cannot grow.
    bool AddTool(cQvl_Tool* tool);
    int32_t CountTools() const;
    cQvl_Tool* ToolAt(int32_t index) const;
    // The first tool with the id, else the first tool, null only for an empty list.
    cQvl_Tool* FindTool(QvlToolId id) const;
    // The paint colour for the button that pressed in window (the left one without a window).
    float* GetPaintColor(cKiv_Window* window);
    float* GetPaintColorForButton(int32_t button);
    void SetPaintColor(const float* rgb, cKiv_Window* window);
    void SetPaintColorForButton(const float* rgb, int32_t button);
    static void OnColorButton(cKiv_Window* window, KivMouseZone* zone);
    static void OnToolButton(cKiv_Window* window, KivMouseZone* zone);
    void ChooseTool(QvlToolId id, int32_t button);
    void ClearSplitSettings();
    void SyncSplitState();
    // The tool and the settings for a press of that button.
    void ResolveSettings(int32_t button, QvlResolvedSettings* out);

    // ---- Input and dispatch (QvlToolInput.cpp) ----
    static void OnPictureMouse(cKiv_Window* window, KivMouseZone* zone);
    // Queues one event (happening 1 down, 2 up, anything else a drag) and dispatches it.
    void OnPictureInput(int32_t button, uint8_t mods, double time, int32_t happening, float x,
                        float y);
    void DispatchInput();
    QvlAnchorPoint* GetAnchorPoints(int32_t* count);
    int32_t IsInputPending() const;
    // Outside the tool box's own dispatch: commits a stroke in progress (with its undo step)
    // and resets the queue and the stroke state; the held press paints no more.
    void EndStroke();
    bool IsDispatching() const { return dispatching_ != 0; }

    // ---- Stroke points (QvlStrokePoints.cpp) ----
    // Turn the queued events after the read index into the stroke-point list, ended by a
    // point of time -1. SmoothStrokePoints sets the full flag when it stopped at the list's
    // capacity with events left over.
    QvlStrokePoint* SmoothStrokePoints(int32_t smooth, int32_t subPixel, int32_t pointPerEvent);
    QvlStrokePoint* CollectStrokePoints();
    bool SmootherStoppedFull() const { return smootherFull_ != 0; }
    void ResetStrokeState();

    void FreePickUpBuffer() { KivHandle_Free(&pickUpBuffer); }
    void ClearMarkers() { markerPoint[2] = -1, markerLine[2] = -1; }

    static void ResetForTests();

private:
    QvlInputEvent* Events() const { return KivHandle_Ptr<QvlInputEvent>(inputQueue); }
    QvlAnchorPoint* Anchors() const { return KivHandle_Ptr<QvlAnchorPoint>(anchorList); }
    bool FillContext(QvlStrokeContext* ctx, cQvl_Tool** tool);
    void RunAnchorRoad(cQvl_Tool* tool, QvlStrokeContext* ctx, int32_t needed);
    void ApplyAnchorsNow(cQvl_Tool* tool, QvlStrokeContext* ctx);
    void RunFreehandRoad(cQvl_Tool* tool, QvlStrokeContext* ctx, int32_t smooth);
    bool EnsurePointRoom(int32_t needed);
    void ResetQueue();

    uint8_t dispatching_ = 0;
    uint8_t inputClosed_ = 0; // after EndStroke: drags and releases wait for a new press
    uint8_t refusalTold_ = 0; // the press's layer was told as not drawable
    uint8_t smootherFull_ = 0;
};

// Straight-line stroke points from (x0, y0) to (x1, y1), ended by a point of time -1; a new
// handle the caller frees, null when memory is short.
KivHandle BuildLinePoints(float x0, float y0, float x1, float y1, int32_t subPixel);

// White (0xFFFFFF) or black (0) text on a colour swatch.
uint32_t GetContrastingTextColor(float r, float g, float b);

// Puts the tool box's entries into the picture model's service table.
void QvlToolBox_RegisterServices();
