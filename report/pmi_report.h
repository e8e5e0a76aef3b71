// The PMI check in words (the "PMI check" section of orvelt count's
// transcript) and as JSON (the `pmi` member of --json), and the callout text
// the hole table's `tolerance` column holds.
#ifndef ORVELT_REPORT_PMI_REPORT_H
#define ORVELT_REPORT_PMI_REPORT_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "count/pmi_check.h"

namespace orvelt {

// A dimension as a drawing writes it, with its unit and the count it
// states: "Ø25 ±0.15 mm", "10X Ø0.213 +0.005/-0.001 inch", "Ø34.8 to 35.2
// mm", "Ø10 H7 mm", "R5 mm", "12.5 ±0.1 mm" (a distance), "Ø (no value)";
// `ascii` spells the symbols out as --ascii does: "DIA 25 +/-0.15 mm".
std::string CalloutText(const part::SizeDimension& d, bool ascii = false);

// A hole feature definition as a drawing calls it out, with its unit:
// "Ø6.6 THRU ⌴ Ø11 ↧ 6.4 mm", "Ø8 ±0.05 ↧ 12 FLAT BTM mm"; `ascii` spells the
// symbols out ("DIA 6.6 THRU CBORE DIA 11 DEPTH 6.4 mm").
std::string FeatureCalloutText(const part::HoleFeature& f, bool ascii = false);

// The same after the definition's kind: "counterbore Ø6.6 THRU ⌴ Ø11 ↧ 6.4 mm",
// "round hole Ø5 THRU mm".
std::string FeatureText(const part::HoleFeature& f, bool ascii = false);

// The checks of the hole features whose occurrences tie to any of the
// recognised holes `holes` (their ids), in the file's order.
std::vector<const HoleFeatureCheck*> FeaturesOnHoles(const PmiCheck& check, const std::vector<int>& holes);

// "#12424"
std::string DimensionName(int id);

// The section: one line per dimension (its holes by their tags), the groups
// only some of whose holes carry a dimension, the holes none names. Nothing
// when the check is empty. `ascii`: the symbols spelt out, as --ascii asks.
void WritePmiCheck(std::ostream& out, const PmiCheck& check, bool ascii = false);

// The hole table's columns for a counted hole: the ids of the dimensions
// that name it ("#12424"), and their callouts ("Ø0.213 +0.005/-0.001 inch"),
// then those of the hole features that tie to it.
std::vector<std::string> PmiIdsOf(const PmiCheck& check, const ResultHole& hole);
std::vector<std::string> CalloutsOf(const PmiCheck& check, const ResultHole& hole, bool ascii = false);

// {"dimensions": [...], "hole_features": [...], "undimensioned": [...],
// "partial_groups": [...]}.
nlohmann::ordered_json PmiJson(const PmiCheck& check);

}  // namespace orvelt

#endif
