// The catalogue's rows in list order, and the tool box's CreateTools that makes them.
#include "paint/QvlToolCatalog.h"

#include "paint/QvlColorFetch.h"
#include "paint/QvlPen.h"
#include "paint/QvlToolAirbrush.h"
#include "paint/QvlToolBox.h"
#include "paint/QvlToolClone.h"
#include "paint/QvlToolFill.h"
#include "paint/QvlToolGrain.h"
#include "paint/QvlToolPanScroll.h"
#include "paint/QvlToolSelectionShapes.h"
#include "paint/QvlToolShapes.h"
#include "paint/QvlToolSharpen.h"
#include "paint/QvlToolSmear.h"
#include "paint/QvlToolTonal.h"

namespace {
using Maker = cQvl_Tool* (*)();

// Each instantiation is a plain function that fits Maker, so the table below needs no data beside
// the class. The tool's default constructor fills in its id and name, and the caller owns the new
// object.
template <class T> cQvl_Tool* Make() {
    return new T;
}
// The soft and hard twin of a shape share one class.
template <class T, bool kSoft> cQvl_Tool* MakeShape() {
    // The flag is a template argument, not a parameter, because a Maker takes none. The soft and
    // the hard row thus get a function each.
    return new T(kSoft);
}

// The position here is the list order, not the tool id: the clone tool sits in row 17 but carries
// id 22. The pen must stay first if it is to remain what FindTool falls back to for an unknown id.
// A missing row would leave a null pointer at the end, which QvlToolCatalog_Make would then call.
constexpr Maker kRows[kQvlCatalogToolCount] = {
    Make<cQvl_Tool_Pen>,
    Make<cQvl_Tool_PixelPen>,
    Make<cQvl_Tool_DuoColorPen>,
    Make<cQvl_Tool_TriColorPen>,
    Make<cQvl_Tool_ColorizerPen>,
    Make<cQvl_Tool_DodgeMidtones>,
    Make<cQvl_Tool_DodgeHighlights>,
    Make<cQvl_Tool_DodgeShadows>,
    Make<cQvl_Tool_BurnMidtones>,
    Make<cQvl_Tool_BurnHighlights>,
    Make<cQvl_Tool_BurnShadows>,
    Make<cQvl_Tool_LightenPen>,
    Make<cQvl_Tool_DarkenPen>,
    Make<cQvl_Tool_Sharpen>,
    Make<cQvl_Tool_Eraser>,
    Make<cQvl_Tool_PixelEraser>,
    Make<cQvl_Tool_EraserWithColor>,
    Make<cQvl_Tool_Clone>,
    Make<cQvl_Tool_Chalk>,
    Make<cQvl_Tool_Crayon>,
    Make<cQvl_Tool_SprinkledPen>,
    Make<cQvl_Tool_Smear>,
    Make<cQvl_Tool_Smudge>,
    Make<cQvl_Tool_FingerPaint>,
    Make<cQvl_Tool_OilPaint>,
    Make<cQvl_Tool_Pastel>,
    Make<cQvl_Tool_Airbrush>,
    Make<cQvl_Tool_EraserAirbrush>,
    MakeShape<cQvl_Tool_Rectangle, true>,
    MakeShape<cQvl_Tool_Rectangle, false>,
    MakeShape<cQvl_Tool_DuoColorRectangle, true>,
    MakeShape<cQvl_Tool_DuoColorRectangle, false>,
    MakeShape<cQvl_Tool_TriColorRectangle, true>,
    MakeShape<cQvl_Tool_TriColorRectangle, false>,
    MakeShape<cQvl_Tool_Ellipse, true>,
    MakeShape<cQvl_Tool_Ellipse, false>,
    MakeShape<cQvl_Tool_DuoColorEllipse, true>,
    MakeShape<cQvl_Tool_DuoColorEllipse, false>,
    MakeShape<cQvl_Tool_TriColorEllipse, true>,
    MakeShape<cQvl_Tool_TriColorEllipse, false>,
    Make<cQvl_Tool_FillFromPoint>,
    Make<cQvl_Tool_FillFromLine>,
    Make<cQvl_Tool_FillFromLine_OpenTolerance>,
    Make<cQvl_SelectionTool_Rectangle>,
    Make<cQvl_SelectionTool_HardRectangle>,
    Make<cQvl_SelectionTool_Ellipse>,
    Make<cQvl_SelectionTool_HardEllipse>,
    Make<cQvl_SelectionTool_FillFromPoint>,
    Make<cQvl_SelectionTool_FillFromLine>,
    Make<cQvl_SelectionTool_FillFromLine_OpenTolerance>,
    Make<cQvl_Tool_ColorFetcher>,
    Make<cQvl_Tool_PicColorFetcher>,
    Make<cQvl_Tool_Pan>,
    Make<cQvl_Tool_Scroll>,
};
} // namespace

cQvl_Tool* QvlToolCatalog_Make(int32_t row) {
    return row >= 0 && row < kQvlCatalogToolCount ? kRows[row]() : nullptr;
}

void cKiv_ToolBox::CreateTools() {
    if (toolList) return; // made once per tool box
    // Room for exactly the catalogue and its end mark.
    toolList = KivHandle_AllocZeroed(uint32_t(kQvlCatalogToolCount + 1) * sizeof(cQvl_Tool*));
    for (int32_t row = 0; row < kQvlCatalogToolCount; ++row) {
        cQvl_Tool* tool = QvlToolCatalog_Make(row);
        // The list owns a tool only once AddTool has succeeded. On failure the tool still belongs
        // to this loop, so it is deleted here, and the rows added before it stay in the list.
        if (!AddTool(tool)) {
            delete tool;
            return;
        }
        // Both starting tools are found by id, so reordering the rows does not change them. They
        // are borrowed pointers into the list, set only after AddTool succeeded, so neither can
        // point to the tool deleted above.
        if (tool->id == kQvlCatalogSecondaryId) secondaryTool = tool;
        if (tool->id == kQvlCatalogPrimaryId) primaryTool = tool;
    }
}
