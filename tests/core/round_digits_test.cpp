// RoundDigits and AppendFixed: the documented cases as tables, then the fast
// conversion against the exact reference on edge inputs and seeded random
// sets (bit-for-bit).
#include "round_digits.h"
#include "round_digits_reference.h"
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

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::string Fixed(double t, int precision) {
    std::string s;
    AppendFixed(s, t, precision);
    return s;
}

// The value the algorithm formats: t = (x +/- nudge) / 10.
double Intermediate(double x) {
    double n = std::pow(10.0, -(i_mtx_digits + 1));
    double y = x >= 0.0 ? x + n : x - n;
    return y / 10.0;
}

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
        EXPECT_EQ(Bits(RoundDigitsReference(c.x, c.digits)), Bits(expected));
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

TEST_F(RoundDigitsTest, LargeValuesHaveNoTextLimit) {
    // 10^83 and up no longer fit a 100-character text at 14 decimals.
    for (double x : {1e83, -1e84, 1e200, 1e300, DBL_MAX, -DBL_MAX}) {
        SCOPED_TRACE(x);
        double r = RoundDigits(x, 14);
        EXPECT_EQ(Bits(r), Bits(Intermediate(x) * 10.0));
        EXPECT_EQ(Bits(r), Bits(RoundDigitsReference(x, 14)));
    }
}

// Any digits value and any i_mtx_digits: defined, no crash, same as the
// reference. Beyond the decimals a double has, more digits add only zeros.
TEST_F(RoundDigitsTest, AnyDigitsAndMatrixDigits) {
    const int kDigits[] = {INT_MIN, INT_MIN + 1, -1000, -8, -2, -1, 0, 1, 11, 14, 15, 16, 17,
                           22, 23, 40, 330, 400, 1099, 1100, 1101, 100000, INT_MAX - 1, INT_MAX};
    const int kMtx[] = {INT_MIN, -400, -309, -308, -23, -22, -1, 0, 1, 3, 14, 15, 21, 22, 23,
                        307, 308, 322, 323, 324, 400, INT_MAX};
    const double kValues[] = {0.0, -0.0, 1.0, -2.5, 0.7074, 123.456789, 1e-300, -5e-324,
                              1e16, 4.5e15, 1e300, DBL_MAX};
    for (int mtx : kMtx) {
        i_mtx_digits = mtx;
        for (int digits : kDigits) {
            for (double x : kValues) {
                SCOPED_TRACE(::testing::Message() << x << " digits " << digits << " mtx " << mtx);
                EXPECT_EQ(Bits(RoundDigits(x, digits)), Bits(RoundDigitsReference(x, digits)));
            }
        }
    }
    // Huge digits: the text is the 17-significant-digit expansion of t.
    EXPECT_EQ(RoundDigits(0.1, INT_MAX), RoundDigits(0.1, 40));
    EXPECT_EQ(RoundDigits(0.1, INT_MAX), Intermediate(0.1) * 10.0);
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
        EXPECT_EQ(FixedTextReference(c.t, c.precision), c.text);
    }
}

TEST(AppendFixedTest, Appends) {
    std::string s = "d ";
    AppendFixed(s, 6.6, 3);
    EXPECT_EQ(s, "d 6.600");
}

// ---------------------------------------------------------------------------
// Fast against reference.

// Compares RoundDigits and AppendFixed with the reference for one input and
// counts the disagreements (the first few are reported in full).
class Comparer {
public:
    explicit Comparer(const char* name) : name_(name) {}
    ~Comparer() { EXPECT_EQ(failures_, 0) << name_ << ": " << failures_ << " of " << checked_ << " differ"; }

    void Round(double x, int digits, int mtx) {
        i_mtx_digits = mtx;
        ++checked_;
        double fast = RoundDigits(x, digits);
        double exact = RoundDigitsReference(x, digits);
        if (Bits(fast) != Bits(exact)) Report("RoundDigits", x, digits, mtx, fast, exact);
    }

    void Text(double t, int precision) {
        ++checked_;
        std::string fast = Fixed(t, precision);
        std::string exact = FixedTextReference(t, precision);
        if (fast != exact && ++failures_ <= 10)
            ADD_FAILURE() << name_ << ": AppendFixed(" << Hex(t) << ", " << precision << ") = " << fast
                          << ", exact " << exact;
    }

    int checked() const { return checked_; }

private:
    static std::string Hex(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%a (%.17g)", v, v);
        return buf;
    }
    void Report(const char* what, double x, int digits, int mtx, double fast, double exact) {
        if (++failures_ > 10) return;
        ADD_FAILURE() << name_ << ": " << what << "(" << Hex(x) << ", " << digits << ") with i_mtx_digits "
                      << mtx << " = " << Hex(fast) << ", exact " << Hex(exact);
    }
    const char* name_;
    int checked_ = 0;
    int failures_ = 0;
};

class FastVsReferenceTest : public RoundDigitsTest {
protected:
    std::mt19937_64 rng{20240611};

    double LogUniform(double lo_exp10, double hi_exp10) {
        std::uniform_real_distribution<double> e(lo_exp10, hi_exp10);
        return std::pow(10.0, e(rng));
    }
    double Signed(double v) { return (rng() & 1) ? -v : v; }
    int Digits() { return static_cast<int>(rng() % 15); }
    int Mtx() { return 3 + static_cast<int>(rng() % 12); }
};

TEST_F(FastVsReferenceTest, MixedMagnitudes) {
    Comparer cmp("mixed magnitudes");
    for (int i = 0; i < 40000; ++i) cmp.Round(Signed(LogUniform(-12, 300)), Digits(), Mtx());
    for (int i = 0; i < 10000; ++i) cmp.Text(Signed(LogUniform(-12, 300)), static_cast<int>(rng() % 20));
}

TEST_F(FastVsReferenceTest, TypicalCadValues) {
    Comparer cmp("CAD values");
    for (int i = 0; i < 40000; ++i) cmp.Round(Signed(LogUniform(-3, 4)), Digits(), Mtx());
}

// Values on a decimal midpoint of the rounding asked for (k5 at the decimal
// after the last kept one), and their neighbouring doubles.
TEST_F(FastVsReferenceTest, DecimalMidpointsAndNeighbours) {
    Comparer cmp("midpoints");
    for (int i = 0; i < 8000; ++i) {
        int digits = Digits();
        int int_digits = static_cast<int>(rng() % 6);  // 0 .. 5 digits before the point
        int total = int_digits + digits;
        if (total > 16) total = 16;
        uint64_t scale = 1;
        for (int k = 0; k < total; ++k) scale *= 10;
        uint64_t kept = rng() % scale;
        char text[64];
        std::snprintf(text, sizeof text, "%llu5e-%d", static_cast<unsigned long long>(kept), total - int_digits + 1);
        double mid = Signed(std::strtod(text, nullptr));
        int mtx = Mtx();
        for (int ulps = -2; ulps <= 2; ++ulps) {
            double v = mid;
            for (int s = 0; s < std::abs(ulps); ++s) v = std::nextafter(v, ulps > 0 ? HUGE_VAL : -HUGE_VAL);
            cmp.Round(v, digits, mtx);
            // The same midpoint for the conversion itself.
            cmp.Text(v, total - int_digits);
        }
    }
}

// Doubles whose exact expansion has exactly 18 significant digits, the last
// a 5: m * 2^-k with m odd and m * 5^k of 18 digits. These are the ties of
// the 17-digit rounding.
TEST_F(FastVsReferenceTest, TiesAtTheEighteenthDigit) {
    Comparer cmp("eighteenth-digit ties");
    const double lo = 1e17, hi = 1e18;
    for (int k = 2; k <= 25; ++k) {
        double p5 = std::pow(5.0, k);
        uint64_t m_lo = static_cast<uint64_t>(std::ceil(lo / p5));
        uint64_t m_hi = static_cast<uint64_t>(std::floor((hi - 1) / p5));
        if (m_hi >= (1ULL << 53)) m_hi = (1ULL << 53) - 1;
        if (m_lo > m_hi) continue;
        for (int i = 0; i < 300; ++i) {
            uint64_t m = (m_lo + rng() % (m_hi - m_lo + 1)) | 1;
            if (m > m_hi) m -= 2;
            double t = Signed(std::ldexp(static_cast<double>(m), -k));
            for (int precision : {0, 1, 2, k - 1, k, k + 1, 17})
                if (precision >= 0) cmp.Text(t, precision);
            // 10 t is exact when 5m fits; then RoundDigits sees t again
            // (the nudge is lost at these magnitudes, or made zero).
            if (5 * m < (1ULL << 53)) {
                for (int mtx : {14, 400}) {
                    cmp.Round(10.0 * t, Digits(), mtx);
                    cmp.Round(10.0 * t, -1, mtx);
                }
            }
        }
    }
    EXPECT_GT(cmp.checked(), 10000);
}

// Arbitrary bit patterns: every exponent, subnormals, NaN payloads.
TEST_F(FastVsReferenceTest, BitPatterns) {
    Comparer cmp("bit patterns");
    for (int i = 0; i < 6000; ++i) {
        double v = FromBits(rng());
        cmp.Round(v, Digits(), Mtx());
        cmp.Text(v, static_cast<int>(rng() % 24));
    }
}

// Around powers of ten and two, where the decimal exponent estimate and the
// 128-bit range of the fast route change.
TEST_F(FastVsReferenceTest, PowersOfTenAndTwo) {
    Comparer cmp("powers");
    std::vector<double> centres;
    for (int e = -325; e <= 308; ++e) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", e);
        centres.push_back(std::strtod(text, nullptr));
    }
    for (int e = -1074; e <= 1023; e += 1) centres.push_back(std::ldexp(1.0, e));
    for (double c : centres) {
        double v = c;
        for (int s = 0; s < 3; ++s) v = std::nextafter(v, 0.0);
        for (int s = 0; s < 7; ++s, v = std::nextafter(v, HUGE_VAL)) {
            if (v == 0.0 || std::isinf(v)) continue;
            cmp.Round(v, Digits(), Mtx());
            cmp.Text(v, static_cast<int>(rng() % 20));
        }
    }
}

}  // namespace
