/*
 * Words one NearMisses for the places that show it: a transcript section, a JSON object, a table
 * cell and legend lines. Everything is read from the lists and the rounding settings in that
 * object; nothing is searched for or decided again here. The transcript gathers diameters at a
 * boundary into one line per size and leaves them out of the lines per hole, while the JSON and
 * the table cell keep the value of each hole. The transcript and the legend stay silent for an
 * empty object, where the JSON still has its lists.
 */
#include "report/near_misses_report.h"

#include <algorithm>
#include <cstdlib>

#include "core/round_digits.h"
#include "format/number_text.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

// Tag lists stay readable on a big part: the first eight, then how many more.
const size_t kTagsShown = 8;

// Ten tags give "tags 1, 2, 3, 4, 5, 6, 7, 8 and 2 more". They come in the order of the list, so
// the caller's order decides which eight are shown.
std::string Tags(const std::vector<int>& tags) {
    std::string out = tags.size() == 1 ? "tag " : "tags ";
    for (size_t i = 0; i < tags.size() && i < kTagsShown; ++i) out += (i ? ", " : "") + std::to_string(tags[i]);
    if (tags.size() > kTagsShown) out += " and " + std::to_string(tags.size() - kTagsShown) + " more";
    return out;
}

// A length with the count's decimals and two more: finer than the report,
// fine enough to show a fraction of its unit.
std::string Finer(double v, int digits) { return CountDecimals(v, digits + 2); }

// 0.<decimals> of a unit as a length.
double UnitsToLength(const std::string& decimals, int digits) {
    // The digits become one number text that is parsed once, so no separate division adds a
    // rounding of its own: "25" at 3 digits is "0.25e-3", which is 0.00025. No digits count as 0.
    return std::strtod(("0." + (decimals.empty() ? std::string("0") : decimals) + "e-" + std::to_string(digits)).c_str(),
                       nullptr);
}

// One unit of the last decimal as the report prints it ("0.001").
std::string OneUnit(const CountRounding& r) { return CountDecimals(UnitLength(r.val_digits), r.val_digits); }

// The sizes of a merged size, each with as many decimals as it takes to
// tell them apart and to show them as exactly as the model has them (the
// count's and two more at least); beyond six, their range.
const size_t kSizesListed = 6;

// Tries one decimal more each round until every text reads back as the same size and no two are
// alike. At 3 digits it starts with 5 decimals, enough for 5.0001 and 5.0004. A list with two
// equal diameters cannot pass and runs to 17 decimals; the texts of that last round are then used
// as they are.
std::string MergedList(const MergedSizes& m, int digits) {
    std::vector<std::string> texts;
    for (int decimals = digits + 2; decimals <= 17; ++decimals) {
        texts.clear();
        bool exact = true;
        for (double d : m.diameters) {
            std::string t = CountDecimals(d, decimals);
            // The text is looked for before it is added, so it is compared with the earlier ones
            // and not with itself. After a failure the round still gathers the other texts, as it
            // may be the last round.
            exact = exact && SameSize(std::strtod(t.c_str(), nullptr), d) &&
                    std::find(texts.begin(), texts.end(), t) == texts.end();
            texts.push_back(t);
        }
        if (exact) break;
    }
    if (texts.size() > kSizesListed) {
        // Compared as numbers: as text, "10.00000" would come before "9.50000".
        auto [lo, hi] = std::minmax_element(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
            return std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr);
        });
        return std::to_string(texts.size()) + " sizes from \xc3\x98" + *lo + " to \xc3\x98" + *hi;
    }
    // Two sizes are joined by " and ", three read "a, b and c".
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == texts.size() ? " and " : ", ") + std::string("\xc3\x98") + texts[i];
    return out;
}

// A length of an inch drawing without its leading zero (".5625").
std::string DrawingLength(const std::string& text, bool inch) {
    // Cuts the zero from a text that begins with "0." and from no other: "0.5625" becomes ".5625",
    // "1.5" stays.
    return inch && text.compare(0, 2, "0.") == 0 ? text.substr(1) : text;
}

// "9/16 = .5625 prints .563 at 3 decimals: 2 holes (1, 2)".
std::string SizeOnBoundaryLine(const SizeOnBoundary& size, const CountRounding& r) {
    std::string line = size.standard.empty() ? "" : size.standard + " = ";
    const bool inch = size.unit == "inch";
    line += DrawingLength(Shortest(size.value), inch) + (size.unit == "mm" ? " mm" : "") + " prints " +
            DrawingLength(CountDecimals(size.printed, r.val_digits), inch) + " at " + std::to_string(r.val_digits) +
            (r.val_digits == 1 ? " decimal: " : " decimals: ") + std::to_string(size.holes.size()) + " holes (";
    for (size_t i = 0; i < size.holes.size(); ++i) line += (i ? ", " : "") + std::to_string(size.holes[i]);
    return line + ")";
}

// Whether a hole's value at a boundary is said in a line of its size.
bool SaidOnce(const NearMisses& m, const NearBoundary& nb) {
    // The lines per size speak of diameters, so a value of another kind has to be told in its
    // hole's own line.
    if (nb.what != MeasuredValue::Diameter) return false;
    // The doubles are compared exactly. A diameter that differs from the size in its last bit, or
    // whose hole is not in the size's list, keeps its own line.
    for (const SizeOnBoundary& size : m.sizes_on_boundary)
        if (size.value == nb.value && std::find(size.holes.begin(), size.holes.end(), nb.hole) != size.holes.end())
            return true;
    return false;
}

}  // namespace

void WriteNearMisses(std::ostream& out, const NearMisses& m) {
    if (m.empty()) return;
    const CountRounding& r = m.rounding;
    const NearFraction& near = m.near;
    const std::string unit = OneUnit(r);
    out << "\nNear misses: where rounding to " << r.val_digits << (r.val_digits == 1 ? " decimal" : " decimals")
        << " decided the count\n";
    // The lines per size depend on this list too: without a near_boundary entry they are not
    // written. They come first, and the lines per hole add what they have not said.
    if (!m.near_boundary.empty()) {
        out << "  within " << Shortest(near.value) << " of a unit (" << unit << ") of a rounding boundary:\n";
        for (const SizeOnBoundary& size : m.sizes_on_boundary) out << "    " << SizeOnBoundaryLine(size, r) << "\n";
        // The distance is held as digits of a unit and is made a length before it prints: "25" at
        // 3 digits is 0.00025, shown with 5 decimals.
        for (const NearBoundary& nb : m.near_boundary)
            if (!SaidOnce(m, nb))
            out << "    hole " << nb.hole << " (" << Tags(nb.tags) << "): " << ValueName(nb.what) << " "
                << Shortest(nb.value) << " sits " << Finer(UnitsToLength(nb.distance, r.val_digits), r.val_digits)
                << " from the boundary between " << CountDecimals(nb.below, r.val_digits) << " and " << CountDecimals(nb.above, r.val_digits)
                << "\n";
    }
    if (!m.near_equal_groups.empty()) {
        out << "  groups that would be one if each value could move by one unit (" << unit << "):\n";
        for (const NearEqualGroups& ne : m.near_equal_groups) {
            out << "    groups " << ne.group_a << " (" << Tags(ne.tags_a) << ") and " << ne.group_b << " ("
                << Tags(ne.tags_b) << "): ";
            // Two groups can differ in several pairs; these follow each other after "; ",
            // group_a's side first in each.
            for (size_t i = 0; i < ne.differing.size(); ++i) {
                const MatchedPairs& d = ne.differing[i];
                out << (i ? "; " : "") << SizeText(d.diameter_a, d.z_a, r.val_digits, r.use_z) << " vs "
                    << SizeText(d.diameter_b, d.z_b, r.val_digits, r.use_z);
            }
            out << "\n";
        }
    }
    // This distance is a length already, unlike that of a boundary, and so goes to Finer without
    // UnitsToLength.
    if (!m.split_holes.empty()) {
        out << "  holes with centres closer than one unit (" << unit << "), split by the rounding:\n";
        for (const SplitHole& s : m.split_holes)
            out << "    holes " << s.hole_a << " (" << Tags(s.tags_a) << ") and " << s.hole_b << " ("
                << Tags(s.tags_b) << "): centres " << Finer(s.distance, r.val_digits) << " apart\n";
    }
    // The merged value prints with the count's decimals, its sizes with at least two more; with
    // the same number they would look alike.
    if (!m.merged_sizes.empty()) {
        out << "  distinct diameters that print as one:\n";
        for (const MergedSizes& ms : m.merged_sizes)
            out << "    --digits " << r.val_digits << " merges " << MergedList(ms, r.val_digits) << " into "
                << CountDecimals(ms.printed, r.val_digits) << " (group " << ms.group << ")\n";
    }
}

namespace {

// Shared by the full record and the list of one hole, so that both have the same keys. "distance"
// is a double and may be rounded, while "distance_in_units" carries the digits as text, "0.0" when
// there are none.
nlohmann::ordered_json NearBoundaryEntry(const NearBoundary& nb, int digits) {
    return {{"value", ValueKey(nb.what)},
            {"unrounded", nb.value},
            {"between", {CountDecimals(nb.below, digits), CountDecimals(nb.above, digits)}},
            {"distance", UnitsToLength(nb.distance, digits)},
            {"distance_in_units", "0." + (nb.distance.empty() ? "0" : nb.distance)}};
}

}  // namespace

nlohmann::ordered_json NearMissesJson(const NearMisses& m) {
    using Json = nlohmann::ordered_json;
    const int digits = m.rounding.val_digits;
    // With Z off the key "z" is absent, not null, so a reader has to test for it.
    auto pair = [&](double diameter, double z) {
        Json p = {{"diameter", CountDecimals(diameter, digits)}};
        if (m.rounding.use_z) p["z"] = CountDecimals(z, digits);
        return p;
    };
    // The lists start as arrays because a default Json is null: a list nothing is pushed to would
    // come out as null instead of [].
    Json out = {{"fraction", m.near.value},
                {"near_boundary", Json::array()},
                {"sizes_on_boundary", Json::array()},
                {"near_equal_groups", Json::array()},
                {"split_holes", Json::array()},
                {"merged_sizes", Json::array()}};
    for (const NearBoundary& nb : m.near_boundary) {
        Json entry = {{"hole", nb.hole}, {"tags", nb.tags}};
        // ordered_json keeps keys in the order they are added, so hole and tags stay ahead of the
        // merged keys.
        entry.update(NearBoundaryEntry(nb, digits));
        out["near_boundary"].push_back(entry);
    }
    // Nothing is left out for being said twice, as the transcript does: a diameter can stand here
    // and in near_boundary.
    for (const SizeOnBoundary& size : m.sizes_on_boundary)
        out["sizes_on_boundary"].push_back({{"unrounded", size.value},
                                            {"printed", CountDecimals(size.printed, digits)},
                                            {"standard", size.standard},
                                            {"holes", size.holes}});
    for (const NearEqualGroups& ne : m.near_equal_groups) {
        // Each element is an array of two objects, group_a's side and then group_b's.
        Json differing = Json::array();
        for (const MatchedPairs& d : ne.differing)
            differing.push_back({pair(d.diameter_a, d.z_a), pair(d.diameter_b, d.z_b)});
        out["near_equal_groups"].push_back(
            {{"groups", {ne.group_a, ne.group_b}}, {"tags", {ne.tags_a, ne.tags_b}}, {"differing", differing}});
    }
    for (const SplitHole& s : m.split_holes)
        out["split_holes"].push_back(
            {{"holes", {s.hole_a, s.hole_b}}, {"tags", {s.tags_a, s.tags_b}}, {"distance", s.distance}});
    for (const MergedSizes& ms : m.merged_sizes)
        out["merged_sizes"].push_back({{"group", ms.group},
                                       {"printed", CountDecimals(ms.printed, digits)},
                                       {"diameters", ms.diameters},
                                       {"tags", ms.tags}});
    return out;
}

// Each entry is its key and its unrounded value, in the order of near_boundary.
std::string NearBoundaryColumn(const NearMisses& m, int hole) {
    std::string out;
    for (const NearBoundary& nb : m.near_boundary)
        if (nb.hole == hole) out += (out.empty() ? "" : "; ") + std::string(ValueKey(nb.what)) + " " + Shortest(nb.value);
    return out;
}

// The entries match those of NearMissesJson but lack the hole and its tags, which the caller has
// to supply.
nlohmann::ordered_json NearBoundaryJson(const NearMisses& m, int hole) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const NearBoundary& nb : m.near_boundary)
        if (nb.hole == hole) list.push_back(NearBoundaryEntry(nb, m.rounding.val_digits));
    return list;
}

std::vector<NearMissLegendLine> NearMissLegend(const NearMisses& m) {
    using Mark = NearMissLegendLine::Mark;
    std::vector<NearMissLegendLine> lines;
    if (m.empty()) return lines;
    const std::string unit = OneUnit(m.rounding);
    // The legend counts holes, not values: entries for holes 3, 3 and 5 make "2 holes".
    std::vector<int> holes;
    for (const NearBoundary& nb : m.near_boundary)
        if (std::find(holes.begin(), holes.end(), nb.hole) == holes.end()) holes.push_back(nb.hole);
    if (!holes.empty()) {
        std::string which = holes.size() == 1 ? "a hole" : std::to_string(holes.size()) + " holes";
        lines.push_back({Mark::Halo, "highlighted: " + which + " with a value within " +
                                         Shortest(m.near.value) + " of a unit (" + unit +
                                         ") of a rounding boundary"});
    }
    // Pairs are counted here, so one pair reads "two holes", and a hole that is in two pairs
    // counts in both.
    if (!m.split_holes.empty()) {
        size_t n = m.split_holes.size();
        std::string which = n == 1 ? "two holes" : std::to_string(n) + " pairs of holes";
        lines.push_back(
            {Mark::SplitRing, "dashed red: " + which + " closer than one unit (" + unit + "), split by the rounding"});
    }
    // The two kinds without a mark share one closing line, as in "also 1 pair of groups one unit
    // apart and 2 merged sizes".
    std::vector<std::string> rest;
    if (size_t n = m.near_equal_groups.size())
        rest.push_back(std::to_string(n) + (n == 1 ? " pair of groups" : " pairs of groups") + " one unit apart");
    if (size_t n = m.merged_sizes.size()) rest.push_back(std::to_string(n) + (n == 1 ? " merged size" : " merged sizes"));
    // One or two entries are left at this point; the second is read when there are two.
    if (!rest.empty())
        lines.push_back({Mark::None, "also " + (rest.size() == 2 ? rest[0] + " and " + rest[1] : rest[0]) +
                                         " (listed under Near misses by orvelt count)"});
    return lines;
}

}  // namespace orvelt
