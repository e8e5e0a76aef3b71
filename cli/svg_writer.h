// The picture of a count (orvelt --svg): the part's circles drawn in the WCS
// XY plane as the user sees them on screen after the count, with the group
// labels where the tool put them, a title and a legend of the groups.
#ifndef ORVELT_CLI_SVG_WRITER_H
#define ORVELT_CLI_SVG_WRITER_H

#include <string>

#include "hostsim/hostsim.h"

namespace orvelt {

// Circles and arcs of `part` (in its WCS) and the labels of `record`.
// Circles that received a label are drawn strong in the colour of their
// group; circles the dialog returned without a label strong in grey; every
// other circle or arc of the part faint. Circles whose axis is not parallel
// to WCS Z are drawn as their projection (an ellipse or an arc of one).
// The legend holds the group lines of the last report in the listing window.
// `title` heads the picture in bold, `subtitle` (the settings) below it.
std::string MakeSvg(const hostsim::Part& part, const hostsim::Record& record, const std::string& title,
                    const std::string& subtitle);

}  // namespace orvelt

#endif
