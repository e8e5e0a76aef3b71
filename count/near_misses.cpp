// Sections: decimal fractions; near-boundary values; near-equal groups;
// split holes; merged sizes.
#include "count/near_misses.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "core/round_digits.h"
#include "core/settings.h"
#include "hostsim/number_text.h"

namespace orvelt {

namespace {

std::string StripTrailingZeros(std::string digits) {
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// The printed value as a whole number of units (its text without the point),
// false when it does not fit.
bool PrintedUnits(double rounded, int digits, long long* units) {
    std::string text;
    AppendFixed(text, rounded, digits);
    bool negative = !text.empty() && text[0] == '-';
    std::string whole;
    for (char c : text)
        if (c >= '0' && c <= '9') whole += c;
    if (whole.empty() || whole.size() > 17) return false;
    *units = std::atoll(whole.c_str());
    if (negative) *units = -*units;
    return true;
}

void AddTag(std::vector<int>* tags, int tag) {
    if (std::find(tags->begin(), tags->end(), tag) == tags->end()) tags->push_back(tag);
}

}  // namespace

// ---- decimal fractions ----

bool ParseNearFraction(const std::string& text, NearFraction* out, std::string* error) {
    double v = 0;
    if (!hostsim::ReadDecimal(text, &v) || !(v >= 0.0 && v <= kMaxNearFraction)) {
        *error = "--near expects a fraction of one unit of the last decimal from 0 to 0.5 (0.05 is 5 %), not '" +
                 text + "'";
        return false;
    }
    // The shortest fixed text that reads back as v: the user's own decimal.
    char buf[400];
    auto printed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string fixed(buf, printed.ptr);
    size_t point = fixed.find('.');
    out->value = v;
    out->decimals = point == std::string::npos ? "" : StripTrailingZeros(fixed.substr(point + 1));
    return true;
}

std::string DistanceFromHalf(const std::string& fraction) {
    std::string f = fraction.empty() ? "0" : fraction;
    if (f[0] >= '5') {
        f[0] = static_cast<char>(f[0] - 5);
        return StripTrailingZeros(f);
    }
    // 0.5 - 0.f, digit by digit from the last.
    std::string half(f.size(), '0');
    half[0] = '5';
    int borrow = 0;
    for (size_t i = f.size(); i-- > 0;) {
        int d = (half[i] - '0') - (f[i] - '0') - borrow;
        borrow = d < 0;
        half[i] = static_cast<char>('0' + (d < 0 ? d + 10 : d));
    }
    return StripTrailingZeros(half);
}

bool DecimalsAtMost(const std::string& a, const std::string& b) {
    size_t n = std::max(a.size(), b.size());
    std::string pa = a + std::string(n - a.size(), '0'), pb = b + std::string(n - b.size(), '0');
    return pa <= pb;
}

double UnitLength(int digits) { return std::strtod(("1e-" + std::to_string(digits)).c_str(), nullptr); }

bool SameSize(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

const char* ValueName(MeasuredValue what) {
    switch (what) {
    case MeasuredValue::Diameter: return "diameter";
    case MeasuredValue::X: return "centre X";
    case MeasuredValue::Y: return "centre Y";
    case MeasuredValue::Z: return "centre Z";
    }
    return "";
}

const char* ValueKey(MeasuredValue what) {
    switch (what) {
    case MeasuredValue::Diameter: return "diameter";
    case MeasuredValue::X: return "x";
    case MeasuredValue::Y: return "y";
    case MeasuredValue::Z: return "z";
    }
    return "";
}

namespace {

// ---- near-boundary values ----

void FindNearBoundary(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding,
                      const NearFraction& near, NearMisses* out) {
    // One entry per hole, kind and value: the circles of a hole usually share
    // their centre, and a counterbore's two circles their diameter with none.
    std::map<std::tuple<int, int, double>, size_t> index;
    for (const MeasuredCircle& c : circles) {
        const std::pair<MeasuredValue, double> values[] = {
            {MeasuredValue::Diameter, c.diameter}, {MeasuredValue::X, c.x}, {MeasuredValue::Y, c.y},
            {MeasuredValue::Z, c.z}};
        for (const auto& [what, value] : values) {
            if (what == MeasuredValue::Z && !rounding.use_z) continue;
            RoundingCut cut = CutOfRoundDigits(value, rounding.val_digits);
            if (!cut.cut) continue;
            std::string distance = DistanceFromHalf(cut.fraction);
            if (!DecimalsAtMost(distance, near.decimals)) continue;
            auto key = std::make_tuple(c.hole, static_cast<int>(what), value);
            auto found = index.find(key);
            if (found == index.end()) {
                NearBoundary nb;
                nb.hole = c.hole;
                nb.what = what;
                nb.value = value;
                // lower is the kept digits, towards zero: below for a positive value.
                bool negative = std::signbit(value);
                nb.below = negative ? cut.upper : cut.lower;
                nb.above = negative ? cut.lower : cut.upper;
                nb.distance = distance;
                found = index.emplace(key, out->near_boundary.size()).first;
                out->near_boundary.push_back(nb);
            }
            AddTag(&out->near_boundary[found->second].tags, c.tag);
        }
    }
    std::stable_sort(out->near_boundary.begin(), out->near_boundary.end(),
                     [](const NearBoundary& a, const NearBoundary& b) {
                         return std::make_tuple(a.hole, static_cast<int>(a.what), a.value) <
                                std::make_tuple(b.hole, static_cast<int>(b.what), b.value);
                     });
}

// ---- near-equal groups ----

struct GroupPattern {
    int group = 0;
    std::vector<int> tags;
    std::vector<std::pair<double, double>> pairs;        // (diameter, z) as the report prints them
    std::vector<std::pair<long long, long long>> units;  // the same in units
    bool fits = true;                          // every value fits in units
};

// Within one unit in every value of the pair.
bool WithinAUnit(const std::pair<long long, long long>& a, const std::pair<long long, long long>& b) {
    return std::llabs(a.first - b.first) <= 1 && std::llabs(a.second - b.second) <= 1;
}

// Kuhn's augmenting path from a's pair i; match_of_b[j] is the pair of a
// matched to b's pair j, or -1.
bool Augment(const GroupPattern& a, const GroupPattern& b, size_t i, std::vector<bool>* seen,
             std::vector<int>* match_of_b) {
    for (size_t j = 0; j < b.units.size(); ++j) {
        if ((*seen)[j] || !WithinAUnit(a.units[i], b.units[j])) continue;
        (*seen)[j] = true;
        int held = (*match_of_b)[j];
        if (held < 0 || Augment(a, b, static_cast<size_t>(held), seen, match_of_b)) {
            (*match_of_b)[j] = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// A perfect matching of a's pairs to b's, each within one unit: the rows
// would be equal as sets if every value could move by a unit. A matching,
// not a pair-by-pair search, as a near pair taken early can be the only
// partner of a later one.
bool MatchWithinAUnit(const GroupPattern& a, const GroupPattern& b, std::vector<int>* match_of_b) {
    match_of_b->assign(b.units.size(), -1);
    for (size_t i = 0; i < a.units.size(); ++i) {
        std::vector<bool> seen(b.units.size(), false);
        if (!Augment(a, b, i, &seen, match_of_b)) return false;
    }
    return true;
}

void FindNearEqualGroups(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding,
                         NearMisses* out) {
    std::map<int, GroupPattern> groups;
    for (const MeasuredCircle& c : circles) {
        GroupPattern& g = groups[c.group];
        g.group = c.group;
        g.tags.push_back(c.tag);
        std::pair<double, double> p(RoundDigits(c.diameter, rounding.val_digits),
                                    rounding.use_z ? RoundDigits(c.z, rounding.val_digits) : 0.0);
        if (std::find(g.pairs.begin(), g.pairs.end(), p) != g.pairs.end()) continue;
        std::pair<long long, long long> u(0, 0);
        g.fits = g.fits && PrintedUnits(p.first, rounding.val_digits, &u.first) &&
                 (!rounding.use_z || PrintedUnits(p.second, rounding.val_digits, &u.second));
        g.pairs.push_back(p);
        g.units.push_back(u);
    }
    for (auto a = groups.begin(); a != groups.end(); ++a) {
        for (auto b = std::next(a); b != groups.end(); ++b) {
            const GroupPattern &ga = a->second, &gb = b->second;
            if (!ga.fits || !gb.fits || ga.pairs.size() != gb.pairs.size()) continue;
            std::vector<int> match_of_b;
            if (!MatchWithinAUnit(ga, gb, &match_of_b)) continue;
            NearEqualGroups ne;
            ne.group_a = ga.group;
            ne.group_b = gb.group;
            ne.tags_a = ga.tags;
            ne.tags_b = gb.tags;
            for (size_t i = 0; i < ga.pairs.size(); ++i) {
                size_t j = std::find(match_of_b.begin(), match_of_b.end(), static_cast<int>(i)) - match_of_b.begin();
                if (ga.units[i] == gb.units[j]) continue;
                MatchedPairs d;
                d.diameter_a = ga.pairs[i].first;
                d.z_a = ga.pairs[i].second;
                d.diameter_b = gb.pairs[j].first;
                d.z_b = gb.pairs[j].second;
                ne.differing.push_back(d);
            }
            out->near_equal_groups.push_back(ne);
        }
    }
}

// ---- split holes ----

void FindSplitHoles(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding, NearMisses* out) {
    const double unit = UnitLength(rounding.val_digits);
    std::map<int, std::vector<int>> tags_of_hole;
    // Each hole once per distinct centre: the circles of a hole mostly share it.
    std::vector<const MeasuredCircle*> centres;
    std::map<std::tuple<int, double, double>, bool> seen;
    for (const MeasuredCircle& c : circles) {
        tags_of_hole[c.hole].push_back(c.tag);
        if (seen.emplace(std::make_tuple(c.hole, c.x, c.y), true).second) centres.push_back(&c);
    }
    // Cells one unit square: two centres closer than a unit lie in the same
    // cell or in neighbouring ones, so a column of holes at one X costs no
    // more than any other layout.
    auto cell_of = [unit](const MeasuredCircle& c) { return std::make_pair(std::floor(c.x / unit), std::floor(c.y / unit)); };
    std::map<std::pair<double, double>, std::vector<size_t>> cells;
    for (size_t i = 0; i < centres.size(); ++i) cells[cell_of(*centres[i])].push_back(i);
    std::map<std::pair<int, int>, double> closest;
    for (size_t i = 0; i < centres.size(); ++i) {
        const MeasuredCircle& a = *centres[i];
        auto cell = cell_of(a);
        for (double dx = -1; dx <= 1; ++dx) {
            for (double dy = -1; dy <= 1; ++dy) {
                auto found = cells.find({cell.first + dx, cell.second + dy});
                if (found == cells.end()) continue;
                for (size_t j : found->second) {
                    const MeasuredCircle& b = *centres[j];
                    if (j <= i || a.hole == b.hole) continue;
                    double d = std::hypot(a.x - b.x, a.y - b.y);
                    if (!(d < unit)) continue;
                    auto key = std::minmax(a.hole, b.hole);
                    auto it = closest.find(key);
                    if (it == closest.end() || d < it->second) closest[key] = d;
                }
            }
        }
    }
    for (const auto& [holes, distance] : closest) {
        SplitHole s;
        s.hole_a = holes.first;
        s.hole_b = holes.second;
        s.tags_a = tags_of_hole[holes.first];
        s.tags_b = tags_of_hole[holes.second];
        s.distance = distance;
        out->split_holes.push_back(s);
    }
}

// ---- merged sizes ----

void FindMergedSizes(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding, NearMisses* out) {
    std::map<std::pair<int, double>, size_t> index;  // (group, printed diameter)
    std::vector<MergedSizes> all;
    for (const MeasuredCircle& c : circles) {
        double printed = RoundDigits(c.diameter, rounding.val_digits);
        auto key = std::make_pair(c.group, printed);
        auto found = index.find(key);
        if (found == index.end()) {
            MergedSizes m;
            m.group = c.group;
            m.printed = printed;
            found = index.emplace(key, all.size()).first;
            all.push_back(m);
        }
        MergedSizes& m = all[found->second];
        m.tags.push_back(c.tag);
        bool known = false;
        for (double d : m.diameters) known = known || SameSize(d, c.diameter);
        if (!known) m.diameters.push_back(c.diameter);
    }
    for (MergedSizes& m : all)
        if (m.diameters.size() > 1) out->merged_sizes.push_back(m);
    std::stable_sort(out->merged_sizes.begin(), out->merged_sizes.end(),
                     [](const MergedSizes& a, const MergedSizes& b) { return a.group < b.group; });
}

}  // namespace

NearMisses FindNearMisses(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding,
                          const NearFraction& near) {
    i_mtx_digits = rounding.mtx_digits;
    NearMisses out;
    out.rounding = rounding;
    out.near = near;
    FindNearBoundary(circles, rounding, near, &out);
    FindNearEqualGroups(circles, rounding, &out);
    FindSplitHoles(circles, rounding, &out);
    FindMergedSizes(circles, rounding, &out);
    return out;
}

}  // namespace orvelt
