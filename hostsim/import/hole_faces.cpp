// What the edges of a shape bound: holes, bosses, blends or nothing.
//
// A hole is a cylindrical or conical face whose material lies outside it:
// the face's outward normal (the surface normal, reversed with the face)
// points towards the axis. That takes in plain holes, counterbores, spot
// faces, countersinks and chamfers of holes, and leaves out outside
// diameters, bosses and pins, whose normal points away from the axis.
//
//   ClassifyEdgeBounds  each edge by the faces it lies on
//   FindRimlessHoles    holes no full circle bounds, one per hole surface
#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>

#include "model_shape.h"

namespace hostsim {
namespace import_detail {
namespace {

// How far round its axis a hole surface goes at least. Slot ends, corner
// fillets and notches at an edge go half a turn or a little more, with the
// noise of the file; a hole cut along its length by a keyway or a split
// keeps most of its turn.
constexpr double kHoleTurn = 0.75 * kTwoPi;

// The facts of one cylindrical or conical face that tell a hole from a boss
// and one hole surface from another.
struct RoundFace {
    bool round = false;               // a cylinder or a cone
    bool cone = false;
    bool material_outside = false;
    gp_Ax1 axis;
    double radius = 0;                // at the middle of the face
    gp_Pnt middle_on_axis;            // the axis point level with the middle of the face
    double semi_angle = 0;            // cones
    gp_Pnt apex;                      // cones
    double turn = 0;                  // angle the face covers about its axis
};

RoundFace Examine(const TopoDS_Face& face) {
    RoundFace f;
    BRepAdaptor_Surface surface(face);
    GeomAbs_SurfaceType type = surface.GetType();
    if (type != GeomAbs_Cylinder && type != GeomAbs_Cone) return f;
    f.round = true;
    f.cone = type == GeomAbs_Cone;
    if (f.cone) {
        gp_Cone cone = surface.Cone();
        f.axis = cone.Axis();
        f.semi_angle = std::fabs(cone.SemiAngle());
        f.apex = cone.Apex();
    } else {
        f.axis = surface.Cylinder().Axis();
    }
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    f.turn = std::min(u1 - u0, kTwoPi);
    // The normal's side is the same all over the surface; the middle of the
    // parameter range keeps clear of a cone's apex.
    gp_Pnt p;
    gp_Vec du, dv;
    surface.D1((u0 + u1) / 2, (v0 + v1) / 2, p, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    gp_Vec along(f.axis.Direction());
    gp_Vec from_axis(f.axis.Location(), p);
    double height = from_axis.Dot(along);
    gp_Vec radial = from_axis - along * height;
    f.radius = radial.Magnitude();
    f.middle_on_axis = f.axis.Location().Translated(along * height);
    f.material_outside = normal.Dot(radial) < 0;
    return f;
}

// Which of two descriptions of an edge wins: a hole face over a boss, a
// boss over a blend, and so on (the enum's order).
Bounds Stronger(Bounds a, Bounds b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

Bounds BoundsOf(const TopoDS_Face& face, const RoundFace& f) {
    if (f.round) return f.material_outside ? Bounds::Hole : Bounds::Boss;
    GeomAbs_SurfaceType type = BRepAdaptor_Surface(face, false).GetType();
    return type == GeomAbs_Torus || type == GeomAbs_Sphere ? Bounds::Blend : Bounds::Other;
}

bool SameSurface(const RoundFace& a, const RoundFace& b, double tol) {
    if (a.cone != b.cone) return false;
    if (!a.axis.IsParallel(b.axis, 1e-9)) return false;
    if (a.cone) return std::fabs(a.semi_angle - b.semi_angle) <= 1e-9 && a.apex.Distance(b.apex) <= tol;
    gp_Lin line(a.axis);
    return std::fabs(a.radius - b.radius) <= tol && line.Distance(b.axis.Location()) <= tol;
}

}  // namespace

EdgeBounds ClassifyEdgeBounds(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges) {
    EdgeBounds out;
    out.bounds.assign(edges.Extent(), Bounds::Nothing);
    TopTools_MapOfShape seen;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        if (!seen.Add(x.Current())) continue;
        const TopoDS_Face& face = TopoDS::Face(x.Current());
        RoundFace f = Examine(face);
        Bounds b = BoundsOf(face, f);
        std::vector<int> face_edges;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            int index = edges.FindIndex(e.Current());
            if (index < 1) continue;
            out.bounds[index - 1] = Stronger(out.bounds[index - 1], b);
            face_edges.push_back(index);
        }
        if (b == Bounds::Hole) {
            out.hole_faces.push_back(face);
            out.hole_face_edges.push_back(face_edges);
        }
    }
    return out;
}

std::vector<RimlessHole> FindRimlessHoles(const EdgeBounds& bounds,
                                          const std::function<RimState(int edge_index)>& rim,
                                          double scale, double tolerance) {
    struct Surface {
        RoundFace first;
        double turn = 0;
        int faces = 0;
        bool arcs = false;
    };
    std::vector<Surface> surfaces;
    for (size_t k = 0; k < bounds.hole_faces.size(); ++k) {
        bool full = false, arcs = false;
        for (int index : bounds.hole_face_edges[k]) {
            RimState state = rim(index);
            full = full || state == RimState::FullCircle;
            arcs = arcs || state == RimState::Arc;
        }
        if (full) continue;
        const TopoDS_Face& face = TopoDS::Face(bounds.hole_faces[k]);
        RoundFace f = Examine(face);
        double tol = std::max(tolerance, BRep_Tool::Tolerance(face));
        auto same = std::find_if(surfaces.begin(), surfaces.end(),
                                 [&](const Surface& s) { return SameSurface(s.first, f, tol); });
        if (same == surfaces.end()) {
            surfaces.push_back(Surface());
            same = surfaces.end() - 1;
            same->first = f;
        }
        same->turn += f.turn;
        same->faces += 1;
        same->arcs = same->arcs || arcs;
    }
    std::vector<RimlessHole> holes;
    for (const Surface& s : surfaces) {
        if (s.turn < kHoleTurn) continue;
        RimlessHole h;
        h.why = s.arcs ? RimlessHole::Why::PartialArc : RimlessHole::Why::NotCircular;
        h.cone = s.first.cone;
        h.faces = s.faces;
        h.diameter = 2 * s.first.radius * scale;
        const gp_Dir& d = s.first.axis.Direction();
        h.axis[0] = d.X();
        h.axis[1] = d.Y();
        h.axis[2] = d.Z();
        h.at[0] = s.first.middle_on_axis.X() * scale;
        h.at[1] = s.first.middle_on_axis.Y() * scale;
        h.at[2] = s.first.middle_on_axis.Z() * scale;
        holes.push_back(h);
    }
    return holes;
}

}  // namespace import_detail
}  // namespace hostsim
