/*
 * Turns a count, or the drilling chart reported with it, into the Page that the HTML is written
 * from. PageOfCount chooses the way: with an empty chart PageOf makes a row of each counted hole,
 * otherwise ChartPage makes one of each chart row and finds the counted hole behind it through the
 * tags of its rims. Both fill the columns, the setups and the datums, and give each hole its cells
 * in the order of the columns, its place on the model and its notes. Near misses are noted before
 * PMI findings, because the two share the warn flag.
 */
#include "report/page_rows.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "format/number_text.h"
#include "report/callout.h"
#include "report/chart_table.h"
#include "report/near_misses_report.h"
#include "report/pmi_report.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

// The separator goes before each item but the first, so an empty list gives an empty text and a
// single item stands alone.
std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

void Copy3(const double* from, double* to) {
    for (int k = 0; k < 3; ++k) to[k] = from[k];
}

// X or Y of a hole from the count's datum, as the hole table prints it.
std::string ChartCoordinate(const CountResult& count, const ResultHole& h, int axis) {
    // Away from the WCS origin, the datum is subtracted from the founder's centre before the
    // result is printed, so the difference is rounded once: a centre at 12.5 with the origin at
    // 2.5 prints as 10. `axis` is 0 for X and 1 for Y.
    if (count.origin.from == ChartOrigin::From::Wcs) return Printed(count, axis == 0 ? h.x : h.y);
    return Printed(count, h.founder().centre_wcs[axis] - count.origin.wcs[axis]);
}

// The part's record of the hole a counted hole's circles are rims of.
const part::Hole* RecordOf(const ResultHole& h, const std::map<int, const part::Hole*>& hole_of_rim) {
    // The first circle whose tag is a rim of a recorded hole decides; later circles are not
    // compared with it. Null means that none is, and PlaceHole then falls back on the founder
    // circle.
    for (const ResultCircle& c : h.circles) {
        auto found = hole_of_rim.find(c.tag);
        if (found != hole_of_rim.end()) return found->second;
    }
    return nullptr;
}

// What a hole shows on the model: where it is entered and which way it
// runs; a circle of a part file has an axis but no side.
void PlaceHole(const ResultHole& h, const part::Hole* record, PageHole* out) {
    // The widest counted circle is the fallback. It stands when there is no record, or when the
    // record's segments give no diameter above zero.
    double widest = 0;
    for (const ResultCircle& c : h.circles) widest = std::max(widest, c.diameter_exact);
    out->diameter = widest;
    // The record's axis runs into the material, and entry_known tells SetupOf that it may be
    // turned round to name a side.
    if (record) {
        Copy3(record->entry, out->entry);
        Copy3(record->axis, out->axis);
        out->entry_known = true;
        out->faces = record->faces;
        // Both ends of each segment are looked at, so a hole of 6.6 with a segment of 11 gets a
        // mark of 11.
        double entry_width = 0;
        for (const part::HoleSegment& s : record->segments)
            entry_width = std::max({entry_width, s.start_diameter, s.end_diameter});
        if (entry_width > 0) out->diameter = entry_width;
    } else {
        // entry_known stays false here, so SetupOf takes the setup from the count and not from
        // this axis.
        Copy3(h.founder().centre_absolute, out->entry);
        Copy3(h.founder().axis, out->axis);
    }
}

// The count's own numbers of its holes' tags, to name a near miss's other hole.
std::map<int, std::string> TagsByNumber(const std::vector<CountResult>& counts) {
    // Covers all the counts, because the hole a near miss names is looked up by number alone. A
    // number met twice keeps the tag met last.
    std::map<int, std::string> tags;
    for (const CountResult& c : counts)
        for (const ResultGroup& g : c.groups)
            for (const ResultHole& h : g.holes) tags[h.number] = h.tag;
    return tags;
}

// The near misses of the count that concern hole `h` of group `g`.
void AddNearMisses(const CountResult& count, const ResultGroup& g, const ResultHole& h,
                   const std::map<int, std::string>& tags, PageHole* out) {
    // Expects `out` without notes so far: the warn flag at the end is worked out from the whole
    // list.
    const NearMisses& m = count.near_misses;
    std::string boundary = NearBoundaryColumn(m, h.number);
    if (!boundary.empty()) out->notes.push_back("near a rounding boundary: " + boundary);
    for (const SplitHole& s : m.split_holes) {
        // Picks the partner in the pair, or 0 when this hole is not in it. For the pair 3 and 7,
        // hole 7 fails the first test, passes the second and gets 3. Hole numbers must therefore
        // not be 0.
        int other = s.hole_a == h.number ? s.hole_b : s.hole_b == h.number ? s.hole_a : 0;
        if (other == 0) continue;
        // A partner without a known tag is still named, by its number.
        auto tag = tags.find(other);
        out->notes.push_back("closer than one unit to " + (tag != tags.end() ? tag->second : std::to_string(other)) +
                             ": maybe one hole the rounding split");
    }
    for (const NearEqualGroups& e : m.near_equal_groups) {
        // The same choice for groups, with 0 again for a pair that does not concern this one.
        int other = e.group_a == g.number ? e.group_b : e.group_b == g.number ? e.group_a : 0;
        if (other != 0)
            out->notes.push_back("its group and group " + std::to_string(other) +
                                 " would be one if each value could move by one unit");
    }
    for (const MergedSizes& s : m.merged_sizes)
        if (s.group == g.number) out->notes.push_back("distinct diameters of its group print as " + Printed(count, s.printed));
    // This sets the flag and does not add to it, so it has to run before any PMI note. After one,
    // a finding that agrees with the model would raise the warning, as the list would no longer be
    // empty.
    out->warn = !out->notes.empty();
}

// The statuses that raise the warning. A dimension with another status still gets its note and its
// text in the PMI cell.
bool Contradicts(DimensionCheck::Status s) {
    return s == DimensionCheck::Status::OutOfTolerance || s == DimensionCheck::Status::OffNominal ||
           s == DimensionCheck::Status::DifferentSizes;
}

// The counterpart of Contradicts for checks of hole features, which have a status type of their
// own.
bool FeatureContradicts(HoleFeatureCheck::Status s) {
    return s == HoleFeatureCheck::Status::OutOfTolerance || s == HoleFeatureCheck::Status::OffNominal ||
           s == HoleFeatureCheck::Status::Differs;
}

// The row's cells: tag, setup, X, Y, the callout (or the diameters where the
// part has no record of the hole's machining), and the PMI when there is any.
std::vector<std::string> RowCells(const CountResult& count, const ResultGroup& g, const ResultHole& h,
                                  const std::string& setup, const PmiCheck& pmi, bool ascii) {
    std::string machining;
    if (h.features) {
        machining = Callout(count, *h.features, ascii);
    } else {
        // Without recognised machining the group's pattern stands in, one diameter per pair: "Ø6.6
        // + Ø11", or "D6.6 + D11" in ASCII.
        std::vector<std::string> diameters;
        for (const PatternPair& p : g.pattern) diameters.push_back((ascii ? "D" : "\xc3\x98") + Printed(count, p.diameter));
        machining = Joined(diameters, " + ");
    }
    std::vector<std::string> cells = {h.tag, setup, ChartCoordinate(count, h, 0), ChartCoordinate(count, h, 1),
                                      machining};
    // The cell is added even when no dimension names this hole, and is then empty. PageOf adds the
    // "pmi" column on the same test; if the two differed, rows and heads would not line up.
    if (!pmi.dimensions.empty()) {
        std::vector<std::string> found;
        for (const DimensionCheck* d : pmi.DimensionsOf(h))
            found.push_back(DimensionName(d->dimension.id) + " " + CalloutText(d->dimension, ascii) + ": " +
                            StatusName(d->status));
        cells.push_back(Joined(found, "; "));
    }
    return cells;
}

// Raises the warn flag but never lowers it, so a warning from the near misses survives.
void AddPmiNotes(const PmiCheck& pmi, const ResultHole& h, bool ascii, PageHole* out) {
    for (const DimensionCheck* d : pmi.DimensionsOf(h)) {
        out->notes.push_back("PMI " + DimensionName(d->dimension.id) + " " + CalloutText(d->dimension, ascii) + ": " +
                             StatusName(d->status));
        if (Contradicts(d->status)) out->warn = true;
    }
}

// The setup of a hole: the side its entry faces, else (a part file's
// circle) the direction of its count.
std::string SetupOf(const PageHole& hole, const CountResult& count, double toward[3]) {
    // The axis points into the material and the viewer looks from the other side, so it is
    // negated: an axis of (0, 0, -1) gives (0, 0, 1), "from +Z".
    if (hole.entry_known) {
        for (int k = 0; k < 3; ++k) toward[k] = -hole.axis[k];
        return SideName(toward);
    }
    // The third row of the matrix is the Z of the count's WCS in absolute coordinates. `toward` is
    // filled on both paths, as the caller passes it in unset.
    for (int k = 0; k < 3; ++k) toward[k] = count.wcs.matrix[6 + k];
    return count.direction.empty() || count.direction == "part" ? "WCS Z" : count.direction;
}

// The name is the key, being what a hole refers to its setup by. The first direction given under a
// name stays; a later one with the same name is dropped.
void AddSetup(const std::string& name, const double toward[3], std::vector<PageSetup>* setups) {
    for (const PageSetup& s : *setups)
        if (s.name == name) return;
    PageSetup s;
    s.name = name;
    Copy3(toward, s.toward);
    setups->push_back(s);
}

void AddCircles(const part::Part& part, Page* page) {
    for (const part::Object& o : part.objects) {
        // An arc of radius 0 has nothing to draw. A negative radius is kept, and its size is taken
        // below.
        if (!o.has_arc || !(o.radius != 0)) continue;
        Page::Circle c;
        for (int k = 0; k < 3; ++k) {
            // Rows of the matrix are the arc's axes. With X (0, 1, 0), Y (-1, 0, 0) and Z (0, 0,
            // 1), a centre of (2, 3, 0) in the arc's coordinates lies at (-3, 2, 0).
            c.x_axis[k] = o.matrix[k];
            c.y_axis[k] = o.matrix[3 + k];
            // The centre is in the arc's own coordinates: mᵀ · centre.
            c.centre[k] = o.matrix[k] * o.arc_center[0] + o.matrix[3 + k] * o.arc_center[1] +
                          o.matrix[6 + k] * o.arc_center[2];
        }
        c.radius = std::fabs(o.radius);
        c.start = o.start_angle;
        c.end = o.end_angle;
        page->circles.push_back(c);
    }
}

// The column of ChartColumns named `name` (the unit left out of the name).
std::size_t ColumnOf(const std::vector<std::string>& columns, const std::string& name) {
    // "x" finds "x" and "x (mm)"; the " (" keeps it from finding a longer name that merely starts
    // with x. No match gives columns.size(), which is no valid index, so ChartPage must ask for
    // names that ChartColumns has.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == name || columns[i].rfind(name + " (", 0) == 0) return i;
    return columns.size();
}

// The counted hole (and its count and group) whose circles are rims of a
// chart row's holes: where the row's near misses are.
struct CountedHole {
    const CountResult* count = nullptr;
    const ResultGroup* group = nullptr;
    const ResultHole* hole = nullptr;
};

// The pointers lead into `counts`, which has to stay alive and unchanged while the map is used. A
// circle tag that turns up in several counts keeps the first hole met.
std::map<int, CountedHole> CountedByRim(const std::vector<CountResult>& counts) {
    std::map<int, CountedHole> by_rim;
    for (const CountResult& c : counts)
        for (const ResultGroup& g : c.groups)
            for (const ResultHole& h : g.holes)
                for (const ResultCircle& circle : h.circles) by_rim.emplace(circle.tag, CountedHole{&c, &g, &h});
    return by_rim;
}

// The dimensions that name any of a row's recognised holes, each once.
std::vector<const DimensionCheck*> DimensionsOfRow(const PmiCheck& pmi, const ChartRow& row) {
    // Addresses in pmi.dimensions are compared, so a dimension that names two holes of the row is
    // listed at the first and passed over at the second. The result must not outlive `pmi`.
    std::vector<const DimensionCheck*> found;
    for (int id : row.holes) {
        auto named = pmi.dimensions_of_hole.find(id);
        if (named == pmi.dimensions_of_hole.end()) continue;
        for (int dimension : named->second)
            for (const DimensionCheck& d : pmi.dimensions)
                if (d.dimension.id == dimension && std::find(found.begin(), found.end(), &d) == found.end())
                    found.push_back(&d);
    }
    return found;
}

// A model's page: the drilling chart's rows, as its table has them.
Page ChartPage(const part::Part& part, const DrillChart& chart, const std::vector<CountResult>& counts,
               const PmiCheck& pmi, bool ascii, Page page) {
    // Asks about the PMI as a whole, since the cell here takes checks of hole features as well as
    // dimensions.
    const bool has_pmi = !pmi.empty();
    const std::vector<std::string> columns = ChartColumns(chart.unit, false);
    // fields[i] belongs to chart.rows[i], and its texts are found by the positions in `columns`;
    // the two tables have to keep the same layout.
    const std::vector<std::vector<std::string>> fields = ChartFields(chart, ascii, nullptr);
    const std::size_t x = ColumnOf(columns, "x"), y = ColumnOf(columns, "y"), callout = ColumnOf(columns, "callout");
    page.columns = {columns[0], "setup", columns[x], columns[y], "callout"};
    if (has_pmi) page.columns.push_back("pmi");
    // Setups go in one for one and in the chart's order, because a row refers to its setup by
    // index. The page must come in without setups, or those indexes would be shifted.
    for (const ChartSetup& s : chart.setups) {
        PageSetup setup;
        setup.name = "from " + s.name;
        Copy3(s.normal, setup.toward);
        page.setups.push_back(setup);
        Page::Datum datum;
        Copy3(s.origin.absolute, datum.at);
        for (int k = 0; k < 9; ++k) datum.axes[k] = s.view.matrix[k];
        // The text gives the datum in absolute coordinates, the same point that `at` holds for
        // drawing.
        const double* at = s.origin.absolute;
        datum.text = SetupLine(chart, s, ascii) + ": X, Y from (" + CountTrimmed(at[0], chart.digits) + ", " +
                     CountTrimmed(at[1], chart.digits) + ", " + CountTrimmed(at[2], chart.digits) + ")";
        page.datums.push_back(datum);
    }
    std::map<int, const part::Hole*> hole_by_id;
    for (const part::Hole& h : part.holes) hole_by_id.emplace(h.id, &h);
    // The chart's rows carry no near misses; these are found in the counts through the circles
    // both know.
    const std::map<int, CountedHole> counted = CountedByRim(counts);
    const std::map<int, std::string> tags = TagsByNumber(counts);
    for (std::size_t i = 0; i < chart.rows.size(); ++i) {
        const ChartRow& r = chart.rows[i];
        PageHole hole;
        hole.tag = r.tag;
        hole.letters = r.letters;
        hole.setup = page.setups[r.setup].name;
        Copy3(r.entry, hole.entry);
        Copy3(r.axis, hole.axis);
        hole.entry_known = true;
        const HoleFeatures& m = r.exact;
        // The widest of the three is what shows at the surface; a missing counterbore or
        // countersink counts as 0. A drill of 6.6 with a counterbore of 11 gives 11.
        hole.diameter = std::max({m.diameter, m.counterbore_diameter.value_or(0), m.countersink_diameter.value_or(0)});
        // A row can stand for several recognised holes, and the faces of them all are highlighted
        // together. An id without a record adds none.
        for (int id : r.holes) {
            auto found = hole_by_id.find(id);
            if (found != hole_by_id.end())
                hole.faces.insert(hole.faces.end(), found->second->faces.begin(), found->second->faces.end());
        }
        // The order must be that of page.columns. The setup text is the page's own, so that it
        // equals the name the filter offers.
        hole.cells = {fields[i][0], hole.setup, fields[i][x], fields[i][y], fields[i][callout]};
        // The first rim that belongs to a counted hole supplies the near misses. Without the
        // break, a hole with two counted rims would get the same notes twice.
        for (int rim : r.rims) {
            auto c = counted.find(rim);
            if (c == counted.end()) continue;
            AddNearMisses(*c->second.count, *c->second.group, *c->second.hole, tags, &hole);
            break;
        }
        // Has to follow AddNearMisses, which would overwrite a warning raised here and take these
        // notes for near misses.
        if (has_pmi) {
            std::vector<std::string> found;
            for (const DimensionCheck* d : DimensionsOfRow(pmi, r)) {
                std::string text = DimensionName(d->dimension.id) + " " + CalloutText(d->dimension, ascii) + ": " +
                                   StatusName(d->status);
                found.push_back(text);
                hole.notes.push_back("PMI " + text);
                if (Contradicts(d->status)) hole.warn = true;
            }
            for (const HoleFeatureCheck* f : FeaturesOnHoles(pmi, r.holes)) {
                std::string text = DimensionName(f->feature.id) + " " + FeatureText(f->feature, ascii) + ": " +
                                   FeatureStatusName(f->status);
                found.push_back(text);
                hole.notes.push_back("PMI " + text);
                if (FeatureContradicts(f->status)) hole.warn = true;
            }
            // Added even when nothing was found, to keep the row as long as the heads.
            hole.cells.push_back(Joined(found, "; "));
        }
        page.holes.push_back(std::move(hole));
    }
    return page;
}

}  // namespace

// Expects a unit vector. One component must be within 1e-6 of 1 in size and the other two within
// 1e-6 of 0: (0, 0, -1) is "from -Z". A slanted direction such as (0, 0.6, 0.8) is named by its
// components.
std::string SideName(const double toward[3]) {
    static const char* const kAxes[] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        bool on_axis = std::fabs(std::fabs(toward[k]) - 1) < 1e-6 && std::fabs(toward[(k + 1) % 3]) < 1e-6 &&
                       std::fabs(toward[(k + 2) % 3]) < 1e-6;
        if (on_axis) return std::string("from ") + (toward[k] > 0 ? "+" : "-") + kAxes[k];
    }
    return "from (" + AtMostDecimals(toward[0], 3) + ", " + AtMostDecimals(toward[1], 3) + ", " +
           AtMostDecimals(toward[2], 3) + ")";
}

Page PageOf(const part::Part& part, const std::vector<CountResult>& counts, const PmiCheck& pmi,
            const std::string& title, const std::string& subtitle, bool ascii) {
    Page page;
    page.title = title;
    page.subtitle = subtitle;
    page.unit = part.unit;
    // The page borrows the mesh and does not copy it, so the part has to outlive the page. Circles
    // are gathered when there is no mesh to draw.
    if (!part.mesh.empty()) page.mesh = &part.mesh;
    else AddCircles(part, &page);
    const std::string unit = part.unit.empty() ? "" : " (" + part.unit + ")";
    page.columns = {"tag", "setup", "x" + unit, "y" + unit, "callout"};
    if (!pmi.dimensions.empty()) page.columns.push_back("pmi");

    std::map<int, const part::Hole*> hole_of_rim;
    // A rim tag that two holes share stays with the first of them, as emplace does not replace.
    for (const part::Hole& h : part.holes)
        for (int tag : h.rims) hole_of_rim.emplace(tag, &h);
    const std::map<int, std::string> tags = TagsByNumber(counts);
    for (const CountResult& count : counts) {
        // Each count gets its datum, even one without holes.
        Page::Datum datum;
        Copy3(count.origin.absolute, datum.at);
        for (int k = 0; k < 9; ++k) datum.axes[k] = count.wcs.matrix[k];
        datum.text = (count.direction.empty() || count.direction == "part" ? "" : count.direction + ": ") +
                     OriginLine(count);
        page.datums.push_back(datum);
        for (const ResultGroup& g : count.groups) {
            for (const ResultHole& h : g.holes) {
                PageHole hole;
                hole.tag = h.tag;
                hole.letters = g.letters;
                // The order of these steps matters: SetupOf reads the axis and entry_known that
                // PlaceHole sets, the cells need the setup's name, and the near misses come before
                // the PMI notes.
                PlaceHole(h, RecordOf(h, hole_of_rim), &hole);
                double toward[3];
                hole.setup = SetupOf(hole, count, toward);
                AddSetup(hole.setup, toward, &page.setups);
                hole.cells = RowCells(count, g, h, hole.setup, pmi, ascii);
                AddNearMisses(count, g, h, tags, &hole);
                AddPmiNotes(pmi, h, ascii, &hole);
                page.holes.push_back(std::move(hole));
            }
        }
    }
    return page;
}

Page PageOfCount(const CountReport& report, const part::Part& part, const std::string& name, bool ascii) {
    // These results end with this function. The page takes texts and numbers from them and keeps
    // no pointer into them.
    const std::vector<CountResult> results = report.Results();
    size_t holes = 0;
    for (const CountResult& r : results) holes += r.HoleCount();
    std::string subtitle = Plural(holes, "hole", "holes") + " charted";
    // The settings named are those of the first run, whatever later runs used; without runs the
    // line ends after the hole count.
    if (!report.runs.empty()) {
        const ToolSettings& s = report.runs.front().settings;
        subtitle += "; Z " + std::string(s.use_z ? "on" : "off") + ", " + std::to_string(s.val_digits) +
                    " value decimals";
    }
    // The subtitle built above serves this path; a charted page takes the chart's total line
    // instead.
    if (report.chart.empty()) return PageOf(part, results, report.pmi, name, subtitle, ascii);
    Page page;
    page.title = name;
    page.subtitle = ChartTotalLine(report.chart, ascii);
    page.unit = part.unit;
    // The model is set here because ChartPage adds the table, the setups and the datums but leaves
    // mesh and circles alone.
    if (!part.mesh.empty()) page.mesh = &part.mesh;
    else AddCircles(part, &page);
    return ChartPage(part, report.chart, results, report.pmi, ascii, std::move(page));
}

}  // namespace orvelt
