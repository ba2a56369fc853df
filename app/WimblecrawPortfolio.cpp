#include "app/WimblecrawPortfolio.h"

#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawMenus.h"
#include "app/WimblecrawNamedPalette.h"
#include "app/WimblecrawSettings.h"
#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "host/HostFolders.h"
#include "host/HostText.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"
#include "platform/KivGrund.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace wimblecraw {

namespace {

Portfolio* gPortfolio = nullptr;
int32_t gToldOutOfReach = 0;             // the drawing last told to be in no slot
bool gToldNoSlotAtStart = false;         // drawings a start found no free slot for, told
int32_t gKeptIds[WipSlots::kCount] = {}; // the ids as the settings file holds them
bool gToldListUnsaved = false;           // a failed write of the list, told until one works
constexpr int32_t kColourLayerKind = 1;
constexpr int32_t kViewFitWhole = 3;
constexpr int32_t kLoadingMessage = 1;

// A new drawing that had to leave an id the disk held for another keeps its slot.
void FollowNewId(int32_t from, int32_t to) {
    if (from == 0) return;
    for (int32_t& id : WipSlots::ids)
        if (id == from) id = to;
    if (gToldOutOfReach == from) gToldOutOfReach = to;
    WipSlots::Keep();
}

// Whether the drawings' folder could not be read at the start.
bool DrawingsUnread() {
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    return portfolio && portfolio->DrawingsUnread();
}

} // namespace

// ---- The portfolio --------------------------------------------------------------------

Portfolio::Portfolio() {
    integerFitZoom = 1;
    CreateFilterFactory();
    gPortfolio = this;
    gToldOutOfReach = 0;
    gToldNoSlotAtStart = false;
    // The start's box about the settings' folder told that the list cannot be written there.
    gToldListUnsaved = KivGrund_DataFolderToldAtStart();
    // The picture model's messages name a drawing as the slot list does, and a stroke on a
    // layer that cannot take it is told as the Layers menu tells it.
    // An imported picture takes a slot, from which it is opened again, or is not imported.
    QvlServices_SetApp({.DrawingName = DrawingName,
                        .LayerName = DrawingLayerName,
                        .TellLayerNotDrawable = TellLayerNotDrawable,
                        .HasFreePlace = [] { return WipSlots::FirstFree() >= 0; },
                        .TakePlace = [](const c_QvlPic* pic) { WipSlots::GiveSlot(pic); },
                        .PlaceDrawings = WipSlots::PlaceDrawings,
                        .PicIdChanged = FollowNewId,
                        .PlacesKept = WipSlots::PlacesKept});
}

Portfolio::~Portfolio() {
    if (gPortfolio != this) return;
    gPortfolio = nullptr;
    QvlServices_SetApp({});
}

Portfolio* Portfolio::Get() {
    return gPortfolio;
}

bool Portfolio::EnterPortfolioFolder(bool create) {
    // A folder at the path that is not the one this run locked and read (that one was moved
    // under it) may be another run's: a save into it would leave only the layers that changed.
    // Taken back where it holds what this run read, wherever a save or a read meets it (before
    // the folder is selected: the take-back enters folders); else refused as a failed entry
    // is, in the folder above.
    const bool ours = TakeBackFoldersPutBack() || KivGrund_DrawingsFolderInPlace();
    if (!KivFil_SelectFolder(kKivFolder_AppSupport)) return false;
    if (!ours) return KivFil_ChangeDir(nullptr, false);
    return KivFil_ChangeDir(kPortfolioFolder, create);
}

std::string Portfolio::FolderPath() {
    return KivHost_StandardFolder(kKivFolder_AppSupport) + "/" + kPortfolioFolder;
}

bool Portfolio::TakeBackFoldersPutBack() {
    const std::string folder = FolderPath();
    bool takenBack = false;
    if (!KivGrund_TakeBackMovedFolders(
            [&] { return WhatStandsAt(folder) == QvlFolderHolds::kWhatWasRead; }, &takenBack))
        return false;
    if (takenBack) AdoptFoldersAtTheirPaths();
    return true;
}

void Portfolio::TellWhatStandsThere(QvlSaveFailure* failure) const {
    if (failure->reason != KivFilFailure::kMoved || failure->inTheWay.empty()) return;
    // Every entry tried to take back what stands at the path of a folder that moved: a folder
    // there now is not the one this run used, and where nothing stands, nothing replaced it.
    KivHostFileId id;
    const KivHostAtPath at = KivHost_FolderAt(KivHost_MacRomanToUtf8(failure->inTheWay), &id);
    failure->gone = at == KivHostAtPath::kNothing;
    failure->notTheOneRead = at == KivHostAtPath::kFolder;
}

bool Portfolio::EnterExportFolder(bool create) {
    return KivFil_SelectFolder(kKivFolder_Pictures) && KivFil_ChangeDir("Wimblecraw", create);
}

int32_t Portfolio::MinFreeStorageMB() {
    int32_t w = 0, h = 0;
    GetDefaultPicSize(&w, &h);
    return int32_t((uint32_t(w) * uint32_t(h) * 48u) >> 20);
}

c_QvlPic* Portfolio::NewDefaultPic() {
    int32_t w = 0, h = 0;
    GetDefaultPicSize(&w, &h);
    // The slot list may name drawings the start could not read: a new drawing takes none of
    // their ids, so that no slot of theirs follows it when its first save changes its id.
    if (DrawingsUnread())
        highestUniqueId = std::max(
            highestUniqueId, *std::max_element(std::begin(WipSlots::ids), std::end(WipSlots::ids)));
    c_QvlPic* pic = NewPic("Noname", w, h, kQvlPicAfterCurrent);
    if (!pic) return nullptr;
    NamedPalette::GetRgb(NamedPalette::Get(), NamedPalette::kDefaultPaper, &pic->paperR,
                         &pic->paperG, &pic->paperB);
    // Made current among other pictures, it was loaded and topped up already: no fourth.
    if (pic->CountLayersOfKind(kColourLayerKind) == 0)
        if (c_QvlLayer* layer = pic->NewGfxLayer()) layer->SetName("Gfx");
    OnPicLoaded(pic);
    // Every new drawing is reached from the slot list, and named after its slot, from the
    // start: the first of a fresh portfolio, and one made where a drawing cannot be read.
    WipSlots::GiveSlot(pic);
    return pic;
}

void Portfolio::OnPicLoaded(c_QvlPic* pic) {
    if (!pic) return;
    int32_t W = 0, H = 0;
    GetDefaultPicSize(&W, &H);
    if (pic->UpdateBlankFlag() && (pic->width != W || pic->height != H)) {
        if (pic->width == H && pic->height == W)
            pic->Turn(1);
        else
            pic->AddMargins(0, W - pic->width, 0, H - pic->height);
        QvlPicView_SetRebuild();
    }
    bool added = false;
    for (int32_t n = pic->CountLayersOfKind(kColourLayerKind); n < kDrawingLayers; ++n) {
        c_QvlLayer* layer = pic->NewGfxLayer();
        if (!layer) break;
        layer->SetName("Gfx");
        added = true;
    }
    if (added) pic->SetCurrentLayer(pic->GetTopLayer());
    pic->viewMode = kViewFitWhole;
    // The centre of the picture as it is now, turned or padded.
    pic->viewX = pic->width / 2;
    pic->viewY = pic->height / 2;
}

// ---- The slots ------------------------------------------------------------------------

int32_t WipSlots::ids[WipSlots::kCount] = {};
int32_t WipSlots::listed[WipSlots::kCount] = {};
const char* const WipSlots::names[WipSlots::kCount] = {
    "Drawing 1", "Drawing 2", "Drawing 3", "Drawing 4", "Drawing 5",
    "Drawing 6", "Drawing 7", "Drawing 8", "Drawing 9", "Drawing 10"};
const char WipSlots::kNotStarted[] = "not started yet";
const char WipSlots::kUnreadableMark[] = " (unreadable)";
const char WipSlots::kHelp[] = "Go to this drawing.";

int32_t WipSlots::SlotOf(int32_t uniqueId) {
    for (int32_t i = 0; i < kCount; ++i)
        if (ids[i] == uniqueId) return i;
    return -1;
}

namespace {

// The id a slot lists: 0 for none, and for an id an earlier slot holds, as a drawing keeps only
// its first slot.
int32_t ListedId(int32_t slot) {
    const int32_t id = WipSlots::ids[slot];
    return id != 0 && WipSlots::SlotOf(id) == slot ? id : 0;
}

} // namespace

bool WipSlots::IsEmpty(int32_t slot) {
    if (slot < 0 || slot >= kCount) return false;
    const int32_t id = ListedId(slot);
    if (id == 0) return true;
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!portfolio || portfolio->FindPic(id) || portfolio->DrawingsUnread()) return false;
    const std::vector<int32_t>& kept = portfolio->KeptIds();
    return std::find(kept.begin(), kept.end(), id) == kept.end() && !IsUnreadable(slot);
}

std::string WipSlots::UnreadablePath(int32_t slot) {
    if (slot < 0 || slot >= kCount) return {};
    const int32_t id = ListedId(slot);
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (id == 0 || !portfolio || portfolio->FindPic(id)) return {};
    // The start could not read the drawings: each may be on the disk it could not reach.
    if (portfolio->DrawingsUnread())
        return KivHost_Utf8ToMacRoman(KivHost_StandardFolder(kKivFolder_AppSupport) + "/" +
                                      kPortfolioFolder);
    // A folder whose header gave no id may hold any drawing the portfolio lacks.
    const std::string own = portfolio->KeptFolderPath(id);
    return own.empty() ? portfolio->KeptFolderPath(0) : own;
}

bool WipSlots::IsUnreadable(int32_t slot) {
    return !UnreadablePath(slot).empty();
}

int32_t WipSlots::FirstEmpty() {
    for (int32_t i = 0; i < kCount; ++i)
        if (IsEmpty(i)) return i;
    return -1;
}

namespace {

// The drawing in the slot holds no stroke.
bool HoldsBlankDrawing(int32_t slot) {
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    c_QvlPic* pic =
        portfolio && WipSlots::ids[slot] != 0 ? portfolio->FindPic(WipSlots::ids[slot]) : nullptr;
    return pic && pic->UpdateBlankFlag();
}

const char kNoSlotAtStart[] = "\xA4\xA4HLAll ten Work In Progress slots are taken.\r";
const char kNoSlotAtStartEnd[] = "They are kept on the disk,\r"
                                 "and take a slot at the next start\r"
                                 "once one is free.\r"
                                 "If all slots are taken, you should 'Export'\r"
                                 "one of them and then 'Clear' it\r"
                                 "to make room for a new drawing.";

} // namespace

bool WipSlots::IsFree(int32_t slot) {
    return IsEmpty(slot) || (slot >= 0 && slot < kCount && HoldsBlankDrawing(slot));
}

int32_t WipSlots::FirstFree() {
    if (const int32_t slot = FirstEmpty(); slot >= 0) return slot;
    const c_QvlPic* current = c_QvlPortfolio::CurrentPic();
    int32_t currents = -1;
    for (int32_t i = 0; i < kCount; ++i) {
        if (!IsFree(i)) continue;
        if (!current || ids[i] != current->uniqueId) return i;
        currents = i;
    }
    return currents;
}

int32_t WipSlots::GiveSlot(const c_QvlPic* pic) {
    const bool had = pic && SlotOf(pic->uniqueId) >= 0;
    const int32_t slot = TakeSlot(pic);
    if (slot >= 0 && !had) Keep();
    return slot;
}

int32_t WipSlots::TakeSlot(const c_QvlPic* pic) {
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!pic || pic->uniqueId == 0 || !portfolio || portfolio->FindPic(pic->uniqueId) != pic)
        return -1;
    int32_t slot = SlotOf(pic->uniqueId);
    if (slot < 0 && (slot = FirstFree()) >= 0) ids[slot] = pic->uniqueId;
    return slot;
}

void WipSlots::PlaceDrawings() {
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    int32_t left = 0;
    for (c_QvlPic* p = portfolio ? portfolio->firstPic : nullptr; p; p = p->nextPic)
        if (p->uniqueId != 0 && SlotOf(p->uniqueId) < 0 && !p->UpdateBlankFlag() && GiveSlot(p) < 0)
            ++left;
    if (left == 0 || gToldNoSlotAtStart) return;
    gToldNoSlotAtStart = true;
    const std::string count = left == 1 ? std::string("One drawing is in none of them.\r")
                                        : std::to_string(left) + " drawings are in none of them.\r";
    cKiv_Window_Info::Open((kNoSlotAtStart + count + kNoSlotAtStartEnd).c_str(), 0);
}

void WipSlots::Keep() {
    if (PlacesKept() || DrawingsUnread()) return;
    if (WriteSettings()) {
        gToldListUnsaved = false;
        return;
    }
    if (gToldListUnsaved) return;
    gToldListUnsaved = true;
    const std::string text = QvlSaveFailure_Message(SettingsFailure());
    if (!QvlDesktop_IsMessageShown(text.c_str())) cKiv_Window_Info::Open(text.c_str(), 0);
}

void WipSlots::MarkKept() {
    std::copy(std::begin(ids), std::end(ids), gKeptIds);
}

void WipSlots::ListForWrite() {
    std::copy_n(DrawingsUnread() ? gKeptIds : ids, kCount, listed);
}

void WipSlots::MarkWritten() {
    std::copy(std::begin(listed), std::end(listed), gKeptIds);
}

bool WipSlots::PlacesKept() {
    return std::equal(std::begin(ids), std::end(ids), gKeptIds);
}

// ---- The slot menu --------------------------------------------------------------------

WorkInProgressMenu::WorkInProgressMenu(intptr_t level) : MenuList(level) {
    SetTitle(level == 1 ? "Work In Progress" : "Current Drawing");
    if (level != 1) {
        AddSubmenu("All Work In Progress",
                   "Contains 10 slots for your\runfinished drawings,\rthat "
                   "are automatically\rsaved between sessions.\r\rIf all slots are taken,\ryou "
                   "should 'Export'\rone of them and then\r'Clear' it to make room\rfor a new "
                   "drawing.",
                   Create, 1, 0);
        AddSeparator(0);
        AddSubmenu("Layers", "The layer control menu,\rwhere you can switch\rbetween layers.",
                   LayersMenu::Create, 0, 0);
        AddSubmenu("Paper Color", "Choose a new\rpaper color.", BackgroundMenu::Create, 0, 0);
        AddSeparator(0);
        AddAction("Clear Drawing", "Erase this drawing\rand start over\rfrom scratch.", 0,
                  ClearDrawingAction, 0, 0);
        AddSeparator(0);
        AddAction("Export Drawing",
                  "The work in progress\ris automatically saved,\rso you don't have\rto use the "
                  "export function\runtil your drawing\ris finished.\r\rExported drawings\rcan "
                  "be found in your\rPictures/Photos folder,\rpossibly inside an\rWimblecraw "
                  "folder.",
                  1, ExportDrawingAction, 0, 0);
        AddHelpSection(kHelpSaving, this);
    }
    Refresh(level);
}

kiv::ui::MenuList* WorkInProgressMenu::Create(intptr_t level) {
    return new WorkInProgressMenu(level);
}

void WorkInProgressMenu::Refresh(intptr_t level) {
    if (level == 1) RefreshSlots();
}

namespace {

// The slot names with the unreadable mark; the menu keeps pointers to its labels.
const std::array<std::string, WipSlots::kCount>& UnreadableLabels() {
    static const std::array<std::string, WipSlots::kCount> labels = [] {
        std::array<std::string, WipSlots::kCount> made;
        for (int32_t i = 0; i < WipSlots::kCount; ++i)
            made[i] = std::string(WipSlots::names[i]) + WipSlots::kUnreadableMark;
        return made;
    }();
    return labels;
}

} // namespace

void WorkInProgressMenu::RefreshSlots() {
    c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!portfolio) return;
    const c_QvlPic* current = portfolio->GetCurrentPic();
    const int32_t currentId = current ? current->uniqueId : 0;
    Clear();
    WipSlots::GiveSlot(current);
    for (int32_t i = 0; i < WipSlots::kCount; ++i) {
        const int32_t id = WipSlots::ids[i];
        if (id != 0)
            for (int32_t j = i + 1; j < WipSlots::kCount; ++j)
                if (WipSlots::ids[j] == id) WipSlots::ids[j] = 0;
        c_QvlPic* pic = id != 0 ? portfolio->FindPic(id) : nullptr;
        const bool started = pic && !pic->UpdateBlankFlag();
        const char* label = started ? WipSlots::names[i] : WipSlots::kNotStarted;
        if (WipSlots::IsUnreadable(i)) label = UnreadableLabels()[i].c_str();
        AddItem(label, WipSlots::kHelp, SelectWipSlotAction, i, 0, 0, id != 0 && id == currentId, 0,
                1);
    }
    WipSlots::Keep();
    AddHelpSection(kHelpSaving, this);
}

// ---- Choosing a slot ------------------------------------------------------------------

namespace {

void SelectWipSlotJob(cKiv_Window*, KivMouseZone*, intptr_t value) {
    SelectWipSlot(int32_t(value));
}

const char kNoSlotLeft[] = "\xA4\xA4HLAll ten Work In Progress slots are taken.\r"
                           "This drawing is in none of them:\r"
                           "once you go to another drawing,\r"
                           "it cannot be opened here again.\r"
                           "Export it first to keep it,\r"
                           "then choose the slot again.";

// Whether leaving the drawing now would put it out of reach unseen: drawn on, in no slot and
// with none free. The first try is told and goes nowhere; the next one leaves it.
bool StopsOutOfReach(c_QvlPic* pic) {
    if (!pic || pic->UpdateBlankFlag() || WipSlots::GiveSlot(pic) >= 0 ||
        gToldOutOfReach == pic->uniqueId)
        return false;
    gToldOutOfReach = pic->uniqueId;
    cKiv_Window_Info::Open(kNoSlotLeft, 0);
    return true;
}

} // namespace

void SelectWipSlotAction(cKiv_Window*, KivMouseZone* zone) {
    if (!zone || !gKiv_Desktop) return;
    // The menu may be gone when the job runs: the slot travels as the job's value.
    gKiv_Desktop->RunWithBusyMessage(SelectWipSlotJob, nullptr, zone->intArg, kLoadingMessage);
}

void SelectWipSlot(int32_t slot) {
    Portfolio* portfolio = Portfolio::Get();
    if (!portfolio || slot < 0 || slot >= WipSlots::kCount) return;
    // A drawing that cannot be read keeps its slot: nothing is opened over it. Its folder is
    // read again first, so that files put back open it.
    if (WipSlots::IsUnreadable(slot)) portfolio->ReadKeptFolder(WipSlots::ids[slot]);
    if (WipSlots::IsUnreadable(slot)) {
        portfolio->NoteDamage(c_QvlPortfolio::UnreadableFolderLine(WipSlots::names[slot],
                                                                   WipSlots::UnreadablePath(slot)));
        return;
    }
    c_QvlPic* previous = portfolio->currentPic;
    // The drawing left may take a free slot here, the chosen one among them: then it stays.
    if (portfolio->FindPic(WipSlots::ids[slot]) != previous && StopsOutOfReach(previous)) return;
    if (c_QvlPic* pic = portfolio->FindPic(WipSlots::ids[slot])) {
        // A drawing that could not be saved stays current (the select told it): no id changed.
        if (!portfolio->SelectPic(pic)) {
            QvlPicView_SetRebuild();
            return;
        }
    } else {
        // A drawing that could not be saved stays current, whole.
        if (!portfolio->SaveCurrentPic(true)) {
            portfolio->TellSaveFailure();
            return;
        }
        // The new drawing is this slot's, whatever it held.
        const int32_t held = WipSlots::ids[slot];
        WipSlots::ids[slot] = 0;
        if (c_QvlPic* made = portfolio->NewDefaultPic()) {
            // The chosen slot only, even where the new drawing is the portfolio's first.
            for (int32_t& id : WipSlots::ids)
                if (id == made->uniqueId) id = 0;
            WipSlots::ids[slot] = made->uniqueId;
        } else {
            WipSlots::ids[slot] = held;
            // Nothing could be made: back to the drawing left; the slot keeps its id.
            if (previous) {
                portfolio->currentPic = previous;
                previous->Load();
            }
        }
    }
    WipSlots::Keep();
    QvlPicView_SetRebuild();
}

std::string DrawingName(const c_QvlPic* pic) {
    if (!pic) return {};
    const int32_t slot = pic->uniqueId != 0 ? WipSlots::SlotOf(pic->uniqueId) : -1;
    if (slot >= 0) return WipSlots::names[slot];
    // The current drawing in no slot (settings that were never written) is named after the
    // slot the list, when opened, or the quit gives it.
    if (pic == c_QvlPortfolio::CurrentPic())
        if (const int32_t free = WipSlots::FirstFree(); free >= 0) return WipSlots::names[free];
    return pic->GetName();
}

const DrawingLayerItem kDrawingLayerItems[kDrawingLayers] = {
    {"Foreground Layer", 2}, {"Middle Ground Layer", 1}, {"Background Layer", 0}};

c_QvlLayer* DrawingLayerAt(const c_QvlPic* pic, int32_t place) {
    const int32_t n = pic ? pic->CountLayers() : 0;
    if (n <= 0) return nullptr;
    place = std::clamp(place, 0, n - 1);
    c_QvlLayer* layer = pic->GetFirstLayer();
    for (int32_t i = 0; i < place && layer; ++i) layer = layer->GetNext();
    return layer;
}

std::string DrawingLayerName(const c_QvlPic* pic, const c_QvlLayer* layer) {
    for (const DrawingLayerItem& item : kDrawingLayerItems)
        if (layer && DrawingLayerAt(pic, item.place) == layer) return item.name;
    return {};
}

std::string ExportName(const c_QvlPic* pic, uint32_t seconds) {
    if (!pic) return {};
    return DrawingName(pic) + " (" + std::to_string(seconds) + ")";
}

} // namespace wimblecraw
