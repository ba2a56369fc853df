// The picture model's table of what it needs of the tiers above it: the defaults let it run
// alone, and registered entries are reached with the object their tier gives.
#include "picture/QvlServices.h"

#include <gtest/gtest.h>

namespace {

// The registered lambdas capture nothing, so they report what they were called with through this
// global.
struct Calls {
    int endStroke = 0, freeTips = 0, rebuild = 0;
    int rect[4] = {};
    // The clamp cannot produce -1, so this value means the studio was not asked.
    int32_t colourIndex = -1;
} gCalls;

// Stand-ins for the objects the tiers above own; only their addresses travel.
alignas(8) char gToolBoxObject[8], gViewObject[8];
// The address serves as an identity to compare with; the object behind it must not be used,
// because there is no real tool box there.
cKiv_ToolBox* FakeToolBox() {
    return reinterpret_cast<cKiv_ToolBox*>(gToolBoxObject);
}
cQvl_PicEditor* FakeView() {
    return reinterpret_cast<cQvl_PicEditor*>(gViewObject);
}

// The service table is global, so it is reset before and after each test to keep these lambdas
// from reaching other tests.
class QvlServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QvlServices_ResetForTests();
        // Also puts colourIndex back to -1 through its initializer.
        gCalls = {};
    }
    void TearDown() override { QvlServices_ResetForTests(); }
};

// With nothing registered the calls do nothing, the queries answer 0 or false, and the colour
// falls back to a mid grey whatever the index.
TEST_F(QvlServicesTest, DefaultsLetThePictureModelRunAlone) {
    QvlToolBox_EndStroke();
    QvlToolBox_FreeTipTables();
    EXPECT_EQ(QvlToolBox_IsInputPending(), 0);
    EXPECT_FALSE(QvlToolBox_InitSelectionOpBasePars(nullptr));
    EXPECT_FALSE(QvlPicView_Exists());
    QvlPicView_SetRebuild();
    QvlPicView_InvalidatePicRect(0, 0, 10, 10);
    QvlPicView_InvalidateOutlineRect(0, 0, 10, 10);
    EXPECT_EQ(QvlStudio_GetUiColor(7), 0x808080u);
    EXPECT_EQ(QvlServices_Studio().QvlDrawBoxPalettePanel, nullptr);
}

TEST_F(QvlServicesTest, RegisteredEntriesGetTheirTiersObjectOnlyWhileItExists) {
    // Static so that the lambdas can read it without a capture. The object is asked for at each
    // call, so changing this flag takes effect without registering again.
    static bool exists = false;
    QvlToolBoxServices tools;
    tools.GetGlobal = [] { return exists ? FakeToolBox() : nullptr; };
    // Counts only when the entry receives the object that GetGlobal gave, so a count of 1 proves
    // both the call and its argument.
    tools.EndStroke = [](cKiv_ToolBox* t) { gCalls.endStroke += t == FakeToolBox(); };
    tools.IsInputPending = [](cKiv_ToolBox*) -> int32_t { return 1; };
    tools.FreeTipTables = [](cKiv_ToolBox* t) { gCalls.freeTips += t == FakeToolBox(); };
    QvlServices_SetToolBox(tools);
    QvlPicViewServices view;
    view.GetGlobal = [] { return exists ? FakeView() : nullptr; };
    view.SetRebuild = [](cQvl_PicEditor* v) { gCalls.rebuild += v == FakeView(); };
    view.InvalidatePicRect = [](cQvl_PicEditor*, int32_t x, int32_t y, int32_t w, int32_t h) {
        gCalls.rect[0] = x, gCalls.rect[1] = y, gCalls.rect[2] = w, gCalls.rect[3] = h;
    };
    QvlServices_SetPicView(view);

    // Before the tool box and the view exist their entries are not called.
    QvlToolBox_EndStroke();
    QvlPicView_SetRebuild();
    // The registered entry would answer 1, so 0 shows that it was not reached.
    EXPECT_EQ(QvlToolBox_IsInputPending(), 0);
    EXPECT_EQ(gCalls.endStroke + gCalls.rebuild, 0);

    exists = true;
    QvlToolBox_EndStroke();
    QvlToolBox_FreeTipTables();
    QvlPicView_SetRebuild();
    QvlPicView_InvalidatePicRect(3, 4, 5, 6);
    QvlPicView_InvalidateOutlineRect(1, 1, 1, 1); // not registered: nothing
    EXPECT_EQ(QvlToolBox_IsInputPending(), 1);
    EXPECT_TRUE(QvlPicView_Exists());
    EXPECT_EQ(gCalls.endStroke, 1);
    EXPECT_EQ(gCalls.freeTips, 1);
    EXPECT_EQ(gCalls.rebuild, 1);
    // Packs the four arguments into one number, 3000 + 400 + 50 + 6, so swapped arguments fail
    // too.
    EXPECT_EQ(gCalls.rect[0] * 1000 + gCalls.rect[1] * 100 + gCalls.rect[2] * 10 + gCalls.rect[3],
              3456);
    // The flag outlives the test, so it goes back to false for a repeated run in the same process.
    exists = false;
}

// Indices are held to 0..249: -5 is seen as 0, and both 250 and 1 << 30 as 249.
TEST_F(QvlServicesTest, UiColourIndexIsClampedBeforeTheStudioSeesIt) {
    QvlStudioServices studio;
    studio.GetUiColor = [](int32_t index) -> uint32_t {
        gCalls.colourIndex = index;
        // Echoing the index lets the loop check that the returned colour comes from the clamped
        // index.
        return uint32_t(index);
    };
    QvlServices_SetStudio(studio);
    const struct {
        int32_t asked, seen;
    } cases[] = {{-5, 0}, {0, 0}, {24, 24}, {249, 249}, {250, 249}, {1 << 30, 249}};
    for (const auto& c : cases) {
        EXPECT_EQ(QvlStudio_GetUiColor(c.asked), uint32_t(c.seen)) << c.asked;
        EXPECT_EQ(gCalls.colourIndex, c.seen) << c.asked;
    }
}

} // namespace
