// The stand-in host: what the orvelt command and the tests see of it.
//
// libufun and libugopenint implement the host operations the plug-in calls
// over one host instance per process. This header is the control side: the
// part model, the session (part + scripted user + injected faults), and the
// record of everything the plug-in did, read after the run.
//
// Exported from libufun. Texts in the record are the raw Shift-JIS bytes the
// plug-in produced; decode them for display with SjisToUtf8 (hostsim/sjis.h).
#ifndef ORVELT_HOSTSIM_HOSTSIM_H
#define ORVELT_HOSTSIM_HOSTSIM_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#if defined(_WIN32)
#  if defined(HOSTSIM_BUILDING_UFUN)
#    define HOSTSIM_API __declspec(dllexport)
#  else
#    define HOSTSIM_API __declspec(dllimport)
#  endif
#else
#  define HOSTSIM_API __attribute__((visibility("default")))
#endif

namespace hostsim {

// ---- part model ----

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

// The length units a part states its lengths in, by the names a part file,
// the importer and the command use for them.
const char* const kLengthUnits[] = {"mm", "inch", "ft", "mi", "m", "km", "mil", "um", "cm", "uin"};

// Their sizes in millimetres, in the same order.
const double kLengthUnitMillimetres[] = {1.0, 25.4, 304.8, 1609344.0, 1000.0, 1000000.0, 0.0254, 0.001, 10.0, 0.0000254};

inline bool IsLengthUnit(const std::string& name) {
    for (const char* u : kLengthUnits)
        if (name == u) return true;
    return false;
}

// The size of a length unit in millimetres; 0 for a name not in kLengthUnits.
inline double MillimetresPer(const std::string& unit) {
    for (std::size_t i = 0; i < sizeof kLengthUnits / sizeof kLengthUnits[0]; ++i)
        if (unit == kLengthUnits[i]) return kLengthUnitMillimetres[i];
    return 0;
}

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
    DisplayMesh mesh;                 // imported parts only, when asked: the faces to draw
};

// ---- every member of the part's records ----
//
// The part's bytes (through the model reader's pipe and into the cache) are
// written and read member by member through these lists: a member added to
// one of these records belongs in its list, or it is lost on the way. Each
// calls `visit` on every member, in the order of the bytes; `R` is the
// record, const or not.
template <class R, class Visit>
void VisitHoleMembers(R& h, Visit&& visit) {
    visit(h.id), visit(h.axis), visit(h.entry), visit(h.segments), visit(h.end), visit(h.point_angle);
    visit(h.rims), visit(h.faces), visit(h.body), visit(h.thread_diameter), visit(h.thread_depth);
}

template <class R, class Visit>
void VisitDimensionMembers(R& d, Visit&& visit) {
    visit(d.kind), visit(d.tolerance), visit(d.id), visit(d.has_value), visit(d.nominal), visit(d.unit);
    visit(d.upper), visit(d.lower), visit(d.fit), visit(d.count), visit(d.faces);
}

template <class R, class Visit>
void VisitUnmeasuredMembers(R& item, Visit&& visit) {
    visit(item.kind), visit(item.number), visit(item.message);
}

template <class R, class Visit>
void VisitOpenWallMembers(R& w, Visit&& visit) {
    visit(w.cone), visit(w.diameter), visit(w.axis), visit(w.at), visit(w.turn), visit(w.faces);
}

template <class R, class Visit>
void VisitBoxMembers(R& box, Visit&& visit) {
    visit(box.known), visit(box.min), visit(box.max);
}

template <class R, class Visit>
void VisitPartMembers(R& part, Visit&& visit) {
    visit(part.name), visit(part.unit), visit(part.model_unit), visit(part.wcs), visit(part.objects);
    visit(part.rimless_holes), visit(part.unmeasured), visit(part.holes), visit(part.box), visit(part.dimensions);
    visit(part.open_walls);
}

// ---- session ----

struct SelectAnswer {
    enum class Pick { List, All, Raw } pick = Pick::List;
    std::vector<int> tags;            // List: picked in this order; Raw: returned as they stand
    int response = 5;
};

struct ScriptStep {
    enum class Kind { Menu, Select } kind = Kind::Menu;
    int menu = 0;                     // Menu: the response uc1603 returns
    SelectAnswer select;              // Select
};

struct Fault {
    std::string call;                 // host operation name, e.g. "UF_CSYS_map_point"
    int nth = 1;                      // 1-based occurrence, counted from the start of the run
    int code = 0;                     // status returned instead
};

struct Session {
    bool has_part = true;             // false: no display part is open
    Part part;
    std::vector<ScriptStep> script;
    std::vector<Fault> faults;
    std::map<int, std::string> messages;  // UF_get_fail_message texts by code
};

// ---- record ----

struct MenuShown {
    std::string title;                // Shift-JIS bytes
    std::vector<std::string> items;   // Shift-JIS bytes, one per slot
    int answer = 0;
};

struct DialogShown {
    std::string prompt, title;        // Shift-JIS bytes
    std::vector<int> picked;          // tags offered to the filter (or returned raw)
    std::vector<int> admitted;        // tags the dialog returned
    int response = 0;
    int count = 0;
};

struct LabelShown {
    std::string text;                 // Shift-JIS bytes
    double at[3] = {0, 0, 0};         // anchor, absolute coordinates
};

struct UndoEvent {
    std::string what;                 // "set", "undo", "delete"
    int mark = 0;
    std::string name;
    int status = 0;
};

struct HighlightEvent {
    int tag = 0;
    int on = 0;
};

struct CallTrace {
    std::string line;                 // "name(args) -> status"
};

struct Record {
    std::map<std::string, long long> calls;   // operation name -> number of calls
    std::vector<CallTrace> trace;             // only when RunOptions::trace, at most trace_limit
    long long trace_dropped = 0;              // calls past trace_limit, not kept
    std::vector<MenuShown> menus;
    std::vector<DialogShown> dialogs;
    std::vector<std::string> status;          // status line texts, in order
    std::vector<std::string> messages;        // uc1601 texts
    std::vector<LabelShown> labels;
    std::vector<UndoEvent> undo;
    std::vector<HighlightEvent> highlights;
    std::string listing;                      // listing window bytes
    std::string syslog;                       // system log bytes
    int faults_injected = 0;
    std::vector<std::string> audit;           // violations, empty when clean (filled by End)
};

struct RunOptions {
    bool trace = false;                       // keep the call trace
    // The trace keeps the first calls only: a large count makes tens of
    // millions, gigabytes of text that nobody reads whole.
    std::size_t trace_limit = 1000000;
};

// Makes `session` the host's state: part, script, faults; clears the record.
// Throws std::invalid_argument for a session built in code that the host
// cannot run (tags not positive or not unique, a fault on an unknown
// operation or one without status); loaded sessions are checked already.
HOSTSIM_API void Begin(const Session& session, const RunOptions& options = RunOptions());
// Runs the audit at the end of a run and returns the whole record.
HOSTSIM_API const Record& End();
// The record so far (during or after a run).
HOSTSIM_API const Record& CurrentRecord();

}  // namespace hostsim

#endif
