// The ends the X server forces on the SDL host's window, each in a process of its own (the
// end is an _exit): a window destroyed from outside is told by its DestroyNotify and by the
// errors about it, each alone enough; and any other X error, whose default handler would
// exit() with nothing saved, takes the same end through the display-lost handler.
#include "host/HostApp.h"
#include "host/HostSession.h"
#include "host/HostX11.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Trouble { kDestroyedThenEvents, kDestroyedThenAsked, kStrayError };

int gTold = -1;

// Says why on the pipe; the status tells the handler ran.
int Told(const char* what) {
    (void)!write(gTold, what, std::string(what).size());
    return 7;
}

struct Ending {
    int status = -1;
    std::string what;
};

Ending RunInChild(Trouble trouble, bool errors, bool destroyNotify) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        gTold = fds[1];
        KivHostApp* app = KivHost_SdlApp();
        if (!app->Init() || !app->CreateMainWindow({0, 0, 320, 240}, "HostX11 test", 240, 240))
            _exit(3);
        KivHost_SetDisplayLostHandler(Told);
        KivHostX11_SetLossPathsForTests(errors, destroyNotify);
        auto* window = static_cast<SDL_Window*>(app->NativeWindow());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) _exit(4);
        Display* own = info.info.x11.display;
        if (trouble == Trouble::kStrayError) {
            // A pixmap that was never made.
            XFreePixmap(own, 0x1fffff);
            XSync(own, False);
        } else {
            // Destroyed by another client, as xdotool windowkill or a session manager does.
            Display* other = XOpenDisplay(nullptr);
            if (!other) _exit(5);
            XDestroyWindow(other, info.info.x11.window);
            XSync(other, False);
            XCloseDisplay(other);
            if (trouble == Trouble::kDestroyedThenAsked) {
                int w = 0, h = 0;
                KivHostX11_DrawableSize(window, &w, &h);
            }
            KivHostEvent e;
            for (int i = 0; i < 100; ++i) app->WaitEvent(0.05, &e);
        }
        _exit(0);
    }
    close(fds[1]);
    Ending end;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) end.what.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

// What ended the child, for a failure's words: only the handler's status 7 is a pass.
std::string EndedBy(const Ending& end) {
    switch (end.status) {
    case 7:
        return "the display-lost handler";
    case 0:
        return "nothing: the trouble passed unnoticed and the program ran on to its end";
    case 1:
        return "Xlib's own handler (its exit status 1)";
    case 3:
    case 4:
    case 5:
        return "the test's own set-up, which found no SDL window on X11 (status " +
               std::to_string(end.status) + ")";
    default:
        return end.status > 128 ? "the signal " + std::to_string(end.status - 128)
                                : "an exit with status " + std::to_string(end.status);
    }
}

} // namespace

TEST(HostX11, EachTellingOfADestroyedWindowEndsTheProgramAlone) {
    struct Case {
        const char* name;
        Trouble trouble;
        bool errors, destroyNotify;
    };
    const Case kCases[] = {
        {"its DestroyNotify alone", Trouble::kDestroyedThenEvents, false, true},
        {"a BadWindow about it alone", Trouble::kDestroyedThenAsked, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Ending end = RunInChild(c.trouble, c.errors, c.destroyNotify);
        EXPECT_EQ(end.status, 7) << "ended by " << EndedBy(end);
        EXPECT_EQ(end.what, "the window was destroyed");
    }
}

TEST(HostX11, AnyOtherXErrorEndsThroughTheDisplayLostHandler) {
    const Ending end = RunInChild(Trouble::kStrayError, true, true);
    EXPECT_EQ(end.status, 7) << "ended by " << EndedBy(end);
    EXPECT_EQ(end.what.rfind("the X display refused a request (", 0), 0u) << end.what;
}
