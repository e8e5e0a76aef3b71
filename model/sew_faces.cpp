// Loose faces (a face-only IGES file, loose shells) sewn into solids.
//
//   OnePassSewing         OpenCASCADE's sewing, its shells built in one pass
//   SewingTolerance       how far apart two edges may be and still be one
//   SolidsFromLooseFaces  the entry: faces sewn, closed shells made solids
//
// OpenCASCADE's sewing merges the faces' edges in time that grows little
// faster than the edges, but then builds its shells with BRepTools_Quilt,
// which explores a shell again for every face that joins it through a new
// edge: on a plate of 20,000 holes that was three quarters of a quarter of
// an hour. Here the shells are the connected sets of the sewn faces, found
// by one walk over the edges they share, each face turned so that a shared
// edge runs one way in one face and the other way in the other.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>

#include "model/model_shape.h"

namespace orvelt::model {
namespace {

// ---- OnePassSewing ----

// One use of an edge by a face: which face, and whether the edge runs
// against the face's own orientation there.
struct EdgeUse {
    int face;
    bool reversed;
};

using EdgeUses = NCollection_IndexedDataMap<TopoDS_Shape, std::vector<EdgeUse>, TopTools_ShapeMapHasher>;

// The faces' connected sets and how each face is turned within its set:
// faces sharing an edge are one set; a face reached through an edge it runs
// the same way as the face it was reached from is reversed, so that within
// a set every edge two faces share runs once each way (as in a solid's
// shell). Seams (an edge twice in one face) and edges of no orientation
// (internal, external) join nothing and turn nothing.
struct FaceSets {
    std::vector<int> set;        // of each face, numbered in the order of first faces
    std::vector<bool> reversed;  // each face turned in its set
    int count = 0;
};

FaceSets ConnectedFaceSets(const std::vector<TopoDS_Face>& faces) {
    EdgeUses uses;
    for (int f = 0; f < static_cast<int>(faces.size()); ++f)
        for (TopExp_Explorer e(faces[f], TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            TopAbs_Orientation o = edge.Orientation();
            if ((o != TopAbs_FORWARD && o != TopAbs_REVERSED) || BRep_Tool::Degenerated(edge)) continue;
            EdgeUse use{f, o == TopAbs_REVERSED};
            int i = uses.FindIndex(edge);
            if (i == 0)
                uses.Add(edge, std::vector<EdgeUse>{use});
            else
                uses.ChangeFromIndex(i).push_back(use);
        }
    // Each face's edges, as indices into `uses`, for the walk.
    std::vector<std::vector<int>> edges_of(faces.size());
    for (int i = 1; i <= uses.Extent(); ++i)
        for (const EdgeUse& u : uses.FindFromIndex(i))
            if (edges_of[u.face].empty() || edges_of[u.face].back() != i) edges_of[u.face].push_back(i);

    FaceSets sets;
    sets.set.assign(faces.size(), -1);
    sets.reversed.assign(faces.size(), false);
    std::vector<int> stack;
    for (int first = 0; first < static_cast<int>(faces.size()); ++first) {
        if (sets.set[first] >= 0) continue;
        int id = sets.count++;
        sets.set[first] = id;
        stack.push_back(first);
        while (!stack.empty()) {
            int f = stack.back();
            stack.pop_back();
            for (int i : edges_of[f]) {
                const std::vector<EdgeUse>& on = uses.FindFromIndex(i);
                // How the edge runs in f as turned in its set; a seam's two
                // uses in f give no direction to follow.
                bool seam = false, f_reversed = false;
                int in_f = 0;
                for (const EdgeUse& u : on)
                    if (u.face == f) {
                        if (in_f++ > 0 && u.reversed != f_reversed) seam = true;
                        f_reversed = u.reversed;
                    }
                if (seam) continue;
                bool runs_reversed = f_reversed != sets.reversed[f];
                for (const EdgeUse& u : on) {
                    if (u.face == f || sets.set[u.face] >= 0) continue;
                    sets.set[u.face] = id;
                    // Turned so that the edge runs the other way in it.
                    sets.reversed[u.face] = u.reversed == runs_reversed;
                    stack.push_back(u.face);
                }
            }
        }
    }
    return sets;
}

// BRepBuilderAPI_Sewing with the shells of the sewn shape built from the
// connected sets of its faces. The result has the form the stock sewing
// gives: one shape alone, else a compound of shells and of the faces that
// joined none; the faces' replacements (Modified) are recorded as there.
class OnePassSewing : public BRepBuilderAPI_Sewing {
public:
    explicit OnePassSewing(double tolerance) : BRepBuilderAPI_Sewing(tolerance) {}

protected:
    void CreateSewedShape() override {
        // A loaded shape and the non-manifold mode are the stock sewing's
        // own cases; this importer uses neither.
        if (!myShape.IsNull() || myNonmanifold) {
            BRepBuilderAPI_Sewing::CreateSewedShape();
            return;
        }
        TopTools_IndexedMapOfShape seen;
        std::vector<TopoDS_Face> faces;
        std::vector<TopoDS_Shape> others;  // what sewing left as no face
        for (int i = 1; i <= myOldShapes.Extent(); ++i) {
            TopoDS_Shape sewn = myOldShapes(i);
            if (sewn.IsNull()) continue;
            sewn = myReShape->Apply(sewn);
            myOldShapes(i) = sewn;
            if (sewn.IsNull()) continue;
            bool any_face = false;
            for (TopExp_Explorer f(sewn, TopAbs_FACE); f.More(); f.Next()) {
                any_face = true;
                if (seen.Add(f.Current()) > static_cast<int>(faces.size())) faces.push_back(TopoDS::Face(f.Current()));
            }
            if (!any_face) others.push_back(sewn);
        }
        FaceSets sets = ConnectedFaceSets(faces);
        std::vector<std::vector<int>> members(sets.count);
        for (int f = 0; f < static_cast<int>(faces.size()); ++f) members[sets.set[f]].push_back(f);

        BRep_Builder builder;
        TopoDS_Compound all;
        builder.MakeCompound(all);
        TopoDS_Shape alone;
        int parts = 0;
        for (const std::vector<int>& set : members) {
            TopoDS_Shape part;
            if (set.size() == 1) {
                part = faces[set[0]];
            } else {
                TopoDS_Shell shell;
                builder.MakeShell(shell);
                for (int f : set) builder.Add(shell, sets.reversed[f] ? faces[f].Reversed() : faces[f]);
                shell.Closed(BRep_Tool::IsClosed(shell));
                part = shell;
            }
            builder.Add(all, part);
            alone = part;
            ++parts;
        }
        for (const TopoDS_Shape& s : others) {
            builder.Add(all, s);
            alone = s;
            ++parts;
        }
        mySewedShape = parts == 1 ? alone : TopoDS_Shape(all);
    }
};

// ---- SewingTolerance ----

// The size of the faces sewn: the diagonal of their box.
double SizeOf(const std::vector<TopoDS_Shape>& faces) {
    Bnd_Box box;
    for (const TopoDS_Shape& f : faces) BRepBndLib::Add(f, box);
    return box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
}

// Closes seams up to the file's precision, or a millionth of the size of the
// faces sewn.
double SewingTolerance(double size, double precision) { return std::max(precision, std::max(1e-6 * size, 1e-7)); }

// Faces that do not meet within the first tolerance are sewn again with
// tolerances ten and a hundred times larger, but never above a ten
// thousandth of the faces' size: exporters write faces whose edges lie
// apart by more than the precision their file states, and a counterbore's
// floor left unsewn would part the counterbore from its hole.
constexpr double kWiderTolerance = 10;
constexpr int kWiderPasses = 2;
constexpr double kLargestTolerance = 1e-4;  // of the faces' size

// The faces `dimensions` are attached to, followed to their replacements.
void FollowFaces(const BRepBuilderAPI_Sewing& sewing, std::vector<ShapeDimension>* dimensions) {
    for (ShapeDimension& d : *dimensions)
        for (TopoDS_Shape& face : d.faces)
            if (sewing.IsModified(face))
                face = sewing.Modified(face);
            else if (sewing.IsModifiedSubShape(face))
                face = sewing.ModifiedSubShape(face);
}

// The shapes sewn, each face or shell a shape of its own, and how many edges
// of them bound one face only.
struct Sewn {
    TopoDS_Shape shape;
    int free_edges = 0;
};

Sewn Sew(const std::vector<TopoDS_Shape>& shapes, double tolerance, std::vector<ShapeDimension>* dimensions) {
    OnePassSewing sewing(tolerance);
    for (const TopoDS_Shape& s : shapes) sewing.Add(s);
    sewing.Perform();
    FollowFaces(sewing, dimensions);
    return {sewing.SewedShape(), sewing.NbFreeEdges()};
}

// The parts of a sewn shape: itself, or the shells and faces of a compound.
std::vector<TopoDS_Shape> PartsOf(const TopoDS_Shape& sewn) {
    std::vector<TopoDS_Shape> parts;
    if (sewn.ShapeType() != TopAbs_COMPOUND) return {sewn};
    for (TopoDS_Iterator it(sewn); it.More(); it.Next()) parts.push_back(it.Value());
    return parts;
}

// Sewn at the first tolerance, then again with wider ones while edges stay
// free and each pass frees fewer; only the free edges are looked at again.
Sewn SewLooseFaces(const std::vector<TopoDS_Shape>& loose, double precision,
                   std::vector<ShapeDimension>* dimensions) {
    double size = SizeOf(loose);
    double tolerance = SewingTolerance(size, precision);
    Sewn sewn = Sew(loose, tolerance, dimensions);
    for (int pass = 0; pass < kWiderPasses && sewn.free_edges > 0; ++pass) {
        tolerance = std::min(tolerance * kWiderTolerance, kLargestTolerance * size);
        if (tolerance <= SewingTolerance(size, precision)) break;
        std::vector<ShapeDimension> followed = *dimensions;
        Sewn wider = Sew(PartsOf(sewn.shape), tolerance, &followed);
        if (wider.free_edges >= sewn.free_edges) break;
        sewn = wider;
        *dimensions = followed;
    }
    return sewn;
}

}  // namespace

// ---- SolidsFromLooseFaces ----

TopoDS_Shape SolidsFromLooseFaces(const TopoDS_Shape& shape, double precision,
                                  std::vector<ShapeDimension>* dimensions) {
    TopTools_IndexedMapOfShape in_solids;
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) TopExp::MapShapes(s.Current(), TopAbs_FACE, in_solids);
    std::vector<TopoDS_Shape> loose;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (!in_solids.Contains(f.Current())) loose.push_back(f.Current());
    if (loose.empty()) return shape;
    try {
        std::vector<ShapeDimension> followed = *dimensions;
        TopoDS_Shape sewn = SewLooseFaces(loose, precision, &followed).shape;
        *dimensions = followed;
        BRep_Builder builder;
        TopoDS_Compound out;
        builder.MakeCompound(out);
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) builder.Add(out, s.Current());
        for (TopExp_Explorer s(sewn, TopAbs_SHELL); s.More(); s.Next()) {
            const TopoDS_Shell& shell = TopoDS::Shell(s.Current());
            if (BRep_Tool::IsClosed(shell))
                builder.Add(out, ShapeFix_Solid().SolidFromShell(shell));
            else
                builder.Add(out, shell);
        }
        for (TopExp_Explorer f(sewn, TopAbs_FACE, TopAbs_SHELL); f.More(); f.Next()) builder.Add(out, f.Current());
        for (TopExp_Explorer e(shape, TopAbs_EDGE, TopAbs_FACE); e.More(); e.Next()) builder.Add(out, e.Current());
        return out;
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure&) {
        return shape;  // counted as the faces stand
    }
}

}  // namespace orvelt::model
