// The drilling chart of a model: one row per hole the model reader
// recognised, built once as data, which the table (CSV, JSON), the summary
// and the picture all write.
//
// A row is one bore of one body from its entry to its end, made in one
// pass: a through hole whose axis crosses a cavity of its body and goes on
// through the opposite wall (a cross hole in a tube, both flanges of a
// channel) is one row of two walls. Holes of different bodies are always
// different rows, whatever their axes.
//
// Each row is made from one side, its setup, named by the outward normal of
// the face the tool enters (+Z: from above). A hole machined at one end
// (counterbore, countersink, spotface, a blind end) is entered from that
// end. A plain through hole, or one made alike at both ends, can be made
// from either side: it joins the setup that already holds holes of its axis
// (the fewest setups), and says so.
//
// Within a setup each distinct machining (size stack, depth, end, walls, as
// printed) has a letter; the holes of a letter are numbered by their place
// in the setup's view (Y, then X), so A1, A2 read across the part. Letters
// run on from setup to setup, the setups with most holes first.
//
// The plug-in's count is not the chart: it clusters circles by their
// centres. ChartDifferences says, one line per case, where its holes and
// groups and the chart's rows differ.
#ifndef ORVELT_COUNT_DRILL_CHART_H
#define ORVELT_COUNT_DRILL_CHART_H

#include <optional>
#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/hole_chart.h"
#include "count/hole_standards.h"
#include "count/menu_plan.h"
#include "part/part.h"

namespace orvelt {

// One side the part is machined from, and the view its holes are measured in.
struct ChartSetup {
    std::string name;                      // "+Z", "-X", or a unit vector "(0, -0.707, 0.707)"
    double normal[3] = {0, 0, 1};          // towards the tool: the entry faces' outward normal
    // The view from the tool: its X and Y axes in model coordinates, with
    // `normal` a right-handed frame. Y is the model's +Z seen from the side
    // (a side setup stands the part on its base), else the model's +Y.
    part::Wcs view;                     // rows X, Y, normal; origin the part's WCS origin
    ChartOrigin origin;                    // the datum of X and Y in this view (--origin)
    std::vector<std::string> letters;      // its machinings, in order
    int holes = 0;
    int either_side = 0;                   // of them, holes that could be made from the other side too
};

// One hole of the chart.
struct ChartRow {
    std::string tag;                       // "A1": its letters and its number within them
    std::string letters;                   // "A"
    int number = 0;                        // 1.. through the chart, in chart order
    std::size_t setup = 0;                 // index in DrillChart::setups
    bool either_side = false;              // could be made from the opposite side as well
    // The entry point in the setup's view from its datum, rounded to the
    // count's decimals (z: the entry face's height along the normal).
    double x = 0, y = 0, z = 0;
    double axis[3] = {0, 0, -1};           // absolute, unit: from the entry into the material
    double entry[3] = {0, 0, 0};           // absolute: the axis point at the entry face
    int walls = 1;                         // walls the drill passes through
    int body = 0;                          // the solid it is in (part::Hole::body), 0 when not known
    std::string body_name;                 // the name the file gives that solid (part::Part::bodies), else ""
    HoleFeatures machining;                // lengths rounded to the count's decimals, as printed
    HoleFeatures exact;                    // as the model's record gives them
    HoleStandard standard;                 // what its sizes are by the standards, and its thread
    std::vector<int> holes;                // the recognised holes' ids, one per wall, from the entry
    std::vector<int> rims;                 // the part's objects the holes offer (their circles)
    std::vector<int> derived_rims;         // of them, the circles the reader derived (no edge of the model)
    // The thread the model gives for the hole (lengths in the part's unit), 0 without.
    double thread_diameter = 0, thread_depth = 0;

    // Where the plug-in's count has the hole's circles (LinkCount): a hole
    // of a group along a direction, one for each cluster they are in.
    struct Counted {
        std::string direction;             // the count's table direction ("along +Z")
        int group = 0;
        int hole = 0;                      // the count's hole number
        std::vector<double> diameters;     // its group's diameters, as the count compares them
    };
    std::vector<Counted> counted;
};

// The chart of a part and the datum asked for.
struct DrillChart {
    int digits = 3;                        // the count's value decimals
    std::string unit;                      // the part's length unit, "" when not stated
    std::vector<ChartSetup> setups;        // most holes first
    std::vector<ChartRow> rows;            // by setup, then letters, then number
    // Where the plug-in's count and the chart differ (LinkCount), one sentence a case.
    std::vector<std::string> differences;

    bool empty() const { return rows.empty(); }
};

struct ChartRequest {
    ToolSettings settings;                 // the count's: positions and lengths round as its values do
    std::optional<OriginChoice> origin;    // --origin, applied in each setup's view; else the part's WCS origin
};

// The chart of `part`'s recognised holes (part.holes); empty for a part
// without any (a part file written by hand, a session). A hole whose stack
// has no cylinder is no row.
DrillChart ChartOf(const part::Part& part, const ChartRequest& request);

// The body as a chart names it: the file's name for it, else its number;
// "" when not known.
std::string BodyName(const ChartRow& row);

// The rows of one setup, in chart order.
std::vector<const ChartRow*> RowsOf(const DrillChart& chart, std::size_t setup);

// "+Z" for a unit vector within 1e-9 of a coordinate axis, else "(0.6, 0, -0.8)".
std::string SetupName(const double normal[3]);

// Where the plug-in's count and the chart differ, one sentence per case: a
// hole of the count whose circles belong to several rows (holes of several
// bodies on one axis, holes entered from both ends), a row whose circles
// the count split into several holes (rounding), and a group of the count
// that holds several machinings. Holes and groups are named as the count
// names them (hole 3, group 2 along +Z), rows by tag. A hole of the count
// whose circles are rims of no row (they bound no recognised hole, or one
// with no cylinder) is said too.
std::vector<std::string> ChartDifferences(const DrillChart& chart, const std::vector<CountResult>& counts);

// Ties the chart to the plug-in's count of the same part: each row learns
// where the count has its circles, the chart's differences are found, and
// the count's holes and groups take the chart's names (a hole the tags of
// the rows its circles are rims of, "A1", or "A1/D1" for several; a group
// its holes' letters, "A/D"), so that the summary, the JSON and the picture
// name a hole as the chart does. The count's hole numbers stay its own.
void LinkCount(DrillChart* chart, std::vector<CountResult*> counts);

}  // namespace orvelt

#endif
