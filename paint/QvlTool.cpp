// The tool record's defaults, the kind chain and the Line draw mode; the brush tip's
// DrawPoints and RenderDab are QvlDab.cpp.
#include "paint/QvlTool.h"

#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlUndo.h"

// Each node links to its base's node, so a class is matched by its own number and by those of its
// ancestors: the selection fill walks 9, 7, 1.
const QvlToolKind kQvlToolKindTool = {nullptr, kQvlKindTool};
const QvlToolKind kQvlToolKindFreehand = {&kQvlToolKindTool, kQvlKindFreehand};
const QvlToolKind kQvlToolKindFreehandTip = {&kQvlToolKindFreehand, kQvlKindFreehandTip};
const QvlToolKind kQvlToolKindBoxedShape = {&kQvlToolKindTool, kQvlKindBoxedShape};
// Linked straight to the tool node, so IsKind(kQvlKindBoxedShape) is false for a selection shape.
const QvlToolKind kQvlToolKindSelectionBoxedShape = {&kQvlToolKindTool,
                                                     kQvlKindSelectionBoxedShape};
const QvlToolKind kQvlToolKindFillBase = {&kQvlToolKindTool, kQvlKindFillBase};
const QvlToolKind kQvlToolKindFill = {&kQvlToolKindFillBase, kQvlKindFill};
const QvlToolKind kQvlToolKindSelectionFill = {&kQvlToolKindFillBase, kQvlKindSelectionFill};

bool cQvl_Tool::IsKind(int32_t kind) const {
    for (const QvlToolKind* k = kindChain; k; k = k->next)
        if (k->kind == kind) return true;
    return false;
}

void cQvl_Tool::Prepare(QvlStrokeContext*) {}
void cQvl_Tool::OnEvent(QvlToolEvent*) {}
void cQvl_Tool::ApplyAnchors(QvlAnchorRequest*) {}

// FindTool falls back to the first tool, so null here means that there is no global tool box or
// that its list is empty.
cQvl_Tool* cQvl_Tool::FindComplementTool() const {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    return box ? box->FindTool(complementId) : nullptr;
}

void cQvl_ToolFreehand::ApplyAnchors(QvlAnchorRequest* request) {
    if (request && request->anchors) request->anchors[0].w = -1;
}

void cQvl_ToolFreehand::OnStrokePoint(QvlToolEvent*) {}

cQvl_ToolFreehandTip::cQvl_ToolFreehandTip() {
    // Runs after the base constructors have set their own nodes, so the most derived assignment
    // stays.
    kindChain = &kQvlToolKindFreehandTip;
}

// Reads two anchors without checking the end mark, so the caller must have collected both.
void cQvl_ToolFreehandTip::ApplyAnchors(QvlAnchorRequest* request) {
    if (!request || !request->anchors || !request->context) return;
    const QvlAnchorPoint* a = request->anchors;
    KivHandle line = BuildLinePoints(a[0].x, a[0].y, a[1].x, a[1].y, request->context->subPixel);
    // No point of the line is a release, so no undo step here: the dispatcher records it.
    if (QvlStrokePoint* points = KivHandle_Ptr<QvlStrokePoint>(line))
        DrawPoints(points, request->context);
    // The points are ours and last just for the DrawPoints call.
    KivHandle_Free(&line);
    // Emptied even when no line could be allocated, so the same two anchors are not left waiting.
    request->anchors[0].w = -1;
}

void cQvl_ToolFreehandTip::ConfigureTip(QvlDabRecord*) {}
void cQvl_ToolFreehandTip::PickUp(QvlDabRecord*) {}
void cQvl_ToolFreehandTip::OnPoint(QvlDabRecord*) {}
void cQvl_ToolFreehandTip::PixelKernel(QvlDabRecord*) {}

void QvlTool_FinishStroke(QvlStrokeContext* context) {
    // Without a layer nothing is released either; a missing picture or undo list skips the undo
    // step alone.
    if (!context || !context->layer) return;
    if (context->pic && context->pic->undo) context->pic->undo->AddStep(1, 0);
    context->layer->CommitChanges();
    if (cKiv_ToolBox* box = context->toolBox) {
        box->FreePickUpBuffer();
        box->ClearMarkers();
    }
}
