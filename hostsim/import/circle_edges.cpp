// The curve type of an edge, and the circle a circular edge lies on.
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>

#include "circle_edges.h"

namespace hostsim {
namespace import_detail {
namespace {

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

}  // namespace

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
    TopExp::Vertices(edge, item->ends[0], item->ends[1]);
    item->tolerance = BRep_Tool::Tolerance(edge);
    for (const TopoDS_Vertex& v : item->ends)
        if (!v.IsNull()) item->tolerance = std::max(item->tolerance, BRep_Tool::Tolerance(v));
    // Whole circle: the gap left between the ends is within the tolerance,
    // or the edge starts and ends on one vertex.
    double span = item->last - item->first;
    double r = item->circ.Radius();
    bool closed = !item->ends[0].IsNull() && item->ends[0].IsSame(item->ends[1]) && span > M_PI;
    item->full = closed || (kTwoPi - span) * r <= item->tolerance;
}

}  // namespace import_detail
}  // namespace hostsim
