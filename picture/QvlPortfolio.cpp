// The portfolio's list: access, selection, creation and removal of pictures, and the
// portfolio header "Pfo.Head".
#include "picture/QvlPortfolio.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "host/HostFolders.h"
#include "host/HostText.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "platform/KivGrund.h"
#include "ui/KivDialog.h"

#include <algorithm>

// The colour mark-up "\xA4\xA4" "C" takes the next three bytes as red, green and blue.
const char kQvlStorageWarning[] =
    "\xA4\xA4"
    "C\xFF\x00\x00\xA4\xA4"
    "WS\xA4\xA4"
    "HSWarning!\xA4\xA4"
    "h\xA4\xA4"
    "w\xA4\xA4"
    "c\rInsufficient storage space.\rPlease remove some files\r(e.g. videos, pics, music)\r"
    "before using this app.";
const uint32_t kQvlStorageWarningLength = sizeof(kQvlStorageWarning) - 1;

namespace {

c_QvlPortfolio* gPortfolio = nullptr;

const char* const kDataFolder = "Portfolio_Data";
const char* const kHeaderFile = "Pfo.Head";

// Whether the file of the current folder holds exactly the handle's bytes, on disk: a write of
// them that failed lost nothing. Not when this run's own write left them there unsynced.
bool FileHolds(KivHandle h, const char* name) {
    if (KivFil_WrittenButNotKept(name)) return false;
    const uint32_t n = KivHandle_GetSize(h);
    KivHandle held = KivFil_ReadFileAtMost(name, n);
    const uint8_t* mine = KivHandle_Ptr<uint8_t>(h);
    const bool same = held && KivHandle_GetSize(held) == n &&
                      std::equal(mine, mine + n, KivHandle_Ptr<uint8_t>(held));
    KivHandle_Free(&held);
    return same;
}

std::string LastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// ---- Construction and the virtual operations ------------------------------------------

c_QvlPortfolio::c_QvlPortfolio() {
    gPortfolio = this;
}

c_QvlPortfolio::~c_QvlPortfolio() {
    DestroyAllForTests();
    filterFactory.reset();
    if (gPortfolio == this) gPortfolio = nullptr;
}

void c_QvlPortfolio::DestroyAllForTests() {
    c_QvlPic* p = firstPic;
    firstPic = lastPic = currentPic = nullptr;
    while (p) {
        c_QvlPic* next = p->nextPic;
        delete p;
        p = next;
    }
}

c_QvlPic* c_QvlPortfolio::NewDefaultPic() {
    int32_t w = 0, h = 0;
    GetDefaultPicSize(&w, &h);
    c_QvlPic* pic = NewPic("Noname", w, h, kQvlPicAfterCurrent);
    if (pic) pic->NewGfxLayer();
    return pic;
}

void c_QvlPortfolio::OnPicLoaded(c_QvlPic*) {}

void c_QvlPortfolio::GetDefaultPicSize(int32_t* w, int32_t* h) {
    KivGrund_GetScreenSize(w, h);
    if (*w <= 0 || *h <= 0) *w = 1024, *h = 768;
}

bool c_QvlPortfolio::EnterPortfolioFolder(bool create) {
    return KivFil_SelectFolder(kKivFolder_Documents, create) &&
           KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Portfolio", create);
}

bool c_QvlPortfolio::EnterExportFolder(bool create) {
    return KivFil_SelectFolder(kKivFolder_Documents, create) &&
           KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Export", create);
}

int32_t c_QvlPortfolio::MinFreeStorageMB() {
    return 1024;
}

// ---- Access ---------------------------------------------------------------------------

c_QvlPortfolio* c_QvlPortfolio::Get() {
    return gPortfolio;
}

c_QvlPic* c_QvlPortfolio::GetCurrentPic() const {
    return currentPic ? currentPic : firstPic;
}

c_QvlPic* c_QvlPortfolio::CurrentPic() {
    return gPortfolio ? gPortfolio->GetCurrentPic() : nullptr;
}

int32_t c_QvlPortfolio::CountPics() const {
    int32_t n = 0;
    for (const c_QvlPic* p = firstPic; p; p = p->nextPic) ++n;
    return n;
}

c_QvlPic* c_QvlPortfolio::FindPic(int32_t uniqueId) const {
    if (uniqueId == 0) return nullptr;
    for (c_QvlPic* p = firstPic; p; p = p->nextPic)
        if (p->uniqueId == uniqueId) return p;
    return nullptr;
}

void c_QvlPortfolio::CreateFilterFactory() {
    if (!filterFactory) filterFactory = std::make_unique<duvaruzodazodi::FilterFactory>();
}

// ---- Selection ------------------------------------------------------------------------

bool c_QvlPortfolio::SelectPic(c_QvlPic* pic) {
    if (!pic || pic == currentPic) return true;
    // A picture whose folder left its path since it was read (moved, deleted, another put
    // there) holds no pixels in memory, and its files are not there to read: it would open as
    // an empty page that takes no stroke. The picture in hand stays, and the user is told.
    if (const c_QvlPic::FolderAtPath at = pic->OwnFolderNow();
        at != c_QvlPic::FolderAtPath::kInPlace) {
        const std::string line = FolderLeftLine(QvlApp_DrawingName(pic), pic->ShownFolderPath(),
                                                at == c_QvlPic::FolderAtPath::kOther);
        NoteDamage(currentPic ? line + "\r" + TakesTheStrokesLine(currentPic) : line);
        return false;
    }
    // One not opened in this run whose header cannot be read now would open as an empty page
    // that no save may write: the picture in hand stays, and the user is told as the start
    // tells it. Chosen again once the header reads, it opens.
    if (pic->layerListUnread && !pic->HeaderReadsWhole()) {
        const std::string line =
            UnreadableFolderLine(QvlApp_DrawingName(pic), pic->ShownFolderPath());
        NoteDamage(currentPic ? line + "\r" + TakesTheStrokesLine(currentPic) : line);
        return false;
    }
    // Never leave a picture whose pixels did not reach the disk: it stays current, whole.
    if (!SaveCurrentPic(true)) {
        TellSaveFailure();
        return false;
    }
    if (viewed) lastViewedId = currentPic ? currentPic->uniqueId : 0;
    pic->Load();
    currentPic = pic;
    viewed = 0;
    return true;
}

void c_QvlPortfolio::SelectNextPic() {
    c_QvlPic* cur = GetCurrentPic();
    if (cur) SelectPic(cur->nextPic ? cur->nextPic : firstPic);
}

void c_QvlPortfolio::SelectPrevPic() {
    c_QvlPic* cur = GetCurrentPic();
    if (cur) SelectPic(cur->prevPic ? cur->prevPic : lastPic);
}

void c_QvlPortfolio::SelectPicById(int32_t uniqueId) {
    SelectPic(FindPic(uniqueId));
}

// ---- Creation and removal -------------------------------------------------------------

void c_QvlPortfolio::LinkPic(c_QvlPic* pic, int32_t position) {
    c_QvlPic* cur = currentPic ? currentPic : lastPic;
    switch (position) {
    case kQvlPicAfterCurrent:
        pic->prevPic = cur;
        pic->nextPic = cur->nextPic;
        if (cur->nextPic) cur->nextPic->prevPic = pic;
        cur->nextPic = pic;
        break;
    case kQvlPicBeforeCurrent:
        pic->nextPic = cur;
        pic->prevPic = cur->prevPic;
        if (cur->prevPic) cur->prevPic->nextPic = pic;
        cur->prevPic = pic;
        break;
    case kQvlPicBeforeFirst:
        pic->nextPic = firstPic;
        pic->prevPic = nullptr;
        firstPic->prevPic = pic;
        break;
    default:
        pic->prevPic = lastPic;
        pic->nextPic = nullptr;
        lastPic->nextPic = pic;
        break;
    }
}

void c_QvlPortfolio::RecomputeEnds(c_QvlPic* from) {
    if (!from) {
        firstPic = lastPic = nullptr;
        return;
    }
    firstPic = lastPic = from;
    while (firstPic->prevPic) firstPic = firstPic->prevPic;
    while (lastPic->nextPic) lastPic = lastPic->nextPic;
}

bool c_QvlPortfolio::UniqueIdInUse(int32_t id, const c_QvlPic* except) const {
    for (const c_QvlPic* p = firstPic; p; p = p->nextPic)
        if (p != except && p->uniqueId == id) return true;
    return false;
}

void c_QvlPortfolio::AddPic(c_QvlPic* pic, int32_t position) {
    if (!pic) return;
    pic->portfolio = this;
    delete pic->undo;
    pic->undo = new c_QvlUndo(pic);
    pic->prevPic = pic->nextPic = nullptr;
    if (!firstPic) {
        firstPic = lastPic = currentPic = pic;
    } else {
        LinkPic(pic, position);
        RecomputeEnds(pic);
    }
    const bool numbered = pic->number == 0;
    if (numbered) {
        // A name that something else holds on disk (a stray file) is passed over: the new
        // picture's folder must be one that can be made, or none of its saves could work.
        const bool reached = EnterPortfolioFolder(true);
        // Nor does it take a number or an id of the drawings a start that could not reach
        // the disk never read.
        std::vector<int32_t> held;
        if (reached && diskUnread_) LearnWhatDiskHolds(&held);
        do {
            pic->number = ++highestNumber;
        } while (reached && highestNumber < INT32_MAX &&
                 KivFil_Exists(pic->FolderNameFor(pic->number).c_str()));
        pic->dirty = 1;
    }
    // An id that another picture holds already (an imported native file keeps its own)
    // would make two pictures one for FindPic, the bookmarks and "Pfo.Head".
    if (pic->uniqueId == 0 || UniqueIdInUse(pic->uniqueId, pic)) {
        pic->uniqueId = ++highestUniqueId;
        pic->dirty = 1;
    }
    highestUniqueId = std::max(highestUniqueId, pic->uniqueId);
    if (numbered && EnterPortfolioFolder(true)) {
        std::string path;
        pic->BuildFolderPath(&path);
        // A folder not made here is not the picture's: its first save looks for one.
        if (!KivFil_ChangeDir(path.c_str(), true))
            KivHandle_Free(&pic->folderName);
        else
            pic->KeepCurrentFolderAsItsOwn();
    }
}

void c_QvlPortfolio::InsertNewPic(c_QvlPic* pic, int32_t position) {
    if (!pic) return;
    if (!firstPic) {
        AddPic(pic, position);
        return;
    }
    if (!currentPic) SelectPic(lastPic);
    AddPic(pic, position);
    SelectPic(pic);
    RecomputeEnds(pic);
}

c_QvlPic* c_QvlPortfolio::NewPic(const char* name, int32_t w, int32_t h, int32_t position) {
    c_QvlPic* pic = new c_QvlPic(w, h);
    pic->SetName(name);
    InsertNewPic(pic, position);
    return pic;
}

void c_QvlPortfolio::UnlinkPic(c_QvlPic* pic) {
    if (!pic) return;
    if (lastViewedId == pic->uniqueId) lastViewedId = 0;
    if (sourcePicId == pic->uniqueId) sourcePicId = 0;
    delete pic->undo;
    pic->undo = nullptr;
    c_QvlPic* neighbour = pic->nextPic ? pic->nextPic : pic->prevPic;
    if (pic->prevPic) pic->prevPic->nextPic = pic->nextPic;
    if (pic->nextPic) pic->nextPic->prevPic = pic->prevPic;
    if (firstPic == pic) firstPic = pic->nextPic;
    if (lastPic == pic) lastPic = pic->prevPic;
    pic->prevPic = pic->nextPic = nullptr;
    RecomputeEnds(neighbour);
    if (currentPic == pic) {
        currentPic = nullptr;
        SelectPic(neighbour);
    }
}

void c_QvlPortfolio::DestroyPic(c_QvlPic* pic) {
    if (!pic) pic = currentPic;
    if (!pic || CountPics() <= 1) return;
    RemoveWithFolder(pic);
}

void c_QvlPortfolio::DiscardNewPic(c_QvlPic* pic) {
    if (pic) RemoveWithFolder(pic);
}

void c_QvlPortfolio::RemoveWithFolder(c_QvlPic* pic) {
    bool member = false;
    for (c_QvlPic* p = firstPic; p; p = p->nextPic) member = member || p == pic;
    if (!member) return;
    if (pic->undo) {
        pic->undo->ClearUndoFiles(true);
        pic->undo->ClearSavepoint(true);
    }
    UnlinkPic(pic);
    // The folder goes only when it is what it must be: a real folder directly inside the
    // portfolio folder, by the picture's own name, and the one this run read or made for it.
    // A failed entry, a link leading elsewhere, a damaged name or another folder put at its
    // path deletes nothing.
    const std::string name = LastComponent(pic->GetFolderName());
    if (!name.empty() && name != "." && name != ".." && EnterPortfolioFolder(false)) {
        const std::string portfolioFolder = KivHost_CurrentFolder();
        const std::string expected = portfolioFolder + "/" + KivHost_MacRomanToUtf8(name);
        if (KivFil_ChangeDir(name.c_str(), false) && KivHost_CurrentFolder() == expected &&
            pic->InItsOwnFolder()) {
            KivFil_DeleteAllFilesHere();
            if (EnterPortfolioFolder(false) && KivHost_CurrentFolder() == portfolioFolder)
                KivFil_DeleteFile(name.c_str());
        }
    }
    delete pic;
}

// ---- The portfolio header -------------------------------------------------------------

bool c_QvlPortfolio::SaveCurrentPic(bool unload) {
    if (!currentPic) return true;
    return SavePicNoted(currentPic, QvlSaveLayers::kWrite,
                        unload ? QvlUnload::kUnload : QvlUnload::kKeep);
}

bool c_QvlPortfolio::SavePicNoted(c_QvlPic* pic, QvlSaveLayers layers, QvlUnload unload) {
    KivFil_ClearFailure();
    saveFailure_ = {};
    if (pic->Save(layers, unload)) return true;
    saveFailure_.picture = QvlApp_DrawingName(pic);
    NoteFailureReason();
    return false;
}

void c_QvlPortfolio::NoteFailureReason() {
    saveFailure_.reason = KivFil_FirstFailure();
    saveFailure_.inTheWay = KivFil_FirstFailurePath();
    // Every save of a run without HOME fails as its start did: the advice is the start's.
    saveFailure_.homeUnset = startFailure_.homeUnset;
}

bool c_QvlPortfolio::SaveHeader(bool unload) {
    if (!currentPic) return true;
    // Kept loaded until the header is written too: a quit held by a failure goes on with
    // the drawing as it was.
    const bool picSaved = SaveCurrentPic(false);
    bool written = EnterPortfolioFolder(true) && KivFil_ChangeDir(kDataFolder, true);
    KivHandle h = written ? KivHandle_AllocZeroed(1024) : nullptr;
    if (h) {
        uint8_t* p = KivHandle_Ptr<uint8_t>(h);
        KivBytes_PutLE32(p, kQvlPfoHeadLength);
        KivBytes_PutLE32(p + 4, kQvlPfoHeadTag);
        KivBytes_PutLE32(p + 16, uint32_t(currentPic->uniqueId));
        KivBytes_PutLE32(p + 20, uint32_t(highestUniqueId));
    }
    // A header the disk holds already loses nothing where it cannot be written (a full disk).
    written = h && KivHandle_Resize(h, kQvlPfoHeadLength) &&
              (KivFil_WriteFile(h, kHeaderFile) || FileHolds(h, kHeaderFile));
    KivHandle_Free(&h);
    if (!written) {
        saveFailure_.header = true;
        NoteFailureReason();
    }
    if (!picSaved || !written) return false;
    // Everything is on disk: this save only gives the pixels up, and keeps them (with what
    // failed noted) when it fails.
    return !unload || SaveCurrentPic(true);
}

QvlFolderHolds c_QvlPortfolio::WhatStandsAt(const std::string& portfolioPath) const {
    if (!KivHost_IsFolder(portfolioPath)) return QvlFolderHolds::kNothing;
    for (const c_QvlPic* p = firstPic; p; p = p->nextPic) {
        const std::string folder = p->GetFolderName();
        if (!folder.empty() && !p->HoldsWhatWasRead(portfolioPath + KivHost_MacRomanToUtf8(folder)))
            return QvlFolderHolds::kSomethingElse;
    }
    return QvlFolderHolds::kWhatWasRead;
}

void c_QvlPortfolio::AdoptFoldersAtTheirPaths() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic) p->AdoptFolderAtItsPath();
}

void c_QvlPortfolio::TellSaveFailure() {
    if (!saveFailure_.Any()) return;
    const std::string text = QvlSaveFailure_Message(saveFailure_);
    if (!QvlDesktop_IsMessageShown(text.c_str())) cKiv_Window_Info::Open(text.c_str(), 0);
}

bool c_QvlPortfolio::ParseHeaderRecord(const void* bytes, uint32_t length, uint32_t* currentId,
                                       uint32_t* highestId) {
    if (!bytes || KivChunks_Validate(bytes, length) < 0) return false;
    const uint8_t* p = KivChunks_FindPayloadPtr(kQvlPfoHeadTag, bytes, length, 16);
    if (!p) return false;
    *currentId = KivBytes_GetLE32(p + 8);
    *highestId = KivBytes_GetLE32(p + 12);
    return true;
}

void c_QvlPortfolio::LoadHeader() {
    KivFil_ClearFailure();
    diskUnread_ = !EnterPortfolioFolder(true) || !KivFil_ChangeDir(kDataFolder, true);
    if (diskUnread_) {
        // Told now, not at the first stroke; and the undo steps that fail for the same
        // reason are not told again.
        startFailureTold_ = true;
        startFailure_.reason = KivFil_FirstFailure();
        startFailure_.inTheWay = KivFil_FirstFailurePath();
        const std::string home = KivHost_HomeFolder(), path = KivHost_FirstWriteErrorPath();
        startFailure_.homeUnset =
            KivHost_HomeUnset() && (home.empty() || path.empty() || path.rfind(home, 0) == 0);
        const std::string text = QvlSaveFailure_StartMessage(
            startFailure_.reason, startFailure_.inTheWay, startFailure_.homeUnset);
        if (!QvlDesktop_IsMessageShown(text.c_str())) cKiv_Window_Info::Open(text.c_str(), 0);
        return;
    }
    KivFil_RemoveStaleTemporaries();
    KivHandle h = KivFil_ReadFile(kHeaderFile);
    uint32_t remembered = 0, highest = 0;
    const bool valid = h && ParseHeaderRecord(h->data, KivHandle_GetSize(h), &remembered, &highest);
    KivHandle_Free(&h);
    if (valid)
        highestUniqueId =
            std::max(highestUniqueId, int32_t(std::min<uint32_t>(highest, uint32_t(INT32_MAX))));
    LoadAllPics();
    // The scan left its last picture current without loading it; only the remembered one
    // is selected (the start-up selects the first when none is).
    currentPic = nullptr;
    if (valid) {
        if (c_QvlPic* pic = FindPic(int32_t(remembered))) SelectPic(pic);
        currentKeptUnread_ = !currentPic && std::find(keptIds_.begin(), keptIds_.end(),
                                                      int32_t(remembered)) != keptIds_.end();
    }
    if (!SaveHeader(false)) TellSaveFailure();
}

bool c_QvlPortfolio::ToldAtStart(KivFilFailure reason, const std::string& inTheWay) const {
    return startFailureTold_ && reason == startFailure_.reason &&
           inTheWay == startFailure_.inTheWay;
}

void c_QvlPortfolio::ClearAllUndo() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic)
        if (p->undo) p->undo->ClearUndoFiles(false);
}
