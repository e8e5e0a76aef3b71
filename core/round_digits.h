// Decimal quantisation of measured values.
//
// Every value the tool compares goes through RoundDigits first and is then
// compared with exact equality: two values that print alike at the chosen
// precision become the same double.
#ifndef ORVELT_CORE_ROUND_DIGITS_H
#define ORVELT_CORE_ROUND_DIGITS_H

#include <string>

// x rounded to `digits` decimals through its decimal text: nudge by
// 10^-(i_mtx_digits+1) away from zero, divide by ten, format with digits + 1
// decimals (AppendFixed), parse, multiply by ten. Reads i_mtx_digits.
// Defined for every double and every digits value; never fails.
double RoundDigits(double x, int digits);

// The tool's "%.*f" conversion, used by RoundDigits and by the report:
// appends t in fixed notation with `precision` decimals, built from the
// 17-significant-digit expansion of |t| (half up at the eighteenth digit,
// every later digit 0), rounded half up at `precision` decimals, with a minus
// sign whenever t is negative (negative zero included). A negative precision
// means 6, as in printf. NaN and infinities append "nan", "inf", "-inf"
// (with the sign of a negative NaN).
void AppendFixed(std::string& out, double t, int precision);

#endif
