// Random row kernels: noise fills and roughen. Every draw comes from the engine's random
// generator, in the order the rules give, so a set generator state replays a result.
#include "foundation/KivRandom.h"
#include "picture/FxRow.h"
#include "picture/FxRowWalk.h"
#include "picture/QvlWrap.h"

namespace {

// Keeps the low 32 bits of a 64-bit draw. Callers split the word into two 16-bit halves, so one
// call can settle two independent choices.
inline uint32_t NextWord() {
    return uint32_t(KivRandom_Next64());
}
inline uint32_t Low(uint32_t r) {
    return r & 0xFFFFu;
}
inline uint32_t High(uint32_t r) {
    return r >> 16;
}
// Never exactly 0 or 1.
inline float Level(uint32_t half) {
    // A half of 0 gives 1/65537 and 65535 gives 65536/65537.
    return float(half + 1) / 65537.0f;
}

} // namespace

// Scales a probability for a strict less-than test against a 16-bit half: 0.5 gives 32768, which
// halves 0 to 32767 pass; 1 gives 65536, which every half passes; 0 lets none pass.
uint32_t FxProbabilityThreshold(float p) {
    float t = p * 65536.0f;
    if (!(t > 0.0f)) return 0; // below 0, and NaN
    // Must come before the cast, since converting a float too large for uint32_t is undefined.
    if (double(t) >= 4294967295.0) return UINT32_MAX;
    return uint32_t(t);
}

// Folds a coordinate back into 0..size-1; size must be above 0. With size 4, -1 gives 1, 4 gives
// 3, 5 gives 2 and 8 gives 0, so the fold repeats the last pixel but not pixel 0.
int32_t FxRoughenMirror(int64_t c, int32_t size) {
    int64_t d = c < 0 ? -c : c;
    if (d < size) return int32_t(d);
    int64_t q = d / size, s = d % size;
    return int32_t(q & 1 ? size - 1 - s : s);
}

void FxRow_RandomColourNoise(QvlSpan* s, void* params) {
    const FxNoiseParams p = *static_cast<const FxNoiseParams*>(params);
    const uint32_t density = FxProbabilityThreshold(p.density);
    const uint32_t opaque = FxProbabilityThreshold(p.opaque);
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        // One word decides both whether the pixel is filled and whether it is opaque. A filled
        // pixel takes two more words, an empty one none, so each outcome shifts the draws of later
        // pixels.
        uint32_t r = NextWord();
        if (Low(r) < density) {
            uint32_t m = NextWord();
            d.a = High(r) < opaque ? 1.0f : Level(Low(m));
            d.r = float(High(m)) / 65535.0f;
            uint32_t o = NextWord();
            d.g = float(Low(o)) / 65535.0f;
            d.b = float(High(o)) / 65535.0f;
        } else {
            d = QvlRgbaPixel{0, 0, 0, 0};
        }
    });
}

void FxRow_RandomMonoFill(QvlSpan* s, void* params) {
    const FxNoiseParams p = *static_cast<const FxNoiseParams*>(params);
    const uint32_t density = FxProbabilityThreshold(p.density);
    const uint32_t opaque = FxProbabilityThreshold(p.opaque);
    FxWalkAux(s, [=](float& v) {
        // Unlike the colour fill, a second word is drawn only for a filled value that fails the
        // opaque test.
        uint32_t r = NextWord();
        if (Low(r) < density)
            v = High(r) >= opaque ? Level(Low(NextWord())) : 1.0f;
        else
            v = 0.0f;
    });
}

namespace {

// Picks the partner of (x, y) and says whether it is copied unchanged; when it is not,
// *e is the random share of the pixel itself.
struct Roughen {
    uint32_t density, opaque;
    // 64-bit, so adding a position and an offset cannot overflow before Place folds the result.
    int64_t rangeX, rangeY;
    uint32_t spanX, spanY; // 2 x range, as the generator's bound
    int32_t w, h;
    bool wrapX, wrapY;

    Roughen(const QvlWrapPiece* piece, const FxRoughenParams& p)
        : density(FxProbabilityThreshold(p.density)), opaque(FxProbabilityThreshold(p.opaque)),
          rangeX(p.rangeX), rangeY(p.rangeY), spanX(uint32_t(2 * int64_t(p.rangeX))),
          spanY(uint32_t(2 * int64_t(p.rangeY))), w(piece->canvasWidth), h(piece->canvasHeight),
          wrapX(piece->wrapX), wrapY(piece->wrapY) {}

    static int32_t Place(int64_t c, int32_t size, bool wrap) {
        return wrap ? QvlWrap_Mod(c, size) : FxRoughenMirror(c, size);
    }

    // Returns the partner's index; *copy tells whether the output is the partner itself.
    size_t Pick(int32_t x, int32_t y, bool* copy, float* e) const {
        uint32_t r = NextWord();
        int32_t px = x, py = y;
        // A pixel that fails this test is its own partner and skips both range draws. Column is
        // drawn before row, and swapping them would change replayed results.
        if (Low(r) < density) {
            // Subtracting the range lets the partner lie on either side: for x = 10 and range 3, a
            // draw of 0 gives column 7.
            int64_t dx = int64_t(KivRandom_Range(spanX)) + x - rangeX;
            int64_t dy = int64_t(KivRandom_Range(spanY)) + y - rangeY;
            px = Place(dx, w, wrapX);
            py = Place(dy, h, wrapY);
        }
        *copy = High(r) < opaque;
        // *e stays unset when *copy is true, so callers may read it only after checking the flag.
        if (!*copy) *e = Level(Low(NextWord()));
        return size_t(py) * size_t(w) + size_t(px);
    }
};

} // namespace

void FxRow_RoughenMono(QvlWrapPiece* piece, void* params) {
    const Roughen rough(piece, *static_cast<const FxRoughenParams*>(params));
    // Partners may lie anywhere on the canvas, outside the piece too, so out must not overlap in,
    // or later pixels would pick up finished results.
    const float* in = piece->mask;
    float* out = piece->aux;
    for (int32_t y = piece->y; y < piece->y + piece->height; ++y) {
        for (int32_t x = piece->x; x < piece->x + piece->width; ++x) {
            bool copy;
            float e;
            const float partner = in[rough.Pick(x, y, &copy, &e)];
            const size_t self = size_t(y) * size_t(rough.w) + size_t(x);
            out[self] = copy ? partner : e * in[self] + (1.0f - e) * partner;
        }
    }
}

void FxRow_RoughenRgba(QvlWrapPiece* piece, void* params) {
    const Roughen rough(piece, *static_cast<const FxRoughenParams*>(params));
    const QvlRgbaPixel* in = piece->source;
    QvlRgbaPixel* out = piece->destination;
    for (int32_t y = piece->y; y < piece->y + piece->height; ++y) {
        for (int32_t x = piece->x; x < piece->x + piece->width; ++x) {
            bool copy;
            float e;
            const QvlRgbaPixel partner = in[rough.Pick(x, y, &copy, &e)];
            const size_t si = size_t(y) * size_t(rough.w) + size_t(x);
            // A straight copy keeps the partner's colour even at alpha 0, where the mix below
            // would give black.
            if (copy) {
                out[si] = partner;
                continue;
            }
            const QvlRgbaPixel self = in[si];
            // Colours are weighted by alpha share. With e = 0.25, self.a = 1 and partner.a = 0.5,
            // E is 0.25, F 0.375 and a 0.625, so self weighs 0.4 and the partner 0.6.
            float E = e * self.a, F = (1.0f - e) * partner.a, a = E + F;
            QvlRgbaPixel o{0, 0, 0, a};
            // Two fully transparent pixels give a = 0; skipping the division leaves the zero pixel
            // instead of NaN.
            if (a > 0.0f) {
                float es = E / a, fp = F / a;
                o.r = es * self.r + fp * partner.r;
                o.g = es * self.g + fp * partner.g;
                o.b = es * self.b + fp * partner.b;
            }
            out[si] = o;
        }
    }
}
