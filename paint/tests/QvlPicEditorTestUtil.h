// A picture view over a portfolio that holds one picture of colour layers, made without
// touching the disk: the start-up counts as done and the picture is linked in by hand.
#pragma once

#include "paint/QvlPicEditor.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"

#include <functional>
#include <memory>

namespace qvlviewtest {

using PixelFn = std::function<QvlRgbaPixel(int32_t x, int32_t y)>;

// Writes fn over the whole of an unpacked colour layer.
inline void Fill(c_QvlLayer* l, const PixelFn& fn) {
    l->Pack(false);
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int32_t y = 0; y < l->height; ++y)
        for (int32_t x = 0; x < l->width; ++x) p[int64_t(y) * l->width + x] = fn(x, y);
    l->SetBlank(false);
}

inline void SetPixel(c_QvlLayer* l, int32_t x, int32_t y, QvlRgbaPixel v) {
    l->Pack(false);
    KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[int64_t(y) * l->width + x] = v;
}

// The composite's word at (x, y): R << 24 | G << 16 | B << 8 | A.
inline QvlRgba8Word CompositeAt(const cQvl_PicEditor& view, int32_t x, int32_t y) {
    return KivHandle_Ptr<QvlRgba8Word>(
        view.composite->pixels)[int64_t(y) * view.composite->width + x];
}

struct ViewScene {
    std::unique_ptr<c_QvlPortfolio> portfolio;
    c_QvlPic* pic = nullptr;
    cQvl_PicEditor* view = nullptr;

    // A w x h picture, no paper, with one colour layer per fill (bottom first).
    void Make(int32_t w, int32_t h, const std::vector<PixelFn>& fills) {
        portfolio = std::make_unique<c_QvlPortfolio>();
        portfolio->startupCounter = 1;
        pic = new c_QvlPic(w, h);
        pic->portfolio = portfolio.get();
        pic->paperOn = 0;
        for (const PixelFn& f : fills) Fill(pic->NewGfxLayer(), f);
        portfolio->firstPic = portfolio->lastPic = portfolio->currentPic = pic;
        view = new cQvl_PicEditor;
    }
    void Destroy() {
        cQvl_PicEditor::ResetForTests();
        view = nullptr;
        portfolio.reset();
        pic = nullptr;
    }
    // The picture's view settings: mode byte, factor or divisor, centre.
    void Zoom(int32_t mode, int32_t amount, int32_t cx, int32_t cy) {
        pic->viewMode = uint8_t(mode);
        if (mode == kQvlZoomMagnified) pic->magnifyFactor = amount;
        if (mode == kQvlZoomReduced) pic->reduceFactor = amount;
        pic->SetViewPos(cx, cy);
    }
    // The view rect a frame would take from its window.
    void ViewRect(int32_t x, int32_t y, int32_t w, int32_t h) {
        view->viewX = x, view->viewY = y, view->viewW = w, view->viewH = h;
    }
};

inline QvlRgbaPixel Opaque(float r, float g, float b) {
    return {r, g, b, 1.0f};
}

} // namespace qvlviewtest
