// What a drilling chart says of the counted holes, beyond the tool's groups:
// a tag and a number per hole that stay unique across every direction of a
// count, the hole's machining (type, drill, depth, counterbore, countersink,
// drill point) when the part knows it, and the datum its X and Y are
// measured from.
//
// The machining comes from the part's hole records, never from the circles:
// two circles of Ø8 say nothing of whether the hole goes through.
#ifndef ORVELT_COUNT_HOLE_CHART_H
#define ORVELT_COUNT_HOLE_CHART_H

#include <optional>
#include <string>

#include "part/part.h"

namespace orvelt {

// A hole as a drawing calls it out. Lengths in the part's unit, angles in
// degrees (included angles). Unset where the hole has no such feature.
struct HoleFeatures {
    bool through = false;
    double diameter = 0;                     // the drill: the smallest cylinder of the stack
    std::optional<double> depth;             // blind: full diameter's depth from the entry, without the point
    std::optional<double> point_angle;       // blind: the drill point's, 180 for a flat bottom
    std::optional<double> counterbore_diameter, counterbore_depth;
    std::optional<double> countersink_diameter, countersink_angle;  // a chamfer at the entry is a small one
    // Through holes: the same at the far end, where the drill leaves. The far
    // counterbore's depth is from the far face.
    std::optional<double> far_counterbore_diameter, far_counterbore_depth;
    std::optional<double> far_countersink_diameter, far_countersink_angle;

    // Whether the far end is machined, and whether just as the entry is
    // (then the hole can be made from either side).
    bool FarMachined() const { return far_counterbore_diameter || far_countersink_diameter; }
    bool BothEndsAlike() const;
};

// The chart's reading of a recognised hole's stack of segments: the drill is
// its narrowest cylinder; a wider cylinder before the drill is its
// counterbore (depth: where its floor is), a cone widening towards the entry
// its countersink (diameter at the entry, included angle); a blind hole's
// depth is where its last drill-size cylinder ends. A through hole's far
// end is read the same way from the exit: a wider cylinder after its last
// drill-size one, a cone widening towards the exit. Split faces of one
// surface (consecutive segments alike) are read as one. None for a stack
// without a cylinder.
std::optional<HoleFeatures> FeaturesOf(const part::Hole& hole);

// "A" .. "Z", "AA", "AB", ...: the letter of the group at `index` (from 0).
std::string GroupLetters(int index);

// Where the names of a count's holes start in a chart of several counts:
// after the groups and holes of the counts before it.
struct ChartNumbering {
    int groups = 0;
    int holes = 0;
};

// The datum the chart's X and Y are measured from, in one count's WCS.
struct ChartOrigin {
    enum class From {
        Wcs,          // the WCS origin: X and Y as the tool measures them
        Point,        // a point given in absolute coordinates
        PartMinimum,  // the minimum corner of the part's box in the WCS
    } from = From::Wcs;
    double absolute[3] = {0, 0, 0};
    double wcs[3] = {0, 0, 0};
};

// The datum asked for (--origin): a point in absolute coordinates, or the
// part's minimum corner in each count's WCS.
struct OriginChoice {
    bool part_minimum = false;
    double point[3] = {0, 0, 0};
};

// "X,Y,Z" or "min" (any case). False with a message saying what is wrong.
bool ParseOrigin(const std::string& text, OriginChoice* choice, std::string* error);

// The datum of `choice` in `wcs`.
ChartOrigin OriginIn(const OriginChoice& choice, const part::Part& part, const part::Wcs& wcs);

ChartOrigin WcsOrigin(const part::Wcs& wcs);
ChartOrigin PointOrigin(const part::Wcs& wcs, const double absolute[3]);
// The minimum corner, in `wcs`, of the part's box: of a model's box when the
// part has one, else of the box that holds every arc and circle of the part.
// Without either, the WCS origin (and says so).
ChartOrigin PartMinimumOrigin(const part::Part& part, const part::Wcs& wcs);

}  // namespace orvelt

#endif
