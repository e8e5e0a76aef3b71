// Edges of an OpenCASCADE shape -> objects of a part model.
//
//   ClassifyEdge     curve type of one edge, arc record of a circular one
//   JoinSplitCircles arcs that together make one whole circle -> one full edge
//   AddShapeObjects  the whole pass, in the order of the shape's edge map;
//                    what each edge bounds comes from hole_faces.cpp
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include "model_shape.h"

namespace hostsim {
namespace import_detail {
namespace {

// One edge of the map on its way to becoming an object.
struct EdgeItem {
    int tag = 0;                      // index in the shape's edge map (1-based)
    bool on_face = false;             // edge of a solid, shell or face; else a free curve
    int edge_type = kOtherEdge;
    bool keep = true;                 // false: not representable, or joined into another
    // Circular edges only:
    gp_Circ circ;                     // the circle with the edge's location applied
    double first = 0, last = 0;       // parameter range = angles on `circ`
    double tolerance = 0;             // the edge's own tolerance (model units)
    bool full = false;                // covers the whole circle
};

int EdgeTypeOf(GeomAbs_CurveType type) {
    switch (type) {
        case GeomAbs_Line: return kLinearEdge;
        case GeomAbs_Circle: return kCircularEdge;
        case GeomAbs_Ellipse: return kEllipticalEdge;
        case GeomAbs_BezierCurve:
        case GeomAbs_BSplineCurve: return kSplineEdge;
        default: return kOtherEdge;
    }
}

// Fills the curve type of `edge` and, for a circle, its arc data. Edges with
// no curve at all (the degenerate edge at a cone's apex, a sphere's pole) are
// of the "other" type.
void ClassifyEdge(const TopoDS_Edge& edge, EdgeItem* item) {
    if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) {
        item->edge_type = kOtherEdge;
        return;
    }
    BRepAdaptor_Curve curve(edge);
    item->edge_type = EdgeTypeOf(curve.GetType());
    if (item->edge_type != kCircularEdge) return;
    item->circ = curve.Circle();
    item->first = curve.FirstParameter();
    item->last = curve.LastParameter();
    item->tolerance = BRep_Tool::Tolerance(edge);
    // Whole circle: the gap left between the ends is within the edge's
    // tolerance, or the edge starts and ends on one vertex.
    double span = item->last - item->first;
    double r = item->circ.Radius();
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(edge, v1, v2);
    bool closed = !v1.IsNull() && v1.IsSame(v2) && span > M_PI;
    item->full = closed || (kTwoPi - span) * r <= item->tolerance;
}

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

// Joins partial arcs that lie on one circle and together cover it into one
// full circular edge (or free circle: arcs are joined only with arcs of their
// own kind). The joined edge keeps the placement and tag of its part with the
// smallest tag; the other parts are dropped. Returns the number of arcs joined.
int JoinSplitCircles(std::vector<EdgeItem>& items, double base_tolerance, int* circles_made) {
    std::vector<size_t> arcs;
    double max_tol = base_tolerance;
    for (size_t i = 0; i < items.size(); ++i) {
        const EdgeItem& it = items[i];
        if (it.keep && it.edge_type == kCircularEdge && !it.full) {
            arcs.push_back(i);
            max_tol = std::max(max_tol, it.tolerance);
        }
    }
    // Sweep along X: arcs on one circle have centres within max_tol in X.
    auto cx = [&](size_t i) { return items[i].circ.Location().X(); };
    std::sort(arcs.begin(), arcs.end(), [&](size_t a, size_t b) {
        return cx(a) != cx(b) ? cx(a) < cx(b) : a < b;
    });
    std::vector<bool> used(items.size(), false);
    int joined = 0;
    for (size_t n = 0; n < arcs.size(); ++n) {
        size_t i = arcs[n];
        if (used[i]) continue;
        std::vector<size_t> group{i};
        for (size_t m = n + 1; m < arcs.size() && cx(arcs[m]) - cx(i) <= max_tol; ++m) {
            size_t j = arcs[m];
            if (used[j] || items[j].on_face != items[i].on_face) continue;
            double tol = std::max({base_tolerance, items[i].tolerance, items[j].tolerance});
            if (OnOneCircle(items[i], items[j], tol)) group.push_back(j);
        }
        if (group.size() < 2) continue;
        double tol = base_tolerance;
        for (size_t g : group) tol = std::max(tol, items[g].tolerance);
        const gp_Circ& ref = items[i].circ;
        std::vector<Interval> parts;
        for (size_t g : group) parts.push_back(IntervalOn(ref, items[g]));
        if (!CoversCircle(parts, tol / ref.Radius())) continue;
        size_t keeper = *std::min_element(group.begin(), group.end());
        for (size_t g : group) {
            used[g] = true;
            if (g != keeper) items[g].keep = false;
        }
        items[keeper].full = true;
        joined += static_cast<int>(group.size());
        ++*circles_made;
    }
    return joined;
}

Object ToObject(const EdgeItem& it, double scale, Bounds bounds) {
    Object obj;
    obj.tag = it.tag;
    obj.bounds = bounds;
    obj.kind = it.on_face ? ObjectKind::Edge : ObjectKind::Circle;
    obj.edge_type = it.on_face ? it.edge_type : kCircularEdge;
    obj.has_arc = it.edge_type == kCircularEdge;
    if (!obj.has_arc) return obj;
    const gp_Ax2& place = it.circ.Position();
    const gp_Dir* rows[3] = {&place.XDirection(), &place.YDirection(), &place.Direction()};
    gp_XYZ loc = place.Location().XYZ() * scale;
    for (int r = 0; r < 3; ++r) {
        obj.matrix[3 * r + 0] = rows[r]->X();
        obj.matrix[3 * r + 1] = rows[r]->Y();
        obj.matrix[3 * r + 2] = rows[r]->Z();
        obj.arc_center[r] = rows[r]->XYZ().Dot(loc);
    }
    obj.radius = it.circ.Radius() * scale;
    if (it.full) {
        obj.start_angle = 0;
        obj.end_angle = kTwoPi;
    } else {
        obj.start_angle = it.first;
        obj.end_angle = it.last;
    }
    return obj;
}

void Report(const ImportOptions& options, const std::string& text) {
    if (options.progress) options.progress(text);
}

}  // namespace

void AddShapeObjects(const TopoDS_Shape& shape, double scale, const ImportOptions& options,
                     Part* part, ImportStats* stats) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopTools_MapOfShape face_edges;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            face_edges.Add(e.Current());

    std::vector<EdgeItem> items(edges.Extent());
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any_circle = false;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        EdgeItem& it = items[i - 1];
        it.tag = i;
        it.on_face = face_edges.Contains(edge);
        ClassifyEdge(edge, &it);
        if (it.on_face) ++stats->edges;
        // Free curves other than circles have no object kind in the part.
        if (!it.on_face && it.edge_type != kCircularEdge) it.keep = false;
        if (it.keep && it.edge_type == kCircularEdge) {
            gp_XYZ c = it.circ.Location().XYZ();
            double r = it.circ.Radius();
            for (int k = 0; k < 3; ++k) {
                double v = c.Coord(k + 1);
                lo[k] = any_circle ? std::min(lo[k], v - r) : v - r;
                hi[k] = any_circle ? std::max(hi[k], v + r) : v + r;
            }
            any_circle = true;
        }
    }
    int circular = 0, free_circles = 0;
    for (const EdgeItem& it : items) {
        if (!it.keep || it.edge_type != kCircularEdge) continue;
        ++(it.on_face ? circular : free_circles);
    }
    Report(options, "edges found: " + std::to_string(stats->edges) + " edges, " +
                        std::to_string(circular) + " circular, " + std::to_string(free_circles) +
                        " free circles");

    // Positions are compared to a millionth of the model's size, or to the
    // edges' own tolerance when that is larger.
    double size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                            (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (!options.raw_edges) {
        int circles_made = 0;
        stats->arcs_joined = JoinSplitCircles(items, 1e-6 * size, &circles_made);
        Report(options, "arcs joined: " + std::to_string(stats->arcs_joined) + " arcs into " +
                            std::to_string(circles_made) + " full circles");
    }

    EdgeBounds bounds = ClassifyEdgeBounds(shape, edges);
    for (const EdgeItem& it : items) {
        if (!it.keep) continue;
        part->objects.push_back(ToObject(it, scale, bounds.bounds[it.tag - 1]));
        const Object& obj = part->objects.back();
        if (obj.kind == ObjectKind::Circle) ++stats->free_circles;
        else if (obj.edge_type == kCircularEdge) ++stats->circular_edges;
        if (obj.bounds == Bounds::Hole && obj.edge_type == kCircularEdge && it.full) ++stats->hole_rims;
    }
    // An arc joined into another edge is part of that full circle.
    auto rim = [&](int index) {
        const EdgeItem& it = items[index - 1];
        if (it.edge_type != kCircularEdge) return RimState::NotCircular;
        return it.full || !it.keep ? RimState::FullCircle : RimState::Arc;
    };
    part->rimless_holes = FindRimlessHoles(bounds, rim, scale, 1e-6 * size);
    stats->rimless_holes = static_cast<int>(part->rimless_holes.size());
}

}  // namespace import_detail
}  // namespace hostsim
