// Clusters by centre, then shape groups by the set of (diameter, Z) pattern
// pairs. The numbered steps follow the grouping algorithm of the tool.
#include "grouping.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace {

// Whether every pattern pair of `row` is also one of `other`'s, counted as
// the tool counts it: for each pair of row, the first equal pair of other
// adds one match. Pairs within a row are distinct, so with rows of equal
// length a full count means equal sets.
std::size_t CountMatches(const GroupRow& row, const GroupRow& other) {
    std::size_t matches = 0;
    for (std::size_t k = 2; k + 1 < row.size(); k += 2) {
        for (std::size_t j = 2; j + 1 < other.size(); j += 2) {
            if (other[j] == row[k] && other[j + 1] == row[k + 1]) {
                ++matches;
                break;
            }
        }
    }
    return matches;
}

}  // namespace

bool GroupCircles(int n, CircleSource& source, GroupTable& d_grp, std::vector<int>& i_grp) {
    // 1.
    std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    i_grp.assign(count, -1);
    d_grp.clear();
    std::vector<int> i_mem;
    i_mem.reserve(count);

    // 2.
    for (int i0 = 0; i0 < n; ++i0) {
        if (source.IsNull(i0)) continue;
        if (!source.Unhighlight(i0)) return false;
        if (i_grp[i0] >= 0) continue;
        CircleMeasure m0;  // o_cen: the founder's centre
        if (!source.MeasureFounder(i0, &m0)) return false;

        // 2.5: the founder opens a new row.
        i_mem.push_back(i0);
        GroupRow founded(4);
        founded[0] = 1.0;
        founded[1] = 0.0;
        founded[2] = m0.diameter;
        founded[3] = m0.z;
        d_grp.push_back(founded);
        GroupRow& row = d_grp.back();

        // 2.6: candidates of the same centre join the cluster.
        for (int i1 = i0 + 1; i1 < n; ++i1) {
            if (i_grp[i1] >= 0 || source.IsNull(i1)) continue;
            CircleMeasure m1;  // t_cen: the candidate's centre
            bool other_centre = false;
            if (!source.MeasureCandidateOf(i1, &m1, &other_centre)) return false;
            if (other_centre || m0.x != m1.x || m0.y != m1.y) continue;
            if (m0.diameter == m1.diameter && m0.z == m1.z) {
                i_mem.push_back(i1);
                row[1] += 1.0;
                continue;
            }
            bool seen = false;
            for (std::size_t k = 2; k + 1 < row.size(); k += 2) {
                if (row[k] == m1.diameter && row[k + 1] == m1.z) {
                    i_mem.push_back(i1);
                    row[1] += 1.0;
                    seen = true;
                    break;
                }
            }
            if (!seen) {
                i_mem.push_back(i1);
                row.push_back(m1.diameter);
                row.push_back(m1.z);
            }
        }

        // 2.7: merge into the first earlier group with the same pattern set.
        std::size_t pairs = row.size() / 2 - 1;
        std::size_t matches = 0;
        std::size_t current = d_grp.size() - 1;
        for (std::size_t D = 0; D < current; ++D) {
            GroupRow& earlier = d_grp[D];
            if (earlier.size() != row.size()) continue;
            matches = CountMatches(row, earlier);
            if (matches == pairs) {
                for (std::size_t m = 0; m < i_mem.size(); ++m) i_grp[i_mem[m]] = static_cast<int>(D);
                earlier[0] += row[0];
                earlier[1] += row[1];
                d_grp.pop_back();
                break;
            }
            matches = 0;
        }

        // 2.8: not merged: the cluster keeps its own row.
        if (matches < 1) {
            for (std::size_t m = 0; m < i_mem.size(); ++m) i_grp[i_mem[m]] = static_cast<int>(current);
        }

        // 2.9.
        i_mem.clear();
    }

    // 3.
    return true;
}

namespace {

// Keys for values the grouping compares with ==: -0.0 is taken as 0.0 (they
// compare equal), and a NaN, equal to nothing, is never a key.
double KeyOf(double v) { return v + 0.0; }

std::size_t HashOf(const double* v, std::size_t n) {
    std::size_t h = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &v[i], sizeof bits);
        h = (h ^ static_cast<std::size_t>(bits ^ (bits >> 29))) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    }
    return h;
}

struct ValuesHash {
    std::size_t operator()(const std::vector<double>& v) const { return HashOf(v.data(), v.size()); }
};

// The cluster's row as the tool builds it: its founder's pair, then each
// member's pair unless it equals one already in the row (a duplicate).
GroupRow ClusterRow(const std::vector<CircleMeasure>& measures, const std::vector<std::size_t>& members) {
    const CircleMeasure& m0 = measures[members[0]];
    GroupRow row(4);
    row[0] = 1.0;
    row[1] = 0.0;
    row[2] = m0.diameter;
    row[3] = m0.z;
    for (std::size_t k = 1; k < members.size(); ++k) {
        const CircleMeasure& m1 = measures[members[k]];
        bool seen = false;
        for (std::size_t p = 2; p + 1 < row.size() && !seen; p += 2)
            seen = row[p] == m1.diameter && row[p + 1] == m1.z;
        if (seen) {
            row[1] += 1.0;
        } else {
            row.push_back(m1.diameter);
            row.push_back(m1.z);
        }
    }
    return row;
}

// The row's set of pairs as a key (sorted), or false when a value in it is
// NaN: such a pair equals no other, so its row joins no group and no row
// joins it.
bool PatternKey(const GroupRow& row, std::vector<double>* key) {
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t p = 2; p + 1 < row.size(); p += 2) {
        if (std::isnan(row[p]) || std::isnan(row[p + 1])) return false;
        pairs.emplace_back(KeyOf(row[p]), KeyOf(row[p + 1]));
    }
    std::sort(pairs.begin(), pairs.end());
    key->clear();
    for (const auto& pair : pairs) {
        key->push_back(pair.first);
        key->push_back(pair.second);
    }
    return true;
}

}  // namespace

void GroupMeasured(const std::vector<CircleMeasure>& measures, const std::vector<bool>& null, GroupTable& d_grp,
                   std::vector<int>& i_grp) {
    const std::size_t n = measures.size();
    i_grp.assign(n, -1);
    d_grp.clear();

    // Clusters: a founder takes every later circle at its X and Y, so a
    // cluster is all circles of one centre, founded by the first of them.
    std::vector<std::vector<std::size_t>> clusters;
    std::unordered_map<std::vector<double>, std::size_t, ValuesHash> cluster_at;
    std::vector<double> key(2);
    for (std::size_t i = 0; i < n; ++i) {
        if (null[i]) continue;
        const CircleMeasure& m = measures[i];
        if (std::isnan(m.x) || std::isnan(m.y)) {
            clusters.push_back(std::vector<std::size_t>(1, i));
            continue;
        }
        key[0] = KeyOf(m.x);
        key[1] = KeyOf(m.y);
        auto at = cluster_at.emplace(key, clusters.size());
        if (at.second) clusters.emplace_back();
        clusters[at.first->second].push_back(i);
    }

    // Shape groups: a cluster joins the earlier group with its set of pairs;
    // there is at most one, as a later cluster of the same set joins it.
    std::unordered_map<std::vector<double>, std::size_t, ValuesHash> group_of;
    for (const std::vector<std::size_t>& members : clusters) {
        GroupRow row = ClusterRow(measures, members);
        bool keyed = PatternKey(row, &key);
        std::size_t g = d_grp.size();
        if (keyed) {
            auto found = group_of.find(key);
            if (found != group_of.end()) g = found->second;
        }
        if (g < d_grp.size()) {
            d_grp[g][0] += row[0];
            d_grp[g][1] += row[1];
        } else {
            d_grp.push_back(row);
            if (keyed) group_of.emplace(key, g);
        }
        for (std::size_t i : members) i_grp[i] = static_cast<int>(g);
    }
}
