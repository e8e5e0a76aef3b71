// One run of the plug-in within a count: what the plan sets up (its WCS,
// settings and the circles picked) and, once PlayCount has played it, what
// the run made.
#ifndef ORVELT_COUNT_PLUGIN_RUN_H
#define ORVELT_COUNT_PLUGIN_RUN_H

#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/menu_plan.h"
#include "count/run_result.h"
#include "part/part.h"

namespace orvelt {

// One run of the plug-in within a count: plain data, one per direction.
struct PluginRun {
    std::string heading;          // "along +Z", "WCS top view", "WCS of the part", ...
    std::string table_direction;  // the hole table's direction: the heading, or "part", the view, "custom"
    part::Wcs wcs;
    ToolSettings settings;
    bool lowered = false;         // matrix decimals lowered for this direction
    bool pick_all = false;        // the user selected every object (else `offered`)
    std::vector<int> offered;     // tags picked
    // Played (PlayCount): empty in the plan.
    RunResult result;
    std::vector<CountResult> results;  // the result model of the run (empty when the tool failed)
    size_t counted = 0;           // objects the selection returned
    bool agreed = true;           // the tool's output agreed with the count read from it
};

}  // namespace orvelt

#endif
