// The real program on damaged homes: a first run killed before its first save leaves an
// empty picture folder, and the next starts say nothing and keep one folder; a garbled layer
// header is told by the layer's name, and a stroke and a quit keep the layer in the picture
// header and its file as it was; a layer whose file is cut, chosen from the Layers menu, says
// why it takes no stroke, and with every layer's file cut a stroke says why it draws nothing;
// a quit without a stroke leaves a blank drawing whose layer's file is cut byte for byte;
// a folder in a layer's way is named by the quit's question; a drawing whose layer headers are
// all cut keeps its Work In Progress slot and opens from it once they are back; a drawing whose
// folder moved while another was current is told when chosen, and opens once it is back. Each
// start is a child process of the test that runs the program as main does, so that its frames
// can be watched; it reports on a pipe, then is killed or quits by the close button.
#include <gtest/gtest.h>

#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawMenus.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawMovedFolders.h"
#include "host/testing/KivTestUnreadable.h"
#include "picture/QvlSaveFailure.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFramesAfterStartup{0};
std::mutex gSeenMutex;
int gMessages = 0;
std::string gLastMessage;
std::atomic<int> gBoxesShown{0}; // message boxes on the desktop

// A zone the driver wants to click: its callback, int argument and, when asked, pointer
// argument; the frame publishes where a still window draws it.
struct Wanted {
    KivZoneCallback callback = nullptr;
    intptr_t argument = 0;
    bool withPointer = false;
    void* pointer = nullptr;
};
std::mutex gWantedMutex;
Wanted gWanted;
std::atomic<int> gWantedX{-1}, gWantedY{-1};
std::atomic<int> gLayerIndex{-1}; // the current layer's place from the bottom
std::string gQuestion;            // the words of the Not Saved question, once it was asked
std::string gDrawingName;         // the current drawing's name, as the messages give it
int gCurrentSlot = -1;            // the first Work In Progress slot holding it
std::atomic<int> gPicId{0};       // the current drawing's unique id
std::atomic<int> gMenusShown{0};  // menus open, or opening or closing
std::string gFirstSlotLabel;      // slot 1's item in the open slot list

// The current drawing holds a stroke.
std::atomic<bool> gDrawnOn{false};

void FindWanted() {
    Wanted w;
    {
        std::lock_guard<std::mutex> lock(gWantedMutex);
        w = gWanted;
    }
    int x = -1, y = -1;
    // Front to back: a menu just opened wins over the panels behind it; one still opening or
    // closing moves its rows.
    for (cKiv_Window* win = w.callback && gKiv_Desktop ? gKiv_Desktop->GetFrontMost() : nullptr;
         win && x < 0; win = win->GetNextBehind()) {
        int32_t state, event;
        win->GetState(&state, &event);
        if (win->IsHidden() || state != kKivWindowSteady) continue;
        cKiv_MouseSurface* surface = win->GetMouseSurface();
        for (int32_t base : {1, int32_t(kKivZoneOk)})
            for (int32_t id = base; id < base + 300 && x < 0; ++id) {
                const KivMouseZone* z = surface->FindZone(id);
                if (z && z->callback == w.callback && z->intArg == w.argument &&
                    (!w.withPointer || z->ptrArg == w.pointer))
                    KivTest_ZonePixels(win, z, &x, &y);
            }
    }
    gWantedX = x, gWantedY = y;
}

// Where a frame shows the wanted zone in a still window; false when it never came.
bool WaitZone(const Wanted& wanted, const std::string& what, int* x, int* y) {
    {
        std::lock_guard<std::mutex> lock(gWantedMutex);
        gWanted = wanted;
    }
    gWantedX = -1;
    const bool found = KivTest_WaitFor(what, [&] {
        *x = gWantedX, *y = gWantedY;
        return *x >= 0 && *y >= 0;
    });
    std::lock_guard<std::mutex> lock(gWantedMutex);
    gWanted = {};
    return found;
}

void Click(const std::string& w, int x, int y) {
    KivTest_Input("mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) +
                  " click 1");
}

// Clicks the wanted zone once a frame shows it in a still window; false when it never came.
bool ClickZone(const std::string& w, const Wanted& wanted, const std::string& what) {
    int x = -1, y = -1;
    if (!WaitZone(wanted, what, &x, &y)) return false;
    Click(w, x, y);
    return true;
}

void WatchFrame() {
    wimblecraw::OnFrame();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (!portfolio || portfolio->startupCounter != 1) return;
    ++gFramesAfterStartup;
    FindWanted();
    gLayerIndex = wimblecraw::CurrentLayerIndex(nullptr);
    {
        // The name is in place by the time the id tells of a change.
        std::lock_guard<std::mutex> lock(gSeenMutex);
        const int pic = portfolio->currentPic ? portfolio->currentPic->uniqueId : 0;
        gDrawingName = wimblecraw::DrawingName(portfolio->currentPic);
        gCurrentSlot = wimblecraw::WipSlots::SlotOf(pic);
        gDrawnOn = portfolio->currentPic && portfolio->currentPic->bottomLayer &&
                   !portfolio->currentPic->UpdateBlankFlag();
        gPicId = pic;
    }
    if (gKiv_Desktop && gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion)) {
        std::lock_guard<std::mutex> lock(gSeenMutex);
        gQuestion = wimblecraw::UnsavedWorkQuestionText();
    }
    int boxes = 0;
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront())
        boxes += w->GetKind() == kKivWindowMessageBox;
    gBoxesShown = boxes;
    int menus = 0;
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront())
        if (auto* menu = dynamic_cast<cKiv_Window_Lite*>(w); menu && !menu->IsHidden()) {
            int32_t state, event;
            menu->GetState(&state, &event);
            menus += !menu->IsClosed() || state != kKivWindowSteady;
            if (menu->GetFactory() == &wimblecraw::WorkInProgressMenu::Create &&
                menu->GetFactoryArgument() == 1 && menu->GetMenuList() &&
                menu->GetMenuList()->ItemAt(0)) {
                std::lock_guard<std::mutex> lock(gSeenMutex);
                gFirstSlotLabel = menu->GetMenuList()->ItemAt(0)->label;
            }
        }
    gMenusShown = menus;
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gMessages = KivWindowInfo_OpenCountForTests();
    const char* text = KivWindowInfo_LastTextForTests();
    gLastMessage = text ? text : "";
}

enum class End { kKilled, kQuit };

// What one start saw once its start-up was done.
struct Seen {
    bool started = false;
    int messages = -1;
    std::string text;
    bool quit = false; // ended by the close button with status 0
};

// A start of the program in a child process: once its start-up is done and twelve frames
// drew, `drive` runs with the window's id and sends its report, which comes back on a pipe;
// the drive ends the program.
struct ChildRun {
    std::string report;
    bool quit = false; // ended with status 0
};
using Send = std::function<void(const std::string&)>;
ChildRun
RunChild(const std::function<void(unsigned long, const std::string&, const Send&)>& drive) {
    ChildRun result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        KivTest_StartProgram(WatchFrame);
        bool sent = false;
        const Send send = [&](const std::string& report) {
            if (sent) return;
            sent = true;
            // A report cut short fails the parent's checks.
            const bool written =
                write(fds[1], report.data(), report.size()) == ssize_t(report.size());
            (void)written;
            close(fds[1]);
        };
        const KivDrivenRun run = KivTest_RunDriven([&] {
            const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
            if (!id) return;
            KivTest_WaitFramesAfterStartup(gFramesAfterStartup, 12);
            drive(id, std::to_string(id), send);
        });
        send("");
        _exit(run.rc == 0 && !run.forced ? 0 : 1);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.report.append(buf, size_t(n));
    close(fds[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    result.quit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// One start of the program in a child process: after its start-up it reports, closes a
// message box (Return) and draws one stroke when asked, then ends as `end` says.
Seen StartOnce(bool stroke, End end) {
    const ChildRun run = RunChild([&](unsigned long id, const std::string& w, const Send& send) {
        std::string report;
        {
            std::lock_guard<std::mutex> lock(gSeenMutex);
            report = std::to_string(gMessages) + "\n" + gLastMessage;
        }
        if (gFramesAfterStartup < 12) report = "";
        send(report);
        if (stroke) {
            KivTest_Input("mousemove --window " + w + " 5 5 key Return");
            KivTest_WaitFor("the message box closed by Return", [] { return gBoxesShown == 0; });
            KivTest_Stroke(w, 350, 300, 550, 380);
        }
        if (end == End::kKilled) kill(getpid(), SIGKILL);
        KivTest_RequestClose(id);
    });
    Seen seen;
    const size_t line = run.report.find('\n');
    if (line != std::string::npos) {
        seen.started = true;
        seen.messages = std::atoi(run.report.substr(0, line).c_str());
        seen.text = run.report.substr(line + 1);
    }
    seen.quit = run.quit;
    return seen;
}

class DamagedHomeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = KivTest_MakeTempFolder("wimblecraw-damaged");
        ASSERT_FALSE(home_.empty());
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    std::string Portfolio(const std::string& rel = "") const {
        return home_ + "/.local/share/Kivlane/Wimblecraw_Stuff/Portfolio/" + rel;
    }
    // The picture folders, without the portfolio's own data folder.
    std::vector<std::string> PictureFolders() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Portfolio(), ec))
            if (e.is_directory() && e.path().filename() != "Portfolio_Data")
                names.push_back(e.path().filename());
        return names;
    }
    // A first run that draws a stroke and quits, then every layer file of the drawing with the
    // suffix cut in half: each cut file and its bytes (none when the first run failed).
    // `whole` receives each cut file's bytes before the cut.
    std::map<std::string, std::string>
    FirstRunWithEveryLayerFileCut(const char* suffix,
                                  std::map<std::string, std::string>* whole = nullptr) {
        const Seen first = StartOnce(true, End::kQuit);
        EXPECT_TRUE(first.started && first.quit);
        const std::vector<uint32_t> ids =
            KivTest_ListedLayerIds(KivTestHome::Get(Portfolio("Noname_1/Pic.Head")));
        EXPECT_EQ(ids.size(), 3u);
        std::map<std::string, std::string> cut;
        if (!first.quit || ids.size() != 3) return cut;
        for (uint32_t id : ids) {
            const std::string file = Portfolio("Noname_1/" + KivTest_LayerFile(id, suffix));
            std::string bytes = KivTestHome::Get(file);
            if (bytes.size() <= 1) {
                ADD_FAILURE() << "nothing to cut: " << file;
                return {};
            }
            if (whole) (*whole)[file] = bytes;
            bytes.resize(bytes.size() / 2);
            KivTestHome::Put(file, bytes);
            cut[file] = bytes;
        }
        return cut;
    }
    std::string home_;
};

} // namespace

TEST_F(DamagedHomeProgram, AfterAKillInAFirstRunTheNextTwoStartsSayNothingAndKeepOneFolder) {
    // The first run, as its own process, killed once its new drawing's folder exists.
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    KivTest_WaitFor("the first run's picture folder",
                    [&] { return fs::exists(Portfolio("Noname_1")); });
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_EQ(PictureFolders(), std::vector<std::string>{"Noname_1"});
    ASSERT_TRUE(fs::is_empty(Portfolio("Noname_1"))) << "the kill came after a save";

    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const Seen seen = StartOnce(false, End::kKilled);
        ASSERT_TRUE(seen.started) << "the start-up never finished";
        EXPECT_EQ(seen.messages, 0) << seen.text;
        EXPECT_EQ(PictureFolders(), std::vector<std::string>{"Noname_1"});
    }
}

TEST_F(DamagedHomeProgram, AGarbledLayerHeaderIsToldAndStaysListedAfterAStrokeAndAQuit) {
    const Seen first = StartOnce(false, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const std::string head = KivTestHome::Get(Portfolio("Noname_1/Pic.Head"));
    const std::vector<uint32_t> ids = KivTest_ListedLayerIds(head);
    ASSERT_EQ(ids.size(), 3u);
    const std::string garbled = Portfolio("Noname_1/" + KivTest_LayerFile(ids[0], ".LayHead"));
    std::string bytes = KivTestHome::Get(garbled);
    for (size_t i = 0; i < bytes.size(); i += 3) bytes[i] = char(bytes[i] ^ 0x6C);
    KivTestHome::Put(garbled, bytes);
    const std::string topMap = Portfolio("Noname_1/" + KivTest_LayerFile(ids[2], ".LayMap"));
    const std::string topBefore = KivTestHome::Get(topMap);

    const Seen second = StartOnce(true, End::kQuit);
    ASSERT_TRUE(second.started);
    EXPECT_TRUE(second.quit);
    EXPECT_EQ(second.messages, 1);
    EXPECT_NE(second.text.find("The Background Layer\rof the drawing \""), std::string::npos)
        << second.text;
    EXPECT_EQ(KivTest_ListedLayerIds(KivTestHome::Get(Portfolio("Noname_1/Pic.Head"))), ids);
    EXPECT_EQ(KivTestHome::Get(garbled), bytes) << "the garbled header was written over";
    EXPECT_NE(KivTestHome::Get(topMap), topBefore) << "the stroke was not saved";
    EXPECT_EQ(PictureFolders(), std::vector<std::string>{"Noname_1"});
}

TEST_F(DamagedHomeProgram, AMissingMapAndACutHeaderAreToldByTheirLayersAndAStrokeIsSaved) {
    const Seen first = StartOnce(true, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const std::vector<uint32_t> ids =
        KivTest_ListedLayerIds(KivTestHome::Get(Portfolio("Noname_1/Pic.Head")));
    ASSERT_EQ(ids.size(), 3u);
    // The painted layer's map goes; the middle layer's header loses the end of its name.
    const std::string topMap = Portfolio("Noname_1/" + KivTest_LayerFile(ids[2], ".LayMap"));
    ASSERT_GT(KivTestHome::Get(topMap).size(), 16u) << "the first stroke was not saved";
    fs::remove(topMap);
    const std::string cut = Portfolio("Noname_1/" + KivTest_LayerFile(ids[1], ".LayHead"));
    std::string bytes = KivTestHome::Get(cut);
    bytes.resize(bytes.size() - 3);
    KivTestHome::Put(cut, bytes);

    const Seen second = StartOnce(true, End::kQuit);
    ASSERT_TRUE(second.started);
    EXPECT_TRUE(second.quit);
    EXPECT_EQ(second.messages, 1);
    // Two layers of one drawing: the drawing is named once, above them.
    for (const char* line : {"\rIn the drawing \"",
                             "\rThe Foreground Layer\r"
                             "starts over empty:\rits pixel file is missing.",
                             "\rThe Middle Ground Layer\r"})
        EXPECT_NE(second.text.find(line), std::string::npos) << second.text;
    EXPECT_GT(KivTestHome::Get(topMap).size(), 16u) << "the stroke was not saved";
    EXPECT_EQ(KivTestHome::Get(cut), bytes) << "the cut header was written over";
    EXPECT_EQ(KivTest_ListedLayerIds(KivTestHome::Get(Portfolio("Noname_1/Pic.Head"))), ids);

    // The next start finds the painted layer whole again; only the cut header is told.
    const Seen third = StartOnce(false, End::kKilled);
    ASSERT_TRUE(third.started);
    EXPECT_EQ(third.messages, 1);
    EXPECT_EQ(third.text.find("The Foreground Layer"), std::string::npos) << third.text;
    EXPECT_NE(third.text.find("The Middle Ground Layer"), std::string::npos) << third.text;
}

namespace {

// The count of messages, the current layer's place and the last message's words, as lines.
std::string Noted() {
    std::lock_guard<std::mutex> lock(gSeenMutex);
    return std::to_string(gMessages) + " " + std::to_string(gLayerIndex) + "\n" + gLastMessage +
           "\n";
}

// Return on the window, then the frames until no message box is left.
void CloseMessage(const std::string& w) {
    KivTest_Input("mousemove --window " + w + " 5 5 key Return");
    KivTest_WaitFor("the message box closed by Return", [] { return gBoxesShown == 0; });
}

} // namespace

// The painted layer's pixel file cut in half: the start tells that the Foreground Layer shows
// empty; chosen from the Layers menu it stays unchosen and a message says why; the stroke
// then goes to the Middle Ground Layer, whose file the quit writes, while the cut file stays
// as it was; the next start tells the cut file again.
TEST_F(DamagedHomeProgram, ACutLayerChosenFromTheLayersMenuSaysWhyAndTheStrokeIsSaved) {
    const Seen first = StartOnce(true, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const std::vector<uint32_t> ids =
        KivTest_ListedLayerIds(KivTestHome::Get(Portfolio("Noname_1/Pic.Head")));
    ASSERT_EQ(ids.size(), 3u);
    const std::string cut = Portfolio("Noname_1/" + KivTest_LayerFile(ids[2], ".LayMap"));
    std::string bytes = KivTestHome::Get(cut);
    ASSERT_GT(bytes.size(), 16u) << "the first stroke was not saved";
    bytes.resize(bytes.size() / 2);
    KivTestHome::Put(cut, bytes);
    const std::string middleMap = Portfolio("Noname_1/" + KivTest_LayerFile(ids[1], ".LayMap"));
    const std::string middleBefore = KivTestHome::Get(middleMap);

    const ChildRun second = RunChild([](unsigned long id, const std::string& w, const Send& send) {
        std::string report = Noted();
        int32_t shotW = 0, shotH = 0;
        KivTest_GrabWindow(w, "wimblecraw_damaged_layer_at_start.png", &shotW, &shotH);
        CloseMessage(w);
        const Wanted layers{cKiv_Window_Lite::OpenSubmenuFromZone,
                            reinterpret_cast<intptr_t>(&wimblecraw::LayersMenu::Create), true,
                            nullptr};
        if (ClickZone(w, layers, "the Layers menu's button") &&
            ClickZone(w, {wimblecraw::SelectLayerAction, 2}, "the Foreground Layer item") &&
            KivTest_WaitFor("the message on the chosen layer",
                            [] { return gMessages == 2 && gBoxesShown == 1; })) {
            gKivTestFrames.WaitMore(20, "the message drawn");
            KivTest_GrabWindow(w, "wimblecraw_damaged_layer_chosen.png", &shotW, &shotH);
            report += Noted();
            CloseMessage(w);
            KivTest_Stroke(w, 350, 300, 550, 380);
        }
        send(report);
        KivTest_RequestClose(id);
    });
    EXPECT_TRUE(second.quit) << "the quit did not end it";
    const std::string& report = second.report;
    EXPECT_EQ(report.rfind("1 1\n", 0), 0u) << "one message, the Middle Ground Layer current:\n"
                                            << report;
    EXPECT_NE(report.find("The Foreground Layer\rof the drawing \""), std::string::npos) << report;
    EXPECT_NE(report.find("\rshows empty and cannot be drawn on."), std::string::npos) << report;
    EXPECT_NE(report.find("2 1\n\xA4\xA4HLThe Foreground Layer cannot be drawn on.\r"),
              std::string::npos)
        << "chosen, the layer stays unchosen and a message says why:\n"
        << report;
    EXPECT_NE(report.find("Strokes go on the Middle Ground Layer."), std::string::npos) << report;
    EXPECT_EQ(KivTestHome::Get(cut), bytes) << "the cut file was written over";
    EXPECT_NE(KivTestHome::Get(middleMap), middleBefore) << "the stroke was not saved";

    const Seen next = StartOnce(false, End::kKilled);
    ASSERT_TRUE(next.started);
    EXPECT_EQ(next.messages, 1);
    EXPECT_NE(next.text.find("The Foreground Layer"), std::string::npos) << next.text;
}

// A blank drawing whose Foreground Layer's pixel file is cut in half: the start says the layer
// shows empty and that nothing was changed; Return, then Ctrl+Q with nothing drawn leaves the
// picture header and the cut file byte for byte as they were.
TEST_F(DamagedHomeProgram, AQuitWithoutAStrokeAfterACutLayerIsToldWritesNothingIntoTheDrawing) {
    const Seen first = StartOnce(false, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const std::string headFile = Portfolio("Noname_1/Pic.Head");
    const std::string head = KivTestHome::Get(headFile);
    const std::vector<uint32_t> ids = KivTest_ListedLayerIds(head);
    ASSERT_EQ(ids.size(), 3u);
    const std::string cut = Portfolio("Noname_1/" + KivTest_LayerFile(ids[2], ".LayMap"));
    std::string bytes = KivTestHome::Get(cut);
    ASSERT_GT(bytes.size(), 1u) << "nothing to cut";
    bytes.resize(bytes.size() / 2);
    KivTestHome::Put(cut, bytes);

    const ChildRun second = RunChild([](unsigned long, const std::string& w, const Send& send) {
        const std::string report = Noted();
        CloseMessage(w);
        send(report);
        KivTest_Shell("xdotool key ctrl+q");
    });
    EXPECT_TRUE(second.quit) << "Ctrl+Q did not end it";
    EXPECT_NE(second.report.find("The Foreground Layer\rof the drawing \""), std::string::npos)
        << second.report;
    EXPECT_NE(second.report.find("shows empty and cannot be drawn on.\r"
                                 "The files were left as they are on the disk:\r"
                                 "nothing was changed or deleted."),
              std::string::npos)
        << second.report;
    EXPECT_TRUE(KivTestHome::Get(headFile) == head) << "the quit rewrote the picture header";
    EXPECT_EQ(KivTestHome::Get(cut), bytes) << "the cut file was written over";
}

// Every layer's pixel file cut in half: no layer can take a stroke. The start names the drawing
// once, above its three layers; a stroke draws nothing and a message says that no layer of the
// drawing can be drawn on and what the user can do; the quit leaves every cut file as it was.
// The two boxes' shots are wimblecraw_every_layer_cut_start.png and
// wimblecraw_every_layer_cut_stroke.png in the build folder.
TEST_F(DamagedHomeProgram, AStrokeWhenEveryLayersPixelFileIsCutIsToldAndTheFilesAreKept) {
    const std::map<std::string, std::string> cut = FirstRunWithEveryLayerFileCut(".LayMap");
    ASSERT_EQ(cut.size(), 3u);

    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
    const ChildRun second = RunChild([](unsigned long id, const std::string& w, const Send& send) {
        std::string report = Noted();
        int32_t shotW = 0, shotH = 0;
        KivTest_GrabWindow(w, "wimblecraw_every_layer_cut_start.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 350, 300, 550, 380);
        if (KivTest_WaitFor("the message on the stroke",
                            [] { return gMessages == 2 && gBoxesShown == 1; })) {
            report += Noted();
            KivTest_GrabWindow(w, "wimblecraw_every_layer_cut_stroke.png", &shotW, &shotH);
            CloseMessage(w);
        }
        send(report);
        KivTest_RequestClose(id);
    });
    unsetenv("KIV_DATA_DIR");
    EXPECT_TRUE(second.quit) << "the quit did not end it";
    const std::string& report = second.report;
    EXPECT_EQ(report.rfind("1 2\n", 0), 0u) << "one message, the Foreground Layer current:\n"
                                            << report;
    const size_t named = report.find("In the drawing \"");
    EXPECT_NE(named, std::string::npos) << report;
    EXPECT_EQ(report.find("of the drawing"), std::string::npos) << "named for each layer:\n"
                                                                << report;
    EXPECT_NE(report.find("2 2\n\xA4\xA4HLNo layer of this drawing can be drawn on.\r"
                          "Their files could not be read,\rand they are kept as they are.\r"
                          "Another Work In Progress drawing\rcan be used.\n"),
              std::string::npos)
        << "the stroke was not told:\n"
        << report;
    for (const auto& [map, bytes] : cut)
        EXPECT_EQ(KivTestHome::Get(map), bytes) << "the cut file was written over: " << map;
}

// A folder made where the painted layer's pixel file belongs: the start names it with its
// path; a stroke on that layer shows; the quit's Not Saved question names the folder with its
// path; once the folder is moved away "Try Again" saves the stroke and quits, and the next
// start tells nothing.
TEST_F(DamagedHomeProgram, AFolderWhereALayersPixelFileGoesIsNamedByTheQuitsQuestion) {
    const Seen first = StartOnce(true, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const std::vector<uint32_t> ids =
        KivTest_ListedLayerIds(KivTestHome::Get(Portfolio("Noname_1/Pic.Head")));
    ASSERT_EQ(ids.size(), 3u);
    const std::string map = Portfolio("Noname_1/" + KivTest_LayerFile(ids[2], ".LayMap"));
    ASSERT_TRUE(fs::remove(map));
    ASSERT_TRUE(fs::create_directory(map));
    const std::string named = QvlSaveFailure_ShownPath(map);

    const ChildRun second = RunChild([&](unsigned long id, const std::string& w, const Send& send) {
        std::string report = Noted();
        int32_t shotW = 0, shotH = 0;
        KivTest_GrabWindow(w, "wimblecraw_damaged_folder_at_start.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 350, 300, 550, 380);
        KivTest_RequestClose(id);
        int x = -1, y = -1;
        if (!WaitZone({wimblecraw::TryAgainAction, 0}, "the question's Try Again", &x, &y)) {
            send(report);
            kill(getpid(), SIGKILL);
        }
        gKivTestFrames.WaitMore(20, "the question drawn");
        KivTest_GrabWindow(w, "wimblecraw_damaged_folder_question.png", &shotW, &shotH);
        {
            std::lock_guard<std::mutex> lock(gSeenMutex);
            report += "asked\n" + gQuestion + "\n";
        }
        send(report);
        std::error_code ec;
        fs::remove(map, ec);
        Click(w, x, y);
    });
    EXPECT_TRUE(second.quit) << "Try Again did not quit";
    const std::string& report = second.report;
    EXPECT_EQ(report.rfind("1 2\n", 0), 0u) << "one message, the Foreground Layer current:\n"
                                            << report;
    EXPECT_NE(report.find("The Foreground Layer\rof the drawing \""), std::string::npos) << report;
    EXPECT_NE(report.find("\"\rstarts over empty: the folder\r" + named +
                          "\rstands where its pixel file belongs."),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("asked\nThe drawing \""), std::string::npos) << report;
    EXPECT_NE(report.find("\" could not be saved.\rThe folder\r" + named +
                          "\rstands where a file belongs.\rPlease move that folder away\r"),
              std::string::npos)
        << report;
    EXPECT_GT(KivTestHome::Get(map).size(), 16u) << "the stroke was not saved";

    const Seen next = StartOnce(false, End::kKilled);
    ASSERT_TRUE(next.started);
    EXPECT_EQ(next.messages, 0) << next.text;
}

namespace {

// The current drawing's name and slot, as a line.
std::string NameAndSlot() {
    std::lock_guard<std::mutex> lock(gSeenMutex);
    return gDrawingName + " " + std::to_string(gCurrentSlot) + "\n";
}

// Opens the slot list through the Current Drawing menu; false when an item never showed.
bool OpenSlotList(const std::string& w) {
    const auto wip = [](intptr_t level) {
        return Wanted{cKiv_Window_Lite::OpenSubmenuFromZone,
                      reinterpret_cast<intptr_t>(&wimblecraw::WorkInProgressMenu::Create), true,
                      reinterpret_cast<void*>(level)};
    };
    // A menu still closing from the last choice would take the click.
    return KivTest_WaitFor("the menus closed", [] { return gMenusShown == 0; }) &&
           ClickZone(w, wip(2), "the Current Drawing menu's button") &&
           ClickZone(w, wip(1), "the All Work In Progress item");
}

// Goes to a Work In Progress slot through the Current Drawing menu and the slot list; false
// when an item never showed or the drawing did not change.
bool ChooseSlot(const std::string& w, int slot) {
    const int before = gPicId;
    return OpenSlotList(w) &&
           ClickZone(w, {wimblecraw::SelectWipSlotAction, slot}, "the slot's item") &&
           KivTest_WaitFor("the slot's drawing", [&] { return gPicId != before; });
}

} // namespace

// Every layer header of the drawing in slot 1 cut in half: the start names it "Drawing 1" with
// its folder's path and a new drawing takes the strokes, in the first empty slot and named
// after it. After the quit, the next start tells the damage again, and going to another slot
// and back through the slot list reaches the strokes.
TEST_F(DamagedHomeProgram, ADrawingMadeInPlaceOfOneThatCannotBeReadIsReachedFromItsSlot) {
    const std::map<std::string, std::string> cut = FirstRunWithEveryLayerFileCut(".LayHead");
    ASSERT_EQ(cut.size(), 3u);

    const ChildRun second = RunChild([](unsigned long id, const std::string& w, const Send& send) {
        std::string report = Noted();
        int32_t shotW = 0, shotH = 0;
        KivTest_GrabWindow(w, "wimblecraw_unreadable_drawing_at_start.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 350, 300, 550, 380);
        report += NameAndSlot();
        send(report);
        KivTest_RequestClose(id);
    });
    EXPECT_TRUE(second.quit) << "the quit did not end it";
    EXPECT_NE(second.report.find("The drawing \"Drawing 1\" in the folder\r" +
                                 QvlSaveFailure_ShownPath(Portfolio("Noname_1")) +
                                 "\rcannot be read.\rA new drawing takes the strokes."),
              std::string::npos)
        << second.report;
    EXPECT_NE(second.report.find("\nDrawing 2 1\n"), std::string::npos)
        << "the new drawing is not in slot 2:\n"
        << second.report;
    const std::vector<std::string> folders = PictureFolders();
    ASSERT_EQ(folders.size(), 2u);
    const std::string madeFolder = folders[0] == "Noname_1" ? folders[1] : folders[0];
    const auto painted = [&] {
        for (uint32_t layer :
             KivTest_ListedLayerIds(KivTestHome::Get(Portfolio(madeFolder + "/Pic.Head"))))
            if (KivTestHome::Get(Portfolio(madeFolder + "/" + KivTest_LayerFile(layer, ".LayMap")))
                    .size() > 16)
                return true;
        return false;
    };
    EXPECT_TRUE(painted()) << "the stroke was not saved";

    const ChildRun third = RunChild([](unsigned long id, const std::string& w, const Send& send) {
        std::string report = Noted() + NameAndSlot();
        CloseMessage(w);
        const int made = gPicId;
        if (ChooseSlot(w, 4) && ChooseSlot(w, 1))
            report += gPicId == made ? "back\n" : "elsewhere\n";
        report += NameAndSlot();
        send(report);
        KivTest_RequestClose(id);
    });
    EXPECT_TRUE(third.quit) << "the quit did not end it";
    EXPECT_EQ(third.report.rfind("1 ", 0), 0u) << "the damage is told again:\n" << third.report;
    EXPECT_NE(third.report.find("cannot be read."), std::string::npos) << third.report;
    EXPECT_NE(third.report.find("\nback\nDrawing 2 1\n"), std::string::npos)
        << "slot 2 does not reach the drawing:\n"
        << third.report;
    EXPECT_TRUE(painted()) << "the stroke is gone";
    for (const auto& [head, bytes] : cut)
        EXPECT_EQ(KivTestHome::Get(head), bytes) << "the cut header was written over: " << head;
}

// Every layer header of the drawing in slot 1 cut in half: the slot list shows it as
// "Drawing 1", marked; chosen, it tells the damage again with the folder's path and the new
// drawing stays. With the headers put back the slot opens it, and the next start tells nothing
// and opens it again. The list's shot is wimblecraw_unreadable_slot_list.png.
TEST_F(DamagedHomeProgram, ADrawingThatCannotBeReadKeepsItsSlotAndOpensOnceItReads) {
    std::map<std::string, std::string> whole;
    const std::map<std::string, std::string> cut =
        FirstRunWithEveryLayerFileCut(".LayHead", &whole);
    ASSERT_EQ(cut.size(), 3u);
    const std::string line = "The drawing \"Drawing 1\" in the folder\r" +
                             QvlSaveFailure_ShownPath(Portfolio("Noname_1")) + "\rcannot be read.";

    const ChildRun second = RunChild([&](unsigned long id, const std::string& w, const Send& send) {
        std::string report = Noted() + NameAndSlot();
        CloseMessage(w);
        const int made = gPicId;
        if (OpenSlotList(w) && KivTest_WaitFor("the slot list", [] {
                std::lock_guard<std::mutex> lock(gSeenMutex);
                return !gFirstSlotLabel.empty();
            })) {
            int32_t shotW = 0, shotH = 0;
            gKivTestFrames.WaitMore(20, "the list drawn");
            KivTest_GrabWindow(w, "wimblecraw_unreadable_slot_list.png", &shotW, &shotH);
            {
                std::lock_guard<std::mutex> lock(gSeenMutex);
                report += "listed as " + gFirstSlotLabel + "\n";
            }
            if (ClickZone(w, {wimblecraw::SelectWipSlotAction, 0}, "slot 1's item") &&
                KivTest_WaitFor("the damage told again",
                                [] { return gMessages == 2 && gBoxesShown == 1; }))
                report += Noted();
        }
        gKivTestFrames.WaitMore(20, "a choice's drawing, had one been opened");
        report += gPicId == made ? "stayed\n" : "left\n";
        CloseMessage(w);
        for (const auto& [file, bytes] : whole) KivTestHome::Put(file, bytes);
        if (ChooseSlot(w, 0)) report += "opened\n";
        report += NameAndSlot();
        send(report);
        KivTest_RequestClose(id);
    });
    EXPECT_TRUE(second.quit) << "the quit did not end it";
    EXPECT_NE(second.report.find(line + "\rA new drawing takes the strokes."), std::string::npos)
        << second.report;
    EXPECT_NE(second.report.find("\nDrawing 2 1\n"), std::string::npos) << second.report;
    EXPECT_NE(second.report.find("listed as Drawing 1 (unreadable)\n"), std::string::npos)
        << second.report;
    EXPECT_NE(second.report.find("\n2 "), std::string::npos) << "the choice was not told:\n"
                                                             << second.report;
    const size_t told = second.report.find("\n2 ");
    EXPECT_NE(second.report.find(line + "\r", told), std::string::npos) << second.report;
    EXPECT_EQ(second.report.find("A new drawing", told), std::string::npos) << second.report;
    EXPECT_NE(second.report.find("stayed\nopened\nDrawing 1 0\n"), std::string::npos)
        << second.report;
    EXPECT_EQ(PictureFolders().size(), 2u) << "a drawing was made over the damaged one";

    const ChildRun third = RunChild([](unsigned long id, const std::string&, const Send& send) {
        send(Noted() + NameAndSlot());
        KivTest_RequestClose(id);
    });
    EXPECT_TRUE(third.quit) << "the quit did not end it";
    EXPECT_EQ(third.report.rfind("0 ", 0), 0u) << "a message at the start:\n" << third.report;
    EXPECT_NE(third.report.find("\nDrawing 1 0\n"), std::string::npos) << third.report;
    for (const auto& [file, bytes] : whole)
        EXPECT_EQ(KivTestHome::Get(file), bytes) << "the header put back was changed: " << file;
}

// Two drawings with strokes, the second current. During the next run the first one's
// "Pic.Head" becomes unreadable (permission denied): chosen from the slot list, it opens no
// empty page, a box says it cannot be read and which drawing takes the strokes, and nothing
// is written into its folder. A stroke then is saved at the next choice; once the header
// reads again the slot opens the first drawing with its stroke, and the quit ends with 0.
// The box's shot is wimblecraw_unreadable_when_chosen.png in the build folder.
TEST_F(DamagedHomeProgram, ADrawingWhoseHeaderCannotBeReadWhenChosenIsToldAndLosesNoStroke) {
    const Seen first = StartOnce(true, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const ChildRun second = RunChild([](unsigned long id, const std::string& w, const Send& send) {
        std::string report = ChooseSlot(w, 1) ? "made\n" : "not made\n";
        KivTest_Stroke(w, 350, 300, 550, 380);
        report += NameAndSlot();
        send(report);
        KivTest_RequestClose(id);
    });
    ASSERT_TRUE(second.quit) << second.report;
    ASSERT_EQ(second.report, "made\nDrawing 2 1\n");
    const std::vector<std::string> folders = PictureFolders();
    ASSERT_EQ(folders.size(), 2u);
    const std::string other = folders[0] == "Noname_1" ? folders[1] : folders[0];
    const auto filesOf = [&](const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(Portfolio(folder)))
            if (e.is_regular_file()) files[e.path().filename()] = KivTestHome::Get(e.path());
        return files;
    };
    const std::map<std::string, std::string> firstFiles = filesOf("Noname_1");
    const std::map<std::string, std::string> secondFiles = filesOf(other);
    const std::string head = Portfolio("Noname_1/Pic.Head");

    // Root reads whatever the permission bits say: the program's process obeys them.
    ASSERT_TRUE(KivTest_ObeyFilePermissions(true));
    const ChildRun third = RunChild([&](unsigned long id, const std::string& w, const Send& send) {
        std::string report = NameAndSlot();
        const int before = gPicId;
        KivTestUnreadableFile refused(head);
        report += refused.Held() ? "refused\n" : "readable\n";
        if (OpenSlotList(w) && ClickZone(w, {wimblecraw::SelectWipSlotAction, 0}, "slot 1") &&
            KivTest_WaitFor("the choice told", [] { return gMessages == 1 && gBoxesShown == 1; })) {
            report += Noted();
            int32_t shotW = 0, shotH = 0;
            gKivTestFrames.WaitMore(20, "the box drawn");
            KivTest_GrabWindow(w, "wimblecraw_unreadable_when_chosen.png", &shotW, &shotH);
        }
        gKivTestFrames.WaitMore(20, "a choice's drawing, had one been opened");
        report += gPicId == before ? "stayed\n" : "left\n";
        CloseMessage(w);
        KivTest_Stroke(w, 350, 150, 550, 200);
        refused.Restore();
        const bool opened = ChooseSlot(w, 0);
        if (opened) report += gDrawnOn ? "opened drawn\n" : "opened blank\n";
        report += NameAndSlot();
        send(report);
        // A run that went wrong may hold its quit on a question nobody answers.
        if (!opened) kill(getpid(), SIGKILL);
        KivTest_RequestClose(id);
    });
    KivTest_ObeyFilePermissions(false);
    EXPECT_TRUE(third.quit) << "the quit did not end it";
    EXPECT_EQ(third.report.rfind("Drawing 2 1\nrefused\n", 0), 0u) << third.report;
    EXPECT_NE(third.report.find("\n1 "), std::string::npos) << "the choice was not told:\n"
                                                            << third.report;
    EXPECT_NE(third.report.find("The drawing \"Drawing 1\" in the folder\r" +
                                QvlSaveFailure_ShownPath(Portfolio("Noname_1")) +
                                "\rcannot be read.\rThe drawing \"Drawing 2\" takes the strokes."),
              std::string::npos)
        << third.report;
    EXPECT_NE(third.report.find("stayed\nopened drawn\nDrawing 1 0\n"), std::string::npos)
        << third.report;
    EXPECT_EQ(filesOf("Noname_1"), firstFiles) << "the drawing that could not be read was written";
    EXPECT_NE(filesOf(other), secondFiles) << "the stroke made meanwhile was not saved";
}

// Two drawings with strokes, the first current. Drawing 2's folder moved away from under the
// run: chosen from the slot list, it opens no empty page; a box names its folder, says it was
// moved or deleted and that Drawing 1 takes the strokes, and nothing is written into the moved
// folder. A stroke then is Drawing 1's and is saved. Put back, the folder opens Drawing 2 with
// its stroke; deleted, the choice is told again, and the quit asks nothing. The box's shot is
// wimblecraw_moved_when_chosen.png in the build folder.
TEST_F(DamagedHomeProgram, ADrawingWhoseFolderMovedWhileAnotherWasCurrentIsToldWhenChosen) {
    const Seen first = StartOnce(true, End::kQuit);
    ASSERT_TRUE(first.started && first.quit);
    const std::string second = Portfolio("Noname_2"), away = home_ + "/Noname_2.moved";
    const auto maps = [&] {
        std::map<std::string, std::string> files;
        for (const auto& [name, bytes] : KivTest_Tree(Portfolio("Noname_1")))
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".LayMap") == 0)
                files[name] = bytes;
        return files;
    };
    const std::map<std::string, std::string> firstMaps = maps();
    ASSERT_FALSE(firstMaps.empty());
    // Chooses slot 2 with its folder gone; the report tells what came of it.
    const auto chooseGone = [](const std::string& w, std::string* report) {
        const int before = gPicId, told = gMessages;
        if (!OpenSlotList(w) || !ClickZone(w, {wimblecraw::SelectWipSlotAction, 1}, "slot 2"))
            return false;
        KivTest_WaitFor("the choice told, or the drawing changed",
                        [&] { return gMessages > told || gPicId != before; });
        gKivTestFrames.WaitMore(20, "a choice's drawing, had one been opened");
        *report += gMessages > told ? Noted() : "not told\n";
        *report += gPicId == before ? "stayed\n" : "left\n";
        return gPicId == before;
    };
    const ChildRun run = RunChild([&](unsigned long id, const std::string& w, const Send& send) {
        std::string report = ChooseSlot(w, 1) ? "made\n" : "not made\n";
        // Once the slot list has closed, which would take the press.
        KivTest_WaitFor("the menus closed", [] { return gMenusShown == 0; });
        KivTest_Stroke(w, 350, 300, 550, 380);
        KivTest_WaitFor("the stroke on Drawing 2", [] { return gDrawnOn.load(); });
        report += ChooseSlot(w, 0) ? "back\n" : "not back\n";
        fs::rename(second, away);
        const std::map<std::string, std::string> awayBefore = KivTest_Tree(away);
        bool stayed = chooseGone(w, &report);
        int32_t shotW = 0, shotH = 0;
        KivTest_GrabWindow(w, "wimblecraw_moved_when_chosen.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 350, 150, 550, 200);
        report +=
            KivTest_Tree(away) == awayBefore ? "moved folder kept\n" : "moved folder written\n";
        fs::rename(away, second);
        if (stayed && ChooseSlot(w, 1)) {
            report += gDrawnOn ? "opened drawn\n" : "opened blank\n";
            report += NameAndSlot();
            stayed = ChooseSlot(w, 0);
        }
        fs::remove_all(second);
        stayed = stayed && chooseGone(w, &report);
        CloseMessage(w);
        report += NameAndSlot();
        send(report);
        // A run that went wrong may hold its quit on a question nobody answers.
        if (!stayed) kill(getpid(), SIGKILL);
        KivTest_RequestClose(id);
    });
    EXPECT_TRUE(run.quit) << "the quit asked, or did not end it:\n" << run.report;
    EXPECT_EQ(run.report.rfind("made\nback\n", 0), 0u) << run.report;
    const std::string told = "The drawing \"Drawing 2\" cannot be opened:\rits folder\r" +
                             QvlSaveFailure_ShownPath(second) +
                             "\rwas moved or deleted while the program ran.\r"
                             "Once that folder is back, it opens.\r"
                             "The drawing \"Drawing 1\" takes the strokes.";
    const size_t at = run.report.find(told);
    EXPECT_NE(at, std::string::npos) << "the choice was not told so:\n" << run.report;
    EXPECT_NE(run.report.find("\nstayed\nmoved folder kept\nopened drawn\nDrawing 2 1\n"),
              std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find(told, at + told.size()), std::string::npos)
        << "the choice of the deleted folder was not told so:\n"
        << run.report;
    EXPECT_NE(run.report.find("stayed\nDrawing 1 0\n"), std::string::npos) << run.report;
    EXPECT_NE(maps(), firstMaps) << "the stroke made after the choice was not saved";
    EXPECT_FALSE(fs::exists(second)) << "the quit made the deleted folder again";
}
