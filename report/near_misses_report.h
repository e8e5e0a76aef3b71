// The near misses of a count as the command shows them (found over the
// result model and kept with it by count/): a short section of the
// transcript (nothing at all when there is nothing to say), JSON for the
// record and the table, and the table's column.
#ifndef ORVELT_REPORT_NEAR_MISSES_REPORT_H
#define ORVELT_REPORT_NEAR_MISSES_REPORT_H

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "count/count_result.h"
#include "count/near_misses.h"

namespace orvelt {

// The section "Near misses", one line each, with the tags; writes nothing
// when `m` is empty. Values print as the report prints them, distances with
// two decimals more, unrounded values as the shortest text that reads back
// as the same double.
void WriteNearMisses(std::ostream& out, const NearMisses& m);

// {"fraction", "near_boundary", "sizes_on_boundary", "near_equal_groups",
// "split_holes", "merged_sizes"}: every list, empty ones included; printed values as the
// report's texts, unrounded ones as numbers.
nlohmann::ordered_json NearMissesJson(const NearMisses& m);

// One line of the picture's legend on the near misses, and the mark it
// explains: the halo of the holes at a boundary, the ring of split holes,
// or none (the kinds that have no place, to be read in the transcript).
struct NearMissLegendLine {
    enum class Mark { None, Halo, SplitRing };
    Mark mark = Mark::None;
    std::string text;
};

// The legend's lines on the near misses; none when there are none.
std::vector<NearMissLegendLine> NearMissLegend(const NearMisses& m);

// The near-boundary values of one hole for its row of a table: "x", or
// "diameter 5.0005; y" when a diameter is among them (several circles of a
// hole can have different ones); empty when there are none.
std::string NearBoundaryColumn(const NearMisses& m, int hole);

// The same for the hole's entry in JSON: [{"value", "unrounded", "between",
// "distance"}], empty when there are none.
nlohmann::ordered_json NearBoundaryJson(const NearMisses& m, int hole);

}  // namespace orvelt

#endif
