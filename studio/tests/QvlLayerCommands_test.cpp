// The layer command runner, the layer operations, the layer-adding picture operations with
// their making-room shrink, the stack moves and the layer dialogs' rules, on a real
// portfolio under a temporary home.
#include "studio/QvlLayerCommandRunner.h"
#include "studio/QvlLayerDialogs.h"
#include "studio/QvlLayerOps.h"

#include "foundation/KivMemoryBudget.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "ui/KivDesktop.h"
#include "ui/KivWindow.h"
#include "ui/tests/KivTestDesktop.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using qvltest::SeenState;

struct LayerCommands : qvltest::UndoTest {
    void SetUp() override {
        UndoTest::SetUp();
        QvlLayerOps_ResetForTests();
    }
    void TearDown() override {
        // The desktop, the memory budget and the layer records are shared by the whole test
        // program, so they are put back here, before the base class takes the portfolio down.
        KivTest_DeleteDesktop();
        KivGrund_SetMemoryBudgetForTests(0);
        QvlLayerOps_ResetForTests();
        UndoTest::TearDown();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) gKiv_Desktop->Frame(1.0 / 120);
    }
    // Index 0 is the bottom layer. An index past the top ends the walk early and gives null.
    static c_QvlLayer* LayerAt(c_QvlPic* p, int index) {
        c_QvlLayer* l = p->bottomLayer;
        while (l && index-- > 0) l = l->above;
        return l;
    }
    // Compares addresses without reading the layer looked for; -1 means it is not in the stack.
    static int IndexOf(const c_QvlPic* p, const c_QvlLayer* layer) {
        int i = 0;
        for (const c_QvlLayer* l = p->bottomLayer; l; l = l->above, ++i)
            if (l == layer) return i;
        return -1;
    }
    // The ids run from bottom to top, so two equal lists mean the same layers in the same order.
    static std::vector<uint32_t> Ids(const c_QvlPic* p) {
        std::vector<uint32_t> ids;
        for (const c_QvlLayer* l = p->bottomLayer; l; l = l->above) ids.push_back(l->id);
        return ids;
    }
    // The colour pixel of an unpacked layer.
    static QvlRgbaPixel& Px(c_QvlLayer* l, int32_t x, int32_t y) {
        // The layer must be unpacked before its pixel handle can be read. Pixels lie row by row:
        // (5, 2) on a layer 12 wide is element 2 * 12 + 5 = 29. The coordinates are not checked,
        // so they must lie on the layer.
        l->Pack(false);
        return KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[int64_t(y) * l->width + x];
    }
    static void Fill(c_QvlLayer* l, QvlRgbaPixel v) {
        l->Pack(false);
        auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        std::fill(p, p + int64_t(l->width) * l->height, v);
        // The pixels were written straight into memory, so the layer has to be told that it
        // changed.
        l->SetChanged(true);
    }
    // One operation as the runner runs it on the current layer.
    bool Run(QvlLayerOp op, void* record) { return QvlRunLayerOp(Pic(), op, record); }
    // A second picture of the portfolio; the first stays current.
    c_QvlPic* SecondPic() {
        // A new picture becomes the current one, so the old one is kept here and selected again at
        // the end.
        c_QvlPic* keep = Pic();
        c_QvlPic* second = portfolio->NewPic("Second", 6, 4, kQvlPicAtEnd);
        second->NewGfxLayer();
        Fill(second->currentLayer, {0.5f, 0.5f, 0.5f, 1.0f});
        second->currentLayer->SetName("Model");
        portfolio->SelectPic(keep);
        return second;
    }
    // The file name is the id padded with zeros to ten digits, so id 42 with ".LayHead" gives
    // 0000000042.LayHead.
    bool FileOfLayer(uint32_t id, const char* ext) const {
        char name[32];
        std::snprintf(name, sizeof name, "%010u%s", id, ext);
        return std::filesystem::exists(PicFolder() + "/" + name);
    }
};

// Positions wrap at the layer's width and height: 10 right takes x from 5 to 15, less 12 is 3, and
// 3 up takes y from 2 to -1, plus 8 is 7. A negative distance turns the direction round, so -5 to
// the left ends at x 10. With no direction set the mark stays, and the operation still reports
// success.
TEST_F(LayerCommands, ScrollMovesTheLayerWithWrapAround) {
    struct Case {
        int32_t distance, left, right, up, down;
        int32_t toX, toY; // where the mark at (5, 2) goes on the 12 x 8 layer
    } cases[] = {
        {10, 0, 1, 0, 0, 3, 2}, // 10 right: out on the right, in again from the left
        {-5, 1, 0, 0, 0, 10, 2}, {3, 0, 0, 0, 1, 5, 5}, {3, 0, 0, 1, 0, 5, 7},
        {2, 0, 1, 0, 1, 7, 4},   {4, 0, 0, 0, 0, 5, 2},
    };
    for (const Case& c : cases) {
        c_QvlLayer* l = Pic()->currentLayer;
        // With everything else transparent, an alpha of 1 can come from the mark alone.
        Fill(l, {0, 0, 0, 0});
        Px(l, 5, 2) = {1, 1, 1, 1};
        QvlScrollRecord r{c.distance, c.left, c.right, c.up, c.down};
        ASSERT_TRUE(Run(QvlScrollLayerOp, &r));
        EXPECT_EQ(Px(l, c.toX, c.toY).a, 1.0f) << c.distance << " to " << c.toX << "," << c.toY;
        // The operation must leave neither a backup nor a marked dirty rectangle on the layer.
        EXPECT_FALSE(l->HasBackup());
        EXPECT_EQ(l->dirtyRect.set, 0);
    }
}

// Each operation has to record exactly one step, and undoing that step has to bring back all that
// SeenState compares. The state is taken anew for each case, though after an undo it equals the
// first one.
TEST_F(LayerCommands, ARectangleStepOfTheWholeLayerUndoesEachCommand) {
    const QvlFlipRecord flip{1, 1};
    QvlScrollRecord scroll{3, 0, 1, 0, 1};
    QvlScaleLayerRecord scale{50, 25, 0};
    struct Case {
        QvlLayerOp op;
        void* record;
    } cases[] = {
        {QvlClearLayerOp, nullptr},
        {QvlFlipLayerOp, const_cast<QvlFlipRecord*>(&flip)},
        {QvlScrollLayerOp, &scroll},
        {QvlScaleLayerOp, &scale},
    };
    for (const Case& c : cases) {
        const qvltest::PicState before = SeenState(Pic());
        const int32_t steps = Undo()->UndoCount();
        ASSERT_TRUE(Run(c.op, c.record));
        // Without this check an operation that did nothing would pass the undo comparison below.
        EXPECT_NE(SeenState(Pic()), before);
        EXPECT_EQ(Undo()->UndoCount(), steps + 1);
        Undo()->UndoRedo(0);
        EXPECT_EQ(SeenState(Pic()), before);
    }
}

// Half of 100 is 50 pixels, with (100 - 50) / 2 = 25 left free on each side. The content therefore
// covers 25 to 74 in both directions, and the checks sit on both sides of those edges.
TEST_F(LayerCommands, ScaleLayerKeepsTheCanvasAndCentresTheContent) {
    c_QvlPic* p = portfolio->NewPic("Square", 100, 100, 0);
    c_QvlLayer* l = p->NewGfxLayer();
    Fill(l, {1, 0, 0, 1});
    QvlScaleLayerRecord half{50, 50, 1};
    ASSERT_TRUE(Run(QvlScaleLayerOp, &half));
    ASSERT_EQ(l->width, 100);
    ASSERT_EQ(l->height, 100);
    EXPECT_EQ(Px(l, 24, 50).a, 0.0f);
    EXPECT_EQ(Px(l, 25, 25).a, 1.0f);
    EXPECT_EQ(Px(l, 74, 74).a, 1.0f);
    EXPECT_EQ(Px(l, 75, 50).a, 0.0f);
    EXPECT_EQ(Px(l, 50, 75).a, 0.0f);
    // The smallest percentage leaves one pixel, never an empty layer.
    QvlScaleLayerRecord least{0.001, 0.001, 1};
    // A thousandth of a percent of 100 pixels is far below one, so the size is raised to 1. The
    // free 99 pixels halve to 49 in whole numbers, which puts the remaining pixel at (49, 49).
    ASSERT_TRUE(Run(QvlScaleLayerOp, &least));
    EXPECT_EQ(l->width, 100);
    EXPECT_EQ(l->height, 100);
    int32_t shown = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) shown += Px(l, x, y).a > 0 ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_GT(Px(l, 49, 49).a, 0.0f);
}

// The result is 1 when the edited percentage had to be corrected, 0 when it was in range and -1
// for an id that is neither box. With keep set, the corrected value is copied to the other
// percentage and that box's id is reported: -3 typed for y gives 0.001 in both and names the x
// box. Without keep the other value stays and the id is 0.
TEST_F(LayerCommands, ScalePercentagesStayWithinAThousandthAndAHundred) {
    struct Case {
        int32_t id, keep;
        double x, y;
        int32_t result;
        double wantX, wantY;
        int32_t other;
    } cases[] = {
        {kQvlLayerScaleX, 1, 150, 100, 1, 100, 100, kQvlLayerScaleY},
        {kQvlLayerScaleX, 1, 40, 100, 0, 40, 40, kQvlLayerScaleY},
        {kQvlLayerScaleX, 0, 40, 70, 0, 40, 70, 0},
        {kQvlLayerScaleY, 0, 40, 0, 1, 40, 0.001, 0},
        {kQvlLayerScaleY, 1, 40, -3, 1, 0.001, 0.001, kQvlLayerScaleX},
        {777, 1, 40, 70, -1, 40, 70, 0},
    };
    for (const Case& c : cases) {
        QvlScaleLayerRecord r{c.x, c.y, c.keep};
        // A start value that no case expects shows that the id is written each time, also for the
        // unknown box.
        int32_t other = -5;
        EXPECT_EQ(QvlClampLayerScale(r, c.id, &other), c.result) << c.id << " " << c.x;
        EXPECT_EQ(r.xPercent, c.wantX);
        EXPECT_EQ(r.yPercent, c.wantY);
        EXPECT_EQ(other, c.other);
    }
}

// The box first switches its own flag through ptrArg and then, if the flag is now on, clears the
// opposite one. The other axis is left alone: switching right on clears left and keeps up.
TEST_F(LayerCommands, ADirectionBoxClearsItsOppositeAtOnce) {
    struct Case {
        int32_t id;
        QvlScrollRecord before, after;
    } cases[] = {
        {kQvlScrollLeft, {10, 0, 1, 0, 0}, {10, 1, 0, 0, 0}},
        {kQvlScrollRight, {10, 1, 0, 1, 0}, {10, 0, 1, 1, 0}},
        {kQvlScrollUp, {10, 0, 1, 0, 1}, {10, 0, 1, 1, 0}},
        {kQvlScrollDown, {10, 0, 0, 1, 0}, {10, 0, 0, 0, 1}},
        {kQvlScrollRight, {10, 0, 1, 0, 0}, {10, 0, 0, 0, 0}}, // switched off: nothing else
    };
    for (const Case& c : cases) {
        gQvlScrollRecord = c.before;
        int32_t* flags[] = {&gQvlScrollRecord.left, &gQvlScrollRecord.right, &gQvlScrollRecord.up,
                            &gQvlScrollRecord.down};
        KivMouseZone zone;
        zone.id = c.id;
        // The four ids lie in the thousands from 1 to 4, in the order left, right, up, down, so id
        // / 1000 - 1 picks the matching flag.
        zone.ptrArg = flags[c.id / 1000 - 1];
        QvlScrollDirectionBox(nullptr, &zone);
        const QvlScrollRecord& r = gQvlScrollRecord;
        EXPECT_EQ((std::vector<int32_t>{r.left, r.right, r.up, r.down}),
                  (std::vector<int32_t>{c.after.left, c.after.right, c.after.up, c.after.down}))
            << c.id;
    }
    // When both directions of an axis are set, both are dropped; neither one wins.
    QvlScrollRecord both{5, 1, 1, 1, 1};
    QvlDropOpposedDirections(both);
    EXPECT_EQ(both.left + both.right + both.up + both.down, 0);
    // A distance above 1000000000 is cut to that limit and reported with 1. A negative one such as
    // -7 is accepted with 0, since it scrolls the other way.
    gQvlScrollRecord.distance = 2000000000;
    EXPECT_EQ(QvlValidateScrollDistance(nullptr, kQvlScrollDistance, 1), 1);
    EXPECT_EQ(gQvlScrollRecord.distance, 1000000000);
    gQvlScrollRecord.distance = -7;
    EXPECT_EQ(QvlValidateScrollDistance(nullptr, kQvlScrollDistance, 1), 0);
}

// The one red pixel of the upper layer must land on the blue lower layer, while the transparent
// rest leaves the blue as it was. The lower layer's hidden state must not change, although it
// becomes the current layer.
TEST_F(LayerCommands, MergeDownwardsOntoAHiddenColourLayerLeavesItHiddenAndCurrent) {
    c_QvlPic* p = Pic();
    c_QvlLayer* lower = LayerAt(p, 0);
    c_QvlLayer* upper = LayerAt(p, 1);
    Fill(lower, {0, 0, 1, 1});
    Fill(upper, {0, 0, 0, 0});
    Px(upper, 3, 3) = {1, 0, 0, 1};
    p->SetCurrentLayer(upper);
    lower->Hide();
    upper->Hide(); // the upper is shown for the merge
    // The layers have to be on disk before the merge, or the checks for removed files would prove
    // nothing.
    ASSERT_TRUE(p->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    // The id is copied because the upper layer is gone after the merge.
    const uint32_t upperId = upper->id;
    ASSERT_TRUE(FileOfLayer(upperId, ".LayHead"));
    const qvltest::PicState before = SeenState(p);
    ASSERT_TRUE(Run(QvlMergeLayerOp, &gQvlMergeDown));
    p = Pic();
    EXPECT_EQ(p->CountLayers(), 2);
    EXPECT_EQ(p->currentLayer, lower);
    EXPECT_TRUE(lower->IsHidden());
    EXPECT_EQ(Px(lower, 3, 3).r, 1.0f);
    EXPECT_EQ(Px(lower, 4, 3).b, 1.0f);
    EXPECT_FALSE(FileOfLayer(upperId, ".LayHead"));
    EXPECT_FALSE(FileOfLayer(upperId, ".LayMap"));
    // The undo has to bring the upper layer back although its files have been removed.
    Undo()->UndoRedo(0);
    EXPECT_EQ(SeenState(Pic()), before);
}

TEST_F(LayerCommands, AMergeOntoAnythingButAColourLayerDoesNothing) {
    // Stack: colour, colour, wax.
    struct Case {
        const char* name;
        int current;
        QvlMergeRecord* record;
    } cases[] = {
        {"up from the wax at the top", 2, &gQvlMergeUp},
        {"down from the bottom", 0, &gQvlMergeDown},
    };
    for (const Case& c : cases) {
        Pic()->SetCurrentLayer(LayerAt(Pic(), c.current));
        const std::vector<uint32_t> ids = Ids(Pic());
        // True here means that the operation ran, not that it merged: at either end of the stack
        // there is no neighbour, so the layers stay and no undo step is recorded.
        ASSERT_TRUE(Run(QvlMergeLayerOp, c.record));
        EXPECT_EQ(Ids(Pic()), ids) << c.name;
        EXPECT_EQ(Undo()->UndoCount(), 0) << c.name;
    }
    // Down from the wax onto a colour layer merges.
    Pic()->SetCurrentLayer(LayerAt(Pic(), 2));
    // The merge goes into the layer at index 1, which then is both the top and the current one.
    ASSERT_TRUE(Run(QvlMergeLayerOp, &gQvlMergeDown));
    EXPECT_EQ(Pic()->CountLayers(), 2);
    EXPECT_EQ(Pic()->currentLayer, LayerAt(Pic(), 1));
}

// Filter and wax layers do not count as a remaining colour layer, so the first attempt leaves the
// stack alone. The second colour layer goes in above the current one, giving filter, colour,
// second, wax. Once the colour layer is destroyed, the second one stands at index 1.
TEST_F(LayerCommands, DestroyNeedsAnotherColourLayer) {
    // Only colour layer, with a filter and a wax layer beside it.
    c_QvlPic* p = portfolio->NewPic("One", 12, 8, 0);
    p->NewFilterLayer();
    c_QvlLayer* colour = p->NewGfxLayer();
    p->NewWaxLayer();
    p->SetCurrentLayer(colour);
    const std::vector<uint32_t> ids = Ids(p);
    ASSERT_TRUE(Run(QvlDestroyLayerOp, nullptr));
    EXPECT_EQ(Ids(Pic()), ids);
    EXPECT_EQ(Undo()->UndoCount(), 0);
    // A second colour layer: the current one goes, the one above becomes current.
    c_QvlLayer* second = p->NewGfxLayer();
    p->SetCurrentLayer(colour);
    const qvltest::PicState before = SeenState(p);
    ASSERT_TRUE(Run(QvlDestroyLayerOp, nullptr));
    EXPECT_EQ(Pic()->CountLayers(), 3);
    EXPECT_EQ(IndexOf(Pic(), second), 1);
    EXPECT_NE(Pic()->currentLayer, nullptr);
    Undo()->UndoRedo(0);
    EXPECT_EQ(SeenState(Pic()), before);
}

// The operation reads the name from the text field of the window in its record. An empty field
// gives "NoName", and a longer text is cut to 20 characters, here with the space at the end kept.
TEST_F(LayerCommands, RenameTakesTheDialogsText) {
    KivTest_MakeDesktop();
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Sky", "Sky"}, {"", "NoName"}, {"A name of more than twenty", "A name of more than "}};
    for (const Case& c : cases) {
        cKiv_Window* w = gKiv_Desktop->OpenWindow([](cKiv_Window*) {});
        w->AddTextField(kQvlLayerNameBox, 40, c.typed, nullptr);
        gQvlRenameLayerRecord.window = w;
        ASSERT_TRUE(Run(QvlRenameLayerOp, &gQvlRenameLayerRecord));
        EXPECT_STREQ(Pic()->currentLayer->GetName(), c.name);
    }
    EXPECT_EQ(Undo()->UndoCount(), 3);
    // A window that has gone renames nothing.
    gQvlRenameLayerRecord.window = reinterpret_cast<cKiv_Window*>(&gQvlScrollRecord);
    // The record now holds the address of something that is not a window. The operation must look
    // for that address among the open windows before it reads anything through it.
    ASSERT_TRUE(Run(QvlRenameLayerOp, &gQvlRenameLayerRecord));
    EXPECT_STREQ(Pic()->currentLayer->GetName(), "A name of more than ");
}

// The width is scaled by the root of fitting / (w * h), or by 80 % when that root is above 0.85,
// then rounded down to a multiple of ten. It is at least 10, but not more than the old width. The
// height follows the final width: 500000 / 800000 has the root 0.79, so 1000 becomes 790 and 800
// becomes 790 * 800 / 1000 = 632. For 11 by 5 the width is 10 and the height 4.5 rounds to 5.
TEST_F(LayerCommands, MakingRoomShrinksBothSidesAndKeepsTenPixels) {
    struct Case {
        int64_t fitting;
        int32_t w, h, wantW, wantH;
    } cases[] = {
        {13797, 140, 110, 110, 86},    // root 0.946 above 0.85: 80 %
        {500000, 1000, 800, 790, 632}, // root 0.79
        {300000, 1000, 500, 770, 385},
        {100, 11, 5, 10, 5},  // 80 % of 11 rounds down to 0: the width stays 10
        {4, 7, 3, 7, 3},      // narrower than 10 keeps its width
        {0, 500, 400, 10, 8}, // nothing fits at all
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        QvlRoomSize(c.fitting, c.w, c.h, &w, &h);
        EXPECT_EQ(w, c.wantW) << c.fitting << " " << c.w;
        EXPECT_EQ(h, c.wantH) << c.fitting << " " << c.w;
    }
}

TEST_F(LayerCommands, NewStandardLayerShrinksWhenOneMoreDoesNotFit) {
    c_QvlPic* p = portfolio->NewPic("Big", 140, 110, 0);
    c_QvlLayer* base = p->NewGfxLayer();
    Fill(base, {0, 1, 0, 1});
    KivGrund_SetMemoryBudgetForTests(1);
    // Makes sure that one more layer really does not fit; otherwise the shrink below would not be
    // tested.
    ASSERT_EQ(portfolio->FitsInMemory(0, 0, nullptr, p, 1, kQvlLayerGfx), 0);
    const qvltest::PicState before = SeenState(p);
    QvlNewLayerRecord r{kQvlLayerGfx, 0, kQvlNewBlankLayer, 1, nullptr};
    QvlNewLayerOp(p, &r);
    // 80 % of 140 is 112, rounded down to 110, and 110 * 110 / 140 gives 86.
    EXPECT_EQ(p->width, 110);
    EXPECT_EQ(p->height, 86);
    ASSERT_EQ(p->CountLayers(), 2);
    EXPECT_EQ(p->currentLayer, LayerAt(p, 1));
    EXPECT_STREQ(p->currentLayer->GetName(), "Untitled");
    // The shrink and the new layer share one step, so a single undo brings back both the size and
    // the old stack.
    EXPECT_EQ(Undo()->UndoCount(), 1);
    Undo()->UndoRedo(0);
    EXPECT_EQ(SeenState(Pic()), before);
}

// A refused request must leave the picture and the undo list untouched, while a request that adds
// a layer records one step. In the table, copy chooses the operation and with it which of the two
// records is used. A sourceId of -1 stands for the second picture's real id, which is not known
// until the test runs.
TEST_F(LayerCommands, ALayerIsAddedOnlyWhenItsSourceHasOne) {
    c_QvlPic* second = SecondPic();
    c_QvlPic* p = Pic();
    p->SetCurrentLayer(LayerAt(p, 2)); // the wax layer
    struct Case {
        const char* name;
        bool copy;
        QvlNewLayerRecord add;
        QvlCopyLayerRecord from;
        int32_t sourceId;
        bool adds;
        const char* newName;
    } cases[] = {
        {"transfer, source gone",
         true,
         {},
         {kQvlLayerFromSourcePic, 1, 1, nullptr},
         99999,
         false,
         nullptr},
        {"transfer, no source",
         true,
         {},
         {kQvlLayerFromSourcePic, 1, 1, nullptr},
         0,
         false,
         nullptr},
        {"new from own non-colour layer",
         false,
         {1, 0, kQvlLayerFromHandedPic, 1, nullptr},
         {},
         0,
         false,
         nullptr},
        {"new from the source's colour layer",
         false,
         {1, 0, kQvlLayerFromSourcePic, 0, nullptr},
         {},
         -1,
         true,
         "Untitled"},
        {"new of an unknown kind", false, {4, 0, 0, 1, nullptr}, {}, 0, false, nullptr},
        {"duplicate the wax", true, {}, {0, 3, 0, nullptr}, 0, true, "Untitled"},
        {"transfer from the source",
         true,
         {},
         {kQvlLayerFromSourcePic, 1, 0, nullptr},
         -1,
         true,
         "Untitled"},
        {"a wax layer", false, {3, 0, 0, 0, nullptr}, {}, 0, true, nullptr},
    };
    // The case is taken by value because the operations want a record they may write to.
    for (Case c : cases) {
        portfolio->sourcePicId = c.sourceId < 0 ? second->uniqueId : c.sourceId;
        p = Pic();
        const int32_t layers = p->CountLayers(), steps = Undo()->UndoCount();
        const qvltest::PicState before = SeenState(p);
        if (c.copy)
            QvlCopyLayerOp(p, &c.from);
        else
            QvlNewLayerOp(p, &c.add);
        EXPECT_EQ(p->CountLayers(), layers + (c.adds ? 1 : 0)) << c.name;
        EXPECT_EQ(Undo()->UndoCount(), steps + (c.adds ? 1 : 0)) << c.name;
        if (!c.adds) {
            EXPECT_EQ(SeenState(p), before) << c.name;
        }
        // A null newName leaves the name unchecked.
        if (c.newName) {
            EXPECT_STREQ(p->currentLayer->GetName(), c.newName) << c.name;
        }
        // An added layer becomes current, so the wax layer at index 2 is selected again; the case
        // of the own non-colour layer depends on it.
        p->SetCurrentLayer(LayerAt(p, 2));
    }
}

// The cases build on each other, as the stack is not put back between them. A move that cannot go
// further, such as up from the top, still records a step; code 0 neither moves the layer nor
// records one.
TEST_F(LayerCommands, StackMovesAsOneSettingsStep) {
    struct Case {
        int32_t code, from, to;
    } cases[] = {
        {kQvlMoveUp, 0, 1},       {kQvlMoveDown, 1, 0}, {kQvlMoveToTop, 0, 2},
        {kQvlMoveToBottom, 2, 0}, {kQvlMoveUp, 2, 2},   {0, 1, 1},
    };
    for (const Case& c : cases) {
        c_QvlLayer* l = LayerAt(Pic(), c.from);
        Pic()->SetCurrentLayer(l);
        const int32_t steps = Undo()->UndoCount();
        KivMouseZone zone;
        zone.intArg = c.code;
        QvlMoveLayerAction(nullptr, &zone);
        EXPECT_EQ(IndexOf(Pic(), l), c.to) << c.code << " from " << c.from;
        EXPECT_EQ(Undo()->UndoCount(), steps + (c.code ? 1 : 0));
    }
}

// The click only queues the command: the first frame shows the busy message and the second does
// the work. By then the zone of the click is gone, so the runner must have copied what it needs
// from it.
TEST_F(LayerCommands, TheRunnerKeepsItsClickAndStopsWithoutALayer) {
    KivTest_MakeDesktop();
    cKiv_Window* menu = gKiv_Desktop->OpenWindow([](cKiv_Window*) {});
    // The window must be neither pinned nor kept open, or it would not close after the command.
    menu->SetPinned(0);
    menu->SetKeepOpen(0);
    Frames(2);
    c_QvlLayer* l = Pic()->currentLayer;
    Fill(l, {0, 0, 0, 0});
    Px(l, 0, 0) = {1, 1, 1, 1};
    {
        KivMouseZone item; // the menu's zone lives only for the click
        item.id = 7;
        item.intArg = QvlLayerOpArg(QvlFlipLayerOp);
        item.ptrArg = &gQvlFlipHorizontally;
        QvlLayerCommandRunner(menu, &item);
    }
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 2);
    Frames(1);
    EXPECT_EQ(Px(l, 0, 0).a, 1.0f) << "the message frame";
    Frames(1);
    // The flip moves x 0 to 12 - 1 - 0 = 11.
    EXPECT_EQ(Px(l, 11, 0).a, 1.0f) << "the work frame";
    int32_t state = 0, event = 0;
    menu->GetState(&state, &event);
    // How far the closing has got by this frame is left open, so each of the three stages counts.
    EXPECT_TRUE(state == kKivWindowSwitchRequested || state == kKivWindowClosing ||
                menu->IsClosed());
    EXPECT_EQ(Undo()->UndoCount(), 1);

    // Without a current layer nothing runs and the window stays.
    cKiv_Window* dialog = gKiv_Desktop->OpenWindow([](cKiv_Window*) {});
    dialog->SetPinned(0);
    dialog->SetKeepOpen(0);
    Frames(2);
    // The new picture becomes current and has no layers, which leaves the runner without a layer
    // to work on.
    c_QvlPic* empty = portfolio->NewPic("Empty", 4, 4, 0);
    ASSERT_EQ(empty->currentLayer, nullptr);
    KivMouseZone ok;
    ok.intArg = QvlLayerOpArg(QvlClearLayerOp);
    QvlLayerCommandRunner(dialog, &ok);
    // Two frames were enough for the command above to finish, so a command queued by mistake would
    // show here.
    Frames(2);
    dialog->GetState(&state, &event);
    EXPECT_FALSE(state == kKivWindowSwitchRequested || state == kKivWindowClosing ||
                 dialog->IsClosed());
}

} // namespace
