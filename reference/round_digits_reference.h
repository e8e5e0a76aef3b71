// Exact reference for the tool's decimal conversion, for tests and benchmarks
// only (it needs GMP and is slow). It follows the definition literally:
// the exact decimal expansion of the double as a digit string, rounded to 17
// significant digits half up, then rounded half up at the decimals asked for,
// then read back with strtod.
#ifndef ORVELT_REFERENCE_ROUND_DIGITS_REFERENCE_H
#define ORVELT_REFERENCE_ROUND_DIGITS_REFERENCE_H

#include <cstdint>
#include <string>

// The text AppendFixed must produce for t at `precision` decimals (negative:
// 6). Precisions beyond 1100 only add zeros to a text that holds every digit
// of a double; they are cut to 1100 unless `exact_length` is set.
std::string FixedTextReference(double t, long long precision, bool exact_length = false);

// The value RoundDigits formats for x with i_mtx_digits `mtx_digits`:
// t = (x +/- 10^-(mtx_digits + 1)) / 10, the nudge away from zero and read
// by strtod.
double IntermediateReference(double x, int mtx_digits);

// RoundDigits through FixedTextReference and strtod. Reads i_mtx_digits.
double RoundDigitsReference(double x, int digits);

// Where CutOfRoundDigits(x, digits) differs from the definition, in words;
// empty when it agrees. The definition: RoundDigits' result is the side the
// cut rounds to; and for digits 0 .. kMaxCutDigits, the reference's text of t
// with every digit of its expansion, split after digits + 1 decimals, gives
// the kept digits (lower is their value, upper one unit more, each read back
// and times ten as RoundDigits does) and the dropped ones (the fraction).
// Reads i_mtx_digits.
std::string CutDifference(double x, int digits);

// A tie of the 17-digit rounding: a double whose exact expansion has exactly
// 18 significant digits, the last a 5. Such a t is m * 2^-k with m odd and
// m * 5^k of 18 digits (t then has k decimals). `pick` chooses the m; false
// when no m fits k (only 2 <= k <= 25 have any).
bool EighteenthDigitTie(int k, std::uint64_t pick, double* t);

#endif
