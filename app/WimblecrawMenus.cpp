/*
 * Builds the options, clear, export, leave, layers, manual and paper colour menus together with
 * the help texts they show. A parent menu names a Create function and a level; the level reaches
 * the constructor, which uses it to choose the items. Choosing an item calls an action with the
 * item's argument, such as a text pointer, a layer position or a palette number. Refresh finds
 * items by tag and brings check marks and coloured labels in line with the current picture and
 * settings, so state shown in a menu belongs there rather than in the constructor.
 */
#include "app/WimblecrawMenus.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawColorsMenu.h"
#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawNamedPalette.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawPortfolio.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGrund.h"
#include "studio/QvlColorsMenu.h"
#include "studio/QvlLayerControls.h"
#include "ui/KivDialog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wimblecraw {

namespace {

// The mark-up of every help text: a blue, larger heading, then the body.
#define WIMBLECRAW_HELP(heading, body)                                                             \
    "\xA4\xA4"                                                                                     \
    "C\x00\x00\xFF\xA4\xA4WS\xA4\xA4HS" heading "\xA4\xA4h\xA4\xA4w\xA4\xA4"                       \
    "c" body

// The mark-up holds two zero bytes in its colour, so strlen on any of these texts gives 3; pass
// the array itself and never measure or copy it as an ordinary C string. The macro ends a literal
// before \"C\" and \"c\" because a hex escape swallows each hex digit that follows it. In the
// bodies, \\r breaks the line.
const char kDrawingHelp[] = WIMBLECRAW_HELP(
    "Drawing", "\rUse your left mouse button to draw\ror to select tool, size, weight and "
               "color.\r\rRight-click (anywhere) or press Space\rto toggle the panels on/off,\rso "
               "you can draw in true fullscreen mode!\r\rPress the Tab key to move the "
               "panels\rto the other side.");
// HelpText picks this one on the alternative platform, where swipes replace the right click and
// the keys.
const char kDrawingHelpAlt[] = WIMBLECRAW_HELP(
    "Drawing", "\rUse your finger to draw\ror to select tool,\rsize, weight and color.\r\rYou "
               "can swipe\rin different directions\rover the panels\rto either move them\rto the "
               "opposite side or\rto make them disappear,\rfor fullscreen drawing.");
const char kLayersHelp[] = WIMBLECRAW_HELP(
    "Layers", "\rThe image consists\rof multiple layers,\rand drawing on one layer\rdoesn't "
              "affect the others.\r\rTo switch between\rthe different layers,\ruse the button "
              "that\rhas what looks like\ra stack of papers\rin addition to a small\rsymbol "
              "(e.g. a flower) of\rthe currently selected layer.");
const char kColorSetsHelp[] = WIMBLECRAW_HELP(
    "Color Sets", "\rPress a color once\rto select it.\rPress again to bring up\ra menu with "
                  "options allowing\ryou to pick a new color,\rcreate shades based on "
                  "the\rselected color and more.\rAdjacent to the colors,\ryou will find "
                  "buttons\rto switch between the\rdifferent color sets.\rPress a second time "
                  "if you\rwant to replace the color set\rwith one of the default ones.");
const char kSavingHelp[] = WIMBLECRAW_HELP(
    "Saving", "\rYou have 10 slots in\r'Work In Progress' that\rare saved "
              "automatically\rbetween sessions.\r\rHow to export:\r\r(1) Use the 'Export' "
              "option.\r\r(2) Find the drawing in\ryour Pictures/Photos folder\r(possibly "
              "inside an\rWimblecraw folder).");
const char kPopupHelp[] = WIMBLECRAW_HELP(
    "Popup Help", "\rWhenever you're wondering what a button does,\rjust hover the mouse "
                  "pointer above it for a couple of seconds\rand a short explanation will (in "
                  "most cases) appear.");
const char kPopupHelpAlt[] = WIMBLECRAW_HELP(
    "Popup Help", "\rWhenever you're wondering\rwhat a button does,\rjust press it and hold "
                  "down\rfor a couple of seconds\rand a short explanation\rwill (in most cases) "
                  "appear.");
const char kMenusHelp[] = WIMBLECRAW_HELP(
    "Menus",
    "\rNot really required reading, you can skip this for now if you wish.\r\rYou can make a "
    "menu permanent by clicking in the empty box\rin its lower left-hand corner, or by simply "
    "moving it.\rSo it's up to you whether you want it to disappear after one use,\ror if you "
    "want to keep it open for later use!\r\rYou can toggle the size of a menu by clicking the "
    "button\rin the lower left-hand corner marked with either a '-' or a '+'.\r\rAdditional "
    "info:\rIf you click the headline/title of the selected menu\rit will immediately close, or "
    "toggle the size\rif it has has been made permanent.\r(Dragging instead of clicking will "
    "still move it, as usual.)");
// Not a section of the manual: AddHelpSection stops at kHelpMenus, and this text is reached
// through HelpText(kHelpMenus + 1).
const char kWelcomeTip[] = WIMBLECRAW_HELP(
    "Welcome", "\rYou can swipe\rin different directions\rover the panels\rto either move "
               "them\rto the opposite side or\rto make them disappear,\rfor fullscreen "
               "drawing.\r\rOptions, manual and\rsome useful functions\rare found in the\rOptions "
               "menu.");
// The name with the version the title bar shows, the program's copyright and the credits for
// what it links and ships, each with its licence.
const char kAbout[] =
    WIMBLECRAW_HELP("Wimblecraw v1.0.0", "\rA painting and drawing program.\r"
                                         "\rCopyright \xA9 2026 the Wimblecraw developers.\r"
                                         "\rBuilt with, and thanks to:\r"
                                         "SDL2 (zlib License)\r"
                                         "Mesa (MIT License)\r"
                                         "libpng (libpng License) and zlib (zlib License)\r"
                                         "libjpeg-turbo (IJG License, BSD License)\r"
                                         "LibTIFF (libtiff License)\r"
                                         "GIFLIB (MIT License)\r"
                                         "Little CMS 2 (MIT License)\r"
                                         "\rThe letters are drawn from the DejaVu fonts\r"
                                         "(Bitstream Vera Fonts License),\r"
                                         "rendered with FreeType (FreeType License).");

#undef WIMBLECRAW_HELP

struct SectionItem {
    const char* label;
    const char* help; // the item's popup help
};
// Indexed by section number minus one, so the order must follow the help section numbers from
// kHelpDrawing to kHelpMenus. A new section needs a row here and a case in HelpText.
constexpr SectionItem kSections[] = {
    {"Drawing", "How to get started."},
    {"Layers", "How to draw using layers."},
    {"Color Sets", "How to use\rand change\rthe colors."},
    {"Saving Your Work", "How to save/export."},
    {"Popup Help", "About the popup help."},
    {"Menus", "Some additional info\rabout the menus."},
};

// Shared by the Export submenu and the Export Drawing item inside it.
const char kExportHelp[] = "The work in progress\ris automatically saved,\rso you don't have\rto "
                           "use the export function\runtil your drawing\ris finished.\r\rExported "
                           "drawings\rcan be found in your\rPictures/Photos folder,\rpossibly "
                           "inside an\rWimblecraw folder.";
const char kWipHelp[] = "Contains 10 slots for your\runfinished drawings,\rthat are automatically\r"
                        "saved between sessions.\r\rIf all slots are taken,\ryou should "
                        "'Export'\rone of them and then\r'Clear' it to make room\rfor a new "
                        "drawing.";
const char kClearLayerHelp[] = "Erase the currently\rselected layer.";

// The text travels as a pointer inside the item's integer argument, and the info window's zone
// callback receives it from there. The text must therefore outlive the menu; the callers here pass
// static arrays.
void AddHelpItem(kiv::ui::MenuList* menu, const char* label, const char* help, const char* text) {
    menu->AddAction(label, help, 0, cKiv_Window_Info::OpenFromZone, intptr_t(text), 0);
}

// Tags are looked up within one menu, so these three can share the value 1. What matters is that
// other items of the same menu carry a different tag, here 0.
constexpr int32_t kFullscreenTag = 1;
constexpr int32_t kLayerTag = 1;
constexpr int32_t kUseSelectedTag = 1;

// "§§WM§§HL§§C" and "•§§c§§h§§w" around three display bytes.
constexpr size_t kBulletBytes = 24;
// The lead-in takes 11 bytes, the colour bytes 11 to 13, and the bullet with its closing codes the
// last 10, which makes 24. No terminator is written: the caller supplies 24 bytes of room and
// whatever ends the string.
void WriteBullet(char* out, const float* rgb) {
    std::memcpy(out, QvlColorLabelTemplate.data(), kBulletBytes);
    WriteDisplayBytes(reinterpret_cast<uint8_t*>(out) + 11, rgb[0], rgb[1], rgb[2]);
}

} // namespace

// Returns a static text that the caller must not free, or null for a number that names no single
// text.
const char* HelpText(int32_t section) {
    const bool alt = KivGrund_AltPlatformUi();
    switch (section) {
    case kHelpDrawing:
        return alt ? kDrawingHelpAlt : kDrawingHelp;
    case kHelpLayers:
        return kLayersHelp;
    case kHelpColorSets:
        return kColorSetsHelp;
    case kHelpSaving:
        return kSavingHelp;
    case kHelpPopup:
        return alt ? kPopupHelpAlt : kPopupHelp;
    case kHelpMenus:
        return kMenusHelp;
    case kHelpMenus + 1:
        return kWelcomeTip;
    default:
        return nullptr;
    }
}

const char* AboutText() {
    return kAbout;
}

// Serves two uses: the manual asks for the whole list, and other menus ask for one \"Need Help?\"
// item at their end. The section about menus is left out on the alternative platform in both
// cases.
void AddHelpSection(int32_t type, kiv::ui::MenuList* menu) {
    if (!menu) return;
    const bool alt = KivGrund_AltPlatformUi();
    if (type == kHelpAll) {
        // HelpText is asked for each text, so the list gets the platform's own version. Section 2,
        // for example, takes its label and popup help from kSections[1], \"Layers\".
        for (int32_t s = kHelpDrawing; s <= kHelpMenus; ++s)
            if (s != kHelpMenus || !alt)
                AddHelpItem(menu, kSections[s - 1].label, kSections[s - 1].help, HelpText(s));
        return;
    }
    // The separator is added before the check, so a number out of range, or the menus section on
    // the alternative platform, leaves a separator and no item.
    menu->AddSeparator(0);
    if (type < kHelpDrawing || type > kHelpMenus || (type == kHelpMenus && alt)) return;
    AddHelpItem(menu, "Need Help?", kSections[type - 1].help, HelpText(type));
}

// --- Options

MainMenu::MainMenu(intptr_t level) : kiv::ui::MenuList(level) {
    const bool alt = KivGrund_AltPlatformUi();
    SetTitle("Options");
    AddHelpItem(this, "About", "Copyright note\rand credits.", kAbout);
    // The fourth argument is the level handed to Create. ManualMenu passes it on to AddHelpSection
    // as the section to show.
    AddSubmenu("Manual", "Help.", ManualMenu::Create, 0, 0);
    AddSeparator(0);
    AddSubmenu("Work In Progress", kWipHelp, WorkInProgressMenu::Create, 1, 0);
    AddSubmenu("Current Drawing", "Options for the\rcurrent drawing.", WorkInProgressMenu::Create,
               2, 0);
    // The levels must agree with the cases in StandardMenu's constructor: 1 clears, 2 exports, 3
    // leaves. The two Work In Progress entries likewise share one class and differ by level.
    AddSubmenu("Export", kExportHelp, StandardMenu::Create, 2, 2);
    AddSubmenu("Clear",
               "Erase this drawing\r(or just the\rcurrent layer)\rand start over\rfrom "
               "scratch.",
               StandardMenu::Create, 1, 0);
    AddSeparator(0);
    // The checkbox is given the address of this menu's own member, so the menu object must live as
    // long as the item. The alternative platform has no such item, and Refresh then finds no tag
    // and returns.
    if (!alt)
        AddCheckbox("Fullscreen", "Toggle fullscreen mode.", &fullscreen, kFullscreenTag,
                    kKivCheckInt, KivUi_FullscreenCheckbox);
    AddSubmenu("Leave This App", alt ? "Quit/exit." : "Quit or hide.", StandardMenu::Create, 3, 0);
}

// Allocation does not throw here: the caller gets null when there is no memory for the menu
// object.
kiv::ui::MenuList* MainMenu::Create(intptr_t level) {
    return new (std::nothrow) MainMenu(level);
}

void MainMenu::Refresh(intptr_t) {
    if (!FindFirst(kFullscreenTag)) return;
    // Read afresh from the platform, since fullscreen mode can also be changed outside this menu.
    // SetChecked takes no item; it acts on the one FindFirst has just found.
    fullscreen = KivGrund_GetFullscreenWish();
    SetChecked(fullscreen != 0);
}

// --- Clear, export, leave

StandardMenu::StandardMenu(intptr_t level) : kiv::ui::MenuList(level) {
    // An unknown level gives a menu without title or items.
    switch (level) {
    case 1:
        SetTitle("Clear");
        AddAction("Clear Drawing", "Erase this drawing\rand start over\rfrom scratch.", 0,
                  ClearDrawingAction, 0, 0);
        AddAction("Clear Layer", kClearLayerHelp, 0, ClearLayerAction, 0, 0);
        break;
    case 2:
        SetTitle("Export");
        AddAction("Export Drawing", kExportHelp, 1, ExportDrawingAction, 0, 0);
        // Appends a separator and the \"Need Help?\" item with the saving text below the export
        // action.
        AddHelpSection(kHelpSaving, this);
        break;
    case 3:
        SetTitle("Leave This App");
        if (KivGrund_AltPlatformUi()) {
            AddAction("Exit", "Quit this app.", 0, QuitAction, 0, 0);
        } else {
            AddAction("Hide", "Hide/minimize this app\rwhile you temporarily\rdo other tasks.", 0,
                      HideAction, 0, 0);
            AddAction("Quit", "Exit this app.", 0, QuitAction, 0, 0);
        }
        break;
    default:
        break;
    }
}

kiv::ui::MenuList* StandardMenu::Create(intptr_t level) {
    return new (std::nothrow) StandardMenu(level);
}

// --- Layers

LayersMenu::LayersMenu(intptr_t level) : kiv::ui::MenuList(level) {
    SetTitle("Layers");
    // Each item's argument is the layer's position, which SelectLayerAction uses to find the layer
    // and Refresh uses to set the check mark. The common tag lets Refresh step through exactly
    // these items.
    for (const DrawingLayerItem& item : kDrawingLayerItems)
        AddAction(item.name, "Select this layer.", kLayerTag, SelectLayerAction, item.place, 0);
    AddSeparator(0);
    AddAction("Clear Layer", kClearLayerHelp, 0, ClearLayerAction, 0, 0);
    AddHelpSection(kHelpLayers, this);
}

kiv::ui::MenuList* LayersMenu::Create(intptr_t level) {
    return new (std::nothrow) LayersMenu(level);
}

void LayersMenu::Refresh(intptr_t) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    const c_QvlLayer* current = pic ? pic->GetCurrentLayer() : nullptr;
    // The mark follows the picture and not the click, because SelectLayerAction can refuse a layer
    // and keep the current one. Testing current first matters: without a picture, a null result
    // from LayerByIndex would equal the null current layer and be checked.
    for (int32_t t = FindFirst(kLayerTag); t; t = FindNext(kLayerTag)) {
        const c_QvlLayer* l = LayerByIndex(int32_t(GetArg()));
        SetChecked(current && l == current);
    }
}

// --- Manual

ManualMenu::ManualMenu(intptr_t level) : kiv::ui::MenuList(level) {
    SetTitle("Manual");
    AddHelpSection(int32_t(level), this);
}

kiv::ui::MenuList* ManualMenu::Create(intptr_t level) {
    return new (std::nothrow) ManualMenu(level);
}

// --- Paper colour

BackgroundMenu::BackgroundMenu(intptr_t level) : kiv::ui::MenuList(level) {
    labels_ = KivHandle_AllocZeroed(kLabelBytes);
    SetTitle("Paper Color");
    // Without the label buffer the menu stays empty, and Create deletes it instead of handing it
    // out.
    if (!labels_) return;
    // Numbers of entries in the named palette, in the order the menu shows them.
    static constexpr int32_t kPapers[] = {294, 7,   88,  231, 228, 13,  213, 282, 61,
                                          82,  205, 221, 49,  127, 220, 55,  98};
    for (int32_t n : kPapers) AddColorItem(n);
    AddSeparator(0);
    AddAction("Use Selected Color",
              "Set the background color\rto the currently\rselected color\r(the one you draw "
              "with).",
              kUseSelectedTag, QvlUsePaintColorAsPaper, 0, 0);
}

BackgroundMenu::~BackgroundMenu() {
    // The buffer holding the colour labels is released with the menu and not earlier, so label
    // pointers given to AddAction stay valid for the menu's whole life.
    KivHandle_Free(&labels_);
}

kiv::ui::MenuList* BackgroundMenu::Create(intptr_t level) {
    auto* menu = new (std::nothrow) BackgroundMenu(level);
    // A constructor cannot return failure, so the missing buffer is detected here and reported as
    // null, just like a failed allocation of the menu itself.
    if (menu && !menu->labels_) {
        delete menu;
        return nullptr;
    }
    return menu;
}

// Labels are packed one after another in the shared buffer, each with its own terminator. A
// five-letter name takes 24 + 5 + 1 = 30 bytes, and used_ moves on by 30 to where the next label
// starts. A colour that no longer fits is left out of the menu.
void BackgroundMenu::AddColorItem(int32_t n) {
    const NamedPalette* palette = NamedPalette::Get();
    const char* name = NamedPalette::GetName(palette, n);
    const size_t nameLength = std::strlen(name);
    // The label's real length, its terminator included, must fit what is left.
    if (!labels_ || used_ + kBulletBytes + nameLength + 1 > kLabelBytes) return;
    char* label = KivHandle_Ptr<char>(labels_) + used_;
    std::memcpy(label, QvlColorLabelTemplate.data(), kBulletBytes);
    // Must follow the copy of the template, which would otherwise overwrite the colour bytes at
    // offset 11.
    NamedPalette::GetDisplayRgb(palette, n, reinterpret_cast<uint8_t*>(label) + 11);
    // Copies the name's terminator too; it ends the label, as the 24 template bytes are copied
    // without one.
    std::memcpy(label + kBulletBytes, name, nameLength + 1);
    used_ += uint32_t(kBulletBytes + nameLength + 1);
    // The palette number is the argument, so SetPaperColorAction looks up the same entry the
    // label's bullet was coloured from.
    AddAction(label, "Change the background color.", 0, SetPaperColorAction, n, 0);
}

void BackgroundMenu::Refresh(intptr_t) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    // The panel is tested just for being there. When the editor, panel or picture is missing, the
    // title stays as it was.
    if (cQvl_PicEditor::GetGlobal() && panel && pic) {
        static const char kTitle[] = "Paper Color";
        std::memcpy(title_, kTitle, sizeof kTitle - 1);
        const float paper[3] = {pic->paperR, pic->paperG, pic->paperB};
        // \"Paper Color\" has 11 characters, so the bullet fills bytes 11 to 34 of title_ and its
        // colour lands in bytes 22 to 24. Leaving out the literal's terminator joins the two
        // parts.
        WriteBullet(title_ + sizeof kTitle - 1, paper);
        SetTitle(title_);
    }
    if (!FindFirst(kUseSelectedTag)) return;
    static const char kUse[] = "Use Selected Color";
    std::memcpy(useSelected_, kUse, sizeof kUse - 1);
    // When no colour is selected, the bytes after the words keep what they held before. With 18
    // characters in front, the bullet reaches byte 41, so useSelected_ needs 42 bytes and one for
    // the terminator.
    if (const float* selected = GetSelectedColor())
        WriteBullet(useSelected_ + sizeof kUse - 1, selected);
    // Applies to the item that FindFirst selected above, so no other item search may come between
    // the two calls.
    SetLabel(useSelected_);
}

} // namespace wimblecraw
