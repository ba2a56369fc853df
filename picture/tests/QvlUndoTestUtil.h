// A small repeating picture of three layers and a hidden selection in a throw-away portfolio,
// with the operations the undo tests record: strokes on wrapping rectangles, whole-picture
// changes and settings changes.
#pragma once

#include "picture/QvlUndo.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivFil.h"
#include "host/testing/KivTestSanitizer.h"
#include "ui/KivDialog.h"

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>

// How a failed comparison prints a restore's result: its name.
inline void PrintTo(QvlUndoRestore r, std::ostream* os) {
    switch (r) {
    case QvlUndoRestore::kDone:
        *os << "kDone (restored)";
        return;
    case QvlUndoRestore::kNoLayer:
        *os << "kNoLayer (the step's layer is gone)";
        return;
    case QvlUndoRestore::kUnreadable:
        *os << "kUnreadable (nothing restored)";
        return;
    }
    *os << "QvlUndoRestore " << int(r);
}

namespace qvltest {

// What the user sees of a picture; which layer is current is not part of it.
inline PicState SeenState(const c_QvlPic* p) {
    PicState s = StateOf(p);
    s.currentIndex = 0;
    return s;
}

// Paints a wrapping rectangle of the unpacked layer with random values: colour pixels either
// cleared whole or with alpha above 0 (the pixels packing keeps exactly), mono values in 0..1.
inline void PaintRect(c_QvlLayer* l, std::mt19937& rng, int32_t x, int32_t y, int32_t w,
                      int32_t h) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    l->Pack(false);
    if (l->bytesPerComponent != 4) {
        ADD_FAILURE() << "painting floats into a layer of " << l->bytesPerComponent
                      << "-byte values would write past its pixels";
        return;
    }
    float* p = KivHandle_Ptr<float>(l->pixels);
    const int32_t W = l->width, H = l->height, c = l->components;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            float* px = p + (int64_t((y + j) % H) * W + (x + i) % W) * c;
            if (c == 1) {
                px[0] = rng() % 3 == 0 ? 1.0f : u(rng);
            } else if (rng() % 4 == 0) {
                px[0] = px[1] = px[2] = px[3] = 0.0f;
            } else {
                px[0] = u(rng), px[1] = u(rng), px[2] = u(rng), px[3] = 0.1f + 0.9f * u(rng);
            }
        }
}

struct UndoTest : PortfolioTest {
    c_QvlPic* first = nullptr;
    std::mt19937 rng{2024};

    // Step files are written synced; a memory file system keeps hundreds of them cheap.
    static void SetUpTestSuite() {
        if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    }
    void SetUp() override {
        PortfolioTest::SetUp();
        first = portfolio->NewPic("Undo", 12, 8, 0);
        first->repeatX = first->repeatY = 1;
        PaintRect(first->NewGfxLayer(), rng, 0, 0, 12, 8);
        PaintRect(first->NewGfxLayer(), rng, 0, 0, 12, 8);
        PaintRect(first->NewWaxLayer(), rng, 0, 0, 12, 8);
        first->GetOrCreateSelectionLayer()->Hide();
        first->SetCurrentLayer(first->bottomLayer);
    }
    void TearDown() override {
        PortfolioTest::TearDown();
        QvlUndo_ResetForTests();
    }
    // A new history on the picture, nothing told yet.
    void FreshHistory() {
        QvlUndo_ResetForTests();
        KivWindowInfo_ResetForTests();
        delete Pic()->undo;
        Pic()->undo = new c_QvlUndo(Pic());
    }
    // The picture in force: a whole-picture undo replaces the object.
    c_QvlPic* Pic() const { return portfolio->GetCurrentPic(); }
    c_QvlUndo* Undo() const { return Pic()->undo; }

    // A stroke over a wrapping rectangle of the current layer (or the selection), recorded as
    // the tools record it: backup, paint, step, commit.
    void Stroke(int32_t x, int32_t y, int32_t w, int32_t h, bool onSelection = false) {
        c_QvlPic* p = Pic();
        c_QvlLayer* l = onSelection ? p->selectionLayer : p->currentLayer;
        l->Pack(false);
        l->GetBackup();
        PaintRect(l, rng, x, y, w, h);
        l->AddChangedRect(x, y, w, h);
        p->undo->AddStep(kQvlUndoRect, onSelection ? 1 : 0);
        l->CommitChanges();
    }
    void RandomStroke(bool onSelection = false) {
        const int32_t W = Pic()->width, H = Pic()->height;
        Stroke(int32_t(rng() % W), int32_t(rng() % H), 1 + int32_t(rng() % W),
               1 + int32_t(rng() % H), onSelection);
    }
    // A change of every layer's pixels, recorded as a whole-picture step.
    void RepaintAll() {
        c_QvlPic* p = Pic();
        p->undo->AddStep(kQvlUndoWhole, 0);
        for (c_QvlLayer* l = p->bottomLayer; l; l = l->above) {
            const bool current = l == p->currentLayer;
            PaintRect(l, rng, 0, 0, p->width, p->height);
            // As an effect ends: the backup no longer holds the pixels before.
            l->DropBackup();
            l->SetChanged(true);
            if (!current) l->Pack(true);
        }
    }
    std::string PicFolder() const { return PortfolioPath(Pic()->GetFolderName().substr(1)); }
    std::string UndoFolder() const { return PicFolder() + "/Undo"; }
    int CountFiles(const std::string& folder) const {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }
};

} // namespace qvltest
