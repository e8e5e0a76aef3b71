/*
 * Computes, with exact integer arithmetic, the text and value that the fast rounding code is
 * compared with. A double becomes its full decimal digit string through GMP, is rounded half up to
 * 17 significant digits, rounded again at the requested decimals, and read back with strtod.
 * RoundDigitsReference sends the nudged input, divided by ten, along that path and multiplies the
 * result by ten. CutDifference uses the same path to check a RoundingCut and describes a mismatch
 * in words. Both read the global i_mtx_digits, so it has to be set before they are called.
 */
#include "round_digits_reference.h"

#include "round_digits.h"
#include "settings.h"

#include <gmp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Adds one to the decimal integer held in digits[0 .. len); returns true
// when the carry runs out of the front (all nines).
bool IncrementDigits(std::string& digits, size_t len) {
    for (size_t i = len; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    // The digits are now zeros, so the caller must put a 1 in front: 999 has become 000 and ends
    // as 1000.
    return true;
}

// The decimal text one unit of its last digit further from zero.
std::string OneUnitMore(std::string text) {
    size_t i = text.size();
    while (i-- > 0) {
        if (text[i] == '.') continue;
        if (text[i] == '-') break;
        if (text[i] != '9') {
            ++text[i];
            return text;
        }
        text[i] = '0';
    }
    // The carry passed the leading digit, so a 1 goes in behind the sign: -9.9 has become -0.0 and
    // ends as -10.0.
    text.insert(text[0] == '-' ? 1 : 0, 1, '1');
    return text;
}

std::string Bits(double v) {
    char buf[64];
    // Hexadecimal floating point shows the exact value, so two doubles one bit apart look
    // different in a message.
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

double Intermediate(double x) { return IntermediateReference(x, i_mtx_digits); }

}  // namespace

double IntermediateReference(double x, int mtx_digits) {
    char nudge_text[32];
    std::snprintf(nudge_text, sizeof nudge_text, "1e%lld", -static_cast<long long>(mtx_digits) - 1);
    double n = std::strtod(nudge_text, 0);
    // Negative zero compares as >= 0 and is nudged upwards; NaN takes the other branch and stays
    // NaN.
    double y = x >= 0.0 ? x + n : x - n;
    return y / 10.0;
}

std::string FixedTextReference(double t, long long precision, bool exact_length) {
    if (precision < 0) precision = 6;
    if (!exact_length && precision > 1100) precision = 1100;
    if (std::isnan(t)) return std::signbit(t) ? "-nan" : "nan";
    std::string sign = std::signbit(t) ? "-" : "";
    if (std::isinf(t)) return sign + "inf";

    // |t| = m * 2^e with m an integer below 2^53.
    int e = 0;
    double f = std::frexp(std::fabs(t), &e);
    // frexp gives a fraction in [0.5, 1), so scaling by 2^53 yields an exact integer; a zero stays
    // zero.
    double m = std::ldexp(f, 53);
    e -= 53;

    // Exact decimal expansion: digits with the decimal point after `point`.
    mpz_t z;
    mpz_init_set_d(z, m);
    size_t frac = 0;
    if (e >= 0) {
        mpz_mul_2exp(z, z, static_cast<unsigned long>(e));
    } else {
        mpz_t p5;
        mpz_init(p5);
        mpz_ui_pow_ui(p5, 5, static_cast<unsigned long>(-e));
        mpz_mul(z, z, p5);
        mpz_clear(p5);
        frac = static_cast<size_t>(-e);  // m * 2^e = m * 5^-e / 10^-e
    }
    char* raw = mpz_get_str(0, 10, z);
    std::string digits(raw);
    void (*free_fn)(void*, size_t);
    mp_get_memory_functions(0, 0, &free_fn);
    // GMP allocated the string, so its own free function must release it, with the terminating
    // zero counted in the size.
    free_fn(raw, digits.size() + 1);
    mpz_clear(z);
    // Keeps at least one digit before the point: 375 with five decimals becomes 000375, read as
    // 0.00375.
    if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');
    size_t point = digits.size() - frac;

    // 17 significant digits, half up at the eighteenth, the rest zero.
    size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && first + 17 < digits.size()) {
        size_t keep = first + 17;
        bool up = digits[keep] >= '5';
        for (size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
        if (up && IncrementDigits(digits, keep)) {
            digits.insert(0, 1, '1');
            ++point;
        }
    }

    // Half up at `precision` decimals.
    size_t cut = point + static_cast<size_t>(precision);
    // This second rounding works on digits already rounded to 17, so a carry made there can tip
    // this one upwards. Rounding once from the exact expansion could give another result.
    if (cut < digits.size()) {
        bool up = digits[cut] >= '5';
        digits.resize(cut);
        if (up && IncrementDigits(digits, cut)) {
            digits.insert(0, 1, '1');
            ++point;
        }
    } else {
        digits.append(cut - digits.size(), '0');
    }

    std::string whole = digits.substr(0, point);
    size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "0" : whole.substr(lead);
    std::string text = sign + whole;
    if (precision > 0) text += "." + digits.substr(point);
    return text;
}

bool EighteenthDigitTie(int k, std::uint64_t pick, double* t) {
    if (k < 0 || k > 30) return false;
    double p5 = std::pow(5.0, k);
    std::uint64_t m_lo = static_cast<std::uint64_t>(std::ceil(1e17 / p5));
    std::uint64_t m_hi = static_cast<std::uint64_t>(std::floor((1e18 - 1) / p5));
    if (m_hi >= (1ULL << 53)) m_hi = (1ULL << 53) - 1;
    if (m_lo > m_hi) return false;
    // An odd m keeps m * 5^k odd, and an odd multiple of 5 ends in a 5.
    std::uint64_t m = (m_lo + pick % (m_hi - m_lo + 1)) | 1;
    if (m > m_hi) m -= 2;
    *t = std::ldexp(static_cast<double>(m), -k);
    return true;
}

double RoundDigitsReference(double x, int digits) {
    double t = Intermediate(x);
    // t is a tenth of the input, so one decimal more is kept here than the caller asked for.
    std::string text = FixedTextReference(t, static_cast<long long>(digits) + 1);
    return std::strtod(text.c_str(), 0) * 10.0;
}

std::string CutDifference(double x, int digits) {
    RoundingCut cut = CutOfRoundDigits(x, digits);
    double exact = RoundDigitsReference(x, digits);
    double side = cut.rounds_up ? cut.upper : cut.lower;
    // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, which == would not do.
    if (std::memcmp(&side, &exact, sizeof side) != 0)
        return "the side it rounds to is " + Bits(side) + ", RoundDigits gives " + Bits(exact);
    if (digits < 0 || digits > kMaxCutDigits) return cut.cut ? "a cut outside 0 .. kMaxCutDigits" : "";
    double t = Intermediate(x);
    if (!std::isfinite(t)) return cut.cut ? "a cut of a value that is not finite" : "";
    size_t precision = static_cast<size_t>(digits) + 1;
    std::string text = FixedTextReference(t, static_cast<long long>(precision) + 400, true);
    size_t at = text.find('.') + 1 + precision;
    std::string kept = text.substr(0, at), dropped = text.substr(at);
    // If the text is zeros throughout, npos + 1 wraps to 0 and the whole of it is erased.
    dropped.erase(dropped.find_last_not_of('0') + 1);
    std::string why = "fraction " + cut.fraction + ", lower " + Bits(cut.lower) + ", upper " + Bits(cut.upper) +
                      "; the definition keeps " + kept + " and drops " + dropped;
    if (cut.fraction != dropped) return why;
    // Nothing dropped but zeros: either a cut with a zero fraction or none.
    if (!cut.cut) return dropped.empty() ? "" : why;
    double lower = std::strtod(kept.c_str(), 0) * 10.0, upper = std::strtod(OneUnitMore(kept).c_str(), 0) * 10.0;
    bool ok = cut.rounds_up == (!dropped.empty() && dropped[0] >= '5') && std::memcmp(&lower, &cut.lower, sizeof lower) == 0 &&
              std::memcmp(&upper, &cut.upper, sizeof upper) == 0;
    return ok ? "" : why;
}
