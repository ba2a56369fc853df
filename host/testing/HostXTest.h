// X11 helpers for the window tests: what a window manager would do to the program's window,
// and the shell commands that drive real X input (xdotool).
#pragma once

#include "host/testing/KivTestWait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's short macro names collide with GoogleTest's.
#undef None
#undef Bool
#undef Status
#undef Success
#undef Always

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

// Runs a shell command and returns its standard output (trailing newline removed).
inline std::string KivTest_Shell(const std::string& command) {
    std::string out;
    // A stuck X client must not hang the test.
    if (FILE* p = popen(("timeout 60 " + command).c_str(), "r")) {
        std::array<char, 256> buf;
        while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The id of the first window titled exactly `title`; 0, and a failure naming the window, when
// none came within `seconds`. Searched again and again rather than with `--sync`: one search
// can die on an X error when a window it is reading goes away meanwhile, and must not end the
// wait.
inline unsigned long KivTest_WaitForWindow(const char* title,
                                           double seconds = kKivTestDeadlineSeconds) {
    unsigned long id = 0;
    KivTest_WaitFor(
        std::string("a window titled ") + title,
        [&] {
            const std::string found = KivTest_Shell(
                "xdotool search --name '^" + std::string(title) + "$' 2>/dev/null | head -1");
            id = found.empty() ? 0 : std::strtoul(found.c_str(), nullptr, 10);
            return id != 0;
        },
        seconds);
    return id;
}

// Real X input by xdotool (`args` its arguments), then the frames that take it: xdotool returns
// once the X server has the input, before the program has read it. Of three frames more, the
// second begins after the input was sent and reads it, the third acts on what it read.
inline bool KivTest_XInput(const std::string& args, const KivTestFrames& frames) {
    KivTest_Shell("xdotool " + args);
    return frames.WaitMore(3, "the frames after xdotool " + args);
}

// The close button: the WM_DELETE_WINDOW message a window manager sends.
inline bool KivTest_RequestClose(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

// The size hints the window gave the window manager.
struct KivTestSizeHints {
    bool ok = false;
    int minW = 0, minH = 0, aspectX = 0, aspectY = 0;
};
inline KivTestSizeHints KivTest_SizeHints(unsigned long window) {
    KivTestSizeHints h;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return h;
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(d, window, &hints, &supplied)) {
        h.ok = true;
        if (hints.flags & PMinSize) {
            h.minW = hints.min_width;
            h.minH = hints.min_height;
        }
        if (hints.flags & PAspect) {
            h.aspectX = hints.min_aspect.x;
            h.aspectY = hints.min_aspect.y;
        }
    }
    XCloseDisplay(d);
    return h;
}
