// The picture of a count (orvelt --svg): the part's circles drawn in the WCS
// XY plane as the user sees them on screen after the count, with the group
// labels where the tool put them, a title and a legend of the groups.
#ifndef ORVELT_REPORT_SVG_WRITER_H
#define ORVELT_REPORT_SVG_WRITER_H

#include <string>

#include "count/count_result.h"
#include "hostsim/hostsim.h"

namespace orvelt {

struct SvgText {
    std::string title;     // heads the picture in bold
    std::string subtitle;  // the settings, below it
    bool report_text = false;  // legend: the report's own group lines instead of English
};

// Circles and arcs of `part` (in its WCS) with the count `result`: counted
// circles strong in the colour of their group with their group labels and
// the hole numbers of the table; circles a dialog of `record` returned but
// the count did not take strong in grey; every other circle or arc of the
// part faint. Circles whose axis is not parallel to WCS Z are drawn as their
// projection (an ellipse or an arc of one). Labels that would overlap (the
// circles of a hole, close holes) are moved apart with a leader line back to
// their point. The legend names each group, the totals and the unit.
// Without a result (no count completed) the labels of `record` are drawn as
// they stand.
std::string MakeSvg(const hostsim::Part& part, const hostsim::Record& record, const CountResult* result,
                    const SvgText& text);

}  // namespace orvelt

#endif
