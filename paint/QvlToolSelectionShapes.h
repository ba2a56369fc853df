// The selection shapes: a rectangle or an ellipse spanned by two anchors merged into the
// picture's selection by the selection mode (0 Replace, 1 Add, 2 Subtract, 3 And) with the
// geometry, coverage and edge factor of the boxed shapes (QvlToolSelectionShapes.cpp).
//
// The tool box's anchor road prepares the selection for them: it targets the selection
// layer, clears a hidden one (and, in Replace mode, any one) and marks a clear whole.
// Strength and the mask do not apply.
#pragma once

#include "paint/QvlToolShapes.h"

// The selection value 0 is fully selected. With g = min(1, k c) (0 where c is not above 0):
// Replace and Add keep min(sel, 1 - g), Subtract max(sel, g), And max(sel, 1 - g); any other
// mode changes nothing. Uses the record's context, edge factor, pixels and coverage only.
void QvlShape_MergeIntoSelection(const QvlCoverageKernelRecord* record);

// Marks the tools that change the selection.
class cQvl_SelectionToolCommon : public cQvl_Tools_CommonBase {};

class cQvl_SelectionToolBoxedShape : public cQvl_Tool, public cQvl_SelectionToolCommon {
public:
    QvlShapeCoverageFn coverageFunc = QvlShape_NoCoverage;
    QvlCoverageKernelFn applyKernel = QvlShape_MergeIntoSelection;

    cQvl_SelectionToolBoxedShape();
    // Replace and And mark the whole selection (And keeps the old selection only inside the
    // box), Add and Subtract the box; then the shape is merged in.
    void ApplyAnchors(QvlAnchorRequest* request) override;
};

// Each constructor leaves its catalogue row.
class cQvl_SelectionTool_Rectangle : public cQvl_SelectionToolBoxedShape {
public:
    cQvl_SelectionTool_Rectangle();
};
class cQvl_SelectionTool_Ellipse : public cQvl_SelectionToolBoxedShape {
public:
    cQvl_SelectionTool_Ellipse();
};
// The hard twins draw at hardness 1.
class cQvl_SelectionTool_HardRectangle : public cQvl_SelectionTool_Rectangle {
public:
    cQvl_SelectionTool_HardRectangle();
    void Prepare(QvlStrokeContext* context) override;
};
class cQvl_SelectionTool_HardEllipse : public cQvl_SelectionTool_Ellipse {
public:
    cQvl_SelectionTool_HardEllipse();
    void Prepare(QvlStrokeContext* context) override;
};
