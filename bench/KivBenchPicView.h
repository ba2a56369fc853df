// The picture view the view benchmarks draw: a 4000 x 3000 picture of three colour layers
// and an HSV filter layer, shown at actual size in a 1280 x 960 view on an offscreen Mesa
// context, its first frame drawn (the composite and the textures made).
#pragma once

#include "foundation/KivHandle.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGL.h"

#include <memory>
#include <vector>

struct KivBenchPicView {
    static constexpr int32_t kPicW = 4000, kPicH = 3000, kViewW = 1280, kViewH = 960;

    KivHostOffscreen* context = nullptr;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    c_QvlPic* pic = nullptr;
    std::unique_ptr<cQvl_PicEditor> view;
    std::vector<c_QvlLayer*> layers;

    KivBenchPicView() {
        KivHandle_InitTable();
        context = KivHost_CreateOffscreenContext(64, 64);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {kViewW, kViewH};
        if (!context || KivGL_Init(0) != 0) return;
        portfolio = std::make_unique<c_QvlPortfolio>();
        portfolio->startupCounter = 1;
        portfolio->CreateFilterFactory();
        pic = new c_QvlPic(kPicW, kPicH);
        pic->portfolio = portfolio.get();
        for (int32_t i = 0; i < 4; ++i) {
            c_QvlLayer* l = i == 2 ? pic->NewFilterLayer() : pic->NewGfxLayer();
            if (!l) return;
            if (i == 2)
                static_cast<c_QvlLayer_Filter*>(l)->SetFilterType(kQvlFilterHSV);
            else
                Fill(l, 0.3f + 0.2f * float(i));
            layers.push_back(l);
        }
        portfolio->firstPic = portfolio->lastPic = portfolio->currentPic = pic;
        pic->viewMode = kQvlViewActualSize;
        pic->SetViewPos(kPicW / 2, kPicH / 2);
        view = std::make_unique<cQvl_PicEditor>();
        view->viewX = view->viewY = 0;
        view->viewW = kViewW, view->viewH = kViewH;
        Frame();
    }
    ~KivBenchPicView() {
        view.reset();
        portfolio.reset();
        KivGL_Reset();
        KivHost_DestroyOffscreenContext(&context);
        KivHandle_FreeAll();
    }
    KivBenchPicView(const KivBenchPicView&) = delete;
    KivBenchPicView& operator=(const KivBenchPicView&) = delete;

    bool Ready() const { return view && view->composite && view->picTexture; }
    void Frame() {
        view->Draw(nullptr);
        glFinish();
    }

    // An unpacked layer of a fixed noise whose colour depends on seed.
    static void Fill(c_QvlLayer* l, float seed) {
        l->Pack(false);
        auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        const uint64_t n = uint64_t(l->width) * uint64_t(l->height);
        for (uint64_t i = 0; i < n; ++i) {
            const float v = float((i * 2654435761u) >> 24 & 255) / 255.0f;
            p[i] = {v * seed, 1.0f - v, 0.5f * seed, 0.3f + 0.6f * v};
        }
        l->SetBlank(false);
    }
};
