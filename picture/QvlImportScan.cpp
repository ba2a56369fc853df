// The Import-folder scan, its three lists and the "Import" report that offers to delete the
// files it imported or failed on. Files are deleted by the names the file system listed,
// only those of the lists, and only when the user ticked the box. A file the user keeps is
// not imported again in this run.
#include "picture/QvlImport.h"
#include "picture/QvlExport.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"

#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <string>

namespace {

// Documents/DuvaruzOdazodi_Stuff/Import, never created here, nor any folder on the way.
bool EnterImportFolder() {
    return KivFil_SelectFolder(kKivFolder_Documents, false) &&
           KivFil_ChangeDir("DuvaruzOdazodi_Stuff", false) && KivFil_ChangeDir("Import", false);
}

// The counts the open report shows, copied when it starts opening: OK clears the lists
// while the window still animates closed.
QvlImportCounts gShown;

const char* const kQvlImportKeptLine =
    "Files left in the 'Import' folder are imported again at the next start.";

const char* const kDeleteHelp = "Only tick this box if you have the original files stored "
                                "somewhere else!";

std::string Count(int32_t n) {
    return std::to_string(std::min(n, 9999)); // at most 4 digits
}

// The line telling that the picture made from the file (its name as shown) does not read
// whole on disk, so that the file stays. Changes the current folder.
std::string NotWholeLine(c_QvlPic* pic, const std::string& file) {
    std::string drawing = QvlApp_DrawingName(pic);
    KivText_DisarmMarkup(drawing.data());
    return "The drawing \"" + drawing + "\" in the folder\r" +
           QvlSaveFailure_ShownPath(pic->ShownFolderPath()) +
           "\rcannot be read whole, so its file\r\"" + file + "\" stays in the 'Import' folder.";
}

void OkZone(cKiv_Window* window, KivMouseZone*) {
    if (cQvl_Import* importer = cQvl_Import::Get()) importer->ReportOk(window);
}

} // namespace

// ---- The lists --------------------------------------------------------------------------

void cQvl_Import::RecordResult(bool success) {
    QvlImportEntry e;
    e.hostName = hostName;
    std::string shown = fileName;
    KivText_DisarmMarkup(shown.data());
    e.displayName = shown;
    e.cause = success ? kQvlImportUnknownFormat : failCause;
    e.reason = success ? 0 : failReason;
    e.size = stampSize;
    e.modified = stampModified;
    e.picId = success && result ? result->uniqueId : 0;
    e.regular = hostName.empty() || stampRegular;
    if (success && resized)
        resizedList.push_back(std::move(e));
    else if (success)
        imported.push_back(std::move(e));
    else
        failed.push_back(std::move(e));
}

bool cQvl_Import::MayDelete(const QvlImportEntry& e, c_QvlPic** notWhole) const {
    *notWhole = nullptr;
    if (!e.regular || !QvlImport_CauseDeletable(e.cause)) return false;
    if (e.picId == 0) return true; // a file that failed: no picture depends on it
    // The file is the only copy until its picture is whole on disk and reachable from a
    // place written there too.
    c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    c_QvlPic* pic = portfolio ? portfolio->FindPic(e.picId) : nullptr;
    if (!pic || !QvlApp_PlacesKept()) return false;
    if (pic->WholeOnDisk()) return true;
    *notWhole = pic;
    return false;
}

void cQvl_Import::ClearLists() {
    if (!EnterImportFolder()) deleteImported = deleteFailed = 0;
    const std::string folder = KivHost_CurrentFolder();
    const auto remember = [](std::vector<QvlImportKept>& into, const QvlImportKept& k) {
        if (std::find(into.begin(), into.end(), k) == into.end()) into.push_back(k);
    };
    // Only entries a scan listed carry a file-system name; nothing else is ever removed.
    // A file left in the folder is remembered, so that no later scan of the run imports it
    // again; one that found no free place is tried again once there is one. A picture that
    // does not read whole keeps its file, and the user is told.
    std::string notWholeLines;
    const auto remove = [&](std::vector<QvlImportEntry>& list, int32_t tick) {
        for (QvlImportEntry& e : list) {
            if (e.hostName.empty()) continue;
            const QvlImportKept k{e.hostName, e.size, e.modified};
            waiting.erase(std::remove(waiting.begin(), waiting.end(), k), waiting.end());
            c_QvlPic* notWhole = nullptr;
            const bool deletable = tick && MayDelete(e, &notWhole);
            if (notWhole)
                notWholeLines +=
                    (notWholeLines.empty() ? "" : "\r") + NotWholeLine(notWhole, e.displayName);
            e.heldBack = tick && !deletable && e.picId != 0;
            if (deletable && KivHost_RemoveEntry(folder, e.hostName)) continue;
            remember(e.cause == kQvlImportNoPlace ? waiting : kept, k);
        }
    };
    remove(imported, deleteImported);
    remove(resizedList, deleteImported);
    remove(failed, deleteFailed);
    // Only once the files are gone: a run that ends in between makes no second picture.
    ForgetSources();
    imported.clear();
    resizedList.clear();
    failed.clear();
    if (c_QvlPortfolio* portfolio = c_QvlPortfolio::Get(); portfolio && !notWholeLines.empty())
        portfolio->NoteDamage(notWholeLines);
}

void cQvl_Import::ForgetSources() {
    c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!portfolio) return;
    for (const auto* list : {&imported, &resizedList})
        for (const QvlImportEntry& e : *list) {
            c_QvlPic* pic = e.picId ? portfolio->FindPic(e.picId) : nullptr;
            // A file held back keeps its picture's record: the next start lists it again
            // rather than making a second picture of it.
            if (!pic || pic->importSource.fileName.empty() || e.heldBack) continue;
            pic->importSource = {};
            pic->dirty = 1;
            // Its header only; a failure leaves the file's name, and the picture is listed
            // again (not made again) while its file stays.
            portfolio->SavePicNoted(pic, QvlSaveLayers::kSkip, QvlUnload::kKeep);
        }
}

c_QvlPic* cQvl_Import::MadeFromScannedFile() const {
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    for (c_QvlPic* p = portfolio ? portfolio->firstPic : nullptr; p; p = p->nextPic)
        if (p->importSource.Matches(hostName, stampSize, stampModified)) return p;
    return nullptr;
}

bool cQvl_Import::ReportPending() const {
    if (imported.empty() && resizedList.empty() && failed.empty()) return false;
    // Headless (no desktop) the lists wait for ReportOk or ReportCancel; with a desktop only
    // while the report is open.
    return !gKiv_Desktop || gKiv_Desktop->FindDialog(&cQvl_Import::ShowReport) != nullptr;
}

// ---- The scan ---------------------------------------------------------------------------

int32_t cQvl_Import::ScanImportFolder(bool countOnly) {
    const bool listed = !imported.empty() || !resizedList.empty() || !failed.empty();
    if (countOnly && listed) return 0;
    // Never import again while the report of the last scan is open: an activation would add
    // the same pictures a second time.
    if (!countOnly && ReportPending()) return 0;
    // Lists nobody answers any more are dropped without deleting a file.
    imported.clear();
    resizedList.clear();
    failed.clear();
    if (!EnterImportFolder()) return 0;
    const std::string folder = KivHost_CurrentFolder();
    c_KivFil_FolderScan scan;
    folderScan = &scan;
    int32_t found = 0;
    for (;;) {
        resized = 0;
        // Importing changes the current folder.
        if (!EnterImportFolder() || !scan.NextFile()) break;
        hostName = scan.GetEntryName();
        hostPath = folder + "/" + hostName;
        if (IsKept(hostName, hostPath)) continue;
        if (countOnly) {
            found = 1;
            break;
        }
        found = 1;
        const char* name = scan.GetName();
        fileName = name ? name : "";
        // The type by the real name: a name too long for its Mac Roman form still has one.
        const int32_t type = FileType(hostName.c_str());
        if (!stampRegular) {
            // A pipe, a socket or a device is never opened: it could hold the program.
            failCause = kQvlImportUnreadable;
            RecordResult(false);
        } else if (c_QvlPic* made = MadeFromScannedFile()) {
            // Its picture was made before the report could be answered: listed again, for the
            // answer, and not made a second time.
            result = made;
            resized = made->importSource.resized;
            RecordResult(true);
            result = nullptr;
        } else if (type != kQvlFileNone) {
            ImportOne(type, true);
        } else {
            failCause = kQvlImportUnknownFormat;
            RecordResult(false);
        }
    }
    folderScan = nullptr;
    hostPath.clear();
    hostName.clear();
    stampRegular = true;
    if (!countOnly && ReportListed()) {
        deleteImported = resizedList.empty() ? 1 : 0;
        deleteFailed = 0;
        OpenReport();
    }
    return found;
}

bool cQvl_Import::IsKept(const std::string& name, const std::string& path) {
    stampSize = 0;
    stampModified = 0;
    stampRegular = KivHost_FileStamp(path, &stampSize, &stampModified);
    const QvlImportKept k{name, stampSize, stampModified};
    if (std::find(kept.begin(), kept.end(), k) != kept.end()) return true;
    return std::find(waiting.begin(), waiting.end(), k) != waiting.end() && !QvlApp_HasFreePlace();
}

void cQvl_Import::OpenReport() {
    if (gKiv_Desktop && !gKiv_Desktop->FindDialog(&cQvl_Import::ShowReport))
        cKiv_Window_Dialog::OpenAfter(nullptr, nullptr, nullptr)->SetContent(&ShowReport);
}

// ---- The report -------------------------------------------------------------------------

std::vector<std::string> QvlImport_ReportLines(const QvlImportCounts& c) {
    std::vector<std::string> lines;
    const int32_t total = c.imported + c.resized;
    if (total > 0) {
        lines.push_back("You have just imported " + Count(total) +
                        (total == 1 ? " picture." : " pictures."));
        if (c.resized > 0) {
            if (c.resized == total)
                lines.push_back(total == 1 ? "(It was resized to ensure optimal performance.)"
                                           : "(They were resized to ensure optimal performance.)");
            else
                lines.push_back(c.resized == 1
                                    ? "(One of them was resized to ensure optimal performance.)"
                                    : "(Some of them were resized to ensure optimal performance.)");
        }
        lines.push_back(total == 1 ? "Do you want to delete this file from the 'Import' folder?"
                                   : "Do you want to delete these files from the 'Import' folder?");
    }
    static const char* const kCause[kQvlImportCauses][2] = {
        {" file, due to unknown format.", " files, due to unknown format."},
        {" file, which could not be read.", " files, which could not be read."},
        {" file, too large for memory.", " files, too large for memory."},
        {" file, which could not be saved.", " files, which could not be saved."},
        {" file, with no free Work In Progress slot.",
         " files, with no free Work In Progress slot."},
    };
    const auto failedLine = [&](int32_t cause) {
        const int32_t n = c.failedBy[cause];
        lines.push_back("You failed to import " + Count(n) + kCause[cause][n == 1 ? 0 : 1]);
    };
    int32_t deletable = 0, staying = 0;
    for (int32_t cause = 0; cause < kQvlImportCauses; ++cause)
        (QvlImport_CauseDeletable(cause) ? deletable : staying) += std::max(c.failedBy[cause], 0);
    for (int32_t cause = 0; cause < kQvlImportCauses; ++cause)
        if (QvlImport_CauseDeletable(cause) && c.failedBy[cause] > 0) failedLine(cause);
    if (deletable > 0)
        lines.push_back(deletable == 1
                            ? "Do you want to delete this file from the 'Import' folder?"
                            : "Do you want to delete these files from the 'Import' folder?");
    // Good files that could not become pictures: they stay whatever is ticked.
    if (c.failedBy[kQvlImportNotSaved] > 0) {
        failedLine(kQvlImportNotSaved);
        for (int32_t reason = 0; reason < kQvlImportSaveReasons; ++reason)
            if (c.notSavedBy[reason] > 0)
                lines.push_back(QvlSaveFailure_Reason(KivFilFailure(reason)));
    }
    if (c.failedBy[kQvlImportNoPlace] > 0) {
        failedLine(kQvlImportNoPlace);
        // How room is made, in the words of the Work In Progress list's help.
        lines.push_back("If all slots are taken, you should 'Export' one of them");
        lines.push_back("and then 'Clear' it to make room for a new drawing.");
    }
    if (staying > 0)
        lines.push_back(staying == 1 ? "This file stays in the 'Import' folder."
                                     : "These files stay in the 'Import' folder.");
    if (total > 0 || deletable > 0 || staying > 0) lines.push_back(kQvlImportKeptLine);
    return lines;
}

QvlImportCounts cQvl_Import::Counts() const {
    QvlImportCounts c;
    c.imported = int32_t(imported.size());
    c.resized = int32_t(resizedList.size());
    for (const QvlImportEntry& e : failed) {
        if (e.cause < 0 || e.cause >= kQvlImportCauses) continue;
        ++c.failedBy[e.cause];
        if (e.cause == kQvlImportNotSaved)
            ++c.notSavedBy[e.reason > 0 && e.reason < kQvlImportSaveReasons ? e.reason : 0];
    }
    return c;
}

void cQvl_Import::ShowReport(cKiv_Window* window) {
    cQvl_Import* importer = Get();
    if (!window || !importer) return;
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    if (event == kKivWindowEventOpened) gShown = importer->Counts();
    // Closed by Cancel, Escape or anything but OK: the lists go, no file with them.
    if (state == kKivWindowClosing && importer->ReportListed()) importer->ReportCancel(nullptr);
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(window);
    cKiv_InterfaceGadget* g = dialog ? dialog->GetGadget() : nullptr;
    if (!g) g = cKiv_Window_Dialog::GetDefaultGadget(0);
    if (!g) return;
    const QvlImportCounts& c = gShown;
    const int32_t total = c.imported + c.resized;
    int32_t causes = 0;
    for (int32_t cause = 0; cause < kQvlImportCauses; ++cause)
        causes += QvlImport_CauseDeletable(cause) && c.failedBy[cause] > 0;
    const int32_t importRows = total > 0 ? (c.resized > 0 ? 4 : 3) : 0;
    const int32_t failRows = causes > 0 ? causes + 2 : 0;
    const std::vector<std::string> lines = QvlImport_ReportLines(c);
    // The lines of the files that stay, without a tick: all but the others and the last.
    const int32_t stayRows = std::max<int32_t>(
        int32_t(lines.size()) - std::max(importRows - 1, 0) - std::max(failRows - 1, 0) - 1, 0);
    // The rows, the line about kept files, then the buttons.
    const int32_t rows = importRows + (importRows && failRows ? 1 : 0) + failRows + stayRows + 2;
    g->BeginWindowInt(window, "Import", 4, rows, 0);
    size_t next = 0;
    const auto textRow = [&] {
        if (next < lines.size()) g->DrawBodyTextRow(0, 0, 0, lines[next++].c_str());
        g->NextRow(1);
    };
    bool onToggle = false; // the row holds a toggle after its question
    if (total > 0) {
        for (int32_t i = 1; i < importRows; ++i) textRow();
        g->AddToggleDefault(1, g->GetRow(), 1000, &importer->deleteImported, "Yes", kDeleteHelp,
                            nullptr, nullptr);
        onToggle = true;
    }
    if (failRows) {
        if (onToggle) g->NextRow(1);
        for (int32_t i = 1; i < failRows; ++i) textRow();
        g->AddToggleDefault(1, g->GetRow(), 2000, &importer->deleteFailed, "Yes", kDeleteHelp,
                            nullptr, nullptr);
        onToggle = true;
    }
    if (stayRows) {
        if (onToggle) g->NextRow(1);
        for (int32_t i = 0; i < stayRows; ++i) textRow();
        onToggle = false;
    }
    if (onToggle) g->NextRow(1);
    textRow();
    g->AddOkCancelButtonsEx(nullptr, nullptr, OkZone, 0, nullptr, nullptr, nullptr);
}

bool cQvl_Import::ReportListed() const {
    return !imported.empty() || !resizedList.empty() || !failed.empty();
}

void cQvl_Import::ReportOk(cKiv_Window* window) {
    ClearLists();
    if (window) window->Close();
}

void cQvl_Import::ReportCancel(cKiv_Window* window) {
    deleteImported = deleteFailed = 0;
    ClearLists();
    if (window) window->Close();
}
