// Joining the arcs of a split circle into one full circular edge.
//
//   Interval, CoversCircle  the angles the arcs cover on one reference circle
//   JoinRings               arcs the topology links into a ring (shared vertices)
//   JoinByGeometry          arcs on one circle that cover it, linked or not
//   JoinSplitCircles        both, rings first
//
// Many exporters store a full circle as two or more arcs. Where the arcs
// share their vertices the topology says which belong together, and the
// geometry only has to confirm it: same circle, once round. The ends of such
// arcs often miss each other by more than the vertices' tolerance (gaps of a
// few tenths of a micrometre where the file states a precision of 10 µm), so
// a ring may leave gaps up to the file's precision, or twice its vertices'
// tolerance (each end within it of the vertex, on either side). Arcs that share no
// vertices (free arcs of a wireframe, edges of faces that were not sewn) are
// joined on their geometry alone, with the edges' own tolerances.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <ElCLib.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "model/circle_edges.h"

namespace orvelt::model {
namespace {

// A ring's gap is never more than this part of the radius, whatever
// precision the file claims: a rim with a visible gap is no circle.
constexpr double kMostRingGap = 0.01;

// The angular interval [start, start + span] that an arc covers, measured on
// the reference circle `ref` (same circle, maybe another X direction or the
// opposite axis).
struct Interval {
    double start, span;
};

Interval IntervalOn(const gp_Circ& ref, const EdgeItem& arc) {
    double span = arc.last - arc.first;
    bool same_sense = arc.circ.Axis().Direction().Dot(ref.Axis().Direction()) > 0;
    // Seen from the opposite axis the arc runs backwards: it starts at its end.
    gp_Pnt from = ElCLib::Value(same_sense ? arc.first : arc.last, arc.circ);
    return {ElCLib::Parameter(ref, from), span};
}

// True when the intervals together cover the whole circle, allowing gaps up
// to `gap` radians.
bool CoversCircle(std::vector<Interval> parts, double gap) {
    std::sort(parts.begin(), parts.end(),
              [](const Interval& a, const Interval& b) { return a.start < b.start; });
    double begin = parts[0].start;
    double reach = begin + parts[0].span;
    for (size_t k = 1; k < parts.size(); ++k) {
        if (parts[k].start > reach + gap) return false;
        reach = std::max(reach, parts[k].start + parts[k].span);
    }
    return reach >= begin + kTwoPi - gap;
}

bool OnOneCircle(const EdgeItem& a, const EdgeItem& b, double tol) {
    double r = a.circ.Radius();
    if (std::fabs(r - b.circ.Radius()) > tol) return false;
    if (a.circ.Location().Distance(b.circ.Location()) > tol) return false;
    // Axes parallel, either sign: the rim moves by about r·sin(angle).
    gp_Vec axis_a(a.circ.Axis().Direction()), axis_b(b.circ.Axis().Direction());
    return axis_a.Crossed(axis_b).Magnitude() * r <= tol;
}

class Joiner {
public:
    Joiner(std::vector<EdgeItem>& items, double tolerance, double file_precision)
        : items_(items), tolerance_(tolerance), precision_(file_precision) {
        for (size_t i = 0; i < items.size(); ++i) {
            const EdgeItem& it = items[i];
            if (it.keep && it.edge_type == kCircularEdge && !it.full) arcs_.push_back(i);
        }
    }

    int joined() const { return joined_; }
    int circles() const { return circles_; }

    // Arcs linked through shared vertices into components; a component that
    // is a simple ring (each of its vertices joins exactly two of its arc
    // ends) and goes once round one circle becomes one full edge.
    void JoinRings() {
        TopTools_IndexedMapOfShape vertices;
        std::vector<std::vector<size_t>> users;  // by vertex index - 1: positions in arcs_
        for (size_t a = 0; a < arcs_.size(); ++a)
            for (const TopoDS_Vertex& v : items_[arcs_[a]].ends) {
                if (v.IsNull()) continue;
                int k = vertices.Add(v);
                if (static_cast<int>(users.size()) < k) users.resize(k);
                users[k - 1].push_back(a);
            }
        std::vector<size_t> root(arcs_.size());
        std::iota(root.begin(), root.end(), 0);
        auto find = [&](size_t a) {
            while (root[a] != a) a = root[a] = root[root[a]];
            return a;
        };
        for (const std::vector<size_t>& at : users)
            for (size_t m = 0; m < at.size(); ++m)
                for (size_t n = m + 1; n < at.size(); ++n) {
                    const EdgeItem &x = items_[arcs_[at[m]]], &y = items_[arcs_[at[n]]];
                    if (x.on_face == y.on_face && OnOneCircle(x, y, RingTolerance({&x, &y})))
                        root[find(at[m])] = find(at[n]);
                }
        std::vector<std::vector<size_t>> rings(arcs_.size());
        for (size_t a = 0; a < arcs_.size(); ++a) rings[find(a)].push_back(arcs_[a]);
        for (const std::vector<size_t>& ring : rings)
            if (ring.size() >= 2 && IsSimpleRing(ring)) TryJoin(ring, true);
    }

    // The arcs not yet joined: those on one circle (found by a sweep along
    // X, as their centres lie within the tolerance in X) that cover it.
    void JoinByGeometry() {
        double max_tol = tolerance_;
        for (size_t i : arcs_) max_tol = std::max(max_tol, items_[i].tolerance);
        std::vector<size_t> arcs = arcs_;
        auto cx = [&](size_t i) { return items_[i].circ.Location().X(); };
        std::sort(arcs.begin(), arcs.end(), [&](size_t a, size_t b) { return cx(a) != cx(b) ? cx(a) < cx(b) : a < b; });
        for (size_t n = 0; n < arcs.size(); ++n) {
            size_t i = arcs[n];
            if (Joined(i)) continue;
            std::vector<size_t> group{i};
            for (size_t m = n + 1; m < arcs.size() && cx(arcs[m]) - cx(i) <= max_tol; ++m) {
                size_t j = arcs[m];
                if (Joined(j) || items_[j].on_face != items_[i].on_face) continue;
                double tol = std::max({tolerance_, items_[i].tolerance, items_[j].tolerance});
                if (OnOneCircle(items_[i], items_[j], tol)) group.push_back(j);
            }
            if (group.size() >= 2) TryJoin(group, false);
        }
    }

private:
    // A partial arc (one of arcs_) that was joined into a circle: the
    // circle's full edge, or one of its other parts, dropped.
    bool Joined(size_t i) const { return items_[i].full || !items_[i].keep; }

    // Positions within which arcs that share vertices are taken as one
    // circle: the file's precision, or twice the vertices' tolerance (each
    // end lies within it of the vertex, on either side).
    double RingTolerance(const std::vector<const EdgeItem*>& arcs) const {
        double tol = std::max(tolerance_, precision_);
        for (const EdgeItem* a : arcs) tol = std::max(tol, 2 * a->tolerance);
        return tol;
    }

    bool IsSimpleRing(const std::vector<size_t>& ring) const {
        TopTools_IndexedMapOfShape vertices;
        std::vector<int> ends;
        for (size_t i : ring) {
            const EdgeItem& it = items_[i];
            if (it.ends[0].IsNull() || it.ends[1].IsNull() || it.ends[0].IsSame(it.ends[1])) return false;
            for (const TopoDS_Vertex& v : it.ends) {
                int k = vertices.Add(v);
                if (static_cast<int>(ends.size()) < k) ends.resize(k, 0);
                ++ends[k - 1];
            }
        }
        return std::all_of(ends.begin(), ends.end(), [](int n) { return n == 2; });
    }

    // Joins `group` when its arcs cover their circle: with gaps up to the
    // arcs' tolerance; for a ring up to its RingTolerance, and then
    // once round only (their spans add up to a full turn), so that two
    // copies of one arc never pass for a circle.
    void TryJoin(const std::vector<size_t>& group, bool ring) {
        const gp_Circ& ref = items_[group[0]].circ;
        std::vector<const EdgeItem*> arcs;
        for (size_t g : group) arcs.push_back(&items_[g]);
        double tol = tolerance_;
        for (const EdgeItem* a : arcs) tol = std::max(tol, a->tolerance);
        if (ring) tol = RingTolerance(arcs);
        double gap = tol / ref.Radius();
        if (ring) gap = std::min(gap, kMostRingGap);
        std::vector<Interval> parts;
        double turn = 0;
        for (size_t g : group) {
            parts.push_back(IntervalOn(ref, items_[g]));
            turn += parts.back().span;
        }
        if (!CoversCircle(parts, gap)) return;
        if (ring && std::fabs(turn - kTwoPi) > gap * static_cast<double>(parts.size())) return;
        size_t keeper = *std::min_element(group.begin(), group.end());
        for (size_t g : group)
            if (g != keeper) items_[g].keep = false;
        items_[keeper].full = true;
        joined_ += static_cast<int>(group.size());
        ++circles_;
    }

    std::vector<EdgeItem>& items_;
    double tolerance_, precision_;
    std::vector<size_t> arcs_;        // indices of the partial circular arcs
    int joined_ = 0, circles_ = 0;
};

}  // namespace

int JoinSplitCircles(std::vector<EdgeItem>& items, double tolerance, double file_precision, int* circles_made) {
    Joiner joiner(items, tolerance, file_precision);
    joiner.JoinRings();
    joiner.JoinByGeometry();
    *circles_made += joiner.circles();
    return joiner.joined();
}

}  // namespace orvelt::model
