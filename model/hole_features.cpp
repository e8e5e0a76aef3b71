// Holes recognised from the faces of a shape.
//
// A hole is a stack of hole faces (cylinders and cones whose material lies
// outside, hole_faces.cpp) on one axis line, joined through the edges they
// share and through the planar floors between them (a counterbore's step, a
// flat bottom). Its faces on one surface at one height are one segment
// (exporters split a cylinder in halves); the segments run in order along
// the axis, from the entry into the material.
//
// Each end of a segment is bounded by a chain of edges that goes round the
// axis. A chain with a full circle on the hole's axis is a real rim; any
// other (an ellipse or saddle curve where the hole meets a tilted, drafted
// or curved face, a curve that is no circle, a circle cut open by a slot, a
// circle whose own axis is off the hole's) is offered as a derived circle of
// the segment's diameter on the hole's axis there.
//
//   CollectHole       the faces of one hole, from a seed face
//   PiecesOfWall      the other pieces of a wall a slit cuts apart (no shared edge)
//   SegmentsOf        the faces of a hole as segments along its axis
//   BoundaryOf        the chains of edges at each end of a segment
//   ClosedBy          whether the faces at an end close the hole
//   ChooseRim         the circle a boundary offers: real or derived
//   Recogniser        one hole from its seed: entry, segments, rims, end; the
//                     walls too little round for a hole (open walls)
//   RecogniseHoles    the whole pass
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "model/circle_edges.h"
#include "model/model_shape.h"
#include "part/part_geometry.h"

namespace orvelt::model {
namespace {

// How far round its axis a segment goes at least to be part of a hole (a
// corner fillet, a slot end or a notch goes less; a keyhole more), and how
// far an open wall that the account names (a slot end, a notch).
constexpr double kHoleTurn = 0.75 * kTwoPi;
constexpr double kOpenWallTurn = 0.5 * kTwoPi;
// The most those turns are allowed to miss by: the model's precision at the
// segment's radius, but never more than this (radians).
constexpr double kMostTurnTolerance = 1e-4;
// Two faces share an axis when their axes are this close in angle (and in
// position, to the length tolerance).
constexpr double kAxisAngle = 1e-4;
// A circular rim keeps its own placement when its axis is this close to the
// hole's: the file's own digits, as the plug-in has always seen them.
constexpr double kRimAxisAngle = 1e-6;
// An edge that goes less than this far round the axis runs along the hole
// (the side of a slot cut into it), not round it.
constexpr double kRimTurn = 1.0 * M_PI / 180;
// A neighbour face at a hole's end faces back into the hole (a bottom) when
// its outward normal points this much against the way out.
constexpr double kFacingBack = 0.1;

struct PlaneFacts {
    bool plane = false;
    gp_Ax1 normal;
    double size = 0;                  // diagonal of its bounding box
};

struct Shared {
    const TopoDS_Shape* shape;
    const TopTools_IndexedMapOfShape* edges;
    const TopTools_IndexedMapOfShape* faces;
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;  // edge -> the faces it bounds
    const std::vector<EdgeItem>* items;
    std::map<int, const HoleFace*> hole_face;              // face number -> hole face
    std::map<int, std::vector<gp_Pnt>> samples;            // edge index -> points along it
    std::map<int, PlaneFacts> planes;                      // face number -> whether it is a plane
    double widest_hole = 0;                                // largest distance of a hole face's edge from its axis
    double tolerance;
    // Hole faces by where their axis line passes nearest the origin (in
    // cells a little larger than the tolerance), made when first asked for.
    std::map<std::array<long long, 3>, std::vector<const HoleFace*>> by_axis;
    bool by_axis_made = false;
};

const std::vector<gp_Pnt>& SamplesOf(Shared& s, int edge_index) {
    auto found = s.samples.find(edge_index);
    if (found != s.samples.end()) return found->second;
    // Kept only once measured whole: an edge OpenCASCADE fails on fails every time.
    std::vector<gp_Pnt> points;
    const TopoDS_Edge& edge = TopoDS::Edge((*s.edges)(edge_index));
    if (!BRep_Tool::Degenerated(edge)) {
        BRepAdaptor_Curve curve(edge);
        const int kSteps = 16;
        for (int k = 0; k <= kSteps; ++k)
            points.push_back(curve.Value(curve.FirstParameter() +
                                         (curve.LastParameter() - curve.FirstParameter()) * k / kSteps));
    }
    return s.samples[edge_index] = points;
}

bool Coaxial(const gp_Ax1& a, const gp_Ax1& b, double tol) {
    if (!a.IsParallel(b, kAxisAngle)) return false;
    return gp_Lin(a).Distance(b.Location()) <= tol;
}

// Whether a face is a plane (also one stored as a B-spline or another
// free-form surface), its normal, and its extent; examined once per face.
const PlaneFacts& PlaneOf(Shared& s, const TopoDS_Face& face, int number) {
    auto known = s.planes.find(number);
    if (known != s.planes.end()) return known->second;
    PlaneFacts& p = s.planes[number];
    BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() == GeomAbs_Plane) {
        p.plane = true;
        p.normal = surface.Plane().Axis();
    } else if (surface.GetType() != GeomAbs_Cylinder && surface.GetType() != GeomAbs_Cone) {
        GeomLib_IsPlanarSurface planar(BRep_Tool::Surface(face), std::max(s.tolerance, BRep_Tool::Tolerance(face)));
        p.plane = planar.IsPlanar();
        if (p.plane) p.normal = planar.Plan().Axis();
    }
    if (p.plane) {
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        p.size = box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
    }
    return p;
}

// A plane across `axis` that lies within the outermost of its edges it
// shares with coaxial hole faces: a counterbore's step or a flat bottom
// (also one a slot cuts open), which joins the faces of one hole. The face
// the hole enters through reaches beyond its rim.
bool IsFloor(Shared& s, const TopoDS_Face& face, int number, const gp_Ax1& axis, double tol) {
    const PlaneFacts& p = PlaneOf(s, face, number);
    if (!p.plane || !p.normal.IsParallel(axis, kAxisAngle)) return false;
    // Larger than any hole could floor: the face a plate's holes enter through.
    if (p.size > 2 * std::sqrt(3.0) * (s.widest_hole + tol)) return false;
    gp_Lin line(axis);
    std::vector<int> edges;
    double rim = 0;  // the outermost edge it shares with a coaxial hole face
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        int index = s.edges->FindIndex(e.Current());
        if (index < 1) continue;
        edges.push_back(index);
        const TopTools_ListOfShape* next = s.edge_faces.Seek(e.Current());
        if (!next) continue;
        bool on_hole = false;
        for (TopTools_ListOfShape::Iterator it(*next); it.More() && !on_hole; it.Next()) {
            auto hole_face = s.hole_face.find(s.faces->FindIndex(it.Value()));
            on_hole = hole_face != s.hole_face.end() && Coaxial(axis, hole_face->second->surface.axis, tol);
        }
        if (!on_hole) continue;
        for (const gp_Pnt& q : SamplesOf(s, index)) rim = std::max(rim, line.Distance(q));
    }
    // A disc of that radius across the axis fits in a box of diagonal 2√3 times it.
    if (rim == 0 || p.size > 2 * std::sqrt(3.0) * (rim + tol)) return false;
    for (int index : edges)
        for (const gp_Pnt& q : SamplesOf(s, index))
            if (line.Distance(q) > rim + tol) return false;
    return true;
}

// The faces of one hole: coaxial hole faces reached from `seed` through
// shared edges and floors. Fills `used` with the hole faces taken.
void CollectHole(Shared& s, const HoleFace& seed, std::set<int>& used, std::vector<const HoleFace*>* hole,
                 std::vector<int>* floors) {
    const gp_Ax1& axis = seed.surface.axis;
    std::vector<TopoDS_Shape> todo = {seed.face};
    std::set<int> seen = {seed.number};
    used.insert(seed.number);
    hole->push_back(&seed);
    while (!todo.empty()) {
        TopoDS_Shape face = todo.back();
        todo.pop_back();
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopTools_ListOfShape* next = s.edge_faces.Seek(e.Current());
            if (!next) continue;
            for (TopTools_ListOfShape::Iterator it(*next); it.More(); it.Next()) {
                int number = s.faces->FindIndex(it.Value());
                if (number < 1 || !seen.insert(number).second) continue;
                auto hole_face = s.hole_face.find(number);
                if (hole_face != s.hole_face.end()) {
                    const HoleFace& f = *hole_face->second;
                    double tol = std::max(s.tolerance, 2 * BRep_Tool::Tolerance(TopoDS::Face(f.face)));
                    if (used.count(number) || !Coaxial(axis, f.surface.axis, tol)) continue;
                    used.insert(number);
                    hole->push_back(&f);
                    todo.push_back(f.face);
                } else if (IsFloor(s, TopoDS::Face(it.Value()), number, axis, s.tolerance)) {
                    floors->push_back(number);
                    todo.push_back(it.Value());
                }
            }
        }
    }
}

// Height of `p` along the hole's axis line.
double HeightOf(const gp_Ax1& axis, const gp_Pnt& p) {
    return gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction()));
}

// ---- faces of one wall that share no edge ----

// The cell of the point where `axis` passes nearest the origin.
std::array<long long, 3> AxisCell(const gp_Ax1& axis, double cell) {
    gp_XYZ d = axis.Direction().XYZ(), p = axis.Location().XYZ();
    gp_XYZ foot = p - d * p.Dot(d);
    return {static_cast<long long>(std::floor(foot.X() / cell)), static_cast<long long>(std::floor(foot.Y() / cell)),
            static_cast<long long>(std::floor(foot.Z() / cell))};
}

double AxisCellSize(const Shared& s) { return 4 * std::max(s.tolerance, 1e-7); }

void MakeAxisIndex(Shared& s) {
    if (s.by_axis_made) return;
    s.by_axis_made = true;
    for (const auto& f : s.hole_face) s.by_axis[AxisCell(f.second->surface.axis, AxisCellSize(s))].push_back(f.second);
}

// The hole faces not yet taken that lie on the surface of `f` (coaxial, of
// its radius or cone) and overlap it along the axis: the other pieces of a
// wall that a slit or a slot cuts apart, which share no edge with it.
std::vector<const HoleFace*> PiecesOfWall(Shared& s, const HoleFace& f, const gp_Ax1& axis, double low, double high,
                                          const std::set<int>& used);

// Extent of a face's edges along the axis.
void ExtentOf(Shared& s, const HoleFace& f, const gp_Ax1& axis, double* low, double* high);

// The radius at height `h` of a segment's surface.
double RadiusAt(const RoundFace& f, const gp_Ax1& axis, double h) {
    if (!f.cone) return f.radius;
    return std::fabs(h - HeightOf(axis, f.apex)) * std::tan(f.semi_angle);
}

// A chain of edges round the axis at one end of a segment.
struct Chain {
    std::vector<int> edges;
    double height = 0;                // mean height of its points: where the axis crosses it
};

struct Segment {
    std::vector<const HoleFace*> faces;
    RoundFace surface;
    double low = 0, high = 0;         // extent along the axis
    double turn = 0;
    Chain ends[2];                    // at the low and the high end (no edges: none there)
};

// Extent of a face's edges along the axis.
void ExtentOf(Shared& s, const HoleFace& f, const gp_Ax1& axis, double* low, double* high) {
    *low = 1e300;
    *high = -1e300;
    for (int index : f.edges)
        for (const gp_Pnt& p : SamplesOf(s, index)) {
            double h = HeightOf(axis, p);
            *low = std::min(*low, h);
            *high = std::max(*high, h);
        }
    if (f.surface.cone) {  // a cone running to its apex has no edge there
        double apex = HeightOf(axis, f.surface.apex);
        if (std::fabs(apex - *low) < std::fabs(apex - *high) && RadiusAt(f.surface, axis, *low) < 1e-3 * f.surface.radius)
            *low = apex;
        else if (RadiusAt(f.surface, axis, *high) < 1e-3 * f.surface.radius)
            *high = apex;
    }
}

std::vector<const HoleFace*> PiecesOfWall(Shared& s, const HoleFace& f, const gp_Ax1& axis, double low, double high,
                                          const std::set<int>& used) {
    MakeAxisIndex(s);
    std::vector<const HoleFace*> pieces;
    std::array<long long, 3> at = AxisCell(f.surface.axis, AxisCellSize(s));
    for (long long i = -1; i <= 1; ++i)
        for (long long j = -1; j <= 1; ++j)
            for (long long k = -1; k <= 1; ++k) {
                auto cell = s.by_axis.find({at[0] + i, at[1] + j, at[2] + k});
                if (cell == s.by_axis.end()) continue;
                for (const HoleFace* other : cell->second) {
                    if (used.count(other->number)) continue;
                    double tol = std::max(s.tolerance, 2 * BRep_Tool::Tolerance(TopoDS::Face(other->face)));
                    if (!SameSurface(f.surface, other->surface, tol)) continue;
                    double lo, hi;
                    ExtentOf(s, *other, axis, &lo, &hi);
                    if (lo < high - tol && hi > low + tol) pieces.push_back(other);
                }
            }
    return pieces;
}

// Faces of one surface whose extents overlap are one segment; segments in
// order of their low ends.
std::vector<Segment> SegmentsOf(Shared& s, const std::vector<const HoleFace*>& faces, const gp_Ax1& axis) {
    struct Placed {
        const HoleFace* face;
        double low, high;
    };
    std::vector<Placed> placed;
    for (const HoleFace* f : faces) {
        Placed p = {f, 0, 0};
        ExtentOf(s, *f, axis, &p.low, &p.high);
        placed.push_back(p);
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.low < b.low; });
    std::vector<Segment> segments;
    for (const Placed& p : placed) {
        double tol = std::max(s.tolerance, BRep_Tool::Tolerance(TopoDS::Face(p.face->face)));
        Segment* into = nullptr;
        for (Segment& g : segments)
            if (SameSurface(g.surface, p.face->surface, tol) && p.low < g.high - tol && p.high > g.low + tol) into = &g;
        if (!into) {
            segments.push_back(Segment());
            into = &segments.back();
            into->surface = p.face->surface;
            into->low = p.low;
            into->high = p.high;
        }
        into->faces.push_back(p.face);
        into->low = std::min(into->low, p.low);
        into->high = std::max(into->high, p.high);
        into->turn = std::min(into->turn + p.face->surface.turn, kTwoPi);
    }
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return a.low + a.high < b.low + b.high;
    });
    return segments;
}

// How far the points of an edge go round the axis.
double TurnOf(const std::vector<gp_Pnt>& points, const gp_Ax1& axis) {
    gp_Dir z = axis.Direction();
    gp_Dir x = std::fabs(z.X()) < 0.9 ? gp_Dir(gp_Vec(z).Crossed(gp::DX())) : gp_Dir(gp_Vec(z).Crossed(gp::DY()));
    gp_Dir y = z.Crossed(x);
    double turn = 0, last = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        gp_Vec r(axis.Location(), points[k]);
        double angle = std::atan2(r.Dot(gp_Vec(y)), r.Dot(gp_Vec(x)));
        if (k > 0) turn += WrappedAngle(angle - last);
        last = angle;
    }
    return std::fabs(turn);
}

// The chains at the two ends of a segment: its edges that bound other faces
// and go round the axis, linked through shared vertices; the lowest and the
// highest chain.
void BoundaryOf(Shared& s, Segment& g, const gp_Ax1& axis) {
    std::set<int> own;
    for (const HoleFace* f : g.faces) own.insert(f->number);
    std::vector<int> rim_edges;
    for (const HoleFace* f : g.faces)
        for (int index : f->edges) {
            if (std::find(rim_edges.begin(), rim_edges.end(), index) != rim_edges.end()) continue;
            bool inner = true;  // a seam, or a line between the halves of a split face
            if (const TopTools_ListOfShape* next = s.edge_faces.Seek((*s.edges)(index))) {
                int count = 0;
                for (TopTools_ListOfShape::Iterator it(*next); it.More(); it.Next()) {
                    ++count;
                    if (!own.count(s.faces->FindIndex(it.Value()))) inner = false;
                }
                if (count < 2) inner = false;
            }
            const std::vector<gp_Pnt>& points = SamplesOf(s, index);
            if (inner || points.empty() || TurnOf(points, axis) < kRimTurn) continue;
            rim_edges.push_back(index);
        }
    // Chains: edges linked by shared vertices.
    std::vector<int> chain_of(rim_edges.size());
    for (std::size_t i = 0; i < rim_edges.size(); ++i) chain_of[i] = static_cast<int>(i);
    auto root = [&](int i) {
        while (chain_of[i] != i) i = chain_of[i] = chain_of[chain_of[i]];
        return i;
    };
    std::map<TopoDS_Shape, int, bool (*)(const TopoDS_Shape&, const TopoDS_Shape&)> at_vertex(
        [](const TopoDS_Shape& a, const TopoDS_Shape& b) { return a.TShape().get() < b.TShape().get(); });
    for (std::size_t i = 0; i < rim_edges.size(); ++i) {
        TopoDS_Vertex v[2];
        TopExp::Vertices(TopoDS::Edge((*s.edges)(rim_edges[i])), v[0], v[1]);
        for (const TopoDS_Vertex& vertex : v) {
            if (vertex.IsNull()) continue;
            auto placed = at_vertex.emplace(vertex, static_cast<int>(i));
            if (!placed.second) chain_of[root(static_cast<int>(i))] = root(placed.first->second);
        }
    }
    std::map<int, Chain> chains;
    std::map<int, int> points_in;
    for (std::size_t i = 0; i < rim_edges.size(); ++i) {
        Chain& c = chains[root(static_cast<int>(i))];
        c.edges.push_back(rim_edges[i]);
        for (const gp_Pnt& p : SamplesOf(s, rim_edges[i])) c.height += HeightOf(axis, p);
        points_in[root(static_cast<int>(i))] += static_cast<int>(SamplesOf(s, rim_edges[i]).size());
    }
    double middle = (g.low + g.high) / 2;
    for (auto& c : chains) {
        c.second.height /= points_in[c.first];
        int end = c.second.height < middle ? 0 : 1;
        Chain& slot = g.ends[end];
        if (slot.edges.empty() || (end == 0 ? c.second.height < slot.height : c.second.height > slot.height))
            slot = c.second;
    }
}

// Where a segment's end lies along the axis: its chain, or its extent.
double EndHeight(const Segment& g, int end) {
    if (!g.ends[end].edges.empty()) return g.ends[end].height;
    return end == 0 ? g.low : g.high;
}

// Whether the faces next to a hole's end close it: a bottom faces back into
// the hole (its outward normal points against the way out, `out`).
bool ClosedBy(Shared& s, const Chain& chain, const std::set<int>& round_faces, const gp_Dir& out) {
    double facing = 0;
    for (int index : chain.edges) {
        const TopoDS_Edge& edge = TopoDS::Edge((*s.edges)(index));
        const TopTools_ListOfShape* next = s.edge_faces.Seek(edge);
        if (!next) continue;
        for (TopTools_ListOfShape::Iterator it(*next); it.More(); it.Next()) {
            if (round_faces.count(s.faces->FindIndex(it.Value()))) continue;
            const TopoDS_Face& face = TopoDS::Face(it.Value());
            double first, last;
            Handle(Geom2d_Curve) on_face = BRep_Tool::CurveOnSurface(edge, face, first, last);
            if (on_face.IsNull()) continue;
            gp_Pnt2d uv = on_face->Value((first + last) / 2);
            BRepAdaptor_Surface surface(face, false);
            gp_Pnt p;
            gp_Vec du, dv;
            surface.D1(uv.X(), uv.Y(), p, du, dv);
            gp_Vec normal = du.Crossed(dv);
            if (normal.Magnitude() < 1e-12) continue;
            if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
            double d = normal.Normalized().Dot(gp_Vec(out));
            if (std::fabs(d) > std::fabs(facing)) facing = d;
        }
    }
    return facing < -kFacingBack;
}

// A circle the hole offers at a segment end: the end's full circular edge
// when it lies on the hole's axis, else a derived circle of `radius` there.
struct RimChoice {
    int tag = 0;                      // the real edge, or the edge re-placed on the axis; 0: a new object
    bool derived = false;
    RimReason reason = RimReason::None;
};

RimChoice ChooseRim(const Shared& s, const Chain& chain, const gp_Ax1& axis, double radius, double tol) {
    RimChoice choice;
    bool arcs = false;
    for (int index : chain.edges) {
        const EdgeItem& it = (*s.items)[index - 1];
        if (it.edge_type != kCircularEdge) continue;
        if (!it.keep) continue;  // joined into another edge of the chain
        if (!it.full) {
            arcs = true;
            continue;
        }
        choice.tag = index;
        const gp_Ax1& own = it.circ.Axis();
        bool on_axis = own.IsParallel(axis, kRimAxisAngle) && gp_Lin(axis).Distance(own.Location()) <= tol &&
                       std::fabs(it.circ.Radius() - radius) <= tol;
        if (!on_axis) {
            choice.derived = true;
            choice.reason = RimReason::NotCircular;
        }
        return choice;
    }
    choice.derived = true;
    choice.reason = arcs ? RimReason::CutOpen : RimReason::NotCircular;
    return choice;
}

// A circle of `radius` about `axis` centred at `centre`, as the part holds it.
void PlaceCircle(Object* o, const gp_Dir& axis, const gp_Pnt& centre, double radius, double scale) {
    double z[3] = {axis.X(), axis.Y(), axis.Z()};
    MatrixFromAxis(z, o->matrix);
    double c[3] = {centre.X() * scale, centre.Y() * scale, centre.Z() * scale};
    AbsoluteToLocal(o->matrix, c, o->arc_center);
    o->radius = radius * scale;
    o->start_angle = 0;
    o->end_angle = kTwoPi;
    o->has_arc = true;
}

// Whether a segment's surface runs to its apex at height `h`: a drill point's tip.
bool ToAPoint(const Segment& g, const gp_Ax1& line, double h) {
    return g.surface.cone && RadiusAt(g.surface, line, h) < 1e-3 * g.surface.radius;
}

// The higher end (1) of a hole along the direction that reads positive (its
// largest component positive), else the lower (0).
int HigherEnd(const gp_Dir& up) {
    double d[3] = {up.X(), up.Y(), up.Z()};
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(d[i]) > std::fabs(d[k]) + 1e-12) k = i;
    return d[k] > 0 ? 1 : 0;
}

// Builds the holes of a shape one seed face at a time, appending them and
// their derived rims to the part.
class Recogniser {
public:
    Recogniser(Shared& s, double scale, bool derive_rims, Part* part)
        : s_(s), scale_(scale), derive_rims_(derive_rims), part_(part) {
        next_tag_ = s.edges->Extent() + 1;
        for (const Object& o : part->objects) next_tag_ = std::max(next_tag_, o.tag + 1);
    }

    int derived() const { return derived_; }

    // The hole `seed` belongs to, unless its faces go too little round to be one.
    void FromSeed(const HoleFace& seed, std::set<int>& used) {
        std::vector<const HoleFace*> members;
        std::vector<int> floors;
        CollectHole(s_, seed, used, &members, &floors);
        line_ = seed.surface.axis;
        std::vector<Segment> all = SegmentsOf(s_, members, line_);
        while (JoinPiecesOfWalls(all, used, &members, &floors)) all = SegmentsOf(s_, members, line_);
        std::vector<Segment> segments;
        for (Segment& g : all) {
            double tol = TurnTolerance(g);
            if (g.turn >= kHoleTurn - tol) segments.push_back(g);
            else if (g.turn >= kOpenWallTurn - tol) AddOpenWall(g);
        }
        if (segments.empty()) return;
        std::set<int> round_faces;
        for (const Segment& g : segments)
            for (const HoleFace* f : g.faces) round_faces.insert(f->number);
        for (Segment& g : segments) BoundaryOf(s_, g, line_);

        bool closed[2] = {ClosedAt(segments, 0, round_faces), ClosedAt(segments, 1, round_faces)};
        int entry_end = EntryEnd(segments, closed);
        from_high_ = entry_end == 1;
        up_ = line_.Direction();
        axis_ = from_high_ ? up_.Reversed() : up_;
        entry_height_ = from_high_ ? EndHeight(segments.back(), 1) : EndHeight(segments.front(), 0);

        Hole hole;
        hole.id = static_cast<int>(part_->holes.size()) + 1;
        hole.axis[0] = axis_.X();
        hole.axis[1] = axis_.Y();
        hole.axis[2] = axis_.Z();
        gp_Pnt entry = line_.Location().Translated(gp_Vec(up_) * entry_height_);
        hole.entry[0] = entry.X() * scale_;
        hole.entry[1] = entry.Y() * scale_;
        hole.entry[2] = entry.Z() * scale_;
        std::set<int> offered;  // edges of the boundaries offered: one two segments share is offered once
        for (std::size_t i = 0; i < segments.size(); ++i)
            AddSegment(segments[from_high_ ? segments.size() - 1 - i : i], &hole, &offered);
        int far_end = 1 - entry_end;
        if (closed[far_end]) {
            const Segment& tip = far_end == 0 ? segments.front() : segments.back();
            bool point = ToAPoint(tip, line_, far_end == 0 ? tip.low : tip.high);
            hole.end = point ? Hole::End::DrillPoint : Hole::End::FlatBottom;
            if (point) hole.point_angle = 2 * tip.surface.semi_angle * 180 / M_PI;
        }
        std::set<int> faces = round_faces;
        faces.insert(floors.begin(), floors.end());
        hole.faces.assign(faces.begin(), faces.end());
        part_->holes.push_back(hole);
    }

private:
    // How far a segment's turn may miss the rules by: the model's precision
    // where the segment is (a keyhole designed exactly three quarters round
    // comes out a hair short in floating point).
    double TurnTolerance(const Segment& g) const {
        double tol = s_.tolerance;
        for (const HoleFace* f : g.faces) tol = std::max(tol, 2 * BRep_Tool::Tolerance(TopoDS::Face(f->face)));
        return g.surface.radius > 0 ? std::min(tol / g.surface.radius, kMostTurnTolerance) : 0;
    }

    // Joins to the hole the other pieces of each wall that goes too little
    // round (a wall a slit or slot cuts apart shares no edge with its other
    // pieces), with what they reach in turn. True when it found any.
    bool JoinPiecesOfWalls(const std::vector<Segment>& segments, std::set<int>& used,
                           std::vector<const HoleFace*>* members, std::vector<int>* floors) {
        bool joined = false;
        for (const Segment& g : segments) {
            if (g.turn >= kHoleTurn - TurnTolerance(g)) continue;
            for (const HoleFace* f : g.faces)
                for (const HoleFace* piece : PiecesOfWall(s_, *f, line_, g.low, g.high, used)) {
                    if (used.count(piece->number)) continue;  // taken with an earlier piece
                    CollectHole(s_, *piece, used, members, floors);
                    joined = true;
                }
        }
        return joined;
    }

    // A segment half way round or more that is too little round for a hole.
    void AddOpenWall(const Segment& g) {
        OpenWall w;
        w.cone = g.surface.cone;
        double h = (g.low + g.high) / 2;
        w.diameter = 2 * RadiusAt(g.surface, line_, h) * scale_;
        gp_Dir up = HigherEnd(line_.Direction()) ? line_.Direction() : line_.Direction().Reversed();
        gp_Pnt at = line_.Location().Translated(gp_Vec(line_.Direction()) * h);
        w.axis[0] = up.X();
        w.axis[1] = up.Y();
        w.axis[2] = up.Z();
        w.at[0] = at.X() * scale_;
        w.at[1] = at.Y() * scale_;
        w.at[2] = at.Z() * scale_;
        w.turn = g.turn * 180 / M_PI;
        for (const HoleFace* f : g.faces) w.faces.push_back(f->number);
        std::sort(w.faces.begin(), w.faces.end());
        part_->open_walls.push_back(w);
    }

    // An end of the hole (0 low, 1 high) is closed by the tip of a drill
    // point or a face there that faces back into the hole.
    bool ClosedAt(const std::vector<Segment>& segments, int end, const std::set<int>& round_faces) {
        const Segment& g = end == 0 ? segments.front() : segments.back();
        if (ToAPoint(g, line_, end == 0 ? g.low : g.high)) return true;
        if (g.ends[end].edges.empty()) return false;
        gp_Dir up = line_.Direction();
        return ClosedBy(s_, g.ends[end], round_faces, end == 0 ? up.Reversed() : up);
    }

    // The entry: the open end of a blind hole, else the wider end, else the
    // end farther along the direction that reads positive.
    int EntryEnd(const std::vector<Segment>& segments, const bool closed[2]) const {
        if (closed[0] != closed[1]) return closed[0] ? 1 : 0;
        double r_low = RadiusAt(segments.front().surface, line_, EndHeight(segments.front(), 0));
        double r_high = RadiusAt(segments.back().surface, line_, EndHeight(segments.back(), 1));
        if (std::fabs(r_low - r_high) > std::max(s_.tolerance, 1e-9)) return r_low > r_high ? 0 : 1;
        return HigherEnd(line_.Direction());
    }

    double Distance(double h) const { return from_high_ ? entry_height_ - h : h - entry_height_; }

    // The radius of a segment at height `h`; one of a fitted surface to the
    // precision of the fit.
    double RadiusOf(const Segment& g, double h) const {
        double r = RadiusAt(g.surface, line_, h);
        return g.surface.fitted ? FitRounded(r, r) : r;
    }

    static gp_Pnt FittedPoint(const gp_Pnt& p, double radius) {
        double size = std::max(radius, p.XYZ().Modulus());
        return gp_Pnt(FitRounded(p.X(), size), FitRounded(p.Y(), size), FitRounded(p.Z(), size));
    }

    // One segment from the entry's side, and the rims at its two ends.
    void AddSegment(const Segment& g, Hole* hole, std::set<int>* offered) {
        int near_end = from_high_ ? 1 : 0;
        double h[2] = {EndHeight(g, near_end), EndHeight(g, 1 - near_end)};
        HoleSegment out;
        out.kind = g.surface.cone ? HoleSegment::Kind::Cone : HoleSegment::Kind::Cylinder;
        out.start = Distance(h[0]) * scale_;
        out.end = Distance(h[1]) * scale_;
        out.start_diameter = 2 * RadiusOf(g, h[0]) * scale_;
        out.end_diameter = 2 * RadiusOf(g, h[1]) * scale_;
        hole->segments.push_back(out);
        for (int k = 0; k < 2; ++k) {
            const Chain& chain = g.ends[k == 0 ? near_end : 1 - near_end];
            bool done = chain.edges.empty();
            for (int e : chain.edges) done = done || offered->count(e);
            if (done) continue;
            offered->insert(chain.edges.begin(), chain.edges.end());
            int tag = OfferRim(chain, RadiusOf(g, h[k]), h[k], g.surface.fitted);
            if (tag) hole->rims.push_back(tag);
        }
    }

    // The tag of the circle offered for a boundary at height `h`: its real
    // rim, or a derived one (the edge's object re-placed, or a new object); 0
    // when none is offered.
    int OfferRim(const Chain& chain, double radius, double h, bool fitted) {
        double tol = std::max(std::max(s_.tolerance, 1e-9),
                              2 * BRep_Tool::Tolerance(TopoDS::Edge((*s_.edges)(chain.edges.front()))));
        RimChoice rim = ChooseRim(s_, chain, line_, radius, tol);
        if (!rim.derived) return rim.tag;
        if (!derive_rims_) return 0;
        Object* o = rim.tag ? ObjectOf(rim.tag) : nullptr;
        if (!o) {
            Object made;
            made.tag = next_tag_++;
            made.kind = ObjectKind::Edge;
            made.edge_type = kCircularEdge;
            made.bounds = Bounds::Hole;
            part_->objects.push_back(made);
            o = &part_->objects.back();
        }
        gp_Pnt centre = line_.Location().Translated(gp_Vec(up_) * h);
        if (fitted) centre = FittedPoint(centre, radius);
        PlaceCircle(o, axis_, centre, radius, scale_);
        o->rim = Rim::Derived;
        o->rim_reason = rim.reason;
        ++derived_;
        return o->tag;
    }

    // The part's objects are in tag order.
    Object* ObjectOf(int tag) {
        auto it = std::lower_bound(part_->objects.begin(), part_->objects.end(), tag,
                                   [](const Object& o, int t) { return o.tag < t; });
        return it != part_->objects.end() && it->tag == tag ? &*it : nullptr;
    }

    Shared& s_;
    double scale_;
    bool derive_rims_;
    Part* part_;
    int next_tag_ = 1;
    int derived_ = 0;
    // The hole being built: its axis line, which way is up along it, where it is entered.
    gp_Ax1 line_;
    gp_Dir up_, axis_;
    bool from_high_ = false;
    double entry_height_ = 0;
};

}  // namespace

int RecogniseHoles(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges,
                   const std::vector<EdgeItem>& items, const EdgeBounds& bounds, double scale, double tolerance,
                   bool derive_rims, Part* part) {
    Shared s;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, s.edge_faces);
    s.shape = &shape;
    s.edges = &edges;
    s.faces = &faces;
    s.items = &items;
    s.tolerance = tolerance;
    for (const HoleFace& f : bounds.hole_faces) {
        s.hole_face[f.number] = &f;
        gp_Lin line(f.surface.axis);
        std::vector<UnmeasuredItem> ignored;  // a face that fails here is named when its hole is recognised
        MeasureItem(UnmeasuredItem::Kind::Face, f.number, &ignored, [&] {
            for (int index : f.edges)
                for (const gp_Pnt& q : SamplesOf(s, index)) s.widest_hole = std::max(s.widest_hole, line.Distance(q));
        });
    }

    Recogniser recogniser(s, scale, derive_rims, part);
    std::set<int> used;
    for (const HoleFace& seed : bounds.hole_faces) {
        if (used.count(seed.number)) continue;
        // A hole OpenCASCADE fails to measure is left out, its seed face
        // named, and the rest of the model recognised.
        std::size_t objects_before = part->objects.size(), walls_before = part->open_walls.size();
        if (!MeasureItem(UnmeasuredItem::Kind::Face, seed.number, &part->unmeasured,
                         [&] { recogniser.FromSeed(seed, used); })) {
            part->objects.resize(objects_before);
            part->open_walls.resize(walls_before);
        }
    }
    return recogniser.derived();
}

}  // namespace orvelt::model
