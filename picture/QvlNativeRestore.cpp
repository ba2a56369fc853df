// Whole-picture restore: a native file read into a new picture that takes the old one's place
// in the portfolio. Used by whole-picture undo steps and by going back to the savepoint.
//
// The order keeps the picture's folder loadable whatever happens: the new picture is saved
// first, as one committed set (QvlFileCommit.h), and only then are the layer files that it no
// longer names removed. A crash, a failed allocation or a full disk before the commit leaves
// the old set; after it, the new one, with at worst a few stray layer files.
#include "picture/QvlImport.h"
#include "picture/QvlWholePicture.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "foundation/KivStr.h"
#include "picture/QvlFileCommit.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void ResetReader(cQvl_Import* imp) {
    imp->layers.clear();
    imp->pic.reset();
    imp->sourceDepth = 8;
    imp->flipX = imp->flipY = 0;
    imp->gamma = 1.0f;
    imp->paperR = imp->paperG = imp->paperB = 1.0f;
    imp->paperOn = 1;
    imp->nameFound = 0;
}

// A layer read without pixels takes the old layer's buffer, with the geometry that describes
// that buffer: the file's stored rect only matches it when nothing changed the layer without
// recording a step. Layers of another kind keep nothing.
void TakeOverPixels(c_QvlLayer* to, c_QvlLayer* from) {
    if (!from || from->kind != to->kind || to->pixels) return;
    to->pixels = from->pixels;
    from->pixels = nullptr;
    to->bytesPerComponent = from->bytesPerComponent;
    to->components = from->components;
    to->dataX = from->dataX;
    to->dataY = from->dataY;
    to->width = from->width;
    to->height = from->height;
    to->storedX = from->storedX;
    to->storedY = from->storedY;
    to->storedWidth = from->storedWidth;
    to->storedHeight = from->storedHeight;
    to->fullWidth = from->fullWidth;
    to->fullHeight = from->fullHeight;
    to->packed = from->packed;
    to->background = from->background;
    to->blank = from->blank;
    to->pixelsChanged = from->pixelsChanged;
    if (!to->thumbnail) {
        to->thumbnail = from->thumbnail;
        from->thumbnail = nullptr;
    }
}

// The id of a name a picture folder keeps for a layer ("0000000012.LayMap"), else 0.
uint32_t LayerFileId(const std::string& name) {
    if (name == "Pic.Head" || !QvlFileCommit_IsCommittable(name)) return 0;
    return uint32_t(std::strtoul(name.substr(0, 10).c_str(), nullptr, 10));
}

// In the picture's folder: the layer files of ids the picture does not hold. Only after the
// picture's own set was committed, so nothing it names can go.
void RemoveUnreferencedLayerFiles(c_QvlPic* pic) {
    if (!pic->EnterFolder(false)) return;
    std::vector<std::string> stale;
    {
        c_KivFil_FolderScan scan;
        while (scan.NextFile()) {
            const std::string name = scan.GetName();
            const uint32_t id = LayerFileId(name);
            const bool held =
                pic->FindLayer(id) || (pic->selectionLayer && pic->selectionLayer->id == id);
            if (id != 0 && !held) stale.push_back(name);
        }
    }
    for (const std::string& n : stale) KivFil_DeleteFile(n.c_str());
}

// What the restore needs of the file itself, taken before the importer owns it.
struct FileFacts {
    bool wholeRun = true;         // the chunks follow each other to the file's very end
    uint32_t currentId = 0;       // record 0x20006
    std::vector<uint32_t> listed; // the layer ids the header lists
};

FileFacts ReadFacts(KivHandle image) {
    FileFacts f;
    const uint8_t* run = KivHandle_Ptr<uint8_t>(image);
    const uint32_t n = KivHandle_GetSize(image);
    for (uint32_t off = 0; off < n && f.wholeRun;) {
        const uint32_t len = n - off < kKivChunkHead ? 0 : KivBytes_GetLE32(run + off);
        f.wholeRun = len >= kKivChunkHead && len <= n - off;
        off += len;
    }
    if (const uint8_t* cur = KivChunks_FindPayloadPtr(kQvlHeadCurrentLayer, run, n, 4))
        f.currentId = KivBytes_GetLE32(cur);
    uint32_t idsLength = 0;
    const uint8_t* ids = KivChunks_FindPayload(kQvlHeadLayerIds, run, n, &idsLength);
    for (uint32_t i = 0; ids && i + 4 <= idsLength; i += 4) {
        const uint32_t id = KivBytes_GetLE32(ids + i);
        if (id == 0) break;
        f.listed.push_back(id);
    }
    return f;
}

// A damaged or cut file would restore a picture that lacks layers, and the restore would then
// remove the files of the ones it lost: the run must be whole and every listed layer read.
bool IsWhole(const FileFacts& f, const cQvl_Import* imp) {
    if (!f.wholeRun) return false;
    for (uint32_t id : f.listed) {
        bool found = imp->pic->selectionLayer && imp->pic->selectionLayer->id == id;
        for (const auto& l : imp->layers) found = found || l->id == id;
        if (!found) return false;
    }
    return true;
}

// Puts `fresh` in `old`'s place in the portfolio and destroys `old`.
void Replace(c_QvlPic* old, c_QvlPic* fresh) {
    c_QvlPortfolio* portfolio = old->portfolio;
    fresh->prevPic = old->prevPic;
    fresh->nextPic = old->nextPic;
    if (fresh->prevPic) fresh->prevPic->nextPic = fresh;
    if (fresh->nextPic) fresh->nextPic->prevPic = fresh;
    if (portfolio->firstPic == old) portfolio->firstPic = fresh;
    if (portfolio->lastPic == old) portfolio->lastPic = fresh;
    fresh->portfolio = portfolio;
    fresh->number = old->number;
    fresh->uniqueId = old->uniqueId;
    fresh->savepoint = old->savepoint;
    fresh->onDisk = old->onDisk;
    fresh->undo = old->undo;
    old->undo = nullptr;
    if (fresh->undo) fresh->undo->pic = fresh;
    KivHandle_Free(&fresh->folderName);
    const std::string folder = old->GetFolderName();
    if (!folder.empty()) fresh->folderName = KivStr_DupToHandle(folder.c_str());
    portfolio->currentPic = fresh;
    old->prevPic = old->nextPic = nullptr;
    delete old;
}

} // namespace

c_QvlPic* QvlWholePicture_Restore(cQvl_Import* imp, c_QvlPic* old, const std::string& path) {
    if (!imp || !old || !old->portfolio || path.empty()) return old;
    KivHandle image = KivFil_ReadHostPath(path);
    if (!image) return old;
    ResetReader(imp);
    // As the file holds it: a layer taking over its buffer gets it packed.
    if (old->currentLayer) old->currentLayer->Pack(true);
    const FileFacts facts = ReadFacts(image);
    const uint32_t currentId = facts.currentId;
    imp->SetFileImage(image);
    const bool read = imp->ReadNative() != 0 && imp->pic && IsWhole(facts, imp);
    KivHandle_Free(&imp->fileImage);
    if (!read || imp->layers.empty()) {
        ResetReader(imp);
        if (old->currentLayer) old->currentLayer->Pack(false);
        return old;
    }
    c_QvlPic* fresh = imp->pic.release();
    fresh->sourceDepth = imp->sourceDepth;
    bool carriesPixels = false;
    // Linked bottom to top in file order, without the unpacking a current layer would get.
    for (std::unique_ptr<c_QvlLayer>& owned : imp->layers) {
        c_QvlLayer* l = owned.release();
        l->headerChanged = 1;
        l->pic = fresh;
        if (l->id == 0) l->id = fresh->TakeLayerId();
        if (fresh->topLayer)
            l->LinkAbove(fresh->topLayer);
        else
            fresh->bottomLayer = l;
        fresh->topLayer = l;
        if (l->pixels) {
            carriesPixels = true;
            l->RefreshThumbnail();
        } else {
            c_QvlLayer* was = old->FindLayer(l->id);
            TakeOverPixels(l, was);
            // Damaged files stay as they are: the restored layer writes none of them either.
            if (was && !l->pixels) {
                l->mapDamaged = was->mapDamaged;
                l->headDamaged = was->headDamaged;
            }
        }
        l->UploadThumbnail();
    }
    imp->layers.clear();
    if (cQvl_Layer_Selection* s = fresh->selectionLayer) {
        if (s->pixels)
            carriesPixels = true;
        else
            TakeOverPixels(s, old->selectionLayer);
    }
    Replace(old, fresh);
    // Visibility stays as the file holds it: the current layer is not shown by being chosen.
    c_QvlLayer* current = fresh->FindLayer(currentId);
    fresh->currentLayer = current ? current : fresh->topLayer;
    fresh->currentLayer->Pack(false);
    fresh->dirty = 1;
    fresh->portfolio->OnPicLoaded(fresh);
    if (carriesPixels) {
        for (c_QvlLayer* l = fresh->bottomLayer; l; l = l->above) l->SetChanged(true);
        if (fresh->selectionLayer) fresh->selectionLayer->SetChanged(true);
        // A failed save removes nothing: the old set stays on disk, and the new picture keeps
        // its changed bytes so that the next save writes it.
        if (fresh->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep))
            RemoveUnreferencedLayerFiles(fresh);
    }
    QvlPicView_SetRebuild();
    return fresh;
}

c_QvlPic* cQvl_Import::RestoreNative(c_QvlPic* old, const char* name) {
    if (!old) return old;
    const std::string path =
        name ? QvlWholePicture_PathHere(name) : QvlWholePicture_SavepointPath(old, false);
    return QvlWholePicture_Restore(this, old, path);
}
