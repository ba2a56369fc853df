/*
 * Links an App to the process-wide Application object through its delegate pointer.
 */
#include "foundation/KivApp.h"

namespace kivlane::app {

namespace {
Application* gApplication = nullptr;
}

App::App() {
    // The Application constructor stores itself in gApplication, so the result of new needs no
    // keeping and the next line finds the pointer set.
    if (!gApplication) new Application(); // lives for the process
    gApplication->delegate = this;
}

App::~App() {
    if (gApplication) gApplication->delegate = nullptr;
}

Application::Application() {
    gApplication = this;
}

Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::Instance() {
    return gApplication;
}

void OperationBeginHook() {}
void OperationEndHook() {}

} // namespace kivlane::app
