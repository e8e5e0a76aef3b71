// The count as one page a browser opens (orvelt count --html): the model
// shaded in 3D with every charted hole marked, labelled with its tag and
// coloured by its group's letters, the side it is drilled from marked; the
// chart as a table beside it. A row and its hole select each other; a setup
// filter turns one side to the viewer and dims the rest.
//
// The page is one file and asks nothing of the network: three.js, the
// page's own script and style, and the model's triangles are all inside it
// (the library and the triangles compressed where the build can).
//
// The page is built from PageRows (page_rows.h), never from the count
// itself, so that it shows what the chart says.
#ifndef ORVELT_REPORT_HTML_PAGE_H
#define ORVELT_REPORT_HTML_PAGE_H

#include <string>
#include <vector>

#include "part/part.h"

namespace orvelt {

// One hole of the page: a row of its table and a mark on the model.
struct PageHole {
    std::string tag;            // "A1", unique on the page
    std::string letters;        // its group's letters: the colour of its mark
    std::string setup;          // the side it is drilled from, "from +Z": the setup filter's choice
    double entry[3] = {0, 0, 0};  // absolute: the centre of its entry
    double axis[3] = {0, 0, 1};   // absolute, unit: from the entry into the material
    bool entry_known = false;   // false: a circle of a part file, whose axis has no side
    double diameter = 0;        // of its mark: its widest diameter at the entry
    std::vector<std::string> cells;  // its row, one text per column
    std::vector<int> faces;     // its faces in the model's face map (from 1), to highlight
    // Near misses and PMI findings on the hole, one sentence each; `warn`:
    // one of them says the model contradicts its callout or the rounding
    // decided it.
    std::vector<std::string> notes;
    bool warn = false;
};

// A side holes are drilled from: the setup filter's entries.
struct PageSetup {
    std::string name;           // "from +Z"
    double toward[3] = {0, 0, 1};  // absolute, unit: from the part toward the viewer of this side
};

struct Page {
    std::string title;          // the part's name
    std::string subtitle;       // the settings of the count
    std::string unit;           // of every length, "" when the part does not say
    std::vector<std::string> columns;  // the table's heads
    std::vector<PageHole> holes;
    std::vector<PageSetup> setups;
    // What the table's X and Y are measured from, one per count (direction)
    // of the chart: where, the count's axes, and in words.
    struct Datum {
        double at[3] = {0, 0, 0};   // absolute
        double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows: the count's X, Y, Z in absolute coordinates
        std::string text;           // "along +Z: X, Y from the part's minimum corner in this WCS, (0, 0, 0)"
    };
    std::vector<Datum> datums;
    const part::DisplayMesh* mesh = nullptr;  // the model's faces; none for a part file
    // Every circle and arc of the part, drawn faintly where there is no mesh:
    // centre, axis (unit) and radius, absolute.
    struct Circle {
        double centre[3], x_axis[3], y_axis[3], radius, start, end;
    };
    std::vector<Circle> circles;
};

// The page as one HTML document.
std::string HtmlPage(const Page& page);

}  // namespace orvelt

#endif
