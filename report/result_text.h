// The count in plain English, from the result model: one line per group and
// the totals, as the command prints them after the listing and the picture
// shows them in its legend.
#ifndef ORVELT_REPORT_RESULT_TEXT_H
#define ORVELT_REPORT_RESULT_TEXT_H

#include <ostream>
#include <string>

#include "count/count_result.h"

namespace orvelt {

// "1 circle", "2 circles".
std::string Plural(size_t n, const char* one, const char* many);

// A value as the report prints it: the tool's own conversion (Fixed), with
// the count's value decimals.
std::string Printed(const CountResult& result, double value);

// One size of a pattern as the report names it: "Ø6.600", with Z
// "Ø6.600 at Z 4.000".
std::string SizeText(double diameter, double z, int digits, bool use_z);

// "group 1: 3 holes, Ø6.600 + Ø11.000 (2 circles each)"; with Z each size
// is followed by its height, "Ø6.600 at Z 4.000".
std::string GroupLine(const CountResult& result, const ResultGroup& group);

// "total: 4 holes in 2 groups, 8 circles (8 selected, 0 without a label)"
std::string TotalsLine(const CountResult& result);

// "unit: mm", or that the part does not state it.
std::string UnitLine(const CountResult& result);

// The group lines, the totals and the unit, each indented by two spaces, under the
// heading "Summary" (or `heading`).
void WriteSummary(std::ostream& out, const CountResult& result, const std::string& heading = "Summary");

}  // namespace orvelt

#endif
