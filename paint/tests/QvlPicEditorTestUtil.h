// A picture view over a portfolio that holds one picture of colour layers, made without
// touching the disk: the start-up counts as done and the picture is linked in by hand.
#pragma once

#include "paint/QvlPicEditor.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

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

// Three layers for pictures of height `picH`: a checked floor shading downward, a soft red
// disc over it, translucent green stripes on top.
inline std::vector<PixelFn> ThreeLayers(int32_t picH) {
    return {
        [picH](int32_t x, int32_t y) {
            const bool dark = ((x / 16) + (y / 16)) & 1;
            return Opaque(0.05f, 0.1f + 0.1f * dark, 0.3f + 0.4f * float(y) / float(picH));
        },
        [](int32_t x, int32_t y) {
            const float dx = float(x - 70), dy = float(y - 55);
            const float d = std::sqrt(dx * dx + dy * dy);
            return QvlRgbaPixel{1.0f, 0.1f, 0.05f, std::clamp((40.0f - d) / 10.0f, 0.0f, 1.0f)};
        },
        [](int32_t x, int32_t y) {
            const bool stripe = ((x + y) / 8) % 3 == 0;
            return QvlRgbaPixel{0.1f, 1.0f, 0.2f, stripe ? 0.6f : 0.0f};
        },
    };
}

} // namespace qvlviewtest
