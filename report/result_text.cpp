/*
 * Turns a count result into the lines of its English summary. WriteSummary sets the order: the
 * heading, one GroupLine per group, the totals, the unit and, when the datum is not the WCS
 * origin, the datum. A group line is built from its holes: HoleText gives a hole's callout, or the
 * sizes from PatternText when the hole has no features, and equal texts are merged into one count.
 * Nothing is kept between calls; decimals and the use of Z come from the settings inside the
 * result, which is why the result is passed along with a group or hole.
 */
#include "report/result_text.h"

#include <algorithm>

#include "core/round_digits.h"
#include "format/number_text.h"
#include "report/callout.h"

namespace orvelt {

std::string Plural(size_t n, const char* one, const char* many) {
    // Only exactly 1 takes the singular, so an empty count reads "0 circles".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Printed(const CountResult& result, double value) { return CountDecimals(value, result.settings.val_digits); }

std::string SizeText(double diameter, double z, int digits, bool use_z) {
    std::string text = "\u00d8" + CountDecimals(diameter, digits);
    if (use_z) text += " at Z " + CountDecimals(z, digits);
    return text;
}

std::string UnitLine(const CountResult& result) {
    if (result.unit.empty()) return "unit: not stated by the part file";
    if (!result.model_unit.empty()) return "unit: " + result.unit + " (the model is in " + result.model_unit + ")";
    return "unit: " + result.unit;
}

std::string PatternText(const CountResult& result, const ResultGroup& group) {
    std::string text;
    for (size_t p = 0; p < group.pattern.size(); ++p) {
        if (p > 0) text += " + ";
        text += SizeText(group.pattern[p].diameter, group.pattern[p].z, result.settings.val_digits,
                         result.settings.use_z != 0);
    }
    return text;
}

std::string HoleText(const CountResult& result, const ResultGroup& group, const ResultHole& hole, bool ascii) {
    return hole.features ? Callout(result, *hole.features, ascii) : PatternText(result, group);
}

std::string GroupLine(const CountResult& result, const ResultGroup& group, bool ascii) {
    // The holes of a group share their circles' sizes, not always their
    // machining: each callout with its count, in the order first met.
    std::vector<std::pair<std::string, size_t>> callouts;
    for (const auto& h : group.holes) {
        std::string text = HoleText(result, group, h, ascii);
        // The linear search in a vector keeps the order first met, which a map would sort away:
        // holes with callouts P, Q, P give "2 x P, 1 x Q". Two holes merge only when their printed
        // texts are equal, so a difference below the printed decimals does not split them.
        auto same = std::find_if(callouts.begin(), callouts.end(), [&](const auto& c) { return c.first == text; });
        if (same == callouts.end()) callouts.push_back({text, 1});
        else ++same->second;
    }
    std::string line = group.letters + ":";
    for (size_t i = 0; i < callouts.size(); ++i)
        line += (i ? ", " : " ") + std::to_string(callouts[i].second) + (ascii ? " x " : " \u00d7 ") + callouts[i].first;
    // "each" needs more than one hole, all with as many circles as the first: three holes of 2
    // circles give "2 circles each", while holes of 2 and 1 give the sum, "3 circles". A single
    // hole also gets the plain sum, and an empty group "0 circles".
    size_t circles = 0, first = group.holes.empty() ? 0 : group.holes.front().circles.size();
    bool same = true;
    for (const auto& h : group.holes) {
        circles += h.circles.size();
        same = same && h.circles.size() == first;
    }
    line += " (group " + std::to_string(group.number) + ", ";
    if (same && group.holes.size() > 1) line += Plural(first, "circle", "circles") + " each";
    else line += Plural(circles, "circle", "circles");
    if (group.duplicates > 0) line += ", " + Plural(group.duplicates, "duplicate", "duplicates");
    line += ")";
    return line;
}

std::string OriginPoint(const CountResult& result) {
    const double* p = result.origin.absolute;
    const int digits = result.settings.val_digits;
    return "(" + CountTrimmed(p[0], digits) + ", " + CountTrimmed(p[1], digits) + ", " + CountTrimmed(p[2], digits) + ")";
}

std::string OriginLine(const CountResult& result) {
    const ChartOrigin& o = result.origin;
    std::string at = OriginPoint(result);
    switch (o.from) {
        case ChartOrigin::From::Point: return "X, Y from " + at + " (--origin)";
        case ChartOrigin::From::PartMinimum: return "X, Y from the part's minimum corner in this WCS, " + at;
        default: return "X, Y from the WCS origin " + at;
    }
}

std::string TotalsLine(const CountResult& result) {
    return "total: " + Plural(result.HoleCount(), "hole", "holes") + " in " +
           Plural(result.groups.size(), "group", "groups") + ", " + Plural(result.CircleCount(), "circle", "circles") +
           " (" + std::to_string(result.selected) + " selected, " + std::to_string(result.unprocessed) +
           " without a label)";
}

void WriteSummary(std::ostream& out, const CountResult& result, bool ascii, const std::string& heading) {
    out << heading << "\n";
    for (const auto& g : result.groups) out << "  " << GroupLine(result, g, ascii) << "\n";
    out << "  " << TotalsLine(result) << "\n";
    out << "  " << UnitLine(result) << "\n";
    // The WCS origin is the ordinary datum, so its line is left out; OriginLine still has a text
    // for it for callers that want the datum regardless.
    if (result.origin.from != ChartOrigin::From::Wcs) out << "  " << OriginLine(result) << "\n";
}

}  // namespace orvelt
