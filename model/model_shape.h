// Internal to the model importer: what its files share.
//
//   read_model.cpp      file checks, the STEP / IGES / BREP readers, units
//   sew_faces.cpp       loose faces sewn into solids
//   step_shape.cpp      what a STEP model's shape is read from: damage, precision
//   step_threads.cpp    threads modelled as surfaces beside the shape
//   part_from_shape.cpp edges of the shape -> part objects (circle_edges.h)
//   join_circles.cpp    split circles joined into one
//   hole_faces.cpp      what each edge bounds
//   hole_features.cpp   holes recognised from their faces
//   display_mesh.cpp    the faces as triangles, for drawing the model
#ifndef ORVELT_MODEL_MODEL_SHAPE_H
#define ORVELT_MODEL_MODEL_SHAPE_H

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>

class STEPControl_Reader;
class Interface_Graph;
class StepRepr_ShapeAspect;
class Transfer_TransientProcess;
class STEPCAFControl_Reader;
class TDocStd_Document;

#include "hostsim/ascii_case.h"
#include "model/import_model.h"
#include "part/part_geometry.h"

namespace orvelt::model {

// The part model's records the importer fills, by their own names.
using part::Bounds;
using part::Box;
using part::DisplayMesh;
using part::Hole;
using part::HoleFeature;
using part::HoleSegment;
using part::Object;
using part::ObjectKind;
using part::Note;
using part::OpenWall;
using part::Part;
using part::Rim;
using part::RimReason;
using part::RimlessHole;
using part::SizeDimension;
using part::UnmeasuredItem;
using part::kCircularEdge;
using part::kLinearEdge;
using part::kTwoPi;
using part::AbsoluteToLocal;
using part::LocalToAbsolute;
using part::MatrixFromAxis;
using hostsim::AsciiLower;

// A length unit the readers know: its short name (as ImportStats::unit shows
// it) and its size in millimetres.
struct LengthUnit {
    const char* name;
    double mm;
};

// Tells the caller's progress what the import is doing, when it listens.
inline void ReportProgress(const ImportOptions& options, const std::string& text) {
    if (options.progress) options.progress(text);
}

// Angle `a` brought into (-pi, pi].
inline double WrappedAngle(double a) {
    while (a > M_PI) a -= kTwoPi;
    while (a <= -M_PI) a += kTwoPi;
    return a;
}

// A value obtained by fitting (a circle through points of a B-spline, a
// cylinder or cone fitted to a free-form face) to the precision the fit
// has: twelve significant digits of `size`, the magnitude it was measured
// at (a radius; a point's distance from the origin; 1 for a direction). The
// fit's noise (1e-13 of a radius) would otherwise put a size designed on a
// rounding boundary of the count's decimals on either side of it; exact
// curves and surfaces never pass through here.
inline double FitRounded(double value, double size) {
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(value)) return value;
    // Twelve significant digits of `size`: a whole number of steps of
    // 10^(digits - 12). A power of ten above one is exact in a double, so
    // dividing by it gives the double nearest the decimal, as the same
    // value read from a file would be.
    int step = static_cast<int>(std::floor(std::log10(size))) - 11;
    if (step < 0) {
        if (step < -300) return value;
        double scale = std::pow(10.0, -step);
        return std::round(value * scale) / scale;
    }
    double unit = std::pow(10.0, step);
    return std::round(value / unit) * unit;
}

// A size dimension as the file gives it, with the faces it is attached to
// as shapes of the model read (the shape's own faces, after healing).
struct ShapeDimension {
    SizeDimension dimension;          // all but its faces
    std::vector<TopoDS_Shape> faces;
    std::vector<int> sides;           // of each face: 0, or 1 for the far side of a distance
};

// A file's notes as read (ReadStepNotes): each note, and the faces it is
// tied to as a dimension's are, in the same order, for DimensionsOnShape to
// number.
struct StepNotes {
    std::vector<Note> notes;
    std::vector<ShapeDimension> faces;
};

// A file's hole features as read (ReadStepHoleFeatures): the definitions,
// and the faces of each of their occurrences in order, as shapes of the
// model read (`dimension.id` the occurrence's number).
struct StepHoleFeatures {
    std::vector<HoleFeature> features;
    std::vector<ShapeDimension> faces;
};

// The unit a STEP or IGES file names ("millimetre", "INCH"); false for
// one the readers do not know.
bool LengthUnitByName(const std::string& name, LengthUnit* unit);

// OpenCASCADE's STEP reader alone with the importer's healing: the file
// read by `reader` and its roots transferred into one shape (null when the
// reader refuses the file), nothing else of a read: no damage check, unit,
// PMI, sewing or edges. What a first read is measured against.
TopoDS_Shape ReadStepShapeOnly(STEPControl_Reader& reader, const std::string& path);

// A surface of a STEP file that no face is made of (supplemental geometry),
// in the file's own unit: a cylinder's or a plane's placement.
struct FreeSurface {
    double point[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};       // a plane's normal
    double radius = 0;                // cylinders
};
struct FreeSurfaces {
    std::vector<FreeSurface> cylinders, planes;
};

// A solid of the model's shape (placed as in the shape) and the name the
// file gives it (step_names.cpp).
struct NamedSolid {
    TopoDS_Shape solid;
    std::string name;
};

struct ModelShape {
    TopoDS_Shape shape;               // lengths in `unit`
    std::vector<NamedSolid> solid_names;  // STEP: the solids the file names
    FreeSurfaces free_surfaces;       // STEP: surfaces beside the shape (step_threads.cpp)
    std::vector<ShapeDimension> dimensions;  // STEP files with semantic PMI
    StepHoleFeatures hole_features;   // STEP files with hole features in their PMI
    StepNotes notes;                  // STEP files with notes in their PMI
    LengthUnit unit = {"mm", 1.0};    // the file's own length unit
    std::vector<std::string> warnings;  // what was read in spite of faults
    double precision = 0;             // the precision the file states for its lengths; 0: none
    int tessellated = 0;              // tessellated (mesh) entities left aside (STEP)
};

// The faces of `shape` triangulated for drawing, lengths times `scale`. A
// failure of the mesher is a line in `warnings`, never the import's end: the
// faces it could not triangulate are left out (all of them, at worst).
DisplayMesh MeshOfShape(const TopoDS_Shape& shape, double scale, std::vector<std::string>* warnings);

// Reads the file into one shape in the file's own length unit. Throws
// ImportError naming the file and what is wrong with it.
ModelShape ReadModelShape(const std::string& path, const ImportOptions& options);

// Entities outside the shape that could not be read are sorted by what they
// are to the count: a unit or the precision of the lengths (the count may
// change), a size or location dimension (the PMI check may miss it), other
// PMI (tolerances, datums, links of PMI to faces), or what the count never
// reads (styles, validation properties, product data).
enum class LeftOutKind { Unit, Dimension, OtherPmi, Unread, Count };
struct LeftOut {
    int count = 0;
    std::string first;                // as first_outside names it
};

// What the shape of a STEP model that was read is read from. The load
// check's failures: those of entities the shape's translation reaches, and
// those of all others (styles, tolerances, annotations, units); each
// `first_*` names the first such entity, its type and the reader's complaint
// ("#21 GEOMETRIC_TOLERANCE: Parameter n0.3 (magnitude) : Entity has illegal
// type"), those outside also by kind. And the smallest length uncertainty its representations state.
struct StepShapeFacts {
    int in_shape = 0, outside = 0;    // damaged entities
    std::string first_in_shape, first_outside;
    LeftOut left_out[static_cast<int>(LeftOutKind::Count)];  // the `outside` ones by kind
    int tessellated = 0;              // tessellated entities, whose references are no damage (counted only in a file with load failures)
    double uncertainty = 0;           // in the file's length unit; 0: none stated
};
StepShapeFacts InspectStepShape(STEPControl_Reader& reader);

// The one warning for what `facts` says was left out of the file: empty when
// nothing the count, the units or the PMI depend on was.
std::string LeftOutWarning(const StepShapeFacts& facts);

// What an OpenCASCADE failure says: its message, or its type when it has
// none ("Standard_ConstructionError").
std::string FailureText(const Standard_Failure& failure);

// Measures one item (edge or face) of a model: OpenCASCADE failing on it
// leaves that item out, recorded in `unmeasured`, and the rest of the model is
// read; false then. Running out of memory is no fault of the item and goes on
// as std::bad_alloc.
template <class Measure>
bool MeasureItem(UnmeasuredItem::Kind kind, int number, std::vector<UnmeasuredItem>* unmeasured,
                 Measure&& measure) {
    try {
        measure();
        return true;
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure& e) {
        UnmeasuredItem item;
        item.kind = kind;
        item.number = number;
        item.message = FailureText(e);
        unmeasured->push_back(item);
        return false;
    }
}

// The cylinders and planes of a read STEP file that bound no face
// (step_threads.cpp).
FreeSurfaces FreeSurfacesOf(STEPControl_Reader& reader);

// A free cylinder on a hole's axis and a little wider than its drill is the
// hole's modelled thread: its diameter, and the depth the free planes across
// the axis give it, become the hole's thread (lengths times `scale`).
void AttachModelledThreads(const FreeSurfaces& free, double scale, std::vector<Hole>* holes);

// The diameter, radius and linear distance dimensions of a STEP file whose
// shape `reader` has transferred, each read from its own entity (its STEP
// entity number, its value in the unit its measure names, its tolerance,
// the count its callout states) with the faces the transfer made of what it
// applies to. `file_unit` stands for a measure that names no unit known
// here. Throws Standard_Failure where OpenCASCADE does.
std::vector<ShapeDimension> ReadStepDimensions(STEPControl_Reader& reader, const LengthUnit& file_unit);

// The hole features of a STEP file whose shape `reader` has transferred
// (AP242's later editions: round, counterbore, countersink, counterdrill and
// spotface hole definitions and their occurrences; step_hole_features.cpp).
// Each definition's values in the unit its measures name, each occurrence's
// placement in the file's unit; the faces each occurrence ties to go to
// `faces`, one record per occurrence in the definitions' order, for
// DimensionsOnShape to number. A definition or occurrence that cannot be
// read is left out and named in `warnings`. Throws Standard_Failure where
// OpenCASCADE does.
StepHoleFeatures ReadStepHoleFeatures(STEPControl_Reader& reader, const LengthUnit& file_unit,
                                      std::vector<std::string>* warnings);

// The hole features read with each occurrence's faces numbered in the face
// map of `shape`, the shape counted, and its placement times `scale`.
std::vector<HoleFeature> HoleFeaturesOnShape(const StepHoleFeatures& read, const TopoDS_Shape& shape, double scale);

// Whether a STEP type names a hole feature of those editions: a definition
// or an occurrence.
bool IsHoleFeatureType(const std::string& type);

// What step_pmi.cpp reads that the hole features read too: a length measure
// (its value and the unit it names; false for no length), a unit entity's
// length unit, a length in another unit, and the faces of the shape
// transferred that a representation item or a shape aspect stands for.
bool StepLength(const Handle(Standard_Transient)& item, const LengthUnit& file_unit, double* value, LengthUnit* unit);
bool StepLengthUnit(const Handle(Standard_Transient)& unit, LengthUnit* out);
double ConvertedLength(double value, const LengthUnit& from, const LengthUnit& to);
void StepItemFaces(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                   const Handle(Standard_Transient)& item, TopTools_IndexedMapOfShape* faces);
void StepAspectFaces(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                     const Handle(StepRepr_ShapeAspect)& aspect, TopTools_IndexedMapOfShape* faces);

// The notes of a STEP file whose shape `reader` has transferred: the
// draughting callouts tied to a plain shape aspect (no dimension, tolerance
// or datum), each with its words (as a dimension's text) and the faces of
// that aspect (of `shape`, the shape transferred, those its edges bound for
// a note on edges); callouts with no words are left out. Throws
// Standard_Failure where OpenCASCADE does.
StepNotes ReadStepNotes(STEPControl_Reader& reader, const TopoDS_Shape& shape);

// The notes read with their faces numbered in the face map of `shape`.
std::vector<Note> NotesOnShape(const StepNotes& read, const TopoDS_Shape& shape);

// The part's records of `dimensions`: each face as its index in the face
// map of `shape` (the shape counted) and what it is, diameters times `scale`.
std::vector<SizeDimension> DimensionsOnShape(const std::vector<ShapeDimension>& dimensions,
                                             const TopoDS_Shape& shape, double scale);

// The faces of `shape` that belong to no solid (a face-only IGES file, loose
// shells) sewn, closing gaps up to `precision` (the file's; at least a
// millionth of the faces' size), and each closed shell made a solid, so that
// each face says which side is material as a solid's does; shells that do
// not close stay shells. Solids and free curves are kept as they are. A
// shape with no loose face, or whose faces cannot be sewn, is returned
// unchanged. Sewing replaces the faces it sews: the faces `dimensions` are
// attached to follow them (sew_faces.cpp).
TopoDS_Shape SolidsFromLooseFaces(const TopoDS_Shape& shape, double precision,
                                  std::vector<ShapeDimension>* dimensions);

// Edge edge_type numbers for curves other than lines and circles.
constexpr int kEllipticalEdge = 3003;
constexpr int kSplineEdge = 3007;     // B-spline and Bezier curves
constexpr int kOtherEdge = 3009;      // parabola, hyperbola, offset, no 3D curve

// Turns the edges of `shape` into part objects (tags from 1 in the order of
// the shape's edge map), joining split circles unless options.raw_edges
// (with gaps up to `file_precision` where the topology links the arcs).
// Lengths are multiplied by `scale`. Fills the edge counts of `stats`.
void AddShapeObjects(const TopoDS_Shape& shape, double scale, double file_precision, const ImportOptions& options,
                     Part* part, ImportStats* stats);

// The facts of one face that tell a hole from a boss or a blend, and one
// hole surface from another (hole_faces.cpp).
struct RoundFace {
    bool round = false;               // a cylinder or a cone
    bool blend = false;               // a torus or a sphere
    bool cone = false;
    bool material_outside = false;
    gp_Ax1 axis;
    double radius = 0;                // at the middle of the face
    gp_Pnt middle_on_axis;            // the axis point level with the middle of the face
    double semi_angle = 0;            // cones
    gp_Pnt apex;                      // cones
    double turn = 0;                  // angle the face covers about its axis
    bool fitted = false;              // a free-form face fitted to the surface (its values rounded by FitRounded)
};

// A face that bounds a hole (a cylinder or cone with material outside), the
// indices of its edges in the edge map, and its surface as examined.
struct HoleFace {
    TopoDS_Shape face;
    int number = 0;                   // in the shape's face map, from 1
    std::vector<int> edges;
    RoundFace surface;
};

// What the edges of a shape bound (hole_faces.cpp).
struct EdgeBounds {
    std::vector<Bounds> bounds;             // by edge index - 1 in the shape's edge map
    std::vector<HoleFace> hole_faces;
    std::vector<UnmeasuredItem> unmeasured;  // faces that could not be examined
};

// Classifies every edge of `edges` by the faces of `shape` it lies on; a
// face that cannot be examined tells its edges no more than `other` (and is
// named in `unmeasured`, numbered as in the shape's face map).
// `circle_of` gives the circle of a circular edge (null for others): a
// free-form face is a cylinder or cone when it lies on one about the axis of
// one of its circular edges.
EdgeBounds ClassifyEdgeBounds(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges,
                              const std::function<const gp_Circ*(int edge_index)>& circle_of);

// Whether two examined faces lie on one cylinder or cone, to `tol`.
bool SameSurface(const RoundFace& a, const RoundFace& b, double tol);

// What one face is, as ClassifyEdgeBounds examines it (a free-form face by
// its first circular edge), and what that makes it.
RoundFace ExamineFace(const TopoDS_Face& face);
Bounds FaceBounds(const RoundFace& face);

struct EdgeItem;

// The holes of `shape` recognised from its hole faces (hole_features.cpp):
// appended to part->holes, with their rims; a rim that is no full circle on
// the hole's axis becomes a derived circle (a new object, or the edge's own
// object re-placed on the axis). Lengths times `scale`; positions compared to
// `tolerance` (model units) or the faces' own tolerance. Without
// `derive_rims` (edges kept as the file stores them) a hole offers only its
// full circular edges. Walls half way round or more but too little round for
// a hole go to part->open_walls. Returns the number of derived rims.
int RecogniseHoles(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges,
                   const std::vector<EdgeItem>& items, const EdgeBounds& bounds, double scale, double tolerance,
                   bool derive_rims, Part* part);

// Sets each recognised hole's body (hole_bodies.cpp): the solid its faces
// are in, numbered from 1 in the shape's order of solids, then of the shells
// that are in no solid; and the part's body names, from `names`.
void NameHoleBodies(const TopoDS_Shape& shape, const std::vector<NamedSolid>& names, Part* part);

// The names a STEP file gives the solids of `shape`, the shape its reader
// transferred (step_names.cpp); solids it names none for are left out.
std::vector<NamedSolid> StepSolidNames(const STEPControl_Reader& reader, const TopoDS_Shape& shape);

}  // namespace orvelt::model

#endif
