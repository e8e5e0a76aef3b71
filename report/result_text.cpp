#include "report/result_text.h"

#include "core/round_digits.h"

namespace orvelt {

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Printed(const CountResult& result, double value) { return Fixed(value, result.settings.val_digits); }

std::string SizeText(double diameter, double z, int digits, bool use_z) {
    std::string text = "\u00d8" + Fixed(diameter, digits);
    if (use_z) text += " at Z " + Fixed(z, digits);
    return text;
}

std::string UnitLine(const CountResult& result) {
    if (result.unit.empty()) return "unit: not stated by the part file";
    if (!result.model_unit.empty()) return "unit: " + result.unit + " (the model is in " + result.model_unit + ")";
    return "unit: " + result.unit;
}

std::string GroupLine(const CountResult& result, const ResultGroup& group) {
    std::string line = "group " + std::to_string(group.number) + ": " + Plural(group.holes.size(), "hole", "holes") + ", ";
    for (size_t p = 0; p < group.pattern.size(); ++p) {
        if (p > 0) line += " + ";
        line += SizeText(group.pattern[p].diameter, group.pattern[p].z, result.settings.val_digits,
                         result.settings.use_z != 0);
    }
    size_t circles = 0, first = group.holes.empty() ? 0 : group.holes.front().circles.size();
    bool same = true;
    for (const auto& h : group.holes) {
        circles += h.circles.size();
        same = same && h.circles.size() == first;
    }
    line += " (";
    if (same && group.holes.size() > 1) line += Plural(first, "circle", "circles") + " each";
    else line += Plural(circles, "circle", "circles");
    if (group.duplicates > 0) line += ", " + Plural(group.duplicates, "duplicate", "duplicates");
    line += ")";
    return line;
}

std::string TotalsLine(const CountResult& result) {
    return "total: " + Plural(result.HoleCount(), "hole", "holes") + " in " +
           Plural(result.groups.size(), "group", "groups") + ", " + Plural(result.CircleCount(), "circle", "circles") +
           " (" + std::to_string(result.selected) + " selected, " + std::to_string(result.unprocessed) +
           " without a label)";
}

void WriteSummary(std::ostream& out, const CountResult& result, const std::string& heading) {
    out << heading << "\n";
    for (const auto& g : result.groups) out << "  " << GroupLine(result, g) << "\n";
    out << "  " << TotalsLine(result) << "\n";
    out << "  " << UnitLine(result) << "\n";
}

}  // namespace orvelt
