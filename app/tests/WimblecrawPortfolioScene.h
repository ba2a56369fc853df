// A portfolio under a temporary home whose new drawings take a chosen screen size, with
// pictures in it or loose beside it, for the tests of what the application does to them.
#pragma once

#include "app/WimblecrawPortfolio.h"
#include "foundation/KivHandle.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "ui/KivDesktop.h"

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
