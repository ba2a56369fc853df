// The real program, each start a process of its own on one home, with three pictures in the
// Import folder: the first start imports them, its report's OK is clicked (the files are
// deleted) or not, and the process is killed (SIGKILL: no quit, as a crash or a power cut).
// The pictures keep their layers whenever the report is answered, and a later start lists
// every imported picture in a Work In Progress slot of its own, under the slot's name, and
// each slot, chosen, opens that picture.
#include <gtest/gtest.h>

#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/HostImage.h"
#include "host/KivBytes.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlImport.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/tests/QvlPicFolderLayers.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"one.png", "two.png", "three.png"};

std::atomic<int> gFramesAfterStartup{0};
std::atomic<int> gOkX{-1}, gOkY{-1}; // the report's OK, once it stands still
std::atomic<int> gChoose{-1};        // a slot the driver asks the program to go to
std::mutex gSeenMutex;
std::map<std::string, int32_t> gSlotOf; // each drawing's name: its slot (-1 none)
std::map<int32_t, int32_t> gIdInSlot;   // each slot holding a drawing: its id
std::atomic<bool> gListAsked{false};    // the driver asks for the slot list's items
std::vector<std::string> gLabels;       // them, as the list shows them once opened
int32_t gCurrentId = 0;
bool gCurrentShown = false; // the current drawing is loaded, drawn on and the file's size
std::string gLastMessage;   // the words of the last message box opened

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!gKiv_Desktop || !portfolio || portfolio->startupCounter != 1) return;
    if (cKiv_Window* report = gKiv_Desktop->FindDialog(&cQvl_Import::ShowReport)) {
        int32_t state = 0, event = 0;
        report->GetState(&state, &event);
        const KivMouseZone* ok = report->GetMouseSurface()->FindZone(kKivZoneOk);
        if (ok && state == kKivWindowSteady) {
            int x = 0, y = 0;
            KivTest_ZonePixels(report, ok, &x, &y);
            gOkX = x, gOkY = y;
        }
    }
    if (const int slot = gChoose.exchange(-1); slot >= 0) {
        KivMouseZone zone;
        zone.id = 1;
        zone.intArg = slot;
        wimblecraw::SelectWipSlotAction(nullptr, &zone); // what the slot's item runs
    }
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gSlotOf.clear();
    gIdInSlot.clear();
    for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
        gSlotOf[p->GetName()] = wimblecraw::WipSlots::SlotOf(p->uniqueId);
    for (int32_t i = 0; i < wimblecraw::WipSlots::kCount; ++i)
        if (portfolio->FindPic(wimblecraw::WipSlots::ids[i]))
            gIdInSlot[i] = wimblecraw::WipSlots::ids[i];
    if (gListAsked.exchange(false)) {
        const wimblecraw::WorkInProgressMenu list(1);
        for (int32_t i = 0; i < wimblecraw::WipSlots::kCount; ++i)
            gLabels.push_back(list.ItemAt(i) ? list.ItemAt(i)->label : "");
    }
    const char* message = KivWindowInfo_LastTextForTests();
    gLastMessage = message ? message : "";
    c_QvlPic* current = portfolio->currentPic;
    gCurrentId = current ? current->uniqueId : 0;
    gCurrentShown = current && current->GetTopLayer() && current->GetTopLayer()->pixels &&
                    !current->UpdateBlankFlag() && current->width == 64 && current->height == 48;
}

// One start in a child process: `drive` runs once the window is there, sends its report and
// ends the process by SIGKILL. The report, and whether SIGKILL ended it.
struct Start {
    std::string report;
    bool killed = false;
};
Start RunStart(const std::function<std::string(const std::string& window)>& drive) {
    Start result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        KivTest_StartProgram(Frame);
        KivTest_RunDriven([&] {
            const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
            const std::string report = id ? drive(std::to_string(id)) : "";
            const bool sent = write(fds[1], report.data(), report.size()) == ssize_t(report.size());
            (void)sent;
            close(fds[1]);
            kill(getpid(), SIGKILL);
        });
        _exit(1);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.report.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

// Run inside a start: each file's picture with its slot (-2 no picture), whether the list
// shows it under the slot's name, and whether the slot, chosen, opens it; a line a file.
std::string SlotsReport() {
    KivTest_WaitFramesAfterStartup(gFramesAfterStartup, 12);
    std::map<std::string, int32_t> slotOf;
    std::map<int32_t, int32_t> idInSlot;
    {
        std::lock_guard<std::mutex> lock(gSeenMutex);
        slotOf = gSlotOf;
        idInSlot = gIdInSlot;
    }
    // The list is read after the slots, as the user would open it.
    gListAsked = true;
    std::vector<std::string> labels;
    KivTest_WaitFor("the slot list's items", [&] {
        std::lock_guard<std::mutex> lock(gSeenMutex);
        labels = gLabels;
        return !labels.empty();
    });
    std::ostringstream report;
    for (const char* file : kFiles) {
        const std::string name = std::string(file).substr(0, std::string(file).find('.'));
        const auto at = slotOf.find(name);
        const int32_t slot = at == slotOf.end() ? -2 : at->second;
        report << name << " " << slot;
        if (slot >= 0 && size_t(slot) < labels.size() &&
            labels[size_t(slot)] != wimblecraw::WipSlots::names[slot])
            report << " listed as \"" << labels[size_t(slot)] << "\"";
        if (slot >= 0 && idInSlot.count(slot)) {
            const int32_t id = idInSlot[slot];
            gChoose = slot;
            const bool opened = KivTest_WaitFor("the slot's picture", [&] {
                std::lock_guard<std::mutex> lock(gSeenMutex);
                return gCurrentId == id && gCurrentShown;
            });
            report << (opened ? " opens" : " does not open");
        }
        report << "\n";
    }
    return report.str();
}

// A home with the three pictures in its Import folder.
class WimblecrawKilledImport : public ::testing::Test {
public:
    KivTestHome home;
    const std::string import = home.Path("Documents/DuvaruzOdazodi_Stuff/Import");
    void SetUp() override {
        setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
        WriteImportFiles();
    }
    void WriteImportFiles() {
        fs::create_directories(import);
        std::vector<uint8_t> argb(size_t(64) * 48 * 4, 255);
        for (const char* name : kFiles)
            ASSERT_TRUE(KivHost_WriteImage(import + "/" + name, kKivHostImagePng, 64, 48,
                                           argb.data(), true, 1.0f));
    }
    void TearDown() override { unsetenv("KIV_DATA_DIR"); }
    int FilesLeft() const {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(import, ec)) n += e.is_regular_file();
        return n;
    }
    // Run inside a start: waits for the report and clicks its OK, then for the deletions that
    // leave `left` files.
    std::string ClickOk(const std::string& window, int left = 0) const {
        if (!KivTest_WaitFor("the report's OK", [] { return gOkX >= 0 && gOkY >= 0; }))
            return "no report";
        KivTest_Input("mousemove --window " + window + " " + std::to_string(gOkX) + " " +
                      std::to_string(gOkY) + " click 1");
        if (!KivTest_WaitFor("the imported files deleted", [&] { return FilesLeft() == left; })) {
            std::lock_guard<std::mutex> lock(gSeenMutex);
            return "not deleted; the last message: " + gLastMessage;
        }
        return "deleted";
    }
    // Each picture in a slot of its own, opening it, as a start's SlotsReport tells.
    static void ExpectEachInASlotOfItsOwnThatOpensIt(const std::string& report) {
        std::map<std::string, int32_t> slots;
        std::istringstream lines(report);
        std::string name, slot, opens;
        while (lines >> name >> slot) {
            std::getline(lines, opens);
            EXPECT_EQ(opens, " opens") << name << " in slot " << slot << ":\n" << report;
            slots[name] = std::stoi(slot);
        }
        ASSERT_EQ(slots.size(), 3u) << report;
        std::set<int32_t> distinct;
        for (const auto& [n, s] : slots) {
            EXPECT_GE(s, 0) << n << " is in no slot:\n" << report;
            distinct.insert(s);
        }
        EXPECT_EQ(distinct.size(), 3u) << report;
    }
    // The folders of the pictures made from Import files (their headers name the file),
    // each with what it holds of its layers.
    std::map<std::string, qvltest::PicFolderLayers> ImportedPictures() const {
        std::map<std::string, qvltest::PicFolderLayers> out;
        std::error_code ec;
        const fs::path portfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        for (const auto& e : fs::directory_iterator(portfolio, ec))
            if (qvltest::HeadRecord(e.path(), kQvlHeadImportSource) != "none")
                out[e.path().filename().string()] = qvltest::LayersInFolder(e.path());
        return out;
    }
};

} // namespace

TEST_F(WimblecrawKilledImport, AfterOkAndAKillEveryImportedPictureIsInItsSlotAndOpens) {
    const Start first = RunStart([&](const std::string& w) { return ClickOk(w); });
    EXPECT_TRUE(first.killed);
    ASSERT_EQ(first.report, "deleted");

    const Start next = RunStart([](const std::string&) { return SlotsReport(); });
    EXPECT_TRUE(next.killed);
    ExpectEachInASlotOfItsOwnThatOpensIt(next.report);
}

// Killed with the report open, the pictures whole on disk and naming their files; the next
// start's report, answered OK, deletes the files and leaves every picture's layer list and
// layer files as they were, and each slot opens its picture at the start after.
TEST_F(WimblecrawKilledImport, AKillBeforeTheAnswerCostsNoPictureItsLayers) {
    const Start first = RunStart([](const std::string&) -> std::string {
        return KivTest_WaitFor("the report's OK", [] { return gOkX >= 0 && gOkY >= 0; })
                   ? "listed"
                   : "no report";
    });
    EXPECT_TRUE(first.killed);
    ASSERT_EQ(first.report, "listed");
    const std::map<std::string, qvltest::PicFolderLayers> before = ImportedPictures();
    ASSERT_EQ(before.size(), 3u) << "the pictures on disk do not name their files";

    const Start answered = RunStart([&](const std::string& w) { return ClickOk(w); });
    EXPECT_TRUE(answered.killed);
    ASSERT_EQ(answered.report, "deleted");
    std::map<std::string, qvltest::PicFolderLayers> after;
    const fs::path portfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
    for (const auto& [folder, layers] : before)
        after[folder] = qvltest::LayersInFolder(portfolio / folder);
    EXPECT_EQ(qvltest::LayerChanges(before, after), "") << "pictures lost layers to the answer";

    const Start next = RunStart([](const std::string&) { return SlotsReport(); });
    EXPECT_TRUE(next.killed);
    ExpectEachInASlotOfItsOwnThatOpensIt(next.report);
}

// Killed with the report open, then one picture's image layer damaged before the next start
// (its pixel file cut to half, or its settings file to 10 bytes): that start's OK deletes the
// other two files and keeps the damaged picture's, a box says which file stays and why, and
// the picture's layer files are left as they were. The boxes' shots are
// wimblecraw_import_picture_not_whole_map.png and ..._header.png in the build folder.
TEST_F(WimblecrawKilledImport, AnImageLayerDamagedAfterTheKillKeepsItsFileAndIsTold) {
    const struct {
        const char* what;
        const char* suffix;
        bool half;        // else cut to 10 bytes
        const char* shot; // the box that tells it, in the build folder
    } cases[] = {{"its pixel file cut to half", ".LayMap", true,
                  "wimblecraw_import_picture_not_whole_map.png"},
                 {"its settings file cut to 10 bytes", ".LayHead", false,
                  "wimblecraw_import_picture_not_whole_header.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        WriteImportFiles();
        const Start first = RunStart([](const std::string&) -> std::string {
            return KivTest_WaitFor("the report's OK", [] { return gOkX >= 0 && gOkY >= 0; })
                       ? "listed"
                       : "no report";
        });
        ASSERT_EQ(first.report, "listed");
        const std::map<std::string, qvltest::PicFolderLayers> pictures = ImportedPictures();
        ASSERT_EQ(pictures.size(), 3u) << "the pictures on disk do not name their files";
        // One the next start does not open (the one the list remembers, else the first folder,
        // the start's own drawing): its damage is the answer's to tell.
        const fs::path portfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        uint32_t current = 0, highest = 0;
        const std::string list = KivTestHome::Get(portfolio / "Portfolio_Data/Pfo.Head");
        c_QvlPortfolio::ParseHeaderRecord(list.data(), uint32_t(list.size()), &current, &highest);
        std::string damaged;
        for (const auto& [name, layers] : pictures) {
            const std::string id = qvltest::HeadRecord(portfolio / name, kQvlHeadUniqueId);
            if (id.size() >= 4 && KivBytes_GetLE32(id.data()) != current) damaged = name;
        }
        ASSERT_FALSE(damaged.empty());
        const fs::path folder = portfolio / damaged;
        const fs::path file = qvltest::ImageLayerFile(folder, c.suffix);
        ASSERT_FALSE(file.empty());
        fs::resize_file(file, c.half ? fs::file_size(file) / 2 : 10);
        const qvltest::PicFolderLayers before = qvltest::LayersInFolder(folder);
        const std::string kept = damaged.substr(0, damaged.rfind('_')) + ".png";

        const Start answered = RunStart([&](const std::string& w) {
            const std::string deleted = ClickOk(w, 1);
            if (deleted != "deleted") return deleted;
            std::string told;
            if (KivTest_WaitFor("the file kept told", [&] {
                    std::lock_guard<std::mutex> lock(gSeenMutex);
                    told = gLastMessage;
                    return told.find("stays in the 'Import' folder.") != std::string::npos;
                })) {
                int32_t shotW = 0, shotH = 0;
                gKivTestFrames.WaitMore(20, "the box drawn");
                KivTest_GrabWindow(w, c.shot, &shotW, &shotH);
            }
            return told;
        });
        EXPECT_TRUE(answered.killed);
        EXPECT_TRUE(fs::exists(import + "/" + kept))
            << "the only copy of a picture that does not read whole was deleted";
        EXPECT_EQ(FilesLeft(), 1) << "the whole pictures' files were not deleted";
        EXPECT_NE(answered.report.find("\r\"" + kept + "\" stays in the 'Import' folder.\r"),
                  std::string::npos)
            << "the file kept is not told: " << answered.report;
        EXPECT_NE(answered.report.find("\rnothing was changed or deleted."), std::string::npos)
            << answered.report;
        EXPECT_EQ(qvltest::LayerChanges(
                      std::map<std::string, qvltest::PicFolderLayers>{{damaged, before}},
                      std::map<std::string, qvltest::PicFolderLayers>{
                          {damaged, qvltest::LayersInFolder(folder)}}),
                  "")
            << "the damaged picture's files were written over";
    }
}
