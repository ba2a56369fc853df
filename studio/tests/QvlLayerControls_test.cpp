// The Layer Controls panel: the rows shown around the current layer, the rows drawn per layer
// kind, its callbacks with a picture, and the Basic Colors panel's table.
#include "studio/QvlColorPanels.h"
#include "studio/QvlLayerControls.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPanelWindow.h"
#include "studio/tests/QvlPanelTest.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- The rows shown

struct Stack {
    std::vector<std::unique_ptr<c_QvlLayer_Gfx>> layers;
    // The layers are linked in both directions, with element 0 at the bottom.
    explicit Stack(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            layers.push_back(std::make_unique<c_QvlLayer_Gfx>());
            if (i > 0) {
                layers[size_t(i)]->below = layers[size_t(i) - 1].get();
                layers[size_t(i) - 1]->above = layers[size_t(i)].get();
            }
        }
    }
    // The links are cut first, so that no layer still points to a neighbour that has already been
    // deleted.
    ~Stack() {
        for (auto& l : layers) l->above = l->below = nullptr;
    }
    // Counts from 1 at the bottom to match the table; 0 means the layer is not in the stack.
    int32_t IndexOf(const c_QvlLayer* l) const {
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].get() == l) return int32_t(i) + 1;
        return 0;
    }
};

// The first row is three below the current layer, held between 1 and count - 7 so that eight rows
// are filled where the stack allows it. For 20 layers with the 19th current, 16 is cut to 13; with
// the 2nd current, -1 is raised to 1.
TEST(QvlLayerRows, EightRowsAroundTheCurrentLayer) {
    struct Case {
        int32_t count, current, first; // 1-based from the bottom
    } cases[] = {
        {20, 10, 7},  // three below, four above: 7 to 14
        {20, 20, 13}, // the eight topmost
        {20, 1, 1},   // it and seven above
        {20, 19, 13}, {20, 2, 1}, {3, 2, 1}, {1, 1, 1}, {9, 5, 2},
    };
    for (const Case& c : cases) {
        Stack s(c.count);
        c_QvlLayer* first = QvlLayerRowsStart(s.layers[size_t(c.current) - 1].get());
        EXPECT_EQ(s.IndexOf(first), c.first) << c.count << " " << c.current;
        int32_t rows = 0;
        for (c_QvlLayer* l = first; l && rows < 8; l = l->above) ++rows;
        EXPECT_EQ(rows, std::min(c.count, 8));
    }
    // With no layer there is no first row either.
    EXPECT_EQ(QvlLayerRowsStart(nullptr), nullptr);
}

// ---- Callbacks with a picture

struct LayerActions : qvltest::UndoTest {
    std::unique_ptr<cQvl_PicEditor> view;
    cKiv_ToolBox* tools = nullptr;
    void SetUp() override {
        UndoTest::SetUp();
        view = std::make_unique<cQvl_PicEditor>();
        tools = new cKiv_ToolBox();
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        // The editor is taken down before the base class ends the portfolio it was set up on.
        view.reset();
        cQvl_PicEditor::ResetForTests();
        UndoTest::TearDown();
    }
};

// The typed value is already in the layer when the commit runs, so the commit corrects it in place
// to 0 to 100. It returns 1 if it had to change the value and 0 if not, and in both cases marks
// the header and asks for a rebuild. An id other than the opacity box gives -1.
TEST_F(LayerActions, TheOpacityCommitClampsTheShownLayer) {
    struct Case {
        int32_t typed, stored, result;
    } cases[] = {{150, 100, 1}, {-5, 0, 1}, {40, 40, 0}, {100, 100, 0}};
    for (bool current : {true, false}) {
        if (!current) Pic()->currentLayer = nullptr; // the bottom layer is shown
        c_QvlLayer* shown = current ? Pic()->currentLayer : Pic()->bottomLayer;
        for (const Case& c : cases) {
            shown->opacity = c.typed;
            // Both marks are cleared for each case, so that they can only come from this commit.
            shown->headerChanged = 0;
            view->rebuild = 0;
            EXPECT_EQ(QvlCommitLayerOpacity(nullptr, 500, kKivCommitTyped), c.result);
            EXPECT_EQ(shown->opacity, c.stored) << c.typed;
            EXPECT_EQ(shown->headerChanged, 1);
            EXPECT_EQ(view->rebuild, 1);
        }
    }
    EXPECT_EQ(QvlCommitLayerOpacity(nullptr, 501, kKivCommitTyped), -1);
}

TEST_F(LayerActions, TheLockMarksTheShownLayer) {
    // With no current layer the panel falls back to the bottom one, and the header mark must go
    // there too.
    Pic()->currentLayer = nullptr;
    auto* bottom = static_cast<c_QvlLayer_Gfx*>(Pic()->bottomLayer);
    bottom->headerChanged = 0;
    KivMouseZone zone;
    // The zone points straight at the layer's own flag, which the callback switches.
    zone.ptrArg = &bottom->alphaLock;
    QvlToggleAlphaLock(nullptr, &zone);
    EXPECT_EQ(bottom->alphaLock, 1);
    EXPECT_EQ(bottom->headerChanged, 1);
}

TEST_F(LayerActions, SelectingAHiddenLayerShowsIt) {
    c_QvlLayer* top = Pic()->topLayer;
    top->Hide();
    view->rebuild = 0;
    KivMouseZone zone;
    // The layer travels as a number in intArg; intptr_t is wide enough to hold its address.
    zone.intArg = intptr_t(top);
    QvlSelectLayer(nullptr, &zone);
    EXPECT_EQ(Pic()->currentLayer, top);
    EXPECT_FALSE(top->IsHidden());
    EXPECT_EQ(view->rebuild, 1);
}

TEST_F(LayerActions, ThePaperTakesThePaintColourInAnUndoStep) {
    // The three channels differ, so the 0.2 checked below can come from green alone.
    tools->paint.primary[0] = 0.1f, tools->paint.primary[1] = 0.2f, tools->paint.primary[2] = 0.3f;
    Pic()->paperOn = 0;
    const int32_t undos = Undo()->UndoCount();
    QvlUsePaintColorAsPaper(nullptr, nullptr);
    EXPECT_EQ(Undo()->UndoCount(), undos + 1);
    EXPECT_FLOAT_EQ(Pic()->paperG, 0.2f);
    EXPECT_EQ(Pic()->paperOn, 0) << "the switch is not changed";
    Undo()->UndoRedo(0);
    // The paper was white in green before, and the undo brings that 1.0 back.
    EXPECT_FLOAT_EQ(Pic()->paperG, 1.0f);
}

TEST_F(LayerActions, TheFilterChooserAndTheFilterType) {
    QvlBuildFilterChooser(nullptr); // the current layer is a colour layer
    // The table keeps its address and is filled again by later calls, so t can be read further
    // down without being fetched anew. An id of -1 marks its end.
    const KivMenuEntry* t = QvlFilterChooserTable();
    EXPECT_STREQ(t[0].text, "Not Applicable");
    EXPECT_EQ(t[0].kind, 0);
    EXPECT_EQ(t[1].id, -1);

    // The new filter layer becomes the current one, which switches the chooser from its
    // placeholder to the filter types.
    auto* filter = static_cast<c_QvlLayer_Filter*>(Pic()->NewFilterLayer());
    ASSERT_NE(filter, nullptr);
    filter->filterType = 5;
    const char* name = nullptr;
    QvlFilterChooserEntries(nullptr, 1, &name);
    EXPECT_STREQ(name, "Posterize");
    int32_t n = 0, highlighted = 0;
    // Adds up the types of the highlighted entries. A further highlighted entry with a type above
    // 0 would push the sum past 5.
    for (; t[n].id != -1; ++n) highlighted += t[n].highlight ? int32_t(t[n].intArg) : 0;
    EXPECT_EQ(n, 12);
    EXPECT_EQ(highlighted, 5);
    EXPECT_STREQ(t[0].text, "Just Blend");

    // The type already set does nothing; a new one first records a step.
    KivMouseZone zone;
    zone.intArg = 5;
    const int32_t undos = Undo()->UndoCount();
    QvlSetFilterType(nullptr, &zone);
    EXPECT_EQ(Undo()->UndoCount(), undos);
    zone.intArg = 7;
    // Type 7 differs from the stored 5, so it is applied and can be undone.
    QvlSetFilterType(nullptr, &zone);
    EXPECT_EQ(Undo()->UndoCount(), undos + 1);
    EXPECT_EQ(static_cast<c_QvlLayer_Filter*>(Pic()->currentLayer)->filterType, 7);
}

// ---- Drawn panels

using qvlpaneltest::PanelTest;

// Zones 128 and 129 belong to the blend row, which is missing for a wax layer, and 139 is there
// for a filter layer alone. Each case adds its layer to the same picture, where it becomes
// current, so the panel has to change its rows from one case to the next.
TEST_F(PanelTest, TheBlendRowFollowsTheLayerKindAndTwentyLayersShowEightRows) {
    c_QvlPic* pic = portfolio_->NewPic("Layers", 8, 8, 0);
    ASSERT_NE(pic, nullptr);
    // A mask layer, made as the stack makes the others.
    auto newMask = [](c_QvlPic* p) -> c_QvlLayer* {
        // The picture takes over the layer with InsertLayer, so the unique_ptr gives it up here.
        c_QvlLayer* l = QvlNewLayerOfKind(kQvlLayerMask).release();
        l->AllocatePixels(0, 0, p->width, p->height);
        p->InsertLayer(l, kQvlInsertAbove);
        return l;
    };
    struct Case {
        std::function<c_QvlLayer*(c_QvlPic*)> make;
        bool blend, filter;
    } cases[] = {
        {[](c_QvlPic* p) { return p->NewGfxLayer(); }, true, false},
        {[](c_QvlPic* p) { return p->NewWaxLayer(); }, false, false},
        {newMask, true, false},
        {[](c_QvlPic* p) { return p->NewTextureLayer(); }, true, false},
        {[](c_QvlPic* p) { return p->NewFilterLayer(); }, true, true},
    };
    cKiv_Window_Panel* w = Panel(QvlDrawLayerControlsPanel);
    for (const Case& c : cases) {
        c_QvlLayer* l = c.make(pic);
        ASSERT_NE(l, nullptr);
        // The panel draws its zones anew in these frames; before them it would still show the
        // previous layer's rows.
        Frames(2);
        EXPECT_EQ(Has(w, 128), c.blend) << l->GetKind();
        EXPECT_EQ(Has(w, 129), c.blend) << l->GetKind();
        EXPECT_EQ(Has(w, 139), c.filter) << l->GetKind();
        EXPECT_TRUE(Has(w, 11000));
        EXPECT_TRUE(Has(w, 11001));
    }
    while (pic->CountLayers() < 20) pic->NewGfxLayer();
    Frames(2);
    // Each row has two zones, 11002 + 2k and 11003 + 2k, so the eight rows end at 11017 and a
    // ninth would start at 11018.
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_TRUE(Has(w, 11002 + 2 * k)) << k;
        EXPECT_TRUE(Has(w, 11003 + 2 * k)) << k;
    }
    EXPECT_FALSE(Has(w, 11002 + 16));
}

// The rows must fit between the paper zone and the blend row even when the panel is low. Twelve
// layers make sure that all eight rows are in use.
TEST_F(PanelTest, EightRowsFitALowPanelBetweenThePaperAndTheControls) {
    c_QvlPic* pic = portfolio_->NewPic("Low", 8, 8, 0);
    while (pic->CountLayers() < 12) pic->NewGfxLayer();
    cKiv_Window_Panel* w = Panel(QvlDrawLayerControlsPanel);
    w->SetRect(0, 0, 0.3f, 0.3f); // the studio's group height
    Frames(2);
    const KivMouseZone* blend = w->GetMouseSurface()->FindZone(129);
    const KivMouseZone* paper = w->GetMouseSurface()->FindZone(11001);
    ASSERT_NE(blend, nullptr);
    ASSERT_NE(paper, nullptr);
    float lowest = 1, highest = -1;
    for (int32_t k = 0; k < 8; ++k) {
        const KivMouseZone* row = w->GetMouseSurface()->FindZone(11003 + 2 * k);
        ASSERT_NE(row, nullptr) << k;
        // A zone's y is its middle, so half the height on each side gives its edges.
        lowest = std::min(lowest, row->y - row->h / 2);
        highest = std::max(highest, row->y + row->h / 2);
    }
    // The small tolerance allows for rounding in the float positions.
    EXPECT_GE(lowest, paper->y + paper->h / 2 - 1e-4f);
    EXPECT_LE(highest, blend->y - blend->h / 2 + 1e-4f);
}

// The second of the two \xA4 bytes is replaced by a space in the text for the row, so the pair no
// longer acts as mark-up. The layer's own name must stay as it was.
TEST(QvlLayerRowName, MarkUpInANameShowsAsText) {
    c_QvlLayer_Gfx layer;
    // The literal is split because C is a hex digit, and \xA4C would be read as one escape.
    layer.SetName("a\xA4\xA4"
                  "Cxyz");
    EXPECT_STREQ(QvlLayerRowName(&layer), "a\xA4 Cxyz");
    EXPECT_STREQ(layer.GetName(), "a\xA4\xA4"
                                  "Cxyz")
        << "the layer keeps its name";
}

TEST_F(PanelTest, ReopenedBasicColorsRestoresItsFifteen) {
    cKiv_Window_Panel* w = Panel(QvlDrawBasicColorsPanel);
    Frames(3);
    // The table is reached through a const pointer; the cast lets the test change an entry the way
    // an edit would.
    auto* table = const_cast<float*>(QvlBasicColors());
    EXPECT_FLOAT_EQ(table[3], 0.5f);
    EXPECT_FLOAT_EQ(table[13], 0.0f);
    table[3] = 0.9f;
    Frames(1);
    EXPECT_FLOAT_EQ(table[3], 0.9f) << "only an opening writes the table";
    // The panel is closed and deleted before a new one is opened, because drawing the same panel
    // again does not restore the table.
    w->Close();
    Frames(3);
    w->SwitchContent(nullptr);
    delete w;
    Panel(QvlDrawBasicColorsPanel);
    Frames(3);
    EXPECT_FLOAT_EQ(table[3], 0.5f);
}

} // namespace
