// Small models built with OpenCASCADE for the importer's tests and
// benchmarks, and writers for the three file formats the importer reads.
#ifndef ORVELT_TESTS_MODEL_FIXTURES_H
#define ORVELT_TESTS_MODEL_FIXTURES_H

#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

namespace model_fixtures {

// A through hole drilled along Z from the top face, with an optional
// counterbore (cb_diameter > 0) of depth cb_depth.
struct Hole {
    double x = 0, y = 0, diameter = 0;
    double cb_diameter = 0, cb_depth = 0;
};

// A plate from (0, 0, 0) to (length, width, thickness) with holes drilled
// from its top face (z = thickness).
TopoDS_Shape Plate(double length, double width, double thickness, const std::vector<Hole>& holes);

// A plate of rows x cols equal through holes on a regular grid.
TopoDS_Shape GridPlate(int rows, int cols, double pitch, double diameter, double thickness);

// The plate of GridPlate built face by face, without boolean operations, so
// that plates of tens of thousands of holes are made in seconds. A solid
// unless `loose`: then its faces each with edges of their own and in no
// solid, as the faces of a face-only IGES file are read, for the importer
// to sew.
TopoDS_Shape QuickGridPlate(int rows, int cols, double pitch, double diameter, double thickness, bool loose);

// The faces of `shape`, each copied with edges of its own, in a compound.
TopoDS_Shape LooseFaces(const TopoDS_Shape& shape);

// A solid cylinder of `diameter` and `length` standing on `base` (along its
// main direction): a boss to fuse on, or a drill to cut with.
TopoDS_Shape Rod(const gp_Ax2& base, double diameter, double length);

// A solid cone standing on `base`: diameter d1 there, d2 at `length`.
TopoDS_Shape Cone(const gp_Ax2& base, double d1, double d2, double length);

// `body` less each of `tools`; `body` with `other` fused on.
TopoDS_Shape Cut(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& tools);
TopoDS_Shape Fuse(const TopoDS_Shape& body, const TopoDS_Shape& other);

// A tube along Z from z = 0 to `length`, its axis through the origin.
TopoDS_Shape Tube(double outer_diameter, double inner_diameter, double length);

// The shapes together in one compound (a solid and free curves, say).
TopoDS_Shape Compound(const std::vector<TopoDS_Shape>& shapes);

// Splits every closed face in two, as many exporters do: each full circular
// edge becomes two half arcs.
TopoDS_Shape SplitClosed(const TopoDS_Shape& shape);

// The shape with every curve and surface converted to NURBS, as many
// exporters write them.
TopoDS_Shape AsNurbs(const TopoDS_Shape& shape);

// Rotates a shape by `degrees` about the X axis through the origin.
TopoDS_Shape RotatedAboutX(const TopoDS_Shape& shape, double degrees);

// Writers; STEP and IGES in the given unit ("MM" or "INCH"), the shape being
// in millimetres. Each throws std::runtime_error when the writer fails.
void WriteStep(const TopoDS_Shape& shape, const std::string& path, const char* unit = "MM");
// A compound as an assembly: each of its shapes a component product of its own.
void WriteStepAssembly(const TopoDS_Shape& compound, const std::string& path);
// An assembly named as a CAD system names one: each part a named product,
// placed by named instances (moved along X by `x`).
struct NamedPart {
    std::string name;
    TopoDS_Shape shape;
    std::vector<std::pair<std::string, double>> instances;  // instance name, x
};
void WriteNamedAssembly(const std::string& name, const std::vector<NamedPart>& parts, const std::string& path);
// `faces_only`: each face a trimmed surface on its own, no solid (as many
// IGES exporters write), so that the reader must sew them.
void WriteIges(const TopoDS_Shape& shape, const std::string& path, const char* unit = "MM", bool faces_only = false);
void WriteBrep(const TopoDS_Shape& shape, const std::string& path);

// A size dimension of a STEP file's PMI, for WriteStepWithDimensions: on
// the faces given by their indices in the shape's face map (from 1).
struct Dimension {
    std::vector<int> faces;
    double nominal = 0;
    bool radius = false;
    double upper = 0, lower = 0;      // deviations (lower as the file writes it: -0.1); both 0: none
};

// An AP242 file of `shape` with `dimensions` as semantic PMI, written by
// OpenCASCADE's XDE writer, in millimetres.
void WriteStepWithDimensions(const TopoDS_Shape& shape, const std::vector<Dimension>& dimensions,
                             const std::string& path);

// The faces of `shape` (indices in its face map) that are cylinders of
// `diameter`, with material outside (holes) or inside (bosses).
std::vector<int> CylinderFaces(const TopoDS_Shape& shape, double diameter, bool hole);

// A fresh directory for one test program's files, removed at exit.
std::string TempDir();

// A file in that directory.
inline std::string Path(const std::string& name) { return TempDir() + "/" + name; }

// A hole at (x, y); a counterbore when cb > 0.
inline Hole At(double x, double y, double d, double cb = 0, double depth = 0) {
    Hole h;
    h.x = x;
    h.y = y;
    h.diameter = d;
    h.cb_diameter = cb;
    h.cb_depth = depth;
    return h;
}

}  // namespace model_fixtures

#endif
