// Menus, a dialog, a message box and a tabbed panel window in a real window under Xvfb: a
// dialog drawn through the layout builder with a message box over it, a menu with check
// boxes and a separator whose sub-menu was opened by an injected click, and a panel window
// of three pages. The frame is compared with a golden image ("menus_screenshot.png" in the
// build folder).
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShotWindow.h"

#include <functional>
#include <string>

namespace {

constexpr int32_t kW = 640, kH = 480;
const std::string kGolden = std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/menus_golden.png";
const std::string kShot = std::string(KIV_BINARY_DIR) + "/menus_screenshot.png";

int32_t gChecked = 1;
uint8_t gByte = 0;
int32_t gValue = 40;

void Noop(cKiv_Window*, KivMouseZone*) {}

kiv::ui::MenuList* SubMenu(intptr_t level) {
    auto* l = new kiv::ui::MenuList(level);
    l->SetTitle("More");
    l->AddAction("Sharpen", "Sharpens", 0, Noop, 0, 0);
    l->AddAction("Soften", "Softens", 0, Noop, 0, 0);
    l->AddItem("Marked", nullptr, Noop, 0, 0, 0, 1, 1, 1);
    return l;
}

kiv::ui::MenuList* MainMenu(intptr_t level) {
    auto* l = new kiv::ui::MenuList(level);
    l->SetTitle("Picture");
    l->AddAction("New picture", "Makes one", 0, Noop, 0, 0);
    l->AddDialog("Resize", "Opens a dialog", nullptr, 0);
    l->AddSeparator(0);
    l->AddCheckbox("Show grid", nullptr, &gChecked, 0, kKivCheckInt, nullptr);
    l->AddCheckbox("Snap", nullptr, &gByte, 0, kKivCheckByte, nullptr);
    l->AddMarker(0);
    l->AddSubmenu("Filters", "More of them", SubMenu, 2, 0);
    l->AddItem("Disabled", nullptr, Noop, 0, 0, 0, 0, 0, 0);
    return l;
}

void DialogContent(cKiv_Window* w) {
    int32_t state, event;
    w->GetState(&state, &event);
    if (event == kKivWindowEventOpened) w->AddValueField(500, 6, &gValue, kKivFieldInt, "%");
    cKiv_InterfaceGadget* g = static_cast<cKiv_Window_Dialog*>(w)->GetGadget();
    g->BeginWindow(w, "Resize", 2, 4, 0);
    g->DrawBodyTextRow(0, 0, 0, "New size of the picture");
    g->NextRow(1);
    g->AddValueField(1, 2, 500, nullptr, "Percent", 1);
    g->SetRow(3);
    g->AddSliderInSpan(500, 0, 0, 100, 0, "Size", "Drag", 0x00ff80, 0x00a050, 0xffff00, 0x302000,
                       0x604020);
    g->AddOkCancelButtons();
}

struct Page : kiv::ui::Panel {
    Page(cKiv_InterfaceGadget* g, const char* title, uint32_t colour) : gadget(g) {
        SetTitle(title);
        SetColor(colour);
    }
    void Draw(cKiv_Window*) override {
        gadget->SetRow(1);
        gadget->DrawBodyTextRow(0, 0, 0, GetTitle());
        gadget->NextRow(1);
        gadget->AddButton(0, 0, "A button", "Does nothing", Noop);
    }
    cKiv_InterfaceGadget* gadget;
};

class KivMenusWindow : public ::testing::Test {
protected:
    // A plain left click at the centre of the zone `id` of `w`.
    void Click(cKiv_Window* w, int32_t id) {
        const KivMouseZone* z = w->GetMouseSurface()->FindZone(id);
        ASSERT_NE(z, nullptr) << id;
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        for (uint8_t happening : {kKivMouseDown, kKivMouseUp}) {
            KivStructMouseReport r{};
            r.time = t_ += 0.05;
            r.x = int32_t((x + z->x + KivGL_ViewPlane.width / 2) * kH);
            r.y = int32_t((0.5f - (y + z->y)) * kH);
            r.happening = happening;
            r.button = 1;
            r.mods = kKivModButtonLeft;
            KivInput_DispatchMouseReport(&r);
            frame_();
        }
    }
    std::function<void()> frame_;
    double t_ = 10;
};

TEST_F(KivMenusWindow, DialogMessageBoxMenusAndPanel) {
    KivUiShotWindow window("wimblecraw menus", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    kivtextscene::Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    cKiv_Window_Lite::ResetForTests();
    cKiv_Window_Info::ResetForTests();
    auto* desk = new cKiv_Desktop(&fonts.text);
    desk->SetAnimationTime(0);
    frame_ = [desk] {
        KivGL_ResetState();
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        KivGL_ClearColorAndDepth();
        desk->Frame(0.1);
    };
    cKiv_InterfaceGadget dialogGadget(&fonts.text);
    cKiv_InterfaceGadget panelGadget(&fonts.text);
    panelGadget.SetTitleBarHeight(0.04f);
    cKiv_Window_Dialog::SetDefaultGadgets(&dialogGadget, nullptr);

    // The panel window, behind everything else.
    cKiv_Window_Panel* panel = desk->CreatePanelWindow(&panelGadget);
    panel->SetRect(0.42f, -0.22f, 0.46f, 0.5f);
    panel->AddPanel(new Page(&panelGadget, "Layers", 0x3050c0));
    panel->AddPanel(new Page(&panelGadget, "Colours", 0xa04040));
    panel->AddPanel(new Page(&panelGadget, "Brushes", 0x40a050));

    // The dialog, from a zone the way a menu row opens it.
    KivMouseZone opener;
    opener.intArg = intptr_t(&DialogContent);
    cKiv_Window_Dialog::OpenFromZone(nullptr, &opener);
    cKiv_Window* dialog = desk->FindDialog(DialogContent);
    ASSERT_NE(dialog, nullptr);
    dialog->SetPosition(-0.38f, 0.22f);
    for (int i = 0; i < 15; ++i) frame_();
    EXPECT_EQ(dialog->GetGadget(), &dialogGadget) << "the dialog draws through its builder";
    EXPECT_NE(dialog->GetMouseSurface()->FindZone(kKivZoneOk), nullptr);

    // The menu, kept open, and its sub-menu by a click on its row (item 7).
    cKiv_Window_Lite* menu = cKiv_Window_Lite::OpenMenu(desk, MainMenu, 0, 0);
    menu->SetKeepOpen(1);
    menu->SetPosition(0.15f, 0.2f);
    for (int i = 0; i < 5; ++i) frame_();
    Click(menu, 7);
    for (int i = 0; i < 5; ++i) frame_();
    cKiv_Window* sub = menu->GetNextInFront();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->IsMenuWindow());
    EXPECT_EQ(static_cast<cKiv_Window_Lite*>(sub)->GetFactory(), &SubMenu);
    sub->SetPosition(0.45f, 0.3f);
    for (int i = 0; i < 2; ++i) frame_();
    // A click on a check box row flips its variable; the menu stays (kept open).
    Click(menu, 5);
    EXPECT_EQ(gByte, 1);
    int32_t state, event;
    sub->GetState(&state, &event);
    EXPECT_EQ(state, kKivWindowSteady);
    for (int i = 0; i < 2; ++i) frame_();

    // The message box over the dialog.
    cKiv_Window_Info* box = cKiv_Window_Info::Open(
        "\xA4\xA4HLA message\xA4\xA4h\rover the dialog,\rin front of everything.", 0);
    box->SetPosition(-0.45f, 0.05f);
    for (int i = 0; i < 15; ++i) frame_();
    EXPECT_EQ(box->GetNextInFront(), nullptr);
    box->GetState(&state, &event);
    EXPECT_EQ(state, kKivWindowSteady) << "no newer window covers it";
    EXPECT_EQ(panel->GetMouseSurface()->FindZone(kKivZoneTabBase + 1) != nullptr, true);

    glReadBuffer(GL_BACK);
    const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
    KivUiShot_ExpectGolden(shot, kW, kH, kShot, kGolden);
    KivDesktop_ResetForTests();
    cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
    cKiv_Window_Lite::ResetForTests();
    cKiv_Window_Info::ResetForTests();
}

} // namespace
