// The program on a display of its own, where no window manager runs, started under the pointer:
// it stays active as SDL takes the keys for its window (they followed the pointer to it
// already), and a stroke made the moment the first frame that shows the new drawing's paper is
// on the screen is drawn, though the frame after it, which ends the start-up's "Loading"
// message's hold on input, has not run yet (a busy machine, or a save, may hold it).
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <atomic>
#include <string>

namespace {

std::atomic<bool> gStrokeMade{false};
std::atomic<int> gLeftBeforeTheStroke{0};

void CountingLeaves(int32_t active) {
    if (!active && !gStrokeMade) ++gLeftBeforeTheStroke;
    wimblecraw::OnActivation(active);
}

// The program's frame; the first that ends with the paper shown makes the stroke before it
// returns, so that all of it is there before the next frame.
void StrokeAsThePaperFirstShows() {
    KivGrund_SetActivationCallback(CountingLeaves);
    KivTest_FrameWatchingPaint();
    if (gKivTestFramesAfterStartup != 1 || gStrokeMade.exchange(true)) return;
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    if (!id) return;
    KivTest_Shell("xdotool " + KivTest_StrokeChain(std::to_string(id), 200, 200, 400, 300));
}

} // namespace

TEST(WimblecrawFirstStroke, AStrokeMadeAsThePaperFirstShowsIsDrawn) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    gStrokeMade = false;
    gLeftBeforeTheStroke = 0;
    KivTest_StartProgram(StrokeAsThePaperFirstShows);
    bool drawn = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (!KivTest_WaitFor("the stroke made as the paper first showed",
                             [] { return gStrokeMade.load(); }))
            return;
        drawn = KivTest_WaitFor("the stroke made as the paper first showed, drawn",
                                [] { return gKivTestPainted > 0; });
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    EXPECT_EQ(gLeftBeforeTheStroke, 0)
        << "the start went inactive (and saved, and started up again) as SDL gave its window "
           "the keys that were already its";
    EXPECT_TRUE(drawn) << "the stroke made as the paper first showed was dropped";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
