// The kernels of the pens and erasers, one pixel at a time: (coverage, shade, backup pixel,
// work-map value, colours) to the layer pixel and the work map.
#include "paint/tests/QvlDabTestUtil.h"

#include "foundation/KivRandom.h"
#include "paint/QvlPen.h"

#include <limits>
#include <map>
#include <string>

namespace {

// Runs pixel kernels on hand-made dab records, without a tool box or a picture. OnePixel sets up a
// record for a piece of one pixel, calls ConfigureTip and then PixelKernel, and keeps the layer
// pixel and work-map value that come out. The table test compares these with expected values, and
// the test of whole rows uses OnePixel as its reference. The remaining tests look at single tools:
// blend mode, tip changes, random draws and the flags of the pixel tools.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The layer is filled with this before a kernel runs. No table row expects it as a painted result,
// so finding it again means the kernel wrote nothing.
constexpr QvlRgbaPixel kUntouched = {7, 7, 7, 7};

// The red channel alone tells these four colours apart, so a kernel that takes the wrong one shows
// up there.
float gPaint[3] = {0.25f, 0.5f, 0.75f};
float gHighlight[3] = {2.0f, 1.5f, 0.25f};
float gInner[3] = {1.0f, 0.0f, 0.0f};
float gOuter[3] = {0.0f, 0.0f, 0.5f};

// One pixel through a tool's ConfigureTip and PixelKernel.
struct OnePixel {
    QvlRgbaPixel layer = kUntouched;
    float map;
    QvlTipGeometry tip;
    QvlDabRecord dab;

    // m is the work-map value before the dab, and map holds the one after it. The record keeps the
    // addresses of the parameters c, s and o, which end with the constructor, so the kernel has to
    // run in here and dab must not be run again later.
    OnePixel(cQvl_ToolFreehandTip& tool, float c, float s, const QvlRgbaPixel& o, float m,
             int32_t strokeBlend = 0)
        : map(m) {
        dab.tip = &tip;
        dab.colors[kQvlColorHighlight] = gHighlight;
        dab.colors[kQvlColorPaint] = gPaint;
        dab.colors[kQvlColorInnerEdge] = gInner;
        dab.colors[kQvlColorOuterEdge] = gOuter;
        dab.blendMode = strokeBlend;
        tool.ConfigureTip(&dab);
        dab.pixels = &layer, dab.backup = &o, dab.coverage = &c, dab.shade = &s;
        dab.workMap = &map;
        dab.pieceWidth = dab.pieceHeight = 1;
        tool.PixelKernel(&dab);
    }
};

// Exact comparison with no tolerance, except that two NaN channels count as equal, which plain ==
// would deny.
bool Same(const QvlRgbaPixel& a, const QvlRgbaPixel& b) {
    auto eq = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return eq(a.r, b.r) && eq(a.g, b.g) && eq(a.b, b.b) && eq(a.a, b.a);
}

// The keys are what the table rows look up; at() throws on a name that is missing here.
std::map<std::string, std::unique_ptr<cQvl_ToolFreehandTip>> Tools() {
    std::map<std::string, std::unique_ptr<cQvl_ToolFreehandTip>> t;
    t["Pen"] = std::make_unique<cQvl_Tool_Pen>();
    t["Pixel Pen"] = std::make_unique<cQvl_Tool_PixelPen>();
    t["Lighten"] = std::make_unique<cQvl_Tool_LightenPen>();
    t["Darken"] = std::make_unique<cQvl_Tool_DarkenPen>();
    t["Colorizer"] = std::make_unique<cQvl_Tool_ColorizerPen>();
    t["2-Color Pen"] = std::make_unique<cQvl_Tool_DuoColorPen>();
    t["3-Color Pen"] = std::make_unique<cQvl_Tool_TriColorPen>();
    t["Eraser"] = std::make_unique<cQvl_Tool_Eraser>();
    t["Pixel Eraser"] = std::make_unique<cQvl_Tool_PixelEraser>();
    t["Tinted Eraser"] = std::make_unique<cQvl_Tool_EraserWithColor>();
    return t;
}

TEST(PenKernel, TableOfPixels) {
    const QvlRgbaPixel clear = {0, 0, 0, 0};
    const QvlRgbaPixel opaque = {0.2f, 0.4f, 0.6f, 1.0f};
    const QvlRgbaPixel lit = {0.9f, 0.2f, 0.0f, 1.0f};
    const float half = 0.5f;
    // c is the coverage, s the shade and map the work-map value before the dab. The gate value,
    // which is the shade for the gradient pens and the coverage for the others, must beat map and
    // then replaces it, even where the pixel itself is not written: Lighten over a clear pixel
    // still leaves 1. The outer-edge row starts at -1 so that a shade of 0 gets through. Expected
    // colours are spelled out as float arithmetic because Same allows no rounding difference.
    struct Row {
        const char* tool;
        float c, s, map;
        QvlRgbaPixel backup;
        QvlRgbaPixel want;
        float wantMap;
    } rows[] = {
        // The pen over transparency: alpha c and exactly the paint colour.
        {"Pen", 0.5f, 0, 0, clear, {gPaint[0], gPaint[1], gPaint[2], 0.5f}, 0.5f},
        // A weaker dab of the same stroke leaves the stronger one's result.
        {"Pen", 0.3f, 0, 0.5f, clear, kUntouched, 0.5f},
        {"Pen",
         0.5f,
         0,
         0,
         opaque,
         {half * 0.2f + half * gPaint[0], half * 0.4f + half * gPaint[1],
          half * 0.6f + half * gPaint[2], 1.0f},
         0.5f},
        {"Pen", kNaN, 0, 0, opaque, kUntouched, 0}, // a coverage that is not a number gates out
        {"Pen", 0.25f, 0, 0, {0, 0, 0, kNaN}, kUntouched, 0.25f}, // a not above 0: not written
        {"Pen", 0.25f, 0, 0, {0, 0, 0, -1.0f}, kUntouched, 0.25f},
        {"Pixel Pen", 1.0f, 0, 0, clear, {gPaint[0], gPaint[1], gPaint[2], 1.0f}, 1.0f},
        // Lighten and Darken add and subtract white; nothing is clamped.
        {"Lighten", 1.0f, 0, 0, lit, {0.9f + 1.0f, 0.2f + 1.0f, 1.0f, 1.0f}, 1.0f},
        {"Darken", 1.0f, 0, 0, lit, {0.9f - 1.0f, 0.2f - 1.0f, -1.0f, 1.0f}, 1.0f},
        {"Lighten", 1.0f, 0, 0, clear, kUntouched, 1.0f}, // no paint there: unchanged
        {"Darken", 0.5f, 0, 0, clear, kUntouched, 0.5f},
        {"Colorizer", 0.5f, 0, 0, clear, kUntouched, 0.5f},
        // The gradient pens gate on the shade and colour by it.
        {"3-Color Pen", 1.0f, 0.5f, 0, clear, {gInner[0], gInner[1], gInner[2], 1.0f}, 0.5f},
        {"3-Color Pen", 1.0f, 1.0f, 0, clear, {gPaint[0], gPaint[1], gPaint[2], 1.0f}, 1.0f},
        {"3-Color Pen", 1.0f, 0.0f, -1, clear, {gOuter[0], gOuter[1], gOuter[2], 1.0f}, 0.0f},
        {"2-Color Pen", 1.0f, 1.0f, 0, clear, {gPaint[0], gPaint[1], gPaint[2], 1.0f}, 1.0f},
        {"2-Color Pen", 1.0f, 0.4f, 0.6f, clear, kUntouched, 0.6f}, // lower shade, no repaint
        {"2-Color Pen",
         0.5f,
         0.25f,
         0,
         clear,
         {gPaint[0] * 0.25f + gOuter[0] * 0.75f, gPaint[1] * 0.25f + gOuter[1] * 0.75f,
          gPaint[2] * 0.25f + gOuter[2] * 0.75f, 0.5f},
         0.25f},
        // The eraser takes the coverage off the alpha, to nothing when that is not above 0.
        {"Eraser", 0.7f, 0, 0, {0.2f, 0.4f, 0.6f, 0.5f}, clear, 0.7f},
        {"Eraser", 0.7f, 0, 0, opaque, {0.2f, 0.4f, 0.6f, 1.0f - 0.7f}, 0.7f},
        {"Eraser", 0.7f, 0, 0, {0.2f, 0.4f, 0.6f, kNaN}, clear, 0.7f}, // also not a number
        {"Pixel Eraser", 1.0f, 0, 0, opaque, clear, 1.0f},
        {"Eraser", 0.2f, 0, 0.7f, opaque, kUntouched, 0.7f},
        // The tinted eraser scales the alpha and pulls the colour toward the paint.
        {"Tinted Eraser", 1.0f, 0, 0, opaque, clear, 1.0f},
        {"Tinted Eraser",
         0.5f,
         0,
         0,
         opaque,
         {half * 0.2f + half * gPaint[0], half * 0.4f + half * gPaint[1],
          half * 0.6f + half * gPaint[2], 0.5f},
         0.5f},
        {"Tinted Eraser", 0.5f, 0, 0, {0.2f, 0.4f, 0.6f, kNaN}, clear, 0.5f}, // NaN alpha: 0
    };
    auto tools = Tools();
    for (const Row& r : rows) {
        OnePixel px(*tools.at(r.tool), r.c, r.s, r.backup, r.map);
        EXPECT_TRUE(Same(px.layer, r.want))
            << r.tool << " c " << r.c << " s " << r.s << ": " << px.layer.r << " " << px.layer.g
            << " " << px.layer.b << " " << px.layer.a;
        EXPECT_EQ(px.map, r.wantMap) << r.tool << " c " << r.c;
    }
}

// Whole rows take the same path pixel by pixel as a lone pixel does, whatever their width.
TEST(PenKernel, RowsOfAPieceMatchOnePixelAtATime) {
    auto tools = Tools();
    // Rows are w + skip = 14 entries apart, so the second starts at index 14. A kernel that
    // ignored the skip would read it from index 11.
    const int32_t w = 11, h = 2, skip = 3;
    std::vector<QvlRgbaPixel> backup, layer;
    std::vector<float> cov, map;
    // The periods differ so that the cases mix: entry 3 has coverage 0.75 over map 0.6 and passes,
    // entry 6 has 0.25 over 0.6 and is gated out.
    for (int32_t i = 0; i < (w + skip) * h; ++i) {
        backup.push_back({float(i % 5) * 0.2f, 0.3f, float(i % 3) * 0.4f,
                          i % 6 == 0 ? 0.0f : float(i % 4) / 3.0f});
        cov.push_back(i % 7 == 0 ? 0.0f : float(i % 5) / 4.0f);
        map.push_back(i % 3 == 0 ? 0.6f : 0.0f);
    }
    for (const char* name : {"Pen", "Eraser", "Tinted Eraser", "Lighten"}) {
        layer.assign(backup.size(), kUntouched);
        // The kernel writes to the map, so each tool gets a copy and the original stays as input
        // for the reference.
        std::vector<float> m = map;
        QvlTipGeometry tip;
        // No shade and only the paint colour are set, which is enough for these four tools. A
        // gradient pen added to the list would need the shade and its edge colours too.
        QvlDabRecord dab;
        dab.tip = &tip;
        dab.colors[kQvlColorPaint] = gPaint;
        tools.at(name)->ConfigureTip(&dab);
        dab.pixels = layer.data(), dab.backup = backup.data(), dab.coverage = cov.data();
        dab.workMap = m.data();
        dab.pieceWidth = w, dab.pieceHeight = h;
        dab.layerSkip = dab.coverageSkip = skip;
        tools.at(name)->PixelKernel(&dab);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t i = 0; i < w; ++i) {
                const int32_t at = r * (w + skip) + i;
                // Takes the starting map, not m, which already holds the result of the whole
                // piece.
                OnePixel one(*tools.at(name), cov[at], 0, backup[at], map[at]);
                EXPECT_TRUE(Same(layer[at], one.layer)) << name << " at " << at;
                EXPECT_EQ(m[at], one.map) << name << " at " << at;
            }
    }
}

TEST(PenKernel, ColorizerKeepsAlphaWhereThereIsPaint) {
    cQvl_Tool_ColorizerPen colorizer;
    OnePixel px(colorizer, 1.0f, 0, {0.2f, 0.4f, 0.6f, 0.75f}, 0);
    EXPECT_EQ(px.layer.a, 0.75f);
    EXPECT_FALSE(Same(px.layer, kUntouched));
}

TEST(PenKernel, PenUsesTheStrokesBlendModeAndNoneWithoutAKernel) {
    cQvl_Tool_Pen pen;
    const QvlRgbaPixel lit = {0.9f, 0.2f, 0.0f, 1.0f};
    OnePixel add(pen, 1.0f, 0, lit, 0, 1); // the stroke's mode 1, add
    EXPECT_EQ(add.layer.r, 0.9f + gPaint[0]);
    OnePixel none(pen, 1.0f, 0, lit, 0, 46); // 46 has no kernel: the piece stays unpainted
    EXPECT_TRUE(Same(none.layer, kUntouched));
    // The map stays at 0 as well, unlike a dab that passes the gate but finds nothing to paint on.
    EXPECT_EQ(none.map, 0.0f);
}

TEST(PenKernel, GradientTipsAreHardenedAndProfiledOnce) {
    cQvl_Tool_TriColorPen tri;
    QvlTipGeometry tip;
    tip.hardness = 0.6f, tip.profile = 0.5f;
    QvlDabRecord dab;
    dab.tip = &tip;
    tri.ConfigureTip(&dab);
    EXPECT_EQ(tip.profile, 1.0f);
    // 0.5 + 0.6 / 2 = 0.8, worked out in double and then narrowed, as an exact match needs. By the
    // same formula a second pass over this tip would give 0.9, so a tip is to be configured once.
    EXPECT_EQ(tip.hardness, float(0.5 + double(0.6f) / 2.0));
    EXPECT_EQ(dab.spacing, 0.0f);
    EXPECT_EQ(tri.usesShadeMap, 1);
    EXPECT_EQ(tri.usesInnerEdge + tri.usesOuterEdge + tri.usesPaint, 3);
    EXPECT_EQ(tri.id, 4);
    EXPECT_STREQ(tri.name, "3-Color Pen");
}

TEST(PenKernel, SprinkledPenRollsOnlyWherePaintGoes) {
    cQvl_Tool_SprinkledPen pen;
    const QvlRgbaPixel clear = {0, 0, 0, 0};
    KivRandom_SetState(12345);
    OnePixel gated(pen, 0.3f, 0, clear, 0.5f);
    EXPECT_EQ(KivRandom_GetState(), 12345u); // gated out: no draw
    int32_t sprinkled = 0;
    const int32_t n = 2000;
    for (int32_t i = 0; i < n; ++i) {
        // The gated dab drew nothing, so these draws start from the state set above and the count
        // is the same on every run.
        OnePixel px(pen, 0.5f, 0, clear, 0);
        // A sprinkle changes the colour only; the alpha is the coverage either way.
        EXPECT_EQ(px.layer.a, 0.5f);
        sprinkled += px.layer.r != gPaint[0];
    }
    // The limits are 100 and 300 of 2000, both excluded: about one pixel in ten is sprinkled.
    EXPECT_GT(sprinkled, n * 5 / 100);
    EXPECT_LT(sprinkled, n * 15 / 100);
}

TEST(PenKernel, PixelToolsClearSubPixelAndUseSizeOne) {
    cQvl_Tool_PixelPen pen;
    cQvl_Tool_PixelEraser eraser;
    for (cQvl_ToolFreehandTip* t :
         {static_cast<cQvl_ToolFreehandTip*>(&pen), static_cast<cQvl_ToolFreehandTip*>(&eraser)}) {
        QvlStrokeContext ctx;
        t->Prepare(&ctx);
        EXPECT_EQ(ctx.subPixel, 0);
        QvlTipGeometry tip;
        tip.size = 35;
        QvlDabRecord dab;
        dab.tip = &tip;
        t->ConfigureTip(&dab);
        EXPECT_EQ(tip.size, 1.0f);
        // Adding the flags checks that both are off in one go.
        EXPECT_EQ(t->usesSize + t->usesSoftness, 0);
        EXPECT_EQ(t->noSmoothing, 1);
    }
}

} // namespace
