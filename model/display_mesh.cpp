// The model's faces as triangles for the 3D page: OpenCASCADE's mesher at a
// tolerance relative to the model's size, so a watch part and a machine
// frame both come out with about the same number of triangles per feature.
#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <new>

#include "model/model_shape.h"

namespace orvelt::model {

namespace {

// How far a triangle may stray from the surface, as a share of the model's
// diagonal, and how far its edges may turn along a curve: about 18 sides
// to a hole, the figure a screen shows round.
const double kLinearShare = 0.001;
const double kAngularDeflection = 0.35;  // radians

double Diagonal(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
}

const std::uint32_t kNoVertices = 0xffffffffu;  // a face not drawn

// The triangles of one face, appended to `mesh` in absolute coordinates.
// Returns the index of its first vertex, or kNoVertices.
std::uint32_t AddFace(const TopoDS_Face& face, double scale, DisplayMesh* mesh) {
    TopLoc_Location where;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, where);
    if (t.IsNull()) return kNoVertices;
    const gp_Trsf& placed = where.Transformation();
    const std::uint32_t first = static_cast<std::uint32_t>(mesh->points.size() / 3);
    for (int i = 1; i <= t->NbNodes(); ++i) {
        gp_Pnt p = t->Node(i).Transformed(placed);
        mesh->points.push_back(static_cast<float>(p.X() * scale));
        mesh->points.push_back(static_cast<float>(p.Y() * scale));
        mesh->points.push_back(static_cast<float>(p.Z() * scale));
    }
    // A reversed face's material lies on the other side of its surface.
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= t->NbTriangles(); ++i) {
        int a, b, c;
        t->Triangle(i).Get(a, b, c);
        if (reversed) std::swap(b, c);
        for (int n : {a, b, c}) mesh->triangles.push_back(first + static_cast<std::uint32_t>(n - 1));
    }
    return first;
}

// Each edge of the model once, as the mesher divided it on the first face it
// bounds, in lines between that face's vertices. A closed surface's seam
// (a cylinder's, a sphere's) is no edge to a viewer and is left out.
void AddEdges(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces,
              const std::vector<std::uint32_t>& first_vertex, DisplayMesh* mesh) {
    TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces_of_edge);
    for (int i = 1; i <= faces_of_edge.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(faces_of_edge.FindKey(i));
        const TopTools_ListOfShape& on = faces_of_edge(i);
        if (on.IsEmpty() || BRep_Tool::Degenerated(edge)) continue;
        const TopoDS_Face& face = TopoDS::Face(on.First());
        int f = faces.FindIndex(face);
        if (f == 0 || first_vertex[f - 1] == kNoVertices || BRep_Tool::IsClosed(edge, face)) continue;
        try {
            TopLoc_Location where;
            Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, where);
            if (t.IsNull()) continue;
            Handle(Poly_PolygonOnTriangulation) line = BRep_Tool::PolygonOnTriangulation(edge, t, where);
            if (line.IsNull()) continue;
            const TColStd_Array1OfInteger& nodes = line->Nodes();
            for (int k = nodes.Lower(); k < nodes.Upper(); ++k) {
                if (nodes(k) < 1 || nodes(k + 1) < 1 || nodes(k) > t->NbNodes() || nodes(k + 1) > t->NbNodes()) break;
                mesh->edges.push_back(first_vertex[f - 1] + static_cast<std::uint32_t>(nodes(k) - 1));
                mesh->edges.push_back(first_vertex[f - 1] + static_cast<std::uint32_t>(nodes(k + 1) - 1));
            }
        } catch (const Standard_OutOfMemory&) {
            throw std::bad_alloc();
        } catch (const Standard_Failure&) {
            // An edge left out of the picture: its faces are still drawn.
        }
    }
}

// OpenCASCADE's mesher with the Delabella triangulation: on a face with
// thousands of holes its default (Watson's) took seven times as long (37 s
// for a plate of 2,000). A face it leaves without triangles is tried again
// with the default.
void Triangulate(const TopoDS_Shape& shape, double deflection) {
    IMeshTools_Parameters p;
    p.Deflection = deflection;
    p.Angle = kAngularDeflection;
    p.InParallel = true;
    p.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    BRepMesh_IncrementalMesh(shape, p);
    p.MeshAlgo = IMeshTools_MeshAlgoType_Watson;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        TopLoc_Location where;
        if (BRep_Tool::Triangulation(TopoDS::Face(f.Current()), where).IsNull())
            BRepMesh_IncrementalMesh(f.Current(), p);
    }
}

}  // namespace

DisplayMesh MeshOfShape(const TopoDS_Shape& shape, double scale, std::vector<std::string>* warnings) {
    DisplayMesh mesh;
    try {
        double diagonal = Diagonal(shape);
        if (!(diagonal > 0)) return mesh;
        Triangulate(shape, kLinearShare * diagonal);
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        int failed = 0;
        std::vector<std::uint32_t> first_vertex(faces.Extent(), 0);
        for (int i = 1; i <= faces.Extent(); ++i) {
            std::size_t points = mesh.points.size(), triangles = mesh.triangles.size();
            try {
                first_vertex[i - 1] = AddFace(TopoDS::Face(faces(i)), scale, &mesh);
            } catch (const Standard_OutOfMemory&) {
                throw std::bad_alloc();
            } catch (const Standard_Failure&) {
                mesh.points.resize(points);  // the face is left out, the rest drawn
                mesh.triangles.resize(triangles);
                first_vertex[i - 1] = kNoVertices;
                ++failed;
            }
            mesh.face_ends.push_back(static_cast<std::uint32_t>(mesh.triangles.size() / 3));
        }
        AddEdges(shape, faces, first_vertex, &mesh);
        if (failed > 0)
            warnings->push_back(std::to_string(failed) + (failed == 1 ? " face" : " faces") +
                                " could not be shaded for the page: left out of its picture");
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure& e) {
        warnings->push_back(std::string("the model could not be shaded for the page (") +
                            (e.GetMessageString() ? e.GetMessageString() : "") + "): drawn without its faces");
        mesh = DisplayMesh();
    }
    return mesh;
}

}  // namespace orvelt::model
