// The desktop: which windows a frame runs, busy jobs, the quit sequence, the idle skip, the
// mouse walk, key routing, raising, lookups, and windows that go while something holds them.
#include "ui/tests/KivUiTest.h"

#include "platform/KivGrundApp.h"
#include "host/HostGL.h"
#include "foundation/KivTime.h"
#include "ui/KivTextDisplay.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives a desktop frame by frame with made-up input and checks what ran, in which frame and with
// which arguments. Window contents, jobs and callbacks write to globals, and the tests compare
// these logs after a known number of frames. The fixture empties the job, key and quit logs before
// each test, while a test that counts per frame clears its log itself. Much of the behaviour is
// deferred: busy jobs, raises, deletions and quits are requested first and carried out by later
// frames, so the exact frame counts are part of what is tested.
struct JobCall {
    cKiv_Window* window;
    KivMouseZone* zone;
    intptr_t value;
    int32_t askedAgain; // what the job got when it asked again while being run
};
std::vector<JobCall> gJobs;
// Asks for itself again while it is being run. The expected answer is kKivBusyRunNow, which queues
// nothing; a queued request would make the job run once more and show up in gJobs.
void Job(cKiv_Window* w, KivMouseZone* z, intptr_t v) {
    const int32_t again = gKiv_Desktop->RunWithBusyMessage(Job, w, v, 2);
    gJobs.push_back({w, z, v, again});
}
void OtherJob(cKiv_Window* w, KivMouseZone* z, intptr_t v) {
    // The -1 marks a job that did not ask again.
    gJobs.push_back({w, z, v, -1});
}

int gQuitCallbacks = 0;
// Answering 1 lets the quit go on; 0 holds it.
int32_t OnQuit() {
    ++gQuitCallbacks;
    return 1;
}
// Holds the first quit, as the application does when it could not save.
int32_t HoldFirstQuit() {
    // The count is raised before the comparison: the first call gives 1 > 1 and holds, the second
    // 2 > 1 and lets go. A test must set the count to 0 to have a quit held again.
    return ++gQuitCallbacks > 1;
}

// Not cleared by the fixture; the test that uses it sets it to 0 before each measurement.
int gPresents = 0;
void CountPresent() {
    ++gPresents;
}

cKiv_Window* gDeleteFromContent = nullptr;
// The content runs again in later frames, so the pointer is cleared after the delete. Deleting
// null then does nothing, where a stale pointer would be deleted twice.
void DeletesAnother(cKiv_Window* w) {
    KivUiTest_Content(w);
    delete gDeleteFromContent;
    gDeleteFromContent = nullptr;
}

std::vector<int32_t> gKeysSeen;
// Packs window and key into one number, so a single comparison shows who got what: the second
// window's Escape is 2 * 100 + kKivKeyEscape. Answering 1 keeps the key from the windows behind.
int32_t TakeKey(cKiv_Window* w, cKiv_Keyboard* k) {
    gKeysSeen.push_back(w->GetSerial() * 100 + k->GetKey());
    return 1;
}
// Takes F1 alone; for another key it answers 0 and the windows get their turn.
int32_t HookKeyF1(cKiv_Desktop*, cKiv_Keyboard* k) {
    return k->GetKey() == kKivKeyF1;
}

// Content that asks once for a busy message with that job from inside its frame, as the
// portfolio's start-up asks for its "Loading" message.
KivBusyJob gJobAskedInAFrame = nullptr;
// Works once: the content clears it before asking, so the frames that follow do not ask again.
bool gAskInTheNextFrame = false;
void AsksForAMessageOnce(cKiv_Window* w) {
    KivUiTest_Content(w);
    if (!gAskInTheNextFrame) return;
    gAskInTheNextFrame = false;
    gKiv_Desktop->RunWithBusyMessage(gJobAskedInAFrame, nullptr, 0, 1);
}

class KivDesktopTest : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        gJobs.clear();
        gQuitCallbacks = 0;
        gKeysSeen.clear();
    }
    // Serials of the windows whose content ran in one frame.
    std::vector<std::string> RunsOfOneFrame(double dt = 1.0 / 120) {
        // Emptied first so that it holds this frame alone. An entry starts with the window's
        // serial and a colon, so "3:0" is cut to "3", and the serials come back in the order the
        // contents ran.
        gKivUiLog.runs.clear();
        desk_->Frame(dt);
        std::vector<std::string> serials;
        for (const std::string& r : gKivUiLog.runs) serials.push_back(r.substr(0, r.find(':')));
        return serials;
    }
};

TEST_F(KivDesktopTest, AnOpaqueWindowCoveringTheScreenHidesEverythingBehindIt) {
    const float sw = KivGL_ViewPlane.width;
    struct Case {
        // The cases bracket the tolerance: 0.00005 short still counts as covering, while 0.001
        // short or shifted leaves a strip where the window behind can be seen.
        const char* name;
        float x, w, h;
        bool covers;
    } cases[] = {
        {"exact fit", 0, sw, 1, true},
        {"screen minus 0.00005", 0, sw - 0.00005f, 1 - 0.00005f, true},
        {"at x = 0.001", 0.001f, sw, 1, false},
        {"screen minus 0.001", 0, sw - 0.001f, 1, false},
    };
    for (const Case& c : cases) {
        cKiv_Window* behind = OpenSteady(0.1f, 0.1f, 0.2f, 0.2f);
        // The window behind gets a zone because being skipped must also cost it its zones;
        // otherwise the mouse could hit a button that is not on the screen.
        gKivUiLog.zones[behind] = {KivUiTest_Zone(1, 0, 0, 0.1f, 0.1f)};
        cKiv_Window* cover = OpenSteady(c.x, 0, c.w, c.h);
        Frames(2);
        const auto ran = RunsOfOneFrame();
        EXPECT_EQ(ran.size(), c.covers ? 1u : 2u) << c.name;
        EXPECT_EQ(behind->GetMouseSurface()->HasZones(), c.covers ? 0 : 1) << c.name;
        // What lies behind a transparent window shows through, so both contents must run again
        // even at an exact fit.
        cover->SetTransparent(1);
        EXPECT_EQ(RunsOfOneFrame().size(), 2u) << c.name << ": a transparent window never covers";
        // Both windows go before the next case, whose counts would otherwise include them.
        delete cover;
        delete behind;
    }
}

TEST_F(KivDesktopTest, BusyTimeline) {
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    // The zone's id equals the value passed with the request below. When a window is given, the
    // value is also looked up as a zone id in it, and the job receives that zone.
    gKivUiLog.zones[w] = {KivUiTest_Zone(77, 0, 0, 0.1f, 0.1f)};
    Frames(3);
    // Two requests in one frame: the first waits and is never replaced.
    EXPECT_EQ(desk_->RunWithBusyMessage(Job, w, 77, 2), kKivBusyQueued);
    EXPECT_EQ(desk_->RunWithBusyMessage(OtherJob, nullptr, 5, 1), kKivBusyRefused);
    // The state counts down: 2 while queued, 1 once the message has been drawn, 0 when the job has
    // run. Requests are refused in both waiting states.
    EXPECT_EQ(desk_->GetBusyState(), 2);
    Frames(1); // the message is drawn
    EXPECT_EQ(desk_->GetBusyState(), 1);
    EXPECT_EQ(desk_->RunWithBusyMessage(OtherJob, nullptr, 5, 1), kKivBusyRefused);
    EXPECT_THAT(gJobs, IsEmpty());
    // The job waits for the frame after the message, so the message is already drawn when a long
    // job holds up the desktop.
    Frames(1); // the job runs
    ASSERT_EQ(gJobs.size(), 1u);
    EXPECT_EQ(gJobs[0].window, w);
    ASSERT_NE(gJobs[0].zone, nullptr);
    EXPECT_EQ(gJobs[0].zone->id, 77);
    EXPECT_EQ(gJobs[0].value, 77);
    EXPECT_EQ(gJobs[0].askedAgain, kKivBusyRunNow);
    EXPECT_EQ(desk_->GetBusyState(), 0);
    // Further frames show that the request Job made from inside itself was not queued.
    Frames(3);
    EXPECT_EQ(gJobs.size(), 1u) << "the job ran once";

    // Without a window the value comes on its own; a zone that is gone comes as null.
    EXPECT_EQ(desk_->RunWithBusyMessage(OtherJob, nullptr, 12345, 3), kKivBusyQueued);
    Frames(2);
    ASSERT_EQ(gJobs.size(), 2u);
    EXPECT_EQ(gJobs[1].window, nullptr);
    EXPECT_EQ(gJobs[1].zone, nullptr);
    EXPECT_EQ(gJobs[1].value, 12345);
    // The window has zone 77 but no 78, so the job still gets the window, with a null zone.
    EXPECT_EQ(desk_->RunWithBusyMessage(OtherJob, w, 78, 2), kKivBusyQueued);
    Frames(2);
    ASSERT_EQ(gJobs.size(), 3u);
    EXPECT_EQ(gJobs[2].window, w);
    EXPECT_EQ(gJobs[2].zone, nullptr);
}

TEST_F(KivDesktopTest, ABusyJobWhoseWindowWentGetsNoWindowAndNoZone) {
    cKiv_Window* menu = OpenSteady(0, 0, 0.5f, 0.5f);
    gKivUiLog.zones[menu] = {KivUiTest_Zone(3, 0, 0, 0.1f, 0.1f)};
    Frames(3);
    ASSERT_EQ(desk_->RunWithBusyMessage(OtherJob, menu, 3, 2), kKivBusyQueued);
    Frames(1);
    // The deletion is carried out by the next frame, the same one that runs the job. The job must
    // then get null pointers instead of a freed window and zone, while the plain value 3 still
    // arrives.
    menu->RequestDelete(); // deleted in the job's frame, before the busy step
    Frames(1);
    ASSERT_EQ(gJobs.size(), 1u);
    EXPECT_EQ(gJobs[0].window, nullptr);
    EXPECT_EQ(gJobs[0].zone, nullptr);
    EXPECT_EQ(gJobs[0].value, 3);
}

TEST_F(KivDesktopTest, InputIsIgnoredForThreeDrawnFramesAfterABusyRequest) {
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    w->SetKeyCallback(TakeKey);
    gKivUiLog.zones[w] = {KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f)};
    Frames(3);
    // A request without a job blocks input as well.
    desk_->RunWithBusyMessage(nullptr, nullptr, 0, 0);
    std::vector<std::pair<size_t, size_t>> seen; // (presses, keys) that got through per frame
    // Input is sent before each frame is drawn, so round 0 has no drawn frame behind it and round
    // 3 has three. That round is the first to get through, with one press and one key.
    for (int frame = 0; frame < 5; ++frame) {
        // Cleared in each round so that the sizes below are counts per round, not running totals.
        gKivUiLog.fired.clear();
        gKeysSeen.clear();
        Press(0, 0, 10 + frame);
        Release(0, 0, 10 + frame);
        Key(kKivKeyReturn, 13);
        seen.push_back({gKivUiLog.fired.size(), gKeysSeen.size()});
        Frames(1);
    }
    EXPECT_THAT(seen, ElementsAre(std::pair<size_t, size_t>{0, 0}, std::pair<size_t, size_t>{0, 0},
                                  std::pair<size_t, size_t>{0, 0}, std::pair<size_t, size_t>{1, 1},
                                  std::pair<size_t, size_t>{1, 1}));
}

// A message asked for inside a frame: input made while its work is not on the screen yet is
// ignored, input made once the frame that shows it has ended is taken, though the frame after
// that, which ends the block, is held (by a save on leaving the window, say).
TEST_F(KivDesktopTest, InputMadeOnceTheWorkOfABusyMessageIsShownIsTakenAtOnce) {
    struct Case {
        const char* name;
        KivBusyJob job;
        int framesBeforeShowing; // after the message's frame
    } cases[] = {
        {"a message without a job (its frame's windows do the work)", nullptr, 0},
        {"a message with a job (the frame after the job's shows it)", OtherJob, 1},
    };
    for (const Case& c : cases) {
        cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
        w->SetKeyCallback(TakeKey);
        w->SwitchContent(AsksForAMessageOnce);
        gKivUiLog.zones[w] = {KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f)};
        Frames(3);
        gJobAskedInAFrame = c.job;
        gAskInTheNextFrame = true;
        // The first frame asks for the message and shows it. A job takes one frame more, so both
        // cases stop just before the frame that shows the work.
        Frames(1 + c.framesBeforeShowing);
        // Times are taken on either side of the frame that shows the work, to stamp the input made
        // later.
        const double whileWorking = KivTime_Now();
        Frames(1);
        const double shown = KivTime_Now();
        gKivUiLog.fired.clear();
        gKeysSeen.clear();
        // Sends a click and a Return that both carry the time t.
        const auto clickAndKey = [&](double t) {
            Press(0, 0, t);
            Release(0, 0, t);
            KivKeyReport k{t, 0, kKivKeyReturn, 13};
            KivInput_PostKey(&k);
        };
        // Both rounds of input are delivered after the work is shown and differ only in their
        // stamp. So the time at which input was made decides, not the time at which it arrives.
        clickAndKey(whileWorking);
        EXPECT_TRUE(gKivUiLog.fired.empty() && gKeysSeen.empty())
            << c.name << ": input made before the work was shown was taken";
        clickAndKey(shown);
        EXPECT_EQ(gKivUiLog.fired.size(), 1u)
            << c.name << ": a click made once the work was shown was ignored";
        EXPECT_EQ(gKeysSeen.size(), 1u)
            << c.name << ": a key made once the work was shown was ignored";
        Frames(1);
        // The next case opens its own window, and this one would still be there with its key
        // callback.
        delete w;
    }
}

// An undo by the keys with the pointer off the window: the job runs, its result is drawn,
// and input is taken again once the pointer is back.
TEST_F(KivDesktopTest, AJobQueuedWhileInactiveRunsIsShownAndThenTheFramesRest) {
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    gKivUiLog.zones[w] = {KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f)};
    Frames(3);
    // An inactive desktop draws nothing unless it has work, which the empty frame below confirms
    // before the job is queued.
    desk_->SetActive(0);
    EXPECT_THAT(RunsOfOneFrame(), IsEmpty()) << "an inactive desktop drew with nothing to do";
    ASSERT_EQ(desk_->RunWithBusyMessage(OtherJob, nullptr, 5, 2), kKivBusyQueued);
    std::vector<std::pair<size_t, size_t>> frames; // (windows drawn, jobs run) after each frame
    for (int frame = 0; frame < 4; ++frame) {
        // The frame has to run before the jobs are counted, since the job runs inside it.
        const size_t drawn = RunsOfOneFrame().size();
        frames.push_back({drawn, gJobs.size()});
    }
    // The message, the job, what it did; then nothing.
    EXPECT_THAT(frames,
                ElementsAre(std::pair<size_t, size_t>{1, 0}, std::pair<size_t, size_t>{1, 1},
                            std::pair<size_t, size_t>{1, 1}, std::pair<size_t, size_t>{0, 1}))
        << "a job queued while the desktop was inactive was not run and shown";
    // The three frames drawn while inactive have used up the input block, so the first press after
    // this must fire.
    desk_->SetActive(1);
    gKivUiLog.fired.clear();
    Press(0, 0, 10);
    Release(0, 0, 10);
    EXPECT_EQ(gKivUiLog.fired.size(), 1u) << "the press after coming back was ignored";
}

TEST_F(KivDesktopTest, TheQuitScriptConfirmsInTheFourthFrameAtTheApplicationsTime) {
    desk_->SetAnimationTime(0);
    desk_->SetQuitCallback(OnQuit);
    cKiv_Window* background = OpenSteady(0, 0, 0.5f, 0.5f);
    background->SetCloseOnQuit(1);
    // This window is marked for closing but already hidden; the confirmation is still expected in
    // the fourth frame.
    cKiv_Window* hidden = OpenSteady(0.2f, 0, 0.1f, 0.1f);
    hidden->SetCloseOnQuit(1);
    hidden->Hide();
    Frames(3);
    // Called without an object, so the request finds the desktop by itself.
    cKiv_Desktop::OnQuitRequest();
    EXPECT_EQ(gQuitCallbacks, 1);
    EXPECT_TRUE(desk_->IsQuitting());
    cKiv_Desktop::OnQuitRequest();
    EXPECT_EQ(gQuitCallbacks, 1) << "a second request while quitting does nothing";
    // Sampled after each frame, so a confirmation that comes early fails as well as one that comes
    // late.
    std::vector<bool> confirmed;
    for (int frame = 1; frame <= 4; ++frame) {
        Frames(1);
        confirmed.push_back(KivGrund_IsQuitConfirmed());
    }
    EXPECT_THAT(confirmed, ElementsAre(false, false, false, true));
    // Closing hides the marked window and takes its mark away, so it is not closed a second time.
    EXPECT_TRUE(background->IsHidden());
    EXPECT_EQ(background->GetCloseOnQuit(), 0);
    // The process is still alive one frame after the confirmation, so the desktop drops its
    // quitting state and can be asked to quit again.
    Frames(1);
    EXPECT_FALSE(desk_->IsQuitting()) << "a terminate that did not end the process";
}

// A held quit leaves every window as it was and the desktop working, active or not; the
// next quit runs the callback again.
TEST_F(KivDesktopTest, AHeldQuitChangesNothingAndTheNextQuitAsksAgain) {
    desk_->SetAnimationTime(0);
    desk_->SetQuitCallback(HoldFirstQuit);
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    w->SetCloseOnQuit(1);
    Frames(2);
    for (const int32_t active : {1, 0}) {
        SCOPED_TRACE(active);
        // Back to 0 in each pass, or HoldFirstQuit would let the second quit through.
        gQuitCallbacks = 0;
        desk_->SetActive(active);
        desk_->Quit();
        EXPECT_EQ(gQuitCallbacks, 1);
        EXPECT_FALSE(desk_->IsQuitting());
        EXPECT_EQ(w->GetCloseOnQuit(), 1);
        // Frames are run on an active desktop, so a quit that had been started by mistake would
        // have the chance to go on and be seen.
        desk_->SetActive(1);
        Frames(3);
        EXPECT_FALSE(KivGrund_IsQuitConfirmed());
        EXPECT_FALSE(w->IsHidden());
        EXPECT_EQ(desk_->GetFrontMost(), w) << "no quit message opened";
    }
    // The count is still 1 from the last pass, so this call raises it to 2 and the quit is let go.
    desk_->Quit();
    EXPECT_EQ(gQuitCallbacks, 2);
    EXPECT_TRUE(desk_->IsQuitting());
    Frames(4);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
}

TEST_F(KivDesktopTest, QuitWithNoMarkedWindowConfirmsInTheNextFrame) {
    OpenSteady(0, 0, 0.5f, 0.5f);
    Frames(2);
    desk_->Quit();
    // Even with nothing to close, Quit does not confirm by itself while the desktop is active; the
    // next frame does.
    EXPECT_FALSE(KivGrund_IsQuitConfirmed());
    Frames(1);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
}

TEST_F(KivDesktopTest, QuitWhileInactiveConfirmsAtOnceAndAQuitThatGoesInactiveToo) {
    desk_->SetQuitCallback(OnQuit);
    // An inactive desktop may not draw another frame, so Quit cannot leave the confirmation to one
    // and gives it before returning.
    desk_->SetActive(0);
    desk_->Quit();
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
    EXPECT_EQ(gQuitCallbacks, 1);

    // Clears the confirmation from the first half; left standing, it would make the checks below
    // meaningless.
    KivGrund_ResetForTests();
    desk_->SetActive(1);
    Frames(1); // the answered quit is over
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    w->SetCloseOnQuit(1);
    Frames(2);
    desk_->Quit();
    Frames(1); // closing at 1.5 s
    EXPECT_FALSE(KivGrund_IsQuitConfirmed());
    desk_->SetActive(0); // no frame draws now; the quit must still end
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
    // One call for each Quit: going inactive finishes the second quit without asking the callback
    // again.
    EXPECT_EQ(gQuitCallbacks, 2);
}

TEST_F(KivDesktopTest, TheIdleSkipStopsDrawingAndOnlyRealInputWakesIt) {
    desk_->SetIdleSleep(1);
    desk_->SetManageFrame(1);
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    // Puts the counter in the place of the real present, so each frame that is shown adds one and
    // a skipped frame adds none.
    KivHost_SetCurrentGLContext(CountPresent);
    gPresents = 0;
    // Of 20 steps of 0.1 s, 16 are presented, which is 1.6 s; the last four are skipped.
    Frames(20, 0.1); // 2 s
    EXPECT_EQ(gPresents, 16) << "drawn until 1.6 s without a reason";
    gPresents = 0;
    Frames(5, 0.1);
    EXPECT_EQ(gPresents, 0);
    Send(At(kKivMouseMove, 0.1f, 0.1f));
    Frames(1, 0.1);
    EXPECT_EQ(gPresents, 1) << "a move to a new pixel wakes";
    // Lets the 1.6 s run out again, so that the next present can only come from the event under
    // test. The same wait comes before the later checks.
    Frames(20, 0.1);
    gPresents = 0;
    Send(At(kKivMouseMove, 0.1f, 0.1f));
    Frames(3, 0.1);
    EXPECT_EQ(gPresents, 0) << "a move to the same pixel does not";
    Press(0.1f, 0.1f, 1);
    Frames(1, 0.1);
    EXPECT_EQ(gPresents, 1) << "a press does";
    Frames(20, 0.1);
    gPresents = 0;
    KivGL_BumpRedrawCount();
    Frames(1, 0.1);
    EXPECT_EQ(gPresents, 1) << "so does a redraw request";
    Frames(20, 0.1);
    gPresents = 0;
    // A single step of 2 s is past the 1.6 s limit at once, yet it must draw, or a desktop with
    // slow frames would stop showing anything.
    desk_->Frame(2.0);
    EXPECT_EQ(gPresents, 1) << "one frame longer than the limit always draws";
    // The counter is installed globally and would otherwise stay in place after this test.
    KivHost_SetCurrentGLContext(nullptr);
    (void)w;
}

TEST_F(KivDesktopTest, TheMouseWalkStopsAtTheFirstWindowThatTakesTheReport) {
    cKiv_Window* back = OpenSteady(0, 0, 0.6f, 0.6f);
    cKiv_Window* middle = OpenSteady(0, 0, 0.4f, 0.4f);
    // Opened last and so front-most, but away from the centre: a press at (0, 0) misses it and
    // reaches the middle window, which lies over the back one.
    cKiv_Window* front = OpenSteady(0.3f, 0.3f, 0.2f, 0.2f);
    gKivUiLog.zones[back] = {KivUiTest_Zone(1, 0, 0, 0.5f, 0.5f)};
    gKivUiLog.zones[middle] = {KivUiTest_Zone(2, 0, 0, 0.2f, 0.2f)};
    gKivUiLog.zones[front] = {KivUiTest_Zone(3, 0, 0, 0.1f, 0.1f)};
    Frames(3);
    Press(0, 0, 1);
    Release(0, 0, 1);
    EXPECT_THAT(gKivUiLog.fired, ElementsAre(2)) << "the zone of the front-most window under it";
    EXPECT_EQ(desk_->FindMouseWindow(0), middle);
    // The walk ended at the middle window, so the zone behind it must not have changed state,
    // although the point lies in it too.
    EXPECT_EQ(back->GetMouseSurface()->FindZone(1)->state, kKivZoneIdle);
    gKivUiLog.fired.clear();
    front->SetModal(1);
    // The press is outside the modal window, which still ends the walk, so the zone under the
    // pointer does not fire.
    Press(0, 0, 5);
    EXPECT_THAT(gKivUiLog.fired, IsEmpty()) << "a modal window ends the walk";
    front->SetModal(0);
    // Ends the press made under the modal window, so that the next one starts from a released
    // button.
    Release(0, 0, 5);
    middle->Hide();
    gKivUiLog.fired.clear();
    Press(0.2f, 0.2f, 9);
    EXPECT_THAT(gKivUiLog.fired, ElementsAre(1)) << "a hidden window takes nothing";
}

TEST_F(KivDesktopTest, KeysGoToTheHookThenTheFrontMostSteadyWindow) {
    cKiv_Window* back = OpenSteady(0, 0, 0.6f, 0.6f);
    cKiv_Window* front = OpenSteady(0, 0, 0.4f, 0.4f);
    back->SetKeyCallback(TakeKey);
    front->SetKeyCallback(TakeKey);
    Frames(3);
    // The hook is asked before the windows. It takes F1, so no window sees that key, and it lets
    // Escape through.
    desk_->SetKeyHook(HookKeyF1);
    Key(kKivKeyF1);
    EXPECT_THAT(gKeysSeen, IsEmpty());
    Key(kKivKeyEscape);
    EXPECT_THAT(gKeysSeen, ElementsAre(2 * 100 + kKivKeyEscape));
    // Passing on applies to keys the window does not take itself: with its callback in place the
    // key stays here, and with the callback removed below it goes to the window behind.
    front->SetPassKeys(1);
    gKeysSeen.clear();
    Key(kKivKeyEscape); // the front window's callback answers 1 and keeps it
    EXPECT_THAT(gKeysSeen, ElementsAre(2 * 100 + kKivKeyEscape));
    front->SetKeyCallback(nullptr);
    gKeysSeen.clear();
    Key(kKivKeyReturn);
    EXPECT_THAT(gKeysSeen, ElementsAre(1 * 100 + kKivKeyReturn)) << "passed on";
    front->SetPassKeys(0);
    // Switching content puts the window into its opening state, in which it keeps keys from the
    // windows behind even though it has no callback.
    front->SwitchContent(KivUiTest_Content); // opening: swallows every key
    Frames(1);
    gKeysSeen.clear();
    Key(kKivKeyReturn);
    EXPECT_THAT(gKeysSeen, IsEmpty());
    // The keyboard still records the last key when no window has acted on it.
    EXPECT_EQ(gKiv_Keyboard->GetKey(), kKivKeyReturn);
}

TEST_F(KivDesktopTest, ARaisedWindowMovesInFrontOfTheInteractiveWindowsBelowTheOverlays) {
    cKiv_Window* a = OpenSteady(-0.3f, 0, 0.3f, 0.3f);
    cKiv_Window* b = OpenSteady(0, 0, 0.3f, 0.3f);
    cKiv_Window* c = OpenSteady(0.3f, 0, 0.3f, 0.3f);
    cKiv_Window* overlay = OpenSteady(0, 0.4f, 0.1f, 0.1f, kKivLayerOverlay);
    // The third window is left out on purpose: without zones it takes no input, and that decides
    // where a raised window is placed.
    for (cKiv_Window* w : {a, b, overlay})
        gKivUiLog.zones[w] = {KivUiTest_Zone(1, 0, 0, 0.1f, 0.1f)};
    Frames(3); // c registers no zones
    a->SetPinned(0);
    Press(-0.3f, 0, 1); // a press on an unpinned window raises it
    // The press only files a request; the order changes in the next frame, which also clears the
    // request.
    EXPECT_EQ(desk_->GetRaiseRequest(), a);
    Frames(1);
    // Follows the chain from back to front. Before the raise the order was a, b, c, overlay.
    std::vector<cKiv_Window*> order;
    for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront()) order.push_back(w);
    // In front of the front-most window that takes input: c registers none.
    EXPECT_THAT(order, ElementsAre(b, a, c, overlay));
    EXPECT_EQ(desk_->GetRaiseRequest(), nullptr);
    // Only a window without zones and an overlay are in front of it now, so it counts as
    // front-most and no new request is filed.
    a->BringToFront();
    EXPECT_EQ(a->GetWasFrontmost(), 1) << "in front: a window without zones and the overlay";
    EXPECT_EQ(desk_->GetRaiseRequest(), nullptr);
}

TEST_F(KivDesktopTest, WindowsThatGoLeaveNoPointerBehind) {
    cKiv_Window* w = OpenSteady(0, 0, 0.5f, 0.5f);
    gKivUiLog.zones[w] = {KivUiTest_Zone(1, 0, 0, 0.2f, 0.2f)};
    Frames(3);
    // The button is held on purpose while the window goes, as the desktop remembers the pressed
    // surface until the release.
    Press(0, 0, 1);
    EXPECT_EQ(desk_->GetPressedSurface(), w->GetMouseSurface());
    w->RequestDelete();
    Frames(1);
    EXPECT_EQ(desk_->GetPressedSurface(), nullptr) << "the press went with its window";
    // The release arrives after its window is gone and must find no surface to go to.
    Release(0, 0, 1.1);

    // A content that deletes the window in front of it directly: the frame walks on.
    cKiv_Window* first = OpenSteady(0, 0, 0.2f, 0.2f);
    cKiv_Window* second = OpenSteady(0, 0, 0.2f, 0.2f);
    cKiv_Window* third = OpenSteady(0, 0, 0.2f, 0.2f);
    Frames(3);
    // The second window comes right after the first in the back-to-front walk, so it is deleted
    // just before its own turn. The walk must go on to the third window without touching the freed
    // one.
    gDeleteFromContent = second;
    first->SwitchContent(DeletesAnother);
    first->SetAnimationTime(0);
    gKivUiLog.runs.clear();
    Frames(3);
    EXPECT_EQ(first->GetNextInFront(), third);
    EXPECT_THAT(gKivUiLog.runs, ::testing::Contains(std::to_string(third->GetSerial()) + ":0"));
}

// Stands in for a panel that shows one page. It keeps the value only if the callback is its own
// page, so the flag tells whether the desktop's call was meant for it.
struct PanelWindow : cKiv_Window {
    explicit PanelWindow(cKiv_Desktop* d) : cKiv_Window(d, kKivWindowPanel) {}
    void FlagHelpPages(KivPanelCallback cb, int32_t value) override {
        if (cb == page) flag = value;
    }
    KivPanelCallback page = nullptr;
    int32_t flag = 0;
};
// Reports KivUiTest_Content as its dialog content, which is what the lookup compares with.
struct DialogWindow : cKiv_Window {
    explicit DialogWindow(cKiv_Desktop* d) : cKiv_Window(d, kKivWindowDialog) {}
    KivWindowContent GetDialogContent() const override { return KivUiTest_Content; }
};
// Empty, because the lookups compare their addresses and do not call them.
void PageA(cKiv_Window*) {}
void PageB(cKiv_Window*) {}

TEST_F(KivDesktopTest, LookupsFindWindowsByKindAndContent) {
    auto* p1 = new PanelWindow(desk_);
    auto* p2 = new PanelWindow(desk_);
    auto* dialog = new DialogWindow(desk_);
    // The casts give the list a single element type; three different pointer types could not form
    // one.
    for (cKiv_Window* w : {(cKiv_Window*)p1, (cKiv_Window*)p2, (cKiv_Window*)dialog})
        desk_->AddWindow(w);
    p1->page = PageA;
    p2->page = PageB;
    desk_->FlagPanels(1, PageA);
    EXPECT_EQ(p1->flag, 1);
    EXPECT_EQ(p2->flag, 0);
    EXPECT_EQ(desk_->FindDialog(KivUiTest_Content), dialog);
    // PageA belongs to a panel, not to a dialog, so the lookup answers null.
    EXPECT_EQ(desk_->FindDialog(PageA), nullptr);
    EXPECT_EQ(desk_->FindMenuWindow(nullptr), nullptr);
}

TEST_F(KivDesktopTest, TheFrontMostVisibleWindowWithAPreferenceSetsTheCursorLevel) {
    cKiv_Window* back = OpenSteady(0, 0, 0.5f, 0.5f);
    cKiv_Window* front = OpenSteady(0, 0, 0.2f, 0.2f);
    back->SetCursor(0);
    // A level of -1 states no preference, so the choice falls to the window behind, whose 0 is a
    // real level and not an unset one.
    front->SetCursor(-1);
    Frames(1);
    EXPECT_EQ(KivGrund_State().cursorLevel, 0);
    // Now the front window has a preference of its own, and it wins over the 0 behind it.
    front->SetCursor(1);
    Frames(1);
    EXPECT_EQ(KivGrund_State().cursorLevel, 1);
}

} // namespace
