/*
 * Checks how layers track, copy and restore rectangles on a canvas that wraps at its edges.
 * AddChangedRect grows a pending rect, and the later steps work only inside it: CommitChanges
 * copies pixels into the backup, SyncBackupRect copies them back, ApplyAlphaLock restores alpha,
 * and CopyDirtyRect and PutRect move a block out and in. The order matters, because a new backup
 * clears the dirty rect; a test that needs both takes the backup before it reports a change. Most
 * layers hold a pattern in which each pixel's value gives its position, and expected areas come
 * from Covered, a plain cell-by-cell count that does not use the cutting code. Pixel reads and the
 * operations that multiply alpha by a mask are checked the same way.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlWrap.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <limits>

using namespace qvltest;

namespace {

TEST(WrapUniteSpan, KeepsTheShorterArc) {
    // s and l are the start and length of the span that is updated in place, s2 and l2 the one
    // joined to it. Each start is tried as the beginning of the union. For 90+20 and 5+10 on 100,
    // going from 90 the second span starts 15 ahead and ends at 15 + 10 = 25; going from 5 the
    // first would end at 85 + 20 = 105, so 90 with length 25 wins.
    struct Case {
        int32_t s, l, s2, l2, period, wantS, wantL;
    } cases[] = {
        {90, 20, 5, 10, 100, 90, 25},  // runs across the edge
        {10, 10, 60, 10, 100, 10, 60}, // a tie keeps the forward arc
        {10, 10, 85, 10, 100, 85, 35}, // around the edge is shorter
        {0, 60, 50, 60, 100, 0, 100},  // covers the circle
        {-5, 3, -5, 3, 100, 95, 3},    // starts taken into the circle
        {10, 50, 20, 5, 100, 10, 50},  // contained
        {30, 10, 30, 20, 100, 30, 20}, // equal starts
        {5, 250, 7, 1, 100, 0, 100},   // a length beyond the period
        {3, 4, 1, 2, 0, 3, 4},         // no period: unchanged
    };
    for (const Case& c : cases) {
        int32_t s = c.s, l = c.l;
        // Only the first span is passed by pointer, so it carries the result. A union that covers
        // the whole circle is reported as start 0 with the period as length, whatever the starts
        // were: 0+60 and 50+60 need 110 either way round and become 0, 100.
        WrapUniteSpan(&s, &l, c.s2, c.l2, c.period);
        EXPECT_EQ(s, c.wantS) << c.s << "," << c.l << " + " << c.s2 << "," << c.l2;
        EXPECT_EQ(l, c.wantL) << c.s << "," << c.l << " + " << c.s2 << "," << c.l2;
    }
}

TEST(WrapCutRect, CutsAtTheWrapInXYAndBoth) {
    // The canvas is 10 x 8. The rect (8, 5, 5, 6) has 2 columns before the right edge and 3 after
    // it, and 3 rows before the bottom edge and 3 after it, which makes four pieces. Their order
    // is part of the result: the x wrap comes before the y wrap. Starts are taken into the canvas
    // first, so x = -3 becomes 7 and x = 25 becomes 5.
    struct Case {
        int32_t x, y, w, h;
        std::vector<QvlWrapCut> want;
    } cases[] = {
        {2, 3, 4, 2, {{2, 3, 4, 2}}},
        {8, 5, 5, 6, {{8, 5, 2, 3}, {0, 5, 3, 3}, {8, 0, 2, 3}, {0, 0, 3, 3}}}, // (W-2, H-3)
        {7, 1, 5, 2, {{7, 1, 3, 2}, {0, 1, 2, 2}}},
        {1, 6, 3, 4, {{1, 6, 3, 2}, {1, 0, 3, 2}}},
        {-3, -1, 2, 2, {{7, 7, 2, 1}, {7, 0, 2, 1}}},
        {25, 17, 1, 1, {{5, 1, 1, 1}}},
        {4, 0, 30, 8, {{4, 0, 6, 8}, {0, 0, 4, 8}}}, // wider than the canvas: limited to it
        {0, 0, 0, 5, {}},
    };
    for (const Case& c : cases) {
        // Four entries are enough because a side is limited to the canvas and so is cut at most
        // once per axis.
        QvlWrapCut cuts[4];
        const int32_t n = QvlWrap_CutRect(c.x, c.y, c.w, c.h, 10, 8, cuts);
        ASSERT_EQ(size_t(n), c.want.size()) << c.x << "," << c.y;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(cuts[i].x, c.want[i].x) << c.x << "," << c.y << " piece " << i;
            EXPECT_EQ(cuts[i].y, c.want[i].y) << c.x << "," << c.y << " piece " << i;
            EXPECT_EQ(cuts[i].w, c.want[i].w) << c.x << "," << c.y << " piece " << i;
            EXPECT_EQ(cuts[i].h, c.want[i].h) << c.x << "," << c.y << " piece " << i;
        }
    }
    // A canvas with a zero side has no pieces, and no remainder by zero may be taken to find that
    // out.
    QvlWrapCut cuts[4];
    EXPECT_EQ(QvlWrap_CutRect(1, 1, 2, 2, 0, 8, cuts), 0);
    EXPECT_EQ(QvlWrap_CutRect(1, 1, 2, 2, 8, 0, cuts), 0);
}

// ---- Changed rectangles -----------------------------------------------------------------

using LayerRect = LayerTest;

std::unique_ptr<c_QvlLayer> Colour(int32_t w, int32_t h) {
    // With at most 100 columns each value is unique and can be read back as a position: 203 is
    // column 3, row 2. The tests below look for it in the alpha channel.
    return MakeFilled(kQvlLayerGfx, w, h, [](int x, int y) { return float(x + 100 * y); });
}

TEST_F(LayerRect, ChangedRectsGrowByWrappedUnion) {
    // Each axis is united on its own, with period 100 in x and 80 in y. For the pair (95, 78, 4,
    // 4) and (1, 1, 3, 3), x = 1 lies 6 after 95 and adds 3, giving width 9, while y = 1 lies 3
    // after 78 and adds 3, giving height 6.
    struct Case {
        std::vector<std::array<int32_t, 4>> adds;
        int32_t x, y, w, h;
    } cases[] = {
        {{{-5, 2, 3, 3}}, 95, 2, 3, 3},                     // a start before the edge
        {{{90, 10, 20, 5}, {5, 12, 10, 5}}, 90, 10, 25, 7}, // across the wrap in x
        {{{10, 75, 5, 10}, {12, 2, 5, 4}}, 10, 75, 7, 11},  // across the wrap in y
        {{{95, 78, 4, 4}, {1, 1, 3, 3}}, 95, 78, 9, 6},     // both
        {{{10, 10, 5, 5}, {40, 30, 5, 5}}, 10, 10, 35, 25}, // plain union
        {{{0, 0, 500, 3}}, 0, 0, 100, 3},                   // longer than the canvas
    };
    for (const Case& c : cases) {
        auto l = Colour(100, 80);
        l->SetChanged(false);
        for (auto& a : c.adds) l->AddChangedRect(a[0], a[1], a[2], a[3]);
        // Both rects grow together but are used up separately: CommitChanges clears dirtyRect and
        // ApplyAlphaLock clears alphaLockRect. One must not stand in for the other.
        for (const QvlChangedRect* r : {&l->dirtyRect, &l->alphaLockRect}) {
            EXPECT_EQ(r->set, 1);
            EXPECT_EQ(r->x, c.x);
            EXPECT_EQ(r->y, c.y);
            EXPECT_EQ(r->w, c.w);
            EXPECT_EQ(r->h, c.h);
        }
        EXPECT_EQ(l->headerChanged, 1);
        EXPECT_EQ(l->pixelsChanged, 1);
        EXPECT_EQ(l->blank, 0);
    }
}

TEST_F(LayerRect, ZeroSizedLayersNeverDivideByTheirSize) {
    // Wrapping takes remainders by width and height, so a layer without a size would divide by
    // zero. For most of these calls the check is simply that they return; the read must still
    // write its outputs, here alpha 0.
    c_QvlLayer_Gfx g; // 0 x 0, no pixels
    g.AddChangedRect(-3, 7, 4, 4);
    g.ApplyAlphaLock();
    g.SyncBackupRect(1, 1, 2, 2);
    g.CommitChanges();
    g.AlphaTimesMaskRect(0, 0, 3, 3, nullptr);
    float r, gg, b, a;
    g.GetPixelAt(1, 1, &r, &gg, &b, &a);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(g.CopyDirtyRect(), nullptr);
}

// ---- Backup -----------------------------------------------------------------------------

TEST_F(LayerRect, BackupIsMadeOnDemandAndDroppedWithTheDirtyRect) {
    auto l = Colour(8, 8);
    EXPECT_FALSE(l->HasBackup());
    l->AddChangedRect(1, 1, 2, 2);
    // The layer keeps this handle, so the test does not free it. The change reported just before
    // is already part of the fresh copy, which is why the dirty rect is cleared.
    KivHandle b = l->GetBackup();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(l->dirtyRect.set, 0); // a new backup starts with nothing changed
    EXPECT_EQ(Bytes(*l), std::vector<uint8_t>(KivHandle_Ptr<uint8_t>(b),
                                              KivHandle_Ptr<uint8_t>(b) + KivHandle_GetSize(b)));
    l->AddChangedRect(1, 1, 2, 2);
    // Asking again returns the existing copy and must leave the dirty rect set, since the backup
    // does not yet hold that change.
    EXPECT_EQ(l->GetBackup(), b);
    EXPECT_EQ(l->dirtyRect.set, 1);
    l->DropBackup();
    EXPECT_FALSE(l->HasBackup());
    EXPECT_EQ(l->dirtyRect.set, 0);
}

// Sets every pixel's alpha to v, as a tool would paint.
void PaintAlpha(c_QvlLayer& l, float v) {
    // Writes straight to the buffer without reporting a change, so the caller decides which rect
    // counts as changed. Red is set as well, which lets the alpha lock test tell colour from
    // coverage.
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l.pixels);
    for (int i = 0; i < l.width * l.height; ++i) p[i].a = v, p[i].r = v;
}

// Cells of a W x H grid that a wrapped rect covers.
std::vector<bool> Covered(int32_t W, int32_t H, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Each cell is wrapped by itself and marked at index x + y * W. For (8, 5, 5, 6) on 10 x 8
    // that marks columns 8, 9, 0, 1, 2 in rows 5, 6, 7, 0, 1, 2, which is 30 cells.
    std::vector<bool> in(size_t(W * H), false);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            in[size_t(QvlWrap_Mod(x + i, W) + QvlWrap_Mod(y + j, H) * W)] = true;
    return in;
}

TEST_F(LayerRect, SyncBackupRectPutsBackOnlyTheWrappedRect) {
    auto l = Colour(10, 8);
    l->GetBackup();
    // -1 does not occur in the pattern, so after the sync every pixel shows whether it was put
    // back or left as painted.
    PaintAlpha(*l, -1.0f);
    l->SyncBackupRect(8, 5, 5, 6);
    const auto in = Covered(10, 8, 8, 5, 5, 6);
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(p[i].a, in[size_t(i)] ? float(i % 10 + 100 * (i / 10)) : -1.0f) << i;
}

TEST_F(LayerRect, SyncBackupRectOnAPackedLayerDropsTheBackup) {
    auto l = Colour(10, 8);
    l->GetBackup();
    // Only the flag is set and the buffer keeps its full size, so the test sees the reaction to
    // the flag alone. A backup of the full grid does not match packed pixels, so it is dropped
    // instead of copied.
    l->packed = 1;
    l->SyncBackupRect(0, 0, 2, 2);
    EXPECT_FALSE(l->HasBackup());
    l->packed = 0;
    l->SyncBackupRect(0, 0, 2, 2); // no backup: nothing
    EXPECT_FALSE(l->HasBackup());
}

// A layer inside a picture, for the calls that also touch the picture's work map or its repeat
// settings. Make must run before layer or Map is used.
struct PicFixture : LayerTest {
    std::unique_ptr<c_QvlPic> pic;
    c_QvlLayer* layer = nullptr;
    void Make(int32_t w, int32_t h) {
        pic = std::make_unique<c_QvlPic>(w, h);
        // The picture takes the layer over from the smart pointer, and layer stays behind as a
        // plain pointer that is valid only as long as pic is.
        layer = Colour(w, h).release();
        pic->InsertLayer(layer, 1);
        uint32_t* map = KivHandle_Ptr<uint32_t>(pic->GetWorkMap());
        // A non-zero value in every cell makes a reset to 0 visible, and also shows where no reset
        // took place.
        for (int i = 0; i < w * h; ++i) map[i] = 0x3F800000u; // 1.0f: left by a stroke
    }
    const uint32_t* Map() const { return KivHandle_Ptr<uint32_t>(pic->workMap); }
};

using LayerCommit = PicFixture;

TEST_F(LayerCommit, CommitCopiesTheDirtyRectIntoTheBackupAndResetsTheMapThere) {
    Make(10, 8);
    layer->GetBackup();
    // The whole layer is painted but only part of it is reported below, so a commit that copied
    // more than the dirty rect would put 7 into the backup where the pattern is expected.
    PaintAlpha(*layer, 7.0f);
    layer->AddChangedRect(8, 5, 5, 6);
    layer->CommitChanges();
    EXPECT_EQ(layer->dirtyRect.set, 0);
    const auto in = Covered(10, 8, 8, 5, 5, 6);
    const QvlRgbaPixel* b = KivHandle_Ptr<QvlRgbaPixel>(layer->backup);
    for (int i = 0; i < 80; ++i) {
        ASSERT_EQ(b[i].a, in[size_t(i)] ? 7.0f : float(i % 10 + 100 * (i / 10))) << i;
        ASSERT_EQ(Map()[i], in[size_t(i)] ? 0u : 0x3F800000u) << i;
    }
}

// The next shape or fill relies on the map being reset, even when the commit makes the
// backup from scratch.
TEST_F(LayerCommit, CommitWithoutABackupCopiesEverythingAndStillResetsTheMap) {
    Make(10, 8);
    // There is no GetBackup before this, so the commit has to create the backup. That copy takes
    // in all 80 pixels of 16 bytes, while the map is still reset only inside these 3 x 3 cells.
    layer->AddChangedRect(2, 2, 3, 3);
    layer->CommitChanges();
    ASSERT_TRUE(layer->HasBackup());
    EXPECT_EQ(Bytes(*layer), std::vector<uint8_t>(KivHandle_Ptr<uint8_t>(layer->backup),
                                                  KivHandle_Ptr<uint8_t>(layer->backup) + 80 * 16));
    const auto in = Covered(10, 8, 2, 2, 3, 3);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(Map()[i], in[size_t(i)] ? 0u : 0x3F800000u) << i;
}

TEST_F(LayerCommit, CommitDoesNothingWithoutADirtyRectAndDropsTheBackupWhenPacked) {
    Make(10, 8);
    // With nothing pending the commit must not even create a backup, and the map keeps its values.
    layer->CommitChanges();
    EXPECT_FALSE(layer->HasBackup());
    EXPECT_EQ(Map()[0], 0x3F800000u);
    // The backup has to come first: made after AddChangedRect, it would clear the dirty rect and
    // the commit would have nothing to do. With the packed flag set the backup goes, yet the map
    // is still reset over the rect.
    layer->GetBackup();
    layer->AddChangedRect(0, 0, 2, 2);
    layer->packed = 1;
    layer->CommitChanges();
    EXPECT_FALSE(layer->HasBackup());
    EXPECT_EQ(Map()[0], 0u);
    layer->packed = 0;
}

TEST_F(LayerCommit, AlphaLockKeepsTheBackupAlphaOverThePendingRect) {
    Make(10, 8);
    auto* g = static_cast<c_QvlLayer_Gfx*>(layer);
    g->alphaLock = 1;
    // Taken before painting, because this copy is the only place where the alpha to keep survives.
    g->GetBackup();
    PaintAlpha(*g, 9.0f);
    // Two columns and two rows starting at the last pixel wrap onto the four corners of the
    // canvas. Pixel 79, at (9, 7), gets its alpha 709 back, while its red stays at the painted 9.
    g->AddChangedRect(9, 7, 2, 2);
    g->ApplyAlphaLock();
    EXPECT_EQ(g->alphaLockRect.set, 0);
    const auto in = Covered(10, 8, 9, 7, 2, 2);
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(g->pixels);
    for (int i = 0; i < 80; ++i) {
        ASSERT_EQ(p[i].a, in[size_t(i)] ? float(i % 10 + 100 * (i / 10)) : 9.0f) << i;
        ASSERT_EQ(p[i].r, 9.0f) << i; // colour changes, coverage does not
    }
    g->alphaLock = 0;
    g->AddChangedRect(0, 0, 10, 8);
    g->ApplyAlphaLock();
    // With the lock off the alpha stays as painted. Had it been restored, pixel (5, 0) would read
    // 5.
    EXPECT_EQ(p[5].a, 9.0f);
}

// ---- Blocks -----------------------------------------------------------------------------

TEST_F(LayerRect, DirtyRectBlockRoundTripsAcrossTheWrap) {
    for (int32_t kind : {kQvlLayerGfx, kQvlLayerMask}) {
        SCOPED_TRACE(kind);
        // The added 1 keeps every value above zero, so that a pixel put back later can be told
        // from one left cleared.
        auto l = MakeFilled(kind, 10, 8, [](int x, int y) { return float(1 + x + 100 * y); });
        l->AddChangedRect(8, 5, 5, 6);
        KivHandle block = l->CopyDirtyRect();
        ASSERT_NE(block, nullptr);
        const int32_t px = l->PixelBytes();
        ASSERT_EQ(KivHandle_GetSize(block), uint32_t(5 * 6 * px));
        // A at the top left is pixel (8, 5); B to its right (0, 5); C below (8, 0); D (0, 0).
        const float* f = KivHandle_Ptr<float>(block);
        // Floats per pixel: 4 for a colour layer, where the last one is alpha, and 1 for a mask,
        // where the last one is the only value. The same lambda therefore reads both kinds.
        const int32_t step = px / 4;
        auto at = [&](int bx, int by) { return f[(by * 5 + bx) * step + (step - 1)]; };
        EXPECT_EQ(at(0, 0), float(1 + 8 + 500));
        EXPECT_EQ(at(2, 0), float(1 + 0 + 500));
        EXPECT_EQ(at(0, 3), float(1 + 8 + 0));
        EXPECT_EQ(at(2, 3), float(1 + 0 + 0));
        // Block column 4 is x = 8 + 4 = 12, wrapped to 2, and block row 5 is y = 5 + 5 = 10,
        // wrapped to 2, hence 1 + 2 + 200. The block is stored in the rect's own order, without
        // regard to the wrap.
        EXPECT_EQ(at(4, 5), float(1 + 2 + 200));
        const std::vector<uint8_t> before = Bytes(*l);
        // Clearing first means that the bytes found afterwards can only come from PutRect, and
        // those outside the rect must stay 0.
        l->Clear();
        l->PutRect(8, 5, block, 5, 6);
        const std::vector<uint8_t> after = Bytes(*l);
        const auto in = Covered(10, 8, 8, 5, 5, 6);
        for (int i = 0; i < 80; ++i)
            for (int k = 0; k < px; ++k)
                ASSERT_EQ(after[size_t(i * px + k)], in[size_t(i)] ? before[size_t(i * px + k)] : 0)
                    << i;
        // The caller owns the block that CopyDirtyRect returns and has to free it.
        KivHandle_Free(&block);
    }
}

TEST_F(LayerRect, DirtyBlockComesFromTheBackupWhenThereIsOne) {
    auto l = Colour(6, 6);
    l->GetBackup();
    PaintAlpha(*l, 5.0f);
    l->AddChangedRect(1, 1, 2, 2);
    KivHandle block = l->CopyDirtyRect();
    ASSERT_NE(block, nullptr);
    // The block holds the state before the painting: pixel (1, 1) gives 101 and not 5. This is
    // what makes it usable for undo.
    EXPECT_EQ(KivHandle_Ptr<QvlRgbaPixel>(block)[0].a, float(1 + 100));
    KivHandle_Free(&block);
}

TEST_F(LayerRect, CopyDirtyRectRefusesWhatItCannotCopy) {
    auto l = Colour(6, 6);
    EXPECT_EQ(l->CopyDirtyRect(), nullptr); // no dirty rect
    l->AddChangedRect(0, 0, 2, 2);
    l->bytesPerComponent = 2; // a pixel size it does not copy
    EXPECT_EQ(l->CopyDirtyRect(), nullptr);
    c_QvlLayer_Gfx empty;
    empty.AddChangedRect(0, 0, 1, 1);
    EXPECT_EQ(empty.CopyDirtyRect(), nullptr);
}

// Blocks are read back from undo files: a short or mismatched one must be refused.
TEST_F(LayerRect, PutRectRefusesBlocksThatDoNotHoldTheRectOrDoNotFit) {
    // Each row breaks one condition. The first block is a single byte short of 3 x 3 pixels of 16
    // bytes; the next two are long enough for their rects, so only the 10 x 8 layer size can rule
    // them out.
    struct Case {
        const char* why;
        uint32_t blockBytes;
        int32_t w, h;
    } cases[] = {
        {"block too short", 3 * 3 * 16 - 1, 3, 3},
        {"wider than the layer", 11 * 2 * 16, 11, 2},
        {"higher than the layer", 2 * 9 * 16, 2, 9},
        {"empty", 64, 0, 2},
        {"negative", 64, -2, 2},
    };
    for (const Case& c : cases) {
        auto l = Colour(10, 8);
        const std::vector<uint8_t> before = Bytes(*l);
        KivHandle block = KivHandle_Alloc(c.blockBytes);
        // No pattern value consists of 0xFF bytes, so even a partial write would show in the
        // comparison.
        std::memset(block->data, 0xFF, c.blockBytes);
        l->PutRect(3, 3, block, c.w, c.h);
        EXPECT_EQ(Bytes(*l), before) << c.why;
        KivHandle_Free(&block);
    }
    auto l = Colour(10, 8);
    l->PutRect(0, 0, nullptr, 2, 2); // no block: nothing
    c_QvlLayer_Gfx empty;
    KivHandle block = KivHandle_Alloc(64);
    empty.PutRect(0, 0, block, 2, 2);
    EXPECT_EQ(empty.pixels, nullptr);
    KivHandle_Free(&block);
}

// ---- Reads ------------------------------------------------------------------------------

using LayerRead = PicFixture;

TEST_F(LayerRead, PixelAtTakesTheNearestPixelAndWrapsOnlyWhereThePictureRepeats) {
    Make(10, 8);
    // Coordinates are rounded before they are wrapped: -0.6 becomes -1, which is column 9 if x
    // repeats and outside if not. NaN and 1e30f have no int32_t value, and converting them
    // directly is undefined behaviour, so they need handling before the conversion.
    struct Case {
        int32_t repeatX, repeatY;
        float x, y;
        float wantA; // the pattern's alpha is x + 100 y; -1 for outside
    } cases[] = {
        {0, 0, 3.4f, 2.6f, 3 + 300},
        {0, 0, 3.5f, 2.0f, 4 + 200},
        {0, 0, -0.6f, 1, -1},
        {1, 0, -0.6f, 1, 9 + 100},
        {1, 0, 12.2f, 1, 2 + 100},
        {1, 0, 2, 8.1f, -1},
        {0, 1, 2, -1, 2 + 700},
        {0, 1, 10, 0, -1},
        {1, 1, 10, 8, 0},
        {1, 1, std::numeric_limits<float>::quiet_NaN(), 0, -1},
        {1, 1, 1e30f, 0, 0},
    };
    for (const Case& c : cases) {
        pic->repeatX = c.repeatX;
        pic->repeatY = c.repeatY;
        // The starting values add up to -20, so a read outside the picture passes only if the
        // outputs are really written.
        float r = -5, g = -5, b = -5, a = -5;
        layer->GetPixelAt(c.x, c.y, &r, &g, &b, &a);
        if (c.wantA < 0) {
            EXPECT_EQ(r + g + b + a, 0.0f) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(a, c.wantA) << c.x << "," << c.y;
        }
    }
    layer->Pack(true); // packed: no longer the picture's grid
    float r, g, b, a;
    layer->GetPixelAt(9, 7, &r, &g, &b, &a);
    EXPECT_EQ(a, 0.0f);
}

TEST_F(LayerRead, MaskBoundsCoverTheValuesBelowOne) {
    // In the third case the two low values are at (1, 6) and (8, 3), so the bounds run over
    // columns 1 to 8 and rows 3 to 6, giving 8 x 4; the 2.0 around them does not count. With
    // nothing below one the size is 0 x 0 and y is the mask's height, 7.
    struct Case {
        std::function<float(int, int)> fn;
        int32_t x, y, w, h;
    } cases[] = {
        {[](int, int) { return 1.0f; }, 0, 7, 0, 0},
        {[](int x, int y) { return x == 3 && y == 2 ? 0.999f : 1.0f; }, 3, 2, 1, 1},
        {[](int x, int y) { return (x == 1 && y == 6) || (x == 8 && y == 3) ? 0.0f : 2.0f; }, 1, 3,
         8, 4},
        {[](int, int) { return 0.0f; }, 0, 0, 10, 7},
    };
    for (const Case& c : cases) {
        auto m = MakeFilled(kQvlLayerMask, 10, 7, c.fn);
        int32_t x, y, w, h;
        m->GetMaskBounds(&x, &y, &w, &h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    Make(30, 20);
    cQvl_Layer_Mask none;
    none.width = 4;
    none.height = 3;
    int32_t x, y, w, h;
    none.GetMaskBounds(&x, &y, &w, &h);
    // Width and height are packed into one number, so 4 x 3 reads as 403 and 30 x 20 as 3020.
    EXPECT_EQ(w * 100 + h, 403); // no picture: its own size
    // A mask without pixels covers the whole picture it belongs to. This one is never inserted, so
    // the link is set by hand and taken away again before both objects are destroyed.
    none.pic = pic.get();
    none.GetMaskBounds(&x, &y, &w, &h);
    EXPECT_EQ(w * 100 + h, 3020);
    none.pic = nullptr;
}

// ---- Mask operations --------------------------------------------------------------------

using LayerMaskOps = LayerTest;

TEST_F(LayerMaskOps, AlphaTimesMaskAndOneMinusMask) {
    const float values[] = {0.0f, 0.25f, 1.0f, 1.5f};
    for (int op = 0; op < 2; ++op) {
        auto l = MakeFilled(kQvlLayerGfx, 4, 1, [](int, int) { return 0.8f; });
        auto m = MakeFilled(kQvlLayerMask, 4, 1, [&](int x, int) { return values[x]; });
        if (op == 0)
            l->AlphaTimesMaskRect(0, 0, 4, 1, m.get());
        else
            l->AlphaTimesOneMinusMaskRect(0, 0, 4, 1, m.get());
        const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        // Mask values above 1 are treated differently by the two operations. Multiplying by the
        // mask limits the factor to 1, so 1.5 leaves 0.8 unchanged; one minus the mask has no
        // limit, and 0.8 x (1 - 1.5) gives -0.4.
        const float want[2][4] = {{0.0f, 0.8f * 0.25f, 0.8f, 0.8f},
                                  {0.8f, float(0.8f * 0.75), 0.0f, float(0.8f * -0.5)}};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p[i].a, want[op][i]) << op << " " << i;
    }
}

TEST_F(LayerMaskOps, WithoutAMaskTheWrappedRectLosesItsAlpha) {
    auto l = MakeFilled(kQvlLayerGfx, 10, 8, [](int, int) { return 1.0f; });
    // A null mask acts as zero everywhere here. The rect covers columns 8, 9, 0, 1 in rows 6, 7,
    // 0.
    l->AlphaTimesMaskRect(8, 6, 4, 3, nullptr);
    const auto in = Covered(10, 8, 8, 6, 4, 3);
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(p[i].a, in[size_t(i)] ? 0.0f : 1.0f) << i;
    l->AlphaTimesOneMinusMaskRect(0, 0, 10, 8, nullptr); // refused without a mask
    EXPECT_EQ(p[5].a, 1.0f);
}

TEST_F(LayerMaskOps, MaskIsReadAtTheLayersIndicesAcrossTheWrap) {
    auto l = MakeFilled(kQvlLayerGfx, 10, 8, [](int, int) { return 1.0f; });
    auto m = MakeFilled(kQvlLayerMask, 10, 8,
                        [](int x, int y) { return x + y * 10 < 40 ? 0.5f : 1.0f; });
    // The rect covers rows 2 to 5 and the mask is 0.5 in rows 0 to 3, so only rows 2 and 3 are
    // halved. Reading the mask from its own top left corner instead would halve all four rows.
    l->AlphaTimesMaskRect(7, 2, 6, 4, m.get());
    const auto in = Covered(10, 8, 7, 2, 6, 4);
    const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(p[i].a, in[size_t(i)] && i < 40 ? 0.5f : 1.0f) << i;
}

// A mask that is unloaded, packed or of another size would be read out of bounds.
TEST_F(LayerMaskOps, RefusesMasksThatCannotBeReadAtTheLayersIndices) {
    struct Case {
        const char* why;
        std::function<void(c_QvlLayer&)> spoil;
    } cases[] = {
        {"unloaded", [](c_QvlLayer& m) { KivHandle_Free(&m.pixels); }},
        {"packed", [](c_QvlLayer& m) { m.Pack(true); }},
        {"smaller", [](c_QvlLayer& m) { m.height = 4; }},
        {"8-bit", [](c_QvlLayer& m) { m.bytesPerComponent = 1; }},
    };
    for (const Case& c : cases) {
        auto l = MakeFilled(kQvlLayerGfx, 10, 8, [](int, int) { return 1.0f; });
        // Zeros and ones together make either operation visible: multiplying would clear columns 0
        // to 2, and one minus the mask would clear the rest.
        auto m = MakeFilled(kQvlLayerMask, 10, 8, [](int x, int) { return x < 3 ? 0.0f : 1.0f; });
        c.spoil(*m);
        l->AlphaTimesMaskRect(0, 0, 10, 8, m.get());
        l->AlphaTimesOneMinusMaskRect(0, 0, 10, 8, m.get());
        const QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        for (int i = 0; i < 80; ++i) ASSERT_EQ(p[i].a, 1.0f) << c.why << " " << i;
    }
}

TEST_F(LayerMaskOps, MonoLayersIgnoreBothOperations) {
    auto l = MakeFilled(kQvlLayerMask, 4, 4, [](int, int) { return 0.5f; });
    auto m = MakeFilled(kQvlLayerMask, 4, 4, [](int, int) { return 0.0f; });
    const std::vector<uint8_t> before = Bytes(*l);
    // On a colour layer the null mask would clear the alpha. A mono layer has no alpha channel, so
    // its values must not be touched.
    l->AlphaTimesMaskRect(0, 0, 4, 4, nullptr);
    l->AlphaTimesOneMinusMaskRect(0, 0, 4, 4, m.get());
    EXPECT_EQ(Bytes(*l), before);
}

} // namespace
