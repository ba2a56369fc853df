// The real program started as its own process beside the one a test runs, and the box a start
// tells in before its window exists.
#pragma once

#include "host/testing/HostXTest.h"
#include "host/testing/KivTestWait.h"

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The glyph strips the program's start needs, put into a test home's Data folder (KivTestHome
// points KIV_DATA_DIR at $HOME/Data, which its runs in the test's own process leave without a
// font), where the program would end at its start without them. Any other Data folder is left
// as the test made it.
inline void KivTest_GiveDataTheFonts() {
    const char* data = std::getenv("KIV_DATA_DIR");
    const char* home = std::getenv("HOME");
    if (!data || !home || std::string(data) != std::string(home) + "/Data") return;
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    for (const char* name : {"font.jpg", "icons.jpg"})
        std::filesystem::copy_file(std::string(KIV_SOURCE_DIR) + "/resources/Data/" + name,
                                   std::string(data) + "/" + name,
                                   std::filesystem::copy_options::skip_existing, ec);
}

// The program as its own process, its standard error written to `errPath`, with `env`; the
// Data folder of KIV_DATA_DIR gets the fonts first.
inline pid_t KivTest_SpawnProgram(const std::string& errPath, char* const* env = environ) {
    KivTest_GiveDataTheFonts();
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    FILE* err = std::fopen(errPath.c_str(), "w");
    if (!err) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    std::fclose(err);
    return pid;
}

// The exit status (128 + the signal for a killed one), or -1 when it did not end in time.
inline int KivTest_WaitForExit(pid_t pid, double seconds = kKivTestDeadlineSeconds) {
    int status = 0;
    if (!KivTest_PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends a program this process started that still runs, and reaps it. One that ended and was
// reaped already is left alone: its number may be another process's by now.
inline void KivTest_EndIfRunning(pid_t pid) {
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The windows titled "Wimblecraw" (framed ones too) that are boxes, by their size: the
// program's window is never so low. Through xwininfo: xdotool does not read every form of a
// name.
inline std::vector<unsigned long> KivTest_Boxes() {
    std::istringstream lines(KivTest_Shell(
        "xwininfo -root -tree 2>/dev/null | grep '\"Wimblecraw\":' | awk '{print $1, $(NF-1)}'"));
    std::vector<unsigned long> boxes;
    for (std::string hex, size; lines >> hex >> size;) {
        const size_t x = size.find('x');
        const long h = x == std::string::npos ? 0 : std::strtol(size.c_str() + x + 1, nullptr, 10);
        if (h > 0 && h < 240) boxes.push_back(std::strtoul(hex.c_str(), nullptr, 16));
    }
    return boxes;
}

// The box a start opened, once it has the keyboard (its keys then go nowhere else); 0 when
// none came, or the start `pid` ended first.
inline unsigned long KivTest_WaitForFocusedBox(pid_t pid) {
    unsigned long box = 0;
    KivTest_WaitFor("a box with the keyboard", [&] {
        const std::vector<unsigned long> boxes = KivTest_Boxes();
        const unsigned long focus =
            std::strtoul(KivTest_Shell("xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 10);
        box = boxes.size() == 1 && boxes[0] == focus ? focus : 0;
        return box != 0 || KivTest_WaitForExit(pid, 0) != -1;
    });
    return box;
}

// Writes the box's picture into the build folder as `name`, to be looked at by eye.
inline void KivTest_GrabBox(unsigned long box, const std::string& name) {
    KivTest_WaitFor("the box drawn", [&] {
        return !KivTest_Shell("import -window " + std::to_string(box) + " png:" + KIV_BINARY_DIR +
                              "/" + name + " && echo ok")
                    .empty();
    });
}
