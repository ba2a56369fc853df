// The Edit menu: undo and redo with their counts, the savepoint (also level 3), the
// clipboard, the selection switch and the selection creators (level 1) and modifiers
// (level 2).
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlUndoRedo.h"

#include "foundation/KivStr.h"
#include "picture/QvlClipboard.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlSelectionOps.h"
#include "picture/QvlUndo.h"

#include <algorithm>
#include <cstring>

namespace kiv::tool::qvl {

// Twelve bytes hold the longest label, "Undo (9999)", and its closing zero. The menu items are
// given these arrays, and RefreshUndoRedo rewrites them in place.
char QvlUndoLabel[12] = "Undo (9999)";
char QvlRedoLabel[12] = "Redo (9999)";

// Expects a four-letter word at the start of a 12-byte buffer. A count of 37 puts the digits at 6
// and 7, the bracket at 8 and the zero at 9, giving "Undo (37)"; a count of zero or less leaves
// the bare word.
void QvlWriteCountLabel(char* label, int32_t count) {
    if (count <= 0) {
        label[4] = 0;
        return;
    }
    // The cap keeps the number to four digits, which with their closing zero fill the 5 bytes
    // allowed. The bracket then lands at 10 and the last zero at 11.
    KivStr_FormatUnsigned(label + 6, 5, uint32_t(std::min(count, 9999)));
    const size_t end = 6 + std::strlen(label + 6);
    label[end] = ')';
    label[end + 1] = 0;
    // Written each time, because an earlier count of zero may have cut the label off at byte 4.
    label[4] = ' ';
    label[5] = '(';
}

namespace {

using kiv::ui::MenuList;

// Items whose state Refresh updates carry one of these tags; the rest are added with 0.
enum EditTag : int32_t {
    kTagUndo = 1,
    kTagRedo = 2,
    kTagSavepoint = 3,
    kTagSelection = 4,
    kTagNeedsSelection = 5,
    kTagPaste = 6,
};

void ToggleSelectionItem(cKiv_Window*, KivMouseZone*) {
    ToggleSelectionVisible();
}

// The function travels as the item's int argument, beside its parameter record as the pointer
// argument, and ApplySelectionOperation receives both.
intptr_t Applier(QvlSelectionApplier applier) {
    return reinterpret_cast<intptr_t>(applier);
}

// Used by the top menu and by level 3. The int argument tells the three items apart in
// SavepointAction. The first has no label yet; RefreshSavepoint finds it by its argument 1 and
// names it.
void AddSavepointItems(MenuList* list) {
    list->AddAction(nullptr,
                    "Set the savepoint for the current picture.\rA copy of the picture in its "
                    "current state will be made,\rand you can go back to it later if you want to "
                    "cancel all changes\ryou have done to the image since the savepoint was made.",
                    kTagSavepoint, SavepointAction, 1, 0);
    list->AddAction("Go Back To Savepoint",
                    "Go to the savepoint you created earlier,\rdiscarding any changes made since "
                    "then.",
                    kTagSavepoint, SavepointAction, 2, 0);
    list->AddAction("Destroy Savepoint",
                    "Delete the savepoint you have created\r(to free disk space, if the "
                    "savepoint\risn't needed anymore).\rThis action cannot be undone!",
                    kTagSavepoint, SavepointAction, 3, 0);
}

// Only Paste has a tag, since it depends on what the clipboard holds; Refresh leaves the other
// four as they are.
void AddClipboardItems(MenuList* list) {
    list->AddAction("Cut",
                    "Copy+Delete the current layer's selected area\r(or the whole layer if there's "
                    "no selection).",
                    0, ClipboardAction, kQvlClipCut, 0);
    list->AddAction("Copy",
                    "Copy the current layer's selected area\r(or the whole layer if there's no "
                    "selection).",
                    0, ClipboardAction, kQvlClipCopy, 0);
    list->AddAction("Copy Merged",
                    "Copy the entire picture's selected area\r(or the whole picture if there's no "
                    "selection).\r\rOnly the visible layers will be included,\rand that goes for "
                    "the paper color too!",
                    0, ClipboardAction, kQvlClipCopyMerged, 0);
    list->AddAction("Paste", "Paste (what's previously copied) into a new layer.", kTagPaste,
                    ClipboardAction, kQvlClipPaste, 0);
    list->AddAction("Delete",
                    "Delete the current layer's selected area\r(or everything on it if there's no "
                    "selection).",
                    0, ClipboardAction, kQvlClipDelete, 0);
}

// The quick items; their records are made on the first opening that shows them.
void AddGrowMedium(MenuList* list) {
    list->AddAction("Grow medium", "Expand the selection.", kTagNeedsSelection,
                    ApplySelectionOperation, Applier(GrowSelection),
                    intptr_t(InitSelectionGrowPars()));
}
void AddShrinkMedium(MenuList* list) {
    list->AddAction("Shrink medium", "Contract the selection.", kTagNeedsSelection,
                    ApplySelectionOperation, Applier(ShrinkSelection),
                    intptr_t(InitSelectionShrinkPars()));
}
void AddBlurMedium(MenuList* list) {
    list->AddAction("Blur medium", "Soften the selection.", kTagNeedsSelection,
                    ApplySelectionOperation, Applier(BlurSelection),
                    intptr_t(InitSelectionBlurPars()));
}
// Like the three quick items above, this appears in both the top menu and the modifiers list, and
// its tag ties it to a visible selection.
void AddInvert(MenuList* list) {
    list->AddAction("Invert",
                    "Select the area that is not selected and deselect the area that is selected.",
                    kTagNeedsSelection, ApplySelectionOperation, Applier(InvertSelection),
                    intptr_t(InitSelectionInvertPars()));
}

void BuildTop(MenuList* list) {
    list->SetTitle("Edit");
    // Undo and redo share one callback; the int argument is 0 for undo and 1 for redo.
    list->AddAction(QvlUndoLabel, "Undo the last thing you did on the current picture.", kTagUndo,
                    QvlUndoRedoAction, 0, 0);
    list->AddAction(QvlRedoLabel, "Cancel the last Undo action you did on the current picture.",
                    kTagRedo, QvlUndoRedoAction, 1, 0);
    list->AddSeparator(0);
    AddSavepointItems(list);
    list->AddSeparator(0);
    AddClipboardItems(list);
    list->AddSeparator(0);
    // Added without a variable; BindSelection supplies the address of the selection's visible flag
    // on refresh.
    list->AddCheckbox("Selection",
                      "If you have created a selection,\ryou can switch it off (deselect)\ror on "
                      "again (reselect) here.",
                      nullptr, kTagSelection, kKivCheckInt, ToggleSelectionItem);
    list->AddSubmenu("All Selection Creators",
                     "A list of functions that let you create a selection, e.g. Splash.",
                     EditMenuList::Create, 1, 0);
    // Carries the same tag as the quick items below, so they are enabled and disabled together.
    list->AddSubmenu("All Selection Modifiers",
                     "A list of functions that let you adjust the selection, e.g. Grow and Shrink.",
                     EditMenuList::Create, 2, kTagNeedsSelection);
    AddGrowMedium(list);
    AddShrinkMedium(list);
    AddBlurMedium(list);
    AddInvert(list);
}

void BuildCreators(MenuList* list) {
    list->SetTitle("Selection Creators");
    list->AddDialog("Splash", "Select randomly splashed out areas.", ShowSelectionSplashDialog, 0);
    list->AddSeparator(0);
    // Opens level 9 of another list class, not a level of this one.
    list->AddSubmenu("Tools That Create Selections",
                     "A list of tools that let you create selections.", ToolsMenuList::Create, 9,
                     0);
}

void BuildModifiers(MenuList* list) {
    // Every item and separator in this list takes the tag, so Refresh switches the whole list at
    // once.
    constexpr int32_t t = kTagNeedsSelection;
    list->SetTitle("Selection Modifiers");
    list->AddDialog("Grow", "Expand the selection.", ShowGrowSelectionDialog, t);
    AddGrowMedium(list);
    list->AddDialog("Shrink", "Contract the selection.", ShowShrinkSelectionDialog, t);
    AddShrinkMedium(list);
    list->AddSeparator(t);
    list->AddDialog("Blur", "Soften the selection.", ShowBlurSelectionDialog, t);
    AddBlurMedium(list);
    list->AddDialog("Contrast",
                    "Apply a contrast adjustment to the selection.\rThis can be used to make the "
                    "edges of the selection sharper.",
                    ShowSelectionContrastDialog, t);
    list->AddSeparator(t);
    AddInvert(list);
    list->AddDialog("Flip", "Flip the selection horizontally and/or vertically.",
                    ShowFlipSelectionDialog, t);
    list->AddDialog("Scroll", "Move the selection horizontally and/or vertically.",
                    ShowScrollSelectionDialog, t);
}

// A null undo counts as zero steps, which gives the bare label and a disabled item. In lists
// without these items FindFirst returns 0 and the shared labels are left alone.
void RefreshUndoRedo(MenuList* list, const c_QvlUndo* undo) {
    if (list->FindFirst(kTagUndo)) {
        const int32_t n = undo ? undo->UndoCount() : 0;
        QvlWriteCountLabel(QvlUndoLabel, n);
        // Acts on the item that FindFirst has just found, so no other search may come in between.
        list->SetEnabled(n > 0);
    }
    if (list->FindFirst(kTagRedo)) {
        const int32_t n = undo ? undo->RedoCount() : 0;
        QvlWriteCountLabel(QvlRedoLabel, n);
        list->SetEnabled(n > 0);
    }
}

void RefreshSavepoint(MenuList* list, const c_QvlPic* pic) {
    for (int32_t t = list->FindFirst(kTagSavepoint); t; t = list->FindNext(kTagSavepoint)) {
        // Argument 1 is the create item, which stays usable and only changes its label. Going back
        // and destroying need an existing savepoint.
        if (list->GetArg() == 1)
            list->SetLabel(pic->savepoint ? "Replace Savepoint" : "Create Savepoint");
        else
            list->SetEnabled(pic->savepoint != 0);
    }
}

// Without a selection the check box is bound to nothing, so no frame reads a layer that
// may be gone.
void BindSelection(MenuList* list, cQvl_Layer_Selection* sel) {
    if (!list->FindFirst(kTagSelection)) return;
    // The argument is the address of the flag itself, so it has to be bound again whenever the
    // current picture or its selection layer changes.
    list->SetArg(sel ? intptr_t(&sel->visible) : 0);
    list->SetEnabled(sel != nullptr);
}

} // namespace

// The level picks one of four separate item sets; an unknown level leaves the list without title
// or items.
EditMenuList::EditMenuList(intptr_t level) : MenuList(level) {
    switch (level) {
    case 0:
        BuildTop(this);
        break;
    case 1:
        BuildCreators(this);
        break;
    case 2:
        BuildModifiers(this);
        break;
    case 3:
        SetTitle("Savepoint");
        AddSavepointItems(this);
        break;
    default:
        break;
    }
}

MenuList* EditMenuList::Create(intptr_t level) {
    return QvlMakeMenu<EditMenuList>(level);
}

// Serves every level: a list that lacks a tag skips that step. Without a current picture it
// unbinds the selection box and stops, because the undo, savepoint and selection steps read the
// picture.
void EditMenuList::Refresh(intptr_t) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) {
        BindSelection(this, nullptr);
        return;
    }
    if (FindFirst(kTagPaste)) {
        Clipboard* clip = Clipboard::Get();
        // Having no clipboard object counts as an empty clipboard.
        SetEnabled(clip && clip->HasContent());
    }
    RefreshUndoRedo(this, pic->undo);
    RefreshSavepoint(this, pic);
    BindSelection(this, pic->selectionLayer);
    // A selection that exists but is switched off disables the modifiers, while its check box
    // stays enabled so that it can be switched on again.
    const bool selected = pic->selectionLayer && pic->selectionLayer->visible;
    for (int32_t t = FindFirst(kTagNeedsSelection); t; t = FindNext(kTagNeedsSelection))
        SetEnabled(selected);
}

} // namespace kiv::tool::qvl
