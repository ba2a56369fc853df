// The whole drawing application on a 1024 x 768 display of its own under a temporary home
// whose XDG Pictures folder is elsewhere, driven only by real X input: a stroke; a swatch; the
// Colors menu and a colour picked by name; the layers menu; undo and redo by the keys; the
// paper from a named colour and from the current colour; "Drawing 2" and back; the export,
// whose PNG is read back; and "Quit". The frames find where each button or menu row was drawn.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorPanel.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawColorsMenu.h"
#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawMenus.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawSettings.h"
#include "app/WimblecrawToolChoice.h"
#include "foundation/KivFil.h"
#include "app/WimblecrawToolBox.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "foundation/KivRandom.h"
#include "host/HostInstance.h"
#include "host/HostImage.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "studio/QvlColorPanels.h"
#include "studio/QvlColorsMenu.h"
#include "studio/QvlLayerControls.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivUiShell.h"
#include "ui/KivWindow.h"
#include "ui/tests/KivUiShot.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <map>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace wimblecraw;
namespace fs = std::filesystem;

// What the driver looks for: a zone with this callback and int argument (and pointer
// argument, when asked) in any window; the frame publishes where it was drawn.
struct Wanted {
    KivZoneCallback callback = nullptr;
    intptr_t argument = 0;
    bool anyArgument = false;
    bool withPointer = false;
    void* pointer = nullptr;
};
std::mutex gWantedLock;
Wanted gWanted;
std::atomic<int> gX{-1}, gY{-1};
std::atomic<int> gStartupFrames{0};

// Seen on the main thread each frame.
std::atomic<int> gPainted{-1}, gLayerIndex{-1}, gUndoCount{-1}, gSelected{-1};
std::atomic<uint32_t> gPaper{0}, gPaint{0}, gSelectedColor{0};
std::atomic<int> gPicId{0};
std::atomic<intptr_t> gFrontFactory{0};
std::atomic<bool> gFrontSteady{false}; // the front-most menu is open and still
std::atomic<int> gMenus{0};            // menus shown, and not closed
std::atomic<int> gMenusMoving{0};      // menus opening or closing, which take no click

uint32_t Pack(const float* c) {
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i)
        v = v << 8 | uint32_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
    return v;
}

bool Matches(const KivMouseZone* z, const Wanted& w) {
    return z && z->callback == w.callback && (w.anyArgument || z->intArg == w.argument) &&
           (!w.withPointer || z->ptrArg == w.pointer);
}

void FindWanted() {
    Wanted w;
    {
        std::lock_guard<std::mutex> lock(gWantedLock);
        w = gWanted;
    }
    gX = gY = -1;
    if (!w.callback || !gKiv_Desktop) return;
    // Front to back: the menu just opened wins over the panels behind it.
    for (cKiv_Window* win = gKiv_Desktop->GetFrontMost(); win; win = win->GetNextBehind()) {
        // A menu still opening or closing moves its rows.
        int32_t state, event;
        win->GetState(&state, &event);
        if (win->IsHidden() || state != kKivWindowSteady) continue;
        cKiv_MouseSurface* s = win->GetMouseSurface();
        for (int32_t base : {1, int32_t(kKivZoneOk)})
            for (int32_t id = base; id < base + 300; ++id) {
                const KivMouseZone* z = s->FindZone(id);
                if (!Matches(z, w)) continue;
                float x, y, ww, hh;
                win->GetRect(&x, &y, &ww, &hh);
                const float h = float(KivGL_ViewSize.height);
                gX = int((x + z->x + KivGL_ViewPlane.width / 2) * h);
                gY = int((0.5f - (y + z->y)) * h);
                return;
            }
    }
}

void Frame() {
    // The colour sets are drawn from the random generator on the first frame: a known state
    // keeps the screenshots the same from run to run.
    if (gStartupFrames == 0 && !ToolColorsPanel::Get()) KivRandom_SetState(0x0badc0ffee123457ull);
    OnFrame();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (portfolio && portfolio->startupCounter == 1) ++gStartupFrames;
    FindWanted();
    if (const c_QvlPic* pic = c_QvlPortfolio::CurrentPic()) {
        const float paper[3] = {pic->paperR, pic->paperG, pic->paperB};
        gPaper = Pack(paper);
        gLayerIndex = CurrentLayerIndex(nullptr);
        gUndoCount = pic->undo ? pic->undo->UndoCount() : -1;
        gPicId = pic->uniqueId;
    }
    if (ToolBox* box = ToolBox::Get()) gPaint = Pack(box->paint.primary);
    if (ToolColorsPanel* panel = ToolColorsPanel::Get()) {
        gSelected = panel->GetSelectedIndex(-1);
        gSelectedColor = Pack(GetSelectedColor());
    }
    // The front-most menu (the click window stays in front of everything).
    intptr_t front = 0;
    bool steady = false;
    int menus = 0, moving = 0;
    for (cKiv_Window* win = gKiv_Desktop ? gKiv_Desktop->GetFrontMost() : nullptr; win;
         win = win->GetNextBehind())
        if (auto* menu = dynamic_cast<cKiv_Window_Lite*>(win); menu && !menu->IsHidden()) {
            int32_t state, event;
            menu->GetState(&state, &event);
            menus += !menu->IsClosed();
            moving += state != kKivWindowSteady && !menu->IsClosed();
            if (front) continue;
            front = reinterpret_cast<intptr_t>(menu->GetFactory());
            steady = state == kKivWindowSteady;
        }
    gFrontFactory = front, gFrontSteady = steady, gMenus = menus, gMenusMoving = moving;
    if (gStartupFrames % 10 == 0) gPainted = KivTest_CountPainted(4);
}

// Clicks the zone once a frame has drawn it in a still window, then waits for the program to
// take the click (unless it ends the program); false when the zone never came.
bool ClickZone(const std::string& w, const Wanted& wanted, bool ends = false) {
    static int clicks = 0;
    const std::string what = "the zone of click " + std::to_string(++clicks) + ", drawn";
    {
        std::lock_guard<std::mutex> lock(gWantedLock);
        gWanted = wanted;
    }
    gX = -1;
    int x = -1, y = -1;
    const bool found = KivTest_WaitFor(what, [&] {
        x = gX, y = gY;
        return x >= 0 && y >= 0 && gMenusMoving == 0;
    });
    {
        std::lock_guard<std::mutex> lock(gWantedLock);
        gWanted = {};
    }
    if (!found) return false;
    const std::string click =
        "mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    if (ends)
        KivTest_Shell("xdotool " + click);
    else
        KivTest_Input(click);
    return true;
}

// The front-most menu made by `factory`, open and still, as the next frames show it.
bool WaitFrontMenu(KivMenuFactory factory, const std::string& what) {
    return KivTest_WaitFor(what,
                           [&] {
                               return gFrontFactory == reinterpret_cast<intptr_t>(factory) &&
                                      gFrontSteady;
                           }) &&
           gKivTestFrames.WaitMore(3, what + ", drawn");
}

Wanted Submenu(KivMenuFactory factory, intptr_t level) {
    return {cKiv_Window_Lite::OpenSubmenuFromZone, reinterpret_cast<intptr_t>(factory), false, true,
            reinterpret_cast<void*>(level)};
}

Wanted Item(KivZoneCallback callback, intptr_t argument) {
    return {callback, argument};
}

struct Shot {
    std::vector<uint8_t> argb;
    int32_t w = 0, h = 0;
};

std::string Golden(const char* name) {
    return std::string(KIV_SOURCE_DIR) + "/app/tests/fixtures/" + name;
}

// Grabs the window until it looks as its golden image does: the hover of the button under the
// pointer fades in over time, later on a busy machine, so one grab a few frames after the
// input may come too soon. The last grab is kept for the comparison that follows.
Shot GrabSettled(const std::string& window, const char* golden) {
    Shot s;
    const char* update = std::getenv("KIV_UPDATE_GOLDEN");
    const bool once = update && *update == '1';
    KivTest_WaitFor(std::string("a grab that looks like ") + golden, [&] {
        s.argb = KivTest_GrabWindow(window, "wimblecraw_complete_grab.png", &s.w, &s.h);
        return !s.argb.empty() &&
               (once || KivUiShot_Distance(s.argb, s.w, s.h, Golden(golden)).Near(s.w, s.h));
    });
    return s;
}

// Every file of the portfolio folder (the drawings' headers and layer files) by path.
std::map<std::string, std::string> PortfolioFiles(const std::string& home) {
    std::map<std::string, std::string> files;
    const fs::path root = fs::path(home) / ".local/share/Kivlane/Wimblecraw_Stuff/Portfolio";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().string().find("/Undo") == std::string::npos)
            files[fs::relative(it->path(), root).string()] = KivTestHome::Get(it->path().string());
    return files;
}

void StartProgram() {
    gStartupFrames = 0;
    KivTest_StartProgram(Frame);
}

} // namespace

TEST(WimblecrawComplete, EveryCommandByRealInputThenTheExportReadBack) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    const std::string pictures = home.Path("Images");
    fs::create_directories(pictures);
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    StartProgram();

    std::atomic<int> step{0};
    std::atomic<int> painted{-1}, swatchPaint{-1}, colorsMenu{0}, pickedKept{0}, layer{-1};
    std::atomic<int> undoBefore{-1}, undone{-1}, redone{-1}, paperNamed{0}, paperCurrent{0};
    std::atomic<int> otherDrawing{0}, backAgain{0};
    std::atomic<bool> quitClicked{false};
    Shot colorsShot, finalShot;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFor("twelve frames after the start-up", [] { return gStartupFrames >= 12; });
        // A stroke.
        const int painted0 = gPainted;
        KivTest_Stroke(w, 300, 200, 600, 320);
        KivTest_WaitFor("the stroke's paint", [&] { return gPainted - painted0 > 20; });
        painted = gPainted - painted0;
        step = 1;
        // Another swatch paints with its colour.
        const int next = (gSelected + 1) % 24;
        if (!ClickZone(w, Item(OnColorButton, next))) return;
        KivTest_WaitFor("the next swatch selected", [&] { return gSelected == next; });
        swatchPaint = gSelected == next && gPaint == gSelectedColor;
        step = 2;
        // The selected swatch opens the Colors menu; a blue picked by name is kept in the set.
        if (!ClickZone(w, Item(OnColorButton, next))) return;
        WaitFrontMenu(&ColorsMenu::Create, "the Colors menu");
        colorsMenu = gFrontFactory == reinterpret_cast<intptr_t>(&ColorsMenu::Create);
        colorsShot = GrabSettled(w, "wimblecraw_colors_menu_golden.png");
        step = 3;
        if (!ClickZone(w, Submenu(ColorsMenu::Create, 1))) return;
        if (!ClickZone(w, Submenu(kiv::tool::qvl::ColorsMenuList::Create, 6))) return;
        Wanted anyBlue{QvlPickColorItem, 0, true};
        if (!ClickZone(w, anyBlue)) return;
        const auto picked = [] {
            return gPaint == gSelectedColor && (gPaint & 0xFF) > ((gPaint >> 16) & 0xFF);
        };
        KivTest_WaitFor("the blue picked by name", picked);
        pickedKept = gPaint == gSelectedColor && (gPaint & 0xFF) > ((gPaint >> 16) & 0xFF);
        step = 4;
        // The layers menu.
        if (!ClickZone(w, Submenu(LayersMenu::Create, 0))) return;
        if (!ClickZone(w, Item(SelectLayerAction, 0))) return;
        KivTest_WaitFor("the Background Layer", [] { return gLayerIndex == 0; });
        layer = gLayerIndex.load();
        step = 5;
        // Undo and redo by the keys.
        undoBefore = gUndoCount.load();
        KivTest_Input("key ctrl+z");
        KivTest_WaitFor("command-z's undo", [&] { return gUndoCount != undoBefore; });
        gKivTestFrames.WaitMore(3, "the frames after command-z's undo");
        undone = gUndoCount.load();
        KivTest_Input("key ctrl+shift+z");
        KivTest_WaitFor("command-shift-z's redo", [&] { return gUndoCount != undone; });
        gKivTestFrames.WaitMore(3, "the frames after command-shift-z's redo");
        redone = gUndoCount.load();
        step = 6;
        // The paper: "White", then the current colour.
        if (!ClickZone(w, Submenu(WorkInProgressMenu::Create, 2))) return;
        if (!ClickZone(w, Submenu(BackgroundMenu::Create, 0))) return;
        if (!ClickZone(w, Item(SetPaperColorAction, 294))) return;
        KivTest_WaitFor("the white paper", [] { return gPaper == 0xFFFFFFu; });
        paperNamed = gPaper == 0xFFFFFFu;
        if (!ClickZone(w, Submenu(WorkInProgressMenu::Create, 2))) return;
        if (!ClickZone(w, Submenu(BackgroundMenu::Create, 0))) return;
        if (!ClickZone(w, Item(QvlUsePaintColorAsPaper, 0))) return;
        KivTest_WaitFor("the paper in the paint's colour", [] { return gPaper == gPaint; });
        paperCurrent = gPaper == gPaint;
        step = 7;
        // "Drawing 2" and back.
        const int first = gPicId;
        if (!ClickZone(w, Submenu(WorkInProgressMenu::Create, 2))) return;
        if (!ClickZone(w, Submenu(WorkInProgressMenu::Create, 1))) return;
        if (!ClickZone(w, Item(SelectWipSlotAction, 1))) return;
        KivTest_WaitFor("Drawing 2", [&] { return gPicId != first; });
        otherDrawing = gPicId != first;
        if (!ClickZone(w, Submenu(WorkInProgressMenu::Create, 2))) return;
        if (!ClickZone(w, Submenu(WorkInProgressMenu::Create, 1))) return;
        if (!ClickZone(w, Item(SelectWipSlotAction, 0))) return;
        KivTest_WaitFor("Drawing 1 again", [&] { return gPicId == first; });
        backAgain = gPicId == first;
        step = 8;
        // Export.
        if (!ClickZone(w, Submenu(StandardMenu::Create, 2))) return;
        if (!ClickZone(w, Item(ExportDrawingAction, 0))) return;
        KivTest_WaitFor("the exported file and the menus closed", [&] {
            std::error_code ec;
            return !fs::is_empty(fs::path(pictures) / "Wimblecraw", ec) && !ec && gMenus == 0;
        });
        gKivTestFrames.WaitMore(3, "the frames after the export");
        finalShot = GrabSettled(w, "wimblecraw_complete_golden.png");
        step = 9;
        // Quit.
        if (!ClickZone(w, Submenu(StandardMenu::Create, 3))) return;
        quitClicked = ClickZone(w, Item(QuitAction, 0), true);
    });
    KivGrund_SetShellServices({});

    EXPECT_EQ(step.load(), 9) << "stopped after step " << step.load();
    EXPECT_TRUE(quitClicked.load());
    EXPECT_FALSE(run.forced) << "\"Quit\" did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_GT(painted.load(), 20) << "the stroke";
    EXPECT_EQ(swatchPaint.load(), 1) << "a swatch paints with its colour";
    EXPECT_EQ(colorsMenu.load(), 1) << "the selected swatch opens the Colors menu";
    EXPECT_EQ(pickedKept.load(), 1) << "a blue picked by name is the selected colour";
    EXPECT_EQ(layer.load(), 0) << "Background Layer";
    EXPECT_GT(undoBefore.load(), 0);
    EXPECT_EQ(undone.load(), undoBefore.load() - 1);
    EXPECT_EQ(redone.load(), undoBefore.load());
    EXPECT_EQ(paperNamed.load(), 1);
    EXPECT_EQ(paperCurrent.load(), 1);
    EXPECT_EQ(otherDrawing.load(), 1);
    EXPECT_EQ(backAgain.load(), 1);

    // The export: one PNG in the XDG Pictures folder, at the drawing's size and opaque.
    const fs::path folder = fs::path(pictures) / "Wimblecraw";
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("Drawing 1 (", 0), 0u) << files[0];
    const std::string png = KivTestHome::Get(files[0].string());
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
    int32_t pw = 0, ph = 0;
    ASSERT_TRUE(KivHost_ProbeImage(bytes, png.size(), &pw, &ph));
    EXPECT_EQ(pw, 1024);
    EXPECT_EQ(ph, 768);
    std::vector<float> rgba(size_t(pw) * size_t(ph) * 4);
    ASSERT_TRUE(KivHost_DecodeImage(bytes, png.size(), pw, ph, rgba.data()));
    int opaque = 0, differs = 0;
    const float* corner = rgba.data();
    for (size_t i = 0; i < size_t(pw) * size_t(ph); i += 97) {
        opaque += rgba[4 * i + 3] == 1.0f;
        differs +=
            std::fabs(rgba[4 * i] - corner[0]) + std::fabs(rgba[4 * i + 2] - corner[2]) > 0.1f;
    }
    EXPECT_EQ(opaque, int((size_t(pw) * size_t(ph) + 96) / 97)) << "opaque";
    EXPECT_GT(differs, 5) << "the stroke shows over the paper";

    ASSERT_FALSE(colorsShot.argb.empty());
    KivUiShot_ExpectGolden(colorsShot.argb, colorsShot.w, colorsShot.h,
                           std::string(KIV_BINARY_DIR) + "/wimblecraw_colors_menu.png",
                           Golden("wimblecraw_colors_menu_golden.png"));
    ASSERT_FALSE(finalShot.argb.empty());
    KivUiShot_ExpectGolden(finalShot.argb, finalShot.w, finalShot.h,
                           std::string(KIV_BINARY_DIR) + "/wimblecraw_complete.png",
                           Golden("wimblecraw_complete_golden.png"));

    // The relaunch, as its own process: the same drawing, pixel for pixel, and the settings.
    const int32_t tool = gCurrentToolId, size = gBrushSizeIndex, strength = gStrength;
    const int32_t set = ColorSets::current, side = gPanelSide, slot0 = WipSlots::ids[0];
    const int32_t slot1 = WipSlots::ids[1];
    EXPECT_NE(slot0, 0);
    EXPECT_NE(slot1, 0);
    const auto before = PortfolioFiles(home.Path(""));
    EXPECT_FALSE(before.empty());
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // The pointer off the window: a button under it would glow, and on a slow machine show its
    // help by the time of the shot.
    KivTest_Shell("xdotool mousemove 1279 1023");
    KivTest_GiveDataTheFonts();
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const unsigned long again = KivTest_WaitForWindow("Wimblecraw");
    EXPECT_NE(again, 0u);
    // The drawing shown as it was, and the window still: two grabs alike.
    Shot relaunch;
    std::vector<uint8_t> previous;
    const auto sameDrawing = [&](const std::vector<uint8_t>& g, int32_t w, int32_t h) {
        const bool still = g == previous;
        previous = g;
        if (!still || w != finalShot.w || h != finalShot.h) return false;
        for (int32_t y = h / 6; y < h * 5 / 6; ++y)
            if (std::memcmp(&g[(size_t(y) * size_t(w) + size_t(w / 4)) * 4],
                            &finalShot.argb[(size_t(y) * size_t(w) + size_t(w / 4)) * 4],
                            size_t(w * 9 / 10 - w / 4) * 4) != 0)
                return false;
        return true;
    };
    if (again)
        relaunch.argb = KivTest_WaitForGrab(std::to_string(again), "wimblecraw_relaunch_grab.png",
                                            "the relaunch showing the drawing, still", sameDrawing,
                                            &relaunch.w, &relaunch.h);
    kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto after = PortfolioFiles(home.Path(""));
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before) {
        const auto it = after.find(path);
        if (path.find(".Head") != std::string::npos) continue; // headers may be rewritten
        if (path == kKivHostRunMarkName) continue;             // every start's lock marks it
        EXPECT_TRUE(it != after.end() && it->second == bytes) << path << " changed";
    }
    ASSERT_FALSE(relaunch.argb.empty());
    ASSERT_EQ(relaunch.w, finalShot.w);
    ASSERT_EQ(relaunch.h, finalShot.h);
    // The drawing shows the same, pixel for pixel (the column may show the pointer's hover).
    int64_t differ = 0;
    for (int32_t y = relaunch.h / 6; y < relaunch.h * 5 / 6; ++y)
        for (int32_t x = relaunch.w / 4; x < relaunch.w * 9 / 10; ++x) {
            const size_t i = (size_t(y) * size_t(relaunch.w) + size_t(x)) * 4;
            differ += std::memcmp(&relaunch.argb[i], &finalShot.argb[i], 4) != 0;
        }
    EXPECT_EQ(differ, 0) << "the relaunch shows another drawing";
    KivUiShot_ExpectGolden(relaunch.argb, relaunch.w, relaunch.h,
                           std::string(KIV_BINARY_DIR) + "/wimblecraw_relaunch.png",
                           std::string(KIV_SOURCE_DIR) +
                               "/app/tests/fixtures/wimblecraw_relaunch_golden.png");
    // What the relaunch wrote back at its quit.
    gCurrentToolId = gBrushSizeIndex = gStrength = ColorSets::current = gPanelSide = -7;
    std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2) &&
                KivFil_ChangeDir(kSettingsFolder, false));
    LoadSettings();
    EXPECT_EQ(gCurrentToolId, tool);
    EXPECT_EQ(gBrushSizeIndex, size);
    EXPECT_EQ(gStrength, strength);
    EXPECT_EQ(ColorSets::current, set);
    EXPECT_EQ(gPanelSide, side);
    EXPECT_EQ(WipSlots::ids[0], slot0) << "Drawing 1 listed";
    EXPECT_EQ(WipSlots::ids[1], slot1) << "Drawing 2 listed";
    unsetenv("XDG_PICTURES_DIR");
}
