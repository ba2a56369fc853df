// The real program under Xvfb with its home on a FAT32 disk mounted through fusefat, a real
// file system that reports no size (statvfs counts every block as 0): the start warns of no
// short storage, imports the picture waiting in the Import folder into a drawing written on
// that disk, and the quit saves everything (status 0).
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "host/HostImage.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestFatDisk.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlImport.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFramesAfterStartup{0};
std::atomic<bool> gReport{false}, gStorageWarned{false};
std::mutex gMutex;
size_t gImported = 0;
std::string gPortfolio;
std::vector<std::string> gFolders; // the drawings' folders once the report shows

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    const char* told = KivWindowInfo_LastTextForTests();
    if (told && std::strcmp(told, kQvlStorageWarning) == 0) gStorageWarned = true;
    const cQvl_Import* importer = cQvl_Import::Get();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (gReport || !gKiv_Desktop || !importer || !portfolio || portfolio->startupCounter != 1 ||
        !gKiv_Desktop->FindDialog(&cQvl_Import::ShowReport))
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    gImported = importer->imported.size() + importer->resizedList.size();
    for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
        gFolders.push_back(gPortfolio + p->GetFolderName());
    gReport = true;
}

} // namespace

TEST(WimblecrawNoSizeDisk, AHomeOnADiskThatReportsNoSizeWarnsOfNothingImportsAndSaves) {
    KivTestHome home;
    KivTestFatDisk disk(home.Root());
    if (!disk.Mounted()) GTEST_SKIP() << "no FAT disk through FUSE here: " << disk.Why();
    ASSERT_TRUE(disk.ReportsNoSize()) << "fusefat reports a size here; the case is not shown";
    const std::string fat = disk.Root();
    setenv("HOME", fat.c_str(), 1);
    setenv("XDG_DATA_HOME", (fat + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fat + "/.config").c_str(), 1);
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
    const std::string import = fat + "/Documents/DuvaruzOdazodi_Stuff/Import";
    fs::create_directories(import);
    std::vector<uint8_t> argb(size_t(64) * 48 * 4, 255);
    ASSERT_TRUE(
        KivHost_WriteImage(import + "/one.png", kKivHostImagePng, 64, 48, argb.data(), true, 1.0f));
    gPortfolio = fat + "/.local/share/Kivlane/Wimblecraw_Stuff/Portfolio";
    KivTest_StartProgram(Frame);
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (!KivTest_WaitForWindow("Wimblecraw")) return;
        // Either ends the start: the report of the Import, or the warning that refuses it.
        KivTest_WaitFor("the import report or the storage warning",
                        [] { return gReport.load() || gStorageWarned.load(); });
        kill(getpid(), SIGTERM); // a quit that saves
    });
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "SIGTERM did not end the program";
    EXPECT_FALSE(gStorageWarned.load())
        << "the start took a disk that reports no size for a full one";
    ASSERT_TRUE(gReport.load()) << "the Import did not run";
    EXPECT_EQ(run.rc, 0) << "the quit could not save on the disk";
    std::lock_guard<std::mutex> lock(gMutex);
    EXPECT_EQ(gImported, 1u) << "the picture was not imported";
    ASSERT_FALSE(gFolders.empty());
    for (const std::string& folder : gFolders)
        EXPECT_TRUE(fs::exists(folder + "/Pic.Head")) << folder << " was not written on the disk";
    EXPECT_TRUE(fs::exists(fat + "/.local/share/Kivlane/Wbc/DATA2.BIN"))
        << "the settings were not written on the disk";
}
