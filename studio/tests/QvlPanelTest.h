// A desktop without GL with a portfolio, a tool box and a panel gadget, for the headless
// tests of the studio's panels.
#pragma once

#include "paint/QvlToolBox.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivUiTest.h"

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
    cKiv_Window_Panel* Panel(KivPanelCallback builder, float h = 0.6f) {
        cKiv_Window_Panel* w = desk_->CreatePanelWindow(gadget_.get());
        w->SetRect(0, 0, 0.3f, h);
        w->SetAnimationTime(0);
        w->AddHelpPanel("P", "P", 0x808080, builder, 0);
        return w;
    }
    static bool Has(cKiv_Window* w, int32_t id) {
        return w->GetMouseSurface()->FindZone(id) != nullptr;
    }
    KivTestHome home_;
    std::unique_ptr<cKiv_InterfaceGadget> gadget_;
    std::unique_ptr<qvltest::TestPortfolio> portfolio_;
    cKiv_ToolBox* tools_ = nullptr;
};

} // namespace qvlpaneltest
