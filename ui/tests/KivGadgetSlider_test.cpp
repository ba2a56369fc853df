// Slider: (pointer x, squared, min, max, field type) -> stored value, and the fraction drawn
// for a value, NaN-free below the minimum and with an empty range.
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindowFields.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(KivGadgetSlider, PointerToStoredValue) {
    struct Case {
        float px; // the track runs from -0.1 to 0.1 (centre 0, length 0.2)
        int32_t squared;
        double min, max;
        int32_t type;
        double stored;
    };
    const Case cases[] = {
        {-0.1f, 0, 0, 100, kKivFieldInt, 0},
        {0.1f, 0, 0, 100, kKivFieldInt, 100},
        {-0.5f, 0, 5, 50, kKivFieldInt, 5},
        {0.5f, 0, 5, 50, kKivFieldInt, 50},
        {0.0f, 0, 0, 100, kKivFieldInt, 50},
        {0.0f, 1, 0, 100, kKivFieldInt, 25},
        {0.0f, 1, 10, 20, kKivFieldDecimal, 12.5},
        // Halves round away from zero: 0.5 of -3..0 is -1.5.
        {0.0f, 0, -3, 0, kKivFieldInt, -2},
        {0.0f, 0, 0, 3, kKivFieldInt, 2},
        {0.05f, 0, 0, 1, kKivFieldFloat, 0.75},
        {0.1f, 1, 0.1, 0.7, kKivFieldDecimal, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << " sq " << c.squared << " " << c.min << ".."
                                        << c.max << " type " << c.type);
        int32_t i = -99;
        float f = -99;
        double d = -99;
        KivWindowField field;
        field.type = c.type;
        field.value = c.type == kKivFieldInt     ? static_cast<void*>(&i)
                      : c.type == kKivFieldFloat ? static_cast<void*>(&f)
                                                 : static_cast<void*>(&d);
        KivField_StoreValue(field, KivSlider_ValueAt(c.px, 0, 0.2f, c.squared, c.min, c.max));
        EXPECT_DOUBLE_EQ(KivField_ReadValue(field), c.stored);
    }
}

TEST(KivGadgetSlider, FractionDrawnForAValue) {
    struct Case {
        double value;
        int32_t squared;
        double min, max, fraction, empty;
    };
    const Case cases[] = {
        {25, 1, 0, 100, 0.5, 0.501}, // squared: drawn at half the track for a quarter
        {50, 0, 0, 100, 0.5, 0.501}, {-10, 1, 0, 100, 0, 1}, // below min: no root of a negative
        {200, 0, 0, 100, 1, 0.001},  {5, 0, 5, 5, 1, 0.001}, // an empty range: no division by 0
        {4, 0, 5, 5, 0, 1},          {NAN, 0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " sq " << c.squared);
        const double f = KivSlider_Fraction(c.value, c.squared, c.min, c.max);
        EXPECT_NEAR(f, c.fraction, 1e-9);
        EXPECT_NEAR(KivSlider_EmptyPart(f), c.empty, 1e-9);
    }
}

} // namespace
