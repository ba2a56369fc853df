// The blur, sharpen, edge and bloom effects. Blur radii are turned into the blur's width by
// dividing by 2.5; every pass reads or writes only what the road merges or restores.
#include "paint/QvlFxPasses.h"

#include "picture/FxBlur.h"
#include "picture/FxRow.h"
#include "picture/FxRowWalk.h"

#include <algorithm>
#include <vector>

using qvlfx::As;
using qvlfx::Canvas;

namespace {

float Width(float radius) {
    return radius / 2.5f;
}

// The soft threshold: the difference less the threshold's size, 0 within it.
inline float Soften(float d, float t) {
    // With t = 0.1, a difference of 0.3 gives 0.2, -0.3 gives -0.2 and 0.05 gives 0, so the result
    // has no jump at the threshold.
    return d > t ? d - t : (d < -t ? d + t : 0.0f);
}

// The sharp pixel plus its softened difference to the blurred one, per channel.
template <typename Channel> void AddDifference(QvlSpan* s, Channel channel) {
    // On entry d holds the blurred pixel and is overwritten in place, so a channel must be read
    // before it is written.
    FxWalkSourceDestination(s, [&](const QvlRgbaPixel& old, QvlRgbaPixel& d) {
        // Written as a negated test so that a NaN alpha lands here too. The blurred colour stays
        // in the other channels.
        if (!(old.a > 0.0f)) {
            d.a = 0.0f;
            return;
        }
        // Old 0.8, blurred 0.6, threshold 0.05 and gain 1.5 give 0.8 + 0.15 * 1.5 = 1.025; nothing
        // is clamped.
        d.r = old.r + Soften(old.r - d.r, channel.t[0]) * channel.k[0];
        d.g = old.g + Soften(old.g - d.g, channel.t[1]) * channel.k[1];
        d.b = old.b + Soften(old.b - d.b, channel.t[2]) * channel.k[2];
        // The old alpha replaces the blurred one, so sharpening leaves the layer's outline where
        // it was.
        d.a = old.a;
    });
}

// Thresholds and gains (1.0 is 100 %) in r, g, b order. The kernels fill it by position, t before
// k.
struct Channels {
    float t[3];
    float k[3];
};

} // namespace

void FxRow_UnsharpAddDifference(QvlSpan* s, void* params) {
    const auto& p = *static_cast<const ns_GfxLayFx_UnsharpMask::s_Pars*>(params);
    const float k = p.amount / 100.0f;
    AddDifference(s, Channels{{p.threshold, p.threshold, p.threshold}, {k, k, k}});
}

void FxRow_UnsharpAddDifferenceRgb(QvlSpan* s, void* params) {
    const auto& p = *static_cast<const ns_GfxLayFx_UnsharpMask_xy::s_Pars*>(params);
    AddDifference(s, Channels{{p.threshold[0], p.threshold[1], p.threshold[2]},
                              {p.amount[0] / 100.0f, p.amount[1] / 100.0f, p.amount[2] / 100.0f}});
}

namespace ns_GfxLayFx_GaussianBlur {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const float w = Width(As<s_Pars>(base).radius);
    return qvlfx::BlurRgba(c.Grown(0, c.pixels), w, w);
}
} // namespace ns_GfxLayFx_GaussianBlur

namespace ns_GfxLayFx_GaussianBlur_xy {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const s_Pars& p = As<s_Pars>(base);
    return qvlfx::BlurRgba(c.Grown(0, c.pixels), Width(p.radiusX), Width(p.radiusY));
}
} // namespace ns_GfxLayFx_GaussianBlur_xy

namespace ns_GfxLayFx_MotionBlur {
namespace {
// Builds a symmetric kernel that falls off linearly from the centre. Range 2 gives 0.5, 1, 1, 1,
// 0.5 before scaling and 0.125, 0.25, 0.25, 0.25, 0.125 after it.
std::vector<double> Weights(int32_t range) {
    // Keeps the division by n valid. A range of 0 acts as 1, three equal weights of a third.
    const int32_t n = std::max(range, 1);
    std::vector<double> w(size_t(2 * n + 1));
    w[size_t(n)] = 1.0;
    double side = 0.0;
    for (int32_t d = 1; d <= n; ++d) {
        const double v = 1.0 - double(d - 1) / double(n);
        w[size_t(n - d)] = w[size_t(n + d)] = v;
        side += v;
    }
    // The centre counts once and a side twice; dividing by this makes the weights total 1, which
    // keeps even areas at their brightness.
    const double sum = 1.0 + 2.0 * side;
    for (double& v : w) v /= sum;
    return w;
}
} // namespace

bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const s_Pars& p = As<s_Pars>(base);
    const std::vector<double> w = Weights(p.range);
    const bool vertical = p.direction == 1;
    // One full canvas line along the motion, computed in 64 bits so that the limit is tested
    // before the size is narrowed for the allocation.
    const int64_t line = int64_t(vertical ? c.H : c.W) * int64_t(sizeof(QvlRgbaPixel));
    if (line > int64_t(kKivHandleMaxSize)) return false;
    KivHandle scratch = KivHandle_Alloc(uint32_t(line));
    if (!scratch) return false;
    auto convolve = vertical ? FxConvolveRgbaVertical : FxConvolveRgbaHorizontal;
    const bool ok = convolve(c.pixels, c.W, c.H, c.x, c.y, c.w, c.h, c.wrapX, c.wrapY,
                             int32_t(w.size()), w.data(), scratch);
    KivHandle_Free(&scratch);
    return ok;
}
} // namespace ns_GfxLayFx_MotionBlur

namespace ns_GfxLayFx_Sharpen {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    // Squaring gives finer steps at the low end: 50 gives 13.5 and 100 gives 51.
    const double i = double(As<s_Pars>(base).intensity) / 100.0;
    FxSharpenParams k{float(50.0 * i * i) + 1.0f};
    // Reads neighbours from the backup, since neighbours in c.pixels may already be sharpened.
    qvlfx::Piece(FxRow_Sharpen3x3, &k, c.Grown(0), c.backup, c.pixels);
    return true;
}
} // namespace ns_GfxLayFx_Sharpen

namespace ns_GfxLayFx_UnsharpMask {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    // A copy, because the kernel takes a non-const pointer and the record is const.
    s_Pars p = As<s_Pars>(base);
    const float w = Width(p.radius);
    if (!qvlfx::BlurRgba(c.Grown(0, c.pixels), w, w)) return false;
    qvlfx::Span(FxRow_UnsharpAddDifference, &p, c.Grown(0), c.backup, c.pixels);
    return true;
}
} // namespace ns_GfxLayFx_UnsharpMask

namespace ns_GfxLayFx_UnsharpMask_xy {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    s_Pars p = As<s_Pars>(base);
    if (!qvlfx::BlurRgba(c.Grown(0, c.pixels), Width(p.radiusX), Width(p.radiusY))) return false;
    qvlfx::Span(FxRow_UnsharpAddDifferenceRgb, &p, c.Grown(0), c.backup, c.pixels);
    return true;
}
} // namespace ns_GfxLayFx_UnsharpMask_xy

namespace ns_GfxLayFx_Laplace {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const s_Pars& p = As<s_Pars>(base);
    const QvlFxRegion r = c.Grown(0);
    qvlfx::Piece(FxRow_Laplace3x3, nullptr, r, c.backup, c.pixels);
    const float f = qvlfx::Percent(p.contrast);
    FxContrastRgbParams contrast{0, 0, 0, f, f, f};
    qvlfx::Span(FxRow_ContrastRgb, &contrast, r, nullptr, c.pixels);
    // Difference with black gives absolute values; the others lift the differences.
    FxColourOverParams black{0, 0, 0, 1.0f, 5}, grey{0.5f, 0.5f, 0.5f, 1.0f, 1},
        white{1, 1, 1, 1.0f, 1}, whiteMinus{1, 1, 1, 1.0f, 58};
    FxColourOverParams* first = nullptr;
    FxColourOverParams* second = nullptr;
    // For a difference of -0.3 the appearances 0 to 4 give -0.3, 0.3, 0.2, 0.7 and 0.7. Case 3
    // needs its two passes in this order, the absolute value before the subtraction from one.
    switch (p.appearance) {
    case 1:
        first = &black;
        break;
    case 2:
        first = &grey;
        break;
    case 3:
        first = &black, second = &whiteMinus;
        break;
    case 4:
        first = &white;
        break;
    default:
        break;
    }
    qvlfx::Span(FxRow_ColourOver, first, r, nullptr, c.pixels);
    qvlfx::Span(FxRow_ColourOver, second, r, nullptr, c.pixels);
    return true;
}
} // namespace ns_GfxLayFx_Laplace

namespace ns_GfxLayFx_BloomRgb_xy {
namespace {
// amount x (after / before); a channel with nothing above its threshold gets no bloom.
float Factor(float amount, float before, float after) {
    // Amount 150 with peaks 0.5 before and 0.2 after gives 1.5 * 0.4 = 0.6. The test also guards
    // the division.
    return before > 0.0f ? amount / 100.0f * (after / before) : 0.0f;
}
} // namespace

bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const s_Pars& p = As<s_Pars>(base);
    const float sx = Width(p.radiusX), sy = Width(p.radiusY);
    // The blur draws on pixels beyond the rectangle, so the bloom plane is filled this much wider.
    // Radius 10 gives width 4 and a margin of 14 + 2 = 16.
    const int32_t mx = int32_t(3.5 * double(sx)) + 2, my = int32_t(3.5 * double(sy)) + 2;
    qvlfx::Scratch scratch(c, 1, 0);
    if (!scratch.Ok()) return false;
    QvlRgbaPixel* bloom = scratch.Colour(0);
    const QvlFxRegion r = c.Grown(0);

    FxRgbParams threshold{p.threshold[0], p.threshold[1], p.threshold[2]};
    qvlfx::Span(FxRow_SubtractThreshold, &threshold, c.Grown(mx, my), c.pixels, bloom);
    FxRgbParams before, after;
    FxMaxRgb_Start(&before);
    // The peak must be taken before the blur overwrites the same plane.
    qvlfx::Span(FxRow_MaxRgb, &before, r, bloom, nullptr);
    if (!qvlfx::BlurRgba(c.Grown(0, bloom), sx, sy)) return false;
    FxMaxRgb_Start(&after);
    qvlfx::Span(FxRow_MaxRgb, &after, r, bloom, nullptr);

    FxContrastRgbParams scale{0,
                              0,
                              0,
                              Factor(p.amount[0], before.r, after.r),
                              Factor(p.amount[1], before.g, after.g),
                              Factor(p.amount[2], before.b, after.b)};
    qvlfx::Span(FxRow_ContrastRgb, &scale, r, nullptr, bloom);
    // c.pixels is changed only from here on, after the last step that can fail. Capping at the
    // thresholds makes room for the bloom added next.
    qvlfx::Span(FxRow_CapRgb, &threshold, r, nullptr, c.pixels);
    FxBlendParams add{1.0f, 1};
    qvlfx::Span(FxRow_BlendByMode, &add, r, bloom, c.pixels);
    return true;
}
} // namespace ns_GfxLayFx_BloomRgb_xy
