// A portfolio under a temporary home whose new drawings take a chosen screen size, with
// pictures in it or loose beside it, for the tests of what the application does to them.
#pragma once

#include "app/WimblecrawApp.h"
#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawSettings.h"
#include "foundation/KivAppInfo.h"
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using wimblecraw::WipSlots;

class ScreenPortfolio : public wimblecraw::Portfolio {
public:
    int32_t screenW = 1024, screenH = 768;
    bool refuseNew = false; // as when memory or storage is refused
    void GetDefaultPicSize(int32_t* w, int32_t* h) override { *w = screenW, *h = screenH; }
    c_QvlPic* NewDefaultPic() override {
        return refuseNew ? nullptr : wimblecraw::Portfolio::NewDefaultPic();
    }
};

class WimblecrawPortfolio : public ::testing::Test {
protected:
    KivTestHome home;
    std::unique_ptr<ScreenPortfolio> portfolio;
    void SetUp() override {
        InitMathTables(nullptr);
        KivHandle_InitTable();
        portfolio = std::make_unique<ScreenPortfolio>();
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
    }
    void TearDown() override {
        KivDesktop_ResetForTests();
        portfolio->DestroyAllForTests();
        loose.clear();
        portfolio.reset();
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
        KivHandle_FreeAll();
    }
    // A new process on the same home: a portfolio of 48 x 32 drawings, no slot known, no
    // message shown.
    void NewProcess() {
        KivDesktop_ResetForTests();
        portfolio->DestroyAllForTests();
        portfolio = std::make_unique<ScreenPortfolio>();
        portfolio->screenW = 48, portfolio->screenH = 32;
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
        KivWindowInfo_ResetForTests();
    }
    // The shell over `host` with what the launch makes before the portfolio: the identity and
    // the settings; Unlaunch takes them back.
    static void Launch(KivScriptedHost* host) {
        KivGrund_ResetForTests();
        KivGrund_SetHost(host);
        new cKiv_AppInfo("Wimblecraw", "Wbc", 100, 0);
        wimblecraw::CreateSettings(false);
        wimblecraw::MarkLaunchFinishedForTests();
    }
    static void Unlaunch() {
        delete gKiv_AppInfo;
        gKiv_AppInfo = nullptr;
        wimblecraw::ResetForTests();
        KivGrund_SetHost(nullptr);
        KivGrund_ResetForTests();
    }
    // The launch's settings read (nonzero when a file was), then the start-up step on the
    // picture view's first frames.
    int32_t StartUpWithSettings() {
        int32_t read = 0;
        if (KivFil_SelectFolder(kKivFolder_AppSupport2) &&
            KivFil_ChangeDir(wimblecraw::kSettingsFolder, true))
            read = wimblecraw::LoadSettings();
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
        return read;
    }
    std::vector<std::unique_ptr<c_QvlPic>> loose;
    // A picture of one colour layer outside the portfolio, drawn on when `drawn`.
    c_QvlPic* Loose(int32_t w, int32_t h, bool drawn) {
        loose.push_back(std::make_unique<c_QvlPic>(w, h));
        Draw(loose.back()->NewGfxLayer(), drawn);
        return loose.back().get();
    }
    // A picture of the portfolio (made current, so loaded and topped up).
    c_QvlPic* Picture(int32_t w, int32_t h, bool drawn) {
        c_QvlPic* pic = portfolio->NewPic("Test", w, h, kQvlPicAtEnd);
        Draw(pic->NewGfxLayer(), drawn);
        return pic;
    }
    static void Draw(c_QvlLayer* layer, bool drawn) {
        if (drawn) {
            layer->Pack(false);
            KivHandle_Ptr<float>(layer->pixels)[3] = 1.0f; // one opaque pixel
            layer->SetChanged(true);
            layer->Pack(true);
        }
    }
    static std::vector<std::string> LayerNames(const c_QvlPic* pic) {
        std::vector<std::string> names;
        for (const c_QvlLayer* l = pic->bottomLayer; l; l = l->above) names.push_back(l->name);
        return names;
    }
};
