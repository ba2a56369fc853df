// The one-run lock: held by one process at a time, its holder's id readable by the next
// start, dropped by the system when the holder dies however it dies; and the display check of
// the SDL host, which runs on a window-less video driver only where one is asked for.
#include "host/HostApp.h"
#include "host/HostInstance.h"
#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The answer another process gets, with the holder id it read.
struct Answer {
    int lock = -1;
    int32_t holder = -1;
};

Answer AskFromAnotherProcess(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // As a process of its own: the copy of the parent's descriptor is no lock of its own.
        KivHost_UnlockInstance();
        Answer a;
        a.lock = int(KivHost_LockInstance(folder, "Running.lock", &a.holder));
        (void)!write(fds[1], &a, sizeof a);
        _exit(0);
    }
    close(fds[1]);
    Answer a;
    if (read(fds[0], &a, sizeof a) != sizeof a) a = {};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return a;
}

} // namespace

TEST(HostInstance, OneProcessHoldsTheLockAndTheNextStartReadsItsId) {
    KivTestHome home;
    const std::string folder = home.Path(".local/share/Kivlane/Wbc");
    int32_t holder = -1;
    ASSERT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder), KivHostInstanceLock::Taken)
        << "the folder is made for the lock";
    EXPECT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder), KivHostInstanceLock::Taken)
        << "taken again by its holder";

    const Answer other = AskFromAnotherProcess(folder);
    EXPECT_EQ(other.lock, int(KivHostInstanceLock::HeldByAnother));
    EXPECT_EQ(other.holder, int32_t(getpid()));

    KivHost_UnlockInstance();
    EXPECT_EQ(AskFromAnotherProcess(folder).lock, int(KivHostInstanceLock::Taken));

    // A folder that cannot be made leaves the run unguarded rather than refused.
    KivTestHome::Put(home.Path("file"), "x");
    EXPECT_EQ(KivHost_LockInstance(home.Path("file/Wbc"), "Running.lock", &holder),
              KivHostInstanceLock::Unavailable);
}

TEST(HostInstance, AKilledHolderLeavesTheLockFree) {
    KivTestHome home;
    const std::string folder = home.Path(".local/share/Kivlane/Wbc");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        int32_t holder = 0;
        const char taken =
            KivHost_LockInstance(folder, "Running.lock", &holder) == KivHostInstanceLock::Taken;
        (void)!write(ready[1], &taken, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    EXPECT_TRUE(taken);
    EXPECT_EQ(AskFromAnotherProcess(folder).lock, int(KivHostInstanceLock::HeldByAnother));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(AskFromAnotherProcess(folder).lock, int(KivHostInstanceLock::Taken));
}

TEST(HostAppSdl, AWindowLessVideoDriverServesOnlyWhereItIsAskedFor) {
    struct Case {
        const char* display; // null: unset
        const char* driver;  // SDL_VIDEODRIVER, null: unset
        bool runs;
    };
    const Case kCases[] = {
        {nullptr, nullptr, false},
        {":999", nullptr, false},
        {nullptr, "offscreen", true},
    };
    const std::optional<std::string> display =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                     " SDL_VIDEODRIVER=" + (c.driver ? c.driver : "(unset)"));
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.driver ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(KivHost_SdlApp()->Init(), c.runs);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    unsetenv("SDL_VIDEODRIVER");
    display ? setenv("DISPLAY", display->c_str(), 1) : unsetenv("DISPLAY");
}
