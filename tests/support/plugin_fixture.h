// Shared helpers of the plug-in tests: building parts and scripted users,
// running the real plug-in library in the stand-in host, and the tool's
// expected texts (Shift-JIS, built from the one header that spells them).
#ifndef ORVELT_TESTS_PLUGIN_FIXTURE_H
#define ORVELT_TESTS_PLUGIN_FIXTURE_H

#include <string>
#include <vector>

#include "cli/runner.h"
#include "core/texts.h"
#include "hostsim/hostsim.h"
#include "report_text.h"
#include "shared_plugin.h"

namespace fixture {

using orvelt::part::kTwoPi;

// Matrices (rows: X, Y, Z axes in absolute coordinates).
extern const double kAxisUp[9];    // absolute axes: normal +Z
extern const double kAxisDown[9];  // normal -Z (X kept, Y and Z flipped)

// A full circle (type 5) or circular edge (type 70) with its centre given in
// absolute coordinates.
orvelt::part::Object Circle(int tag, double x, double y, double z, double radius,
                       const double matrix[9] = kAxisUp);
orvelt::part::Object CircularEdge(int tag, double x, double y, double z, double radius,
                             const double matrix[9] = kAxisUp);
orvelt::part::Object LinearEdge(int tag);

hostsim::ScriptStep Menu(int answer);
hostsim::ScriptStep Select(const std::vector<int>& tags, int response = 5);
hostsim::ScriptStep SelectAll(int response = 5);

hostsim::Session MakeSession(const std::vector<orvelt::part::Object>& objects,
                             const std::vector<hostsim::ScriptStep>& script);

// The report example: three counterbored holes (6.6 and 11 each), then two
// coincident circles of diameter 5, as tags 1 .. 8 in that order.
std::vector<orvelt::part::Object> CounterboredHoles();

// A run of the shared plug-in.
hostsim::Record Play(const hostsim::Session& session, bool trace = false);

// Menu items as the tool shows them for the settings (z, val, mtx).
std::vector<std::string> MenuItems(int use_z, int val_digits, int mtx_digits);

using namespace report_text;

// Operation name of a trace line ("name(args) -> status").
std::string TraceOp(const std::string& line);

}  // namespace fixture

#endif
