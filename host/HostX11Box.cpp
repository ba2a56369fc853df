// The box a start tells in before the program's window exists: a window of its own on a
// connection of its own, so that it can take the keyboard where no window manager hands it
// out, keep every key, and close on a request to end the process. SDL's box does none of
// that (its keys go wherever the focus was, and it runs on in a process of its own). Without
// X11 SDL's box serves.

#include "host/HostClock.h"
#include "host/HostInstance.h"
#include "host/HostText.h"
#include "host/HostX11.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t gEndAsked = 0;

void NoteEndAsked(int) {
    gEndAsked = 1;
}

// SIGTERM, SIGINT and SIGHUP close the box while it is open (an ignored one stays ignored);
// the handlers before come back after.
class EndRequests {
public:
    EndRequests() {
        gEndAsked = 0;
        struct sigaction note {};
        note.sa_handler = NoteEndAsked;
        sigemptyset(&note.sa_mask);
        for (size_t i = 0; i < kCount; ++i) {
            watched_[i] = sigaction(kSignals[i], nullptr, &old_[i]) == 0 &&
                          ((old_[i].sa_flags & SA_SIGINFO) || old_[i].sa_handler != SIG_IGN);
            if (watched_[i]) sigaction(kSignals[i], &note, nullptr);
        }
    }
    ~EndRequests() {
        for (size_t i = 0; i < kCount; ++i)
            if (watched_[i]) sigaction(kSignals[i], &old_[i], nullptr);
    }

private:
    static constexpr size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction old_[kCount] {};
    bool watched_[kCount] = {};
};

// A window that goes while it is looked at, or a focus that cannot be given, is no reason to
// end the program: errors are ignored while the box is open.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The text's lines as the characters X draws from a font of two-byte codes: decoded from
// UTF-8 (a character past the codes' range shows as '?'). A font of one-byte codes draws the
// first 256 of them, which are Latin-1's.
using BoxLine = std::vector<XChar2b>;
std::vector<BoxLine> Lines(const char* text) {
    std::vector<BoxLine> lines(1);
    const std::string s = text;
    for (size_t i = 0; i < s.size();) {
        const uint32_t c = KivHost_NextCodePoint(s, i);
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        const uint32_t code = c > 0xFFFF ? '?' : c;
        lines.back().push_back(
            {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)});
    }
    return lines;
}

// The fixed font with every Unicode character it has, else the plain one.
XFontStruct* LoadBoxFont(Display* d) {
    for (const char* name : {"-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1",
                             "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed"})
        if (XFontStruct* font = XLoadQueryFont(d, name)) return font;
    return nullptr;
}

constexpr int kMargin = 16, kButtonW = 88;

class Box {
public:
    // Kept above the window of the process `overPid` (none when 0).
    Box(Display* d, const char* title, const char* text, int overPid)
        : d_(d), lines_(Lines(text)), overPid_(overPid), managed_(KivHostX11_ManagerRunningOn(d)) {
        font_ = LoadBoxFont(d);
        const int screen = DefaultScreen(d);
        lineH_ = font_ ? font_->ascent + font_->descent + 2 : 15;
        int textW = 0;
        for (const BoxLine& line : lines_) textW = std::max(textW, Width(line));
        buttonH_ = lineH_ + 10;
        w_ = std::max(textW + 2 * kMargin, kButtonW + 2 * kMargin);
        h_ = kMargin + int(lines_.size()) * lineH_ + kMargin + buttonH_ + kMargin;
        Place(&x_, &y_);
        const int x = x_, y = y_;
        XSetWindowAttributes a{};
        a.background_pixel = WhitePixel(d, screen);
        a.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                       StructureNotifyMask | VisibilityChangeMask | FocusChangeMask;
        window_ = XCreateWindow(d, RootWindow(d, screen), x, y, unsigned(w_), unsigned(h_), 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask, &a);
        gc_ = XCreateGC(d, window_, 0, nullptr);
        XSetForeground(d, gc_, BlackPixel(d, screen));
        if (font_) XSetFont(d, gc_, font_->fid);
        Describe(title, x, y);
        Mark();
    }
    ~Box() {
        Unmark();
        XFreeGC(d_, gc_);
        XDestroyWindow(d_, window_);
        if (font_) XFreeFont(d_, font_);
        XSync(d_, False);
    }

    Window Id() const { return window_; }
    bool Managed() const { return managed_; }
    // Before the keys go back: the program they reach must see no box standing for it, or it
    // would hand them back to this one as it goes.
    void TakeOffMark() { Unmark(); }

    // Handles one event; true when it answers the box.
    bool Handle(const XEvent& e) {
        switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) Draw();
            return false;
        case MapNotify:
            mappedAt_ = KivHost_MonotonicSeconds();
            StandOverTheCovered();
            TakeKeyboard();
            return false;
        case ConfigureNotify:
            StandOverTheCovered();
            return false;
        case ButtonPress:
            // A click anywhere on it gives it the keyboard where nobody else does.
            if (!managed_) TakeKeyboard();
            pressedOnButton_ = OnButton(e.xbutton.x, e.xbutton.y);
            return false;
        case ButtonRelease:
            return pressedOnButton_ && OnButton(e.xbutton.x, e.xbutton.y);
        case KeyPress: {
            XKeyEvent key = e.xkey;
            const KeySym sym = XLookupKeysym(&key, 0);
            return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape;
        }
        case VisibilityNotify:
            // Where no window manager keeps it above the window it covers (none runs, or twm,
            // which frames a dialog but stacks it as any window), that window raised over it
            // is answered by raising the box again; whatever else covers it (another box) is
            // left above it, or two boxes would raise themselves over each other without end.
            if (!managed_ && e.xvisibility.state != VisibilityUnobscured && CoveredIsAbove())
                XRaiseWindow(d_, window_);
            return false;
        case FocusOut:
            // The keys taken by the window it covers (on a click where no window manager runs,
            // or as the pointer enters it under a manager whose focus follows the pointer)
            // come back to the box, and so do keys given to nobody (twm hands them to the
            // pointer as it leaves for the desktop).
            if (e.xfocus.mode == NotifyNormal && (FocusOnTheCoveredWindow() || FocusToNobody()))
                TakeKeyboard();
            return false;
        case ClientMessage:
            return Atom(e.xclient.data.l[0]) == XInternAtom(d_, "WM_DELETE_WINDOW", False);
        case DestroyNotify:
            return e.xdestroywindow.window == window_;
        default:
            return false;
        }
    }

private:
    int Width(const BoxLine& s) const {
        return font_ ? XTextWidth16(font_, s.data(), int(s.size())) : int(s.size()) * 6;
    }
    void ButtonRect(int* x, int* y) const {
        *x = (w_ - kButtonW) / 2;
        *y = h_ - kMargin - buttonH_;
    }
    bool OnButton(int px, int py) const {
        int x = 0, y = 0;
        ButtonRect(&x, &y);
        return px >= x && px < x + kButtonW && py >= y && py < y + buttonH_;
    }

    // The window of the process it stays above, looked for again while none is known (its
    // window may come after the box).
    Window Covered() {
        if (!over_ && overPid_ > 0) over_ = KivHostX11_WindowOfProcessOn(d_, overPid_);
        return over_;
    }
    // The top-level window holding `w` (a manager's frame, or itself) and the root.
    Window TopLevel(Window w, Window* root) {
        Window parent = 0, top = w, *children = nullptr;
        unsigned int n = 0;
        *root = 0;
        while (XQueryTree(d_, top, root, &parent, &children, &n)) {
            if (children) XFree(children);
            children = nullptr;
            if (!parent || parent == *root) return top;
            top = parent;
        }
        return 0;
    }
    // Whether the top-level window holding the one it covers stands above the box's own.
    bool CoveredIsAbove() {
        const Window covered = Covered();
        if (!covered) return false;
        Window root = 0, parent = 0, *children = nullptr;
        const Window top = TopLevel(covered, &root), own = TopLevel(window_, &root);
        unsigned int n = 0;
        bool above = false, boxSeen = false;
        if (top && own && XQueryTree(d_, root, &root, &parent, &children, &n))
            for (unsigned int i = 0; i < n && !above; ++i) {
                boxSeen = boxSeen || children[i] == own;
                above = boxSeen && children[i] == top;
            }
        if (children) XFree(children);
        return above;
    }
    // Where the box's top left goes: centred over the window it covers, kept on the screen;
    // without one, in the screen's upper middle.
    void Place(int* x, int* y) {
        const int screen = DefaultScreen(d_);
        const int sw = DisplayWidth(d_, screen), sh = DisplayHeight(d_, screen);
        *x = (sw - w_) / 2, *y = (sh - h_) / 3;
        XWindowAttributes a;
        int cx = 0, cy = 0;
        Window child = 0;
        const Window covered = Covered();
        if (!covered || !XGetWindowAttributes(d_, covered, &a) ||
            !XTranslateCoordinates(d_, covered, RootWindow(d_, screen), 0, 0, &cx, &cy, &child))
            return;
        *x = std::clamp(cx + (a.width - w_) / 2, 0, std::max(0, sw - w_));
        *y = std::clamp(cy + (a.height - h_) / 2, 0, std::max(0, sh - h_));
    }
    // A manager that places dialogs away from others (awesome puts one where nothing stands,
    // which may be a moment after it shows it) is asked to move the box over the window it
    // covers, as it places it: a few times at most and only just after it was shown, so that
    // neither a manager that insists nor the user moving the box away meets it again.
    void StandOverTheCovered() {
        constexpr int kMostMoves = 2, kNear = 8;
        constexpr double kPlacingSeconds = 5.0;
        if (moves_ >= kMostMoves || mappedAt_ < 0 || !Covered() ||
            KivHost_MonotonicSeconds() - mappedAt_ > kPlacingSeconds)
            return;
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d_, window_, DefaultRootWindow(d_), 0, 0, &x, &y, &child) ||
            (std::abs(x - x_) <= kNear && std::abs(y - y_) <= kNear))
            return;
        ++moves_;
        XMoveWindow(d_, window_, x_, y_);
        XFlush(d_);
    }

    // The running program learns of the box from this mark on its window, without a look at
    // any other window: the box's window added to the list there as it opens, taken out as it
    // goes. Another box may change the list meanwhile: the taking out reads and writes it
    // under a grab of the server.
    void Mark() {
        const Window covered = Covered();
        if (!covered) return;
        XChangeProperty(d_, covered, XInternAtom(d_, kKivHostX11BoxesStanding, False), XA_WINDOW,
                        32, PropModeAppend, reinterpret_cast<const unsigned char*>(&window_), 1);
        marked_ = covered;
    }
    void Unmark() {
        if (!marked_) return;
        const Atom mark = XInternAtom(d_, kKivHostX11BoxesStanding, False);
        XGrabServer(d_);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> rest;
        if (XGetWindowProperty(d_, marked_, mark, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            type == XA_WINDOW && format == 32 && data) {
            const auto* listed = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (listed[i] != window_) rest.push_back(listed[i]);
        }
        if (data) XFree(data);
        if (rest.empty())
            XDeleteProperty(d_, marked_, mark);
        else
            XChangeProperty(d_, marked_, mark, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(rest.data()), int(rest.size()));
        XUngrabServer(d_);
        XSync(d_, False);
        marked_ = 0;
    }
    // Where no window manager hands out the keys (or twm, which names none), none of its
    // own takes them from the box.
    bool FocusToNobody() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d_, &focus, &revert);
        return !managed_ && (focus == None || focus == PointerRoot);
    }
    bool FocusOnTheCoveredWindow() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d_, &focus, &revert);
        return focus != None && focus != PointerRoot && focus == Covered();
    }

    void Describe(const char* title, int x, int y) {
        XStoreName(d_, window_, title);
        // The running program checks that a window its mark lists is a box standing for it,
        // and, where the box runs on its machine, that its process is not stopped.
        if (overPid_ > 0) {
            const unsigned long pid = static_cast<unsigned long>(overPid_);
            XChangeProperty(d_, window_, XInternAtom(d_, kKivHostX11BoxOverPid, False), XA_CARDINAL,
                            32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        const unsigned long ownPid = static_cast<unsigned long>(getpid());
        XChangeProperty(d_, window_, XInternAtom(d_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&ownPid), 1);
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) {
            XTextProperty machine{};
            char* names[] = {host};
            if (XStringListToTextProperty(names, 1, &machine)) {
                XSetWMClientMachine(d_, window_, &machine);
                XFree(machine.value);
            }
        }
        // A dialog of the window it covers, which a window manager keeps above that window
        // and hands the keys to when that window is clicked.
        if (const Window covered = Covered()) {
            XSetTransientForHint(d_, window_, covered);
            Atom modal = XInternAtom(d_, "_NET_WM_STATE_MODAL", False);
            XChangeProperty(d_, window_, XInternAtom(d_, "_NET_WM_STATE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&modal), 1);
        }
        const Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
        XChangeProperty(d_, window_, XInternAtom(d_, "_NET_WM_NAME", False), utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                        int(std::strlen(title)));
        const Atom dialog = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(d_, window_, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
        Atom close = XInternAtom(d_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(d_, window_, &close, 1);
        XWMHints* hints = XAllocWMHints();
        if (hints) {
            hints->flags = InputHint;
            hints->input = True;
            XSetWMHints(d_, window_, hints);
            XFree(hints);
        }
        XSizeHints* size = XAllocSizeHints();
        if (size) {
            // The place is the content's, as the program asks for its own window's.
            size->flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
            size->win_gravity = StaticGravity;
            size->x = x, size->y = y;
            size->min_width = size->max_width = w_;
            size->min_height = size->max_height = h_;
            XSetWMNormalHints(d_, window_, size);
            XFree(size);
        }
    }

    void Draw() {
        XClearWindow(d_, window_);
        const int ascent = font_ ? font_->ascent : 11;
        int y = kMargin + ascent;
        for (const BoxLine& line : lines_) {
            XDrawString16(d_, window_, gc_, kMargin, y, line.data(), int(line.size()));
            y += lineH_;
        }
        int bx = 0, by = 0;
        ButtonRect(&bx, &by);
        XDrawRectangle(d_, window_, gc_, bx, by, kButtonW - 1, unsigned(buttonH_ - 1));
        // The keyboard's button: Return answers it.
        XDrawRectangle(d_, window_, gc_, bx + 2, by + 2, kButtonW - 5, unsigned(buttonH_ - 5));
        const BoxLine ok = Lines("OK")[0];
        XDrawString16(d_, window_, gc_, bx + (kButtonW - Width(ok)) / 2,
                      by + (buttonH_ - lineH_) / 2 + ascent + 1, ok.data(), int(ok.size()));
        XFlush(d_);
    }

    // The keys come to the box: through the window manager where one runs, else from X.
    void TakeKeyboard() {
        if (!KivHostX11_AskToActivate(d_, window_))
            XSetInputFocus(d_, window_, RevertToPointerRoot, CurrentTime);
        XFlush(d_);
    }

    Display* d_;
    std::vector<BoxLine> lines_;
    const int overPid_;
    const bool managed_;
    Window over_ = 0, marked_ = 0;
    int moves_ = 0;
    double mappedAt_ = -1;
    XFontStruct* font_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    int lineH_ = 15, buttonH_ = 25, w_ = 0, h_ = 0, x_ = 0, y_ = 0;
    bool pressedOnButton_ = false;
};

KivHostBoxEnd RunBox(Display* d, const char* title, const char* text, int overPid) {
    const EndRequests ends;
    XSync(d, False);
    const XErrorHandler previous = XSetErrorHandler(IgnoreError);
    // Where no window manager runs, the keys go back where they were once it is answered.
    Window focus = None;
    int revert = RevertToPointerRoot;
    XGetInputFocus(d, &focus, &revert);
    KivHostBoxEnd end = KivHostBoxEnd::Answered;
    {
        Box box(d, title, text, overPid);
        XMapRaised(d, box.Id());
        XFlush(d);
        for (bool answered = false; !answered;) {
            while (!answered && XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                answered = e.xany.window == box.Id() && box.Handle(e);
            }
            if (answered) break;
            if (gEndAsked) {
                end = KivHostBoxEnd::Signalled;
                break;
            }
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 100);
        }
        // Given back while the box is still there: the box gone first, the keys would fall to
        // the pointer on the way, and the window under it would count as entered and left.
        box.TakeOffMark();
        if (!box.Managed() && focus != None) XSetInputFocus(d, focus, revert, CurrentTime);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    return end;
}

} // namespace

KivHostBoxEnd KivHost_TellInBox(const char* utf8Title, const char* utf8Text, bool warning,
                                int32_t overPid) {
    if (Display* d = XOpenDisplay(nullptr)) {
        const KivHostBoxEnd end = RunBox(d, utf8Title, utf8Text, overPid);
        XCloseDisplay(d);
        return end;
    }
    SDL_ShowSimpleMessageBox(warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION,
                             utf8Title, utf8Text, nullptr);
    return KivHostBoxEnd::Answered;
}
