// The picture view on an offscreen context: only the changed rectangle is uploaded (in two
// pieces across the wrap seam), a zoom change makes new textures over the kept composite,
// and the outline texture exists only with a visible selection; checked by pixels read back.
#include "paint/tests/QvlPicEditorTestUtil.h"

#include "platform/KivGLTexture.h"
#include "platform/tests/KivGLViewTest.h"

namespace {
using namespace qvlviewtest;

constexpr int32_t kW = 100, kH = 60;

class PicViewGL : public KivGLViewTest {
protected:
    ViewScene s;
    void SetUp() override {
        KivGLViewTest::SetUp();
        QvlServices_ResetForTests();
        MakeView(kW, kH);
    }
    void TearDown() override {
        s.Destroy();
        QvlServices_ResetForTests();
        KivGLViewTest::TearDown();
    }
    void Frame() {
        glClearColor(0, 0, 1, 1);
        KivGL_ClearColorAndDepth();
        s.view->Draw(nullptr);
    }
    c_QvlLayer* Layer() { return s.pic->GetCurrentLayer(); }
};

TEST_F(PicViewGL, ADabAcrossTheRightEdgeUploadsTwoRectanglesInOneFrame) {
    s.Make(kW, kH, {[](int32_t, int32_t) { return Opaque(0, 0, 0); }});
    s.pic->repeatX = 1;
    s.Zoom(kQvlZoomActualSize, 0, kW / 2, kH / 2);
    s.ViewRect(0, 0, kW, kH);
    Frame();
    ASSERT_NE(s.view->picTexture, nullptr);
    EXPECT_EQ(Pixel(98, 10), (KivRGBA{0, 0, 0, 255}));
    for (int32_t x : {98, 99, 0, 1}) SetPixel(Layer(), x, 10, Opaque(1, 1, 1));
    SetPixel(Layer(), 50, 10, Opaque(1, 1, 1)); // changed, not reported
    QvlPicView_InvalidatePicRect(98, 9, 4, 3);
    // The pending rectangle meets the texture in two column pieces.
    KivGL_UpdatePieces pieces;
    const QvlDirtyRect& d = s.view->picDirty;
    ASSERT_TRUE(KivGL_SplitTiledUpdate(KivGL_TiledTextureLayout(s.view->picTexture), kW, kH, d.x,
                                       d.y, d.w, d.h, &pieces));
    EXPECT_EQ(pieces.columnCount, 2);
    EXPECT_EQ(pieces.rowCount, 1);
    Frame();
    for (int32_t x : {98, 99, 0, 1}) EXPECT_EQ(Pixel(x, 10), (KivRGBA{255, 255, 255, 255})) << x;
    EXPECT_EQ(Pixel(50, 10), (KivRGBA{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(97, 10), (KivRGBA{0, 0, 0, 255}));
}

TEST_F(PicViewGL, AZoomChangeMakesNewTexturesOverTheKeptComposite) {
    s.Make(kW, kH, [] {
        return std::vector<PixelFn>{
            [](int32_t x, int32_t y) { return Opaque(float(x) / kW, float(y) / kH, 0.5f); }};
    }());
    s.Zoom(kQvlZoomActualSize, 0, kW / 2, kH / 2);
    s.ViewRect(0, 0, kW, kH);
    Frame();
    const c_QvlLayer* composite = s.view->composite;
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(KivGL_TiledTextureLayout(s.view->picTexture).texWidth, kW);
    const QvlRgba8Word before = CompositeAt(*s.view, 30, 20);
    SetPixel(Layer(), 30, 20, Opaque(1, 1, 1)); // not reported: a re-merge would show it
    s.Zoom(kQvlZoomMagnified, 2, kW / 2, kH / 2);
    Frame();
    EXPECT_EQ(s.view->composite, composite);
    EXPECT_EQ(CompositeAt(*s.view, 30, 20), before);
    const KivGL_TileLayout layout = KivGL_TiledTextureLayout(s.view->picTexture);
    EXPECT_EQ(layout.texWidth, 50);
    EXPECT_EQ(layout.originX, 25);
    // Screen pixel (2i, 2j) shows picture pixel (left + i, top + j).
    const int32_t i = 5, j = 5;
    const QvlRgba8Word want = CompositeAt(*s.view, s.view->left + i, s.view->top + j);
    const KivRGBA got = Pixel(2 * i + 1, 2 * j + 1);
    EXPECT_EQ(got[0], want >> 24);
    EXPECT_EQ(got[1], want >> 16 & 0xFF);
}

TEST_F(PicViewGL, TheOutlineTextureLivesOnlyWithAVisibleSelection) {
    s.Make(kW, kH, {[](int32_t, int32_t) { return Opaque(0, 0, 0); }});
    s.ViewRect(0, 0, kW, kH);
    Frame();
    EXPECT_EQ(s.view->outlineTexture, nullptr);
    cQvl_Layer_Selection* sel = s.pic->GetOrCreateSelectionLayer();
    ASSERT_NE(sel, nullptr);
    sel->Pack(false);
    float* m = KivHandle_Ptr<float>(sel->pixels);
    for (int32_t y = 20; y < 40; ++y)
        for (int32_t x = 20; x < 60; ++x) m[y * kW + x] = 0.0f;
    QvlPicView_InvalidateOutlineRect(0, 0, kW, kH);
    Frame();
    ASSERT_NE(s.view->outlineTexture, nullptr);
    // The bottom corners' colour (1, 1, 0) at full alpha in the first phase: yellow edge.
    const KivRGBA edge = Pixel(40, 39);
    EXPECT_GT(edge[0], 128);
    EXPECT_GT(edge[1], 128);
    EXPECT_EQ(Pixel(40, 30), (KivRGBA{0, 0, 0, 255}));
    sel->Hide();
    Frame();
    EXPECT_EQ(s.view->outlineTexture, nullptr);
    EXPECT_EQ(s.view->outline, nullptr);
}

} // namespace
