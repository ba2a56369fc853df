/*
 * Checks the number and string helpers against tables of inputs and expected results, from
 * formatting and parsing through roots, copies and searches to handles. Most tests loop over a
 * local table and stream the input into the failure message, so a failing row names itself. Output
 * buffers are mostly filled with '#' beforehand, which shows where a terminator landed or that
 * none was written. The real formatting tests share one wrapper that also checks the terminator.
 */
#include "foundation/KivStr.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The size counts characters without the terminator, hence the extra byte. If no terminator is
// written, find gives npos while strlen runs on to the string's own one at size + 1, so the check
// fails.
std::string FormatReal(double x, uint32_t size, int32_t decimals) {
    std::string buf(size + 1, '#');
    KivStr_FormatReal(buf.data(), size, x, decimals);
    EXPECT_EQ(buf.find('\0'), std::strlen(buf.c_str())) << x;
    return buf.c_str();
}

// Exact ties round away from zero (2.25 gives 2.3, -0.5 gives -1) and trailing zeros are dropped
// with their point. With decimals at -1 the digits fill the buffer: a third in 9 characters is
// 0.3333333.
TEST(FormatReal, TableOfValues) {
    struct Case {
        double x;
        uint32_t size;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {12.5, 9, 2, "12.5"},
        {2.499, 9, 2, "2.5"},
        {3.0, 9, 2, "3"},
        {0.005, 9, 2, "0.01"},
        {1.0 / 3, 9, 2, "0.33"},
        {99.999, 9, 2, "100"},
        {-9.996, 9, 2, "-10"},
        {0, 9, 2, "0"},
        {-0.0, 9, 2, "0"},
        {2.25, 9, 1, "2.3"},
        {9.5, 9, 0, "10"}, // the first fraction digit decides; the '.' itself never does
        {9.4, 9, 0, "9"},
        {-0.5, 9, 0, "-1"},
        {12.75, 9, 0, "13"},
        {1.0 / 3, 9, -1, "0.3333333"},
        {1234567890, 9, 2, "123456789"}, // a short buffer keeps the leading digits
        {NAN, 9, 2, "NaN"},
        {1e300, 9, 2, "infinity"},
        {-1e300, 9, 2, "-infinity"},
        {INFINITY, 4, 2, "infi"},
        {5, 0, 2, ""},
        {0.5, 2, -1, "0"}, // no '.' as the last character that fits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatReal(c.x, c.size, c.decimals), c.text)
            << c.x << " size " << c.size << " decimals " << c.decimals;
    }
}

// The nine characters that fit would read 9.9999999, but the cut-off rest rounds up through every
// 9, so the text gains a leading digit and loses its fraction.
TEST(FormatReal, ValuesJustBelowAPowerOfTenCarryIntoANewDigit) {
    struct Case {
        double x;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {9.99999999999, -1, "10"}, {99.9999999999, -1, "100"},  {9.99999999999, 2, "10"},
        {99.9999999999, 2, "100"}, {-9.99999999999, -1, "-10"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatReal(c.x, 9, c.decimals), c.text) << c.x;
}

TEST(FormatReal, WritesOnlyDigitsSignAndPointForAnyValueAndSize) {
    std::vector<uint32_t> sizes = {100, 400}; // so long that the last place underflows
    for (uint32_t size = 1; size <= 24; ++size) sizes.push_back(size);
    for (uint32_t size : sizes) {
        for (int k = 0; k <= 15; ++k) {
            const double p = std::pow(10.0, k);
            // These lie on or close to each power of ten, where rounding is most likely to carry.
            // At 1e15 neighbouring doubles are 0.125 apart, so adding 1e-9 changes nothing there.
            for (double x : {p, std::nextafter(p, 0), p - p * 1e-12, p * 0.999999, -p + 1e-9}) {
                for (int32_t decimals : {-1, 0, 1, 3, 8}) {
                    const std::string t = FormatReal(x, size, decimals);
                    EXPECT_LE(t.size(), size);
                    // A digit raised past '9' without a carry would show as ':', the next ASCII
                    // character, which this set excludes.
                    EXPECT_EQ(t.find_first_not_of("-.0123456789"), std::string::npos)
                        << x << " size " << size << " gave " << t;
                }
            }
        }
    }
}

TEST(FormatReal, RoundingCarryIntoAFullBufferStaysWithinSize) {
    // 9.96 fills "9.9" (size 3); rounding with one decimal finds nothing beyond the buffer.
    EXPECT_EQ(FormatReal(9.96, 3, 1), "9.9");
    // Here the deciding digit is inside the buffer: 9.5 fills all three characters, and dropping
    // the fraction makes room for the extra digit of 10. Likewise -99.5 fills five and shrinks to
    // four.
    EXPECT_EQ(FormatReal(9.5, 3, 0), "10");
    EXPECT_EQ(FormatReal(-99.5, 5, 0), "-100");
}

// The sign counts towards the size, so -5 in one character is a lone '-', and INT32_MIN needs all
// 11.
TEST(FormatInt, Table) {
    struct Case {
        int32_t v;
        uint32_t size;
        const char* text;
    } cases[] = {
        {-5, 1, "-"},
        {12345, 3, "123"},
        {0, 5, "0"},
        {-42, 9, "-42"},
        {7, 0, ""},
        {INT32_MIN, 11, "-2147483648"},
        {INT32_MAX, 12, "2147483647"},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        KivStr_FormatInt(buf, c.size, c.v);
        EXPECT_STREQ(buf, c.text) << c.v;
    }
    char buf[16];
    KivStr_FormatUnsigned(buf, 12, UINT32_MAX);
    EXPECT_STREQ(buf, "4294967295");
    // The buffer still holds the ten digits from the call before, so this matches only if a new
    // terminator follows the 98.
    KivStr_FormatUnsigned(buf, 2, 987);
    EXPECT_STREQ(buf, "98");
}

// Characters that are not digits are skipped, so a1b2 reads as 12. The first ',' or '.' starts the
// fraction and later ones are ignored: 1.2.3 is 1.23. The unsigned parser drops the sign, and
// out-of-range integers saturate.
TEST(ParseNumbers, Table) {
    struct Case {
        const char* text;
        double real;
        int32_t integer;
        uint32_t unsignedValue;
    } cases[] = {
        {"12,5", 12.5, 12, 12},
        {"12.5", 12.5, 12, 12},
        {"12.7", 12.7, 12, 12}, // the fraction is cut off, not rounded
        {"-3", -3, -3, 3},
        {" -3", 3, 3, 3}, // only the first character gives the sign
        {"1.2.3", 1.23, 1, 1},
        {"a1b2", 12, 12, 12},
        {"-0,5", -0.5, 0, 0},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"0.1", 0.1, 0, 0},
        {"4294967295", 4294967295.0, INT32_MAX, UINT32_MAX},
        {"-2147483648", -2147483648.0, INT32_MIN, 2147483648u},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(KivStr_ParseReal(c.text), c.real) << c.text;
        EXPECT_EQ(KivStr_ParseInt(c.text), c.integer) << c.text;
        EXPECT_EQ(KivStr_ParseUnsigned(c.text), c.unsignedValue) << c.text;
    }
    EXPECT_EQ(KivStr_ParseReal(nullptr), 0);
    EXPECT_EQ(KivStr_ParseInt(nullptr), 0);
    EXPECT_EQ(KivStr_ParseUnsigned(nullptr), 0u);
}

TEST(ParseNumbers, LongDigitStringsSaturateAndStayFinite) {
    const std::string nines(40, '9');
    const std::string huge = "1" + std::string(400, '0'); // a running place value overflows
    const std::string tiny = "0." + std::string(400, '0') + "7";
    EXPECT_EQ(KivStr_ParseInt(nines.c_str()), INT32_MAX);
    EXPECT_EQ(KivStr_ParseInt(("-" + nines).c_str()), INT32_MIN);
    EXPECT_EQ(KivStr_ParseInt("2147483648"), INT32_MAX);
    EXPECT_EQ(KivStr_ParseUnsigned(nines.c_str()), UINT32_MAX);
    EXPECT_EQ(KivStr_ParseUnsigned("4294967296"), UINT32_MAX);
    for (const std::string& t : {nines, huge, huge + ".5", "-" + huge, tiny, nines + "." + nines}) {
        const double v = KivStr_ParseReal(t.c_str());
        EXPECT_TRUE(std::isfinite(v)) << t.size() << " digits";
    }
    // 1e400 is beyond the largest double, about 1.8e308, so the result is held at the limit
    // instead of becoming infinite.
    EXPECT_EQ(KivStr_ParseReal(huge.c_str()), DBL_MAX);
    EXPECT_EQ(KivStr_ParseReal(("-" + huge).c_str()), -DBL_MAX);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so forty nines may match 1e40.
    EXPECT_DOUBLE_EQ(KivStr_ParseReal(nines.c_str()), 1e40);
    EXPECT_DOUBLE_EQ(KivStr_ParseReal(("3." + nines).c_str()), 4.0);
}

// Odd roots keep the sign, even roots use the magnitude (the square root of -4 gives 2), and n = 0
// gives 1.
TEST(NthRoot, Table) {
    struct Case {
        int32_t n;
        double x;
        double root;
    } cases[] = {{3, -8, -2},     {2, 2, 1.41421356237}, {2, -4, 2},    {0, 5, 1},
                 {1, -7.5, -7.5}, {3, 0.125, 0.5},       {2, 1e6, 1000}};
    for (const Case& c : cases) {
        EXPECT_NEAR(KivMath_NthRoot(c.n, c.x), c.root, 1e-9) << c.n << " " << c.x;
    }
}

TEST(Strings, LengthsCopiesAndComparisons) {
    EXPECT_EQ(KivStr_Length(nullptr), 0);
    EXPECT_EQ(KivStr_Len(""), 0);
    EXPECT_EQ(KivStr_Length("abc"), 3);

    // A count of 0 copies the whole string, a negative one copies nothing, and a count past the
    // end stops at the end of the source.
    struct CopyCase {
        int32_t n;
        const char* out;
    } copies[] = {{0, "hello"}, {3, "hel"}, {9, "hello"}, {-1, ""}};
    for (const CopyCase& c : copies) {
        char dst[8];
        std::memset(dst, '#', sizeof dst);
        char* end = KivStr_Copy("hello", dst, c.n);
        EXPECT_EQ(std::string(dst, end), c.out) << c.n;
        EXPECT_EQ(*end, '#') << "no terminator written";
    }
    char d[2];
    EXPECT_EQ(KivStr_Copy(nullptr, d, 0), d);
    EXPECT_EQ(KivStr_Copy("x", nullptr, 0), nullptr);

    // The last argument selects case sensitivity: 0 folds case, 1 compares exactly.
    EXPECT_TRUE(KivStr_Compare("Picture", "pICTURE", 0));
    EXPECT_FALSE(KivStr_Compare("Picture", "pICTURE", 1));
    EXPECT_FALSE(KivStr_Compare("abc", "abcd", 0));
    EXPECT_FALSE(KivStr_Compare("\x8E", "\xE9", 0)); // only ASCII letters fold
    EXPECT_FALSE(KivStr_Compare(nullptr, nullptr, 0));
}

// A true result does not mean equality with either name: qvlp_bet and qvlp_beta2 both pass, while
// qvlpx and qvl fail.
TEST(Strings, CompareEitherWithTheNativeExtensions) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"qvlp", true},       {"QVLP", true},     {"qvlp_beta", true},
                 {"qvlp_beta2", true}, {"qvlpx", false},   {"qvl", false},
                 {"", false},          {"qvlp_bet", true}, {"tga", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(KivStr_CompareEither(c.text, "qvlp", "qvlp_beta", 0), c.ok) << c.text;
    }
    EXPECT_FALSE(KivStr_CompareEither("QVLP", "qvlp", "qvlp_beta", 1));
    EXPECT_FALSE(KivStr_CompareEither(nullptr, "qvlp", "qvlp_beta", 0));
}

TEST(Strings, Searches) {
    const char* t = "a.b.c";
    // The result points just past the match: the first '.' is at index 1, so t + 2 comes back.
    EXPECT_EQ(KivStr_FindChar(t, nullptr, '.'), t + 2);
    EXPECT_EQ(KivStr_FindChar(t, t + 1, '.'), nullptr); // stops at the end pointer
    EXPECT_EQ(KivStr_FindChar(t, nullptr, 'z'), nullptr);
    EXPECT_EQ(KivStr_FindChar(t, nullptr, 0), nullptr);
    EXPECT_EQ(KivStr_FindChar("", nullptr, 'a'), nullptr);
    EXPECT_EQ(KivStr_FindChar(nullptr, nullptr, 'a'), nullptr);
    // Unlike FindChar, this returns the match itself, the '.' at index 3.
    EXPECT_EQ(KivStr_FindLastChar(t, '.'), t + 3);
    EXPECT_EQ(KivStr_FindLastChar(t, 'q'), nullptr);
    EXPECT_EQ(KivStr_FindLastChar(nullptr, '.'), nullptr);
}

// The count fixes the width: the lowest digits are kept (1234567 in 3 gives 567) and short values
// are padded with zeros on the left.
TEST(Strings, WriteDecimal) {
    struct Case {
        uint32_t v;
        int32_t n;
        const char* out;
    } cases[] = {{1234567, 3, "567"}, {7, 10, "0000000007"}, {42, 0, ""}, {0, 2, "00"}};
    for (const Case& c : cases) {
        char buf[12];
        std::memset(buf, '#', sizeof buf);
        KivStr_WriteDecimal(buf, c.v, c.n);
        EXPECT_EQ(std::string(buf, std::strlen(c.out)), c.out);
        EXPECT_EQ(buf[std::strlen(c.out)], '#') << "no terminator written";
    }
}

TEST(Strings, DupToHandle) {
    KivHandle_InitTable();
    KivHandle h = KivStr_DupToHandle("name");
    ASSERT_NE(h, nullptr);
    // The size includes the terminator, four letters plus one.
    EXPECT_EQ(KivHandle_GetSize(h), 5u);
    EXPECT_STREQ(KivHandle_Ptr<char>(h), "name");
    EXPECT_EQ(KivStr_DupToHandle(nullptr), nullptr);
    KivHandle_FreeAll();
}

} // namespace
