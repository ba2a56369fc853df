// The tool box's record: its defaults, the tool list, the settings and colours of each mouse
// button and the switches of the two-button split mode.
#include "paint/QvlToolBox.h"

#include "paint/QvlTipGeometry.h"
#include "ui/KivMouseZone.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

namespace {
// The box constructed last; GetGlobal hands it out without passing ownership.
cKiv_ToolBox* gToolBox = nullptr;

// The tool list's room: a null-ended array of pointers, grown in steps.
constexpr int32_t kToolListStart = 1000 / int32_t(sizeof(cQvl_Tool*));

// Anything but a reported button 2 counts as button 1, including a missing window or mouse
// surface.
int32_t PressButton(cKiv_Window* window) {
    if (!window || !window->GetMouseSurface()) return 1;
    return window->GetMouseSurface()->GetPressReport().button == 2 ? 2 : 1;
}

void Copy3(float* dst, const float* src) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
}
} // namespace

cKiv_ToolBox::cKiv_ToolBox() {
    gToolBox = this;
    // Each list gets one slot beyond its capacity, for the end mark.
    inputQueue = KivHandle_AllocZeroed(uint32_t(queueCapacity + 1) * sizeof(QvlInputEvent));
    strokePoints = KivHandle_AllocZeroed(uint32_t(pointCapacity + 1) * sizeof(QvlStrokePoint));
    anchorList = KivHandle_AllocZeroed((kQvlAnchorCapacity + 1) * sizeof(QvlAnchorPoint));
    // Zeroed memory does not read as an empty list, because the end marks are negative, so each
    // first slot is marked here. A list whose allocation failed is skipped.
    if (QvlInputEvent* e = Events()) e[0].kind = kQvlInputEnd;
    if (QvlStrokePoint* p = KivHandle_Ptr<QvlStrokePoint>(strokePoints)) p[0].time = -1;
    if (QvlAnchorPoint* a = Anchors()) a[0].w = -1;
}

cKiv_ToolBox::~cKiv_ToolBox() {
    Destroy();
    // A box constructed later may have taken the global place, and that one must stay.
    if (gToolBox == this) gToolBox = nullptr;
}

cKiv_ToolBox* cKiv_ToolBox::GetGlobal() {
    return gToolBox;
}

void cKiv_ToolBox::ResetForTests() {
    delete gToolBox;
    gToolBox = nullptr;
}

// The tables are sized from maxTipSize, so it must be set before this call. The tools must exist
// before the defaults are looked up; a tool that was already chosen is kept.
void cKiv_ToolBox::Init() {
    QvlTip_BuildToolBoxTables(this);
    CreateTools();
    if (!primaryTool) primaryTool = FindTool(0);
    if (!secondaryTool) secondaryTool = primaryTool;
}

void cKiv_ToolBox::Destroy() {
    KivHandle_Free(&strokePoints);
    KivHandle_Free(&inputQueue);
    FreeTipTables();
    FreePickUpBuffer();
    KivHandle_Free(&anchorList);
    // The box owns the tools in its list, so a tool passed to AddTool must not be deleted
    // elsewhere.
    for (int32_t i = CountTools() - 1; i >= 0; --i) delete ToolAt(i);
    KivHandle_Free(&toolList);
    // Both pointed into the list just deleted.
    primaryTool = secondaryTool = nullptr;
}

void cKiv_ToolBox::FreeTipTables() {
    KivHandle_Free(&tipTableEven);
    KivHandle_Free(&tipTableOdd);
    // The widths describe the tables, so they are reset together.
    tipTableEvenWidth = tipTableOddWidth = 0;
}

// Stops at the first null or at the end of the room, whichever comes first. The count is not
// stored, so each ToolAt call walks the list again.
int32_t cKiv_ToolBox::CountTools() const {
    cQvl_Tool* const* list = KivHandle_Ptr<cQvl_Tool*>(toolList);
    if (!list) return 0;
    const int32_t room = int32_t(KivHandle_GetSize(toolList) / sizeof(cQvl_Tool*));
    int32_t n = 0;
    while (n < room && list[n]) ++n;
    return n;
}

cQvl_Tool* cKiv_ToolBox::ToolAt(int32_t index) const {
    return index >= 0 && index < CountTools() ? KivHandle_Ptr<cQvl_Tool*>(toolList)[index]
                                              : nullptr;
}

// On true the box owns the tool; on false it was not added and still belongs to the caller.
bool cKiv_ToolBox::AddTool(cQvl_Tool* tool) {
    if (!tool) return false;
    if (!toolList) toolList = KivHandle_AllocZeroed(kToolListStart * sizeof(cQvl_Tool*));
    if (!toolList) return false;
    // The room needed is n + 2: the new tool and the null. With 8-byte pointers the list starts
    // with 125 slots, so adding to 124 tools grows it to 249.
    const int32_t n = CountTools();
    // Keep a null after the last tool.
    if (uint64_t(n + 2) * sizeof(cQvl_Tool*) > KivHandle_GetSize(toolList) &&
        !KivHandle_GrowZeroed(toolList, uint32_t(n + kToolListStart) * sizeof(cQvl_Tool*)))
        return false;
    cQvl_Tool** list = KivHandle_Ptr<cQvl_Tool*>(toolList);
    list[n] = tool;
    list[n + 1] = nullptr;
    return true;
}

// An unknown id yields the first tool, not null, so a caller that must know whether the id exists
// has to compare the result's id. With duplicate ids the earlier tool wins.
cQvl_Tool* cKiv_ToolBox::FindTool(QvlToolId id) const {
    const int32_t n = CountTools();
    for (int32_t i = 0; i < n; ++i)
        if (ToolAt(i)->id == id) return ToolAt(i);
    return n ? ToolAt(0) : nullptr;
}

// ---- Colours ----

float* cKiv_ToolBox::GetPaintColor(cKiv_Window* window) {
    return GetPaintColorForButton(window ? PressButton(window) : 1);
}

float* cKiv_ToolBox::GetPaintColorForButton(int32_t button) {
    // The secondary colour needs both the pair's own split flag and split mode; otherwise both
    // buttons share the primary one.
    return button == 2 && paint.split && splitMode ? paint.secondary : paint.primary;
}

void cKiv_ToolBox::SetPaintColor(const float* rgb, cKiv_Window* window) {
    SetPaintColorForButton(rgb, window ? PressButton(window) : 1);
}

void cKiv_ToolBox::SetPaintColorForButton(const float* rgb, int32_t button) {
    if (!rgb) return;
    if (button != 2) return Copy3(paint.primary, rgb);
    if (!splitMode) {
        // Flags left from an earlier split would take effect again once the mode is on, so they
        // are cleared first. The paint flag is set after this, since the call would clear it too.
        ClearSplitSettings();
        splitMode = 1;
    }
    paint.split = 1;
    Copy3(paint.secondary, rgb);
}

// The zone's ptrArg must point at three floats; a null one changes no colour, yet the window still
// closes.
void cKiv_ToolBox::OnColorButton(cKiv_Window* window, KivMouseZone* zone) {
    if (cKiv_ToolBox* t = GetGlobal(); t && zone)
        t->SetPaintColor(static_cast<const float*>(zone->ptrArg), window);
    if (window) window->Close();
}

// ---- Tools per button ----

void cKiv_ToolBox::OnToolButton(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_ToolBox* t = GetGlobal();
    if (!t || !zone || !t->CountTools()) return; // nothing to choose: the window stays
    // The button is read from the window, so this comes before the window is closed.
    t->ChooseTool(QvlToolId(zone->intArg), PressButton(window));
    if (window) window->Close();
}

// With primary tool 3, a right-click on 5 turns on split mode and the secondary switch. A second
// right-click on 5 turns the switch off but keeps secondaryTool; split mode itself ends in
// SyncSplitState if nothing else is split.
void cKiv_ToolBox::ChooseTool(QvlToolId id, int32_t button) {
    cQvl_Tool* found = FindTool(id);
    if (!found) return;
    // Read before any assignment below, so the comparisons see the earlier choice.
    const QvlToolId primaryId = primaryTool ? primaryTool->id : found->id;
    const QvlToolId secondaryId = secondaryTool ? secondaryTool->id : found->id;
    if (button != 2) {
        primaryTool = found;
    } else if (id == secondaryId && secondaryToolSwitch) {
        secondaryToolSwitch = 0; // a second right-click on the same tool turns it off
    } else {
        secondaryTool = found;
        // Right-clicking the primary's own tool does not start split mode.
        if (!splitMode && id != primaryId) {
            splitMode = 1;
            ClearSplitSettings();
        }
        // Must follow ClearSplitSettings, which resets this switch.
        secondaryToolSwitch = 1;
    }
    if (primaryTool && secondaryTool && primaryTool->id == secondaryTool->id)
        secondaryToolSwitch = 0;
}

// ---- Split mode ----

void cKiv_ToolBox::ClearSplitSettings() {
    // Clears flags alone; the secondary values stay stored and return when a flag is set again.
    secondaryToolSwitch = 0;
    for (QvlButtonSetting* s : {&size, &softness, &profile, &strength, &flow, &tolerance, &drawMode,
                                &selectionMode, &blendMode})
        s->split = 0;
    for (QvlColorPair* c : {&highlight, &paint, &innerEdge, &outerEdge}) c->split = 0;
}

// Works by comparing the state with what the previous call recorded, so the order of the blocks
// matters: the first test needs prevSplitMode before it is updated.
void cKiv_ToolBox::SyncSplitState() {
    bool anySplitByte = false;
    for (const QvlButtonSetting* s : {&size, &softness, &profile, &strength, &flow, &tolerance,
                                      &drawMode, &selectionMode, &blendMode})
        anySplitByte = anySplitByte || s->split;
    for (const QvlColorPair* c : {&highlight, &paint, &innerEdge, &outerEdge})
        anySplitByte = anySplitByte || c->split;
    const int32_t anySplit = (secondaryToolSwitch || anySplitByte) ? 1 : 0;

    // -1 means nothing has been recorded yet, so the first call cannot count as a change.
    if (prevAnySplit == -1) {
        prevAnySplit = anySplit;
    } else if (anySplit != prevAnySplit) {
        // The last split setting has just gone while the mode stood still. Split mode ends below,
        // so its complement choice is carried over to the unsplit state.
        if (splitMode == prevSplitMode && prevAnySplit != 0) complementSplitOff = complementSplitOn;
        prevAnySplit = anySplit;
    }
    if (splitMode != prevSplitMode) {
        prevSplitMode = splitMode;
        // Without a split setting the next call would find nothing split and turn the mode off
        // again.
        if (splitMode && !anySplit) paint.split = 1; // switching split on splits the paint
    } else if (!anySplit) {
        splitMode = 0;
    }
    if (secondaryToolSwitch != prevSecondaryToolSwitch) {
        prevSecondaryToolSwitch = secondaryToolSwitch;
        // Choosing a secondary tool drops the complement, so the last line clears the switch in
        // split mode just when the complement is turned on later.
        if (secondaryToolSwitch && splitMode) complementSplitOn = 0;
    }
    if (secondaryToolSwitch && complementSplitOn) secondaryToolSwitch = 0; // the complement wins
}

// ---- The settings of a press ----

void cKiv_ToolBox::ResolveSettings(int32_t button, QvlResolvedSettings* out) {
    const bool right = button == 2;
    const bool split = right && splitMode;
    cQvl_Tool* tool = primaryTool ? primaryTool : FindTool(0);
    if (right) {
        // The complement has a separate switch for each mode.
        const int32_t complement = splitMode ? complementSplitOn : complementSplitOff;
        if (complement && tool) {
            tool = FindTool(tool->complementId);
        } else if (!splitMode) {
            // Outside split mode, a right press without the complement pans the picture instead of
            // painting.
            tool = FindTool(kQvlPanPicInViewerId);
        }
        // Tested last, so a secondary tool overrides the complement chosen above.
        if (splitMode && secondaryToolSwitch && secondaryTool) tool = secondaryTool;
    }
    auto pick = [split](const QvlButtonSetting& s) {
        return split && s.split ? s.secondary : s.primary;
    };
    // Hands out pointers into the box's own pairs, so the result must not outlive the box and sees
    // later colour changes.
    auto colour = [split](QvlColorPair& c) { return split && c.split ? c.secondary : c.primary; };
    out->tool = tool;
    // Clamped so that no dab ever has size 0 or outgrows the tip tables.
    const int32_t px = pick(size);
    // With a maximum of 300, 0 becomes 1 and 500 becomes 300; a maximum below 1 still gives 1.
    out->size = float(px < 1 ? 1 : px > maxTipSize ? (maxTipSize < 1 ? 1 : maxTipSize) : px);
    out->hardness = float(100 - pick(softness)) / 100.0f;
    // Inverted like the softness: a setting of 50 gives 0.5, the linear fall-off, and 100 gives 0.
    out->profile = 1.0f - float(pick(profile)) / 100.0f;
    out->strength = float(pick(strength)) / 100.0f;
    const float f = float(pick(flow)) / 100.0f;
    // Squaring gives finer steps at the low end: 50 percent becomes 0.25 and 10 percent 0.01.
    out->flow = f * f;
    out->tolerance = float(pick(tolerance)) / 100.0f;
    out->drawMode = tool && tool->usesDrawMode ? pick(drawMode) : 0;
    out->selectionMode = pick(selectionMode);
    // The secondary on/off switch counts only when the blend mode itself is split; otherwise the
    // right button follows the primary switch.
    const bool blendOn = blendSwitch[split && blendMode.split ? 1 : 0] != 0;
    out->blendMode = blendOn ? pick(blendMode) : 0;
    out->colors[kQvlColorHighlight] = colour(highlight);
    out->colors[kQvlColorPaint] = colour(paint);
    out->colors[kQvlColorTool] = nullptr;
    out->colors[kQvlColorInnerEdge] = colour(innerEdge);
    out->colors[kQvlColorOuterEdge] = colour(outerEdge);
}

// Returns white for a dark background and black for a light one. Pure red has a luma of 0.3 and
// gets white text, pure green has 0.59 and gets black.
uint32_t GetContrastingTextColor(float r, float g, float b) {
    // Summed in double, then rounded to float: mid grey 0.5 then counts as light.
    const float luma = float(0.3 * double(r) + 0.59 * double(g) + 0.11 * double(b));
    return luma < 0.5f ? 0xFFFFFFu : 0u;
}
