// Clusters by centre, then shape groups by the set of (diameter, Z) pattern
// pairs. The numbered steps follow the grouping algorithm of the tool.
#include "grouping.h"

#include <cstddef>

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
