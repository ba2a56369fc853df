// A picture's folder inside the portfolio folder, and moving the picture between memory and
// it: the header as "Pic.Head", each layer's own two files. A save commits all the files it
// writes as one set (QvlFileCommit.h), and a load first finishes or drops an interrupted one.
#include "picture/QvlFileCommit.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "host/HostText.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Record 0x20003's ids up to the 0 terminator or the record's end, each once: a damaged
// header that names a layer twice must not load two layers saving to the same files.
std::vector<uint32_t> ListedIds(const uint8_t* p, uint32_t n) {
    std::vector<uint32_t> ids;
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i + 4 <= n; i += 4) {
        const uint32_t id = KivBytes_GetLE32(p + i);
        if (id == 0) break;
        if (seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

// A name shown inside a message, never carrying mark-up.
std::string Shown(std::string text) {
    KivText_DisarmMarkup(text.data());
    return text;
}

std::string LayerName(const c_QvlLayer* l) {
    return std::string(l->name, strnlen(l->name, sizeof l->name));
}

} // namespace

std::string QvlPic_DamagedLayerDrawing(const c_QvlPic* pic) {
    // The drawing as the user knows it; a name another drawing of the portfolio has too is
    // told by the picture's folder.
    std::string picture = QvlApp_DrawingName(pic);
    bool shared = false;
    for (const c_QvlPic* p = pic->portfolio ? pic->portfolio->firstPic : nullptr; p; p = p->nextPic)
        shared = shared || (p != pic && QvlApp_DrawingName(p) == picture);
    if (shared) {
        const std::string folder = pic->GetFolderName();
        if (folder.size() > 1) picture = folder.substr(folder[0] == '/' ? 1 : 0);
    }
    return Shown(picture);
}

std::string QvlPic_OfTheDrawing(const std::string& drawing) {
    return "\rof the drawing \"" + drawing + "\"";
}

std::string QvlPic_DamagedLayerLine(const c_QvlPic* pic, const c_QvlLayer* l,
                                    const std::string& folderInTheWay) {
    // A layer the application names is told by that name; else by its own, or by its place
    // counted from the bottom of the stack when its name is unknown or repeated.
    int32_t place = 0, sameName = 0;
    int32_t i = 0;
    for (const c_QvlLayer* s = pic->bottomLayer; s; s = s->above) {
        ++i;
        if (s == l) place = i;
        if (!s->headDamaged && LayerName(s) == LayerName(l)) ++sameName;
    }
    const std::string shown = QvlApp_LayerName(pic, l);
    std::string layer;
    if (l == pic->selectionLayer)
        layer = "The selection";
    else if (!shown.empty())
        layer = "The " + Shown(shown);
    else if (l->headDamaged)
        layer = "The layer number " + std::to_string(place) + " from the bottom";
    else if (sameName > 1)
        layer = "The layer \"" + Shown(LayerName(l)) + "\" number " + std::to_string(place) +
                " from the bottom";
    else
        layer = "The layer \"" + Shown(LayerName(l)) + "\"";
    layer += QvlPic_OfTheDrawing(QvlPic_DamagedLayerDrawing(pic)) + "\r";
    // What the user now sees of it.
    if (l->mapMissing && !folderInTheWay.empty())
        return layer + "starts over empty: the folder\r" +
               QvlSaveFailure_ShownPath(folderInTheWay) + "\rstands where its pixel file belongs.";
    if (l->mapMissing) return layer + "starts over empty:\rits pixel file is missing.";
    if (l == pic->selectionLayer) return layer + "is not used.";
    return layer + "shows empty and cannot be drawn on.";
}

bool c_QvlPic::LayerFilesAgree(KivHandle h) const {
    const uint32_t n = KivHandle_GetSize(h);
    uint32_t idsLength = 0;
    const uint8_t* ids =
        h ? KivChunks_FindPayload(kQvlHeadLayerIds, h->data, n, &idsLength) : nullptr;
    if (!ids) return false;
    const std::vector<uint32_t> listed = ListedIds(ids, idsLength);
    if (listed.empty()) return true;
    for (uint32_t id : listed) {
        const std::unique_ptr<c_QvlLayer> l = c_QvlLayer::LoadHeaderFile(id);
        if (l && l->fullWidth == width && l->fullHeight == height) return true;
    }
    return false;
}

KivHandle c_QvlPic::ReadWholeHeader() {
    if (!EnterFolder(false)) return nullptr;
    KivHandle h = KivFil_ReadFile("Pic.Head");
    if (h && QvlFileCommit_IsWholeRun(h->data, KivHandle_GetSize(h)) &&
        KivChunks_ValidateHandle(h) >= 0)
        return h;
    KivHandle_Free(&h);
    return nullptr;
}

bool c_QvlPic::HeaderReadsWhole() {
    KivHandle h = ReadWholeHeader();
    const bool whole = h != nullptr;
    KivHandle_Free(&h);
    return whole;
}

bool c_QvlPic::WholeOnDisk() {
    KivHandle h = ReadWholeHeader();
    const std::unique_ptr<c_QvlPic> read = h ? ParseHeaderHandle(h) : nullptr;
    bool whole = read && read->uniqueId == uniqueId && LayerFilesAgree(h);
    // Every layer it lists as a load reads it: one that would show empty makes the picture
    // no copy of what its source holds.
    uint32_t idsLength = 0;
    const uint8_t* ids =
        whole ? KivChunks_FindPayload(kQvlHeadLayerIds, h->data, KivHandle_GetSize(h), &idsLength)
              : nullptr;
    for (uint32_t id : ids ? ListedIds(ids, idsLength) : std::vector<uint32_t>()) {
        const std::unique_ptr<c_QvlLayer> l = c_QvlLayer::LoadHeaderFile(id);
        whole = whole && l && l->MapReadsWhole();
    }
    KivHandle_Free(&h);
    return whole;
}

bool c_QvlPic::EnterFolder(bool create) {
    return EnterOwnFolder(create, false);
}

bool c_QvlPic::EnterOwnFolder(bool create, bool freshWhenGone) {
    if (!portfolio || !portfolio->EnterPortfolioFolder(create)) return false;
    // Without a folder that this run made or read for it, a folder of its name is another
    // drawing's: nothing is read from it or written into it.
    const bool own = folderName != nullptr;
    if (!own && !create) return false;
    if (!own) {
        portfolio->ClaimFolder(this);
        onDisk = {};
    }
    std::string path;
    BuildFolderPath(&path);
    bool anew = false;
    if (own && onDisk.known && !StillItsFolder(path, create && freshWhenGone, &anew)) return false;
    if (!KivFil_ChangeDir(path.c_str(), create)) {
        if (!own) KivHandle_Free(&folderName);
        return false;
    }
    // Until a new folder is made, the old one's identity stays: no other folder put at the
    // path meanwhile is taken for it.
    if (!onDisk.known || anew) KeepCurrentFolderAsItsOwn();
    return true;
}

std::string c_QvlPic::FolderHostPath() const {
    const std::string folder = GetFolderName();
    const size_t from = folder.find_first_not_of('/');
    return from == std::string::npos ? KivHost_CurrentFolder()
                                     : KivHost_ResolvePath(folder.c_str() + from);
}

void c_QvlPic::KeepCurrentFolderAsItsOwn() {
    onDisk.known = KivHost_FolderAt(KivHost_CurrentFolder(), &onDisk.id) == KivHostAtPath::kFolder;
}

bool c_QvlPic::InItsOwnFolder() const {
    KivHostFileId id;
    return !onDisk.known ||
           (KivHost_FolderAt(KivHost_CurrentFolder(), &id) == KivHostAtPath::kFolder &&
            id == onDisk.id);
}

c_QvlPic::FolderAtPath c_QvlPic::OwnFolderAt(const std::string& real) const {
    if (!onDisk.known) return FolderAtPath::kInPlace;
    KivHostFileId id;
    switch (KivHost_FolderAt(real, &id)) {
    case KivHostAtPath::kFolder:
        // Another folder: what it holds is not this picture as this run saved it.
        return id == onDisk.id ? FolderAtPath::kInPlace : FolderAtPath::kOther;
    case KivHostAtPath::kUnknown:
        return FolderAtPath::kInPlace; // the entry tells what stands in the way
    case KivHostAtPath::kNothing:
        break;
    }
    return FolderAtPath::kGone;
}

c_QvlPic::FolderAtPath c_QvlPic::TakeBackOrJudgeFolderAt(const std::string& real) {
    const FolderAtPath at = OwnFolderAt(real);
    if (at != FolderAtPath::kOther) return at;
    // Another folder is taken only where it holds this picture's files as this run last read
    // or wrote them (put back, copied back from another disk).
    KivHostFileId id;
    return KivHost_FolderAt(real, &id) == KivHostAtPath::kFolder &&
                   TakeFolderPutBack(real, id, false)
               ? FolderAtPath::kInPlace
               : FolderAtPath::kOther;
}

c_QvlPic::FolderAtPath c_QvlPic::OwnFolderNow() {
    if (!folderName || !portfolio || !portfolio->EnterPortfolioFolder(false))
        return FolderAtPath::kInPlace;
    return TakeBackOrJudgeFolderAt(FolderHostPath());
}

bool c_QvlPic::StillItsFolder(const std::string& path, bool freshWhenGone, bool* anew) {
    const size_t from = path.find_first_not_of('/');
    const std::string real =
        from == std::string::npos ? path : KivHost_ResolvePath(path.c_str() + from);
    switch (TakeBackOrJudgeFolderAt(real)) {
    case FolderAtPath::kInPlace:
        return true;
    case FolderAtPath::kOther:
        break;
    case FolderAtPath::kGone:
        // Moved away or deleted: the picture in memory is all there is of it here.
        if (!freshWhenGone) break;
        WriteWholeAnew();
        *anew = true;
        return true;
    }
    KivHost_NoteWriteError(ESTALE, real);
    return false;
}

void c_QvlPic::WriteWholeAnew() {
    // The undo steps and the savepoint went with the old folder: none is read from the new.
    onDisk.head.clear();
    savepoint = 0;
    if (undo) undo->ForgetSteps();
    dirty = 1;
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) l->SetChanged(true);
    if (selectionLayer) selectionLayer->SetChanged(true);
}

bool c_QvlPic::WholeInMemory() const {
    if (layerListUnread) return false;
    const auto whole = [](const c_QvlLayer* l) {
        return !l->KeepsDamagedFiles() && !l->headDamaged && !l->mapDamaged &&
               (l->pixels || l->bytesPerComponent == 0);
    };
    for (const c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (!whole(l)) return false;
    return !selectionLayer || whole(selectionLayer);
}

bool c_QvlPic::HoldsWhatWasRead(const std::string& folderPath) const {
    KivHandle h = KivFil_ReadHostPath(folderPath + "/Pic.Head");
    const std::string read =
        h ? std::string(reinterpret_cast<const char*>(h->data), KivHandle_GetSize(h))
          : std::string();
    KivHandle_Free(&h);
    if (read != onDisk.head) return false;
    // A set recorded there would replace files at the next entry: this run's saves leave none.
    uint64_t size = 0;
    int64_t modified = 0;
    if (KivHost_FileStamp(folderPath + "/" + kQvlCommitRecordName, &size, &modified)) return false;
    // Two drawings of one size made with the defaults have the same header, and a stroke
    // changes only layer files: every file this run read or wrote is judged by its bytes.
    for (const c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (!l->HoldsItsFilesAt(folderPath)) return false;
    return !selectionLayer || selectionLayer->HoldsItsFilesAt(folderPath);
}

bool c_QvlPic::AdoptFolderAtItsPath() {
    if (!folderName || !portfolio || !portfolio->EnterPortfolioFolder(false)) return false;
    const std::string real = FolderHostPath();
    KivHostFileId id;
    if (KivHost_FolderAt(real, &id) != KivHostAtPath::kFolder) return false;
    return (onDisk.known && id == onDisk.id) || TakeFolderPutBack(real, id, true);
}

bool c_QvlPic::TakeFolderPutBack(const std::string& real, const KivHostFileId& id,
                                 bool withTheDrawingsFolder) {
    // Alone, a folder of a picture whose layer files this run never read could hold another
    // drawing of the same header: only the drawings' folder's mark tells that no other run
    // had it.
    if ((layerListUnread && !withTheDrawingsFolder) || !HoldsWhatWasRead(real)) return false;
    // Its undo steps are not judged, so none is read from it; a picture whole in memory is
    // written whole into it besides, so that no file of it there is one this run did not write.
    const std::string head = onDisk.head;
    if (WholeInMemory())
        WriteWholeAnew();
    else if (undo)
        undo->ForgetSteps();
    onDisk = {true, id, head};
    return true;
}

void c_QvlPic::LoadLayerList() {
    KivHandle h = KivFil_ReadFile("Pic.Head");
    if (!h || KivChunks_ValidateHandle(h) < 0) {
        KivHandle_Free(&h);
        return;
    }
    const uint32_t n = KivHandle_GetSize(h);
    // Only a header read whole is one a later header may be written from.
    if (QvlFileCommit_IsWholeRun(h->data, n)) {
        layerListUnread = false;
        onDisk.head.assign(reinterpret_cast<const char*>(h->data), n);
    }
    const uint8_t* cur = KivChunks_FindPayloadPtr(kQvlHeadCurrentLayer, h->data, n, 4);
    const uint32_t currentId = cur ? KivBytes_GetLE32(cur) : 0;
    uint32_t idsLength = 0;
    const uint8_t* ids = KivChunks_FindPayload(kQvlHeadLayerIds, h->data, n, &idsLength);
    for (uint32_t id : ids ? ListedIds(ids, idsLength) : std::vector<uint32_t>()) {
        std::unique_ptr<c_QvlLayer> l = c_QvlLayer::LoadHeaderFile(id);
        // A header that cannot be read keeps its layer's place: the picture header goes on
        // listing it and its files stay as they are.
        if (!l) l = c_QvlLayer::DamagedStandIn(id, width, height);
        if (!l) continue;
        l->pic = this;
        if (l->kind == kQvlLayerSelection) {
            if (selectionLayer) continue; // one selection only
            selectionLayer = static_cast<cQvl_Layer_Selection*>(l.release());
            continue;
        }
        c_QvlLayer* layer = l.release();
        if (topLayer)
            layer->LinkAbove(topLayer);
        else
            bottomLayer = layer;
        topLayer = layer;
        if (id == currentId && !layer->headDamaged) currentLayer = layer;
    }
    // Else the top layer that could be read, so that painting goes where it can be kept.
    for (c_QvlLayer* l = topLayer; l && !currentLayer; l = l->below)
        if (!l->headDamaged) currentLayer = l;
    if (!currentLayer) currentLayer = topLayer;
    KivHandle_Free(&h);
    for (c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (l->headDamaged) NoteLayerDamage(l);
}

void c_QvlPic::Load() {
    CreateThumbnailTextures();
    if (!EnterFolder(true)) return;
    savepoint = KivFil_ChangeDir("Savepoints", false) ? 1 : 0;
    if (!EnterFolder(true)) return;
    // A save that was cut off: finished when it had committed, forgotten when not.
    QvlFileCommit_Recover();
    // The layer list is built once per run; later loads only bring the pixels back.
    if (!bottomLayer) LoadLayerList();
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) {
        LoadLayerPixels(l);
        l->UploadThumbnail();
    }
    // A map found damaged keeps its layer from being painted: strokes go to the top layer
    // that holds pixels, where they show and are saved.
    if (currentLayer && currentLayer->KeepsDamagedFiles())
        for (c_QvlLayer* l = topLayer; l; l = l->below)
            if (!l->KeepsDamagedFiles()) {
                currentLayer = l;
                break;
            }
    if (portfolio) portfolio->OnPicLoaded(this);
    if (currentLayer) currentLayer->Pack(false);
    if (selectionLayer) {
        LoadLayerPixels(selectionLayer);
        selectionLayer->Pack(false);
    }
}

void c_QvlPic::LoadLayerPixels(c_QvlLayer* l) {
    const bool known = l->mapDamaged || l->mapMissing;
    l->LoadPixels();
    if (!known && (l->mapDamaged || l->mapMissing)) NoteLayerDamage(l);
}

void c_QvlPic::NoteLayerDamage(const c_QvlLayer* l) const {
    if (!portfolio) return;
    // Called in the picture's folder: a folder there by the name of the layer's map is what
    // stands in the way of its pixels.
    const std::string inTheWay = l->mapMissing ? l->FolderInPlaceOfMap() : std::string();
    portfolio->NoteDamage(QvlPic_DamagedLayerLine(this, l, inTheWay),
                          QvlPic_DamagedLayerDrawing(this));
}

bool c_QvlPic::Save(QvlSaveLayers layers, QvlUnload unload) {
    UpdateBlankFlag();
    const bool dropPixels = unload == QvlUnload::kUnload;
    // A folder moved away or deleted under the run: the picture whole in memory is written
    // whole into a new one, never piecemeal.
    if (!EnterOwnFolder(true, layers == QvlSaveLayers::kWrite && WholeInMemory())) return false;
    QvlFileCommit_Recover();
    QvlFileCommit commit;
    bool ok = true;
    const bool header = dirty != 0;
    std::string headWritten;
    // The list in memory is empty until it is read: written as it is, it would drop them all.
    if (header && layerListUnread && !bottomLayer && !selectionLayer) LoadLayerList();
    if (header && layerListUnread) return false;
    if (header) {
        KivHandle h = KivHandle_AllocZeroed(1024);
        if (!h) return false;
        const uint32_t end = WriteHeader(h, 0, true);
        ok = end > 0 && KivHandle_Resize(h, end);
        if (ok) headWritten.assign(reinterpret_cast<const char*>(h->data), KivHandle_GetSize(h));
        ok = ok && commit.Stage(h, "Pic.Head");
        KivHandle_Free(&h);
    }
    const bool withLayers = layers == QvlSaveLayers::kWrite;
    // Layers a folder on disk keeps from being written: the rest of the picture is saved
    // without them, and they keep their changes for a save once the folder is gone.
    std::vector<const c_QvlLayer*> held;
    const auto stage = [&](c_QvlLayer* l) {
        bool blocked = false;
        const bool staged = l->StageSave(&commit, &blocked);
        if (blocked) held.push_back(l);
        return staged;
    };
    if (withLayers) {
        for (c_QvlLayer* l = bottomLayer; ok && l; l = l->above) ok = stage(l);
        if (ok && selectionLayer) ok = stage(selectionLayer);
    }
    // All or nothing: a set that is not whole is never committed.
    ok = ok && commit.Commit();
    if (!ok) commit.Abandon();
    // Still dirty, and every layer still holding its pixels, after a failure, so that
    // nothing that did not reach the disk is dropped and the next save tries again.
    if (ok && header) {
        dirty = 0;
        onDisk.head = std::move(headWritten);
    }
    const bool whole = ok && held.empty();
    const auto finish = [&](c_QvlLayer* l) {
        const bool written = ok && std::find(held.begin(), held.end(), l) == held.end();
        l->FinishSave(written, dropPixels && whole);
    };
    if (withLayers) {
        for (c_QvlLayer* l = bottomLayer; l; l = l->above) finish(l);
        if (selectionLayer) finish(selectionLayer);
    }
    // A picture that could not be saved stays as it was, its thumbnails included.
    if (whole && dropPixels) DeleteThumbnailTextures();
    return whole;
}
