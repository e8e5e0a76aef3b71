// The plan of one count: what the user asked for, resolved against the part
// once it is loaded into the runs to play and how each is named. Everything
// after the plan (playing the runs, the account, the writers) reads it and
// nothing else of the request; PlayCount (play_count.h) plays its runs.
#ifndef ORVELT_COUNT_PLAN_H
#define ORVELT_COUNT_PLAN_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "count/hole_directions.h"
#include "count/menu_plan.h"
#include "count/plugin_run.h"
#include "part/part.h"

namespace orvelt {

// Which WCS a count runs in.
enum class WcsMode {
    Part,           // the part's own WCS
    View,           // one of the six axis views
    Numbers,        // a WCS given as numbers
    AllDirections,  // one run per direction the offered circles run along
};

// The WCS asked for: the mode, the system (View, Numbers) and how the user
// named it.
struct WcsChoice {
    WcsMode mode = WcsMode::Part;
    part::Wcs system;
    std::optional<std::string> view;  // View: the view's name, lower case
    std::string text;                 // as given, for messages and titles
};

// Default angle within which two axes are one direction (radians), and the
// bound it must stay below.
constexpr double kDefaultAngleTolerance = 1e-6;
constexpr double kAngleToleranceBelow = 0.5;

// What the user asked a count for; what was not asked for is left empty and
// resolved by the plan.
struct CountRequest {
    ToolSettings settings;
    std::optional<WcsChoice> wcs;  // empty: all directions for parts imported from a model, else the part's own
    std::optional<Offer> select;   // empty: holes for parts imported from a model, else all
    double angle_tolerance = kDefaultAngleTolerance;
};

struct CountPlan {
    WcsMode mode = WcsMode::Part;       // resolved: never empty
    bool wcs_asked = false;             // the mode was asked for, not the part's default
    std::string wcs_text;               // View, Numbers: as the user gave it
    Offer offer = Offer::All;
    double angle_tolerance = kDefaultAngleTolerance;
    ToolSettings settings;              // as asked; a run may lower its matrix decimals
    bool headed = false;                // each run's output is headed by its direction
    std::vector<PluginRun> runs;        // to play: what each made is in the CountReport's copy
};

// The part cannot be counted as asked; the message says why and what to use
// instead. PlayCount's name the input; PlanCount's leave that to it.
struct CountError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves `request` against `part`: the WCS mode and the offer (a part
// imported from a model defaults to its holes along every direction), the
// runs with their WCS, settings, circles to pick, headings and table
// direction names. Throws CountError when holes are asked of a part that
// does not say what its edges bound.
CountPlan PlanCount(const CountRequest& request, const part::Part& part);

}  // namespace orvelt

#endif
