// The application host: the one window, its events, activation, hiding, full screen, the
// cursor and the clock, as the shell's event loop needs them.
//
// The shell talks to a KivHostApp; the program uses the SDL2 one, tests a scripted one.
// Events arrive already in the engine's terms: platform button numbers (0 left, 1 right,
// 2 middle, 3.. others), the platform's virtual key codes, Mac Roman characters, the
// engine's modifier bits and times on the monotonic clock.
#pragma once

#include <cstdint>
#include <vector>

// Screen pixels from the desktop's top left, where the main display usually starts.
struct KivHostRect {
    int32_t x, y, w, h;
};

struct KivHostEvent {
    enum Kind : uint8_t {
        None,
        MouseDown,
        MouseUp,
        MouseMoved,
        MouseDragged,
        MouseWheel,
        KeyDown,
        BecameActive,   // focus gained
        ResignActive,   // focus lost
        Minimized,      // the window was minimised: hide the application
        CloseRequested, // the window's close button
        QuitRequested,  // the session or a signal asks the program to end
        Resized,
        Moved,
        Exposed,
    };
    Kind kind = None;
    int32_t button = -1;       // mouse: platform button number, -1 none
    float x = 0, y = 0;        // mouse: view pixels from the top left
    float dx = 0, dy = 0;      // relative motion; wheel steps in dy (+1 away from the user)
    uint8_t virtualKey = 0xFF; // key: platform virtual key code (0xFF: none)
    uint8_t character = 0;     // key: Mac Roman, 0 none
    uint16_t mods = 0;         // option 1, command 2, shift 4
    bool control = false;      // mouse: the control modifier (makes a press button 2)
    bool noClick = false;      // BecameActive: given by no click; a press after it is drawing
    double time = 0;           // monotonic seconds
};

class KivHostApp {
public:
    virtual ~KivHostApp() = default;
    // Starts the video side; false, once said on standard error, when no display can be used.
    virtual bool Init() = 0;
    virtual bool MainDisplaySize(int32_t* w, int32_t* h) = 0;
    virtual int32_t MainDisplayBitsPerPixel() { return 32; }
    // Every display the window can be on, the main display first, in the coordinates of
    // ContentRect; false when they are not known.
    virtual bool DisplayRects(std::vector<KivHostRect>* rects) {
        rects->clear();
        return false;
    }
    // The main window with an OpenGL drawable, shown and focused.
    virtual bool CreateMainWindow(const KivHostRect& content, const char* utf8Title, int32_t minW,
                                  int32_t minH) = 0;
    // The native window (an SDL_Window*) for the OpenGL view; null when there is none.
    virtual void* NativeWindow() = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool ContentRect(KivHostRect* r) = 0;
    virtual void SetContentRect(const KivHostRect& r) = 0;
    virtual bool IsZoomed() = 0;
    virtual void SetZoomed(bool zoomed) = 0;
    virtual void Raise() = 0;
    virtual void Hide() = 0;
    virtual void Unhide() = 0;
    virtual bool IsHidden() = 0;
    // The next event, waiting at most `timeoutSeconds` (0: only what is queued); false
    // when none came.
    virtual bool WaitEvent(double timeoutSeconds, KivHostEvent* event) = 0;
    // A mouse event is waiting (not taken from the queue).
    virtual bool MouseEventPending() = 0;
    virtual double Now() = 0;
    virtual void Sleep(double seconds) = 0;
    // Desktop full screen of the same window; false when refused.
    virtual bool SetFullscreen(bool on) = 0;
    // Whether the window manager has carried out the last switch (to full screen when `on`)
    // and has since left the window alone for a moment: a manager that reframes the window
    // for the switch moves the keyboard focus away and back meanwhile. True where nothing
    // reframes the window.
    virtual bool FullscreenSettled(bool on) {
        (void)on;
        return true;
    }
    virtual void ShowCursor(bool visible) = 0;
};

// The SDL2 host of the program.
KivHostApp* KivHost_SdlApp();
// Closes its window and its connection to the display, for tests that run the program again
// in one process, maybe on another display.
void KivHost_EndVideoForTests();
// For tests: how often the program looked for a second start's box standing for it (at a
// press, or the keys given to it) and the X requests those looks sent, by Xlib's own count of
// the requests on its connection.
struct KivHostBoxLooks {
    uint64_t looks = 0;
    uint64_t requests = 0;
};
KivHostBoxLooks KivHost_BoxLooksForTests();
