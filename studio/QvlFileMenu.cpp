// The File menu: new, import, export and destroy a picture, the quick exports, and hiding
// and quitting the application through the hooks the application fills.
#include "studio/QvlExportDialog.h"
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlPictureSize.h"

#include "platform/KivGrund.h"
#include "ui/KivDesktop.h"

namespace kiv::tool::qvl {

namespace {

using kiv::ui::MenuList;

void HideApp(cKiv_Window*, KivMouseZone*) {
    KivGrund_HideApp();
}
// The desktop pointer is tested because without a desktop there is nothing to ask to quit.
void QuitApp(cKiv_Window*, KivMouseZone*) {
    if (gKiv_Desktop) gKiv_Desktop->Quit();
}

// Starts with the built-in actions, so Hide and Quit work before the application sets hooks of its
// own.
QvlAppHooks gHooks{HideApp, QuitApp};

// The menu stores this function, not the hook, so the hook is looked up at the click and a menu
// built earlier follows a later change. The null test is needed because QvlStudio_AppHooks hands
// out a writable reference, through which a hook can be set to null.
void HideItem(cKiv_Window* window, KivMouseZone* zone) {
    if (gHooks.hide) gHooks.hide(window, zone);
}
void QuitItem(cKiv_Window* window, KivMouseZone* zone) {
    if (gHooks.quit) gHooks.quit(window, zone);
}

// The block's address is passed as an integer and read by QvlExportAction as the zone's ptrArg.
// The blocks are globals, so the address outlives the menu.
void AddQuickExport(MenuList* list, const char* label, const char* help, QvlExportSettings* block) {
    list->AddAction(label, help, 0, QvlExportAction, 0, intptr_t(block));
}

} // namespace

QvlAppHooks& QvlStudio_AppHooks() {
    return gHooks;
}

// Null does not clear a hook but restores its built-in action: passing null and a quit function
// keeps HideApp and replaces only quitting.
void QvlStudio_SetAppHooks(KivZoneCallback hide, KivZoneCallback quit) {
    gHooks.hide = hide ? hide : HideApp;
    gHooks.quit = quit ? quit : QuitApp;
}

// No sections: the whole list at any level.
FileMenuList::FileMenuList(intptr_t level) : MenuList(level) {
    SetTitle("File");
    AddDialog("New Picture", "Create a new picture.", QvlNewPictureDialog, 0);
    AddDialog("Import Picture", "Import a picture.", QvlImportInfoDialog, 0);
    AddSeparator(0);
    AddDialog("Export Picture", "Export the current picture.", QvlExportDialog, 0);
    AddQuickExport(this, "Export As Quarvel Painter",
                   "This is the recommended format for safekeeping\rand it supports everything "
                   "your picture has,\rincluding layers, transparency and HDR.",
                   &gQvlExportAsNative);
    // The promise of all layers rests on QuickBlock, which sets the include-hidden choice to 1.
    AddQuickExport(this, "Export As HQ Jpeg",
                   "Export as a high quality compressed .JPG file.\rThe exported image will be "
                   "made from ALL layers,\rnot just the visible ones.",
                   &gQvlExportAsHqJpeg);
    AddQuickExport(this, "Export As Transparent PNG",
                   "Export as a .PNG file supporting transparency.\rThe exported image will be "
                   "made from ALL layers,\rnot just the visible ones.",
                   &gQvlExportAsPng);
    AddSeparator(0);
    AddDialog("Destroy Picture",
              "Delete the current picture permanently from the portfolio.\r\rUndo will NOT "
              "restore it!",
              QvlDestroyPictureDialog, 0);
    AddSeparator(0);
    AddAction("Hide", "Hide Quarvel Painter while you temporarily return to desktop.", 0, HideItem,
              0, 0);
    AddAction("Quit", "Exit Quarvel Painter and return to desktop.", 0, QuitItem, 0, 0);
}

kiv::ui::MenuList* FileMenuList::Create(intptr_t level) {
    return QvlMakeMenu<FileMenuList>(level);
}

} // namespace kiv::tool::qvl
