// Internal to the model importer: the two halves of ImportModel.
//
//   read_model.cpp      file checks, the STEP / IGES / BREP readers, units
//   part_from_shape.cpp edges of the shape -> part objects, joining split circles
#ifndef ORVELT_HOSTSIM_IMPORT_MODEL_SHAPE_H
#define ORVELT_HOSTSIM_IMPORT_MODEL_SHAPE_H

#include <string>

#include <TopoDS_Shape.hxx>

#include "import_model.h"

namespace hostsim {
namespace import_detail {

// A length unit the readers know: its short name (as ImportStats::unit shows
// it) and its size in millimetres.
struct LengthUnit {
    const char* name;
    double mm;
};

struct ModelShape {
    TopoDS_Shape shape;               // lengths in `unit`
    LengthUnit unit = {"mm", 1.0};    // the file's own length unit
};

// Reads the file into one shape in the file's own length unit. Throws
// ImportError naming the file and what is wrong with it.
ModelShape ReadModelShape(const std::string& path, const ImportOptions& options);

// Edge edge_type numbers for curves other than lines and circles.
constexpr int kEllipticalEdge = 3003;
constexpr int kSplineEdge = 3007;     // B-spline and Bezier curves
constexpr int kOtherEdge = 3009;      // parabola, hyperbola, offset, no 3D curve

// Turns the edges of `shape` into part objects (tags from 1 in the order of
// the shape's edge map), joining split circles unless options.raw_edges.
// Lengths are multiplied by `scale`. Fills the edge counts of `stats`.
void AddShapeObjects(const TopoDS_Shape& shape, double scale, const ImportOptions& options,
                     Part* part, ImportStats* stats);

}  // namespace import_detail
}  // namespace hostsim

#endif
