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

// The circles' sizes of a group as the report compares them: "Ø6.600 + Ø11.000",
// with Z each size followed by its height, "Ø6.600 at Z 4.000".
std::string PatternText(const CountResult& result, const ResultGroup& group);

// A hole of `group` in words: its callout when its machining is known, else
// its group's sizes.
std::string HoleText(const CountResult& result, const ResultGroup& group, const ResultHole& hole, bool ascii);

// "A: 4 × Ø6.6 THRU ⌴ Ø11 ↧ 6.4 (group 1, 2 circles each)": the group's
// letters, each callout of its holes with how many have it, the tool's group
// number and the circles. Holes without a record: "A: 3 × Ø6.600 + Ø11.000 (...)".
std::string GroupLine(const CountResult& result, const ResultGroup& group, bool ascii = false);

// The chart's datum, absolute, as a callout writes lengths: "(0, -10, 2.5)".
std::string OriginPoint(const CountResult& result);

// "X, Y from the part's minimum corner in this WCS, (0, -10, 0)": the chart's datum.
std::string OriginLine(const CountResult& result);

// "total: 4 holes in 2 groups, 8 circles (8 selected, 0 without a label)"
std::string TotalsLine(const CountResult& result);

// "unit: mm", or that the part does not state it.
std::string UnitLine(const CountResult& result);

// The group lines, the totals, the unit and a datum other than the WCS
// origin, each indented by two spaces, under the heading "Summary" (or
// `heading`). `ascii`: callouts without symbols.
void WriteSummary(std::ostream& out, const CountResult& result, bool ascii = false,
                  const std::string& heading = "Summary");

}  // namespace orvelt

#endif
