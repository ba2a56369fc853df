/*
 * Builds the blend mode menu and applies the chosen mode to the current layer. Names and tips come
 * from a shared table through a lookup that remembers its last hit. The menu has a top level with
 * a few favourites per section and one submenu for each full section, both made by the same adder
 * functions. An item carries its mode as an argument, which the action reads when it is clicked
 * and Refresh compares with the layer to place the check mark.
 */
#include "studio/QvlBlendModes.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlViewRebuild.h"
#include "ui/KivMouseZone.h"

namespace {

// The last lookup; main thread only, as every caller.
int32_t gCachedMode = 0;
const QvlBlendModeRow* gCachedRow = nullptr;
int32_t gScans = 0;

// Only hits are served from the cache. An unknown mode is scanned for each time and also drops the
// remembered row, so looking up 5, then an unknown mode, then 5 again costs three scans.
const QvlBlendModeRow* FindRow(int32_t mode) {
    if (gCachedRow && mode == gCachedMode) return gCachedRow;
    ++gScans;
    gCachedRow = nullptr;
    for (const QvlBlendModeRow& row : QvlBlendModeTable) {
        if (row.mode == mode) {
            gCachedRow = &row;
            break;
        }
    }
    gCachedMode = mode;
    return gCachedRow;
}

// Marks the rows that stand for a mode, so that Refresh passes over the submenu links, whose
// argument is a level.
constexpr int32_t kModeTag = 1;

void AddModeItem(kiv::ui::MenuList* list, int32_t mode) {
    const QvlBlendModeRow* row = FindRow(mode);
    // A mode listed below but absent from the table is left out of the menu without any message.
    if (!row) return;
    list->AddAction(row->name, row->tip ? row->tip : "Click to select this blend mode.", kModeTag,
                    QvlSetBlendModeAction, mode, 0);
}

struct Section {
    const char* title;
    const char* allLabel;
    const char* allHelp;
    std::span<const int32_t> modes;
    std::span<const int32_t> favourites;
};

// The order here is the order in the menu, not a numeric one, so 58 appears between 2 and 3. Each
// favourites list repeats modes from its full list.
constexpr int32_t kBasic[] = {0, 1, 2, 58, 3, 4, 5, 6, 7};
constexpr int32_t kBasicFav[] = {0, 1, 3};
constexpr int32_t kComponent[] = {39, 40, 43, 44, 41, 42, 56, 57, 49, 50, 51, 52, 53, 54};
constexpr int32_t kComponentFav[] = {41, 42};
constexpr int32_t kSelective[] = {8, 9, 10, 11, 12, 13};
constexpr int32_t kSelectiveFav[] = {8, 9};
constexpr int32_t kBrightness[] = {14, 17, 15, 18, 16, 19};
constexpr int32_t kBrightnessFav[] = {14, 15};
constexpr int32_t kDarkroom[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
constexpr int32_t kDarkroomFav[] = {21, 28, 30};
constexpr int32_t kSpecial[] = {34, 35, 36, 37, 38, 55};
constexpr int32_t kSpecialFav[] = {35, 36};

const Section kSections[] = {
    {"Basic Blend Modes", "All Basic Blend Modes", "Simple arithmetic blend modes.", kBasic,
     kBasicFav},
    {"Component Blend Modes", "All Component Blend Modes",
     "These modes only use specific HSV or RGB components/channels from blend pixels.", kComponent,
     kComponentFav},
    {"Selective Blend Modes", "All Selective Blend Modes",
     "These modes choose RGB levels from the background and blend pixels using certain rules.",
     kSelective, kSelectiveFav},
    {"Brightness Difference Blend Modes", "All Brightness Difference Blend Modes",
     "These modes compute the difference between each RGB level and the pixel mean level.\r"
     "Every mode makes use of the brightness differences in its own way.",
     kBrightness, kBrightnessFav},
    {"Darkroom Blend Modes", "All Darkroom Blend Modes",
     "A set of modes that resemble techniques used in old-fashioned photo development.", kDarkroom,
     kDarkroomFav},
    {"Special Blend Modes", "All Special Blend Modes", "Misc. other blend modes.", kSpecial,
     kSpecialFav},
};

// At level 0 the section adds a link to its full list and then its favourites; at other levels it
// fills the list with all its modes. The link passes N + 1, as 0 already means the top level:
// section 2 opens with level 3.
template <size_t N> void AddSection(kiv::ui::MenuList* list, intptr_t level) {
    const Section& s = kSections[N];
    if (level == 0) {
        list->AddSubmenu(s.allLabel, s.allHelp, kiv::tool::qvl::BlendModesMenuList::Create,
                         intptr_t(N + 1), 0);
        for (int32_t mode : s.favourites) AddModeItem(list, mode);
        return;
    }
    list->SetTitle(s.title);
    for (int32_t mode : s.modes) AddModeItem(list, mode);
}

// Must have one entry per row of kSections, in the same order, since the index picks the section.
constexpr QvlMenuSection kSectionAdders[] = {AddSection<0>, AddSection<1>, AddSection<2>,
                                             AddSection<3>, AddSection<4>, AddSection<5>};

} // namespace

// Null has two meanings when the tip is wanted: the mode is unknown, or its row has no tip.
const char* QvlBlendModeText(int32_t mode, int32_t wantTip) {
    const QvlBlendModeRow* row = FindRow(mode);
    if (!row) return nullptr;
    return wantTip ? row->tip : row->name;
}

int32_t QvlBlendModeScanCount() {
    return gScans;
}

void QvlSetBlendModeAction(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !zone) return;
    // Without a layer there is nothing to undo; a step would only drop the redo steps.
    c_QvlLayer* layer = pic->GetCurrentLayer();
    if (!layer) return;
    // The step is taken before the layer changes, so that undo has the old mode to return to. A
    // picture without an undo object still gets the new mode.
    if (pic->undo) pic->undo->AddStep(3, 0);
    layer->SetBlendMode(int32_t(zone->intArg));
    layer->SetHeaderChanged(true);
    // A hidden layer does not show in the view, so changing its mode needs no rebuild.
    if (!layer->IsHidden()) QvlRequestViewRebuild();
}

namespace kiv::tool::qvl {

BlendModesMenuList::BlendModesMenuList(intptr_t level) : MenuList(level) {
    QvlBuildSectionedMenu(this, level, "Blend Modes", kSectionAdders, true);
}

kiv::ui::MenuList* BlendModesMenuList::Create(intptr_t level) {
    return QvlMakeMenu<BlendModesMenuList>(level);
}

// Without a picture or layer it returns early and leaves the check marks as they were.
void BlendModesMenuList::Refresh(intptr_t) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    const c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer) return;
    // FindFirst and FindNext move the list's current item, which GetArg and SetChecked then act
    // on; 0 ends the walk. Every mode row is set to 1 or 0, so the previous mark is cleared in the
    // same pass.
    for (int32_t t = FindFirst(kModeTag); t; t = FindNext(kModeTag)) {
        SetChecked(GetArg() == layer->blendMode ? 1 : 0);
    }
}

} // namespace kiv::tool::qvl
