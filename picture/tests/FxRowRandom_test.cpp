/*
 * Checks the noise and roughen kernels by replaying the random generator. A test sets a known
 * state, makes the draws by hand to build the expected pixels, sets the same state again and runs
 * the kernel. The two agree only if the kernel makes the same draws in the same order and uses the
 * same bits of each word. Several tests also compare the generator's final state or count its
 * draws, which catches an extra or missing draw that the pixels would not show.
 */
#include "foundation/KivRandom.h"
#include "picture/FxRow.h"
#include "FxTestPixels.h"

namespace {

// The generator keeps its state between calls, so each replay has to start by setting this value;
// otherwise results would depend on which tests ran before.
constexpr uint64_t kState = 0x0123456789ABCDEFull;

// One draw advances the generator once, and only the low 32 bits are used, mostly as two separate
// 16-bit halves.
uint32_t Word() {
    return uint32_t(KivRandom_Next64());
}
// Maps 0..65535 to 1/65537..65536/65537, so a level is never exactly 0 or 1. Tests can therefore
// tell a random level from an empty or an opaque value.
float Level(uint32_t half) {
    return float(half + 1) / 65537.0f;
}

// The threshold is p * 65536 truncated, to be compared with a 16-bit draw by "less than". Hence
// 1.0 gives 65536, which every draw passes, and 0 lets none pass. Negative values and NaN give 0,
// and values too large for 32 bits saturate.
TEST(RandomKernels, ProbabilityThreshold) {
    const struct {
        float p;
        uint32_t t;
    } cases[] = {
        {0.0f, 0},
        {1.0f, 65536},
        {0.5f, 32768},
        {-1.0f, 0},
        {NAN, 0},
        {1e-6f, 0}, // 0.0655 truncated
        {1e10f, UINT32_MAX},
        {INFINITY, UINT32_MAX},
        {-INFINITY, 0},
        {65535.0f, 65535u * 65536u},
    };
    for (auto c : cases) EXPECT_EQ(FxProbabilityThreshold(c.p), c.t) << c.p;
}

TEST(RandomKernels, RoughenMirror) {
    const struct {
        int64_t c;
        int32_t want;
    } cases[] = {{-3, 3}, {12, 7}, {25, 5}, {-1, 1},  {10, 9},  {9, 9},
                 {0, 0},  {19, 0}, {20, 0}, {-10, 9}, {-25, 5}, {4000000000ll, 0}};
    for (auto c : cases) EXPECT_EQ(FxRoughenMirror(c.c, 10), c.want) << c.c;
}

TEST(RandomKernels, ColourNoiseReplaysTheDraws) {
    FxNoiseParams p{0.5f, 0.25f};
    const uint32_t density = FxProbabilityThreshold(p.density);
    const uint32_t opaque = FxProbabilityThreshold(p.opaque);
    KivRandom_SetState(kState);
    std::vector<Px> want;
    for (int i = 0; i < 64; ++i) {
        uint32_t r = Word();
        // One word serves two tests: its low half decides whether the pixel is set and its high
        // half whether it is opaque. A set pixel takes three draws and an empty one takes one.
        if ((r & 0xFFFF) < density) {
            // This word is drawn for opaque pixels too, since its high half is the red value. Only
            // its low half, the alpha level, then goes unused.
            uint32_t m = Word();
            float a = (r >> 16) < opaque ? 1.0f : Level(m & 0xFFFF);
            uint32_t o = Word();
            want.push_back({float(m >> 16) / 65535.0f, float(o & 0xFFFF) / 65535.0f,
                            float(o >> 16) / 65535.0f, a});
        } else {
            want.push_back({0, 0, 0, 0});
        }
    }
    const uint64_t after = KivRandom_GetState();
    KivRandom_SetState(kState);
    Row row;
    row.destination.assign(64, Px{9, 9, 9, 9});
    row.Run(FxRow_RandomColourNoise, &p);
    EXPECT_EQ(KivRandom_GetState(), after);
    int set = 0, opaqueCount = 0;
    for (int i = 0; i < 64; ++i) {
        ExpectSameBits(row.destination[i], want[i]);
        set += want[i].a > 0;
        opaqueCount += want[i].a == 1.0f;
    }
    // These guard the test itself: a state whose draws all fell on one side would leave a branch
    // unchecked.
    EXPECT_GT(set, 0); // the draws took both branches
    EXPECT_LT(set, 64);
    EXPECT_GT(opaqueCount, 0);
}

TEST(RandomKernels, ProbabilityOneAndZero) {
    FxNoiseParams all{1.0f, 1.0f}, none{0.0f, 1.0f};
    Row row;
    row.destination.assign(32, Px{9, 9, 9, 9});
    row.aux.assign(32, 9.0f);
    KivRandom_SetState(kState);
    // The colour kernel writes the destination and the mono kernel the aux floats, so one row
    // serves both. At probability 1 every pixel must be set and opaque.
    row.Run(FxRow_RandomColourNoise, &all);
    for (const Px& p : row.destination) {
        EXPECT_EQ(p.a, 1.0f);
        EXPECT_TRUE(p.r >= 0 && p.r <= 1 && p.g >= 0 && p.g <= 1 && p.b >= 0 && p.b <= 1);
    }
    row.Run(FxRow_RandomMonoFill, &all);
    for (float v : row.aux) EXPECT_EQ(v, 1.0f);

    KivRandom_SetState(kState);
    row.Run(FxRow_RandomColourNoise, &none);
    row.Run(FxRow_RandomMonoFill, &none);
    for (const Px& p : row.destination) ExpectSameBits(p, {0, 0, 0, 0});
    for (float v : row.aux) EXPECT_EQ(v, 0.0f);
    // One draw per pixel when nothing passes.
    KivRandom_SetState(kState);
    // 64 draws are 32 pixels for the colour kernel plus 32 for the mono kernel.
    for (int i = 0; i < 64; ++i) Word();
    const uint64_t after = KivRandom_GetState();
    KivRandom_SetState(kState);
    row.Run(FxRow_RandomColourNoise, &none);
    row.Run(FxRow_RandomMonoFill, &none);
    EXPECT_EQ(KivRandom_GetState(), after);
}

TEST(RandomKernels, MonoFillLevels) {
    FxNoiseParams p{1.0f, 0.0f}; // every value passes, none is opaque
    KivRandom_SetState(kState);
    std::vector<float> want;
    for (int i = 0; i < 16; ++i) {
        // The first word is drawn but its value does not matter: the density threshold of 65536
        // passes every half and the opaque threshold of 0 passes none. The level comes from the
        // low half of a second word.
        Word();
        want.push_back(Level(Word() & 0xFFFF));
    }
    KivRandom_SetState(kState);
    Row row;
    row.aux.assign(16, 9.0f);
    row.Run(FxRow_RandomMonoFill, &p);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(row.aux[i], want[i]);
        EXPECT_GT(row.aux[i], 0.0f);
        EXPECT_LT(row.aux[i], 1.0f);
    }
}

// Roughen with opaque 1 copies the partner; the partner follows the draws and the wrap or
// mirror rule of each axis.
TEST(RandomKernels, RoughenPicksPartnersByTheDraws) {
    const int cw = 10, ch = 4;
    // The two bits switch wrapping in x and in y separately, so all four mixes of wrapped and
    // mirrored axes are covered.
    for (int wrap = 0; wrap < 4; ++wrap) {
        SCOPED_TRACE(wrap);
        const bool wx = wrap & 1, wy = wrap & 2;
        std::vector<float> in(cw * ch);
        std::vector<Px> cin(cw * ch);
        for (int i = 0; i < cw * ch; ++i) {
            // Each pixel holds its own index, y * 10 + x, so an output value tells which partner
            // was picked.
            in[i] = float(i);
            cin[i] = {float(i), 0, 0, 1};
        }
        FxRoughenParams p{1.0f, 1.0f, 13, 5};
        // A rectangle that wraps where the canvas does: pieces in the splitter's order.
        QvlWrapRect r{cw, ch, 7, 2, 6, 3, uint8_t(wx), uint8_t(wy), nullptr};
        QvlWrapPiece pieces[4];
        // Draws are used piece by piece and row by row within a piece, so the expected values must
        // be built in the splitter's order and not in canvas order.
        const int n = FxCutWrapRect(r, pieces);
        KivRandom_SetState(kState);
        std::vector<float> want(in.size(), -1.0f);
        auto place = [](int64_t c, int32_t size, bool repeats) {
            // The remainder of a negative number is negative in C++, hence the second step: -13 %
            // 10 = -3, then 7. The reach of 13 exceeds the width of 10, so a single added width
            // would not be enough.
            return repeats ? int32_t(((c % size) + size) % size) : FxRoughenMirror(c, size);
        };
        for (int k = 0; k < n; ++k)
            for (int y = pieces[k].y; y < pieces[k].y + pieces[k].height; ++y)
                for (int x = pieces[k].x; x < pieces[k].x + pieces[k].width; ++x) {
                    Word();
                    // The x offset is drawn before the y offset; swapping these two lines would
                    // pair the draws with the wrong axes.
                    int64_t dx = int64_t(KivRandom_Range(26)) + x - 13;
                    int64_t dy = int64_t(KivRandom_Range(10)) + y - 5;
                    want[y * cw + x] = in[place(dy, ch, wy) * cw + place(dx, cw, wx)];
                }
        std::vector<float> out(in.size(), -1.0f);
        std::vector<Px> cout(in.size(), Px{-1, -1, -1, -1});
        KivRandom_SetState(kState);
        FxForEachWrappedPiece(FxRow_RoughenMono, &p, r, nullptr, nullptr, in.data(), out.data());
        KivRandom_SetState(kState);
        FxForEachWrappedPiece(FxRow_RoughenRgba, &p, r, cin.data(), cout.data(), nullptr, nullptr);
        // The whole canvas is compared, so pixels outside the rectangle must still hold -1 in both
        // outputs.
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(out[i], want[i]) << i;
            EXPECT_EQ(cout[i].r, want[i]) << i;
        }
    }
}

TEST(RandomKernels, RoughenMixesByARandomShare) {
    // density 0: the partner is the pixel itself; opaque 0: always mixed by e.
    FxRoughenParams p{0.0f, 0.0f, 3, 3};
    std::vector<float> in = {0.25f, 0.5f, 2.0f, -1.0f}, out(4);
    std::vector<Px> cin = {{1, 0, 0, 1}, {0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.25f}, {3, 3, 3, -1}};
    std::vector<Px> cout(4);
    QvlWrapRect r{4, 1, 0, 0, 4, 1, 0, 0, nullptr};
    KivRandom_SetState(kState);
    FxForEachWrappedPiece(FxRow_RoughenMono, &p, r, nullptr, nullptr, in.data(), out.data());
    FxForEachWrappedPiece(FxRow_RoughenRgba, &p, r, cin.data(), cout.data(), nullptr, nullptr);
    // Mixing a value with itself gives e * v + (1 - e) * v, which is v apart from rounding, hence
    // a tolerance and no exact match.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], in[i], 1e-6f);
    ExpectPixel(cout[0], {1, 0, 0, 1});
    ExpectPixel(cout[1], {0, 0, 0, 0}); // no alpha: colour 0
    ExpectPixel(cout[2], {0.5f, 0.5f, 0.5f, 0.25f});
    ExpectPixel(cout[3], {0, 0, 0, -1});
    // Two draws per pixel for each kernel: r and the share.
    KivRandom_SetState(kState);
    // 4 pixels, 2 kernels and 2 draws make 16. With density 0 no offsets are drawn.
    for (int i = 0; i < 16; ++i) Word();
    const uint64_t want = KivRandom_GetState();
    KivRandom_SetState(kState);
    FxForEachWrappedPiece(FxRow_RoughenMono, &p, r, nullptr, nullptr, in.data(), out.data());
    FxForEachWrappedPiece(FxRow_RoughenRgba, &p, r, cin.data(), cout.data(), nullptr, nullptr);
    EXPECT_EQ(KivRandom_GetState(), want);
}

TEST(RandomKernels, RoughenColourMixWeighsByAlpha) {
    // Partner always the left neighbour's mirror image: with range 0 the partner is self, so
    // use a 2-pixel canvas and compute the expected mix from the replayed draws.
    FxRoughenParams p{1.0f, 0.0f, 1, 0};
    std::vector<Px> in = {{1, 0, 0, 1}, {0, 0, 1, 0.5f}}, out(2);
    QvlWrapRect r{2, 1, 0, 0, 2, 1, 1, 0, nullptr};
    KivRandom_SetState(kState);
    std::vector<Px> want;
    for (int x = 0; x < 2; ++x) {
        Word();
        // Adding 2 keeps the left side of the remainder from going negative: x = 0 with a draw of
        // 0 gives -1 + 2 = 1, the wrapped neighbour.
        int px = int((int64_t(KivRandom_Range(2)) + x - 1 + 2) % 2);
        // The result is not needed, because the y range is 0, but the call keeps the sequence in
        // step with the kernel before the share is drawn.
        KivRandom_Range(0);
        float e = Level(Word() & 0xFFFF);
        const Px& s = in[x];
        const Px& q = in[px];
        // For example, with e = 0.5, pixel 0 and partner 1 give E = 0.5, F = 0.25 and a = 0.75, so
        // red is 2/3 and blue 1/3. The results are compared without tolerance, so the order of the
        // arithmetic matters.
        float E = e * s.a, F = (1 - e) * q.a, a = E + F;
        want.push_back({(E / a) * s.r + (F / a) * q.r, (E / a) * s.g + (F / a) * q.g,
                        (E / a) * s.b + (F / a) * q.b, a});
    }
    KivRandom_SetState(kState);
    FxForEachWrappedPiece(FxRow_RoughenRgba, &p, r, in.data(), out.data(), nullptr, nullptr);
    ExpectSameBits(out[0], want[0]);
    ExpectSameBits(out[1], want[1]);
}

} // namespace
