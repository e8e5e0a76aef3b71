// The near misses of a count as the command shows them: a short section of
// the transcript (nothing at all when there is nothing to say) and a member
// of the JSON record.
#ifndef ORVELT_CLI_NEAR_MISSES_REPORT_H
#define ORVELT_CLI_NEAR_MISSES_REPORT_H

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "near_misses.h"

namespace orvelt {

// The section "Near misses", one line each, with the tags; writes nothing
// when `m` is empty. Values print with the count's decimals, and unrounded
// ones as the shortest text that reads back as the same double.
void WriteNearMisses(std::ostream& out, const NearMisses& m, const CountRounding& rounding, const NearFraction& near);

// {"fraction", "near_boundary", "near_equal_groups", "split_holes",
// "merged_sizes"}: every list, empty ones included, numbers unrounded.
nlohmann::json NearMissesToJson(const NearMisses& m, const CountRounding& rounding, const NearFraction& near);

// The near-boundary values of one hole for its row of a table: "x", or
// "diameter 5.0005; y" when a diameter is among them (several circles of a
// hole can have different ones); empty when there are none.
std::string NearBoundaryColumn(const NearMisses& m, int hole);

}  // namespace orvelt

#endif
