// Input put on SDL's event queue as the window system would deliver it, for window tests
// above the host (they never see SDL itself). Thread-safe, as SDL's queue is.
#pragma once

// A left click (press, then release) at view pixel (x, y).
void KivTestEvents_PushClick(int x, int y);
// A key press by its SDL key name ("Return", "Escape", "A").
void KivTestEvents_PushKey(const char* name);
// The quit request of the application (what a signal or the session gives).
void KivTestEvents_PushQuit();
