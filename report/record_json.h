// The record of a run as JSON (orvelt --json): every member the stand-in host
// records, texts decoded from the plug-in's Shift-JIS to UTF-8.
#ifndef ORVELT_REPORT_RECORD_JSON_H
#define ORVELT_REPORT_RECORD_JSON_H

#include <string>

#include <nlohmann/json.hpp>

#include "count/count_result.h"
#include "hostsim/hostsim.h"

namespace orvelt {

// Members: calls, menus, dialogs, status, messages, labels, listing, syslog,
// undo, highlights, faults_injected, audit, and trace when it was kept; with
// a `count` (the last one of the run), its unit (null when the part does not
// state it) and its groups, as the hole table holds them.
nlohmann::ordered_json RecordJson(const hostsim::Record& record, const CountResult* count = nullptr);

// A JSON document as orvelt writes it: indented by two, UTF-8 as it is (a
// byte that slipped through undecoded is replaced, never thrown on), and a
// final line feed.
std::string JsonText(const nlohmann::ordered_json& document);

// The record as its own document.
std::string RecordToJson(const hostsim::Record& record, const CountResult* count = nullptr);

}  // namespace orvelt

#endif
