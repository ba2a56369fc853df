// The twelve filter formulas against values worked out by hand, with the default parameters
// and with edge parameters (zero divisors, negative, very large, NaN read from a header).
#include "picture/QvlFilterTypes.h"

#include "host/KivBytes.h"
#include "picture/QvlLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Px {
    float r, g, b, a;
};

// Ownership passes from the factory's result to the returned pointer. The static_cast is not
// checked at run time, so type must name a filter built on cQvl_LayAux_FilterParams.
std::unique_ptr<cQvl_LayAux_FilterParams> Make(QvlFilterType type) {
    duvaruzodazodi::FilterFactory factory;
    return std::unique_ptr<cQvl_LayAux_FilterParams>(
        static_cast<cQvl_LayAux_FilterParams*>(factory.Create(type).release()));
}

// The filtered colour F of one pixel: full weight, no owner (background 0, no blend mode).
Px Filter(cQvl_LayAux_Filter& f, Px in) {
    QvlRgbaPixel p = {in.r, in.g, in.b, in.a};
    f.ApplyRows(&p, 0, nullptr, 0, 1, 1, 1.0f);
    return {p.r, p.g, p.b, p.a};
}

// A run holding one sub-record of little-endian floats, as a header carries it.
std::vector<uint8_t> SubRecord(uint32_t tag, const std::vector<float>& v) {
    // The length in the first four bytes counts the eight header bytes too: one float gives a run
    // of 12, nineteen give 84.
    std::vector<uint8_t> run(8 + 4 * v.size());
    KivBytes_PutLE32(run.data(), uint32_t(run.size()));
    KivBytes_PutLE32(run.data() + 4, tag);
    for (size_t i = 0; i < v.size(); ++i) KivBytes_PutLEFloat(run.data() + 8 + 4 * i, v[i]);
    return run;
}

// Stored order: whole numbers first, then floats.
void LoadStored(cQvl_LayAux_FilterParams& f, const std::vector<float>& stored) {
    // The tag comes from the layout of the filter's own type, so the list must hold the values
    // which that type stores.
    const std::vector<uint8_t> run = SubRecord(QvlFilter_ParamLayout(f.type)->tag, stored);
    f.LoadParams(run.data(), uint32_t(run.size()));
}

struct Row {
    const char* what;
    std::function<void(cQvl_LayAux_FilterParams&)> edit; // null: the defaults
    Px in;
    Px want; // alpha is never changed, so want.a is not checked
};

// Runs each row on a newly made filter, so an edit cannot carry over into the next row. A NaN
// result fails EXPECT_NEAR. For results such as 1e30 neighbouring floats lie much further apart
// than the tolerance, so there the check amounts to equality.
void CheckRows(QvlFilterType type, const std::vector<Row>& rows, float tolerance = 2e-6f) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto f = Make(type);
        if (row.edit) row.edit(*f);
        const Px out = Filter(*f, row.in);
        EXPECT_NEAR(out.r, row.want.r, tolerance);
        EXPECT_NEAR(out.g, row.want.g, tolerance);
        EXPECT_NEAR(out.b, row.want.b, tolerance);
        EXPECT_EQ(out.a, row.in.a);
    }
}

// Writes into the filter directly, past LoadParams. The index counts in values alone, unlike the
// one of StoredValue.
auto SetValue(int index, float v) {
    return [=](cQvl_LayAux_FilterParams& f) { f.values[index] = v; };
}
auto SetWhole(int index, int32_t v) {
    return [=](cQvl_LayAux_FilterParams& f) { f.whole[index] = v; };
}
auto SetFlag(int32_t v) {
    return [=](cQvl_LayAux_FilterParams& f) { f.flag = v; };
}
// One stored value replaced, as a crafted header would carry it (index in stored order).
auto StoredValue(int index, float v) {
    // Starts from what the filter holds now, so the other stored values are its defaults when
    // nothing was edited before. The flag is not put in the list. With two whole numbers in front,
    // index 2 lands on values[0].
    return [=](cQvl_LayAux_FilterParams& f) {
        const QvlFilterParamLayout* l = QvlFilter_ParamLayout(f.type);
        std::vector<float> stored;
        for (int i = 0; i < l->wholeCount; ++i) stored.push_back(float(f.whole[i]));
        for (int i = 0; i < l->floatCount; ++i) stored.push_back(f.values[i]);
        stored[size_t(index)] = v;
        LoadStored(f, stored);
    };
}
// The fold over the comma operator runs the edits from left to right, so the later of two writing
// the same member wins.
template <class... E> auto All(E... edits) {
    return [=](cQvl_LayAux_FilterParams& f) { (edits(f), ...); };
}

TEST(FilterTypes, JustBlendAndInvert) {
    CheckRows(kQvlFilterJustBlend,
              {{"the pixel itself", nullptr, {0.2f, 0.5f, 1.5f, 0.5f}, {0.2f, 0.5f, 1.5f, 0}}});
    CheckRows(kQvlFilterInvert,
              {{"1 - x", nullptr, {0.2f, 0.5f, 1.5f, 0.5f}, {0.8f, 0.5f, -0.5f, 0}},
               {"negative", nullptr, {-2.0f, 0.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 0.0f, 0}}});
}

TEST(FilterTypes, ChannelMix) {
    // Setting the first coefficient to -2 takes white's red from 2.125 to 0, so its default is
    // 0.125. In the overflow row 3e38 times 2 leaves the float range in red alone, yet all three
    // channels must come back as they went in.
    CheckRows(
        kQvlFilterChannelMix,
        {{"white, alpha 1", nullptr, {1, 1, 1, 1}, {2.125f, 1.2f, 1.125f, 0}},
         {"alpha counts", nullptr, {0.5f, 0.25f, 0, 0.5f}, {0.5375f, 0.225f, 0.35f, 0}},
         {"the further values and flag play no part",
          All(SetValue(12, kNaN), SetValue(13, 1e30f), SetValue(14, -5), SetFlag(0)),
          {1, 1, 1, 1},
          {2.125f, 1.2f, 1.125f, 0}},
         {"negative coefficients", SetValue(0, -2), {1, 1, 1, 1}, {0, 1.2f, 1.125f, 0}},
         {"NaN from a header keeps the pixel", StoredValue(0, kNaN), {1, 1, 1, 1}, {1, 1, 1, 0}},
         {"overflow keeps the pixel", SetValue(0, 3e38f), {2, 0.5f, 0, 1}, {2, 0.5f, 0, 0}}});
}

TEST(FilterTypes, HueSaturationBrightness) {
    // Hue is counted in turns, so the fraction of the shift is what matters: 2.5 and -3.5 both
    // leave half a turn, red to cyan, while 1e30 is a whole number as a float and leaves red where
    // it was. Grey 0.5 becoming 0.25 shows the default value factor 0.5. Channels may end below 0.
    CheckRows(
        kQvlFilterHSV,
        {{"pure red to spread cyan", nullptr, {1, 0, 0, 1}, {-0.125f, 0.625f, 0.625f, 0}},
         {"grey keeps its hue, value halved",
          nullptr,
          {0.5f, 0.5f, 0.5f, 1},
          {0.25f, 0.25f, 0.25f, 0}},
         {"shift 1 wraps once to red",
          SetValue(0, 1.0f),
          {1, 0, 0, 1},
          {0.625f, -0.125f, -0.125f, 0}},
         {"shift 2.5 wraps fully", SetValue(0, 2.5f), {1, 0, 0, 1}, {-0.125f, 0.625f, 0.625f, 0}},
         {"shift -3.5 wraps fully", SetValue(0, -3.5f), {1, 0, 0, 1}, {-0.125f, 0.625f, 0.625f, 0}},
         {"shift 1e30 is whole turns",
          SetValue(0, 1e30f),
          {1, 0, 0, 1},
          {0.625f, -0.125f, -0.125f, 0}},
         {"saturation factor 0 gives grey", SetValue(1, 0), {1, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 0}},
         {"negative value factor",
          All(SetValue(0, 0), SetValue(1, 1), SetValue(2, -1)),
          {1, 0, 0, 1},
          {-1, 0, 0, 0}},
         {"NaN shift from a header keeps the pixel",
          StoredValue(0, kNaN),
          {1, 0.25f, 0, 1},
          {1, 0.25f, 0, 0}},
         {"inf shift keeps the pixel", StoredValue(0, kInf), {1, 0.25f, 0, 1}, {1, 0.25f, 0, 0}}},
        2e-6f);
}

// Coefficients all 0 except the ones given; centring off.
auto MixOnly(std::initializer_list<std::pair<int, float>> set) {
    // Copying an initializer_list does not copy its elements, which live until the end of the full
    // expression holding the braces. The edit must therefore be used inside that expression, as
    // the rows passed straight to CheckRows are; stored in a variable and called later it would
    // read dead memory.
    return [set](cQvl_LayAux_FilterParams& f) {
        for (float& v : f.values) v = 0;
        for (auto [i, v] : set) f.values[i] = v;
        f.flag = 0;
    };
}

TEST(FilterTypes, MixHsv) {
    constexpr int kSatFromDistance = 7, kValueFromValue = 15;
    constexpr int kHueOffset = 16, kSatOffset = 17, kValueOffset = 18;
    // Distance is the hue difference from red as a share of half a turn: green's 120 degrees give
    // 2/3, cyan's 180 give 1. Used as saturation with value 1, it leaves the lowest channels at 1
    // minus the distance, hence 1/3 and 0. In the wrapping row hue -1.25 becomes 0.75, saturation
    // 0.5 and value 0.5 + 0.5 = 1, which is (0.75, 0.5, 1).
    CheckRows(kQvlFilterMixHSV,
              {{"defaults, centred, red", nullptr, {1, 0, 0, 1}, {1.5f, 0.459375f, 0.375f, 0}},
               {"not centred, blue: hue 2 wraps to 0, distance 4/3 folds to 2/3",
                SetFlag(0),
                {0, 0, 1, 0},
                {2.98125f, -0.73125f, -0.73125f, 0}},
               // The reference hue is red: distance 0 at red, 2/3 at green and blue, 1 at cyan.
               {"distance at red",
                MixOnly({{kSatFromDistance, 1}, {kValueFromValue, 1}}),
                {1, 0, 0, 1},
                {1, 1, 1, 0}},
               {"distance at green",
                MixOnly({{kSatFromDistance, 1}, {kValueFromValue, 1}}),
                {0, 1, 0, 1},
                {1, 1.0f / 3, 1.0f / 3, 0}},
               {"distance at blue",
                MixOnly({{kSatFromDistance, 1}, {kValueFromValue, 1}}),
                {0, 0, 1, 1},
                {1, 1.0f / 3, 1.0f / 3, 0}},
               {"distance at cyan",
                MixOnly({{kSatFromDistance, 1}, {kValueFromValue, 1}}),
                {0, 1, 1, 1},
                {1, 0, 0, 0}},
               {"negative hue wraps up, saturation taken absolute",
                MixOnly({{kHueOffset, -1.25f},
                         {kSatOffset, -0.5f},
                         {kValueOffset, 0.5f},
                         {kValueFromValue, 1}}),
                {0.5f, 0.5f, 0.5f, 1},
                {0.75f, 0.5f, 1, 0}},
               {"negative value moves into the offset",
                MixOnly({{kHueOffset, -1.25f},
                         {kSatOffset, -0.5f},
                         {kValueOffset, -0.75f},
                         {kValueFromValue, 1}}),
                {0.5f, 0.5f, 0.5f, 1},
                {-0.25f, -0.25f, -0.25f, 0}},
               {"NaN coefficient from a header keeps the pixel",
                StoredValue(0, kNaN),
                {1, 0.5f, 0, 1},
                {1, 0.5f, 0, 0}},
               {"inf offset from a header keeps the pixel",
                StoredValue(kValueOffset, kInf),
                {1, 0.5f, 0, 1},
                {1, 0.5f, 0, 0}},
               {"huge offset",
                MixOnly({{kValueOffset, 1e30f}}),
                {1, 0.5f, 0, 1},
                {1e30f, 1e30f, 1e30f, 0}},
               {"overflow keeps the pixel",
                MixOnly({{kValueOffset, 3e38f}, {kValueFromValue, 3e38f}}),
                {1, 0.5f, 0, 1},
                {1, 0.5f, 0, 0}}},
              2e-5f);
}

TEST(FilterTypes, ColorBalance) {
    // The midpoint is a fraction of the way between the limits, not a brightness. With the default
    // limits 0.05 and 0.95, a midpoint of 0.5 lies at 0.5, but -1 lies at 0.05 - 0.9 = -0.85.
    constexpr int kShadowLimit = 9, kHighlightLimit = 10, kMidpoint = 11;
    // The mean of the channels picks the weights. Grey 0.25 is (0.5 - 0.25) / (0.5 - 0.05) = 5/9
    // shadows and 4/9 midtones, so green gains 0.5 * 5/9 - 0.25 * 4/9 = 0.1667. Keeping the
    // brightness takes the mean of the three offsets off again: for shadows they are -0.5, 0.5 and
    // -0.25, mean -0.0833, so red 0.01 ends at 0.01 - 0.5 + 0.0833 = -0.4067. Equal limits leave
    // no distance to divide by.
    CheckRows(
        kQvlFilterColorBalance,
        {{"shadows, brightness kept",
          nullptr,
          {0.01f, 0.02f, 0.03f, 1},
          {-0.4066667f, 0.6033333f, -0.1366667f, 0}},
         {"between shadows and midtones",
          SetFlag(0),
          {0.25f, 0.25f, 0.25f, 1},
          {-0.0277778f, 0.4166667f, 0.1111111f, 0}},
         {"between shadows and midtones, brightness kept",
          nullptr,
          {0.25f, 0.25f, 0.25f, 1},
          {0.0555556f, 0.5f, 0.1944444f, 0}},
         {"on the midpoint: midtones", SetFlag(0), {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.25f, 0.5f, 0}},
         {"between midtones and highlights",
          SetFlag(0),
          {0.5f, 0.5f, 1, 1},
          {0.3148148f, 0.1574074f, 0.8148148f, 0}},
         {"between midtones and highlights, brightness kept",
          nullptr,
          {0.5f, 0.5f, 1, 1},
          {0.5524691f, 0.3950617f, 1.0524691f, 0}},
         {"highlights", SetFlag(0), {2, 1, 0.5f, 1}, {1.5f, 0.5f, 0, 0}},
         {"equal limits, on them: midtones",
          All(SetFlag(0), SetValue(kShadowLimit, 0.5f), SetValue(kHighlightLimit, 0.5f)),
          {0.5f, 0.5f, 0.5f, 1},
          {0.5f, 0.25f, 0.5f, 0}},
         {"equal limits, below: shadows",
          All(SetFlag(0), SetValue(kShadowLimit, 0.5f), SetValue(kHighlightLimit, 0.5f)),
          {0.4f, 0.5f, 0.5f, 1},
          {-0.1f, 1.0f, 0.25f, 0}},
         {"equal limits, above: highlights",
          All(SetFlag(0), SetValue(kShadowLimit, 0.5f), SetValue(kHighlightLimit, 0.5f)),
          {0.6f, 0.5f, 0.5f, 1},
          {0.1f, 0, 0, 0}},
         {"negative midpoint",
          All(SetFlag(0), SetValue(kMidpoint, -1)),
          {0.25f, 0.25f, 0.25f, 1},
          {-0.0555556f, -0.1527778f, -0.0555556f, 0}},
         {"huge highlight limit",
          All(SetFlag(0), SetValue(kHighlightLimit, 1e38f)),
          {1, 1, 1, 1},
          {0.5f, 1.5f, 0.75f, 0}},
         {"inf limit keeps the pixel",
          StoredValue(kHighlightLimit, kInf),
          {1, 1, 1, 1},
          {1, 1, 1, 0}},
         {"NaN midpoint from a header keeps even the highlights",
          StoredValue(kMidpoint, kNaN),
          {2, 1, 0.5f, 1},
          {2, 1, 0.5f, 0}},
         {"NaN limit from a header keeps the pixel",
          StoredValue(kShadowLimit, kNaN),
          {0.01f, 0.02f, 0.03f, 1},
          {0.01f, 0.02f, 0.03f, 0}}},
        2e-6f);
}

TEST(FilterTypes, Posterize) {
    constexpr int kStepRed = 0, kPhaseRed = 4;
    // Smooth squares the position inside a step: red 0.3 is 1.2 steps of 0.25, so 0.25 + 0.2 * 0.2
    // * 0.25 = 0.26. A step of -0.25 gives the quotient -1.2, cut to -1 and multiplied back to
    // 0.25; the extra step down belongs to a negative value, not to a negative quotient. Step 0
    // leaves its own channel alone, but a NaN or overflow in red brings back the whole pixel, so
    // green stays 0.24 instead of 0.2504.
    CheckRows(kQvlFilterPosterize,
              {{"smooth: parabola inside each step",
                nullptr,
                {0.3f, 0.24f, 0.2f, 1},
                {0.26f, 0.2504f, 0.16f, 0}},
               {"flat steps; the phase moves only the boundaries",
                SetFlag(0),
                {0.3f, 0.24f, 0.2f, 1},
                {0.25f, 0.25f, 0, 0}},
               {"red 0.2 is in the first step", SetFlag(0), {0.2f, 0, 0, 1}, {0, 0, 0, 0}},
               // Truncation, less 1 for negative a: at an exact negative multiple one step below
               // the floor.
               {"negative values", SetFlag(0), {-0.25f, -0.1f, 0.5f, 1}, {-0.5f, -0.25f, 0.5f, 0}},
               {"step 0 keeps the channel",
                SetValue(kStepRed, 0),
                {0.3f, 0.24f, 0.2f, 1},
                {0.3f, 0.2504f, 0.16f, 0}},
               {"negative step",
                All(SetFlag(0), SetValue(kStepRed, -0.25f)),
                {0.3f, 0, 0, 1},
                {0.25f, 0, 0, 0}},
               {"negative step, smooth",
                SetValue(kStepRed, -0.25f),
                {0.3f, 0.24f, 0.2f, 1},
                {0.24f, 0.2504f, 0.16f, 0}},
               {"a phase of two whole steps moves the base with it",
                All(SetFlag(0), SetValue(kPhaseRed, 8)),
                {0.3f, 0, 0, 1},
                {0.75f, 0, 0, 0}},
               {"value beyond any int", SetFlag(0), {1e20f, 0, 0, 1}, {1e20f, 0, 0, 0}},
               {"huge step overflows: keeps the pixel",
                SetValue(kStepRed, 1e30f),
                {0.3f, 0.24f, 0.2f, 1},
                {0.3f, 0.24f, 0.2f, 0}},
               {"NaN step from a header keeps the pixel",
                StoredValue(kStepRed, kNaN),
                {0.3f, 0.24f, 0.2f, 1},
                {0.3f, 0.24f, 0.2f, 0}}});
}

TEST(FilterTypes, LevelBounce) {
    // Parameters come in threes, red, green and blue: kRise + 1 is green's rise and 3 + 2 is
    // blue's phase.
    constexpr int kPeriod = 0, kRise = 6, kHold = 9, kFall = 12, kRest = 15;
    auto noWeights = All(SetValue(kRise + 1, 0), SetValue(kHold + 1, 0), SetValue(kFall + 1, 0),
                         SetValue(kRest + 1, 0));
    // The result is the level of the wave plus a small share of the input, 0.01 of it for red:
    // 0.03125 is halfway up the rise and gives 0.5 + 0.0003125, 0.1 is in the hold and gives 1 +
    // 0.001, 0.2 rests at 0 and gives 0.002. Unlike in Posterize, a bad parameter keeps its own
    // channel alone: with red's period NaN, green and blue come out as in the first row.
    CheckRows(
        kQvlFilterLevelBounce,
        {{"rise, negative u from the phase, hold",
          nullptr,
          {0.03125f, 0.16f, 0.1f, 1},
          {0.5003125f, -0.7992f, 1.002f, 0}},
         {"start, fall, below the start",
          nullptr,
          {0, 0.12f, 0.2f, 1},
          {0, 0.6006f, -1.3293333f, 0}},
         {"hold, and the hold's end",
          nullptr,
          {0.1f, 0.1f, 0.2f, 1},
          {1.001f, 1.0005f, -1.3293333f, 0}},
         {"rest", nullptr, {0.2f, 0, 0, 1}, {0.002f, 0, 0, 0}},
         {"period 0 keeps the channel",
          SetValue(kPeriod, 0),
          {0.1f, 0.16f, 0.1f, 1},
          {0.1f, -0.7992f, 1.002f, 0}},
         {"weights summing to 0 keep the channel",
          noWeights,
          {0.1f, 0.16f, 0.1f, 1},
          {1.001f, 0.16f, 1.002f, 0}},
         {"a rise of 0 keeps the channel below the period start",
          SetValue(kRise + 2, 0),
          {0.03125f, 0.16f, 0.2f, 1},
          {0.5003125f, -0.7992f, 0.2f, 0}},
         {"negative period", SetValue(kPeriod, -0.25f), {0.1f, 0, 0, 1}, {0.001f, 0, 0, 0}},
         {"huge period: all rise", SetValue(kPeriod, 1e38f), {0.5f, 0, 0, 1}, {0.005f, 0, 0, 0}},
         {"NaN period from a header keeps the channel",
          StoredValue(kPeriod, kNaN),
          {0.03125f, 0.16f, 0.1f, 1},
          {0.03125f, -0.7992f, 1.002f, 0}},
         {"NaN rest weight from a header keeps the channel",
          StoredValue(kRest + 1, kNaN),
          {0.03125f, 0.16f, 0.1f, 1},
          {0.5003125f, 0.16f, 1.002f, 0}},
         {"inf phase keeps the channel",
          StoredValue(3 + 2, kInf),
          {0.03125f, 0.16f, 0.1f, 1},
          {0.5003125f, -0.7992f, 0.1f, 0}}},
        2e-6f);
}

TEST(FilterTypes, OpenLinearContrast) {
    // The distance from the pivot 0.5 is multiplied by percent / 100: at the default 250, 0.7
    // gives 0.5 + 0.2 * 2.5 = 1. Nothing is clamped to 0..1, so -1 gives -3.25. The huge percent
    // is tried on the pivot, where the distance is 0.
    CheckRows(kQvlFilterContrastOpenLinear,
              {{"defaults", nullptr, {0.5f, 0.7f, 0.3f, 1}, {0.5f, 1.0f, 0.0f, 0}},
               {"beyond 0..1", nullptr, {1.0f, 0.0f, -1.0f, 1}, {1.75f, -0.75f, -3.25f, 0}},
               {"249.9 read from a header is 249",
                StoredValue(0, 249.9f),
                {0.7f, 0.5f, 0, 1},
                {0.998f, 0.5f, -0.745f, 0}},
               {"NaN percent reads as 0: flat at the pivot",
                StoredValue(0, kNaN),
                {0.7f, 0.5f, 0, 1},
                {0.5f, 0.5f, 0.5f, 0}},
               {"huge percent is clamped",
                StoredValue(0, 1e20f),
                {0.5f, 0.5f, 0.5f, 1},
                {0.5f, 0.5f, 0.5f, 0}},
               {"negative percent", SetWhole(0, -100), {0.7f, 0.5f, 0, 1}, {0.3f, 0.5f, 1, 0}},
               {"NaN pivot keeps the pixel",
                StoredValue(1, kNaN),
                {0.7f, 0.5f, 0, 1},
                {0.7f, 0.5f, 0, 0}}});
    // Percent 0 flattens green to its pivot 0.6, and red and blue must not change with it.
    CheckRows(
        kQvlFilterContrastOpenLinearRGB,
        {{"defaults, each channel its own", nullptr, {0.7f, 0.7f, 0.7f, 1}, {0.9f, 0.75f, 1.3f, 0}},
         {"percent 0 for green", SetWhole(1, 0), {0.7f, 0.7f, 0.7f, 1}, {0.9f, 0.6f, 1.3f, 0}}});
}

TEST(FilterTypes, ClosedLinearContrast) {
    // The first two index whole and the other three index values, so both groups start at 0. In
    // stored order the two whole numbers come first, hence 2 + kLow.
    constexpr int kPercent = 0, kKnee = 1, kLow = 0, kPivot = 1, kHigh = 2;
    // A line of slope percent / 100 runs through the pivot to a knee, and a second one from there
    // through low or high. At percent 50 and knee 20 the lower knee is at 0.1, where both give
    // 0.3: 0.2 lies on the inner line (0.35), 0.05 on the outer (0.15). With low on the pivot that
    // side has no length to take a slope from; the default 0.473 still holds, so 0.3 gives 0.5 -
    // 0.2 * 0.473 = 0.4054.
    CheckRows(kQvlFilterContrastClosedLinear,
              {{"ends and pivot stay", nullptr, {0, 0.5f, 1, 1}, {0, 0.5f, 1, 0}},
               {"inside and outside the knees",
                nullptr,
                {0.6f, 0.4f, 0.2f, 1},
                {0.75f, 0.25f, 0.0945946f, 0}},
               {"beyond low and high",
                nullptr,
                {1.5f, -0.5f, 0.5f, 1},
                {1.2364865f, -0.2364865f, 0.5f, 0}},
               {"contrast below 100",
                All(SetWhole(kPercent, 50), SetWhole(kKnee, 20)),
                {0.2f, 0.05f, 1.0f, 1},
                {0.35f, 0.15f, 1.0f, 0}},
               {"100 with knee 0 is the identity",
                All(SetWhole(kPercent, 100), SetWhole(kKnee, 0)),
                {-0.5f, 0.2f, 1.5f, 1},
                {-0.5f, 0.2f, 1.5f, 0}},
               {"knee 0 below 100: beyond the ends the channel stays",
                All(SetWhole(kPercent, 50), SetWhole(kKnee, 0)),
                {-0.5f, 0.2f, 1.5f, 1},
                {-0.5f, 0.35f, 1.5f, 0}},
               {"low on the pivot: the slope the shrinking side tends to",
                SetValue(kLow, 0.5f),
                {0.3f, 0.6f, 1.0f, 1},
                {0.4054054f, 0.75f, 1.0f, 0}},
               {"high on the pivot",
                All(SetValue(kPivot, 1), SetValue(kHigh, 1)),
                {1.2f, 1, 1, 1},
                {1.0945946f, 1, 1, 0}},
               {"low on the pivot at 100 with knee 0: the channel stays",
                All(SetValue(kLow, 0.5f), SetWhole(kPercent, 100), SetWhole(kKnee, 0)),
                {0.3f, 0.6f, 1.0f, 1},
                {0.3f, 0.6f, 1.0f, 0}},
               {"NaN low from a header keeps the pixel",
                StoredValue(2 + kLow, kNaN),
                {0.3f, 0.6f, 1.0f, 1},
                {0.3f, 0.6f, 1.0f, 0}},
               {"huge percent stays finite",
                StoredValue(kPercent, 1e30f),
                {0.5f, 0, 1, 1},
                {0.5f, 0, 1, 0}}},
              2e-6f);
    CheckRows(kQvlFilterContrastClosedLinearRGB,
              {{"defaults, each channel its own",
                nullptr,
                {0.4f, 0.3f, 1.0f, 1},
                {0.5f, 0.1852941f, 1.2117647f, 0}},
               {"each channel keeps its low and high",
                nullptr,
                {-0.2f, 1.0f, 1.3f, 1},
                {-0.2f, 1.0f, 1.3f, 0}}},
              2e-6f);
}

// The per-pass quantities and the knees of the defaults, as the formulas give them.
TEST(FilterTypes, ClosedLinearDefaultKnees) {
    auto f = Make(kQvlFilterContrastClosedLinear);
    // Just inside and just outside the lower knee input -0.13 (x = 0.37).
    EXPECT_NEAR(Filter(*f, {0.3701f, 0, 0, 1}).r, 0.5f - 2.5f * 0.1299f, 1e-6f);
    // The knee output is 0.5 - 2.5 * 0.13 = 0.175 at input 0.37, and the line from there to (0, 0)
    // has slope 0.473. Input 0.3 is 0.07 beyond the knee and gives about 0.142.
    const float outerSlope = 0.175f / 0.37f;
    EXPECT_NEAR(Filter(*f, {0.3f, 0, 0, 1}).r, 0.175f - 0.07f * outerSlope, 1e-6f);
}

TEST(FilterTypes, StoredWholeNumbersAreClampedThenTruncated) {
    // INT32_MAX has no exact float; it rounds to 2^31, which no longer fits an int32_t. The
    // largest float below that is 2147483520, or INT32_MAX - 127, while INT32_MIN is exact. The
    // clamp must come before the cast, since casting NaN or an out-of-range float to an integer is
    // undefined.
    struct Case {
        float stored;
        int32_t want;
    } cases[] = {
        {250.0f, 250},           {249.9f, 249},      {-249.9f, -249},          {kNaN, 0},
        {kInf, INT32_MAX - 127}, {-kInf, INT32_MIN}, {1e20f, INT32_MAX - 127}, {-3e9f, INT32_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(QvlFilter_WholeFromStored(c.stored), c.want);
    }
}

} // namespace
