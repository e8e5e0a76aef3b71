// Case-insensitive names: option values, unit names and file extensions are
// compared in ASCII lower case, whatever the locale.
#ifndef ORVELT_HOSTSIM_ASCII_CASE_H
#define ORVELT_HOSTSIM_ASCII_CASE_H

#include <string>

namespace hostsim {

inline std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The extension of a path's file name with its dot, in lower case ("" when the
// name has none): "Part.STEP" -> ".step".
inline std::string LowerExtension(const std::string& path) {
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return std::string();
    return AsciiLower(path.substr(dot));
}

}  // namespace hostsim

#endif
