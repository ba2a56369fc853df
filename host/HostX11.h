// What SDL does not tell of an X11 window: its real size, whether a window manager can make
// it full screen, size changes SDL keeps to itself, and the keyboard focus X gives without a
// window manager. Without X11 (Wayland) every call answers from SDL alone.
//
// SDL takes a full-screen switch as done when it asks for it: its window size becomes the
// display's at once, whether or not a window manager ever resizes the window (without one,
// nothing does). A real size change it already expected then reports nothing.
#pragma once

#include <SDL.h>

// Before SDL starts: on an X server of several screens, SDL would list the displays of them
// all in coordinates that overlap and make the window on screen 0's; it is told to see only
// the screen DISPLAY names (as one display, its whole area).
void KivHostX11_KeepToTheNamedScreen();
// Hints that keep the window's content at 4:3 (where the window manager honours them) with
// the given minimum size.
void KivHostX11_LockAspect(SDL_Window* window, int minW, int minH);
// Asks the window manager to place the window by its content (static gravity): a position
// asked for is the content's top left, not that of the frame the manager puts round it. The
// window's other size hints stay.
void KivHostX11_PlaceByContent(SDL_Window* window);
// The window's drawable size in pixels as the X server has it; SDL's when not on X11.
void KivHostX11_DrawableSize(SDL_Window* window, int* w, int* h);
// False on X11 when no window manager that supports full-screen windows is running.
bool KivHostX11_CanGoFullscreen(SDL_Window* window);
// Whether the window manager has carried out a switch to full screen (`on`) or back: the
// window's _NET_WM_STATE says so and the window is shown again (or hidden by the manager).
// Some managers (metacity) take the window out of its frame and put it in another for the
// switch, unmapping it and moving the keyboard focus meanwhile. True where not on X11.
bool KivHostX11_FullscreenCarriedOut(SDL_Window* window, bool on);
// Whether this event is one of the manager's doings to the window while it reframes it: a map,
// unmap, reparent, configure, focus change or a change of its _NET_WM_STATE.
bool KivHostX11_ReframeEvent(const SDL_Event& e, SDL_Window* window);
// Lets SDL hand on the X server's own events (needed by KivHostX11_ConfiguredSize).
void KivHostX11_WatchServerEvents();
// Watches the connection and the window (null: no window any more): when the server ends or
// drops the connection, errors tell that the window was destroyed, or any other X error comes
// (whose default handler would exit), the process ends through KivHost_EndForLostDisplay
// (host/HostSession.h).
void KivHostX11_WatchConnection(SDL_Window* window);
// The same end when this event tells that the window was destroyed from outside.
void KivHostX11_EndIfDestroyed(const SDL_Event& e, SDL_Window* window);
// For tests: which of the two tellings of a destroyed window end the process (its errors, its
// DestroyNotify), so that each is shown to serve alone.
void KivHostX11_SetLossPathsForTests(bool errors, bool destroyNotify);
// The size the X server gives the window in this event (sent on every move and resize);
// false for any other event.
bool KivHostX11_ConfiguredSize(const SDL_Event& e, SDL_Window* window, int* w, int* h);
// The keyboard focus that follows the pointer, which X gives once no window manager hands it
// out (a manager that ends leaves the focus to the pointer) and SDL does not report: +1 when
// this event gives the window the keys, -1 when it takes them away, 0 for any other event.
// While the focus follows the pointer, the pointer entering and leaving the window count.
// Where no window manager runs, the pointer leaving the window counts whatever the focus (SDL
// gives its window the keys, and they stay there wherever the pointer goes), and entering it
// counts while the keys are the window's.
int KivHostX11_PointerFocusChange(const SDL_Event& e, SDL_Window* window);
// A button pressed in the window while it has no keyboard focus and no window manager runs,
// which would give it the focus on that click: the window takes the focus itself.
void KivHostX11_FocusOnClick(const SDL_Event& e, SDL_Window* window);
// True on X11 where no window manager runs: nothing then gives the window the keyboard on a
// click (KivHostX11_FocusOnClick takes it after its press has come).
bool KivHostX11_KeysComeWithoutClicks(SDL_Window* window);
// Brings the top-level window of the process `pid` (by its _NET_WM_PID) forward on the
// display DISPLAY names: activated through the window manager where one runs, else raised.
// False when no such window was found.
bool KivHostX11_RaiseWindowOfProcess(int pid);
// The top-level window of the process `pid` (by its _NET_WM_PID) on the display `display`
// (an Xlib connection); 0 when there is none.
unsigned long KivHostX11_WindowOfProcessOn(struct _XDisplay* display, int pid);
// Whether a window manager runs on the display `display` (an Xlib connection).
bool KivHostX11_ManagerRunningOn(struct _XDisplay* display);
// Asks the window manager of `display` to activate its top-level window `window`, as the
// user asked for it; false, nothing sent, where no manager runs or it does not support that.
bool KivHostX11_AskToActivate(struct _XDisplay* display, unsigned long window);
// The property a second start's box names the process it stands for by (its _NET_WM_PID).
constexpr const char* kKivHostX11BoxOverPid = "_KIV_BOX_OVER_PID";
// The mark the boxes standing for a process put on its window: the list of their windows, to
// which each box adds its own as it opens and from which it takes it as it goes (a box killed
// leaves it behind).
constexpr const char* kKivHostX11BoxesStanding = "_KIV_BOXES_STANDING";
// Watches the window's mark (null: no window any more), which tells the program of the boxes
// standing for it without a look at any other window.
void KivHostX11_WatchBoxMark(SDL_Window* window);
// Notes that the mark changed when this event tells so: it is read again at the next look.
void KivHostX11_NoteBoxMark(const SDL_Event& e, SDL_Window* window);
// A button press on the window while a box of a second start stands for this process (a
// viewable window the mark lists that names it by kKivHostX11BoxOverPid and whose process, on
// this machine, is not stopped): the box is raised and given the keyboard, and the press's X
// button number is answered, for the press, its drag and its release to reach nothing. 0 for
// any other event, or where no box stands.
unsigned KivHostX11_PressForTheBox(const SDL_Event& e, SDL_Window* window);
// The keys given to the window while such a box stands (a click under a manager that focuses
// what is clicked, the pointer entering it where the focus follows the pointer): the box is
// raised and given them back. False where no box stands.
bool KivHostX11_KeysToStandingBox(SDL_Window* window);
// The X button number this event releases on the window; 0 for any other event.
unsigned KivHostX11_ReleasedButton(const SDL_Event& e, SDL_Window* window);
