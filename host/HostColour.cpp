// Conversions into sRGB through Little CMS. Matrix-and-curve descriptions (nearly every RGB
// and grey profile, and every calibrated header) run from tables of the profile's own curves,
// evaluated by Little CMS, and the 3 x 3 matrix it would apply: its float transform gives the
// same values at a fraction of the cost. Other profiles (look-up tables, CMYK) run through
// Little CMS itself (HostColourLcms.cpp).
#include "host/HostColour.h"

#include "host/HostColourTransform.h"
#include "host/HostImage.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>

namespace kivhost {

namespace {

void Quiet(cmsContext, cmsUInt32Number, const char*) {}

// One context for every profile and transform; errors are not printed.
cmsContext Context() {
    static const cmsContext context = [] {
        cmsContext c = cmsCreateContext(nullptr, nullptr);
        if (c) cmsSetLogErrorHandlerTHR(c, Quiet);
        return c;
    }();
    return context;
}

using Profile = Owned<cmsHPROFILE, cmsCloseProfile>;
using Curve = Owned<cmsToneCurve*, cmsFreeToneCurve>;

// In this form each step is one SSE min or max (no branch to mispredict on varied pixels).
float Clip(float v) {
    const float low = v > 0.0f ? v : 0.0f; // NaN too becomes 0
    return low < 1.0f ? low : 1.0f;
}

cmsHPROFILE CalibratedProfile(const Calibrated& c, ColourModel model) {
    for (const double* xy : {c.white, c.red, c.green, c.blue})
        if (!(xy[0] >= 0 && xy[0] <= 1 && xy[1] > 1e-6 && xy[1] <= 1)) return nullptr;
    for (double e : c.exponent)
        if (!(e > 0.01 && e < 20)) return nullptr;
    const cmsCIExyY white{c.white[0], c.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{
        {c.red[0], c.red[1], 1.0}, {c.green[0], c.green[1], 1.0}, {c.blue[0], c.blue[1], 1.0}};
    const Curve r(cmsBuildGamma(Context(), c.exponent[0])),
        g(cmsBuildGamma(Context(), c.exponent[1])), b(cmsBuildGamma(Context(), c.exponent[2]));
    if (!r.h || !g.h || !b.h) return nullptr;
    if (model == ColourModel::Grey) return cmsCreateGrayProfileTHR(Context(), cmsD50_xyY(), r.h);
    cmsToneCurve* curves[3] = {r.h, g.h, b.h};
    return cmsCreateRGBProfileTHR(Context(), &white, &primaries, curves);
}

cmsHPROFILE OpenSource(const ColourSource& s) {
    if (!s.icc.empty())
        return s.icc.size() > UINT32_MAX ? nullptr
                                         : cmsOpenProfileFromMemTHR(Context(), s.icc.data(),
                                                                    cmsUInt32Number(s.icc.size()));
    return s.calibrated ? CalibratedProfile(s.primaries, s.model) : nullptr;
}

// A profile that converts device colours of the model into the connection space.
// The signatures are the file's own words, any 32 bits: they are held as such, never in the
// enumerations, which cannot hold every value.
bool Suits(cmsHPROFILE p, ColourModel m) {
    const uint32_t want = m == ColourModel::Rgb    ? cmsSigRgbData
                          : m == ColourModel::Grey ? cmsSigGrayData
                                                   : cmsSigCmykData;
    const uint32_t kind = cmsGetDeviceClass(p), pcs = cmsGetPCS(p);
    return cmsGetColorSpace(p) == want && kind != cmsSigLinkClass && kind != cmsSigAbstractClass &&
           kind != cmsSigNamedColorClass && (pcs == cmsSigXYZData || pcs == cmsSigLabData);
}

// Little CMS reads a profile through its look-up tables whenever it has one.
bool HasTables(cmsHPROFILE p) {
    for (cmsTagSignature t : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigDToB0Tag, cmsSigDToB1Tag})
        if (cmsIsTag(p, t)) return true;
    return false;
}

// Pixels go through in blocks, each step over a whole block: the arithmetic then runs several
// pixels at once (a fixed count lets the compiler do so) and only the table reads go one by one.
constexpr int kBlock = 64;
using Block = std::array<float, kBlock>;

// The 16-bit input at which Little CMS reads a tabulated curve for v, by its own rounding:
// v x 65535 + 0.5 held to 0..65535, to the nearest 1/65536 (the sum with 1.5 x 2^36 keeps
// 16 bits of fraction), then down (the integer part is the top half of the low word).
int32_t WordOf(float v) {
    const double d = double(v) * 65535.0 + 0.5;
    if (!(d > 0.0)) return 0;
    if (d >= 65535.0) return 65535;
    const double fixed = (d - 32767.0) + 68719476736.0 * 1.5;
    uint64_t bits;
    std::memcpy(&bits, &fixed, sizeof bits);
    return (int32_t(uint32_t(bits)) >> 16) + 32767;
}

// A curve as its values at the 256 levels of 8-bit samples, exactly, and for other samples:
// a tabulated curve (Little CMS reads it at the nearest of its 65536 16-bit inputs, between
// its entries) at each of those inputs, as read; any other sampled at steps + 1 points over
// 0..1 and read between them on the straight line through the two (kept as offset and slope).
// The values are the curve's own, beyond 0..1 too, as Little CMS carries them on. With 4096
// steps the straight lines stay within 2e-5 of smooth curves, well inside the 2e-4 a 16-bit or
// float sample is held to; a curve they do not follow (a jump, a slope without end) is
// flagged, and its profile is left to Little CMS.
class Table {
public:
    Table(const cmsToneCurve* curve, int steps) : steps_(steps) {
        const auto at = [&](double x) { return double(cmsEvalToneCurveFloat(curve, float(x))); };
        for (int k = 0; k < 256; ++k) levels_[size_t(k)] = float(at(k / 255.0));
        // A curve of no parametric type is a table: one segment holds a parametric curve.
        if (cmsGetToneCurveParametricType(curve) == 0) {
            words_.resize(65536);
            for (size_t w = 0; w < words_.size(); ++w)
                words_[w] = cmsEvalToneCurveFloat(curve, float(double(w) / 65535.0));
            return;
        }
        offset_.resize(size_t(steps));
        slope_.resize(size_t(steps));
        for (int i = 0; i < steps; ++i) {
            const double x0 = double(i) / steps, y0 = at(x0);
            const double slope = (at(double(i + 1) / steps) - y0) * steps;
            offset_[size_t(i)] = float(y0 - slope * x0);
            slope_[size_t(i)] = float(slope);
            // Midway is where a line strays farthest from a bend, and by half of any jump.
            const double x = (i + 0.5) / steps, y = at(x);
            const double line = double(offset_[size_t(i)]) + double(slope_[size_t(i)]) * x;
            if (!(std::fabs(line - y) <= 5e-5 * std::max(1.0, std::fabs(y)))) follows_ = false;
            // Little CMS gives 1e22 for infinity, and reads what lies beyond it as -1e22: a
            // curve that gets there is its to convert.
            if (!(std::fabs(y0) < 1e20 && std::fabs(y) < 1e20)) follows_ = false;
        }
    }
    const float* Levels() const { return levels_.data(); }
    bool Follows() const { return follows_; }
    // The curve at each value of x, taken within 0..1 as its domain is; in place is fine.
    void Read(const Block& x, Block& y) const {
        std::array<int32_t, kBlock> at;
        if (!words_.empty()) {
            for (int i = 0; i < kBlock; ++i) at[size_t(i)] = WordOf(Clip(x[size_t(i)]));
            for (int i = 0; i < kBlock; ++i) y[size_t(i)] = words_[size_t(at[size_t(i)])];
            return;
        }
        Block within;
        for (int i = 0; i < kBlock; ++i) {
            within[size_t(i)] = Clip(x[size_t(i)]);
            at[size_t(i)] = std::min(int32_t(within[size_t(i)] * float(steps_)), steps_ - 1);
        }
        for (int i = 0; i < kBlock; ++i)
            y[size_t(i)] =
                offset_[size_t(at[size_t(i)])] + slope_[size_t(at[size_t(i)])] * within[size_t(i)];
    }

private:
    int32_t steps_;
    std::vector<float> offset_, slope_;
    std::vector<float> words_; // a tabulated curve at each 16-bit input; empty otherwise
    std::array<float, 256> levels_;
    bool follows_ = true;
};

constexpr int kInputSteps = 4096, kOutputSteps = 4096, kNearestSteps = 65535;

// Four floats in SSE registers (or their like elsewhere): a pixel's R, G, B and alpha.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

Float4 Clip(Float4 v) {
    const Float4 low = v > 0.0f ? v : 0.0f; // NaN too becomes 0
    return low < 1.0f ? low : 1.0f;
}

bool ReadMatrix(cmsHPROFILE p, double m[9]) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tags[c]));
        if (!xyz) return false;
        m[c] = xyz->X, m[3 + c] = xyz->Y, m[6 + c] = xyz->Z;
    }
    return true;
}

bool Invert(const double m[9], double out[9]) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (!(std::fabs(det) > 1e-9)) return false;
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det, out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det, out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det, out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det, out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

// Curves to linear light, the matrix from the source's primaries to sRGB's (a grey source
// has none: its level is the luminance), clipping, and sRGB's encoding curve.
class MatrixShaper final : public ColourTransform {
public:
    static std::unique_ptr<MatrixShaper> Make(cmsHPROFILE source, cmsHPROFILE srgb,
                                              ColourModel model) {
        const auto* srgbCurve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, cmsSigRedTRCTag));
        const Curve encode(srgbCurve ? cmsReverseToneCurve(srgbCurve) : nullptr);
        if (!encode.h) return nullptr;
        std::unique_ptr<MatrixShaper> t(new MatrixShaper(model, encode.h));
        if (model == ColourModel::Grey) {
            // In a Lab connection space the grey curve gives L*, not luminance.
            if (cmsGetPCS(source) != cmsSigXYZData) return nullptr;
            const auto* grey =
                static_cast<const cmsToneCurve*>(cmsReadTag(source, cmsSigGrayTRCTag));
            if (!grey) return nullptr;
            t->in_.emplace_back(grey, kInputSteps);
            if (!t->in_[0].Follows()) return nullptr;
            return t;
        }
        double from[9], toXyz[9], fromXyz[9];
        if (!ReadMatrix(source, toXyz) || !ReadMatrix(srgb, from) || !Invert(from, fromXyz))
            return nullptr;
        for (int r = 0; r < 3; ++r) {
            double gain = 0;
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += fromXyz[r * 3 + k] * toXyz[k * 3 + c];
                t->m_[r * 3 + c] = float(s);
                gain += std::fabs(s);
            }
            // The tables' small errors grow by the matrix: beyond the widest real primaries'
            // (about 3 for ProPhoto's) they would show, and Little CMS converts exactly.
            if (!(gain <= 4)) return nullptr;
        }
        for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, tag));
            if (!curve) return nullptr;
            t->in_.emplace_back(curve, kInputSteps);
            if (!t->in_.back().Follows()) return nullptr;
        }
        t->TabulateColumns();
        return t;
    }

    void RunSamples(const uint8_t* s, int channels, float* p, int64_t n) const override {
        if (model_ != ColourModel::Rgb || channels != 3)
            return ColourTransform::RunSamples(s, channels, p, n);
        for (int64_t i = 0; i < n; ++i, s += 3, p += 4)
            Encode(red_[s[0]] + green_[s[1]] + blue_[s[2]], p, 1.0f);
    }

    void Run(float* p, int64_t n, bool levels) const override {
        if (levels) return model_ == ColourModel::Grey ? GreyLevels(p, n) : RgbLevels(p, n);
        const int channels = model_ == ColourModel::Grey ? 1 : 3;
        for (int64_t done = 0; done < n; done += kBlock) {
            const int k = int(std::min<int64_t>(kBlock, n - done));
            float* px = p + done * 4;
            Block v[3] = {}; // a short block's tail stays 0, and is not written back
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < k; ++i) v[c][size_t(i)] = Clip(px[i * 4 + c]);
                in_[size_t(c)].Read(v[c], v[c]);
            }
            if (channels == 3) Mix(v); // a grey level is clipped as the encoding reads it
            for (int c = 0; c < channels; ++c) out_.Read(v[c], v[c]);
            for (int i = 0; i < k; ++i)
                for (int c = 0; c < 3; ++c)
                    px[i * 4 + c] = Clip(v[channels == 3 ? c : 0][size_t(i)]);
        }
    }

private:
    // 8-bit samples, a pixel at a time in four lanes: the levels read the curves exactly, and
    // the sRGB encoding is read at the nearest of 65536 steps. That is within 1e-4 (its
    // steepest slope is 12.92), far inside the 1/255 an 8-bit source is held to.
    void RgbLevels(float* p, int64_t n) const {
        for (int64_t i = 0; i < n; ++i, p += 4) {
            Float4 x;
            std::memcpy(&x, p, sizeof x);
            const Int4 at = __builtin_convertvector(Clip(x) * 255.0f + 0.5f, Int4);
            Encode(red_[at[0]] + green_[at[1]] + blue_[at[2]], p, p[3]);
        }
    }
    // Linear sRGB into p's R, G and B, and alpha.
    void Encode(Float4 linear, float* p, float alpha) const {
        const Int4 to = __builtin_convertvector(Clip(linear) * float(kNearestSteps) + 0.5f, Int4);
        const Float4 v = {nearest_[size_t(to[0])], nearest_[size_t(to[1])], nearest_[size_t(to[2])],
                          alpha};
        std::memcpy(p, &v, sizeof v);
    }
    // Each level's linear light times the matrix column of its channel: a pixel's linear sRGB
    // is then the sum of three, with the very products a pixel-by-pixel product would give.
    void TabulateColumns() {
        const float *r = in_[0].Levels(), *g = in_[1].Levels(), *b = in_[2].Levels();
        const Float4 red = {m_[0], m_[3], m_[6], 0}, green = {m_[1], m_[4], m_[7], 0},
                     blue = {m_[2], m_[5], m_[8], 0};
        for (size_t k = 0; k < 256; ++k)
            red_[k] = red * r[k], green_[k] = green * g[k], blue_[k] = blue * b[k];
    }
    void GreyLevels(float* p, int64_t n) const {
        const float* level = in_[0].Levels();
        for (int64_t i = 0; i < n; ++i, p += 4) {
            const float v = Clip(level[int32_t(Clip(p[0]) * 255.0f + 0.5f)]);
            p[0] = p[1] = p[2] = nearest_[size_t(v * float(kNearestSteps) + 0.5f)];
        }
    }

    // Linear source RGB to linear sRGB, clipped to 0..1.
    void Mix(Block (&v)[3]) const {
        float m[9];
        std::copy(m_, m_ + 9, m);
        for (int i = 0; i < kBlock; ++i) {
            const float r = v[0][size_t(i)], g = v[1][size_t(i)], b = v[2][size_t(i)];
            for (int c = 0; c < 3; ++c)
                v[c][size_t(i)] = Clip(m[c * 3] * r + m[c * 3 + 1] * g + m[c * 3 + 2] * b);
        }
    }

    MatrixShaper(ColourModel model, const cmsToneCurve* encode)
        : model_(model), out_(encode, kOutputSteps), nearest_(size_t(kNearestSteps) + 1) {
        for (size_t i = 0; i < nearest_.size(); ++i)
            nearest_[i] = cmsEvalToneCurveFloat(encode, float(double(i) / kNearestSteps));
    }
    ColourModel model_;
    std::vector<Table> in_;
    float m_[9] = {};
    Table out_;
    std::vector<float> nearest_;                       // the sRGB encoding at i / kNearestSteps
    std::array<Float4, 256> red_{}, green_{}, blue_{}; // see TabulateColumns
};

// A conversion that leaves sRGB values where they are (an sRGB profile under another name):
// none is needed, and the file reads exactly as stored.
bool LeavesSrgbAlone(const ColourTransform& t, ColourModel model) {
    if (model == ColourModel::Cmyk) return false;
    std::vector<float> probe;
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 4; ++c) {
            const float x = float(v) / 255.0f;
            if (model == ColourModel::Grey || c == 3)
                probe.insert(probe.end(), {x, x, x, 1.0f});
            else
                probe.insert(probe.end(),
                             {c == 0 ? x : 0.2f, c == 1 ? x : 0.5f, c == 2 ? x : 0.8f, 1.0f});
        }
    std::vector<float> out = probe;
    t.Run(out.data(), int64_t(out.size() / 4), false);
    for (size_t i = 0; i < out.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(out[i + c] - probe[i + c]) > 1.0f / 4096) return false;
    return true;
}

std::atomic<void (*)()> gBuildHook{nullptr};

std::shared_ptr<const ColourTransform> Make(const ColourSource& s) {
    if (void (*hook)() = gBuildHook.load()) hook();
    const Profile source(OpenSource(s)), srgb(cmsCreate_sRGBProfileTHR(Context()));
    if (!source.h || !srgb.h || !Suits(source.h, s.model)) return nullptr;
    std::unique_ptr<ColourTransform> t;
    if (s.model != ColourModel::Cmyk && cmsIsMatrixShaper(source.h) && !HasTables(source.h))
        t = MatrixShaper::Make(source.h, srgb.h, s.model);
    if (!t) t = MakeLibraryTransform(Context(), source.h, srgb.h, s.model);
    if (!t || LeavesSrgbAlone(*t, s.model)) return nullptr;
    return std::shared_ptr<const ColourTransform>(std::move(t));
}

struct Entry {
    ColourModel model;
    bool calibrated;
    std::vector<uint8_t> key; // the profile's bytes, or the calibrated description's
    std::shared_ptr<const ColourTransform> transform;
};

std::vector<uint8_t> KeyOf(const ColourSource& s) {
    if (!s.icc.empty() || !s.calibrated) return s.icc;
    std::vector<uint8_t> key(sizeof s.primaries);
    std::memcpy(key.data(), &s.primaries, key.size());
    return key;
}

void RunOnCallingThread(int64_t count, int64_t, KivHostBandFn fn, void* context) {
    if (count > 0) fn(0, count, context);
}

std::atomic<KivHostBandRunner> gBandRunner{RunOnCallingThread};

// row(y) for rows [0, rows) of out, in row bands on the registered band runner.
template <typename F> void ForEachRow(const FloatImage& out, int32_t rows, const F& row) {
    const auto band = [](int64_t begin, int64_t end, void* context) {
        const F& f = *static_cast<const F*>(context);
        for (int64_t y = begin; y < end; ++y) f(int32_t(y));
    };
    gBandRunner.load()(std::clamp<int64_t>(rows, 0, out.height), out.width, band,
                       const_cast<void*>(static_cast<const void*>(&row)));
}

} // namespace

Calibrated SrgbPrimariesWithExponent(double exponent) {
    return {
        {0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {exponent, exponent, exponent}};
}

std::shared_ptr<const ColourTransform> FindColourTransform(const ColourSource& source) {
    if (source.icc.empty() && !source.calibrated) return nullptr;
    // A handful of recent descriptions is plenty: files of one import share one or two.
    constexpr size_t kKept = 8;
    static std::mutex mutex;
    static std::list<Entry> cache; // most recently used first
    std::vector<uint8_t> key = KeyOf(source);
    const bool calibrated = source.icc.empty();
    // The entry for the description, moved to the front; false when there is none. Called
    // with the lock held.
    const auto find = [&](std::shared_ptr<const ColourTransform>* t) {
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->model == source.model && it->calibrated == calibrated && it->key == key) {
                cache.splice(cache.begin(), cache, it);
                *t = it->transform;
                return true;
            }
        return false;
    };
    std::shared_ptr<const ColourTransform> t;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (find(&t)) return t;
    }
    // Built without the lock, which would keep every other read waiting meanwhile. Threads
    // that build one description at once all build it; the first stored is the one shared.
    std::shared_ptr<const ColourTransform> made = Make(source);
    std::lock_guard<std::mutex> lock(mutex);
    if (find(&t)) return t;
    cache.push_front({source.model, calibrated, std::move(key), made});
    if (cache.size() > kKept) cache.pop_back();
    return made;
}

bool ReadsLevelsFromTables(const ColourTransform& transform) {
    return transform.ReadsLevelsFromTables();
}

void SetColourBuildHook(void (*hook)()) {
    gBuildHook.store(hook);
}

void DrawIntoSrgb(const ColourTransform& transform, const FloatImage& out, int32_t rows,
                  bool levels) {
    ForEachRow(out, rows, [&](int32_t y) { transform.Run(out.Row(y), out.width, levels); });
}

uint8_t* SampleRow(const FloatImage& out, int32_t y, int channels) {
    return reinterpret_cast<uint8_t*>(out.Row(y)) + size_t(out.width) * size_t(16 - channels);
}

void DrawSamplesIntoSrgb(const ColourTransform& transform, const FloatImage& out, int32_t rows,
                         int channels) {
    ForEachRow(out, rows, [&](int32_t y) {
        transform.RunSamples(SampleRow(out, y, channels), channels, out.Row(y), out.width);
    });
}

} // namespace kivhost

void KivHost_SetImageBandRunner(KivHostBandRunner runner) {
    kivhost::gBandRunner.store(runner ? runner : kivhost::RunOnCallingThread);
}
