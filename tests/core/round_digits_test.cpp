// RoundDigits and AppendFixed: the documented cases and the conversion rule,
// as tables of expected texts and results.
#include "../support/round_digits_steps.h"
#include "double_bits.h"
#include "round_digits.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

class RoundDigitsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

// ---------------------------------------------------------------------------
// The documented cases: the intermediate text and the result (the text read
// back, times ten).

struct DocumentedCase {
    double x;
    int digits;
    int mtx_digits;
    const char* text;  // the text formatted from t
};

const DocumentedCase kDocumented[] = {
    {2.675, 2, 14, "0.268"},    // stored below the midpoint; the nudge carries it over
    {2.5, 0, 14, "0.3"},
    {-2.5, 0, 14, "-0.3"},
    {16.25, 1, 14, "1.63"},     // nudge lost; t is exactly 1.625; half up, not to even
    {20.5, 0, 14, "2.0"},       // t = 2.0499999999999998...
    {19.5, 0, 14, "2.0"},       // t's 17 digits are 1.9500000000000000
    {-0.001, 2, 14, "-0.000"},  // negative zero
    {0.7074, 3, 3, "0.0708"},   // nudge 1e-4 follows i_mtx_digits
    {0.7074, 3, 14, "0.0707"},
    {12.345, 2, 14, "1.235"},
    {0.0, 3, 14, "0.0000"},
    {-0.0, 3, 14, "0.0000"},    // negative zero takes the x >= 0 branch
    {7.0, 0, 14, "0.7"},
    {123456.7894, 3, 14, "12345.6789"},
};

TEST_F(RoundDigitsTest, DocumentedCases) {
    for (const DocumentedCase& c : kDocumented) {
        SCOPED_TRACE(::testing::Message() << c.x << " at " << c.digits << " (mtx " << c.mtx_digits << ")");
        i_mtx_digits = c.mtx_digits;
        EXPECT_EQ(Fixed(Intermediate(c.x), c.digits + 1), c.text);
        double expected = std::strtod(c.text, nullptr) * 10.0;
        EXPECT_EQ(Bits(RoundDigits(c.x, c.digits)), Bits(expected));
    }
}

TEST_F(RoundDigitsTest, ResultIsTheParsedTextTimesTen) {
    // 1.235 * 10.0 is one ulp above the double nearest 12.35.
    EXPECT_EQ(RoundDigits(12.345, 2), std::nextafter(12.35, 100.0));
    // 1.63 * 10.0 is just below 16.3.
    EXPECT_EQ(RoundDigits(16.25, 1), std::nextafter(16.3, 0.0));
    EXPECT_EQ(RoundDigits(2.5, 0), 3.0);
    EXPECT_EQ(RoundDigits(-2.5, 0), -3.0);
    EXPECT_EQ(RoundDigits(20.5, 0), 20.0);
    EXPECT_EQ(RoundDigits(19.5, 0), 20.0);
}

TEST_F(RoundDigitsTest, EqualTextsGiveEqualDoubles) {
    EXPECT_EQ(Bits(RoundDigits(0.1 + 0.2, 14)), Bits(RoundDigits(0.3, 14)));
    EXPECT_EQ(Bits(RoundDigits(6.6000000000001, 3)), Bits(RoundDigits(6.6, 3)));
    EXPECT_EQ(Bits(RoundDigits(6.5999999999999, 3)), Bits(RoundDigits(6.6, 3)));
}

TEST_F(RoundDigitsTest, NegativeValueRoundingToZeroIsNegativeZero) {
    double r = RoundDigits(-0.001, 2);
    EXPECT_TRUE(std::signbit(r));
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(RoundDigits(0.001, 2)));
    EXPECT_FALSE(std::signbit(RoundDigits(-0.0, 2)));
}

TEST_F(RoundDigitsTest, NonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(RoundDigits(std::numeric_limits<double>::quiet_NaN(), 3)));
    EXPECT_TRUE(std::isnan(RoundDigits(-std::numeric_limits<double>::quiet_NaN(), 14)));
    EXPECT_TRUE(std::isnan(RoundDigits(FromBits(0x7ff0000000000001ULL), 3)));  // signalling
    EXPECT_EQ(RoundDigits(inf, 3), inf);
    EXPECT_EQ(RoundDigits(-inf, 3), -inf);
    EXPECT_EQ(RoundDigits(inf, INT_MAX), inf);
}

// ---------------------------------------------------------------------------
// CutOfRoundDigits: where the rounding cut the expansion, and the two values
// on either side of it.

struct CutCase {
    uint64_t x_bits;
    int digits;
    int mtx_digits;
    const char* fraction;  // the dropped digits, after "0."
    bool rounds_up;
    const char* lower;     // AppendFixed of lower and upper at `digits`
    const char* upper;
};

TEST_F(RoundDigitsTest, CutOfRoundDigits) {
    const CutCase kCases[] = {
        // 30.0005 is stored below the midpoint and the nudge is lost above
        // 16: a hair below the boundary between 30.000 and 30.001.
        {0x403e0020c49ba5e3ULL, 3, 14, "499999999999", false, "30.000", "30.001"},
        {0xc03e0020c49ba5e3ULL, 3, 14, "499999999999", false, "-30.000", "-30.001"},
        // Below 16 the nudge carries a stored midpoint over.
        {0x40140083126e978dULL, 3, 14, "5000000000011", true, "5.000", "5.001"},
        {0x4005666666666666ULL, 2, 14, "50000000000007", true, "2.67", "2.68"},  // 2.675
        // Exactly one half: t is 1.625, 19.5's t expands to 1.9500000000000000.
        {0x4030400000000000ULL, 1, 14, "5", true, "16.2", "16.3"},
        {0x4033800000000000ULL, 0, 14, "5", true, "19", "20"},
        // 20.5's t expands to 2.0499999999999998.
        {0x4034800000000000ULL, 0, 14, "499999999999998", false, "20", "21"},
        // A larger nudge (i_mtx_digits 3) moves 0.7074 to the other side.
        {0x3fe6a305532617c2ULL, 3, 3, "50000000000007", true, "0.707", "0.708"},
        {0x3fe6a305532617c2ULL, 3, 14, "40000000000108", false, "0.707", "0.708"},
        // Zero and small values: the nudge alone, far from the boundary;
        // negative ones between -0 and -1 unit.
        {0x0000000000000000ULL, 3, 14, "0000000000010000000000000001", false, "0.000", "0.001"},
        {0xbf50624dd2f1a9fcULL, 2, 14, "10000000000010001", false, "-0.00", "-0.01"},  // -0.001
        // Nothing dropped but zeros: 20 at 0 decimals, the nudge lost.
        {0x4034000000000000ULL, 0, 14, "", false, "20", "21"},
    };
    for (const CutCase& c : kCases) {
        double x = FromBits(c.x_bits);
        SCOPED_TRACE(::testing::Message() << x << " at " << c.digits << " (mtx " << c.mtx_digits << ")");
        i_mtx_digits = c.mtx_digits;
        RoundingCut cut = CutOfRoundDigits(x, c.digits);
        ASSERT_TRUE(cut.cut);
        EXPECT_EQ(cut.fraction, c.fraction);
        EXPECT_EQ(cut.rounds_up, c.rounds_up);
        EXPECT_EQ(Fixed(cut.lower, c.digits), c.lower);
        EXPECT_EQ(Fixed(cut.upper, c.digits), c.upper);
        EXPECT_EQ(Bits(cut.rounds_up ? cut.upper : cut.lower), Bits(RoundDigits(x, c.digits)));
    }
}

TEST_F(RoundDigitsTest, NoCutWhereNothingRounds) {
    const double inf = std::numeric_limits<double>::infinity();
    // Too large to carry the decimals, not finite, or digits out of range:
    // both sides are RoundDigits' own result.
    for (double x : {1e17, -4e20, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        for (int digits : {-1, 0, 3, 14, 23, INT_MAX}) {
            SCOPED_TRACE(::testing::Message() << x << " at " << digits);
            RoundingCut cut = CutOfRoundDigits(x, digits);
            EXPECT_FALSE(cut.cut);
            EXPECT_EQ(Bits(cut.lower), Bits(RoundDigits(x, digits)));
            EXPECT_EQ(Bits(cut.upper), Bits(cut.lower));
        }
    }
    EXPECT_FALSE(CutOfRoundDigits(2.5, -1).cut);
    EXPECT_TRUE(CutOfRoundDigits(2.5, 14).cut);
}

// ---------------------------------------------------------------------------
// RoundDigitsApart: a distance that proves two values round apart.

// Pairs just beyond the distance RoundDigitsApart starts to answer at, with
// the first value on or a hair off a rounding boundary, where one rounding
// goes furthest: whenever it answers, the two roundings differ.
TEST_F(RoundDigitsTest, ApartOnlyWhenTheRoundingsDiffer) {
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> magnitude(-6, 15), unit(0, 1);
    int answered = 0;
    for (int mtx_digits : {3, 8, 14}) {
        i_mtx_digits = mtx_digits;
        for (int digits : {0, 1, 3, 6, 11, 14, 22}) {
            double u = std::pow(10.0, -digits);
            for (int i = 0; i < 400; ++i) {
                double a = std::pow(10.0, magnitude(random)) * (i % 2 ? -1 : 1);
                if (i % 4 < 2) a = (std::floor(a / u) + 0.5) * u;  // on a midpoint
                if (i % 8 == 1) a = std::nextafter(a, 0.0);
                // The smallest distance answered, found by halving.
                double near = 0, far = 3 * u + 1.0;
                for (int k = 0; k < 200; ++k) {
                    double mid = near + (far - near) / 2;
                    if (mid == near || mid == far) break;
                    (RoundDigitsApart(a, a + mid, digits) ? far : near) = mid;
                }
                for (double d : {far, far * (1 + 1e-15), far * (1 + unit(random) * 1e-9)}) {
                    for (double b : {a + d, a - d}) {
                        if (!RoundDigitsApart(a, b, digits)) continue;
                        ++answered;
                        EXPECT_NE(RoundDigits(a, digits), RoundDigits(b, digits))
                            << Hex(a) << " and " << Hex(b) << " at " << digits << " digits, nudge "
                            << mtx_digits;
                    }
                }
            }
        }
    }
    EXPECT_GT(answered, 10000);
}

TEST_F(RoundDigitsTest, ApartDecidesPlainlyDifferentCentres) {
    // A little over one unit apart is enough at the sizes of parts.
    EXPECT_TRUE(RoundDigitsApart(12.3456, 12.3456 + 1.01e-3, 3));
    EXPECT_TRUE(RoundDigitsApart(-250.0, 250.0, 0));
    EXPECT_TRUE(RoundDigitsApart(1.0, 1.0 + 1.01e-11, 11));
    // Where the double's own precision nears the unit, the distance grows.
    EXPECT_FALSE(RoundDigitsApart(1000.0, 1000.0 + 1.01e-11, 11));
    EXPECT_TRUE(RoundDigitsApart(1000.0, 1000.0 + 2e-11, 11));
    EXPECT_FALSE(RoundDigitsApart(12.3456, 12.3456 + 0.99e-3, 3));  // may round alike
    i_mtx_digits = 3;  // the nudge of 1e-4 widens the distance
    EXPECT_FALSE(RoundDigitsApart(1.0, 1.0012, 3));
    EXPECT_TRUE(RoundDigitsApart(1.0, 1.0013, 3));
}

TEST_F(RoundDigitsTest, ApartLeavesTheRestToTheRounding) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Pair {
        double a, b;
        int digits;
    };
    for (const Pair& p : {Pair{1.0, 1.0, 3}, Pair{nan, 5.0, 3}, Pair{5.0, nan, 3}, Pair{inf, 5.0, 3},
                          Pair{-inf, inf, 3}, Pair{1e301, 1.0, 3}, Pair{1.0, 9.0, -1},
                          Pair{1.0, 9.0, 23}, Pair{1.0, 9.0, INT_MAX}}) {
        EXPECT_FALSE(RoundDigitsApart(p.a, p.b, p.digits)) << p.a << ", " << p.b << " at " << p.digits;
    }
    i_mtx_digits = -400;  // a nudge that overflows
    EXPECT_FALSE(RoundDigitsApart(1.0, 1e200, 3));
}

// ---------------------------------------------------------------------------
// AppendFixed: the conversion itself.

struct FixedCase {
    double t;
    int precision;
    std::string text;
};

std::string Zeros(size_t n) { return std::string(n, '0'); }

TEST(AppendFixedTest, Cases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FixedCase kCases[] = {
        // Half up at the decimals, where printf would break ties to even.
        {1.625, 2, "1.63"},
        {0.125, 2, "0.13"},
        {2.5, 0, "3"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        // The 17-digit expansion decides, not the exact value.
        {1.95, 1, "2.0"},   // 1.9499999999999999556 -> 1.9500000000000000
        {0.95, 1, "0.9"},   // 0.9499999999999999556 -> 0.94999999999999996
        {2.05, 1, "2.0"},   // 2.0499999999999998224 -> 2.0499999999999998
        {2.675, 2, "2.67"},
        {0.1, 20, "0.10000000000000001000"},  // printf: 0.10000000000000000555
        // Carries through nines.
        {9.9996, 3, "10.000"},
        {999.9999999999999, 2, "1000.00"},
        {9.5, 0, "10"},
        // Zeros and signs.
        {0.0, 3, "0.000"},
        {-0.0, 3, "-0.000"},
        {0.0, 0, "0"},
        {-0.0, 0, "-0"},
        {-0.0004, 3, "-0.000"},
        {7.0, 0, "7"},
        {-7.25, 1, "-7.3"},
        {0.0004, 3, "0.000"},
        {0.0005, 3, "0.001"},
        // A negative precision means 6.
        {123.456, -1, "123.456000"},
        {2.0, INT_MIN, "2.000000"},
        // Far out: every digit is written, nothing is cut.
        {1e300, 11, "10000000000000001" + Zeros(284) + "." + Zeros(11)},
        {-1e300, 0, "-10000000000000001" + Zeros(284)},
        {DBL_MAX, 0, "17976931348623157" + Zeros(292)},
        {1e22, 1, "10000000000000000000000.0"},
        {5e-324, 330, "0." + Zeros(323) + "4940656"},
        {5e-324, 345, "0." + Zeros(323) + "49406564584124654" + Zeros(5)},
        {1e-20, 15, "0.000000000000000"},
        // Not numbers.
        {nan, 3, "nan"},
        {-nan, 3, "-nan"},
        {inf, 3, "inf"},
        {-inf, 0, "-inf"},
    };
    for (const FixedCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.t << " at " << c.precision);
        EXPECT_EQ(Fixed(c.t, c.precision), c.text);
    }
}

TEST(AppendFixedTest, Appends) {
    std::string s = "d ";
    AppendFixed(s, 6.6, 3);
    EXPECT_EQ(s, "d 6.600");
}

}  // namespace
