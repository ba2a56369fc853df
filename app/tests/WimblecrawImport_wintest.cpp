// The real program under Xvfb with three pictures waiting in the Import folder: once its
// start-up has imported them and the "Import" report is open, each is a drawing written whole
// to its folder and reached from a Work In Progress slot of its own. Ended by SIGTERM (asked
// to quit) once seen.
#include <gtest/gtest.h>

#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/HostImage.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlImport.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "ui/KivDesktop.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFramesAfterStartup{0};
std::atomic<bool> gSeen{false};
std::mutex gSeenMutex;
size_t gImported = 0;
std::string gPortfolio;   // the portfolio folder
std::set<int32_t> gSlots; // the slots that hold the drawings
int32_t gDrawings = 0, gInSlots = 0, gWritten = 0;

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    const cQvl_Import* importer = cQvl_Import::Get();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (gSeen || !gKiv_Desktop || !importer || !portfolio || portfolio->startupCounter != 1 ||
        !gKiv_Desktop->FindDialog(&cQvl_Import::ShowReport))
        return;
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gImported = importer->imported.size() + importer->resizedList.size();
    for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic) {
        ++gDrawings;
        gWritten += fs::exists(gPortfolio + p->GetFolderName() + "/Pic.Head");
        const int32_t slot = wimblecraw::WipSlots::SlotOf(p->uniqueId);
        if (slot < 0) continue;
        ++gInSlots;
        gSlots.insert(slot);
    }
    gSeen = true;
}

} // namespace

TEST(WimblecrawImport, EachImportedPictureIsWrittenWholeAndTakesAWorkInProgressSlot) {
    KivTestHome home;
    const std::string import = home.Path("Documents/DuvaruzOdazodi_Stuff/Import");
    fs::create_directories(import);
    std::vector<uint8_t> argb(size_t(64) * 48 * 4, 255);
    for (const char* name : {"one.png", "two.png", "three.png"})
        ASSERT_TRUE(KivHost_WriteImage(import + "/" + name, kKivHostImagePng, 64, 48, argb.data(),
                                       true, 1.0f));
    gPortfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
    KivTest_StartProgram(Frame);
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (!KivTest_WaitForWindow("Wimblecraw")) return;
        if (KivTest_WaitFor("the import report", [] { return gSeen.load(); }))
            kill(getpid(), SIGTERM);
    });
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "the report never showed, or SIGTERM did not end the program";
    ASSERT_TRUE(gSeen.load());
    std::lock_guard<std::mutex> lock(gSeenMutex);
    EXPECT_EQ(gImported, 3u);
    EXPECT_EQ(gDrawings, 3);
    EXPECT_EQ(gInSlots, 3) << "an imported drawing that no Work In Progress slot reaches";
    EXPECT_EQ(gSlots.size(), 3u);
    EXPECT_EQ(gWritten, 3) << "a drawing not on disk while the report asks about its file";
}
