// The "Import" report in a real window under Xvfb, with entries under all three headings:
// the lines drawn, the two ticks as zones 1000 and 2000, a click on the first tick and on OK
// deleting exactly the imported and resized files; and a report of files that stay whatever
// is ticked. The frames are written to the build folder as import_report*.png.
#include "picture/QvlImport.h"

#include "foundation/KivFil.h"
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
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kW = 800, kH = 600;
const std::string kShot = std::string(KIV_BINARY_DIR) + "/import_report.png";
const std::string kStayShot = std::string(KIV_BINARY_DIR) + "/import_report_stay.png";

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
    // The window, the fonts, the dialogs' gadget and a desktop without animation.
    bool Open() {
        window_ = std::make_unique<KivUiShotWindow>("wimblecraw import report", kW, kH);
        if (!window_->IsOpen() || !fonts_.Load()) return false;
        gadget_ = std::make_unique<cKiv_InterfaceGadget>(&fonts_.text);
        cKiv_Window_Dialog::SetDefaultGadgets(gadget_.get(), gadget_.get());
        desk_ = new cKiv_Desktop(nullptr);
        desk_->SetAnimationTime(0);
        return true;
    }
    void TearDown() override {
        KivDesktop_ResetForTests();
        cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
    }
    // The report opened and drawn at the top left.
    cKiv_Window* ShowReport() {
        cQvl_Import::OpenReport();
        cKiv_Window* report = desk_->FindDialog(&cQvl_Import::ShowReport);
        if (!report) return nullptr;
        report->SetPosition(0, 0);
        report->SetAnimationTime(0);
        for (int i = 0; i < 30; ++i) Frame();
        return report;
    }
    // A click on OK: the report closes and its lists are gone.
    void AnswerOk(cKiv_Window* report, const cQvl_Import& importer) {
        ASSERT_TRUE(Click(report, kKivZoneOk));
        for (int i = 0; i < 40; ++i) Frame();
        EXPECT_FALSE(importer.ReportListed());
        EXPECT_EQ(desk_->FindDialog(&cQvl_Import::ShowReport), nullptr);
    }
    // The files the folder holds, exactly.
    static void ExpectLeft(const std::string& folder, const std::set<std::string>& names) {
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename());
        EXPECT_EQ(left, names);
    }
    // The frame, written to `path`; how many of its pixels are lit.
    int64_t Shoot(const std::string& path) {
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
        EXPECT_TRUE(KivHost_WriteImage(path, kKivHostImagePng, kW, kH, shot.data(), false, 1));
        int64_t lit = 0;
        for (size_t i = 0; i < shot.size(); i += 4) lit += shot[i + 1] > 100 || shot[i + 2] > 100;
        return lit;
    }
    KivTestHome home_;
    std::unique_ptr<KivUiShotWindow> window_;
    kivtextscene::Fonts fonts_;
    std::unique_ptr<cKiv_InterfaceGadget> gadget_;
    cKiv_Desktop* desk_ = nullptr;
    double t_ = 10;
};

TEST_F(ImportReportWindow, AllThreeHeadingsThenOkDeletesTheTickedFiles) {
    ASSERT_TRUE(Open());

    // The lists of a scan: two imported, one resized, one of each failure cause.
    const std::string folder = home_.Path("Documents/DuvaruzOdazodi_Stuff/Import");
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
    // With a resized file in the lists the scan starts the imported files unticked; the
    // failed ones always start unticked.
    importer.deleteImported = 0;
    importer.deleteFailed = 0;
    cQvl_Import::OpenReport(); // once only
    cKiv_Window* report = ShowReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(importer.ReportPending());
    ASSERT_NE(report->GetMouseSurface()->FindZone(1000), nullptr);
    ASSERT_NE(report->GetMouseSurface()->FindZone(2000), nullptr);

    // Something besides the background was drawn.
    EXPECT_GT(Shoot(kShot), 1000);

    // Tick "delete imported" (its indicator), then OK.
    ASSERT_TRUE(Click(report, 1001));
    EXPECT_EQ(importer.deleteImported, 1);
    EXPECT_EQ(importer.deleteFailed, 0);
    AnswerOk(report, importer);
    ExpectLeft(folder, {"notes.txt", "cut.png", "huge.png"});
}

// Files that could not become drawings on this machine (not saved, no free place) are told
// with their reasons below the failed files' question, and stay even with every box ticked.
TEST_F(ImportReportWindow, FilesThatStayAreToldAndKeptWithEveryTick) {
    ASSERT_TRUE(Open());
    const std::string folder = home_.Path("Documents/DuvaruzOdazodi_Stuff/Import");
    fs::create_directories(folder);
    cQvl_Import importer{true};
    const auto entry = [&](std::vector<QvlImportEntry>* list, const char* name, int32_t cause,
                           KivFilFailure reason) {
        std::ofstream(folder + "/" + name) << name;
        list->push_back({name, name, cause, int32_t(reason)});
    };
    entry(&importer.imported, "a.png", 0, KivFilFailure::kNone);
    entry(&importer.failed, "notes.txt", kQvlImportUnknownFormat, KivFilFailure::kNone);
    entry(&importer.failed, "full.png", kQvlImportNotSaved, KivFilFailure::kFull);
    entry(&importer.failed, "slot.png", kQvlImportNoPlace, KivFilFailure::kNone);
    importer.deleteImported = 1;
    importer.deleteFailed = 0;
    cKiv_Window* report = ShowReport();
    ASSERT_NE(report, nullptr);
    EXPECT_GT(Shoot(kStayShot), 1000);
    ASSERT_TRUE(Click(report, 2001));
    EXPECT_EQ(importer.deleteFailed, 1);
    AnswerOk(report, importer);
    ExpectLeft(folder, {"full.png", "slot.png"});
}

} // namespace
