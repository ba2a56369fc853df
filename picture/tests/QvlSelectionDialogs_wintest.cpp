// The Grow Selection and Selection Contrast dialogs in a real window under Xvfb: their
// fields are registered with the records' values, the frames are written as PNGs into the
// build folder and compared with golden images, and Grow's OK runs the operation as the
// desktop's busy job on the current picture and closes the dialog.
#include "picture/QvlSelectionOps.h"
#include "picture/QvlServices.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShotWindow.h"

#include <string>

namespace {

constexpr int32_t kW = 640, kH = 480;

class SelectionDialogs : public qvltest::PortfolioTest {
protected:
    // A real window, the fonts, the dialogs' layout builders and a desktop without animation.
    void SetUp() override {
        PortfolioTest::SetUp();
        QvlSelectionOps_Reset();
        window_ = std::make_unique<KivUiShotWindow>("wimblecraw selection dialogs", kW, kH);
        if (!window_->IsOpen() || !fonts_.Load()) return;
        gadget_ = std::make_unique<cKiv_InterfaceGadget>(&fonts_.text);
        compact_.reset(gadget_->CloneScaled(0.8f));
        cKiv_Window_Dialog::SetDefaultGadgets(gadget_.get(), compact_.get());
        desk_ = new cKiv_Desktop(nullptr);
        desk_->SetAnimationTime(0);
    }
    void TearDown() override {
        KivDesktop_ResetForTests();
        cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
        compact_.reset();
        gadget_.reset();
        window_.reset();
        PortfolioTest::TearDown();
    }
    bool Ready() const { return desk_ != nullptr; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            KivGL_ResetState();
            glClearColor(0.05f, 0.06f, 0.08f, 1);
            KivGL_ClearColorAndDepth();
            desk_->Frame(1.0 / 30);
        }
    }
    cKiv_Window* Open(KivWindowContent content) {
        KivMouseZone z;
        z.intArg = reinterpret_cast<intptr_t>(content);
        cKiv_Window_Dialog::OpenFromZone(nullptr, &z);
        Frames(1);
        cKiv_Window* w = desk_->FindDialog(content);
        if (w) w->SetPosition(0, 0);
        // The dialog flips open over its animation time (a second).
        Frames(40);
        return w;
    }
    void Shot(const char* name) {
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
        KivUiShot_ExpectGolden(shot, kW, kH, std::string(KIV_BINARY_DIR) + "/" + name + ".png",
                               std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/" + name +
                                   "_golden.png");
    }
    std::unique_ptr<KivUiShotWindow> window_;
    kivtextscene::Fonts fonts_;
    std::unique_ptr<cKiv_InterfaceGadget> gadget_, compact_;
    cKiv_Desktop* desk_ = nullptr;
};

TEST_F(SelectionDialogs, GrowAndContrastAreDrawnAndGrowsOkRunsTheOperation) {
    ASSERT_TRUE(Ready());
    // UI colours as a studio gives them, so the sliders show their filled parts.
    QvlStudioServices studio;
    studio.GetUiColor = [](int32_t i) -> uint32_t {
        static const uint32_t kColours[] = {0x2080ff, 0x1040a0, 0x40c040,
                                            0x206020, 0xffa020, 0x805010};
        return i >= 24 && i < 30 ? kColours[i - 24] : 0x808080;
    };
    QvlServices_SetStudio(studio);

    c_QvlPic* pic = portfolio->NewPic("Dialogs", 40, 30, kQvlPicAtEnd);
    pic->NewGfxLayer();
    cQvl_Layer_Selection* sel = pic->GetOrCreateSelectionLayer();
    KivHandle_Ptr<float>(sel->pixels)[10 * 40 + 20] = 0.0f;

    cKiv_Window* grow = Open(ShowGrowSelectionDialog);
    ASSERT_NE(grow, nullptr);
    EXPECT_STREQ(grow->GetFieldText(500), "5");
    EXPECT_STREQ(grow->GetFieldText(3000), "100");
    EXPECT_EQ(grow->Fields().GetFocusedId(), 500);
    Shot("selection_grow");

    // OK queues the operation; it runs behind the busy message two frames later.
    grow->GetMouseSurface()->ActivateZone(kKivZoneOk);
    Frames(6);
    int32_t x, y, w, h;
    sel->GetMaskBounds(&x, &y, &w, &h);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 11);
    int32_t state = 0, event = 0;
    grow->GetState(&state, &event);
    EXPECT_TRUE(state == kKivWindowClosing || grow->IsClosed()) << state;
    Frames(40);
    EXPECT_EQ(desk_->FindDialog(ShowGrowSelectionDialog), nullptr);

    cKiv_Window* contrast = Open(ShowSelectionContrastDialog);
    ASSERT_NE(contrast, nullptr);
    EXPECT_STREQ(contrast->GetFieldText(500), "250");
    EXPECT_STREQ(contrast->GetFieldText(550), "50");
    EXPECT_EQ(contrast->FindField(3000)->id, 0); // no strength row
    Shot("selection_contrast");

    QvlServices_ResetForTests();
}

// The other five dialogs: each opens with its fields (the strength only where the record
// offers it) and its bottom buttons; Flip and Scroll offer only Close while nothing is ticked.
// Their frames are written to the build folder for a look.
TEST_F(SelectionDialogs, EveryOtherDialogOpensWithItsFields) {
    ASSERT_TRUE(Ready());
    QvlSelectionDialogPars(kQvlSelFlip)->fields[kSelOpFlipHorizontally] = 0;
    struct Case {
        const char* name;
        KivWindowContent content;
        std::vector<int32_t> fields;
        bool ok; // OK and Cancel, else Close alone
    } cases[] = {
        {"selection_splash", ShowSelectionSplashDialog, {500, 550, 600, 650, 3000}, true},
        {"selection_shrink", ShowShrinkSelectionDialog, {500, 3000}, true},
        {"selection_blur", ShowBlurSelectionDialog, {500, 3000}, true},
        {"selection_flip", ShowFlipSelectionDialog, {3000}, false},
        {"selection_scroll", ShowScrollSelectionDialog, {100, 3000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cKiv_Window* w = Open(c.content);
        ASSERT_NE(w, nullptr);
        for (int32_t id : c.fields) EXPECT_EQ(w->FindField(id)->id, id);
        EXPECT_EQ(w->GetMouseSurface()->FindZone(kKivZoneCancel) != nullptr, c.ok);
        EXPECT_NE(w->GetMouseSurface()->FindZone(kKivZoneOk), nullptr);
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
        EXPECT_TRUE(KivHost_WriteImage(std::string(KIV_BINARY_DIR) + "/" + c.name + ".png",
                                       kKivHostImagePng, kW, kH, shot.data(), false, 1));
        w->Close();
        Frames(40);
    }
}

} // namespace
