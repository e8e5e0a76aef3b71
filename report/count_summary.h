// The account of a count in words and as JSON: per run (direction) the
// circles counted, then every circle and hole that was not, with the reason.
#ifndef ORVELT_REPORT_COUNT_SUMMARY_H
#define ORVELT_REPORT_COUNT_SUMMARY_H

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "count/account.h"
#include "part/part.h"

namespace orvelt {

// The closing block of the transcript: "In all: ..." per run, then "Not counted: ...".
void WriteAccount(std::ostream& out, const std::vector<PluginRun>& runs, const std::vector<NotCounted>& missed);

// `summary` and `not_counted` of the count's JSON record.
nlohmann::ordered_json SummaryJson(const std::vector<PluginRun>& runs);
nlohmann::ordered_json NotCountedJson(const std::vector<NotCounted>& missed);

}  // namespace orvelt

#endif
