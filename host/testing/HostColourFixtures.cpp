/*
 * Builds ICC profiles in memory with Little CMS, converts colours through them to sRGB as
 * reference values, and wraps pixels in a JPEG that carries a profile. A profile is made either
 * from primaries and a tone curve or from a look-up table filled by a sampling callback, and then
 * goes to Save for its bytes or to Convert for colours. Both of those close the handle they are
 * given, so a handle serves one of them once. Curves and transforms are freed by the helper that
 * has finished with them.
 */
#include "host/testing/HostColourFixtures.h"

#include "host/testing/JpegMemoryWriter.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::vector<uint8_t> Save(cmsHPROFILE p, size_t padTo) {
    if (p && padTo) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        const std::string filler(padTo / 2, 'x'); // two bytes a character
        cmsMLUsetASCII(text, "en", "US", filler.c_str());
        cmsWriteTag(p, cmsSigCopyrightTag, text);
        cmsMLUfree(text);
    }
    std::vector<uint8_t> bytes;
    cmsUInt32Number n = 0;
    // With a null buffer the call only reports the size needed; the second call fills the buffer.
    if (p && cmsSaveProfileToMem(p, nullptr, &n) && n) {
        bytes.resize(n);
        if (!cmsSaveProfileToMem(p, bytes.data(), &n)) bytes.clear();
    }
    if (p) cmsCloseProfile(p);
    return bytes;
}

// Uses the one curve for all three channels and frees it, so the caller must not touch it
// afterwards. The profile holds its own copies.
cmsHPROFILE Rgb(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return p;
}

// Inks mixed plainly into sRGB, then to Lab: the look-up table's content.
// A version 4 profile of the class whose table (between input curves, identity when null, and
// identity output curves, as such a table must be laid out) takes device values into pcs.
cmsHPROFILE TableProfile(cmsProfileClassSignature kind, cmsColorSpaceSignature device,
                         cmsColorSpaceSignature pcs, cmsStage* clut, cmsToneCurve* const* in,
                         double version = 4.3) {
    // The channel count is read while the stage is still ours; it sizes both the pipeline and the
    // input curves.
    const cmsUInt32Number inputs = cmsStageInputChannels(clut);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, version);
    cmsSetDeviceClass(p, kind);
    cmsSetColorSpace(p, device);
    cmsSetPCS(p, pcs);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, inputs, 3);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, inputs, in));
    // The pipeline now owns clut and frees it below, so callers must not free it themselves. The
    // input curves are copied and stay with the caller.
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // Writing the tag copies the pipeline, which is why the original can be freed. Only the
    // device-to-PCS direction is written, so the profile serves as a source.
    cmsWriteTag(p, cmsSigAToB0Tag, lut);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(lut);
    return p;
}

// Reaches SampleInks through the callback's untyped context pointer, so it must live until the
// sampling is done.
struct InkSampler {
    cmsHTRANSFORM toLab;
    double gain; // exponent of each ink's coverage
};

// Called once for each grid node with its ink values in 0 to 65535; writes the node's Lab in
// 16-bit encoding.
int SampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* context) {
    const auto* s = static_cast<const InkSampler*>(context);
    double ink[4];
    // An exponent below 1 raises the middle coverages and leaves 0 and 1 alone: at 0.8, an ink of
    // 0.5 counts as about 0.57.
    for (int c = 0; c < 4; ++c) ink[c] = std::pow(in[c] / 65535.0, s->gain);
    const double k = 1.0 - ink[3];
    const double rgb[3] = {(1.0 - ink[0]) * k, (1.0 - ink[1]) * (0.9 + 0.1 * k),
                           (1.0 - ink[2] * 0.95) * k};
    cmsCIELab lab;
    cmsDoTransform(s->toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // A nonzero result tells Little CMS to go on to the next node; zero would stop the sampling.
    return 1;
}

// Chooses the input curves that Cmyk puts in front of its table.
enum class InkCurves { Straight, Bent, Tabulated };

// nodes is the grid size along each of the four inks, so the table grows with its fourth power: 9
// gives 6561 nodes and 17 gives 83521. The caller owns the returned profile.
cmsHPROFILE Cmyk(int nodes, double gain, InkCurves curves) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    // A transform does not need its profiles once it is created, so both can be closed here.
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    // The null table leaves the nodes to be filled by the sampling below.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(nodes), 4, 3, nullptr);
    InkSampler sampler{toLab, gain};
    // SampleInks uses toLab, so the transform may be deleted only after this call.
    cmsStageSampleCLut16bit(clut, SampleInks, &sampler, 0);
    cmsDeleteTransform(toLab);
    cmsToneCurve* bends[4];
    for (int c = 0; c < 4; ++c) {
        if (curves != InkCurves::Tabulated) {
            bends[c] = cmsBuildGamma(nullptr, curves == InkCurves::Bent ? 1.7 : 1.0);
            continue;
        }
        // A dot gain, larger for the darker inks.
        cmsUInt16Number table[256];
        // Each curve runs from 0 to 65535 and bulges upwards between. An input of one half gives
        // about 0.53 for the first ink (exponent 1.1) and 0.60 for the fourth (exponent 1.34).
        for (int i = 0; i < 256; ++i)
            table[i] =
                cmsUInt16Number(std::lround(65535 * (1 - std::pow(1 - i / 255.0, 1.1 + 0.08 * c))));
        bends[c] = cmsBuildTabulatedToneCurve16(nullptr, 256, table);
    }
    // The table was sampled without regard to these curves, so they change the colours the profile
    // gives. The tabulated kind is also marked version 2.1, for which Little CMS writes the older
    // table type.
    cmsHPROFILE p = TableProfile(cmsSigInputClass, cmsSigCmykData, cmsSigLabData, clut, bends,
                                 curves == InkCurves::Tabulated ? 2.1 : 4.3);
    for (cmsToneCurve* bend : bends) cmsFreeToneCurve(bend);
    return p;
}

// The flag must match the space toPcs delivers, as it decides how SampleRgb encodes the result.
struct RgbSampler {
    cmsHTRANSFORM toPcs;
    bool xyz;
};

int SampleRgb(const cmsUInt16Number in[], cmsUInt16Number out[], void* context) {
    const auto* s = static_cast<const RgbSampler*>(context);
    const double rgb[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
    double pcs[3];
    cmsDoTransform(s->toPcs, rgb, pcs, 1);
    // XYZ and Lab have different 16-bit encodings, so the three doubles are packed by the one that
    // fits.
    if (s->xyz) {
        const cmsCIEXYZ xyz{pcs[0], pcs[1], pcs[2]};
        cmsFloat2XYZEncoded(out, &xyz);
    } else {
        const cmsCIELab lab{pcs[0], pcs[1], pcs[2]};
        cmsFloat2LabEncoded(out, &lab);
    }
    return 1;
}

cmsHPROFILE RgbTable(bool xyz, bool curved) {
    // In order g, a, b, c, d of Little CMS's type 4: (aX + b)^g from d upwards and cX below it,
    // which is the sRGB curve.
    const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsHPROFILE wide =
        Rgb({0.3457, 0.3585, 1.0}, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
            cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
    cmsHPROFILE pcs = xyz ? cmsCreateXYZProfile() : cmsCreateLab4Profile(nullptr);
    // Without the flag Little CMS may replace the exact computation with an approximating table of
    // its own.
    RgbSampler sampler{cmsCreateTransform(wide, TYPE_RGB_DBL, pcs,
                                          xyz ? TYPE_XYZ_DBL : TYPE_Lab_DBL,
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE),
                       xyz};
    cmsCloseProfile(wide);
    cmsCloseProfile(pcs);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    cmsStageSampleCLut16bit(clut, SampleRgb, &sampler, 0);
    cmsDeleteTransform(sampler.toPcs);
    cmsToneCurve* bend = cmsBuildGamma(nullptr, curved ? 1.7 : 1.0);
    cmsToneCurve* bends[3] = {bend, bend, bend};
    cmsHPROFILE p = TableProfile(cmsSigDisplayClass, cmsSigRgbData,
                                 xyz ? cmsSigXYZData : cmsSigLabData, clut, bends);
    cmsFreeToneCurve(bend);
    return p;
}

// Takes values in 0 to 1, interleaved by channel, and returns three sRGB numbers for each colour.
// It closes p; a null p or a refused transform gives an empty result.
std::vector<double> Convert(cmsHPROFILE p, const std::vector<double>& values, int channels) {
    std::vector<double> out;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsUInt32Number in = channels == 1   ? TYPE_GRAY_DBL
                               : channels == 3 ? TYPE_RGB_DBL
                                               : TYPE_CMYK_DBL;
    cmsHTRANSFORM t = p ? cmsCreateTransform(p, in, srgb, TYPE_RGB_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE)
                        : nullptr;
    if (t) {
        std::vector<double> scaled = values;
        if (channels == 4)
            for (double& v : scaled) v *= 100.0; // Little CMS's inks are percentages
        // Counts whole colours only: ten values in three channels make 3 colours, and the tenth is
        // ignored.
        const size_t n = values.size() / size_t(channels);
        out.resize(n * 3);
        cmsDoTransform(t, scaled.data(), out.data(), cmsUInt32Number(n));
        // Doubles are not limited by the transform, so colours outside sRGB can fall below 0 or
        // above 1.
        for (double& v : out) v = std::clamp(v, 0.0, 1.0);
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(srgb);
    if (p) cmsCloseProfile(p);
    return out;
}

} // namespace

std::vector<uint8_t> KivFixture_Profile(KivFixtureProfile kind, size_t padTo) {
    switch (kind) {
    case KivFixtureProfile::AdobeRgbLike:
        // The exponent is exactly 563 / 256, so the fixed-point numbers of an ICC profile hold it
        // without rounding.
        return Save(Rgb({0.3127, 0.3290, 1.0}, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                        cmsBuildGamma(nullptr, 2.19921875)),
                    padTo);
    case KivFixtureProfile::WideGamut: {
        const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return Save(Rgb({0.3457, 0.3585, 1.0},
                        {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
                        cmsBuildParametricToneCurve(nullptr, 4, srgbCurve)),
                    padTo);
    }
    case KivFixtureProfile::Grey: {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
        cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        // The profile has its own copy of the curve; unlike Rgb, cmsCreateGrayProfile leaves ours
        // to be freed.
        cmsFreeToneCurve(curve);
        return Save(p, padTo);
    }
    case KivFixtureProfile::Cmyk:
        return Save(Cmyk(9, 1.0, InkCurves::Straight), padTo);
    case KivFixtureProfile::CmykPress:
        // Differs from the plain kind by a finer grid and by the exponent 0.8, which makes middle
        // ink values heavier.
        return Save(Cmyk(17, 0.8, InkCurves::Straight), padTo);
    case KivFixtureProfile::CmykCurved:
        return Save(Cmyk(9, 1.0, InkCurves::Bent), padTo);
    case KivFixtureProfile::CmykTabulatedCurves:
        return Save(Cmyk(9, 1.0, InkCurves::Tabulated), padTo);
    case KivFixtureProfile::RgbTable:
        return Save(RgbTable(false, false), padTo);
    case KivFixtureProfile::RgbTableXyz:
        return Save(RgbTable(true, false), padTo);
    case KivFixtureProfile::RgbTableCurved:
        return Save(RgbTable(false, true), padTo);
    }
    return {};
}

std::vector<double> KivFixture_ToSrgb(const std::vector<uint8_t>& profile,
                                      const std::vector<double>& values, int channels) {
    // Bytes that do not open as a profile give a null handle, which Convert turns into an empty
    // result.
    return Convert(cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())), values,
                   channels);
}

std::vector<double> KivFixture_CalibratedToSrgb(const double (&xy)[8], double exponent,
                                                const std::vector<double>& values) {
    // The eight numbers are x, y pairs in the order white, red, green, blue.
    const cmsCIExyY white{xy[0], xy[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{xy[2], xy[3], 1}, {xy[4], xy[5], 1}, {xy[6], xy[7], 1}};
    return Convert(Rgb(white, primaries, cmsBuildGamma(nullptr, exponent)), values, 3);
}

std::vector<uint8_t> KivFixture_JpegWithProfile(const std::vector<uint8_t>& rgb, int w, int h,
                                                const std::vector<uint8_t>& profile, int quality) {
    // The buffer's size picks the format: 10 x 10 pixels with 400 bytes are CMYK, while other
    // sizes are taken as RGB and must then hold 300.
    const int channels = rgb.size() == size_t(w) * size_t(h) * 4 ? 4 : 3;
    JpegMemoryWriter jw(w, h, channels, channels == 4 ? JCS_CMYK : JCS_RGB);
    jpeg_set_quality(&jw.c, quality, TRUE);
    jpeg_start_compress(&jw.c, TRUE);
    // libjpeg accepts the profile markers only after the compression has started and before the
    // first row is written.
    if (!profile.empty()) jpeg_write_icc_profile(&jw.c, profile.data(), unsigned(profile.size()));
    const size_t stride = size_t(w) * size_t(channels);
    while (jw.c.next_scanline < jw.c.image_height) {
        // libjpeg's row type is not const, though compression only reads the row. next_scanline
        // advances with each row written, which ends the loop.
        JSAMPROW row = const_cast<uint8_t*>(&rgb[jw.c.next_scanline * stride]);
        jpeg_write_scanlines(&jw.c, &row, 1);
    }
    return jw.Finish();
}

namespace {

// Takes over the curve: Rgb frees it in the colour case, and the grey case frees it here. A null
// curve, as Little CMS returns for arguments it refuses, gives an empty vector.
std::vector<uint8_t> ProfileOfCurve(bool grey, cmsToneCurve* curve) {
    if (!curve) return {};
    if (!grey)
        return Save(
            Rgb({0.3127, 0.3290, 1.0}, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, curve),
            0);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return Save(p, 0);
}

} // namespace

std::vector<uint8_t> KivFixture_CurveProfile(bool grey, int type,
                                             const std::vector<double>& params) {
    // Little CMS reads as many parameters as the type calls for, whatever the caller gave, so a
    // copy filled up with zeros keeps it inside the array.
    std::vector<double> all = params;
    all.resize(10, 0.0); // the most any type takes
    return ProfileOfCurve(grey, cmsBuildParametricToneCurve(nullptr, type, all.data()));
}

std::vector<uint8_t> KivFixture_TabulatedCurveProfile(bool grey,
                                                      const std::vector<uint16_t>& entries) {
    return ProfileOfCurve(grey, cmsBuildTabulatedToneCurve16(
                                    nullptr, cmsUInt32Number(entries.size()), entries.data()));
}

std::vector<uint8_t> KivFixture_FarPrimaryProfile() {
    // The curve is deliberately not monotonic: it falls from 9000 to 4000 and reaches 65535 twice,
    // so it has no single inverse.
    const cmsUInt16Number table[9] = {0, 9000, 4000, 20000, 65535, 30000, 40000, 65535, 60000};
    cmsHPROFILE p = Rgb({0.3127, 0.3290, 1.0}, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                        cmsBuildTabulatedToneCurve16(nullptr, 9, table));
    const cmsCIEXYZ green{2048.2, 0.6257, 0.0609};
    // Written after Rgb has set its own colorants, so that this value replaces the green computed
    // from the primaries.
    if (p) cmsWriteTag(p, cmsSigGreenColorantTag, &green);
    return Save(p, 0);
}
