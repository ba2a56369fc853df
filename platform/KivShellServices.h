// What the platform shell needs of the layers above it: the application's frame function
// and the desktop's quit and key entries. The shell sits below both, so it cannot call them
// by name; main registers them before the event loop runs. An entry left null keeps its
// default, which lets the shell run alone (in its own tests, or before a desktop exists).
#pragma once

struct KivKeyReport;

struct KivShellServices {
    // The application's frame function, once per frame after launching
    // (wimblecraw::OnFrame). Default: nothing.
    void (*OnFrame)() = nullptr;
    // The terminate request while the quit is not confirmed: the desktop starts its quit
    // sequence and confirms with KivGrund_QuitNow when it has finished
    // (cKiv_Desktop::OnQuitRequest). Default: confirm at once.
    void (*OnQuitRequest)() = nullptr;
    // Every key report (cKiv_Desktop::OnKeyReport). Default: the key is dropped.
    void (*OnKeyReport)(KivKeyReport* report) = nullptr;
    // Once per process, at the first launch, before the launch callback
    // (KivCyberFont_Init). Default: nothing.
    void (*KivCyberFont_Init)() = nullptr;
    // The display or the window gone while the program runs, with no display left to draw
    // on: saves what needs none and answers the exit status (wimblecraw::OnDisplayLost).
    // Default: nothing saved, kKivDisplayLostExitStatus.
    int (*OnDisplayLost)() = nullptr;
};

// The program's start, which main runs before the event loop: it registers the entries
// below and calls the application's start function. The application registers it before
// main runs, from a file compiled into the program itself, so that main names no layer
// above the shell. Kept apart from the entries: the reset for tests leaves it alone.
void KivGrund_SetProgramStart(void (*start)());
// Runs the registered start; false (and nothing run) when none was registered.
bool KivGrund_RunProgramStart();

// Replaces the registered entries; the shell's state reset for tests clears them.
void KivGrund_SetShellServices(const KivShellServices& services);
const KivShellServices& KivGrund_GetShellServices();
