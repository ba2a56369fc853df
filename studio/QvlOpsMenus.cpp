// The Picture Operations and Layer Operations menus: runner items carry their operation in
// the int argument and a process-wide record as data; the refreshes enable items by the
// picture's state and write the room the layer-adding commands need into their records.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlLayerCommandRunner.h"
#include "studio/QvlLayerDialogs.h"
#include "studio/QvlLayerOps.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlPictureOps.h"
#include "studio/QvlPictureSize.h"

#include <initializer_list>
#include <string>

namespace kiv::tool::qvl {

using kiv::ui::MenuList;

namespace {

// Item tags the refreshes look for.
enum : int32_t {
    // Tags need to be unique only within one menu. The first two belong to the picture menu and
    // the rest to the layer menu, so 1 and 2 are each used twice without a clash. Neither refresh
    // looks up the items added with tag 0.
    kCropToSelectionTag = 1,
    kPalettesFromSourceTag = 2,
    kDestroyTag = 1,
    kNewLayerTag = 2,
    kDuplicateLayerTag = 3,
    kTransferLayerTag = 4,
    kStackMoveTag = 5,
    kMergeTag = 6,
};

// The menu items carry the addresses of this record and the two below as integers, so the records
// need static storage and must not move.
QvlCropRecord gCropToSelection{1, 0};
// The lambda starts from a default record and sets just the two percentages, so the other fields
// keep their defaults. Both axes get the same figure, which keeps the proportions: 800 by 600 asks
// for 400 by 300.
QvlScalePictureRecord gScaleHalf = [] {
    QvlScalePictureRecord r;
    r.xPercent = r.yPercent = 50.0;
    return r;
}();
QvlScalePictureRecord gScaleQuarter = [] {
    QvlScalePictureRecord r;
    r.xPercent = r.yPercent = 25.0;
    return r;
}();

// The record passes through void* and then an integer, so the compiler cannot check that its type
// suits the operation. Each call must pair an operation with the record type its handler expects.
void PictureItem(MenuList* m, const char* label, const char* help, int32_t tag, QvlPictureOp op,
                 void* record) {
    m->AddAction(label, help, tag, QvlPictureCommandRunner, QvlPictureOpArg(op),
                 reinterpret_cast<intptr_t>(record));
}

// Packs its arguments as PictureItem does, for the layer runner. Clear and Destroy pass a null
// record, as the operation alone describes them.
void LayerItem(MenuList* m, const char* label, const char* help, int32_t tag, QvlLayerOp op,
               void* record) {
    m->AddAction(label, help, tag, QvlLayerCommandRunner, QvlLayerOpArg(op),
                 reinterpret_cast<intptr_t>(record));
}

// The four moves share one tag and differ in the code, which goes to the action as it is. Because
// of the shared tag, Refresh can tell them apart only by the order in which they were added.
void MoveItem(MenuList* m, const char* label, const char* help, int32_t code) {
    m->AddAction(label, help, kStackMoveTag, QvlMoveLayerAction, code, 0);
}

// Looks the source picture up by id on each call, so no pointer to it is kept between refreshes.
// An id of 0 means that no source is chosen.
c_QvlPic* SourcePicture() {
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    return pf && pf->sourcePicId ? pf->FindPic(pf->sourcePicId) : nullptr;
}

// Whether the picture, at its size, takes one more layer of that kind.
bool Fits(c_QvlPic* pic, int32_t kind) {
    // Without a portfolio the answer is no, which makes the callers ask for shrinking.
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    return pf && pf->FitsInMemory(0, 0, nullptr, pic, 1, kind) != 0;
}

// Enables the items of a tag in turn, as far as `states` goes.
void EnableInTurn(MenuList* m, int32_t tag, std::initializer_list<bool> states) {
    // FindFirst and FindNext pick the item that SetEnabled then acts on, so the three calls must
    // stay interleaved like this. States match items by the order of adding. With {true, false}
    // the first item of the tag is enabled, the second disabled, and further ones stay as they
    // were.
    auto s = states.begin();
    for (int32_t t = m->FindFirst(tag); t && s != states.end(); t = m->FindNext(tag), ++s)
        m->SetEnabled(*s ? 1 : 0);
}

constexpr char kShrinkHelp[] = "If there's insufficient memory, this operation\r"
                               "may reduce the size of the whole picture,\r"
                               "but only as a last resort.";

} // namespace

// Just two items here depend on the picture's state and carry a tag for Refresh. The others stay
// as they were added.
PicOpsMenuList::PicOpsMenuList(intptr_t level) : MenuList(level) {
    SetTitle("Picture Operations");
    PictureItem(this, "Duplicate Current", "Make a copy of the current picture.", 0,
                QvlDuplicatePictureOp, &gQvlDuplicateHandedPic);
    AddDialog("Rename", "Rename the current picture.", QvlRenamePictureDialog, 0);
    // This item and the next run the same operation. The record decides whether the palettes are
    // reset or taken from the source picture.
    PictureItem(this, "Default Palettes",
                "Reset the current picture's color palettes to their default colors.", 0,
                QvlPalettesOp, &gQvlResetPalettes);
    PictureItem(this, "Palettes From Source Pic",
                "Transfer the source picture's color palettes to this one.", kPalettesFromSourceTag,
                QvlPalettesOp, &gQvlPalettesFromSource);
    AddSeparator(0);
    AddDialog("Margins", "Add/remove margins to/from the current picture.", QvlMarginsDialog, 0);
    AddDialog("Crop", "Trim the current picture.", QvlCropPictureDialog, 0);
    PictureItem(this, "Crop To Selection",
                "Remove everything outside the area covered by the selection(s)",
                kCropToSelectionTag, QvlCropOp, &gCropToSelection);
    AddDialog("Scale", "Resize the current picture.", QvlScalePictureDialog, 0);
    PictureItem(this, "Scale 50%",
                "Scale the current picture.\rThe new width and height\rwill be 50% of the old "
                "values.",
                0, QvlScalePictureOp, &gScaleHalf);
    PictureItem(this, "Scale 25%",
                "Scale the current picture.\rThe new width and height\rwill be 25% of the old "
                "values.",
                0, QvlScalePictureOp, &gScaleQuarter);
    AddSeparator(0);
    PictureItem(this, "Flip Horizontally", "Flip the current picture horizontally.", 0,
                QvlFlipPictureOp, &gQvlFlipHorizontally);
    PictureItem(this, "Flip Vertically", "Flip the current picture vertically.", 0,
                QvlFlipPictureOp, &gQvlFlipVertically);
    AddDialog("Turn 90\xA1", "Turn the current picture in full 90\xA1 steps.", QvlTurnPictureDialog,
              0);
}

MenuList* PicOpsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<PicOpsMenuList>(level);
}

// Without a current picture the items keep the state of the last refresh.
void PicOpsMenuList::Refresh(intptr_t) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) return;
    if (FindFirst(kPalettesFromSourceTag)) SetEnabled(SourcePicture() ? 1 : 0);
    // A selection layer that exists but is hidden counts as no selection.
    const bool selection = pic->selectionLayer && !pic->selectionLayer->IsHidden();
    if (FindFirst(kCropToSelectionTag)) SetEnabled(selection ? 1 : 0);
}

// The order of the move items and of the merge items is a contract with Refresh, which hands out
// their states by position. Reordering them here means reordering the lists there.
LayerOpsMenuList::LayerOpsMenuList(intptr_t level) : MenuList(level) {
    SetTitle("Layer Operations");
    // The help texts are joined at run time and passed on as c_str(). Being static, the strings
    // keep those pointers valid after the constructor returns, and they are built once for all
    // instances.
    static const std::string newHelp =
        std::string("Add an empty, untitled new graphics layer.\r") + kShrinkHelp;
    static const std::string duplicateHelp =
        std::string("Make a copy of the current layer\rand add to this picture.\r") + kShrinkHelp;
    static const std::string transferHelp =
        std::string("Make a copy of the source picture's current layer\rand add to this "
                    "picture.\r") +
        kShrinkHelp + "\r\rTo select a source picture, go to the Portfolio menu.";
    // The three commands that add a layer go through the picture runner, so their operations are
    // QvlPictureOp values, unlike those of the layer items further down.
    PictureItem(this, "New Standard Layer", newHelp.c_str(), kNewLayerTag, QvlNewLayerOp,
                &gQvlNewStandardLayer);
    PictureItem(this, "Duplicate Current", duplicateHelp.c_str(), kDuplicateLayerTag,
                QvlCopyLayerOp, &gQvlDuplicateLayer);
    PictureItem(this, "Transfer From Source Pic", transferHelp.c_str(), kTransferLayerTag,
                QvlCopyLayerOp, &gQvlTransferFromSourcePic);
    AddDialog("Rename", "Rename the current layer.", QvlRenameLayerDialog, 0);
    AddSeparator(0);
    // Keep the order top, up, down, bottom: the first pair needs a layer above the current one,
    // the second pair a layer below it.
    MoveItem(this, "Top Of Stack", "Place the current layer above all other layers.",
             kQvlMoveToTop);
    MoveItem(this, "Move Up", "Move the current layer one step up in the layer stack.", kQvlMoveUp);
    MoveItem(this, "Move Down", "Move the current layer one step down in the layer stack.",
             kQvlMoveDown);
    MoveItem(this, "Bottom Of Stack", "Place the current layer below all other layers.",
             kQvlMoveToBottom);
    AddSeparator(0);
    LayerItem(this, "Flip Horizontally", "Flip the current layer horizontally.", 0, QvlFlipLayerOp,
              &gQvlFlipHorizontally);
    LayerItem(this, "Flip Vertically", "Flip the current layer vertically.", 0, QvlFlipLayerOp,
              &gQvlFlipVertically);
    AddDialog("Scroll", "Scroll the current layer.", QvlScrollLayerDialog, 0);
    AddDialog("Scale", "Scale the current layer.", QvlScaleLayerDialog, 0);
    AddSeparator(0);
    LayerItem(this, "Clear", "Erase everything from the current layer.", 0, QvlClearLayerOp,
              nullptr);
    // Upwards comes before Downwards, matching the two merge states in Refresh.
    LayerItem(this, "Merge Upwards", "Merge the current layer with the layer directly above it.",
              kMergeTag, QvlMergeLayerOp, &gQvlMergeUp);
    LayerItem(this, "Merge Downwards", "Merge the current layer with the layer directly below it.",
              kMergeTag, QvlMergeLayerOp, &gQvlMergeDown);
    LayerItem(this, "Destroy", "Delete the current layer.", kDestroyTag, QvlDestroyLayerOp,
              nullptr);
}

MenuList* LayerOpsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<LayerOpsMenuList>(level);
}

// Besides enabling items, this writes into the process-wide records that the layer-adding items
// point to, so those commands run with the values of the latest refresh. Without a current layer
// neither the items nor the records change.
void LayerOpsMenuList::Refresh(intptr_t) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    c_QvlLayer* L = pic ? pic->currentLayer : nullptr;
    if (!L) return;
    // Destroy is offered only if a search from the current layer, in one direction or the other,
    // finds a graphics layer.
    const bool otherColour =
        L->FindNextOfKind(kQvlLayerGfx, false) || L->FindPrevOfKind(kQvlLayerGfx);
    if (FindFirst(kDestroyTag)) SetEnabled(otherColour ? 1 : 0);
    // The room is measured for the kind already in this record, whereas the two copying commands
    // below are measured for the current layer's kind. A shrink of 1 stands for "does not fit at
    // the present size".
    gQvlNewStandardLayer.shrink = Fits(pic, gQvlNewStandardLayer.kind) ? 0 : 1;
    const int32_t kind = L->GetKind();
    const int32_t shrink = Fits(pic, kind) ? 0 : 1;
    gQvlDuplicateLayer.kind = kind, gQvlDuplicateLayer.shrink = shrink;
    const bool source = SourcePicture() != nullptr;
    if (FindFirst(kTransferLayerTag)) SetEnabled(source ? 1 : 0);
    // The comma puts both assignments under the one condition. Without a source picture the record
    // keeps its old values, and the item that would use it has just been disabled.
    if (source) gQvlTransferFromSourcePic.kind = kind, gQvlTransferFromSourcePic.shrink = shrink;
    // These flags also guard the merge states below, where L->below is followed only once it is
    // known not to be null.
    const bool above = L->above != nullptr, below = L->below != nullptr;
    // For the bottom layer of three, above is true and below is false, so Top Of Stack and Move Up
    // are enabled while Move Down and Bottom Of Stack are disabled.
    EnableInTurn(this, kStackMoveTag, {above, above, below, below});
    // Each merge acts only onto a colour layer, the lower of the pair.
    EnableInTurn(this, kMergeTag,
                 {above && L->kind == kQvlLayerGfx, below && L->below->kind == kQvlLayerGfx});
}

} // namespace kiv::tool::qvl
