// The tool record and its two bases: what a tool is (kind chain, id, name), which settings
// the panels offer for it, how the dispatcher drives it (anchors or stroke points), and the
// hooks the dispatcher and the brush-tip machinery call. Every tool of the system derives
// from cQvl_Tool; brushes from cQvl_ToolFreehandTip.
#pragma once

#include <cstdint>

class cKiv_ToolBox;
class c_QvlLayer;
class c_QvlPic;
struct QvlDabRecord;

// ---- What travels between the tool box and a tool ----------------------------------------

// Kinds of a queued input event; the slot after the last event holds kQvlInputEnd.
enum : int32_t { kQvlInputPress = 1, kQvlInputDrag = 2, kQvlInputRelease = 3, kQvlInputEnd = -1 };

// One queued mouse event, in picture pixels.
struct QvlInputEvent {
    float x, y;
    float dt; // seconds since the previous event; 0 for a press and a release
    int32_t kind;
    uint8_t mods; // option 1, command 2, shift 4, as at the press
};

// One point of a stroke; a negative time ends a list.
struct QvlStrokePoint {
    float x, y;
    float weight;   // always 1.0
    float time;     // seconds the pointer spent on this point
    int32_t number; // 1 for a stroke's first point, counting up through the stroke
    uint8_t mods;
    uint8_t last; // 1 on the point made from the release
};

// One anchor of a two-point tool; a negative w ends the list.
struct QvlAnchorPoint {
    float x, y;
    float w; // the stroke strength when it was placed
};

// The colour slots of a stroke; kQvlColorTool is left null for tools to use.
enum : int32_t {
    kQvlColorHighlight = 0,
    kQvlColorPaint = 1,
    kQvlColorTool = 2,
    kQvlColorInnerEdge = 3,
    kQvlColorOuterEdge = 4,
    kQvlColorSlots = 5
};

// Built for every input event from the settings of the button that pressed.
struct QvlStrokeContext {
    cKiv_ToolBox* toolBox = nullptr;
    c_QvlPic* pic = nullptr;
    c_QvlLayer* layer = nullptr; // the current layer
    float* backup = nullptr;     // the layer's pixels before the stroke
    float* pixels = nullptr;
    float* workMap = nullptr;    // the highest coverage the stroke put on each pixel
    const float* mask = nullptr; // 0 = fully selected; null = no mask
    int32_t width = 0, height = 0;
    uint8_t wrapX = 0, wrapY = 0;
    float size = 1, hardness = 0, profile = 0, strength = 0, flow = 0, tolerance = 0;
    float* colors[kQvlColorSlots] = {};
    int32_t drawMode = 0, blendMode = 0, selectionMode = 0;
    uint8_t subPixel = 1; // a tool's Prepare may clear it
    uint8_t stop = 0;     // set by a tool: no dab work, no anchor completion, no commit
};

struct QvlToolEvent {
    QvlStrokeContext* context;
    QvlStrokePoint point; // on the anchor road only x, y and the modifier bits
    c_QvlLayer* target;
    QvlAnchorPoint* anchors;
    int32_t anchorCount;
};

struct QvlAnchorRequest {
    QvlStrokeContext* context;
    QvlAnchorPoint* anchors;
    c_QvlLayer* target;
};

// ---- The kind chain ----------------------------------------------------------------------

enum QvlToolKindNumber : int32_t {
    kQvlKindTool = 1,
    kQvlKindFreehand = 2,
    kQvlKindFreehandTip = 3,
    kQvlKindBoxedShape = 5,
    kQvlKindSelectionBoxedShape = 6,
    kQvlKindFillBase = 7,
    kQvlKindFill = 8,
    kQvlKindSelectionFill = 9,
};

// One node per class, pointing at its base's node.
struct QvlToolKind {
    const QvlToolKind* next;
    int32_t kind;
};

extern const QvlToolKind kQvlToolKindTool, kQvlToolKindFreehand, kQvlToolKindFreehandTip,
    kQvlToolKindBoxedShape, kQvlToolKindSelectionBoxedShape, kQvlToolKindFillBase, kQvlToolKindFill,
    kQvlToolKindSelectionFill;

// Tool numbers, unique in a tool list.
using QvlToolId = int32_t;

// ---- The classes ---------------------------------------------------------------------------

// The empty base of the tool box and of every tool and mix-in.
class cQvl_Tools_CommonBase {};

// The record every tool shares. Never made by itself (its constructor is protected).
class cQvl_Tool : public cQvl_Tools_CommonBase {
public:
    const QvlToolKind* kindChain = &kQvlToolKindTool;
    QvlToolId id = 0;
    int32_t anchorsNeeded = 0; // above 0: the anchor road, ApplyAnchors with that many
    const char* name = "Nothing";
    int32_t blendMode = -1000; // below 0: the stroke's blend mode
    uint8_t usesHighlight = 0, usesPaint = 1, usesInnerEdge = 0, usesOuterEdge = 0;
    uint8_t usesFlow = 0, usesTolerance = 0, usesStrength = 1, usesSize = 1, usesSoftness = 1;
    uint8_t usesDrawMode = 1; // 0: the dispatcher forces Standard
    uint8_t usesSelectionMode = 0;
    uint8_t continuesFreehand = 1; // the freehand road runs after the anchor road
    uint8_t interpolated = 1;      // a plain freehand tool gets smoothed points
    uint8_t noSmoothing = 0;
    uint8_t releaseAddsAnchor = 1;
    uint8_t targetsSelection = 0;
    uint8_t previewKind = 2; // while anchors are collected: 0 nothing, 1 box, 2 line
    uint8_t halfPixelEdge = 1;
    uint8_t pointPerEvent = 0;
    QvlToolId complementId = 2;

    virtual ~cQvl_Tool() = default;
    virtual void Prepare(QvlStrokeContext* context);
    virtual void OnEvent(QvlToolEvent* event);
    virtual void ApplyAnchors(QvlAnchorRequest* request);

    QvlToolId GetId() const { return id; }
    const char* GetName() const { return name; }
    bool IsKind(int32_t kind) const;
    // The global tool box's tool with the complement id (its first tool when none has it).
    cQvl_Tool* FindComplementTool() const;

protected:
    cQvl_Tool() = default;
};

// Driven by stroke points.
class cQvl_ToolFreehand : public cQvl_Tool {
public:
    ~cQvl_ToolFreehand() override = default;
    // Empties the anchor list.
    void ApplyAnchors(QvlAnchorRequest* request) override;
    virtual void OnStrokePoint(QvlToolEvent* event);

protected:
    cQvl_ToolFreehand() { kindChain = &kQvlToolKindFreehand; }
};

// Soft round dabs spaced along the stroke; a brush gives only its tip and its kernel.
class cQvl_ToolFreehandTip : public cQvl_ToolFreehand {
public:
    uint32_t own[4] = {};     // for the subclasses
    int32_t pickUpNumber = 0; // stroke points where the last dab picks up and deposits
    int32_t depositNumber = 0;
    uint8_t usesShadeMap = 0;
    uint8_t carriesPaint = 0;

    cQvl_ToolFreehandTip();
    ~cQvl_ToolFreehandTip() override = default;
    // The Line draw mode: a straight line of dabs between the two anchors.
    void ApplyAnchors(QvlAnchorRequest* request) override;
    virtual void ConfigureTip(QvlDabRecord* dab);
    virtual void PickUp(QvlDabRecord* dab);
    virtual void OnPoint(QvlDabRecord* dab);
    virtual void DrawPoints(QvlStrokePoint* points, QvlStrokeContext* context);
    virtual void RenderDab(QvlToolEvent* event, QvlDabRecord* dab);
    virtual void PixelKernel(QvlDabRecord* dab);
};

// The end of a stroke on its release point: a kind-1 undo step while the backup still holds
// the pixels from before, then the commit that copies the changed rectangle into the backup
// and clears the work map there; the pick-up buffer and the published markers go.
void QvlTool_FinishStroke(QvlStrokeContext* context);
