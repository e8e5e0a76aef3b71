// The account of a count: per run (direction) what was offered and counted,
// and every full circle and every hole that was not counted, with the reason,
// so that a user can see that each hole of the part is accounted for.
#ifndef ORVELT_COUNT_ACCOUNT_H
#define ORVELT_COUNT_ACCOUNT_H

#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/hole_directions.h"
#include "count/plugin_run.h"
#include "part/part.h"

namespace orvelt {

struct NotCounted {
    enum class Why {
        NotAHole,        // a full circle that bounds no hole (--select holes)
        OffDirection,    // offered, but its axis is not along the run's WCS Z
        MatrixDecimals,  // along the run's WCS Z, but the rounded axes differ
        PartialArc,      // a hole whose circular edges make no whole circle
        RimNotCircular,  // a hole none of whose edges is circular
        Unmeasured,      // an edge or face of the model that could not be measured
        OpenWall,        // a hole's wall half way round or more, too little round for a hole
    } why = Why::NotAHole;
    int tag = 0;                  // circles; 0 for a hole without a rim
    // Unmeasured: which item (its number in `tag`: an edge's is its tag) and what failed.
    part::UnmeasuredItem::Kind item = part::UnmeasuredItem::Kind::Edge;
    std::string message;
    part::Bounds bounds = part::Bounds::Unknown;
    double diameter = 0;
    double axis[3] = {0, 0, 1};
    double at[3] = {0, 0, 0};     // centre (circles) or point on the axis (holes)
    std::string run;              // OffDirection, MatrixDecimals: the run's heading
    // A rim of a recognised hole none of whose rims was counted: the hole's
    // number and its faces (in the model's face map).
    int hole = 0;
    std::vector<int> faces;           // also an open wall's
    // OpenWall: how far round its axis it goes (degrees), and whether it is a cone.
    double turn = 0;
    bool cone = false;
};

// Every full circle of the part that no run counted, the holes the part
// lists as having no full circular rim, the walls of holes too little round
// to be one (open walls), and the edges and faces of its model that could
// not be measured. A rim of a recognised hole is listed only when
// none of the hole's rims was counted (one hole, one account), and names the
// hole and its faces. `angle_tolerance` tells circles along
// a run's WCS Z from those off it.
std::vector<NotCounted> FindNotCounted(const part::Part& part, Offer offer, const std::vector<PluginRun>& runs,
                                       double angle_tolerance);

// The reason as the JSON `not_counted` member writes it ("not a hole", ...).
const char* WhyName(NotCounted::Why why);

}  // namespace orvelt

#endif
