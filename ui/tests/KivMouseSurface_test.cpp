// Hit zones: registration across frames, the hover and press passes, held zones, click
// counts, edge reach, the menu rule and activation, dispatched as real reports through the
// desktop's walk.
#include "ui/tests/KivUiTest.h"

#include "ui/KivSoundBank.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Logs the call like the plain callback, then sets the surface's pass-on mark from inside the
// callback. The zone beneath then gets the same report, which is why the overlap test sees 2
// followed by 1.
void PassOn(cKiv_Window* w, KivMouseZone* z) {
    KivUiTest_Fire(w, z);
    w->GetMouseSurface()->SetPassOn(1);
}
// Clears close-after-use while the callback runs. The clearing holds for one activation only: the
// menu test reads the flag as 1 again after the click.
void KeepMenuOpen(cKiv_Window* w, KivMouseZone* z) {
    KivUiTest_Fire(w, z);
    w->SetCloseAfterUse(0);
}

// One steady window of size 1 by 1 sits at the origin. Zone positions are relative to the window's
// centre, so here they equal the pointer positions given to At, Press and Release.
class KivMouseSurfaceTest : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        win_ = OpenSteady(0, 0, 1, 1);
        Frames(2); // open and steady
    }
    // Goes straight to the surface instead of through the logged zone list, so a test can place
    // its own BeginFrame calls between registrations. The result is the state carried over from
    // the frame before.
    int32_t Register(const KivMouseZone& z) { return win_->GetMouseSurface()->RegisterZone(z); }
    cKiv_MouseSurface* S() { return win_->GetMouseSurface(); }
    cKiv_Window* win_ = nullptr;
};

// The state belongs to the id and survives exactly one BeginFrame. Registering zone 7 in the next
// frame returns hot; after a frame in which it was not registered it starts idle again.
TEST_F(KivMouseSurfaceTest, AZoneGetsBackTheStateDispatchGaveItUnlessItMissedAFrame) {
    gKivUiLog.zones[win_] = {KivUiTest_Zone(7, 0, 0, 0.2f, 0.2f)};
    Frames(1);
    Send(At(kKivMouseMove, 0.05f, 0.05f));
    EXPECT_EQ(S()->FindZone(7)->state, kKivZoneHot);
    S()->BeginFrame(0.01);
    EXPECT_EQ(Register(KivUiTest_Zone(7, 0, 0, 0.2f, 0.2f)), kKivZoneHot);
    S()->BeginFrame(0.01); // a frame without it
    S()->BeginFrame(0.01);
    EXPECT_EQ(Register(KivUiTest_Zone(7, 0, 0, 0.2f, 0.2f)), kKivZoneIdle);
    KivMouseZone* stored = nullptr;
    // Id 0 is not a usable zone: the call returns 0 and hands out no record, so a caller has to
    // check the pointer.
    EXPECT_EQ(S()->RegisterZone(KivUiTest_Zone(0, 0, 0, 1, 1), &stored), 0);
    EXPECT_EQ(stored, nullptr);
}

TEST_F(KivMouseSurfaceTest, FirstRegistrationKeepsHeldFlagAndCursorLaterOnesTheRest) {
    KivMouseZone first = KivUiTest_Zone(5, 0, 0, 0.2f, 0.2f);
    first.firesWhileHeld = 1;
    first.cursor = {3, 4};
    S()->BeginFrame(0.01);
    Register(first);
    // The glow is written by hand into the stored record, as the later zone carries none of its
    // own. Finding 0.75 after the next registration shows that animation values live on with the
    // id.
    S()->FindZone(5)->glow = 0.75;
    S()->BeginFrame(0.01);
    KivMouseZone later = KivUiTest_Zone(5, 0.1f, 0, 0.3f, 0.2f);
    later.clickSound = 9;
    KivMouseZone* stored = nullptr;
    S()->RegisterZone(later, &stored);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->firesWhileHeld, 1);
    EXPECT_EQ(stored->cursor.pressed, 4);
    EXPECT_EQ(stored->glow, 0.75);
    EXPECT_EQ(stored->x, 0.1f);
    EXPECT_EQ(stored->clickSound, 9);
    // A stored record stays put however many zones follow.
    for (int32_t id = 100; id < 400; ++id) Register(KivUiTest_Zone(id, 0, 0, 0.01f, 0.01f));
    EXPECT_EQ(stored, S()->FindZone(5));
}

// The second frame registers the ids in reverse order, so a state matched by position instead of
// by id would land on the wrong zone.
TEST_F(KivMouseSurfaceTest, ManyZonesKeepTheirStatesById) {
    constexpr int32_t n = 2500;
    S()->BeginFrame(0.01);
    for (int32_t id = 1; id <= n; ++id) Register(KivUiTest_Zone(id, 0, 0, 0.01f, 0.01f));
    for (int32_t id = 1; id <= n; id += 3) S()->FindZone(id)->state = kKivZoneHot;
    S()->BeginFrame(0.01);
    int32_t hot = 0;
    for (int32_t id = n; id >= 1; --id) hot += Register(KivUiTest_Zone(id, 0, 0, 0.01f, 0.01f));
    // Ids 1, 4, 7 up to 2500 were made hot, which is 834 zones, and (2500 + 2) / 3 is 834. The sum
    // works because a hot zone returns 1 and an idle one 0.
    EXPECT_EQ(hot, (n + 2) / 3);
}

// The zone registered last lies on top, so the small zone 2 gets the report before zone 1. The
// press at 0.01, 0.01 is inside both.
TEST_F(KivMouseSurfaceTest, OverlappingZonesFireTheTopOneUnlessClickThroughOrPassedOn) {
    struct Case {
        const char* name;
        int32_t clickThrough;
        KivZoneCallback top;
        std::vector<int32_t> fired;
    } cases[] = {
        {"plain", 0, KivUiTest_Fire, {2}},
        {"click-through", 1, KivUiTest_Fire, {2, 1}},
        {"passed on", 0, PassOn, {2, 1}},
    };
    for (const Case& c : cases) {
        gKivUiLog.fired.clear();
        win_->SetClickThrough(c.clickThrough);
        gKivUiLog.zones[win_] = {KivUiTest_Zone(1, 0, 0, 0.4f, 0.4f),
                                 KivUiTest_Zone(2, 0, 0, 0.2f, 0.2f, c.top)};
        Frames(1);
        Press(0.01f, 0.01f, 10);
        Release(0.01f, 0.01f, 10.1);
        EXPECT_EQ(gKivUiLog.fired, c.fired) << c.name;
    }
}

// The press, two drags and the release each fire zone 3, which gives the four entries. Once
// pressed, the held zone gets reports wherever the pointer is, until the release clears the held
// id and the desktop's pressed surface.
TEST_F(KivMouseSurfaceTest, AHeldZoneGetsEveryDragAndTheReleaseOutsideIt) {
    KivMouseZone held = KivUiTest_Zone(3, 0, 0, 0.1f, 0.1f);
    held.firesWhileHeld = 1;
    gKivUiLog.zones[win_] = {held, KivUiTest_Zone(4, 0.3f, 0, 0.1f, 0.1f)};
    Frames(1);
    Press(0, 0, 1);
    EXPECT_EQ(desk_->GetPressedSurface(), S());
    // This is the centre of zone 4, the place where a hover would show if drags were still tested
    // against other zones.
    Send(At(kKivMouseDrag, 0.3f, 0, 1.1));
    Send(At(kKivMouseDrag, 0.4f, 0.2f, 1.2));
    EXPECT_EQ(S()->FindZone(4)->state, kKivZoneIdle) << "a drag hovers only the held zone";
    Release(0.45f, 0.3f, 1.3);
    EXPECT_THAT(gKivUiLog.fired, ElementsAre(3, 3, 3, 3));
    EXPECT_EQ(desk_->GetPressedSurface(), nullptr);
    EXPECT_EQ(S()->GetHeldZoneId(), 0);
}

// Presses 0.3 s apart on one zone count 1, 2, 3. Zone 2 starts at 1 although only 0.1 s has
// passed, and its second press, 0.5 s later, is too late to count as a double click.
TEST_F(KivMouseSurfaceTest, QuickPressesOnOneZoneCountUpAndAnotherZoneRestarts) {
    gKivUiLog.zones[win_] = {KivUiTest_Zone(1, -0.2f, 0, 0.1f, 0.1f),
                             KivUiTest_Zone(2, 0.2f, 0, 0.1f, 0.1f)};
    Frames(1);
    const struct {
        float x;
        double t;
        int32_t count;
    } presses[] = {
        {-0.2f, 1.0, 1}, {-0.2f, 1.3, 2}, {-0.2f, 1.6, 3}, {0.2f, 1.7, 1}, {0.2f, 2.2, 1}};
    for (const auto& p : presses) {
        Press(p.x, 0, p.t);
        Release(p.x, 0, p.t);
    }
    EXPECT_THAT(gKivUiLog.clickCounts, ElementsAre(1, 2, 3, 1, 1));
}

TEST_F(KivMouseSurfaceTest, ZonesWithinAHairOfAnEdgeReachPastItWithTheEdgeFlag) {
    win_->SetRect(0, 0, 0.4f, 0.4f);
    // Its left edge, -0.195, lies within 0.01 of the window's.
    gKivUiLog.zones[win_] = {KivUiTest_Zone(1, -0.145f, 0, 0.1f, 0.1f)};
    // The point -0.185 is inside the zone and needs no flag. The point -0.198 lies in the strip
    // between the zone and the window's edge at -0.2, so it hits only with the flag; -0.21 is
    // outside the window and misses even then.
    struct Case {
        int32_t edge;
        float x;
        bool fires;
    } cases[] = {{0, -0.185f, true}, {0, -0.198f, false}, {1, -0.198f, true}, {1, -0.21f, false}};
    for (const Case& c : cases) {
        gKivUiLog.fired.clear();
        win_->SetEdgeFlags(c.edge, c.edge);
        Frames(1);
        Press(c.x, 0, 5);
        Release(c.x, 0, 5);
        EXPECT_EQ(gKivUiLog.fired.size(), c.fires ? 1u : 0u) << c.edge << " " << c.x;
    }
}

TEST_F(KivMouseSurfaceTest, WheelReportsFireOnlyWheelZones) {
    KivMouseZone wheel = KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f);
    wheel.firesOnWheel = 1;
    cKiv_Window* other = OpenSteady(0.5f, 0, 0.3f, 0.3f);
    Frames(2);
    gKivUiLog.zones[win_] = {wheel};
    gKivUiLog.zones[other] = {KivUiTest_Zone(2, 0, 0, 0.2f, 0.2f)};
    Frames(1);
    // The first wheel report goes to the other window, whose zone does not take the wheel, so
    // nothing fires. The second goes to the wheel zone and also takes the hover away from the
    // window just left.
    Send(At(kKivMouseWheel, 0.5f, 0));
    Send(At(kKivMouseWheel, 0, 0));
    EXPECT_THAT(gKivUiLog.fired, ElementsAre(1));
    EXPECT_EQ(other->GetMouseSurface()->FindZone(2)->state, kKivZoneIdle)
        << "the window the pointer left shows no hover";
}

// ActivateZone fires a zone by id without a pointer, and returns 1 only if a callback ran. Zone
// states are cleared before the search, so a failed call still removes the hover.
TEST_F(KivMouseSurfaceTest, ActivationFiresTheFirstZoneOfAnIdAndShowsItOneFrame) {
    gKivUiLog.zones[win_] = {KivUiTest_Zone(kKivZoneOk, -0.1f, 0, 0.1f, 0.1f),
                             KivUiTest_Zone(kKivZoneOk, 0.1f, 0, 0.1f, 0.1f),
                             KivUiTest_Zone(8, 0.3f, 0, 0.1f, 0.1f, nullptr)};
    Frames(1);
    S()->FindZone(8)->state = kKivZoneHot;
    EXPECT_EQ(S()->ActivateZone(9), 0);
    EXPECT_EQ(S()->FindZone(8)->state, kKivZoneIdle) << "states are cleared even so";
    EXPECT_EQ(S()->ActivateZone(8), 0) << "a zone without callback";
    EXPECT_THAT(gKivUiLog.fired, IsEmpty());
    EXPECT_EQ(S()->FindZone(kKivZoneOk)->x, -0.1f) << "the first registered of one id";
    EXPECT_EQ(S()->ActivateZone(kKivZoneOk), 1);
    EXPECT_THAT(gKivUiLog.fired, ElementsAre(kKivZoneOk));
    // An activation counts as a plain left press, so a callback that asks for one acts the same as
    // on a real click. A press with shift held does not count.
    EXPECT_EQ(S()->IsPlainLeftPress(), 1);
    Frames(1);
    EXPECT_EQ(S()->FindZone(kKivZoneOk)->state, kKivZoneIdle) << "cleared after the content";
    EXPECT_EQ(S()->FindPreviousZone(kKivZoneOk) != nullptr, true);
    Press(0.3f, 0, 3, kKivModShift);
    EXPECT_EQ(S()->IsPlainLeftPress(), 0);
}

TEST_F(KivMouseSurfaceTest, AMenuClosesAfterAnItemUnlessTheItemOrItsIdKeepsItOpen) {
    auto* menu = new cKiv_Window(desk_, kKivWindowMenu);
    desk_->AddWindow(menu);
    menu->SetPinned(0);
    menu->SetRect(0, 0, 0.5f, 0.5f);
    menu->SetAnimationTime(0);
    menu->SwitchContent(KivUiTest_Content);
    Frames(2);
    struct Case {
        int32_t id;
        KivZoneCallback cb;
        bool closes;
    } cases[] = {{3, KivUiTest_Fire, true},
                 {3, KeepMenuOpen, false},
                 {kKivZoneKeepOpen, KivUiTest_Fire, false}};
    for (const Case& c : cases) {
        gKivUiLog.zones[menu] = {KivUiTest_Zone(c.id, 0, 0, 0.1f, 0.1f, c.cb)};
        // The content is switched again for each case because the case before may have closed the
        // menu. Without this the next click would meet a menu that is not steady.
        menu->SetAnimationTime(0);
        menu->SwitchContent(KivUiTest_Content);
        Frames(4); // closing started, closed, opening started, steady
        Press(0, 0, 50);
        Release(0, 0, 50);
        int32_t state, event;
        menu->GetState(&state, &event);
        // Closing shows as a requested switch straight after the click, before any frame has run.
        EXPECT_EQ(state == kKivWindowSwitchRequested, c.closes) << c.id;
        EXPECT_EQ(menu->GetCloseAfterUse(), 1);
    }
}

TEST_F(KivMouseSurfaceTest, APressPlaysTheClickSoundOfTheZoneThatFires) {
    KivMouseZone z = KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f);
    z.clickSound = 2;
    z.hoverSound = 1;
    gKivUiLog.zones[win_] = {z};
    Frames(1);
    // The pointer starts inside the window but outside the zone, so that the next move really
    // enters the zone.
    Send(At(kKivMouseMove, 0.3f, 0.3f));
    Send(At(kKivMouseMove, 0, 0));
    EXPECT_EQ(desk_->GetSoundBank()->LastPlayed(), 1) << "the window's hover sound";
    Press(0, 0, 1);
    EXPECT_EQ(desk_->GetSoundBank()->LastPlayed(), 2);
}

// The front window does not cover the point pressed, yet it blocks the first press because it is
// still opening. Even with an animation time of 0 it needs further frames to become steady.
TEST_F(KivMouseSurfaceTest, AnOpeningWindowTakesEveryReport) {
    cKiv_Window* front = desk_->OpenWindow(KivUiTest_Content);
    front->SetRect(0.4f, 0.3f, 0.1f, 0.1f);
    front->SetAnimationTime(0);
    gKivUiLog.zones[win_] = {KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f)};
    Frames(1);
    Press(0, 0, 1);
    EXPECT_THAT(gKivUiLog.fired, IsEmpty()) << "the walk ends at the animating window";
    EXPECT_EQ(desk_->FindMouseWindow(0), nullptr);
    Frames(2);
    Press(0, 0, 2);
    EXPECT_THAT(gKivUiLog.fired, ElementsAre(1)) << "open, it lets reports outside it pass";
    EXPECT_EQ(desk_->FindMouseWindow(0), win_);
}

} // namespace
