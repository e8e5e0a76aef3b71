// The curve type of an edge, and the circle a circular edge lies on.
//
//   EdgeTypeOf      OpenCASCADE's curve type -> the part model's edge type
//   CircleOfCurve   the circle a B-spline, Bezier or ellipse lies on, if any
//   ClassifyEdge    both, for one edge
//
// Many exporters write every curve as a B-spline (a NURBS circle is exact),
// some a circle as an ellipse with equal axes. The host shows such an edge
// as what it is, a circle, so the importer does too: a curve that keeps
// within the edge's tolerance of one circle, turning one way round it, is
// taken as that circle, and the edge as circular (whole or an arc).
#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <gce_MakeCirc.hxx>
#include <gp_Elips.hxx>

#include "model/circle_edges.h"

namespace orvelt::model {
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

// True when the middle one of three points lies within `tol` of the line
// through the outer two, or two of them within `tol` of each other.
bool OnOneLine(const gp_Pnt& a, const gp_Pnt& mid, const gp_Pnt& b, double tol) {
    gp_Vec chord(a, b), to_mid(a, mid);
    double length = chord.Magnitude();
    if (length <= tol || to_mid.Magnitude() <= tol || mid.Distance(b) <= tol) return true;
    return chord.Crossed(to_mid).Magnitude() / length <= tol;
}

// Points tested along a spline: a few in each span between knots (or per
// pole of a Bezier curve), enough that a curve leaving the circle between two
// of them cannot hide; bounded, since a circle needs few knots.
int SamplesOf(const BRepAdaptor_Curve& curve) {
    int spans = curve.GetType() == GeomAbs_BSplineCurve ? curve.NbKnots() - 1 : curve.NbPoles();
    return std::min(std::max(4 * spans * std::max(curve.Degree(), 1), 32), 1024);
}

// A circle fitted through three points, its centre, axis and radius to the
// precision of the fit.
gp_Circ RoundedFit(const gp_Circ& c) {
    const gp_Pnt& o = c.Location();
    const gp_Dir& z = c.Axis().Direction();
    double r = c.Radius(), size = std::max(r, o.XYZ().Modulus());
    gp_Pnt centre(FitRounded(o.X(), size), FitRounded(o.Y(), size), FitRounded(o.Z(), size));
    gp_Dir axis(FitRounded(z.X(), 1), FitRounded(z.Y(), 1), FitRounded(z.Z(), 1));
    return gp_Circ(gp_Ax2(centre, axis, c.XAxis().Direction()), FitRounded(r, r));
}

// The circle the curve of `curve` lies on within `tol`, turning one way
// round it (its axis set so that the curve runs counter-clockwise), with the
// angles of the curve's ends on it. False when the curve lies on no circle.
bool CircleOfCurve(const BRepAdaptor_Curve& curve, double tol, gp_Circ* circ, double* first, double* last) {
    const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
    if (!(t1 > t0)) return false;
    if (curve.GetType() == GeomAbs_Ellipse) {
        gp_Elips e = curve.Ellipse();
        if (e.MajorRadius() - e.MinorRadius() > tol) return false;
        // Its parameter is the angle on its own placement, as a circle's.
        *circ = gp_Circ(e.Position(), (e.MajorRadius() + e.MinorRadius()) / 2);
        *first = t0;
        *last = t1;
        return true;
    }
    // Three points the circle must pass through: the ends and the middle of
    // an open curve, three points a third of the way apart on a closed one.
    gp_Pnt a = curve.Value(t0), b = curve.Value(t1);
    bool closed = a.Distance(b) <= tol;
    gp_Pnt p2 = curve.Value(t0 + (t1 - t0) / (closed ? 3 : 2));
    gp_Pnt p3 = closed ? curve.Value(t0 + 2 * (t1 - t0) / 3) : b;
    // Points on one line (a line or a point stored as a spline) are on no
    // circle; OpenCASCADE's circle through three points throws on some such
    // points instead of saying so. The geometric confusion decides, not the
    // edge's tolerance, which can be larger than a small circle.
    if (OnOneLine(a, p2, p3, Precision::Confusion())) return false;
    gce_MakeCirc make(a, p2, p3);
    if (!make.IsDone()) return false;
    gp_Circ c = make.Value();
    gp_Vec turn = gp_Vec(a, p2).Crossed(gp_Vec(p2, p3));
    if (turn.Dot(gp_Vec(c.Axis().Direction())) < 0)
        c = gp_Circ(gp_Ax2(c.Location(), c.Axis().Direction().Reversed(), c.XAxis().Direction()), c.Radius());
    c = RoundedFit(c);
    // Every sample on the circle, each a step further round it.
    const int n = SamplesOf(curve);
    const double start = ElCLib::Parameter(c, a);
    double angle = start, turned = 0;
    for (int k = 1; k <= n; ++k) {
        gp_Pnt p = curve.Value(t0 + (t1 - t0) * k / n);
        if (c.Distance(p) > tol) return false;
        double next = ElCLib::Parameter(c, p);
        double step = WrappedAngle(next - angle);
        if (step * c.Radius() < -tol) return false;  // turns back
        turned += step;
        angle = next;
    }
    if (turned > kTwoPi + tol / c.Radius()) return false;  // more than once round
    *circ = c;
    *first = start;
    *last = start + (closed ? kTwoPi : turned);
    return true;
}

}  // namespace

void ClassifyEdge(const TopoDS_Edge& edge, bool recognise_circles, EdgeItem* item) {
    if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) {
        item->edge_type = kOtherEdge;
        return;
    }
    BRepAdaptor_Curve curve(edge);
    item->edge_type = EdgeTypeOf(curve.GetType());
    item->tolerance = BRep_Tool::Tolerance(edge);
    if (item->edge_type == kCircularEdge) {
        item->circ = curve.Circle();
        item->first = curve.FirstParameter();
        item->last = curve.LastParameter();
        // A circle of no size is a point: no circle to count. (Only the
        // geometric confusion: an edge's tolerance can exceed a hole's radius.)
        if (item->circ.Radius() <= Precision::Confusion()) {
            item->edge_type = kOtherEdge;
            return;
        }
    } else if ((item->edge_type == kSplineEdge || item->edge_type == kEllipticalEdge) && recognise_circles) {
        double tol = std::max(item->tolerance, Precision::Confusion());
        if (!CircleOfCurve(curve, tol, &item->circ, &item->first, &item->last)) return;
        item->stored_as = item->edge_type;
        item->edge_type = kCircularEdge;
    } else {
        return;
    }
    TopExp::Vertices(edge, item->ends[0], item->ends[1]);
    for (const TopoDS_Vertex& v : item->ends)
        if (!v.IsNull()) item->tolerance = std::max(item->tolerance, BRep_Tool::Tolerance(v));
    // Whole circle: the gap left between the ends is within the tolerance,
    // or the edge starts and ends on one vertex.
    double span = item->last - item->first;
    double r = item->circ.Radius();
    bool closed = !item->ends[0].IsNull() && item->ends[0].IsSame(item->ends[1]) && span > M_PI;
    item->full = closed || (kTwoPi - span) * r <= item->tolerance;
}

}  // namespace orvelt::model
