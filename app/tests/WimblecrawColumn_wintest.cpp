// The column of the real program on a 1024 x 768 display of its own with no window manager,
// under a temporary home, driven by real X input. Full screen asked for through the Options
// menu (kept open with its "P" box) cannot happen without a window manager: the window and
// its layout stay as they are, the wish goes off, the menu's Close still closes it, and a
// click on each button of the column reaches that button (any menu it opens is closed before
// the next click); a next run that finds the wish on
// in its settings is just as usable. Then the column in three window shapes, at both edges,
// against a golden image: every button whole, nothing drawn on the screen's edge.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawMenus.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawSettings.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "foundation/KivFil.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuList.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivUiShot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace wimblecraw;

constexpr int32_t kColumn[] = {kSlotMainMenu, kSlotUndo,    kSlotTools,
                               kSlotStrength, kSlotBrushes, kSlotToolColors};

struct Button {
    int32_t slot, id, x, y; // x, y in window pixels
    KivZoneCallback callback;
    intptr_t argument;
};

std::mutex gMutex;
std::vector<Button> gButtons;                      // the column's buttons as last drawn
std::vector<std::pair<int32_t, int32_t>> gPresses; // (slot, zone) of every press a button took
double gLastPress[100] = {};
std::atomic<int> gStartupFrames{0}, gViewW{0}, gViewH{0}, gWish{-1};
std::atomic<int> gMenuX{-1}, gMenuY{-1}, gKeepX{-1}, gKeepY{-1}, gCloseX{-1}, gCloseY{-1};
std::atomic<int> gOptionsOpen{0}, gOptionsKept{0}, gSide{-1};
// While set, every menu a button opens is closed on the next frame, so that it covers no
// button the next click aims at.
std::atomic<bool> gCloseMenus{false};

// Gone at the end of the frame, without the closing animation that would take clicks.
void CloseMenus() {
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront())
        if (w->IsMenuWindow()) w->RequestDelete();
}

void ToPixels(cKiv_Window* w, const KivMouseZone& z, int* px, int* py) {
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    const float h = float(KivGL_ViewSize.height);
    *px = int((x + z.x + KivGL_ViewPlane.width / 2) * h);
    *py = int((0.5f - (y + z.y)) * h);
}

void SeeColumn(Studio* studio) {
    std::vector<Button> buttons;
    for (int32_t slot : kColumn) {
        cKiv_Window_Panel* w = studio->GetWindow(slot);
        if (!w || w->IsHidden()) continue;
        cKiv_MouseSurface* s = w->GetMouseSurface();
        for (int32_t id = kKivZoneOk; id < kKivZoneOk + 200; ++id) {
            const KivMouseZone* z = s->FindZone(id);
            if (!z || !z->callback) continue;
            Button b{slot, id, 0, 0, z->callback, z->intArg};
            ToPixels(w, *z, &b.x, &b.y);
            buttons.push_back(b);
        }
        const KivStructMouseReport& press = s->GetPressReport();
        if (press.time > gLastPress[slot]) {
            gLastPress[slot] = press.time;
            gPresses.push_back({slot, s->GetPressedZoneId()});
        }
    }
    gButtons = buttons;
}

void SeeOptionsMenu() {
    int open = 0;
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront()) {
        int32_t state, event;
        w->GetState(&state, &event);
        if (!w->IsMenuWindow() || w->GetDeleteRequest()) continue;
        const kiv::ui::MenuList* list = static_cast<cKiv_Window_Lite*>(w)->GetMenuList();
        if (!list || !list->GetTitle() || std::strcmp(list->GetTitle(), "Options") != 0) continue;
        open = state == kKivWindowSteady ? 2 : 1;
        gOptionsKept = w->GetKeepOpen();
        cKiv_MouseSurface* s = w->GetMouseSurface();
        int x = 0, y = 0;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            const KivMenuItem* item = list->ItemAt(i);
            const KivMouseZone* z = s->FindZone(i + 1);
            if (z && item->label && std::strcmp(item->label, "Fullscreen") == 0) {
                ToPixels(w, *z, &x, &y);
                gMenuX = x, gMenuY = y;
            }
        }
        if (const KivMouseZone* z = s->FindZone(kKivZoneKeepOpen)) {
            ToPixels(w, *z, &x, &y);
            gKeepX = x, gKeepY = y;
        }
        if (const KivMouseZone* z = s->FindZone(kKivZoneOk)) {
            ToPixels(w, *z, &x, &y);
            gCloseX = x, gCloseY = y;
        }
    }
    gOptionsOpen = open;
}

void Frame() {
    OnFrame();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (portfolio && portfolio->startupCounter == 1) ++gStartupFrames;
    gViewW = KivGL_ViewSize.width, gViewH = KivGL_ViewSize.height;
    gWish = KivGrund_GetFullscreenWish();
    gSide = gPanelSide;
    std::lock_guard<std::mutex> lock(gMutex);
    if (Studio* studio = Studio::Get()) SeeColumn(studio);
    SeeOptionsMenu();
    if (gCloseMenus) CloseMenus();
}

std::string Geometry(const std::string& w) {
    return KivTest_Shell("xdotool getwindowgeometry --shell " + w +
                         " | grep -E 'WIDTH|HEIGHT' | tr '\\n' ' '");
}

std::string ClickAt(int x, int y) {
    return " mousemove --window %W " + std::to_string(x) + " " + std::to_string(y) + " click 1";
}

// The chain of input to the window `w`, once the program has taken it.
void Xdo(const std::string& w, std::string chain) {
    for (size_t at; (at = chain.find("%W")) != std::string::npos;) chain.replace(at, 2, w);
    KivTest_Input(chain);
}

// Whether the press on that button was seen.
bool Pressed(const Button& b) {
    std::lock_guard<std::mutex> lock(gMutex);
    return std::find(gPresses.begin(), gPresses.end(), std::make_pair(b.slot, b.id)) !=
           gPresses.end();
}

std::string Name(const Button& b) {
    return "slot " + std::to_string(b.slot) + " button " + std::to_string(b.id - kKivZoneOk) +
           " at " + std::to_string(b.x) + "," + std::to_string(b.y);
}

// The pixels of a grab (bytes A, R, G, B) around a button's middle.
std::vector<uint8_t> Around(const std::vector<uint8_t>& grab, int32_t w, int32_t h,
                            const Button& b) {
    std::vector<uint8_t> out;
    for (int32_t y = std::max(0, b.y - 4); y <= std::min(h - 1, b.y + 4); ++y)
        for (int32_t x = std::max(0, b.x - 4); x <= std::min(w - 1, b.x + 4); ++x)
            out.insert(out.end(), &grab[(size_t(y) * size_t(w) + size_t(x)) * 4],
                       &grab[(size_t(y) * size_t(w) + size_t(x)) * 4] + 4);
    return out;
}

// The Data folder beside the program (this test program has none beside it), so that the
// buttons show their icons.
// The program's window once the start-up has made the new drawing; 0 when none came.
unsigned long WaitForStartedProgram() {
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    if (id)
        KivTest_WaitFor("twelve frames after the start-up", [] { return gStartupFrames >= 12; });
    return id;
}

void StartInTemporaryHome() {
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
    gStartupFrames = 0;
    KivTest_StartProgram(Frame);
}

} // namespace

TEST(WimblecrawColumn, NoFullScreenWithoutAWindowManagerAndEveryButtonAnswersWhereItIsDrawn) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    StartInTemporaryHome();
    std::string before, after;
    std::atomic<int> wishAfter{-1}, keptAfter{-1}, openAfter{-1}, closedAfter{-1};
    std::atomic<int> viewW{0}, viewH{0};
    std::vector<Button> targets;
    std::atomic<bool> closeSent{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = WaitForStartedProgram();
        if (!id) return;
        const std::string w = std::to_string(id);
        before = Geometry(w);
        // A first click where nothing is, should the window still be taking its activation.
        Xdo(w, ClickAt(2, 538));
        // The Options menu from the gear, kept open, then its Fullscreen row.
        Button gear{};
        {
            std::lock_guard<std::mutex> lock(gMutex);
            for (const Button& b : gButtons)
                if (b.slot == kSlotMainMenu && b.argument == intptr_t(&MainMenu::Create)) gear = b;
        }
        if (!gear.callback) return;
        Xdo(w, ClickAt(gear.x, gear.y));
        if (!KivTest_WaitFor("the Options menu, steady", [] { return gOptionsOpen == 2; })) return;
        Xdo(w, ClickAt(gKeepX, gKeepY));
        KivTest_WaitFor("the Options menu kept open", [] { return gOptionsKept == 1; });
        // The row asks for full screen; the next frame's switch is refused at once.
        Xdo(w, ClickAt(gMenuX, gMenuY));
        gKivTestFrames.WaitMore(3, "the frames after the full-screen switch");
        after = Geometry(w);
        wishAfter = gWish.load(), keptAfter = gOptionsKept.load(), openAfter = gOptionsOpen.load();
        viewW = gViewW.load(), viewH = gViewH.load();
        Xdo(w, ClickAt(gCloseX, gCloseY));
        KivTest_WaitFor("the kept-open menu closed by its Close", [] { return gOptionsOpen == 0; });
        closedAfter = gOptionsOpen == 0;
        // Every button of the column.
        {
            std::lock_guard<std::mutex> lock(gMutex);
            targets = gButtons;
            gPresses.clear();
        }
        gCloseMenus = true;
        for (const Button& b : targets) {
            Xdo(w, ClickAt(b.x, b.y));
            KivTest_WaitFor("the press on " + Name(b), [&] { return Pressed(b); });
        }
        gCloseMenus = false;
        closeSent = KivTest_RequestClose(id);
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(closeSent.load()) << "the program did not come up";
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(after, before) << "the window keeps its size";
    EXPECT_EQ(before, "WIDTH=720 HEIGHT=540 ");
    EXPECT_EQ(viewW.load(), 720) << "the layout is made for the window there is";
    EXPECT_EQ(viewH.load(), 540);
    EXPECT_EQ(wishAfter.load(), 0) << "a switch that cannot happen leaves the wish off";
    EXPECT_EQ(keptAfter.load(), 1);
    EXPECT_EQ(openAfter.load(), 2) << "the kept-open menu stays after its row";
    EXPECT_EQ(closedAfter.load(), 1) << "Close closes a kept-open menu";

    EXPECT_GE(targets.size(), 45u) << "six panels of buttons";
    std::vector<std::pair<int32_t, int32_t>> presses;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        presses = gPresses;
    }
    for (const Button& b : targets)
        EXPECT_NE(std::find(presses.begin(), presses.end(), std::make_pair(b.slot, b.id)),
                  presses.end())
            << Name(b);

    // What the next run reads: the wish off.
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2) &&
                KivFil_ChangeDir(kSettingsFolder, false));
    LoadSettings();
    EXPECT_EQ(gSettingsCopies.fullscreen, 0);

    // A run that finds the wish on (left by a run with a window manager): its window and
    // column are as usable; its strength button takes a click where this run drew it.
    Button strength{}, found{};
    for (const Button& b : targets) {
        if (b.callback == SelectStrength && b.argument == 25) strength = b;
        if (b.callback == SelectStrength && b.argument == 100) found = b;
    }
    ASSERT_NE(strength.callback, nullptr);
    ASSERT_NE(found.callback, nullptr);
    KivGrund_SetFullscreen(1);
    gStrength = 100;
    SaveSettings();
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const unsigned long next = KivTest_WaitForWindow("Wimblecraw");
    EXPECT_NE(next, 0u);
    const std::string w = std::to_string(next);
    // Its frames are its own: what it shows tells when it started, and when it took the click
    // (the strength it found, 100, no longer chosen).
    int32_t gw = 0, gh = 0;
    const std::vector<uint8_t> started = KivTest_WaitForGrab(
        w, "wimblecraw_column_next.png", "the next run's drawing", KivTest_ShowsNewPaper, &gw, &gh);
    const std::vector<uint8_t> chosen = started.empty() ? started : Around(started, gw, gh, found);
    const std::string nextGeometry = Geometry(w);
    std::string chain = ClickAt(2, 538) + " sleep 0.1" + ClickAt(strength.x, strength.y);
    for (size_t at; (at = chain.find("%W")) != std::string::npos;) chain.replace(at, 2, w);
    KivTest_Shell("xdotool" + chain);
    if (!started.empty())
        KivTest_WaitForGrab(
            w, "wimblecraw_column_next.png", "the strength 100 no longer chosen",
            [&](const std::vector<uint8_t>& g, int32_t cw, int32_t ch) {
                return Around(g, cw, ch, found) != chosen;
            },
            &gw, &gh);
    kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(nextGeometry, before);
    LoadSettings();
    EXPECT_EQ(gSettingsCopies.fullscreen, 0) << "the next run turned the wish off";
    EXPECT_EQ(gStrength, 25) << "the click reached the strength button";
    KivGrund_SetFullscreen(0);
}

namespace {

// The strip of a grab (bytes A, R, G, B) that holds the column, `width` pixels in from the
// edge it stands at, into the composite at column `at`.
void PasteStrip(const std::vector<uint8_t>& grab, int32_t w, int32_t rows, bool right,
                int32_t width, std::vector<uint8_t>* composite, int32_t compositeW, int32_t at) {
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t from = right ? w - width + x : x;
            std::memcpy(&(*composite)[(size_t(y) * compositeW + at + x) * 4],
                        &grab[(size_t(y) * w + from) * 4], 4);
        }
}

// Pixels of the screen's outermost column on that side that are not the black backdrop.
int32_t DrawnOnEdge(const std::vector<uint8_t>& grab, int32_t w, int32_t h, bool right) {
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = &grab[(size_t(y) * w + (right ? w - 1 : 0)) * 4];
        n += p[1] > 8 || p[2] > 8 || p[3] > 8;
    }
    return n;
}

// Pixels of the bottom row under the column (`width` pixels from its edge) that are not the
// black backdrop.
int32_t DrawnOnBottom(const std::vector<uint8_t>& grab, int32_t w, int32_t h, bool right,
                      int32_t width) {
    int32_t n = 0;
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = &grab[(size_t(h - 1) * w + (right ? w - 1 - x : x)) * 4];
        n += p[1] > 8 || p[2] > 8 || p[3] > 8;
    }
    return n;
}

} // namespace

TEST(WimblecrawColumn, EveryButtonWholeAtBothEdgesInThreeWindowShapes) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    StartInTemporaryHome();
    struct Shape {
        int32_t w, h;
    } const shapes[] = {{720, 540}, {768, 432}, {405, 540}};
    struct Grab {
        std::vector<uint8_t> pixels;
        int32_t w = 0, h = 0;
    };
    std::vector<Grab> grabs;
    std::atomic<bool> closeSent{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = WaitForStartedProgram();
        if (!id) return;
        const std::string w = std::to_string(id);
        // The pointer away from the column, so that no button glows.
        Xdo(w, " mousemove --window %W 300 300");
        for (const Shape& s : shapes) {
            KivTest_Shell("xdotool windowsize " + w + " " + std::to_string(s.w) + " " +
                          std::to_string(s.h));
            KivTest_WaitFor("the layout for " + std::to_string(s.w) + " x " + std::to_string(s.h),
                            [&] { return gViewW == s.w && gViewH == s.h; });
            gKivTestFrames.WaitMore(3, "the frames drawn in the new window shape");
            for (int side = 0; side < 2; ++side) {
                Grab g;
                g.pixels = KivTest_GrabWindow(w, "wimblecraw_column_grab.png", &g.w, &g.h);
                grabs.push_back(g);
                const int was = gSide;
                KivTest_Input("key Tab");
                KivTest_WaitFor("the column's other side", [&] { return gSide != was; });
                gKivTestFrames.WaitMore(3, "the frames drawn with the column on its other side");
            }
        }
        closeSent = KivTest_RequestClose(id);
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(closeSent.load()) << "the program did not come up";
    EXPECT_FALSE(run.forced);
    ASSERT_EQ(grabs.size(), 6u);

    // Side by side: each shape's column at the left edge, then at the right edge, down to the
    // colour panel, whose first selected colours a fresh home chooses at random.
    constexpr int32_t kStripW = 140, kCompositeH = 300;
    const int32_t compositeW = kStripW * 6;
    std::vector<uint8_t> composite(size_t(compositeW) * kCompositeH * 4, 0);
    for (size_t i = 0; i < grabs.size(); ++i) {
        const Grab& g = grabs[i];
        const Shape& s = shapes[i / 2];
        const bool right = i % 2 == 1;
        ASSERT_EQ(g.w, s.w) << i;
        ASSERT_EQ(g.h, s.h) << i;
        EXPECT_EQ(DrawnOnEdge(g.pixels, g.w, g.h, right), 0)
            << s.w << " x " << s.h << (right ? " right" : " left") << ": a button reaches the edge";
        EXPECT_EQ(DrawnOnBottom(g.pixels, g.w, g.h, right, int32_t(0.17f * float(g.h))), 0)
            << s.w << " x " << s.h << (right ? " right" : " left")
            << ": a colour set's button reaches the bottom";
        PasteStrip(g.pixels, g.w, int32_t(0.555f * float(g.h)), right, kStripW, &composite,
                   compositeW, kStripW * int32_t(i));
    }
    KivUiShot_ExpectGolden(
        composite, compositeW, kCompositeH, std::string(KIV_BINARY_DIR) + "/wimblecraw_column.png",
        std::string(KIV_SOURCE_DIR) + "/app/tests/fixtures/wimblecraw_column_golden.png");
}
