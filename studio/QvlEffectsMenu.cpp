// The Effects menu: the 24 effect dialogs and the fixed one-click effects, each fixed item
// with a preset record of its own, so that a dialog's settings never change what the item
// does.
#include "studio/QvlMenuLists.h"

#include "paint/QvlFxDialogs.h"
#include "paint/QvlFxPars.h"
#include "studio/QvlMenuSections.h"

#include <span>

namespace {

using kiv::ui::MenuList;

// A preset record: made with the class defaults on the first build that shows it, its
// listed fields set again on every build.
using Preset = QvlFxBase* (*)();

// Each kLevel makes its own function and so its own static record: Brightness<125> and
// Brightness<80> return different addresses, and setting one cannot disturb the other. Static
// storage also keeps the pointer valid after the call, which a menu item needs because it stores
// the address until it is clicked.
template <int32_t kLevel> QvlFxBase* Brightness() {
    static ns_GfxLayFx_BrightnessRgb::s_Pars p;
    p.r = p.g = p.b = kLevel;
    return &p;
}
QvlFxBase* Contrast125() {
    static ns_GfxLayFx_Contrast::s_Pars p;
    p.contrast = 125;
    return &p;
}
// The level is a percentage, as the item labels show. Saturation<0> removes all colour, so Black &
// White needs no driver of its own and shares this effect with the 125% and 80% items.
template <int32_t kLevel> QvlFxBase* Saturation() {
    static ns_GfxLayFx_SaturationRgb::s_Pars p;
    p.r = p.g = p.b = kLevel;
    return &p;
}
// No field is set here, so the medium strength is whatever the defaults of s_Pars give; changing
// those defaults changes this item too.
QvlFxBase* GaussianBlurMedium() {
    static ns_GfxLayFx_GaussianBlur::s_Pars p;
    return &p;
}
// An amount of 100 turns the general Erase effect, which reduces opacity, into full removal.
QvlFxBase* CompletelyErase() {
    static ns_GfxLayFx_Erase::s_Pars p;
    p.amount = 100;
    return &p;
}

// One row of a section: a dialog, a fixed effect, a separator (no label) or, in a top-menu
// part only, a marker.
struct Item {
    const char* label = nullptr;
    const char* help = nullptr;
    // Set in dialog rows only. AddItem tests it to tell a dialog from a fixed effect, so a row
    // must not fill both this and driver.
    KivDialogContent dialog = nullptr;
    cQvl_FxBox::Driver driver = nullptr;
    // Called by AddItem while the menu is being built, not on the click. It must be non-null in a
    // row that has a label but no dialog.
    Preset preset = nullptr;
};

constexpr Item Dialog(const char* label, const char* help, KivDialogContent content) {
    return Item{label, help, content, nullptr, nullptr};
}
constexpr Item Fixed(const char* label, const char* help, cQvl_FxBox::Driver driver,
                     Preset preset) {
    return Item{label, help, nullptr, driver, preset};
}
// All fields are null, and the missing label is what AddItem recognises. A separator still takes
// up a number in its section: Gaussian Blur, which follows the first one, is item 13 and not 12.
constexpr Item kSeparator{};

// Turns a Build function into the plain function pointer that Item::dialog stores. Build is a
// template argument, so each dialog gets its own instantiation and the menu row has no extra data
// to carry.
template <cKiv_InterfaceGadget* (*Build)(cKiv_Window*)>
constexpr KivDialogContent kContent = FxDialogContent<Build>;

// Row order is menu order, and kAdjustmentTop refers to these rows by position. Adding, removing
// or moving a row, separators included, means renumbering that list.
const Item kAdjustment[] = {
    Dialog("Brightness RGB",
           "Adjust the brightness levels.\rThis variant lets you choose individual brightness "
           "levels\rfor the red, green and blue channel.",
           kContent<ns_GfxLayFx_BrightnessRgb::BuildDialog>),
    Fixed("Brightness 125%", "Adjust the brightness levels.", ns_GfxLayFx_BrightnessRgb::Apply,
          Brightness<125>),
    Fixed("Brightness 80%", "Adjust the brightness levels.", ns_GfxLayFx_BrightnessRgb::Apply,
          Brightness<80>),
    Dialog("Contrast", "Adjust the contrast levels.", kContent<ns_GfxLayFx_Contrast::BuildDialog>),
    Fixed("Contrast 125%", "Adjust the contrast levels.", ns_GfxLayFx_Contrast::Apply, Contrast125),
    Dialog("Contrast RGB",
           "Adjust the contrast levels.\rThis variant lets you choose individual contrast "
           "levels\rfor the red, green and blue channel.",
           kContent<ns_GfxLayFx_ContrastRgb::BuildDialog>),
    Dialog("Saturation RGB",
           "Adjust the saturation levels.\rThis variant lets you choose individual saturation "
           "levels\rfor the red, green and blue channel.",
           kContent<ns_GfxLayFx_SaturationRgb::BuildDialog>),
    Fixed("Saturation 125%", "Adjust the saturation levels.", ns_GfxLayFx_SaturationRgb::Apply,
          Saturation<125>),
    Fixed("Saturation 80%", "Adjust the saturation levels.", ns_GfxLayFx_SaturationRgb::Apply,
          Saturation<80>),
    Fixed("Black & White", "Make the picture black and white.", ns_GfxLayFx_SaturationRgb::Apply,
          Saturation<0>),
    Dialog("Channel Mixer RGB", "Rewire the red green and blue channels.",
           kContent<ns_GfxLayFx_ChannelMixer::BuildDialog>),
    kSeparator,
    Dialog("Gaussian Blur", "A blur effect that's fast and especially effective on noise.",
           kContent<ns_GfxLayFx_GaussianBlur::BuildDialog>),
    Fixed("Gaussian Blur medium", "A blur effect.", ns_GfxLayFx_GaussianBlur::Apply,
          GaussianBlurMedium),
    Dialog("Gaussian Blur With X & Y",
           "Fast and somewhat more effective on noise.\rThis variant lets you choose horizontal "
           "and vertical radii.",
           kContent<ns_GfxLayFx_GaussianBlur_xy::BuildDialog>),
    Dialog("Sharpen", "Strengthen fine details.", kContent<ns_GfxLayFx_Sharpen::BuildDialog>),
    Dialog("Unsharp Mask", "Strengthen details of a certain size.",
           kContent<ns_GfxLayFx_UnsharpMask::BuildDialog>),
    Dialog("Unsharp Mask RGB With X & Y",
           "Strengthen details of a certain size.\rThis variant lets you choose horizontal and "
           "vertical radii,\ras well as individual sharpness and thresholds\rfor the red, green "
           "and blue channel.",
           kContent<ns_GfxLayFx_UnsharpMask_xy::BuildDialog>),
    kSeparator,
    Dialog("Bloom RGB With X & Y",
           "Make brighter areas glow.\rThis variant lets you choose horizontal and vertical radii.",
           kContent<ns_GfxLayFx_BloomRgb_xy::BuildDialog>),
};

// kClassicTop counts these rows in the same way: Completely Erase is 7, the separator 8 and
// Laplace 9.
const Item kClassic[] = {
    Dialog("Posterize RGB",
           "Reduce the number of brightness levels.\rThis variant lets you use individual "
           "settings\rfor the red, green and blue channel.",
           kContent<ns_GfxLayFx_PosterizeRgb::BuildDialog>),
    Dialog("Motion Blur", "Create an impression of movement.",
           kContent<ns_GfxLayFx_MotionBlur::BuildDialog>),
    Dialog("Roughen", "Randomly relocate pixels.", kContent<ns_GfxLayFx_Roughen::BuildDialog>),
    Dialog("Noise", "Produce randomly colored pixels at random locations.",
           kContent<ns_GfxLayFx_Gen_Noise::BuildDialog>),
    Dialog("Cover", "Replace pixels with one color.", kContent<ns_GfxLayFx_Cover::BuildDialog>),
    Dialog("Erase", "Reduce opacity.", kContent<ns_GfxLayFx_Erase::BuildDialog>),
    Fixed("Completely Erase", "Erase everything.\rEspecially useful when working with a selection.",
          ns_GfxLayFx_Erase::Apply, CompletelyErase),
    kSeparator,
    Dialog("Laplace", "Turn the pixels into edge indicators.",
           kContent<ns_GfxLayFx_Laplace::BuildDialog>),
};

constexpr const char kSplashHelp[] =
    "Produce soft, randomly colored fields of random form and location.";

const Item kModern[] = {
    Dialog("Neon Splash", kSplashHelp, kContent<ns_GfxLayFx_NeonSplash::BuildDialog>),
    Dialog("Tropical Splash", kSplashHelp, kContent<ns_GfxLayFx_TropicalSplash::BuildDialog>),
    Dialog("Funky Splash", kSplashHelp, kContent<ns_GfxLayFx_FunkySplash::BuildDialog>),
    Dialog("Mother Of Pearl Splash", "Produce soft, pearly fields of random form and location.",
           kContent<ns_GfxLayFx_MotherOfPearlSplash::BuildDialog>),
    kSeparator,
    Dialog("Frost", "Add a really cold look to your picture.",
           kContent<ns_GfxLayFx_Frost::BuildDialog>),
    Dialog("Fantasy Look", "Make the target layer look more fantasy like.",
           kContent<ns_GfxLayFx_FantasyLook::BuildDialog>),
};

// The items of a section the top menu shows, by their 1-based number; 0 is a marker.
constexpr int32_t kMarker = 0;
// Picks Brightness 125% and 80%, Contrast, Contrast 125%, a marker, Saturation 125% and 80%,
// Gaussian Blur, Gaussian Blur medium and Sharpen. Each number other than kMarker must lie between
// 1 and the section's row count, because AddSection indexes with it directly.
constexpr int32_t kAdjustmentTop[] = {2, 3, 4, 5, kMarker, 8, 9, 13, 14, 16};
// Motion Blur, Roughen, Noise, Completely Erase and Laplace.
constexpr int32_t kClassicTop[] = {2, 3, 4, 7, 9};
// Tropical Splash, Mother Of Pearl Splash and Frost; number 5 is the separator.
constexpr int32_t kModernTop[] = {2, 4, 6};

// The title heads the section's own menu, while allLabel and allHelp describe the entry in the top
// menu that opens it. The spans own nothing: they point into the arrays above, which live as long
// as the program.
struct Section {
    const char* title;
    const char* allLabel;
    const char* allHelp;
    std::span<const Item> items;
    std::span<const int32_t> top;
};

// The position here is the N of AddSection<N>, and N + 1 is the level that opens the section, so
// this order and that of kSectionAdders must change together.
const Section kSections[] = {
    {"Adjustment Effects", "All Adjustment Effects", "Effects like Brightness, Contrast and more.",
     kAdjustment, kAdjustmentTop},
    {"Classic Effects", "All Classic Effects", "Effects like Roughen, Noise, Erase and more.",
     kClassic, kClassicTop},
    {"Modern Effects", "All Modern Effects", "Effects like Frost, Tropical Splash and more.",
     kModern, kModernTop},
};

// The order of the tests matters: a separator has neither label nor dialog, and would reach the
// last branch and call a null preset if the label were not checked first.
void AddItem(MenuList* list, const Item& item) {
    if (!item.label) {
        list->AddSeparator(0);
    } else if (item.dialog) {
        list->AddDialog(item.label, item.help, item.dialog, 0);
    } else {
        // The action carries two integers, so the driver and the address of the preset record are
        // cast to intptr_t for ApplyEffect. Calling preset() here is what sets the record's fields
        // again on each build.
        list->AddAction(item.label, item.help, 0, cQvl_FxBox::ApplyEffect,
                        reinterpret_cast<intptr_t>(item.driver),
                        reinterpret_cast<intptr_t>(item.preset()));
    }
}

// Serves both forms of a section. Level 0 adds its short part to the top menu; another level fills
// the section's own menu with its title and complete list.
template <size_t N> void AddSection(MenuList* list, intptr_t level) {
    const Section& s = kSections[N];
    if (level == 0) {
        // The submenu gets level N + 1 because 0 already means the top menu: Classic Effects, with
        // N = 1, opens at level 2.
        list->AddSubmenu(s.allLabel, s.allHelp, kiv::tool::qvl::EffectsMenuList::Create,
                         intptr_t(N + 1), 0);
        for (int32_t number : s.top) {
            // The marker must be caught before the subtraction below: 0 - 1 as a size_t would
            // index far outside the section.
            if (number == kMarker)
                list->AddMarker(0);
            else
                AddItem(list, s.items[size_t(number - 1)]);
        }
        return;
    }
    list->SetTitle(s.title);
    for (const Item& item : s.items) AddItem(list, item);
}

constexpr QvlMenuSection kSectionAdders[] = {AddSection<0>, AddSection<1>, AddSection<2>};

} // namespace

namespace kiv::tool::qvl {

// Level 0 stands for the top menu and 1 to 3 for one section each, the same numbers AddSection
// puts into its submenu entries.
EffectsMenuList::EffectsMenuList(intptr_t level) : MenuList(level) {
    QvlBuildSectionedMenu(this, level, "Effects", kSectionAdders, true);
}

MenuList* EffectsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<EffectsMenuList>(level);
}

} // namespace kiv::tool::qvl
