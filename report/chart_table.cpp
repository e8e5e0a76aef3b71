// Sections: the fields of a row; the table (CSV, JSON) and reading it back;
// the summary in words.
#include "report/chart_table.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

#include "core/round_digits.h"
#include "format/number_text.h"
#include "report/callout.h"
#include "report/pmi_report.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    // The separator goes in front of every item but the first, so an empty list gives an empty
    // text and a single item stands alone.
    for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

// ---- the fields of a row ----

std::string Length(const DrillChart& chart, double v) { return CountDecimals(v, chart.digits); }
// A missing value becomes an empty field, which RowJson in turn writes as null.
std::string Length(const DrillChart& chart, const std::optional<double>& v) {
    return v ? Length(chart, *v) : std::string();
}
// Angles follow the callout's rule of three decimals at most and do not depend on chart.digits.
std::string Angle(const std::optional<double>& v) { return v ? CalloutAngle(*v) : std::string(); }

// Takes a pointer to three consecutive numbers, so callers can pass a row of a view matrix
// directly: matrix for X, matrix + 3 for Y.
std::string AxisName(const double* axis) { return SetupName(axis); }

// A setup's datum, absolute, as a callout writes lengths: "(0, -10, 2.5)".
std::string OriginPoint(const DrillChart& chart, const ChartSetup& setup) {
    const double* p = setup.origin.absolute;
    return "(" + CountTrimmed(p[0], chart.digits) + ", " + CountTrimmed(p[1], chart.digits) + ", " +
           CountTrimmed(p[2], chart.digits) + ")";
}

// The datum of a setup's view, in words and absolute coordinates.
std::string OriginField(const DrillChart& chart, const ChartSetup& setup) {
    const ChartOrigin& o = setup.origin;
    // These words are for the table field. The JSON form comes from OriginFrom, which writes the
    // last case as "wcs".
    const char* from = o.from == ChartOrigin::From::Point         ? "point"
                       : o.from == ChartOrigin::From::PartMinimum ? "part minimum"
                                                                  : "WCS origin";
    return std::string(from) + " " + OriginPoint(chart, setup);
}

// Where the count has the row's circles: its directions, groups and their diameters.
std::vector<std::string> CountedFields(const DrillChart& chart, const ChartRow& r) {
    std::vector<std::string> where, groups, diameters;
    // Drops repeats but keeps the order of first appearance. Diameters arrive here as printed
    // text, so two that differ only beyond chart.digits decimals are listed once.
    auto add = [](std::vector<std::string>& to, const std::string& item) {
        if (std::find(to.begin(), to.end(), item) == to.end()) to.push_back(item);
    };
    for (const ChartRow::Counted& c : r.counted) {
        add(where, c.direction);
        add(groups, std::to_string(c.group));
        for (double d : c.diameters) add(diameters, Length(chart, d));
    }
    // ChartFields picks these up by position: directions, groups, diameters. A change of order
    // here has to be made there and in the column list too.
    return {Joined(where, " "), Joined(groups, " "), Joined(diameters, " ")};
}

std::string Numbers(const std::vector<int>& v) {
    std::vector<std::string> text;
    for (int n : v) text.push_back(std::to_string(n));
    return Joined(text, " ");
}

// The dimensions of the model's PMI that name one of the row's holes.
std::vector<const DimensionCheck*> DimensionsOf(const PmiCheck& pmi, const ChartRow& r) {
    // The result points into pmi.dimensions, so it is valid only while pmi lives and that vector
    // is left unchanged.
    std::vector<const DimensionCheck*> found;
    for (const DimensionCheck& d : pmi.dimensions)
        for (int id : r.holes)
            if (std::find(d.holes.begin(), d.holes.end(), id) != d.holes.end()) {
                found.push_back(&d);
                // One shared hole is enough; without the break a dimension naming several of the
                // row's holes would be listed once for each of them.
                break;
            }
    return found;
}

// A null pointer and an empty check count the same: the table then has no PMI columns and the JSON
// rows no PMI members.
bool HasPmi(const PmiCheck* pmi) { return pmi && !pmi->empty(); }

// What the PMI says of a row's holes, for its `pmi` and `tolerance`
// columns: the ids and callouts of the dimensions, then of the hole
// features, that name them.
struct RowPmi {
    // Filled in step, so the entries at one index describe the same dimension or feature.
    std::vector<std::string> ids, callouts;
};
RowPmi PmiOfRow(const PmiCheck& pmi, const ChartRow& r, bool ascii) {
    RowPmi found;
    for (const DimensionCheck* d : DimensionsOf(pmi, r)) {
        found.ids.push_back(DimensionName(d->dimension.id));
        found.callouts.push_back(CalloutText(d->dimension, ascii));
    }
    for (const HoleFeatureCheck* f : FeaturesOnHoles(pmi, r.holes)) {
        found.ids.push_back(DimensionName(f->feature.id));
        found.callouts.push_back(FeatureText(f->feature, ascii));
    }
    return found;
}

// RowJson pairs entry i of this list with value i of MachiningFields, so both must keep the same
// order and the same length, now 14. A value added there without a key here would read past the
// end of the array.
const char* const kMachiningKeys[] = {"type",
                                      "diameter",
                                      "depth",
                                      "point_angle",
                                      "counterbore_diameter",
                                      "counterbore_depth",
                                      "countersink_diameter",
                                      "countersink_angle",
                                      "far_counterbore_diameter",
                                      "far_counterbore_depth",
                                      "far_countersink_diameter",
                                      "far_countersink_angle",
                                      "callout",
                                      "standard"};

std::vector<std::string> MachiningFields(const DrillChart& chart, const ChartRow& r, bool ascii) {
    const HoleFeatures& f = r.machining;
    // The sizes come from r.machining, the set that RowJson calls "rounded", not from r.exact.
    // Their order is also that of the columns from "type" to "standard" in ChartTableColumns.
    return {f.through ? "THRU" : "BLIND",
            Length(chart, f.diameter),
            Length(chart, f.depth),
            Angle(f.point_angle),
            Length(chart, f.counterbore_diameter),
            Length(chart, f.counterbore_depth),
            Length(chart, f.countersink_diameter),
            Angle(f.countersink_angle),
            Length(chart, f.far_counterbore_diameter),
            Length(chart, f.far_counterbore_depth),
            Length(chart, f.far_countersink_diameter),
            Angle(f.far_countersink_angle),
            Callout(chart.digits, chart.unit, f, r.standard, ascii),
            HoleStandard::Spelled(r.standard.standard, ascii)};
}

// The thread's columns: its designation and where it is known from.
std::vector<std::string> ThreadFields(const ChartRow& r, bool ascii) {
    return {HoleStandard::Spelled(r.standard.thread, ascii), HoleStandard::Spelled(r.standard.thread_source, ascii)};
}

}  // namespace

std::vector<TableColumn> ChartTableColumns(bool pmi) {
    // Marks a column as a length, which makes ChartColumns add the unit to its heading. Angles,
    // counts and names are listed without the mark.
    auto length = [](const char* name) { return TableColumn{name, true}; };
    // The order must match the fields that ChartFields puts together: 10 for the position, 14 of
    // machining, 2 of the thread and 12 for the rest, 38 in all. Nothing checks this at run time,
    // so a column added on one side alone shifts the headings against the values.
    std::vector<TableColumn> columns = {{"tag"}, {"hole"}, {"setup"}, {"either side"}, {"x along"}, {"y along"},
                                        length("x"), length("y"), length("z"), {"walls"}, {"type"},
                                        length("diameter"), length("depth"), {"point angle"},
                                        length("counterbore diameter"), length("counterbore depth"),
                                        length("countersink diameter"), {"countersink angle"},
                                        length("far counterbore diameter"), length("far counterbore depth"),
                                        length("far countersink diameter"), {"far countersink angle"}, {"callout"},
                                        {"standard"}, {"thread"}, {"thread source"}, {"body"}, {"direction"}, {"group"}, length("diameters"), {"objects"},
                                        {"axis"}, length("absolute x"), length("absolute y"), length("absolute z"),
                                        length("origin"), {"derived rims"}, {"recognised holes"}};
    // Appended at the end, so the positions of the other columns are the same with and without
    // PMI.
    if (pmi) columns.insert(columns.end(), {{"pmi"}, {"tolerance"}});
    return columns;
}

std::vector<std::string> ChartColumns(const std::string& unit_name, bool pmi) {
    // With unit "mm" the column "x" is headed "x (mm)"; without a stated unit the headings stay
    // bare.
    const std::string unit = unit_name.empty() ? "" : " (" + unit_name + ")";
    std::vector<std::string> columns;
    for (const TableColumn& c : ChartTableColumns(pmi)) columns.push_back(c.name + (c.length ? unit : ""));
    return columns;
}

std::vector<std::vector<std::string>> ChartFields(const DrillChart& chart, bool ascii, const PmiCheck* pmi) {
    std::vector<std::vector<std::string>> rows;
    for (const ChartRow& r : chart.rows) {
        // r.setup is an index and is used unchecked, so it must lie inside chart.setups. RowOfJson
        // makes sure of that for charts read back.
        const ChartSetup& s = chart.setups[r.setup];
        std::vector<std::string> row = {r.tag,
                                        std::to_string(r.number),
                                        s.name,
                                        r.either_side ? "yes" : "",
                                        AxisName(s.view.matrix),
                                        AxisName(s.view.matrix + 3),
                                        Length(chart, r.x),
                                        Length(chart, r.y),
                                        Length(chart, r.z),
                                        std::to_string(r.walls)};
        std::vector<std::string> machining = MachiningFields(chart, r, ascii);
        row.insert(row.end(), machining.begin(), machining.end());
        std::vector<std::string> thread = ThreadFields(r, ascii);
        row.insert(row.end(), thread.begin(), thread.end());
        std::vector<std::string> counted = CountedFields(chart, r);
        // The entry point goes through Shortest and not Length, so chart.digits does not round
        // these absolute coordinates as it does x, y and z above.
        std::vector<std::string> rest = {BodyName(r),
                                         counted[0],
                                         counted[1],
                                         counted[2],
                                         Numbers(r.rims),
                                         AxisName(r.axis),
                                         Shortest(r.entry[0]),
                                         Shortest(r.entry[1]),
                                         Shortest(r.entry[2]),
                                         OriginField(chart, s),
                                         Numbers(r.derived_rims),
                                         Numbers(r.holes)};
        row.insert(row.end(), rest.begin(), rest.end());
        // The same test decides the headings in ChartRows, so the two extra fields and their two
        // columns come and go together.
        if (HasPmi(pmi)) {
            RowPmi named = PmiOfRow(*pmi, r, ascii);
            // Callouts contain spaces themselves, so they are parted by a semicolon, while the ids
            // need only a space.
            row.insert(row.end(), {Joined(named.ids, " "), Joined(named.callouts, "; ")});
        }
        rows.push_back(row);
    }
    return rows;
}

// ---- the table ----

namespace {

Json PointJson(const double p[3]) { return Json::array({p[0], p[1], p[2]}); }

// An unknown value is written as null and not left out, because OptionalOf insists on the member
// being there.
Json OptionalJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

const char* OriginFrom(ChartOrigin::From from) {
    // SetupOfJson compares against these words, so a change here needs the same change there or
    // the origin is read back as another kind.
    return from == ChartOrigin::From::Point ? "point" : from == ChartOrigin::From::PartMinimum ? "part minimum" : "wcs";
}

Json SetupJson(const ChartSetup& s) {
    // The third row of the view matrix has no member of its own: SetupOfJson fills it from the
    // normal. The points here are plain numbers and are not rounded to chart.digits.
    return {{"setup", s.name},
            {"normal", PointJson(s.normal)},
            {"x_along", PointJson(s.view.matrix)},
            {"y_along", PointJson(s.view.matrix + 3)},
            {"view_origin", PointJson(s.view.origin)},
            {"origin", {{"from", OriginFrom(s.origin.from)}, {"absolute", PointJson(s.origin.absolute)},
                        {"wcs", PointJson(s.origin.wcs)}}},
            {"letters", s.letters},
            {"holes", s.holes},
            {"either_side", s.either_side}};
}

Json RowJson(const DrillChart& chart, const ChartRow& r, bool ascii, const PmiCheck* pmi) {
    // x, y and z are written as printed text, not as numbers, which keeps trailing zeros;
    // PrintedOf turns them back into numbers. The setup is stored by name, so names must tell the
    // setups apart for a row to find its own again.
    Json row = {{"tag", r.tag},
                {"letters", r.letters},
                {"hole", r.number},
                {"setup", chart.setups[r.setup].name},
                {"either_side", r.either_side},
                {"x", Length(chart, r.x)},
                {"y", Length(chart, r.y)},
                {"z", Length(chart, r.z)},
                {"walls", r.walls}};
    // The same texts as in the table, with an empty one turned into null. They are meant for
    // display: the sizes as numbers follow under "exact" and "rounded".
    std::vector<std::string> printed = MachiningFields(chart, r, ascii);
    for (size_t i = 0; i < printed.size(); ++i)
        row[kMachiningKeys[i]] = printed[i].empty() ? Json(nullptr) : Json(printed[i]);
    // A body number of 0 or less means that none is known; it is written as null and read back as
    // 0.
    row["body"] = r.body > 0 ? Json(r.body) : Json(nullptr);
    row["body_name"] = r.body_name.empty() ? Json(nullptr) : Json(r.body_name);
    Json counted = Json::array();
    for (const ChartRow::Counted& c : r.counted)
        counted.push_back({{"direction", c.direction}, {"group", c.group}, {"hole", c.hole}, {"diameters", c.diameters}});
    row["counted"] = counted;
    row["objects"] = r.rims;
    row["derived_rims"] = r.derived_rims;
    row["recognised_holes"] = r.holes;
    row["axis"] = PointJson(r.axis);
    row["entry"] = PointJson(r.entry);
    // An empty designation means no thread, and RowOfJson takes the null as the sign to skip the
    // members below.
    if (r.standard.thread.empty()) {
        row["thread"] = nullptr;
    } else {
        row["thread"] = {{"designation", HoleStandard::Spelled(r.standard.thread, ascii)},
                         {"source", HoleStandard::Spelled(r.standard.thread_source, ascii)},
                         {"called_out", r.standard.thread_called_out},
                         {"modelled_at_minor_diameter", r.standard.hole_is_thread},
                         {"depth", OptionalJson(r.standard.thread_depth)}};
    }
    // Left out altogether when there is no modelled thread, unlike the members that turn null; the
    // reader therefore tests for its presence.
    if (r.thread_diameter > 0)
        row["modelled_thread"] = {{"diameter", r.thread_diameter}, {"depth", r.thread_depth}};
    // Both sets are stored so that a reader can get the unrounded sizes as well as the ones the
    // callout is made from.
    row["exact"] = FeaturesJson({{"through", r.exact.through}}, r.exact);
    row["rounded"] = FeaturesJson({{"through", r.machining.through}}, r.machining);
    if (HasPmi(pmi)) {
        RowPmi named = PmiOfRow(*pmi, r, ascii);
        // Here the ids and callouts stay arrays, where the table joins them into one text.
        // RowOfJson does not read either of them.
        row["pmi"] = named.ids;
        row["tolerance"] = named.callouts;
    }
    return row;
}

// ---- reading it back ----

const Json& Member(const Json& object, const char* name, const std::string& where) {
    // The test has to come first: operator[] on a const object must not be given a name that is
    // absent. `where` is the path of the object, so a message reads like: chart.holes[2]: missing
    // member "tag".
    if (!object.is_object() || !object.contains(name))
        throw std::runtime_error(where + ": missing member \"" + name + "\"");
    return object[name];
}

double NumberOf(const Json& j, const std::string& where) {
    // Whole numbers pass as well, so a size written as 10 is as good as 10.0.
    if (!j.is_number()) throw std::runtime_error(where + ": expected a number");
    return j.get<double>();
}

void PointOf(const Json& j, double out[3], const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw std::runtime_error(where + ": expected 3 numbers");
    for (int i = 0; i < 3; ++i) out[i] = NumberOf(j[i], where);
}

std::optional<double> OptionalOf(const Json& object, const char* name, const std::string& where) {
    // A member that is absent is an error, one that is null is a value not known. The difference
    // catches a misspelt or cut-off file, which would otherwise read as a hole without, say, a
    // depth.
    const Json& j = Member(object, name, where);
    if (j.is_null()) return std::nullopt;
    return NumberOf(j, where + "." + name);
}

HoleFeatures FeaturesOfJson(const Json& j, const std::string& where) {
    HoleFeatures f;
    // The counterpart of FeaturesJson: "through" and "diameter" must have a value, the other ten
    // members must be present but may be null. A size added to one function has to be added to the
    // other.
    const Json& through = Member(j, "through", where);
    if (!through.is_boolean()) throw std::runtime_error(where + ".through: expected true or false");
    f.through = through.get<bool>();
    f.diameter = NumberOf(Member(j, "diameter", where), where + ".diameter");
    f.depth = OptionalOf(j, "depth", where);
    f.point_angle = OptionalOf(j, "point_angle", where);
    f.counterbore_diameter = OptionalOf(j, "counterbore_diameter", where);
    f.counterbore_depth = OptionalOf(j, "counterbore_depth", where);
    f.countersink_diameter = OptionalOf(j, "countersink_diameter", where);
    f.countersink_angle = OptionalOf(j, "countersink_angle", where);
    f.far_counterbore_diameter = OptionalOf(j, "far_counterbore_diameter", where);
    f.far_counterbore_depth = OptionalOf(j, "far_counterbore_depth", where);
    f.far_countersink_diameter = OptionalOf(j, "far_countersink_diameter", where);
    f.far_countersink_angle = OptionalOf(j, "far_countersink_angle", where);
    return f;
}

std::string TextOf(const Json& j, const std::string& where) {
    if (!j.is_string()) throw std::runtime_error(where + ": expected a string");
    return j.get<std::string>();
}

int IntegerOf(const Json& j, const std::string& where) {
    // Stricter than NumberOf: a number written with a decimal point, such as 3.0, is refused.
    if (!j.is_number_integer()) throw std::runtime_error(where + ": expected an integer");
    return j.get<int>();
}

std::vector<int> IntegersOf(const Json& j, const std::string& where) {
    if (!j.is_array()) throw std::runtime_error(where + ": expected an array");
    std::vector<int> v;
    // The index goes into the path, so a bad entry is reported as, for example,
    // chart.holes[0].objects[3].
    for (size_t i = 0; i < j.size(); ++i) v.push_back(IntegerOf(j[i], where + "[" + std::to_string(i) + "]"));
    return v;
}

double PrintedOf(const Json& j, const std::string& where) {
    std::string text = TextOf(j, where);
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        // std::stod throws different exceptions for text without a number and for one out of
        // range. Both become a runtime_error that names the place, like the other readers' errors.
        throw std::runtime_error(where + ": '" + text + "' is not a number");
    }
}

ChartSetup SetupOfJson(const Json& j, const std::string& where) {
    ChartSetup s;
    s.name = TextOf(Member(j, "setup", where), where + ".setup");
    PointOf(Member(j, "normal", where), s.normal, where + ".normal");
    PointOf(Member(j, "x_along", where), s.view.matrix, where + ".x_along");
    PointOf(Member(j, "y_along", where), s.view.matrix + 3, where + ".y_along");
    PointOf(Member(j, "view_origin", where), s.view.origin, where + ".view_origin");
    // Completes the view matrix, whose third row is the setup's normal. The normal must have been
    // read by now.
    for (int i = 0; i < 3; ++i) s.view.matrix[6 + i] = s.normal[i];
    const Json& origin = Member(j, "origin", where);
    std::string from = TextOf(Member(origin, "from", where + ".origin"), where + ".origin.from");
    // A word other than the two tested here, "wcs" included, gives the WCS origin.
    s.origin.from = from == "point"          ? ChartOrigin::From::Point
                    : from == "part minimum" ? ChartOrigin::From::PartMinimum
                                             : ChartOrigin::From::Wcs;
    PointOf(Member(origin, "absolute", where + ".origin"), s.origin.absolute, where + ".origin.absolute");
    PointOf(Member(origin, "wcs", where + ".origin"), s.origin.wcs, where + ".origin.wcs");
    const Json& letters = Member(j, "letters", where);
    if (!letters.is_array()) throw std::runtime_error(where + ".letters: expected an array");
    for (size_t i = 0; i < letters.size(); ++i) s.letters.push_back(TextOf(letters[i], where + ".letters"));
    s.holes = IntegerOf(Member(j, "holes", where), where + ".holes");
    s.either_side = IntegerOf(Member(j, "either_side", where), where + ".either_side");
    return s;
}

ChartRow RowOfJson(const Json& j, const DrillChart& chart, const std::string& where) {
    ChartRow r;
    r.tag = TextOf(Member(j, "tag", where), where + ".tag");
    r.letters = TextOf(Member(j, "letters", where), where + ".letters");
    r.number = IntegerOf(Member(j, "hole", where), where + ".hole");
    std::string setup = TextOf(Member(j, "setup", where), where + ".setup");
    // Turns the setup's name back into an index, so chart.setups must be filled before the first
    // row is read. If two setups had the same name, the first would be taken.
    auto found = std::find_if(chart.setups.begin(), chart.setups.end(),
                              [&](const ChartSetup& s) { return s.name == setup; });
    if (found == chart.setups.end()) throw std::runtime_error(where + ".setup: no setup " + setup);
    r.setup = static_cast<size_t>(found - chart.setups.begin());
    const Json& either = Member(j, "either_side", where);
    if (!either.is_boolean()) throw std::runtime_error(where + ".either_side: expected true or false");
    r.either_side = either.get<bool>();
    // These were printed to chart.digits decimals, so a chart read back holds the rounded
    // coordinates. The entry point further down is stored as numbers.
    r.x = PrintedOf(Member(j, "x", where), where + ".x");
    r.y = PrintedOf(Member(j, "y", where), where + ".y");
    r.z = PrintedOf(Member(j, "z", where), where + ".z");
    r.walls = IntegerOf(Member(j, "walls", where), where + ".walls");
    const Json& body = Member(j, "body", where);
    // Null stands for a body that is not known, which the row holds as 0.
    r.body = body.is_null() ? 0 : IntegerOf(body, where + ".body");
    // Charts written before bodies had names have none.
    if (const auto name = j.find("body_name"); name != j.end() && !name->is_null())
        r.body_name = TextOf(*name, where + ".body_name");
    const Json& counted = Member(j, "counted", where);
    if (!counted.is_array()) throw std::runtime_error(where + ".counted: expected an array");
    for (size_t i = 0; i < counted.size(); ++i) {
        // The path for messages about this entry, for example chart.holes[4].counted[0].group.
        std::string at = where + ".counted[" + std::to_string(i) + "]";
        ChartRow::Counted c;
        c.direction = TextOf(Member(counted[i], "direction", at), at + ".direction");
        c.group = IntegerOf(Member(counted[i], "group", at), at + ".group");
        c.hole = IntegerOf(Member(counted[i], "hole", at), at + ".hole");
        const Json& diameters = Member(counted[i], "diameters", at);
        if (!diameters.is_array()) throw std::runtime_error(at + ".diameters: expected an array");
        for (const Json& d : diameters) c.diameters.push_back(NumberOf(d, at + ".diameters"));
        r.counted.push_back(c);
    }
    r.rims = IntegersOf(Member(j, "objects", where), where + ".objects");
    r.derived_rims = IntegersOf(Member(j, "derived_rims", where), where + ".derived_rims");
    r.holes = IntegersOf(Member(j, "recognised_holes", where), where + ".recognised_holes");
    PointOf(Member(j, "axis", where), r.axis, where + ".axis");
    PointOf(Member(j, "entry", where), r.entry, where + ".entry");
    // RowJson writes this member only for a thread diameter above 0; without it the row keeps its
    // initial values.
    if (j.contains("modelled_thread")) {
        const Json& m = j["modelled_thread"];
        r.thread_diameter = NumberOf(Member(m, "diameter", where + ".modelled_thread"), where + ".modelled_thread.diameter");
        r.thread_depth = NumberOf(Member(m, "depth", where + ".modelled_thread"), where + ".modelled_thread.depth");
    }
    r.standard.standard = TextOf(Member(j, "standard", where), where + ".standard");
    const Json& thread = Member(j, "thread", where);
    // For a null thread the row's thread members keep their initial values. Otherwise all five
    // members are required, though the depth may be null.
    if (!thread.is_null()) {
        const std::string at = where + ".thread";
        // The text comes back in the spelling it was written with, so a chart written in ASCII
        // keeps the ASCII spelling.
        r.standard.thread = TextOf(Member(thread, "designation", at), at + ".designation");
        r.standard.thread_source = TextOf(Member(thread, "source", at), at + ".source");
        const Json& called = Member(thread, "called_out", at);
        const Json& minor = Member(thread, "modelled_at_minor_diameter", at);
        if (!called.is_boolean() || !minor.is_boolean())
            throw std::runtime_error(at + ": called_out and modelled_at_minor_diameter are true or false");
        r.standard.thread_called_out = called.get<bool>();
        r.standard.hole_is_thread = minor.get<bool>();
        r.standard.thread_depth = OptionalOf(thread, "depth", at);
    }
    // The sizes are taken from these two objects. The printed type, diameters, depths, angles and
    // callout of the row are not read, so editing them in the file changes nothing here.
    r.exact = FeaturesOfJson(Member(j, "exact", where), where + ".exact");
    r.machining = FeaturesOfJson(Member(j, "rounded", where), where + ".rounded");
    return r;
}

}  // namespace

Json FeaturesJson(Json head, const HoleFeatures& f) {
    Json sizes = {{"diameter", f.diameter},
                  {"depth", OptionalJson(f.depth)},
                  {"point_angle", OptionalJson(f.point_angle)},
                  {"counterbore_diameter", OptionalJson(f.counterbore_diameter)},
                  {"counterbore_depth", OptionalJson(f.counterbore_depth)},
                  {"countersink_diameter", OptionalJson(f.countersink_diameter)},
                  {"countersink_angle", OptionalJson(f.countersink_angle)},
                  {"far_counterbore_diameter", OptionalJson(f.far_counterbore_diameter)},
                  {"far_counterbore_depth", OptionalJson(f.far_counterbore_depth)},
                  {"far_countersink_diameter", OptionalJson(f.far_countersink_diameter)},
                  {"far_countersink_angle", OptionalJson(f.far_countersink_angle)}};
    // The members of head stay in front because the JSON type keeps insertion order. A name
    // present in both would take its value from sizes.
    head.update(sizes);
    return head;
}

Json ChartJson(const DrillChart& chart, bool ascii, const PmiCheck* pmi) {
    // The rows need the whole chart, not just themselves, for its decimals, its unit and the names
    // of the setups.
    Json setups = Json::array(), holes = Json::array();
    for (const ChartSetup& s : chart.setups) setups.push_back(SetupJson(s));
    for (const ChartRow& r : chart.rows) holes.push_back(RowJson(chart, r, ascii, pmi));
    return {{"unit", chart.unit.empty() ? Json(nullptr) : Json(chart.unit)},
            {"digits", chart.digits},
            {"setups", setups},
            {"holes", holes},
            {"differences", chart.differences}};
}

DrillChart ChartFromJson(const Json& json) {
    // Reads what ChartJson writes. The "counts" that ChartTable adds are ignored, and the first
    // thing found wrong throws a runtime_error, so no half-read chart is returned.
    DrillChart chart;
    const Json& unit = Member(json, "unit", "chart");
    // Null and the empty string stand for the same thing on the two sides: a unit that is not
    // stated.
    chart.unit = unit.is_null() ? std::string() : TextOf(unit, "chart.unit");
    chart.digits = IntegerOf(Member(json, "digits", "chart"), "chart.digits");
    const Json& setups = Member(json, "setups", "chart");
    const Json& holes = Member(json, "holes", "chart");
    const Json& differences = Member(json, "differences", "chart");
    // Checked together before the loops, which go by size and index and expect arrays.
    if (!setups.is_array() || !holes.is_array() || !differences.is_array())
        throw std::runtime_error("chart: setups, holes and differences are arrays");
    // Setups come before holes, since RowOfJson looks up a row's setup by name among those already
    // read.
    for (size_t i = 0; i < setups.size(); ++i)
        chart.setups.push_back(SetupOfJson(setups[i], "chart.setups[" + std::to_string(i) + "]"));
    for (size_t i = 0; i < holes.size(); ++i)
        chart.rows.push_back(RowOfJson(holes[i], chart, "chart.holes[" + std::to_string(i) + "]"));
    for (size_t i = 0; i < differences.size(); ++i)
        chart.differences.push_back(TextOf(differences[i], "chart.differences"));
    return chart;
}

std::string ChartTable(TableFormat format, const DrillChart& chart, const std::vector<CountResult>& counts, bool ascii,
                       const PmiCheck* pmi) {
    if (format == TableFormat::Json) {
        Json table = ChartJson(chart, ascii, pmi);
        table["counts"] = CountsJson(counts, ascii, pmi);
        // Non-ASCII characters are written as they are. Bytes that are not valid UTF-8 are
        // replaced by the replacement character; with the default handler dump would throw and the
        // whole table would be lost over one odd name.
        return table.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    return CsvText(ChartRows(chart, ascii, pmi));
}

TableRows ChartRows(const DrillChart& chart, bool ascii, const PmiCheck* pmi) {
    // HasPmi turns the pointer into the flag for the columns, the same test ChartFields makes for
    // the fields.
    return {chart.unit, ChartTableColumns(HasPmi(pmi)), ChartFields(chart, ascii, pmi)};
}

// ---- the summary in words ----

namespace {

// A setup's name as the summary writes it: a minus sign, or "-" in ASCII.
std::string Spoken(const std::string& name, bool ascii) {
    // Only a leading hyphen is a minus sign here; one further inside the name is left alone.
    if (ascii || name.empty() || name[0] != '-') return name;
    return "\u2212" + name.substr(1);
}

// "A–C" for three or more letters in a row, else "D, E".
std::string LetterRange(const std::vector<std::string>& letters, bool ascii) {
    // Only the first and the last letter are looked at, so the list must be in order and without
    // gaps. A, B, C gives "A–C", while A, B stays "A, B" because a range would save nothing.
    if (letters.size() >= 3) return letters.front() + (ascii ? "-" : "\u2013") + letters.back();
    return Joined(letters, ", ");
}

}  // namespace

std::string ChartTotalLine(const DrillChart& chart, bool ascii) {
    std::string line = Plural(chart.rows.size(), "hole", "holes") + " in " +
                       Plural(chart.setups.size(), "setup", "setups") + ":";
    int either = 0;
    for (size_t i = 0; i < chart.setups.size(); ++i) {
        const ChartSetup& s = chart.setups[i];
        // A setup named -Z with 8 holes and the letters A, B and C reads "from −Z 8 (A–C)". The
        // colon already ends the first part, so the first setup follows a space and the others a
        // comma.
        line += std::string(i ? ", " : " ") + "from " + Spoken(s.name, ascii) + " " + std::to_string(s.holes) + " (" +
                LetterRange(s.letters, ascii) + ")";
        either += s.either_side;
    }
    // The number is the sum of the setups' own counts, not a count of the rows, and is left out
    // when it is zero.
    if (either > 0) line += "; " + std::to_string(either) + " either side";
    return line;
}

std::string SetupLine(const DrillChart&, const ChartSetup& setup, bool ascii) {
    return "from " + Spoken(setup.name, ascii) + ", X along " + Spoken(AxisName(setup.view.matrix), ascii) +
           ", Y along " + Spoken(AxisName(setup.view.matrix + 3), ascii);
}

std::vector<std::string> LetterLines(const DrillChart& chart, const ChartSetup& setup, bool ascii) {
    // Collected over the whole chart and not just this setup, so either the lines of all setups
    // name their bodies or none do. An unknown body, number 0, counts as one of its own.
    std::set<int> bodies;
    for (const ChartRow& r : chart.rows) bodies.insert(r.body);
    std::vector<std::string> lines;
    // The index is found from the address, so `setup` must be the element inside chart.setups
    // itself. A copy would give a meaningless index.
    const size_t index = static_cast<size_t>(&setup - chart.setups.data());
    for (const std::string& letters : setup.letters) {
        std::vector<const ChartRow*> rows;
        for (const ChartRow& r : chart.rows)
            if (r.setup == index && r.letters == letters) rows.push_back(&r);
        // A letter without rows in this setup gets no line; the code below needs at least one row
        // to take its text from.
        if (rows.empty()) continue;
        // The first row speaks for its letter: the callout, walls and standard are taken from it
        // alone. This relies on rows with the same letters being alike in those respects.
        const ChartRow& first = *rows.front();
        std::string line = letters + ": " + std::to_string(rows.size()) + (ascii ? " x " : " \u00d7 ") +
                           Callout(chart.digits, chart.unit, first.machining, first.standard, ascii);
        if (first.walls > 1) line += ", through " + std::to_string(first.walls) + " walls";
        size_t either = 0;
        for (const ChartRow* r : rows) either += r->either_side ? 1 : 0;
        // If all 5 rows can be drilled from either side the line says just "either side"; if 2 of
        // them can, it says "2 either side".
        if (either == rows.size()) line += ", either side";
        else if (either > 0) line += ", " + std::to_string(either) + " either side";
        // With a single body in the chart, naming it on each line would tell the reader nothing.
        if (bodies.size() > 1) {
            std::vector<std::string> in;
            for (const ChartRow* r : rows) {
                // Rows without a known body share one "?" so that they still show up beside the
                // named ones.
                std::string b = r->body > 0 ? BodyName(*r) : "?";
                if (std::find(in.begin(), in.end(), b) == in.end()) in.push_back(b);
            }
            line += in.size() == 1 ? ", body " + in[0] : ", bodies " + Joined(in, ", ");
        }
        if (first.standard.standard != standards::kNoStandardSize)
            line += (ascii ? " - " : " \u2014 ") + HoleStandard::Spelled(first.standard.standard, ascii);
        lines.push_back(line);
    }
    return lines;
}

void WriteChartSummary(std::ostream& out, const DrillChart& chart, bool ascii) {
    out << "Drilling chart\n";
    out << "  " << ChartTotalLine(chart, ascii) << "\n";
    // Taken by reference on purpose: LetterLines works out the setup's index from its address,
    // which a loop over copies would break.
    for (const ChartSetup& s : chart.setups) {
        out << "  " << SetupLine(chart, s, ascii) << ":\n";
        for (const std::string& line : LetterLines(chart, s, ascii)) out << "    " << line << "\n";
        // For the remaining kind, the WCS origin, no line is written.
        if (s.origin.from == ChartOrigin::From::PartMinimum)
            out << "    X, Y from the part's minimum corner in this view, " << OriginPoint(chart, s) << "\n";
        else if (s.origin.from == ChartOrigin::From::Point)
            out << "    X, Y from " << OriginPoint(chart, s) << " (--origin)\n";
    }
    out << "  unit: " << (chart.unit.empty() ? "not stated by the part file" : chart.unit) << "\n";
}

void WriteChartDifferences(std::ostream& out, const DrillChart& chart) {
    // With no differences not even the heading is printed, so the output then ends with the
    // summary.
    if (chart.differences.empty()) return;
    out << "\nThe chart and the plug-in's count: where its holes and groups differ from the chart's\n";
    for (const std::string& line : chart.differences) out << "  " << line << "\n";
}

}  // namespace orvelt
