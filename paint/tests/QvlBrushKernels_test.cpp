// The kernels of the grain, tonal, sharpen and airbrush tools: (tool, coverage, backup, work
// map, layer pixel, strength, flow, time) to (layer pixel, work map), one pixel at a time or
// over a small canvas where the neighbours count.
#include "paint/tests/QvlDabTestUtil.h"

#include "foundation/KivRandom.h"
#include "paint/QvlToolAirbrush.h"
#include "paint/QvlToolGrain.h"
#include "paint/QvlToolSharpen.h"
#include "paint/QvlToolTonal.h"

#include <functional>
#include <limits>
#include <map>
#include <string>

namespace {

// Checks brush kernels by handing them dab records built by hand, without a stroke engine.
// Single-pixel tests go through OnePixel, which runs ConfigureTip and then PixelKernel on one
// layer pixel, one backup pixel and one work-map word. Canvas tests fill layer and backup alike,
// then run PixelKernel alone over the whole canvas at uniform coverage, so that neighbours,
// wrapping and random grain come into play. The layer and the work map are both outputs, and what
// one run leaves in them is the input of the next.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A layer value that none of the expected results contains: a row that starts from it and wants it
// back shows that the kernel wrote nothing, not even a copy of the backup.
constexpr QvlRgbaPixel kUntouched = {7, 7, 7, 7};
float gPaint[3] = {0.25f, 0.5f, 0.75f};

// Keyed by the names the table rows use; a row naming a tool that is not here makes the lookup
// with at() throw. One instance serves all rows of its name, so the rows also rely on a tool
// keeping nothing from one pixel that would alter the next.
std::map<std::string, std::unique_ptr<cQvl_ToolFreehandTip>> Tools() {
    std::map<std::string, std::unique_ptr<cQvl_ToolFreehandTip>> t;
    t["Dodge Midtones"] = std::make_unique<cQvl_Tool_DodgeMidtones>();
    t["Dodge Highlights"] = std::make_unique<cQvl_Tool_DodgeHighlights>();
    t["Dodge Shadows"] = std::make_unique<cQvl_Tool_DodgeShadows>();
    t["Burn Midtones"] = std::make_unique<cQvl_Tool_BurnMidtones>();
    t["Burn Highlights"] = std::make_unique<cQvl_Tool_BurnHighlights>();
    t["Burn Shadows"] = std::make_unique<cQvl_Tool_BurnShadows>();
    t["Airbrush"] = std::make_unique<cQvl_Tool_Airbrush>();
    t["Eraser Airbrush"] = std::make_unique<cQvl_Tool_EraserAirbrush>();
    t["Chalk"] = std::make_unique<cQvl_Tool_Chalk>();
    return t;
}

// One pixel through a tool's ConfigureTip and PixelKernel.
struct OnePixel {
    // The layer and the backup are separate, so a row can give them different colours and show
    // which of the two a kernel reads.
    QvlRgbaPixel layer;
    QvlRgbaPixel backup;
    float map;
    QvlTipGeometry tip;
    QvlStrokePoint point = {0, 0, 1, 0, 1, 0, 0};
    QvlDabRecord dab;

    // The dab is wired to this object's own members, so an instance must stay where it was built:
    // a copy's dab would still point into the original.
    OnePixel(const QvlRgbaPixel& o, float m, const QvlRgbaPixel& l, float s, float flow, float t)
        : layer(l), backup(o), map(m) {
        point.time = t;
        dab.tip = &tip;
        dab.point = &point;
        dab.colors[kQvlColorPaint] = gPaint;
        dab.strength = s, dab.flow = flow;
        dab.pixels = &layer, dab.backup = &backup, dab.workMap = &map;
        dab.pieceWidth = dab.pieceHeight = 1;
    }
    // Repeated calls act like successive dabs of one stroke, since layer and map carry over. The
    // coverage pointer refers to the parameter and is therefore set anew on each call, before the
    // kernel reads it.
    void Run(cQvl_ToolFreehandTip& tool, float c) {
        tool.ConfigureTip(&dab);
        dab.coverage = &c;
        tool.PixelKernel(&dab);
    }
};

// NaN matches NaN, which a plain difference would reject. A tolerance of 0 asks for equal values,
// with 0 and -0.0 counting as equal.
bool Near(const QvlRgbaPixel& a, const QvlRgbaPixel& b, float tol) {
    auto eq = [&](float x, float y) {
        return std::fabs(x - y) <= tol || (std::isnan(x) && std::isnan(y));
    };
    return eq(a.r, b.r) && eq(a.g, b.g) && eq(a.b, b.b) && eq(a.a, b.a);
}

// White through the highlights dodge has sum 3 and weight 1; its mean is 1, the bracket 1.65 - 1 +
// 0.125 = 0.775, and the result 1 + 0.775 + 0.1 = 1.875. Sum 2.5 lies exactly on the rim of the
// midtones, where the weight is 0, so the layer stays.
TEST(BrushToolKernels, TableOfPixels) {
    const QvlRgbaPixel white = {1, 1, 1, 1}, black = {0, 0, 0, 1}, clear = {0, 0, 0, 0};
    const QvlRgbaPixel mid = {0.25f, 0.5f, 0.5f, 1}; // RGB sum 1.25, the midtones' centre
    const float p0 = gPaint[0], p1 = gPaint[1], p2 = gPaint[2];
    // The inputs of one pixel, then the layer and work-map word expected afterwards; tol applies
    // to the layer only.
    struct Row {
        const char* what;
        const char* tool;
        float c;
        QvlRgbaPixel backup;
        float map;
        QvlRgbaPixel layer;
        float strength, flow, time;
        QvlRgbaPixel want;
        float wantMap;
        float tol;
    } rows[] = {
        {"dodge highlights on white",
         "Dodge Highlights",
         1,
         white,
         0,
         kUntouched,
         1,
         0,
         0,
         {1.875f, 1.875f, 1.875f, 1},
         1,
         0},
        // m = 1.25 / 3; each channel + max(0, 1.65 x - m + 0.125) + 0.1, half of it at c 0.5.
        {"dodge midtones at the centre",
         "Dodge Midtones",
         0.5f,
         mid,
         0,
         kUntouched,
         1,
         0,
         0,
         {0.3604167f, 0.8166667f, 0.8166667f, 1},
         0.5f,
         2e-6f},
        {"dodge midtones at sum 2.5",
         "Dodge Midtones",
         1,
         {1, 1, 0.5f, 1},
         0,
         kUntouched,
         1,
         0,
         0,
         kUntouched,
         1,
         0},
        {"dodge midtones below 0",
         "Dodge Midtones",
         1,
         {-0.5f, 0, 0, 1},
         0,
         kUntouched,
         1,
         0,
         0,
         kUntouched,
         1,
         0},
        // Half-way out of the band: q = 0.5, so the full effect still.
        {"burn highlights at q 0.5",
         "Burn Highlights",
         1,
         {1.25f, 1.25f, 1.25f, 1},
         0,
         kUntouched,
         1,
         0,
         0,
         {0.575f, 0.575f, 0.575f, 1},
         1,
         1e-6f},
        {"burn shadows on black",
         "Burn Shadows",
         1,
         black,
         0,
         kUntouched,
         1,
         0,
         0,
         {-0.05f, -0.05f, -0.05f, 1},
         1,
         0},
        {"dodge on alpha 0",
         "Dodge Midtones",
         1,
         {0.25f, 0.5f, 0.5f, 0},
         0,
         kUntouched,
         1,
         0,
         0,
         kUntouched,
         1,
         0},
        {"burn on alpha 0", "Burn Shadows", 1, clear, 0, kUntouched, 1, 0, 0, kUntouched, 1, 0},
        {"a weaker dab than the stroke's", "Burn Shadows", 0.3f, black, 0.5f, kUntouched, 1, 0, 0,
         kUntouched, 0.5f, 0},
        // Flow 100 % ((100 / 100)^2) for 0.00875 s reaches the cap; longer stays at it.
        {"airbrush at the cap",
         "Airbrush",
         1,
         clear,
         0,
         clear,
         1,
         1,
         0.00875f,
         {p0, p1, p2, 0.875f},
         0,
         1e-6f},
        {"airbrush for a second",
         "Airbrush",
         1,
         clear,
         0,
         clear,
         1,
         1,
         1,
         {p0, p1, p2, 0.875f},
         0,
         0},
        {"airbrush with no time",
         "Airbrush",
         1,
         clear,
         0,
         clear,
         1,
         1,
         kNaN,
         {p0, p1, p2, 0.875f},
         0,
         0},
        // r = 0.2 over a half-opaque red: u = 0.8 x 0.5 + 0.2, the colour a third of the way.
        {"airbrush builds on the layer",
         "Airbrush",
         1,
         {1, 0, 0, 0.5f},
         0,
         {1, 0, 0, 0.5f},
         1,
         1,
         0.002f,
         {2 / 3.0f + p0 / 3, p1 / 3, p2 / 3, 0.6f},
         0,
         1e-6f},
        {"airbrush without coverage", "Airbrush", 0, clear, 0, kUntouched, 1, 1, 1, kUntouched, 0,
         0},
        // Erases flow x time x c into the work map: 0.25 of strength 0.8 off alpha 1.
        {"eraser airbrush, one step",
         "Eraser Airbrush",
         0.5f,
         white,
         0,
         kUntouched,
         0.8f,
         1,
         0.5f,
         {1, 1, 1, 0.8f},
         0.25f,
         1e-6f},
        {"eraser airbrush, past nothing",
         "Eraser Airbrush",
         1,
         {1, 1, 1, 0.5f},
         0.9f,
         kUntouched,
         1,
         1,
         1,
         clear,
         1,
         0},
    };
    auto tools = Tools();
    for (const Row& r : rows) {
        // A new pixel for each row, so no coverage or paint carries over from the row before.
        OnePixel px(r.backup, r.map, r.layer, r.strength, r.flow, r.time);
        px.Run(*tools.at(r.tool), r.c);
        EXPECT_TRUE(Near(px.layer, r.want, r.tol))
            << r.what << ": " << px.layer.r << " " << px.layer.g << " " << px.layer.b << " "
            << px.layer.a;
        // The map is checked even where the layer must stay untouched: a tonal dab on alpha 0 or
        // outside the band still records its coverage, while one weaker than the map's value
        // leaves the map alone.
        EXPECT_NEAR(px.map, r.wantMap, 1e-6f) << r.what;
    }
}

// The thousand dabs are far more than the map needs to fill: at flow x time x c each adds 0.25 x
// 0.02 x 0.9 = 0.0045. The comparisons are exact because the map has to stop at 1 itself, and the
// remaining alpha is then the backup's 1 less the strength, not less a sum of rounded steps. The
// red must come from the backup, as the layer started at 7.
TEST(BrushToolKernels, EraserAirbrushStopsAtTheBackupAlphaLessTheStrength) {
    cQvl_Tool_EraserAirbrush tool;
    OnePixel px({0.2f, 0.4f, 0.6f, 1}, 0, kUntouched, 0.6f, 0.25f, 0.02f);
    for (int32_t i = 0; i < 1000; ++i) px.Run(tool, 0.9f);
    EXPECT_EQ(px.map, 1.0f);
    EXPECT_EQ(px.layer.a, 1.0f - 0.6f);
    EXPECT_EQ(px.layer.r, 0.2f);
}

TEST(BrushToolKernels, AirbrushTipIsSofterAndAtFullStrength) {
    cQvl_Tool_Airbrush tool;
    QvlTipGeometry tip;
    tip.hardness = 0.7f, tip.strength = 0.3f;
    QvlDabRecord dab;
    dab.tip = &tip;
    tool.ConfigureTip(&dab);
    // The expected value repeats the double-precision product and the rounding to float, since the
    // comparison allows no tolerance.
    EXPECT_EQ(tip.hardness, float(0.4 * double(0.7f)));
    EXPECT_EQ(tip.strength, 1.0f);
    EXPECT_EQ(dab.spacing, 0.0f);
}

// Sums of 2.5 and 1.5 sit exactly on a band's rim and must give 0. In the shadows 0.4 is half of
// the half-width 0.8, so the weight is 0.5. NaN fails the comparison with the half-width and falls
// to 0 instead of spreading into the layer.
TEST(BrushToolKernels, BandWeights) {
    struct Case {
        float r, g, b;
        QvlTonalBand band;
        float want;
    } cases[] = {
        {0.25f, 0.5f, 0.5f, kQvlBandMidtones, 1.0f},
        {1, 1, 0.5f, kQvlBandMidtones, 0.0f},
        {1, 1, 1, kQvlBandHighlights, 1.0f},
        {0.5f, 0.5f, 0.5f, kQvlBandHighlights, 0.0f},
        {0, 0, 0, kQvlBandShadows, 1.0f},
        {0.2f, 0.2f, 0, kQvlBandShadows, 0.5f},
        {kNaN, 0, 0, kQvlBandShadows, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(QvlTool_RgbSumBandWeight(c.r, c.g, c.b, c.band.centre, c.band.halfWidth),
                    c.want, 1e-6f)
            << c.r << " " << c.g << " " << c.b;
}

// ---- Over a canvas: the whole canvas as one piece of uniform coverage ----

class CanvasKernel : public qvldabtest::DabFixture {
protected:
    std::unique_ptr<qvldabtest::Canvas> cv;
    // Held by the fixture because the dab only points at it; Run refills it to the canvas size
    // before each kernel call.
    std::vector<float> coverage;

    // Replaces the previous canvas, so references obtained earlier from Px or Backup no longer
    // hold.
    void Make(int32_t w, int32_t h, bool wrapX, bool wrapY) {
        cv = std::make_unique<qvldabtest::Canvas>(w, h, wrapX, wrapY, box);
    }
    // Row-major with no gap between rows, and no bounds check: coordinates must already be on the
    // canvas.
    QvlRgbaPixel& Backup(int32_t x, int32_t y) {
        return reinterpret_cast<QvlRgbaPixel*>(cv->ctx.backup)[y * cv->ctx.width + x];
    }
    // Every pixel of layer and backup.
    void FillBoth(const std::function<QvlRgbaPixel(int32_t, int32_t)>& fn) {
        // The function is called once per pixel and its result stored in both places, so a kernel
        // that skips a pixel leaves the layer equal to the backup.
        for (int32_t y = 0; y < cv->ctx.height; ++y)
            for (int32_t x = 0; x < cv->ctx.width; ++x) cv->Px(x, y) = Backup(x, y) = fn(x, y);
    }
    // ConfigureTip is not called, so the kernel sees exactly the coverage and strength given. The
    // piece is as wide as the canvas, hence no row skip is set. The work map is not cleared here:
    // a second sharpen run at the same coverage would find nothing above the map and change
    // nothing, so tests call Make first.
    void Run(cQvl_ToolFreehandTip& tool, float c, float strength = 1) {
        const int32_t w = cv->ctx.width, h = cv->ctx.height;
        coverage.assign(size_t(w) * h, c);
        QvlTipGeometry tip;
        QvlDabRecord dab;
        dab.context = &cv->ctx;
        dab.tip = &tip;
        for (int32_t i = 0; i < kQvlColorSlots; ++i) dab.colors[i] = cv->ctx.colors[i];
        dab.strength = strength;
        dab.backup = reinterpret_cast<const QvlRgbaPixel*>(cv->ctx.backup);
        dab.pixels = &cv->Px(0, 0);
        dab.workMap = cv->ctx.workMap;
        dab.coverage = coverage.data();
        dab.pieceWidth = w, dab.pieceHeight = h;
        tool.PixelKernel(&dab);
    }
};

// All counted neighbours are 0.25, so the mean is exactly 0.25 and the difference 0.25. At c = 1
// the factor is 1 + 50 = 51, giving 13; at c = 0.5 it is 1 + 50 x 0.25 = 13.5, giving 3.625.
// Results this far above 1 also need the colour limits to lie beyond them.
TEST_F(CanvasKernel, SharpenAgainstTheNeighbours) {
    const QvlRgbaPixel dull = {0.25f, 0.25f, 0.25f, 1}, bright = {0.5f, 0.5f, 0.5f, 1};
    cQvl_Tool_Sharpen sharpen;
    struct Case {
        const char* what;
        bool wrap;
        int32_t x, y; // the bright pixel; a transparent one left of it
        float c;
        float want;
    } cases[] = {
        {"c = 1 multiplies the difference by 51", false, 2, 2, 1.0f, 0.25f + 0.25f * 51},
        {"c = 0.5 by 13.5", false, 2, 2, 0.5f, 0.25f + 0.25f * 13.5f},
        {"at a plain edge only the neighbours inside", false, 0, 2, 1.0f, 0.25f + 0.25f * 51},
    };
    for (const Case& k : cases) {
        Make(5, 5, k.wrap, k.wrap);
        FillBoth([&](int32_t x, int32_t y) {
            if (x == k.x && y == k.y) return bright;
            // The loud colour with alpha 0 would pull the mean far up if transparent neighbours
            // were counted.
            if (x == k.x - 1 && y == k.y) return QvlRgbaPixel{9, 9, 9, 0};
            return dull;
        });
        Run(sharpen, k.c);
        EXPECT_EQ(cv->Px(k.x, k.y).r, k.want) << k.what;
        EXPECT_EQ(cv->Px(k.x, k.y).a, 1.0f) << k.what;
        // The transparent pixel must keep its 9. With the bright pixel at column 0 there is none,
        // so column 4 is looked at instead: a dull pixel among dull ones equals its mean and stays
        // 0.25.
        EXPECT_EQ(cv->Px(k.x - 1 < 0 ? 4 : k.x - 1, k.y).r, k.x == 0 ? 0.25f : 9.0f) << k.what;
    }
}

TEST_F(CanvasKernel, SharpenOnAUniformAreaAndOnTransparencyChangesNothing) {
    cQvl_Tool_Sharpen sharpen;
    Make(6, 4, true, false);
    // The opaque colour uses powers of two, so weighting and dividing give back the same value
    // without rounding, and the comparison can ask for no difference at all.
    FillBoth([](int32_t x, int32_t) {
        return x < 3 ? QvlRgbaPixel{0.5f, 0.25f, 0.125f, 1} : QvlRgbaPixel{0.3f, 0.6f, 0.9f, 0};
    });
    // Only the opaque half is uniform where its neighbours have alpha: columns 1 and 2 see
    // the transparent ones, which do not count; column 0 wraps to the transparent column 5.
    Run(sharpen, 1.0f);
    // The backup serves as the reference because the kernel only reads it.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_TRUE(Near(cv->Px(x, y), Backup(x, y), 0)) << x << "," << y;
}

TEST_F(CanvasKernel, SharpenAtAWrappingEdgeUsesTheFarSide) {
    cQvl_Tool_Sharpen sharpen;
    Make(5, 5, true, true);
    FillBoth([](int32_t x, int32_t y) {
        // The pixel under test has the white column 4 as its left side once the canvas wraps.
        // Without wrapping its five neighbours would all be 0.25 and the result 13 instead of
        // about -0.258.
        if (x == 0 && y == 2) return QvlRgbaPixel{0.5f, 0.5f, 0.5f, 1};
        return x == 4 ? QvlRgbaPixel{1, 1, 1, 1} : QvlRgbaPixel{0.25f, 0.25f, 0.25f, 1};
    });
    Run(sharpen, 1.0f);
    const double d = 1 / std::sqrt(2.0);
    // Direct neighbours weigh 1 and corners 1 / sqrt 2: one white and three dull sides, two white
    // and two dull corners. The mean is about 0.5152, just above the pixel's 0.5, so sharpening
    // pushes the pixel down.
    const double m = (1 + 0.25 * 3 + d * (2 * 1 + 2 * 0.25)) / (4 + 4 * d);
    EXPECT_NEAR(cv->Px(0, 2).r, m + (0.5 - m) * 51, 1e-4);
}

// On a canvas that wraps both ways, rolling the content and sharpening commute, which puts
// pixels of the inner path and of the edge path against each other bit for bit.
TEST_F(CanvasKernel, SharpenInnerAndEdgePathsAgree) {
    cQvl_Tool_Sharpen sharpen;
    // A fixed seed makes the content the same on every run.
    KivRandom_SetState(1234);
    const int32_t n = 7;
    std::vector<QvlRgbaPixel> content(size_t(n) * n);
    for (QvlRgbaPixel& p : content) {
        auto v = [] { return float(KivRandom_Range(1000)) / 500.0f - 0.5f; };
        // Braces evaluate their elements left to right, so the order of the draws is fixed too.
        // Colours may fall outside 0 to 1, and alphas of 0 take some neighbours out of the mean.
        p = {v(), v(), v(), float(KivRandom_Range(4)) / 4.0f};
    }
    std::vector<QvlRgbaPixel> results[2];
    for (int32_t roll = 0; roll < 2; ++roll) {
        Make(n, n, true, true);
        FillBoth([&](int32_t x, int32_t y) {
            // On the second pass canvas pixel (x, y) holds content (x + 3, y + 3), taken round the
            // edges.
            return content[size_t((y + 3 * roll) % n) * n + (x + 3 * roll) % n];
        });
        Run(sharpen, 0.7f);
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) results[roll].push_back(cv->Px(x, y));
    }
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const QvlRgbaPixel& a = results[0][size_t(y) * n + x];
            // Undoes the roll; adding n first keeps the index from going negative. Content (0, 0),
            // a corner in the first result, is found at (4, 4) in the second, where it took the
            // inner path.
            const QvlRgbaPixel& b = results[1][size_t((y + n - 3) % n) * n + (x + n - 3) % n];
            EXPECT_TRUE(Near(a, b, 0)) << x << "," << y;
        }
}

TEST_F(CanvasKernel, GrainTakesPartOfTheCoverageOffAShareOfThePixels) {
    struct Case {
        const char* what;
        // A pointer to the base type lets the Crayon run through its own overrides, and makes the
        // cases move-only, hence the loop by reference.
        std::unique_ptr<cQvl_Tool_Chalk> tool;
        float strength;
        double lowShare, highShare;
        float deepest; // the most a grain may take off
    };
    Case cases[] = {
        {"Chalk", std::make_unique<cQvl_Tool_Chalk>(), 1.0f, 0.47, 0.53, 0.5f},
        {"Crayon", std::make_unique<cQvl_Tool_Crayon>(), 1.0f, 0.98, 1.0, 0.25f},
        {"Chalk at half strength", std::make_unique<cQvl_Tool_Chalk>(), 0.5f, 0.47, 0.53, 0.25f},
    };
    for (Case& k : cases) {
        // Seeding again for each case makes its draws independent of the cases and tests that ran
        // before.
        KivRandom_SetState(0x5EED);
        Make(100, 100, false, false);
        Run(*k.tool, 1.0f, k.strength);
        int32_t grained = 0;
        float lowest = 1;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x) {
                // The coverage is 1 everywhere, so any alpha below 1 was taken off by the grain,
                // and the lowest alpha shows the deepest grain drawn.
                const QvlRgbaPixel p = cv->Px(x, y);
                grained += p.a < 1.0f;
                lowest = std::min(lowest, p.a);
                EXPECT_EQ(cv->Map(x, y), 1.0f); // the coverage before the grain
                if (p.a > 0) {                  // over transparency the colour is the paint's
                    EXPECT_EQ(p.r, cv->paint[0]) << k.what;
                }
            }
        // Of 10,000 pixels drawn at a rate of one half, the share has a standard deviation of
        // 0.005, so the chalk's margin of 0.03 is six of them.
        EXPECT_GE(grained / 10000.0, k.lowShare) << k.what;
        EXPECT_LE(grained / 10000.0, k.highShare) << k.what;
        EXPECT_GE(lowest, 1.0f - k.deepest) << k.what;
        // The pair of bounds pins the depth from both sides: no grain goes deeper than allowed,
        // and at least one comes within 0.01 of it. For the Chalk the lowest alpha lies from 0.5
        // to just under 0.51.
        EXPECT_LT(lowest, 1.0f - k.deepest + 0.01f) << k.what;
    }
}

} // namespace
