#include "picture/FxRow.h"
#include "FxTestPixels.h"

namespace {

struct MergeCase {
    const char* name;
    bool hasParams;
    float strength;
    int32_t mode;
    float mask; // used by the masked kernel only
    Px old, result, want;
    bool exact; // the rule promises these bits
};

const Px kOld{0, 0, 1, 0.5f};
const Px kResult{1, 0, 0, 0.5f};

const MergeCase kMergeCases[] = {
    // Apply Over: c = 0.5, A = 0.5 x 0.5 + 0.5, k = c / A
    {"OverDefault", false, 0, 0, 0, kOld, kResult, {2.0f / 3, 0, 1.0f / 3, 0.75f}, false},
    {"OverClearResult", true, 1, 0, 0, kOld, {1, 1, 1, 0}, kOld, true},
    {"OverZeroStrength", true, 0, 0, 0, kOld, kResult, kOld, true},
    {"OverHalfMask",
     true,
     1,
     0,
     0.5f,
     kOld,
     kResult,
     {0.25f / 0.625f, 0, 0.375f / 0.625f, 0.625f},
     false},
    // Replace / Mix: e = w dA, f = (1 - w) sA
    {"MixHalf", true, 0.5f, -1, 0, kOld, kResult, {0.5f, 0, 0.5f, 0.5f}, false},
    {"ReplaceFull", true, 1, -1, 0, kOld, kResult, kResult, true},
    {"MixBothClear", true, 0.5f, -1, 0, {1, 2, 3, 0}, {4, 5, 6, 0}, {4, 5, 6, 0}, true},
    // Apply Under: A = w dA (1 - sA) + sA, k = sA / A, RGB = k old + (1 - k) result
    {"Under", true, 1, -2, 0, kOld, kResult, {1.0f / 3, 0, 2.0f / 3, 0.75f}, false},
    {"UnderClearOld", true, 0.5f, -2, 0, {0, 0, 1, 0}, kResult, {1, 0, 0, 0.25f}, true},
    // Multiply (3): c = 0.5, blended = old x result, RGB = c blended + (1 - c) old
    {"Multiply",
     true,
     1,
     3,
     0,
     {0.5f, 0.5f, 0.5f, 1},
     {0.2f, 0.4f, 2, 0.5f},
     {0.3f, 0.35f, 0.75f, 0.5f},
     false},
    {"MultiplyClearOld",
     true,
     1,
     3,
     0,
     {0.5f, 0.5f, 0.5f, 0},
     kResult,
     {0.5f, 0.5f, 0.5f, 0},
     true},
    {"UnassignedModeKeepsResult", true, 1, 45, 0, kOld, kResult, kResult, true},
    {"UntouchedByMask", true, 1, 0, 1, kOld, kResult, kOld, true},
    {"UntouchedByMaskMix", true, 1, -1, 1.5f, kOld, kResult, kOld, true},
    {"UntouchedByMaskUnder", true, 1, -2, 1, kOld, kResult, kOld, true},
    {"UntouchedByMaskBlend", true, 1, 3, 1, kOld, kResult, kOld, true},
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, MaskedAndPlain) {
    const MergeCase& c = GetParam();
    FxMergeParams p{c.strength, c.mode};
    Row row;
    row.source = {c.old};
    row.destination = {c.result};
    row.mask = {c.mask};
    row.Run(FxRow_MergeResultMasked, c.hasParams ? &p : nullptr);
    if (c.exact)
        ExpectSameBits(row.destination[0], c.want);
    else
        ExpectPixel(row.destination[0], c.want);
    if (c.mask != 0) return; // the plain merge has no mask
    Row plain;
    plain.source = {c.old};
    plain.destination = {c.result};
    plain.Run(FxRow_MergeResult, c.hasParams ? &p : nullptr);
    ExpectSameBits(plain.destination[0], row.destination[0]);
}

INSTANTIATE_TEST_SUITE_P(RowKernels, MergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(RowKernels, BlendLayerOver) {
    const struct {
        bool hasParams;
        float opacity;
        int32_t mode;
        float mask;
        Px src, dst, want;
    } cases[] = {
        // Normal: c = 0.5, A = (1 - c) dA + c, k = c / A
        {false, 0, 0, 0, {1, 0, 0, 0.5f}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}},
        {true, 1, 0, 0, {1, 0, 0, 0.5f}, {0, 0, 1, 0}, {1, 0, 0, 0.5f}},
        {true, 1, 0, 0.5f, {1, 0, 0, 1}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}},
        {true, 1, 0, 1, {1, 0, 0, 1}, {0, 0, 1, 0.3f}, {0, 0, 1, 0.3f}},
        {true, 1, 0, 0, {1, 0, 0, 0}, {0, 0, 1, 0.3f}, {0, 0, 1, 0.3f}},
        // Add (1): c = 1, RGB = B + L, alpha kept
        {true,
         1,
         1,
         0,
         {0.25f, 0.25f, 0.25f, 1},
         {0.5f, 0.5f, 2, 0.5f},
         {0.75f, 0.75f, 2.25f, 0.5f}},
        {true,
         0.5f,
         1,
         0,
         {0.25f, 0.25f, 0.25f, 1},
         {0.5f, 0.5f, 2, 0.5f},
         {0.625f, 0.625f, 2.125f, 0.5f}},
        {true, 1, 1, 0, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 2, 0}, {0.5f, 0.5f, 2, 0}},
        {true, 1, 1, 1, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 2, 1}, {0.5f, 0.5f, 2, 1}},
        {true, 1, 46, 0, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 2, 1}, {0.5f, 0.5f, 2, 1}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        FxBlendParams p{c.opacity, c.mode};
        Row row;
        row.source = {c.src};
        row.destination = {c.dst};
        row.mask = {c.mask};
        row.Run(FxRow_BlendThroughMask, c.hasParams ? &p : nullptr);
        ExpectPixel(row.destination[0], c.want);
        if (c.mask != 0) continue;
        Row plain;
        plain.source = {c.src};
        plain.destination = {c.dst};
        plain.Run(FxRow_BlendByMode, c.hasParams ? &p : nullptr);
        ExpectSameBits(plain.destination[0], row.destination[0]);
    }
}

TEST(RowKernels, ColourOver) {
    const struct {
        FxColourOverParams p;
        Px in, want;
    } cases[] = {
        {{1, 0, 0, 0.5f, 0}, {0, 0, 1, 0}, {1, 0, 0, 0.5f}}, // A = 0.5, l = 1
        {{1, 0, 0, 0.5f, 0}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}},
        {{1, 0, 0, 0.0f, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}}, // no opacity: nothing
        {{1, 0, 0, NAN, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}},
        // Difference (5) mixed in by o, alpha kept; transparent pixels untouched
        {{1, 1, 1, 1, 5}, {0.25f, 0.5f, 2, 1}, {0.75f, 0.5f, 1, 1}},
        {{1, 1, 1, 0.5f, 5}, {0.25f, 0.5f, 2, 0.5f}, {0.5f, 0.5f, 1.5f, 0.5f}},
        {{1, 1, 1, 1, 5}, {0.25f, 0.5f, 2, 0}, {0.25f, 0.5f, 2, 0}},
        {{1, 1, 1, 1, 47}, {0.25f, 0.5f, 2, 1}, {0.25f, 0.5f, 2, 1}},
    };
    int i = 0;
    for (auto c : cases) {
        SCOPED_TRACE(i++);
        ExpectPixel(OnDestination(FxRow_ColourOver, &c.p, c.in), c.want);
    }
    // A missing record does nothing.
    ExpectSameBits(OnDestination(FxRow_ColourOver, nullptr, {1, 2, 3, 4}), {1, 2, 3, 4});
}

TEST(RowKernels, MonoMergeBySelMode) {
    const struct {
        bool hasParams;
        float strength;
        int32_t op;
        float old, fresh, want;
    } cases[] = {
        {false, 0, 0, 0.2f, 1.5f, 1.0f}, // null: clamp(T)
        {false, 0, 0, 0.2f, -0.5f, 0.0f},
        {true, 0.5f, 0, 0.2f, 0.6f, 0.4f}, // Replace: s T + (1 - s) M
        {true, 1, 10, 0.2f, 0.6f, 0.2f},   // Add: the smaller (union of selections)
        {true, 1, 10, 0.7f, 0.3f, 0.3f},
        {true, 1, 9, 0.2f, 0.6f, 0.6f},     // And: the larger
        {true, 1, 11, 0.2f, 0.3f, 0.7f},    // Subtract: max(M, 1 - T)
        {true, 0.5f, 4, 0.2f, 0.6f, 0.16f}, // Multiply mixed: 0.5 x 0.12 + 0.5 x 0.2
        {true, 1, 2, 0.7f, 0.6f, 1.0f},     // Add of values, clamped
        {true, 1, 7, 0.2f, 1.5f, 1.5f},     // no combine kernel: nothing
        {true, 1, -3, 0.2f, 1.5f, 1.5f},
    };
    for (const auto& c : cases) {
        FxMonoMergeParams p{c.strength, c.op};
        Row row;
        row.mask = {c.old};
        row.aux = {c.fresh};
        row.Run(FxRow_MonoMergeBySelMode, c.hasParams ? &p : nullptr);
        EXPECT_NEAR(row.aux[0], c.want, 1e-6f) << c.op << " " << c.old << " " << c.fresh;
    }
}

} // namespace
