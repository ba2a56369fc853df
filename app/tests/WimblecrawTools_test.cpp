// The drawing application's tool box and its six brushes: the tool box's values from the
// screen, the tool list, each kernel on pixel fixtures, Smudge's picked colour, Drag's
// per-dab strength, and a stroke of every tool through the tool box with undo and redo.
#include "app/WimblecrawToolBox.h"
#include "app/WimblecrawTools.h"

#include "paint/QvlDab.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"

#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace wimblecraw;

constexpr QvlRgbaPixel kClear = {0, 0, 0, 0};
// No expected result holds a 7 unless the kernel left that channel alone, so a 7 still in the
// layer shows that nothing was written there.
constexpr QvlRgbaPixel kUntouched = {7, 7, 7, 7};
float gPaint[3] = {0.25f, 0.5f, 0.75f};

// The label names the table row or case, as a bare line number would not tell which one failed.
void ExpectPixel(const QvlRgbaPixel& got, const QvlRgbaPixel& want, const char* what,
                 float tolerance = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

// One pixel through a tool's ConfigureTip and PixelKernel.
struct OnePixel {
    // The layer, the carried paint and the work map are copies that the kernel may change; the
    // tests read them afterwards.
    QvlRgbaPixel layer;
    QvlRgbaPixel carried;
    float map;
    QvlTipGeometry tip;
    QvlDabRecord dab;
    // c is the coverage, h the shade, s the strength and m the work map's value before the dab.
    // The backup stands for the layer as it was before the stroke.
    OnePixel(cQvl_ToolFreehandTip& tool, float c, float h, float s, const QvlRgbaPixel& backup,
             float m, const QvlRgbaPixel& layerBefore = kUntouched,
             const QvlRgbaPixel& carriedPaint = kClear, const float* paint = gPaint)
        : layer(layerBefore), carried(carriedPaint), map(m) {
        // The tip has to be attached before ConfigureTip, which writes the hardness and profile
        // through this pointer.
        dab.tip = &tip;
        dab.strength = s;
        dab.colors[kQvlColorPaint] = const_cast<float*>(paint);
        tool.ConfigureTip(&dab);
        // c and h are parameters, so the coverage and shade pointers are valid only until the
        // constructor returns. The record also points at members of this object, so a copy would
        // still refer to the original.
        dab.pixels = &layer, dab.backup = &backup, dab.coverage = &c, dab.shade = &h;
        dab.workMap = &map, dab.pickUp = &carried;
        dab.pieceWidth = dab.pieceHeight = 1;
        tool.PixelKernel(&dab);
    }
};

TEST(WimblecrawToolBox, LargestTipFromTheScreen) {
    // Turning the screen makes no difference, and a tiny or empty screen still gets a tip of 3.
    struct Row {
        int32_t w, h, want;
    } rows[] = {{1024, 768, 58},   {768, 1024, 58}, {30, 30, 3},
                {4000, 3400, 251}, {0, 0, 3},       {1920, 1080, 82}};
    for (const Row& r : rows) EXPECT_EQ(MaxTipSizeForScreen(r.w, r.h), r.want) << r.w;
}

class ToolBoxFixture : public ::testing::Test {
protected:
    KivScriptedHost host;
    void SetUp() override {
        KivHandle_InitTable();
        QvlServices_ResetForTests();
        QvlDab_ResetForTests();
        KivGrund_ResetForTests();
        // The display size must be in place before a test makes its tool box, which takes its
        // largest tip from it.
        host.displayW = 1024, host.displayH = 768;
        KivGrund_SetHost(&host);
    }
    // The tools go first and the handles last, because the tool list is itself a handle. The
    // picture source is cleared too, so no later test is led to a picture that has gone.
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        QvlToolBox_SetCurrentPicSource(nullptr);
        QvlServices_ResetForTests();
        QvlUndo_ResetForTests();
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr); // the fake host dies with the fixture
        KivHandle_FreeAll();
    }
};

TEST_F(ToolBoxFixture, ValuesAndTheSixToolsInListOrder) {
    EXPECT_EQ(ToolBox::Get(), nullptr);
    // The constructor registers the new box by itself, both as this program's tool box and as the
    // global one of the base class.
    auto* box = new ToolBox;
    EXPECT_EQ(ToolBox::Get(), box);
    EXPECT_EQ(cKiv_ToolBox::GetGlobal(), box);
    // The value the table above gives for the fixture's 1024 x 768 display.
    EXPECT_EQ(box->maxTipSize, 58);
    EXPECT_EQ(box->softness.primary, 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(box->innerEdge.primary[i], 1.0f);
        EXPECT_EQ(box->outerEdge.primary[i], 0.0f);
    }
    box->Init();
    ASSERT_EQ(KivHandle_GetSize(box->toolList), 1000u);
    cQvl_Tool* const* list = KivHandle_Ptr<cQvl_Tool*>(box->toolList);
    struct Row {
        QvlToolId id;
        const char* name;
        uint8_t usesPaint, carriesPaint, usesShadeMap;
    } rows[] = {{kToolPen, "Pen", 1, 0, 0},       {kToolEraser, "Eraser", 0, 0, 0},
                {kToolSmudge, "Smudge", 0, 1, 0}, {kToolWormPen, "Worm Pen", 1, 0, 1},
                {kToolPods, "Pods", 1, 0, 1},     {kToolDrag, "Drag", 0, 1, 0}};
    // The rows follow the list order, so moving a tool in the list fails here even if its own
    // values are right.
    for (int32_t i = 0; i < 6; ++i) {
        auto* tip = dynamic_cast<cQvl_ToolFreehandTip*>(list[i]);
        ASSERT_NE(tip, nullptr) << i;
        EXPECT_EQ(tip->id, rows[i].id);
        EXPECT_STREQ(tip->name, rows[i].name);
        EXPECT_EQ(tip->usesPaint, rows[i].usesPaint) << rows[i].name;
        EXPECT_EQ(tip->carriesPaint, rows[i].carriesPaint) << rows[i].name;
        EXPECT_EQ(tip->usesShadeMap, rows[i].usesShadeMap) << rows[i].name;
    }
    // A null entry ends the list; CountTools gives the six before it.
    EXPECT_EQ(list[6], nullptr);
    EXPECT_EQ(box->CountTools(), 6);
    // The Worm Pen is the tool in hand at the start although it stands fourth in the list.
    EXPECT_EQ(box->primaryTool, box->FindTool(kToolWormPen));
    EXPECT_EQ(dynamic_cast<SmudgeTool*>(list[2])->pickUpPersistence, 0.3f);
    EXPECT_EQ(dynamic_cast<DragTool*>(list[5])->pickUpPersistence, 1.0f);
    // Each flag adds 1: the Worm Pen uses both edge colours and Pods uses the inner one.
    EXPECT_EQ(list[3]->usesInnerEdge + list[3]->usesOuterEdge + list[4]->usesInnerEdge, 3);
    cKiv_ToolBox::ResetForTests();
    EXPECT_EQ(ToolBox::Get(), nullptr);
}

TEST(WimblecrawTools, TipsOfTheSixTools) {
    struct Row {
        std::unique_ptr<cQvl_ToolFreehandTip> tool;
        float hardness, profile, spacing;
    } rows[] = {
        {std::make_unique<PenTool>(), 0.85f, 1.0f, 0.05f},
        {std::make_unique<EraserTool>(), 0.25f, 0.75f, 0.1f},
        {std::make_unique<SmudgeTool>(), 0.35f, 0.5f, 0.15f},
        {std::make_unique<HighlightWormPenTool>(), 0.95f, 0.5f, 0.23f},
        {std::make_unique<SpacedBioBubblePenTool>(), 0.97f, 0.5f, 1.15f},
        {std::make_unique<DragTool>(), 0.97f, 0.5f, 0.0f},
    };
    for (const Row& r : rows) {
        QvlTipGeometry tip;
        // Neither number is expected of a tool below, so a ConfigureTip that forgets to set one of
        // them fails.
        tip.hardness = 0.1f, tip.profile = 0.2f;
        QvlDabRecord dab;
        dab.tip = &tip;
        r.tool->ConfigureTip(&dab);
        EXPECT_EQ(tip.hardness, r.hardness) << r.tool->name;
        EXPECT_EQ(tip.profile, r.profile) << r.tool->name;
        // Drag's spacing of 0 is what gives it a dab on each stroke point, as the last test
        // checks.
        EXPECT_EQ(dab.spacing, r.spacing) << r.tool->name;
    }
}

TEST(WimblecrawTools, WormPenHighlight) {
    const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1}, red[3] = {1, 0, 0};
    float h[3];
    WormHighlight(black, h);
    EXPECT_NEAR(h[0], 0.02f, 1e-4f);
    // The tight tolerance is deliberate: a factor of 0.3333 would come out 6e-6 lower and fail.
    EXPECT_NEAR(h[2], 0.3334f * 0.06f, 1e-6f);
    // Each channel loses 0.4875, three quarters of what it has above 1. The three cuts add up to
    // 1.4625, and about a third of that goes back to each channel, which restores 1.65. The thirds
    // are rounded, hence the wider tolerance.
    WormHighlight(white, h); // 1.65 cut to 1.1625, then e = 1.4625 spread back
    for (float v : h) EXPECT_NEAR(v, 1.65f, 2e-4f);
    WormHighlight(red, h); // 1.69 in red: u = 0.5175, e = 0.5175 x 0.81
    // Here just one channel is over 1: 0.75 x 0.69 = 0.5175 is cut and about 0.4192 is spread. Red
    // ends near 1.312 and green near 0.140, so a strong colour's highlight turns paler.
    const float e = 0.5175f * 0.81f;
    EXPECT_NEAR(h[0], 1.69f - 0.5175f + e * 0.3333f, 1e-5f);
    EXPECT_NEAR(h[1], e * 0.3333f, 1e-5f);
}

TEST(WimblecrawTools, KernelsOnOnePixel) {
    PenTool pen;
    EraserTool eraser;
    HighlightWormPenTool worm;
    SpacedBioBubblePenTool pods;
    const QvlRgbaPixel opaque = {0.2f, 0.4f, 0.6f, 1.0f};
    const QvlRgbaPixel paint = {gPaint[0], gPaint[1], gPaint[2], 1.0f};
    // Two of the channels lie above 1 and must reach the layer unclipped.
    float hdr[3] = {4.0f, 2.0f, 0.5f};
    struct Row {
        const char* what;
        cQvl_ToolFreehandTip* tool;
        // The map here is the value before the dab and wantMap the one after. Pen and eraser keep
        // the highest coverage in it, without the strength; the Worm Pen and Pods keep the highest
        // shade. The rim rows start at -1 so that a shade of 0 still counts as higher.
        float c, h, s, map;
        // Colours are not multiplied by their alpha: a half-covered pixel over nothing has the
        // full paint colour and alpha 0.5. Over the opaque backup at half strength, red becomes
        // 0.1 + 0.5 x 0.25 = 0.225.
        QvlRgbaPixel backup, want;
        float wantMap;
        // Rows that leave this out paint with gPaint; the HDR row names its own colour.
        const float* colour = gPaint;
    } rows[] = {
        // The lay-over rule: opaque at c x s of 1 or more, else mixed over the backup.
        {"pen full", &pen, 1, 0, 1, 0, kClear, paint, 1},
        {"pen over", &pen, 1, 0, 2, 0, opaque, paint, 1},
        {"pen half", &pen, 0.5f, 0, 1, 0, kClear, {gPaint[0], gPaint[1], gPaint[2], 0.5f}, 0.5f},
        {"pen half over opaque",
         &pen,
         1,
         0,
         0.5f,
         0,
         opaque,
         {0.1f + 0.5f * gPaint[0], 0.2f + 0.5f * gPaint[1], 0.3f + 0.5f * gPaint[2], 1},
         1},
        // A weaker dab of the same stroke leaves the pixel as the stronger one made it.
        {"pen weaker", &pen, 0.4f, 0, 1, 0.5f, kClear, kUntouched, 0.5f},
        {"pen HDR", &pen, 1, 0, 1, 0, kClear, {4.0f, 2.0f, 0.5f, 1}, 1, hdr},
        // Opacity 0 over nothing stays nothing (no 0 / 0 in the mix).
        {"pen strength 0", &pen, 1, 0, 0, 0, kClear, kClear, 1},
        // The eraser halves c x s, then takes it off twice.
        {"eraser full", &eraser, 1, 0, 1, 0, opaque, kClear, 1},
        {"eraser half",
         &eraser,
         0.5f,
         0,
         1,
         0,
         opaque,
         {kUntouched.r, kUntouched.g, kUntouched.b, 0.5f},
         0.5f},
        {"eraser weaker", &eraser, 0.2f, 0, 1, 0.5f, opaque, kUntouched, 0.5f},
        // The worm pen: the paint colour at shade 0.5, 0.04 of it at the rim.
        {"worm mid", &worm, 1, 0.5f, 1, 0, kClear, paint, 0.5f},
        {"worm rim",
         &worm,
         1,
         0,
         1,
         -1,
         kClear,
         {0.04f * gPaint[0], 0.04f * gPaint[1], 0.04f * gPaint[2], 1},
         0},
        {"worm lower shade", &worm, 1, 0.3f, 1, 0.6f, kClear, kUntouched, 0.6f},
        {"worm half",
         &worm,
         0.5f,
         0.5f,
         1,
         0,
         kClear,
         {gPaint[0], gPaint[1], gPaint[2], 0.5f},
         0.5f},
        // Pods: half the opacity on the ring at shade 0.4, full at 0 and from 0.8 up.
        {"pods ring", &pods, 1, 0.4f, 1, 0, kClear, {-1, -1, -1, 0.5f}, 0.4f},
        {"pods rim", &pods, 1, 0, 1, -1, kClear, {-1, -1, -1, 1}, 0},
        {"pods centre", &pods, 1, 0.8f, 1, 0, kClear, {-1, -1, -1, 1}, 0.8f},
        {"pods centre half", &pods, 0.5f, 1, 1, 0, kClear, {-1, -1, -1, 0.5f}, 1},
    };
    for (const Row& r : rows) {
        // The layer starts as kUntouched and not as the backup, so a kernel that mixes with the
        // layer where it should use the backup gives a wrong colour.
        OnePixel px(*r.tool, r.c, r.h, r.s, r.backup, r.map, kUntouched, kClear, r.colour);
        // A red of -1 marks the Pods rows, whose colour is not compared.
        if (r.want.r == -1) { // only the alpha is of interest
            EXPECT_NEAR(px.layer.a, r.want.a, 1e-6f) << r.what;
        } else {
            ExpectPixel(px.layer, r.want, r.what);
        }
        // Compared exactly, because the kernel stores the coverage or shade itself and not a
        // computed value.
        EXPECT_EQ(px.map, r.wantMap) << r.what;
    }
}

TEST(WimblecrawTools, WormPenRidgeTakesTheHighlight) {
    HighlightWormPenTool worm;
    const float white[3] = {1, 1, 1};
    OnePixel px(worm, 1, 1, 1, kClear, 0, kUntouched, kClear, white);
    // Shade 1 is the top of the ridge, where white paint gives the 1.65 of WormHighlight. The
    // layer holds it although it is above 1.
    ExpectPixel(px.layer, {1.65f, 1.65f, 1.65f, 1}, "ridge above 1", 2e-4f);
}

TEST(WimblecrawTools, SmudgeAndDragOverATransparentBlock) {
    SmudgeTool smudge;
    smudge.SetPickedColor(kClear);
    // Set by hand, since neither OnPoint nor ComputePersistence runs before the kernel in this
    // test.
    smudge.persistenceValue = 0.95f;
    DragTool drag;
    drag.persistenceValue = 0.25f; // the per-dab strength
    const QvlRgbaPixel part = {0.6f, 0.3f, 0.1f, 0.8f};
    // Smudge leaves a partly opaque pixel alone; Drag lowers it to P.A x (1 - c x r).
    OnePixel s1(smudge, 0.5f, 0, 1, kClear, 0, part, kClear);
    ExpectPixel(s1.layer, part, "smudge keeps");
    // Both tools work on the layer as it is now. The backup passed here is clear, yet the results
    // come from the pixel in the layer. Drag's alpha is 0.8 x (1 - 0.125) = 0.7, with the colour
    // unchanged.
    OnePixel d1(drag, 0.5f, 0, 1, kClear, 0, part, kClear);
    ExpectPixel(d1.layer, {0.6f, 0.3f, 0.1f, 0.8f * (1 - 0.5f * 0.25f)}, "drag lowers");
    // Smudge at c x k = 1 over nothing clears the pixel.
    OnePixel s2(smudge, 1, 0, 1, kClear, 0, part, kClear);
    ExpectPixel(s2.layer, kClear, "smudge full");
    // Drag at per-dab strength 1 replaces the pixel where the coverage is 1, HDR included.
    drag.persistenceValue = 1;
    // Coverage 1 times strength 1 leaves nothing of the old pixel, so the carried paint arrives
    // whole, with its red of 3.
    OnePixel d2(drag, 1, 0, 1, kClear, 0, part, {3, 0.5f, 0, 1});
    ExpectPixel(d2.layer, {3, 0.5f, 0, 1}, "drag replaces");
}

TEST(WimblecrawTools, SmudgeMixesTheBlockWithItsPickedColour) {
    SmudgeTool smudge;
    smudge.SetPickedColor({1, 0, 0, 1});
    smudge.persistenceValue = 0.95f;
    // Strength 1: k = 1; w = 0.8 + 0.2; the mix is 0.8 block and 0.2 picked.
    OnePixel px(smudge, 0.5f, 0, 1, kClear, 0, {0, 0, 1, 1}, {0, 1, 0, 1});
    // The mix is 0.2 red and 0.8 green. At coverage 0.5 half of it goes over half of the blue
    // pixel: 0.1, 0.4 and 0.5.
    ExpectPixel(px.layer, {0.1f, 0.4f, 0.5f, 1}, "mixed");
    // Strength 0.5: k = 1 - 0.95 x 0.125.
    OnePixel half(smudge, 1, 0, 0.5f, kClear, 0, {0, 0, 0, 0}, {0, 1, 0, 1});
    // The pixel starts empty and both paints are opaque, so the resulting alpha is k itself,
    // 0.88125.
    EXPECT_NEAR(half.layer.a, 1 - 0.95f * 0.125f, 1e-6f);
}

TEST(WimblecrawTools, SmudgePicksItsColourAtEveryStrokePoint) {
    // This test has no fixture, so it sets up the handle table itself and frees it at the end.
    KivHandle_InitTable();
    c_QvlPic pic(4, 1);
    c_QvlLayer* layer = pic.NewGfxLayer();
    layer->Pack(false);
    auto* px = KivHandle_Ptr<QvlRgbaPixel>(layer->pixels);
    // One pixel for each case, picked by its x: half-opaque red, opaque blue, half-opaque blue and
    // nothing.
    px[0] = {1, 0, 0, 0.5f}, px[1] = {0, 0, 1, 1}, px[2] = {0, 0, 1, 0.5f}, px[3] = kClear;
    QvlStrokeContext ctx;
    ctx.layer = layer;
    QvlTipGeometry tip;
    tip.size = 9;
    QvlDabRecord dab;
    dab.context = &ctx, dab.tip = &tip, dab.strength = 1;
    SmudgeTool smudge;
    smudge.persistenceValue = 0.95f;
    // About 0.778, the share that the picked colour keeps before the opacity difference is taken
    // into account.
    const double k = 1 - 0.7 / 12 * 4 * 0.95; // strength 1, tip 9
    auto at = [&](float x, int32_t number) {
        // The point lives only for this call, so the record is pointed at a new one each time.
        // Number 1 marks the start of a stroke, where the old picked colour is dropped.
        QvlStrokePoint p = {x, 0, 1, 0.01f, number, 0, 0};
        dab.point = &p;
        smudge.OnPoint(&dab);
        return smudge.PickedColor();
    };
    // The first point takes the sample as it is.
    ExpectPixel(at(0, 1), px[0], "first");
    // A more opaque sample: f = (1 - d)^2 k of the picked colour stays.
    {
        // The opacity rises from 0.5 to 1, so d is 0.5 and f about 0.195. The new alpha g is about
        // 0.903. t is the sample's part of that alpha, about 0.892, so the picked colour turns
        // mostly blue in one step.
        const double f = 0.25 * k, e = 1 - f, g = 0.5 * f + e, t = e / g;
        ExpectPixel(at(1, 2), {float(1 - t), 0, float(t), float(g)}, "more opaque");
    }
    // A less opaque sample: e = (1 - k)(d + 1)^4 of it comes in.
    smudge.SetPickedColor({1, 0, 0, 1});
    {
        // The opacity falls from 1 to 0.5, so d is -0.5 and (d + 1)^4 is 0.0625. e is about 0.014
        // and t about 0.007: a fainter sample hardly changes the picked colour.
        const double e = (1 - k) * 0.0625, f = 1 - e, g = f + 0.5 * e, t = 0.5 * e / g;
        ExpectPixel(at(2, 3), {float(1 - t), 0, float(t), float(g)}, "less opaque");
    }
    // Nothing picked and nothing under the point: nothing; and without a layer, nothing.
    smudge.SetPickedColor(kClear);
    ExpectPixel(at(3, 4), kClear, "nothing");
    // An opaque white is put in first, so that a clear result must come from the missing layer and
    // not from the step before.
    smudge.SetPickedColor({1, 1, 1, 1});
    ctx.layer = nullptr;
    ExpectPixel(at(1, 5), kClear, "no layer");
    KivHandle_FreeAll();
}

// The strength is meant for a whole tip width of dabs. At strength 0.5 and size 20 each dab takes
// about 0.034, and after 20 dabs 0.966^20, about half, of the old pixel is left.
TEST(WimblecrawTools, DragPerDabStrength) {
    struct Row {
        float strength, size, want;
    } rows[] = {
        {0.5f, 20, float(1 - std::pow(0.5, 1.0 / 20))}, // about 0.034
        {1.0f, 20, 1.0f},
        {0.0f, 1, 0.001f},
        {0.0005f, 1, 0.001f}, // below 0.001 counts as 0.001
        {0.5f, 0.5f, 0.5f},   // fewer than one dab across: one
    };
    for (const Row& r : rows) {
        DragTool drag;
        QvlTipGeometry tip;
        tip.size = r.size;
        QvlDabRecord dab;
        dab.tip = &tip;
        dab.strength = r.strength;
        drag.ComputePersistence(&dab);
        EXPECT_NEAR(drag.persistenceValue, r.want, 1e-6f) << r.strength << " " << r.size;
    }
    // Checks the rounded figure quoted in the table.
    EXPECT_NEAR(1 - std::pow(0.5, 1.0 / 20), 0.0341, 1e-4);
}

// ---- Strokes through the tool box ----

c_QvlPic* gPic = nullptr;

class StrokeFixture : public ToolBoxFixture {
protected:
    KivTestHome home;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<c_QvlPic> pic;
    ToolBox* box = nullptr;

    // The base goes first, as the picture and the tool box need its handle table and host.
    void SetUp() override {
        ToolBoxFixture::SetUp();
        pic = std::make_unique<c_QvlPic>(64, 48);
        c_QvlLayer* layer = pic->NewGfxLayer();
        layer->Pack(false);
        // A coloured picture with a transparent hole.
        auto* px = KivHandle_Ptr<QvlRgbaPixel>(layer->pixels);
        // The columns from 41 and the rows from 31 are clear, and the rest is an opaque ramp. Each
        // tool's stroke therefore meets changing colours, and the later strokes also cross the
        // hole.
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                px[y * 64 + x] =
                    x > 40 && y > 30 ? kClear : QvlRgbaPixel{float(x) / 64, 0.3f, float(y) / 48, 1};
        // The pixels were written directly, so the blank mark and the backup are brought into line
        // by hand.
        layer->SetBlank(false);
        layer->DropBackup();
        portfolio = std::make_unique<c_QvlPortfolio>();
        // A plain pointer into the fixture, so the portfolio has to outlive the picture.
        pic->portfolio = portfolio.get();
        pic->SetName("Tools");
        pic->number = 1;
        pic->undo = new c_QvlUndo(pic.get());
        gPic = pic.get();
        // The lambda captures nothing, so it reaches the fixture's picture through the global
        // gPic.
        QvlToolBox_SetCurrentPicSource([] { return gPic; });
        box = new ToolBox;
        box->Init();
        QvlToolBox_RegisterServices();
    }
    void TearDown() override {
        // The base first removes the tool box and the picture source, which could still lead to
        // the picture. After that the picture goes, then the portfolio it points to.
        ToolBoxFixture::TearDown();
        gPic = nullptr;
        pic.reset();
        portfolio.reset();
    }
    // Returns a copy, since undo and redo change the layer in place: 64 x 48 pixels of four
    // floats, 12288 values.
    std::vector<float> Pixels() {
        const float* p = KivHandle_Ptr<float>(pic->GetCurrentLayer()->pixels);
        return std::vector<float>(p, p + size_t(pic->width) * pic->height * 4);
    }
};

TEST_F(StrokeFixture, EveryToolStrokesThenUndoesAndRedoesBitForBit) {
    const QvlToolId ids[] = {kToolPen,     kToolEraser, kToolSmudge,
                             kToolWormPen, kToolPods,   kToolDrag};
    box->size.primary = 9;
    int32_t steps = 0;
    for (QvlToolId id : ids) {
        box->ChooseTool(id, 1);
        ASSERT_EQ(box->primaryTool->id, id);
        const std::vector<float> before = Pixels();
        double t = 0;
        // The fourth argument is 1 for the press, 4 for a move and 2 for the release. Each tool
        // starts 6 rows lower than the one before; the last begins at y 38 and ends at 45, still
        // inside the 48 rows.
        box->OnPictureInput(1, 0, t, 1, 6.0f, 8.0f + float(steps) * 6);
        for (float x = 8; x <= 56; x += 2)
            box->OnPictureInput(1, 0, t += 0.016, 4, x, 8.0f + float(steps) * 6 + x / 8);
        box->OnPictureInput(1, 0, t + 0.016, 2, 56.0f, 8.0f + float(steps) * 6 + 7);
        ++steps;
        // A whole stroke of 27 inputs makes one undo step. The redo below leaves the stroke in
        // place, so the count grows by one per tool and the next tool paints over the earlier
        // results.
        EXPECT_EQ(pic->undo->UndoCount(), steps) << id;
        const std::vector<float> after = Pixels();
        // Without this a tool that paints nothing would pass the undo and redo checks.
        EXPECT_NE(after, before) << id;
        pic->undo->UndoRedo(0);
        EXPECT_EQ(Pixels(), before) << id;
        pic->undo->UndoRedo(1);
        // Compares bytes, which is stricter than comparing floats: 0 and -0 would differ.
        EXPECT_EQ(std::memcmp(Pixels().data(), after.data(), after.size() * 4), 0) << id;
    }
}

// Drag relies on the spacing staying 0 in every batch, even after a spaced tool's batch.
class CountingDrag : public DragTool {
public:
    int32_t dabs = 0;
    // Counts the dab and then lets Drag draw it, so the stroke runs as usual.
    void RenderDab(QvlToolEvent* event, QvlDabRecord* dab) override {
        ++dabs;
        DragTool::RenderDab(event, dab);
    }
};

TEST_F(StrokeFixture, DragPutsADabOnEveryStrokePoint) {
    auto* drag = new CountingDrag;
    box->AddTool(drag);
    // Filled in by hand, because DrawPoints is called directly here and no OnPictureInput prepares
    // the stroke.
    QvlStrokeContext ctx;
    ctx.toolBox = box;
    ctx.pic = pic.get();
    ctx.layer = pic->GetCurrentLayer();
    ctx.pixels = KivHandle_Ptr<float>(ctx.layer->pixels);
    ctx.backup = KivHandle_Ptr<float>(ctx.layer->GetBackup());
    ctx.workMap = KivHandle_Ptr<float>(pic->GetWorkMap());
    ctx.size = 7, ctx.strength = 1;
    ctx.colors[kQvlColorPaint] = gPaint;
    std::vector<QvlStrokePoint> pts;
    for (int32_t i = 0; i < 12; ++i) pts.push_back({10.0f + i * 0.5f, 10, 1, 0.01f, i + 1, 0, 0});
    // DrawPoints gets no length, so this entry with -1 and number 0 ends the list. Without it the
    // tools would read past the vector.
    pts.push_back({0, 0, 1, -1, 0, 0, 0});
    // A spaced batch of Smudge first.
    static_cast<cQvl_ToolFreehandTip*>(box->FindTool(kToolSmudge))->DrawPoints(pts.data(), &ctx);
    // The same context as for Smudge, whose spacing is 0.15. If that value carried over, some of
    // the twelve points would get no dab of their own.
    drag->DrawPoints(pts.data(), &ctx);
    EXPECT_EQ(drag->dabs, 12);
    EXPECT_NE(box->pickUpBuffer, nullptr); // one buffer for the whole stroke
}

} // namespace
