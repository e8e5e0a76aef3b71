// The exact text of one error report of the tool, and the line number a
// report names: for the host bridge and plug-in tests.
#ifndef ORVELT_TESTS_SUPPORT_REPORT_MATCHER_H
#define ORVELT_TESTS_SUPPORT_REPORT_MATCHER_H

#include <cstdlib>
#include <string>

// The three report lines as the host receives them.
inline std::string ErrorReport(int code, int line, const std::string& file,
                               const std::string& message, const std::string& call_text) {
    return "*** ERROR code " + std::to_string(code) + " at line " + std::to_string(line) + " in " +
           file + ":\n+++ " + message + "\n" + call_text + ";\n";
}

// The line number after " at line " in `report`, or -1.
inline int ReportedLine(const std::string& report) {
    const std::string key = " at line ";
    size_t at = report.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    return std::atoi(report.c_str() + at + key.size());
}

#endif
