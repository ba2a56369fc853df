// The menu window without a display: its measured shapes, the resize threshold, clicks on the
// title bar, one window per factory, skipped static entries and built tables whose texts
// outlive the frame that drew them.
#include "ui/KivMenuWindow.h"

#include "ui/KivMenuShared.h"
#include "ui/KivTextDisplay.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using kiv::ui::MenuList;

namespace {
void Noop(cKiv_Window*, KivMouseZone*) {}

// Metrics at scale 1: th 0.016, g 0.004, rh 0.02, bh 0.03, hh 0.008, cw 0.0528.
constexpr float kRh = 0.02f, kFixedH = -0.004f + 2 * 0.008f + 2 * 0.03f;
constexpr float kMinW = 0.0528f + (0.02f + 0.008f) * 2.5f + 2 * 0.008f;

class KivMenuWindowTest : public KivUiTest {
protected:
    void TearDown() override {
        cKiv_Window_Lite::ResetForTests();
        KivUiTest::TearDown();
    }
    // A menu of the list `fill` builds, opened and steady.
    cKiv_Window_Lite* MenuOf(const std::function<void(MenuList&)>& fill, int32_t minimised = 0) {
        auto* list = new MenuList(0);
        fill(*list);
        cKiv_Window_Lite* menu = cKiv_Window_Lite::Create(desk_);
        menu->SetList(nullptr, 0, list);
        menu->SetMinimised(minimised);
        Frames(4, 0.2);
        return menu;
    }
    int32_t Menus() const {
        int32_t n = 0;
        for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront())
            n += w->IsMenuWindow() && !w->GetDeleteRequest();
        return n;
    }
    static int32_t StateOf(cKiv_Window* w) {
        int32_t state, event;
        w->GetState(&state, &event);
        return state;
    }
    // A plain click on the menu's title bar, then the frame that acts on it.
    void ClickTitle(cKiv_Window_Lite* menu) {
        float x, y, w, h;
        menu->GetRect(&x, &y, &w, &h);
        const float ty = y + (h - 0.03f * menu->GetFitScale()) / 2;
        Press(x - w / 4, ty, 10);
        Frames(1);
        Release(x - w / 4, ty, 10.05);
        Frames(2);
    }
};

float Width(const char* text) {
    cKiv_TextDisplay* d = KivMenu_Shared().text;
    d->SetHeight(0.016f);
    return d->TextWidth(text);
}
} // namespace

// List contents -> the window's W, H and fit scale on a screen of 4/3 by 1.
TEST_F(KivMenuWindowTest, ListShapesGiveWidthHeightAndFitScale) {
    const std::string wide(300, 'W');
    struct Case {
        const char* name;
        std::function<void(MenuList&)> fill;
        int32_t minimised;
        float w, h, fit; // w < 0: measured from the wide label
    } cases[] = {
        {"empty", [](MenuList&) {}, 0, kMinW, kFixedH, 1},
        {"three actions",
         [](MenuList& l) {
             for (int i = 0; i < 3; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
         },
         0, kMinW, 3 * kRh + kFixedH, 1},
        {"separator and marker take a quarter row",
         [](MenuList& l) {
             l.AddAction("", nullptr, 0, Noop, 0, 0);
             l.AddSeparator(0);
             l.AddMarker(0);
             l.AddDialog("", nullptr, nullptr, 0);
         },
         0, kMinW, 2.5f * kRh + kFixedH, 1},
        {"a hidden item takes no height",
         [](MenuList& l) {
             for (int i = 0; i < 3; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
             l.SetHidden(1);
         },
         0, kMinW, 2 * kRh + kFixedH, 1},
        {"minimised halves everything",
         [](MenuList& l) {
             for (int i = 0; i < 3; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
         },
         1, kMinW / 2, (3 * kRh + kFixedH) / 2, 1},
        {"taller than the screen scales down",
         [](MenuList& l) {
             for (int i = 0; i < 100; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
         },
         0, kMinW / (100 * kRh + kFixedH), 1, 1 / (100 * kRh + kFixedH)},
        {"wider than the screen scales down",
         [&wide](MenuList& l) { l.AddAction(wide.c_str(), nullptr, 0, Noop, 0, 0); }, 0, -1, -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cKiv_Window_Lite* menu = MenuOf(c.fill, c.minimised);
        float W, H, fit;
        menu->Measure(4.0f / 3, &W, &H, &fit);
        float want = c.w, wantH = c.h, wantFit = c.fit;
        if (c.w < 0) {
            const float w0 = Width(wide.c_str()) + 1.1f * Width(" ->") / 2 + 2 * 0.008f;
            wantFit = (4.0f / 3) / w0;
            want = 4.0f / 3;
            wantH = (kRh + kFixedH) * wantFit;
        }
        EXPECT_NEAR(W, want, 1e-4);
        EXPECT_NEAR(H, wantH, 1e-4);
        EXPECT_NEAR(fit, wantFit, 1e-4);
        // The window itself got that size and stays on the screen.
        float x, y, w, h;
        menu->GetRect(&x, &y, &w, &h);
        EXPECT_NEAR(w, want, 1e-4);
        EXPECT_NEAR(h, wantH, 1e-4);
        EXPECT_LE(std::abs(y) + h / 2, 0.5f + 1e-4f);
        delete menu;
    }
}

// A list is measured every frame, but the window follows only a change of more than a tenth
// of a row.
TEST_F(KivMenuWindowTest, ResizeThreshold) {
    cKiv_Window_Lite* menu = MenuOf([](MenuList& l) {
        for (int i = 0; i < 3; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
    });
    float w0, h0;
    menu->GetSize(&w0, &h0);
    struct Case {
        float dw, dh;
        bool resized;
    } cases[] = {
        {0.001f, 0, false}, {0, 0.0019f, false}, {0, -0.0019f, false},
        {0.0021f, 0, true}, {0, 0.003f, true},   {-0.003f, 0, true},
    };
    for (const Case& c : cases) {
        menu->SetSize(w0 + c.dw, h0 + c.dh);
        Frames(1);
        float w, h;
        menu->GetSize(&w, &h);
        EXPECT_NEAR(w, c.resized ? w0 : w0 + c.dw, 1e-6) << c.dw << " " << c.dh;
        EXPECT_NEAR(h, c.resized ? h0 : h0 + c.dh, 1e-6) << c.dw << " " << c.dh;
    }
    // One more row is a whole row: the menu grows.
    menu->GetMenuList()->AddAction("", nullptr, 0, Noop, 0, 0);
    Frames(1);
    float w, h;
    menu->GetSize(&w, &h);
    EXPECT_NEAR(h, h0 + kRh, 1e-5);
}

// A plain title click closes a front-most menu, minimises a kept-open one, and only raises a
// covered one.
TEST_F(KivMenuWindowTest, TitleClicks) {
    auto actions = [](MenuList& l) {
        for (int i = 0; i < 3; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
    };
    {
        cKiv_Window_Lite* menu = MenuOf(actions);
        ClickTitle(menu);
        EXPECT_NE(StateOf(menu), kKivWindowSteady) << "front-most: closes";
        Frames(4, 0.2);
        EXPECT_EQ(Menus(), 0);
    }
    {
        cKiv_Window_Lite* menu = MenuOf(actions);
        menu->SetKeepOpen(1);
        ClickTitle(menu);
        EXPECT_EQ(StateOf(menu), kKivWindowSteady);
        EXPECT_EQ(menu->IsMinimised(), 1) << "kept open: minimises";
        delete menu;
    }
    {
        cKiv_Window_Lite* back = MenuOf(actions);
        back->SetPosition(-0.4f, 0);
        cKiv_Window_Lite* front = MenuOf(actions);
        front->SetPosition(0.4f, 0);
        Frames(2);
        ASSERT_EQ(back->IsFrontmost(), 0);
        ClickTitle(back);
        EXPECT_EQ(StateOf(back), kKivWindowSteady) << "covered: only raised";
        EXPECT_EQ(back->GetNextInFront(), nullptr);
        EXPECT_EQ(back->IsFrontmost(), 1);
        ClickTitle(back);
        EXPECT_NE(StateOf(back), kKivWindowSteady) << "now front-most: closes";
        delete front;
    }
}

// The Close button closes a menu whether or not it is kept open (the "P" box).
TEST_F(KivMenuWindowTest, TheCloseButtonClosesAKeptOpenMenuToo) {
    auto actions = [](MenuList& l) {
        for (int i = 0; i < 3; ++i) l.AddAction("", nullptr, 0, Noop, 0, 0);
    };
    for (int32_t kept : {0, 1}) {
        cKiv_Window_Lite* menu = MenuOf(actions);
        menu->SetKeepOpen(kept);
        float x, y, w, h;
        menu->GetRect(&x, &y, &w, &h);
        const float s = menu->GetFitScale();
        const float bx = x + (w - 0.0528f * s) / 2 - 0.008f * s, by = y - (h - 0.03f * s) / 2;
        Press(bx, by, 10);
        Frames(1);
        Release(bx, by, 10.05);
        Frames(4, 0.2);
        EXPECT_EQ(Menus(), 0) << "kept open " << kept;
    }
}

namespace {
MenuList* SomeMenu(intptr_t level) {
    auto* l = new MenuList(level);
    l->AddAction("x", nullptr, 0, Noop, 0, 0);
    return l;
}
} // namespace

TEST_F(KivMenuWindowTest, TheSameFactoryTwiceGivesOneWindow) {
    cKiv_Window_Lite* first = cKiv_Window_Lite::OpenMenu(desk_, SomeMenu, 3, 0);
    Frames(4, 0.2);
    EXPECT_EQ(cKiv_Window_Lite::OpenMenu(desk_, SomeMenu, 3, 1), first);
    EXPECT_EQ(Menus(), 1);
    // Another argument is another menu; so is the factory as a sub-menu with another level.
    cKiv_Window_Lite* other = cKiv_Window_Lite::OpenMenu(desk_, SomeMenu, 4, 0);
    EXPECT_NE(other, first);
    KivMouseZone z;
    z.intArg = intptr_t(&SomeMenu);
    z.ptrArg = reinterpret_cast<void*>(intptr_t(3));
    cKiv_Window_Lite::OpenSubmenuFromZone(nullptr, &z);
    EXPECT_EQ(Menus(), 2);
}

namespace {
const KivMenuEntry kTable[] = {
    {1, 3, 0, "One", nullptr, Noop, 0, nullptr},
    {kKivMenuEntrySkipped, 3, 0, "Skipped", nullptr, Noop, 0, nullptr},
    {2, 3, 1, "Two", nullptr, Noop, 0, nullptr},
    {3, 5, 0, nullptr, nullptr, nullptr, 0, nullptr},
    {-1, 0, 0, nullptr, nullptr, nullptr, 0, nullptr},
};
} // namespace

TEST_F(KivMenuWindowTest, ASkippedEntryTakesNoRowAndNoId) {
    cKiv_Window_Lite* menu = cKiv_Window_Lite::Create(desk_);
    menu->SetEntries(kTable, "Table", nullptr);
    Frames(4, 0.2);
    float w, h;
    menu->GetSize(&w, &h);
    EXPECT_NEAR(h, 3 * kRh + kFixedH, 1e-5);
    cKiv_MouseSurface* s = menu->GetMouseSurface();
    EXPECT_NE(s->FindZone(1), nullptr);
    ASSERT_NE(s->FindZone(2), nullptr);
    EXPECT_EQ(s->FindZone(2)->callback, &Noop);
    EXPECT_EQ(s->FindZone(3), nullptr) << "the divider is a row without a zone";
    EXPECT_EQ(desk_->FindMenuWindow(kTable), menu);
}

namespace {
// A built table whose second entry hands its zone a text inside the table's handle.
struct Built {
    KivMenuEntry entries[3];
    char word[16];
};
std::string gRead;
void ReadWord(cKiv_Window*, KivMouseZone* zone) {
    gRead = static_cast<const char*>(zone->ptrArg);
}
void Builder(cKiv_Window* window) {
    KivHandle h = KivHandle_AllocZeroed(sizeof(Built));
    auto* b = h ? KivHandle_Ptr<Built>(h) : nullptr;
    if (!b) return;
    std::snprintf(b->word, sizeof b->word, "%s", "still here");
    b->entries[0] = {1, 3, 0, "Read", nullptr, ReadWord, 0, b->word};
    b->entries[1] = {2, 3, 0, "Other", nullptr, Noop, 0, nullptr};
    b->entries[2] = {-1, 0, 0, nullptr, nullptr, nullptr, 0, nullptr};
    static_cast<cKiv_Window_Lite*>(window)->SetEntries(b->entries, "Built", h);
}
} // namespace

// What a built entry handed to its zone is still there when the zone fires after the frame;
// the next frame's table replaces it.
TEST_F(KivMenuWindowTest, BuiltEntriesOutliveTheirFrame) {
    cKiv_Window_Lite* menu = cKiv_Window_Lite::Create(desk_);
    menu->SetEntryBuilder(Builder);
    menu->SetKeepOpen(1);
    Frames(4, 0.2);
    KivHandle drawn = menu->GetEntryTexts();
    ASSERT_NE(drawn, nullptr);
    gRead.clear();
    EXPECT_EQ(menu->GetMouseSurface()->ActivateZone(1), 1);
    EXPECT_EQ(gRead, "still here");
    Frames(1);
    EXPECT_NE(menu->GetEntryTexts(), nullptr);
    gRead.clear();
    EXPECT_EQ(menu->GetMouseSurface()->ActivateZone(1), 1);
    EXPECT_EQ(gRead, "still here");
    delete menu; // frees the last table
}
