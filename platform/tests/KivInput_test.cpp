/*
 * Feeds hand-built platform key and mouse events to cCocoa_Events and checks the reports that come
 * out. The fixture registers recorders for mouse and key reports, and these copy each report into
 * two global vectors that the tests read back. The key table, the time rule and the dispatcher are
 * also called directly. Handlers and observer are global state, so the fixture sets them before
 * every test and removes them afterwards. Several tests clear the vectors partway through so that
 * indexes count from the event under test.
 */
#include "platform/KivInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both vectors hold copies, so a recorded report keeps its values whatever happens to the original
// afterwards.
std::vector<KivStructMouseReport> gMouse;
std::vector<KivKeyReport> gKeys;

void RecordMouse(KivStructMouseReport* r) {
    gMouse.push_back(*r);
}

void RecordKey(const KivKeyReport* r) {
    gKeys.push_back(*r);
}

class KivInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The vectors outlive each fixture, so without this the size checks would count reports
        // from an earlier test. Clearing the handlers first likewise leaves exactly the slots
        // registered below.
        gMouse.clear();
        gKeys.clear();
        KivInput_ClearMouseHandlers();
        // The desktop's registration: every happening but relative motion, mode 1.
        for (uint8_t h : {3, 1, 4, 2, 6}) KivInput_SetMouseHandler(RecordMouse, 1, h);
        KivInput_SetKeyObserverForTests(RecordKey);
    }
    void TearDown() override {
        KivInput_SetKeyObserverForTests(nullptr);
        KivInput_ClearMouseHandlers();
    }
    // The fractional position is deliberate: reports carry whole numbers, so 10.7 and 20.2 must
    // arrive as 10 and 20. Rounding to nearest would give 11 for x and fail the checks.
    static KivPlatformMouseEvent Mouse(KivPlatformMouseEvent::Kind kind, int32_t button,
                                       double time, uint16_t mods = 0, bool control = false) {
        KivPlatformMouseEvent e{};
        e.kind = kind;
        e.button = button;
        e.x = 10.7f;
        e.y = 20.2f;
        e.mods = mods;
        e.control = control;
        e.time = time;
        return e;
    }
    cCocoa_Events events;
};

} // namespace

// The second code is nonzero just for the two keys that post two reports, 0x71 with 16 and 61, and
// 0x72 with 34 and 62. A first code of 0 means that the key has no code.
TEST(KivInputKeys, VirtualKeyTable) {
    struct Case {
        uint8_t virtualKey;
        uint16_t first, second;
    } cases[] = {
        {0x35, 1, 0},
        {0x7A, 2, 0},
        {0x78, 3, 0},
        {0x63, 4, 0},
        {0x76, 5, 0},
        {0x60, 6, 0},
        {0x61, 7, 0},
        {0x62, 8, 0},
        {0x64, 9, 0},
        {0x65, 10, 0},
        {0x6D, 11, 0},
        {0x67, 12, 0},
        {0x6F, 13, 0},
        {0x69, 14, 0},
        {0x6B, 15, 0},
        {0x71, 16, 61},
        {0x7E, 26, 0},
        {0x7D, 27, 0},
        {0x7B, 28, 0},
        {0x7C, 29, 0},
        {0x74, 30, 0},
        {0x79, 31, 0},
        {0x73, 32, 0},
        {0x77, 33, 0},
        {0x72, 34, 62},
        {0x75, 35, 0},
        {0x33, 36, 0},
        {0x24, 37, 0},
        {0x52, 38, 0},
        {0x59, 45, 0},
        {0x5B, 46, 0},
        {0x5C, 47, 0},
        {0x45, 54, 0},
        {0x4E, 55, 0},
        {0x43, 56, 0},
        {0x4B, 57, 0},
        {0x51, 58, 0},
        {0x41, 59, 0},
        {0x4C, 60, 0},
        // letters, space, tab, keypad clear and F16 have no code
        {0x00, 0, 0},
        {0x31, 0, 0},
        {0x30, 0, 0},
        {0x47, 0, 0},
        {0x6A, 0, 0},
        {0xFF, 0, 0},
    };
    // The casts to int make a failure print the key as a number, since a uint8_t would be streamed
    // as a character.
    for (const Case& c : cases) {
        EXPECT_EQ(KivInput_KeyCodeOf(c.virtualKey), c.first) << int(c.virtualKey);
        EXPECT_EQ(KivInput_SecondKeyCodeOf(c.virtualKey), c.second) << int(c.virtualKey);
    }
    // The rows above name 39 keys with a code, while the whole table has 45, so this total also
    // catches a key gained or lost outside the rows. The counter is an int because a uint8_t would
    // wrap after 255 and the loop would never end.
    int coded = 0;
    for (int k = 0; k < 256; ++k) coded += KivInput_KeyCodeOf(uint8_t(k)) != 0;
    EXPECT_EQ(coded, 45);
}

// A time slightly behind the last one becomes the last one plus 0.0001, which keeps the order
// strict. The row at 90.0001 is 9.9999 s behind and is still nudged to 100.0001, but the one at
// 88.0 is 12 s behind and is taken as it stands.
TEST(KivInputTime, RuleKeepsTimesFromRunningBack) {
    struct Case {
        double last, t, expect;
    } cases[] = {
        {100.0, 100.0, 100.0},                           // equal stays
        {100.0, 101.0, 101.0},                           // later stays
        {100.0, 97.0, 100.0001},                         // 3 s earlier
        {100.0, 90.0001, 100.0001}, {100.0, 88.0, 88.0}, // 12 s earlier keeps its own time
    };
    for (const Case& c : cases) {
        KivEventTimeRule rule{c.last};
        EXPECT_DOUBLE_EQ(rule.Adjust(c.t), c.expect) << c.last << " " << c.t;
        // The rule must remember the time it handed out, not the one it was given; otherwise the
        // next event could fall behind a time already reported.
        EXPECT_DOUBLE_EQ(rule.last, c.expect);
    }
}

// One key press can give no report, one or two. A key with a character but no code still posts
// with code 0, as 'a' does, while a key with neither posts nothing.
TEST_F(KivInputTest, KeysPostTheirCodeAndCharacter) {
    struct Case {
        uint8_t virtualKey, character;
        uint16_t mods;
        std::vector<std::pair<uint16_t, uint8_t>> reports;
    } cases[] = {
        {0x00, 'a', 0, {{0, 'a'}}},
        {0x24, 13, 0, {{37, 13}}},
        {0x71, 0, 0, {{16, 0}, {61, 0}}},
        {0x72, 0, 0, {{34, 0}, {62, 0}}},
        {0x4C, 3, 0, {{60, 3}}},
        {0x35, 27, 0, {{1, 27}}},
        {0x06, 'z', kKivModCommand, {{0, 'z'}}},
        {0x06, 'Z', kKivModCommand | kKivModShift, {{0, 'Z'}}},
        {0x38, 0, kKivModShift, {}}, // a modifier key alone: nothing
    };
    double t = 50;
    for (const Case& c : cases) {
        gKeys.clear();
        // The time is advanced inside the argument, so the first case runs at 51. Rising times
        // keep the time rule from altering them, which lets the loop below compare with t exactly.
        events.KeyDown({c.virtualKey, c.character, c.mods, t += 1});
        ASSERT_EQ(gKeys.size(), c.reports.size()) << int(c.virtualKey);
        for (size_t i = 0; i < gKeys.size(); ++i) {
            EXPECT_EQ(gKeys[i].keyCode, c.reports[i].first);
            EXPECT_EQ(gKeys[i].character, c.reports[i].second);
            EXPECT_EQ(gKeys[i].mods, c.mods);
            EXPECT_DOUBLE_EQ(gKeys[i].time, t);
        }
    }
}

// Keys and mouse each need a last time of their own. Measured against the key at 200, 197 is 3 s
// early and becomes 200.0001; measured against the mouse at 300 it would be 103 s early and would
// stay 197.
TEST_F(KivInputTest, KeyTimesFollowTheRuleApartFromMouseTimes) {
    events.KeyDown({0x00, 'a', 0, 200.0});
    events.MouseMoved(Mouse(KivPlatformMouseEvent::Moved, -1, 300.0));
    events.KeyDown({0x00, 'b', 0, 197.0}); // earlier than the last key, not than the mouse
    ASSERT_EQ(gKeys.size(), 2u);
    EXPECT_DOUBLE_EQ(gKeys[1].time, 200.0001);
}

// Platform buttons count from 0 and reported ones from 1, and reported button n owns the bit 8 <<
// (n - 1). Platform button 4 is thus reported as 5 with bit 8 << 4 = 128. Where a press also posts
// a key, its code is 66 plus the reported button, here 71.
TEST_F(KivInputTest, DownAndUpCarryButtonBitsAndAPressKey) {
    struct Case {
        int32_t button;
        bool control;
        uint8_t reported;
        uint16_t mods;
        int keyCode; // 0: no key report
    } cases[] = {
        {0, false, 1, 8, 67},     {1, false, 2, 16, 68},
        {0, true, 2, 8 | 16, 68}, // control-click: button 2, both bits
        {2, false, 3, 32, 69},    {4, false, 5, 128, 71},
        {5, false, 6, 256, 0}, // button 6: no key report
    };
    for (const Case& c : cases) {
        gMouse.clear();
        gKeys.clear();
        events.MouseDown(Mouse(KivPlatformMouseEvent::Down, c.button, 10, kKivModShift, c.control));
        ASSERT_EQ(gMouse.size(), 1u);
        EXPECT_EQ(gMouse[0].happening, kKivMouseDown);
        EXPECT_EQ(gMouse[0].button, c.reported);
        EXPECT_EQ(gMouse[0].mods, c.mods | kKivModShift);
        EXPECT_EQ(gMouse[0].x, 10);
        EXPECT_EQ(gMouse[0].y, 20);
        // For a control-click the held bits are 16 alone, although the report's mods carry 8 and
        // 16 together. The two values are therefore not interchangeable.
        EXPECT_EQ(events.GetMouseReportedDownButtonBits(), 8u << (c.reported - 1));
        if (c.keyCode) {
            ASSERT_EQ(gKeys.size(), 1u);
            EXPECT_EQ(gKeys[0].keyCode, c.keyCode);
            EXPECT_EQ(gKeys[0].character, 0);
        } else {
            EXPECT_TRUE(gKeys.empty());
        }
        // The up repeats the control flag of the down, and it must name the same reported button
        // and leave no bit held.
        events.MouseUp(Mouse(KivPlatformMouseEvent::Up, c.button, 11, 0, c.control));
        ASSERT_EQ(gMouse.size(), 2u);
        EXPECT_EQ(gMouse[1].happening, kKivMouseUp);
        EXPECT_EQ(gMouse[1].button, c.reported);
        EXPECT_EQ(events.GetMouseReportedDownButtonBits(), 0u);
    }
}

// Modifiers are 16 bits wide. Platform button 12 is reported as 13 with bit 8 << 12 = 0x8000, the
// highest that fits, while button 13 would need 0x10000. Of the four events only the first may
// leave a report.
TEST_F(KivInputTest, ButtonsBeyondTheModifierBitsAreIgnored) {
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 12, 10)); // bit 15: still fits
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 13, 10));
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 40, 10));
    events.MouseMoved(Mouse(KivPlatformMouseEvent::Dragged, 30, 11));
    ASSERT_EQ(gMouse.size(), 1u);
    EXPECT_EQ(gMouse[0].mods, 0x8000);
    EXPECT_EQ(gMouse[0].button, 13);
}

TEST_F(KivInputTest, DragsAndMovesAndRelativeMotion) {
    KivInput_SetMouseHandler(RecordMouse, 1, kKivMouseRelative);
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 0, 10));
    auto drag = Mouse(KivPlatformMouseEvent::Dragged, 0, 11);
    drag.dx = 3.9f;
    drag.dy = -2.5f;
    events.MouseMoved(drag);
    ASSERT_EQ(gMouse.size(), 3u);
    EXPECT_EQ(gMouse[1].happening, kKivMouseDrag);
    EXPECT_EQ(gMouse[1].button, 1);
    EXPECT_EQ(gMouse[1].mods, 8);
    EXPECT_EQ(gMouse[2].happening, kKivMouseRelative);
    EXPECT_EQ(gMouse[2].x, 3);
    EXPECT_EQ(gMouse[2].y, -2);
    // The relative report is posted last, yet the drag stays the last report.
    EXPECT_EQ(events.LastMouseReport().happening, kKivMouseDrag);
}

// A plain move while buttons count as held means that their ups never arrived. The ups are then
// made up in order of button number, not of pressing: 3 went down first, but 1 is released first.
// They stand in place of the move report, and the relative motion still follows.
TEST_F(KivInputTest, AMoveAfterUnseenUpsReleasesEachButtonInOrder) {
    KivInput_SetMouseHandler(RecordMouse, 1, kKivMouseRelative);
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 2, 10));
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 0, 10));
    gMouse.clear();
    events.MouseMoved(Mouse(KivPlatformMouseEvent::Moved, -1, 12, kKivModCommand));
    ASSERT_EQ(gMouse.size(), 3u);
    EXPECT_EQ(gMouse[0].happening, kKivMouseUp);
    EXPECT_EQ(gMouse[0].button, 1);
    EXPECT_EQ(gMouse[1].happening, kKivMouseUp);
    EXPECT_EQ(gMouse[1].button, 3);
    // The first up still shows both buttons in its mods, 8 for button 1 and 32 for button 3,
    // joined with the modifiers of the move itself.
    EXPECT_EQ(gMouse[0].mods, 8 | 32 | kKivModCommand);
    EXPECT_EQ(gMouse[2].happening, kKivMouseRelative);
    EXPECT_EQ(events.GetMouseReportedDownButtonBits(), 0u);
    // The direct ups did not become the last report.
    EXPECT_EQ(events.LastMouseReport().happening, kKivMouseDown);
}

// The sign is turned round, so 1.0 gives -20 and -2.0 gives 40. A fraction is dropped before the
// multiplication: 0.5 gives 0 rather than -10, but the report is still posted.
TEST_F(KivInputTest, WheelStepsAreTwentyPerPlatformStep) {
    auto wheel = Mouse(KivPlatformMouseEvent::Wheel, -1, 10, kKivModOption);
    for (auto [dy, steps] : {std::pair{1.0f, -20}, {-2.0f, 40}, {0.5f, 0}}) {
        gMouse.clear();
        wheel.dy = dy;
        events.ScrollWheel(wheel);
        ASSERT_EQ(gMouse.size(), 1u);
        EXPECT_EQ(gMouse[0].happening, kKivMouseWheel);
        EXPECT_EQ(gMouse[0].wheelSteps_y, steps);
        EXPECT_EQ(gMouse[0].button, 0);
        EXPECT_EQ(gMouse[0].mods, kKivModOption);
    }
}

// Whether a report is delivered depends on the mode of the slot it lands in. A move whose mods
// hold a button bit changes into a drag before the slot is picked, so that row needs its handler
// in the drag slot.
TEST_F(KivInputTest, DispatchFollowsTheSlotModes) {
    struct Case {
        uint8_t happening;
        uint16_t mods;
        uint8_t mode;
        bool delivered;
        uint8_t arrivesAs;
    } cases[] = {
        {kKivMouseUp, 0, 0, true, kKivMouseUp}, // ups go whatever the mode
        {kKivMouseMove, 0, 1, true, kKivMouseMove},
        {kKivMouseMove, 0, 4, false, 0},
        {kKivMouseMove, 0, 0, false, 0},
        {kKivMouseMove, 8, 3, true, kKivMouseDrag},
        {kKivMouseDown, 0, 2, true, kKivMouseDown},
        {kKivMouseDown, 0, 4, false, 0},
        {kKivMouseWheel, 0, 4, true, kKivMouseWheel},
        {kKivMouseWheel, 0, 0, false, 0},
        {kKivMouseRelative, 0, 7, true, kKivMouseRelative},
        {7, 0, 1, false, 0}, // above the table: dropped
    };
    for (const Case& c : cases) {
        KivInput_ClearMouseHandlers();
        gMouse.clear();
        // The handler sits in the slot the report would reach, even in rows that expect nothing.
        // An empty result then comes from the mode and not from an unregistered slot.
        const uint8_t slot = c.arrivesAs ? c.arrivesAs : uint8_t(c.mods > 7 ? 4 : c.happening);
        KivInput_SetMouseHandler(RecordMouse, c.mode, slot);
        KivStructMouseReport r{};
        r.happening = c.happening;
        r.mods = c.mods;
        KivInput_DispatchMouseReport(&r);
        ASSERT_EQ(gMouse.size(), c.delivered ? 1u : 0u) << int(c.happening) << " " << int(c.mode);
        if (c.delivered) {
            EXPECT_EQ(gMouse[0].happening, c.arrivesAs);
        }
    }
}

// The rest reports depend on the time since the last mouse activity and on no other mouse event
// waiting. They repeat the last position, so x stays 10 without new input.
TEST_F(KivInputTest, ARestingPointerReportsAMoveEveryTwentiethOfASecond) {
    events.MouseMoved(Mouse(KivPlatformMouseEvent::Moved, -1, 100.0));
    gMouse.clear();
    events.MyFakeEvent_PointerHoldStill(false, 100.04); // too soon
    events.MyFakeEvent_PointerHoldStill(true, 100.06);  // a mouse event waits
    EXPECT_TRUE(gMouse.empty());
    int reports = 0;
    // Steps of 1/120 s reach the 0.05 s interval after six or seven calls, depending on rounding.
    // That gives about 20 or 17 reports in the second, hence a range instead of an exact count.
    for (double t = 100.0; t < 101.0; t += 1.0 / 120) events.MyFakeEvent_PointerHoldStill(false, t);
    reports = int(gMouse.size());
    EXPECT_GE(reports, 16);
    EXPECT_LE(reports, 20);
    EXPECT_EQ(gMouse[0].happening, kKivMouseMove);
    EXPECT_EQ(gMouse[0].x, 10);
    EXPECT_EQ(gMouse[0].button, 0);
    gMouse.clear();
    events.MyFakeEvent_PointerHoldStill(false, 115.0); // rested over 10 s: nothing
    EXPECT_TRUE(gMouse.empty());

    // While a button is held the rest report is a drag with button 1.
    events.MouseDown(Mouse(KivPlatformMouseEvent::Down, 1, 120.0));
    gMouse.clear();
    // Platform button 1 is reported as button 2 with bit 16. The rest report keeps that bit in its
    // mods but always names button 1, so the held button has to be read from the mods.
    events.MyFakeEvent_PointerHoldStill(false, 120.1);
    ASSERT_EQ(gMouse.size(), 1u);
    EXPECT_EQ(gMouse[0].happening, kKivMouseDrag);
    EXPECT_EQ(gMouse[0].button, 1);
    EXPECT_EQ(gMouse[0].mods, 16);
}
