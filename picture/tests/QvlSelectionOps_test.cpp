// The selection operations through their apply step on a picture of the portfolio: the
// operations' edge cases, the merge modes, the mends (only Splash makes a selection, an
// emptied selection is hidden, a failed scratch keeps the selection) and the exact shortcut
// of Grow and Shrink against the 3x3 passes it replaces.
#include "picture/FxBlur.h"
#include "picture/QvlSelectionExtreme.h"
#include "picture/QvlSelectionOps.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "ui/KivWindow.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using qvltest::PortfolioTest;

// Values run from 0, selected, to 1, not selected, so growing takes minima and shrinking takes
// maxima. The canvas is deliberately not square, 32 x 24, so swapped axes or a wrong row stride
// show up in the checks.
struct SelectionOps : PortfolioTest {
    c_QvlPic* pic = nullptr;
    void SetUp() override {
        PortfolioTest::SetUp();
        // The dialog records outlive a test, and some tests write into them, so each test starts
        // from a reset.
        QvlSelectionOps_Reset();
        pic = portfolio->NewPic("Sel", 32, 24, kQvlPicAtEnd);
        ASSERT_NE(pic, nullptr);
        pic->NewGfxLayer();
    }
    // A selection of the whole picture from fn(x, y).
    cQvl_Layer_Selection* Select(const std::function<float(int, int)>& fn) {
        // The layer is reused if the picture already has one, so a test can call this in a loop to
        // lay down a fresh start for each case.
        cQvl_Layer_Selection* s = pic->GetOrCreateSelectionLayer();
        float* p = KivHandle_Ptr<float>(s->pixels);
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x) p[y * pic->width + x] = fn(x, y);
        // The filled values become the state that the next operation starts from and that an undo
        // returns to.
        s->CommitChanges();
        s->DropBackup();
        return s;
    }
    // Reads row by row from the picture's current selection layer. There is no range check, so x
    // and y must lie on the canvas and the layer must exist.
    float At(int x, int y) const {
        return KivHandle_Ptr<float>(pic->selectionLayer->pixels)[y * pic->width + x];
    }
    // The rectangle of values below 1.
    void Bounds(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
        pic->selectionLayer->GetMaskBounds(x, y, w, h);
    }
    // Fills the fields in the order given, and each operation reads them in its own way: a pixel
    // count for Grow, or distance, left, right, up, down for Scroll. Fields not listed keep the
    // record's initial values.
    static QvlSelectionOpPars Pars(std::initializer_list<int32_t> fields, int32_t mode = 0,
                                   int32_t strength = 100, uint8_t modeRow = 0) {
        QvlSelectionOpPars p;
        p.mode = mode;
        p.strength = strength;
        p.modeRow = modeRow;
        int i = 0;
        // Nothing checks the length, so the list must not be longer than the record's field array.
        for (int32_t v : fields) p.fields[i++] = v;
        return p;
    }
};

// Every pass moves each side of the square by one pixel, so the side changes by 2 * n. One pixel
// grown by 5 gives 1 + 10 = 11, and 7 x 7 shrunk by 2 gives 7 - 4 = 3.
TEST_F(SelectionOps, GrowAndShrinkMoveTheEdgeOnePixelPerPass) {
    struct Case {
        const char* name;
        QvlSelectionApplier op;
        int32_t n;
        int32_t half; // selected square of side 2 * half + 1 around (10, 10) before
        int32_t side; // its side after, 0 for nothing
    } cases[] = {
        {"grow 5 of one pixel", GrowSelection, 5, 0, 11},
        {"grow 1 of one pixel", GrowSelection, 1, 0, 3},
        {"grow 3 (odd count)", GrowSelection, 3, 1, 9},
        {"shrink 1 of 3 x 3", ShrinkSelection, 1, 1, 1},
        {"shrink 2 of 7 x 7", ShrinkSelection, 2, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select([&](int x, int y) {
            // Both distances are tested on their own, which gives a square and not a diamond; the
            // 3x3 passes keep that shape.
            return std::abs(x - 10) <= c.half && std::abs(y - 10) <= c.half ? 0.0f : 1.0f;
        });
        ASSERT_TRUE(RunSelectionOperationOn(pic, c.op, Pars({c.n})));
        int32_t x, y, w, h;
        Bounds(&x, &y, &w, &h);
        EXPECT_EQ(w, c.side);
        EXPECT_EQ(h, c.side);
        // The square stays centred on column 10: a side of 11 starts at 10 - 5 = 5, which also
        // keeps the largest case clear of the canvas edges.
        EXPECT_EQ(x, 10 - c.side / 2);
        EXPECT_EQ(At(10, 10), 0.0f);
    }
}

// Growing x = 31 by 2 covers columns 29 to 33, and 32 and 33 come round as 0 and 1. Column 2 and
// column 28 are the first ones left out on either side.
TEST_F(SelectionOps, GrowOnARepeatingPictureContinuesAtTheOtherEdge) {
    pic->repeatX = 1;
    Select([](int x, int y) { return x == 31 && y == 5 ? 0.0f : 1.0f; });
    ASSERT_TRUE(RunSelectionOperationOn(pic, GrowSelection, Pars({2})));
    EXPECT_EQ(At(0, 5), 0.0f);
    EXPECT_EQ(At(1, 5), 0.0f);
    EXPECT_EQ(At(2, 5), 1.0f);
    // Row 7 is two rows below the start, so this is a corner of the grown square.
    EXPECT_EQ(At(29, 7), 0.0f);
    EXPECT_EQ(At(28, 5), 1.0f);
}

// The shortcut gives the same bits as n 3x3 passes, on every wrap combination, on thin
// canvases and with values (-0.0, NaN) that send it back to the passes.
TEST(SelectionExtreme, EqualsThePassesBitForBit) {
    // This test does not use the portfolio fixture, so it sets up the handle table itself and
    // frees it at the end.
    KivHandle_InitTable();
    // A fixed seed gives the same values on each run, so a failing trace can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    struct Size {
        int32_t w, h;
    } sizes[] = {{37, 23}, {1, 9}, {9, 1}, {2, 2}, {1, 1}, {64, 5}, {150, 7}};
    for (const Size& s : sizes)
        for (int wrap = 0; wrap < 4; ++wrap)
            for (int32_t n : {1, 2, 3, 7, 40})
                for (int kind = 0; kind < 3; ++kind) {
                    // Of the wrap number, bit 0 is the horizontal wrap and bit 1 the vertical one;
                    // wrap 2 therefore repeats only top to bottom.
                    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " wrap " << wrap
                                                    << " n " << n << " kind " << kind);
                    const size_t count = size_t(s.w) * size_t(s.h);
                    std::vector<float> v(count);
                    // About 70 percent of the pixels are plain 1, and the rest are spread between
                    // 0 and 1.
                    for (float& f : v) f = u(rng) < 0.7f ? 1.0f : u(rng);
                    // The special value replaces one pixel, and only in its own kind; kind 0 keeps
                    // the plain values. On the 1 x 1 canvas both indices come to 0, so the whole
                    // picture is that value.
                    if (kind == 1) v[count / 2] = -0.0f;
                    if (kind == 2) v[count / 3] = std::nanf("");
                    // Odd counts test Grow and even ones Shrink, so 1, 3 and 7 take minima while 2
                    // and 40 take maxima. A count of 40 reaches past the whole canvas on the small
                    // sizes.
                    const bool minimum = (n & 1) != 0;
                    std::vector<float> ref = v, tmp(count);
                    const QvlWrapRect r{
                        s.w, s.h, 0, 0, s.w, s.h, uint8_t(wrap & 1), uint8_t(wrap >> 1), nullptr};
                    for (int32_t i = 0; i < n; ++i) {
                        // One pass reads the whole of ref and writes tmp. The two must be separate
                        // buffers, since each result needs the unchanged neighbours from the pass
                        // before.
                        FxForEachWrappedPiece(minimum ? FxRow_Min3x3Mono : FxRow_Max3x3Mono,
                                              nullptr, r, nullptr, nullptr, ref.data(), tmp.data());
                        // The result of this pass becomes the input of the next, so after the loop
                        // ref holds the final values.
                        ref.swap(tmp);
                    }
                    // The layer is built from v, which the reference passes left untouched because
                    // they worked on a copy.
                    std::unique_ptr<c_QvlLayer> l = qvltest::MakeFilled(
                        kQvlLayerSelection, s.w, s.h, [&](int x, int y) { return v[y * s.w + x]; });
                    const QvlFxApplyRecord rec{l.get(),           0, 0, s.w, s.h, uint8_t(wrap & 1),
                                               uint8_t(wrap >> 1)};
                    QvlSelectionOpPars p;
                    p.fields[kSelOpPixels] = n;
                    ASSERT_TRUE(minimum ? GrowSelection(rec, p) : ShrinkSelection(rec, p));
                    // The comparison is on bytes because float equality would take -0.0 for 0.0
                    // and would never accept a NaN, even the same one.
                    EXPECT_EQ(std::memcmp(qvltest::Floats(*l), ref.data(), count * 4), 0);
                }
    KivHandle_FreeAll();
}

TEST_F(SelectionOps, OnlySplashMakesASelection) {
    for (QvlSelectionApplier op : {InvertSelection, FlipSelection, ScrollSelection}) {
        // For Scroll these fields ask for a real move, 20 pixels up, so the refusal comes from the
        // absent selection and not from an empty request.
        EXPECT_FALSE(RunSelectionOperationOn(pic, op, Pars({20, 0, 0, 1, 0}, 0, 100, 1)));
        EXPECT_EQ(pic->selectionLayer, nullptr);
        // A refused operation must not leave an undo step behind.
        EXPECT_EQ(pic->undo->UndoCount(), 0);
    }
    // Splash runs with a copy of its dialog record as the reset left it.
    const QvlSelectionOpPars splash = *QvlSelectionDialogPars(kQvlSelSplash);
    ASSERT_TRUE(RunSelectionOperationOn(pic, SelectionSplash, splash));
    ASSERT_NE(pic->selectionLayer, nullptr);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    for (int i = 0; i < pic->width * pic->height; ++i) {
        const float v = KivHandle_Ptr<float>(pic->selectionLayer->pixels)[i];
        // Written as two positive comparisons, so a NaN fails as well.
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << i;
    }
}

TEST_F(SelectionOps, AnOperationThatLeavesNothingSelectedHidesTheSelection) {
    // A single pixel has unselected neighbours on all sides, so one Shrink pass leaves every value
    // at 1.
    Select([](int x, int y) { return x == 3 && y == 4 ? 0.0f : 1.0f; });
    ASSERT_TRUE(RunSelectionOperationOn(pic, ShrinkSelection, Pars({1})));
    EXPECT_TRUE(pic->selectionLayer->IsHidden());
    // A hidden selection is shown again by the next operation.
    Select([](int x, int) { return x < 4 ? 0.0f : 1.0f; });
    pic->selectionLayer->Hide();
    ASSERT_TRUE(RunSelectionOperationOn(pic, GrowSelection, Pars({1})));
    EXPECT_FALSE(pic->selectionLayer->IsHidden());
    // The selection covered columns 0 to 3, so column 4 shows that Grow really ran and did not
    // just make the layer visible.
    EXPECT_EQ(At(4, 0), 0.0f);
}

// With no handle left to allocate, the operations cannot get their scratch buffer. They still
// return true, and the pixels must stay as they were, byte for byte.
TEST_F(SelectionOps, AFailedScratchLeavesTheSelectionAsItWas) {
    cQvl_Layer_Selection* s = Select([](int x, int y) { return (x + y) % 3 ? 1.0f : 0.25f; });
    // The backup is made while handles can still be had, so that the scratch is what fails later.
    s->GetBackup();
    const std::vector<uint8_t> before = qvltest::Bytes(*s);
    std::vector<KivHandle> hog;
    while (KivHandle h = KivHandle_Alloc(1)) hog.push_back(h);
    for (QvlSelectionApplier op : {GrowSelection, ShrinkSelection, BlurSelection}) {
        EXPECT_TRUE(RunSelectionOperationOn(pic, op, Pars({3})));
        EXPECT_EQ(qvltest::Bytes(*s), before);
    }
    // The handles must go back, or whatever runs afterwards could not allocate either.
    for (KivHandle& h : hog) KivHandle_Free(&h);
}

// Lower means more selected, which is why Add takes the smaller value and And the larger. For
// Subtract the left half gives max(0.2, 1 - 0.8) = 0.2 and the right half max(0.8, 1 - 0.2) = 0.8.
// Replace at strength 50 goes halfway from old to new: 0.2 + (0.8 - 0.2) * 0.5 = 0.5.
TEST_F(SelectionOps, TheModesMergeTheNewSelectionWithTheOld) {
    // Old: 0.2 on the left half, 0.8 on the right; Invert makes 0.8 and 0.2.
    struct Case {
        int32_t mode, strength;
        float left, right;
    } cases[] = {
        {0, 50, 0.5f, 0.5f},   // Replace at half strength: the mean
        {10, 100, 0.2f, 0.2f}, // Add: the smaller
        {11, 100, 0.2f, 0.8f}, // Subtract: max(old, 1 - new)
        {9, 100, 0.8f, 0.8f},  // And: the larger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case needs the old values again, since the case before has overwritten them.
        Select([](int x, int) { return x < 16 ? 0.2f : 0.8f; });
        ASSERT_TRUE(RunSelectionOperationOn(pic, InvertSelection, Pars({}, c.mode, c.strength)));
        // Columns 3 and 20 lie on either side of the split at 16. The merged values are computed
        // in floats, hence the small tolerance.
        EXPECT_NEAR(At(3, 3), c.left, 1e-6);
        EXPECT_NEAR(At(20, 3), c.right, 1e-6);
    }
}

// What leaves the canvas on one side comes back on the other. From (10, 21), 20 left and up lands
// on (22, 1), and 5 right and down on (15, 2).
TEST_F(SelectionOps, ScrollMovesByTheTickedDirections) {
    struct Case {
        std::initializer_list<int32_t> fields; // distance, left, right, up, down
        int32_t dx, dy;
    } cases[] = {
        {{20, 0, 0, 1, 0}, 0, -20},
        {{20, 1, 0, 1, 0}, -20, -20},
        {{5, 0, 1, 0, 1}, 5, 5},
    };
    for (const Case& c : cases) {
        Select([](int x, int y) { return x == 10 && y == 21 ? 0.0f : 1.0f; });
        ASSERT_TRUE(RunSelectionOperationOn(pic, ScrollSelection, Pars(c.fields)));
        // Adding the canvas size first keeps the left operand of % from going negative, where C++
        // would give a negative remainder: 10 - 20 + 32 = 22.
        const int x = (10 + c.dx + 32) % 32, y = (21 + c.dy + 24) % 24;
        EXPECT_EQ(At(x, y), 0.0f) << c.dx << "," << c.dy;
    }
}

TEST_F(SelectionOps, TickingOneDirectionUnticksItsOpposite) {
    // This points into the Scroll dialog's own record, so the callback's changes are seen directly
    // through f.
    int32_t* f = QvlSelectionDialogPars(kQvlSelScroll)->fields;
    struct Case {
        int32_t zoneId, field, opposite;
    } cases[] = {{200, kSelOpScrollLeft, kSelOpScrollRight},
                 {250, kSelOpScrollRight, kSelOpScrollLeft},
                 {300, kSelOpScrollUp, kSelOpScrollDown},
                 {350, kSelOpScrollDown, kSelOpScrollUp}};
    for (const Case& c : cases) {
        // Each case starts with the opposite direction ticked, so that there is something to
        // untick.
        f[c.field] = 0;
        f[c.opposite] = 1;
        KivMouseZone z;
        z.id = c.zoneId;
        // The zone carries the address of the field to toggle; the callback needs no window here.
        z.ptrArg = &f[c.field];
        OnScrollDirection(nullptr, &z);
        EXPECT_EQ(f[c.field], 1);
        EXPECT_EQ(f[c.opposite], 0);
        OnScrollDirection(nullptr, &z); // unticking leaves the other alone
        EXPECT_EQ(f[c.field], 0);
        EXPECT_EQ(f[c.opposite], 0);
    }
}

TEST_F(SelectionOps, ContrastAroundTheMidLevel) {
    const float in[] = {0.6f, 0.3f, 0.2f, 1.0f};
    const float out[] = {0.75f, 0.0f, 0.0f, 1.0f};
    Select([&](int x, int) { return in[x % 4]; });
    ASSERT_TRUE(
        RunSelectionOperationOn(pic, SelectionContrast, *QvlSelectionDialogPars(kQvlSelContrast)));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(At(i, 0), out[i], 1e-6) << in[i];
}

// Mirroring maps x to 31 - x and y to 23 - y, so the pixel at (1, 2) arrives at (30, 21).
TEST_F(SelectionOps, FlipMirrorsByTheTickedAxes) {
    Select([](int x, int y) { return x == 1 && y == 2 ? 0.0f : 1.0f; });
    ASSERT_TRUE(RunSelectionOperationOn(pic, FlipSelection, Pars({1, 1})));
    EXPECT_EQ(At(30, 21), 0.0f);
}

// One undo step of the selection per operation: undo gives the old selection back bit for
// bit, redo the new one.
TEST_F(SelectionOps, EachOperationIsUndoneAndRedoneBitForBit) {
    struct Case {
        const char* name;
        QvlSelectionApplier op;
        QvlSelectionOpPars pars;
    } cases[] = {
        {"grow", GrowSelection, Pars({4})},
        {"shrink at half strength", ShrinkSelection, Pars({1}, 0, 50)},
        {"blur", BlurSelection, Pars({2})},
        {"invert, add", InvertSelection, Pars({}, 10)},
        {"scroll", ScrollSelection, Pars({7, 1, 0, 0, 1}, 0, 100, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select([](int x, int y) { return x > 8 && x < 20 && y > 4 && y < 15 ? 0.25f : 1.0f; });
        const std::vector<uint8_t> before = qvltest::Bytes(*pic->selectionLayer);
        ASSERT_TRUE(RunSelectionOperationOn(pic, c.op, c.pars));
        const std::vector<uint8_t> after = qvltest::Bytes(*pic->selectionLayer);
        // Without a change the undo comparison below would hold even if nothing had been recorded.
        ASSERT_NE(after, before);
        // The argument 0 undoes and 1 redoes.
        pic->undo->UndoRedo(0);
        // The layer has to be unpacked before its bytes can be compared.
        pic->selectionLayer->Pack(false);
        EXPECT_EQ(qvltest::Bytes(*pic->selectionLayer), before);
        pic->undo->UndoRedo(1);
        pic->selectionLayer->Pack(false);
        EXPECT_EQ(qvltest::Bytes(*pic->selectionLayer), after);
    }
}

// The toggle takes no picture and works on the current one, here the one made in SetUp. Hiding
// must leave the values in place, which the last check reads back.
TEST_F(SelectionOps, ToggleTwiceLeavesTheSelectionAsItWas) {
    Select([](int x, int) { return x < 5 ? 0.0f : 1.0f; });
    ToggleSelectionVisible();
    EXPECT_TRUE(pic->selectionLayer->IsHidden());
    ToggleSelectionVisible();
    EXPECT_FALSE(pic->selectionLayer->IsHidden());
    EXPECT_EQ(At(0, 0), 0.0f);
}

// Fresh after the reset in SetUp. The row flags go with what the dialogs offer: Contrast has no
// strength row, so its strengthRow is 0.
TEST_F(SelectionOps, TheRecordsStartAtTheirDefaults) {
    const QvlSelectionOpPars* s = QvlSelectionDialogPars(kQvlSelSplash);
    EXPECT_EQ(s->modeRow, 1);
    EXPECT_EQ(s->fields[kSelOpSplashSizeY], 70);
    EXPECT_EQ(QvlSelectionDialogPars(kQvlSelContrast)->strengthRow, 0);
    EXPECT_EQ(InitSelectionBlurPars()->fields[kSelOpPixels], 10);
    EXPECT_EQ(InitSelectionInvertPars()->strengthRow, 0);
    EXPECT_EQ(InitSelectionGrowPars()->strength, 100);
}

// Without a desktop the quick item's zone runs at once and closes its window.
TEST_F(SelectionOps, TheZoneCallbackRunsTheZonesOperation) {
    Select([](int x, int) { return x < 5 ? 0.0f : 1.0f; });
    KivMouseZone z;
    // The zone carries the operation as a function pointer in intArg and its parameters in ptrArg,
    // and both must be set before the callback runs.
    z.intArg = reinterpret_cast<intptr_t>(&InvertSelection);
    z.ptrArg = InitSelectionInvertPars();
    ApplySelectionOperation(nullptr, &z);
    EXPECT_EQ(At(0, 0), 1.0f);
    EXPECT_EQ(At(6, 0), 0.0f);
}

} // namespace

namespace {

// A typed value committed into a dialog's field: the validator's clamp, or the window's own
// 0..100 check for a field the validator leaves alone.
TEST(SelectionValidators, ClampTheirFieldsAndLeaveTheRestToTheDefault) {
    // Typed is the value entered in the field and kept is what remains after the commit. The ids
    // pick the rule: 9 passes as a radius, 501 is cut to 500, while 150 in field 3000 falls to the
    // window's limit of 100.
    struct Case {
        const char* name;
        KivFieldCallback validator;
        int32_t id, typed, kept;
    } cases[] = {
        {"splash x 2", ValidateSplashSize, 500, 2, 3},
        {"splash y 900", ValidateSplashSize, 550, 900, 500},
        {"blur radius 9", ValidateSelectionOpPixels, 500, 9, 9},
        {"grow 0", ValidateSelectionOpPixels, 500, 0, 1},
        {"grow 501", ValidateSelectionOpPixels, 500, 501, 500},
        {"contrast 12000", ValidateSelectionContrast, 500, 12000, 9999},
        {"mid-level 150 by default", ValidateSelectionContrast, 550, 150, 100},
        {"strength 150 by default", ValidateSelectionOpPixels, 3000, 150, 100},
        {"scroll strength 150", ValidateScrollDistance, 3000, 150, 100},
        {"scroll strength -50", ValidateScrollDistance, 3000, -50, 0},
        {"scroll distance", ValidateScrollDistance, 100, 2000000000, 1000000000},
        {"scroll distance -5", ValidateScrollDistance, 100, -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cKiv_Window w(nullptr);
        int32_t value = c.typed;
        // The field is bound to the local variable, so the clamped result can be read there after
        // the commit.
        w.AddValueField(c.id, 11, &value, kKivFieldInt, nullptr);
        // The validator must be in place before the commit, which is when it gets to see the
        // value.
        w.SetFieldCallback(c.validator);
        w.CommitField(c.id, kKivCommitTyped);
        EXPECT_EQ(value, c.kept);
    }
}

} // namespace
