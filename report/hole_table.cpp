/*
 * Lays out counts as a flat table of text cells, one row per hole, and as nested JSON; HoleTable
 * chooses between the two by format. Both take chart coordinates and machining text from the same
 * helpers, so a cell and its printed JSON value agree, and the JSON adds unrounded numbers beside
 * them. Cells are matched to columns by position alone: the header and the row in HoleTableRows,
 * FeatureFields and kFeatureKeys must change together. PMI columns and keys appear only when a
 * PmiCheck is given and is not empty.
 */
#include "report/hole_table.h"

#include <cctype>
#include <iterator>

#include "format/number_text.h"
#include "hostsim/ascii_case.h"
#include "part/names.h"
#include "report/callout.h"
#include "report/near_misses_report.h"
#include "report/pmi_report.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;


std::string Joined(const std::vector<std::string>& items, const char* separator) {
    // The separator goes before each item but the first, so "7" and "9" with a space give "7 9",
    // and no items give an empty cell.
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

Json PointJson(const double p[3]) { return Json::array({p[0], p[1], p[2]}); }

const char* KindName(part::ObjectKind kind) { return kind == part::ObjectKind::Edge ? "edge" : "circle"; }

}  // namespace

std::optional<TableFormat> TableFormatOf(const std::string& path) {
    // The extension is compared with its dot and in lower case. Anything else gives nullopt, which
    // leaves it to the caller to refuse the path or choose a format.
    std::string ext = hostsim::LowerExtension(path);
    if (ext == ".csv") return TableFormat::Csv;
    if (ext == ".json") return TableFormat::Json;
    return std::nullopt;
}

namespace {

// X or Y of a hole as the chart gives it: the tool's own value from the WCS
// origin, else the unrounded centre moved to the datum and printed.
std::string ChartCoordinate(const CountResult& count, const ResultHole& h, int axis) {
    // h.x and h.y count from the WCS origin, so they serve only when that is the datum. `axis` is
    // 0 for X and 1 for Y.
    if (count.origin.from == ChartOrigin::From::Wcs) return Printed(count, axis == 0 ? h.x : h.y);
    // The datum is subtracted before printing, so rounding happens once, on the final value: a
    // centre at 25.4 with the datum at 5 prints 20.4. Subtracting printed values could be off in
    // the last decimal.
    return Printed(count, h.founder().centre_wcs[axis] - count.origin.wcs[axis]);
}

// The datum in words and absolute coordinates, printed as the chart's
// lengths are (the JSON table has it exact).
std::string OriginField(const CountResult& count) {
    const ChartOrigin& o = count.origin;
    // An origin that is neither a point nor the part minimum is worded as the WCS origin.
    const char* from = o.from == ChartOrigin::From::Point         ? "point"
                       : o.from == ChartOrigin::From::PartMinimum ? "part minimum"
                                                                  : "WCS origin";
    return std::string(from) + " " + OriginPoint(count);
}

std::string LengthField(const CountResult& count, const std::optional<double>& v) {
    // Tests whether a value is present, not whether it is zero: a depth of 0 is printed, an
    // unknown one leaves the cell empty.
    return v ? Printed(count, *v) : std::string();
}
std::string AngleField(const std::optional<double>& v) { return v ? CalloutAngle(*v) : std::string(); }

// The machining of a hole as the JSON table names it, in the order of the CSV's columns.
const char* const kFeatureKeys[] = {"type", "diameter", "depth", "point_angle", "counterbore_diameter",
                                    "counterbore_depth", "countersink_diameter", "countersink_angle", "callout"};

// The machining columns of a hole, empty where the part has no record of it.
std::vector<std::string> FeatureFields(const CountResult& count, const ResultHole& h, bool ascii) {
    // As many empty strings as there are keys, so a hole without a record still fills its columns
    // and the cells after them stay under their headers.
    if (!h.features) return std::vector<std::string>(std::size(kFeatureKeys));
    const HoleFeatures& f = *h.features;
    // Must hold the same nine values in the same order as kFeatureKeys and the header. AddFeatures
    // pairs value and key by index, so one value more would read past the end of the keys.
    return {f.through ? "THRU" : "BLIND",
            Printed(count, f.diameter),
            LengthField(count, f.depth),
            AngleField(f.point_angle),
            LengthField(count, f.counterbore_diameter),
            LengthField(count, f.counterbore_depth),
            LengthField(count, f.countersink_diameter),
            AngleField(f.countersink_angle),
            Callout(count, f, ascii)};
}

// The hole's circles that are derived rims: "7 (not circular) 9 (cut open)".
std::string DerivedRimsField(const ResultHole& h) {
    // Circles whose rim is not derived are passed over, so a hole without derived rims gets an
    // empty cell.
    std::vector<std::string> derived;
    for (const auto& c : h.circles)
        if (c.rim == part::Rim::Derived)
            derived.push_back(std::to_string(c.tag) + " (" + part::NameOf(c.rim_reason) + ")");
    return Joined(derived, " ");
}

// The pointer is tested first, so a null check and an empty one both mean a table without PMI.
bool HasPmi(const PmiCheck* pmi) { return pmi && !pmi->empty(); }

// A length column, whose header names the unit.
TableColumn Length(const char* name) { return {name, true}; }

}  // namespace

TableRows HoleTableRows(const std::vector<CountResult>& counts, bool ascii, const PmiCheck* pmi) {
    TableRows table;
    // One unit for the header: the counts of one command share their part.
    table.unit = counts.empty() ? "" : counts.front().unit;
    // Filled in the same order by each row below: seven cells for name and position, nine from
    // FeatureFields, ten for the rest, 26 in all. A column added here needs its cell at the same
    // place in the row.
    table.columns = {{"tag"}, {"hole"}, {"direction"}, {"group"}, Length("x"), Length("y"), Length("z"),
                     {"type"}, Length("diameter"), Length("depth"), {"point angle"},
                     Length("counterbore diameter"), Length("counterbore depth"),
                     Length("countersink diameter"), {"countersink angle"}, {"callout"},
                     Length("diameters"), Length("pattern z"), {"circles"}, {"objects"},
                     Length("absolute x"), Length("absolute y"), Length("absolute z"),
                     {"near_boundary"}, Length("origin"), {"derived rims"}};
    if (HasPmi(pmi)) table.columns.insert(table.columns.end(), {{"pmi"}, {"tolerance"}});
    for (const auto& count : counts) {
        for (const auto& g : count.groups) {
            // The pattern belongs to the group, so its texts are built once and repeated in the
            // row of each of its holes.
            std::vector<std::string> diameters, heights;
            for (const auto& p : g.pattern) {
                diameters.push_back(Printed(count, p.diameter));
                // Without use_z the list stays empty and so does the "pattern z" cell; the column
                // itself remains.
                if (count.settings.use_z) heights.push_back(Printed(count, p.z));
            }
            for (const auto& h : g.holes) {
                std::vector<std::string> objects;
                for (const auto& c : h.circles) objects.push_back(std::to_string(c.tag));
                const double* a = h.founder().centre_absolute;
                // The first seven cells. The direction comes from the count and the group number
                // from the group, repeated on each row so that a row can be read alone.
                std::vector<std::string> row = {h.tag, std::to_string(h.number), count.direction,
                                                std::to_string(g.number), ChartCoordinate(count, h, 0),
                                                ChartCoordinate(count, h, 1), Printed(count, h.z)};
                std::vector<std::string> features = FeatureFields(count, h, ascii);
                // The nine machining cells go in here, between position and pattern, because the
                // header has them there.
                row.insert(row.end(), features.begin(), features.end());
                // The last ten cells. The absolute coordinates go through Shortest, which is not
                // handed the count, so they do not follow its value decimals as the printed
                // lengths do.
                std::vector<std::string> rest = {Joined(diameters, " "), Joined(heights, " "),
                                                 std::to_string(h.circles.size()), Joined(objects, " "),
                                                 Shortest(a[0]), Shortest(a[1]),
                                                 Shortest(a[2]),
                                                 NearBoundaryColumn(count.near_misses, h.number),
                                                 OriginField(count), DerivedRimsField(h)};
                row.insert(row.end(), rest.begin(), rest.end());
                // The condition must be the one that added the two headers, or rows and header
                // would differ in width. A hole that no dimension names still gets both cells.
                if (HasPmi(pmi)) row.insert(row.end(), {Joined(PmiIdsOf(*pmi, h), " "), Joined(CalloutsOf(*pmi, h, ascii), "; ")});
                table.rows.push_back(std::move(row));
            }
        }
    }
    return table;
}

namespace {

// A missing value becomes null and not 0, and its key stays in the object.
Json OptionalJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// A hole's machining as JSON: printed values as the CSV has them, exact ones beside.
void AddFeatures(Json& hole, const CountResult& count, const ResultHole& h, bool ascii) {
    // Taken from the CSV's own fields so that the two formats cannot drift apart. An empty field
    // becomes null, so all nine keys are present on each hole, even one without a machining
    // record.
    std::vector<std::string> printed = FeatureFields(count, h, ascii);
    for (size_t i = 0; i < printed.size(); ++i)
        hole[kFeatureKeys[i]] = printed[i].empty() ? Json(nullptr) : Json(printed[i]);
    // Unlike the printed keys, "exact" is missing altogether when the hole has no unrounded
    // record.
    if (!h.features_exact) return;
    const HoleFeatures& f = *h.features_exact;
    hole["exact"] = {{"diameter", f.diameter},
                     {"depth", OptionalJson(f.depth)},
                     {"point_angle", OptionalJson(f.point_angle)},
                     {"counterbore_diameter", OptionalJson(f.counterbore_diameter)},
                     {"counterbore_depth", OptionalJson(f.counterbore_depth)},
                     {"countersink_diameter", OptionalJson(f.countersink_diameter)},
                     {"countersink_angle", OptionalJson(f.countersink_angle)}};
}

Json OriginJson(const ChartOrigin& o) {
    // The names match OriginField's but for the last: the JSON says "wcs" where the cell says "WCS
    // origin".
    const char* from = o.from == ChartOrigin::From::Point         ? "point"
                       : o.from == ChartOrigin::From::PartMinimum ? "part minimum"
                                                                  : "wcs";
    return {{"from", from}, {"absolute", PointJson(o.absolute)}, {"wcs", PointJson(o.wcs)}};
}

}  // namespace

Json GroupsJson(const CountResult& count, bool ascii) {
    Json groups = Json::array();
    for (const auto& g : count.groups) {
        Json pattern = Json::array();
        for (const auto& p : g.pattern) {
            Json pair = {{"diameter", Printed(count, p.diameter)}};
            // Here the key itself is left out when heights play no part, while the flat table
            // keeps an empty cell.
            if (count.settings.use_z) pair["z"] = Printed(count, p.z);
            pattern.push_back(pair);
        }
        Json holes = Json::array();
        for (const auto& h : g.holes) {
            Json circles = Json::array();
            Json objects = Json::array();
            for (const auto& c : h.circles) {
                // The bare tags are repeated in a list of their own, in the same order as the
                // circles, so that a reader can match objects without opening each circle.
                objects.push_back(c.tag);
                circles.push_back({{"tag", c.tag},
                                   {"kind", KindName(c.kind)},
                                   {"diameter", Printed(count, c.diameter)},
                                   {"diameter_exact", c.diameter_exact},
                                   {"centre_wcs", PointJson(c.centre_wcs)},
                                   {"centre_absolute", PointJson(c.centre_absolute)},
                                   {"axis", PointJson(c.axis)},
                                   {"label_at", PointJson(c.label_at)}});
                // Added to the entry just pushed, so this must follow the push_back. Other rims
                // carry neither key, and a missing "rim" means the circle is not derived.
                if (c.rim == part::Rim::Derived) {
                    circles.back()["rim"] = "derived";
                    circles.back()["rim_reason"] = part::NameOf(c.rim_reason);
                }
            }
            // x, y and z are printed text measured from the chart's datum; centre_wcs and
            // centre_absolute below are unrounded numbers, and the datum is not taken off them.
            Json hole = {{"tag", h.tag},
                         {"hole", h.number},
                         {"x", ChartCoordinate(count, h, 0)},
                         {"y", ChartCoordinate(count, h, 1)},
                         {"z", Printed(count, h.z)}};
            // An ordered_json keeps keys in the order they were added, so the place of this call
            // puts the machining right after z.
            AddFeatures(hole, count, h, ascii);
            hole["objects"] = objects;
            hole["centre_wcs"] = PointJson(h.founder().centre_wcs);
            hole["centre_absolute"] = PointJson(h.founder().centre_absolute);
            hole["axis"] = PointJson(h.founder().axis);
            hole["circles"] = circles;
            hole["near_boundary"] = NearBoundaryJson(count.near_misses, h.number);
            holes.push_back(hole);
        }
        groups.push_back({{"group", g.number},
                          {"letters", g.letters},
                          {"same_shape", g.same_shape},
                          {"duplicates", g.duplicates},
                          {"concentric", g.concentric},
                          {"pattern", pattern},
                          {"holes", holes}});
    }
    return groups;
}

Json CountsJson(const std::vector<CountResult>& counts, bool ascii, const PmiCheck* pmi) {
    Json list = Json::array();
    for (const auto& count : counts) {
        Json groups = GroupsJson(count, ascii);
        // PMI is added afterwards because GroupsJson knows nothing of it. The indices rely on
        // GroupsJson pushing each group and each hole in the count's order; skipping one there
        // would put PMI on the wrong hole.
        if (HasPmi(pmi))
            for (size_t g = 0; g < count.groups.size(); ++g)
                for (size_t h = 0; h < count.groups[g].holes.size(); ++h) {
                    // A reference, so the new keys land in `groups` itself. That has to happen
                    // before `groups` goes into the list below, which takes its own copy.
                    Json& hole = groups[g]["holes"][h];
                    hole["pmi"] = PmiIdsOf(*pmi, count.groups[g].holes[h]);
                    hole["tolerance"] = CalloutsOf(*pmi, count.groups[g].holes[h], ascii);
                }
        list.push_back({{"direction", count.direction},
                        {"settings",
                         {{"use_z", count.settings.use_z != 0},
                          {"digits", count.settings.val_digits},
                          {"matrix_digits", count.settings.mtx_digits}}},
                        {"origin", OriginJson(count.origin)},
                        {"selected", count.selected},
                        {"unprocessed", count.unprocessed},
                        {"holes", count.HoleCount()},
                        {"circles", count.CircleCount()},
                        {"groups", groups},
                        {"near_misses", NearMissesJson(count.near_misses)}});
    }
    return list;
}

std::string HoleTable(TableFormat format, const std::vector<CountResult>& counts, bool ascii, const PmiCheck* pmi) {
    if (format == TableFormat::Csv) return CsvText(HoleTableRows(counts, ascii, pmi));
    Json table = Json::object();
    // The first count's unit stands for the whole table. With no counts, or a blank unit, the JSON
    // says null instead of an empty string.
    table["unit"] = counts.empty() || counts.front().unit.empty() ? Json(nullptr) : Json(counts.front().unit);
    table["counts"] = CountsJson(counts, ascii, pmi);
    // With the replace handler, bytes that are not valid UTF-8 come out as the replacement
    // character; the default handler would throw and no table would be written.
    return table.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace orvelt
