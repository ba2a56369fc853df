/*
 * Runs the portfolio through start-up, saving, renumbering, selection, deletion, layer transfer
 * and memory limits, on real folders in a throw-away home. The storage tests follow one path: make
 * and paint pictures, save with SaveHeader, change the folders if the case needs it, drop the
 * portfolio object with Restart, then load again and compare. Loading goes through two start-up
 * steps, or straight through LoadHeader where only the folder repair matters. Pointers to pictures
 * do not outlive a Restart, so pictures are found again by their unique id.
 */
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivFil.h"
#include "foundation/KivMemoryBudget.h"
#include "host/HostBigBlocks.h"
#include "picture/QvlServices.h"
#include "ui/KivDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <map>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

struct Portfolio : PortfolioTest {
    // Runs the start-up as the picture view would on its first two frames.
    void StartUp() {
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
    }
    // The new picture is added at the end and becomes the current one. The seed is also the value
    // of its first pixel float, which later checks use to recognise it.
    c_QvlPic* Make(const char* name, float seed) {
        c_QvlPic* p = portfolio->NewPic(name, 20, 10, kQvlPicAtEnd);
        Paint(p->NewGfxLayer(), seed);
        return p;
    }
    // Renames a picture folder behind the program's back.
    void Rename(const std::string& from, const std::string& to) {
        fs::rename(PortfolioPath(from), PortfolioPath(to));
    }
};

TEST_F(Portfolio, StartUpWorksOnItsSecondCallAndMakesTheDefaultPicture) {
    // The first call only moves the counter to 0. This leaves a frame for the loading message to
    // be drawn before the slow work starts.
    portfolio->StartupStep(nullptr);
    EXPECT_EQ(portfolio->startupCounter, 0);
    EXPECT_EQ(portfolio->CountPics(), 0);
    portfolio->StartupStep(nullptr);
    EXPECT_EQ(portfolio->startupCounter, 1);
    ASSERT_EQ(portfolio->CountPics(), 1);
    c_QvlPic* p = portfolio->GetCurrentPic();
    // 24 x 16 is the default size that TestPortfolio supplies.
    EXPECT_EQ(p->width, 24);
    EXPECT_EQ(p->height, 16);
    EXPECT_STREQ(p->name, "Noname");
    EXPECT_EQ(p->CountLayersOfKind(kQvlLayerGfx), 1);
    EXPECT_EQ(p->number, 1);
    EXPECT_EQ(p->uniqueId, 1);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
}

TEST_F(Portfolio, StartUpShowsTheLoadingMessageBeforeItWorks) {
    // The object is not stored here because it is reached through gKiv_Desktop, and
    // KivDesktop_ResetForTests clears it below.
    new cKiv_Desktop(nullptr);
    portfolio->StartupStep(nullptr);
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 2); // requested, drawn on the next frame
    EXPECT_EQ(portfolio->CountPics(), 0);
    KivDesktop_ResetForTests();
    portfolio->StartupStep(nullptr);
    EXPECT_EQ(portfolio->CountPics(), 1);
}

TEST_F(Portfolio, ShortStorageWarnsAndStillLoads) {
    // A demand of 2147483647 MB, about two petabytes, makes the storage check fail whatever the
    // disk of the machine.
    portfolio->minFreeMB = INT32_MAX;
    StartUp();
    EXPECT_EQ(portfolio->storageOK, 0);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    // The red colour mark-up holds zero bytes: the text has its own length, and the box's
    // copy holds all of it.
    const std::string text(kQvlStorageWarning, kQvlStorageWarningLength);
    // Both strings are built with an explicit length. Read as a plain C string, the text would end
    // at its first zero byte.
    EXPECT_EQ(std::string(KivWindowInfo_LastTextForTests(), kQvlStorageWarningLength), text);
    // The literal is split before the C because C is a hexadecimal digit and would be read as part
    // of the \xA4 escape. The length 6 keeps the two zero bytes.
    EXPECT_EQ(text.substr(0, 6), std::string("\xA4\xA4"
                                             "C\xFF\x00\x00",
                                             6));
    // The ending has 22 characters, so this also shows that the length constant reaches exactly to
    // the last one.
    EXPECT_EQ(text.substr(text.size() - 22), "before using this app.");
    EXPECT_EQ(portfolio->CountPics(), 1);
}

// Three pictures made, painted and visited in turn; then the process state is dropped and a
// new portfolio over the same folders brings every picture back bit for bit.
TEST_F(Portfolio, EverythingComesBackAfterARestart) {
    StartUp();
    std::map<int32_t, PicState> expected;
    // Records the picture as it is at the moment it is left, replacing any earlier record of it.
    // The ASSERT ends only this lambda, not the test.
    auto leave = [&](c_QvlPic* next) {
        c_QvlPic* cur = portfolio->currentPic;
        expected[cur->uniqueId] = StateOf(cur);
        ASSERT_TRUE(portfolio->SelectPic(next));
    };
    c_QvlPic* one = portfolio->currentPic;
    Paint(one->bottomLayer, 1.0f);
    // Taken before the next Make, which makes another picture current without going through leave.
    expected[one->uniqueId] = StateOf(one);
    c_QvlPic* two = Make("Two.png", 2.0f);
    // The file ending is dropped from the name.
    EXPECT_STREQ(two->name, "Two");
    two->GetOrCreateSelectionLayer();
    Paint(two->selectionLayer, 0.5f);
    c_QvlPic* three = Make("Three", 3.0f);
    three->NewWaxLayer()->SetName("Wax");
    three->paperG = 0.25f;
    // The paper colour is written straight into its field, so the picture must be marked as
    // changed by hand for the save to include it. The opacity below needs SetHeaderChanged for the
    // same reason.
    three->dirty = 1;
    leave(one);
    Paint(one->NewGfxLayer(), 4.0f);
    one->bottomLayer->opacity = 30;
    one->bottomLayer->SetHeaderChanged(true);
    leave(two);
    Paint(two->topLayer, 5.0f);
    leave(three);
    // Visits three once more and ends on two, so the current picture at the save is neither the
    // first nor the last in the list.
    leave(two);
    const int32_t current = two->uniqueId;
    expected[current] = StateOf(two);
    ASSERT_TRUE(portfolio->SaveHeader(true));

    Restart();
    StartUp();
    ASSERT_EQ(portfolio->CountPics(), 3);
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(portfolio->currentPic->uniqueId, current);
    EXPECT_EQ(portfolio->highestUniqueId, 3);
    for (const auto& [id, state] : expected) {
        // Each picture is selected before its state is taken, just as it was current when the
        // expected state was recorded.
        portfolio->SelectPicById(id);
        ASSERT_EQ(portfolio->currentPic->uniqueId, id);
        EXPECT_TRUE(StateOf(portfolio->currentPic) == state) << "picture " << id;
    }
}

TEST_F(Portfolio, WithoutAValidHeaderTheFirstPictureIsSelectedAndLoaded) {
    StartUp();
    Make("Second", 2.0f);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    // Pfo.Head holds which picture was current. Without it Second, current at the save, is not
    // selected again, and the start falls back to the first picture.
    fs::remove(PortfolioPath("Portfolio_Data/Pfo.Head"));
    Restart();
    StartUp();
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(portfolio->currentPic, portfolio->firstPic);
    ASSERT_NE(portfolio->currentPic->bottomLayer, nullptr);
    EXPECT_NE(portfolio->currentPic->bottomLayer->pixels, nullptr);
}

TEST_F(Portfolio, TwoFoldersWithOneNumber) {
    StartUp();
    Make("Beta", 2.0f);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    // The number is part of the folder name, so this rename alone gives two pictures the number 1.
    Rename("Beta_2", "Beta_1"); // now Noname_1 and Beta_1
    Restart();
    // LoadHeader repairs the numbering by itself, without the start-up step around it.
    portfolio->LoadHeader();
    // Listed first by name, Beta keeps the number; Noname gets a new number and id.
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Beta_1", "Noname_2", "Portfolio_Data"}));
    c_QvlPic* noname = portfolio->lastPic;
    EXPECT_STREQ(noname->name, "Noname");
    // Number 2 became free when Beta_2 was renamed. The id becomes 3, since 1 and 2 have both been
    // given out.
    EXPECT_EQ(noname->number, 2);
    EXPECT_EQ(noname->uniqueId, 3);
    // Nothing is left to save: the new number and id were already written during the load.
    EXPECT_EQ(noname->dirty, 0);
    // The repair reached the disk: the next run sees the same.
    Restart();
    portfolio->LoadHeader();
    EXPECT_EQ(portfolio->FindPic(3)->number, 2);
}

TEST_F(Portfolio, OneGapIsClosedPerLoad) {
    StartUp();
    Make("B", 2.0f);
    Make("C", 3.0f);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    // The numbers are now 1, 4 and 5. The first load moves the highest, 5, into the gap at 2,
    // giving 1, 2 and 4; the second moves 4 to 3.
    Rename("B_2", "B_4");
    Rename("C_3", "C_5");
    Restart();
    portfolio->LoadHeader();
    EXPECT_EQ(Folders(), (std::vector<std::string>{"B_4", "C_2", "Noname_1", "Portfolio_Data"}));
    EXPECT_EQ(portfolio->highestNumber, 4);
    Restart();
    portfolio->LoadHeader();
    EXPECT_EQ(Folders(), (std::vector<std::string>{"B_3", "C_2", "Noname_1", "Portfolio_Data"}));
    // And the pixels went with the folders.
    portfolio->SelectPic(portfolio->FindPic(2));
    // Paint puts the bare seed into the first float, so 2.0 identifies B's pixels after its folder
    // has been renamed twice.
    EXPECT_EQ(Floats(*portfolio->currentPic->currentLayer)[0], 2.0f);
}

// A new picture's number is never one whose folder name a file already holds (a stray
// left by another program): its folder could not be made, and none of its saves would work.
// The numbers held are passed over, the picture saves and comes back, the strays stay.
TEST_F(Portfolio, ANewPicturePassesOverNamesThatFilesHold) {
    StartUp();
    // These are the two names that a new Beta would otherwise get after Noname_1, so the first
    // usable number is 4.
    const char* strays[] = {"Beta_2", "Beta_3"};
    for (const char* stray : strays) KivTestHome::Put(PortfolioPath(stray), "a stray file");
    c_QvlPic* beta = Make("Beta", 2.0f);
    EXPECT_EQ(beta->number, 4) << "numbered onto a name that a file holds";
    ASSERT_TRUE(portfolio->SaveHeader(true));
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Beta_4", "Noname_1", "Portfolio_Data"}));
    EXPECT_TRUE(fs::exists(PortfolioPath("Beta_4/Pic.Head"))) << "the new picture was not saved";
    for (const char* stray : strays)
        EXPECT_EQ(KivTestHome::Get(PortfolioPath(stray)), "a stray file");
    const int32_t id = beta->uniqueId;
    Restart();
    portfolio->LoadHeader();
    c_QvlPic* back = portfolio->FindPic(id);
    ASSERT_NE(back, nullptr) << "the new picture did not come back";
    portfolio->SelectPic(back);
    EXPECT_EQ(Floats(*portfolio->currentPic->currentLayer)[0], 2.0f);
}

TEST_F(Portfolio, UniqueIdsAreNeverReusedOrShared) {
    StartUp();
    c_QvlPic* b = Make("B", 2.0f);
    c_QvlPic* c = Make("C", 3.0f);
    EXPECT_EQ(c->uniqueId, 3);
    // C had the highest id, 3. It must stay used up after the restart, although no folder shows it
    // any more, so D gets 4.
    portfolio->DestroyPic(c);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    Restart();
    StartUp();
    EXPECT_EQ(Make("D", 4.0f)->uniqueId, 4);
    // A picture that comes with an id in use (an imported native file) gets a fresh one, and
    // an id above the highest raises it.
    auto* dup = new c_QvlPic(4, 4);
    // The first picture's id is in use, so the insert replaces it with 5, the one after D's.
    dup->uniqueId = portfolio->firstPic->uniqueId;
    portfolio->InsertNewPic(dup, kQvlPicAtEnd);
    EXPECT_EQ(dup->uniqueId, 5);
    auto* high = new c_QvlPic(4, 4);
    // Id 40 is free and is kept, and the highest id rises with it, so the next new picture gets 41
    // and not 6.
    high->uniqueId = 40;
    portfolio->InsertNewPic(high, kQvlPicAtEnd);
    EXPECT_EQ(high->uniqueId, 40);
    EXPECT_EQ(portfolio->highestUniqueId, 40);
    EXPECT_EQ(Make("E", 5.0f)->uniqueId, 41);
    (void)b;
}

TEST_F(Portfolio, SelectionWrapsAndDestroyKeepsOnePicture) {
    StartUp();
    c_QvlPic* one = portfolio->currentPic;
    portfolio->DestroyPic(nullptr);
    EXPECT_EQ(portfolio->CountPics(), 1); // the only picture stays
    c_QvlPic* two = Make("Two", 2.0f);
    EXPECT_EQ(portfolio->currentPic, two);
    // From the last picture the next one is the first, and from the first the previous one is the
    // last.
    portfolio->SelectNextPic();
    EXPECT_EQ(portfolio->currentPic, one);
    portfolio->SelectPrevPic();
    EXPECT_EQ(portfolio->currentPic, two);
    // Leaving a picture whose viewed flag is set stores its id in lastViewedId and clears the
    // flag. Destroying that picture sets the stored id back to 0.
    portfolio->viewed = 1;
    portfolio->SelectPrevPic();
    EXPECT_EQ(portfolio->lastViewedId, two->uniqueId);
    EXPECT_EQ(portfolio->viewed, 0);
    portfolio->DestroyPic(two);
    EXPECT_EQ(portfolio->lastViewedId, 0);
    EXPECT_FALSE(fs::exists(PortfolioPath("Two_2")));
    EXPECT_TRUE(fs::exists(PortfolioPath("Noname_1")));
}

TEST_F(Portfolio, DestroyDeletesNothingOutsideThePictureFolder) {
    StartUp();
    Make("Two", 2.0f);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    // The picture's folder made a link to a folder elsewhere.
    const std::string outside = home.Path("Keep");
    fs::create_directory(outside);
    KivTestHome::Put(outside + "/precious.txt", "x");
    // The real folder is replaced by a link of the same name. A delete that followed the link
    // would empty the folder outside the portfolio.
    fs::remove_all(PortfolioPath("Two_2"));
    fs::create_directory_symlink(outside, PortfolioPath("Two_2"));
    portfolio->DestroyPic(portfolio->FindPic(2));
    EXPECT_EQ(portfolio->CountPics(), 1);
    EXPECT_TRUE(fs::exists(outside + "/precious.txt"));
    EXPECT_TRUE(fs::exists(PortfolioPath("Noname_1/Pic.Head")));
}

TEST_F(Portfolio, TransferFitsAndCentresTheLayer) {
    StartUp();
    // A layer that fits keeps its size and is centred: 100 x 100 in 400 x 200 starts at (400 -
    // 100) / 2 = 150 and (200 - 100) / 2 = 50. A larger one is shrunk in proportion: 800 x 100
    // becomes 400 x 50, with its top at 75.
    struct Case {
        int32_t w, h;
        int32_t outW, outH, left, top;
    } cases[] = {
        {100, 100, 100, 100, 150, 50}, {800, 100, 400, 50, 0, 75}, {400, 200, 400, 200, 0, 0}};
    c_QvlPic* target = portfolio->NewPic("Target", 400, 200, kQvlPicAtEnd);
    for (const Case& c : cases) {
        auto owned = std::make_unique<c_QvlPic>(c.w, c.h);
        c_QvlPic* source = owned.get();
        // The source is never inserted into the list; it only gets the portfolio pointer. The
        // current picture, target, therefore stays the receiver.
        source->portfolio = portfolio.get();
        Paint(source->NewGfxLayer(), 1.0f);
        c_QvlLayer* copy = portfolio->TransferCurrentLayer(source, kQvlLayerGfx);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pic, target);
        EXPECT_EQ(target->currentLayer, copy);
        EXPECT_EQ(copy->width, 400);
        EXPECT_EQ(copy->height, 200);
        // The content's box inside the canvas.
        int32_t x = 0, y = 0, w = 0, h = 0;
        // The layer is packed so that GetDataRect gives the box of its content and not the whole
        // canvas. Paint leaves no zero pixel, so that box is the full scaled source.
        copy->Pack(true);
        copy->GetDataRect(&x, &y, &w, &h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(x, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.top) << c.w << "x" << c.h;
        copy->Pack(false);
        EXPECT_EQ(copy->headerChanged, 1);
    }
    EXPECT_EQ(portfolio->TransferCurrentLayer(target, kQvlLayerWax), nullptr);
    EXPECT_EQ(portfolio->TransferLayer(nullptr), nullptr);
}

TEST_F(Portfolio, MemoryBudget) {
    const uint64_t budget = uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
    c_QvlPic pic(1000, 1000);
    pic.NewGfxLayer();
    // 44 + 16 bytes a pixel: 60 000 000 bytes.
    EXPECT_EQ(portfolio->PixelsThatFit(&pic, 0), int64_t(budget / 60));
    // The second argument adds to the 60 bytes a pixel: 16 more for 1, and 4 more for 3 on the
    // next line.
    EXPECT_EQ(portfolio->PixelsThatFit(&pic, 1), int64_t(budget / 76));
    EXPECT_EQ(portfolio->PixelsThatFit(&pic, 3), int64_t(budget / 64));
    EXPECT_EQ(portfolio->FitsInMemory(0, 0, nullptr, &pic, 0, 0), budget >= 60000000u ? 1 : 0);
    // The root is the largest side that fits at 60 bytes a pixel. With a budget of 600000000 bytes
    // it is 3162, so side is 3164 and needs 600653760 bytes, too many, while 3160 needs 599136000
    // and fits.
    const int32_t side = int32_t(std::sqrt(double(budget) / 60.0)) + 2;
    EXPECT_EQ(portfolio->FitsInMemory(side, side, pic.bottomLayer, nullptr, 0, 0), 0);
    EXPECT_EQ(portfolio->FitsInMemory(side - 4, side - 4, pic.bottomLayer, nullptr, 0, 0), 1);
    // No layer and no extra layers counts one colour layer.
    EXPECT_EQ(portfolio->FitsInMemory(side, side, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(portfolio->FitsInMemory(side - 4, side - 4, nullptr, nullptr, 0, 0), 1);
}

TEST_F(Portfolio, FreeCachesDropsBackupsUnlessAStrokeIsPending) {
    StartUp();
    c_QvlPic* p = portfolio->currentPic;
    p->bottomLayer->GetBackup();
    p->GetWorkMap();
    // Static, because the lambdas below capture nothing and can still reach these two.
    static int32_t pending = 1;
    static int tipFrees = 0;
    QvlToolBoxServices tb;
    // A pointer that is only non-null, to show that a tool box is present. The functions set here
    // do not read through it.
    tb.GetGlobal = [] { return reinterpret_cast<cKiv_ToolBox*>(1); };
    tb.IsInputPending = [](cKiv_ToolBox*) { return pending; };
    tb.FreeTipTables = [](cKiv_ToolBox*) { ++tipFrees; };
    QvlServices_SetToolBox(tb);
    portfolio->FreeCaches();
    // The tip tables are freed even while input is pending; only the backup is held back, since
    // the stroke may still need it.
    EXPECT_EQ(tipFrees, 1);
    EXPECT_TRUE(p->bottomLayer->HasBackup());
    pending = 0;
    // A block of 8 MB is allocated and freed at once, to give the block cache something that
    // FreeCaches has to hand back.
    KivHost_BigBlockFree(KivHost_BigBlockAlloc(8u << 20), 8u << 20);
    portfolio->FreeCaches();
    EXPECT_FALSE(p->bottomLayer->HasBackup());
    EXPECT_EQ(p->workMap, nullptr);
    EXPECT_EQ(KivHost_BigBlockGetCounts().cachedBlocks, 0u); // freed large blocks given back
    QvlServices_ResetForTests();
}

} // namespace
