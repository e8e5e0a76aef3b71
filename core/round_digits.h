// Decimal quantisation of measured values.
//
// Every value the tool compares goes through RoundDigits first and is then
// compared with exact equality: two values that print alike at the chosen
// precision become the same double.
#ifndef ORVELT_CORE_ROUND_DIGITS_H
#define ORVELT_CORE_ROUND_DIGITS_H

#include <cmath>
#include <string>

// x rounded to `digits` decimals through its decimal text: nudge by
// 10^-(i_mtx_digits+1) away from zero, divide by ten, format with digits + 1
// decimals (AppendFixed), parse, multiply by ten. Reads i_mtx_digits.
// Defined for every double and every digits value; never fails.
double RoundDigits(double x, int digits);

// Which values are certain to round apart from `a`: RoundsApartFrom(a,
// digits)(b) is true only when RoundDigits(a, digits) != RoundDigits(b,
// digits) follows from a and b alone, because they lie more than one unit
// (10^-digits) apart, plus the nudge and the few units in the last place the
// rounding can add. False means "round both and compare" (also for NaN, huge
// values and digits outside 0..22). Lets a comparison of many values against
// one skip the rounding of those that are plainly different. The distance is
// worked out once, with i_mtx_digits as it is then.
class RoundsApartFrom {
public:
    RoundsApartFrom(double a, int digits);
    bool operator()(double b) const {
        return std::fabs(b) <= kLargest && std::fabs(b - a_) > reach_ + kPerMagnitude * std::fabs(b);
    }

private:
    static const double kLargest;       // beyond it, values are left to the rounding
    static const double kPerMagnitude;  // the rounding's own error, per unit of |value|
    double a_;
    double reach_;  // the distance for b = 0; NaN when nothing is certain
};

inline bool RoundDigitsApart(double a, double b, int digits) {
    return RoundsApartFrom(a, digits)(b);
}

// Where RoundDigits(x, digits) cuts the decimal expansion it rounds: the 17
// significant digits of its intermediate t = (x +/- nudge) / 10, cut after
// digits + 1 decimals of t, which are `digits` decimals of x. The kept digits
// are a whole number of units of x's last decimal; the dropped ones are the
// fraction of a unit by which |t| lies above them, and RoundDigits rounds up
// when that fraction is one half or more. For readers of the result who want
// to know how close a value came to rounding the other way.
struct RoundingCut {
    bool cut;              // false: no digit is dropped (|x| too large to carry the
                           // decimals, not finite, or digits outside 0..kMaxCutDigits)
    bool rounds_up;        // the fraction is one half or more
    std::string fraction;  // the dropped digits after "0.", no trailing zeros
                           // ("" is zero, "5" one half of a unit)
    double lower;          // the value RoundDigits returns for the kept digits,
    double upper;          // and for one unit more: signed like x, bit for bit
                           // RoundDigits(x, digits) on the side it rounds to;
                           // both RoundDigits(x, digits) when cut is false
};

// The largest digits CutOfRoundDigits cuts at (the fraction then holds at
// most a few hundred digits).
const int kMaxCutDigits = 22;

// Reads i_mtx_digits, as RoundDigits does. Never fails.
RoundingCut CutOfRoundDigits(double x, int digits);

// The tool's "%.*f" conversion, used by RoundDigits and by the report:
// appends t in fixed notation with `precision` decimals, built from the
// 17-significant-digit expansion of |t| (half up at the eighteenth digit,
// every later digit 0), rounded half up at `precision` decimals, with a minus
// sign whenever t is negative (negative zero included). A negative precision
// means 6, as in printf. NaN and infinities append "nan", "inf", "-inf"
// (with the sign of a negative NaN).
void AppendFixed(std::string& out, double t, int precision);

// The same text on its own: what the report prints for t.
std::string Fixed(double t, int precision);

#endif
