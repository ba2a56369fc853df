// The real program under Xvfb with a temporary home: its window, real X input, and the close
// button leading through the quit handshake to a clean exit.
#include <gtest/gtest.h>

#include "platform/host/tests/HostXTest.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

class WimblecrawProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/wimblecraw-home-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    void Start() {
        const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
        ASSERT_TRUE(std::filesystem::exists(program)) << program;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    // The exit status, or -1 when the program did not end within `seconds`.
    int WaitForExit(double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string home_;
    pid_t pid_ = -1;
};

} // namespace

TEST_F(WimblecrawProgram, OpensItsWindowTakesInputAndQuitsByTheCloseButton) {
    Start();
    const unsigned long window = KivTest_WaitForWindow("Wimblecraw", 20);
    ASSERT_NE(window, 0u) << "no window titled Wimblecraw";
    const std::string w = std::to_string(window);
    // 4:3 at 0.71 of the 1280 x 1024 screen, width a multiple of 16, centred.
    EXPECT_EQ(KivTest_Shell("xdotool getwindowgeometry --shell " + w +
                            " | grep -v WINDOW | tr '\\n' ' '"),
              "X=192 Y=176 WIDTH=896 HEIGHT=672 SCREEN=0 ");
    const KivTestSizeHints hints = KivTest_SizeHints(window);
    ASSERT_TRUE(hints.ok);
    EXPECT_EQ(hints.minW, 240);
    EXPECT_EQ(hints.minH, 240);
    EXPECT_EQ(hints.aspectX, 4);
    EXPECT_EQ(hints.aspectY, 3);

    KivTest_Shell("xdotool mousemove --window " + w + " 300 200 click 1 key a Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(WaitForExit(0), -1) << "the program ended on its own";

    ASSERT_TRUE(KivTest_RequestClose(window));
    EXPECT_EQ(WaitForExit(10), 0);
}

TEST_F(WimblecrawProgram, SigtermAsksToQuitAndEndsCleanly) {
    Start();
    ASSERT_NE(KivTest_WaitForWindow("Wimblecraw", 20), 0u);
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitForExit(10), 0);
}
