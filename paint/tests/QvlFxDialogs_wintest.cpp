// The 24 effect dialogs in a real window under Xvfb, over a picture view of a seeded picture:
// each dialog at its first opening, and the ten colour, opacity and noise effects at their
// defaults run by an OK click through the desktop's busy job, against golden PNGs (the shots
// are written into the build folder as fx_*.png). Also: Escape puts the record back, a
// refused request does nothing, and a job whose zone is gone still runs its effect.
#include "paint/QvlFxDialogs.h"
#include "paint/QvlToolBox.h"
#include "paint/tests/QvlPicEditorTestUtil.h"

#include "foundation/KivRandom.h"
#include "host/HostImage.h"
#include "picture/QvlServices.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivUiShotWindow.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {
using namespace qvlviewtest;

constexpr int32_t kW = 800, kH = 600, kPicW = 96, kPicH = 72;

// Soft colour bands with a transparent hole and a translucent corner.
QvlRgbaPixel Seeded(int32_t x, int32_t y) {
    const float dx = float(x - 60), dy = float(y - 30);
    if (dx * dx + dy * dy < 100) return {0, 0, 0, 0};
    const float a = x < 20 && y < 20 ? 0.4f : 1.0f;
    return {0.15f + 0.8f * float(x) / kPicW, 0.5f + 0.4f * std::sin(float(y) * 0.2f),
            0.9f - 0.7f * float(y) / kPicH, a};
}

void DrawView(cKiv_Window* w) {
    cQvl_PicEditor::GetGlobal()->Draw(w);
}

uint32_t UiColour(int32_t i) {
    static const uint32_t kColours[] = {0x303030, 0x505050, 0x2080ff, 0x1040a0, 0x40c040,
                                        0x206020, 0xffa020, 0x805010, 0xff4040, 0x802020,
                                        0x40ff40, 0x208020, 0x4040ff, 0x202080};
    return i >= 22 && i < 36 ? kColours[i - 22] : 0x808080;
}

std::string Slug(const char* title) {
    std::string s;
    for (const char* p = title; *p; ++p)
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))
            s += char(*p | 0x20);
    return s;
}

class FxDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        QvlServices_ResetForTests();
        QvlFxPars_ResetForTests();
        window_ = std::make_unique<KivUiShotWindow>("wimblecraw effect dialogs", kW, kH);
        if (!window_->IsOpen() || !fonts_.Load()) return;
        QvlStudioServices studio;
        studio.GetUiColor = UiColour;
        QvlServices_SetStudio(studio);
        gadget_ = std::make_unique<cKiv_InterfaceGadget>(&fonts_.text);
        compact_.reset(gadget_->CloneScaled(0.8f));
        cKiv_Window_Dialog::SetDefaultGadgets(gadget_.get(), compact_.get());
        scene_.Make(kPicW, kPicH, {Seeded});
        scene_.Zoom(kQvlZoomMagnified, 4, kPicW / 2, kPicH / 2);
        desk_ = new cKiv_Desktop(nullptr);
        desk_->SetAnimationTime(0);
        view_ = desk_->CreateWindow();
        view_->SetRect(0, 0, KivWindow_ScreenWidth(), KivWindow_ScreenHeight());
        view_->SetAnimationTime(0);
        view_->SwitchContent(DrawView);
        scene_.view->SetHostWindow(view_);
        toolBox_ = new cKiv_ToolBox();
        const float left[3] = {0.9f, 0.3f, 0.1f};
        std::copy_n(left, 3, toolBox_->paint.primary);
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        scene_.Destroy();
        KivDesktop_ResetForTests();
        cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
        compact_.reset();
        gadget_.reset();
        window_.reset();
        QvlServices_ResetForTests();
        QvlFxPars_ResetForTests();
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
        Frames(40);
        return w;
    }
    void CloseAll(cKiv_Window* w) {
        if (w) w->Close();
        Frames(40);
    }
    void Shot(const std::string& name) {
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
        KivUiShot_ExpectGolden(shot, kW, kH, std::string(KIV_BINARY_DIR) + "/fx_" + name + ".png",
                               std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/fx_" + name +
                                   "_golden.png");
    }
    void ResetPicture() {
        c_QvlLayer* l = scene_.pic->GetCurrentLayer();
        Fill(l, Seeded);
        l->AddChangedRect(0, 0, kPicW, kPicH);
        l->CommitChanges();
        QvlPicView_SetRebuild();
    }
    QvlRgbaPixel PixelAt(int32_t x, int32_t y) const {
        c_QvlLayer* l = scene_.pic->GetCurrentLayer();
        return KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[y * kPicW + x];
    }

    std::unique_ptr<KivUiShotWindow> window_;
    kivtextscene::Fonts fonts_;
    std::unique_ptr<cKiv_InterfaceGadget> gadget_, compact_;
    ViewScene scene_;
    cKiv_Desktop* desk_ = nullptr;
    cKiv_Window* view_ = nullptr;
    cKiv_ToolBox* toolBox_ = nullptr;
};

TEST_F(FxDialogs, EveryDialogAtItsFirstOpening) {
    ASSERT_TRUE(Ready());
    const QvlFxDialogEntry* d = QvlFx_Dialogs();
    for (int32_t i = 0; i < kQvlFxDialogCount; ++i) {
        SCOPED_TRACE(d[i].title);
        cKiv_Window* w = Open(d[i].content);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Fields().GetFocusedId(), 500);
        EXPECT_EQ(w->FindField(kQvlFxStrengthField)->id != 0,
                  d[i].pars->offersStrength != 0 && i != 4); // the mixer is full
        EXPECT_NE(w->GetMouseSurface()->FindZone(kKivZoneOk), nullptr);
        EXPECT_NE(w->GetMouseSurface()->FindZone(kKivZoneCancel), nullptr);
        Shot("dialog_" + Slug(d[i].title));
        CloseAll(w);
    }
}

// The ten kernel effects at their defaults, each from a fresh seeded picture.
TEST_F(FxDialogs, TheColourEffectsRunByAnOkClick) {
    ASSERT_TRUE(Ready());
    const QvlFxDialogEntry* d = QvlFx_Dialogs();
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(d[i].title);
        ResetPicture();
        KivRandom_SetState(0x5eed + uint64_t(i));
        const QvlRgbaPixel before = PixelAt(40, 50);
        cKiv_Window* w = Open(d[i].content);
        ASSERT_NE(w, nullptr);
        w->GetMouseSurface()->ActivateZone(kKivZoneOk);
        Frames(6);
        const QvlRgbaPixel after = PixelAt(40, 50);
        // The mixer's defaults keep the layer as it is.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before) != 0, i != 4);
        int32_t state = 0, event = 0;
        w->GetState(&state, &event);
        EXPECT_TRUE(state == kKivWindowClosing || w->IsClosed()) << state;
        Frames(40);
        EXPECT_EQ(desk_->FindDialog(d[i].content), nullptr);
        Shot("effect_" + Slug(d[i].title));
    }
}

TEST_F(FxDialogs, EscapeRestoresTheRecordAndARefusedRequestDoesNothing) {
    ASSERT_TRUE(Ready());
    auto& bright = ns_GfxLayFx_BrightnessRgb::gPars;
    KivWindowContent content = FxDialogContent<ns_GfxLayFx_BrightnessRgb::BuildDialog>;
    cKiv_Window* w = Open(content);
    ASSERT_NE(w, nullptr);
    bright.r = 333;
    cKiv_Keyboard key;
    key.Set(27, kKivKeyEscape, 0);
    cKiv_Window_Dialog::OnKey(w, &key);
    Frames(40);
    EXPECT_EQ(bright.r, 140);

    // Another job waits: the request is refused and nothing runs, now or later.
    ResetPicture();
    const QvlRgbaPixel before = PixelAt(40, 50);
    ASSERT_EQ(
        desk_->RunWithBusyText([](cKiv_Window*, KivMouseZone*, intptr_t) {}, nullptr, 0, "wait"),
        kKivBusyQueued);
    KivMouseZone zone;
    zone.intArg = reinterpret_cast<intptr_t>(&ns_GfxLayFx_BrightnessRgb::Apply);
    zone.ptrArg = &bright;
    cQvl_FxBox::ApplyEffect(nullptr, &zone);
    Frames(6);
    const QvlRgbaPixel still = PixelAt(40, 50);
    EXPECT_EQ(std::memcmp(&before, &still, sizeof before), 0);

    // A request whose zone is gone by the time its job runs (a menu item): the driver and
    // record kept from the click still run.
    {
        KivMouseZone item;
        item.intArg = reinterpret_cast<intptr_t>(&ns_GfxLayFx_BrightnessRgb::Apply);
        item.ptrArg = &bright;
        cQvl_FxBox::ApplyEffect(nullptr, &item);
    }
    Frames(6);
    EXPECT_NEAR(PixelAt(40, 50).r, QvlClampToLimits(before.r * 1.4f, gQvlColourLow, gQvlColourHigh),
                1e-6f);
}

} // namespace
