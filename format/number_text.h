// Numbers as text, for every output of the command: one named style for each
// way a number is shown, so that one value reads the same wherever it is.
//
//   CountDecimals   the count's printed values, as the tool prints them      20.000
//   CountTrimmed    the same without trailing zeros (a millimetre callout)   6.6, 11
//   CalloutLength   a callout's length in the part's unit                    6.6 (mm), .250 (inch)
//   AtMostDecimals  exactly rounded, no trailing zeros: directions, angles   118, 82.5
//   Shortest        the shortest text that reads back as the same double     0.1, 1e-06
//   ShortestPlain   the same with the exponent unpadded, for help texts      1e-6
//   Significant     a number of significant digits (printf's %g)             1.234 GiB
//   PictureNumber   a picture coordinate: two decimals, always a number      12.50
#ifndef ORVELT_FORMAT_NUMBER_TEXT_H
#define ORVELT_FORMAT_NUMBER_TEXT_H

#include <string>

namespace orvelt {

// `digits` decimals with the tool's own conversion (core's Fixed): the
// values a count's report prints, and the table's number columns.
std::string CountDecimals(double v, int digits);

// CountDecimals without trailing zeros or a trailing point; "-0" is "0".
std::string CountTrimmed(double v, int digits);

// A length in a callout, in the convention of the part's unit (ASME Y14.5):
// a drawing in inch keeps the count's decimals and drops the zero before
// the point (".250", "1.500", "-.125"); one in millimetres, or in any other
// unit or none stated, writes the count's value without trailing zeros
// ("6.6", "11").
std::string CalloutLength(double v, int digits, const std::string& unit);

// At most `decimals` decimals, exactly rounded (printf's %.*f), without
// trailing zeros; "-0" is "0".
std::string AtMostDecimals(double v, int decimals);

// The shortest text that reads back as the same double (std::to_chars).
std::string Shortest(double v);

// Shortest with an exponent of one digit written as one ("1e-6", not "1e-06").
std::string ShortestPlain(double v);

// `digits` significant digits, as printf's %.*g writes them.
std::string Significant(double v, int digits);

// A coordinate of a picture with two decimals, held within ±1e7 (NaN at
// the low end): far outside the picture is as good as any other place
// there, and "inf" is no SVG number.
std::string PictureNumber(double v);

}  // namespace orvelt

#endif
