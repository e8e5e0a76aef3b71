// The fast conversion against the exact reference, bit for bit: RoundDigits
// for any digits and nudge (and where it cuts the expansion), the AppendFixed
// texts, and seeded random sets
// (mixed magnitudes, CAD values, decimal midpoints and their neighbours, ties
// at the eighteenth digit, bit patterns, powers of ten and two).
#include "../support/round_digits_steps.h"
#include "double_bits.h"
#include "round_digits.h"
#include "round_digits_cases.h"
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

class RoundDigitsExactTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

TEST_F(RoundDigitsExactTest, LargeValuesHaveNoTextLimit) {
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
TEST_F(RoundDigitsExactTest, AnyDigitsAndMatrixDigits) {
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
    i_mtx_digits = 14;
    EXPECT_EQ(RoundDigits(0.1, INT_MAX), RoundDigits(0.1, 40));
    EXPECT_EQ(RoundDigits(0.1, INT_MAX), Intermediate(0.1) * 10.0);
}

// ---------------------------------------------------------------------------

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
        Cut(x, digits, mtx);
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
    void Cut(double x, int digits, int mtx) {
        std::string difference = CutDifference(x, digits);
        if (!difference.empty() && ++failures_ <= 10)
            ADD_FAILURE() << name_ << ": CutOfRoundDigits(" << Hex(x) << ", " << digits << ") with i_mtx_digits "
                          << mtx << ": " << difference;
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

class FastVsReferenceTest : public RoundDigitsExactTest {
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

// The ties of the 17-digit rounding (EighteenthDigitTie: m * 2^-k).
TEST_F(FastVsReferenceTest, TiesAtTheEighteenthDigit) {
    Comparer cmp("eighteenth-digit ties");
    for (int k = 2; k <= 25; ++k) {
        double tie;
        for (int i = 0; i < 300 && EighteenthDigitTie(k, rng(), &tie); ++i) {
            double t = Signed(tie);
            for (int precision : {0, 1, 2, k - 1, k, k + 1, 17})
                if (precision >= 0) cmp.Text(t, precision);
            // 10 t is exact when 5m fits; then RoundDigits sees t again
            // (the nudge is lost at these magnitudes, or made zero).
            if (5 * std::ldexp(tie, k) < 9007199254740992.0) {  // 5m < 2^53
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

namespace {

// Within a few doubles of a decimal half with no nudge (i_mtx_digits far
// out makes it zero): here the 17-digit expansion, not the double's exact
// value, decides the rounding, and a shortcut through a * 10^precision must
// step aside.
TEST_F(FastVsReferenceTest, HalvesWithoutTheNudge) {
    Comparer cmp("halves without the nudge");
    for (int i = 0; i < 20000; ++i) {
        int precision = static_cast<int>(rng() % 16);
        int int_digits = static_cast<int>(rng() % 4);
        int total = std::min(precision + int_digits, 15);
        uint64_t scale = 1;
        for (int k = 0; k < total; ++k) scale *= 10;
        char text[64];
        std::snprintf(text, sizeof text, "%llu5e-%d", static_cast<unsigned long long>(rng() % scale),
                      total - int_digits + 1);
        double half = std::strtod(text, nullptr);
        double x = 10.0 * half;
        for (int s = 0; s < 3; ++s) x = std::nextafter(x, 0.0);
        for (int s = 0; s < 7; ++s, x = std::nextafter(x, HUGE_VAL)) cmp.Round(Signed(x), total - int_digits - 1, 400);
    }
}

// Just below and above half a unit of the last decimal, where the text turns
// from all zeros to a last digit of 1; zero and tiny inputs land here through
// the nudge alone.
TEST_F(FastVsReferenceTest, AroundTheFirstNonZeroDecimal) {
    Comparer cmp("first non-zero decimal");
    for (int precision = 0; precision <= 24; ++precision) {
        for (double f = 0.30; f <= 0.61; f += 0.01) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2fe-%d", f, precision);
            double v = std::strtod(text, nullptr);
            for (int s = 0; s < 3; ++s, v = std::nextafter(v, HUGE_VAL)) {
                cmp.Text(v, precision);
                cmp.Text(-v, precision);
                cmp.Round(10.0 * v, precision - 1, Mtx());
            }
        }
    }
    for (double x : {0.0, -0.0, 1e-17, -1e-17, 4e-16, -6e-16, 5e-324})
        for (int digits = 0; digits <= 14; ++digits)
            for (int mtx = 3; mtx <= 14; ++mtx) cmp.Round(x, digits, mtx);
}

// The checked-in table of hard cases holds the reference's own results: a
// table left behind by a change of the reference, or edited by hand, fails
// here. (Regenerate it with make_round_digits_cases.)
TEST_F(RoundDigitsExactTest, HardCaseTableIsTheReferencesOwn) {
    int failures = 0;
    for (std::size_t i = 0; i < kRoundDigitsCaseCount; ++i) {
        const RoundDigitsCase& c = kRoundDigitsCases[i];
        i_mtx_digits = c.mtx_digits;
        double exact = RoundDigitsReference(FromBits(c.x), c.digits);
        bool same = std::isnan(exact) ? std::isnan(FromBits(c.result)) : Bits(exact) == c.result;
        if (!same && ++failures <= 10)
            ADD_FAILURE() << "row " << i << " (x bits " << std::hex << c.x << std::dec << ", digits " << c.digits
                          << ", i_mtx_digits " << c.mtx_digits << "): the reference gives bits " << std::hex
                          << Bits(exact) << ", the table " << c.result;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
