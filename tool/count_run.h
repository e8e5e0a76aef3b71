// The count run: group the selected circles, label them, write the report.
#ifndef ORVELT_TOOL_COUNT_RUN_H
#define ORVELT_TOOL_COUNT_RUN_H

#include <vector>

#include "host/host_api.h"

// Counts the i_cnt (>= 1) selected tags of p_obj. Takes over p_obj from the
// selection step and releases it exactly once on every path. Returns 1 to show
// the settings menu again, 0 to end the tool run after a reported failure.
unsigned char CountRun(tag_t* p_obj, int i_cnt);

// Shows " <group number>" at the label anchor of every grouped entry and
// counts in *i_unproc the entries that get none (null tags, no group).
// Returns false when a host call failed (already reported); labels shown
// until then stay on screen.
bool ShowLabels(const tag_t* p_obj, int i_cnt, const std::vector<int>& i_grp, int* i_unproc);

#endif
