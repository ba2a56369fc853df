// The Box Palette and Color Stacks panels: the bilinear pick, the gradient's bytes, and the
// corner drops and stack pushes on a real picture with their settings undo steps.
#include "studio/QvlPalettePanels.h"

#include "studio/tests/QvlPanelTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using qvlpaneltest::PanelTest;

// Black top left, red top right, green bottom left, blue bottom right.
constexpr float kCorners[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// Corners are stored top left, top right, bottom left, bottom right, three floats each, with u
// running right and v down. Infinite u clamps to 1, so with v at 0.5 the result is the mean of red
// and blue, (0.5, 0, 0.5). NaN counts as 0 on both axes and gives the top left corner, so a bad
// coordinate still yields a finite colour.
TEST(QvlBoxPaletteMix, BilinearBetweenTheCornersAndClampedWithoutNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float u, v;
        std::array<float, 3> rgb;
    } cases[] = {
        {0.5f, 0.5f, {0.25f, 0.25f, 0.25f}}, // the mean of the four
        {0, 0, {0, 0, 0}},                   // top left
        {1, 0, {1, 0, 0}},
        {0, 1, {0, 1, 0}},
        {1, 1, {0, 0, 1}},
        {-3, 7, {0, 1, 0}}, // clamped
        {nan, nan, {0, 0, 0}},
        {std::numeric_limits<float>::infinity(), 0.5f, {0.5f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        float out[3];
        QvlBoxPaletteMix(kCorners, c.u, c.v, out);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(out[k], c.rgb[size_t(k)]) << c.u << " " << c.v;
    }
}

// Pixels are row by row as 0xRRGGBB, and the outermost pixels sit exactly on the corners. In a 3
// wide row the middle pixel is therefore at u = 0.5: 0.5 * 255 = 127.5, which truncates to 127
// (0x7F). Rounding instead would give 0x80 and fail the table.
TEST(QvlBoxGradient, ThreeByThreeBytesAreTruncated) {
    std::vector<uint32_t> px(9);
    QvlBuildBoxGradient(kCorners, 3, 3, nullptr, 0, px.data());
    // The centre is 0.25 per channel: 63.75 truncates to 63 (0x3F).
    const uint32_t expected[9] = {0x000000, 0x7F0000, 0xFF0000, 0x007F00, 0x3F3F3F,
                                  0x7F007F, 0x00FF00, 0x007F7F, 0x0000FF};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(px[size_t(i)], expected[i]) << i;

    // Through a curve: interpolated between entries, then truncated; HDR shows white.
    const float curve[3] = {0, 0.8f, 1};
    // The three curve entries stand at 0, 0.5 and 1. The value 0.25 lies halfway between the first
    // two: 0.4 * 255 = 102. The value 0.75 gives 0.9 * 255 = 229.5, truncated to 229. Values
    // outside 0 to 1 take the end entries and NaN gives 0.
    struct Case {
        float v;
        uint8_t byte;
    } cases[] = {{0, 0},   {0.25f, 102}, {0.5f, 204}, {0.75f, 229},
                 {1, 255}, {2.5f, 255},  {-1, 0},     {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(QvlGradientByte(c.v, curve, 3), c.byte) << c.v;
    // With no curve the value itself is clamped and truncated.
    EXPECT_EQ(QvlGradientByte(3.0f, nullptr, 0), 255);
    EXPECT_EQ(QvlGradientByte(0.5f, nullptr, 0), 127);
}

// Runs the panel builders against a current 8 x 8 picture. Panel() draws the builder, Click()
// finds a zone's place on the plane, and the tests then compare the tool box's primary colour or
// the picture's palette entries.
class PalettePanels : public PanelTest {
protected:
    // The base set-up has to come first because it creates portfolio_ and tools_, which are used
    // here.
    void SetUp() override {
        PanelTest::SetUp();
        pic = portfolio_->NewPic("Palette", 8, 8, 0);
        ASSERT_NE(pic, nullptr);
        ASSERT_NE(pic->NewGfxLayer(), nullptr); // undo works on a picture with a layer
    }
    void SetPaint(float r, float g, float b) {
        tools_->paint.primary[0] = r, tools_->paint.primary[1] = g, tools_->paint.primary[2] = b;
    }
    std::array<float, 3> Paint() const {
        return {tools_->paint.primary[0], tools_->paint.primary[1], tools_->paint.primary[2]};
    }
    // A frame runs between press and release so the two arrive as separate events, and t only
    // grows, so event times never run backwards. Presses of successive clicks are 0.6 apart.
    void ClickAt(float x, float y) {
        Press(x, y, t += 0.5);
        Frames(1);
        Release(x, y, t += 0.1);
        Frames(1);
    }
    // A zone's x and y are its centre in the surface's own coordinates, while Press and Release
    // take plane coordinates. They are copied to locals before ClickAt runs frames, so the zone
    // pointer isn't needed afterwards.
    void Click(cKiv_Window* w, const KivMouseZone* z) {
        ASSERT_NE(z, nullptr);
        float x = z->x, y = z->y;
        w->GetMouseSurface()->LocalToPlane(&x, &y);
        ClickAt(x, y);
    }
    // After an undo the tests ask the portfolio for the current picture again and don't rely on
    // this pointer.
    c_QvlPic* pic = nullptr;
    // Its address goes to the builders as the panel's data, so it has to outlive the frames that
    // draw them.
    QvlPalettePanelData data{};
    double t = 1;
};

// Zones 20 to 24 are all present with the default colours. A click on zone 23 stores the paint
// colour in floats 9 to 11, the bottom right corner.
TEST_F(PalettePanels, DefaultsShowUntilTheFirstDropStoresThemWithAnUndoStep) {
    EXPECT_EQ(pic->boxPalette, nullptr);
    cKiv_Window_Panel* w = Panel(QvlDrawBoxPalettePanel, intptr_t(&data));
    Frames(2);
    for (int32_t id = 20; id < 25; ++id) EXPECT_TRUE(Has(w, id)) << id;
    ASSERT_NE(pic->boxPalette, nullptr) << "the defaults are shown";
    // Starts at 1 so that the 0 checked below proves the call reported an existing entry, made
    // when the panel was drawn.
    int32_t created = 1;
    const float* corners = pic->GetPaletteEntry(kQvlBoxPalette, 0, &created);
    EXPECT_EQ(created, 0);
    // A copy, since the returned pointer leads into the picture's own palette, which the drop
    // changes.
    const std::vector<float> defaults(corners, corners + 12);

    pic->dirty = 0;
    SetPaint(0.1f, 0.2f, 0.3f);
    const int32_t undos = pic->undo->UndoCount();
    Click(w, w->GetMouseSurface()->FindZone(23));
    EXPECT_EQ(pic->undo->UndoCount(), undos + 1);
    EXPECT_EQ(pic->dirty, 1);
    corners = pic->GetPaletteEntry(kQvlBoxPalette, 0, nullptr);
    EXPECT_FLOAT_EQ(corners[9], 0.1f);
    EXPECT_FLOAT_EQ(corners[11], 0.3f);
    EXPECT_FLOAT_EQ(corners[0], defaults[0]) << "the other corners stay";

    pic->undo->UndoRedo(0);
    corners = portfolio_->GetCurrentPic()->GetPaletteEntry(kQvlBoxPalette, 0, nullptr);
    EXPECT_FLOAT_EQ(corners[9], defaults[9]);
}

// At the centre red is 4 * 0.25 = 1. Red's tolerance is wider because a corner of 4 makes it four
// times as sensitive to a click slightly off centre: 0.01 in u moves red by 0.02 but green by only
// 0.005.
TEST_F(PalettePanels, APickAtTheCentreMixesAllFourAndHdrKeepsItsValue) {
    float* corners = pic->GetPaletteEntry(kQvlBoxPalette, 0, nullptr);
    std::copy(kCorners, kCorners + 12, corners);
    corners[3] = 4.0f; // an HDR red
    cKiv_Window_Panel* w = Panel(QvlDrawBoxPalettePanel, intptr_t(&data));
    Frames(2);
    const KivMouseZone* zone = w->GetMouseSurface()->FindZone(24);
    ASSERT_NE(zone, nullptr);
    Click(w, zone);
    const std::array<float, 3> centre = Paint();
    EXPECT_NEAR(centre[0], 1.0f, 0.06f) << "a quarter of 4";
    EXPECT_NEAR(centre[1], 0.25f, 0.01f);
    EXPECT_NEAR(centre[2], 0.25f, 0.01f);

    // The left edge half way down: the mean of the left corners (the corner boxes cover
    // the area's own corners).
    zone = w->GetMouseSurface()->FindZone(24);
    // The small offset keeps the click inside the zone. There u is near 0 and v is 0.5, so black
    // and green mix to (0, 0.5, 0).
    float x = zone->x - zone->w / 2 + 1e-3f, y = zone->y;
    w->GetMouseSurface()->LocalToPlane(&x, &y);
    ClickAt(x, y);
    EXPECT_NEAR(Paint()[0], 0.0f, 0.1f);
    EXPECT_NEAR(Paint()[1], 0.5f, 0.02f);
    EXPECT_NEAR(Paint()[2], 0.0f, 0.02f);

    // The corner's swatch shows white, its value stays.
    EXPECT_EQ(pic->GetPaletteEntry(kQvlBoxPalette, 0, nullptr)[3], 4.0f);
}

TEST_F(PalettePanels, AnAreaWithoutSizeRegistersNoZone) {
    cKiv_Window_Panel* w = Panel(QvlDrawBoxPalettePanel, intptr_t(&data));
    // Panel() gives the window its normal size, so the shrinking comes after it and before the
    // first frame.
    w->SetRect(0, 0, 0.01f, 0.01f);
    Frames(2);
    EXPECT_FALSE(Has(w, 24));
    // A zone of no size picks nothing (no NaN paint colour).
    SetPaint(0.5f, 0.5f, 0.5f);
    KivMouseZone zone;
    zone.id = 24;
    QvlPickFromBoxPalette(w, &zone);
    for (float c : Paint()) EXPECT_EQ(c, 0.5f);
}

// The palette is 60 floats, five colours of three floats per stack, so stack 2 starts at colour
// 10. Pushes of 0.1 to 0.6 leave 0.6, 0.5, 0.4, 0.3, 0.2 from the top, and the 0.1 drops out.
TEST_F(PalettePanels, FivePushesHoldTheLastFiveAndOneUndoRestoresTheStack) {
    cKiv_Window_Panel* w = Panel(QvlDrawColorStacksPanel, intptr_t(&data));
    Frames(2);
    std::vector<float> before;
    for (int32_t i = 1; i <= 6; ++i) {
        // The state before the sixth push is what a single undo has to bring back.
        if (i == 6) {
            const float* c = pic->GetPaletteEntry(kQvlColorStacks, 0, nullptr);
            before.assign(c, c + 60);
        }
        SetPaint(0.1f * float(i), 0, 0);
        // The zone is looked up again on each pass because the click before it ran frames.
        Click(w, FindByCallback(w, QvlPushPaintColorOnStack, 2));
    }
    const float* c = pic->GetPaletteEntry(kQvlColorStacks, 0, nullptr);
    for (int32_t p = 0; p < 5; ++p) EXPECT_FLOAT_EQ(c[3 * (10 + p)], 0.1f * float(6 - p)) << p;
    EXPECT_FLOAT_EQ(c[3 * 5], before[3 * 5]) << "other stacks stay";

    pic->undo->UndoRedo(0);
    c_QvlPic* now = portfolio_->GetCurrentPic();
    c = now->GetPaletteEntry(kQvlColorStacks, 0, nullptr);
    EXPECT_EQ(std::vector<float>(c, c + 60), before);

    // A swatch gives its colour.
    Frames(2);
    SetPaint(0, 0, 0);
    // Here ptrArg is the place within the stack. The undo left 0.5 on top, so place 1 holds 0.4.
    const KivMouseZone* swatch = FindZoneIf(w, [](const KivMouseZone& z) {
        return z.callback == QvlPickFromColorStack && z.intArg == 2 && z.ptrArg == (void*)1;
    });
    Click(w, swatch);
    EXPECT_FLOAT_EQ(Paint()[0], 0.4f);
}

// The zone carries an ordinary index, so the null window alone has to stop the callbacks. A
// palette created on the way would show as a non-null colorStacks.
TEST_F(PalettePanels, CallbacksOutsideAPanelWindowDoNothing) {
    SetPaint(0.3f, 0.3f, 0.3f);
    KivMouseZone zone;
    zone.intArg = 1;
    const int32_t undos = pic->undo->UndoCount();
    QvlPushPaintColorOnStack(nullptr, &zone);
    QvlDropPaintColorInCorner(nullptr, &zone);
    EXPECT_EQ(pic->undo->UndoCount(), undos);
    EXPECT_EQ(pic->colorStacks, nullptr);
}

} // namespace
