/*
 * Checks how SDL input and window events are turned into host events, and how SDL scancodes and
 * modifier masks map to the platform's numbers. Small builders fill in just the SDL fields a case
 * needs; the events then go through a KivHostEventConverter, whose bool result says whether a host
 * event came out. The converter keeps state between calls: a key press can wait for its text or
 * its release, and a wheel event takes the pointer position from an earlier motion. The order of
 * events within a case therefore matters.
 */
#include "host/HostEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The modifiers go into the key event itself, which is where the key cases get theirs, since
// Convert below passes 0 for the separate argument unless told otherwise.
SDL_Event Key(uint32_t type, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0, uint32_t ms = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.timestamp = ms;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// SDL_strlcpy cuts text longer than the event's fixed array and still ends it with a null, so a
// case's text must be short to arrive whole.
SDL_Event Text(const char* utf8, uint32_t ms = 0) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.timestamp = ms;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

SDL_Event Button(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The host events of a run of SDL events (with no modifier held besides the keys' own).
std::vector<KivHostEvent> Convert(KivHostEventConverter& c, const std::vector<SDL_Event>& events,
                                  uint16_t mods = 0) {
    std::vector<KivHostEvent> out;
    for (const SDL_Event& e : events) {
        // A new event for each call, kept only on a true result, so the size of the list is the
        // number of events reported.
        KivHostEvent h;
        if (c.Convert(e, mods, &h)) out.push_back(h);
    }
    return out;
}

} // namespace

// A and F16 expect 0xFF, the answer for a key without a code here; a letter is told apart by its
// character instead. Return and keypad Enter must keep different codes.
TEST(HostKeys, ScancodesMapToPlatformVirtualKeys) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t virtualKey;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x35},    {SDL_SCANCODE_F1, 0x7A},
        {SDL_SCANCODE_F10, 0x6D},       {SDL_SCANCODE_F15, 0x71},
        {SDL_SCANCODE_UP, 0x7E},        {SDL_SCANCODE_RIGHT, 0x7C},
        {SDL_SCANCODE_PAGEDOWN, 0x79},  {SDL_SCANCODE_END, 0x77},
        {SDL_SCANCODE_INSERT, 0x72},    {SDL_SCANCODE_DELETE, 0x75},
        {SDL_SCANCODE_BACKSPACE, 0x33}, {SDL_SCANCODE_RETURN, 0x24},
        {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_8, 0x5B},
        {SDL_SCANCODE_KP_ENTER, 0x4C},  {SDL_SCANCODE_KP_PERIOD, 0x41},
        {SDL_SCANCODE_A, 0xFF},         {SDL_SCANCODE_F16, 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KivHost_VirtualKeyOf(c.scancode), c.virtualKey) << c.scancode;
}

// The result is a sum of bits: Alt 1, Ctrl 2, Shift 4, so Shift with Ctrl gives 4 + 2 = 6. Gui,
// Num Lock and Caps Lock add nothing.
TEST(HostKeys, CtrlIsCommandAltIsOptionShiftIsShift) {
    EXPECT_EQ(KivHost_ModsOf(KMOD_LCTRL), 2);
    EXPECT_EQ(KivHost_ModsOf(KMOD_RALT), 1);
    EXPECT_EQ(KivHost_ModsOf(KMOD_LSHIFT | KMOD_RCTRL), 6);
    EXPECT_EQ(KivHost_ModsOf(KMOD_GUI | KMOD_NUM | KMOD_CAPS), 0);
}

// Each sequence must give exactly one KeyDown, whether the character comes from the text, from the
// key itself or from a release with no text before it. With Ctrl held the press reports at once,
// without waiting for either. Characters are Mac Roman bytes, so the keycode 0xE9 and the UTF-8
// bytes C3 A9 both end as 0x8E.
TEST(HostKeys, KeysReportOnceWithTheirCharacter) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        uint8_t virtualKey, character;
        uint16_t mods;
    } cases[] = {
        {"a types its text",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_A, 'a'), Text("a"), Key(SDL_KEYUP, SDL_SCANCODE_A, 'a')},
         0xFF,
         'a',
         0},
        {"e acute in Mac Roman",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_E, 'e'), Text("\xC3\xA9")},
         0xFF,
         0x8E,
         0},
        {"Return", {Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), Text("\r")}, 0x24, 13, 0},
        {"keypad 7 drops its text",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_KP_7, SDLK_KP_7), Text("7")},
         0x59,
         '7',
         0},
        {"keypad Enter", {Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, 0x4C, 3, 0},
        {"Backspace", {Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, 0x33, 127, 0},
        {"F15 has no character", {Key(SDL_KEYDOWN, SDL_SCANCODE_F15, SDLK_F15)}, 0x71, 0, 0},
        {"Ctrl-z", {Key(SDL_KEYDOWN, SDL_SCANCODE_Z, 'z', KMOD_LCTRL)}, 0xFF, 'z', 2},
        {"Ctrl-Shift-z",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_Z, 'z', KMOD_LCTRL | KMOD_LSHIFT)},
         0xFF,
         'Z',
         6},
        {"Ctrl on a key of e acute",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_2, 0xE9, KMOD_LCTRL)},
         0xFF,
         0x8E,
         2},
        {"Alt-a", {Key(SDL_KEYDOWN, SDL_SCANCODE_A, 'a', KMOD_LALT), Text("a")}, 0xFF, 'a', 1},
        {"no text came: its own character at the release",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_B, 'b'), Key(SDL_KEYUP, SDL_SCANCODE_B, 'b')},
         0xFF,
         'b',
         0},
        {"text of an input method", {Text("x")}, 0xFF, 'x', 0},
    };
    for (const Case& c : cases) {
        // A fresh converter for each case, because a press left without its release could
        // otherwise affect the next one.
        KivHostEventConverter conv;
        const std::vector<KivHostEvent> out = Convert(conv, c.events);
        // Catches a lost key as well as a doubled one, and must stop the test because out[0] is
        // read next.
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0].kind, KivHostEvent::KeyDown) << c.what;
        EXPECT_EQ(out[0].virtualKey, c.virtualKey) << c.what;
        EXPECT_EQ(out[0].character, c.character) << c.what;
        EXPECT_EQ(out[0].mods, c.mods) << c.what;
    }
}

// The releases matter too: a plain key's release can report a press that got no text, but a
// modifier's must not.
TEST(HostKeys, ModifierKeysAloneReportNothing) {
    KivHostEventConverter conv;
    auto out = Convert(conv, {Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
                              Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
                              Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL),
                              Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)});
    EXPECT_TRUE(out.empty());
}

TEST(HostMouse, ButtonsModifiersAndTimes) {
    KivHostEventConverter conv;
    // The offset is in seconds and SDL timestamps are in milliseconds: 1500 ms is 1.5 s, and 500 +
    // 1.5 gives the 501.5 expected below.
    conv.SetTimeOffset(500.0);
    // SDL counts left 1, middle 2, right 3, while the platform has right before middle. Further
    // buttons are SDL's number less one, so 9 becomes 8.
    struct Case {
        uint8_t sdlButton;
        int32_t platform;
    } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
                 {SDL_BUTTON_X1, 3},   {SDL_BUTTON_X2, 4},    {9, 8}};
    for (const Case& c : cases) {
        SDL_Event e = Button(SDL_MOUSEBUTTONDOWN, c.sdlButton, 30, 40);
        e.button.timestamp = 1500;
        KivHostEvent h;
        // An SDL button event carries no modifiers, so they are handed in beside it.
        ASSERT_TRUE(conv.Convert(e, KMOD_LCTRL, &h));
        EXPECT_EQ(h.kind, KivHostEvent::MouseDown);
        // Ctrl leaves the button number as it was: a left press still reports 0, and the control
        // flag alone tells of the key.
        EXPECT_EQ(h.button, c.platform);
        EXPECT_EQ(h.x, 30);
        EXPECT_EQ(h.y, 40);
        EXPECT_EQ(h.mods, 2);   // Ctrl is command
        EXPECT_TRUE(h.control); // and makes a press button 2
        EXPECT_DOUBLE_EQ(h.time, 501.5);
    }
}

TEST(HostMouse, MotionDragsWithTheLowestHeldButtonAndTheWheelSitsAtThePointer) {
    KivHostEventConverter conv;
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 7;
    m.motion.y = 9;
    m.motion.xrel = 2;
    m.motion.yrel = -3;
    KivHostEvent h;
    ASSERT_TRUE(conv.Convert(m, 0, &h));
    EXPECT_EQ(h.kind, KivHostEvent::MouseMoved);
    // With no button held the motion is a plain move, and -1 stands for no button, as 0 is the
    // left one.
    EXPECT_EQ(h.button, -1);
    EXPECT_EQ(h.dx, 2);
    EXPECT_EQ(h.dy, -3);
    // Lowest is meant in platform numbers: right is 1 and middle 2, so right wins, although SDL's
    // own numbering puts middle first.
    m.motion.state = SDL_BUTTON_RMASK | SDL_BUTTON_MMASK;
    ASSERT_TRUE(conv.Convert(m, 0, &h));
    EXPECT_EQ(h.kind, KivHostEvent::MouseDragged);
    EXPECT_EQ(h.button, 1);

    // No position is set on the wheel event; the 7 and 9 expected below come from the motion
    // converted before it by the same converter.
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 1;
    ASSERT_TRUE(conv.Convert(w, 0, &h));
    EXPECT_EQ(h.kind, KivHostEvent::MouseWheel);
    EXPECT_EQ(h.dy, 1);
    EXPECT_EQ(h.x, 7);
    EXPECT_EQ(h.y, 9);
    // A flipped wheel has its sign turned round, so the same y of 1 now gives -1.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(conv.Convert(w, 0, &h));
    EXPECT_EQ(h.dy, -1);
    w.wheel.y = 0; // sideways only
    EXPECT_FALSE(conv.Convert(w, 0, &h));
}

// SDL window notices share one event type and differ in window.event. Closing a window and
// quitting stay separate kinds, since SDL_QUIT is an event type of its own.
TEST(HostWindow, WindowNoticesAndQuit) {
    struct Case {
        uint8_t sdl;
        KivHostEvent::Kind kind;
    } cases[] = {{SDL_WINDOWEVENT_FOCUS_GAINED, KivHostEvent::BecameActive},
                 {SDL_WINDOWEVENT_FOCUS_LOST, KivHostEvent::ResignActive},
                 {SDL_WINDOWEVENT_MINIMIZED, KivHostEvent::Minimized},
                 {SDL_WINDOWEVENT_CLOSE, KivHostEvent::CloseRequested},
                 {SDL_WINDOWEVENT_SIZE_CHANGED, KivHostEvent::Resized},
                 {SDL_WINDOWEVENT_EXPOSED, KivHostEvent::Exposed}};
    KivHostEventConverter conv;
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.sdl;
        KivHostEvent h;
        ASSERT_TRUE(conv.Convert(e, 0, &h));
        EXPECT_EQ(h.kind, c.kind);
    }
    SDL_Event q{};
    q.type = SDL_QUIT;
    KivHostEvent h;
    ASSERT_TRUE(conv.Convert(q, 0, &h));
    EXPECT_EQ(h.kind, KivHostEvent::QuitRequested);
}
