#include "report/hole_table.h"

#include <cctype>

#include "report/near_misses_report.h"
#include "report/result_text.h"
#include "hostsim/ascii_case.h"
#include "hostsim/number_text.h"

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;


// A CSV field, quoted when it holds a separator, a quote or a line end.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

Json PointJson(const double p[3]) { return Json::array({p[0], p[1], p[2]}); }

const char* KindName(hostsim::ObjectKind kind) { return kind == hostsim::ObjectKind::Edge ? "edge" : "circle"; }

}  // namespace

std::optional<TableFormat> TableFormatOf(const std::string& path) {
    std::string ext = hostsim::LowerExtension(path);
    if (ext == ".csv") return TableFormat::Csv;
    if (ext == ".json") return TableFormat::Json;
    return std::nullopt;
}

namespace {

std::string HoleTableCsv(const std::vector<CountResult>& counts) {
    // One unit for the header: the counts of one command share their part.
    std::string unit = counts.empty() || counts.front().unit.empty() ? "" : " (" + counts.front().unit + ")";
    std::vector<std::string> header = {"direction", "group", "hole", "x" + unit, "y" + unit, "z" + unit,
                                       "diameters" + unit, "pattern z" + unit, "circles", "tags",
                                       "absolute x" + unit, "absolute y" + unit, "absolute z" + unit,
                                       "near_boundary"};
    std::string csv;
    for (size_t i = 0; i < header.size(); ++i) csv += (i ? "," : "") + Field(header[i]);
    csv += "\r\n";
    for (const auto& count : counts) {
        for (const auto& g : count.groups) {
            std::vector<std::string> diameters, heights;
            for (const auto& p : g.pattern) {
                diameters.push_back(Printed(count, p.diameter));
                if (count.settings.use_z) heights.push_back(Printed(count, p.z));
            }
            for (const auto& h : g.holes) {
                std::vector<std::string> tags;
                for (const auto& c : h.circles) tags.push_back(std::to_string(c.tag));
                const double* a = h.founder().centre_absolute;
                std::vector<std::string> row = {count.direction, std::to_string(g.number), std::to_string(h.number),
                                                Printed(count, h.x), Printed(count, h.y), Printed(count, h.z),
                                                Joined(diameters, " "), Joined(heights, " "),
                                                std::to_string(h.circles.size()), Joined(tags, " "),
                                                hostsim::ShortestText(a[0]), hostsim::ShortestText(a[1]), hostsim::ShortestText(a[2]),
                                                NearBoundaryColumn(count.near_misses, h.number)};
                for (size_t i = 0; i < row.size(); ++i) csv += (i ? "," : "") + Field(row[i]);
                csv += "\r\n";
            }
        }
    }
    return csv;
}

}  // namespace

Json GroupsJson(const CountResult& count) {
    Json groups = Json::array();
    for (const auto& g : count.groups) {
        Json pattern = Json::array();
        for (const auto& p : g.pattern) {
            Json pair = {{"diameter", Printed(count, p.diameter)}};
            if (count.settings.use_z) pair["z"] = Printed(count, p.z);
            pattern.push_back(pair);
        }
        Json holes = Json::array();
        for (const auto& h : g.holes) {
            Json circles = Json::array();
            for (const auto& c : h.circles)
                circles.push_back({{"tag", c.tag},
                                   {"kind", KindName(c.kind)},
                                   {"diameter", Printed(count, c.diameter)},
                                   {"diameter_exact", c.diameter_exact},
                                   {"centre_wcs", PointJson(c.centre_wcs)},
                                   {"centre_absolute", PointJson(c.centre_absolute)},
                                   {"axis", PointJson(c.axis)},
                                   {"label_at", PointJson(c.label_at)}});
            holes.push_back({{"hole", h.number},
                             {"x", Printed(count, h.x)},
                             {"y", Printed(count, h.y)},
                             {"z", Printed(count, h.z)},
                             {"centre_wcs", PointJson(h.founder().centre_wcs)},
                             {"centre_absolute", PointJson(h.founder().centre_absolute)},
                             {"axis", PointJson(h.founder().axis)},
                             {"circles", circles},
                             {"near_boundary", NearBoundaryJson(count.near_misses, h.number)}});
        }
        groups.push_back({{"group", g.number},
                          {"same_shape", g.same_shape},
                          {"duplicates", g.duplicates},
                          {"concentric", g.concentric},
                          {"pattern", pattern},
                          {"holes", holes}});
    }
    return groups;
}

std::string HoleTable(TableFormat format, const std::vector<CountResult>& counts) {
    if (format == TableFormat::Csv) return HoleTableCsv(counts);
    Json table = Json::object();
    table["unit"] = counts.empty() || counts.front().unit.empty() ? Json(nullptr) : Json(counts.front().unit);
    Json list = Json::array();
    for (const auto& count : counts)
        list.push_back({{"direction", count.direction},
                        {"settings",
                         {{"use_z", count.settings.use_z != 0},
                          {"digits", count.settings.val_digits},
                          {"matrix_digits", count.settings.mtx_digits}}},
                        {"selected", count.selected},
                        {"unprocessed", count.unprocessed},
                        {"holes", count.HoleCount()},
                        {"circles", count.CircleCount()},
                        {"groups", GroupsJson(count)},
                        {"near_misses", NearMissesJson(count.near_misses)}});
    table["counts"] = list;
    return table.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace orvelt
