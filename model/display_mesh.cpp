// The model's faces as triangles for the 3D page: OpenCASCADE's mesher at a
// tolerance relative to the model's size, so a watch part and a machine
// frame both come out with about the same number of triangles per feature.
#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <new>

#include "model/model_shape.h"

namespace hostsim {
namespace import_detail {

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

// The triangles of one face, appended to `mesh` in absolute coordinates.
void AddFace(const TopoDS_Face& face, double scale, DisplayMesh* mesh) {
    TopLoc_Location where;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, where);
    if (t.IsNull()) return;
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
}

}  // namespace

DisplayMesh MeshOfShape(const TopoDS_Shape& shape, double scale, std::vector<std::string>* warnings) {
    DisplayMesh mesh;
    try {
        double diagonal = Diagonal(shape);
        if (!(diagonal > 0)) return mesh;
        BRepMesh_IncrementalMesh mesher(shape, kLinearShare * diagonal, false, kAngularDeflection, true);
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        int failed = 0;
        for (int i = 1; i <= faces.Extent(); ++i) {
            std::size_t points = mesh.points.size(), triangles = mesh.triangles.size();
            try {
                AddFace(TopoDS::Face(faces(i)), scale, &mesh);
            } catch (const Standard_OutOfMemory&) {
                throw std::bad_alloc();
            } catch (const Standard_Failure&) {
                mesh.points.resize(points);  // the face is left out, the rest drawn
                mesh.triangles.resize(triangles);
                ++failed;
            }
            mesh.face_ends.push_back(static_cast<std::uint32_t>(mesh.triangles.size() / 3));
        }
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

}  // namespace import_detail
}  // namespace hostsim
