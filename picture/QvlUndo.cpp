// The undo history's object, folders, storage check and clearing, and the Savepoint command.
// The chain of steps and the moves are in QvlUndoSteps.cpp.
#include "picture/QvlUndo.h"

#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlWholePicture.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <cstdio>
#include <memory>

const char kQvlSavepointFailedMessage[] = "\xA4\xA4"
                                          "HLThe savepoint could not be written.\r"
                                          "Please free some storage space\rand try again.";

namespace {

std::unique_ptr<cQvl_Import> gImporter;
std::unique_ptr<cQvl_Export> gExporter;
// Whether a failed step write was told since the last one that went through.
bool gUnwrittenTold = false;

// Enters the picture's folder, then its sub-folder; false when either cannot be reached.
bool EnterPicSubFolder(c_QvlPic* pic, const char* sub, bool create) {
    return pic && pic->EnterFolder(create) && KivFil_ChangeDir(sub, create);
}

// Deletes the files of a sub-folder of the picture's folder and, with removeFolder, it.
void ClearSubFolder(c_QvlPic* pic, const char* sub, bool removeFolder) {
    if (!EnterPicSubFolder(pic, sub, false)) return;
    KivFil_DeleteAllFilesHere();
    if (removeFolder && pic->EnterFolder(false)) KivFil_DeleteFile(sub);
}

} // namespace

cQvl_Import* QvlUndo_Importer() {
    if (!gImporter) gImporter = std::make_unique<cQvl_Import>(false);
    return gImporter.get();
}

cQvl_Export* QvlUndo_Exporter() {
    if (!gExporter) gExporter = std::make_unique<cQvl_Export>(false);
    return gExporter.get();
}

void QvlUndo_ResetForTests() {
    gImporter.reset();
    gExporter.reset();
    gUnwrittenTold = false;
}

void c_QvlUndo::NoteStepWrite(bool written) const {
    // A failure the disk gave a reason for is told once, until a step is written again.
    const KivFilFailure reason = KivFil_FirstFailure();
    if (written || reason == KivFilFailure::kNone) {
        gUnwrittenTold = gUnwrittenTold && !written;
        return;
    }
    const std::string inTheWay = KivFil_FirstFailurePath();
    // The start told already that nothing can be saved there.
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (gUnwrittenTold || (portfolio && portfolio->ToldAtStart(reason, inTheWay))) return;
    gUnwrittenTold = true;
    // The drawing's own folder gone from its path, with the portfolio's folder there: the next
    // save writes the drawing whole into a new one, which is what the box says.
    const std::string own = pic ? pic->GetFolderName() : std::string();
    const std::string utf8 = KivHost_MacRomanToUtf8(inTheWay);
    const bool writtenAnew =
        reason == KivFilFailure::kMoved && own.size() > 1 && pic->WholeInMemory() &&
        inTheWay.ends_with(own) && !KivHost_IsFolder(utf8) &&
        KivHost_IsFolder(utf8.substr(0, utf8.size() - KivHost_MacRomanToUtf8(own).size()));
    cKiv_Window_Info::Open(QvlSaveFailure_UndoMessage(reason, inTheWay, writtenAnew).c_str(), 0);
}

void c_QvlUndo::NoteStepUnreadable(const std::string& path) {
    if (gUnwrittenTold) return;
    gUnwrittenTold = true;
    cKiv_Window_Info::Open(QvlSaveFailure_UndoUnreadMessage(KivHost_Utf8ToMacRoman(path)).c_str(),
                           0);
}

c_QvlUndo::c_QvlUndo(c_QvlPic* picture) : pic(picture) {
    QvlUndo_Importer();
    QvlUndo_Exporter();
    // A picture without a number has no folder yet, so none of its own to clear.
    if (pic && pic->number != 0) ClearUndoFiles(false);
}

std::string c_QvlUndo::UndoFolder(bool create) const {
    if (!EnterPicSubFolder(pic, "Undo", create)) return {};
    return KivHost_CurrentFolder();
}

std::string c_QvlUndo::StepFileName(int32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "%010d.Undo", id);
    return name;
}

void c_QvlUndo::DeleteStepFile(int32_t id) const {
    const std::string folder = UndoFolder(false);
    if (!folder.empty()) KivHost_RemoveEntry(folder, StepFileName(id));
}

int32_t c_QvlUndo::CheckStorage() {
    if (!pic) return 0;
    uint64_t needed = 2048;
    for (const c_QvlLayer* l = pic->bottomLayer; l; l = l->above)
        needed += uint64_t(pic->width) * uint64_t(pic->height) * uint64_t(l->components) *
                      uint64_t(l->bytesPerComponent) +
                  2048;
    // The volume of the picture's folder, else of the portfolio folder.
    std::string where = UndoFolder(false);
    if (where.empty() && pic->portfolio && pic->portfolio->EnterPortfolioFolder(false))
        where = KivHost_CurrentFolder();
    if (KivHost_FreeBytes(where.empty() ? KivHost_CurrentFolder() : where) >= needed) return 0;
    cKiv_Window_Info::Open(kQvlStorageWarning, 0);
    return 1;
}

void c_QvlUndo::ClearUndoFiles(bool removeFolder) {
    ClearSubFolder(pic, "Undo", removeFolder);
}

void c_QvlUndo::ClearSavepoint(bool removeFolder) {
    ClearSubFolder(pic, "Savepoints", removeFolder);
    if (pic) pic->savepoint = 0;
}

// ---- The Savepoint command ------------------------------------------------------------

bool QvlSavepoint_Do(int32_t value) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !pic->undo) return value != 1;
    switch (value) {
    case 1: {
        // The flag tells whether the file exists: set only when it was written.
        const bool written = QvlUndo_Exporter()->WriteNativeFile(pic, nullptr, false);
        if (written)
            pic->savepoint = 1;
        else
            cKiv_Window_Info::Open(kQvlSavepointFailedMessage, 0);
        return written;
    }
    case 2: {
        // Nothing to go back to: no step either.
        const std::string path = QvlWholePicture_SavepointPath(pic, false);
        if (path.empty() || !KivHost_Exists(path)) return true;
        pic->undo->AddStep(kQvlUndoWhole, 0);
        QvlUndo_Importer()->RestoreNative(pic, nullptr);
        return true;
    }
    case 3:
        pic->undo->ClearSavepoint(true);
        return true;
    default:
        return true;
    }
}

namespace {

// The value of the click that queued the job: its menu may be gone when the job runs.
int32_t gPendingSavepoint = 0;

void SavepointJob(cKiv_Window* window, KivMouseZone* zone, intptr_t) {
    SavepointAction(window, zone);
}

} // namespace

void SavepointAction(cKiv_Window* window, KivMouseZone* zone) {
    int32_t value = zone ? int32_t(zone->intArg) : 0;
    if (gKiv_Desktop) {
        if (gKiv_Desktop->GetRunningJob() == SavepointJob) {
            value = gPendingSavepoint;
            gPendingSavepoint = 0;
        } else {
            if (!zone) return;
            const int32_t asked =
                gKiv_Desktop->RunWithBusyMessage(SavepointJob, window, zone->id, 2);
            if (asked == kKivBusyQueued) gPendingSavepoint = value;
            if (asked != kKivBusyRunNow) return;
        }
    }
    if (value == 0) return;
    QvlSavepoint_Do(value);
    if (window) window->Close();
}
