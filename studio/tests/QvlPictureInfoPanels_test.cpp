// The Current Picture and Undo panels' texts, and undo asked for in the middle of a held
// stroke: the stroke is ended (and recorded) first, then undone as a whole.
#include "studio/QvlPictureInfoPanels.h"

#include "paint/QvlPen.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlServices.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "platform/KivGL.h"
#include "platform/KivInput.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivDesktop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares panel texts byte for byte, then drives a pen stroke through the tool box and asks for
// undo before the button is released. The text tests call the line and label functions directly.
// The stroke test sends pointer input straight to the tool box, but the undo it asks for is
// carried out by the desktop, so frames must run before the layer and the counts are read. The
// layer state taken before the press is the reference for the later comparisons.
TEST(UndoPanelLabels, TheCountTakesThePlaceOf9999) {
    // The number shown is held between 0 and 9999, so 123456 appears as 9999 and -3 as 0.
    struct Case {
        int32_t count;
        const char* undo;
        const char* redo;
    } cases[] = {
        {0, "Undo\r(0)", "Redo\r(0)"},          {25, "Undo\r(25)", "Redo\r(25)"},
        {9999, "Undo\r(9999)", "Redo\r(9999)"}, {123456, "Undo\r(9999)", "Redo\r(9999)"},
        {-3, "Undo\r(0)", "Redo\r(0)"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(QvlUndoLabel(c.count), c.undo) << c.count;
        EXPECT_STREQ(QvlRedoLabel(c.count), c.redo) << c.count;
    }
}

class CurrentPictureTexts : public qvltest::PortfolioTest {};

TEST_F(CurrentPictureTexts, WithoutAPicture) {
    EXPECT_EQ(std::string(QvlCurrentPictureLine(0)), "\xA4\xA4P\x07Name:\xA4\xA4p n/a");
    EXPECT_EQ(std::string(QvlCurrentPictureLine(1)), "\xA4\xA4P\x07Layers:\xA4\xA4p 0");
    EXPECT_EQ(std::string(QvlCurrentPictureLine(2)), "\xA4\xA4P\x07Size:\xA4\xA4p 0 x 0");
    EXPECT_EQ(std::string(QvlCurrentPictureLine(4)), "");
}

TEST_F(CurrentPictureTexts, ThePictureItsFormatAndWhereItCameFrom) {
    c_QvlPic* pic = portfolio->NewPic("Sky \xA4\xA4HL", 640, 480, 0);
    // NewPic adds nothing to the layer count: the three layers made here account for the whole 3
    // expected below.
    for (int i = 0; i < 3; ++i) pic->NewGfxLayer();
    // A typed name cannot restyle the panel.
    EXPECT_EQ(std::string(QvlCurrentPictureLine(0)), "\xA4\xA4P\x07Name:\xA4\xA4p Sky \xA4 HL");
    EXPECT_EQ(std::string(QvlCurrentPictureLine(1)), "\xA4\xA4P\x07Layers:\xA4\xA4p 3");
    EXPECT_EQ(std::string(QvlCurrentPictureLine(2)), "\xA4\xA4P\x07Size:\xA4\xA4p 640 x 480");
    // The literal is split because a hex escape takes in every hex digit after it; unbroken, it
    // would swallow the 0, the F and the c.
    EXPECT_EQ(std::string(QvlCurrentPictureLine(3)), "\xA4\xA4P\x07\xA4\xA4"
                                                     "0Format:\xA4\xA4"
                                                     "c 32-bit-float channels, 128bpp, HDR");
    struct Case {
        int32_t depth;
        const char* line;
    } cases[] = {{0, ""},
                 {8, "Converted from 8-bit channels"},
                 {16, "Converted from 16-bit channels"},
                 {32, ""}};
    for (const Case& c : cases) {
        pic->sourceDepth = c.depth;
        EXPECT_STREQ(QvlCurrentPictureLine(4), c.line) << c.depth;
    }
}

struct HeldStrokeUndo : qvltest::UndoTest {
    void SetUp() override {
        UndoTest::SetUp();
        KivGL_ViewSize = {400, 300};
        new cKiv_Desktop(nullptr);
        gKiv_Desktop->CreateWindow(); // a desktop with a window to draw runs its jobs
        box = new cKiv_ToolBox;
        auto* pen = new cQvl_Tool_Pen;
        box->AddTool(pen);
        box->Init();
        QvlToolBox_RegisterServices();
        box->ChooseTool(pen->id, 1);
        box->paint.primary[0] = box->paint.primary[1] = box->paint.primary[2] = 1.0f;
        box->size.primary = 3;
        box->softness.primary = 0;
    }
    // The base fixture goes last because it was set up first; box and the desktop are not deleted
    // here but left to the resets.
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        KivDesktop_ResetForTests();
        QvlServices_ResetForTests();
        UndoTest::TearDown();
    }
    void Input(int32_t happening, float x, float y) {
        // Each event is stamped 0.02 after the one before, the first at 1.02, independent of the
        // 1/120 step of Frames.
        box->OnPictureInput(1, kKivModButtonLeft, t += 0.02, happening, x, y);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) gKiv_Desktop->Frame(1.0 / 120);
    }
    cKiv_ToolBox* box = nullptr;
    double t = 1;
};

TEST_F(HeldStrokeUndo, TheStrokeIsEndedThenUndone) {
    const qvltest::LayerState before = qvltest::StateOf(Pic()->currentLayer);
    ASSERT_EQ(Undo()->UndoCount(), 0);
    Input(kKivMouseDown, 2, 2);
    for (float x = 3; x <= 9; x += 1) Input(kKivMouseDrag, x, 4);
    // Without this guard the comparisons after the undo would also pass if nothing had been
    // painted.
    ASSERT_FALSE(qvltest::StateOf(Pic()->currentLayer) == before) << "the pen paints";
    // The key's road, while the button is still held.
    QvlUndoRedoAction(nullptr, nullptr, kQvlCommandUndo);
    Frames(2);
    // Ending the stroke adds one undo step and undoing it moves that step across, so undo goes 0,
    // 1, 0 while redo ends at 1.
    EXPECT_EQ(Undo()->UndoCount(), 0);
    EXPECT_EQ(Undo()->RedoCount(), 1) << "the ended stroke was recorded, then undone";
    EXPECT_TRUE(qvltest::StateOf(Pic()->currentLayer) == before);
    // The held press paints no more.
    Input(kKivMouseDrag, 10, 6);
    Input(kKivMouseUp, 10, 6);
    EXPECT_TRUE(qvltest::StateOf(Pic()->currentLayer) == before);
    // A release that recorded the ended stroke once more would make this 1.
    EXPECT_EQ(Undo()->UndoCount(), 0);
}

} // namespace
