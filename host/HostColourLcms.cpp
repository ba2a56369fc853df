// Profiles that are not a matrix and curves (look-up tables, CMYK) go through Little CMS.
// Its float transform reads 16-bit and float samples. Whole 8-bit levels, the common case,
// would cost it some 300 ns a pixel; they are read instead from a grid of the profile's own
// conversion into the connection space (Lab or XYZ), sampled by that float transform at the
// nodes of the profile's own table and read between them as Little CMS reads a table
// (tetrahedra; with four inputs, a straight line between two of them). When the table takes
// its inputs through curves that bend before its nodes, the nodes are sampled where those
// curves put them and each level's place among them is the curve's value, so the grid is read
// where Little CMS reads it. Within the table's cells such a profile is linear in the
// connection space, so the grid gives its values; the way from there into sRGB is computed
// for each pixel. A grid is used only when it meets the float transform within kWorst on a
// set of probes, so profiles that bend elsewhere between the nodes keep the float transform.
// Four pixels go through each step together.
#include "host/HostColourTransform.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kivhost {

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

// v, or each of its values, within 0..1.
template <typename V> V Clip(V v) {
    const V low = v > 0.0f ? v : 0.0f; // NaN too becomes 0
    return low < 1.0f ? low : 1.0f;
}

// A pixel loop built twice by GCC: for processors with AVX2 and FMA, chosen at load where
// they are there (a quarter less time), and for the rest.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KIV_WIDER_WHERE_ABLE __attribute__((target_clones("arch=x86-64-v3", "default"), flatten))
#else
#define KIV_WIDER_WHERE_ABLE __attribute__((flatten))
#endif

int Channels(ColourModel m) {
    return m == ColourModel::Rgb ? 3 : m == ColourModel::Grey ? 1 : 4;
}

// The farthest a grid may read from the float transform on the probes (sRGB, 0..1).
constexpr float kWorst = 0.4f / 255.0f;
// Nodes a grid may have: sampling costs the float transform's time for each.
constexpr int64_t kMostNodes = 160000;
using Profile = Owned<cmsHPROFILE, cmsCloseProfile>;
using Transform = Owned<cmsHTRANSFORM, cmsDeleteTransform>;

// The look-up table Little CMS reads for relative colorimetric; null when the profile has none.
const cmsPipeline* TablePipeline(cmsHPROFILE p) {
    for (cmsTagSignature t : {cmsSigDToB1Tag, cmsSigAToB1Tag, cmsSigDToB0Tag, cmsSigAToB0Tag})
        if (cmsIsTag(p, t)) return static_cast<const cmsPipeline*>(cmsReadTag(p, t));
    return nullptr;
}

// The table's grid stage of `inputs` inputs, or null.
cmsStage* GridStage(const cmsPipeline* lut, int inputs) {
    for (cmsStage* s = lut ? cmsPipelineGetPtrToFirstStage(lut) : nullptr; s; s = cmsStageNext(s))
        if (cmsStageType(s) == cmsSigCLutElemType && int(cmsStageInputChannels(s)) == inputs)
            return s;
    return nullptr;
}

// Nodes per input of the table; empty when the profile has none.
std::vector<int> TableNodes(cmsHPROFILE p, int inputs) {
    const cmsStage* s = GridStage(TablePipeline(p), inputs);
    const auto* data = s ? static_cast<const _cmsStageCLutData*>(cmsStageData(s)) : nullptr;
    if (!data || !data->Params) return {};
    std::vector<int> nodes;
    for (int c = 0; c < inputs; ++c) nodes.push_back(int(data->Params->nSamples[c]));
    return nodes;
}

// The curves the table takes each input through before its grid, when it opens with them and
// one of them bends; empty otherwise. The profile owns them.
std::vector<const cmsToneCurve*> BentInputCurves(cmsHPROFILE p, int inputs) {
    const cmsPipeline* lut = TablePipeline(p);
    cmsStage* first = lut ? cmsPipelineGetPtrToFirstStage(lut) : nullptr;
    if (!first || cmsStageType(first) != cmsSigCurveSetElemType ||
        int(cmsStageOutputChannels(first)) != inputs ||
        cmsStageNext(first) != GridStage(lut, inputs))
        return {};
    const auto* data = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(first));
    if (!data || int(data->nCurves) != inputs) return {};
    std::vector<const cmsToneCurve*> curves(data->TheCurves, data->TheCurves + inputs);
    for (const cmsToneCurve* c : curves)
        if (!c) return {};
    if (std::all_of(curves.begin(), curves.end(), cmsIsToneCurveLinear)) return {};
    return curves;
}

// Where one input's nodes lie: the device value (0..1, inks for CMYK) at which the float
// transform is sampled for each node, and each 8-bit level's place on the scale of nodes
// (0 .. nodes - 1).
struct Axis {
    std::vector<float> device;
    std::array<float, 256> at{};
};

// Nodes at evenly spaced device values.
Axis EvenAxis(int nodes) {
    Axis a;
    const int last = nodes - 1;
    for (int j = 0; j < nodes; ++j) a.device.push_back(float(j) / float(last));
    for (int k = 0; k < 256; ++k) a.at[size_t(k)] = float(k) / 255.0f * float(last);
    return a;
}

// Nodes where the input curve puts them: a level's place is the curve's value (within 0..1,
// as the grid reads it) on the node scale, and a node is sampled at the device value whose
// curve value lies nearest to it, among every 16-bit input (a curve of a table reads its input
// at that precision, and any other moves by far less than a node between two of them). False
// when the curve misses a node by more than a hundredth of a cell.
bool CurvedAxis(const cmsToneCurve* curve, int nodes, Axis& a) {
    const int last = nodes - 1;
    const auto place = [&](float x) { return Clip(cmsEvalToneCurveFloat(curve, x)) * float(last); };
    std::vector<float> miss(size_t(nodes), 1.0f);
    a.device.assign(size_t(nodes), 0.0f);
    for (int w = 0; w <= 65535; ++w) {
        const float x = float(w) / 65535.0f, at = place(x);
        const int j = std::clamp(int(at + 0.5f), 0, last);
        if (std::fabs(at - float(j)) < miss[size_t(j)])
            miss[size_t(j)] = std::fabs(at - float(j)), a.device[size_t(j)] = x;
    }
    for (float m : miss)
        if (!(m <= 0.01f)) return false;
    for (int k = 0; k < 256; ++k) a.at[size_t(k)] = place(float(k) / 255.0f);
    return true;
}

class LibraryTransform final : public ColourTransform {
public:
    static std::unique_ptr<LibraryTransform> Make(cmsContext context, cmsHPROFILE source,
                                                  cmsHPROFILE srgb, ColourModel model) {
        const cmsUInt32Number in = model == ColourModel::Rgb    ? TYPE_RGB_FLT
                                   : model == ColourModel::Grey ? TYPE_GRAY_FLT
                                                                : TYPE_CMYK_FLT;
        cmsHTRANSFORM t = cmsCreateTransformTHR(context, source, in, srgb, TYPE_RGB_FLT,
                                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        if (!t) return nullptr;
        std::unique_ptr<LibraryTransform> self(new LibraryTransform(t, model));
        const int inputs = Channels(model);
        // The table's own nodes, placed by its input curves when they bend (the grid is then
        // what Little CMS reads between); the same evenly spaced; a grid of our own.
        std::vector<std::vector<Axis>> grids;
        const std::vector<int> nodes = TableNodes(source, inputs);
        const std::vector<const cmsToneCurve*> curves = BentInputCurves(source, inputs);
        if (!nodes.empty() && !curves.empty()) {
            std::vector<Axis> axes(static_cast<size_t>(inputs));
            bool placed = true;
            for (int c = 0; c < inputs && placed; ++c)
                placed = nodes[size_t(c)] >= 2 && nodes[size_t(c)] <= 256 &&
                         CurvedAxis(curves[size_t(c)], nodes[size_t(c)], axes[size_t(c)]);
            if (placed) grids.push_back(std::move(axes));
        }
        for (const std::vector<int>& even :
             {nodes, std::vector<int>(size_t(inputs), inputs == 4 ? 17 : 33)}) {
            if (int(even.size()) != inputs ||
                std::any_of(even.begin(), even.end(), [](int n) { return n < 2; }))
                continue;
            std::vector<Axis> axes;
            for (int n : even) axes.push_back(EvenAxis(n));
            grids.push_back(std::move(axes));
        }
        for (const std::vector<Axis>& axes : grids)
            if (self->MakeGrid(context, source, srgb, in, axes) && self->GridIsClose())
                break;
            else
                self->nodes_.clear();
        return self;
    }
    ~LibraryTransform() override { cmsDeleteTransform(float_); }

    void Run(float* p, int64_t n, bool levels) const override {
        if (levels && !nodes_.empty()) return RunLevels(p, n);
        constexpr int64_t kPixels = 256;
        float in[kPixels * 4], out[kPixels * 3];
        const int channels = Channels(model_);
        for (int64_t done = 0; done < n; done += kPixels) {
            const int64_t k = std::min(kPixels, n - done);
            float* px = p + done * 4;
            for (int64_t i = 0; i < k; ++i)
                for (int c = 0; c < channels; ++c) {
                    const float v = Clip(px[i * 4 + c]);
                    // Little CMS takes inks as percentages.
                    in[i * channels + c] = model_ == ColourModel::Cmyk ? (1.0f - v) * 100.0f : v;
                }
            cmsDoTransform(float_, in, out, cmsUInt32Number(k));
            for (int64_t i = 0; i < k; ++i) {
                for (int c = 0; c < 3; ++c) px[i * 4 + c] = Clip(out[i * 3 + c]);
                if (model_ == ColourModel::Cmyk) px[i * 4 + 3] = 1.0f;
            }
        }
    }

    bool ReadsLevelsFromTables() const override { return !nodes_.empty(); }

    void RunSamples(const uint8_t* s, int channels, float* p, int64_t n) const override {
        if (nodes_.empty() || channels != Channels(model_))
            return ColourTransform::RunSamples(s, channels, p, n);
        ForChannels([&](auto inputs) {
            constexpr int kChannels = decltype(inputs)::value;
            const auto bytes = [s](int64_t i, int c) { return int32_t(s[i * kChannels + c]); };
            if (lab_) return Pixels<inputs(), true>(p, n, bytes, nullptr);
            Pixels<inputs(), false>(p, n, bytes, nullptr);
        });
    }

private:
    LibraryTransform(cmsHTRANSFORM t, ColourModel model) : float_(t), model_(model) {}

    // Samples the profile's conversion into its connection space at each input's nodes;
    // false when it cannot be made or would be too large. Each node keeps what is
    // linear in the connection space and closest to sRGB: linear sRGB itself (unclipped)
    // from XYZ, which it is a matrix of; from Lab the cube roots of X, Y and Z relative to
    // the white, whose cubes each pixel takes.
    bool MakeGrid(cmsContext context, cmsHPROFILE source, cmsHPROFILE srgb, cmsUInt32Number in,
                  const std::vector<Axis>& axes) {
        const int inputs = Channels(model_);
        if (int(axes.size()) != inputs) return false;
        int64_t count = 1;
        for (const Axis& a : axes) {
            const size_t n = a.device.size();
            if (n < 2 || n > 256) return false;
            count *= int64_t(n);
        }
        if (count > kMostNodes) return false;
        lab_ = cmsGetPCS(source) == cmsSigLabData;
        const Profile pcs(lab_ ? cmsCreateLab4ProfileTHR(context, nullptr)
                               : cmsCreateXYZProfileTHR(context));
        const Transform toPcs(pcs.h ? cmsCreateTransformTHR(context, source, in, pcs.h,
                                                            lab_ ? TYPE_Lab_FLT : TYPE_XYZ_FLT,
                                                            INTENT_RELATIVE_COLORIMETRIC,
                                                            cmsFLAGS_NOCACHE)
                                    : nullptr);
        if (!toPcs.h || !MakeToLinear(srgb)) return false;
        // The last input runs fastest.
        int32_t stride = 1;
        for (int c = inputs - 1; c >= 0; --c) {
            step_[c] = stride;
            stride *= int32_t(axes[size_t(c)].device.size());
        }
        std::vector<float> device(size_t(count) * size_t(inputs));
        for (int64_t i = 0; i < count; ++i)
            for (int c = 0; c < inputs; ++c) {
                const std::vector<float>& d = axes[size_t(c)].device;
                const float v = d[size_t((i / step_[c]) % int64_t(d.size()))];
                device[size_t(i * inputs + c)] = model_ == ColourModel::Cmyk ? v * 100.0f : v;
            }
        std::vector<float> pcsValues(size_t(count) * 3);
        cmsDoTransform(toPcs.h, device.data(), pcsValues.data(), cmsUInt32Number(count));
        nodes_.resize(size_t(count));
        for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i] = NodeOf(&pcsValues[i * 3]);
        // Each 8-bit level's cell and place in it; CMYK levels are inverted inks.
        for (int c = 0; c < inputs; ++c) {
            const int last = int(axes[size_t(c)].device.size()) - 1;
            for (int k = 0; k < 256; ++k) {
                const int level = model_ == ColourModel::Cmyk ? 255 - k : k;
                const float at = axes[size_t(c)].at[size_t(level)];
                const int cell = std::min(int(at), last - 1);
                cell_[c][size_t(k)] = cell * step_[c];
                place_[c][size_t(k)] = at - float(cell);
            }
        }
        return true;
    }

    // A connection-space value as a node holds it.
    Float4 NodeOf(const float* v) const {
        if (lab_) {
            const float fy = (v[0] + 16.0f) / 116.0f;
            return Float4{fy + v[1] / 500.0f, fy, fy - v[2] / 200.0f, 0};
        }
        Float4 rgb{};
        for (int c = 0; c < 3; ++c)
            rgb[c] = m_[c * 3] * v[0] + m_[c * 3 + 1] * v[1] + m_[c * 3 + 2] * v[2];
        return rgb;
    }

    // XYZ into linear sRGB: the inverse of sRGB's colorants, as Little CMS applies it.
    bool MakeToLinear(cmsHPROFILE srgb) {
        cmsMAT3 colorants, inverse;
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                         cmsSigBlueColorantTag};
        for (int c = 0; c < 3; ++c) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tags[c]));
            if (!xyz) return false;
            colorants.v[0].n[c] = xyz->X, colorants.v[1].n[c] = xyz->Y,
            colorants.v[2].n[c] = xyz->Z;
        }
        if (!_cmsMAT3inverse(&colorants, &inverse)) return false;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                m_[r * 3 + k] = float(inverse.v[r].n[k]);
                labM_[r * 3 + k] = float(inverse.v[r].n[k] * (&cmsD50_XYZ()->X)[k]);
            }
        return true;
    }

    // Four pixels' grid values from the levels of their samples, level(i, c) for pixel i
    // from `first` (a tail's missing pixels repeat its last). With three or four inputs, as
    // Little CMS reads a table: the tetrahedron of the cell that holds the point, from the
    // cell's first node along the edges of the inputs in order of their place in the cell,
    // largest first; with four, the first input on a line between two such tetrahedra. The
    // four pixels find their tetrahedra together.
    template <int kInputs, typename L>
    void FromGrid4(const L& level, int64_t first, int k, Float4 (&pcs)[4]) const {
        constexpr int kLast3 = kInputs - 3; // the first of the inputs that make tetrahedra
        int32_t corner[4] = {};
        float place[kInputs][4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const int64_t i = first + (k == 4 ? j : std::min(j, k - 1));
#pragma GCC unroll 4
            for (int c = 0; c < kInputs; ++c) {
                const size_t v = size_t(level(i, c));
                corner[j] += cell_[c][v];
                place[c][j] = place_[c][v];
            }
        }
        // Built from registers: a vector loaded from four separate stores would wait for
        // them to reach the cache.
        const auto lanes = [](const float(&v)[4]) { return Float4{v[0], v[1], v[2], v[3]}; };
        const Float4 line = lanes(place[0]);
        if constexpr (kInputs == 1) {
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                const Float4* n = nodes_.data() + corner[j];
                pcs[j] = n[0] + line[j] * (n[step_[0]] - n[0]);
            }
        } else {
            constexpr int first3 = kLast3;
            const Float4 f[3] = {lanes(place[first3]), lanes(place[first3 + 1]),
                                 lanes(place[first3 + 2])};
            // The largest place's input and the smallest's, without branches (they differ
            // unless all three are equal, where any order gives the same point).
            const Int4 f01 = f[0] >= f[1], f02 = f[0] >= f[2], f12 = f[1] >= f[2];
            const Int4 s0 = Int4{} + step_[first3], s1 = Int4{} + step_[first3 + 1],
                       s2 = Int4{} + step_[first3 + 2];
            const Int4 top = (f01 & f02) ? s0 : f12 ? s1 : s2;
            const Int4 second = s0 + s1 + s2 - ((f02 & f12) ? s2 : f01 ? s1 : s0);
            const Float4 high = Max(Max(f[0], f[1]), f[2]), low = Min(Min(f[0], f[1]), f[2]);
            const Float4 middle = Max(Min(f[0], f[1]), Min(Max(f[0], f[1]), f[2]));
            const int32_t last = step_[first3] + step_[first3 + 1] + step_[first3 + 2];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                const Walk w{{top[j], second[j], last}, {high[j], middle[j], low[j]}};
                const Float4* n = nodes_.data() + corner[j];
                if constexpr (kInputs == 3) {
                    pcs[j] = Along(n, w);
                } else {
                    const Float4 near = Along(n, w), far = Along(n + step_[0], w);
                    pcs[j] = near + line[j] * (far - near);
                }
            }
        }
    }

    static Float4 Max(Float4 a, Float4 b) {
        return a > b ? a : b;
    }
    static Float4 Min(Float4 a, Float4 b) {
        return a < b ? a : b;
    }

    struct Walk {
        int32_t to[3]; // node offsets from the cell's first node
        float by[3];   // the places in that order
    };
    static Float4 Along(const Float4* n, const Walk& w) {
        const Float4 n0 = n[0], n1 = n[w.to[0]], n2 = n[w.to[1]], n3 = n[w.to[2]];
        return n0 + w.by[0] * (n1 - n0) + w.by[1] * (n2 - n1) + w.by[2] * (n3 - n2);
    }

    // Four pixels' node values into their sRGB R, G, B at p (four floats a pixel) and
    // alpha[i]. The four go through each step together, a channel in a register.
    template <bool kLab> void Store4(const Float4 (&node)[4], const Float4& alpha, float* p) const {
        Float4 v[3], unused;
        Transpose(node[0], node[1], node[2], node[3], v[0], v[1], v[2], unused);
        if (kLab) { // cube roots relative to the white into XYZ relative to it, into sRGB
            Float4 xyz[3];
#pragma GCC unroll 4
            for (int c = 0; c < 3; ++c) {
                constexpr float kEdge = 6.0f / 29.0f, kSlope = 108.0f / 841.0f;
                const Float4 f = v[c];
                xyz[c] = f > kEdge ? f * f * f : kSlope * (f - 4.0f / 29.0f);
            }
#pragma GCC unroll 4
            for (int c = 0; c < 3; ++c)
                v[c] =
                    labM_[c * 3] * xyz[0] + labM_[c * 3 + 1] * xyz[1] + labM_[c * 3 + 2] * xyz[2];
        }
        Float4 out[4];
        Transpose(Encode(v[0]), Encode(v[1]), Encode(v[2]), alpha, out[0], out[1], out[2], out[3]);
        std::memcpy(p, out, sizeof out);
    }

    // Four linear values clipped and in sRGB's encoding: its straight start up to
    // 0.0031308, then 1.055 x^(1 / 2.4) - 0.055 as a polynomial in t = x^(1 / 4), fitted at
    // Chebyshev nodes (within 1e-5 of the curve in float).
    static Float4 Encode(Float4 linear) {
        linear = Clip(linear);
        const Float4 t = Sqrt(Sqrt(linear));
        const Float4 e =
            ((((-0.06275899f * t + 0.27275224f) * t - 0.55755565f) * t + 1.24421400f) * t +
             0.16497400f) *
                t -
            0.06162971f;
        return linear <= 0.0031308f ? linear * 12.92f : e;
    }

    static Float4 Sqrt(Float4 v) {
#if defined(__SSE__)
        return __builtin_ia32_sqrtps(v);
#else
        for (int i = 0; i < 4; ++i) v[i] = std::sqrt(v[i]);
        return v;
#endif
    }

    static void Transpose(Float4 a, Float4 b, Float4 c, Float4 d, Float4& e, Float4& f, Float4& g,
                          Float4& h) {
        const Float4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5),
                     cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5),
                     ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7),
                     cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        e = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
        f = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
        g = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
        h = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
    }

    void RunLevels(float* p, int64_t n) const {
        const auto levels = [p](int64_t i, int c) {
            return int32_t(Clip(p[i * 4 + c]) * 255.0f + 0.5f);
        };
        const float* alpha = model_ == ColourModel::Cmyk ? nullptr : p + 3;
        ForChannels([&](auto inputs) {
            if (lab_) return Pixels<inputs(), true>(p, n, levels, alpha);
            Pixels<inputs(), false>(p, n, levels, alpha);
        });
    }

    // f with the input count as a constant.
    template <typename F> void ForChannels(const F& f) const {
        switch (Channels(model_)) {
        case 1:
            return f(std::integral_constant<int, 1>());
        case 3:
            return f(std::integral_constant<int, 3>());
        default:
            return f(std::integral_constant<int, 4>());
        }
    }

    // Pixels [0, n) into p from level(i, c), the level of input c of pixel i; alpha 1.0, or
    // from alpha[i * 4]. A run of pixels is read, then written: each of the two steps is short
    // enough for the processor to work on several groups at once.
    template <int kInputs, bool kLab, typename L>
    KIV_WIDER_WHERE_ABLE void Pixels(float* p, int64_t n, const L& level,
                                     const float* alpha) const {
        constexpr int kRun = 64;
        Float4 node[kRun] = {}, a[kRun / 4];
        for (int64_t start = 0; start < n; start += kRun) {
            const int run = int(std::min<int64_t>(kRun, n - start));
            for (int g = 0; g < run; g += 4) {
                const int k = std::min(4, run - g);
                float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                if (alpha)
                    for (int j = 0; j < 4; ++j) v[j] = alpha[(start + g + std::min(j, k - 1)) * 4];
                a[g / 4] = Float4{v[0], v[1], v[2], v[3]};
                FromGrid4<kInputs>(level, start + g, k, *reinterpret_cast<Float4(*)[4]>(&node[g]));
            }
            for (int g = 0; g < run; g += 4) {
                const Float4(&group)[4] = *reinterpret_cast<const Float4(*)[4]>(&node[g]);
                float* out = p + (start + g) * 4;
                if (run - g >= 4) {
                    Store4<kLab>(group, a[g / 4], out);
                    continue;
                }
                float tail[16];
                Store4<kLab>(group, a[g / 4], tail);
                std::memcpy(out, tail, size_t(run - g) * 4 * sizeof(float));
            }
        }
    }

    // Farthest the grid reads from the float transform over every level of each input with
    // the others at varied levels, and pseudo-random mixes.
    bool GridIsClose() const {
        const int channels = Channels(model_);
        std::vector<float> probe;
        uint32_t seed = 12345;
        for (int i = 0; i < 6144; ++i)
            for (int c = 0; c < 4; ++c) {
                seed = seed * 1103515245u + 12345u;
                const int level = c == i % channels && i < 256 * channels ? (i / channels) % 256
                                                                          : int(seed >> 24);
                probe.push_back(c < channels ? float(level) / 255.0f : 1.0f);
            }
        std::vector<float> grid = probe, exact = probe;
        const int64_t n = int64_t(probe.size() / 4);
        Run(exact.data(), n, false);
        RunLevels(grid.data(), n);
        for (size_t i = 0; i < grid.size(); ++i)
            if (!(std::fabs(grid[i] - exact[i]) <= kWorst)) return false;
        return true;
    }

    cmsHTRANSFORM float_;
    ColourModel model_;
    std::vector<Float4> nodes_; // empty: levels go through the float transform too
    bool lab_ = false;
    int32_t step_[4] = {};
    std::array<int32_t, 256> cell_[4]{}; // a level's cell as its first node's index offset
    std::array<float, 256> place_[4]{};  // and its place within the cell, 0..1
    float m_[9] = {};                    // XYZ to linear sRGB
    float labM_[9] = {};                 // XYZ relative to the white to linear sRGB
};

} // namespace

std::unique_ptr<ColourTransform> MakeLibraryTransform(cmsContext context, cmsHPROFILE source,
                                                      cmsHPROFILE srgb, ColourModel model) {
    return LibraryTransform::Make(context, source, srgb, model);
}

} // namespace kivhost
