// Numbers as text and back: the shortest text that reads back as the same
// double ("0.1", "6.6", "1e-300") for part files, error messages, traces and
// transcripts alike; and the one strict reading of a number a user types as
// an option's value.
#ifndef ORVELT_HOSTSIM_NUMBER_TEXT_H
#define ORVELT_HOSTSIM_NUMBER_TEXT_H

#include <charconv>
#include <cmath>
#include <system_error>
#include <string>

namespace hostsim {

inline std::string ShortestText(double v) {
    char buffer[32];  // the longest shortest form, "-2.2250738585072014e-308", is 24
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// `text` as a whole finite decimal number ("12", "-0.5", "1e-4"): nothing
// before or after it (no space, no sign "+", no hexadecimal, no "inf" or
// "nan"). False for anything else, and `*value` is left as it was.
inline bool ReadDecimal(const std::string& text, double* value) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// `text` as a whole number in decimal digits, with "-" for a negative one:
// nothing before or after it. `*out_of_range` says that the digits were
// right but the number does not fit.
template <typename Whole>
bool ReadWhole(const std::string& text, Whole* value, bool* out_of_range = nullptr) {
    Whole v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    bool whole = r.ptr == text.data() + text.size() && r.ptr != text.data();
    if (out_of_range) *out_of_range = whole && r.ec == std::errc::result_out_of_range;
    if (r.ec != std::errc() || !whole) return false;
    *value = v;
    return true;
}

}  // namespace hostsim

#endif
