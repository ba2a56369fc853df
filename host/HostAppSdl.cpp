// The application host over SDL2: one window with an OpenGL drawable, its events, full
// screen and the cursor.

#include "host/HostApp.h"
#include "host/HostClock.h"
#include "host/HostEvents.h"
#include "host/HostGLWindow.h"
#include "host/HostSession.h"
#include "host/HostX11.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

namespace {

// Where no display is asked for by name, SDL falls back to drivers that show nothing, and the
// program would run on unseen: those count only when SDL_VIDEODRIVER asks for them.
bool ShowsNoWindow(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || (asked && *asked)) return false;
    for (const char* hidden : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, hidden) == 0) return true;
    return false;
}

void SayNoDisplay(const char* why) {
    const char* display = std::getenv("DISPLAY");
    const std::string where = display && *display ? std::string("at DISPLAY=") + display
                                                  : std::string("(DISPLAY is not set)");
    std::fprintf(stderr, "wimblecraw: no display can be opened %s%s%s\n", where.c_str(),
                 why && *why ? ": " : "", why ? why : "");
}

class SdlApp final : public KivHostApp {
public:
    bool Init() override {
        if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
        // One close request per click on the close button, not a second quit event.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // SDL drops a press that comes within 10 ms of the keys coming to the window (read
        // together after a busy moment, say): the shell tells an activating click itself.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        KivHostX11_KeepToTheNamedScreen();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SayNoDisplay(SDL_GetError());
            return false;
        }
        if (ShowsNoWindow(SDL_GetCurrentVideoDriver())) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SayNoDisplay(nullptr);
            return false;
        }
        // SDL stamps events in milliseconds since its start: move them onto the clock.
        mConverter.SetTimeOffset(KivHost_MonotonicSeconds() - SDL_GetTicks64() / 1000.0);
        return true;
    }

    bool MainDisplaySize(int32_t* w, int32_t* h) override {
        SDL_DisplayMode mode;
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
        *w = mode.w;
        *h = mode.h;
        return true;
    }

    bool DisplayRects(std::vector<KivHostRect>* rects) override {
        rects->clear();
        const int n = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
        for (int i = 0; i < n; ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(i, &b) == 0) rects->push_back({b.x, b.y, b.w, b.h});
        }
        return !rects->empty();
    }

    int32_t MainDisplayBitsPerPixel() override {
        SDL_DisplayMode mode;
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
        return int32_t(SDL_BITSPERPIXEL(mode.format));
    }

    bool CreateMainWindow(const KivHostRect& r, const char* title, int32_t minW,
                          int32_t minH) override {
        if (mWindow) return true;
        if (!KivHost_SetGLWindowAttributes()) {
            SDL_Log("window: %s", KivHost_GLWindowError());
            return false;
        }
        mWindow = SDL_CreateWindow(title, r.x, r.y, r.w, r.h,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!mWindow) {
            SDL_Log("window: %s", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(mWindow, minW, minH);
        // The window keeps the engine's 4:3 content shape where the window manager honours it.
        KivHostX11_LockAspect(mWindow, minW, minH);
        // The place kept in the settings is the content's; without this a window manager
        // would put its frame there, and the content below and right of it at every start.
        KivHostX11_PlaceByContent(mWindow);
        KivHostX11_WatchServerEvents();
        KivHostX11_WatchConnection(mWindow);
        KivHostX11_WatchBoxMark(mWindow);
        KivHost_WatchHangUp();
        KivHostX11_DrawableSize(mWindow, &mServerW, &mServerH);
        SDL_RaiseWindow(mWindow);
        return true;
    }

    void* NativeWindow() override { return mWindow; }

    void DestroyMainWindow() override {
        if (!mWindow) return;
        KivHostX11_WatchConnection(nullptr);
        KivHostX11_WatchBoxMark(nullptr);
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }

    bool ContentRect(KivHostRect* r) override {
        if (!mWindow) return false;
        SDL_GetWindowPosition(mWindow, &r->x, &r->y);
        SDL_GetWindowSize(mWindow, &r->w, &r->h);
        return true;
    }

    void SetContentRect(const KivHostRect& r) override {
        if (!mWindow) return;
        SDL_SetWindowSize(mWindow, r.w, r.h);
        // SDL takes off the frame's extents it knows, which only come some events after the
        // window is shown; the window manager places the content itself
        // (KivHostX11_PlaceByContent), so they are given back and the content lands at r whether
        // SDL knows them yet or not.
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right);
        SDL_SetWindowPosition(mWindow, r.x + left, r.y + top);
    }

    bool IsZoomed() override { return Flags() & SDL_WINDOW_MAXIMIZED; }
    void SetZoomed(bool zoomed) override {
        if (!mWindow) return;
        if (zoomed)
            SDL_MaximizeWindow(mWindow);
        else
            SDL_RestoreWindow(mWindow);
    }
    void Raise() override {
        if (mWindow) SDL_RaiseWindow(mWindow);
    }
    void Hide() override {
        if (mWindow) SDL_MinimizeWindow(mWindow);
    }
    void Unhide() override {
        if (mWindow) SDL_RestoreWindow(mWindow);
    }
    bool IsHidden() override { return Flags() & SDL_WINDOW_MINIMIZED; }

    bool WaitEvent(double timeout, KivHostEvent* out) override {
        const double deadline = KivHost_MonotonicSeconds() + std::max(0.0, timeout);
        SDL_Event e;
        for (;;) {
            if (HungUp(out)) return true;
            const double left = deadline - KivHost_MonotonicSeconds();
            // SDL waits in whole milliseconds; the last fraction is slept precisely.
            const int ms = left > 0 ? int(left * 1000.0) : 0;
            const bool got = ms > 0 ? SDL_WaitEventTimeout(&e, ms) : SDL_PollEvent(&e);
            if (got) {
                KivHostX11_EndIfDestroyed(e, mWindow);
                if (KivHostX11_ReframeEvent(e, mWindow)) mLastReframe = KivHost_MonotonicSeconds();
                KivHostX11_NoteBoxMark(e, mWindow);
                if (ServerResized(e, out)) return true;
                if (PointerFocus(e, out)) {
                    if (KeysBackToTheBox(*out)) continue;
                    return true;
                }
                if (HeldForTheBox(e)) continue;
                KivHostX11_FocusOnClick(e, mWindow);
                if (mConverter.Convert(e, uint16_t(SDL_GetModState()), out)) {
                    if (KeysBackToTheBox(*out)) continue;
                    NoteKeysHandedBack(out);
                    return true;
                }
                continue;
            }
            const double rest = deadline - KivHost_MonotonicSeconds();
            if (rest <= 0) return false;
            if (ms == 0) Sleep(rest);
        }
    }

    bool MouseEventPending() override {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL) > 0;
    }

    double Now() override { return KivHost_MonotonicSeconds(); }

    void Sleep(double seconds) override {
        if (!(seconds > 0)) return;
        timespec ts;
        ts.tv_sec = time_t(seconds);
        ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
        nanosleep(&ts, nullptr);
    }

    // Refused when no window manager could carry it out: SDL would take the switch as done
    // and report the display's size for a window that keeps its own.
    bool SetFullscreen(bool on) override {
        if (!mWindow || (on && !KivHostX11_CanGoFullscreen(mWindow))) return false;
        // The manager's first doings may still be on their way, its state set already.
        mLastReframe = KivHost_MonotonicSeconds();
        return SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }

    // The manager's doings come in one burst; between two of them the window can look done
    // (metacity sets the state before it unmaps the window to reframe it): done counts once
    // nothing came for a while and the window has looked done for a moment.
    bool FullscreenSettled(bool on) override {
        constexpr double kQuietSeconds = 0.25, kDoneSeconds = 0.1;
        if (!mWindow) return true;
        const double now = KivHost_MonotonicSeconds();
        if (now - mLastReframe < kQuietSeconds || !KivHostX11_FullscreenCarriedOut(mWindow, on)) {
            mLooksDoneSince = 0;
            return false;
        }
        if (mLooksDoneSince == 0) mLooksDoneSince = now;
        return now - mLooksDoneSince >= kDoneSeconds;
    }

    void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    // The window and SDL's connection to the display gone, so that the next Init opens the
    // display DISPLAY names then.
    void EndVideo() {
        DestroyMainWindow();
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    uint32_t Flags() const { return mWindow ? SDL_GetWindowFlags(mWindow) : 0; }
    // A size the X server gave the window, which SDL reports only when it did not expect it.
    bool ServerResized(const SDL_Event& e, KivHostEvent* out) {
        int w = 0, h = 0;
        if (!KivHostX11_ConfiguredSize(e, mWindow, &w, &h) || (w == mServerW && h == mServerH))
            return false;
        mServerW = w, mServerH = h;
        *out = KivHostEvent{};
        out->kind = KivHostEvent::Resized;
        out->time = KivHost_MonotonicSeconds();
        return true;
    }
    // A hang-up asks to quit as SIGTERM does, which SDL reports as its quit event.
    static bool HungUp(KivHostEvent* out) {
        if (!KivHost_TakeHangUp()) return false;
        *out = KivHostEvent{};
        out->kind = KivHostEvent::QuitRequested;
        out->time = KivHost_MonotonicSeconds();
        return true;
    }
    // Focus SDL does not report: the X server's where no window manager runs.
    bool PointerFocus(const SDL_Event& e, KivHostEvent* out) {
        const int change = KivHostX11_PointerFocusChange(e, mWindow);
        if (change == 0) return false;
        *out = KivHostEvent{};
        out->kind = change > 0 ? KivHostEvent::BecameActive : KivHostEvent::ResignActive;
        out->noClick = true;
        out->time = KivHost_MonotonicSeconds();
        return true;
    }
    // Where no window manager runs, no click hands the window the keys (it takes them itself
    // on a press, passed on by then): keys given back, as a box answered gives them, are no
    // activating click.
    void NoteKeysHandedBack(KivHostEvent* out) const {
        if (out->kind == KivHostEvent::BecameActive && KivHostX11_KeysComeWithoutClicks(mWindow))
            out->noClick = true;
    }
    // A press while a second start's box stands for this run gives the box the keys
    // (KivHostX11_PressForTheBox); SDL's event of it, which follows at once in the queue, its
    // drag and its release reach no one, so nothing is drawn under the box.
    bool HeldForTheBox(const SDL_Event& e) {
        SDL_Event made;
        if (const unsigned button = KivHostX11_PressForTheBox(e, mWindow)) {
            SDL_PeepEvents(&made, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL);
            // The wheel's buttons (4 to 7) are released at once and make no event of that.
            if (button < 32 && (button < 4 || button > 7)) mBoxButtons |= 1u << button;
            return true;
        }
        const unsigned released = KivHostX11_ReleasedButton(e, mWindow);
        if (released && released < 32 && (mBoxButtons & (1u << released))) {
            mBoxButtons &= ~(1u << released);
            SDL_PeepEvents(&made, 1, SDL_GETEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP);
            return true;
        }
        return mBoxButtons != 0 && e.type == SDL_MOUSEMOTION;
    }
    // The keys that come to the window while such a box stands go back to it: the run stays
    // inactive, and does not raise itself over the box.
    bool KeysBackToTheBox(const KivHostEvent& e) const {
        return e.kind == KivHostEvent::BecameActive && KivHostX11_KeysToStandingBox(mWindow);
    }
    SDL_Window* mWindow = nullptr;
    int mServerW = 0, mServerH = 0;
    uint32_t mBoxButtons = 0;
    double mLastReframe = 0;    // the manager's last doing to the window (monotonic seconds)
    double mLooksDoneSince = 0; // a switch looked carried out since; 0 not
    KivHostEventConverter mConverter;
};

} // namespace

KivHostApp* KivHost_SdlApp() {
    static SdlApp app;
    return &app;
}

void KivHost_EndVideoForTests() {
    static_cast<SdlApp*>(KivHost_SdlApp())->EndVideo();
}
