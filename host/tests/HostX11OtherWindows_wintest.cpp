// Windows that are not the SDL host's own. An error about one that is gone (a window manager
// destroys its frames whenever it likes, and SDL may still ask about one) is no lost display:
// the program goes on, saying so once; errors about its own window, and any other error, still
// end it through the display-lost handler. And the window of a process is found however deep a
// manager nests it in frames of its own.
#include "host/HostApp.h"
#include "host/HostSession.h"
#include "host/HostX11.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Asked { kGoneWindowsPlace, kGoneWindowsGeometry, kOwnWindowGone, kPixmapNeverMade };

int gTold = -1;

// Says why on the pipe; the status tells the handler ran.
int Told(const char* what) {
    (void)!write(gTold, what, std::string(what).size());
    return 7;
}

// A window of another client, destroyed by it.
Window GoneWindow() {
    Display* other = XOpenDisplay(nullptr);
    if (!other) _exit(5);
    const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XSync(other, False);
    XDestroyWindow(other, w);
    XSync(other, False);
    XCloseDisplay(other);
    return w;
}

// Makes the error twice from the SDL host's connection, in a process of its own whose handler
// of a lost display writes on one pipe and whose standard error goes to another.
void Ask(Asked asked) {
    KivHostApp* app = KivHost_SdlApp();
    if (!app->Init() || !app->CreateMainWindow({0, 0, 320, 240}, "HostX11 test", 240, 240))
        _exit(3);
    KivHost_SetDisplayLostHandler(Told);
    auto* window = static_cast<SDL_Window*>(app->NativeWindow());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) _exit(4);
    Display* own = info.info.x11.display;
    for (int time = 0; time < 2; ++time) {
        Window unused = 0;
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        switch (asked) {
        case Asked::kGoneWindowsPlace:
            // As SDL asks on a ConfigureNotify of a frame the manager has since destroyed.
            XTranslateCoordinates(own, GoneWindow(), DefaultRootWindow(own), 0, 0, &x, &y, &unused);
            break;
        case Asked::kGoneWindowsGeometry:
            XGetGeometry(own, GoneWindow(), &unused, &x, &y, &w, &h, &border, &depth);
            break;
        case Asked::kOwnWindowGone:
            if (Display* other = XOpenDisplay(nullptr)) {
                XDestroyWindow(other, info.info.x11.window);
                XSync(other, False);
                XCloseDisplay(other);
            }
            XGetGeometry(own, info.info.x11.window, &unused, &x, &y, &w, &h, &border, &depth);
            break;
        case Asked::kPixmapNeverMade:
            XFreePixmap(own, 0x1fffff);
            break;
        }
        XSync(own, False);
    }
    _exit(0);
}

struct Ending {
    int status = -1;
    std::string told, said;
};

std::string ReadAll(int fd) {
    std::string all;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, size_t(n));
    close(fd);
    return all;
}

Ending RunInChild(Asked asked) {
    int told[2], said[2];
    if (pipe(told) != 0 || pipe(said) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(told[0]);
        close(said[0]);
        gTold = told[1];
        dup2(said[1], 2);
        Ask(asked);
    }
    close(told[1]);
    close(said[1]);
    Ending end;
    end.told = ReadAll(told[0]);
    end.said = ReadAll(said[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

} // namespace

TEST(HostX11OtherWindows,
     AnErrorAboutAnotherClientsWindowThatIsGoneIsNotedOnceAndTheProgramGoesOn) {
    constexpr const char* kNote = "wimblecraw: a window that is gone was asked about (";
    struct Case {
        const char* name;
        Asked asked;
        int status;        // 0: the program went on to its end; 7: the display-lost handler
        const char* told;  // what the handler was told, from its start ("" where it never ran)
        const char* error; // the error named on standard error where the program goes on
    };
    const Case kCases[] = {
        {"the place of another client's window that is gone", Asked::kGoneWindowsPlace, 0, "",
         "BadWindow (invalid Window parameter), request code 40"},
        {"the geometry of another client's window that is gone", Asked::kGoneWindowsGeometry, 0, "",
         "BadDrawable (invalid Pixmap or Window parameter), request code 14"},
        {"the program's own window, destroyed", Asked::kOwnWindowGone, 7,
         "the window was destroyed", nullptr},
        {"a pixmap never made", Asked::kPixmapNeverMade, 7, "the X display refused a request (",
         nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Ending end = RunInChild(c.asked);
        ASSERT_FALSE(end.status >= 3 && end.status <= 5)
            << "the test's own set-up found no SDL window on X11 (status " << end.status << ")";
        EXPECT_EQ(end.status, c.status) << "told: " << end.told << "\nsaid: " << end.said;
        EXPECT_EQ(end.told.rfind(c.told, 0), 0u) << end.told;
        if (c.error) {
            EXPECT_EQ(end.told, "") << "the display-lost handler ran";
            EXPECT_EQ(Count(end.said, kNote), 1u) << "noted other than once:\n" << end.said;
            EXPECT_NE(end.said.find(std::string(kNote) + c.error + "); going on"),
                      std::string::npos)
                << end.said;
        }
    }
}

namespace {

int CountError(Display*, XErrorEvent*) {
    return 0;
}

// A client window `depth` deep under the root (its frames and containers above it, as window
// managers make them), with the process id `pid`.
class NestedClient {
public:
    NestedClient(Display* d, int depth, unsigned long pid) : d_(d) {
        Window parent = DefaultRootWindow(d);
        for (int level = 0; level < depth; ++level) {
            parent = XCreateSimpleWindow(d, parent, 0, 0, 100, 100, 0, 0, 0);
            made_.push_back(parent);
            XMapWindow(d, parent);
        }
        XChangeProperty(d, parent, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XSync(d, False);
    }
    ~NestedClient() {
        XDestroyWindow(d_, made_.front());
        XSync(d_, False);
    }
    Window Client() const { return made_.back(); }

private:
    Display* d_;
    std::vector<Window> made_;
};

} // namespace

TEST(HostX11OtherWindows, TheWindowOfAProcessIsFoundHoweverDeepItIsNested) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr) << "no X display";
    // Windows of other clients may go while the tree is walked.
    auto* previous = XSetErrorHandler(CountError);
    // A process id no other window of the display has.
    const unsigned long pid = 0x7ffffff0;
    const struct {
        const char* name;
        int depth;
    } kCases[] = {
        {"on the root", 1},
        {"in a frame", 2},
        {"in a container in a frame", 3},
        {"five deep", 5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const NestedClient client(d, c.depth, pid);
        EXPECT_EQ(KivHostX11_WindowOfProcessOn(d, int(pid)), client.Client())
            << "the window " << c.depth << " deep was not found";
    }
    EXPECT_EQ(KivHostX11_WindowOfProcessOn(d, int(pid)), 0u) << "a destroyed window was found";
    XSetErrorHandler(previous);
    XCloseDisplay(d);
}
