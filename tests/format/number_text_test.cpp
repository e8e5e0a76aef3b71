// Every style of number text over the values where styles differ: zeros and
// their signs, trailing zeros, halves, values below one, large and tiny
// magnitudes, and what is no number.
#include "format/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace orvelt {
namespace {

struct Case {
    const char* style;
    std::function<std::string(double)> text;
    double value;
    const char* expected;
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Mm(double v) { return CalloutLength(v, 3, "mm"); }
std::string Inch(double v) { return CalloutLength(v, 3, "inch"); }

TEST(NumberText, StyleTimesValue) {
    const Case cases[] = {
        // The count's decimals, as the tool prints them.
        {"count", [](double v) { return CountDecimals(v, 3); }, 20, "20.000"},
        {"count", [](double v) { return CountDecimals(v, 3); }, 0.25, "0.250"},
        {"count", [](double v) { return CountDecimals(v, 3); }, -0.0, "-0.000"},
        {"count", [](double v) { return CountDecimals(v, 0); }, 2.5, "3"},
        // Trimmed: no trailing zeros, no point left alone, no minus on zero.
        {"trimmed", [](double v) { return CountTrimmed(v, 3); }, 11, "11"},
        {"trimmed", [](double v) { return CountTrimmed(v, 3); }, 6.6, "6.6"},
        {"trimmed", [](double v) { return CountTrimmed(v, 3); }, -0.0001, "0"},
        {"trimmed", [](double v) { return CountTrimmed(v, 3); }, 100, "100"},
        {"trimmed", [](double v) { return CountTrimmed(v, 0); }, 120, "120"},
        // Callout lengths: millimetres (and any other unit) trimmed...
        {"mm", Mm, 6.6, "6.6"},
        {"mm", Mm, 0.25, "0.25"},
        {"mm", Mm, 11, "11"},
        {"no unit", [](double v) { return CalloutLength(v, 3, ""); }, 0.25, "0.25"},
        {"ft", [](double v) { return CalloutLength(v, 3, "ft"); }, 0.5, "0.5"},
        // ...inch with the count's decimals and no zero before the point.
        {"inch", Inch, 0.25, ".250"},
        {"inch", Inch, 0.4, ".400"},
        {"inch", Inch, 1.5, "1.500"},
        {"inch", Inch, 10, "10.000"},
        {"inch", Inch, -0.125, "-.125"},
        {"inch", Inch, 0, ".000"},
        {"inch", Inch, -0.0001, ".000"},
        {"inch 0 decimals", [](double v) { return CalloutLength(v, 0, "inch"); }, 0.4, "0"},
        {"inch 1 decimal", [](double v) { return CalloutLength(v, 1, "inch"); }, 0.25, ".3"},
        // Exactly rounded, trailing zeros dropped.
        {"at most 3", [](double v) { return AtMostDecimals(v, 3); }, 118, "118"},
        {"at most 3", [](double v) { return AtMostDecimals(v, 3); }, 82.5, "82.5"},
        {"at most 3", [](double v) { return AtMostDecimals(v, 3); }, -68.1043, "-68.104"},
        {"at most 3", [](double v) { return AtMostDecimals(v, 3); }, -0.0, "0"},
        {"at most 6", [](double v) { return AtMostDecimals(v, 6); }, 0.0001234567, "0.000123"},
        // Shortest exact, and its plain exponent for help texts.
        {"shortest", Shortest, 0.1, "0.1"},
        {"shortest", Shortest, 1e-6, "1e-06"},
        {"shortest", Shortest, -2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {"plain", ShortestPlain, 1e-6, "1e-6"},
        {"plain", ShortestPlain, 1e-10, "1e-10"},
        {"plain", ShortestPlain, 0.5, "0.5"},
        // Significant digits.
        {"significant 4", [](double v) { return Significant(v, 4); }, 1.23456, "1.235"},
        {"significant 4", [](double v) { return Significant(v, 4); }, 1024, "1024"},
        {"significant 17", [](double v) { return Significant(v, 17); }, 0.1, "0.10000000000000001"},
        // Picture coordinates: always a number.
        {"picture", PictureNumber, 12.5, "12.50"},
        {"picture", PictureNumber, kInf, "10000000.00"},
        {"picture", PictureNumber, -kInf, "-10000000.00"},
        {"picture", PictureNumber, kNaN, "-10000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(c.value), c.expected) << c.style << " of " << Shortest(c.value);
}

// A callout's length and the count's column read as the same value: in inch
// the callout has the column's digits, only its leading zero dropped; in
// millimetres the same value without trailing zeros.
TEST(NumberText, CalloutAgreesWithTheColumn) {
    for (double v : {0.4, 0.2128, 0.5, 0.99951, 1.0, 2.0625}) {
        std::string column = CountDecimals(v, 3);
        std::string inch = Inch(v);
        EXPECT_EQ(column[0] == '0' ? column.substr(1) : column, inch) << column;
        EXPECT_EQ(std::stod(Mm(v)), std::stod(column)) << column;
    }
}

}  // namespace
}  // namespace orvelt
