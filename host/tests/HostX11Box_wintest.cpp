// The program's own box reads its text as UTF-8: a line of accented letters is as wide as the
// same count of plain ones (the box's font is fixed-width), as a home named "Jösé" shows
// four letters and not six.
#include "host/HostInstance.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The width X gives the box titled `title` that a child process shows with `text`; -1 when
// none came. The box is closed by SIGTERM, as a request to end the process closes it.
int BoxWidth(const std::string& title, const std::string& text) {
    const pid_t pid = fork();
    if (pid == 0) {
        KivHost_TellInBox(title.c_str(), text.c_str(), false);
        _exit(0);
    }
    int width = -1;
    KivTest_WaitFor("the box \"" + title + "\"", [&] {
        const std::string info =
            KivTest_Shell("xwininfo -name '" + title + "' 2>/dev/null | sed -n 's/^ *Width: //p'");
        width = info.empty() ? -1 : std::atoi(info.c_str());
        return width > 0;
    });
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return width;
}

} // namespace

TEST(HostX11Box, ItsTextIsReadAsUtf8) {
    std::string plain, accented;
    for (int i = 0; i < 40; ++i) plain += "e", accented += "\xc3\xa9"; // U+00E9
    const int plainW = BoxWidth("Box of plain letters", "The folder /home/" + plain);
    const int accentedW = BoxWidth("Box of accented letters", "The folder /home/" + accented);
    ASSERT_GT(plainW, 0) << "no box came";
    EXPECT_EQ(accentedW, plainW)
        << "the line of 40 accented letters is measured as another count of characters: the "
           "box reads its UTF-8 text byte by byte";
}
