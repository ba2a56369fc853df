// Loading every picture folder of the portfolio, with the repairs that keep numbers 1..n and
// unique ids single: duplicates renumbered, missing numbers given, one gap closed per load.
#include "picture/QvlPortfolio.h"

#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "picture/QvlFileCommit.h"
#include "picture/QvlPic.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The picture of one sub-folder of the current (portfolio) folder, or null when the folder
// holds no readable "Pic.Head". An interrupted save in it is finished or dropped first.
std::unique_ptr<c_QvlPic> ReadPicFolder(const std::string& name) {
    if (!KivFil_ChangeDir(name.c_str(), false)) return nullptr;
    QvlFileCommit_Recover();
    KivHandle h = KivFil_ReadFile("Pic.Head");
    std::unique_ptr<c_QvlPic> pic = c_QvlPic::ParseHeaderHandle(h);
    KivHandle_Free(&h);
    return pic;
}

} // namespace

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
    for (const std::string& name : folders) {
        std::unique_ptr<c_QvlPic> pic = ReadPicFolder(name);
        if (pic) {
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
    if (!found) return;
    highestNumber = 0;
    for (const c_QvlPic* p = firstPic; p; p = p->nextPic)
        highestNumber = std::max(highestNumber, p->number);
    highestUniqueId = std::max(highestUniqueId, mostId);
    RepairDuplicates();
    GiveMissingNumbers();
    SaveDirtyPics();
    CloseOneGap();
}

void c_QvlPortfolio::RepairDuplicates() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic) {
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
    pic->Save(QvlSaveLayers::kSkip, QvlUnload::kUnload);
}

void c_QvlPortfolio::SaveDirtyPics() {
    for (c_QvlPic* p = firstPic; p; p = p->nextPic)
        if (p->dirty) SaveRepaired(p);
}

void c_QvlPortfolio::CloseOneGap() {
    for (int32_t j = 1; j < highestNumber; ++j) {
        bool held = false;
        for (const c_QvlPic* p = firstPic; p && !held; p = p->nextPic) held = p->number == j;
        if (held) continue;
        c_QvlPic* top = nullptr;
        for (c_QvlPic* p = firstPic; p; p = p->nextPic)
            if (p->number == highestNumber) top = p;
        if (!top) return;
        top->number = j;
        top->dirty = 1;
        highestNumber = 0;
        for (const c_QvlPic* p = firstPic; p; p = p->nextPic)
            highestNumber = std::max(highestNumber, p->number);
        SaveRepaired(top);
        return;
    }
}
