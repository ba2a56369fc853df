// The selection shapes' tool records and their merge of the box into the selection.
#include "paint/QvlToolSelectionShapes.h"

#include "picture/QvlLayer.h"
#include "picture/QvlServices.h"

// Merges a rectangle or ellipse, spanned by a press and a release, into the selection layer.
// ApplyAnchors turns the anchors into a box, writes the shape's coverage to the work map, marks
// what changes and then runs the merge kernel over the box. The derived constructors only pick the
// coverage function, the edge and the catalogue row; the hard ones also override Prepare, which
// the tool box calls before the anchors are applied.
cQvl_SelectionToolBoxedShape::cQvl_SelectionToolBoxedShape() {
    kindChain = &kQvlToolKindSelectionBoxedShape;
    anchorsNeeded = 2;
    usesPaint = 0, usesStrength = 0, usesSize = 0, usesDrawMode = 0;
    usesSoftness = 1, usesSelectionMode = 1;
    continuesFreehand = 0, interpolated = 0, releaseAddsAnchor = 1, targetsSelection = 1;
    previewKind = 1;
    halfPixelEdge = 1;
    complementId = 53;
}

void cQvl_SelectionToolBoxedShape::ApplyAnchors(QvlAnchorRequest* request) {
    QvlShapeBox box;
    if (!QvlShape_MakeBox(request, halfPixelEdge, &box)) return;
    QvlStrokeContext* ctx = request->context;
    c_QvlLayer* sel = request->target;
    QvlShape_WriteCoverage(ctx, box, coverageFunc);
    int32_t x, y, w, h;
    box.MarkedRect(&x, &y, &w, &h);
    const int32_t mode = ctx->selectionMode;
    if (mode == 0 || mode == 3) {
        if (mode == 3 && sel) {
            // Only the old selection inside the box survives an And. (Cleared before it is
            // marked: a clear flags the layer blank, the mark flags it not.)
            sel->Clear();
            // Brings the old selection back inside the box from the backup, which the tool box
            // took before this clear.
            sel->SyncBackupRect(x, y, w, h);
        }
        if (sel) sel->AddChangedRect(0, 0, ctx->width, ctx->height);
        QvlPicView_InvalidateOutlineRect(0, 0, ctx->width, ctx->height);
    } else {
        if (sel) sel->AddChangedRect(x, y, w, h);
        QvlPicView_InvalidateOutlineRect(x, y, w, h);
    }
    // The selection has one float per pixel and is merged in place, so there is no backup and no
    // mask.
    QvlShape_Apply(ctx, box, applyKernel, ctx->pixels, nullptr, 1, nullptr);
}

cQvl_SelectionTool_Rectangle::cQvl_SelectionTool_Rectangle() {
    id = 44;
    name = "Soft Rectangular Selection";
    coverageFunc = QvlShape_RectCoverage;
    halfPixelEdge = 0;
}

cQvl_SelectionTool_Ellipse::cQvl_SelectionTool_Ellipse() {
    id = 46;
    name = "Soft Elliptic Selection";
    coverageFunc = QvlShape_EllipseCoverage;
}

cQvl_SelectionTool_HardRectangle::cQvl_SelectionTool_HardRectangle() {
    id = 45;
    name = "Rectangular Selection";
    usesSoftness = 0;
}

void cQvl_SelectionTool_HardRectangle::Prepare(QvlStrokeContext* context) {
    // Must be set before the box is made, because the edge factor is computed from it.
    if (context) context->hardness = 1.0f;
}

cQvl_SelectionTool_HardEllipse::cQvl_SelectionTool_HardEllipse() {
    id = 47;
    name = "Elliptic Selection";
    usesSoftness = 0;
}

void cQvl_SelectionTool_HardEllipse::Prepare(QvlStrokeContext* context) {
    if (context) context->hardness = 1.0f;
}
