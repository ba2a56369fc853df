// A host for the shell's tests: a fake clock, a script of timed events and a log of what
// the shell asked of the window.
#pragma once

#include "platform/KivGrund.h"
#include "host/HostApp.h"
#include "host/HostGLOffscreen.h"

#include <deque>
#include <string>
#include <vector>

// Time passes only when the shell waits or sleeps, so a test runs at full speed and gives the same
// result each time. Tests set the public fields to shape the host's answers, then read the log and
// fields to see what was done.
class KivScriptedHost final : public KivHostApp {
public:
    double now = 1000.0;
    int32_t displayW = 1920, displayH = 1080;
    // Refuses only the switch to fullscreen; switching back always succeeds. A refused request
    // changes nothing and leaves no log line.
    bool fullscreenRefused = false;
    // The window manager has carried out a switch from then on (a large value: never).
    double fullscreenSettlesAt = 0;
    bool noOpenGL = false; // the window comes without a drawing context
    bool hidden = false, zoomed = false, fullscreen = false, cursorVisible = true;
    KivHostRect content{0, 0, 0, 0};
    std::vector<KivHostRect> displays; // empty: only the main display's size is known
    std::deque<KivHostEvent> script;   // in time order
    std::vector<std::string> log;
    KivHostOffscreen* context = nullptr;

    // Appends without sorting, and WaitEvent looks only at the front, so an event added out of
    // order is held up behind a later one.
    void At(double t, KivHostEvent e) {
        e.time = t;
        script.push_back(e);
    }
    static KivHostEvent Of(KivHostEvent::Kind kind, int32_t button = -1) {
        KivHostEvent e;
        e.kind = kind;
        e.button = button;
        return e;
    }

    bool Init() override { return true; }
    bool MainDisplaySize(int32_t* w, int32_t* h) override {
        *w = displayW;
        *h = displayH;
        return true;
    }
    bool DisplayRects(std::vector<KivHostRect>* rects) override {
        *rects = displays;
        return !displays.empty();
    }
    ~KivScriptedHost() override { KivHost_DestroyOffscreenContext(&context); }
    // The window's drawable is an offscreen context of the content size.
    bool CreateMainWindow(const KivHostRect& r, const char* title, int32_t minW,
                          int32_t minH) override {
        content = r;
        // The old context goes before the new one is made, so creating a window twice leaves one
        // context. With noOpenGL the call still succeeds and context stays null.
        KivHost_DestroyOffscreenContext(&context);
        if (!noOpenGL) {
            context = KivHost_CreateOffscreenContext(r.w, r.h);
            if (!context) return false;
        }
        log.push_back(std::string("window ") + title + " " + std::to_string(r.w) + "x" +
                      std::to_string(r.h) + " at " + std::to_string(r.x) + "," +
                      std::to_string(r.y) + " min " + std::to_string(minW) + "x" +
                      std::to_string(minH));
        return true;
    }
    void* NativeWindow() override { return nullptr; }
    void DestroyMainWindow() override {
        KivHost_DestroyOffscreenContext(&context);
        log.push_back("destroy");
    }
    // Fullscreen reports the whole display but leaves content alone, so the windowed rectangle is
    // back as soon as fullscreen ends.
    bool ContentRect(KivHostRect* r) override {
        *r = fullscreen ? KivHostRect{0, 0, displayW, displayH} : content;
        return true;
    }
    void SetContentRect(const KivHostRect& r) override { content = r; }
    bool IsZoomed() override { return zoomed; }
    void SetZoomed(bool z) override { zoomed = z; }
    void Raise() override { log.push_back("raise"); }
    void Hide() override {
        hidden = true;
        log.push_back("hide");
    }
    void Unhide() override {
        hidden = false;
        log.push_back("unhide");
    }
    bool IsHidden() override { return hidden; }
    // Delivers the front event if it falls due within the timeout, moving the clock forward to it.
    // At 1000.0 with a timeout of 0.5, an event at 1000.3 is returned with the clock at 1000.3;
    // with none due, the clock moves to 1000.5 and the result is false. An overdue event never
    // turns the clock back.
    bool WaitEvent(double timeout, KivHostEvent* e) override {
        if (!script.empty() && script.front().time <= now + timeout) {
            if (script.front().time > now) now = script.front().time;
            *e = script.front();
            script.pop_front();
            return true;
        }
        now += timeout > 0 ? timeout : 0;
        return false;
    }
    bool MouseEventPending() override { return false; }
    double Now() override { return now; }
    void Sleep(double s) override { now += s; }
    bool SetFullscreen(bool on) override {
        if (on && fullscreenRefused) return false;
        fullscreen = on;
        log.push_back(on ? "fullscreen on" : "fullscreen off");
        return true;
    }
    // The direction asked about is ignored. With the default of 0 a switch settles at once, as the
    // clock starts at 1000; setting now + 2 makes the shell wait two seconds.
    bool FullscreenSettled(bool) override { return now >= fullscreenSettlesAt; }
    void ShowCursor(bool visible) override {
        cursorVisible = visible;
        log.push_back(visible ? "cursor shown" : "cursor hidden");
    }
};
