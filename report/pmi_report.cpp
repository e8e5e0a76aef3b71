#include "report/pmi_report.h"

#include "count/hole_directions.h"
#include "format/number_text.h"
#include "hostsim/session.h"

namespace orvelt {

namespace {

using hostsim::SizeDimension;
using Json = nlohmann::ordered_json;
using Status = DimensionCheck::Status;

// Tolerances of inch dimensions go to four decimals and beyond (0.0005).
std::string Value(double v) { return AtMostDecimals(v, 6); }

std::string Signed(double v) { return (v > 0 ? "+" : "") + Value(v); }

const char* Symbol(const SizeDimension& d) { return d.kind == SizeDimension::Kind::Radius ? "R" : "Ø"; }

std::string Size(const SizeDimension& d, double v) { return Symbol(d) + Value(v); }

// "1-4, 7, 9": hole numbers, runs of three or more joined.
std::string IdList(const std::vector<int>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(ids[i]);
        if (j >= i + 2) text += "-" + std::to_string(ids[j]);
        else if (j == i + 1) text += ", " + std::to_string(ids[j]);
        i = j + 1;
    }
    return text;
}

std::string Holes(const std::vector<int>& ids) { return (ids.size() == 1 ? "hole " : "holes ") + IdList(ids); }

const char* OnWhat(hostsim::Bounds on) {
    switch (on) {
        case hostsim::Bounds::Boss: return "a boss or outside diameter";
        case hostsim::Bounds::Blend: return "a fillet or sphere";
        default: return "no round face";
    }
}

// What the check found, after the callout and its holes.
std::string Finding(const DimensionCheck& c) {
    const SizeDimension& d = c.dimension;
    switch (c.status) {
        case Status::Agrees: return "agrees (the model's " + Size(d, c.measured) + ")";
        case Status::OutOfTolerance:
        case Status::OffNominal: {
            std::string allowed = c.low == c.high ? Size(d, c.low) + " only"
                                                  : Size(d, c.low) + " to " + Value(c.high);
            return std::string(StatusName(c.status)) + ": the model's " + Size(d, c.measured) + ", the callout allows " +
                   allowed;
        }
        case Status::NotChecked: return "not checked: fit class " + d.fit + " (the model's " + Size(d, c.measured) + ")";
        case Status::DifferentSizes: {
            std::string sizes;
            for (size_t i = 0; i < c.sizes.size(); ++i) sizes += (i ? ", " : "") + Size(d, c.sizes[i]);
            return "different sizes: its faces are " + sizes;
        }
        case Status::NotAHole: return std::string("not a hole: on ") + OnWhat(c.on);
        case Status::NoFaces: return "no faces: attached to nothing of the shape counted";
    }
    return "";
}

std::string GroupName(const PartialGroup& g) {
    return (g.direction.empty() ? "" : g.direction + " ") + "group " + std::to_string(g.group) + " (Ø" +
           Value(g.diameter) + ")";
}

}  // namespace

std::string DimensionName(int id) { return "#" + std::to_string(id); }

std::string CalloutText(const SizeDimension& d, bool ascii) {
    auto size = [&](double v) {
        return ascii && d.kind == SizeDimension::Kind::Diameter ? "DIA " + Value(v) : Size(d, v);
    };
    std::string text;
    switch (d.tolerance) {
        case SizeDimension::Tolerance::PlusMinus:
            text = size(d.nominal) + (d.upper == -d.lower ? (ascii ? " +/-" : " ±") + Value(d.upper)
                                                          : " " + Signed(d.upper) + "/" + Signed(d.lower));
            break;
        case SizeDimension::Tolerance::Limits: text = size(d.lower) + " to " + Value(d.upper); break;
        case SizeDimension::Tolerance::FitClass: text = size(d.nominal) + " " + d.fit; break;
        case SizeDimension::Tolerance::None: text = size(d.nominal); break;
    }
    return text + " " + d.unit;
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

void WritePmiCheck(std::ostream& out, const PmiCheck& check) {
    if (check.dimensions.empty()) return;
    size_t agree = 0;
    for (const DimensionCheck& c : check.dimensions) agree += c.status == Status::Agrees ? 1 : 0;
    out << "\nPMI check: " << check.dimensions.size()
        << (check.dimensions.size() == 1 ? " size dimension, " : " size dimensions, ") << agree << " agree\n";
    for (const DimensionCheck& c : check.dimensions) {
        out << "  " << DimensionName(c.dimension.id) << " " << CalloutText(c.dimension) << ": ";
        if (!c.counted.empty()) out << Holes(c.counted) << ": ";
        if (c.not_counted) out << c.not_counted << (c.not_counted == 1 ? " hole" : " holes") << " not counted here: ";
        out << Finding(c) << "\n";
    }
    for (const PartialGroup& g : check.partial_groups)
        out << "  " << GroupName(g) << ": only " << g.dimensioned.size() << " of its "
            << g.dimensioned.size() + g.undimensioned.size() << " holes "
            << (g.dimensioned.size() == 1 ? "carries" : "carry") << " a dimension (" << Holes(g.dimensioned) << ")\n";
    if (!check.undimensioned.empty()) out << "  Undimensioned: " << Holes(check.undimensioned) << "\n";
}

Json PmiJson(const PmiCheck& check) {
    Json dimensions = Json::array();
    for (const DimensionCheck& c : check.dimensions) {
        const SizeDimension& d = c.dimension;
        Json r;
        r["id"] = DimensionName(d.id);
        r["kind"] = hostsim::DimensionKindName(d.kind);
        r["nominal"] = d.nominal;
        r["unit"] = d.unit;
        r["tolerance"] = hostsim::ToleranceFormName(d.tolerance);
        bool deviations = d.tolerance == SizeDimension::Tolerance::PlusMinus ||
                          d.tolerance == SizeDimension::Tolerance::Limits;
        r["upper"] = deviations ? Json(d.upper) : Json(nullptr);
        r["lower"] = deviations ? Json(d.lower) : Json(nullptr);
        if (d.tolerance == SizeDimension::Tolerance::FitClass) r["fit"] = d.fit;
        r["callout"] = CalloutText(d);
        r["holes"] = c.counted;
        r["holes_not_counted"] = c.not_counted;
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
                           {"undimensioned", g.undimensioned}});
    return {{"dimensions", dimensions}, {"undimensioned", check.undimensioned}, {"partial_groups", partial}};
}

}  // namespace orvelt
