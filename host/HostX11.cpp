#include "host/HostX11.h"

#include "host/HostApp.h"
#include "host/HostSession.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

X11Window Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

// Reading a property of a window that is gone is an X error, whose default handler ends the
// program: errors are only counted while a check runs.
int gErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++gErrors;
    return 0;
}

// The one value of a 32-bit window property of that type; 0 when it is missing or unreadable.
unsigned long OneValue(Display* d, Window w, Atom property, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long found = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, wanted, &type, &format, &count, &after,
                           &data) == Success &&
        type == wanted && format == 32 && count == 1 && data)
        std::memcpy(&found, data, sizeof found);
    if (data) XFree(data);
    return found;
}

// The window a window property names; 0 when it is missing or unreadable.
Window WindowProperty(Display* d, Window w, Atom property) {
    return Window(OneValue(d, w, property, XA_WINDOW));
}

bool RootSupports(Display* d, Window root, Atom wanted) {
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", True);
    if (supported == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// A running manager names a window of its own on the root and again on that window; a
// manager that ended leaves the root's name of a window that is gone.
bool ManagerRunning(Display* d, Window root) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    XSync(d, False);
    gErrors = 0;
    auto* previous = XSetErrorHandler(CountError);
    const Window manager = WindowProperty(d, root, check);
    const bool alive = manager && WindowProperty(d, manager, check) == manager;
    XSync(d, False);
    XSetErrorHandler(previous);
    return alive && gErrors == 0;
}

// The server's event in an SDL event when it is one for the window, else null.
const XEvent* OwnServerEvent(const SDL_Event& e, SDL_Window* window, Window* own) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return nullptr;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    const X11Window w = Of(window);
    if (!w.display || x.xany.window != w.window) return nullptr;
    if (own) *own = w.window;
    return &x;
}

// The window watched for its loss, and the error codes that tell a window gone: X's own and
// those of GLX, whose drawable it is.
Window gWatched = 0;
int gGlxFirstError = -1;
// For tests: the window's loss told by its errors alone, or by its DestroyNotify alone.
bool gErrorsTellLoss = true, gDestroyTellsLoss = true;

bool WindowGoneError(int code) {
    // GLXBadDrawable and GLXBadWindow are the GLX errors 2 and 12.
    return code == BadWindow || code == BadDrawable ||
           (gGlxFirstError >= 0 && (code == gGlxFirstError + 2 || code == gGlxFirstError + 12));
}

// What an X error says, for standard error.
std::string Described(Display* d, const XErrorEvent* e) {
    char text[160] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    return std::string(text) + ", request code " + std::to_string(int(e->request_code));
}

// Xlib's default handler ends the program on any error with exit(), which meets the sound
// thread running and aborts with nothing saved: an error ends it here instead, through the
// save without the display. Only an error that a window which is not ours is gone passes: the
// window manager destroys its frames whenever it likes (a frame swapped for full screen), and
// SDL may still ask about one it saw. Checks that expect errors set a handler of their own.
int WatchWindowErrors(Display* d, XErrorEvent* e) {
    if (WindowGoneError(e->error_code)) {
        if (gWatched && e->resourceid == gWatched) {
            if (gErrorsTellLoss) KivHost_EndForLostDisplay("the window was destroyed");
            return 0;
        }
        // Said once: a manager that swaps frames often would flood standard error.
        static bool noted = false;
        if (!noted) {
            noted = true;
            std::fprintf(stderr,
                         "wimblecraw: a window that is gone was asked about (%s); going on\n",
                         Described(d, e).c_str());
        }
        return 0;
    }
    const std::string what = "the X display refused a request (" + Described(d, e) + ")";
    KivHost_EndForLostDisplay(what.c_str());
}

// Xlib ends the process when this returns: it never does.
int ConnectionLost(Display*) {
    KivHost_EndForLostDisplay("the connection to the X display was lost");
}

} // namespace

void KivHostX11_KeepToTheNamedScreen() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    const bool several = ScreenCount(d) > 1;
    XCloseDisplay(d);
    // Without XRandR, SDL's one display is the default screen.
    if (several) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

void KivHostX11_LockAspect(SDL_Window* window, int minW, int minH) {
    const X11Window x = Of(window);
    if (!x.display) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PAspect | PMinSize;
    hints->min_aspect.x = hints->max_aspect.x = 4;
    hints->min_aspect.y = hints->max_aspect.y = 3;
    hints->min_width = minW;
    hints->min_height = minH;
    XSetWMNormalHints(x.display, x.window, hints);
    XFree(hints);
}

void KivHostX11_PlaceByContent(SDL_Window* window) {
    const X11Window x = Of(window);
    if (!x.display) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    if (!XGetWMNormalHints(x.display, x.window, hints, &supplied)) hints->flags = 0;
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x.display, x.window, hints);
    XFree(hints);
}

void KivHostX11_DrawableSize(SDL_Window* window, int* w, int* h) {
    *w = *h = 0;
    const X11Window x = Of(window);
    XWindowAttributes a;
    if (x.display && XGetWindowAttributes(x.display, x.window, &a)) {
        *w = a.width;
        *h = a.height;
    } else if (window) {
        SDL_GL_GetDrawableSize(window, w, h);
    }
}

bool KivHostX11_CanGoFullscreen(SDL_Window* window) {
    const X11Window x = Of(window);
    if (!x.display) return true;
    Display* d = x.display;
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
    if (fullscreen == None) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, x.window, &a)) return false;
    return ManagerRunning(d, a.root) && RootSupports(d, a.root, fullscreen);
}

namespace {

// Whether the window's _NET_WM_STATE holds the state `wanted`.
bool HasState(Display* d, Window w, Atom wanted) {
    const Atom state = XInternAtom(d, "_NET_WM_STATE", True);
    if (state == None || wanted == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

} // namespace

bool KivHostX11_FullscreenCarriedOut(SDL_Window* window, bool on) {
    const X11Window x = Of(window);
    if (!x.display) return true;
    Display* d = x.display;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, x.window, &a)) return false;
    if (HasState(d, x.window, XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True)) != on) return false;
    return a.map_state == IsViewable ||
           HasState(d, x.window, XInternAtom(d, "_NET_WM_STATE_HIDDEN", True));
}

bool KivHostX11_ReframeEvent(const SDL_Event& e, SDL_Window* window) {
    const XEvent* x = OwnServerEvent(e, window, nullptr);
    if (!x) return false;
    switch (x->type) {
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    case ConfigureNotify:
    case FocusIn:
    case FocusOut:
        return true;
    case PropertyNotify:
        return x->xproperty.atom == XInternAtom(x->xany.display, "_NET_WM_STATE", True);
    default:
        return false;
    }
}

void KivHostX11_WatchServerEvents() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void KivHostX11_WatchConnection(SDL_Window* window) {
    const X11Window x = Of(window);
    gWatched = x.window;
    if (!x.display) return;
    int opcode = 0, event = 0, error = 0;
    gGlxFirstError = XQueryExtension(x.display, "GLX", &opcode, &event, &error) ? error : -1;
    XSetIOErrorHandler(ConnectionLost);
    XSetErrorHandler(WatchWindowErrors);
}

void KivHostX11_SetLossPathsForTests(bool errors, bool destroyNotify) {
    gErrorsTellLoss = errors;
    gDestroyTellsLoss = destroyNotify;
}

void KivHostX11_EndIfDestroyed(const SDL_Event& e, SDL_Window* window) {
    const XEvent* x = OwnServerEvent(e, window, nullptr);
    if (gDestroyTellsLoss && x && x->type == DestroyNotify &&
        x->xdestroywindow.window == x->xany.window)
        KivHost_EndForLostDisplay("the window was destroyed");
}

bool KivHostX11_ConfiguredSize(const SDL_Event& e, SDL_Window* window, int* w, int* h) {
    const XEvent* x = OwnServerEvent(e, window, nullptr);
    if (!x || x->type != ConfigureNotify) return false;
    *w = x->xconfigure.width;
    *h = x->xconfigure.height;
    return true;
}

int KivHostX11_PointerFocusChange(const SDL_Event& e, SDL_Window* window) {
    Window own = 0;
    const XEvent* x = OwnServerEvent(e, window, &own);
    if (!x) return 0;
    if (x->type == FocusIn || x->type == FocusOut) {
        // SDL passes over focus changes of this detail; those of a grab are not the user's.
        if (x->xfocus.mode != NotifyNormal || x->xfocus.detail != NotifyPointer) return 0;
        if (x->type == FocusIn) return 1;
        // The keys that followed the pointer given to the window itself (SDL takes them so as
        // it shows the window where no window manager runs): nobody left it.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x->xany.display, &focus, &revert);
        return focus == own ? 0 : -1;
    }
    if (x->type != EnterNotify && x->type != LeaveNotify) return 0;
    const XCrossingEvent& c = x->xcrossing;
    // While the focus is the pointer's, X tells no focus change when only the pointer moves:
    // the keys go wherever it crosses. A crossing into or out of a window of our own is no
    // such move, nor is another client's grab starting. A drag leaving the window keeps the
    // pointer grabbed to it until the release, whose ungrab then tells where the pointer is.
    if (c.detail == NotifyInferior || c.mode == NotifyGrab) return 0;
    constexpr unsigned kButtons =
        Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    if (c.mode == NotifyNormal && (c.state & kButtons)) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.display, &focus, &revert);
    if (focus == PointerRoot) return x->type == EnterNotify ? 1 : -1;
    // Where no window manager runs, nobody else tells the user's leaving: the keys SDL gave
    // the window stay with it wherever the pointer goes.
    if (ManagerRunning(c.display, c.root)) return 0;
    if (x->type == LeaveNotify) return -1;
    return focus == own ? 1 : 0;
}

void KivHostX11_FocusOnClick(const SDL_Event& e, SDL_Window* window) {
    Window own = 0;
    const XEvent* x = OwnServerEvent(e, window, &own);
    if (!x || x->type != ButtonPress) return;
    Display* d = x->xany.display;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Under a focus that follows the pointer the keys come to the window already.
    if (focus == own || focus == PointerRoot || ManagerRunning(d, x->xbutton.root)) return;
    XSetInputFocus(d, own, RevertToPointerRoot, x->xbutton.time);
    XFlush(d);
}

bool KivHostX11_KeysComeWithoutClicks(SDL_Window* window) {
    const X11Window x = Of(window);
    return x.display && !ManagerRunning(x.display, DefaultRootWindow(x.display));
}

namespace {

bool IsOwnTopLevel(Display* d, Window w, Atom pidAtom, int pid) {
    XWindowAttributes a;
    return OneValue(d, w, pidAtom, XA_CARDINAL) == static_cast<unsigned long>(pid) &&
           XGetWindowAttributes(d, w, &a) && a.c_class == InputOutput && !a.override_redirect;
}

// The windows the manager lists on the root as those it manages; empty where none does.
std::vector<Window> ClientList(Display* d, Window root) {
    std::vector<Window> windows;
    const Atom property = XInternAtom(d, "_NET_CLIENT_LIST", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (property != None &&
        XGetWindowProperty(d, root, property, 0, 65536, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && data) {
        const auto* listed = reinterpret_cast<const unsigned long*>(data);
        windows.assign(listed, listed + count);
    }
    if (data) XFree(data);
    return windows;
}

// The process's window: among the windows the manager lists as its clients, else anywhere in
// the tree, however deep a manager nests it in frames of its own (icewm puts a container
// between frame and client). Nearest the root first, where no manager frames it. The walk is
// bounded: a tree of that size is no desktop's.
Window WindowOfProcess(Display* d, Window root, int pid) {
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    for (const Window w : ClientList(d, root))
        if (IsOwnTopLevel(d, w, pidAtom, pid)) return w;
    constexpr size_t kMostWindows = 65536;
    std::vector<Window> tree = {root};
    for (size_t next = 0; next < tree.size() && tree.size() < kMostWindows; ++next) {
        Window unused = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, tree[next], &unused, &unused, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) {
            if (IsOwnTopLevel(d, children[i], pidAtom, pid)) {
                const Window found = children[i];
                XFree(children);
                return found;
            }
            tree.push_back(children[i]);
        }
        if (children) XFree(children);
    }
    return 0;
}

} // namespace

unsigned long KivHostX11_WindowOfProcessOn(Display* d, int pid) {
    // Windows may go while they are looked at: their errors are only counted.
    XSync(d, False);
    auto* previous = XSetErrorHandler(CountError);
    const Window w = WindowOfProcess(d, DefaultRootWindow(d), pid);
    XSync(d, False);
    XSetErrorHandler(previous);
    return w;
}

bool KivHostX11_RaiseWindowOfProcess(int pid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window w = KivHostX11_WindowOfProcessOn(d, pid);
    if (w) {
        XSync(d, False);
        auto* previous = XSetErrorHandler(CountError);
        // The keyboard stays where X gives it: taken from under the pointer, the running
        // program would take that for leaving its window.
        if (!KivHostX11_AskToActivate(d, w)) XMapRaised(d, w);
        XSync(d, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(d);
    return w != 0;
}

bool KivHostX11_AskToActivate(Display* d, unsigned long window) {
    const Window root = DefaultRootWindow(d);
    const Atom activate = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
    if (activate == None || !ManagerRunning(d, root) || !RootSupports(d, root, activate))
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = activate;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // asked for by the user: a start or a pager asks
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    return true;
}

bool KivHostX11_ManagerRunningOn(Display* display) {
    return ManagerRunning(display, DefaultRootWindow(display));
}

namespace {

// What the program knows of the boxes standing for it: the box windows its own window's mark
// lists (each a second start's, which adds itself as it opens and takes itself out as it
// goes), read again only once the mark has changed. A box's process is known where the box
// runs on this machine; one whose mark a kill left behind names a window that is gone.
struct KnownBox {
    Window window = 0;
    long pid = 0;      // 0: not known
    bool here = false; // on this machine, where its process can be looked at
};
struct BoxMark {
    Window own = 0;
    Atom mark = None;
    bool changed = true;
    std::vector<KnownBox> boxes;
};
BoxMark gBoxMark;

bool OnThisMachine(Display* d, Window w) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return false;
    XTextProperty machine{};
    if (!XGetWMClientMachine(d, w, &machine)) return false;
    const bool same =
        machine.value && machine.format == 8 &&
        std::string(reinterpret_cast<const char*>(machine.value), machine.nitems) == host;
    if (machine.value) XFree(machine.value);
    return same;
}

// The windows the mark lists that are boxes standing for this process.
void ReadBoxMark(Display* d) {
    gBoxMark.boxes.clear();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> listed;
    if (XGetWindowProperty(d, gBoxMark.own, gBoxMark.mark, 0, 1024, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && data) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        listed.assign(windows, windows + count);
    }
    if (data) XFree(data);
    if (listed.empty()) return;
    const Atom over = XInternAtom(d, kKivHostX11BoxOverPid, False);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const auto own = static_cast<unsigned long>(getpid());
    for (const Window w : listed) {
        // A window that took a gone box's number is no box.
        if (OneValue(d, w, over, XA_CARDINAL) != own) continue;
        KnownBox box;
        box.window = w;
        box.pid = long(OneValue(d, w, pidAtom, XA_CARDINAL));
        box.here = box.pid > 0 && OnThisMachine(d, w);
        gBoxMark.boxes.push_back(box);
    }
}

// A stopped process (Ctrl+Z in its terminal, SIGSTOP, a debugger) answers nothing. Only a box
// on this machine can be looked at; one that reaches the display over the network counts as
// answering while its window stands.
bool Stopped(const KnownBox& box) {
    if (!box.here) return false;
    std::FILE* f = std::fopen(("/proc/" + std::to_string(box.pid) + "/stat").c_str(), "r");
    if (!f) return false;
    char line[512] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    // The state follows the name, which is in parentheses and may hold any character.
    const char* close = std::strrchr(line, ')');
    return n > 0 && close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}

// A second start's box standing for this process that can answer; 0 when none does. One
// request per box the mark lists, whatever else is on the display.
Window StandingBox(Display* d) {
    if (!gBoxMark.own || gBoxMark.mark == None) return 0;
    if (gBoxMark.changed) {
        gBoxMark.changed = false;
        ReadBoxMark(d);
    }
    for (auto box = gBoxMark.boxes.begin(); box != gBoxMark.boxes.end();) {
        XWindowAttributes a;
        // Gone (killed, its mark left behind): forgotten until the mark changes.
        if (!XGetWindowAttributes(d, box->window, &a)) {
            box = gBoxMark.boxes.erase(box);
            continue;
        }
        if (a.map_state == IsViewable && !Stopped(*box)) return box->window;
        ++box;
    }
    return 0;
}

} // namespace

void KivHostX11_WatchBoxMark(SDL_Window* window) {
    gBoxMark = BoxMark{};
    const X11Window x = Of(window);
    if (!x.display) return;
    gBoxMark.own = x.window;
    gBoxMark.mark = XInternAtom(x.display, kKivHostX11BoxesStanding, False);
    XWindowAttributes a;
    if (XGetWindowAttributes(x.display, x.window, &a))
        XSelectInput(x.display, x.window, a.your_event_mask | PropertyChangeMask);
}

void KivHostX11_NoteBoxMark(const SDL_Event& e, SDL_Window* window) {
    const XEvent* x = OwnServerEvent(e, window, nullptr);
    if (x && x->type == PropertyNotify && x->xproperty.atom == gBoxMark.mark)
        gBoxMark.changed = true;
}

namespace {

std::atomic<uint64_t> gBoxLooks{0}, gBoxLookRequests{0};

// Raises a box standing for this process and gives it the keys: through the window manager
// where one runs, else from X. False when none stands.
bool KeysToStandingBox(Display* d, Time time) {
    ++gBoxLooks;
    if (!gBoxMark.changed && gBoxMark.boxes.empty()) return false;
    const unsigned long firstRequest = XNextRequest(d);
    // The box may go while it is looked at: its errors are only counted.
    XSync(d, False);
    auto* previous = XSetErrorHandler(CountError);
    const Window box = StandingBox(d);
    if (box && !KivHostX11_AskToActivate(d, box)) {
        XRaiseWindow(d, box);
        XSetInputFocus(d, box, RevertToPointerRoot, time);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    gBoxLookRequests += XNextRequest(d) - firstRequest;
    return box != 0;
}

} // namespace

unsigned KivHostX11_PressForTheBox(const SDL_Event& e, SDL_Window* window) {
    const XEvent* x = OwnServerEvent(e, window, nullptr);
    if (!x || x->type != ButtonPress) return 0;
    return KeysToStandingBox(x->xany.display, x->xbutton.time) ? x->xbutton.button : 0;
}

bool KivHostX11_KeysToStandingBox(SDL_Window* window) {
    const X11Window x = Of(window);
    return x.display && KeysToStandingBox(x.display, CurrentTime);
}

unsigned KivHostX11_ReleasedButton(const SDL_Event& e, SDL_Window* window) {
    const XEvent* x = OwnServerEvent(e, window, nullptr);
    return x && x->type == ButtonRelease ? x->xbutton.button : 0;
}

KivHostBoxLooks KivHost_BoxLooksForTests() {
    KivHostBoxLooks counted;
    counted.looks = gBoxLooks;
    counted.requests = gBoxLookRequests;
    return counted;
}
