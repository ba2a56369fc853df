// The real program under Xvfb where a drawing's folder cannot be written. A small file named
// as the first drawing's folder: the start tells its path in a message box, the new drawing
// goes to a folder of a free name, and a stroke and the close button save it there. The
// portfolio folder replaced by a file while the program runs: the next stroke's undo step
// cannot be written, which is told once with the reason; Ctrl+Z then changes nothing, and once
// the folder is back a stroke is undone as ever. A stroke whose undo step does not fit a full
// disk, or whose step file goes: Ctrl+Z, Ctrl+Q and the next start keep it whole. A file
// where the export folder belongs: the export's box names it; an export name too long for the
// disk is told as such, whichever thread wrote the file. A drive missing at start is
// told once, and its drawing is not written over once it is back. The shots are
// wimblecraw_stray_file.png, wimblecraw_undo_unwritable.png, wimblecraw_undo_gap.png,
// wimblecraw_undo_unreadable.png, wimblecraw_export_failed.png and
// wimblecraw_drive_missing.png in the build folder.
#include <gtest/gtest.h>

#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawLayout.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/HostText.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlUndo.h"
#include "platform/KivGL.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/KivPopupHelp.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFrames{0}; // frames since the start-up was done
std::atomic<int> gMessages{0}, gUndoCount{-1}, gPainted{-1};
std::atomic<int> gPictures{0}; // in the portfolio
std::atomic<bool> gMessageShown{false};
std::atomic<int> gBoxes{0}; // message boxes on the desktop, closing ones too
// The width of the message box in front, in pixels, and of the view; 0 without a box.
std::atomic<int> gBoxPixels{0}, gViewPixels{0};
std::atomic<bool> gWantExport{false}; // asked of the program's thread: the export job
std::atomic<bool> gGiveUp{false};     // a failed test ends the program whatever it could not save
std::mutex gTextMutex;
std::string gLastMessage;
// The undo panel's undo button as for an empty history (a click only shows its help): 1, or 0
// when it offers an undo, -1 while there is no such button.
std::atomic<int> gUndoButtonIdle{-1};
// Asked of the program's thread: the current layer's paint, a character a sample.
std::atomic<bool> gWantMap{false};
std::string gMap; // under gTextMutex

int UndoButtonIdle() {
    wimblecraw::Studio* studio = wimblecraw::Studio::Get();
    cKiv_Window_Panel* panel = studio ? studio->GetWindow(wimblecraw::kSlotUndo) : nullptr;
    const KivMouseZone* z = panel ? panel->GetMouseSurface()->FindZone(kQvlCommandUndo) : nullptr;
    return z ? int(z->callback == cKiv_PopupHelp::HelpZoneCallback) : -1;
}

// Every fourth pixel of every fourth row of the current layer: '1' painted, '0' clear.
std::string PaintMap() {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    const c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer) return "no layer";
    std::string map;
    for (int32_t y = 0; y < pic->height; y += 4)
        for (int32_t x = 0; x < pic->width; x += 4) {
            float r, g, b, a;
            layer->GetPixelAt(float(x), float(y), &r, &g, &b, &a);
            map += a > 0.0f ? '1' : '0';
        }
    return map;
}

void Frame() {
    KivTest_FrameAfterStartup(&gFrames);
    if (gGiveUp.exchange(false)) wimblecraw::QuitAnywayAction(nullptr, nullptr);
    if (gFrames == 0) return;
    const char* text = KivWindowInfo_LastTextForTests();
    gMessageShown = text && QvlDesktop_IsMessageShown(text);
    if (gWantExport.exchange(false)) wimblecraw::ExportDrawingJob(nullptr, nullptr, 0);
    int boxes = 0, boxPixels = 0;
    const float px = float(KivGL_ViewSize.height);
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront()) {
        if (w->GetKind() != kKivWindowMessageBox) continue;
        ++boxes;
        float x, y, width, height;
        w->GetRect(&x, &y, &width, &height);
        boxPixels = int(width * px);
    }
    gBoxes = boxes;
    gBoxPixels = boxPixels;
    gViewPixels = int(KivGL_ViewPlane.width * px);
    {
        std::lock_guard<std::mutex> lock(gTextMutex);
        gLastMessage = text ? text : "";
    }
    gMessages = KivWindowInfo_OpenCountForTests();
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    gUndoCount = pic && pic->undo ? pic->undo->UndoCount() : -1;
    gPictures = c_QvlPortfolio::Get() ? c_QvlPortfolio::Get()->CountPics() : 0;
    gPainted = KivTest_CountPainted(8);
    gUndoButtonIdle = UndoButtonIdle();
    if (gWantMap) {
        std::string map = PaintMap();
        std::lock_guard<std::mutex> lock(gTextMutex);
        gMap = std::move(map);
        gWantMap = false;
    }
}

std::string MapNow() {
    gWantMap = true;
    KivTest_WaitFor("the paint map", [] { return !gWantMap; });
    std::lock_guard<std::mutex> lock(gTextMutex);
    return gMap;
}

// How many samples of two maps differ, for the failure message.
std::string Differing(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return "maps of other sizes";
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return std::to_string(n) + " of " + std::to_string(a.size()) + " samples differ";
}

std::string LastMessage() {
    std::lock_guard<std::mutex> lock(gTextMutex);
    return gLastMessage;
}

// Waits for n more frames of the program, so that a queued job has run.
void WaitFrames(int n) {
    const int until = gFrames + n;
    KivTest_WaitFor("program frames", [&] { return gFrames >= until; });
}

// Closes the message box in front and waits until it has gone from the desktop: while it
// closes it still takes the clicks that land on it.
void CloseMessage(const std::string& w) {
    KivTest_Shell("xdotool mousemove --window " + w + " 5 5 key Return");
    KivTest_WaitFor("the message box to close", [] { return gBoxes == 0; });
}

// A stroke, then the export job: the words of the box it opens; false when either never came.
bool StrokeAndExport(const std::string& w, std::string* told) {
    WaitFrames(12);
    KivTest_Stroke(w, 200, 150, 400, 300);
    if (!KivTest_WaitFor("the stroke", [] { return gPainted > 0; })) return false;
    gWantExport = true;
    if (!KivTest_WaitFor("the export's box", [] { return gMessageShown.load(); })) return false;
    WaitFrames(12);
    *told = LastMessage();
    return true;
}

// The program started as main starts it, driven by `drive` with its window's id once the
// window is up.
KivDrivenRun RunProgram(const std::function<void(unsigned long, const std::string&)>& drive) {
    KivTest_StartProgram(Frame);
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (const unsigned long id = KivTest_WaitForWindow("Wimblecraw"))
            drive(id, std::to_string(id));
        if (::testing::Test::HasFailure()) gGiveUp = true;
    });
    KivGrund_SetShellServices({});
    return run;
}

// One start of the program, as a start after a quit is: what `drive` saw, and whether the
// program ended by itself with 0.
struct StartRun {
    bool quit = false;
    std::vector<std::string> seen;
};

StartRun
RunStart(const std::function<std::vector<std::string>(unsigned long, const std::string&)>& drive) {
    StartRun start;
    const KivDrivenRun run =
        RunProgram([&](unsigned long id, const std::string& w) { start.seen = drive(id, w); });
    start.quit = run.rc == 0 && !run.forced;
    return start;
}

std::string PortfolioOf(const KivTestHome& home, const std::string& rel = "") {
    return home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio" +
                     (rel.empty() ? "" : "/" + rel));
}

class UnwritableFolders : public ::testing::Test {
protected:
    KivTestHome home;
    std::string Portfolio(const std::string& rel = "") const { return PortfolioOf(home, rel); }
};

} // namespace

TEST_F(UnwritableFolders, AFileWhereTheFirstDrawingsFolderGoesIsToldWithItsPathAtStart) {
    const std::string stray = Portfolio("Noname_1");
    KivTestHome::Put(stray, "a small file");
    std::string told;
    int messagesAtStart = -1;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = RunProgram([&](unsigned long id, const std::string& w) {
        if (!KivTest_WaitFor("the message at start", [] { return gMessageShown.load(); })) return;
        WaitFrames(12);
        told = LastMessage();
        messagesAtStart = gMessages;
        shot = KivTest_GrabWindow(w, "wimblecraw_stray_file.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 200, 150, 400, 300);
        KivTest_WaitFor("the stroke", [] { return gPainted > 0; });
        KivTest_RequestClose(id);
    });
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0);
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(messagesAtStart, 1);
    EXPECT_NE(told.find(QvlSaveFailure_ShownPath(stray)), std::string::npos) << told;
    EXPECT_EQ(KivTestHome::Get(stray), "a small file");
    EXPECT_TRUE(fs::exists(Portfolio("Noname_2/Pic.Head"))) << "the drawing was not saved";
}

// A file where the export folder belongs: the export's box names it with its path and the
// reason, and stays within about two thirds of the window, clear of most of the picture. The
// shot is wimblecraw_export_failed.png in the build folder.
TEST_F(UnwritableFolders, AnExportBlockedByAFileNamesItInABoxOfTwoThirdsOfTheWindow) {
    const std::string folder = home.Path("Pictures/Wimblecraw");
    KivTestHome::Put(folder, "a small file");
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
    std::string told;
    int boxPixels = 0, viewPixels = 0;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = RunProgram([&](unsigned long id, const std::string& w) {
        if (!StrokeAndExport(w, &told)) return;
        boxPixels = gBoxPixels, viewPixels = gViewPixels;
        shot = KivTest_GrabWindow(w, "wimblecraw_export_failed.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_RequestClose(id);
    });
    unsetenv("KIV_DATA_DIR");
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0);
    EXPECT_FALSE(shot.empty());
    EXPECT_NE(told.find("The file\r" + QvlSaveFailure_ShownPath(folder) +
                        "\rstands where a folder belongs."),
              std::string::npos)
        << told;
    ASSERT_GT(viewPixels, 0);
    EXPECT_LE(boxPixels, viewPixels * 7 / 10) << boxPixels << " of " << viewPixels << " px";
    EXPECT_EQ(KivTestHome::Get(folder), "a small file");
}

// A Pictures folder of 4050 characters: after a stroke the export's file name is too long for
// the disk, and the box says so, whichever thread wrote the file; nothing is left in the folder.
TEST_F(UnwritableFolders, AnExportWhoseNameIsTooLongForTheDiskIsToldSo) {
    std::string pictures = home.Path("deep");
    while (pictures.size() < 4050)
        pictures += "/" + std::string(std::min<size_t>(200, 4050 - pictures.size()), 'd');
    fs::create_directories(pictures);
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    std::string told;
    const KivDrivenRun run = RunProgram([&](unsigned long id, const std::string& w) {
        if (!StrokeAndExport(w, &told)) return;
        CloseMessage(w);
        KivTest_RequestClose(id);
    });
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0);
    EXPECT_NE(told.find("The drawing could not be exported."), std::string::npos) << told;
    EXPECT_NE(told.find("The name is too long for the disk.\r"
                        "Please use shorter names for its folders\rand try again."),
              std::string::npos)
        << told;
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(pictures + "/Wimblecraw", ec)) << "a file was left in the folder";
}

TEST_F(UnwritableFolders, UndoWhileThePortfolioFolderIsAFileIsToldOnceAndWorksAgainAfter) {
    const std::string folder = Portfolio();
    int messagesAfterFault = -1, messagesAfterUndo = -1;
    int paintedAfterFault = -1, paintedAfterUndo = -1, paintedBeforeLast = -1, undoneLast = -1;
    std::string told;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = RunProgram([&](unsigned long id, const std::string& w) {
        WaitFrames(12);
        KivTest_Stroke(w, 200, 150, 400, 300);
        if (!KivTest_WaitFor("the first stroke's step", [] { return gUndoCount == 1; })) return;
        fs::rename(folder, folder + ".kept");
        KivTestHome::Put(folder, "in the way");
        const int before = gPainted;
        KivTest_Stroke(w, 200, 350, 450, 250);
        if (!KivTest_WaitFor("the failure told", [] { return gMessageShown.load(); })) return;
        KivTest_WaitFor("the second stroke", [&] { return gPainted > before; });
        WaitFrames(12);
        told = LastMessage();
        messagesAfterFault = gMessages;
        paintedAfterFault = gPainted;
        shot = KivTest_GrabWindow(w, "wimblecraw_undo_unwritable.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Shell("xdotool key ctrl+z");
        WaitFrames(12);
        messagesAfterUndo = gMessages;
        paintedAfterUndo = gPainted;
        // The folder back: undo works again.
        fs::remove(folder);
        fs::rename(folder + ".kept", folder);
        const int steps = gUndoCount;
        paintedBeforeLast = gPainted;
        KivTest_Stroke(w, 500, 100, 600, 400);
        if (!KivTest_WaitFor("the last stroke's step", [&] { return gUndoCount > steps; })) return;
        KivTest_Shell("xdotool key ctrl+z");
        KivTest_WaitFor("the last stroke undone", [&] { return gPainted == paintedBeforeLast; });
        undoneLast = gPainted;
        KivTest_RequestClose(id);
    });
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0) << "the quit saved once the folder was back";
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(messagesAfterFault, 1);
    EXPECT_EQ(told, "\xA4\xA4HLUndo does not work for now.\rIts steps could not be written.\r"
                    "The file\r" +
                        QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(folder)) +
                        "\rstands where a folder belongs.\rYour drawing stays as you drew it.\r"
                        "Undo works again for the changes\rmade once the disk does.\r"
                        "Please move that file away\rand try again.");
    EXPECT_EQ(messagesAfterUndo, 1) << "told once";
    EXPECT_EQ(paintedAfterUndo, paintedAfterFault) << "Ctrl+Z lost a stroke";
    EXPECT_EQ(undoneLast, paintedBeforeLast);
}

// The newest step file of the drawing's "Undo" folder, as a real path; "" when there is none.
std::string NewestStepFile(const std::string& portfolio) {
    std::string newest;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator(portfolio, ec)) {
        const fs::path undo = d.path() / "Undo";
        for (const auto& f : fs::directory_iterator(undo, ec))
            if (f.path().extension() == ".Undo" &&
                (newest.empty() || f.path().filename() > fs::path(newest).filename()))
                newest = (fs::canonical(undo, ec) / f.path().filename()).string();
    }
    return newest;
}

// Stroke A recorded; stroke B, down through A, leaves no step that an undo can use: it did not
// fit a full disk (a file-size limit that no undo step fits; told at once), or its file went
// after it was written (removed by something outside the program; told at the undo that meets it).
// Ctrl+Z would put A's rectangle back as it was before A, cutting B: the undo button shows
// nothing to undo once told, and after Ctrl+Z twice, after Ctrl+Q and at the next start B is
// whole. Each start is a process of its own.
TEST_F(UnwritableFolders, AStrokeWithoutAUsableUndoStepStaysWholeAfterCtrlZAndARestart) {
    enum {
        kIdleAfterA,
        kAfterA,
        kTold,
        kMessages,
        kUndosAfterB,
        kIdleAfterB,
        kAfterB,
        kAfterZ,
        kAfterSecondZ,
        kMessagesAfterZ,
        kSeen
    };
    struct Case {
        const char* what;
        bool full; // else B's step file is removed
        const char* shot;
    } cases[] = {
        {"a full disk", true, "wimblecraw_undo_gap.png"},
        {"a step file gone", false, "wimblecraw_undo_unreadable.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A home of its own for each case.
        const KivTestHome caseHome;
        const std::string portfolio = PortfolioOf(caseHome);
        std::string removed;
        const StartRun first = RunStart([&](unsigned long, const std::string& w) {
            std::vector<std::string> seen;
            WaitFrames(12);
            KivTest_Stroke(w, 200, 300, 500, 300);
            if (!KivTest_WaitFor("stroke A's step", [] { return gUndoCount == 1; })) return seen;
            WaitFrames(3);
            seen.push_back(std::to_string(gUndoButtonIdle));
            seen.push_back(MapNow());
            KivTestFileSizeLimit limit;
            if (c.full) limit.Set(8);
            const int before = gPainted;
            KivTest_Stroke(w, 350, 150, 350, 450);
            KivTest_WaitFor("stroke B", [&] { return gPainted > before; });
            if (!c.full) {
                if (!KivTest_WaitFor("stroke B's step", [] { return gUndoCount == 2; }))
                    return seen;
                removed = NewestStepFile(portfolio);
                fs::remove(removed);
                KivTest_Input("key ctrl+z");
            }
            // Untold, the moves after are still checked.
            KivTest_WaitFor("the failure told", [] { return gMessageShown.load(); });
            WaitFrames(12);
            seen.push_back(LastMessage());
            seen.push_back(std::to_string(gMessages));
            seen.push_back(std::to_string(gUndoCount));
            seen.push_back(std::to_string(gUndoButtonIdle));
            seen.push_back(MapNow());
            int32_t shotW = 0, shotH = 0;
            if (!c.full) KivTest_GrabWindow(w, c.shot, &shotW, &shotH);
            CloseMessage(w);
            limit.Lift();
            KivTest_Input("key ctrl+z");
            WaitFrames(12);
            seen.push_back(MapNow());
            KivTest_Input("key ctrl+z");
            WaitFrames(12);
            seen.push_back(MapNow());
            seen.push_back(std::to_string(gMessages));
            if (c.full) KivTest_GrabWindow(w, c.shot, &shotW, &shotH);
            KivTest_Shell("xdotool key ctrl+q");
            return seen;
        });
        ASSERT_EQ(first.seen.size(), size_t(kSeen)) << "the first start did not get through";
        const std::vector<std::string>& s = first.seen;
        EXPECT_TRUE(first.quit) << "Ctrl+Q did not save and quit with 0";
        EXPECT_EQ(s[kIdleAfterA], "0") << "the undo button did not offer stroke A's undo";
        EXPECT_EQ(s[kTold],
                  c.full
                      ? std::string("\xA4\xA4HLUndo does not work for now.\r"
                                    "Its steps could not be written.\r"
                                    "The disk is full.\rYour drawing stays as you drew it.\r"
                                    "Undo works again for the changes\rmade once the disk does.\r"
                                    "Please free some room on the disk\rand try again.")
                      : "\xA4\xA4HLUndo does not work for now.\r"
                        "Its steps could not be read back.\rThe file\r" +
                            QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(removed)) +
                            "\ris missing or damaged.\rYour drawing is kept whole.\r"
                            "Undo works again for the changes\rmade from now on.");
        EXPECT_EQ(s[kMessages], "1");
        EXPECT_EQ(s[kUndosAfterB], "0") << "an undo is offered past stroke B";
        EXPECT_EQ(s[kIdleAfterB], "1") << "the undo button looks as if Ctrl+Z could undo";
        EXPECT_NE(s[kAfterB], s[kAfterA]) << "stroke B was not drawn";
        for (const int z : {kAfterZ, kAfterSecondZ})
            EXPECT_TRUE(s[size_t(z)] == s[kAfterB])
                << "Ctrl+Z changed the drawing: " << Differing(s[size_t(z)], s[kAfterB]);
        EXPECT_EQ(s[kMessagesAfterZ], "1") << "told once";

        const StartRun restart = RunStart([](unsigned long id, const std::string&) {
            WaitFrames(12);
            std::vector<std::string> seen{MapNow()};
            KivTest_RequestClose(id);
            return seen;
        });
        ASSERT_EQ(restart.seen.size(), 1u) << "the next start did not get through";
        EXPECT_TRUE(restart.quit);
        EXPECT_TRUE(restart.seen[0] == s[kAfterB])
            << "the next start shows another drawing: " << Differing(restart.seen[0], s[kAfterB]);
    }
}

// ~/.local/share a link to a drive that is not connected: the start tells once, naming the
// link, that the drawing cannot be saved, and the stroke's failed undo step tells nothing
// more. The drive connected again, Ctrl+Q saves the new drawing beside the one on the drive,
// which stays byte for byte; the next start has both. The shot is
// wimblecraw_drive_missing.png in the build folder.
TEST_F(UnwritableFolders, ADriveMissingAtStartIsToldOnceAndItsDrawingIsNeverWrittenOver) {
    const StartRun first = RunStart([](unsigned long, const std::string& w) {
        WaitFrames(12);
        KivTest_Stroke(w, 200, 150, 400, 300);
        KivTest_WaitFor("stroke A", [] { return gPainted > 0; });
        KivTest_Shell("xdotool key ctrl+q");
        return std::vector<std::string>{std::to_string(gPainted)};
    });
    ASSERT_TRUE(first.quit) << "the first start did not save and quit";
    const auto onDrive = KivTest_SubfolderFiles(Portfolio());
    ASSERT_TRUE(onDrive.count("Noname_1/Pic.Head"));
    const std::string settingsFile = home.Path(".local/share/Kivlane/Wbc/DATA2.BIN");
    const std::string settings = KivTestHome::Get(settingsFile);
    ASSERT_FALSE(settings.empty()) << "the first quit wrote no settings";
    // The drive holds ~/.local/share, and is taken away.
    const std::string link = home.Path(".local/share");
    fs::create_directories(home.Path("drive"));
    fs::rename(link, home.Path("drive/share"));
    fs::create_directory_symlink(home.Path("drive/share"), link);
    fs::rename(home.Path("drive"), home.Path("drive.away"));

    enum { kTold, kMessagesAtStart, kMessagesAfterB, kSeen };
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
    const StartRun second = RunStart([&](unsigned long, const std::string& w) {
        std::vector<std::string> seen;
        if (!KivTest_WaitFor("the message at start", [] { return gMessageShown.load(); }))
            return seen;
        WaitFrames(12);
        seen.push_back(LastMessage());
        seen.push_back(std::to_string(gMessages));
        int32_t shotW = 0, shotH = 0;
        KivTest_GrabWindow(w, "wimblecraw_drive_missing.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 250, 350, 500, 200);
        KivTest_WaitFor("stroke B", [] { return gPainted > 0; });
        WaitFrames(12);
        seen.push_back(std::to_string(gMessages));
        fs::rename(home.Path("drive.away"), home.Path("drive")); // connected as asked
        KivTest_Shell("xdotool key ctrl+q");
        return seen;
    });
    unsetenv("KIV_DATA_DIR");
    ASSERT_EQ(second.seen.size(), size_t(kSeen))
        << "the start without the drive did not get through";
    EXPECT_TRUE(second.quit) << "Ctrl+Q with the drive back did not save and quit with 0";
    EXPECT_EQ(second.seen[kTold], QvlSaveFailure_StartMessage(KivFilFailure::kMissing,
                                                              KivHost_Utf8ToMacRoman(link), false));
    EXPECT_EQ(second.seen[kMessagesAtStart], "1");
    EXPECT_EQ(second.seen[kMessagesAfterB], "1") << "told again at the stroke";
    const auto now = KivTest_SubfolderFiles(Portfolio());
    for (const auto& [file, bytes] : onDrive)
        if (file.rfind("Portfolio_Data/", 0) != 0)
            EXPECT_TRUE(now.count(file) && now.at(file) == bytes) << file << " was written over";
    EXPECT_TRUE(KivTestHome::Get(settingsFile) == settings)
        << "the quit put the defaults of a run that could not read the settings over them";
    size_t drawings = 0;
    for (const auto& [file, bytes] : now) drawings += file.find("/Pic.Head") != std::string::npos;
    EXPECT_EQ(drawings, 2u) << "the new drawing was not saved beside the one on the drive";

    const StartRun third = RunStart([](unsigned long id, const std::string&) {
        WaitFrames(12);
        std::vector<std::string> seen{std::to_string(gPictures), std::to_string(gMessages)};
        KivTest_RequestClose(id);
        return seen;
    });
    ASSERT_EQ(third.seen.size(), 2u);
    EXPECT_EQ(third.seen[0], "2") << "both drawings are in the portfolio";
    EXPECT_EQ(third.seen[1], "0") << "the start with the drive told something";
}
