// The top-level drawing application: its start function and the callbacks the engine runs.
#pragma once

#include "foundation/KivApp.h"

#include <cstdint>

namespace wimblecraw {

class App : public kivlane::app::App {};

// Called by main before the event loop: the window fraction 0.71, the application object,
// then the engine start with the launch and shutdown callbacks.
void Start();
// The launch callback: run once when launching has finished.
void Launch();
// The shutdown callback: deletes the application identity.
void OnShutdown();
// The frame function: once per frame after launching; never blocks.
void OnFrame();
// The activation callback (1 active, 0 inactive); ignored while a call is running.
void OnActivation(int32_t active);

// The application object, null before Start.
App* GetApp();
// Seconds between the two latest frames (0 on the first).
double FrameDelta();
// The launch time: whole seconds since the reference date, stored twice.
extern uint32_t gLaunchTime[2];

} // namespace wimblecraw
