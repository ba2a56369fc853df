// The popup help's timing, anchoring and placement, frame by frame with an injected dt, its
// forced help, and its copies of the lines it is given. Drawing goes nowhere (no context;
// the vector font into a recording sink).
#include "platform/KivGL.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivTextDisplayCyber.h"
#include "ui/tests/KivCyberRecorder.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double kDt = 0.1;

class KivPopupHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {400, 300};
        KivGL_SetProjection();
        KivCyberFont_Reset();
        KivCyberFont_SetSink(KivCyberRecorder());
        help_ = std::make_unique<cKiv_PopupHelp>(nullptr);
        gKiv_PopupHelp = help_.get();
    }
    void TearDown() override {
        gKiv_PopupHelp = nullptr;
        help_.reset();
        KivCyberFont_Reset();
        KivGL_Reset();
    }
    // One frame in which the zone (x, y, w, h) with `id` asks for `text` (none: nobody asks).
    void Frame(const char* text, int32_t id = 1, float x = -0.3f, float y = 0, float w = 0.1f,
               float h = 0.05f) {
        help_->ClearFrameRequest();
        if (text) help_->Request(x, y, 0, w, h, 0, text, nullptr, nullptr, id);
        help_->Frame(kDt);
    }
    // Frames until the help shows (at most `limit`); how many it took.
    int FramesUntilShown(const char* text, int32_t id, int limit = 40) {
        for (int n = 1; n <= limit; ++n) {
            Frame(text, id);
            if (help_->LastPlacement().drawn) return n;
        }
        return -1;
    }
    std::unique_ptr<cKiv_PopupHelp> help_;
};

TEST_F(KivPopupHelpTest, ShowsAfterTheDelayAndOnlyWhileAsked) {
    // The first frame starts the count at 0; fifteen frames of 0.1 s make the 1.5 s.
    EXPECT_EQ(FramesUntilShown("Paint", 1), 16);
    EXPECT_EQ(help_->GetShownId(), 1);
    Frame(nullptr);
    EXPECT_FALSE(help_->LastPlacement().drawn);
    EXPECT_EQ(help_->GetShownId(), 0);
}

TEST_F(KivPopupHelpTest, AnotherButtonRestartsTheCountMovingInsideOneDoesNot) {
    for (int i = 0; i < 10; ++i) Frame("Paint", 1, -0.3f + 0.001f * float(i));
    EXPECT_NEAR(help_->GetTimer(), 0.9, 1e-9) << "moving inside one zone keeps counting";
    Frame("Erase", 2);
    EXPECT_EQ(help_->GetTimer(), 0) << "another zone starts again";
    EXPECT_EQ(FramesUntilShown("Erase", 2), 15);
    Frame("Erase", 3);
    EXPECT_EQ(help_->GetTimer(), 0) << "the same text on another zone starts again too";
}

TEST_F(KivPopupHelpTest, PressRestartsTheCount) {
    for (int i = 0; i < 10; ++i) Frame("Paint");
    help_->ResetTimer();
    EXPECT_EQ(FramesUntilShown("Paint", 1), 15);
}

// The box goes above the zone with the triangle pointing down; near the top it goes below
// with the triangle pointing up; near the bottom as well it is kept on the screen.
TEST_F(KivPopupHelpTest, BoxAboveOrBelowTheZone) {
    const struct {
        float y;
        bool down;
    } cases[] = {{0.0f, true}, {0.45f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        help_->Reset();
        for (int i = 0; i < 17; ++i) Frame("Line one\rLine two", 1, 0, c.y);
        const KivPopupPlacement& p = help_->LastPlacement();
        ASSERT_TRUE(p.drawn);
        EXPECT_TRUE(p.triangle);
        EXPECT_EQ(p.triangleDown, c.down);
        const float th = 0.02f, d = 1.2f * th + (0.05f + p.height) / 2;
        const float ts = 1.2f * th + 0.6f * 0.05f;
        EXPECT_NEAR(p.y, c.down ? c.y + d : c.y - d, 1e-6f);
        EXPECT_NEAR(p.triangleY,
                    c.down ? p.y - ((ts + p.height) / 2 - 0.005f)
                           : p.y + (ts + p.height) / 2 - 0.005f,
                    1e-6f);
        EXPECT_LE(p.y + p.height / 2, 0.5f);
        EXPECT_FLOAT_EQ(p.triangleX, 0);
    }
}

// A zone left of the centre opens its box to the right of a point 0.4 widths left of its
// centre, one right of it to the left; a zone wide enough for the text is centred.
TEST_F(KivPopupHelpTest, AnchorFollowsTheSideOfTheZone) {
    cKiv_TextDisplay_Cyber measure(0xFFFFFF, nullptr, 0, 0.02f, 0);
    const float tw = measure.TextWidth("Paint");
    const struct {
        float x, w, boxX;
    } cases[] = {
        {-0.3f, 0.05f, -0.3f - 0.02f + tw / 2},
        {0.3f, 0.05f, 0.3f + 0.02f - tw / 2},
        {-0.3f, tw * 4 / 3 + 0.001f, -0.3f},
        {0.0f, 0.05f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        help_->Reset();
        for (int i = 0; i < 17; ++i) Frame("Paint", 1, c.x, 0, c.w);
        ASSERT_TRUE(help_->LastPlacement().drawn);
        EXPECT_NEAR(help_->LastPlacement().x, c.boxX, 1e-5f);
    }
    // At the screen's edge the box stays inside.
    help_->Reset();
    const float left = KivGL_ViewPlane.left;
    for (int i = 0; i < 17; ++i) Frame("A longer help text", 1, left + 0.01f, 0, 0.02f);
    const KivPopupPlacement& p = help_->LastPlacement();
    EXPECT_NEAR(p.x - p.width / 2, left, 1e-6f);
}

TEST_F(KivPopupHelpTest, DisabledHoverHelpShowsOnlyForcedHelp) {
    help_->SetEnabled(0);
    EXPECT_EQ(FramesUntilShown("Paint", 1), -1);
    KivMouseZone zone;
    zone.id = 1;
    cKiv_PopupHelp::HelpZoneCallback(nullptr, &zone);
    EXPECT_TRUE(help_->IsHeld());
    EXPECT_TRUE(help_->IsForced());
    EXPECT_EQ(FramesUntilShown("Paint", 1), 1) << "forced help shows at once";
    Frame("Paint", 1);
    EXPECT_TRUE(help_->LastPlacement().drawn) << "and stays while its zone asks";
    Frame("Erase", 2);
    EXPECT_FALSE(help_->IsHeld()) << "another zone ends the hold";
}

// The three lines are joined without separators, and copied: a caller's buffer may change
// or go once Request has returned.
TEST_F(KivPopupHelpTest, LinesAreJoinedAndCopied) {
    cKiv_TextDisplay_Cyber measure(0xFFFFFF, nullptr, 0, 0.02f, 0);
    const float joined = measure.TextWidth("ab12xyz");
    char local[32];
    for (int i = 0; i < 17; ++i) {
        help_->ClearFrameRequest();
        std::snprintf(local, sizeof local, "ab");
        help_->Request(0, 0, 0, 0.01f, 0.05f, 0, local, "12", "xyz", 7);
        std::snprintf(local, sizeof local, "a much longer text than before");
        help_->Frame(kDt);
    }
    const KivPopupPlacement& p = help_->LastPlacement();
    ASSERT_TRUE(p.drawn);
    EXPECT_NEAR(p.width, joined + 1.1f * 0.02f, 1e-6f);
}

TEST_F(KivPopupHelpTest, TourItemWithoutACallbackHasNoTriangle) {
    for (int i = 0; i < 17; ++i) {
        help_->ClearFrameRequest();
        help_->ShowTourItem(0, 0, 0.1f, 0.1f, "Step one", 0);
        help_->Frame(kDt);
    }
    ASSERT_TRUE(help_->LastPlacement().drawn);
    EXPECT_FALSE(help_->LastPlacement().triangle);
    EXPECT_FLOAT_EQ(help_->LastPlacement().y, 0) << "the box sits on the anchor";
}

} // namespace

// Through the desktop: a zone just pressed shows no help for 3 s, then counts as usual.
namespace {

void HelpContent(cKiv_Window*) {
    gKiv_MouseSurface->RegisterZone(KivUiTest_Zone(5, 0, 0, 0.2f, 0.1f));
    gKiv_PopupHelp->Request(0, 0, 0, 0.2f, 0.1f, 0, "Paint", nullptr, nullptr, 5);
}

class KivPopupHelpDesk : public KivUiTest {};

TEST_F(KivPopupHelpDesk, JustPressedZoneShowsNoHelpForThreeSeconds) {
    cKiv_Window* w = OpenSteady(0, 0, 1, 0.8f);
    w->SwitchContent(HelpContent);
    Frames(2);
    Press(0.01f, 0, 0);
    Release(0.01f, 0, 0.05);
    double firstShown = -1;
    for (int i = 1; i <= 60 && firstShown < 0; ++i) {
        const double t = 0.1 * i;
        Send(At(kKivMouseMove, 0.01f, 0, t));
        desk_->Frame(0.1);
        if (desk_->GetPopupHelp()->LastPlacement().drawn) firstShown = t;
    }
    // The first request after the quiet time continues the count of the same lines.
    EXPECT_GT(firstShown, 3.0 + 1.3);
    EXPECT_LT(firstShown, 3.0 + 1.5 + 0.05);
}

} // namespace
