// The tabbed panel window and the studio base without a display: page counts to tabs, widths
// and the page shown, the tab-click script, the frame colour, titles, help pages, and the
// studio's slots, layout runs and colour table.
#include "ui/KivPanelWindow.h"

#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivStudio.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using kiv::ui::Panel;
using kiv::ui::Studio;

namespace {
// Raised and lowered by the page's constructor and destructor, so a test can tell whether a window
// or studio deleted the pages handed to it.
int32_t gPagesAlive = 0;
std::vector<int32_t> gDrawn; // page numbers in Draw order

// Stands in for a real page: it records its number instead of drawing, so the last entry of gDrawn
// tells which page the window showed.
struct CountedPage : Panel {
    explicit CountedPage(int32_t n, uint32_t colour = 0x0000ff) : number(n) {
        ++gPagesAlive;
        SetColor(colour);
    }
    ~CountedPage() override { --gPagesAlive; }
    void Draw(cKiv_Window*) override { gDrawn.push_back(number); }
    int32_t number;
};

class KivPanelWindowTest : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        gPagesAlive = 0;
        gDrawn.clear();
        gadget_ = std::make_unique<cKiv_InterfaceGadget>(nullptr);
    }
    // The base tear-down runs first because panel windows hold the bare gadget pointer passed to
    // them in Window. The gadget has to outlive them.
    void TearDown() override {
        KivUiTest::TearDown();
        gadget_.reset();
    }
    // The window takes over the pages. Page i gets the colour 0x100000 * i, so page 0 is black and
    // page 2 is 0x200000, the values the tab-click test blends between.
    cKiv_Window_Panel* Window(int32_t pages) {
        cKiv_Window_Panel* w = desk_->CreatePanelWindow(gadget_.get());
        w->SetRect(0, 0, 0.6f, 0.5f);
        for (int32_t i = 0; i < pages; ++i) w->AddPanel(new CountedPage(i, 0x100000u * i));
        return w;
    }
    // Looks up every possible tab id and keeps those present, in page order. The page shown has no
    // tab, so its id is left out: with three pages and page 0 shown, the result is the tabs of
    // pages 1 and 2.
    static std::vector<const KivMouseZone*> Tabs(cKiv_Window* w) {
        std::vector<const KivMouseZone*> tabs;
        for (int32_t i = 0; i < cKiv_Window_Panel::kMaxPages; ++i)
            if (const KivMouseZone* z = w->GetMouseSurface()->FindZone(kKivZoneTabBase + i))
                tabs.push_back(z);
        return tabs;
    }
    static int32_t StateOf(cKiv_Window* w) {
        int32_t state, event;
        w->GetState(&state, &event);
        return state;
    }
    std::unique_ptr<cKiv_InterfaceGadget> gadget_;
};
} // namespace

// A window with n pages shows n - 1 tabs, which share its whole width: three pages give two tabs
// of 0.3, ten give nine of about 0.067. A lone page has no tab, and without pages there is no
// current page at all.
TEST_F(KivPanelWindowTest, PageCountsToTabsWidthsAndThePageShown) {
    struct Case {
        int32_t added, held, tabs, shown;
    } cases[] = {
        {0, 0, 0, -1}, {1, 1, 0, 0}, {3, 3, 2, 0}, {10, 10, 9, 0}, {11, 10, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        gDrawn.clear();
        cKiv_Window_Panel* w = Window(c.added);
        EXPECT_EQ(gPagesAlive, c.held) << "an eleventh page is deleted";
        Frames(2);
        EXPECT_EQ(StateOf(w), kKivWindowSteady) << "the first opening takes 0.001 s";
        EXPECT_EQ(w->GetPageCount(), c.held);
        const auto tabs = Tabs(w);
        ASSERT_EQ(int32_t(tabs.size()), c.tabs);
        for (const KivMouseZone* z : tabs) {
            EXPECT_NEAR(z->w, 0.6f / float(c.held - 1), 1e-5);
            EXPECT_NE(z->id, kKivZoneTabBase + c.shown) << "no tab for the page shown";
            EXPECT_EQ(z->callback, &cKiv_Window_Panel::OnTabClick);
        }
        if (c.shown < 0) {
            EXPECT_TRUE(gDrawn.empty());
            EXPECT_EQ(w->GetFrameColour(), cKiv_Window_Panel::kEmptyFrameColour);
            EXPECT_EQ(w->GetCurrentPanelData(), 0);
            EXPECT_EQ(w->TakeCurrentPanelFlag(), 0);
        } else {
            ASSERT_FALSE(gDrawn.empty());
            EXPECT_EQ(gDrawn.back(), c.shown);
        }
        // The window's size is what it was before the page was drawn with the tab strip.
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        EXPECT_FLOAT_EQ(hh, 0.5f);
        EXPECT_FLOAT_EQ(gadget_->GetContentOffsetY(), 0);
        // Each case deletes its window, as pages left over would spoil the count of live pages in
        // the next one.
        delete w;
        EXPECT_EQ(gPagesAlive, 0) << "the window deletes its pages";
    }
}

// A click on the rightmost tab: the window closes on the old page, the pages are exchanged
// in the frame the opening starts, the frame blends from the old page's colour, and the
// page turns toward the right.
TEST_F(KivPanelWindowTest, TabClickScript) {
    cKiv_Window_Panel* w = Window(3);
    Frames(2);
    const auto tabs = Tabs(w);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_LT(tabs[0]->x, tabs[1]->x);
    ASSERT_EQ(w->GetMouseSurface()->ActivateZone(kKivZoneTabBase + 2), 1);
    EXPECT_EQ(w->GetOtherPage(), 2);
    // The tab's centre, 0.15, is halfway from the window's middle to its edge at 0.3, hence 0.5.
    // The sign is positive for a tab on the right.
    EXPECT_FLOAT_EQ(w->GetTabTilt(), 0.5f); // centre 0.15 of 0.6: at most 25 degrees
    struct Step {
        int32_t current, other;
    };
    std::vector<Step> steps;
    bool blended = false;
    // At least one frame runs before the state is looked at, and the limit of 200 frames, 10 s of
    // animation, ends the loop if the window never becomes steady.
    for (int32_t i = 0; i < 200 && (steps.empty() || StateOf(w) != kKivWindowSteady); ++i) {
        gDrawn.clear();
        desk_->Frame(0.05);
        steps.push_back({w->GetCurrentPage(), w->GetOtherPage()});
        int32_t state, event;
        w->GetState(&state, &event);
        double o, c;
        w->GetFade(&o, &c);
        // Only the middle of the opening is sampled, where the blend differs clearly from both
        // ends. The flag checked after the loop makes sure that at least one frame fell into this
        // range.
        if (state == kKivWindowOpening && o > 0.1 && o < 0.9) {
            // Page 2 is already current here and page 0, which is black, is the one before. At an
            // openness of 0.5 the current colour weighs 0.75, so 0x200000 gives 0x180000.
            EXPECT_EQ(w->GetFrameColour(), cKiv_Window_Panel::BlendFrameColour(0x200000, 0, o));
            blended = true;
        }
        // Holds in every frame that draws, while closing as well as while opening: the page drawn
        // is the current one, so the exchange never shows a page out of step with the index.
        if (!gDrawn.empty()) {
            EXPECT_EQ(gDrawn.back(), w->GetCurrentPage());
        }
    }
    EXPECT_TRUE(blended);
    // The click alone does not change the current page. After the first frame it is still page 0,
    // and page 2 waits as the other page until the opening starts.
    EXPECT_EQ(steps.front().current, 0);
    EXPECT_EQ(steps.back().current, 2);
    EXPECT_EQ(steps.back().other, 0);
    EXPECT_EQ(w->GetFrameColour(), 0x200000u);
    // The tabs now are pages 0 and 1.
    const auto after = Tabs(w);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->id, kKivZoneTabBase);
    EXPECT_EQ(after[1]->id, kKivZoneTabBase + 1);

    // A page the window does not hold: pulled back to the last page.
    KivMouseZone far;
    // The zone's intArg carries the page index, so the callback can be called directly with values
    // no tab would have.
    far.intArg = 7;
    cKiv_Window_Panel::OnTabClick(w, &far);
    // 40 frames of 0.05 s make 2 s, enough for the closing and the opening to finish before the
    // page is checked.
    Frames(40, 0.05);
    EXPECT_EQ(w->GetCurrentPage(), 2);
    EXPECT_EQ(gDrawn.back(), 2);
    far.intArg = -3; // and one before the first: the first
    cKiv_Window_Panel::OnTabClick(w, &far);
    Frames(40, 0.05);
    EXPECT_EQ(w->GetCurrentPage(), 0);
    EXPECT_EQ(gDrawn.back(), 0);
}

// The current colour weighs (1 + openness) / 2 and the earlier one the rest, channel by channel,
// rounded down. At 0 both count half, so 255 becomes 127 or 0x7f; at 0.5 a channel of 255 over 0
// gives 191.25, or 0xbf.
TEST(KivPanelWindow, FrameColourBlend) {
    struct Case {
        uint32_t current, before;
        double openness;
        uint32_t want;
    } cases[] = {
        {0xff0000, 0x0000ff, 1, 0xff0000},   {0xff0000, 0x0000ff, 0, 0x7f007f},
        {0x804020, 0x804020, 0.3, 0x804020}, {0xffffff, 0xffffff, 0.5, 0xffffff},
        {0x00ff00, 0x000000, 0.5, 0x00bf00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cKiv_Window_Panel::BlendFrameColour(c.current, c.before, c.openness), c.want)
            << std::hex << c.current << " " << c.before << " " << c.openness;
}

// A title gets a dash on each side, and no title gives an empty string without dashes. A title
// that is too long is cut so that the closing dash and the terminating zero still fit.
TEST(KivPanelWindow, TitleBuffer) {
    char buffer[cKiv_Window_Panel::kTitleBytes];
    cKiv_Window_Panel::FormatTitle(buffer, "Layers");
    EXPECT_STREQ(buffer, "-Layers-");
    cKiv_Window_Panel::FormatTitle(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    const std::string longTitle(100, 'x');
    cKiv_Window_Panel::FormatTitle(buffer, longTitle.c_str());
    EXPECT_EQ(std::strlen(buffer), size_t(cKiv_Window_Panel::kTitleBytes - 1));
    EXPECT_EQ(buffer[0], '-');
    EXPECT_EQ(buffer[cKiv_Window_Panel::kTitleBytes - 2], '-');
}

namespace {
// Logs 100, a number that no counted page uses, so a drawn help page cannot be mistaken for one.
void HelpA(cKiv_Window*) {
    gDrawn.push_back(100);
}
// Draws nothing. Its address is what matters, since FlagPanels picks help pages by their draw
// function.
void HelpB(cKiv_Window*) {}
} // namespace

// Pages 0 and 1 are help pages and page 2 is an ordinary one, so the help mark is checked per
// slot. Page 0 is shown, and its data, title and flag are the ones the window reports.
TEST_F(KivPanelWindowTest, HelpPagesTitlesAndFlags) {
    cKiv_Window_Panel* w = Window(0);
    w->AddHelpPanel("A very long title that never fits a tab", "Short", 0x00ff00, HelpA, 77);
    w->AddHelpPanel("B", nullptr, 0x0000ff, HelpB, 5);
    w->AddPanel(new CountedPage(2));
    Frames(2);
    EXPECT_EQ(w->IsHelpPage(0), 1);
    EXPECT_EQ(w->IsHelpPage(2), 0);
    EXPECT_EQ(gDrawn.back(), 100);
    EXPECT_STREQ(w->GetTitleText(), "-A very long title that never fits a tab-");
    EXPECT_EQ(w->GetCurrentPanelData(), 77);
    // Flags go to pages by draw function, whether shown or not. HelpA's page is current and its
    // flag is taken through the window, while HelpB's stays on page 1 until read there.
    desk_->FlagPanels(4, HelpA);
    desk_->FlagPanels(9, HelpB);
    EXPECT_EQ(w->TakeCurrentPanelFlag(), 4);
    EXPECT_EQ(w->TakeCurrentPanelFlag(), 0) << "cleared on reading";
    // Page 1's tab has the short title of nobody: "B" fits.
    auto* bPage = static_cast<NewPanelHelpPanel*>(w->GetPage(1));
    EXPECT_EQ(bPage->GetFlag(), 9);
    // A full window deletes a help page and marks no slot.
    for (int32_t i = 3; i < cKiv_Window_Panel::kMaxPages; ++i) w->AddPanel(new CountedPage(i));
    w->AddHelpPanel("X", nullptr, 0, HelpA, 1);
    EXPECT_EQ(w->GetPageCount(), cKiv_Window_Panel::kMaxPages);
    EXPECT_EQ(w->IsHelpPage(cKiv_Window_Panel::kMaxPages - 1), 0);
    EXPECT_EQ(w->GetGadget(), gadget_.get());
    EXPECT_GT(w->GetFrameMargin(), 0);
    delete w;
}

// The tab of a page whose title is too wide for it shows the short title.
TEST_F(KivPanelWindowTest, ShortTitleOnANarrowTab) {
    // Page 0 is only there to be the page shown. The two pages after it then have tabs, each half
    // of the 0.6 wide window.
    cKiv_Window_Panel* w = Window(0);
    w->AddPanel(new CountedPage(0));
    for (const char* title : {"Ok", "A title far too wide for a tab of this window"}) {
        auto* p = new CountedPage(1);
        p->SetTitle(title);
        p->SetShortTitle("S");
        w->AddPanel(p);
    }
    Frames(2);
    cKiv_SimpleButton_3d* tab = gadget_->GetBaseButton();
    // Repeats the tab's measures: t is the strip's height and tw the width of one tab. The text
    // may take tw less 0.4 * t, and the two titles are chosen to lie on either side of that limit.
    const float t = 1.2f * gadget_->GetTitleBarHeight(), tw = 0.6f / 2;
    cKiv_TextDisplay* text = tab->GetTextDisplay();
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->TextWidth("Ok"), tw - 0.4f * t);
    EXPECT_GT(text->TextWidth("A title far too wide for a tab of this window"), tw - 0.4f * t);
    EXPECT_EQ(tab->GetLit(), 1);
    delete w;
}

// --- The studio

namespace {
// Counts layout runs and lets a test set the layout state by hand. DoLayout moves no windows here,
// so a test that wants a reflow calls ReflowWindows itself.
struct TestStudio : Studio {
    TestStudio() : Studio(nullptr) {}
    void DoLayout() override { ++layouts; }
    int32_t GetLayoutState() override { return state; }
    using Studio::ReflowWindows;
    int32_t layouts = 0, state = 0;
};
class KivStudioTest : public KivPanelWindowTest {};
} // namespace

TEST(KivStudio, UiColorRefClampsAndFillIsGrey) {
    uint32_t table[Studio::kColourCount];
    Studio::FillColorTable(table);
    for (uint32_t c : table) ASSERT_EQ(c, 0x808080u);
    // Both ends and one entry inside get different values, so the cases can tell clamping from
    // reading a neighbour. Index 250 is one past the end and gives entry 249.
    table[0] = 1, table[249] = 2, table[7] = 3;
    struct Case {
        int32_t index;
        uint32_t want;
    } cases[] = {{-5, 1}, {0, 1}, {7, 3}, {249, 2}, {250, 2}, {100000, 2}};
    for (const Case& c : cases) EXPECT_EQ(Studio::UiColorRef(table, c.index), c.want) << c.index;
    // The function returns a reference, so a write through a clamped index changes the end entry.
    Studio::UiColorRef(table, -1) = 9;
    EXPECT_EQ(table[0], 9u);
}

// UpdateFrame runs the layout only when something differs from the last run. The first call has no
// earlier aspect to compare with and so runs it; the second finds nothing new.
TEST_F(KivStudioTest, LayoutRunsOnAStateChangeANewAspectOrARequest) {
    TestStudio studio;
    EXPECT_EQ(Studio::GetGlobal(), &studio);
    EXPECT_EQ(cKiv_Window_Dialog::GetDefaultGadget(0), studio.GetDialogGadget());
    EXPECT_EQ(cKiv_Window_Dialog::GetDefaultGadget(1), studio.GetCompactDialogGadget());
    studio.UpdateFrame(); // the first aspect seen
    EXPECT_EQ(studio.layouts, 1);
    studio.UpdateFrame();
    EXPECT_EQ(studio.layouts, 1);
    // The view becomes 5 to 3. The projection has to be set after the size, before UpdateFrame can
    // see the new aspect.
    KivGL_ViewSize = {500, 300};
    KivGL_SetProjection();
    studio.UpdateFrame();
    EXPECT_EQ(studio.layouts, 2) << "a new aspect with the same state";
    studio.state = 1;
    studio.UpdateFrame();
    EXPECT_EQ(studio.layouts, 3);
    const int32_t redraws = KivGL_GetRedrawCount();
    studio.RequestLayout();
    // A request also asks for a redraw, so that a frame follows it. The first UpdateFrame uses the
    // request up, and the second adds no layout.
    EXPECT_NE(KivGL_GetRedrawCount(), redraws);
    studio.UpdateFrame();
    studio.UpdateFrame();
    EXPECT_EQ(studio.layouts, 4);
}

TEST_F(KivStudioTest, SlotsWindowsAndPanels) {
    auto studio = std::make_unique<TestStudio>();
    // Positions are fractions of the screen, so x is scaled by the aspect: 0.25 * 4 / 3 is about
    // 0.333, while y stays 0.1. The result is the number of pages held, still 0 for a new window.
    EXPECT_EQ(studio->PlaceWindow(4, 0.25f, 0.1f, 0.3f, 0.4f, kiv::ui::kStudioShown, 0), 0);
    cKiv_Window_Panel* w = studio->GetWindow(4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetStudio(), studio.get());
    EXPECT_EQ(w->GetGadget(), studio->GetPanelGadget());
    EXPECT_EQ(w->GetLayer(), kKivLayerPanel);
    EXPECT_EQ(w->IsPinned(), 1);
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    EXPECT_NEAR(x, 0.25f * 4 / 3, 1e-5);
    EXPECT_NEAR(y, 0.1f, 1e-5);
    EXPECT_EQ(studio->PlaceWindow(4, 0, 0, 0.3f, 0.4f, 0, 0), 0) << "0 until panels come";
    // A null among the pages is skipped and takes no index, so the third argument becomes page 1
    // and there is no page 2.
    studio->AttachPanels(4, new CountedPage(0), nullptr, new CountedPage(1));
    EXPECT_EQ(studio->PlaceWindow(4, 0, 0, 0.3f, 0.4f, 0, 0), 2);
    EXPECT_EQ(studio->GetPanel(4, 1)->GetColor(), 0x0000ffu);
    EXPECT_EQ(studio->GetPanel(4, 2), nullptr);
    EXPECT_EQ(studio->GetPanel(5, 0), nullptr) << "an empty slot";

    // Out-of-range slots do nothing; panels for an empty slot are deleted.
    for (int32_t slot : {-1, Studio::kSlots, 1000}) {
        EXPECT_EQ(studio->PlaceWindow(slot, 0, 0, 0.1f, 0.1f, 0, 0), 0);
        EXPECT_EQ(studio->GetWindow(slot), nullptr);
        EXPECT_EQ(studio->GetPanel(slot, 0), nullptr);
    }
    // AttachPanels owns its pages even when it cannot place them. Pages 5, 6 and 7 are deleted at
    // once, and only the two in slot 4 stay alive.
    studio->AttachPanels(7, new CountedPage(5), new CountedPage(6));
    studio->AttachPanels(-3, new CountedPage(7));
    EXPECT_EQ(gPagesAlive, 2);
    studio->SetMainWindow(Studio::kSlots);
    EXPECT_EQ(studio->GetMainWindow(), 0);

    // Visibility by mode and the layout state.
    struct Mode {
        int32_t mode, state, hidden;
    } modes[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 1, 0}, {3, 0, 0}, {3, 1, 1}, {9, 1, 1}};
    for (const Mode& m : modes) {
        studio->state = m.state;
        // The new layout state is taken in by UpdateFrame, so this comes before PlaceWindow, which
        // decides the visibility.
        studio->UpdateFrame();
        studio->PlaceWindow(4, 0, 0, 0.3f, 0.4f, m.mode, 0);
        EXPECT_EQ(w->IsHidden(), m.hidden) << m.mode << " " << m.state;
    }

    // The studio goes first: its window stays, knows no studio and no builder, draws nothing.
    studio.reset();
    EXPECT_EQ(w->GetStudio(), nullptr);
    EXPECT_EQ(w->GetGadget(), nullptr);
    gDrawn.clear();
    // The last mode left the window hidden. It has to be visible here, or an empty draw list would
    // prove nothing about the lost studio.
    w->Unhide();
    Frames(2);
    EXPECT_TRUE(gDrawn.empty());
    EXPECT_EQ(Studio::GetGlobal(), nullptr);
    // The window goes first: the slot empties.
    TestStudio second;
    second.PlaceWindow(2, 0, 0, 0.2f, 0.2f, 0, 0);
    delete second.GetWindow(2);
    EXPECT_EQ(second.GetWindow(2), nullptr);
}

// The main window grows into the room the other panels leave; the others grow too.
TEST_F(KivStudioTest, ReflowGrowsTheMainWindowAroundThePanels) {
    TestStudio studio;
    const float screenW = 4.0f / 3;
    // A column at the left edge and the main window in the middle.
    studio.PlaceWindow(0, -0.5f + 0.1f / screenW, 0, 0.2f, 0.6f, 0, 0);
    studio.PlaceWindow(1, 0, 0, 0.2f, 0.2f, 0, 0);
    // Slot 0 is the main window by default, so without this the column would be the one to fill
    // the room.
    studio.SetMainWindow(1);
    studio.ReflowWindows();
    float x, y, w, h;
    studio.GetWindow(1)->GetRect(&x, &y, &w, &h);
    // The column spans 0.2 from the left edge at -0.667, so the main window's left side stops at
    // about -0.467. Its other three sides are free to reach the screen's edges.
    EXPECT_NEAR(x - w / 2, -screenW / 2 + 0.2f, 2e-3) << "stops at the column";
    EXPECT_NEAR(x + w / 2, screenW / 2, 1e-2) << "reaches the right edge";
    EXPECT_NEAR(h, 1, 2e-2);
    studio.GetWindow(0)->GetRect(&x, &y, &w, &h);
    EXPECT_NEAR(h, 1, 2e-2) << "the column grows vertically";
    // The main window has taken the room beside the column, so the column keeps its width and
    // gains only height, from 0.6 to 1.
    EXPECT_NEAR(w, 0.2f, 2e-3);
}
