// The smear family: the records, the persistence, the three pick-ups and the two kernels on
// pixel fixtures, and strokes through the brush-tip base.
#include "paint/tests/QvlDabTestUtil.h"

#include "foundation/KivRandom.h"
#include "paint/QvlToolSmear.h"

#include <cmath>
#include <memory>

namespace {

using qvldabtest::Canvas;
using qvldabtest::DabFixture;
using qvldabtest::Points;

float gPaint[3] = {0.25f, 0.5f, 0.75f};
constexpr QvlRgbaPixel kRed = {1, 0, 0, 1};
constexpr QvlRgbaPixel kBlue = {0, 0, 1, 1};
constexpr QvlRgbaPixel kClear = {0, 0, 0, 0};

// A pick-up on one row: the buffer q takes in the sample s.
struct PickUpRow {
    QvlTipGeometry tip;
    QvlDabRecord dab;
    PickUpRow(cQvl_Tool_Smear& tool, std::vector<QvlRgbaPixel>& q,
              const std::vector<QvlRgbaPixel>& s, bool fresh, float size = 9, float spacing = 0) {
        tip.size = size;
        dab.tip = &tip;
        dab.spacing = spacing;
        dab.colors[kQvlColorPaint] = gPaint;
        dab.pixels = q.data();
        dab.pickUp = const_cast<QvlRgbaPixel*>(s.data());
        dab.pieceWidth = int32_t(q.size()), dab.pieceHeight = 1;
        dab.newPickUp = fresh ? 1 : 0;
        tool.PickUp(&dab);
    }
};

// A kernel on one row: layer l, backup o, carried q, coverage c, work map m.
struct KernelRow {
    QvlTipGeometry tip;
    QvlDabRecord dab;
    KernelRow(cQvl_ToolFreehandTip& tool, std::vector<QvlRgbaPixel>& l,
              const std::vector<QvlRgbaPixel>& o, std::vector<QvlRgbaPixel>& q,
              const std::vector<float>& c, std::vector<float>& m, float strength) {
        dab.tip = &tip;
        dab.strength = strength;
        dab.colors[kQvlColorPaint] = gPaint;
        dab.pixels = l.data(), dab.backup = o.data(), dab.pickUp = q.data();
        dab.coverage = c.data(), dab.workMap = m.data();
        dab.pieceWidth = int32_t(l.size()), dab.pieceHeight = 1;
        tool.PixelKernel(&dab);
    }
};

void ExpectPixel(const QvlRgbaPixel& got, const QvlRgbaPixel& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(SmearFamily, RecordsOfTheFiveTools) {
    struct Row {
        std::unique_ptr<cQvl_Tool_Smear> tool;
        QvlToolId id;
        const char* name;
        float persistence;
        uint8_t usesPaint;
        QvlToolId complement;
    };
    Row rows[] = {
        {std::make_unique<cQvl_Tool_Smear>(), 11, "Smear", 0.75f, 0, 53},
        {std::make_unique<cQvl_Tool_Smudge>(), 12, "Smudge", 0.25f, 0, 53},
        {std::make_unique<cQvl_Tool_FingerPaint>(), 13, "Fingerpaint", 0.7f, 1, 11},
        {std::make_unique<cQvl_Tool_OilPaint>(), 14, "Oil Paint", 0.8f, 1, 11},
        {std::make_unique<cQvl_Tool_Pastel>(), 15, "Pastel", 0.4f, 1, 12},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.tool->id, r.id);
        EXPECT_STREQ(r.tool->name, r.name);
        EXPECT_EQ(r.tool->pickUpPersistence, r.persistence) << r.name;
        EXPECT_EQ(r.tool->usesPaint, r.usesPaint) << r.name;
        EXPECT_EQ(r.tool->complementId, r.complement) << r.name;
        EXPECT_EQ(r.tool->carriesPaint, 1) << r.name;
        EXPECT_TRUE(r.tool->IsKind(kQvlKindFreehandTip)) << r.name;
    }
    cQvl_Tool_Pastel pastel;
    EXPECT_EQ(pastel.grainRate, 800000);
    EXPECT_EQ(pastel.grainDepth, 0.5f);
}

TEST(SmearFamily, PersistenceFromTheTipSizeAndTheSpacing) {
    struct Row {
        float size, spacing;
        double want;
    } rows[] = {
        {1, 0, 0.95},
        {9, 0, 0.95},
        {9.9f, 0, 0.95},
        {10, 0, 0.95 * 0.95},
        {35, 0, std::pow(0.95, 14)},
        {251, 0, std::pow(0.95, 122)},
        // With spacing: the dabs across the radius less 3, at least 1.
        {20, 0.15f, 0.95},
        {100, 0.1f, std::pow(0.95, 100.0 / 11.0 * 0.5 - 3.0)},
        {100, 0.01f, std::pow(0.95, 100.0 / 2.0 * 0.5 - 3.0)},
        {100, 5.0f, 0.95}, // a spacing above 1 counts as 1
    };
    cQvl_Tool_Smear smear;
    for (const Row& r : rows) {
        std::vector<QvlRgbaPixel> q(1), s(1);
        PickUpRow(smear, q, s, true, r.size, r.spacing);
        EXPECT_NEAR(smear.persistenceValue, r.want, 1e-6) << r.size << " " << r.spacing;
    }
}

TEST(SmearFamily, PickUpsOfOneDab) {
    const QvlRgbaPixel halfRed = {1, 0, 0, 0.5f};
    struct Row {
        const char* what;
        std::unique_ptr<cQvl_Tool_Smear> tool;
        bool fresh;
        QvlRgbaPixel buffer, sample, want;
    };
    Row rows[] = {
        // A new buffer is the layer under the tip.
        {"smear loads", std::make_unique<cQvl_Tool_Smear>(), true, kBlue, halfRed, halfRed},
        // Over a uniform area Smudge takes in 0.75 of the new paint, Smear 0.25.
        {"smudge", std::make_unique<cQvl_Tool_Smudge>(), false, kBlue, kRed, {0.75f, 0, 0.25f, 1}},
        {"smear", std::make_unique<cQvl_Tool_Smear>(), false, kBlue, kRed, {0.25f, 0, 0.75f, 1}},
        // A transparent sample lowers the alpha only.
        {"smear over nothing",
         std::make_unique<cQvl_Tool_Smear>(),
         false,
         kBlue,
         kClear,
         {0, 0, 1, 0.75f}},
        {"nothing anywhere",
         std::make_unique<cQvl_Tool_Smear>(),
         false,
         {1, 1, 1, 0},
         kClear,
         kClear},
        // Fingerpaint starts with the opaque paint colour and fades over an empty layer.
        {"finger loads",
         std::make_unique<cQvl_Tool_FingerPaint>(),
         true,
         kClear,
         kRed,
         {gPaint[0], gPaint[1], gPaint[2], 1}},
        {"finger fades",
         std::make_unique<cQvl_Tool_FingerPaint>(),
         false,
         kBlue,
         kClear,
         {0, 0, 1, 0.7f}},
        // Oil's first dab: the sample mixed with the paint colour at weight 1 - p.
        {"oil loads",
         std::make_unique<cQvl_Tool_OilPaint>(),
         true,
         kClear,
         kRed,
         {0.8f + 0.2f * gPaint[0], 0.2f * gPaint[1], 0.2f * gPaint[2], 1}},
    };
    for (Row& r : rows) {
        std::vector<QvlRgbaPixel> q = {r.buffer}, s = {r.sample};
        PickUpRow(*r.tool, q, s, r.fresh);
        ExpectPixel(q[0], r.want, r.what);
    }
}

TEST(SmearFamily, FingerpaintKeepsItsColourAndFadesDabByDab) {
    cQvl_Tool_FingerPaint finger;
    std::vector<QvlRgbaPixel> q(3), s(3, kClear);
    PickUpRow(finger, q, s, true);
    for (int32_t dab = 1; dab <= 4; ++dab) {
        PickUpRow(finger, q, s, false);
        ExpectPixel(q[1], {gPaint[0], gPaint[1], gPaint[2], float(std::pow(0.7, dab))}, "fade");
    }
}

TEST(SmearFamily, OilPaintWorksThePaintColourInAtEveryDab) {
    cQvl_Tool_OilPaint oil;
    std::vector<QvlRgbaPixel> q(1), s = {kRed};
    PickUpRow(oil, q, s, true, 9);
    const float v = oil.persistenceValue, h = 0.8f * v;
    const QvlRgbaPixel before = q[0];
    PickUpRow(oil, q, s, false, 9);
    // u = 1 over an opaque sample; the tinted sample M = (1 - h) red + h paint, taken in at 0.2.
    const float mr = 1 - h + h * gPaint[0], mg = h * gPaint[1], mb = h * gPaint[2];
    ExpectPixel(
        q[0],
        {0.8f * before.r + 0.2f * mr, 0.8f * before.g + 0.2f * mg, 0.8f * before.b + 0.2f * mb, 1},
        "oil later dab");
}

TEST(SmearFamily, SmearKernelAgainstThePreStrokeLayer) {
    const float v = 0.95f, k = 0.125f * v; // strength 0.5, a 9-pixel tip
    struct Row {
        const char* what;
        float strength, c;
        QvlRgbaPixel layer, backup, carried, want;
    } rows[] = {
        // Full strength lays the carried paint alone.
        {"full strength", 1, 1, kBlue, kBlue, kRed, kRed},
        // Half strength: about 0.12 of the pre-stroke layer shows through.
        {"half strength", 0.5f, 1, kBlue, kBlue, kRed, {1 - k, 0, k, 1}},
        {"half coverage", 1, 0.5f, kBlue, kBlue, kRed, {0.5f, 0, 0.5f, 1}},
        // No deposit where carried and pre-stroke paint are both transparent: the pixel
        // keeps its value where it has alpha, and becomes nothing where it has none.
        {"nothing to lay",
         1,
         0.5f,
         {0.3f, 0.2f, 0.1f, 0.5f},
         kClear,
         kClear,
         {0.3f, 0.2f, 0.1f, 0.5f}},
        {"nothing at all", 1, 0.5f, {0.3f, 0.2f, 0.1f, 0}, kClear, kClear, kClear},
        // Colours above 1 pass unclipped.
        {"HDR", 1, 1, kBlue, kBlue, {3, 2, 0, 1}, {3, 2, 0, 1}},
    };
    cQvl_Tool_Smear smear;
    smear.persistenceValue = v;
    for (const Row& r : rows) {
        std::vector<QvlRgbaPixel> l = {r.layer}, o = {r.backup}, q = {r.carried};
        std::vector<float> c = {r.c}, m = {0};
        KernelRow(smear, l, o, q, c, m, r.strength);
        ExpectPixel(l[0], r.want, r.what);
        EXPECT_EQ(m[0], 0.0f) << r.what; // the smear kernel keeps no work map
    }
}

// Pastel at full strength over nothing, with opaque carried paint: the alpha laid down is
// the coverage after the grain, so it shows each pixel's grain.
TEST(SmearFamily, PastelGrainIsDrawnOncePerPixelFromTheGenerator) {
    const int32_t n = 4000;
    std::vector<QvlRgbaPixel> l(n, kClear), o(n, kClear), q(n, kRed);
    std::vector<float> c(n, 1.0f), m(n, 0.0f);
    cQvl_Tool_Pastel pastel;
    pastel.persistenceValue = 0.95f;
    KivRandom_SetState(0x1234567890abcdefull);
    KernelRow(pastel, l, o, q, c, m, 1.0f);

    // The same draws, replayed: 80 % of the pixels get a grain of up to half the strength.
    KivRandom_SetState(0x1234567890abcdefull);
    int32_t full = 0;
    for (int32_t i = 0; i < n; ++i) {
        float grain = -1;
        if (KivRandom_Range(999999) < 800000)
            grain = float(KivRandom_Range(65536)) / 65536.0f * 0.5f;
        ASSERT_EQ(m[i], grain) << i;
        ASSERT_EQ(l[i].a, grain > 0 ? 1.0f - grain : 1.0f) << i;
        ASSERT_GE(l[i].a, 0.5f);
        full += l[i].a == 1.0f;
    }
    EXPECT_NEAR(double(full) / n, 0.2, 0.03);
    // A second dab of the stroke keeps the grain: no new draws.
    const uint64_t state = KivRandom_GetState();
    std::vector<QvlRgbaPixel> again(n, kClear);
    KernelRow(pastel, again, o, q, c, m, 1.0f);
    EXPECT_EQ(KivRandom_GetState(), state);
    EXPECT_EQ(again[7].a, l[7].a);
}

class SmearStroke : public DabFixture {};

TEST_F(SmearStroke, OnePointStrokeLoadsAndDeposits) {
    Canvas cv(24, 24, false, false, box);
    cv.EnableUndo();
    cv.ctx.size = 9, cv.ctx.hardness = 0.9f;
    cQvl_Tool_FingerPaint finger;
    cv.ctx.colors[kQvlColorPaint] = gPaint;
    auto pts = Points({{12, 12}}, 1, true);
    finger.DrawPoints(pts.data(), &cv.ctx);
    EXPECT_FLOAT_EQ(finger.persistenceValue, 0.95f);
    ExpectPixel(cv.Px(12, 12), {gPaint[0], gPaint[1], gPaint[2], 1}, "centre");
    EXPECT_EQ(cv.Px(1, 1).a, 0.0f);
    EXPECT_EQ(cv.pic->undo->UndoCount(), 1);
    EXPECT_EQ(box->pickUpBuffer, nullptr); // freed at the stroke's end
}

TEST_F(SmearStroke, SmearCarriesPaintAcrossTheLayer) {
    Canvas cv(48, 16, false, false, box);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) cv.Px(x, y) = kRed;
    cv.layer->DropBackup();
    cv.ctx.backup = KivHandle_Ptr<float>(cv.layer->GetBackup());
    cv.ctx.size = 7, cv.ctx.hardness = 0.8f;
    cQvl_Tool_Smear smear;
    std::vector<std::pair<float, float>> path;
    for (float x = 8; x <= 30; x += 1) path.push_back({x, 8});
    std::vector<QvlStrokePoint> pts;
    int32_t number = 1;
    for (auto [x, y] : path) pts.push_back({x, y, 1, 0.01f, number++, 0, 0});
    pts.push_back({0, 0, 1, -1, 0, 0, 0});
    smear.DrawPoints(pts.data(), &cv.ctx);
    // Red is carried past the edge of the red area, fading with the distance.
    EXPECT_GT(cv.Px(20, 8).a, 0.3f);
    EXPECT_GT(cv.Px(20, 8).a, cv.Px(28, 8).a);
    EXPECT_FLOAT_EQ(cv.Px(20, 8).r, 1.0f);
    EXPECT_EQ(cv.Px(40, 8).a, 0.0f);
    EXPECT_EQ(cv.Px(20, 1).a, 0.0f);
}

} // namespace
