/*
 * Prints near misses that have already been found, in three forms: the text section, the JSON
 * member and one cell of a table row. No judging happens here; the lists arrive filled in a
 * NearMisses, and CountRounding supplies the number of decimals. The two writers walk the same
 * four lists in the same order, and both turn a boundary distance, held as decimal digits of one
 * unit, into a length through UnitsToLength. Nothing is kept between calls, so they can come in
 * any order.
 */
#include "near_misses_report.h"

#include <algorithm>
#include <cstdlib>

#include "core/round_digits.h"
#include "hostsim/number_text.h"

namespace orvelt {

namespace {

// Tag lists stay readable on a big part: the first eight, then how many more.
const size_t kTagsShown = 8;

// Ten tags give the first eight and then "and 2 more". Exactly one tag takes the singular; an
// empty list still gives the word "tags " with nothing after it.
std::string Tags(const std::vector<int>& tags) {
    std::string out = tags.size() == 1 ? "tag " : "tags ";
    for (size_t i = 0; i < tags.size() && i < kTagsShown; ++i) out += (i ? ", " : "") + std::to_string(tags[i]);
    if (tags.size() > kTagsShown) out += " and " + std::to_string(tags.size() - kTagsShown) + " more";
    return out;
}

std::string Fixed(double v, int digits) {
    std::string s;
    AppendFixed(s, v, digits);
    return s;
}

// A length with the count's decimals and two more: finer than the report,
// fine enough to show a fraction of its unit.
std::string Finer(double v, int digits) { return Fixed(v, digits + 2); }

// 0.<decimals> of a unit as a length.
double UnitsToLength(const std::string& decimals, int digits) {
    // The number is put together as text and read once, so strtod does the only rounding: decimals
    // "25" with 3 digits become "0.25e-3", which is 0.00025. An empty string counts as a distance
    // of zero.
    return std::strtod(("0." + (decimals.empty() ? std::string("0") : decimals) + "e-" + std::to_string(digits)).c_str(),
                       nullptr);
}

std::string Pair(const RoundedPair& p, const CountRounding& r) {
    std::string out = "\xc3\x98" + Fixed(p.diameter, r.digits);  // Ø
    if (r.use_z) out += " Z " + Fixed(p.z, r.digits);
    return out;
}

// The distinct diameters of a merged size, with as many decimals as it takes
// to tell them apart (the count's and two more at least).
std::string MergedList(const MergedSizes& m, int digits) {
    int shown = digits + 2;
    // Diameters are compared as printed text, so two that differ only beyond the given decimals
    // count as one.
    auto distinct = [&](int decimals) {
        std::vector<std::string> texts;
        for (double d : m.diameters) {
            std::string t = Fixed(d, decimals);
            if (std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
        }
        return texts;
    };
    // With 0 digits, 5.0001 and 5.0004 start at two decimals, where both read 5.00, and part at
    // four. The search ends as soon as two texts differ, so a third diameter may still share a
    // text; 17 stops it when all values are equal.
    std::vector<std::string> texts = distinct(shown);
    while (texts.size() < 2 && shown < 17) texts = distinct(++shown);
    // Five or more texts shrink to a range. The number in front counts the stored diameters, not
    // the different texts.
    if (texts.size() > 4) {
        auto [lo, hi] = std::minmax_element(m.diameters.begin(), m.diameters.end());
        return std::to_string(m.diameters.size()) + " diameters from \xc3\x98" + Fixed(*lo, shown) + " to \xc3\x98" +
               Fixed(*hi, shown);
    }
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == texts.size() ? " and " : ", ") + std::string("\xc3\x98") + texts[i];
    return out;
}

}  // namespace

void WriteNearMisses(std::ostream& out, const NearMisses& m, const CountRounding& r, const NearFraction& near) {
    if (m.empty()) return;
    // One unit of the last decimal as text: 3 digits give 1e-3, printed "0.001".
    const std::string unit = Fixed(std::strtod(("1e-" + std::to_string(r.digits)).c_str(), nullptr), r.digits);
    out << "\nNear misses: where rounding to " << r.digits << (r.digits == 1 ? " decimal" : " decimals")
        << " decided the count\n";
    if (!m.near_boundary.empty()) {
        out << "  within " << hostsim::ShortestText(near.value) << " of a unit (" << unit << ") of a rounding boundary:\n";
        for (const NearBoundary& nb : m.near_boundary)
            out << "    hole " << nb.hole << " (" << Tags(nb.tags) << "): " << ValueName(nb.what) << " "
                << hostsim::ShortestText(nb.value) << " sits " << Finer(UnitsToLength(nb.distance, r.digits), r.digits)
                << " from the boundary between " << Fixed(nb.below, r.digits) << " and " << Fixed(nb.above, r.digits)
                << "\n";
    }
    if (!m.near_equal_groups.empty()) {
        out << "  groups that would be one if each value could move by one unit (" << unit << "):\n";
        for (const NearEqualGroups& ne : m.near_equal_groups) {
            out << "    groups " << ne.group_a << " (" << Tags(ne.tags_a) << ") and " << ne.group_b << " ("
                << Tags(ne.tags_b) << "): ";
            // The two lists run in step and the first one's length governs, so pairs_b must hold
            // at least as many entries as pairs_a.
            for (size_t i = 0; i < ne.pairs_a.size(); ++i)
                out << (i ? "; " : "") << Pair(ne.pairs_a[i], r) << " vs " << Pair(ne.pairs_b[i], r);
            out << "\n";
        }
    }
    if (!m.split_holes.empty()) {
        out << "  holes with centres closer than one unit (" << unit << "), split by the rounding:\n";
        for (const SplitHole& s : m.split_holes)
            out << "    holes " << s.hole_a << " (" << Tags(s.tags_a) << ") and " << s.hole_b << " ("
                << Tags(s.tags_b) << "): centres " << Finer(s.distance, r.digits) << " apart\n";
    }
    if (!m.merged_sizes.empty()) {
        out << "  distinct diameters that print as one:\n";
        for (const MergedSizes& ms : m.merged_sizes)
            out << "    --digits " << r.digits << " merges " << MergedList(ms, r.digits) << " into "
                << Fixed(ms.printed, r.digits) << " (group " << ms.group << ")\n";
    }
}

nlohmann::json NearMissesToJson(const NearMisses& m, const CountRounding& r, const NearFraction& near) {
    using nlohmann::json;
    // z goes into the record whether or not Z takes part in the count, while Pair leaves it out of
    // the text when it does not.
    auto pair = [](const RoundedPair& p) { return json{{"diameter", p.diameter}, {"z", p.z}}; };
    // Each list begins as an explicit array so that an empty one is written as [] and not as null.
    json out = {{"fraction", near.value},
                {"near_boundary", json::array()},
                {"near_equal_groups", json::array()},
                {"split_holes", json::array()},
                {"merged_sizes", json::array()}};
    for (const NearBoundary& nb : m.near_boundary) {
        // Kept as text beside the length, so that the digits of the distance reach the reader
        // without passing through a double.
        std::string units = "0." + (nb.distance.empty() ? std::string("0") : nb.distance);
        out["near_boundary"].push_back({{"hole", nb.hole},
                                        {"tags", nb.tags},
                                        {"value", ValueKey(nb.what)},
                                        {"unrounded", nb.value},
                                        {"between", {nb.below, nb.above}},
                                        {"distance", UnitsToLength(nb.distance, r.digits)},
                                        {"distance_in_units", units}});
    }
    for (const NearEqualGroups& ne : m.near_equal_groups) {
        json pairs = json::array();
        for (size_t i = 0; i < ne.pairs_a.size(); ++i) pairs.push_back({pair(ne.pairs_a[i]), pair(ne.pairs_b[i])});
        out["near_equal_groups"].push_back(
            {{"groups", {ne.group_a, ne.group_b}}, {"tags", {ne.tags_a, ne.tags_b}}, {"differing_pairs", pairs}});
    }
    for (const SplitHole& s : m.split_holes)
        out["split_holes"].push_back(
            {{"holes", {s.hole_a, s.hole_b}}, {"tags", {s.tags_a, s.tags_b}}, {"distance", s.distance}});
    for (const MergedSizes& ms : m.merged_sizes)
        out["merged_sizes"].push_back(
            {{"group", ms.group}, {"printed", ms.printed}, {"diameters", ms.diameters}, {"tags", ms.tags}});
    return out;
}

std::string NearBoundaryColumn(const NearMisses& m, int hole) {
    std::string out;
    // A hole can match several entries; each gives its key and its unrounded value, in list order.
    for (const NearBoundary& nb : m.near_boundary)
        if (nb.hole == hole) out += (out.empty() ? "" : "; ") + std::string(ValueKey(nb.what)) + " " + hostsim::ShortestText(nb.value);
    return out;
}

}  // namespace orvelt
