// The drawing application's menus and what they do to the current drawing: the menu tables,
// the help texts, the layer and paper menus with their refreshes, clearing (as busy jobs that
// need no zone), and the export into Pictures/Wimblecraw.
#include "app/WimblecrawMenus.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawNamedPalette.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawToolBox.h"
#include "app/tests/WimblecrawPortfolioScene.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "host/testing/KivTestDiskFaults.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlExport.h"
#include "picture/QvlPool.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "studio/QvlLayerControls.h"
#include "ui/KivDialog.h"
#include "ui/tests/KivTestDesktop.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace wimblecraw;

// The length is given because the marked-up texts hold zero bytes in their colours, where a string
// built from the pointer alone would end.
std::string Bytes(const char* p, size_t n) {
    return std::string(p, n);
}

// What a row leaves null is not compared, so an omitted callback or factory does not claim that
// the item has none. The tag and, for most kinds, the argument are compared even when left at 0.
struct ItemRow {
    int32_t kind;
    const char* label; // null: not compared (separators)
    KivZoneCallback callback = nullptr;
    KivMenuFactory factory = nullptr;
    intptr_t argument = 0;
    int32_t tag = 0;
};

// Compares a menu item by item with its table. The count is asserted first, so no item past the
// end is asked for; a wrong count leaves just this helper, and the calling test goes on to its
// next menu.
void ExpectItems(const kiv::ui::MenuList& menu, std::initializer_list<ItemRow> rows,
                 const std::string& what) {
    ASSERT_EQ(menu.GetCount(), int32_t(rows.size())) << what;
    int32_t i = 0;
    for (const ItemRow& r : rows) {
        const KivMenuItem* it = menu.ItemAt(i);
        EXPECT_EQ(it->kind, r.kind) << what << " item " << i;
        if (r.label) EXPECT_STREQ(it->label, r.label) << what << " item " << i;
        if (r.callback) EXPECT_EQ(it->callback, r.callback) << what << " item " << i;
        if (r.factory) EXPECT_EQ(it->submenuFactory, r.factory) << what << " item " << i;
        // Actions may carry a pointer to a text as their argument, which a table row would not
        // show. The tests compare those on their own, as for "About".
        if (r.kind != kKivMenuCheckbox && r.kind != kKivMenuAction)
            EXPECT_EQ(it->argument, r.argument) << what << " item " << i;
        EXPECT_EQ(it->tag, r.tag) << what << " item " << i;
        ++i;
    }
}

// The shared callback of the items that open a text; which text it is comes from the item's
// argument.
constexpr KivZoneCallback kInfo = cKiv_Window_Info::OpenFromZone;

// One factory serves several menus and its argument picks the table: StandardMenu gives clearing
// for 1, export for 2 and leaving for 3. The submenu rows check the argument, and the tables
// behind the arguments are then checked directly.
TEST(WimblecrawMenuTables, OptionsClearExportLeaveAndTheManual) {
    KivScriptedHost host;
    KivGrund_SetHost(&host);
    MainMenu main(0);
    EXPECT_STREQ(main.GetTitle(), "Options");
    ExpectItems(main,
                {{kKivMenuAction, "About", kInfo},
                 {kKivMenuSubmenu, "Manual", nullptr, ManualMenu::Create, 0},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuSubmenu, "Work In Progress", nullptr, WorkInProgressMenu::Create, 1},
                 {kKivMenuSubmenu, "Current Drawing", nullptr, WorkInProgressMenu::Create, 2},
                 {kKivMenuSubmenu, "Export", nullptr, StandardMenu::Create, 2, 2},
                 {kKivMenuSubmenu, "Clear", nullptr, StandardMenu::Create, 1},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuCheckbox, "Fullscreen", KivUi_FullscreenCheckbox, nullptr, 0, 1},
                 {kKivMenuSubmenu, "Leave This App", nullptr, StandardMenu::Create, 3}},
                "options");
    // Compared as a pointer, so AboutText must give the same address on each call.
    EXPECT_EQ(main.ItemAt(0)->argument, intptr_t(AboutText()));

    ExpectItems(StandardMenu(1),
                {{kKivMenuAction, "Clear Drawing", ClearDrawingAction},
                 {kKivMenuAction, "Clear Layer", ClearLayerAction}},
                "clear");
    ExpectItems(StandardMenu(2),
                {{kKivMenuAction, "Export Drawing", ExportDrawingAction, nullptr, 0, 1},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuAction, "Need Help?", kInfo}},
                "export");
    ExpectItems(StandardMenu(3),
                {{kKivMenuAction, "Hide", HideAction}, {kKivMenuAction, "Quit", QuitAction}},
                "leave");
    // A number without a table gives an empty menu.
    EXPECT_EQ(StandardMenu(4).GetCount(), 0);

    ExpectItems(ManualMenu(0),
                {{kKivMenuAction, "Drawing", kInfo},
                 {kKivMenuAction, "Layers", kInfo},
                 {kKivMenuAction, "Color Sets", kInfo},
                 {kKivMenuAction, "Saving Your Work", kInfo},
                 {kKivMenuAction, "Popup Help", kInfo},
                 {kKivMenuAction, "Menus", kInfo}},
                "manual");
    const ManualMenu all(0);
    // Sections count from 1 and items from 0, so section 1 is item 0.
    for (int32_t s = 1; s <= 6; ++s)
        EXPECT_EQ(all.ItemAt(s - 1)->argument, intptr_t(HelpText(s))) << "section " << s;
    // A help section of its own: a separator and "Need Help?"; unknown types the separator.
    struct Row {
        int32_t type, count;
    } rows[] = {{1, 2}, {4, 2}, {6, 2}, {7, 1}, {-1, 1}};
    // Types 7 and -1 lie just outside the sections 1 to 6: the separator is still added, but no
    // item with a null text.
    for (const Row& r : rows) {
        kiv::ui::MenuList menu;
        AddHelpSection(r.type, &menu);
        EXPECT_EQ(menu.GetCount(), r.count) << "type " << r.type;
        if (r.count == 2) {
            EXPECT_EQ(menu.ItemAt(1)->argument, intptr_t(HelpText(r.type)));
            EXPECT_STREQ(menu.ItemAt(1)->label, "Need Help?");
        }
    }
    // The host is a local object, so it is taken out of the platform before it goes out of scope.
    KivGrund_ResetForTests();
    KivGrund_SetHost(nullptr);
}

// The shared head is 14 bytes long: 2 marks and C, 3 colour bytes, then twice 2 marks with 2
// letters. Its literal is broken before the C because a hex escape takes in every hex digit after
// it.
TEST(WimblecrawMenuTables, HelpTextsAreBlueHeadingsInMacRomanMarkUp) {
    // "§§C", blue, "§§WS§§HS", the heading, "§§h§§w§§c", the body.
    const std::string head = Bytes("\xA4\xA4"
                                   "C\x00\x00\xFF\xA4\xA4WS\xA4\xA4HS",
                                   14);
    struct Row {
        int32_t section;
        const char* heading;
        const char* bodyStart;
    } rows[] = {{1, "Drawing", "\rUse your left mouse button"},
                {2, "Layers", "\rThe image consists"},
                {3, "Color Sets", "\rPress a color once"},
                {4, "Saving", "\rYou have 10 slots in"},
                {5, "Popup Help", "\rWhenever you're wondering what"},
                {6, "Menus", "\rNot really required reading"}};
    for (const Row& r : rows) {
        const char* t = HelpText(r.section);
        ASSERT_NE(t, nullptr);
        // The "c" stands in a literal of its own, or it would be read as a further digit of the
        // escape before it. The h and w are no hex digits and can follow directly.
        const std::string heading = std::string(r.heading) + "\xA4\xA4h\xA4\xA4w\xA4\xA4" + "c";
        EXPECT_EQ(Bytes(t, head.size()), head) << r.heading;
        // Steps over the head by its known length, as its zero bytes rule out a search by C string
        // functions.
        const char* after = t + head.size();
        EXPECT_EQ(Bytes(after, heading.size()), heading) << r.heading;
        // rfind from position 0 finds the text only at the very start, so this is a test for a
        // prefix.
        EXPECT_EQ(std::string(after + heading.size()).rfind(r.bodyStart, 0), 0u) << r.heading;
    }
    EXPECT_EQ(HelpText(0), nullptr);
    // The about text is a help text too, and ours.
    EXPECT_EQ(Bytes(AboutText(), head.size()), head);
}

TEST(WimblecrawMenuTables, TheAboutTextNamesTheVersionTheCopyrightAndEveryCredit) {
    // The blue heading colour holds two zero bytes; the text ends at the next one.
    const char* text = AboutText();
    // The first 6 bytes, two marks, C and the three colour bytes, are taken by length because two
    // of them are zero. From there on the text can be read up to its terminator.
    const std::string about = Bytes(text, 6) + (text + 6);
    // The heading is the title text with the version the launch registers (100: v1.0.0).
    EXPECT_EQ(about.substr(14, about.find("\xA4\xA4h", 14) - 14), "Wimblecraw v1.0.0");
    EXPECT_NE(about.find("Copyright \xA9 2026 the Wimblecraw developers"), std::string::npos);
    // What the program links or ships, each with its licence on the same line.
    const struct {
        const char* name;
        const char* licence;
    } credits[] = {{"SDL2", "zlib License"},        {"Mesa", "MIT License"},
                   {"libpng", "libpng License"},    {"libjpeg-turbo", "IJG License"},
                   {"LibTIFF", "libtiff License"},  {"GIFLIB", "MIT License"},
                   {"Little CMS 2", "MIT License"}, {"(Bitstream Vera Fonts License)", "Bitstream"},
                   {"FreeType", "FreeType License"}};
    for (const auto& c : credits) {
        const size_t at = about.find(c.name);
        ASSERT_NE(at, std::string::npos) << c.name;
        // Lines end in a carriage return. For a last line without one find gives npos, and the
        // minimum turns that into the end of the text.
        const size_t lineEnd = std::min(about.find('\r', at), about.size());
        // The search runs from the name to the end of its line, so a licence named for another
        // entry does not count.
        EXPECT_NE(about.substr(at, lineEnd - at).find(c.licence), std::string::npos) << c.name;
    }
    EXPECT_NE(about.find("DejaVu fonts"), std::string::npos);
}

// A drawing in the portfolio, its screen's shape, the view, the tool box and the colour panel.
class WimblecrawMenusTest : public WimblecrawPortfolio {
protected:
    KivScriptedHost host;
    // The host's display and the portfolio's screen get the same 64 by 48, so a new drawing has
    // the screen's shape. The colour sets are static and would otherwise keep what an earlier test
    // left; -1 marks that nothing is selected.
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        QvlServices_ResetForTests();
        KivGrund_ResetForTests();
        host.displayW = 64, host.displayH = 48;
        KivGrund_SetHost(&host);
        portfolio->screenW = 64, portfolio->screenH = 48;
        std::memset(ColorSets::colors, 0, sizeof ColorSets::colors);
        std::fill(std::begin(ColorSets::selected), std::end(ColorSets::selected), -1);
        ColorSets::current = 0;
    }
    // The panel goes before the tool box and the view are reset, and the base fixture's portfolio
    // goes last.
    void TearDown() override {
        panel.reset();
        cKiv_ToolBox::ResetForTests();
        cQvl_PicEditor::ResetForTests();
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr); // the fake host dies with the fixture
        QvlServices_ResetForTests();
        WimblecrawPortfolio::TearDown();
    }
    // Held by the fixture and not by the test, so that TearDown can destroy it ahead of the tool
    // box. It stays empty in the tests that need no panel.
    std::unique_ptr<ToolColorsPanel> panel;
    c_QvlPic* Drawing() {
        c_QvlPic* pic = portfolio->NewDefaultPic();
        EXPECT_NE(pic, nullptr);
        return pic;
    }
    // Stands in for the zone of a clicked menu item: the actions that need a value read it from
    // intArg.
    static KivMouseZone Zone(intptr_t argument) {
        KivMouseZone z;
        z.id = 7;
        z.intArg = argument;
        return z;
    }
    // Takes the top layer out of the stack (never the current one while others remain).
    static void DropTopLayer(c_QvlPic* pic) {
        // Unlinks by hand. The current layer moves down before its object is deleted, and with a
        // single layer the top, bottom and current pointers all end up null, which is the state
        // the test without layers needs.
        c_QvlLayer* top = pic->topLayer;
        if (!top) return;
        if (pic->currentLayer == top) pic->currentLayer = top->below;
        pic->topLayer = top->below;
        if (top->below)
            top->below->above = nullptr;
        else
            pic->bottomLayer = nullptr;
        top->below = nullptr;
        delete top;
    }
    // Also true for a picture without any layers, so the tests that use it check the number of
    // layers as well.
    static bool AllClear(const c_QvlPic* pic) {
        for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->GetNext())
            if (!l->IsBlank()) return false;
        return true;
    }
};

// The menu lists the layers from the top down while GetFirstLayer is the bottom one. Making that
// one current therefore ticks item 2, the last of the three.
TEST_F(WimblecrawMenusTest, TheLayersMenuTicksTheCurrentLayerAndSelectsByPosition) {
    c_QvlPic* pic = Drawing();
    pic->SetCurrentLayer(pic->GetFirstLayer());
    LayersMenu menu(0);
    menu.Refresh(0);
    EXPECT_STREQ(menu.ItemAt(2)->label, "Background Layer");
    EXPECT_EQ(menu.ItemAt(0)->checked, 0);
    EXPECT_EQ(menu.ItemAt(1)->checked, 0);
    EXPECT_EQ(menu.ItemAt(2)->checked, 1);
    EXPECT_EQ(menu.ItemAt(4)->callback, ClearLayerAction);

    // The argument counts from the bottom and is held to the top layer: with 3 layers 1 gives 1
    // and 9 gives 2, with 2 layers 2 gives 1, and with a single layer 2 gives 0.
    struct Row {
        int32_t layers;
        intptr_t argument;
        int32_t want; // position from the bottom
    } rows[] = {{3, 1, 1}, {2, 2, 1}, {3, 2, 2}, {3, 9, 2}, {1, 2, 0}};
    for (const Row& r : rows) {
        c_QvlPic* p = Picture(16, 16, false);
        portfolio->SelectPic(p);
        p->SetCurrentLayer(p->GetFirstLayer());
        while (p->CountLayers() > r.layers) DropTopLayer(p);
        ASSERT_EQ(p->CountLayers(), r.layers);
        // Starts from the bottom layer, so a selection that did nothing would show in the rows
        // that want another position.
        p->SetCurrentLayer(p->GetFirstLayer());
        KivMouseZone z = Zone(r.argument);
        SelectLayerAction(nullptr, &z);
        EXPECT_EQ(CurrentLayerIndex(nullptr), r.want) << r.layers << " layers, " << r.argument;
    }
}

// With top, bottom and current all null, selecting and clearing must do nothing: no layer is made
// and none becomes current.
TEST_F(WimblecrawMenusTest, LayerActionsWithoutLayersChangeNothing) {
    c_QvlPic* pic = Picture(16, 16, false);
    portfolio->SelectPic(pic);
    while (pic->GetTopLayer()) DropTopLayer(pic);
    KivMouseZone z = Zone(2);
    SelectLayerAction(nullptr, &z);
    ClearCurrentLayer();
    ClearCurrentDrawing();
    EXPECT_EQ(pic->CountLayers(), 0);
    EXPECT_EQ(pic->GetCurrentLayer(), nullptr);
}

// The action only queues the work and the desktop's frames carry it out. The job must therefore
// not hold on to the zone, which belongs to a menu that may be closed by then.
TEST_F(WimblecrawMenusTest, ClearingRunsAsABusyJobWithoutTheMenuZone) {
    c_QvlPic* pic = Drawing();
    KivTest_MakeDesktop();
    // Each layer is drawn on first, so a blank one afterwards must have been cleared, and one
    // still drawn on shows where clearing stopped.
    for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->GetNext()) Draw(l, true);
    {
        KivMouseZone z = Zone(0);
        ClearLayerAction(nullptr, &z);
    } // the menu's zone is gone before the job runs
    EXPECT_FALSE(pic->GetTopLayer()->IsBlank()) << "one frame later";
    // Two frames are run for the queued job; right after the action the layer was still untouched.
    for (int i = 0; i < 2; ++i) gKiv_Desktop->Frame(1.0 / 120);
    EXPECT_TRUE(pic->GetTopLayer()->IsBlank());
    EXPECT_FALSE(pic->GetFirstLayer()->IsBlank()) << "only the current layer";
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    pic->undo->UndoRedo(0);
    // The current picture is fetched anew after the undo, and again after the next job, in place
    // of relying on the old pointer.
    pic = portfolio->GetCurrentPic();
    EXPECT_FALSE(pic->GetTopLayer()->IsBlank()) << "undone";

    // The system menu's command: no window, its tag as the value.
    ClearDrawingJob(nullptr, nullptr, 325);
    // A second request while one waits is refused.
    ClearLayerJob(nullptr, nullptr, 0);
    for (int i = 0; i < 2; ++i) gKiv_Desktop->Frame(1.0 / 120);
    pic = portfolio->GetCurrentPic();
    // This also proves the refusal: had the waiting job been replaced by the layer job, the bottom
    // layer would still hold its drawing.
    EXPECT_TRUE(AllClear(pic));
    // The layers are emptied and not removed.
    EXPECT_EQ(pic->CountLayers(), 3);
    KivTest_DeleteDesktop();
}

// The screen's shape changes from 48 by 64 to 80 by 40 between making the drawing and clearing it,
// and the cleared picture must take the new one. The clearing is called directly and not as a job,
// so no desktop is needed.
TEST_F(WimblecrawMenusTest, ClearingADrawingFromAnotherScreenFitsItToThisOne) {
    portfolio->screenW = 48, portfolio->screenH = 64; // made on a portrait screen
    c_QvlPic* pic = Drawing();
    portfolio->screenW = 80, portfolio->screenH = 40;
    for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->GetNext()) Draw(l, true);
    ClearCurrentDrawing();
    pic = portfolio->GetCurrentPic();
    EXPECT_EQ(pic->width, 80);
    EXPECT_EQ(pic->height, 40);
    EXPECT_TRUE(AllClear(pic));
    EXPECT_EQ(pic->CountLayers(), 3);
}

TEST_F(WimblecrawMenusTest, ExportWritesTheSlotsOrThePicturesNameIntoPictures) {
    cQvl_Export exporter(true);
    // The number passed to the export reappears in brackets in the file's name, as with 812345678
    // below.
    EXPECT_FALSE(ExportCurrentDrawing(5)) << "no picture: nothing";
    c_QvlPic* slot3 = Drawing();
    // A red paper under an empty drawing, so the first pixel of the exported file shows whether
    // the paper was laid under it.
    slot3->paperR = 1, slot3->paperG = 0, slot3->paperB = 0;
    // The fresh portfolio's first drawing, moved from slot 1 to slot 3.
    WipSlots::ids[0] = 0;
    // The slots count from 0 here and from 1 in the file's name: ids[2] becomes "Drawing 3". An id
    // of 0 marks an empty slot, so slot 1 is free for the second export.
    WipSlots::ids[2] = slot3->uniqueId;
    ASSERT_TRUE(ExportCurrentDrawing(812345678));
    const std::filesystem::path folder = home.Path("Pictures/Wimblecraw");
    const std::filesystem::path file = folder / "Drawing 3 (812345678).png";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), {});
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    int32_t w = 0, h = 0;
    // The probe gives the size, and the buffer is made from it with four floats a pixel: 64 * 48 *
    // 4 = 12288.
    ASSERT_TRUE(KivHost_ProbeImage(bytes, data.size(), &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    std::vector<float> rgba(size_t(w) * size_t(h) * 4);
    ASSERT_TRUE(KivHost_DecodeImage(bytes, data.size(), w, h, rgba.data()));
    EXPECT_FLOAT_EQ(rgba[0], 1.0f) << "the paper laid under";
    EXPECT_FLOAT_EQ(rgba[3], 1.0f) << "opaque";

    // This picture is in no slot. Its own name "Sunset" does not become the file's name, which
    // comes from the slot it is given.
    c_QvlPic* imported = Picture(16, 16, true);
    imported->SetName("Sunset");
    portfolio->SelectPic(imported);
    ASSERT_TRUE(ExportCurrentDrawing(9));
    // In no slot, it is named after the first empty one, which it is given: slot 1.
    EXPECT_TRUE(std::filesystem::exists(folder / "Drawing 1 (9).png"));
}

// The export job tells an export that was not written, naming the drawing, where it was to go
// and why, with the path of what is in the way: a file where the export folder belongs, and
// a Pictures folder that is a link to a drive that is not there. Once the fault is gone it
// exports and says nothing.
TEST_F(WimblecrawMenusTest, AnExportThatCannotBeWrittenIsTold) {
    namespace fs = std::filesystem;
    cQvl_Export exporter(true);
    Drawing();
    const std::string pictures = home.Path("Pictures"), folder = pictures + "/Wimblecraw";
    // make sets up the obstacle, named is the path the message must show, and told holds the words
    // around it. The paths are kept apart because the message shows them in the form
    // QvlSaveFailure_ShownPath gives.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string named; // the path told
        std::string told;  // the reason's lines and the advice, '@' for the path
    } cases[] = {
        {"a file where the export folder belongs", [&] { KivTestHome::Put(folder, "in the way"); },
         folder,
         "The file\r@\rstands where a folder belongs.\r"
         "Please move that file away\rand try again."},
        {"a link to a drive that is not there",
         [&] { fs::create_directory_symlink(home.Path("gone-drive/Pictures"), pictures); },
         pictures,
         "The link\r@\rleads to a drive or folder that is not there.\r"
         "Please connect that drive or mend the link\rand try again."},
    };
    KivTest_MakeDesktop();
    KivMouseZone zone = Zone(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the case before exported, so make starts without a Pictures folder.
        fs::remove_all(pictures);
        c.make();
        // The count of opened windows and the last text are kept between exports, so they are
        // cleared before each one. The zero after the second export would otherwise prove nothing.
        KivWindowInfo_ResetForTests();
        ExportDrawingAction(nullptr, &zone);
        for (int i = 0; i < 2; ++i) gKiv_Desktop->Frame(1.0 / 120);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        const char* told = KivWindowInfo_LastTextForTests();
        std::string expected = c.told;
        // Both texts contain the '@'; replace would throw if find came back with npos.
        expected.replace(expected.find('@'), 1, QvlSaveFailure_ShownPath(c.named));
        EXPECT_EQ(std::string(told ? told : ""),
                  "\xA4\xA4HLThe drawing could not be exported.\r"
                  "\"Drawing 1\" was not written\rinto the Wimblecraw folder\r"
                  "of your Pictures folder.\r" +
                      expected);
        // The order matters, as remove takes a folder only when it is empty: the file in the way
        // goes first, then Pictures. In the link's case the first call finds nothing and the
        // second takes the link itself.
        fs::remove(folder);
        fs::remove(pictures);
        KivWindowInfo_ResetForTests();
        ExportDrawingAction(nullptr, &zone);
        for (int i = 0; i < 2; ++i) gKiv_Desktop->Frame(1.0 / 120);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
        EXPECT_FALSE(fs::is_empty(folder)) << "exported";
    }
    KivTest_DeleteDesktop();
}

// The export's file written by whichever thread drives the image writer (most often a worker),
// the drawing cut into one band a row: a name too long (a Pictures folder of 4050 characters),
// a read-only disk, a folder the user may not write and a full disk (a file-size limit) are
// each told by their own words and, where it is known, the folder; once the cause is gone the
// export is written.
TEST_F(WimblecrawMenusTest, AnExportWrittenOnAWorkerIsToldByItsOwnCause) {
    namespace fs = std::filesystem;
    cQvl_Export exporter(true);
    c_QvlPic* pic = Drawing();
    ASSERT_NE(pic, nullptr);
    std::string deep = home.Path("deep");
    // Adds folders of at most 200 letters, as a single name may not be much longer on common file
    // systems. The loop ends at 4050 or 4051 characters. The folder can still be made at that
    // length; the longer path of the file inside it is what fails.
    while (deep.size() < 4050)
        deep += "/" + std::string(std::min<size_t>(200, 4050 - deep.size()), 'd');
    fs::create_directories(deep);
    // How a case brings its failure about: an error given to the creation of the temporary file, a
    // Pictures folder with a very long path, or a limit on the size of files.
    enum Cause { kFault, kLongName, kSizeLimit };
    struct Case {
        const char* name;
        Cause cause;
        int error;        // for kFault: the temporary's creation fails with it
        const char* told; // '@' for the export folder
    } cases[] = {
        {"name too long", kLongName, 0,
         "The name is too long for the disk.\rPlease use shorter names for its folders\r"
         "and try again."},
        {"read-only disk", kFault, EROFS,
         "The folder\r@\ris read-only.\rPlease make the folder writable\rand try again."},
        {"folder the user may not write", kFault, EACCES,
         "Permission to write in the folder\r@\rwas denied.\r"
         "Please make the folder writable\rand try again."},
        {"full disk", kSizeLimit, 0,
         "The disk is full.\rPlease free some room on the disk\rand try again."},
    };
    // A band as wide as the picture makes one band a row, so there is work to share among the four
    // threads.
    QvlPool_SetBandPixels(pic->width);
    QvlPool_SetThreads(4);
    KivTest_MakeDesktop();
    KivMouseZone zone = Zone(0);
    // One whole export: the window record is cleared, the job is queued and two frames run it. It
    // serves both for the failing try and for the one after the cause is gone.
    const auto exportNow = [&] {
        KivWindowInfo_ResetForTests();
        ExportDrawingAction(nullptr, &zone);
        for (int i = 0; i < 2; ++i) gKiv_Desktop->Frame(1.0 / 120);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder =
            (c.cause == kLongName ? deep : home.Path("Pictures")) + "/Wimblecraw";
        // Moves the Pictures folder to the long path through the environment. It is unset before
        // the second export, which then goes to the ordinary folder.
        if (c.cause == kLongName) setenv("XDG_PICTURES_DIR", deep.c_str(), 1);
        // Declared outside the condition so that the limit, where one is set, lasts through the
        // export.
        KivTestFileSizeLimit limit;
        if (c.cause == kSizeLimit) limit.Set(16);
        // Installed in each case, but the error is 0 in the rows that are not kFault, and then the
        // creation goes through.
        KivTestFileFaults faults([&](KivHostFaultCall call, const std::string&) {
            return call == KivHostFaultCall::kCreateTemporary ? c.error : 0;
        });
        exportNow();
        // Both are lifted before the checks, because the second export must meet neither of them.
        faults.Lift();
        limit.Lift();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        const char* told = KivWindowInfo_LastTextForTests();
        std::string expected = c.told;
        // Only the read-only and the permission rows name the folder; the other two texts have no
        // '@' to replace.
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, QvlSaveFailure_ShownPath(folder));
        EXPECT_EQ(std::string(told ? told : ""),
                  "\xA4\xA4HLThe drawing could not be exported.\r"
                  "\"Drawing 1\" was not written\rinto the Wimblecraw folder\r"
                  "of your Pictures folder.\r" +
                      expected);
        // The folder itself must have been made, but neither a part of the picture nor the
        // temporary file may stay behind in it.
        EXPECT_TRUE(fs::is_empty(folder)) << "a file was left in the export folder";
        unsetenv("XDG_PICTURES_DIR");
        exportNow();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
        EXPECT_FALSE(fs::is_empty(home.Path("Pictures/Wimblecraw")))
            << "not exported once the cause was gone";
        // The next case expects to find nothing in this folder after its failure, so the file just
        // exported has to go.
        fs::remove_all(home.Path("Pictures/Wimblecraw"));
    }
    // The pool's settings are global and outlive the fixture, so they are set back to 0 here.
    QvlPool_SetThreads(0);
    QvlPool_SetBandPixels(0);
    KivTest_DeleteDesktop();
}

TEST_F(WimblecrawMenusTest, ThePaperMenuSetsThePaperAndItsBulletsFollowTheColours) {
    (new ToolBox)->Init();
    // The panel is needed for the last item, whose bullet shows the colour selected in it.
    panel = std::make_unique<ToolColorsPanel>();
    cQvl_PicEditor view;
    c_QvlPic* pic = Drawing();
    BackgroundMenu menu(0);
    ASSERT_EQ(menu.GetCount(), 19);
    const KivMenuItem* white = menu.ItemAt(0);
    EXPECT_EQ(white->argument, 294);
    EXPECT_EQ(white->callback, SetPaperColorAction);
    // A label is 24 bytes of mark-up, then the name, then its terminator. Reading 6 bytes takes
    // "White" together with the zero, which shows that nothing follows the name.
    EXPECT_EQ(Bytes(white->label + 24, 6), std::string("White") + '\0');
    EXPECT_EQ(menu.ItemAt(16)->argument, 98);
    EXPECT_EQ(menu.ItemAt(18)->callback, QvlUsePaintColorAsPaper);

    const int32_t steps = pic->undo->UndoCount();
    KivMouseZone z = Zone(61); // "Celestial Blue"
    SetPaperColorAction(nullptr, &z);
    float r, g, b;
    NamedPalette::GetRgb(NamedPalette::Get(), 61, &r, &g, &b);
    EXPECT_EQ(pic->paperR, r);
    EXPECT_EQ(pic->paperB, b);
    // A change of paper can be undone like a stroke, and it takes exactly one step.
    EXPECT_EQ(pic->undo->UndoCount(), steps + 1) << "a settings step";

    menu.Refresh(0);
    uint8_t paper[3];
    NamedPalette::GetDisplayRgb(NamedPalette::Get(), 61, paper);
    const float paperRgb[3] = {r, g, b};
    // The bullets show the colour as the view displays it, packed with red in bits 16 to 23, green
    // below it and blue lowest. The expected bytes go through the same conversion.
    const uint32_t d = view.ColorToDisplayRgb(paperRgb);
    // The title is the 11 letters of "Paper Color", then 11 bytes of mark-up, then the bullet's
    // three colour bytes. It is read by length, since a colour byte may be zero.
    const char* title = menu.GetTitle();
    EXPECT_EQ(Bytes(title, 11), "Paper Color");
    EXPECT_EQ(
        Bytes(title + 11 + 11, 3),
        Bytes(reinterpret_cast<const char*>(
                  std::array<uint8_t, 3>{uint8_t(d >> 16), uint8_t(d >> 8), uint8_t(d)}.data()),
              3));
    // The set-up made set 0 the current one, so the panel's selected index is looked up there.
    const float* sel = ColorSets::colors[0][panel->GetSelectedIndex(-1)];
    const uint32_t s = view.ColorToDisplayRgb(sel);
    const char* use = menu.ItemAt(18)->label;
    EXPECT_EQ(Bytes(use, 18), "Use Selected Color");
    // The name takes 18 bytes, followed by the same 11 bytes of mark-up as in the title, so red is
    // at 29 and blue at 31.
    EXPECT_EQ(uint8_t(use[18 + 11]), uint8_t(s >> 16));
    EXPECT_EQ(uint8_t(use[18 + 13]), uint8_t(s));
}

// The labels share one block of kLabelBytes, and an item that no longer fits must be refused and
// not written past the end. The test adds far more than fit and then measures what was used.
TEST_F(WimblecrawMenusTest, ThePaperLabelsStopAtTheEndOfTheirBlock) {
    BackgroundMenu menu(0);
    // "Antique White" (13 letters) takes 38 bytes with its mark-up and terminator.
    int32_t added = 0;
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t before = menu.GetCount();
        menu.AddColorItem(7);
        // A refused item leaves the count as it was and so adds nothing here.
        added += menu.GetCount() - before;
    }
    // Adds up 24 bytes of mark-up, the name and its terminator for each colour item. The length is
    // measured from byte 24, as the mark-up before it may hold zeros. Items with another callback
    // are not counted.
    int32_t used = 0;
    for (int32_t i = 0; i < menu.GetCount(); ++i) {
        const KivMenuItem* it = menu.ItemAt(i);
        if (it->callback == SetPaperColorAction)
            used += 24 + int32_t(std::strlen(it->label + 24)) + 1;
    }
    EXPECT_GT(added, 0);
    EXPECT_LE(used, int32_t(BackgroundMenu::kLabelBytes));
    // One more label of 38 bytes would not have fitted, so the adding stopped for want of room and
    // not earlier.
    EXPECT_GT(used + 38, int32_t(BackgroundMenu::kLabelBytes)) << "filled up to the end";
}

// The tick is read anew from the platform's wish at each refresh, so the last 1 must also undo the
// 0 before it. Item 8 is "Fullscreen" in the options table.
TEST_F(WimblecrawMenusTest, TheFullScreenTickFollowsTheWish) {
    MainMenu menu(0);
    for (int32_t wish : {1, 0, 1}) {
        KivGrund_SetFullscreen(wish);
        menu.RefreshChecks();
        EXPECT_EQ(menu.fullscreen, wish);
        EXPECT_EQ(menu.ItemAt(8)->checked, wish);
    }
}

// The argument 2 is the one the options menu passes for "Current Drawing", while its first item
// leads to the same factory with 1. The menu is built here before the test has made any drawing.
TEST_F(WimblecrawMenusTest, TheCurrentDrawingMenu) {
    WorkInProgressMenu menu(2);
    EXPECT_STREQ(menu.GetTitle(), "Current Drawing");
    ExpectItems(menu,
                {{kKivMenuSubmenu, "All Work In Progress", nullptr, WorkInProgressMenu::Create, 1},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuSubmenu, "Layers", nullptr, LayersMenu::Create, 0},
                 {kKivMenuSubmenu, "Paper Color", nullptr, BackgroundMenu::Create, 0},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuAction, "Clear Drawing", ClearDrawingAction},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuAction, "Export Drawing", ExportDrawingAction, nullptr, 0, 1},
                 {kKivMenuSeparator, nullptr},
                 {kKivMenuAction, "Need Help?", kInfo}},
                "current drawing");
}

} // namespace
