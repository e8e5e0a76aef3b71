// What the edges of a shape bound: holes, bosses, blends or nothing.
//
// A hole is a cylindrical or conical face whose material lies outside it:
// the face's outward normal (the surface normal, reversed with the face)
// points towards the axis. That takes in plain holes, counterbores, spot
// faces, countersinks and chamfers of holes, and leaves out outside
// diameters, bosses and pins, whose normal points away from the axis.
//
//   ExamineFace         what one face is (for the faces a dimension names)
//   ClassifyEdgeBounds  each edge by the faces it lies on
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <GC_MakeCircle.hxx>
#include <Geom_Circle.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <Precision.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Cone.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cylinder.hxx>

#include "model/model_shape.h"

namespace orvelt::model {
namespace {

// Whether a free-form face lies on a cylinder or a cone about `axis` (that
// of one of its circular edges): the distance from the axis of a grid of its
// points must follow their height along it in a straight line, within `tol`.
// Fills the surface of `f` when it does.
bool FitsRoundSurface(const std::vector<gp_Pnt>& points, const gp_Ax1& axis, double tol, RoundFace* f) {
    std::vector<double> h, r;
    gp_Vec along(axis.Direction());
    for (const gp_Pnt& p : points) {
        gp_Vec from_axis(axis.Location(), p);
        double height = from_axis.Dot(along);
        h.push_back(height);
        r.push_back((from_axis - along * height).Magnitude());
    }
    // r = a + b h by least squares.
    double n = static_cast<double>(h.size()), sh = 0, sr = 0, shh = 0, shr = 0;
    for (size_t k = 0; k < h.size(); ++k) {
        sh += h[k];
        sr += r[k];
        shh += h[k] * h[k];
        shr += h[k] * r[k];
    }
    double spread = n * shh - sh * sh;
    double b = spread > 1e-12 * n * n * (1 + shh / n) ? (n * shr - sh * sr) / spread : 0;
    double a = (sr - b * sh) / n;
    for (size_t k = 0; k < h.size(); ++k)
        if (std::fabs(r[k] - (a + b * h[k])) > tol) return false;
    f->axis = axis;
    f->cone = std::fabs(b) > 1e-9;
    if (f->cone) {
        f->semi_angle = std::atan(std::fabs(b));
        f->apex = axis.Location().Translated(along * (-a / b));
    }
    return true;
}

// A grid of the face's points over its parameter box, 7 x 7.
std::vector<gp_Pnt> GridPoints(const BRepAdaptor_Surface& surface, double u0, double u1, double v0, double v1) {
    const int kSteps = 6;
    std::vector<gp_Pnt> points;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            points.push_back(surface.Value(u0 + (u1 - u0) * i / kSteps, v0 + (v1 - v0) * j / kSteps));
    return points;
}

// Points inside a trimmed face that a fit needs at least.
constexpr std::size_t kLeastInside = 12;

// The points of a finer grid over the parameter box that lie inside the
// face, and their parameters: for a face that covers only part of its box,
// a chamfer or countersink stored as a patch trimmed out of a surface laid
// over the plane (its box's corners and middle lie off the cone, on
// whatever the patch does beyond the face).
std::vector<gp_Pnt> InsidePoints(const BRepAdaptor_Surface& surface, const TopoDS_Face& face, double u0, double u1,
                                 double v0, double v1, std::vector<gp_Pnt2d>* uv) {
    const int kSteps = 24;
    BRepTopAdaptor_FClass2d inside(face, Precision::PConfusion());
    std::vector<gp_Pnt> points;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            gp_Pnt2d at(u0 + (u1 - u0) * i / kSteps, v0 + (v1 - v0) * j / kSteps);
            if (inside.Perform(at) != TopAbs_IN) continue;
            uv->push_back(at);
            points.push_back(surface.Value(at.X(), at.Y()));
        }
    return points;
}

// How far a face goes round `axis`, from its edges: each edge of the upper
// and of the lower boundary sweeps the face's angle once (a seam or a side
// along the axis sweeps none), so half their sweeps together. For faces
// whose parameter lines do not go round the axis.
double TurnOfEdges(const TopoDS_Face& face, const gp_Ax1& axis) {
    gp_Dir z = axis.Direction();
    gp_Dir x = std::fabs(z.X()) < 0.9 ? gp_Dir(gp_Vec(z).Crossed(gp::DX())) : gp_Dir(gp_Vec(z).Crossed(gp::DY()));
    gp_Dir y = z.Crossed(x);
    const int kSteps = 32;
    double sweeps = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
        BRepAdaptor_Curve curve(edge);
        double sweep = 0, last = 0;
        for (int k = 0; k <= kSteps; ++k) {
            gp_Vec r(axis.Location(),
                     curve.Value(curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * k / kSteps));
            double angle = std::atan2(r.Dot(gp_Vec(y)), r.Dot(gp_Vec(x)));
            if (k > 0) sweep += WrappedAngle(angle - last);
            last = angle;
        }
        sweeps += std::fabs(sweep);
    }
    return sweeps / 2;
}

// The circle through three points of a face along one parameter (`along_u`:
// the first) through the middle of the other: its ends and middle, or a third
// of the way apart on a closed line. False when the points lie on a line.
bool CircleAlong(const BRepAdaptor_Surface& surface, double u0, double u1, double v0, double v1, bool along_u,
                 gp_Circ* out) {
    auto at = [&](double t) {
        return along_u ? surface.Value(u0 + (u1 - u0) * t, (v0 + v1) / 2) : surface.Value((u0 + u1) / 2, v0 + (v1 - v0) * t);
    };
    gp_Pnt a = at(0), b = at(0.5), c = at(1);
    if (a.Distance(c) <= 1e-9 * (1 + a.Distance(b))) {
        b = at(1.0 / 3);
        c = at(2.0 / 3);
    }
    // Points that coincide (a line through a cone's apex) or lie on a line make no circle.
    double least = 1e-9 * (1 + a.Distance(b) + b.Distance(c));
    if (a.Distance(b) <= least || b.Distance(c) <= least || a.Distance(c) <= least) return false;
    try {
        GC_MakeCircle make(a, b, c);
        if (!make.IsDone()) return false;
        *out = make.Value()->Circ();
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure&) {
        return false;
    }
    return true;
}

// The angle a face of a free-form surface covers about `axis`: its points
// along one parameter (`along_u`: the first) through the middle of the other,
// unwrapped.
double TurnAbout(const BRepAdaptor_Surface& surface, const gp_Ax1& axis, double u0, double u1, double v0, double v1,
                 bool along_u) {
    gp_Dir z = axis.Direction();
    gp_Dir x = std::fabs(z.X()) < 0.9 ? gp_Dir(gp_Vec(z).Crossed(gp::DX())) : gp_Dir(gp_Vec(z).Crossed(gp::DY()));
    gp_Dir y = z.Crossed(x);
    const int kSteps = 32;
    double turn = 0, last = 0;
    for (int k = 0; k <= kSteps; ++k) {
        double t = double(k) / kSteps;
        gp_Pnt p = along_u ? surface.Value(u0 + (u1 - u0) * t, (v0 + v1) / 2)
                           : surface.Value((u0 + u1) / 2, v0 + (v1 - v0) * t);
        gp_Vec r(axis.Location(), p);
        double angle = std::atan2(r.Dot(gp_Vec(y)), r.Dot(gp_Vec(x)));
        if (k > 0) {
            turn += WrappedAngle(angle - last);
        }
        last = angle;
    }
    return std::fabs(turn);
}

// A fitted point, direction and angle to the precision of the fit (a
// point's at its distance from the origin or `radius`, the larger; an angle
// in degrees, as it is designed).
gp_Pnt RoundedPoint(const gp_Pnt& p, double radius) {
    double size = std::max(radius, p.XYZ().Modulus());
    return gp_Pnt(FitRounded(p.X(), size), FitRounded(p.Y(), size), FitRounded(p.Z(), size));
}
gp_Dir RoundedDirection(const gp_Dir& d) { return gp_Dir(FitRounded(d.X(), 1), FitRounded(d.Y(), 1), FitRounded(d.Z(), 1)); }
double RoundedAngle(double radians) {
    double degrees = radians * 180 / M_PI;
    return FitRounded(degrees, degrees) * M_PI / 180;
}

// `circle`: one of the face's circular edges, or null.
RoundFace Examine(const TopoDS_Face& face, const gp_Circ* circle) {
    RoundFace f;
    BRepAdaptor_Surface surface(face);
    GeomAbs_SurfaceType type = surface.GetType();
    gp_Cylinder cylinder;
    gp_Cone cone;
    std::vector<gp_Pnt2d> inside;     // a trimmed free-form face: parameters of its points fitted
    // Exporters also write cylinders and cones as B-splines, surfaces of
    // revolution (IGES without solids) or extrusions.
    bool free_form = type == GeomAbs_BSplineSurface || type == GeomAbs_BezierSurface ||
                     type == GeomAbs_SurfaceOfRevolution || type == GeomAbs_SurfaceOfExtrusion ||
                     type == GeomAbs_OffsetSurface;
    if (type == GeomAbs_Cylinder) {
        cylinder = surface.Cylinder();
    } else if (type == GeomAbs_Cone) {
        cone = surface.Cone();
    } else if (free_form) {
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        // The axis of one of its circular edges, else of a circle through its
        // points along a parameter line (a face whose rims are no circles:
        // a cross hole, a hole in a tilted wall). The points of its parameter
        // box first; then, for a face trimmed out of a larger patch, those
        // inside it.
        std::vector<gp_Pnt> points = GridPoints(surface, u0, u1, v0, v1);
        for (int pass = 0; pass < 2 && type == surface.GetType(); ++pass)
        for (int k = circle ? 0 : 1; k < 3; ++k) {
            if (pass == 1 && k == (circle ? 0 : 1)) {
                points = InsidePoints(surface, face, u0, u1, v0, v1, &inside);
                if (points.size() < kLeastInside) break;
            }
            gp_Circ c;
            if (k == 0) c = *circle;
            else if (!CircleAlong(surface, u0, u1, v0, v1, k == 1, &c)) continue;
            RoundFace fit;
            double tol = std::max(BRep_Tool::Tolerance(face), 1e-6 * c.Radius());
            if (!FitsRoundSurface(points, c.Axis(), tol, &fit)) continue;
            type = fit.cone ? GeomAbs_Cone : GeomAbs_Cylinder;
            f.fitted = true;
            gp_Dir axis = RoundedDirection(fit.axis.Direction());
            if (fit.cone)
                cone = gp_Cone(gp_Ax3(RoundedPoint(fit.apex, c.Radius()), axis), RoundedAngle(fit.semi_angle), 0);
            else
                cylinder = gp_Cylinder(gp_Ax3(RoundedPoint(fit.axis.Location(), c.Radius()), axis),
                                       FitRounded(c.Radius(), c.Radius()));
            break;
        }
    }
    f.blend = type == GeomAbs_Torus || type == GeomAbs_Sphere;
    if (type != GeomAbs_Cylinder && type != GeomAbs_Cone) return f;
    f.round = true;
    f.cone = type == GeomAbs_Cone;
    if (f.cone) {
        f.axis = cone.Axis();
        f.semi_angle = std::fabs(cone.SemiAngle());
        f.apex = cone.Apex();
    } else {
        f.axis = cylinder.Axis();
    }
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    // On a cylinder or cone the first parameter is the angle; a free-form
    // face's is not, and which of its parameters goes round is not known.
    // A trimmed face, fitted by its points inside it, is measured there too:
    // its parameter lines need not go round the axis.
    bool trimmed = !inside.empty();
    if (trimmed)
        f.turn = std::min(TurnOfEdges(face, f.axis), kTwoPi);
    else
        f.turn = free_form ? std::min(std::max(TurnAbout(surface, f.axis, u0, u1, v0, v1, true),
                                               TurnAbout(surface, f.axis, u0, u1, v0, v1, false)),
                                      kTwoPi)
                           : std::min(u1 - u0, kTwoPi);
    // The normal's side is the same all over the surface; the middle of the
    // parameter range keeps clear of a cone's apex.
    gp_Pnt2d at = trimmed ? inside[inside.size() / 2] : gp_Pnt2d((u0 + u1) / 2, (v0 + v1) / 2);
    gp_Pnt p;
    gp_Vec du, dv;
    surface.D1(at.X(), at.Y(), p, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    gp_Vec along(f.axis.Direction());
    gp_Vec from_axis(f.axis.Location(), p);
    double height = from_axis.Dot(along);
    gp_Vec radial = from_axis - along * height;
    // A cylinder's own radius: exact as the file gives it (and as fitted).
    f.radius = f.cone ? radial.Magnitude() : cylinder.Radius();
    if (f.cone && f.fitted) f.radius = FitRounded(f.radius, f.radius);
    f.middle_on_axis = f.axis.Location().Translated(along * height);
    f.material_outside = normal.Dot(radial) < 0;
    return f;
}

// Which of two descriptions of an edge wins: a hole face over a boss, a
// boss over a blend, and so on (the enum's order).
Bounds Stronger(Bounds a, Bounds b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

Bounds BoundsOf(const RoundFace& f) {
    if (f.round) return f.material_outside ? Bounds::Hole : Bounds::Boss;
    return f.blend ? Bounds::Blend : Bounds::Other;
}


}  // namespace

bool SameSurface(const RoundFace& a, const RoundFace& b, double tol) {
    if (a.cone != b.cone) return false;
    if (!a.axis.IsParallel(b.axis, 1e-9)) return false;
    if (a.cone) return std::fabs(a.semi_angle - b.semi_angle) <= 1e-9 && a.apex.Distance(b.apex) <= tol;
    gp_Lin line(a.axis);
    return std::fabs(a.radius - b.radius) <= tol && line.Distance(b.axis.Location()) <= tol;
}

RoundFace ExamineFace(const TopoDS_Face& face) {
    gp_Circ circle;
    bool has_circle = false;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More() && !has_circle; e.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
        if (curve.GetType() == GeomAbs_Circle) {
            circle = curve.Circle();
            has_circle = true;
        }
    }
    return Examine(face, has_circle ? &circle : nullptr);
}

Bounds FaceBounds(const RoundFace& face) { return BoundsOf(face); }

EdgeBounds ClassifyEdgeBounds(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges,
                              const std::function<const gp_Circ*(int edge_index)>& circle_of) {
    EdgeBounds out;
    out.bounds.assign(edges.Extent(), Bounds::Nothing);
    // Numbered as TopExp::MapShapes numbers the faces: in the explorer's order.
    TopTools_MapOfShape seen;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        if (!seen.Add(x.Current())) continue;
        const int number = seen.Extent();
        const TopoDS_Face& face = TopoDS::Face(x.Current());
        std::vector<int> face_edges;
        const gp_Circ* circle = nullptr;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            int index = edges.FindIndex(e.Current());
            if (index < 1) continue;
            face_edges.push_back(index);
            if (!circle) circle = circle_of(index);
        }
        RoundFace f;
        Bounds b = Bounds::Other;
        if (MeasureItem(UnmeasuredItem::Kind::Face, number, &out.unmeasured, [&] { f = Examine(face, circle); }))
            b = BoundsOf(f);
        for (int index : face_edges) out.bounds[index - 1] = Stronger(out.bounds[index - 1], b);
        if (b == Bounds::Hole) out.hole_faces.push_back({face, number, face_edges, f});
    }
    return out;
}

}  // namespace orvelt::model
