// The record of a run as JSON (orvelt --json): every member the stand-in host
// records, texts decoded from the plug-in's Shift-JIS to UTF-8.
#ifndef ORVELT_REPORT_RECORD_JSON_H
#define ORVELT_REPORT_RECORD_JSON_H

#include <string>

#include "count/count_result.h"
#include "hostsim/hostsim.h"

namespace orvelt {

// Members: calls, menus, dialogs, status, messages, labels, listing, syslog,
// undo, highlights, faults_injected, audit, and trace when it was kept; with
// a `count` (the last one of the run), its unit (null when the part does not
// state it) and its groups, as the hole table holds them.
std::string RecordToJson(const hostsim::Record& record, const CountResult* count = nullptr);

}  // namespace orvelt

#endif
