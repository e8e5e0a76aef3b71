// What changed between two revisions of a part, hole by hole (orvelt diff).
//
// Each revision is the rows of its drilling chart: one hole each, with the
// side it is drilled from, where it enters the material, its axis, its
// drill and its machining. A hole of the new revision is the same hole as
// one of the old when it is drilled from the same side, on a parallel axis,
// and its axis passes within the tolerance of the old one's; of several
// such pairs the nearest wins, and each hole is matched once. A matched pair
// is then the same, or moved, resized or changed in its machining (or
// several of these); an old hole left over is removed, a new one added.
//
// Lengths are in one unit (the old revision's: ScaleHoles converts the new
// one's first). Nothing here prints: the writers are in report/.
#ifndef ORVELT_COUNT_REVISION_DIFF_H
#define ORVELT_COUNT_REVISION_DIFF_H

#include <optional>
#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/drill_chart.h"
#include "count/hole_chart.h"
#include "part/part.h"

namespace orvelt {

// One hole of a revision as the diff compares it: a row of its chart.
struct RevisionHole {
    std::string tag;                 // the chart's tag, in its own revision ("A3")
    std::string setup;               // the side it is drilled from, by name ("+Z")
    double setup_axis[3] = {0, 0, 1};  // that side, absolute, unit
    bool either_side = false;        // a through hole that could be made from the opposite side too
    part::Wcs frame;              // the setup's WCS: the chart's X, Y, Z are in it
    double position[3] = {0, 0, 0};  // absolute: where the hole enters the material
    double axis[3] = {0, 0, 1};      // absolute, unit
    double diameter = 0;             // the drill (without a record: its smallest circle)
    std::optional<HoleFeatures> features;  // exact machining, when the part knows it
    std::vector<double> sizes;       // its distinct diameters (drill, counterbore, countersink), smallest first
    std::string thread;              // the thread it is made for, as a callout names it; empty: none
    std::string callout;             // as the chart writes it
    std::string body;                // the solid it is in, when the part names it
};

// The default tolerance as a fraction of the old hole's drill: a hole moved
// by less than its radius still overlaps where it was, and no new hole is
// within it of two old holes that do not overlap one another.
constexpr double kDiffToleranceFraction = 0.5;

struct DiffRules {
    std::optional<double> tolerance;  // the farthest a hole may move and stay itself; none: the fraction above
    double length_precision = 5e-4;   // lengths closer than this are equal (half the last of 3 decimals)
    double angle_precision = 0.01;    // degrees: design angles are whole or half degrees, fits far closer
    double parallel = 1e-4;           // radians: axes and setups closer than this are parallel
};

enum Change : unsigned {
    kMoved = 1,
    kResized = 2,
    kMachining = 4,
    kRemoved = 8,
    kAdded = 16,
};

// One hole of either revision, or a pair of them.
struct HoleDiff {
    int old_index = -1, new_index = -1;  // into the revisions' rows; -1: not in that revision
    std::string setup;                   // the old hole's, else the new one's
    part::Wcs frame;                  // the setup's WCS, the old revision's where it has the setup
    unsigned changes = 0;                // Change bits; 0: the same
    double offset[3] = {0, 0, 0};        // moved: new - old along the setup's X, Y, Z (the old frame)
    double distance = 0;                 // the length of `offset`
    std::vector<std::string> machining;  // what of the machining differs, by the chart's column names
};

// How many holes of a setup (or of all) changed in each way: a pair with
// several changes counts under each. `same`: pairs with none.
struct DiffTally {
    std::string setup;
    int moved = 0, resized = 0, machining = 0, removed = 0, added = 0, same = 0;
    bool Changed() const { return moved + resized + machining + removed + added > 0; }
};

struct RevisionDiff {
    // The old revision's holes in its chart's order, each with its match,
    // then the added ones in the new chart's order; setup by setup, the old
    // revision's setups first.
    std::vector<HoleDiff> holes;
    std::vector<DiffTally> setups;  // in the order of `holes`
    DiffTally total;
};

// The tolerance a pair is matched within: the rules', else the fraction of
// the old hole's drill.
double MatchTolerance(const RevisionHole& old_hole, const DiffRules& rules);

RevisionDiff DiffRevisions(const std::vector<RevisionHole>& old_holes, const std::vector<RevisionHole>& new_holes,
                           const DiffRules& rules);

// The rows of a model's drilling chart: tags, setups, entries, axes,
// machining, bodies and threads as the chart and the standards read them.
std::vector<RevisionHole> ChartHoles(const DrillChart& chart);

// For a part the chart has no rows of (no recognised holes: a part file
// written by hand), the holes the plug-in counted, from its results (every
// direction's, in turn): tags and setups as the count
// named them; where the part's record of a hole is known, its entry, axis
// and machining; else the position of its circle farthest along the setup
// (the rim a drill from that side meets first) and its circles' axis.
std::vector<RevisionHole> RevisionHoles(const part::Part& part, const std::vector<CountResult>& counts);

// Every length of `holes` times `factor` (a revision in inch read against
// one in mm: 25.4). Angles stay.
void ScaleHoles(std::vector<RevisionHole>* holes, double factor);

}  // namespace orvelt

#endif
