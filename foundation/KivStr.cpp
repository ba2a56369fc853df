#include "foundation/KivStr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

char Fold(char c, uint8_t exact) {
    return (!exact && c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// ---- Strings ----

int32_t KivStr_Length(const char* text) {
    return text ? int32_t(std::strlen(text)) : 0;
}

int32_t KivStr_Len(const char* text) {
    return KivStr_Length(text);
}

char* KivStr_Copy(const char* src, char* dst, int32_t n) {
    if (!src || !dst || n < 0) return dst;
    for (int32_t i = 0; src[i] && (n == 0 || i < n); ++i) *dst++ = src[i];
    return dst;
}

bool KivStr_Compare(const char* a, const char* b, uint8_t exact) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        if (Fold(*a, exact) != Fold(*b, exact)) return false;
        if (!*a) return true;
    }
}

bool KivStr_CompareEither(const char* text, const char* name1, const char* name2, uint8_t exact) {
    if (!text) return false;
    const char* n1 = name1 ? name1 : "";
    const char* n2 = name2 ? name2 : "";
    for (;; ++text) {
        if (!*n1 && !*n2) return true; // the rest of the text is not looked at
        const char t = Fold(*text, exact);
        if (t != Fold(*n1, exact) && t != Fold(*n2, exact)) return false;
        if (!*text) return true;
        if (*n1) ++n1; // an ended name stays on its 0
        if (*n2) ++n2;
    }
}

char* KivStr_FindChar(const char* text, const char* end, char c) {
    if (!text || !c) return nullptr;
    for (const char* p = text; *p && (!end || p < end); ++p) {
        if (*p == c) return const_cast<char*>(p + 1);
    }
    return nullptr;
}

char* KivStr_FindLastChar(const char* text, char c) {
    if (!text || !c) return nullptr;
    return const_cast<char*>(std::strrchr(text, c));
}

void KivStr_WriteDecimal(char* dst, uint32_t value, int32_t n) {
    for (int32_t i = n - 1; i >= 0; --i) {
        dst[i] = char('0' + value % 10);
        value /= 10;
    }
}

KivHandle KivStr_DupToHandle(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    if (n > kKivHandleMaxSize) return nullptr;
    KivHandle h = KivHandle_Alloc(uint32_t(n));
    if (h) std::memcpy(h->data, text, n);
    return h;
}

void KivStr_InTextHook(char*, int32_t) {}
void KivStr_FileNameHook(char*) {}
void KivStr_OutTextHook(char*, int32_t) {}

// ---- Number formatting ----

namespace {

void PutText(std::string& s, uint32_t size, const char* t) {
    for (; *t && s.size() < size; ++t) s.push_back(*t);
}

// The digits of a finite a >= 0 below 2^53, as many as are significant or fit.
void PutDigits(std::string& s, uint32_t size, double a) {
    double p = 1;
    while (p * 10 <= a) p *= 10;
    const double e = p / std::pow(10.0, double(size) - 1); // place of the last character that fits
    double r = a + e / 10;
    // The rounding addend can carry a value just below a power of ten over it; the first
    // place must come from r, or the first digit would be 10.
    if (r >= p * 10) p *= 10;
    for (;;) {
        const double q = std::trunc(r / p);
        const int d = q >= 9 ? 9 : (q >= 0 ? int(q) : 0);
        s.push_back(char('0' + d));
        if (s.size() >= size) return;
        r -= d * p;
        p /= 10;
        if (p >= 1) continue;
        // Nothing significant left (r <= 0 covers buffers so long that e underflowed).
        if (e > r || r <= 0 || p <= 0) return;
        if (p > 0.05) {
            if (s.size() + 1 >= size) return; // no '.' as the last character
            s.push_back('.');
        }
    }
}

// Keeps `decimals` fraction digits, rounding half up on the first digit dropped (the '.'
// is skipped, so with decimals 0 the first fraction digit decides).
void RoundFraction(std::string& s, uint32_t size, int32_t decimals) {
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return;
    size_t cut = dot;
    if (decimals > 0) cut = size_t(std::min<uint64_t>(uint64_t(dot) + 1 + decimals, size));
    const size_t judge = decimals == 0 ? dot + 1 : cut;
    if (judge < s.size() && s[judge] >= '5') {
        bool carry = true;
        for (size_t i = cut; carry && i-- > 0;) {
            if (!IsDigit(s[i])) continue; // the '.' and the sign
            if (s[i] == '9') {
                s[i] = '0';
            } else {
                ++s[i];
                carry = false;
            }
        }
        if (carry) {
            s.insert(s[0] == '-' ? 1 : 0, 1, '1');
            ++cut;
        }
    }
    if (cut < s.size()) s.resize(cut);
    if (s.size() > size) s.resize(size); // an inserted '1' pushes the last character out
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool wasDot = s.back() == '.';
        s.pop_back();
        if (wasDot) break;
    }
}

void Store(char* buf, const std::string& s) {
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
}

void FormatMagnitude(char* buf, uint32_t size, bool negative, uint32_t mag) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + mag % 10);
        mag /= 10;
    } while (mag);
    uint32_t w = 0;
    if (negative && w < size) buf[w++] = '-';
    while (n > 0 && w < size) buf[w++] = digits[--n];
    buf[w] = 0;
}

} // namespace

void KivStr_FormatReal(char* buf, uint32_t size, double x, int32_t decimals) {
    std::string s;
    if (std::isnan(x)) {
        PutText(s, size, "NaN");
        Store(buf, s);
        return;
    }
    if (x < 0) {
        PutText(s, size, "-");
        x = -x;
    }
    if (x + 1 == x) {
        PutText(s, size, "infinity");
        Store(buf, s);
        return;
    }
    if (s.size() < size) PutDigits(s, size, x);
    if (decimals >= 0) RoundFraction(s, size, decimals);
    Store(buf, s);
}

void KivStr_FormatInt(char* buf, uint32_t size, int32_t value) {
    // The magnitude in unsigned arithmetic, so INT32_MIN needs no negation.
    const uint32_t mag = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    FormatMagnitude(buf, size, value < 0, mag);
}

void KivStr_FormatUnsigned(char* buf, uint32_t size, uint32_t value) {
    FormatMagnitude(buf, size, false, value);
}

// ---- Parsing ----

namespace {

// More digits than this add only places, not precision; keeps the mantissa in 64 bits.
constexpr uint64_t kMantissaLimit = 100000000000000000ull; // 10^17
// Any integer part above the 32-bit ranges saturates to this.
constexpr uint64_t kIntegerCap = 100000000000ull; // 10^11

bool IsPoint(char c) {
    return c == '.' || c == ',';
}

// Value of the digits before the first '.' or ',', capped.
uint64_t IntegerPart(const char* text) {
    uint64_t m = 0;
    for (const char* c = text; *c && !IsPoint(*c); ++c) {
        if (IsDigit(*c)) m = std::min(m * 10 + uint64_t(*c - '0'), kIntegerCap);
    }
    return m;
}

} // namespace

double KivStr_ParseReal(const char* text) {
    if (!text) return 0;
    // Digits gather into a 64-bit mantissa with a power of ten, scaled once at the end:
    // a running place value would overflow to infinity on long texts and give NaN.
    uint64_t m = 0;
    int64_t exp10 = 0;
    bool fraction = false;
    for (const char* c = text; *c; ++c) {
        if (IsPoint(*c)) {
            fraction = true;
        } else if (IsDigit(*c)) {
            if (m < kMantissaLimit) {
                m = m * 10 + uint64_t(*c - '0');
                if (fraction) --exp10;
            } else if (!fraction) {
                ++exp10;
            }
        }
    }
    double v = double(m);
    if (exp10 > 0) v *= std::pow(10.0, double(exp10));
    if (exp10 < 0) v /= std::pow(10.0, double(-exp10));
    if (!std::isfinite(v)) v = DBL_MAX;
    return text[0] == '-' ? -v : v;
}

int32_t KivStr_ParseInt(const char* text) {
    if (!text) return 0;
    const int64_t m = int64_t(IntegerPart(text));
    const int64_t v = text[0] == '-' ? -m : m;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

uint32_t KivStr_ParseUnsigned(const char* text) {
    if (!text) return 0;
    return uint32_t(std::min<uint64_t>(IntegerPart(text), UINT32_MAX));
}

// ---- Roots ----

double KivMath_NthRoot(int32_t n, double x) {
    if (n == 0) return 1;
    if (n == 1) return x;
    const double a = std::fabs(x);
    const double sign = (x < 0 && n % 2 != 0) ? -1 : 1;
    const double hi = std::max(1.0, a);
    double guess = hi / 2;
    double step = hi / 2;
    for (int i = 0; i < 52; ++i) {
        step /= 2;
        double power = 1;
        for (int32_t k = 0; k < n; ++k) power *= guess;
        guess += a > power ? step : -step;
    }
    return guess * sign;
}
