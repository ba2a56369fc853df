// A tool box over a small picture of one colour layer, with tools that record what the
// dispatcher hands them.
#pragma once

#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"

#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qvltooltest {

inline c_QvlPic* gPic = nullptr;

// A brush tip that keeps every batch and, like a pen, raises the work map under each point
// inside the picture and marks it changed; the base ends the stroke on the release point.
class RecordingTip : public cQvl_ToolFreehandTip {
public:
    std::vector<std::vector<QvlStrokePoint>> batches;
    uint8_t clearSubPixel = 0;

    RecordingTip(QvlToolId toolId, QvlToolId complement) {
        id = toolId;
        complementId = complement;
    }
    void Prepare(QvlStrokeContext* ctx) override {
        if (clearSubPixel) ctx->subPixel = 0;
    }
    void DrawPoints(QvlStrokePoint* points, QvlStrokeContext* ctx) override {
        batches.emplace_back();
        for (QvlStrokePoint* p = points; p->time >= 0; ++p) {
            batches.back().push_back(*p);
            const int32_t x = int32_t(p->x), y = int32_t(p->y);
            if (x >= 0 && y >= 0 && x < ctx->width && y < ctx->height) {
                ctx->workMap[y * ctx->width + x] = 1.0f;
                ctx->layer->AddChangedRect(x, y, 1, 1);
            }
        }
        cQvl_ToolFreehandTip::DrawPoints(points, ctx);
    }
    std::vector<QvlStrokePoint> All() const {
        std::vector<QvlStrokePoint> all;
        for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

class ToolBoxTest : public ::testing::Test {
protected:
    // Undo steps are files in the picture's folder, so the picture has a portfolio's folder
    // in a throw-away home.
    KivTestHome home;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<c_QvlPic> pic;
    cKiv_ToolBox* box = nullptr;
    RecordingTip* tip = nullptr;

    void SetUp() override {
        KivHandle_InitTable();
        QvlServices_ResetForTests();
        pic = std::make_unique<c_QvlPic>(64, 48);
        pic->NewGfxLayer();
        portfolio = std::make_unique<c_QvlPortfolio>();
        pic->portfolio = portfolio.get();
        pic->SetName("Tools");
        pic->number = 1;
        pic->undo = new c_QvlUndo(pic.get());
        gPic = pic.get();
        QvlToolBox_SetCurrentPicSource([] { return gPic; });
        box = new cKiv_ToolBox;
        tip = new RecordingTip(1, 2);
        box->AddTool(tip);
        box->Init();
        QvlToolBox_RegisterServices();
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        QvlToolBox_SetCurrentPicSource(nullptr);
        QvlServices_ResetForTests();
        gPic = nullptr;
        pic.reset();
        portfolio.reset();
        QvlUndo_ResetForTests();
        KivHandle_FreeAll();
    }
    // Adds a tool to the list and gives it to the left button.
    template <class Tool> Tool* Use() {
        auto* t = new Tool;
        box->AddTool(t);
        box->primaryTool = t;
        return t;
    }
    c_QvlLayer* Layer() { return pic->GetCurrentLayer(); }
    // Left-button events at the given picture position; times in seconds.
    void Press(float x, float y, double t = 0) { box->OnPictureInput(1, 0, t, 1, x, y); }
    void Drag(float x, float y, double t) { box->OnPictureInput(1, 0, t, 4, x, y); }
    void Release(float x, float y, double t) { box->OnPictureInput(1, 0, t, 2, x, y); }
    bool WorkMapClear() {
        const float* m = KivHandle_Ptr<float>(pic->workMap);
        for (int32_t i = 0; m && i < pic->width * pic->height; ++i)
            if (m[i] != 0.0f) return false;
        return true;
    }
};

} // namespace qvltooltest
