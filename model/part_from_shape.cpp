// Edges of an OpenCASCADE shape -> objects of a part model.
//
//   ToObject         an edge's object, with the arc record of a circular one
//   AddShapeObjects  the whole pass, in the order of the shape's edge map;
//                    the circles come from circle_edges.cpp and join_circles.cpp,
//                    what each edge bounds from hole_faces.cpp
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include "model/circle_edges.h"
#include "model/model_shape.h"

namespace orvelt::model {
namespace {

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

// The box around the shape on its exact geometry (not the control points of
// its splines, nor the edges' tolerances), in the part's unit. Unknown when
// OpenCASCADE cannot measure it.
Box BoxOf(const TopoDS_Shape& shape, double scale) {
    Box box;
    try {
        Bnd_Box bounds;
        BRepBndLib::AddOptimal(shape, bounds, false, false);
        if (bounds.IsVoid()) return box;
        bounds.SetGap(0.0);  // the geometry itself, not widened by a tolerance
        double lo[3], hi[3];
        bounds.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(lo[k]) || !std::isfinite(hi[k])) return box;
            box.min[k] = lo[k] * scale;
            box.max[k] = hi[k] * scale;
        }
        box.known = true;
    } catch (const Standard_Failure&) {
    }
    return box;
}

}  // namespace

void AddShapeObjects(const TopoDS_Shape& shape, double scale, double file_precision, const ImportOptions& options,
                     Part* part, ImportStats* stats) {
    if (options.model_box) part->box = BoxOf(shape, scale);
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
        if (it.on_face) ++stats->edges;
        // An edge that cannot be measured becomes no object.
        if (!MeasureItem(UnmeasuredItem::Kind::Edge, i, &part->unmeasured,
                         [&] { ClassifyEdge(edge, !options.raw_edges, &it); })) {
            it = EdgeItem();
            it.tag = i;
            it.keep = false;
            continue;
        }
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
        if (it.stored_as == kSplineEdge) ++stats->splines_as_circles;
        if (it.stored_as == kEllipticalEdge) ++stats->ellipses_as_circles;
    }
    std::string recognised = CurvesAsCircles(*stats);
    ReportProgress(options, "edges found: " + std::to_string(stats->edges) + " edges, " +
                        std::to_string(circular) + " circular, " + std::to_string(free_circles) +
                        " free circles" + (recognised.empty() ? "" : "; " + recognised));

    // Positions are compared to a millionth of the model's size, or to the
    // edges' own tolerance when that is larger.
    double size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                            (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (!options.raw_edges) {
        int circles_made = 0;
        stats->arcs_joined = JoinSplitCircles(items, 1e-6 * size, file_precision, &circles_made);
        ReportProgress(options, "arcs joined: " + std::to_string(stats->arcs_joined) + " arcs into " +
                            std::to_string(circles_made) + " full circles");
    }

    auto circle_of = [&](int index) -> const gp_Circ* {
        const EdgeItem& it = items[index - 1];
        return it.edge_type == kCircularEdge ? &it.circ : nullptr;
    };
    EdgeBounds bounds = ClassifyEdgeBounds(shape, edges, circle_of);
    part->unmeasured.insert(part->unmeasured.end(), bounds.unmeasured.begin(), bounds.unmeasured.end());
    for (const EdgeItem& it : items) {
        if (!it.keep) continue;
        part->objects.push_back(ToObject(it, scale, bounds.bounds[it.tag - 1]));
        const Object& obj = part->objects.back();
        if (obj.kind == ObjectKind::Circle) ++stats->free_circles;
        else if (obj.edge_type == kCircularEdge) ++stats->circular_edges;
        if (obj.bounds == Bounds::Hole && obj.edge_type == kCircularEdge && it.full) ++stats->hole_rims;
    }
    stats->derived_rims = RecogniseHoles(shape, edges, items, bounds, scale, 1e-6 * size, !options.raw_edges, part);
    stats->holes = static_cast<int>(part->holes.size());
    ReportProgress(options, "holes recognised: " + std::to_string(stats->holes) + " holes, " +
                        std::to_string(stats->derived_rims) + " of their rims derived");
}

}  // namespace orvelt::model
