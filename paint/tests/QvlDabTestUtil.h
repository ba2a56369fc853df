// A small canvas with a stroke context over it, for driving dabs and kernels directly, and
// the coverage of a tip computed the long way for golden comparisons.
#pragma once

#include "paint/QvlDab.h"
#include "paint/QvlTipGeometry.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"

#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qvldabtest {

// A picture of one colour layer with its backup and work map, and a context over it.
struct Canvas {
    // Undo steps are files in the picture's folder (EnableUndo).
    std::unique_ptr<KivTestHome> home;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<c_QvlPic> pic;
    c_QvlLayer* layer = nullptr;
    QvlStrokeContext ctx;
    float paint[3] = {0.25f, 0.5f, 0.75f};
    float highlight[3] = {2.0f, 1.5f, 0.25f};
    float inner[3] = {1.0f, 0.0f, 0.0f};
    float outer[3] = {0.0f, 0.0f, 0.5f};

    Canvas(int32_t w, int32_t h, bool wrapX, bool wrapY, cKiv_ToolBox* box) {
        pic = std::make_unique<c_QvlPic>(w, h);
        layer = pic->NewGfxLayer();
        layer->Pack(false);
        pic->repeatX = wrapX, pic->repeatY = wrapY;
        ctx.toolBox = box;
        ctx.pic = pic.get();
        ctx.layer = layer;
        ctx.pixels = KivHandle_Ptr<float>(layer->pixels);
        ctx.backup = KivHandle_Ptr<float>(layer->GetBackup());
        ctx.workMap = KivHandle_Ptr<float>(pic->GetWorkMap());
        ctx.width = w, ctx.height = h;
        ctx.wrapX = wrapX, ctx.wrapY = wrapY;
        ctx.size = 1, ctx.hardness = 1, ctx.profile = 0.5f, ctx.strength = 1;
        ctx.colors[kQvlColorHighlight] = highlight;
        ctx.colors[kQvlColorPaint] = paint;
        ctx.colors[kQvlColorInnerEdge] = inner;
        ctx.colors[kQvlColorOuterEdge] = outer;
    }
    // Gives the picture a portfolio's folder in a throw-away home and an undo history.
    void EnableUndo() {
        home = std::make_unique<KivTestHome>();
        portfolio = std::make_unique<c_QvlPortfolio>();
        pic->portfolio = portfolio.get();
        pic->SetName("Dabs");
        pic->number = 1;
        pic->undo = new c_QvlUndo(pic.get());
    }
    QvlRgbaPixel& Px(int32_t x, int32_t y) {
        return reinterpret_cast<QvlRgbaPixel*>(ctx.pixels)[y * ctx.width + x];
    }
    float Map(int32_t x, int32_t y) const { return ctx.workMap[y * ctx.width + x]; }
    // Every pixel's alpha, row by row.
    std::vector<float> Alphas() {
        std::vector<float> a;
        for (int32_t y = 0; y < ctx.height; ++y)
            for (int32_t x = 0; x < ctx.width; ++x) a.push_back(Px(x, y).a);
        return a;
    }
};

// A fresh tool box with its tip tables for every test.
class DabFixture : public ::testing::Test {
protected:
    cKiv_ToolBox* box = nullptr;
    void SetUp() override {
        KivHandle_InitTable();
        QvlServices_ResetForTests();
        QvlDab_ResetForTests();
        box = new cKiv_ToolBox;
        box->Init();
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        QvlServices_ResetForTests();
        QvlUndo_ResetForTests();
        KivHandle_FreeAll();
    }
};

// A stroke-point list ended by a point of time -1.
inline std::vector<QvlStrokePoint> Points(std::initializer_list<std::pair<float, float>> xy,
                                          int32_t firstNumber = 1, bool lastIsRelease = false) {
    std::vector<QvlStrokePoint> p;
    int32_t n = firstNumber;
    for (auto [x, y] : xy) p.push_back({x, y, 1.0f, 0.01f, n++, 0, 0});
    if (lastIsRelease && !p.empty()) p.back().last = 1;
    p.push_back({0, 0, 1.0f, -1.0f, 0, 0, 0});
    return p;
}

// The coverage as the tip's definition reads, the long way: every cell of the square from
// the table's own formula for a table of width a, then the row shift into a new array,
// then the column shift into another.
inline std::vector<float> ReferenceCoverage(const QvlTipGeometry& tip, int32_t a) {
    const int32_t g = tip.baseWidth, ng = (g + 1) / 2, o = (a - g) / 2, na = (a + 1) / 2;
    auto table = [&](int32_t i, int32_t j) {
        if (i == na - 1 && j == na - 1) return 0.0f;
        const double half = a / 2.0, y = half - 0.5 - i, x = half - 0.5 - j;
        double sum = 0;
        for (double dy : {-0.25, 0.25})
            for (double dx : {-0.25, 0.25})
                sum += std::sqrt((x + dx) * (x + dx) + (y + dy) * (y + dy));
        const double d = sum / 4.0 / half;
        return float(d < 1.0 ? d : 1.0);
    };
    const float q = float(a) / tip.extent, k = tip.edgeFactor, p = tip.profile;
    std::vector<float> sq(size_t(g) * g);
    for (int32_t r = 0; r < g; ++r)
        for (int32_t c = 0; c < g; ++c) {
            const int32_t i = r < ng ? r : g - 1 - r, j = c < ng ? c : g - 1 - c;
            const float d = table(o + i, o + j);
            const float t = 1.0f - d * q;
            const float lin = (t > 0 ? t : 0) * k;
            float v;
            if (p == 0.5f) {
                v = std::min(1.0f, lin);
            } else if (p > 0.5f) {
                const float m = 2 * (p - 0.5f), b = std::min(1.0f, lin);
                v = b * (1 - m) + (1 - (1 - b) * (1 - b)) * m;
            } else {
                const float m = 1 - 2 * p, b = lin, b2 = b * (1 - m) + b * b * m;
                v = b2 < 0.8f ? b2 * (1 - m) + 0.64f * b2 * m : b2 * (1 - m) + b2 * b2 * b2 * m;
                v = std::min(1.0f, v);
            }
            sq[size_t(r) * g + c] = v * tip.strength;
        }
    const float fx = tip.offsetX < 0 ? tip.offsetX + 1 : tip.offsetX;
    const float fy = tip.offsetY < 0 ? tip.offsetY + 1 : tip.offsetY;
    const int32_t w = tip.offsetX != 0 ? g + 1 : g, h = tip.offsetY != 0 ? g + 1 : g;
    std::vector<float> rows(size_t(w) * g);
    for (int32_t r = 0; r < g; ++r)
        for (int32_t i = 0; i < w; ++i) {
            auto old = [&](int32_t c) { return c < 0 || c >= g ? 0.0f : sq[size_t(r) * g + c]; };
            rows[size_t(r) * w + i] = w == g ? old(i) : (1 - fx) * old(i) + fx * old(i - 1);
        }
    std::vector<float> out(size_t(w) * h);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t i = 0; i < w; ++i) {
            auto old = [&](int32_t rr) {
                return rr < 0 || rr >= g ? 0.0f : rows[size_t(rr) * w + i];
            };
            out[size_t(r) * w + i] = h == g ? old(r) : (1 - fy) * old(r) + fy * old(r - 1);
        }
    return out;
}

} // namespace qvldabtest
