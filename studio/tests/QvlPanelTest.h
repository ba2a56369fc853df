// A headless panel window of the studio's panels: a desktop without GL, a layout builder, a
// portfolio in a throw-away home and the tool box, with the zone lookups the panel tests use.
#pragma once

#include "paint/QvlToolBox.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivUiTest.h"

#include <functional>
#include <memory>

namespace qvlpaneltest {

class PanelTest : public KivUiTest {
protected:
    void SetUp() override {
        KivHandle_InitTable();
        KivUiTest::SetUp();
        gadget_ = std::make_unique<cKiv_InterfaceGadget>(nullptr);
        gadget_->SetRowHeight(nullptr, 0.022f, 0);
        portfolio_ = std::make_unique<qvltest::TestPortfolio>();
        tools_ = new cKiv_ToolBox();
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        portfolio_.reset();
        KivUiTest::TearDown();
        gadget_.reset();
        QvlUndo_ResetForTests();
        KivHandle_FreeAll();
    }
    cKiv_Window_Panel* Panel(KivPanelCallback builder, intptr_t data = 0) {
        cKiv_Window_Panel* w = desk_->CreatePanelWindow(gadget_.get());
        w->SetRect(0, 0, 0.3f, 0.6f);
        w->SetAnimationTime(0);
        w->AddHelpPanel("P", "P", 0x808080, builder, data);
        return w;
    }
    static bool Has(cKiv_Window* w, int32_t id) {
        return w->GetMouseSurface()->FindZone(id) != nullptr;
    }
    // The first zone of the frame that `match` accepts, among the chosen and automatic ids.
    static KivMouseZone* FindZoneIf(cKiv_Window* w,
                                    const std::function<bool(const KivMouseZone&)>& match) {
        cKiv_MouseSurface* s = w->GetMouseSurface();
        for (int32_t id = 1; id < 2000; ++id)
            if (KivMouseZone* z = s->FindZone(id); z && match(*z)) return z;
        for (int32_t id = kKivZoneOk; id < kKivZoneOk + 400; ++id)
            if (KivMouseZone* z = s->FindZone(id); z && match(*z)) return z;
        return nullptr;
    }
    static KivMouseZone* FindByCallback(cKiv_Window* w, KivZoneCallback cb, intptr_t intArg) {
        return FindZoneIf(
            w, [&](const KivMouseZone& z) { return z.callback == cb && z.intArg == intArg; });
    }
    KivTestHome home_;
    std::unique_ptr<cKiv_InterfaceGadget> gadget_;
    std::unique_ptr<qvltest::TestPortfolio> portfolio_;
    cKiv_ToolBox* tools_ = nullptr;
};

} // namespace qvlpaneltest
