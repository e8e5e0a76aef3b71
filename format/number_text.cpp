/*
 * Builds each number style from one of three conversions: Fixed for count values and callouts,
 * hostsim::ShortestText for text that reads back exactly, and snprintf for the rest. The trimmed
 * styles then share one clean-up step.
 */
#include "format/number_text.h"

#include <cstdio>

#include "core/round_digits.h"
#include "hostsim/number_text.h"

namespace orvelt {

namespace {

// Trailing zeros of a fixed text's decimals gone, and its point when no
// decimal is left; "-0" is "0".
std::string WithoutTrailingZeros(std::string text) {
    // Without a point the zeros are significant: "100" would shrink to "1". With one, "6.600"
    // gives "6.6" and "11.000" gives "11.", which then loses its point.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string Printf(const char* format, int precision, double v) {
    // The largest double has 309 digits before the point; snprintf cuts off what does not fit.
    char buffer[400];  // %.*f of the largest double at a few decimals, and more
    std::snprintf(buffer, sizeof buffer, format, precision, v);
    return buffer;
}

}  // namespace

std::string CountDecimals(double v, int digits) { return Fixed(v, digits); }

std::string CountTrimmed(double v, int digits) { return WithoutTrailingZeros(Fixed(v, digits)); }

std::string CalloutLength(double v, int digits, const std::string& unit) {
    if (unit != "inch") return CountTrimmed(v, digits);
    std::string text = Fixed(v, digits);
    bool negative = text[0] == '-';
    std::string digits_text = negative ? text.substr(1) : text;
    // At three decimals -0.0001 may come as "-0.000", which becomes ".000".
    if (digits_text.find_first_not_of("0.") == std::string::npos) negative = false;  // rounds to zero
    if (digits_text.size() > 1 && digits_text[0] == '0' && digits_text[1] == '.') digits_text.erase(0, 1);
    return (negative ? "-" : "") + digits_text;
}

std::string AtMostDecimals(double v, int decimals) { return WithoutTrailingZeros(Printf("%.*f", decimals, v)); }

std::string Shortest(double v) { return hostsim::ShortestText(v); }

std::string ShortestPlain(double v) {
    std::string text = Shortest(v);
    std::size_t e = text.find("e-0");
    // Drops the padding zero: "1e-06" becomes "1e-6", while "1e-10" has no "e-0" and stays.
    if (e != std::string::npos) text.erase(e + 2, 1);
    return text;
}

std::string Significant(double v, int digits) { return Printf("%.*g", digits, v); }

std::string PictureNumber(double v) {
    // Negated because comparisons with NaN are false: a plain v < -1e7 would let it through.
    if (!(v >= -1e7)) v = -1e7;  // NaN too
    if (v > 1e7) v = 1e7;
    return Printf("%.*f", 2, v);
}

}  // namespace orvelt
