// Windows: the content switch's update sequences, sizes, growth against panel windows,
// keeping on screen, order by layer and default times by kind.
#include "ui/tests/KivUiTest.h"

#include <gmock/gmock.h>

#include <sstream>

using ::testing::ElementsAre;

namespace {

// Logs the event this run saw, with a "c" when the closed flag is up. ContentB and ContentX log no
// flag, so a closing run of B reads "B0" where A's reads "A0c".
void ContentA(cKiv_Window* w) {
    int32_t s, e;
    w->GetState(&s, &e);
    gKivUiLog.runs.push_back("A" + std::to_string(e) + (w->IsClosed() ? "c" : ""));
}
void ContentB(cKiv_Window* w) {
    int32_t s, e;
    w->GetState(&s, &e);
    gKivUiLog.runs.push_back("B" + std::to_string(e));
}
void ContentX(cKiv_Window* w) {
    int32_t s, e;
    w->GetState(&s, &e);
    gKivUiLog.runs.push_back("X" + std::to_string(e));
}

// Turns each frame into one string, so a whole switch can be compared as a list. The state is read
// after the frame: "A1/2" means the content ran with event 1 and the window was left in state 2.
class KivWindowTest : public KivUiTest {
protected:
    // "content+event[c]/state" of each update; c marks the closed flag.
    std::vector<std::string> Updates(cKiv_Window* w, int n, double dt) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // Cleared before each frame so that runs[0] belongs to this update; a frame in which
            // no content ran gives "-".
            gKivUiLog.runs.clear();
            desk_->Frame(dt);
            int32_t s, e;
            w->GetState(&s, &e);
            std::string ran = gKivUiLog.runs.empty() ? "-" : gKivUiLog.runs[0];
            out.push_back(ran + "/" + std::to_string(s));
        }
        return out;
    }
};

// Event 1 marks both the run that starts the closing and the one that ends the opening; event 2
// marks the new content's first run. With time 0.5 and steps of 0.25, the starting frame adds no
// progress, so the old content closes on its third run: A1/2, A0/2, A0c/3.
TEST_F(KivWindowTest, ASwitchClosesTheOldContentThenOpensTheNew) {
    struct Case {
        double time, dt;
        int updates;
        std::vector<std::string> seq;
    } cases[] = {
        // At 1e-7: closing started, closed, opening started, steady from the fourth.
        {1e-7, 1.0 / 120, 5, {"A1/2", "A0c/3", "X2/4", "X1/0", "X0/0"}},
        {0.5, 0.25, 7, {"A1/2", "A0/2", "A0c/3", "X2/4", "X0/4", "X1/0", "X0/0"}},
    };
    for (const Case& c : cases) {
        cKiv_Window* w = desk_->CreateWindow();
        w->SetAnimationTime(c.time);
        w->SwitchContent(ContentA);
        // Eight frames are enough for the first opening to finish, three being needed at 0.25 per
        // frame. The end of that opening drops the custom time, which is why it is set again
        // before the second switch.
        for (int i = 0; i < 8; ++i) desk_->Frame(c.dt);
        w->SetAnimationTime(c.time);
        w->SwitchContent(ContentX);
        EXPECT_EQ(Updates(w, c.updates, c.dt), c.seq) << c.time;
        // Takes the window off the desktop before the next case; Updates reads only the first run
        // of a frame, which a leftover window could supply.
        delete w;
    }
}

TEST_F(KivWindowTest, FadesRunAcrossTheAnimationAndTheOvershootIsTakenOff) {
    cKiv_Window* w = desk_->CreateWindow();
    w->SetAnimationTime(0.5);
    w->SwitchContent(ContentA);
    double open, closed;
    // The first frame only starts the opening, so its 0.2 does not count. After that 0.2 / 0.5 =
    // 0.4, then 0.8, and 1.2 is held at 1.
    const double expected[] = {0, 0.4, 0.8, 1};
    for (double e : expected) {
        desk_->Frame(0.2);
        w->GetFade(&open, &closed);
        EXPECT_NEAR(open, e, 1e-9);
        EXPECT_NEAR(closed, 1 - e, 1e-9);
    }
    w->SetAnimationTime(0.5);
    w->SwitchContent(nullptr);
    desk_->Frame(0.2); // closing started: openness 1
    desk_->Frame(0.2);
    EXPECT_FALSE(w->IsClosed());
    desk_->Frame(0.5); // 0.2 past the end
    EXPECT_TRUE(w->IsClosed());
    // The closing had run 0.2 of its 0.5, so a frame of 0.5 reaches 0.7. The 0.2 too much is taken
    // off the frame time: 0.5 - 0.2 = 0.3.
    EXPECT_NEAR(w->GetFrameTime(), 0.3, 1e-9);
}

TEST_F(KivWindowTest, AWindowWithoutContentOpensDirectlyAndTwoSwitchesOpenOnlyTheLast) {
    cKiv_Window* w = desk_->CreateWindow();
    w->SetAnimationTime(0);
    w->SwitchContent(ContentA);
    w->SwitchContent(ContentB);
    // With no old content there is nothing to close, so the first update is already the opening. A
    // was replaced before any frame and does not run.
    EXPECT_EQ(Updates(w, 2, 0.01), (std::vector<std::string>{"B2/4", "B1/0"}));
    w->SetAnimationTime(0);
    w->SwitchContent(ContentA);
    w->SwitchContent(ContentX);
    const auto seq = Updates(w, 4, 0.01);
    // The same with B showing: B closes first, then X opens, and the A requested in between leaves
    // no run.
    EXPECT_EQ(seq, (std::vector<std::string>{"B1/2", "B0/3", "X2/4", "X1/0"}));
}

TEST_F(KivWindowTest, ACustomTimeLastsUntilTheEndOfTheNextOpening) {
    cKiv_Window* w = desk_->CreateWindow();
    EXPECT_EQ(w->GetAnimationTime(), 1.5);
    w->SetAnimationTime(0.1);
    w->SwitchContent(ContentA);
    desk_->Frame(0.05);
    EXPECT_EQ(w->GetAnimationTime(), 0.1);
    // The opening began in the frame before with no progress, so this 0.1 completes it and the
    // default of 1.5 returns.
    desk_->Frame(0.1);
    EXPECT_EQ(w->GetAnimationTime(), 1.5);
}

TEST_F(KivWindowTest, DefaultTimesFollowTheKind) {
    // A desktop time of 0 comes back as 1e-7. Plain windows and message boxes take it over, while
    // dialogs and menus keep their own times with or without a desktop.
    desk_->SetAnimationTime(0);
    struct Case {
        int32_t kind;
        double withDesktop, alone;
    } cases[] = {{kKivWindowPlain, 1e-7, 1.5},
                 {kKivWindowMessageBox, 1e-7, 1.5},
                 {kKivWindowDialog, 1.0, 1.0},
                 {kKivWindowMenu, 0.25, 0.25},
                 {kKivWindowPanel, 0.5, 1.0}};
    for (const Case& c : cases) {
        cKiv_Window onDesk(desk_, c.kind), alone(nullptr, c.kind);
        EXPECT_EQ(onDesk.GetAnimationTime(), c.withDesktop) << c.kind;
        EXPECT_EQ(alone.GetAnimationTime(), c.alone) << c.kind;
    }
}

TEST_F(KivWindowTest, AFullScreenSizedWindowKeepsTheScreenSizeUntilSetRect) {
    cKiv_Window* w = desk_->OpenWindow(ContentA);
    const float sw = KivGL_ViewPlane.width;
    float width, height;
    w->SetSize(0.2f, 0.3f);
    // The size is read after a frame, since the update is where a full-screen sized window could
    // take its size from the screen again.
    desk_->Frame(0.01);
    w->GetSize(&width, &height);
    EXPECT_EQ(width, sw);
    EXPECT_EQ(height, 1.0f);
    w->SetRect(0.1f, 0.1f, 0.2f, 0.3f);
    desk_->Frame(0.01);
    w->GetSize(&width, &height);
    EXPECT_EQ(width, 0.2f);
    EXPECT_EQ(height, 0.3f);
}

// Positions are window centres with the origin mid-screen, and the screen is 1 high. For the first
// case the left edge moves to -hw, which puts the centre at 0.1 - hw. In the uncentred too wide
// case half the width is hw + 0.1, so a right edge at hw gives a centre of -0.1.
TEST_F(KivWindowTest, KeepOnScreenPushesInsideAndCentresWhatCannotFit) {
    const float hw = KivGL_ViewPlane.width / 2;
    struct Case {
        float x, y, w, h;
        int32_t centre;
        float ex, ey;
    } cases[] = {
        {-0.6f, 0, 0.2f, 0.2f, 0, 0.1f - hw, 0},
        {0.6f, 0.45f, 0.2f, 0.2f, 0, hw - 0.1f, 0.4f},
        {0, -0.45f, 0.2f, 0.2f, 1, 0, -0.4f},
        {0.3f, 0, 2 * hw + 0.2f, 0.2f, 0, -0.1f, 0}, // too wide: its right edge pushed in
        {0.3f, 0, 2 * hw + 0.2f, 0.2f, 1, 0, 0},     // too wide and centred
        {0, 0, 2 * hw, 1, 1, 0, 0},                  // an exact fit stays
    };
    for (const Case& c : cases) {
        cKiv_Window* w = desk_->CreateWindow();
        w->SetRect(c.x, c.y, c.w, c.h);
        w->KeepOnScreen(c.centre);
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        EXPECT_NEAR(x, c.ex, 1e-6) << c.x << " " << c.centre;
        EXPECT_NEAR(y, c.ey, 1e-6) << c.y << " " << c.centre;
        delete w;
    }
}

// The window starts with edges at 0.1 and -0.1, and a panel stops it only where the two overlap
// sideways. "panel above" has its lower edge at 0.35 - 0.05 = 0.3, the new top. "only touching"
// overlaps by e / 2, too little to block, so the top reaches 0.5. An overlapping panel pulls the
// top back to 0.05, and a negative amount moves nothing.
TEST_F(KivWindowTest, GrowingVerticallyStopsAtPanelsAndTheScreen) {
    const float e = 0.01f / kViewH; // a hundredth of a pixel
    struct Case {
        const char* name;
        float panelX, panelY, panelW, panelH; // 0 size: no panel
        float up, down;
        float top, bottom; // edges afterwards
    } cases[] = {
        {"screen limit", 0, 0, 0, 0, 1, 1, 0.5f, -0.5f},
        {"wanted less", 0, 0, 0, 0, 0.05f, 0.02f, 0.15f, -0.12f},
        {"panel above", 0, 0.35f, 0.2f, 0.1f, 1, 0, 0.3f, -0.1f},
        {"panel below", 0.05f, -0.4f, 0.2f, 0.1f, 0, 1, 0.1f, -0.35f},
        {"only touching", 0.1f + 0.1f - e / 2, 0.35f, 0.2f, 0.1f, 1, 0, 0.5f, -0.1f},
        {"overlapping: shrinks", 0, 0.15f, 0.2f, 0.2f, 1, 0, 0.05f, -0.1f},
        {"no growth asked", 0, 0.35f, 0.2f, 0.1f, 0, -1, 0.1f, -0.1f},
    };
    for (const Case& c : cases) {
        cKiv_Window* panel = nullptr;
        if (c.panelW > 0) {
            panel = new cKiv_Window(desk_, kKivWindowPanel);
            desk_->AddWindow(panel);
            panel->SetRect(c.panelX, c.panelY, c.panelW, c.panelH);
        }
        cKiv_Window* w = desk_->CreateWindow();
        w->SetRect(0, 0, 0.2f, 0.2f);
        w->GrowVertically(c.up, c.down);
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        EXPECT_NEAR(y + hh / 2, c.top, 1e-5) << c.name;
        EXPECT_NEAR(y - hh / 2, c.bottom, 1e-5) << c.name;
        // Holds even for "screen limit", where the window ends up as high as the screen.
        EXPECT_FALSE(w->IsFullScreenSized());
        delete w;
        delete panel;
    }
}

TEST_F(KivWindowTest, GrowingHorizontallyStopsAtAPanelBeside) {
    auto* panel = new cKiv_Window(desk_, kKivWindowPanel);
    desk_->AddWindow(panel);
    panel->SetRect(0.5f, 0, 0.2f, 0.4f);
    cKiv_Window* w = desk_->CreateWindow();
    w->SetRect(0, 0, 0.2f, 0.2f);
    w->Grow(1, 1, 0, 0);
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    EXPECT_NEAR(x - ww / 2, -KivGL_ViewPlane.width / 2, 1e-5);
    // The panel's left edge is 0.5 - 0.1 = 0.4. Its height range of -0.2 to 0.2 covers the
    // window's, so it blocks the way right, while the left side runs on to the screen edge.
    EXPECT_NEAR(x + ww / 2, 0.4f, 1e-5);
}

TEST_F(KivWindowTest, NewWindowsSortByLayerAndTheNewestOfALayerIsInFront) {
    cKiv_Window* plain1 = desk_->CreateWindow();
    auto* panel = new cKiv_Window(desk_, kKivWindowPanel);
    desk_->AddWindow(panel); // layer 100000 until set
    // Setting the layer moves a window already in the list: the panel was added after plain1 but
    // ends up behind it.
    panel->SetLayer(kKivLayerPanel);
    cKiv_Window* plain2 = desk_->CreateWindow();
    cKiv_Window* overlay = desk_->CreateWindow();
    overlay->SetLayer(kKivLayerOverlay);
    // Created after the overlay yet placed behind it, because the layer counts before the age.
    cKiv_Window* plain3 = desk_->CreateWindow();
    std::vector<cKiv_Window*> order;
    for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront()) order.push_back(w);
    EXPECT_THAT(order, ElementsAre(panel, plain1, plain2, plain3, overlay));
    EXPECT_EQ(desk_->GetFrontMost(), overlay);
    EXPECT_EQ(plain3->GetBackMost(), panel);
    delete plain2; // the list closes over the gap
    order.clear();
    for (cKiv_Window* w = desk_->GetFrontMost(); w; w = w->GetNextBehind()) order.push_back(w);
    EXPECT_THAT(order, ElementsAre(overlay, plain3, plain1, panel));
}

TEST_F(KivWindowTest, CloseIsIgnoredOnPinnedAndKeptOpenWindows) {
    cKiv_Window* w = desk_->OpenWindow(ContentA);
    w->SetAnimationTime(0);
    // Brings the window to the steady state first, so that an ignored Close shows as no change of
    // state.
    Frames(3);
    int32_t s, e;
    w->Close();
    w->GetState(&s, &e);
    EXPECT_EQ(s, kKivWindowSteady) << "pinned by default";
    w->SetPinned(0);
    // The pin is off by now, so only the keep-open flag can hold the window here; either one alone
    // is enough.
    w->SetKeepOpen(1);
    w->Close();
    w->GetState(&s, &e);
    EXPECT_EQ(s, kKivWindowSteady);
    w->SetKeepOpen(0);
    w->Close();
    w->GetState(&s, &e);
    // Close only requests a switch; no frame has run since, so the closing itself has not started.
    EXPECT_EQ(s, kKivWindowSwitchRequested);
}

} // namespace
