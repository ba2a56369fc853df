// The real program, in a process of its own on a display of its own, after a stroke on its
// active window when the session around it ends: a hang-up (a terminal closing), the X server
// ending (a logout), the window destroyed from outside or its client killed. Each saves the
// drawing and the settings, ends with its status and never aborts, also when its standard
// error is a pipe nobody reads any more, or one full that nobody reads yet (the save comes
// before the line that says why); the next start shows the stroke.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestPipe.h"
#include "host/testing/KivTestWait.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class How { kHangUp, kServerEnds, kWindowClosed, kClientKilled };

// Where the program's standard error goes: a file; a pipe whose reader has gone; a pipe the
// test fills before the end and reads only once the stroke is on disk, so that a write to it
// blocks until then.
enum class Errors { kFile, kClosedPipe, kFullPipe };

struct SessionEnd {
    const char* name;
    How how;
    int status;       // the program's exit status
    const char* says; // a line of its standard error, "" for none
    Errors errors = Errors::kFile;
};

void PrintTo(const SessionEnd& end, std::ostream* os) {
    *os << end.name;
}

// The program with its standard error where `errors` says (for a file, `file`). The shell
// sends it there and becomes the program, so the pid is the program's own.
class Program {
public:
    explicit Program(const std::string& file, Errors errors = Errors::kFile) {
        const std::string line = "exec '" + std::string(KIV_BINARY_DIR) + "/app/wimblecraw'" +
                                 (errors == Errors::kFile ? " 2>'" + file + "'" : "");
        char sh[] = "sh", c[] = "-c";
        char* argv[] = {sh, c, const_cast<char*>(line.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (errors != Errors::kFile) {
            // A pipe whose reader is gone before the program writes (a `| tee` ended with its
            // terminal), or one the test reads only later.
            pipe_.emplace(errors == Errors::kFullPipe);
            if (pipe_->Writer() >= 0)
                posix_spawn_file_actions_adddup2(&actions, pipe_->Writer(), 2);
        }
        if (posix_spawnp(&pid_, "sh", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pipe_) pipe_->CloseWriter();
    }
    ~Program() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }
    // The pipe of standard error, when it is one.
    KivTestPipe* ErrorPipe() { return pipe_ ? &*pipe_ : nullptr; }
    // The exit status (128 + the signal when one ended it), or -1 when it did not end.
    int WaitForExit() {
        int status = 0;
        if (pid_ <= 0 || !KivTest_WaitFor("the program to end",
                                          [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }))
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::optional<KivTestPipe> pipe_;
    pid_t pid_ = -1;
};

// The pixel (x, y) of a grab `w` wide, as A, R, G, B.
std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& grab, int32_t w, int32_t x, int32_t y) {
    const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
    return {grab.begin() + long(at), grab.begin() + long(at) + 4};
}

// The middle pixel of a grab.
std::vector<uint8_t> Middle(const std::vector<uint8_t>& grab, int32_t w, int32_t h) {
    return PixelAt(grab, w, w / 2, h / 2);
}

bool Near(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
    return true;
}

class WimblecrawSessionEnd : public ::testing::TestWithParam<SessionEnd> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Ends, WimblecrawSessionEnd,
    ::testing::Values(
        SessionEnd{"HangUp", How::kHangUp, 0, ""},
        SessionEnd{"ServerEnds", How::kServerEnds, 1,
                   "wimblecraw: the connection to the X display was lost\n"},
        SessionEnd{"WindowClosed", How::kWindowClosed, 1, "wimblecraw: the window was destroyed\n"},
        SessionEnd{"ClientKilled", How::kClientKilled, 1,
                   "wimblecraw: the connection to the X display was lost\n"},
        SessionEnd{"ClientKilledErrorsToAClosedPipe", How::kClientKilled, 1, "",
                   Errors::kClosedPipe},
        SessionEnd{"ClientKilledErrorsToAFullPipe", How::kClientKilled, 1,
                   "wimblecraw: the connection to the X display was lost\n", Errors::kFullPipe}),
    [](const ::testing::TestParamInfo<SessionEnd>& info) { return std::string(info.param.name); });

TEST_P(WimblecrawSessionEnd, SavesTheStrokeEndsWithItsStatusAndTheNextStartShowsIt) {
    const SessionEnd end = GetParam();
    std::optional<OwnDisplay> display(std::in_place);
    ASSERT_TRUE(display->Ready()) << "no Xvfb of our own";
    KivTestHome home;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
    const std::string errors = home.Path("errors.txt");

    std::vector<uint8_t> stroked;
    std::string said;
    {
        Program program(errors, end.errors);
        ASSERT_GT(program.Pid(), 0);
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        ASSERT_NE(id, 0u);
        const std::string w = std::to_string(id);
        // The pointer on the window gives it the keys; the start-up is done once the paper
        // shows. The stroke goes through the window's middle; its shot is taken once its end
        // is drawn too, so that the middle shows the stroke's body as a start shows it, not
        // the round head that passed over it.
        KivTest_Shell("xdotool mousemove --window " + w + " 20 20");
        int32_t gw = 0, gh = 0;
        const std::vector<uint8_t> paper = KivTest_WaitForGrab(
            w, "wimblecraw_session_end.png", "the new drawing", KivTest_ShowsNewPaper, &gw, &gh);
        ASSERT_FALSE(paper.empty());
        KivTest_Shell("xdotool " +
                      KivTest_StrokeChain(w, gw / 2 - 100, gh / 2 - 75, gw / 2 + 100, gh / 2 + 75));
        const int32_t endX = gw / 2 + 100, endY = gh / 2 + 75;
        const std::vector<uint8_t> shot = KivTest_WaitForGrab(
            w, "wimblecraw_session_end.png", "the stroke shown to its end",
            [&](const std::vector<uint8_t>& g, int32_t sw, int32_t sh) {
                return sw == gw && sh == gh && !Near(Middle(g, sw, sh), Middle(paper, gw, gh)) &&
                       !Near(PixelAt(g, sw, endX, endY), PixelAt(paper, gw, endX, endY));
            },
            &gw, &gh);
        ASSERT_FALSE(shot.empty());
        stroked = Middle(shot, gw, gh);
        ASSERT_LE(KivTest_TopLayerMap(picture).size(), 16u)
            << "the stroke was saved before the end";
        if (end.errors == Errors::kFullPipe) {
            ASSERT_TRUE(program.ErrorPipe()->Fill())
                << "the pipe of standard error could not be filled";
        }

        switch (end.how) {
        case How::kHangUp:
            kill(program.Pid(), SIGHUP);
            break;
        case How::kServerEnds:
            display->Stop();
            break;
        case How::kWindowClosed:
            KivTest_Shell("xdotool windowclose " + w);
            break;
        case How::kClientKilled:
            KivTest_Shell("xdotool windowkill " + w);
            break;
        }
        if (end.errors == Errors::kFullPipe) {
            EXPECT_TRUE(KivTest_WaitFor("the stroke saved while standard error blocks", [&] {
                return KivTest_TopLayerMap(picture).size() > 16;
            })) << "the line saying why the program ends was written before the save";
            said = program.ErrorPipe()->Drain();
        }
        EXPECT_EQ(program.WaitForExit(), end.status);
    }
    if (end.errors != Errors::kFullPipe) said = KivTestHome::Get(errors);
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    EXPECT_NE(said.find(end.says), std::string::npos) << said;
    EXPECT_GT(KivTest_TopLayerMap(picture).size(), 16u) << "the stroke was not saved";
    EXPECT_TRUE(std::filesystem::exists(home.Path(".local/share/Kivlane/Wbc/DATA2.BIN")))
        << "the settings were not saved";

    // The next start, on a display of its own again when the last one ended.
    if (end.how == How::kServerEnds) {
        display.reset();
        display.emplace();
        ASSERT_TRUE(display->Ready()) << "no second Xvfb";
    }
    Program next(home.Path("errors-next.txt"));
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    ASSERT_NE(id, 0u);
    int32_t gw = 0, gh = 0;
    EXPECT_FALSE(KivTest_WaitForGrab(
                     std::to_string(id), "wimblecraw_session_end_next.png",
                     "the stroke at the next start",
                     [&](const std::vector<uint8_t>& g, int32_t w, int32_t h) {
                         return Near(Middle(g, w, h), stroked);
                     },
                     &gw, &gh)
                     .empty());
    ASSERT_TRUE(KivTest_RequestClose(id));
    EXPECT_EQ(next.WaitForExit(), 0);
}
