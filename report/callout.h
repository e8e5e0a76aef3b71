// A hole as a drawing calls it out, from its machining:
//
//   Ø6.6 THRU ⌴ Ø11 ↧ 6.4      counterbored through hole
//   Ø5 ↧ 10 118°               blind, drill point
//   Ø8 ↧ 12 FLAT BTM           blind, flat bottom
//   Ø4.5 THRU ⌵ Ø9 × 90°       countersunk (or chamfered) through hole
//
// and the same in plain ASCII for terminals and programs that take no
// symbols: "DIA 6.6 THRU CBORE DIA 11 DEPTH 6.4", "DIA 4.5 THRU CSK DIA 9 X 90 DEG".
// Lengths are the count's printed values in the convention of the part's
// unit (format/number_text.h's CalloutLength): "Ø6.6" in millimetres,
// "Ø.250" in inch.
#ifndef ORVELT_REPORT_CALLOUT_H
#define ORVELT_REPORT_CALLOUT_H

#include <string>

#include "count/count_result.h"
#include "count/hole_standards.h"

namespace orvelt {

//   Ø7 THRU ⌴ Ø10 ↧ 10 BOTH ENDS               made alike at both ends
//   Ø7 THRU ⌴ Ø10 ↧ 10 FAR SIDE ⌴ Ø12 ↧ 2      the far end machined otherwise
std::string Callout(const CountResult& count, const HoleFeatures& hole, bool ascii);
// The same with lengths printed to `digits` decimals in `unit` ("inch",
// "mm", "" when not stated).
std::string Callout(int digits, const std::string& unit, const HoleFeatures& hole, bool ascii);
// In no stated unit (without trailing zeros, as in millimetres).
std::string Callout(int digits, const HoleFeatures& hole, bool ascii);

// A threaded hole as a drawing calls it out: the thread first (with its
// depth where known), then the drill: "M12×1.75-6H ↧ 24; Ø10.2 ↧ 30 118°";
// a hole modelled at the thread's minor diameter as the thread itself:
// "M3×0.5 ↧ 12 118°". A thread read off a tap drill's size alone is only
// likely: the callout is the drill's.
std::string Callout(int digits, const std::string& unit, const HoleFeatures& hole, const HoleStandard& standard,
                    bool ascii);

// A length as the count's callouts write it: "11.000" -> "11" in
// millimetres, "0.250" -> ".250" in inch.
std::string CalloutLength(const CountResult& count, double value);

// An angle in degrees to three decimals at most: "118", "82.5".
std::string CalloutAngle(double degrees);

}  // namespace orvelt

#endif
