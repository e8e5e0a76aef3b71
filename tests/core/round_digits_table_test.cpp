// RoundDigits on the table of hard cases, bit for bit. This runs in every
// build, the 32-bit Windows one under wine included, where the exact (GMP)
// reference is not available: the table carries its results.
#include "double_bits.h"
#include "round_digits.h"
#include "round_digits_cases.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RoundDigitsTable, EveryHardCaseIsTheExactResult) {
    int failures = 0;
    for (std::size_t i = 0; i < kRoundDigitsCaseCount; ++i) {
        const RoundDigitsCase& c = kRoundDigitsCases[i];
        i_mtx_digits = c.mtx_digits;
        double x = FromBits(c.x), want = FromBits(c.result);
        double got = RoundDigits(x, c.digits);
        bool same = std::isnan(want) ? std::isnan(got) : Bits(got) == c.result;
        if (!same && ++failures <= 10)
            ADD_FAILURE() << "row " << i << ": RoundDigits(" << Hex(x) << ", " << c.digits
                          << ") with i_mtx_digits " << c.mtx_digits << " = " << Hex(got) << ", exact "
                          << Hex(want);
    }
    ResetSettings();
    EXPECT_EQ(failures, 0) << "of " << kRoundDigitsCaseCount << " rows";
}

}  // namespace
