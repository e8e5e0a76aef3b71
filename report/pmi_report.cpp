#include "report/pmi_report.h"

#include "count/hole_directions.h"
#include "count/hole_standards.h"
#include "format/number_text.h"
#include "hostsim/session.h"

namespace orvelt {

namespace {

using part::SizeDimension;
using Json = nlohmann::ordered_json;
using Status = DimensionCheck::Status;
using Measures = DimensionCheck::Measures;

// Tolerances of inch dimensions go to four decimals and beyond (0.0005).
std::string Value(double v) { return AtMostDecimals(v, 6); }

std::string Signed(double v) { return (v > 0 ? "+" : "") + Value(v); }

// The symbol before a dimension's value: Ø, R, nothing for a distance.
std::string Symbol(const SizeDimension& d, bool ascii) {
    switch (d.kind) {
        case SizeDimension::Kind::Diameter: return ascii ? "DIA " : "\u00d8";
        case SizeDimension::Kind::Radius: return "R";
        case SizeDimension::Kind::Distance: return "";
    }
    return "";
}

std::string Size(const SizeDimension& d, double v, bool ascii) { return Symbol(d, ascii) + Value(v); }

// "A1-A4, B2": tags, runs of three or more of one group joined.
std::string TagList(const std::vector<std::string>& tags) {
    auto split = [](const std::string& tag, std::string* letters, long* n) {
        size_t digits = tag.find_first_of("0123456789");
        if (digits == std::string::npos || digits == 0 || tag.find_first_not_of("0123456789", digits) != std::string::npos)
            return false;
        *letters = tag.substr(0, digits);
        *n = std::stol(tag.substr(digits));
        return true;
    };
    std::string text;
    for (size_t i = 0; i < tags.size();) {
        std::string letters, next_letters;
        long n = 0, next = 0;
        size_t j = i;
        if (split(tags[i], &letters, &n))
            while (j + 1 < tags.size() && split(tags[j + 1], &next_letters, &next) && next_letters == letters &&
                   next == n + static_cast<long>(j + 1 - i))
                ++j;
        if (!text.empty()) text += ", ";
        text += tags[i];
        if (j >= i + 2) text += "-" + tags[j];
        else if (j == i + 1) text += ", " + tags[j];
        i = j + 1;
    }
    return text;
}

const char* OnWhat(part::Bounds on) {
    switch (on) {
        case part::Bounds::Boss: return "a boss or outside diameter";
        case part::Bounds::Blend: return "a fillet or sphere";
        default: return "no round face";
    }
}

// "the model's Ø35", "the model's depth 12.5".
std::string Measured(const DimensionCheck& c, bool ascii) {
    const SizeDimension& d = c.dimension;
    if (d.kind != SizeDimension::Kind::Distance) return "the model's " + Size(d, c.measured, ascii);
    return std::string("the model's ") + MeasuresName(c.measures) + " " + Value(c.measured);
}

std::string Allowed(const DimensionCheck& c, bool ascii) {
    const SizeDimension& d = c.dimension;
    return c.low == c.high ? Size(d, c.low, ascii) + " only" : Size(d, c.low, ascii) + " to " + Value(c.high);
}

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// What the check found, after the callout and its holes.
std::string Finding(const DimensionCheck& c, bool ascii) {
    const SizeDimension& d = c.dimension;
    std::string what = d.kind == SizeDimension::Kind::Distance ? std::string(MeasuresName(c.measures)) + " " : "";
    bool fit = d.tolerance == SizeDimension::Tolerance::FitClass;
    const std::string thread = HoleStandard::Spelled(c.thread, ascii);
    if (!thread.empty() && c.status == Status::Agrees)
        return "agrees (" + Measured(c, ascii) + "; the thread " + thread + " takes " + Allowed(c, ascii) + ")";
    if (!thread.empty() && c.status == Status::OutOfTolerance)
        return std::string(StatusName(c.status)) + ": " + Measured(c, ascii) + ", the callout's thread " + thread +
               " takes " + Allowed(c, ascii);
    switch (c.status) {
        case Status::Agrees:
            return what + "agrees (" + Measured(c, ascii) + (fit ? "; " + d.fit + " allows " + Allowed(c, ascii) : "") + ")";
        case Status::OutOfTolerance:
        case Status::OffNominal:
            return what + StatusName(c.status) + ": " + Measured(c, ascii) + ", the callout" +
                   (fit ? " (" + d.fit + ")" : "") + " allows " + Allowed(c, ascii);
        case Status::NotChecked:
            if (!c.has_measured) return what + "not checked: not measured between its faces";
            return what + "not checked: fit class " + d.fit + ", whose limits are not in the table (" +
                   Measured(c, ascii) + ")";
        case Status::DifferentSizes: {
            std::string sizes;
            for (size_t i = 0; i < c.sizes.size(); ++i) sizes += (i ? ", " : "") + Size(d, c.sizes[i], ascii);
            return "different sizes: its faces are " + sizes;
        }
        case Status::NotAHole: return std::string("not a hole: on ") + OnWhat(c.on);
        case Status::NoFaces: return "no faces: attached to nothing of the shape counted";
        case Status::NoValue:
            return "no value in the file" + (c.has_measured ? " (" + Measured(c, ascii) + ")" : std::string());
        case Status::CountDiffers:
            return "count differs: the callout states " + std::to_string(d.count) + "X and names " +
                   Plural(c.holes.size(), "hole", "holes") + " (" + Measured(c, ascii) + "); the model has " +
                   std::to_string(c.holes_of_size) + " of its size" +
                   (c.others_of_size_tags.empty() ? "" : " (" + TagList(c.others_of_size_tags) + " too)");
    }
    return "";
}

std::string GroupName(const PartialGroup& g, bool ascii) {
    return (g.direction.empty() ? "" : g.direction + " ") + "group " + std::to_string(g.group) + " (" +
           (ascii ? "DIA " : "\u00d8") + Value(g.diameter) + ")";
}

}  // namespace

std::string DimensionName(int id) { return "#" + std::to_string(id); }

std::string CalloutText(const SizeDimension& d, bool ascii) {
    std::string count = d.count > 0 ? std::to_string(d.count) + "X " : "";
    if (!d.has_value) return count + Symbol(d, ascii) + (d.kind == SizeDimension::Kind::Distance ? "" : " ") + "(no value)";
    auto size = [&](double v) { return Size(d, v, ascii); };
    std::string text;
    switch (d.tolerance) {
        case SizeDimension::Tolerance::PlusMinus:
            text = size(d.nominal) + (d.upper == -d.lower ? (ascii ? " +/-" : " \u00b1") + Value(d.upper)
                                                          : " " + Signed(d.upper) + "/" + Signed(d.lower));
            break;
        case SizeDimension::Tolerance::Limits: text = size(d.lower) + " to " + Value(d.upper); break;
        case SizeDimension::Tolerance::FitClass: text = size(d.nominal) + " " + d.fit; break;
        case SizeDimension::Tolerance::None: text = size(d.nominal); break;
    }
    std::string thread;
    if (ThreadNamed(d, &thread)) return count + HoleStandard::Spelled(thread, ascii) + " (" + text + " " + d.unit + ")";
    return count + text + " " + d.unit;
}

std::vector<std::string> PmiIdsOf(const PmiCheck& check, const ResultHole& hole) {
    std::vector<std::string> ids;
    for (const DimensionCheck* d : check.DimensionsOf(hole)) ids.push_back(DimensionName(d->dimension.id));
    return ids;
}

std::vector<std::string> CalloutsOf(const PmiCheck& check, const ResultHole& hole, bool ascii) {
    std::vector<std::string> callouts;
    for (const DimensionCheck* d : check.DimensionsOf(hole)) callouts.push_back(CalloutText(d->dimension, ascii));
    return callouts;
}

void WritePmiCheck(std::ostream& out, const PmiCheck& check, bool ascii) {
    if (check.dimensions.empty()) return;
    size_t agree = 0;
    for (const DimensionCheck& c : check.dimensions) agree += c.status == Status::Agrees ? 1 : 0;
    out << "\nPMI check: " << Plural(check.dimensions.size(), "dimension", "dimensions") << ", " << agree
        << " agree\n";
    for (const DimensionCheck& c : check.dimensions) {
        out << "  " << DimensionName(c.dimension.id) << " " << CalloutText(c.dimension, ascii) << ": ";
        if (!c.tags.empty()) out << TagList(c.tags) << ": ";
        if (c.not_counted) out << Plural(c.not_counted, "hole", "holes") << " not counted here: ";
        out << Finding(c, ascii) << "\n";
    }
    for (const PartialGroup& g : check.partial_groups)
        out << "  " << GroupName(g, ascii) << ": only " << g.dimensioned.size() << " of its "
            << g.dimensioned.size() + g.undimensioned.size() << " holes "
            << (g.dimensioned.size() == 1 ? "carries" : "carry") << " a dimension (" << TagList(g.dimensioned_tags)
            << ")\n";
    if (!check.undimensioned.empty()) out << "  Undimensioned: " << TagList(check.undimensioned_tags) << "\n";
}

Json PmiJson(const PmiCheck& check) {
    Json dimensions = Json::array();
    for (const DimensionCheck& c : check.dimensions) {
        const SizeDimension& d = c.dimension;
        Json r;
        r["id"] = DimensionName(d.id);
        r["kind"] = hostsim::DimensionKindName(d.kind);
        if (d.kind == SizeDimension::Kind::Distance) r["measures"] = MeasuresName(c.measures);
        r["nominal"] = d.has_value ? Json(d.nominal) : Json(nullptr);
        r["unit"] = d.unit;
        r["tolerance"] = hostsim::ToleranceFormName(d.tolerance);
        bool deviations = d.tolerance == SizeDimension::Tolerance::PlusMinus ||
                          d.tolerance == SizeDimension::Tolerance::Limits;
        r["upper"] = deviations ? Json(d.upper) : Json(nullptr);
        r["lower"] = deviations ? Json(d.lower) : Json(nullptr);
        if (d.tolerance == SizeDimension::Tolerance::FitClass) r["fit"] = d.fit;
        r["limits"] = c.has_limits ? Json::array({c.low, c.high}) : Json(nullptr);
        r["callout"] = CalloutText(d);
        r["count"] = d.count > 0 ? Json(d.count) : Json(nullptr);
        r["holes"] = c.counted;
        r["tags"] = c.tags;
        r["holes_not_counted"] = c.not_counted;
        if (d.count > 0 && c.has_measured) {
            r["holes_of_size"] = c.holes_of_size;
            r["other_tags_of_size"] = c.others_of_size_tags;
        }
        if (c.status == Status::NotAHole) r["on"] = OnWhat(c.on);
        r["measured"] = c.has_measured ? Json(c.measured) : Json(nullptr);
        if (c.status == Status::DifferentSizes) r["sizes"] = c.sizes;
        r["status"] = StatusName(c.status);
        dimensions.push_back(r);
    }
    Json partial = Json::array();
    for (const PartialGroup& g : check.partial_groups)
        partial.push_back({{"direction", g.direction},
                           {"group", g.group},
                           {"diameter", g.diameter},
                           {"dimensioned", g.dimensioned},
                           {"dimensioned_tags", g.dimensioned_tags},
                           {"undimensioned", g.undimensioned},
                           {"undimensioned_tags", g.undimensioned_tags}});
    return {{"dimensions", dimensions},
            {"undimensioned", check.undimensioned},
            {"undimensioned_tags", check.undimensioned_tags},
            {"partial_groups", partial}};
}

}  // namespace orvelt
