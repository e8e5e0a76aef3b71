// Exact reference for the tool's decimal conversion, for tests and benchmarks
// only (it needs GMP and is slow). It follows the definition literally:
// the exact decimal expansion of the double as a digit string, rounded to 17
// significant digits half up, then rounded half up at the decimals asked for,
// then read back with strtod.
#ifndef ORVELT_REFERENCE_ROUND_DIGITS_REFERENCE_H
#define ORVELT_REFERENCE_ROUND_DIGITS_REFERENCE_H

#include <string>

// The text AppendFixed must produce for t at `precision` decimals (negative:
// 6). Precisions beyond 1100 only add zeros to a text that holds every digit
// of a double; they are cut to 1100 unless `exact_length` is set.
std::string FixedTextReference(double t, long long precision, bool exact_length = false);

// RoundDigits through FixedTextReference and strtod. Reads i_mtx_digits.
double RoundDigitsReference(double x, int digits);

#endif
