// Loading every picture folder of the portfolio, with the repairs that keep numbers 1..n and
// unique ids single: duplicates renumbered, missing numbers given, one gap closed per load.
// A folder that exists but cannot be read, and a file that bears a picture folder's name,
// keep their number and their files: no picture takes the number, no folder is renamed onto
// or from it, and the user is told. A folder that holds nothing of a picture (a new drawing
// never saved) is no picture: it is removed.
#include "picture/QvlPortfolio.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "picture/QvlFileCommit.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"
#include "ui/KivDialog.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kDataFolder = "Portfolio_Data";

// A listing of the folder at the path: false when it cannot be read; else whether every
// entry passes the test.
template <typename Test> bool EveryEntry(const std::string& path, Test test) {
    KivHostFolderLister lister;
    if (!lister.Open(path)) return false;
    KivHostFolderEntry e;
    while (lister.Next(e))
        if (!test(e)) return false;
    return true;
}

// Whether the current folder holds nothing of a picture: no file at all, but for the undo
// steps of its "Undo" folder (never kept from one run to the next), and an empty
// "Savepoints" folder. A new drawing's folder is so until its first save.
bool HoldsNoPicture() {
    return EveryEntry(KivHost_CurrentFolder(), [](const KivHostFolderEntry& e) {
        if (!e.isFolder) return false;
        if (e.name == "Undo")
            return EveryEntry(e.path, [](const KivHostFolderEntry& f) { return !f.isFolder; });
        if (e.name == "Savepoints")
            return EveryEntry(e.path, [](const KivHostFolderEntry&) { return false; });
        return false;
    });
}

// The picture of one sub-folder of the current (portfolio) folder, or null when the folder
// holds no readable "Pic.Head" or one its layer files do not bear out; then `empty` tells
// whether it holds nothing of a picture at all, and `header` receives a header that was read
// whole. An interrupted save in it is finished or dropped first.
std::unique_ptr<c_QvlPic> ReadPicFolder(const std::string& name, bool* empty,
                                        std::unique_ptr<c_QvlPic>* header) {
    *empty = false;
    if (!KivFil_ChangeDir(name.c_str(), false)) return nullptr;
    QvlFileCommit_Recover();
    KivHandle h = KivFil_ReadFile("Pic.Head");
    // A header is whole, lists its layers (the writer always does) and its layer files bear
    // it out; anything else is damage, never a picture of no layers.
    std::unique_ptr<c_QvlPic> pic;
    if (h && QvlFileCommit_IsWholeRun(h->data, KivHandle_GetSize(h)))
        pic = c_QvlPic::ParseHeaderHandle(h);
    if (pic && !pic->LayerFilesAgree(h)) *header = std::move(pic);
    if (pic) {
        pic->layerListUnread = true;
        pic->KeepCurrentFolderAsItsOwn();
        pic->onDisk.head.assign(reinterpret_cast<const char*>(h->data), KivHandle_GetSize(h));
    }
    KivHandle_Free(&h);
    if (!pic) *empty = HoldsNoPicture();
    return pic;
}

// A picture read from the folder of that name takes its folder name, name and number.
void TakeFolder(c_QvlPic* pic, const std::string& name) {
    KivHandle folder = KivHandle_Alloc(uint32_t(name.size() + 2));
    if (folder) {
        KivHandle_Ptr<char>(folder)[0] = '/';
        std::copy(name.begin(), name.end(), KivHandle_Ptr<char>(folder) + 1);
        KivHandle_Ptr<char>(folder)[name.size() + 1] = 0;
        KivHandle_Free(&pic->folderName);
        pic->folderName = folder;
    }
    pic->SetNameFromFolder(name.c_str());
    pic->SetNumberFromFolder(name.c_str());
}

} // namespace

std::string QvlPortfolio_DamageMessage(const std::vector<QvlDamageLine>& lines) {
    std::string text = "\xA4\xA4"
                       "HLSome files could not be read.\r";
    std::vector<std::string> named; // drawings already named above their layers
    for (const QvlDamageLine& l : lines) {
        const std::string clause = QvlPic_OfTheDrawing(l.drawing);
        const auto sameDrawing = [&](const QvlDamageLine& o) { return o.drawing == l.drawing; };
        const size_t at = l.drawing.empty() ? std::string::npos : l.line.find(clause);
        if (at == std::string::npos || std::count_if(lines.begin(), lines.end(), sameDrawing) < 2) {
            text += l.line + "\r";
            continue;
        }
        if (std::find(named.begin(), named.end(), l.drawing) == named.end()) {
            named.push_back(l.drawing);
            text += "In the drawing \"" + l.drawing + "\":\r";
        }
        text += std::string(l.line).erase(at, clause.size()) + "\r";
    }
    return text + "The files were left as they are on the disk:\rnothing was changed or deleted.";
}

void c_QvlPortfolio::NoteDamage(const std::string& line, const std::string& drawing) {
    damageLines_.push_back({line, drawing});
    if (!holdDamage_) TellDamage();
}

void c_QvlPortfolio::TellDamage() {
    if (damageLines_.empty()) return;
    cKiv_Window_Info::Open(QvlPortfolio_DamageMessage(damageLines_).c_str(), 0);
    damageLines_.clear();
}

std::string c_QvlPortfolio::KeepUnreadableFolder(const std::string& name, const c_QvlPic* header) {
    // Kept whatever the listing order: a readable picture of the same number is given a new
    // one (its own folder renamed), so that two folders never share a number.
    const int32_t number = c_QvlPic::NumberOfFolder(name.c_str());
    if (number > 0 &&
        std::find(keptNumbers_.begin(), keptNumbers_.end(), number) == keptNumbers_.end())
        keptNumbers_.push_back(number);
    // Its id stays the drawing's: the application's lists go on knowing it by its place.
    const int32_t id = header ? header->uniqueId : 0;
    if (id > 0 && std::find(keptIds_.begin(), keptIds_.end(), id) == keptIds_.end())
        keptIds_.push_back(id);
    const std::string path = KivHost_Utf8ToMacRoman(KivHost_CurrentFolder()) + "/" + name;
    // One whose id is unknown is kept under 0: any id that names no drawing may be its.
    if (id <= 0 || KeptFolderPath(id).empty())
        keptFolders_.push_back({std::max(id, 0), name, path});
    return UnreadableFolderLine(header ? QvlApp_DrawingName(header) : std::string(), path);
}

std::string c_QvlPortfolio::UnreadableFolderLine(const std::string& drawing,
                                                 const std::string& path) {
    std::string shown = drawing;
    KivText_DisarmMarkup(shown.data());
    const std::string named = shown.empty() ? "The drawing" : "The drawing \"" + shown + "\"";
    return named + " in the folder\r" + QvlSaveFailure_ShownPath(path) + "\rcannot be read.";
}

std::string c_QvlPortfolio::FolderLeftLine(const std::string& drawing, const std::string& path,
                                           bool replaced) {
    std::string shown = drawing;
    KivText_DisarmMarkup(shown.data());
    return "The drawing \"" + shown + "\" cannot be opened:\rits folder\r" +
           QvlSaveFailure_ShownPath(path) +
           (replaced ? "\rwas replaced while the program ran\rby a folder holding other files."
                     : "\rwas moved or deleted while the program ran.") +
           "\rOnce that folder is back, it opens.";
}

std::string c_QvlPortfolio::TakesTheStrokesLine(const c_QvlPic* pic) {
    std::string shown = QvlApp_DrawingName(pic);
    KivText_DisarmMarkup(shown.data());
    return "The drawing \"" + shown + "\" takes the strokes.";
}

std::string c_QvlPortfolio::KeptFolderPath(int32_t id) const {
    for (const KeptFolder& k : keptFolders_)
        if (k.id == id) return k.path;
    return {};
}

c_QvlPic* c_QvlPortfolio::ReadKeptFolder(int32_t id) {
    if (id <= 0 || FindPic(id)) return nullptr;
    // Its own folder first, then those whose drawing's id is unknown.
    for (const int32_t as : {id, 0})
        for (auto kept = keptFolders_.begin(); kept != keptFolders_.end(); ++kept) {
            if (kept->id != as || !EnterPortfolioFolder(false)) continue;
            bool empty = false;
            std::unique_ptr<c_QvlPic> header;
            std::unique_ptr<c_QvlPic> pic = ReadPicFolder(kept->name, &empty, &header);
            EnterPortfolioFolder(false);
            // Files put back from elsewhere may be another drawing's: only this one takes the
            // slot.
            if (!pic || pic->uniqueId != id) continue;
            // Its number stays kept too: the picture holds it now, and another folder may
            // share it.
            TakeFolder(pic.get(), kept->name);
            keptIds_.erase(std::remove(keptIds_.begin(), keptIds_.end(), id), keptIds_.end());
            keptFolders_.erase(kept);
            c_QvlPic* added = pic.release();
            AddPic(added, kQvlPicAtEnd);
            return added;
        }
    return nullptr;
}

void c_QvlPortfolio::KeepStrayFiles() {
    // A file that bears a picture folder's name blocks that folder: its number is kept as an
    // unreadable folder's is, so that no new or renumbered picture is given the name, and the
    // user is told where it is. The file itself is left alone.
    std::vector<std::string> stray;
    KivHostFolderLister lister;
    KivHostFolderEntry e;
    if (lister.Open(KivHost_CurrentFolder()))
        while (lister.Next(e))
            if (!e.isFolder && !e.hidden && c_QvlPic::NumberOfFolder(e.name.c_str()) > 0)
                stray.push_back(e.path);
    std::sort(stray.begin(), stray.end());
    for (const std::string& path : stray) {
        const std::string name = KivHost_Utf8ToMacRoman(path.substr(path.rfind('/') + 1));
        const int32_t number = c_QvlPic::NumberOfFolder(name.c_str());
        if (std::find(keptNumbers_.begin(), keptNumbers_.end(), number) == keptNumbers_.end())
            keptNumbers_.push_back(number);
        NoteDamage("The file\r" + QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(path)) +
                   "\rstands where a drawing's folder belongs.");
    }
}

bool c_QvlPortfolio::NumberHeld(int32_t number) const {
    if (std::find(keptNumbers_.begin(), keptNumbers_.end(), number) != keptNumbers_.end())
        return true;
    for (const c_QvlPic* p = firstPic; p; p = p->nextPic)
        if (p->number == number) return true;
    return false;
}

void c_QvlPortfolio::RecomputeHighestNumber() {
    highestNumber = 0;
    for (int32_t n : keptNumbers_) highestNumber = std::max(highestNumber, n);
    for (const c_QvlPic* p = firstPic; p; p = p->nextPic)
        highestNumber = std::max(highestNumber, p->number);
}

void c_QvlPortfolio::LoadAllPics() {
    if (!EnterPortfolioFolder(false)) return;
    // Sorted by name, so that the order (and who keeps a duplicated number) is the same on
    // every run and every file system.
    std::vector<std::string> folders;
    {
        c_KivFil_FolderScan scan;
        while (scan.NextFolder())
            if (const char* n = scan.GetName(); n && n[0]) folders.emplace_back(n);
    }
    std::sort(folders.begin(), folders.end());
    bool found = false;
    int32_t mostId = 0;
    keptNumbers_.clear();
    keptIds_.clear();
    keptFolders_.clear();
    KeepStrayFiles();
    std::vector<std::string> unreadable;
    for (const std::string& name : folders) {
        bool empty = false;
        std::unique_ptr<c_QvlPic> header;
        std::unique_ptr<c_QvlPic> pic = ReadPicFolder(name, &empty, &header);
        // An empty folder (a new drawing that was never saved) is no picture and no damage.
        if (!pic && name != kDataFolder && empty) {
            if (EnterPortfolioFolder(false)) KivFil_DeleteFile(name.c_str());
        } else if (!pic && name != kDataFolder) {
            EnterPortfolioFolder(false); // the line gives the folder's whole path
            if (header) header->SetNameFromFolder(name.c_str());
            unreadable.push_back(KeepUnreadableFolder(name, header.get()));
            if (header) mostId = std::max(mostId, header->uniqueId);
        }
        if (pic) {
            TakeFolder(pic.get(), name);
            mostId = std::max(mostId, pic->uniqueId);
            c_QvlPic* added = pic.release();
            // A picture the add gave a number or an id stays dirty, so that step 6 saves it.
            AddPic(added, kQvlPicAfterCurrent);
            currentPic = added;
            RecomputeEnds(added);
            found = true;
        }
        if (!EnterPortfolioFolder(false)) break;
    }
    RecomputeHighestNumber();
    // Where no picture could be read, the start makes a new one.
    for (const std::string& line : unreadable)
        NoteDamage(found ? line : line + "\rA new drawing takes the strokes.");
    // No new picture takes the id of one kept on disk.
    highestUniqueId = std::max(highestUniqueId, mostId);
    if (!found) return;
    RepairDuplicates();
    GiveMissingNumbers();
    SaveDirtyPics();
    CloseOneGap();
}

int32_t c_QvlPortfolio::LearnWhatDiskHolds(std::vector<int32_t>* numbers) {
    int32_t mostId = 0;
    const auto most = [&](uint32_t id) {
        mostId = std::max(mostId, int32_t(std::min<uint32_t>(id, uint32_t(INT32_MAX))));
    };
    KivHostFolderLister lister;
    KivHostFolderEntry e;
    if (lister.Open(KivHost_CurrentFolder()))
        while (lister.Next(e)) {
            const int32_t number = c_QvlPic::NumberOfFolder(KivHost_Utf8ToMacRoman(e.name).c_str());
            if (number > 0) {
                numbers->push_back(number);
                highestNumber = std::max(highestNumber, number);
            }
            if (!e.isFolder) continue;
            const bool data = e.name == kDataFolder;
            KivHandle h = KivFil_ReadHostPath(e.path + (data ? "/Pfo.Head" : "/Pic.Head"));
            const uint32_t n = KivHandle_GetSize(h);
            uint32_t current = 0, highest = 0;
            if (h && data && ParseHeaderRecord(h->data, n, &current, &highest)) most(highest);
            if (h && !data && KivChunks_Validate(h->data, n) >= 0)
                if (const uint8_t* p = KivChunks_FindPayloadPtr(kQvlHeadUniqueId, h->data, n, 4))
                    most(KivBytes_GetLE32(p));
            KivHandle_Free(&h);
        }
    highestUniqueId = std::max(highestUniqueId, mostId);
    return mostId;
}

void c_QvlPortfolio::ClaimFolder(c_QvlPic* pic) {
    if (!pic) return;
    std::vector<int32_t> held;
    const int32_t mostId = LearnWhatDiskHolds(&held);
    bool taken = pic->number == 0 || std::find(held.begin(), held.end(), pic->number) != held.end();
    for (const c_QvlPic* p = firstPic; p && !taken; p = p->nextPic)
        taken = p != pic && p->number == pic->number;
    if (taken) {
        do {
            pic->number = ++highestNumber;
        } while (highestNumber < INT32_MAX &&
                 KivFil_Exists(pic->FolderNameFor(pic->number).c_str()));
        pic->dirty = 1;
    }
    // An id up to the highest on disk may be another drawing's, or one that was deleted.
    if (pic->uniqueId == 0 || pic->uniqueId <= mostId || UniqueIdInUse(pic->uniqueId, pic)) {
        const int32_t old = pic->uniqueId;
        pic->uniqueId = ++highestUniqueId;
        pic->dirty = 1;
        if (lastViewedId == old) lastViewedId = pic->uniqueId;
        if (sourcePicId == old) sourcePicId = pic->uniqueId;
        QvlApp_PicIdChanged(old, pic->uniqueId);
        // The application's lists write their own files elsewhere as they follow.
        EnterPortfolioFolder(false);
    }
}

void c_QvlPortfolio::RepairDuplicates() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic) {
        // A number an unreadable folder keeps is not this picture's to hold.
        if (std::find(keptNumbers_.begin(), keptNumbers_.end(), p->number) != keptNumbers_.end())
            p->number = 0;
        if (p->number == 0 && p->uniqueId == 0) continue;
        for (c_QvlPic* q = firstPic; q; q = q->nextPic) {
            if (q == p) continue;
            if (p->number != 0 && q->number == p->number) q->number = 0;
            if (p->uniqueId != 0 && q->uniqueId == p->uniqueId) q->uniqueId = 0;
        }
    }
}

void c_QvlPortfolio::GiveMissingNumbers() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic) {
        if (p->number == 0) {
            p->number = ++highestNumber;
            p->uniqueId = ++highestUniqueId;
            p->dirty = 1;
        } else if (p->uniqueId == 0) {
            p->uniqueId = ++highestUniqueId;
            p->dirty = 1;
        }
    }
}

void c_QvlPortfolio::SaveRepaired(c_QvlPic* pic) {
    // Loading builds its layer list, which the header it writes must name; the save renames
    // its folder to the new number.
    currentPic = nullptr;
    SelectPic(pic);
    if (!SavePicNoted(pic, QvlSaveLayers::kSkip, QvlUnload::kUnload)) TellSaveFailure();
}

void c_QvlPortfolio::SaveDirtyPics() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic)
        if (p->dirty) SaveRepaired(p);
}

void c_QvlPortfolio::CloseOneGap() {
    for (int32_t j = 1; j < highestNumber; ++j) {
        if (NumberHeld(j)) continue;
        c_QvlPic* top = nullptr;
        for (c_QvlPic* p = firstPic; p; p = p->nextPic)
            if (p->number == highestNumber) top = p;
        // The highest number may be an unreadable folder's, which is never renamed.
        if (!top) return;
        top->number = j;
        top->dirty = 1;
        RecomputeHighestNumber();
        SaveRepaired(top);
        return;
    }
}
