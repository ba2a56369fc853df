// The drawing application's portfolio under a temporary home: a loaded picture fitted to the
// screen (turned, padded or kept), topped up to three colour layers and centred; the storage
// reserve; the slot menu's refresh; choosing a slot; the export name.
#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "app/WimblecrawMenus.h"
#include "app/WimblecrawNamedPalette.h"
#include "foundation/KivHandle.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlImport.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"
#include "platform/KivGL.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST_F(WimblecrawPortfolio, ALoadedPictureIsFittedToTheScreenOnlyWhileBlank) {
    struct Case {
        const char* name;
        int32_t screenW, screenH, w, h;
        bool drawn;
        int32_t wantW, wantH;
    } cases[] = {
        {"blank, sides swapped: turned", 1024, 768, 768, 1024, false, 1024, 768},
        {"blank 800 x 600: padded +224, +168", 1024, 768, 800, 600, false, 1024, 768},
        {"blank, larger: cut", 64, 48, 80, 60, false, 64, 48},
        {"drawn on: kept", 64, 48, 50, 30, true, 50, 30},
        {"blank, the screen's size: kept", 64, 48, 64, 48, false, 64, 48},
    };
    for (const Case& c : cases) {
        portfolio->screenW = c.screenW, portfolio->screenH = c.screenH;
        c_QvlPic* pic = Loose(c.w, c.h, c.drawn);
        portfolio->OnPicLoaded(pic);
        EXPECT_EQ(pic->width, c.wantW) << c.name;
        EXPECT_EQ(pic->height, c.wantH) << c.name;
        EXPECT_EQ(pic->viewMode, 3) << c.name;
        // The centre of the picture as it is now.
        EXPECT_EQ(pic->viewX, c.wantW / 2) << c.name;
        EXPECT_EQ(pic->viewY, c.wantH / 2) << c.name;
        loose.clear();
    }
}

TEST_F(WimblecrawPortfolio, ThreeColourLayersTheTopOneCurrent) {
    c_QvlPic* one = Loose(64, 48, true);
    portfolio->OnPicLoaded(one);
    const std::vector<std::string> names = LayerNames(one);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "Gfx");
    EXPECT_EQ(names[2], "Gfx");
    EXPECT_EQ(one->currentLayer, one->GetTopLayer());

    c_QvlPic* four = Loose(64, 48, true);
    for (int i = 0; i < 3; ++i) four->NewGfxLayer();
    ASSERT_EQ(four->CountLayersOfKind(1), 4);
    c_QvlLayer* current = four->bottomLayer;
    four->SetCurrentLayer(current);
    portfolio->OnPicLoaded(four);
    EXPECT_EQ(four->CountLayersOfKind(1), 4);
    EXPECT_EQ(four->currentLayer, current) << "nothing added, the current layer stays";
}

TEST_F(WimblecrawPortfolio, ANewDrawingHasThePaperAndThreeLayers) {
    portfolio->screenW = 320, portfolio->screenH = 240;
    c_QvlPic* pic = portfolio->NewDefaultPic();
    ASSERT_NE(pic, nullptr);
    EXPECT_STREQ(pic->GetName(), "Noname");
    EXPECT_EQ(pic->width, 320);
    EXPECT_EQ(pic->height, 240);
    float r, g, b;
    wimblecraw::NamedPalette::GetRgb(wimblecraw::NamedPalette::Get(), 55, &r, &g, &b);
    EXPECT_EQ(pic->paperR, r);
    EXPECT_EQ(pic->paperG, g);
    EXPECT_EQ(pic->paperB, b);
    EXPECT_EQ(LayerNames(pic), (std::vector<std::string>{"Gfx", "Gfx", "Gfx"}));
    EXPECT_EQ(pic->currentLayer, pic->GetTopLayer());
}

TEST_F(WimblecrawPortfolio, FoldersReserveAndOneFilterFactory) {
    portfolio->screenW = 1920, portfolio->screenH = 1080;
    EXPECT_EQ(portfolio->MinFreeStorageMB(), 94);
    portfolio->screenW = 1024, portfolio->screenH = 768;
    EXPECT_EQ(portfolio->MinFreeStorageMB(), 36);
    EXPECT_TRUE(portfolio->integerFitZoom);
    EXPECT_EQ(wimblecraw::Portfolio::Get(), portfolio.get());
    auto* factory = portfolio->filterFactory.get();
    ASSERT_NE(factory, nullptr);
    portfolio->CreateFilterFactory(); // the launch asks again
    EXPECT_EQ(portfolio->filterFactory.get(), factory);

    ASSERT_TRUE(portfolio->EnterPortfolioFolder(true));
    EXPECT_TRUE(std::filesystem::is_directory(
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio")));
    ASSERT_TRUE(portfolio->EnterExportFolder(true));
    EXPECT_TRUE(std::filesystem::is_directory(home.Path("Pictures/Wimblecraw")));
}

// What the user makes for the Import is theirs to make: a start, and the look when the window
// comes back, find no Import folder and make nothing on the way to it, while the start's
// drawing is written where the program keeps its drawings.
TEST_F(WimblecrawPortfolio, AStartWithoutAnImportFolderMakesNothingOnTheWayToIt) {
    namespace fs = std::filesystem;
    // Documents and everything in it, by paths from the home.
    const auto documents = [this] {
        std::vector<std::string> tree;
        const fs::path top = home.Path("Documents");
        if (fs::exists(top)) tree.push_back("Documents");
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(top, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            tree.push_back(fs::relative(it->path(), home.Root()).string());
        std::sort(tree.begin(), tree.end());
        return tree;
    };
    for (const char* made : {"", "Documents", "Documents/DuvaruzOdazodi_Stuff"}) {
        SCOPED_TRACE(*made ? made : "no Documents");
        fs::remove_all(home.Path("Documents"));
        if (*made) fs::create_directories(home.Path(made));
        const std::vector<std::string> before = documents();
        NewProcess();
        cQvl_Import importer(true);
        StartUpWithSettings();
        ASSERT_NE(portfolio->currentPic, nullptr) << "the start made no drawing";
        EXPECT_TRUE(fs::is_directory(
            home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Portfolio_Data")));
        importer.ScanImportFolder(false); // as when the window becomes active again
        EXPECT_EQ(documents(), before) << "made on the way to the Import folder";
    }
}

TEST_F(WimblecrawPortfolio, TheSlotMenuRefresh) {
    c_QvlPic* drawn = Picture(32, 24, true);
    c_QvlPic* other = Picture(32, 24, true);
    c_QvlPic* blank = Picture(32, 24, false);
    portfolio->SelectPic(drawn);
    struct Case {
        const char* name;
        std::array<int32_t, 10> before, after;
        std::array<bool, 10> started, ticked;
    };
    const int32_t d = drawn->uniqueId, o = other->uniqueId, b = blank->uniqueId;
    const Case cases[] = {
        {"fresh: slot 0 takes the current drawing", {}, {d}, {true}, {true}},
        {"a duplicate stays in the lower slot",
         {0, o, d, o, 0, d},
         {0, o, d, 0, 0, 0},
         {false, true, true},
         {false, false, true}},
        {"blank or gone: not started yet",
         {b, 999999, d},
         {b, 999999, d},
         {false, false, true},
         {false, false, true}},
        {"an id of no drawing is an empty slot: the current drawing takes it",
         {999999, o},
         {d, o},
         {true, true},
         {true, false}},
        {"a repeated id is an empty slot too", {o, o}, {o, d}, {true, true}, {false, true}},
    };
    for (const Case& c : cases) {
        std::copy(c.before.begin(), c.before.end(), WipSlots::ids);
        wimblecraw::WorkInProgressMenu menu(1);
        EXPECT_STREQ(menu.GetTitle(), "Work In Progress");
        // The ten slots, then the help on saving.
        ASSERT_EQ(menu.GetCount(), 12) << c.name;
        EXPECT_EQ(menu.ItemAt(10)->kind, kKivMenuSeparator);
        EXPECT_STREQ(menu.ItemAt(11)->label, "Need Help?");
        EXPECT_EQ(menu.ItemAt(11)->argument, intptr_t(wimblecraw::HelpText(4)));
        for (int32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(WipSlots::ids[i], c.after[size_t(i)]) << c.name << " slot " << i;
            const KivMenuItem* item = menu.ItemAt(i);
            EXPECT_STREQ(item->label, c.started[size_t(i)] ? WipSlots::names[i] : "not started yet")
                << c.name << " slot " << i;
            EXPECT_STREQ(item->help, "Go to this drawing.");
            EXPECT_EQ(item->argument, i);
            EXPECT_EQ(item->callback, wimblecraw::SelectWipSlotAction);
            EXPECT_EQ(item->checked, c.ticked[size_t(i)] ? 1 : 0) << c.name << " slot " << i;
        }
    }
}

TEST_F(WimblecrawPortfolio, ChoosingASlot) {
    portfolio->screenW = 64, portfolio->screenH = 48;
    c_QvlPic* first = portfolio->NewDefaultPic();
    c_QvlPic* second = Picture(64, 48, true);
    WipSlots::ids[0] = first->uniqueId;
    WipSlots::ids[1] = second->uniqueId;
    wimblecraw::SelectWipSlot(1);
    EXPECT_EQ(portfolio->GetCurrentPic(), second);
    // An empty slot starts a new drawing in it.
    const int32_t before = portfolio->CountPics();
    wimblecraw::SelectWipSlot(4);
    EXPECT_EQ(portfolio->CountPics(), before + 1);
    ASSERT_NE(portfolio->GetCurrentPic(), second);
    EXPECT_EQ(WipSlots::ids[4], portfolio->GetCurrentPic()->uniqueId);
    EXPECT_EQ(LayerNames(portfolio->GetCurrentPic()),
              (std::vector<std::string>{"Gfx", "Gfx", "Gfx"}))
        << "a new drawing among others has three layers too";
    wimblecraw::SelectWipSlot(0);
    EXPECT_EQ(portfolio->GetCurrentPic(), first);
    // No new drawing can be made: the one left is current again and the slot keeps its id.
    WipSlots::ids[6] = 424242;
    portfolio->refuseNew = true;
    wimblecraw::SelectWipSlot(6);
    EXPECT_EQ(portfolio->GetCurrentPic(), first);
    EXPECT_EQ(WipSlots::ids[6], 424242);
    EXPECT_FALSE(first->GetTopLayer() == nullptr || first->GetTopLayer()->pixels == nullptr)
        << "loaded again";
    wimblecraw::SelectWipSlot(-1);
    wimblecraw::SelectWipSlot(10);
    EXPECT_EQ(portfolio->GetCurrentPic(), first);
}

// The item queues the job with the slot as its value: the menu may be gone when it runs.
TEST_F(WimblecrawPortfolio, TheSlotTravelsAsTheJobsValue) {
    portfolio->screenW = 64, portfolio->screenH = 48;
    c_QvlPic* first = portfolio->NewDefaultPic();
    c_QvlPic* second = Picture(64, 48, true);
    WipSlots::ids[3] = second->uniqueId;
    portfolio->SelectPic(first);
    KivTest_MakeDesktop();
    {
        KivMouseZone zone;
        zone.id = 4;
        zone.intArg = 3;
        wimblecraw::SelectWipSlotAction(nullptr, &zone);
    } // the zone is gone
    EXPECT_EQ(portfolio->GetCurrentPic(), first);
    for (int i = 0; i < 2; ++i) gKiv_Desktop->Frame(1.0 / 120);
    EXPECT_EQ(portfolio->GetCurrentPic(), second);
}

TEST_F(WimblecrawPortfolio, TheExportName) {
    c_QvlPic* inSlot = Picture(16, 16, true);
    c_QvlPic* imported = Picture(16, 16, true);
    imported->SetName("Sunset");
    WipSlots::ids[2] = inSlot->uniqueId;
    WipSlots::ids[5] = inSlot->uniqueId;
    ASSERT_TRUE(portfolio->SelectPic(inSlot)); // the other is in no slot, and not current
    EXPECT_EQ(wimblecraw::ExportName(inSlot, 812345678), "Drawing 3 (812345678)");
    EXPECT_EQ(wimblecraw::ExportName(imported, 7), "Sunset (7)");
    EXPECT_EQ(wimblecraw::ExportName(nullptr, 7), "");
}

// One drawing, one name from the first start: the first drawing of a fresh portfolio is in
// slot 1 before the slot list is ever opened; a new drawing among others takes the next
// empty slot.
TEST_F(WimblecrawPortfolio, AFreshStartsDrawingIsDrawing1FromTheStart) {
    portfolio->screenW = 32, portfolio->screenH = 24;
    c_QvlPic* pic = portfolio->NewDefaultPic();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(portfolio->GetCurrentPic(), pic);
    EXPECT_EQ(wimblecraw::ExportName(pic, 7), "Drawing 1 (7)");
    EXPECT_EQ(wimblecraw::DrawingName(pic), "Drawing 1");
    EXPECT_EQ(WipSlots::ids[0], pic->uniqueId) << "kept by the settings at quit";
    wimblecraw::WorkInProgressMenu slots(1);
    EXPECT_EQ(WipSlots::ids[0], pic->uniqueId);
    for (int32_t i = 1; i < WipSlots::kCount; ++i) EXPECT_EQ(WipSlots::ids[i], 0) << i;
    c_QvlPic* second = portfolio->NewDefaultPic();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WipSlots::SlotOf(second->uniqueId), 1);
    EXPECT_EQ(wimblecraw::ExportName(second, 7), "Drawing 2 (7)");
}

// Settings that were never written (a killed run) leave every slot empty beside drawings:
// the current one is named as the slot list, once opened, names it (the first empty slot);
// the others keep theirs.
TEST_F(WimblecrawPortfolio, WhileEverySlotIsEmptyTheCurrentDrawingHasTheNameTheListGivesIt) {
    c_QvlPic* other = Picture(16, 16, true);
    c_QvlPic* current = Picture(16, 16, true);
    ASSERT_EQ(portfolio->GetCurrentPic(), current);
    EXPECT_EQ(wimblecraw::DrawingName(current), "Drawing 1");
    EXPECT_EQ(wimblecraw::DrawingName(other), "Test");
    wimblecraw::WorkInProgressMenu slots(1);
    EXPECT_EQ(WipSlots::ids[0], current->uniqueId);
    EXPECT_EQ(wimblecraw::DrawingName(current), "Drawing 1");
    ASSERT_TRUE(portfolio->SelectPic(other));
    EXPECT_EQ(wimblecraw::DrawingName(other), "Drawing 2") << "current, it is named after slot 2";
    ASSERT_TRUE(portfolio->SelectPic(current));
    EXPECT_EQ(wimblecraw::DrawingName(other), "Test") << "in no slot, and not current";
}

// A new drawing takes the first slot that holds no drawing, whatever the others hold: one
// whose id names a drawing that is gone counts as empty.
TEST_F(WimblecrawPortfolio, ANewDrawingTakesTheFirstEmptySlot) {
    portfolio->screenW = 32, portfolio->screenH = 24;
    c_QvlPic* other = Picture(32, 24, true);
    WipSlots::ids[0] = other->uniqueId;
    WipSlots::ids[1] = 424242;
    const c_QvlPic* made = portfolio->NewDefaultPic();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(WipSlots::ids[1], made->uniqueId);
    EXPECT_EQ(wimblecraw::DrawingName(made), "Drawing 2");
    EXPECT_EQ(WipSlots::ids[0], other->uniqueId);
}

// The picture model asks before it imports a picture whether it will find a slot, and gives
// it one once it is written whole: the first empty slot; none when all ten hold drawings.
TEST_F(WimblecrawPortfolio, AnImportedPictureTakesTheFirstEmptySlot) {
    std::vector<c_QvlPic*> drawn;
    for (int32_t i = 0; i < WipSlots::kCount; ++i) drawn.push_back(Picture(8, 8, true));
    c_QvlPic* imported = Picture(8, 8, true);
    for (int32_t i = 0; i < WipSlots::kCount; ++i) WipSlots::ids[i] = drawn[size_t(i)]->uniqueId;
    std::array<int32_t, 10> full;
    std::copy(std::begin(WipSlots::ids), std::end(WipSlots::ids), full.begin());
    EXPECT_FALSE(QvlApp_HasFreePlace());
    QvlApp_TakePlace(imported);
    EXPECT_TRUE(std::equal(full.begin(), full.end(), WipSlots::ids)) << "a slot was taken";

    WipSlots::ids[7] = 424242; // its drawing is gone
    WipSlots::ids[8] = drawn[0]->uniqueId;
    EXPECT_TRUE(QvlApp_HasFreePlace());
    QvlApp_TakePlace(imported);
    EXPECT_EQ(WipSlots::ids[7], imported->uniqueId);
    EXPECT_EQ(WipSlots::ids[8], drawn[0]->uniqueId) << "one slot only";
    QvlApp_TakePlace(imported);
    EXPECT_EQ(WipSlots::SlotOf(imported->uniqueId), 7);
    EXPECT_EQ(WipSlots::ids[8], drawn[0]->uniqueId) << "a picture in a slot takes no other";
    EXPECT_TRUE(QvlApp_HasFreePlace()) << "slot 9 repeats slot 1 and counts as empty";
}

// With all ten slots holding other drawings, the current drawing is in none: going to a slot
// first tells that it cannot be opened again once left, and stays; the next try goes. A blank
// drawing is left at once. Once a slot is free, the drawing left takes it.
TEST_F(WimblecrawPortfolio, LeavingADrawingInNoSlotIsToldFirst) {
    std::vector<c_QvlPic*> drawn;
    for (int32_t i = 0; i < WipSlots::kCount; ++i) drawn.push_back(Picture(8, 8, true));
    c_QvlPic* outside = Picture(8, 8, true);
    c_QvlPic* blank = Picture(8, 8, false);
    for (int32_t i = 0; i < WipSlots::kCount; ++i) WipSlots::ids[i] = drawn[size_t(i)]->uniqueId;
    KivTest_MakeDesktop();
    KivWindowInfo_ResetForTests();
    ASSERT_TRUE(portfolio->SelectPic(outside));
    wimblecraw::SelectWipSlot(3);
    EXPECT_EQ(portfolio->GetCurrentPic(), outside);
    ASSERT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_EQ(std::string(KivWindowInfo_LastTextForTests()),
              "\xA4\xA4HLAll ten Work In Progress slots are taken.\r"
              "This drawing is in none of them:\r"
              "once you go to another drawing,\r"
              "it cannot be opened here again.\r"
              "Export it first to keep it,\r"
              "then choose the slot again.");
    wimblecraw::SelectWipSlot(3);
    EXPECT_EQ(portfolio->GetCurrentPic(), drawn[3]);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told once";
    ASSERT_TRUE(portfolio->SelectPic(blank));
    wimblecraw::SelectWipSlot(4);
    EXPECT_EQ(portfolio->GetCurrentPic(), drawn[4]);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "nothing of a blank drawing is lost";

    // A slot freed: the drawing left takes it first, and stays when it is the chosen one.
    ASSERT_TRUE(portfolio->SelectPic(outside));
    WipSlots::ids[6] = 0;
    const int32_t pictures = portfolio->CountPics();
    wimblecraw::SelectWipSlot(6);
    EXPECT_EQ(WipSlots::ids[6], outside->uniqueId);
    EXPECT_EQ(portfolio->GetCurrentPic(), outside);
    EXPECT_EQ(portfolio->CountPics(), pictures) << "a new drawing took its slot";
}

// Choosing an empty slot in an empty portfolio puts the new drawing in that slot only.
TEST_F(WimblecrawPortfolio, TheFirstDrawingMadeByASlotTakesThatSlot) {
    portfolio->screenW = 32, portfolio->screenH = 24;
    wimblecraw::SelectWipSlot(4);
    const c_QvlPic* pic = portfolio->GetCurrentPic();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(WipSlots::ids[4], pic->uniqueId);
    EXPECT_EQ(WipSlots::ids[0], 0);
    EXPECT_EQ(wimblecraw::DrawingName(pic), "Drawing 5");
}

} // namespace
