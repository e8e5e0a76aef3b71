// The shortest text that reads back as the same double ("0.1", "6.6",
// "1e-300"): for part files, error messages, traces and transcripts alike.
#ifndef ORVELT_HOSTSIM_NUMBER_TEXT_H
#define ORVELT_HOSTSIM_NUMBER_TEXT_H

#include <charconv>
#include <string>

namespace hostsim {

inline std::string ShortestText(double v) {
    char buffer[32];  // the longest shortest form, "-2.2250738585072014e-308", is 24
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

}  // namespace hostsim

#endif
