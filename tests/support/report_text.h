// The count report's lines as the tests expect them, built from the one
// header that spells the tool's Shift-JIS texts.
#ifndef ORVELT_TESTS_SUPPORT_REPORT_TEXT_H
#define ORVELT_TESTS_SUPPORT_REPORT_TEXT_H

#include <string>
#include <vector>

#include "core/texts.h"

namespace report_text {

inline std::string ReportHeader() { return "\nOrvelt " + std::string(42, '=') + "\n\n"; }
inline std::string ReportFooter() { return "\n" + std::string(40, '=') + "\n"; }

inline std::string Totals(int selected, int unprocessed) {
    return TXT_SELECTED " " + std::to_string(selected) + " " TXT_UNPROCESSED " " + std::to_string(unprocessed) +
           "\n";
}

// "直径 6.600", the diameter as the report prints it.
inline std::string D(const std::string& value) { return TXT_DIAMETER " " + value; }

// One group's line; `pairs` are its diameters (each with its "Z h" when Z is
// on), in the order the report prints them.
inline std::string GroupLine(int number, int same, int dup, const std::vector<std::string>& pairs) {
    std::string line = std::to_string(number) + " " TXT_SAME_SHAPE " " + std::to_string(same) + " " TXT_DUPLICATE
                       " " + std::to_string(dup) + " " TXT_CONCENTRIC " " + std::to_string(pairs.size()) + " ";
    for (const auto& p : pairs) line += p + " ";
    return line + "\n";
}

}  // namespace report_text

#endif
