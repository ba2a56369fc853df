// The "Import" report in a real window under Xvfb, with entries under all three headings:
// the lines drawn, the two ticks as zones 1000 and 2000, a click on the first tick and on OK
// deleting exactly the imported and resized files. The frame is written to the build folder
// as import_report.png.
#include "picture/QvlImport.h"

#include "host/HostImage.h"
#include "host/testing/KivTestHome.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMouseSurface.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivPlaneMouse.h"
#include "ui/tests/KivUiShotWindow.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kW = 800, kH = 600;
const std::string kShot = std::string(KIV_BINARY_DIR) + "/import_report.png";

class ImportReportWindow : public ::testing::Test {
protected:
    void Send(uint8_t happening, float x, float y, double t) {
        KivTest_SendPlaneMouse(happening, x, y, t, kH);
    }
    void Frame() {
        KivGL_ResetState();
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        KivGL_ClearColorAndDepth();
        desk_->Frame(1.0 / 30);
    }
    bool Click(cKiv_Window* w, int32_t id) {
        const KivMouseZone* z = w->GetMouseSurface()->FindZone(id);
        if (!z) return false;
        const float x = z->x, y = z->y;
        t_ += 1;
        Send(kKivMouseDown, x, y, t_);
        Frame();
        Send(kKivMouseUp, x, y, t_ + 0.05);
        Frame();
        return true;
    }
    cKiv_Desktop* desk_ = nullptr;
    double t_ = 10;
};

TEST_F(ImportReportWindow, AllThreeHeadingsThenOkDeletesTheTickedFiles) {
    KivTestHome home;
    KivUiShotWindow window("wimblecraw import report", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    kivtextscene::Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    cKiv_InterfaceGadget gadget(&fonts.text);
    cKiv_Window_Dialog::SetDefaultGadgets(&gadget, &gadget);
    desk_ = new cKiv_Desktop(nullptr);
    desk_->SetAnimationTime(0);

    // The lists of a scan: two imported, one resized, one of each failure cause.
    const std::string folder = home.Path("Documents/DuvaruzOdazodi_Stuff/Import");
    fs::create_directories(folder);
    cQvl_Import importer{true};
    const auto entry = [&](std::vector<QvlImportEntry>* list, const char* name, int32_t cause) {
        std::ofstream(folder + "/" + name) << name;
        list->push_back({name, name, cause});
    };
    entry(&importer.imported, "a.png", 0);
    entry(&importer.imported, "b.jpg", 0);
    entry(&importer.resizedList, "big.tif", 0);
    entry(&importer.failed, "notes.txt", kQvlImportUnknownFormat);
    entry(&importer.failed, "cut.png", kQvlImportUnreadable);
    entry(&importer.failed, "huge.png", kQvlImportTooLarge);
    // With a resized file in the lists the scan starts the imported files unticked, and
    // with a file too large for memory the failed ones too.
    importer.deleteImported = 0;
    importer.deleteFailed = QvlImport_FailedAreDeletable(importer.failed) ? 1 : 0;
    EXPECT_EQ(importer.deleteFailed, 0);
    cQvl_Import::OpenReport();
    cQvl_Import::OpenReport(); // once only
    cKiv_Window* report = desk_->FindDialog(&cQvl_Import::ShowReport);
    ASSERT_NE(report, nullptr);
    report->SetPosition(0, 0);
    report->SetAnimationTime(0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(importer.ReportPending());
    ASSERT_NE(report->GetMouseSurface()->FindZone(1000), nullptr);
    ASSERT_NE(report->GetMouseSurface()->FindZone(2000), nullptr);

    glReadBuffer(GL_BACK);
    const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
    ASSERT_TRUE(KivHost_WriteImage(kShot, kKivHostImagePng, kW, kH, shot.data(), false, 1));
    // Something besides the background was drawn.
    int64_t lit = 0;
    for (size_t i = 0; i < shot.size(); i += 4) lit += shot[i + 1] > 100 || shot[i + 2] > 100;
    EXPECT_GT(lit, 1000);

    // Tick "delete imported" (its indicator), then OK.
    ASSERT_TRUE(Click(report, 1001));
    EXPECT_EQ(importer.deleteImported, 1);
    EXPECT_EQ(importer.deleteFailed, 0);
    ASSERT_TRUE(Click(report, kKivZoneOk));
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FALSE(importer.ReportListed());
    EXPECT_FALSE(fs::exists(folder + "/a.png"));
    EXPECT_FALSE(fs::exists(folder + "/b.jpg"));
    EXPECT_FALSE(fs::exists(folder + "/big.tif"));
    EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
    EXPECT_TRUE(fs::exists(folder + "/cut.png"));
    EXPECT_TRUE(fs::exists(folder + "/huge.png"));
    EXPECT_EQ(desk_->FindDialog(&cQvl_Import::ShowReport), nullptr);
    KivDesktop_ResetForTests();
    cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
}

} // namespace
