// A window built only with the layout builder, in a real window under Xvfb: title bar, a
// row of buttons, a toggle, radio options, check boxes, a linear and a squared slider, value
// fields, a text block and OK/Cancel. Injected clicks, a drag and keys change every element;
// the bound variables are checked and the frame is compared with a golden image
// ("gadget_screenshot.png" in the build folder).
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMouseSurface.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivPlaneMouse.h"
#include "ui/tests/KivUiShotWindow.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr int32_t kW = 640, kH = 480;
const std::string kGolden = std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/gadget_golden.png";
const std::string kShot = std::string(KIV_BINARY_DIR) + "/gadget_screenshot.png";

struct Values {
    int32_t toggle = 0, radio = 0, checkA = 0, checkB = 1, clicks = 0;
    int32_t linear = 20, typed = 7;
    double squared = 10;
};
Values gV;
cKiv_InterfaceGadget* gG = nullptr;

void Clicked(cKiv_Window*, KivMouseZone* z) {
    gV.clicks += int32_t(z->intArg);
}
// The sliders' ranges are theirs, not the default 0..100 of the fields.
int32_t Accept(cKiv_Window*, int32_t, int32_t) {
    return 0;
}

void Content(cKiv_Window* w) {
    int32_t state, event;
    w->GetState(&state, &event);
    if (event == kKivWindowEventOpened) {
        w->AddValueField(500, 6, &gV.linear, kKivFieldInt, "%");
        w->AddDecimalField(600, 8, &gV.squared, " px");
        w->AddValueField(700, 6, &gV.typed, kKivFieldInt, nullptr);
        w->SetFieldCallback(Accept);
    }
    cKiv_InterfaceGadget& g = *gG;
    g.BeginWindow(w, "Layout builder", 2, 11, 0);
    g.AllocateColumn(-1, 0.2f, 1);
    g.AddButton(10, -1, "Left", "A button", Clicked, 1);
    g.AllocateColumn(1, 0.2f, 1);
    g.AddButton(11, 1, "Right", "A button", Clicked, 10);
    g.AddButton(12, 0, "Middle", "A button", Clicked, 100);
    g.AddToggleDefault(1, 2, 20, &gV.toggle, "Toggle", "Flips", nullptr, nullptr);
    g.AddRadioOptionDefault(2, 2, 30, &gV.radio, 0, "First", "One", nullptr, nullptr);
    g.AddRadioOptionNext(1, "Second", "Two");
    g.SetRow(4);
    g.AddCheckBox(-1, 40, &gV.checkA, nullptr, nullptr, nullptr, "A", nullptr, 0);
    g.AddCheckBox(1, 41, &gV.checkB, nullptr, nullptr, nullptr, "B", nullptr, 0);
    g.DrawSecondTextRow(0, 0, 0, "Two check boxes");
    g.NextRow(1);
    // The sliders first: each shares its zone id with its field's value box below.
    g.SetRow(6);
    g.AddSliderInSpan(500, 0, 0, 100, 0, "Linear", "Drag", 0x00ff80, 0x00a050, 0xffff00, 0x302000,
                      0x604020);
    g.NextRow(1);
    g.AddSliderInSpan(600, 0, 0, 100, 1, "Squared", "Drag", 0x80c0ff, 0x4060a0, 0xffffff, 0x202030,
                      0x404060);
    g.AddValueField(1, 5, 500, nullptr, "Linear", 1);
    g.AddValueField(2, 5, 600, nullptr, "Squared", 1);
    g.AddValueField(1, 8, 700, nullptr, "Typed", 1);
    g.SetRow(9);
    g.DrawTextBlock(0, 2, 0, 0, "A text block wraps its words into the rows it is given, here two.",
                    0, 0, 1, 0, 1);
    g.AddOkCancelButtons();
}

class KivGadgetWindow : public ::testing::Test {
protected:
    void Send(uint8_t happening, float x, float y, double t) {
        KivTest_SendPlaneMouse(happening, x, y, t, kH, held_);
    }
    void Centre(int32_t id, float* x, float* y, float dx = 0) {
        const KivMouseZone* z = win_->GetMouseSurface()->FindZone(id);
        ASSERT_NE(z, nullptr) << id;
        *x = z->x + dx * z->w / 2;
        *y = z->y;
    }
    void Click(int32_t id) {
        float x = 0, y = 0;
        Centre(id, &x, &y);
        t_ += 1;
        Send(kKivMouseDown, x, y, t_);
        frame_();
        Send(kKivMouseUp, x, y, t_ + 0.05);
        frame_();
    }
    void Drag(int32_t id, float from, float to) {
        float x = 0, y = 0, x2 = 0;
        Centre(id, &x, &y, from);
        Centre(id, &x2, &y, to);
        t_ += 1;
        held_ = true;
        Send(kKivMouseDown, x, y, t_);
        frame_();
        Send(kKivMouseMove, x2, y, t_ + 0.1);
        frame_();
        Send(kKivMouseUp, x2, y, t_ + 0.2);
        held_ = false;
        frame_();
    }
    void Type(uint8_t c, int32_t code = 0) {
        cKiv_Keyboard kb;
        kb.Set(c, code, 0);
        desk_->RouteKey(&kb);
        frame_();
    }
    cKiv_Desktop* desk_ = nullptr;
    cKiv_Window* win_ = nullptr;
    std::function<void()> frame_;
    double t_ = 10;
    bool held_ = false;
};

TEST_F(KivGadgetWindow, EveryElementChangedByInputAndDrawn) {
    KivUiShotWindow window("wimblecraw layout builder", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    kivtextscene::Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    gV = {};
    cKiv_InterfaceGadget gadget(&fonts.text);
    gG = &gadget;
    desk_ = new cKiv_Desktop(nullptr);
    desk_->SetAnimationTime(0);
    win_ = desk_->CreateWindow();
    win_->SetPosition(0, 0);
    win_->SetAnimationTime(0);
    win_->SetPinned(0);
    win_->SwitchContent(Content);
    frame_ = [&] {
        KivGL_ResetState();
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        KivGL_ClearColorAndDepth();
        desk_->Frame(1.0 / 30);
    };
    for (int i = 0; i < 3; ++i) frame_();

    Click(10);
    Click(12);
    Click(20); // the toggle's button
    Click(33); // the second option's indicator (ids 30, 31, then 32 and 33)
    Click(40); // check box A on, B off
    Click(41);
    Drag(500, -0.2f, 0.5f); // the linear slider to three quarters of its track
    Drag(600, -0.2f, 0.0f); // the squared one to half its track: a quarter of its range
    Click(700);             // focus the typed field; the press puts the caret after the 7
    Type('4');
    Type('2');
    Type(0, kKivKeyLeft);
    for (int i = 0; i < 4; ++i) frame_();

    EXPECT_EQ(gV.clicks, 101);
    EXPECT_EQ(gV.toggle, 1);
    EXPECT_EQ(gV.radio, 1);
    EXPECT_EQ(gV.checkA, 1);
    EXPECT_EQ(gV.checkB, 0);
    EXPECT_NEAR(gV.linear, 75, 2);
    EXPECT_NEAR(gV.squared, 25, 2);
    EXPECT_EQ(gV.typed, 742);
    EXPECT_STREQ(win_->GetFieldText(700), "742");
    EXPECT_EQ(win_->Fields().GetFocusedId(), 700);
    EXPECT_EQ(win_->Fields().Cursor(), 2);

    glReadBuffer(GL_BACK);
    const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
    KivUiShot_ExpectGolden(shot, kW, kH, kShot, kGolden);
    KivDesktop_ResetForTests();
    gG = nullptr;
}

} // namespace
