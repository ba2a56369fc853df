// Buttons on a desktop without GL (the drawing calls are no-ops): what each draw registers
// and reads back through its zone, the glow and push kept per zone, linked state, the help
// request, anchored placement, the per-draw fields given back, and copies that own copies.
#include "ui/tests/KivUiTest.h"

#include "ui/KivButton.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivTextDisplay.h"

#include <functional>
#include <string>

namespace {

std::function<void(cKiv_Window*)> gScene;
void SceneContent(cKiv_Window* w) {
    if (gScene) gScene(w);
}
void Clicked(cKiv_Window*, KivMouseZone* z) {
    gKivUiLog.fired.push_back(z->id);
}

class KivButtonTest : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        KivButton_ResetForTests();
        win_ = desk_->CreateWindow();
        win_->SetRect(0, 0, 1, 0.8f);
        win_->SetAnimationTime(0);
        win_->SwitchContent(SceneContent);
        Frames(2);
    }
    void TearDown() override {
        gScene = nullptr;
        KivButton_ResetForTests();
        KivUiTest::TearDown();
    }
    cKiv_MouseSurface* S() { return win_->GetMouseSurface(); }
    // The record of this frame's zone with this id.
    const KivMouseZone* Zone(int32_t id) { return S()->FindZone(id); }
    void Move(float x, float y) { Send(At(kKivMouseMove, x, y)); }

    cKiv_Window* win_ = nullptr;
};

TEST_F(KivButtonTest, IdZeroRegistersNoZoneShowsNoGlowAndAsksNoHelp) {
    cKiv_SimpleButton_2d b(nullptr);
    gScene = [&](cKiv_Window*) { b.DrawAt(0, 0, "Zero", "help", 0, Clicked, 0); };
    Frames(1);
    Move(0, 0);
    Frames(3);
    EXPECT_EQ(S()->ZoneCount(), 0);
    EXPECT_EQ(b.LastState(), 0);
    EXPECT_EQ(gKiv_PopupHelp->GetRequestedId(), 0);
}

TEST_F(KivButtonTest, TwoDrawsOfOneTemplateKeepTheirOwnGlow) {
    cKiv_LiteButton_2d b(nullptr);
    b.SetSize(0.2f, 0.1f, 0);
    gScene = [&](cKiv_Window*) {
        b.DrawAt(-0.2f, 0, "A", nullptr, 1, Clicked, 0);
        b.DrawAt(0.2f, 0, "B", nullptr, 2, Clicked, 0);
    };
    Frames(1);
    Move(-0.2f, 0);
    Frames(1);
    EXPECT_EQ(Zone(1)->glow, 1.0);
    EXPECT_EQ(Zone(2)->glow, 0.0);
    // Over B, A fades by 3 x the frame step (the step of the last frame without a report).
    Move(0.2f, 0);
    Frames(1);
    EXPECT_EQ(Zone(2)->glow, 1.0);
    EXPECT_NEAR(Zone(1)->glow, 1 - 3.0 / 120, 1e-9);
    Frames(1, 0.1);
    EXPECT_NEAR(Zone(1)->glow, 1 - 3.0 / 120 - 0.3, 1e-9);
    Frames(3, 0.1);
    EXPECT_EQ(Zone(1)->glow, 0.0);
    EXPECT_EQ(Zone(2)->glow, 1.0);
}

TEST_F(KivButtonTest, GlowNeedsACallback) {
    cKiv_SimpleButton_2d b(nullptr);
    gScene = [&](cKiv_Window*) { b.DrawAt(0, 0, "Plain", nullptr, 5, nullptr, 0); };
    Frames(1);
    Move(0, 0);
    Frames(1);
    EXPECT_EQ(b.LastState(), kKivZoneHot);
    EXPECT_EQ(Zone(5)->glow, 0.0);
}

// A toggle's button is drawn before the indicator it is linked to; holding the indicator
// shows the button pressed all the same, without hovering it.
TEST_F(KivButtonTest, LinkedZoneHeldShowsPressed) {
    cKiv_SimpleButton_2d b(nullptr);
    cKiv_SimpleButton indicator;
    b.SetLinkedId(11);
    int32_t shown = -1;
    gScene = [&](cKiv_Window*) {
        b.DrawAt(-0.3f, 0, "Toggle", nullptr, 10, Clicked, 0);
        shown = b.LastState();
        indicator.InvisibleZone(0.3f, 0, 0.1f, 0.1f, nullptr, 11, Clicked, 0);
    };
    Frames(1);
    Press(0.3f, 0);
    ASSERT_NE(Zone(11), nullptr);
    EXPECT_EQ(Zone(11)->state, kKivZoneHot) << "held";
    EXPECT_EQ(gKivUiLog.fired, std::vector<int32_t>{11});
    Frames(1);
    EXPECT_EQ(shown, kKivZoneLinked);
    EXPECT_EQ(Zone(10)->state, kKivZoneLinked);
    Move(0, 0.35f);
    Frames(2);
    EXPECT_EQ(shown, kKivZoneIdle);
}

TEST_F(KivButtonTest, HelpTextGoesIntoTheFirstFreeExtraLine) {
    struct Case {
        const char* extra[3];
        const char* lines[3];
    } cases[] = {
        {{nullptr, nullptr, nullptr}, {"Help", "", ""}},
        {{"One", nullptr, nullptr}, {"One", "Help", ""}},
        {{"One", "Two", nullptr}, {"One", "Two", "Help"}},
        {{"One", "Two", "Three"}, {"Help", "Two", "Three"}},
    };
    cKiv_SimpleButton_2d b(nullptr);
    gScene = [&](cKiv_Window*) { b.DrawAt(0, 0, "Hover", "Help", 7, Clicked, 0); };
    Frames(1);
    Move(0, 0);
    for (const Case& c : cases) {
        b.SetHelpLines(c.extra[0], c.extra[1], c.extra[2]);
        Frames(1);
        ASSERT_EQ(gKiv_PopupHelp->GetRequestedId(), 7);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gKiv_PopupHelp->GetRequestedLine(i), c.lines[i]) << c.lines[0] << i;
    }
}

// The window area is the surface less twice the margin; gaps 0.01.
TEST_F(KivButtonTest, AnchoredColumnsAndRows) {
    win_->SetMargin(0.05f);
    cKiv_SimpleButton_2d b(nullptr);
    b.SetSize(0.2f, 0.1f, 0);
    struct Case {
        int32_t column, row;
        float x, y;
    } cases[] = {
        {1, 1, 0.45f - 0.1f, -0.35f + 0.05f},       // bottom-right corner of the area
        {-2, 0, -0.45f + 0.2f + 0.01f + 0.1f, 0},   // one width and a gap from the left
        {2, -1, 0.45f - 0.2f - 0.01f - 0.1f, 0.3f}, // second from the right, top row
        {0, 2, 0, -0.35f + 0.1f + 0.01f + 0.05f},   // centred, second row from the bottom
    };
    for (const Case& c : cases) {
        gScene = [&](cKiv_Window*) { b.DrawAnchored(c.column, c.row, "A", nullptr, 3, 0); };
        Frames(1);
        ASSERT_NE(Zone(3), nullptr);
        EXPECT_NEAR(Zone(3)->x, c.x, 1e-6f) << c.column << "," << c.row;
        EXPECT_NEAR(Zone(3)->y, c.y, 1e-6f) << c.column << "," << c.row;
    }
    EXPECT_EQ(b.GetX(), 0) << "the template keeps its own place";
}

TEST_F(KivButtonTest, EachDrawGivesTheTemplateBack) {
    cKiv_SimpleButton_2d b(nullptr);
    b.SetColorPair(0x111111, 0x222222);
    b.SetTextColor(0x333333);
    b.SetId(9);
    gScene = [&](cKiv_Window*) {
        b.DrawAtColoured(0.1f, 0.1f, "C", nullptr, 0xabcdef, 0x123456, 4, Clicked, 77);
    };
    Frames(1);
    ASSERT_NE(Zone(4), nullptr);
    EXPECT_EQ(Zone(4)->intArg, 77);
    EXPECT_EQ(Zone(4)->clickSound, 2);
    EXPECT_EQ(b.GetX(), 0);
    gScene = [&](cKiv_Window*) { b.DrawWithLabel("Stored", nullptr, 5); };
    Frames(1);
    ASSERT_NE(Zone(9), nullptr) << "the stored id";
    EXPECT_EQ(Zone(9)->intArg, 5);
    EXPECT_EQ(Zone(4), nullptr);
}

TEST_F(KivButtonTest, InvisibleZoneReturnsItsStateAndClickFires) {
    cKiv_SimpleButton b;
    int32_t state = -1;
    gScene = [&](cKiv_Window*) {
        state = b.InvisibleZone(0, 0, 0.4f, 0.4f, nullptr, 8, Clicked, 1);
    };
    Frames(1);
    EXPECT_EQ(state, 0);
    Press(0.1f, 0.1f);
    Frames(1);
    EXPECT_EQ(state, kKivZoneHot);
    EXPECT_EQ(gKivUiLog.fired, std::vector<int32_t>{8});
}

// The cursor pair for the next zone is copied: the caller's pair may go at once.
TEST_F(KivButtonTest, NextZoneCursorIsTakenOnceByValue) {
    cKiv_SimpleButton b;
    bool first = true;
    gScene = [&](cKiv_Window*) {
        if (first) {
            KivCursorPair onStack{5, 6};
            KivUi_SetNextZoneCursor(onStack);
            first = false;
        }
        b.InvisibleZone(0, 0, 0.1f, 0.1f, nullptr, 1, Clicked, 0);
        b.InvisibleZone(0.2f, 0, 0.1f, 0.1f, nullptr, 2, Clicked, 0);
    };
    Frames(2);
    EXPECT_EQ(Zone(1)->cursor.normal, 5);
    EXPECT_EQ(Zone(1)->cursor.pressed, 6);
    EXPECT_EQ(Zone(2)->cursor.normal, -1);
}

// The 3d kind's push rises by 5 x step while hovered, falls by 1.2 x step after.
TEST_F(KivButtonTest, PushValueRisesAndFallsInTheZone) {
    cKiv_SimpleButton_3d b(nullptr);
    b.SetPush(1);
    gScene = [&](cKiv_Window*) { b.DrawAt(0, 0, "3d", nullptr, 6, Clicked, 0); };
    Frames(1);
    Move(0, 0);
    Frames(1); // the step stays that of the last frame without a report: 1/120
    EXPECT_NEAR(Zone(6)->press, 5.0 / 120, 1e-9);
    Frames(1, 0.1);
    EXPECT_NEAR(Zone(6)->press, 5.0 / 120 + 0.5, 1e-9);
    Frames(1, 0.1);
    EXPECT_EQ(Zone(6)->press, 1.0);
    Move(0, 0.38f);
    Frames(1, 0.1);
    Frames(1, 0.1);
    EXPECT_NEAR(Zone(6)->press, 1.0 - 0.12 - 0.12, 1e-9);
}

// Copies and clones own their box and displays: changing or deleting one leaves the other.
TEST_F(KivButtonTest, CopiesOwnCopies) {
    auto lite = std::make_unique<cKiv_LiteButton_2d>(nullptr);
    lite->SetSize(0.3f, 0.1f, 0);
    std::unique_ptr<cKiv_SimpleButton> clone(lite->Clone());
    cKiv_SimpleButton_3d three(nullptr);
    cKiv_SimpleButton_3d copy(three);
    ASSERT_NE(clone->GetBox(), nullptr);
    EXPECT_NE(clone->GetBox(), lite->GetBox());
    EXPECT_NE(clone->GetTextDisplay(), lite->GetTextDisplay());
    EXPECT_NE(copy.GetBox(), three.GetBox());
    clone->SetTextScale(0.2f);
    EXPECT_FLOAT_EQ(lite->GetTextDisplay()->GetHeight(), 0.07f);
    EXPECT_FLOAT_EQ(clone->GetTextDisplay()->GetHeight(), 0.02f);
    lite.reset();
    gScene = [&](cKiv_Window*) { clone->DrawAt(0, 0, "Clone", nullptr, 1, Clicked, 0); };
    Frames(1);
    EXPECT_NE(Zone(1), nullptr);
}

} // namespace
