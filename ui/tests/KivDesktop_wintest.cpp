// The desktop in the real shell on an SDL window under Xvfb: three overlapping windows of
// different kinds and layers, one opening and one closing, read back from the back buffer
// and compared with a golden image; then mouse and keys injected as SDL events, and the
// quit sequence ending the event loop with 0.
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "host/HostFiles.h"
#include "host/HostGL.h"
#include "host/HostImage.h"
#include "host/testing/HostTestEvents.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivUiShell.h"
#include "ui/tests/KivFillWindow.h"
#include "host/testing/KivTestWait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using ::testing::ElementsAre;

namespace {

// 0.3125 of the 1280 x 1024 screen: a 400 x 300 view.
constexpr float kFraction = 0.3125f;
constexpr int32_t kW = 400, kH = 300;
// Frames run on a fixed step so that the animations land where the golden image has them.
constexpr double kStep = 0.05;
constexpr int kCaptureFrame = 23; // both animations halfway (they start in frame 3)
constexpr int kInputFrame = 110;  // everything steady again
constexpr int kQuitFrame = 120;

struct Window {
    cKiv_Window* w = nullptr;
    uint32_t rgb = 0;
    int32_t zoneId = 0;
};
Window gA, gB, gC;
std::vector<int32_t> gFired;
std::vector<std::string> gKeys;
std::vector<uint8_t> gCapture; // RGB rows from the top
int gFrame = 0;
bool gQuitCallbackRan = false;

const Window& Of(cKiv_Window* w) {
    return w == gA.w ? gA : w == gB.w ? gB : gC;
}

void OnZone(cKiv_Window*, KivMouseZone* z) {
    gFired.push_back(z->id);
}
int32_t OnKey(cKiv_Window* w, cKiv_Keyboard* k) {
    gKeys.push_back(std::string(w == gB.w ? "B" : "?") + std::to_string(k->GetKey()));
    return 1;
}

// A flat quad over the whole window in its colour, dimmed by its openness, and one zone.
void Draw(cKiv_Window* w) {
    const Window& me = Of(w);
    double open, closed;
    w->GetFade(&open, &closed);
    auto scale = [&](int shift) { return uint32_t(((me.rgb >> shift) & 0xFF) * open + 0.5); };
    const uint32_t rgb = scale(16) << 16 | scale(8) << 8 | scale(0);
    KivTest_FillWindow(w, rgb);
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    KivMouseZone z;
    z.id = me.zoneId;
    z.w = ww, z.h = hh;
    z.callback = OnZone;
    gKiv_MouseSurface->RegisterZone(z);
}

cKiv_Window* Make(Window& win, int32_t kind, int32_t layer, float x, float y, float w, float h,
                  uint32_t rgb, int32_t zone) {
    win.w = new cKiv_Window(gKiv_Desktop, kind);
    gKiv_Desktop->AddWindow(win.w);
    win.w->SetLayer(layer);
    win.w->SetRect(x, y, w, h);
    win.rgb = rgb;
    win.zoneId = zone;
    return win.w;
}

int32_t OnQuit() {
    gQuitCallbackRan = true;
    return 1;
}

void Launch() {
    auto* desk = new cKiv_Desktop(nullptr);
    desk->SetAnimationTime(0);
    desk->SetQuitCallback(OnQuit);
    Make(gA, kKivWindowPlain, 0, -0.2f, 0.1f, 0.6f, 0.5f, 0x3060C0, 7)->SwitchContent(Draw);
    Make(gB, kKivWindowPanel, kKivLayerPanel, 0.05f, -0.05f, 0.5f, 0.5f, 0xE08020, 6);
    gB.w->SetKeyCallback(OnKey);
    Make(gC, kKivWindowMessageBox, kKivLayerPopup, 0.25f, -0.2f, 0.4f, 0.3f, 0x20C040, 5);
    gC.w->SetAnimationTime(0);
    gC.w->SwitchContent(Draw);
    gC.w->SetCloseOnQuit(1);
}

// The world point (x, y) in the view's pixels.
int Px(float x) {
    return int((x + KivGL_ViewPlane.width / 2) * kH);
}
int Py(float y) {
    return int((0.5f - y) * kH);
}

// Every frame on the fixed step, with the test's own clear and present so that the back
// buffer can be read before it is shown.
void Frame() {
    ++gFrame;
    if (gFrame == 3) {
        gB.w->SetAnimationTime(2);
        gB.w->SwitchContent(Draw); // opening
        gC.w->SetAnimationTime(2);
        gC.w->SwitchContent(nullptr); // closing
    }
    if (gFrame == kInputFrame - 10) {
        gC.w->SetAnimationTime(0);
        gC.w->SwitchContent(Draw);
        gC.w->SetPassKeys(1); // no key callback: keys go on to B
    }
    KivGL_ResetState();
    glClearColor(0, 0, 0, 1);
    KivGL_ClearColorAndDepth();
    gKiv_Desktop->Frame(kStep);
    if (gFrame == kCaptureFrame) {
        gCapture.assign(size_t(kW) * kH * 3, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<uint8_t> rows(gCapture.size());
        glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < kH; ++y)
            std::copy_n(&rows[size_t(kH - 1 - y) * kW * 3], kW * 3, &gCapture[size_t(y) * kW * 3]);
    }
    KivGL_Present();
    if (gFrame == kInputFrame) {
        KivTestEvents_PushClick(Px(0.15f), Py(-0.15f)); // C over B: C
        KivTestEvents_PushClick(Px(-0.05f), Py(0.05f)); // B over A: B
        KivTestEvents_PushClick(Px(-0.35f), Py(0.2f));  // A alone
        KivTestEvents_PushClick(Px(0.6f), Py(-0.45f));  // no window
        KivTestEvents_PushKey("Return");
    }
    if (gFrame == kQuitFrame) {
        KivTestEvents_PushQuit();
    }
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> argb(size_t(kW) * kH * 4);
    for (size_t i = 0; i < size_t(kW) * kH; ++i) {
        argb[i * 4] = 255;
        std::copy_n(&rgb[i * 3], 3, &argb[i * 4 + 1]);
    }
    return KivHost_WriteImage(path, kKivHostImagePng, kW, kH, argb.data(), false, 1);
}

// RGB bytes of a PNG file; empty when it cannot be read or is not kW x kH.
std::vector<uint8_t> ReadPng(const std::string& path) {
    std::vector<uint8_t> file;
    if (!KivHost_ReadWholeFile(path, 1 << 24, [&](uint64_t n) {
            file.resize(n);
            return static_cast<void*>(file.data());
        }))
        return {};
    int32_t w = 0, h = 0;
    if (!KivHost_ProbeImage(file.data(), file.size(), &w, &h) || w != kW || h != kH) return {};
    std::vector<float> rgba(size_t(w) * h * 4, 0.0f);
    if (!KivHost_DecodeImage(file.data(), file.size(), w, h, rgba.data())) return {};
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = uint8_t(rgba[i * 4 + c] * 255 + 0.5f);
    return rgb;
}

} // namespace

TEST(KivDesktopWindow, ThreeWindowsDrawTakeInputAndQuitThroughTheRealShell) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KivGrund_ResetForTests();
    KivGrund_SetHost(nullptr);
    KivGrund_SetWindowScreenFraction(kFraction);
    KivGrund_Start("Test v1.0.0", Launch, nullptr);
    // What main registers, with the test's frame function in place of the application's.
    KivShellServices services{.OnFrame = Frame};
    KivUi_FillShellServices(&services);
    KivGrund_SetShellServices(services);
    std::atomic<bool> loopEnded{false};
    std::thread watchdog([&] {
        if (!KivTest_PollUntil([&] { return loopEnded.load(); }, kKivTestDeadlineSeconds))
            kill(getpid(), SIGTERM);
    });
    const int rc = KivGrund_RunApplication();
    loopEnded = true;
    watchdog.join();

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
    EXPECT_TRUE(gQuitCallbackRan);
    EXPECT_GE(gFrame, kQuitFrame);

    // The picture of frame 23, written beside the build for a reader to look at.
    ASSERT_EQ(gCapture.size(), size_t(kW) * kH * 3);
    const std::string shot = std::string(KIV_BINARY_DIR) + "/desktop_three_windows.png";
    EXPECT_TRUE(WritePng(shot, gCapture)) << shot;
    const std::vector<uint8_t> golden =
        ReadPng(std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/desktop_three_windows.png");
    ASSERT_EQ(golden.size(), gCapture.size()) << "golden image missing or of another size";
    int worst = 0;
    size_t off = 0;
    for (size_t i = 0; i < golden.size(); ++i) {
        const int d = std::abs(int(golden[i]) - int(gCapture[i]));
        off += d > 3;
        worst = std::max(worst, d);
    }
    EXPECT_EQ(off, 0u) << "worst channel difference " << worst << "; see " << shot;

    // C took the click over B, B the one over A, A its own; keys passed C and went to B:
    // each press as its button's key, then Return.
    EXPECT_THAT(gFired, ElementsAre(5, 6, 7));
    const std::string button = "B" + std::to_string(kKivKeyMouseButton1);
    EXPECT_THAT(gKeys,
                ElementsAre(button, button, button, button, "B" + std::to_string(kKivKeyReturn)));
    KivDesktop_ResetForTests();
}
