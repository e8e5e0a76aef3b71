// The part model: the objects of a part as the host serves them, and what an
// imported model adds beside them (holes, open walls, dimensions, the box,
// the mesh to draw). Plain records shared by the stand-in host, the model
// importer, the count, the writers and the command; nothing here knows any
// of them.
#ifndef ORVELT_PART_PART_H
#define ORVELT_PART_PART_H

#include <cstdint>
#include <string>
#include <vector>

#include "part/length_units.h"

namespace orvelt::part {

enum class ObjectKind { Circle, Edge };  // host object types 5 and 70

constexpr int kCircularEdge = 3002;
constexpr int kLinearEdge = 3001;
constexpr double kTwoPi = 6.283185307179586;  // an arc's default end angle: a full circle

// What an edge of an imported model bounds, as the faces it lies on tell it.
// The part file keeps it so that a saved part selects the same holes as its
// model; the host itself never looks at it.
enum class Bounds : unsigned char {
    Unknown,   // the part does not say (parts written by hand)
    Hole,      // a cylindrical or conical face whose material lies outside it
    Boss,      // only cylinders or cones with material inside: outside diameters, bosses, pins
    Blend,     // a torus or a sphere (fillet, ball), and no cylinder or cone
    Other,     // only other faces: planes, free-form surfaces
    Nothing,   // no face at all: a free curve of a wireframe or sketch
};

// Whether an object is an edge of the model, or a circle standing in for a
// hole's boundary that is no full circle, and why.
enum class Rim : unsigned char { Real, Derived };
enum class RimReason : unsigned char {
    None,         // a real rim
    NotCircular,  // its edges are no circle: an ellipse or saddle curve where the hole
                  // meets a tilted, drafted or curved face, a B-spline that is no circle
    CutOpen,      // its circular edges make no whole circle: a slot or notch cuts it open
};

struct Object {
    int tag = 0;                      // positive, unique in the part
    ObjectKind kind = ObjectKind::Circle;
    int edge_type = kCircularEdge;    // edges only: 3002 circular, 3001 linear, or another
    // Arc geometry, for circles and circular edges (has_arc).
    bool has_arc = true;
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows: X, Y, Z axes in absolute coordinates
    double arc_center[3] = {0, 0, 0};  // centre in the matrix's own coordinates
    double radius = 0;
    double start_angle = 0;
    double end_angle = kTwoPi;
    bool highlighted = false;
    int color = 0;
    int layer = 1;
    Bounds bounds = Bounds::Unknown;
    // A circle the importer made for a recognised hole where the hole's
    // boundary is no full circular edge (rim Derived, with the reason); the
    // model has no such edge. Real for every other object.
    Rim rim = Rim::Real;
    RimReason rim_reason = RimReason::None;
};

// A hole recognised from the faces of an imported model: a stack of
// coaxial cylinders and cones of one axis line, entered from `entry`.
struct HoleSegment {
    enum class Kind : unsigned char { Cylinder, Cone } kind = Kind::Cylinder;
    double start_diameter = 0;        // at `start`; 0 at the tip of a drill point
    double end_diameter = 0;          // at `end`
    double start = 0;                 // distances along the axis from the entry,
    double end = 0;                   // start <= end
};

struct Hole {
    enum class End : unsigned char {
        Through,      // leaves the material at its last segment's end
        FlatBottom,   // ends at a face across the axis
        DrillPoint,   // ends in a cone to a point (its last segment), angle point_angle
    };
    int id = 0;                       // 1-based, in the order found
    double axis[3] = {0, 0, 1};       // unit, from the entry into the material
    double entry[3] = {0, 0, 0};      // the point on the axis at the entry face
    // In order from the entry: a counterbore is a wider cylinder before the
    // drill, a countersink or chamfer a cone at the entry, a drill point a
    // cone at the end of a blind hole.
    std::vector<HoleSegment> segments;
    End end = End::Through;
    double point_angle = 0;           // included angle in degrees, for a drill point
    std::vector<int> rims;            // tags of the objects the hole offers, real or derived
    // The model's faces of the hole (its cylinders and cones, the floor of a
    // counterbore, a flat bottom): 1-based indices into the indexed face
    // map (TopExp::MapShapes) of the shape counted, after any sewing.
    std::vector<int> faces;
    // The solid the hole is in: from 1, in the order of the shape's solids
    // (then its shells that are in no solid); 0 when not known (parts
    // written by hand). Each instance of a part in an assembly is a solid of
    // its own.
    int body = 0;
    // A thread the model draws beside the solid on the hole's axis (a
    // cylinder at its major diameter that no face is made of): its diameter,
    // and its depth from the entry (0: not given); 0 without a thread.
    double thread_diameter = 0;
    double thread_depth = 0;
};

// A concave cylinder or cone of an imported model (material outside, as a
// hole's wall) that goes half way round its axis or more, yet too little
// round to be part of a hole: the end of a slot, a notch at an edge, an
// arc of a bore cut away. Listed so that the count's account names every
// such wall it did not count. One per stretch of one surface along its axis.
struct OpenWall {
    bool cone = false;                // a conical surface (else cylindrical)
    double diameter = 0;              // a cone's at the middle of its stretch
    double axis[3] = {0, 0, 1};       // absolute, unit length
    double at[3] = {0, 0, 0};         // point on the axis level with the middle of its stretch
    double turn = 0;                  // how far round its axis it goes, in degrees (180 to 270)
    std::vector<int> faces;           // its faces, 1-based in the face map of the shape counted
};

// A hole of an imported model that no full circular edge bounds, so that no
// circle of it can be selected: a cross hole in a tube, a hole into a curved
// wall, a hole cut through by a slot. One per hole surface (all the faces
// that lie on one cylinder or cone).
struct RimlessHole {
    enum class Why : unsigned char {
        PartialArc,   // its circular edges are arcs that make no whole circle
        NotCircular,  // none of its edges is circular
    } why = Why::NotCircular;
    bool cone = false;                // a conical surface (else cylindrical)
    int faces = 1;                    // faces of the model on that surface
    double diameter = 0;              // a cone's at the middle of its faces
    double axis[3] = {0, 0, 1};       // absolute, unit length
    double at[3] = {0, 0, 0};         // point on the axis level with the middle of a face
};

// An edge or face of an imported model that could not be measured (the
// geometry library failed on it): left out of the part, so that the rest of
// the model is counted, and named in the count's account.
struct UnmeasuredItem {
    enum class Kind : unsigned char { Edge, Face } kind = Kind::Edge;
    int number = 0;                   // its index in the model's edge or face map, from 1 (an edge's is its tag)
    std::string message;              // what failed
};

// The axis-aligned box around an imported model's shape, absolute, in the
// part's unit. The host never looks at it; the command's drilling chart
// takes its datum at its corner (--origin min).
struct Box {
    bool known = false;               // false: the part does not say (parts written by hand)
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
};

// A dimension of the model's own product and manufacturing information (a
// STEP AP242 file's semantic PMI): "4X Ø6 ±0.15" attached to the faces it
// dimensions, or a distance between two sets of faces (a depth, a hole's
// place). Imported parts only; the host ignores it.
struct SizeDimension {
    // Diameter and Radius: a size of the faces named; Distance: a linear
    // distance from the faces of side 0 to those of side 1.
    enum class Kind : unsigned char { Diameter, Radius, Distance } kind = Kind::Diameter;
    // How the tolerance is written: none, plus/minus deviations (+0.005 /
    // -0.001), limits of size (34.8 .. 35.2), or a fit class ("H7").
    enum class Tolerance : unsigned char { None, PlusMinus, Limits, FitClass } tolerance = Tolerance::None;
    int id = 0;                       // its STEP entity number: #12424
    bool has_value = true;            // false: the file gives it no value (its presentation may show one)
    double nominal = 0;               // in `unit`
    std::string unit;                 // the dimension's own length unit (kLengthUnits), maybe not the part's
    // As written, in `unit`: PlusMinus the deviations (upper +0.005, lower
    // -0.001), Limits the limits themselves; 0 otherwise.
    double upper = 0, lower = 0;
    std::string fit;                  // FitClass: as written ("H7", "h6")
    int count = 0;                    // the places the callout states ("4X": 4); 0: it states none
    // The words its callout shows (its value's texts, its properties', its
    // presentation's), joined by "; ": where a thread is named
    // ("M12x1.75-6H"). Empty when it shows none.
    std::string text;
    struct Face {
        int index = 0;                // 1-based, in TopExp::MapShapes(shape, TopAbs_FACE) of the shape counted
        // What the face is: Hole (a cylinder or cone with material outside),
        // Boss (material inside: an outside diameter, a boss), Blend, Other.
        Bounds is = Bounds::Other;
        bool cone = false;
        double diameter = 0;          // cylinders and cones (at the middle of the face), in the part's unit
        int side = 0;                 // Distance: 0 the faces it is measured from, 1 those it is measured to
        // Where the face lies, for distances: a plane's point and normal, a
        // cylinder's or cone's point on its axis and the axis; absolute, in
        // the part's unit. `placed` false: neither (a freeform face).
        bool placed = false;
        bool planar = false;
        double point[3] = {0, 0, 0};
        double direction[3] = {0, 0, 1};
    };
    std::vector<Face> faces;
};

// A note of the model's own PMI that is no dimension, tied to faces: a
// callout's words ("4X M12x1.75-6H") on a hole's faces. Imported parts
// only; the host ignores it.
struct Note {
    int id = 0;                       // its callout's STEP entity number
    std::string text;                 // its words, as SizeDimension::text
    std::vector<int> faces;           // 1-based, in the face map of the shape counted
};

// A hole feature of the model's PMI (AP242's later editions): a definition
// of a hole's machining (a round hole, a counterbore, countersink,
// counterdrill or spotface hole) with its values as the file gives them, and
// the occurrences of it the file places, each tied to the faces of a hole
// or to a placement. Imported parts only; the host ignores it.
struct HoleFeature {
    enum class Kind : unsigned char { Round, Counterbore, Countersink, Counterdrill, Spotface } kind = Kind::Round;
    // How a hole's bottom is given: not at all, flat, a drill point (a cone
    // to a point, `point_angle`), or another form (a spherical bottom).
    enum class Bottom : unsigned char { NotGiven, Flat, DrillPoint, Other } bottom = Bottom::NotGiven;
    // A length or angle of the definition, in the definition's `unit` (an
    // angle in degrees), with its deviations where the file gives them.
    struct Value {
        bool given = false;
        double nominal = 0;
        // None: no tolerance; Deviations: `upper` and `lower` (+0.1 / -0.05);
        // Unread: a form of tolerance this reader does not take (a fit class),
        // so the value is not checked.
        enum class Tolerance : unsigned char { None, Deviations, Unread } tolerance = Tolerance::None;
        double upper = 0, lower = 0;
    };
    struct Occurrence {
        int id = 0;                   // its STEP entity number
        std::vector<int> faces;       // 1-based, in the face map of the shape counted
        bool placed = false;          // a placement given: a point on the hole's axis and the axis
        double point[3] = {0, 0, 0};  // absolute, in the part's unit
        double axis[3] = {0, 0, 1};
    };
    int id = 0;                       // the definition's STEP entity number
    std::string unit;                 // the lengths' unit (kLengthUnits), maybe not the part's
    bool through = false;
    Value diameter, depth;            // the drill; a through hole's depth is not given
    Value point_angle;                // DrillPoint: its included angle
    // The counterbore's, counterdrill's or spotface's diameter and depth; a
    // countersink's diameter at the entry.
    Value counter_diameter, counter_depth;
    Value countersink_angle;          // Countersink and Counterdrill: included angle
    std::vector<Occurrence> occurrences;
};

// An imported model's faces as triangles, for drawing the part shaded
// (orvelt count --html). Made only when asked, at a tolerance fit for a
// screen, never for counting; the host never looks at it.
struct DisplayMesh {
    std::vector<float> points;             // x, y, z of each vertex: absolute, in the part's unit
    // Three indices into the vertices each, counter-clockwise seen from
    // outside the material.
    std::vector<std::uint32_t> triangles;
    // Face i (1-based, in the face map the holes' `faces` index) holds the
    // triangles from face_ends[i - 2] (0 for the first) to face_ends[i - 1];
    // a face the mesher could not triangulate holds none.
    std::vector<std::uint32_t> face_ends;
    // The model's edges (not a closed surface's seam) as lines between
    // vertices, two indices a line.
    std::vector<std::uint32_t> edges;
    bool empty() const { return triangles.empty(); }
};

struct Wcs {
    double origin[3] = {0, 0, 0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows: WCS X, Y, Z axes in absolute coordinates
};

struct Part {
    std::string name;
    std::string unit;                 // one of kLengthUnits; "" when the part does not say
    std::string model_unit;           // imported parts: the model file's unit when `unit` was converted from it, else ''
    Wcs wcs;
    std::vector<Object> objects;
    std::vector<RimlessHole> rimless_holes;  // imported parts only
    std::vector<UnmeasuredItem> unmeasured;  // imported parts only
    std::vector<Hole> holes;          // imported parts only: the holes recognised from faces
    std::vector<OpenWall> open_walls; // imported parts only: hole walls too little round for a hole
    Box box;                          // imported parts only: the box around the model
    std::vector<SizeDimension> dimensions;   // imported parts only: the model's own size dimensions
    // Imported parts only: the name the file gives each body (a hole's
    // `body`, from 1): its part, with the solid's own name in a part of
    // several and the instance in an assembly ("bracket (bracket left)");
    // "" for a body the file does not name. Empty where it names none.
    std::vector<std::string> bodies;
    std::vector<HoleFeature> hole_features;  // imported parts only: the model's own hole definitions
    std::vector<Note> notes;          // imported parts only: the notes of the model's PMI on its faces
    DisplayMesh mesh;                 // imported parts only, when asked: the faces to draw
};

}  // namespace orvelt::part

#endif
