// Decimal quantisation and the tool's fixed-notation conversion.
//
// Sections:
//   1. Tables and 64x64 -> 128-bit multiplication
//   2. The 17-significant-digit expansion of a positive double
//        Decimal17Fast   exact integer arithmetic for 1e-11 <= a < 1e17
//        Decimal17Exact  big-number expansion, any finite double
//   3. Half-up rounding at a number of decimals (RoundAtDecimals)
//   4. AppendFixed: the text
//   5. RoundDigits: the double of that text, without building it, and
//      CutOfRoundDigits: where that rounding cut the expansion
//
// The conversion is not printf's: printf expands a double exactly and breaks
// ties to even, whereas this tool keeps 17 significant digits (half up at the
// eighteenth, every later digit 0) and rounds those half up at the requested
// decimals. RoundDigits and the report both go through this one conversion.
#include "round_digits.h"

#include "settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

typedef unsigned long long u64;
typedef unsigned int u32;

// ---------------------------------------------------------------------------
// 1. Tables and 64x64 -> 128-bit multiplication

const u64 kPow10[20] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
    100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};

// Powers of ten that are exact doubles (10^22 is the largest).
const double kPow10Double[23] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^-k correctly rounded, for the rounding nudge.
const double kNegPow10Double[23] = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
    1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// 5^k for k = 0 .. 27 (5^27 < 2^63).
const int kMaxFastPow5 = 27;
const u64 kPow5[kMaxFastPow5 + 1] = {
    1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL,
    1953125ULL, 9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL, 6103515625ULL,
    30517578125ULL, 152587890625ULL, 762939453125ULL, 3814697265625ULL,
    19073486328125ULL, 95367431640625ULL, 476837158203125ULL, 2384185791015625ULL,
    11920928955078125ULL, 59604644775390625ULL, 298023223876953125ULL,
    1490116119384765625ULL, 7450580596923828125ULL};

struct U128 {
    u64 hi, lo;
};

// Portable on purpose: the 32-bit build has no 128-bit integer type, and the
// code the tests check should be the code every build ships.
U128 Mul64(u64 a, u64 b) {
    u64 a0 = a & 0xffffffffULL, a1 = a >> 32;
    u64 b0 = b & 0xffffffffULL, b1 = b >> 32;
    u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    u64 mid = (p00 >> 32) + (p01 & 0xffffffffULL) + (p10 & 0xffffffffULL);
    U128 r;
    r.lo = (p00 & 0xffffffffULL) | (mid << 32);
    r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    return r;
}

// v >> s for 1 <= s <= 127, when the result fits in 64 bits.
u64 ShiftRight(const U128& v, int s) {
    if (s >= 64) return v.hi >> (s - 64);
    return (v.lo >> s) | (v.hi << (64 - s));
}

// Bit s of v, 0 <= s <= 127.
unsigned BitAt(const U128& v, int s) {
    if (s >= 64) return static_cast<unsigned>((v.hi >> (s - 64)) & 1);
    return static_cast<unsigned>((v.lo >> s) & 1);
}

// ---------------------------------------------------------------------------
// 2. The 17-significant-digit expansion
//
// A positive finite double a is written as sig * 10^exp10 with
// 10^16 <= sig < 10^17: its exact decimal value rounded to 17 significant
// digits, half up at the eighteenth digit.

struct Decimal17 {
    u64 sig;
    int exp10;
};

// a = mant * 2^exp2 exactly, mant < 2^53.
void Decompose(double a, u64* mant, int* exp2) {
    u64 bits;
    std::memcpy(&bits, &a, sizeof bits);
    int biased = static_cast<int>((bits >> 52) & 0x7ff);
    u64 frac = bits & ((1ULL << 52) - 1);
    if (biased == 0) {
        *mant = frac;
        *exp2 = -1074;
    } else {
        *mant = frac | (1ULL << 52);
        *exp2 = biased - 1075;
    }
}

// Carries a 17-digit rounding that reached 10^17 over into the exponent.
void NormaliseCarry(Decimal17* d) {
    if (d->sig == kPow10[17]) {
        d->sig = kPow10[16];
        ++d->exp10;
    }
}

// Exact integer route for a normal double with 1e-11 <= a < 1e17 (roughly:
// the binary exponent decides). Returns false outside that range.
//
// With q = 16 - est, est being floor(log10 a) or one less, a * 10^q lies in
// [10^16, 10^18) and equals (mant * 5^q) * 2^(exp2 + q). mant * 5^q < 2^116,
// so it is one 128-bit product, and the shift by 2^(exp2 + q) yields the
// integer part N and, in the bit just below it, whether the rest is at
// least one half.
bool Decimal17Fast(double a, Decimal17* d) {
    u64 mant;
    int exp2;
    Decompose(a, &mant, &exp2);
    if (mant < (1ULL << 52)) return false;  // subnormal
    int b = exp2 + 52;                      // 2^b <= a < 2^(b+1)
    // floor(b * log10(2)); 78913 / 2^18 is exact enough for |b| < 1650.
    int est = b >= 0 ? (b * 78913) >> 18 : -(((-b) * 78913) >> 18) - 1;
    int q = 16 - est;
    if (q < 0 || q > kMaxFastPow5) return false;
    U128 p = Mul64(mant, kPow5[q]);
    int sh = exp2 + q;
    u64 n;
    unsigned half;
    if (sh >= 0) {
        // a * 10^q is an integer below 10^18 here.
        n = p.lo << sh;
        half = 0;
    } else {
        if (-sh > 127) return false;
        n = ShiftRight(p, -sh);
        half = BitAt(p, -sh - 1);
    }
    if (n >= kPow10[17]) {
        // 18 integer digits: the eighteenth is n % 10.
        d->sig = n / 10 + (n % 10 >= 5 ? 1 : 0);
        d->exp10 = -q + 1;
    } else {
        d->sig = n + half;
        d->exp10 = -q;
    }
    NormaliseCarry(d);
    return true;
}

// Exact decimal expansion with a big number in base 10^9, for every finite
// positive double: mant * 2^exp2 is mant shifted left for exp2 >= 0, and
// mant * 5^-exp2 with -exp2 decimals otherwise.
// The largest value, mant * 5^1074, has 767 digits: 86 limbs.
const int kBigLimbs = 90;
const u32 kLimbBase = 1000000000U;

void Decimal17Exact(double a, Decimal17* d) {
    u64 mant;
    int exp2;
    Decompose(a, &mant, &exp2);
    u32 limb[kBigLimbs];
    int used = 0;
    for (u64 m = mant; m != 0; m /= kLimbBase) limb[used++] = static_cast<u32>(m % kLimbBase);

    int frac_digits = 0;
    int rest = exp2 >= 0 ? exp2 : -exp2;
    while (rest > 0) {
        // Multiply by 2^k (at most 2^29) or 5^k (at most 5^13): both below
        // 2^31, so limb * factor + carry stays below 2^61.
        int k;
        u64 factor;
        if (exp2 >= 0) {
            k = rest < 29 ? rest : 29;
            factor = 1ULL << k;
        } else {
            k = rest < 13 ? rest : 13;
            factor = kPow5[k];
        }
        rest -= k;
        u64 carry = 0;
        for (int i = 0; i < used; ++i) {
            u64 v = limb[i] * factor + carry;
            limb[i] = static_cast<u32>(v % kLimbBase);
            carry = v / kLimbBase;
        }
        while (carry != 0) {
            limb[used++] = static_cast<u32>(carry % kLimbBase);
            carry /= kLimbBase;
        }
    }
    if (exp2 < 0) frac_digits = -exp2;

    // The first 18 significant digits, and the digit count.
    char top[18];
    int total = 0;  // significant digits in the whole number
    {
        char buf[10];
        int len = std::snprintf(buf, sizeof buf, "%u", limb[used - 1]);
        total = len + 9 * (used - 1);
        int t = 0;
        for (int i = 0; i < len && t < 18; ++i) top[t++] = buf[i];
        for (int l = used - 2; l >= 0 && t < 18; --l) {
            std::snprintf(buf, sizeof buf, "%09u", limb[l]);
            for (int i = 0; i < 9 && t < 18; ++i) top[t++] = buf[i];
        }
        while (t < 18) top[t++] = '0';
    }
    u64 sig = 0;
    for (int i = 0; i < 17; ++i) sig = sig * 10 + static_cast<u64>(top[i] - '0');
    if (top[17] >= '5') ++sig;
    d->sig = sig;
    // The leading digit stands for 10^(total - 1 - frac_digits).
    d->exp10 = total - 1 - frac_digits - 16;
    NormaliseCarry(d);
}

void Decimal17Of(double a, Decimal17* d) {
    if (!Decimal17Fast(a, d)) Decimal17Exact(a, d);
}

// ---------------------------------------------------------------------------
// 3. Half-up rounding at `precision` decimals (precision >= 0)
//
// The result is r * 10^exp10, with exp10 = -precision when digits were
// dropped and r <= 10^16 then; otherwise the 17 digits stand unchanged.
struct Rounded {
    u64 r;
    long long exp10;
    bool dropped;  // whether any of the 17 digits fell behind the decimals
};

Rounded RoundAtDecimals(const Decimal17& d, long long precision) {
    Rounded out;
    if (d.exp10 >= -precision) {
        out.r = d.sig;
        out.exp10 = d.exp10;
        out.dropped = false;
        return out;
    }
    long long drop = -precision - d.exp10;  // >= 1
    out.exp10 = -precision;
    out.dropped = true;
    if (drop > 17) {
        out.r = 0;  // the first dropped digit is a leading zero
    } else {
        u64 unit = kPow10[drop];
        out.r = d.sig / unit + (d.sig % unit >= unit / 2 ? 1 : 0);
    }
    return out;
}

long long EffectivePrecision(long long precision) { return precision < 0 ? 6 : precision; }

// Appends the decimal digits of v.
void AppendUnsigned(std::string& out, u64 v) {
    char buf[24];
    int len = std::snprintf(buf, sizeof buf, "%llu", v);
    out.append(buf, static_cast<size_t>(len));
}

// ---------------------------------------------------------------------------
// 4. The text

void AppendFixedLong(std::string& out, double t, long long precision) {
    precision = EffectivePrecision(precision);
    if (std::isnan(t)) {
        out += std::signbit(t) ? "-nan" : "nan";
        return;
    }
    if (std::signbit(t)) out += '-';
    if (std::isinf(t)) {
        out += "inf";
        return;
    }
    Rounded rd;
    if (t == 0.0) {
        rd.r = 0;
        rd.exp10 = 0;
    } else {
        Decimal17 d;
        Decimal17Of(std::fabs(t), &d);
        rd = RoundAtDecimals(d, precision);
    }
    std::string digits;
    AppendUnsigned(digits, rd.r);
    if (rd.exp10 >= 0) {
        out += digits;
        if (rd.r != 0) out.append(static_cast<size_t>(rd.exp10), '0');
        if (precision > 0) {
            out += '.';
            out.append(static_cast<size_t>(precision), '0');
        }
        return;
    }
    // rd.exp10 < 0: the last -exp10 digits of r are decimals.
    size_t frac = static_cast<size_t>(-rd.exp10);
    if (digits.size() > frac) {
        out.append(digits, 0, digits.size() - frac);
        out += '.';
        out.append(digits, digits.size() - frac, std::string::npos);
    } else {
        out += "0.";
        out.append(frac - digits.size(), '0');
        out += digits;
    }
    out.append(static_cast<size_t>(precision) - frac, '0');
}

// ---------------------------------------------------------------------------
// 5. The double of the fixed text

const u64 kTwo53 = 1ULL << 53;

// The double nearest to r / 10^k (k >= 0), negated when `negative`: how a
// correct text-to-double conversion reads the digits of r with k decimals.
double DecimalValue(u64 r, long long k, bool negative) {
    if (r == 0) return negative ? -0.0 : 0.0;
    // One IEEE division is correctly rounded when both operands are exact
    // doubles.
    const u64 r_text = r;
    const long long k_text = k;
    double scale = 1.0;
    if (r > kTwo53) {
        while (k > 0 && r % 10 == 0) {
            r /= 10;
            --k;
        }
        // Powers of two come out exactly afterwards (the quotient is far
        // from the subnormal range here: it is at least 10^-22).
        while (r > kTwo53 && (r & 1) == 0) {
            r >>= 1;
            scale *= 2.0;
        }
    }
    double v;
    if (r <= kTwo53 && k <= 22) {
        v = static_cast<double>(r) / kPow10Double[k] * scale;
    } else {
        // Rare: read the same decimal through the C library. Written with an
        // exponent and no decimal point, so the locale cannot change it.
        char buf[48];
        std::snprintf(buf, sizeof buf, "%llue-%lld", r_text, k_text);
        v = std::strtod(buf, 0);
    }
    return negative ? -v : v;
}

// The double nearest to the text AppendFixed writes for t at `precision`
// decimals, as a correct text-to-double conversion reads it.
double FixedValue(double t, long long precision) {
    precision = EffectivePrecision(precision);
    if (std::isnan(t)) return std::copysign(std::numeric_limits<double>::quiet_NaN(), t);
    if (std::isinf(t) || t == 0.0) return t;
    double a = std::fabs(t);
    // With all 17 significant digits in the text, the text reads back as t:
    // 17 digits pin down every double (their spacing is below half an ulp).
    if (precision <= 16 && a >= kPow10Double[16 - precision]) return t;
    // Far below half a unit of the last decimal the text is all zeros, even
    // after the 17-digit rounding. This is where zero coordinates land (the
    // nudge alone, divided by ten), so it must not take the slow expansion.
    if (precision <= 22 && a < 0.4 * kNegPow10Double[precision]) return std::signbit(t) ? -0.0 : 0.0;
    // The common case, without the 17-digit expansion: y = a * 10^precision
    // is off the exact product by at most one rounding (2^-53 of y), and the
    // 17-digit expansion moves the value by at most 0.5e-16 of it. Unless y
    // lies within 4e-16 of a half, both round half up to the same integer r,
    // and the text reads back as r / 10^precision (one correctly rounded
    // division, r and 10^precision being exact doubles). Below 2^52 the
    // fraction y - floor(y) is exact and r < 10^16, so digits were dropped.
    if (precision <= 22) {
        double y = a * kPow10Double[precision];
        if (y < 4503599627370496.0) {
            double whole = std::floor(y);
            double frac = y - whole;
            if (std::fabs(frac - 0.5) > 4e-16 * y) {
                double v = (whole + (frac > 0.5 ? 1.0 : 0.0)) / kPow10Double[precision];
                return std::signbit(t) ? -v : v;
            }
        }
    }
    Decimal17 d;
    Decimal17Of(a, &d);
    Rounded rd = RoundAtDecimals(d, precision);
    if (!rd.dropped) return t;
    return DecimalValue(rd.r, -rd.exp10, std::signbit(t) != 0);
}

// 10^e correctly rounded (0 or infinity far out).
double PowerOfTen(long long e) {
    if (e <= 0 && e >= -22) return kNegPow10Double[-e];
    if (e > 0 && e <= 22) return kPow10Double[e];
    if (e < -400) return 0.0;
    if (e > 400) return std::numeric_limits<double>::infinity();
    char buf[16];
    std::snprintf(buf, sizeof buf, "1e%lld", e);
    return std::strtod(buf, 0);
}

// RoundDigits, steps 1 to 3: the value whose text is formatted.
double Intermediate(double x) {
    // 1. The nudge 10^-(i_mtx_digits + 1).
    double n = PowerOfTen(-static_cast<long long>(i_mtx_digits) - 1);
    // 2. Away from zero; zero takes the first branch.
    double y = x >= 0.0 ? x + n : x - n;
    // 3.
    return y / 10.0;
}

// The digits of a fraction whose first `leading_zeros` decimals are zero and
// whose next ones are those of v (a 17-digit significand at most), trailing
// zeros left out.
std::string FractionDigits(long long leading_zeros, u64 v, int width) {
    std::string out(static_cast<size_t>(leading_zeros), '0');
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llu", width, v);
    out += buf;
    size_t end = out.find_last_not_of('0');
    out.erase(end == std::string::npos ? 0 : end + 1);
    return out;
}

}  // namespace

void AppendFixed(std::string& out, double t, int precision) { AppendFixedLong(out, t, precision); }

std::string Fixed(double t, int precision) {
    std::string text;
    AppendFixedLong(text, t, precision);
    return text;
}

double RoundDigits(double x, int digits) {
    double t = Intermediate(x);
    // 4, 5. The text at digits + 1 decimals, read back, times ten.
    return FixedValue(t, static_cast<long long>(digits) + 1) * 10.0;
}

// Why a distance decides it. Write R(x) for RoundDigits(x, digits), u for
// 10^-digits, n for the nudge and e for 2^-53, the relative error of one
// rounding to double. Following the steps of RoundDigits:
//   y = x +/- n rounded:           |y - (x +/- n)| <= e (|x| + n)
//   t = y / 10 rounded:            |10 t - y|      <= e |y|
//   E, the 17 significant digits
//   of |t| (half up at the 18th):  |E - |t||       <= 5e-17 |t|
//   T, E half up at digits + 1
//   decimals:                      |T - E|         <= u / 20
//   P, T read back; R = 10 P:      |R - 10 T|      <= 3 e |10 T|   (to first order)
// Each of |y|, 10 |t|, 10 |T| is at most |x| + n + u (plus ulps), so
//   |R(x) - x| <= u / 2 + n + d(x),  d(x) = 1e-15 (|x| + n + u),
// with room to spare (the terms above sum to about 6e-16 of it). Then
// R(a) == R(b) gives |a - b| <= |a - R(a)| + |R(b) - b| <= u + 2 n + d(a) + d(b),
// so a larger distance proves them different. The test takes four times d
// (which also covers the rounding of the test's own arithmetic) and an
// absolute 1e-300 for subnormal read-backs:
//   |a - b| > reach + 4e-15 |b|,  reach = u + 2 n + 4e-15 (|a| + 2 n + 2 u) + 1e-300.
// It is left to the rounding itself for NaN (no comparison holds), for
// |x| > 1e300 (where 10 P can overflow to infinity), and for digits outside
// the table of exact powers.
const double RoundsApartFrom::kLargest = 1e300;
const double RoundsApartFrom::kPerMagnitude = 4e-15;

RoundsApartFrom::RoundsApartFrom(double a, int digits)
    : a_(a), reach_(std::numeric_limits<double>::quiet_NaN()) {
    if (digits < 0 || digits > 22 || !(std::fabs(a) <= kLargest)) return;
    double u = kNegPow10Double[digits];
    double n = PowerOfTen(-static_cast<long long>(i_mtx_digits) - 1);
    if (!(n <= kLargest)) return;
    reach_ = u + 2 * n + kPerMagnitude * (std::fabs(a) + 2 * n + 2 * u) + 1e-300;
}

RoundingCut CutOfRoundDigits(double x, int digits) {
    RoundingCut cut;
    cut.cut = false;
    cut.rounds_up = false;
    cut.lower = cut.upper = RoundDigits(x, digits);
    if (digits < 0 || digits > kMaxCutDigits) return cut;
    double t = Intermediate(x);
    if (!std::isfinite(t) || t == 0.0) return cut;
    // The same expansion and the same rounding as FixedValue's exact path,
    // which every other path of it agrees with.
    long long precision = static_cast<long long>(digits) + 1;
    Decimal17 d;
    Decimal17Of(std::fabs(t), &d);
    Rounded rd = RoundAtDecimals(d, precision);
    if (!rd.dropped) return cut;
    long long drop = -precision - d.exp10;
    u64 kept;
    if (drop > 17) {
        kept = 0;
        cut.fraction = FractionDigits(drop - 17, d.sig, 17);
    } else {
        u64 unit = kPow10[drop];
        kept = d.sig / unit;
        cut.fraction = FractionDigits(0, d.sig % unit, static_cast<int>(drop));
    }
    bool negative = std::signbit(t) != 0;
    cut.cut = true;
    cut.rounds_up = rd.r != kept;
    cut.lower = DecimalValue(kept, precision, negative) * 10.0;
    cut.upper = DecimalValue(kept + 1, precision, negative) * 10.0;
    return cut;
}
