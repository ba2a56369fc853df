// The application object bases. The application's own object derives from App; nothing in
// the engine calls its virtual operations, the shell drives the application through the
// functions it registers.
#pragma once

namespace kivlane::app {

class IApplicationDelegate {
public:
    virtual void ReleaseResources() = 0;
    virtual ~IApplicationDelegate() = default;
};

class App : public IApplicationDelegate {
public:
    // Creates the Application singleton when there is none and becomes its delegate.
    App();
    // Clears the singleton's delegate when the singleton exists.
    ~App() override;
    void ReleaseResources() override {}
};

// The process-wide application singleton.
class Application {
public:
    Application();
    // Clears the global pointer.
    virtual ~Application();
    // The singleton, or null before the first App is made.
    static Application* Instance();

    App* delegate = nullptr;
};

// Called by the clipboard commands around their picture operation (the end hook also when
// the operation ends early); they do nothing here.
void OperationBeginHook();
void OperationEndHook();

} // namespace kivlane::app
