// A portfolio picture with one colour layer of known pixels, for the effect tests.
#pragma once

#include "paint/QvlFxBox.h"
#include "paint/QvlFxPars.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include <functional>
#include <vector>

namespace qvlfxtest {

struct FxPicTest : qvltest::PortfolioTest {
    c_QvlPic* pic = nullptr;
    c_QvlLayer* layer = nullptr;
    int32_t W = 16, H = 12;
    void SetUp() override {
        PortfolioTest::SetUp();
        QvlFxPars_ResetForTests();
        pic = portfolio->NewPic("Fx", W, H, kQvlPicAtEnd);
        ASSERT_NE(pic, nullptr);
        layer = pic->NewGfxLayer();
        ASSERT_NE(layer, nullptr);
    }
    // A clean start for the next case of a table.
    void Fresh() {
        TearDown();
        SetUp();
    }
    QvlRgbaPixel* Pixels() const { return KivHandle_Ptr<QvlRgbaPixel>(layer->pixels); }
    QvlRgbaPixel& At(int x, int y) const { return Pixels()[y * W + x]; }
    // Every pixel from fn(x, y), committed, so the backup holds it too.
    void Fill(const std::function<QvlRgbaPixel(int, int)>& fn) {
        layer->Pack(false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) At(x, y) = fn(x, y);
        layer->AddChangedRect(0, 0, W, H);
        layer->CommitChanges();
    }
    // A selection from fn(x, y): 0 selected, 1 not.
    void Select(const std::function<float(int, int)>& fn) {
        cQvl_Layer_Selection* s = pic->GetOrCreateSelectionLayer();
        float* p = KivHandle_Ptr<float>(s->pixels);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) p[y * W + x] = fn(x, y);
        s->CommitChanges();
        s->DropBackup();
        s->Show();
    }
    std::vector<QvlRgbaPixel> Snapshot() const {
        return std::vector<QvlRgbaPixel>(Pixels(), Pixels() + W * H);
    }
    int32_t UndoCount() const { return pic->undo ? pic->undo->UndoCount() : 0; }
};

inline bool SameBits(const QvlRgbaPixel& a, const QvlRgbaPixel& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace qvlfxtest
