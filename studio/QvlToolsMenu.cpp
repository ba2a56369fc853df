// The Tools menu: every tool of the catalogue by family, each item giving its tool to the
// button that clicks it, with ticks and marks for the two buttons' tools, and the picture
// view's Sub-Pixel Coords switch. A tool the tool box lacks has no item.
#include "studio/QvlMenuLists.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlTool.h"
#include "paint/QvlToolBox.h"
#include "studio/QvlMenuSections.h"

#include <iterator>
#include <span>

namespace {

using kiv::ui::MenuList;

// Every tool item shares this tag, and the tool's id travels separately as the item's argument.
// Refresh walks the items by tag, so this must differ from kSubPixelTag, or its loops would treat
// the checkbox as a tool and the tools as checkboxes.
constexpr int32_t kToolTag = 42;
constexpr int32_t kSubPixelTag = 1;

// A row of a section: a tool with its help, or a separator (id 0) or a marker (id -1).
struct Entry {
    // For a real tool, this is the id looked up in the tool box and also the argument stored in
    // its menu item. Row order in the tables below is the order on the menu.
    QvlToolId id;
    const char* help;
};
// Both values must stay outside the range of real tool ids, because AddEntry tests for them before
// it treats the id as a tool.
constexpr QvlToolId kSep = 0, kMark = -1;

const Entry kDrawing[] = {
    {1, "An ordinary pen/brush, one of the most useful tools."},
    {9, "A single-pixel pen that's never anti-aliased.\rGood for precision work on sprites as well "
        "as photo details."},
    {3, "A pen with an extra color (outer edge color)."},
    {4, "A pen with two extra colors (outer edge color & inner edge color)."},
    {8, "A pen with a little extra something (highlight color) sprinkled on it."},
    {7, "A simple wax crayon."},
    {15, "A soft pastel crayon."},
    {6, "Chalk (often used on black-boards)."},
};
const Entry kPainting[] = {
    {14, "A type of paint often used in classic art."},
    {13, "Use this to apply a glob of paint and smear it."},
};
const Entry kAirbrush[] = {
    {16, "Gradually apply paint with this spray tool."},
};
const Entry kAdjustment[] = {
    {19, "Lighten up the area where you draw."},
    {20, "Darken the area where you draw."},
    {21, "Sharpen the area where you draw."},
};
const Entry kEraser[] = {
    {2, "Use this to remove things from the picture."},
    {10, "A single-pixel eraser that's never anti-aliased.\rGood for precision work on sprites."},
    {5, "Use this to remove things from the picture while adding some color."},
    {17, "A fine sandblaster."},
};
const Entry kDistortion[] = {
    {11, "Use this to mix and drag pixels far."},
    {12, "Use this to push pixels short distances."},
};
const Entry kShape[] = {
    {39, "An ordinary ellipse."},
    {41, "An ellipse with an extra color\r(outer edge color)."},
    {43, "An ellipse with two extra colors\r(outer edge color & inner edge color)."},
    {kMark, nullptr},
    {38, "A soft edge ellipse."},
    {40, "A soft edge ellipse with an extra color\r(outer edge color)."},
    {42, "A soft edge ellipse with two extra colors\r(outer edge color & inner edge color)."},
    {kSep, nullptr},
    {33, "An ordinary rectangle."},
    {35, "A rectangle with an extra color\r(outer edge color)."},
    {37, "A rectangle with two extra colors\r(outer edge color & inner edge color)."},
    {kMark, nullptr},
    {32, "A soft edge rectangle."},
    {34, "A soft edge rectangle with an extra color\r(outer edge color)."},
    {36, "A soft edge rectangle with two extra colors\r(outer edge color & inner edge color)."},
};
const Entry kFill[] = {
    {29, "Click to fill."},
    {30, "Fill a patch around a line."},
    {31, "Fill a patch around a line using start and end points\rto determine the direction of "
         "infinite tolerance for each RGB channel.\rIf a channel's delta is too small, infinite "
         "tolerance is not applied to it."},
};
const Entry kSelection[] = {
    {47, "For selecting an elliptic area."},
    {46, "For selecting a soft edge elliptic area."},
    {kSep, nullptr},
    {45, "For selecting a rectangular area."},
    {44, "For selecting a soft edge rectangular area."},
    {kSep, nullptr},
    {48, "For selecting a patch around a point."},
    {49, "For selecting a patch around a line."},
    {50, "For selecting a patch around a line using start and end points\rto determine the "
         "direction of infinite tolerance for each RGB channel.\rIf a channel's delta is too "
         "small, infinite tolerance is not applied to it."},
};
const Entry kPhoto[] = {
    {22, "Paint with pixels copied from a specified position.\rHold down the alt-key and click on "
         "the picture to define a new source point.\rEach picture has it's own source point."},
    {18, "Change the color of the area where you draw."},
    {kSep, nullptr},
    {24, "Lighten bright areas where you draw."},
    {23, "Lighten medium-bright pixels of the area where you draw."},
    {25, "Lighten dark areas where you draw."},
    {kSep, nullptr},
    {27, "Darken bright areas where you draw."},
    {26, "Darken medium-bright areas where you draw."},
    {28, "Darken dark areas where you draw."},
};
const Entry kMisc[] = {
    {51, "Fetch a color from the current layer."},
    {52, "Fetch a color from the picture\r(visible layers only)."},
    {54, "Layer-mover."},
    {53, "View/edit another part of the picture.\rPanning does not change the actual picture in "
         "anyway."},
};

// A section reaches the top menu through its All item, its favourites or both, so one with no
// favourites needs an allLabel. Adjustment and Shape Tools rely on this: their tools are reached
// only through the submenu.
struct Section {
    const char* title;
    const char* allLabel; // null: no All item, the tools show directly
    const char* allHelp;
    std::span<const Entry> entries;
    std::span<const QvlToolId> top; // the favourites on the top menu
};

// Each favourite must also be a row of its section's table, since its help text is looked up
// there. The sections without an All item (Painting, Airbrush, Distortion, Misc.) repeat all their
// tools here; a tool added only to such a section's table would not appear on the top menu.
constexpr QvlToolId kDrawingTop[] = {1, 3};
constexpr QvlToolId kPaintingTop[] = {14, 13};
constexpr QvlToolId kAirbrushTop[] = {16};
constexpr QvlToolId kEraserTop[] = {2};
constexpr QvlToolId kDistortionTop[] = {11, 12};
constexpr QvlToolId kFillTop[] = {29};
constexpr QvlToolId kSelectionTop[] = {45, 48};
constexpr QvlToolId kPhotoTop[] = {22};
constexpr QvlToolId kMiscTop[] = {51, 52, 54, 53};

// By level: section N is kSections[N - 1].
const Section kSections[] = {
    {"Drawing Tools", "All Drawing Tools", "A list of drawing tools like Pen, Crayon and more.",
     kDrawing, kDrawingTop},
    {"Painting Tools", nullptr, nullptr, kPainting, kPaintingTop},
    {"Airbrush Tools", nullptr, nullptr, kAirbrush, kAirbrushTop},
    {"Adjustment Tools",
     "All Adjustment Tools",
     "A list of adjustment tools like Lighten, Darken and more.",
     kAdjustment,
     {}},
    {"Eraser Tools", "All Eraser Tools", "A list of pixel removing tools like Eraser and more.",
     kEraser, kEraserTop},
    {"Distortion Tools", nullptr, nullptr, kDistortion, kDistortionTop},
    {"Shape Tools",
     "All Shape Tools",
     "A list of shape tools like Ellipse, Rectangle and more.",
     kShape,
     {}},
    {"Fill Tools", "All Fill Tools", "A list of fill tools.", kFill, kFillTop},
    {"Selection Tools", "All Selection Tools", "A list of tools that let you create selections.",
     kSelection, kSelectionTop},
    {"Photo Tools", "All Photo Tools", "A list of photo tools like Dodge, Burn and more.", kPhoto,
     kPhotoTop},
    {"Misc. Tools", nullptr, nullptr, kMisc, kMiscTop},
};
// Upper limit of the levels the constructor accepts. The numbers in kTopOrder must stay within 1
// to this count, because AddTopPart indexes the table without checking them.
constexpr int32_t kSectionCount = int32_t(std::size(kSections));

// The top menu's order of the sections, by level.
constexpr int32_t kTopOrder[] = {4, 1, 2, 3, 8, 6, 5, 7, 10, 9, 11};

// Looks the help up in the section's full table, so a favourite shows the same text on the top
// menu as in its submenu. The result is null for a tool the section does not list.
const char* HelpOf(const Section& s, QvlToolId id) {
    for (const Entry& e : s.entries)
        if (e.id == id) return e.help;
    return nullptr;
}

// The item of a tool, named by the tool box's tool; none when the box lacks that tool.
void AddTool(MenuList* list, QvlToolId id, const char* help) {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    const cQvl_Tool* tool = box ? box->FindTool(id) : nullptr;
    // A tool that reports another id counts as missing, so an item can't show one tool's name
    // while its argument selects a different one.
    if (!tool || tool->GetId() != id) return;
    // The id passed here is what Refresh reads back with GetArg to decide on the tick and the
    // mark.
    list->AddAction(tool->GetName(), help, kToolTag, cKiv_ToolBox::OnToolButton, id, 0);
}

void AddEntry(MenuList* list, const Entry& e) {
    if (e.id == kSep)
        list->AddSeparator(0);
    else if (e.id == kMark)
        list->AddMarker(0);
    else
        AddTool(list, e.id, e.help);
}

// Adds one section's share of the top menu. The level must be valid: level 4, for example, reads
// kSections[3], Adjustment Tools, which gives one submenu item and no favourites.
void AddTopPart(MenuList* list, int32_t level) {
    const Section& s = kSections[level - 1];
    // The submenu is another ToolsMenuList: Create gets this level and so reaches the
    // constructor's section branch, which lists the whole table.
    if (s.allLabel)
        list->AddSubmenu(s.allLabel, s.allHelp, kiv::tool::qvl::ToolsMenuList::Create, level, 0);
    for (QvlToolId id : s.top) AddTool(list, id, HelpOf(s, id));
}

constexpr const char kSubPixelHelp[] =
    "Sub-pixel precision coordinates.\r\rCheck this box to get extra precision,\rwhich is good for "
    "detail retouching.\r\rDo not use this feature if you want\rthings to be aligned to whole "
    "pixels,\rwhich is often the case with shapes\rfor example.";

} // namespace

namespace kiv::tool::qvl {

// Level 0 builds the top menu and levels 1 to 11 build one section each. Any other level leaves
// the menu without title or items.
ToolsMenuList::ToolsMenuList(intptr_t level) : MenuList(level) {
    if (level == 0) {
        SetTitle("Tools");
        // Each section's part ends with a separator, including the last, so the marker that
        // follows is already set apart from the tools.
        for (int32_t section : kTopOrder) {
            AddTopPart(this, section);
            AddSeparator(0);
        }
        AddMarker(0);
        AddSeparator(0);
        // Bound to the picture view's flag by the refresh.
        AddCheckbox("Sub-Pixel Coords", kSubPixelHelp, nullptr, kSubPixelTag, kKivCheckByte,
                    nullptr);
        return;
    }
    // Must come before the table is indexed: level 12 would read past its end.
    if (level < 1 || level > kSectionCount) return;
    const Section& s = kSections[level - 1];
    SetTitle(s.title);
    for (const Entry& e : s.entries) AddEntry(this, e);
}

MenuList* ToolsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<ToolsMenuList>(level);
}

// Brings the items in line with the tool box and the picture view. FindFirst and FindNext select
// an item, and the Get and Set calls then act on that one; a tag of 0 ends each loop. The same
// code serves the top menu and the submenus, as it touches only items found by tag.
void ToolsMenuList::Refresh(intptr_t) {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    if (!box || !box->primaryTool || !box->secondaryTool) return;
    // Tools are compared by id, not by pointer, because an item holds only the id.
    const QvlToolId primary = box->primaryTool->GetId(), secondary = box->secondaryTool->GetId();
    // The second button's tool is marked only while both flags are set. With primary 1 and
    // secondary 3, item 1 gets the tick and item 3 the mark; if splitMode is off, only the tick
    // remains.
    const bool marked = box->secondaryToolSwitch && box->splitMode;
    for (int32_t t = FindFirst(kToolTag); t; t = FindNext(kToolTag)) {
        // Writing 0 matters as much as writing 1, since it clears the tick left on the previously
        // chosen tool. When both buttons hold the same tool, its item can carry tick and mark
        // together.
        SetChecked(GetArg() == primary ? 1 : 0);
        SetExtra(marked && GetArg() == secondary ? 1 : 0);
    }
    cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    for (int32_t t = FindFirst(kSubPixelTag); t; t = FindNext(kSubPixelTag)) {
        // The checkbox is tied to the flag inside the current view, so the pointer is set anew on
        // each refresh to follow a change of view, and is dropped when there is none.
        SetArgPtr(view ? &view->subPixelCoords : nullptr);
        // Without a view there is no flag to take the state from, so the box is cleared
        // explicitly.
        if (!view) SetChecked(0);
    }
}

} // namespace kiv::tool::qvl
