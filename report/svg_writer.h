// The picture of a count (orvelt --svg): the part's circles drawn in the WCS
// XY plane as the user sees them on screen after the count, with the group
// labels where the tool put them, a title and a legend of the groups.
#ifndef ORVELT_REPORT_SVG_WRITER_H
#define ORVELT_REPORT_SVG_WRITER_H

#include <string>
#include <vector>

#include "count/count_result.h"
#include "hostsim/hostsim.h"

namespace orvelt {

struct SvgText {
    std::string title;     // heads the picture in bold
    std::string subtitle;  // the settings, below it
    bool report_text = false;  // legend: the report's own group lines instead of English
    bool ascii = false;        // the English legend's callouts without symbols
};

// A picture: its <svg> element and the size that element states, so that
// pictures can be put together without reading their text again.
struct SvgPicture {
    std::string element;  // "<svg ...>...</svg>\n"
    double width = 0, height = 0;
    // The picture as a file of its own.
    std::string Document() const;
};

// What other pictures share with this one: a text as XML character data or
// an attribute value (invalid UTF-8 and control characters made harmless), a
// coordinate as SVG writes it, and the fonts that hold the callouts' symbols.
std::string SvgEscaped(const std::string& text);
std::string SvgNumber(double v);
const char* SvgFonts();

// Several pictures, one below the other, in one; a single picture stays as it is.
SvgPicture StackPictures(const std::vector<SvgPicture>& pictures);

// Circles and arcs of `part` (in its WCS) with the count `result`: counted
// circles strong in the colour of their group with their group labels and
// the hole numbers of the table (in English: the table's tag of each hole
// in place of both, and the chart's datum marked); circles a dialog of `record` returned but
// the count did not take strong in grey; every other circle or arc of the
// part faint. Circles whose axis is not parallel to WCS Z are drawn as their
// projection (an ellipse or an arc of one). Labels that would overlap (the
// circles of a hole, close holes) are moved apart with a leader line back to
// their point. The legend names each group, the totals and the unit.
// Without a result (no count completed) the labels of `record` are drawn as
// they stand.
SvgPicture MakeSvg(const part::Part& part, const hostsim::Record& record, const CountResult* result,
                    const SvgText& text);

}  // namespace orvelt

#endif
