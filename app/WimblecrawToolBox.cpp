// The drawing application's tool box: its values in place of the base's defaults and its
// list of six tools.
#include "app/WimblecrawToolBox.h"

#include "app/WimblecrawTools.h"
#include "platform/KivGrund.h"

#include <algorithm>

namespace wimblecraw {

namespace {
ToolBox* gToolBox = nullptr;
constexpr uint32_t kToolListBytes = 1000;
} // namespace

int32_t MaxTipSizeForScreen(int32_t screenW, int32_t screenH) {
    // The product is taken in 64 bits so a large side cannot overflow. A 1920 x 1080 screen gives
    // 1080 * 76 / 1000 = 82; a side of 0 gives 3, and sides from 3303 up give 251.
    const int64_t side = std::min(screenW, screenH);
    return int32_t(std::clamp<int64_t>(side * 76 / 1000, 3, 251));
}

ToolBox::ToolBox() {
    gToolBox = this;
    int32_t w = 0, h = 0;
    KivGrund_GetScreenSize(&w, &h);
    maxTipSize = MaxTipSizeForScreen(w, h);
    softness.primary = 1;
    std::fill_n(innerEdge.primary, 3, 1.0f);
    std::fill_n(outerEdge.primary, 3, 0.0f);
}

ToolBox::~ToolBox() {
    // Cleared only by the box that is registered: if a later box has taken the pointer over,
    // destroying the earlier one leaves it in place.
    if (gToolBox == this) gToolBox = nullptr;
}

ToolBox* ToolBox::Get() {
    return gToolBox;
}

void ToolBox::CreateTools() {
    if (!toolList) toolList = KivHandle_AllocZeroed(kToolListBytes);
    AddTool(new PenTool);
    AddTool(new EraserTool);
    AddTool(new SmudgeTool);
    // Kept in a variable because primaryTool must point at the same object as the list.
    auto* worm = new HighlightWormPenTool;
    AddTool(worm);
    AddTool(new SpacedBioBubblePenTool);
    AddTool(new DragTool);
    primaryTool = worm;
}

} // namespace wimblecraw
