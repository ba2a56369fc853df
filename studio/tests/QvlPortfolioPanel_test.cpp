// The Portfolio panel over a real portfolio in a throw-away home: the buttons each state shows,
// the loading message before a change of picture, the wrap from the last picture, the count
// sentence and the picture list with its ids and disarmed names.
#include "studio/QvlPortfolioPanel.h"

#include "paint/QvlPicEditor.h"
#include "studio/tests/QvlPanelTest.h"
#include "ui/KivMenuWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvlpaneltest::PanelTest;

// Draws the panel into a window, runs frames so that its mouse zones exist, and finds each button
// by its callback and argument. The tests then call the callback directly with that zone instead
// of simulating a click. Setting the bookmark acts at once, while a change of picture is queued
// and takes two frames, one for the message and one for the jump. The pics list holds the pictures
// in portfolio order, so its front and back stand for the first and last picture.
class PortfolioPanel : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        view = std::make_unique<cQvl_PicEditor>();
    }
    // The view goes before the reset of its class, and the base fixture goes last because the view
    // was made on top of it.
    void TearDown() override {
        view.reset();
        cQvl_PicEditor::ResetForTests();
        PanelTest::TearDown();
    }
    // Adds n pictures to those already there, with names starting again at Pic1, so only the ids
    // tell pictures of two calls apart. A failed ASSERT leaves just this helper, not the test that
    // called it.
    void MakePics(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const std::string name = "Pic" + std::to_string(i + 1);
            pics.push_back(portfolio_->NewPic(name.c_str(), 6, 4, kQvlPicAtEnd));
            ASSERT_NE(pics.back(), nullptr);
        }
    }
    c_QvlPic* Current() const { return portfolio_->currentPic; }
    std::unique_ptr<cQvl_PicEditor> view;
    std::vector<c_QvlPic*> pics;
};

TEST_F(PortfolioPanel, TheButtonsFollowTheCountTheBookmarkAndTheLastPicture) {
    struct Case {
        int32_t pictures;
        int32_t bookmark; // 0 none, 1 the current picture, 2 another
        bool last;
        bool arrows, list, lastButton, goToMark, setMark;
    } cases[] = {
        {1, 0, false, false, false, false, false, true},
        {1, 1, false, false, false, false, false, false},
        {3, 0, false, true, true, false, false, true},
        {3, 1, false, true, true, false, false, false},
        {3, 2, false, true, true, false, true, true},
        {3, 0, true, true, true, true, false, true},
    };
    cKiv_Window_Panel* w = Panel(QvlDrawPortfolioPanel);
    int32_t made = 0;
    for (const Case& c : cases) {
        // Pictures are only ever added, so the rows must not go down in their picture count.
        if (c.pictures > made) MakePics(c.pictures - made), made = c.pictures;
        portfolio_->SelectPic(pics.front());
        // With a single picture this is the current one as well, so a row with bookmark 2 needs at
        // least two pictures.
        const int32_t other = pics.back()->uniqueId;
        portfolio_->sourcePicId = c.bookmark == 0   ? 0
                                  : c.bookmark == 1 ? Current()->uniqueId
                                                    : other;
        portfolio_->lastViewedId = c.last ? other : 0;
        // The ids were written straight into the portfolio, so the panel must be drawn again
        // before its zones show them.
        Frames(2);
        const std::string at = std::to_string(c.pictures) + " " + std::to_string(c.bookmark);
        EXPECT_EQ(FindByCallback(w, QvlGoToNeighbourPic, -1) != nullptr, c.arrows) << at;
        EXPECT_EQ(FindByCallback(w, QvlGoToNeighbourPic, 1) != nullptr, c.arrows) << at;
        // The list button is told apart by its argument, the address of the function that builds
        // the entries.
        EXPECT_EQ(FindByCallback(w, cKiv_Window_Lite::OpenEntriesFromZone,
                                 intptr_t(QvlBuildPictureList)) != nullptr,
                  c.list)
            << at;
        EXPECT_EQ(FindByCallback(w, QvlGoToLastPic, 0) != nullptr, c.lastButton) << at;
        // Argument 1 goes to the bookmark and 0 sets it. Setting is offered unless the current
        // picture is already marked; going needs a mark on another picture.
        EXPECT_EQ(FindByCallback(w, QvlBookmark, 1) != nullptr, c.goToMark) << at;
        EXPECT_EQ(FindByCallback(w, QvlBookmark, 0) != nullptr, c.setMark) << at;
    }
}

TEST_F(PortfolioPanel, SettingTheBookmarkHidesBothUntilAnotherPictureIsCurrent) {
    MakePics(2);
    portfolio_->SelectPic(pics[0]);
    cKiv_Window_Panel* w = Panel(QvlDrawPortfolioPanel);
    Frames(2);
    KivMouseZone* set = FindByCallback(w, QvlBookmark, 0);
    ASSERT_NE(set, nullptr);
    QvlBookmark(w, set); // at once, no busy job
    EXPECT_EQ(portfolio_->sourcePicId, pics[0]->uniqueId);
    EXPECT_EQ(desk_->GetBusyState(), 0);
    Frames(2);
    EXPECT_EQ(FindByCallback(w, QvlBookmark, 0), nullptr);
    EXPECT_EQ(FindByCallback(w, QvlBookmark, 1), nullptr);
    // The mark stays on the first picture, so from the second one it can be both visited and
    // replaced.
    portfolio_->SelectPic(pics[1]);
    Frames(2);
    EXPECT_NE(FindByCallback(w, QvlBookmark, 0), nullptr);
    EXPECT_NE(FindByCallback(w, QvlBookmark, 1), nullptr);
}

TEST_F(PortfolioPanel, NextShowsTheMessageFirstAndTheLastWrapsToTheFirst) {
    MakePics(3);
    portfolio_->SelectPic(pics[2]);
    cKiv_Window_Panel* w = Panel(QvlDrawPortfolioPanel);
    Frames(2);
    KivMouseZone* next = FindByCallback(w, QvlGoToNeighbourPic, 1);
    ASSERT_NE(next, nullptr);
    // Cleared so that the 1 expected after the jump can only come from the jump.
    view->rebuild = 0;
    QvlGoToNeighbourPic(w, next);
    EXPECT_EQ(Current(), pics[2]) << "only queued";
    Frames(1);
    EXPECT_EQ(desk_->GetBusyState(), 1) << "the message is drawn";
    EXPECT_EQ(Current(), pics[2]);
    Frames(1);
    EXPECT_EQ(Current(), pics[0]);
    EXPECT_EQ(view->rebuild, 1);

    // The zone is looked up again because frames have been drawn since the last search.
    KivMouseZone* prev = FindByCallback(w, QvlGoToNeighbourPic, -1);
    ASSERT_NE(prev, nullptr);
    QvlGoToNeighbourPic(w, prev);
    Frames(2);
    // Going back from the first picture wraps to the last.
    EXPECT_EQ(Current(), pics[2]);
}

TEST_F(PortfolioPanel, TheCountSentence) {
    EXPECT_STREQ(QvlPortfolioCountText(1), "The portfolio contains 1 picture.");
    EXPECT_STREQ(QvlPortfolioCountText(2), "The portfolio contains 2 pictures.");
    EXPECT_STREQ(QvlPortfolioCountText(9999), "The portfolio contains 9999 pictures.");
}

TEST_F(PortfolioPanel, TheListCarriesIdsAndShowsMarkUpAsText) {
    MakePics(3);
    // The literal is split so that the C is not read as part of the hex escape.
    pics[1]->SetName("a\xA4\xA4"
                     "Cxyz");
    portfolio_->SelectPic(pics[0]);
    cKiv_Window_Panel* w = Panel(QvlDrawPortfolioPanel); // the busy message's window
    QvlBuildPictureList(nullptr);
    const KivMenuEntry* t = QvlPictureListTable();
    int32_t n = 0;
    // The table ends at id -1, so n is left holding the number of entries.
    for (; t[n].id != -1; ++n) {
        EXPECT_EQ(t[n].intArg, pics[size_t(n)]->uniqueId);
        // Only the current picture, the first here, is highlighted.
        EXPECT_EQ(t[n].highlight, n == 0 ? 1 : 0);
        EXPECT_EQ(t[n].callback, QvlGoToPicture);
    }
    EXPECT_EQ(n, 3);
    // The doubled byte is broken up in the list's text alone; the picture keeps the name it was
    // given.
    EXPECT_STREQ(t[1].text, "a\xA4 Cxyz");
    EXPECT_STREQ(pics[1]->GetName(), "a\xA4\xA4"
                                     "Cxyz");

    // The jump goes by id: the picture is found again when the job runs.
    KivMouseZone zone;
    // The id is all the callback needs from the zone, so one made by hand will do.
    zone.intArg = t[2].intArg;
    QvlGoToPicture(w, &zone);
    Frames(2);
    EXPECT_EQ(Current(), pics[2]);
}

} // namespace
