// The size dialogs' validators as tables over their records, the fits check at the largest
// sizes, and the three size operations on a real portfolio.
#include "studio/QvlPictureSize.h"

#include "foundation/KivStr.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "ui/KivWindowFields.h"

#include <algorithm>
#include <climits>

namespace {

// Feeds the validators records with one edited field and checks what they make of the others, then
// applies such records to a real picture. A validator corrects the record in place, returns 1 when
// it had to change the edited value, 0 when it did not and -1 for an unknown field id, and adds
// the ids of fields to refresh to an optional list. The picture's size is passed in as plain
// numbers, so only the operations and the fits check need the undo fixture.
bool Has(const std::vector<int32_t>& v, int32_t id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

TEST(MarginsCheck, EachSideKeepsOnePixelAndMarginsStayInRange) {
    // Records read left, right, up, down, over a picture of 100 x 50. With left at -80, right may
    // go no lower than -19, since 100 - 80 - 19 leaves one column. In the last row -60 and -60
    // leave -20 columns, 21 short of one; left gives back 10 and right 11. The result there is 0
    // because the edited field, up, was itself in range.
    struct Case {
        const char* name;
        QvlMarginsRecord before;
        int32_t id;
        QvlMarginsRecord after;
        int32_t result;
    } cases[] = {
        {"left -80 stays", {-80, 0, 0, 0}, kQvlMarginLeft, {-80, 0, 0, 0}, 0},
        {"then right -30 becomes -19", {-80, -30, 0, 0}, kQvlMarginRight, {-80, -19, 0, 0}, 1},
        {"up -60 on 50 rows becomes -49", {0, 0, -60, 0}, kQvlMarginUp, {0, 0, -49, 0}, 1},
        {"down above the limit", {0, 0, 0, 250000}, kQvlMarginDown, {0, 0, 0, 100000}, 1},
        {"the lowest int", {INT32_MIN, 0, 0, 0}, kQvlMarginLeft, {-99, 0, 0, 0}, 1},
        // The picture shrank under the margins: the deficit is shared out.
        {"both negative", {-60, -60, 0, 0}, kQvlMarginUp, {-50, -49, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvlMarginsRecord r = c.before;
        std::vector<int32_t> marked;
        EXPECT_EQ(QvlValidateMargins(r, 100, 50, c.id, kKivCommitTyped, &marked), c.result);
        EXPECT_EQ(r.left, c.after.left);
        EXPECT_EQ(r.right, c.after.right);
        EXPECT_EQ(r.up, c.after.up);
        EXPECT_EQ(r.down, c.after.down);
        // The edited field is listed only when its own value was corrected, so its presence must
        // agree with the result.
        EXPECT_EQ(Has(marked, c.id), c.result == 1);
    }
    QvlMarginsRecord r;
    EXPECT_EQ(QvlValidateMargins(r, 100, 50, 1000, kKivCommitTyped, nullptr), -1);
}

TEST(NewPictureCheck, AreaTypingStartsFromTheSavedSize) {
    QvlNewPictureRecord r;
    std::vector<int32_t> marked;
    // The dialog's own commit of the width computes the area.
    EXPECT_EQ(QvlValidateNewPicture(r, 0, 0, kQvlNewWidth, kKivCommitByCode, &marked), 0);
    // Area is in millions of pixels: 1024 x 768 is 786432 pixels.
    EXPECT_DOUBLE_EQ(r.area, 0.786432);
    EXPECT_TRUE(Has(marked, kQvlNewArea));

    // The sides keep the saved 4:3 shape: 3 million pixels give a width of sqrt(3000000 * 4 / 3) =
    // 2000 and a height of 1500. Empty, zero and negative areas end at 1 x 1.
    struct Step {
        double area;
        int32_t how;
        int32_t w, h;
    } steps[] = {
        {3, kKivCommitTyped, 2000, 1500},
        {3.5, kKivCommitTyped, 2160, 1620}, // from 1024 x 768 again, not 2000 x 1500
        {0, kKivCommitTypedEmpty, 1, 1},
        {-4, kKivCommitTyped, 1, 1},
        {1e9, kKivCommitTyped, 1000000, 1000000}, // 2000000 Mpx: sides at their limit
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.area);
        r.area = s.area;
        // Cleared so that ids from an earlier step cannot satisfy the check below.
        marked.clear();
        QvlValidateNewPicture(r, 0, 0, kQvlNewArea, s.how, &marked);
        EXPECT_EQ(r.width, s.w);
        EXPECT_EQ(r.height, s.h);
        EXPECT_EQ(r.savedWidth, 1024);
        EXPECT_EQ(r.savedHeight, 768);
        EXPECT_TRUE(Has(marked, kQvlNewWidth) && Has(marked, kQvlNewHeight));
    }
    // The area has a limit of its own and is not worked out again from the limited sides, whose
    // product would be 1000000.
    EXPECT_DOUBLE_EQ(r.area, 2000000);
    // An empty area is the smallest picture.
    r.area = 0;
    QvlValidateNewPicture(r, 0, 0, kQvlNewArea, kKivCommitTypedEmpty, nullptr);
    EXPECT_DOUBLE_EQ(r.area, 0.000001);
    EXPECT_EQ(r.width, 1);

    // Editing a side ends area typing; sides keep their range and the area follows in 64 bits.
    r.width = 1000000, r.height = 2000000000;
    EXPECT_EQ(QvlValidateNewPicture(r, 0, 0, kQvlNewHeight, kKivCommitTyped, nullptr), 1);
    EXPECT_EQ(r.height, 1000000);
    EXPECT_EQ(r.saved, 0);
    // Both sides at 1000000 make 10^12 pixels, which is 1000000 Mpx.
    EXPECT_DOUBLE_EQ(r.area, 1000000.0);
}

TEST(ScalePictureCheck, KeepRatioLinksPercentagesPixelsAndArea) {
    struct Case {
        const char* name;
        int32_t id;
        int32_t how;
        // The lambdas capture nothing, so they convert to plain function pointers; each one plays
        // the user's edit of a single field.
        void (*set)(QvlScalePictureRecord&);
        int32_t w, h;
        double x, y, area;
    } cases[] = {
        {"50 %", kQvlScaleX, kKivCommitTyped, [](QvlScalePictureRecord& r) { r.xPercent = 50; },
         320, 240, 50, 50, 0.0768},
        {"width 333", kQvlScaleWidth, kKivCommitTyped,
         [](QvlScalePictureRecord& r) { r.newWidth = 333; }, 333, 250, 52.03125, 52.03125, 0.08325},
        {"height 1", kQvlScaleHeight, kKivCommitTyped,
         [](QvlScalePictureRecord& r) { r.newHeight = 1; }, 1, 1, 0.15625, 0.15625, 0.000001},
        {"area 1.2288", kQvlScaleArea, kKivCommitTyped,
         [](QvlScalePictureRecord& r) { r.area = 1.2288; }, 1280, 960, 200, 200, 1.2288},
        {"100000 % at most", kQvlScaleX, kKivCommitTyped,
         [](QvlScalePictureRecord& r) { r.xPercent = 1e9; }, 640000, 480000, 100000, 100000,
         307200},
        {"width of ten digits", kQvlScaleWidth, kKivCommitTyped,
         [](QvlScalePictureRecord& r) { r.newWidth = KivStr_ParseInt("9999999999"); }, 1000000,
         750000, 156250, 156250, 750000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows rely on a fresh record having keepRatio on. Width 333 of 640 is 52.03125 %, the
        // height 249.75 rounds to 250, and 83250 pixels are 0.08325. Height 1 gives a width of 1,
        // and both percentages then follow from the width: 100 / 640 = 0.15625.
        QvlScalePictureRecord r;
        c.set(r);
        std::vector<int32_t> marked;
        QvlValidateScalePicture(r, 640, 480, c.id, c.how, &marked);
        EXPECT_EQ(r.newWidth, c.w);
        EXPECT_EQ(r.newHeight, c.h);
        EXPECT_DOUBLE_EQ(r.xPercent, c.x);
        EXPECT_DOUBLE_EQ(r.yPercent, c.y);
        // The tolerance is far below one pixel, which is 0.000001 here.
        EXPECT_NEAR(r.area, c.area, 1e-9);
    }
    // Without keep ratio each side is its own; leaving a percent field rounds it to the pixels.
    QvlScalePictureRecord r;
    r.keepRatio = 0;
    r.xPercent = 50, r.yPercent = 33.3;
    QvlValidateScalePicture(r, 640, 480, kQvlScaleY, kKivCommitTyped, nullptr);
    EXPECT_EQ(r.newWidth, 320);
    // 33.3 % of 480 is 159.84, rounded to 160.
    EXPECT_EQ(r.newHeight, 160);
    QvlValidateScalePicture(r, 640, 480, kQvlScaleY, kKivCommitFocusLeft, nullptr);
    EXPECT_DOUBLE_EQ(r.yPercent, 160 * 100.0 / 480);
    EXPECT_EQ(QvlValidateScalePicture(r, 640, 480, 3000, kKivCommitTyped, nullptr), -1);
}

TEST(ScalePictureCheck, TheKeepRatioToggleCopiesXIntoY) {
    QvlScalePictureRecord& r = gQvlScalePictureRecord;
    QvlPictureSize_ResetForTests();
    // The two percentages start apart so that the copy shows: 80 % would give a height of 384, 25
    // % gives 120.
    r.keepRatio = 0, r.xPercent = 25, r.yPercent = 80;
    KivMouseZone zone;
    // The toggle finds the flag to flip through the zone's pointer.
    zone.ptrArg = &r.keepRatio;
    QvlKeepRatioToggle(nullptr, &zone);
    EXPECT_EQ(r.keepRatio, 1);
    // The window's commit runs the check; without a window the check is called as it would.
    QvlValidateScalePicture(r, 640, 480, kQvlScaleX, kKivCommitByCode, nullptr);
    EXPECT_DOUBLE_EQ(r.yPercent, 25);
    EXPECT_EQ(r.newHeight, 120);
    // The record is a global, so it is put back for the tests that follow.
    QvlPictureSize_ResetForTests();
}

struct PictureSizeOps : qvltest::UndoTest {};

TEST_F(PictureSizeOps, TheLargestSizesGiveTheRightFitsAnswer) {
    c_QvlPic* pic = Pic(); // 12 x 8
    // The row with 100000 * 2 is the 12 x 8 picture with the largest margin on all four sides.
    // Rows with nullptr ask the same question without a picture.
    struct Case {
        int64_t w, h;
        c_QvlPic* pic;
        bool fits;
    } cases[] = {
        {12, 8, pic, true},
        {96, 1, pic, true},
        {65536, 65536, pic, false}, // 2^32 pixels: wraps to 0 in 32 bits
        {1000000, 1000000, pic, false},
        {1000000, 1000000, nullptr, false},
        {100000 * 2 + 12, 100000 * 2 + 8, pic, false},
        {64, 64, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QvlSizeFits(c.w, c.h, c.pic), c.fits) << c.w << " x " << c.h;
}

TEST_F(PictureSizeOps, MarginsNewPictureAndScale) {
    QvlMarginsRecord margins{2, -3, 0, 4};
    // 12 + 2 - 3 gives 11 columns and 8 + 0 + 4 gives 12 rows.
    QvlMarginsOp(Pic(), &margins);
    EXPECT_EQ(Pic()->width, 11);
    EXPECT_EQ(Pic()->height, 12);
    EXPECT_EQ(Undo()->UndoCount(), 1);

    QvlScalePictureRecord scale;
    scale.xPercent = 200, scale.yPercent = 50;
    // The percentages are applied as they stand, with no ratio link even though keepRatio was left
    // on: 11 becomes 22 and 12 becomes 6.
    QvlScalePictureOp(Pic(), &scale);
    EXPECT_EQ(Pic()->width, 22);
    EXPECT_EQ(Pic()->height, 6);
    EXPECT_EQ(Undo()->UndoCount(), 2);

    const int32_t pics = portfolio->CountPics();
    QvlNewPictureRecord record;
    record.width = 30, record.height = 20;
    QvlNewPictureOp(Pic(), &record);
    EXPECT_EQ(portfolio->CountPics(), pics + 1);
    c_QvlPic* made = portfolio->currentPic;
    EXPECT_STREQ(made->GetName(), "Untitled");
    EXPECT_EQ(made->width, 30);
    ASSERT_NE(made->bottomLayer, nullptr);
    EXPECT_EQ(made->bottomLayer, made->topLayer);
    // The new picture has an undo history of its own, and making it leaves no step there.
    EXPECT_EQ(made->undo->UndoCount(), 0);
}

} // namespace
