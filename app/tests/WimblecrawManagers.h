// Window managers for the window tests, each run on the display DISPLAY names, and what a test
// reads of the windows they frame: whether a window is framed, its place in the stacking, the
// window with the keyboard; and a second start's box over the running program's window.
#pragma once

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// The manager `command` (openbox, icewm, ...) on the display DISPLAY names, its messages kept
// out of the test's output.
class KivTestWindowManager {
public:
    explicit KivTestWindowManager(const std::string& command) {
        // The shell sends the output away and becomes the manager, so the pid is its own.
        std::string sh = "sh", c = "-c", line = "exec " + command + " >/dev/null 2>&1";
        char* argv[] = {sh.data(), c.data(), line.data(), nullptr};
        if (posix_spawnp(&pid_, "sh", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    }
    ~KivTestWindowManager() { Stop(); }
    KivTestWindowManager(const KivTestWindowManager&) = delete;
    KivTestWindowManager& operator=(const KivTestWindowManager&) = delete;
    bool Started() const { return pid_ > 0; }
    // Ends it as a session's end does, and waits until it has.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

inline bool KivTest_Installed(const std::string& command) {
    return !KivTest_Shell("sh -c 'command -v " + command + "'").empty();
}

// Whether a window manager that names itself on the root window runs.
inline bool KivTest_ManagerNamed() {
    return KivTest_Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
           std::string::npos;
}

// Whether a client redirects the root's child windows to itself, as every window manager
// does: read from the root's event masks, so that no manager starting meanwhile is kept out.
inline bool KivTest_RootRedirected() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    const bool redirected = XGetWindowAttributes(d, DefaultRootWindow(d), &a) &&
                            (a.all_event_masks & SubstructureRedirectMask);
    XCloseDisplay(d);
    return redirected;
}

// twm names no window of its own on the root: it manages the display once it redirects it.
inline bool KivTest_ManagerNamesItself(const std::string& command) {
    return command != "twm";
}

// The manager `command` started in `manager` (none when null), once it manages the display;
// false, with a failure saying why, when it does not.
inline bool KivTest_StartManager(const char* command,
                                 std::optional<KivTestWindowManager>* manager) {
    if (!command) return true;
    manager->emplace(command);
    if (!(*manager)->Started()) {
        ADD_FAILURE() << command << " could not be started";
        return false;
    }
    return KivTest_WaitFor(std::string(command) + " to manage the display",
                           KivTest_ManagerNamesItself(command) ? KivTest_ManagerNamed
                                                               : KivTest_RootRedirected);
}

inline int KivTest_IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The top-level window holding `window` (its frame, or itself where none frames it) and the
// root; 0 when it cannot be read.
inline unsigned long KivTest_TopLevelOf(Display* d, unsigned long window, unsigned long* root) {
    Window top = window, r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    *root = 0;
    while (XQueryTree(d, top, &r, &parent, &children, &n)) {
        if (children) XFree(children);
        children = nullptr;
        *root = r;
        if (!parent || parent == r) return top;
        top = parent;
    }
    return 0;
}

// Whether a window manager's frame holds the window.
inline bool KivTest_Framed(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    auto* previous = XSetErrorHandler(KivTest_IgnoreXError);
    unsigned long root = 0;
    const unsigned long top = KivTest_TopLevelOf(d, window, &root);
    XSync(d, 0);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return top != 0 && top != window;
}

// The place of the window's frame (of the window itself where none frames it) among the root's
// children, bottom first; -1 when it is not there.
inline int KivTest_StackingPlace(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -1;
    // A window that goes while it is looked at is no end of the test.
    auto* previous = XSetErrorHandler(KivTest_IgnoreXError);
    unsigned long root = 0;
    const unsigned long top = KivTest_TopLevelOf(d, window, &root);
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    int place = -1;
    if (top && XQueryTree(d, root, &r, &parent, &children, &n))
        for (unsigned int i = 0; i < n; ++i)
            if (children[i] == top) place = int(i);
    if (children) XFree(children);
    XSync(d, 0);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return place;
}

inline unsigned long KivTest_FocusedWindow() {
    return std::strtoul(KivTest_Shell("xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 10);
}

// Ctrl+H to the program KivTest_StartProgram started; true once its window is hidden and the
// program inactive.
inline bool KivTest_HideWithCtrlH() {
    KivTest_Shell("xdotool key ctrl+h");
    return KivTest_WaitFor("the window hidden", [] {
        return !KivGrund_IsAppActive() &&
               KivTest_Shell("xdotool search --onlyvisible --name '^Wimblecraw$'").empty();
    });
}

// The program KivTest_StartProgram started, its window active (framed where a manager runs)
// with the pointer on it, and a second start of the program whose box has the keyboard.
struct KivTestBoxOver {
    unsigned long window = 0; // 0: the window did not come, or did not become active
    pid_t second = -1;        // the second start; -1 when it could not be run
    unsigned long box = 0;    // 0: no box took the keyboard
};

// That second start, its standard error into `errName` in the build folder.
inline KivTestBoxOver KivTest_SecondStartOverTheWindow(bool managed, const std::string& errName) {
    KivTestBoxOver over;
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    if (!id) return over;
    KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
    KivTest_Shell("xdotool mousemove --window " + std::to_string(id) + " 450 300");
    if (!KivTest_WaitFor("the window active", [&] {
            return (!managed || KivTest_Framed(id)) && KivGrund_IsAppActive();
        }))
        return over;
    over.window = id;
    over.second = KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) + "/" + errName);
    if (over.second > 0) over.box = KivTest_WaitForFocusedBox(over.second);
    return over;
}

// A row of a table of window managers: its name in the case's name, and its command (null:
// no window manager runs).
struct KivTestManagerRow {
    const char* name;
    const char* command;
};

inline void PrintTo(const KivTestManagerRow& row, std::ostream* os) {
    *os << row.name;
}

inline std::string KivTest_ManagerRowName(const ::testing::TestParamInfo<KivTestManagerRow>& row) {
    return row.param.name;
}

// A case run on a display of its own under its row's manager: skipped where the manager is not
// installed, failed where it does not come up.
class KivTestUnderManager : public ::testing::TestWithParam<KivTestManagerRow> {
protected:
    void SetUp() override {
        const char* command = GetParam().command;
        if (command && !KivTest_Installed(command))
            GTEST_SKIP() << command << " is not installed (scripts/install-deps.sh installs it)";
        display_.emplace();
        ASSERT_TRUE(display_->Ready()) << "no Xvfb of our own";
        ASSERT_TRUE(KivTest_StartManager(command, &wm_));
    }
    // The manager ends before its display does.
    void TearDown() override {
        wm_.reset();
        display_.reset();
    }

private:
    std::optional<OwnDisplay> display_;
    std::optional<KivTestWindowManager> wm_;
};
