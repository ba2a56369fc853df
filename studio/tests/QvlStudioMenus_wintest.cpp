// Every menu of the studio's menu bar end to end, in a real window under Xvfb over a real
// portfolio of three pictures under a throw-away home: each menu is opened by its menu bar
// button, every level is reached through its sub-menu item, every item is chosen once (File's
// Destroy and Quit last) and each dialog it opens is answered with OK; a frame is drawn after
// each. Shots of chosen moments go to studio_menu_<name>.png and are compared with goldens.
#include "studio/tests/QvlStudioScene.h"

#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "ui/KivPopupHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace {

using namespace qvlstudiotest;
using namespace kiv::tool::qvl;

struct BarMenu {
    const char* name;
    KivMenuFactory factory;
};
const BarMenu kBar[] = {
    {"File", FileMenuList::Create},       {"Edit", EditMenuList::Create},
    {"View", ViewMenuList::Create},       {"Portfolio", PortfolioMenuList::Create},
    {"PicOps", PicOpsMenuList::Create},   {"LayerOps", LayerOpsMenuList::Create},
    {"Effects", EffectsMenuList::Create}, {"Tools", ToolsMenuList::Create},
    {"Colors", ColorsMenuList::Create},   {"Help", HelpMenuList::Create},
};

class StudioMenusEndToEnd : public StudioScene, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        StudioScene::SetUp();
        std::memset(QvlHelpSectionFlags, 0, sizeof QvlHelpSectionFlags);
    }
    void TearDown() override {
        std::memset(QvlHelpSectionFlags, 0, sizeof QvlHelpSectionFlags);
        QvlStudio_SetAppHooks(nullptr, nullptr);
        StudioScene::TearDown();
    }
    // The scene's picture and two more: a real portfolio of three.
    void OpenWithThreePictures() {
        Open(3);
        if (!IsOpen()) return;
        for (const char* name : {"Second", "Third"}) {
            c_QvlPic* p = portfolio->NewPic(name, kPicW, kPicH, kQvlPicAtEnd);
            ASSERT_NE(p, nullptr);
            p->NewGfxLayer();
        }
        ASSERT_TRUE(portfolio->SelectPic(pic));
        Frame(3);
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront()) base.insert(w);
    }

    cKiv_Window_Lite* MenuOf(KivMenuFactory factory, intptr_t level) const {
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront()) {
            if (!w->IsMenuWindow() || w->GetDeleteRequest() || w->IsClosed()) continue;
            auto* m = static_cast<cKiv_Window_Lite*>(w);
            if (m->GetFactory() == factory && m->GetMenuList() &&
                m->GetMenuList()->GetLevel() == level)
                return m;
        }
        return nullptr;
    }
    // The open menu of the level, opened again once a closing one is gone.
    cKiv_Window_Lite* Reopen(KivMenuFactory factory, intptr_t level) {
        for (int32_t k = 0; k < 20; ++k) {
            if (cKiv_Window_Lite* m = MenuOf(factory, level)) return m;
            bool closing = false;
            for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
                closing |= w->IsMenuWindow() && !w->GetDeleteRequest() &&
                           static_cast<cKiv_Window_Lite*>(w)->GetFactory() == factory;
            if (!closing) cKiv_Window_Lite::OpenMenu(desk, factory, level, 0);
            Frame();
        }
        return nullptr;
    }
    // The menu bar's button of the menu, pressed and released at its centre.
    cKiv_Window_Lite* OpenFromBar(KivMenuFactory factory) {
        cKiv_Window* bar = studio->GetWindow(kQvlSlotMenuBar);
        cKiv_MouseSurface* s = bar->GetMouseSurface();
        for (int32_t id = kKivZoneOk; id < kKivZoneOk + 400; ++id) {
            KivMouseZone* z = s->FindZone(id);
            if (!z || z->callback != cKiv_Window_Lite::OpenSubmenuFromZone ||
                z->intArg != intptr_t(factory))
                continue;
            float x = z->x, y = z->y;
            s->LocalToPlane(&x, &y);
            Send(kKivMouseDown, x, y);
            Frame();
            Send(kKivMouseUp, x, y);
            Frame(2);
            return MenuOf(factory, 0);
        }
        return nullptr;
    }
    // Answers every window the item opened with OK once (a dialog's command runs), then
    // closes what is left of it; menus stay for the caller.
    void AnswerNewWindows() {
        for (int32_t round = 0; round < 3; ++round) {
            bool any = false;
            for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront()) {
                if (base.count(w) || w->IsMenuWindow() || w->GetDeleteRequest() || w->IsClosed())
                    continue;
                any = true;
                if (!answered.insert(w).second || !w->GetMouseSurface()->ActivateZone(kKivZoneOk))
                    w->Close();
            }
            if (!any) break;
            Frame(2);
        }
    }
    void CloseMenus() {
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
            if (w->IsMenuWindow() && !w->GetDeleteRequest()) w->Close();
        Frame(2);
    }
    static bool IsLast(const KivMenuItem& it) {
        return it.label &&
               (!std::strcmp(it.label, "Destroy Picture") || !std::strcmp(it.label, "Quit"));
    }
    // Chooses every item of the level once; sub-menus open their level, which is then done
    // the same way. Returns the items chosen.
    int32_t ChooseAll(KivMenuFactory factory, intptr_t level,
                      std::vector<std::pair<cKiv_Window_Lite*, int32_t>>* last) {
        if (!visited.insert({factory, level}).second) return 0;
        int32_t chosen = 0;
        cKiv_Window_Lite* menu = Reopen(factory, level);
        EXPECT_NE(menu, nullptr);
        if (!menu) return 0;
        // The window of the previous item may be gone: the count is read from the new one.
        for (int32_t i = 0;; ++i) {
            menu = Reopen(factory, level);
            if (!menu) {
                ADD_FAILURE() << "the menu did not open again after item " << i;
                for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
                    std::fprintf(stderr, "window kind %d closed %d del %d hidden %d\n",
                                 w->GetKind(), w->IsClosed(), w->GetDeleteRequest(), w->IsHidden());
                break;
            }
            const kiv::ui::MenuList* list = menu->GetMenuList();
            if (i >= list->GetCount()) break;
            const KivMenuItem it = *list->ItemAt(i);
            if (it.kind == kKivMenuSeparator || it.kind == kKivMenuMarker) continue;
            if (IsLast(it)) {
                last->push_back({nullptr, i});
                continue;
            }
            ++chosen;
            if (it.hidden || !it.enabled) continue; // seen, not clickable
            EXPECT_EQ(menu->GetMouseSurface()->ActivateZone(i + 1), 1)
                << (it.label ? it.label : "?");
            Frame(2); // the click, then a busy job's work
            if (it.kind == kKivMenuSubmenu) {
                chosen += ChooseAll(it.submenuFactory, it.argument, last);
                if (cKiv_Window_Lite* sub = MenuOf(it.submenuFactory, it.argument)) sub->Close();
            }
            AnswerNewWindows();
            EXPECT_FALSE(desk->IsQuitting()) << "after " << (it.label ? it.label : "?");
            if (!desk->IsActive()) desk->SetActive(1); // back from Hide
        }
        return chosen;
    }

    std::set<cKiv_Window*> base, answered;
    std::set<std::pair<KivMenuFactory, intptr_t>> visited;
};

TEST_P(StudioMenusEndToEnd, EveryItemAtEveryLevelIsChosenOnce) {
    const BarMenu& bar = kBar[GetParam()];
    OpenWithThreePictures();
    ASSERT_TRUE(IsOpen());
    ASSERT_EQ(portfolio->CountPics(), 3);
    if (bar.factory == EditMenuList::Create) RecordStroke(10, 10, 20, 20);
    cKiv_Window_Lite* menu = OpenFromBar(bar.factory);
    ASSERT_NE(menu, nullptr) << bar.name;
    Frame(2);
    if (bar.factory == EditMenuList::Create || bar.factory == ViewMenuList::Create ||
        bar.factory == PortfolioMenuList::Create)
        ExpectGolden(std::string("menu_") + bar.name);
    std::vector<std::pair<cKiv_Window_Lite*, int32_t>> last;
    const int32_t chosen = ChooseAll(bar.factory, 0, &last);
    EXPECT_GT(chosen, 0) << "every menu of the bar has items";
    CloseMenus();
    // Destroy Picture, then Quit: the quit sequence runs.
    for (const auto& [unused, index] : last) {
        cKiv_Window_Lite* m = Reopen(bar.factory, 0);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->GetMouseSurface()->ActivateZone(index + 1));
        Frame(3); // the menu window is gone after this
        if (index != 11) {
            const int32_t before = portfolio->CountPics();
            // The dialog's "Yes" box, ticked, then OK.
            for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
                if (w->IsDialog() && !w->IsClosed()) w->GetMouseSurface()->ActivateZone(1000);
            Frame(2);
            AnswerNewWindows();
            EXPECT_EQ(portfolio->CountPics(), before - 1) << "the picture was destroyed";
        } else {
            EXPECT_TRUE(desk->IsQuitting());
        }
    }
    if (bar.factory == FileMenuList::Create) {
        EXPECT_EQ(last.size(), 2u);
    }
    Frame(2);
}

INSTANTIATE_TEST_SUITE_P(Bar, StudioMenusEndToEnd, ::testing::Range(0, int32_t(std::size(kBar))),
                         [](const auto& param) { return std::string(kBar[param.param].name); });

TEST_F(StudioMenusEndToEnd, AHelpSectionUnfoldsInTheOpenMenu) {
    OpenWithThreePictures();
    ASSERT_TRUE(IsOpen());
    cKiv_Window_Lite* menu = OpenFromBar(HelpMenuList::Create);
    ASSERT_NE(menu, nullptr);
    const kiv::ui::MenuList* list = menu->GetMenuList();
    int32_t header = 0;
    for (int32_t i = 0; i < list->GetCount() && !header; ++i)
        if (list->ItemAt(i)->label && !std::strcmp(list->ItemAt(i)->label, "User Interface"))
            header = i + 1;
    ASSERT_NE(header, 0);
    ASSERT_TRUE(menu->GetMouseSurface()->ActivateZone(header));
    Frame(3);
    ASSERT_EQ(MenuOf(HelpMenuList::Create, 0), menu) << "the menu stays open";
    EXPECT_EQ(QvlHelpSectionFlags[1], 1);
    // The first article of the section, chosen: the menu stays for the popup help.
    ASSERT_TRUE(menu->GetMouseSurface()->ActivateZone(header + 1));
    Frame(4);
    ASSERT_EQ(MenuOf(HelpMenuList::Create, 0), menu);
    ExpectGolden("menu_help_section");
}

} // namespace
