// The selection shapes through the tool box's selection road: the four modes, strength that
// does nothing, a mode out of range, the soft cone, and the undo data of a clear the road made.
#include "paint/tests/QvlShapeTestUtil.h"

#include "paint/QvlToolSelectionShapes.h"

#include <array>

namespace {
using namespace qvlshapetest;

// Drives the selection tools with presses and releases on a 64 x 48 picture and compares the
// selection plane, where 0 is selected and 1 is not, with values worked out by hand. Box makes one
// gesture, Sel copies the plane it leaves and Rects builds the expected one. Each gesture starts
// from the selection the last one left, so tests of the other modes begin with a Replace.
class SelectionShapeTest : public qvltooltest::ToolBoxTest {
protected:
    cQvl_Tool* hard = nullptr;

    void SetUp() override {
        ToolBoxTest::SetUp();
        hard = new cQvl_SelectionTool_HardRectangle;
        UseTool(box, hard);
    }
    // Both corners are included, so 10 to 19 is ten columns. The mode stays set on the tool box
    // after the gesture; the default argument puts it back to Replace.
    void Box(float x0, float y0, float x1, float y1, int32_t mode = 0) {
        box->selectionMode.primary = mode;
        Press(x0, y0);
        Release(x1, y1, 0.05);
    }
    // The copy outlives later gestures and undos. With no selection layer or pixels it is empty
    // and so equals no expected plane.
    std::vector<float> Sel() {
        const c_QvlLayer* s = pic->selectionLayer;
        const float* p = s ? KivHandle_Ptr<float>(s->pixels) : nullptr;
        return p ? std::vector<float>(p, p + 64 * 48) : std::vector<float>();
    }
    // The selection a set of whole-pixel rectangles gives: 0 inside any of them.
    static std::vector<float> Rects(std::initializer_list<std::array<int32_t, 4>> rects) {
        std::vector<float> v(64 * 48, 1.0f);
        for (const auto& r : rects)
            for (int32_t y = r[1]; y <= r[3]; ++y)
                for (int32_t x = r[0]; x <= r[2]; ++x) v[y * 64 + x] = 0.0f;
        return v;
    }
};

TEST_F(SelectionShapeTest, HardReplaceSelectsExactlyItsBox) {
    box->strength.primary = 30; // strength does not apply
    Box(10, 10, 19, 14);
    EXPECT_EQ(Sel(), Rects({{10, 10, 19, 14}}));
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_TRUE(WorkMapClear());
}

TEST_F(SelectionShapeTest, AddSubtractAndAnd) {
    struct Case {
        int32_t mode;
        std::array<int32_t, 4> second;
        std::vector<float> want;
    } cases[] = {
        {1, {40, 10, 49, 19}, Rects({{10, 10, 29, 29}, {40, 10, 49, 19}})},
        {2,
         {15, 15, 19, 19},
         [] {
             auto v = Rects({{10, 10, 29, 29}});
             for (int32_t y = 15; y <= 19; ++y)
                 for (int32_t x = 15; x <= 19; ++x) v[y * 64 + x] = 1.0f;
             return v;
         }()},
        {3, {20, 20, 39, 39}, Rects({{20, 20, 29, 29}})},
    };
    // The Replace at the top drops what the previous case left. For mode 3 the boxes 10..29 and
    // 20..39 share 20..29 on both axes.
    for (const Case& c : cases) {
        Box(10, 10, 29, 29);
        const std::vector<float> first = Sel();
        Box(float(c.second[0]), float(c.second[1]), float(c.second[2]), float(c.second[3]), c.mode);
        EXPECT_EQ(Sel(), c.want) << "mode " << c.mode;
        EXPECT_TRUE(WorkMapClear());
        // 0 steps back and 1 steps forward, so only the second gesture is taken back and then
        // repeated.
        pic->undo->UndoRedo(0);
        EXPECT_EQ(Sel(), first) << "mode " << c.mode;
        pic->undo->UndoRedo(1);
        EXPECT_EQ(Sel(), c.want) << "mode " << c.mode;
    }
}

TEST_F(SelectionShapeTest, AModeOutOfRangeChangesNothing) {
    Box(10, 10, 29, 29);
    const std::vector<float> first = Sel();
    // The box overlaps the first selection only in part, so any of the four valid modes would
    // change the plane.
    Box(20, 20, 39, 39, 7);
    EXPECT_EQ(Sel(), first);
    EXPECT_TRUE(WorkMapClear());
}

TEST_F(SelectionShapeTest, SoftEllipticReplaceAtSoftnessHundredIsACone) {
    auto* soft = new cQvl_SelectionTool_Ellipse;
    UseTool(box, soft);
    box->softness.primary = 100;
    // The box is 40 x 40 pixels, with its centre at (32, 24) and radius 20. Pixel (31, 23) is
    // about 0.7 from the centre, and 0.7 / 20 = 0.035 is under the limit of 0.05.
    Box(12, 4, 51, 43);
    const std::vector<float> s = Sel();
    // 0 only near the centre, rising toward 1 at the rim, 1 outside.
    EXPECT_LT(s[23 * 64 + 31], 0.05f);
    EXPECT_GT(s[23 * 64 + 41], s[23 * 64 + 36]);
    EXPECT_GT(s[23 * 64 + 36], s[23 * 64 + 31]);
    EXPECT_EQ(s[2 * 64 + 2], 1.0f);
    EXPECT_EQ(s[23 * 64 + 52], 1.0f);
}

// The road's clear of the selection belongs to the step: undoing it brings back the
// selection as it was, and the next step's undo data is the selection after the clear.
TEST_F(SelectionShapeTest, ClearedSelectionsUndoToWhatTheyWere) {
    struct Case {
        const char* what;
        bool hide;
        int32_t mode;
        std::array<float, 4> box;
        std::vector<float> want;
    } cases[] = {
        {"replace outside", false, 0, {70, 50, 80, 60}, std::vector<float>(64 * 48, 1.0f)},
        {"add on hidden", true, 1, {40, 30, 49, 39}, Rects({{40, 30, 49, 39}})},
    };
    for (const Case& c : cases) {
        Box(10, 10, 29, 29);
        const std::vector<float> first = Sel();
        // A hidden selection does not take part in the Add: the first rectangle must be missing
        // from the result.
        if (c.hide) pic->selectionLayer->Hide();
        Box(c.box[0], c.box[1], c.box[2], c.box[3], c.mode);
        EXPECT_EQ(Sel(), c.want) << c.what;
        // The next gesture brings the count to steps + 1 and two undos to steps - 1. This also
        // needs the box outside the canvas to have recorded a step.
        const int32_t steps = pic->undo->UndoCount();
        Box(2, 2, 5, 5, 1); // the next step
        pic->undo->UndoRedo(0);
        EXPECT_EQ(Sel(), c.want) << c.what << ": the next step's undo";
        pic->undo->UndoRedo(0);
        EXPECT_EQ(Sel(), first) << c.what;
        EXPECT_EQ(pic->undo->UndoCount(), steps - 1);
    }
}

TEST_F(SelectionShapeTest, CatalogueRows) {
    cQvl_SelectionTool_Rectangle r;
    cQvl_SelectionTool_Ellipse e;
    cQvl_SelectionTool_HardEllipse he;
    struct Case {
        // The cast of hard in the table relies on SetUp having stored a hard rectangle there.
        const cQvl_SelectionToolBoxedShape* t;
        QvlToolId id;
        const char* name;
        uint8_t half, soft;
    } cases[] = {
        {&r, 44, "Soft Rectangular Selection", 0, 1},
        {static_cast<cQvl_SelectionToolBoxedShape*>(hard), 45, "Rectangular Selection", 0, 0},
        {&e, 46, "Soft Elliptic Selection", 1, 1},
        {&he, 47, "Elliptic Selection", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t->id, c.id);
        EXPECT_STREQ(c.t->name, c.name);
        EXPECT_EQ(c.t->halfPixelEdge, c.half);
        EXPECT_EQ(c.t->usesSoftness, c.soft);
        EXPECT_EQ(c.t->targetsSelection, 1);
        EXPECT_EQ(c.t->usesSelectionMode, 1);
        EXPECT_EQ(c.t->usesPaint, 0);
        EXPECT_TRUE(c.t->IsKind(kQvlKindSelectionBoxedShape));
    }
}

} // namespace
