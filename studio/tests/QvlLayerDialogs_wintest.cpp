// The Picture and Layer Operations menus and the layer dialogs in the studio test program
// under Xvfb: both menus in their enabled states over two stacks, the Scroll, Scale and
// Rename Layer dialogs, and the picture after Merge Downwards and Scale 50 %, against golden
// PNGs (the shots are studio_layer_*.png in the build folder).
#include "studio/QvlLayerCommandRunner.h"
#include "studio/QvlLayerDialogs.h"
#include "studio/QvlLayerOps.h"
#include "studio/QvlMenuLists.h"
#include "studio/tests/QvlDialogScene.h"

#include "ui/KivDialog.h"

namespace {
using namespace qvlstudiotest;

// Base for the layer dialog tests. The dialogs write to global records such as gQvlScrollRecord,
// which outlive a test, so the layer operations are reset both before and after every test.
class LayerDialogs : public DialogScene {
protected:
    // No window is made at this point. Each test calls Open() itself and skips when IsOpen()
    // reports that there is no display.
    void SetUp() override {
        PortfolioTest::SetUp();
        QvlLayerOps_ResetForTests();
    }
    void TearDown() override {
        StudioScene::TearDown();
        QvlLayerOps_ResetForTests();
    }
    // The ASSERT leaves only this helper, not the test that called it, so after a missing zone the
    // test records a failure and runs on. The two frames let the window react before the caller
    // reads records or zones.
    void Activate(cKiv_Window* w, int32_t id) {
        ASSERT_NE(Zone(w, id), nullptr) << id;
        w->GetMouseSurface()->ActivateZone(id);
        Frame(2);
    }
    // The two menus side by side, kept open.
    std::vector<cKiv_Window_Lite*> OpenBothMenus() {
        using kiv::tool::qvl::LayerOpsMenuList;
        using kiv::tool::qvl::PicOpsMenuList;
        std::vector<cKiv_Window_Lite*> menus;
        const KivMenuFactory factories[] = {PicOpsMenuList::Create, LayerOpsMenuList::Create};
        const float xs[] = {-0.3f, 0.15f};
        for (int i = 0; i < 2; ++i) {
            cKiv_Window_Lite* w = cKiv_Window_Lite::OpenMenu(desk, factories[i], 0, 0);
            // A menu that fails to open gives a shorter list, so callers must check for size 2
            // before they index it.
            if (!w) return menus;
            w->SetKeepOpen(1);
            w->SetPosition(xs[i], 0.4f);
            menus.push_back(w);
            Frame(1);
        }
        Settle();
        return menus;
    }
};

TEST_F(LayerDialogs, BothMenusInTheirEnabledStates) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    struct Case {
        const char* name;
        void (*arrange)(c_QvlPic* p);
    } cases[] = {
        // The bottom colour layer, no source picture, no selection.
        {"layer_menus_bottom", [](c_QvlPic* p) { p->SetCurrentLayer(p->bottomLayer); }},
        // The top layer, a shown selection, the picture its own source.
        {"layer_menus_top",
         [](c_QvlPic* p) {
             p->SetCurrentLayer(p->topLayer);
             p->GetOrCreateSelectionLayer()->Show();
             c_QvlPortfolio::Get()->sourcePicId = p->uniqueId;
         }},
    };
    // The cases share one picture and undo nothing. The second leaves a shown selection and a
    // source picture behind, so the bottom layer case has to run first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(pic);
        std::vector<cKiv_Window_Lite*> menus = OpenBothMenus();
        ASSERT_EQ(menus.size(), 2u);
        ExpectGolden(c.name);
        for (cKiv_Window_Lite* m : menus) {
            // Both menus must be gone before the next case, because OpenMenu hands back a window
            // that is already open for the same factory.
            m->SetKeepOpen(0);
            m->Close();
        }
        Settle();
    }
}

TEST_F(LayerDialogs, EveryLayerDialogAgainstItsGolden) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    // A fixed name keeps the Rename golden independent of whatever name the layer was created
    // with.
    pic->currentLayer->SetName("Sky");
    struct Shot {
        const char* name;
        KivWindowContent content;
    } shots[] = {
        {"layer_dialog_scroll", QvlScrollLayerDialog},
        {"layer_dialog_scale", QvlScaleLayerDialog},
        {"layer_dialog_rename", QvlRenameLayerDialog},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        cKiv_Window* w = OpenDialog(s.content);
        ASSERT_NE(w, nullptr);
        ExpectGolden(s.name);
        CloseDialog(w);
    }
}

TEST_F(LayerDialogs, ScrollBoxesExcludeTheirOppositesAndEscapeRestoresThem) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    cKiv_Window* w = OpenDialog(QvlScrollLayerDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Fields().GetFocusedId(), kQvlScrollDistance);
    // The Cancel zone serves as the sign that OK is offered: with nothing to do, the dialog has a
    // lone Close and no Cancel zone.
    EXPECT_NE(Zone(w, kKivZoneCancel), nullptr) << "Right is set: OK is offered";
    Activate(w, kQvlScrollLeft);
    EXPECT_EQ(gQvlScrollRecord.left, 1);
    EXPECT_EQ(gQvlScrollRecord.right, 0);
    // A second click on the same box clears it, which leaves no direction set at all.
    Activate(w, kQvlScrollLeft);
    EXPECT_EQ(Zone(w, kKivZoneCancel), nullptr) << "no direction: only Close";
    // 3000000000 is above the int32 limit of 2147483647, so the typed text has to be clamped to
    // 1000000000 rather than wrap to a negative distance.
    Type(w, kQvlScrollDistance, "3000000000");
    EXPECT_EQ(gQvlScrollRecord.distance, 1000000000);
    // Escape brings back the whole record, both the distance and the direction boxes, and not just
    // the field being typed in.
    Escape(w);
    EXPECT_EQ(gQvlScrollRecord.distance, 10);
    EXPECT_EQ(gQvlScrollRecord.right, 1);
}

TEST_F(LayerDialogs, ScaleTypedAboveAHundredStaysAtAHundredAndTheRatioFollows) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    // A value left over from earlier use, planted so that the 100 below can only come from the
    // opening itself.
    gQvlScaleLayerRecord.xPercent = 30;
    cKiv_Window* w = OpenDialog(QvlScaleLayerDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gQvlScaleLayerRecord.xPercent, 100.0) << "each opening starts at 100 %";
    EXPECT_EQ(Zone(w, kKivZoneCancel), nullptr) << "100 % by 100 %: only Close";
    Type(w, kQvlLayerScaleX, "150");
    EXPECT_EQ(gQvlScaleLayerRecord.xPercent, 100.0);
    // The ratio is still kept here, so typing 40 for Y also moves X from 100 to 40.
    Type(w, kQvlLayerScaleY, "40");
    EXPECT_EQ(gQvlScaleLayerRecord.xPercent, 40.0);
    Activate(w, kQvlLayerKeepRatio);
    EXPECT_EQ(gQvlScaleLayerRecord.keepRatio, 0);
    // With the ratio released, Y goes to 20 and X has to stay at 40.
    Type(w, kQvlLayerScaleY, "20");
    EXPECT_EQ(gQvlScaleLayerRecord.xPercent, 40.0);
    EXPECT_NE(Zone(w, kKivZoneCancel), nullptr);
}

TEST_F(LayerDialogs, RenameShowsTheCurrentLayersNameAndOkRenamesIt) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    pic->currentLayer->SetName("Sky");
    cKiv_Window* w = OpenDialog(QvlRenameLayerDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->GetFieldText(kQvlLayerNameBox), "Sky");
    // The dialog stays open while the current layer changes under it. The name box is filled again
    // during the frames that follow, not by SetCurrentLayer itself.
    pic->SetCurrentLayer(pic->topLayer);
    pic->currentLayer->SetName("Clouds");
    Frame(2);
    EXPECT_STREQ(w->GetFieldText(kQvlLayerNameBox), "Clouds") << "another layer reloads";
    Type(w, kQvlLayerNameBox, "Rain");
    Activate(w, kKivZoneOk);
    Frame(3);
    EXPECT_STREQ(pic->currentLayer->GetName(), "Rain");
}

TEST_F(LayerDialogs, ThePictureAfterMergeDownwardsAndScaleHalf) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    // The middle one of three layers, held by pointer because the merge has to keep this very
    // layer and make it current.
    c_QvlLayer* lower = pic->bottomLayer->above;
    pic->SetCurrentLayer(pic->topLayer);
    std::vector<cKiv_Window_Lite*> menus = OpenBothMenus();
    ASSERT_EQ(menus.size(), 2u);
    for (cKiv_Window_Lite* m : menus) m->SetKeepOpen(0);
    {
        // Stands in for a click on Merge Downwards: intArg carries the operation and ptrArg its
        // record, as a menu item would pass them.
        KivMouseZone item;
        item.intArg = QvlLayerOpArg(QvlMergeLayerOp);
        item.ptrArg = &gQvlMergeDown;
        QvlLayerCommandRunner(menus[1], &item);
    }
    menus[0]->Close();
    Frame(4);
    EXPECT_EQ(pic->CountLayers(), 2);
    EXPECT_EQ(pic->currentLayer, lower);
    cKiv_Window* w = OpenDialog(QvlScaleLayerDialog);
    ASSERT_NE(w, nullptr);
    Type(w, kQvlLayerScaleX, "50");
    EXPECT_EQ(gQvlScaleLayerRecord.yPercent, 50.0);
    Activate(w, kKivZoneOk);
    Frame(3);
    // Scaling a layer shrinks what is drawn on it, while the layer itself keeps the width of the
    // picture.
    EXPECT_EQ(lower->width, kPicW);
    CloseDialog(w);
    ExpectGolden("layer_after_merge_scale");
    // One step for the merge and one for the scale; opening the dialog and typing in it add none.
    EXPECT_EQ(pic->undo->UndoCount(), 2);
}

} // namespace
