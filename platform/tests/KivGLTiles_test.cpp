// Tiled-texture geometry and texel builders, without a GL context.
#include "platform/KivGLTexture.h"
#include "platform/KivGLTiles.h"
#include "platform/tests/KivTestImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace {

// Holds one planning result with the cover sizes beside the layout, because the planner returns
// them through separate pointers and the layout checks need both.
struct Plan {
    bool made;
    KivGL_TileLayout layout;
    int32_t coverW, coverH;
};

Plan PlanOf(int32_t W, int32_t H, int32_t tile, int32_t ox, int32_t oy, int32_t w, int32_t h,
            int32_t mode) {
    // Zeroed first, so a refused plan reads as zeros wherever the planner wrote nothing.
    Plan p{};
    p.made =
        KivGL_PlanTiledTexture(W, H, tile, ox, oy, w, h, mode, &p.layout, &p.coverW, &p.coverH);
    return p;
}

// Modes 1 and up average mode x mode pixels into a texel and round the texture size up: 100 / 3
// gives 34 and 70 / 3 gives 24. Mode -1 fits the width and mode -2 the height, with the other side
// following the image's proportions. The cover is cut to the image before the texture size is
// taken from it.
TEST(KivGLTiles, TextureSizeAndTileCountsPerScaleMode) {
    const struct {
        int32_t w, h, mode;
        int32_t coverW, coverH, texW, texH, columns, rows;
    } cases[] = {
        {100, 70, 1, 100, 70, 100, 70, 2, 2},
        {100, 70, 2, 100, 70, 50, 35, 1, 1},
        {100, 70, 3, 100, 70, 34, 24, 1, 1},
        {40, 30, 2, 80, 60, 40, 30, 1, 1},   // a part of the image
        {25, 25, -1, 100, 70, 25, 18, 1, 1}, // width fits: 70 x 25 / 100 rounded up
        {25, 10, -2, 100, 70, 15, 10, 1, 1}, // height fits: cover 175 cut to 100 wide
        {10, 100, -2, 7, 70, 10, 100, 1, 2},
        {200, 200, 1, 100, 70, 100, 70, 2, 2}, // never more than the image
    };
    // With tile 64, 100 texels need two columns and 70 need two rows, while 50, 40 or 25 fit in
    // one. For {10, 100, -2} the cover is 10 x 70 / 100 = 7 pixels wide, the texture 7 x 100 / 70
    // = 10 texels, and its 100 rows take two tiles.
    for (const auto& c : cases) {
        const Plan p = PlanOf(100, 70, 64, 0, 0, c.w, c.h, c.mode);
        ASSERT_TRUE(p.made) << c.w << " x " << c.h << " mode " << c.mode;
        EXPECT_EQ(p.coverW, c.coverW) << c.mode;
        EXPECT_EQ(p.coverH, c.coverH) << c.mode;
        EXPECT_EQ(p.layout.texWidth, c.texW) << c.mode;
        EXPECT_EQ(p.layout.texHeight, c.texH) << c.mode;
        EXPECT_EQ(p.layout.columns, c.columns) << c.mode;
        EXPECT_EQ(p.layout.rows, c.rows) << c.mode;
        EXPECT_EQ(p.layout.scaleMode, c.mode);
        EXPECT_EQ(p.layout.tile, 64);
    }
}

// Zero image sides, a zero tile, empty or negative sizes and the unknown modes 0 and -3 all have
// to be refused. A fitted mode can also fail with every argument positive, when the derived cover
// rounds down to zero.
TEST(KivGLTiles, NothingIsPlannedThatWouldDivideByZero) {
    const struct {
        int32_t W, H, tile, w, h, mode;
    } cases[] = {{0, 70, 64, 10, 10, 1},   {100, 0, 64, 10, 10, 1},   {100, 70, 0, 10, 10, 1},
                 {100, 70, 64, 0, 10, 1},  {100, 70, 64, 10, 0, -1},  {100, 70, 64, 0, 10, -2},
                 {100, 70, 64, 10, 10, 0}, {100, 70, 64, 10, 10, -3}, {100, 70, 64, -5, 10, 1},
                 {100, 70, 64, 1, 100, -2}}; // covers no column: 1 x 70 / 100 = 0
    for (const auto& c : cases)
        EXPECT_FALSE(PlanOf(c.W, c.H, c.tile, 0, 0, c.w, c.h, c.mode).made)
            << c.W << " " << c.H << " " << c.tile << " " << c.w << " " << c.h << " " << c.mode;
}

TEST(KivGLTiles, OriginWrapsIntoTheImage) {
    // C++ remainders keep the sign of the dividend, so negative origins are the delicate cases:
    // -101 % 100 is -1 and has to become 99, while -100 has to give 0 and not 100.
    const struct {
        int32_t ox, expected;
    } cases[] = {{0, 0},    {90, 90},  {100, 0},  {250, 50},
                 {-10, 90}, {-100, 0}, {-200, 0}, {-101, 99}};
    for (const auto& c : cases) {
        // The same number serves as origin on both axes, but each wraps by its own side: 250
        // becomes 50 across the 100 columns and 40 down the 70 rows.
        const Plan p = PlanOf(100, 70, 64, c.ox, c.ox, 100, 70, 1);
        ASSERT_TRUE(p.made);
        EXPECT_EQ(p.layout.originX, c.expected) << c.ox;
        EXPECT_EQ(p.layout.originY, KivGL_WrapCoordinate(c.ox, 70)) << c.ox;
    }
}

// Builds the whole texture through the tile builder and reads texel (i, j).
struct Built {
    KivGL_TileLayout layout;
    // Scratch for one tile, refilled by each Texel call, so nothing carries over between reads.
    std::vector<uint8_t> tile;
    // Not owned: the image behind it has to outlive this record, which is why the tests keep the
    // image in a local declared before it.
    const KivImage* image;

    // Builds the whole tile that holds the texel, then picks the texel out by the remainders. Gray
    // texel (33, 23) with tile 16 lies in tile (2, 1) at (1, 7), which is byte 7 x 16 + 1 = 113.
    std::array<uint8_t, 4> Texel(int32_t i, int32_t j) {
        const int32_t bpp = KivGL_TileTexelBytes(image->format);
        const int32_t rowBytes = KivGL_TileRowBytes(layout.tile, image->format);
        tile.assign(size_t(rowBytes) * layout.tile, 0);
        EXPECT_TRUE(KivGL_BuildTile(layout, *image, i / layout.tile, j / layout.tile, tile.data()));
        std::array<uint8_t, 4> out{};
        // Rows step by rowBytes and not by tile x bpp, because each row is padded to a multiple of
        // four bytes.
        const uint8_t* t =
            tile.data() + size_t(j % layout.tile) * rowBytes + (i % layout.tile) * bpp;
        // Channels the format lacks stay 0, so gray fills only the first entry and XRGB leaves the
        // fourth at 0.
        for (int ch = 0; ch < bpp; ++ch) out[ch] = t[ch];
        return out;
    }
};

using Image = KivTestImage;

Built Build(Image& img, int32_t tile, int32_t ox, int32_t oy, int32_t w, int32_t h, int32_t mode) {
    const KivImage* image = img.Get();
    const Plan p = PlanOf(image->width, image->height, tile, ox, oy, w, h, mode);
    // EXPECT and not ASSERT, since googletest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(p.made);
    return {p.layout, {}, image};
}

// Gray pixels: the value is column + row, so every averaged block has a known mean.
Image GrayRamp(int32_t w, int32_t h) {
    // For the 100 x 70 ramp the largest value is 99 + 69 = 168, so the cast to a byte loses
    // nothing. A ramp whose last column and row add up to more than 255 would wrap and spoil the
    // expected means.
    Image img(w, h, kKivImageGray8);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img.bytes[size_t(y) * w + x] = uint8_t(x + y);
    return img;
}

// In box 2 the last texel averages 166, 167, 167 and 168, which is 167. In the fitted case texel
// 24 takes columns 24 x 100 / 25 = 96 up to 100, and texel row 16 takes rows 16 x 70 / 18 = 62 up
// to 17 x 70 / 18 = 66, both ends exclusive, so the mean is 97.5 + 63.5 = 161.
TEST(KivGLTiles, TexelSourcesPerScaleMode) {
    Image img = GrayRamp(100, 70);
    const struct {
        const char* what;
        int32_t ox, w, h, mode, i, j;
        uint8_t expected;
    } cases[] = {
        {"1:1 origin 90, texel 0", 90, 100, 70, 1, 0, 0, 90},
        {"1:1 origin 90, texel 10 wraps to column 0", 90, 100, 70, 1, 10, 3, 3},
        {"box 2, last texel averages 98-99 x 68-69", 0, 100, 70, 2, 49, 34, (668 + 2) / 4},
        {"box 3, last block cut to pixel (99, 69)", 0, 100, 70, 3, 33, 23, 168},
        {"box 3, first block", 0, 100, 70, 3, 0, 0, 2},
        {"fit width 25: columns 96-99, rows 62-65", 0, 25, 25, -1, 24, 16, 161},
    };
    // Tile 16 puts the later texels in inner tiles, so tile offsets are checked along with the
    // averages: texel (49, 34) is read from tile (3, 2).
    for (const auto& c : cases) {
        Built b = Build(img, 16, c.ox, 0, c.w, c.h, c.mode);
        EXPECT_EQ(b.Texel(c.i, c.j)[0], c.expected) << c.what;
    }
}

TEST(KivGLTiles, TexelBytesKeepTheChannelOrderOfEachFormat) {
    Image xrgb(2, 1, kKivImageXRGB);
    // The top byte of an XRGB word must not reach the texel. The remaining bytes go out from high
    // to low, so 0x00445566 becomes 44, 55, 66 on any byte order of the machine.
    xrgb.words = {0xAA112233, 0x00445566};
    Image rgba(2, 1, kKivImageRGBA);
    rgba.words = {0x11223344, 0x55667788};
    Built bx = Build(xrgb, 4, 0, 0, 2, 1, 1);
    Built br = Build(rgba, 4, 0, 0, 2, 1, 1);
    EXPECT_EQ(bx.Texel(1, 0), (std::array<uint8_t, 4>{0x44, 0x55, 0x66, 0}));
    EXPECT_EQ(br.Texel(0, 0), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    // Averaged XRGB: each channel rounds to nearest.
    Built box = Build(xrgb, 4, 0, 0, 1, 1, 2);
    // The 2 x 2 block is cut to the single image row, leaving two pixels: (0x11 + 0x44) / 2 is
    // 42.5 and rounds up to 43, which is 0x2B.
    EXPECT_EQ(box.Texel(0, 0), (std::array<uint8_t, 4>{0x2B, 0x3C, 0x4D, 0}));
    EXPECT_EQ(KivGL_TileRowBytes(3, kKivImageXRGB), 12); // 9 bytes of texels, rows 4-aligned
    EXPECT_EQ(KivGL_TileRowBytes(3, kKivImageGray8), 4);
    // A texel size of 0 marks a format that cannot be tiled.
    EXPECT_EQ(KivGL_TileTexelBytes(kKivImageARGB), 0);
    EXPECT_EQ(KivGL_TileTexelBytes(kKivImageFloat4), 0);
}

// Colour is weighted by alpha so that clear pixels do not tint the result, while alpha itself is a
// plain mean over the block. With weights 255 and 85 the sum is 340: red is 255 x 255 / 340 = 191,
// blue 255 x 85 / 340 = 64 and alpha 340 / 4 = 85. When alpha comes out as 0 the colour is 0 too,
// which also covers a weight sum of zero.
TEST(KivGLTiles, AlphaWeightedAverage) {
    const struct {
        const char* what;
        std::vector<uint32_t> block; // 2 x 2
        std::array<uint8_t, 4> expected;
    } cases[] = {
        {"two opaque red, two clear green",
         {0xFF0000FF, 0x00FF0000, 0x00FF0000, 0xFF0000FF},
         {255, 0, 0, 128}},
        {"all clear", {0xFF000000, 0x00FF0000, 0x0000FF00, 0xFFFFFF00}, {0, 0, 0, 0}},
        {"faint alpha rounds to clear", {0xFF000001, 0, 0, 0}, {0, 0, 0, 0}},
        {"weights 255 and 85", {0xFF0000FF, 0x0000FF55, 0, 0}, {191, 0, 64, 85}},
    };
    for (const auto& c : cases) {
        Image img(2, 2, kKivImageRGBA);
        img.words = c.block;
        Built b = Build(img, 4, 0, 0, 1, 1, 2);
        EXPECT_EQ(b.Texel(0, 0), c.expected) << c.what;
    }
}

TEST(KivGLTiles, AlphaWeightedSumsOfAHugeBlockDoNotOverflow) {
    // One texel fitted over 600 x 600 opaque white pixels: the weighted sum passes 2^32.
    Image img(600, 600, kKivImageRGBA);
    img.words.assign(600 * 600, 0xFFFFFFFF);
    // Each channel sums 360000 x 255 x 255 = 23409000000, more than five times what 32 bits hold,
    // so the weighted sums need 64 bits.
    Built b = Build(img, 4, 0, 0, 1, 1, -1);
    EXPECT_EQ(b.Texel(0, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(KivGLTiles, UnsupportedFormatsBuildNothing) {
    Image img(4, 4, kKivImageARGB);
    // Written by hand as one 4 x 4 tile at 1:1, so only the image can be the reason for a refusal.
    KivGL_TileLayout layout{1, 1, 4, 0, 0, 4, 4, 1};
    std::vector<uint8_t> tile(64);
    EXPECT_FALSE(KivGL_BuildTile(layout, *img.Get(), 0, 0, tile.data()));
    Image none(4, 4, kKivImageRGBA);
    // The pointer is cleared on a copy of the record, so the image object keeps its own intact.
    KivImage empty = *none.Get();
    empty.pixelPtr = nullptr;
    EXPECT_FALSE(KivGL_BuildTile(layout, empty, 0, 0, tile.data()));
}

// The tiles an update of (x, y, w, h) re-uploads, as (column, row) pairs in upload order.
std::vector<std::pair<int32_t, int32_t>> TilesUpdated(const KivGL_TileLayout& l, int32_t W,
                                                      int32_t H, int32_t x, int32_t y, int32_t w,
                                                      int32_t h) {
    std::vector<std::pair<int32_t, int32_t>> tiles;
    KivGL_UpdatePieces pieces;
    // A refused split means that nothing is uploaded, which callers see as an empty list.
    if (!KivGL_SplitTiledUpdate(l, W, H, x, y, w, h, &pieces)) return tiles;
    for (int32_t r = 0; r < pieces.rowCount; ++r)
        for (int32_t c = 0; c < pieces.columnCount; ++c) {
            int32_t c0, c1, r0, r1;
            // The four bounds are uninitialised until this call succeeds, so a piece it rejects
            // has to be skipped before they are read.
            if (!KivGL_TilesOfPiece(l, W, H, pieces.columns[c], pieces.rows[r], &c0, &c1, &r0, &r1))
                continue;
            // Both ends of the tile ranges are inclusive. Repeats are not removed, so comparing
            // with an expected list also shows that no tile is uploaded twice.
            for (int32_t row = r0; row <= r1; ++row)
                for (int32_t column = c0; column <= c1; ++column) tiles.emplace_back(column, row);
        }
    return tiles;
}

using Tiles = std::vector<std::pair<int32_t, int32_t>>;

// A rectangle needs splitting where it crosses the origin, not where it crosses the image edge.
// Columns 95..104 are texels 5..14, one run in tile 0. Columns 85..94 fall apart into texels
// 95..99 in tiles 5 and 6 and texels 0..4 in tile 0, and the piece at the origin comes first.
TEST(KivGLTiles, ChangedRectanglesFindTheirTilesAcrossTheWrap) {
    // 100 x 70 image, tile 16, origin (90, 60): texel i shows column (90 + i) mod 100.
    const Plan p = PlanOf(100, 70, 16, 90, 60, 100, 70, 1);
    ASSERT_TRUE(p.made);
    const struct {
        const char* what;
        int32_t x, y, w, h;
        Tiles expected;
    } cases[] = {
        {"column 5, row 60: texel (15, 0)", 5, 60, 1, 1, {{0, 0}}},
        {"column 50, row 0: texel (60, 10)", 50, 0, 1, 1, {{3, 0}}},
        {"columns 95..104 cross the right edge", 95, 60, 10, 1, {{0, 0}}},
        {"columns 85..94 straddle the origin", 85, 60, 10, 1, {{0, 0}, {5, 0}, {6, 0}}},
        {"rows 65..74 cross the bottom edge", 90, 65, 1, 10, {{0, 0}}},
        {"rows 55..64 straddle the origin", 90, 55, 1, 10, {{0, 0}, {0, 4}}},
        {"past both edges at once", 99, 69, 2, 2, {{0, 0}}},
        {"left of the origin, looked for one image on", -5, 60, 3, 1, {{0, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TilesUpdated(p.layout, 100, 70, c.x, c.y, c.w, c.h), c.expected) << c.what;
}

TEST(KivGLTiles, RectanglesOutsideTheCoveredRangeUploadNothing) {
    // A 40 x 30 part of the image from (10, 10) at 1:1.
    const Plan p = PlanOf(100, 70, 16, 10, 10, 40, 30, 1);
    ASSERT_TRUE(p.made);
    // The part covers columns 10..49 and rows 10..39. Column 50 and row 40 are the first ones
    // outside, (49, 39) is the last pixel inside, and the 11 x 11 rectangle from (0, 0) touches
    // just the corner pixel (10, 10).
    const struct {
        int32_t x, y, w, h;
        bool any;
    } cases[] = {{0, 0, 5, 5, false},     {50, 10, 10, 10, false}, {10, 40, 10, 10, false},
                 {60, 50, 30, 10, false}, {49, 39, 1, 1, true},    {0, 0, 11, 11, true},
                 {5, 5, 0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(!TilesUpdated(p.layout, 100, 70, c.x, c.y, c.w, c.h).empty(), c.any)
            << c.x << ", " << c.y << " " << c.w << " x " << c.h;
}

TEST(KivGLTiles, EveryChangedPixelReachesTheTileThatShowsIt) {
    // Brute force over small layouts: for each single changed pixel, the tiles found are
    // exactly those holding a texel whose block contains it.
    const struct {
        int32_t W, H, tile, ox, oy, w, h, mode;
    } layouts[] = {{13, 7, 3, 5, 2, 13, 7, 1},
                   {13, 7, 2, 11, 6, 6, 3, 2},
                   {13, 7, 2, 4, 0, 5, 5, -1},
                   {13, 7, 2, 9, 3, 4, 3, -2},
                   {13, 7, 4, 12, 6, 5, 4, 1}};
    for (const auto& L : layouts) {
        const Plan p = PlanOf(L.W, L.H, L.tile, L.ox, L.oy, L.w, L.h, L.mode);
        ASSERT_TRUE(p.made);
        const KivGL_TileLayout& l = p.layout;
        int32_t coverW, coverH;
        // The fitted modes need the cover to find block edges, and it is derived here from the
        // layout, as an update has to do without the original request.
        KivGL_CoveredSize(l, L.W, L.H, &coverW, &coverH);
        for (int32_t py = 0; py < L.H; ++py)
            for (int32_t px = 0; px < L.W; ++px) {
                std::set<std::pair<int32_t, int32_t>> shown;
                for (int32_t j = 0; j < l.texHeight; ++j)
                    for (int32_t i = 0; i < l.texWidth; ++i) {
                        // The texel's block, as the builder takes it.
                        auto block = [&](int32_t t, int32_t o, int32_t size, int32_t cover,
                                         int32_t texels, int32_t* s, int32_t* k) {
                            // Fitted blocks may differ in width, but each starts where the
                            // previous one ends. For 13 columns over 5 texels the edges are 0, 2,
                            // 5, 7, 10 and 13.
                            int64_t a = l.scaleMode >= 1 ? int64_t(t) * l.scaleMode
                                                         : int64_t(t) * cover / texels;
                            // The end is exclusive. A block that would run past the image is cut
                            // there and does not continue on the other side: origin 6 of 7 rows in
                            // mode 2 gives s = 6 and k = 1.
                            int64_t b = l.scaleMode >= 1 ? a + l.scaleMode
                                                         : int64_t(t + 1) * cover / texels;
                            *s = int32_t((o + a) % size);
                            *k = int32_t(std::min<int64_t>(*s + (b - a), size) - *s);
                        };
                        int32_t s, k, t, m;
                        block(i, l.originX, L.W, coverW, l.texWidth, &s, &k);
                        block(j, l.originY, L.H, coverH, l.texHeight, &t, &m);
                        if (px >= s && px < s + k && py >= t && py < t + m)
                            shown.emplace(i / l.tile, j / l.tile);
                    }
                // A single pixel is the smallest update, so a rounding slip at a block edge shows
                // up as a missed tile.
                const Tiles found = TilesUpdated(l, L.W, L.H, px, py, 1, 1);
                const std::set<std::pair<int32_t, int32_t>> got(found.begin(), found.end());
                // Whole tiles are rebuilt, so a tile found without a changed texel costs time
                // but shows the same; a tile missed would show a stale pixel.
                for (const auto& tile : shown)
                    EXPECT_TRUE(got.count(tile))
                        << "pixel " << px << ", " << py << " misses tile " << tile.first << ", "
                        << tile.second << " of layout mode " << L.mode << " origin " << L.ox << ", "
                        << L.oy;
            }
    }
}

// Apart from the null handle, the arguments describe a plausible 4 x 4 texture, so the answers
// come from the absent context.
TEST(KivGLTiles, TextureOperationsWithoutAContextSayNo) {
    Image img(4, 4, kKivImageRGBA);
    EXPECT_EQ(KivGL_CreateTiledTexture(img.Get(), 4, 0, 0, 4, 4, 1), nullptr);
    EXPECT_EQ(KivGL_CreateTiledTextureWhole(img.Get(), 4), nullptr);
    // Starts non-zero to show that a failed call clears the names, leaving no stale number to be
    // taken for a texture.
    uint32_t names[2] = {7, 8};
    EXPECT_FALSE(KivGL_GenTextures(names, 2));
    EXPECT_EQ(names[0], 0u);
    EXPECT_EQ(names[1], 0u);
    uint32_t name = 3;
    EXPECT_FALSE(KivGL_BindTexture(&name));
    EXPECT_FALSE(KivGL_CreateTextureRgba(&name, img.words.data(), 4, 4, 0, 0));
    EXPECT_FALSE(KivGL_CreateTextureLuminance(&name, img.bytes.data(), 4, 4, 0, 0));
    EXPECT_FALSE(KivGL_DeleteTextures(&name, 1));
    KivTiledTexture none = nullptr;
    EXPECT_FALSE(KivGL_UpdateTiledTexture(none, img.Get(), 0, 0, 4, 4));
    // Drawing and deleting return nothing, so the check is that a null handle passes through both
    // without a crash.
    KivGL_DrawTiledTexture(none, 0, 0, 1);
    KivGL_DeleteTiledTexture(&none);
}

} // namespace
