// Loading session and part files.
//
// The file is read whole (a regular file, within a size limit), checked for
// NUL bytes, then parsed by a SAX handler that builds the document while it
// refuses duplicate members (one lookup in the object being built, so the
// parse stays linear) and hands each element of part.objects to the reader
// as soon as it is complete, so a large part never exists as a document.
// The rest is read member by member with the JSON path of each value at
// hand, so every error names the file, the place and what was expected.
// Members whose names start with "_" are notes and ignored. Quoted input in
// messages is cut at 80 characters with its control characters escaped.
//
// Here: part, script, faults and messages, entry points. The JSON document
// and its messages' quoting and paths are in json_reader.{h,cpp}, the typed
// member reader in member_reader.h, reading input files within their size
// limit in input_file.cpp.
#include "../session.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "../number_text.h"
#include "../operations.h"
#include "../sjis.h"
#include "json_reader.h"
#include "member_reader.h"
#include "part/part_geometry.h"

namespace hostsim {

using namespace orvelt::part;

namespace {

using namespace session_detail;

// ---- part ----

// The members of an object, in the order the unknown-member message lists them.
enum ObjectMember { kTag, kKind, kEdgeType, kRadius, kCenter, kArcCenter, kMatrix, kAxis, kStartAngle, kEndAngle,
                    kHighlighted, kColor, kLayer, kBounds, kRim, kRimReason, kObjectMembers };
const char* const kObjectMemberNames[kObjectMembers] = {
    "tag", "kind", "edge_type", "radius", "center", "arc_center", "matrix",
    "axis", "start_angle", "end_angle", "highlighted", "color", "layer", "bounds", "rim", "rim_reason"};

// A derived rim: "rim": "derived" with its "rim_reason", on circles and
// circular edges only.
void ReadRim(const Reader& r, const json* rim, const json* reason, const std::string& path, Object& o) {
    if (!rim && !reason) return;
    if (!rim) r.Fail(Child(path, "rim_reason"), "only a derived rim has a reason (give \"rim\": \"derived\")");
    std::string at = Child(path, "rim");
    if (!o.has_arc) r.Fail(at, "only circles and circular edges can be derived rims");
    if (r.String(*rim, at) != "derived") r.Fail(at, "expected \"derived\", got " + Describe(*rim));
    if (!reason) r.Fail(path, "missing member \"rim_reason\" (why the rim is derived)");
    o.rim = Rim::Derived;
    std::string reason_at = Child(path, "rim_reason");
    if (!ParseRimReason(r.String(*reason, reason_at), &o.rim_reason))
        r.Fail(reason_at, std::string("expected \"") + RimReasonName(RimReason::NotCircular) + "\" or \"" +
                              RimReasonName(RimReason::CutOpen) + "\", got " + Describe(*reason));
}

void ReadObject(const Reader& r, const json& j, const std::string& path, Object& o) {
    const json* m[kObjectMembers];
    r.Members(j, path, kObjectMemberNames, kObjectMembers, m);
    if (!m[kTag]) r.Fail(path, "missing member \"tag\" (a positive integer)");
    o.tag = static_cast<int>(r.Integer(*m[kTag], Child(path, "tag"), 1, INT_MAX, "a positive integer tag"));
    if (!m[kKind]) r.Fail(path, "missing member \"kind\" (\"circle\" or \"edge\")");
    std::string kind = r.String(*m[kKind], Child(path, "kind"));
    if (kind == "circle")
        o.kind = ObjectKind::Circle;
    else if (kind == "edge")
        o.kind = ObjectKind::Edge;
    else
        r.Fail(Child(path, "kind"), "expected \"circle\" or \"edge\", got " + Describe(*m[kKind]));

    if (const json* e = m[kEdgeType]) {
        std::string at = Child(path, "edge_type");
        if (o.kind != ObjectKind::Edge) r.Fail(at, "only edges have an edge_type");
        if (e->is_string() && e->get_ref<const std::string&>() == "circular")
            o.edge_type = kCircularEdge;
        else if (e->is_string() && e->get_ref<const std::string&>() == "linear")
            o.edge_type = kLinearEdge;
        else if (e->is_number_integer())
            o.edge_type = r.Int(*e, at);
        else
            r.Fail(at, "expected \"circular\", \"linear\" or an edge type number, got " + Describe(*e));
    }
    if (m[kHighlighted]) o.highlighted = r.Bool(*m[kHighlighted], Child(path, "highlighted"));
    if (m[kColor]) o.color = r.Int(*m[kColor], Child(path, "color"));
    if (m[kLayer]) o.layer = r.Int(*m[kLayer], Child(path, "layer"));
    if (const json* b = m[kBounds]) {
        std::string at = Child(path, "bounds");
        if (!ParseBounds(r.String(*b, at), &o.bounds) || o.bounds == Bounds::Unknown)
            r.Fail(at, "expected \"hole\", \"boss\", \"blend\", \"other\" or \"nothing\", got " + Describe(*b));
    }

    o.has_arc = IsArcKind(o);
    ReadRim(r, m[kRim], m[kRimReason], path, o);
    if (!o.has_arc) {
        for (int k : {kRadius, kCenter, kArcCenter, kMatrix, kAxis, kStartAngle, kEndAngle})
            if (m[k]) r.Fail(Child(path, kObjectMemberNames[k]), "only circles and circular edges have arc geometry");
        return;
    }
    const json* radius = m[kRadius];
    if (!radius) r.Fail(path, "missing member \"radius\" (a number)");
    o.radius = r.Number(*radius, Child(path, "radius"));
    const json* matrix = m[kMatrix];
    const json* axis = m[kAxis];
    if (matrix && axis) r.Fail(path, "give either \"matrix\" or \"axis\", not both");
    if (matrix) r.Frame(*matrix, Child(path, "matrix"), o.matrix);
    if (axis) {
        double a[3];
        r.Numbers(*axis, Child(path, "axis"), a, 3);
        double length_squared = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        // [1e-320, 0, 0] is not zero, but its length is: it has no direction either.
        if (length_squared == 0)
            r.Fail(Child(path, "axis"), a[0] == 0 && a[1] == 0 && a[2] == 0
                                            ? "expected a direction, got the zero vector"
                                            : "expected a direction, got a vector too short to have a length (its "
                                              "squared length is zero)");
        if (!std::isfinite(length_squared))
            r.Fail(Child(path, "axis"), "the direction's length is out of range");
        MatrixFromAxis(a, o.matrix);
    }
    const json* center = m[kCenter];
    const json* arc_center = m[kArcCenter];
    if (center && arc_center) r.Fail(path, "give either \"center\" or \"arc_center\", not both");
    if (!center && !arc_center)
        r.Fail(path, "missing member \"center\" (absolute) or \"arc_center\" (in the arc's coordinates)");
    if (arc_center) {
        r.Numbers(*arc_center, Child(path, "arc_center"), o.arc_center, 3);
    } else {
        double c[3];
        r.Numbers(*center, Child(path, "center"), c, 3);
        AbsoluteToLocal(o.matrix, c, o.arc_center);
    }
    if (const json* v = m[kStartAngle]) o.start_angle = r.Number(*v, Child(path, "start_angle"));
    if (const json* v = m[kEndAngle]) o.end_angle = r.Number(*v, Child(path, "end_angle"));
}

// Reads the elements of part.objects as the parser completes them.
class ObjectsReader {
public:
    ObjectsReader(const Reader& r, Part& part) : r_(r), part_(part) {}

    void operator()(const json& j, std::size_t i) {
        Object o;
        std::string here = Index("part.objects", i);
        ReadObject(r_, j, here, o);
        auto seen = first_.emplace(o.tag, i);
        if (!seen.second)
            r_.Fail(Child(here, "tag"), "tag " + std::to_string(o.tag) + " is already used by " +
                                            Index("part.objects", seen.first->second));
        top_ = std::max<long long>(top_, o.tag);
        arcs_ += o.has_arc ? 1 : 0;
        part_.objects.push_back(o);
    }

    // The host numbers its own objects (part, WCS, WCS matrix, arc matrices)
    // above the largest tag.
    void CheckRoomForHostTags() const {
        if (top_ + 3 + arcs_ > INT_MAX)
            r_.Fail("part.objects", "tags up to " + std::to_string(INT_MAX - 3 - arcs_) +
                                        " leave the host room for its own " + std::to_string(3 + arcs_) +
                                        " tags; the largest here is " + std::to_string(top_));
    }

private:
    const Reader& r_;
    Part& part_;
    std::unordered_map<int, std::size_t> first_;
    long long top_ = 0, arcs_ = 0;
};

// The items of an array member, each read by `read` from its own place.
template <typename T>
void ReadItems(const Reader& r, const json& j, const std::string& path, const char* what,
               void (*read)(const Reader&, const json&, const std::string&, T&), std::vector<T>& out) {
    r.Array(j, path, what);
    for (std::size_t i = 0; i < j.size(); ++i) {
        T item;
        read(r, j[i], Index(path, i), item);
        out.push_back(item);
    }
}

void ReadRimlessHole(const Reader& r, const json& j, const std::string& path, RimlessHole& h) {
    enum Member { kSurface, kFaces, kDiameter, kHoleAxis, kAt, kWhy, kHoleMembers };
    static const char* const kNames[kHoleMembers] = {"surface", "faces", "diameter", "axis", "at", "why"};
    const json* m[kHoleMembers];
    r.Members(j, path, kNames, kHoleMembers, m);
    for (int k : {kSurface, kDiameter, kHoleAxis, kAt, kWhy})
        if (!m[k]) r.Fail(path, std::string("missing member \"") + kNames[k] + "\"");
    std::string surface = r.String(*m[kSurface], Child(path, "surface"));
    if (surface != "cylinder" && surface != "cone")
        r.Fail(Child(path, "surface"), "expected \"cylinder\" or \"cone\", got " + Describe(*m[kSurface]));
    h.cone = surface == "cone";
    if (const json* faces = m[kFaces])
        h.faces = static_cast<int>(r.Integer(*faces, Child(path, "faces"), 1, INT_MAX, "a positive integer"));
    h.diameter = r.Number(*m[kDiameter], Child(path, "diameter"));
    r.Numbers(*m[kHoleAxis], Child(path, "axis"), h.axis, 3);
    r.Numbers(*m[kAt], Child(path, "at"), h.at, 3);
    if (!ParseRimlessWhy(r.String(*m[kWhy], Child(path, "why")), &h.why))
        r.Fail(Child(path, "why"), std::string("expected \"") + RimlessWhyName(RimlessHole::Why::PartialArc) +
                                       "\" or \"" + RimlessWhyName(RimlessHole::Why::NotCircular) + "\", got " +
                                       Describe(*m[kWhy]));
}

void ReadUnmeasuredItem(const Reader& r, const json& j, const std::string& path, UnmeasuredItem& item) {
    enum Member { kItem, kNumber, kMessage, kItemMembers };
    static const char* const kNames[kItemMembers] = {"item", "number", "message"};
    const json* m[kItemMembers];
    r.Members(j, path, kNames, kItemMembers, m);
    for (int k : {kItem, kNumber, kMessage})
        if (!m[k]) r.Fail(path, std::string("missing member \"") + kNames[k] + "\"");
    std::string kind = r.String(*m[kItem], Child(path, "item"));
    if (kind != "edge" && kind != "face")
        r.Fail(Child(path, "item"), "expected \"edge\" or \"face\", got " + Describe(*m[kItem]));
    item.kind = kind == "edge" ? UnmeasuredItem::Kind::Edge : UnmeasuredItem::Kind::Face;
    item.number = static_cast<int>(r.Integer(*m[kNumber], Child(path, "number"), 1, INT_MAX, "a positive integer"));
    item.message = r.String(*m[kMessage], Child(path, "message"));
}

// Three numbers: a point or a direction of a dimension's face.
void ReadTriple(const Reader& r, const json& j, const std::string& path, double* out) {
    if (!j.is_array() || j.size() != 3) r.Fail(path, "expected an array of three numbers, got " + Describe(j));
    for (std::size_t c = 0; c < 3; ++c) out[c] = r.Number(j[c], path + "[" + std::to_string(c) + "]");
}

void ReadDimensionFace(const Reader& r, const json& j, const std::string& path, SizeDimension::Face& f) {
    r.Members(j, path, {"face", "is", "surface", "diameter", "side", "point", "direction"});
    const json* face = Find(j, "face");
    const json* is = Find(j, "is");
    if (!face) r.Fail(path, "missing member \"face\" (its index in the model's face map, from 1)");
    if (!is) r.Fail(path, "missing member \"is\"");
    f.index = static_cast<int>(r.Integer(*face, Child(path, "face"), 1, INT_MAX, "a positive integer"));
    std::string at = Child(path, "is");
    if (!ParseBounds(r.String(*is, at), &f.is) || f.is == Bounds::Unknown || f.is == Bounds::Nothing)
        r.Fail(at, "expected \"hole\", \"boss\", \"blend\" or \"other\", got " + Describe(*is));
    if (const json* side = Find(j, "side"))
        f.side = static_cast<int>(r.Integer(*side, Child(path, "side"), 0, 1, "0 or 1"));
    const json* point = Find(j, "point");
    const json* direction = Find(j, "direction");
    if (!point != !direction) r.Fail(path, "give \"point\" and \"direction\" together (where the face lies)");
    if (point) {
        ReadTriple(r, *point, Child(path, "point"), f.point);
        ReadTriple(r, *direction, Child(path, "direction"), f.direction);
        f.placed = true;
    }
    const json* surface = Find(j, "surface");
    const json* diameter = Find(j, "diameter");
    if (surface && !diameter && surface->is_string() && surface->get<std::string>() == "plane") {
        f.planar = true;
        return;
    }
    if (!surface != !diameter) r.Fail(path, "give \"surface\" and \"diameter\" together (a cylinder or cone)");
    if (!surface) return;
    std::string kind = r.String(*surface, Child(path, "surface"));
    if (kind != "cylinder" && kind != "cone")
        r.Fail(Child(path, "surface"), "expected \"plane\", \"cylinder\" or \"cone\", got " + Describe(*surface));
    f.cone = kind == "cone";
    f.diameter = r.Number(*diameter, Child(path, "diameter"));
    if (!(f.diameter > 0)) r.Fail(Child(path, "diameter"), "expected a positive number, got " + Describe(*diameter));
}

void ReadDimension(const Reader& r, const json& j, const std::string& path, SizeDimension& d) {
    r.Members(j, path, {"id", "kind", "nominal", "unit", "tolerance", "upper", "lower", "fit", "no_value", "count", "text", "faces"});
    for (const char* name : {"id", "kind", "nominal", "unit", "tolerance", "faces"})
        if (!Find(j, name)) r.Fail(path, std::string("missing member \"") + name + "\"");
    d.id = static_cast<int>(r.Integer(*Find(j, "id"), Child(path, "id"), 1, INT_MAX, "a positive integer"));
    const json& kind = *Find(j, "kind");
    if (!ParseDimensionKind(r.String(kind, Child(path, "kind")), &d.kind))
        r.Fail(Child(path, "kind"), "expected \"diameter\", \"radius\" or \"distance\", got " + Describe(kind));
    d.nominal = r.Number(*Find(j, "nominal"), Child(path, "nominal"));
    const json& unit = *Find(j, "unit");
    d.unit = r.String(unit, Child(path, "unit"));
    if (!IsLengthUnit(d.unit)) r.Fail(Child(path, "unit"), "expected a length unit, got " + Describe(unit));
    const json& form = *Find(j, "tolerance");
    if (!ParseToleranceForm(r.String(form, Child(path, "tolerance")), &d.tolerance))
        r.Fail(Child(path, "tolerance"),
               "expected \"none\", \"plus-minus\", \"limits\" or \"fit class\", got " + Describe(form));
    bool deviations = d.tolerance == SizeDimension::Tolerance::PlusMinus || d.tolerance == SizeDimension::Tolerance::Limits;
    for (const char* name : {"upper", "lower"}) {
        const json* v = Find(j, name);
        if (deviations && !v) r.Fail(path, std::string("missing member \"") + name + "\" (its tolerance has one)");
        if (!deviations && v) r.Fail(Child(path, name), std::string("a tolerance \"") + ToleranceFormName(d.tolerance) + "\" has no upper or lower value");
        if (v) (std::string(name) == "upper" ? d.upper : d.lower) = r.Number(*v, Child(path, name));
    }
    if (deviations && d.lower > d.upper)
        r.Fail(Child(path, "lower"), "the lower value is above the upper one");
    const json* fit = Find(j, "fit");
    if ((d.tolerance == SizeDimension::Tolerance::FitClass) != (fit != nullptr))
        r.Fail(path, "\"fit\" belongs with a tolerance \"fit class\", and only there");
    if (fit) d.fit = r.String(*fit, Child(path, "fit"));
    if (const json* none = Find(j, "no_value")) {
        if (!none->is_boolean()) r.Fail(Child(path, "no_value"), "expected true or false, got " + Describe(*none));
        d.has_value = !none->get<bool>();
    }
    if (const json* count = Find(j, "count"))
        d.count = static_cast<int>(r.Integer(*count, Child(path, "count"), 1, INT_MAX, "a positive integer"));
    if (const json* text = Find(j, "text")) d.text = r.String(*text, Child(path, "text"));
    ReadItems(r, *Find(j, "faces"), Child(path, "faces"), "faces", ReadDimensionFace, d.faces);
}

void ReadFeatureValue(const Reader& r, const json& j, const std::string& path, const char* name, HoleFeature::Value& v) {
    const json* value = Find(j, name);
    if (!value) return;
    std::string at = Child(path, name);
    r.Members(*value, at, {"nominal", "upper", "lower", "tolerance"});
    const json* nominal = Find(*value, "nominal");
    if (!nominal) r.Fail(at, "missing member \"nominal\"");
    v.given = true;
    v.nominal = r.Number(*nominal, Child(at, "nominal"));
    const json *upper = Find(*value, "upper"), *lower = Find(*value, "lower"), *form = Find(*value, "tolerance");
    if ((upper == nullptr) != (lower == nullptr)) r.Fail(at, "\"upper\" and \"lower\" go together");
    if (upper) {
        if (form) r.Fail(Child(at, "tolerance"), "a value with deviations has no other tolerance");
        v.tolerance = HoleFeature::Value::Tolerance::Deviations;
        v.upper = r.Number(*upper, Child(at, "upper"));
        v.lower = r.Number(*lower, Child(at, "lower"));
        if (v.lower > v.upper) r.Fail(Child(at, "lower"), "the lower value is above the upper one");
    } else if (form) {
        if (r.String(*form, Child(at, "tolerance")) != "unread")
            r.Fail(Child(at, "tolerance"), "expected \"unread\", got " + Describe(*form));
        v.tolerance = HoleFeature::Value::Tolerance::Unread;
    }
}

void ReadOccurrence(const Reader& r, const json& j, const std::string& path, HoleFeature::Occurrence& o) {
    r.Members(j, path, {"id", "faces", "point", "axis"});
    for (const char* name : {"id", "faces"})
        if (!Find(j, name)) r.Fail(path, std::string("missing member \"") + name + "\"");
    o.id = static_cast<int>(r.Integer(*Find(j, "id"), Child(path, "id"), 1, INT_MAX, "a positive integer"));
    const json& faces = *Find(j, "faces");
    if (!faces.is_array()) r.Fail(Child(path, "faces"), "expected an array of face numbers, got " + Describe(faces));
    for (std::size_t k = 0; k < faces.size(); ++k)
        o.faces.push_back(static_cast<int>(
            r.Integer(faces[k], Child(path, "faces") + "[" + std::to_string(k) + "]", 1, INT_MAX, "a positive integer")));
    const json *point = Find(j, "point"), *axis = Find(j, "axis");
    if ((point == nullptr) != (axis == nullptr)) r.Fail(path, "\"point\" and \"axis\" go together");
    if (point) {
        o.placed = true;
        ReadTriple(r, *point, Child(path, "point"), o.point);
        ReadTriple(r, *axis, Child(path, "axis"), o.axis);
    }
}

void ReadHoleFeature(const Reader& r, const json& j, const std::string& path, HoleFeature& f) {
    r.Members(j, path, {"id", "kind", "unit", "through", "bottom", "diameter", "depth", "point_angle",
                        "counter_diameter", "counter_depth", "countersink_angle", "occurrences"});
    for (const char* name : {"id", "kind", "unit", "through", "occurrences"})
        if (!Find(j, name)) r.Fail(path, std::string("missing member \"") + name + "\"");
    f.id = static_cast<int>(r.Integer(*Find(j, "id"), Child(path, "id"), 1, INT_MAX, "a positive integer"));
    const json& kind = *Find(j, "kind");
    if (!ParseHoleFeatureKind(r.String(kind, Child(path, "kind")), &f.kind))
        r.Fail(Child(path, "kind"),
               "expected \"round\", \"counterbore\", \"countersink\", \"counterdrill\" or \"spotface\", got " +
                   Describe(kind));
    const json& unit = *Find(j, "unit");
    f.unit = r.String(unit, Child(path, "unit"));
    if (!IsLengthUnit(f.unit)) r.Fail(Child(path, "unit"), "expected a length unit, got " + Describe(unit));
    const json& through = *Find(j, "through");
    if (!through.is_boolean()) r.Fail(Child(path, "through"), "expected true or false, got " + Describe(through));
    f.through = through.get<bool>();
    if (const json* bottom = Find(j, "bottom"))
        if (!ParseHoleBottom(r.String(*bottom, Child(path, "bottom")), &f.bottom))
            r.Fail(Child(path, "bottom"), "expected \"flat\", \"drill point\" or \"other\", got " + Describe(*bottom));
    ReadFeatureValue(r, j, path, "diameter", f.diameter);
    ReadFeatureValue(r, j, path, "depth", f.depth);
    ReadFeatureValue(r, j, path, "point_angle", f.point_angle);
    ReadFeatureValue(r, j, path, "counter_diameter", f.counter_diameter);
    ReadFeatureValue(r, j, path, "counter_depth", f.counter_depth);
    ReadFeatureValue(r, j, path, "countersink_angle", f.countersink_angle);
    ReadItems(r, *Find(j, "occurrences"), Child(path, "occurrences"), "occurrences", ReadOccurrence, f.occurrences);
}

void ReadSegment(const Reader& r, const json& j, const std::string& path, HoleSegment& s) {
    enum Member { kSegmentKind, kStart, kEnd, kStartDiameter, kEndDiameter, kSegmentMembers };
    static const char* const kNames[kSegmentMembers] = {"kind", "start", "end", "start_diameter", "end_diameter"};
    const json* m[kSegmentMembers];
    r.Members(j, path, kNames, kSegmentMembers, m);
    for (int k = 0; k < kSegmentMembers; ++k)
        if (!m[k]) r.Fail(path, std::string("missing member \"") + kNames[k] + "\"");
    if (!ParseSegmentKind(r.String(*m[kSegmentKind], Child(path, "kind")), &s.kind))
        r.Fail(Child(path, "kind"), "expected \"cylinder\" or \"cone\", got " + Describe(*m[kSegmentKind]));
    s.start = r.Number(*m[kStart], Child(path, "start"));
    s.end = r.Number(*m[kEnd], Child(path, "end"));
    if (s.end < s.start) r.Fail(Child(path, "end"), "the segment ends before it starts (" + ShortestText(s.start) + ")");
    s.start_diameter = r.Number(*m[kStartDiameter], Child(path, "start_diameter"));
    s.end_diameter = r.Number(*m[kEndDiameter], Child(path, "end_diameter"));
    if (s.start_diameter < 0) r.Fail(Child(path, "start_diameter"), "a diameter cannot be negative");
    if (s.end_diameter < 0) r.Fail(Child(path, "end_diameter"), "a diameter cannot be negative");
}

// Positive integers: a hole's object tags (each an object of the part) or face indices.
void ReadIntegers(const Reader& r, const json& j, const std::string& path, const char* of,
                  const std::unordered_set<int>* tags, std::vector<int>& out) {
    r.Array(j, path, of);
    for (std::size_t i = 0; i < j.size(); ++i) {
        int v = static_cast<int>(r.Integer(j[i], Index(path, i), 1, INT_MAX, "a positive integer"));
        if (tags && !tags->count(v)) r.Fail(Index(path, i), "tag " + std::to_string(v) + " is not an object of the part");
        out.push_back(v);
    }
}

// A hole's modelled thread: its diameter (positive) and depth (0: not given).
void ReadThread(const Reader& r, const json& j, const std::string& path, Hole& h) {
    enum Member { kDiameter, kDepth, kThreadMembers };
    static const char* const kNames[kThreadMembers] = {"diameter", "depth"};
    const json* m[kThreadMembers];
    r.Members(j, path, kNames, kThreadMembers, m);
    if (!m[kDiameter]) r.Fail(path, "missing member \"diameter\" (the thread's major diameter)");
    h.thread_diameter = r.Number(*m[kDiameter], Child(path, "diameter"));
    if (!(h.thread_diameter > 0 && std::isfinite(h.thread_diameter)))
        r.Fail(Child(path, "diameter"), "expected a positive diameter, got " + Describe(*m[kDiameter]));
    if (m[kDepth]) {
        h.thread_depth = r.Number(*m[kDepth], Child(path, "depth"));
        if (!(h.thread_depth >= 0 && std::isfinite(h.thread_depth)))
            r.Fail(Child(path, "depth"), "expected a depth of 0 or more, got " + Describe(*m[kDepth]));
    }
}

void ReadOpenWall(const Reader& r, const json& j, const std::string& path, OpenWall& o) {
    enum Member { kSurface, kDiameter, kWallAxis, kAt, kTurn, kFaces, kWallMembers };
    static const char* const kNames[kWallMembers] = {"surface", "diameter", "axis", "at", "turn", "faces"};
    const json* m[kWallMembers];
    r.Members(j, path, kNames, kWallMembers, m);
    for (int k : {kSurface, kDiameter, kWallAxis, kAt, kTurn})
        if (!m[k]) r.Fail(path, std::string("missing member \"") + kNames[k] + "\"");
    std::string surface = r.String(*m[kSurface], Child(path, "surface"));
    if (surface != "cylinder" && surface != "cone")
        r.Fail(Child(path, "surface"), "expected \"cylinder\" or \"cone\", got " + Describe(*m[kSurface]));
    o.cone = surface == "cone";
    o.diameter = r.Number(*m[kDiameter], Child(path, "diameter"));
    r.Numbers(*m[kWallAxis], Child(path, "axis"), o.axis, 3);
    r.Numbers(*m[kAt], Child(path, "at"), o.at, 3);
    o.turn = r.Number(*m[kTurn], Child(path, "turn"));
    if (!(o.turn > 0 && o.turn <= 360)) r.Fail(Child(path, "turn"), "expected degrees above 0, up to 360");
    if (m[kFaces]) ReadIntegers(r, *m[kFaces], Child(path, "faces"), "faces", nullptr, o.faces);
}

void ReadHole(const Reader& r, const json& j, const std::string& path, const std::unordered_set<int>& tags, Hole& h) {
    enum Member { kId, kHoleAxis, kEntry, kSegments, kHoleEnd, kPointAngle, kRims, kFaces, kBody, kThread, kHoleMembers };
    static const char* const kNames[kHoleMembers] = {"id",          "axis",  "entry", "segments", "end",
                                                     "point_angle", "rims",  "faces", "body",     "thread"};
    const json* m[kHoleMembers];
    r.Members(j, path, kNames, kHoleMembers, m);
    for (int k : {kId, kHoleAxis, kEntry, kSegments})
        if (!m[k]) r.Fail(path, std::string("missing member \"") + kNames[k] + "\"");
    h.id = static_cast<int>(r.Integer(*m[kId], Child(path, "id"), 1, INT_MAX, "a positive integer"));
    r.Numbers(*m[kHoleAxis], Child(path, "axis"), h.axis, 3);
    double length = std::sqrt(h.axis[0] * h.axis[0] + h.axis[1] * h.axis[1] + h.axis[2] * h.axis[2]);
    if (!(std::fabs(length - 1) <= 1e-6))
        r.Fail(Child(path, "axis"), "expected a unit vector, got one of length " + ShortestText(length));
    r.Numbers(*m[kEntry], Child(path, "entry"), h.entry, 3);

    std::string segments = Child(path, "segments");
    r.Array(*m[kSegments], segments, "segments");
    if (m[kSegments]->empty()) r.Fail(segments, "a hole has at least one segment");
    for (std::size_t i = 0; i < m[kSegments]->size(); ++i) {
        HoleSegment s;
        ReadSegment(r, (*m[kSegments])[i], Index(segments, i), s);
        if (i > 0 && s.start < h.segments.back().start)
            r.Fail(Child(Index(segments, i), "start"), "segments go in order from the entry: this one starts before " +
                                                          Index(segments, i - 1));
        h.segments.push_back(s);
    }

    if (const json* end = m[kHoleEnd]) {
        std::string at = Child(path, "end");
        if (!ParseHoleEnd(r.String(*end, at), &h.end))
            r.Fail(at, "expected \"through\", \"flat bottom\" or \"drill point\", got " + Describe(*end));
    }
    std::string angle_at = Child(path, "point_angle");
    if (h.end == Hole::End::DrillPoint) {
        if (!m[kPointAngle]) r.Fail(path, "missing member \"point_angle\" (a drill point's included angle, degrees)");
        h.point_angle = r.Number(*m[kPointAngle], angle_at);
        if (!(h.point_angle > 0 && h.point_angle < 180))
            r.Fail(angle_at, "expected an angle between 0 and 180 degrees, got " + Describe(*m[kPointAngle]));
    } else if (m[kPointAngle]) {
        r.Fail(angle_at, "only a hole that ends in a drill point has a point angle");
    }
    if (m[kRims]) ReadIntegers(r, *m[kRims], Child(path, "rims"), "object tags", &tags, h.rims);
    if (m[kFaces]) ReadIntegers(r, *m[kFaces], Child(path, "faces"), "face numbers", nullptr, h.faces);
    if (m[kBody]) h.body = static_cast<int>(r.Integer(*m[kBody], Child(path, "body"), 1, INT_MAX, "a positive integer"));
    if (m[kThread]) ReadThread(r, *m[kThread], Child(path, "thread"), h);
}

void ReadHoles(const Reader& r, const json& j, const std::string& path, Part& part) {
    r.Array(j, path, "holes");
    std::unordered_set<int> tags;
    for (const Object& o : part.objects) tags.insert(o.tag);
    std::unordered_map<int, std::size_t> first;  // id -> index
    for (std::size_t i = 0; i < j.size(); ++i) {
        Hole h;
        ReadHole(r, j[i], Index(path, i), tags, h);
        auto seen = first.emplace(h.id, i);
        if (!seen.second)
            r.Fail(Child(Index(path, i), "id"), "hole " + std::to_string(h.id) + " is already " +
                                                    Index(path, seen.first->second));
        part.holes.push_back(std::move(h));
    }
}

// The part's members other than its objects, which ObjectsReader has read.
void ReadPart(const Reader& r, const json& j, const std::string& path, Part& part) {
    r.Members(j, path, {"name", "unit", "model_unit", "wcs", "box", "objects", "rimless_holes", "unmeasured", "holes",
                        "dimensions", "open_walls", "bodies", "hole_features"});
    if (const json* bodies = Find(j, "bodies")) {
        std::string at = Child(path, "bodies");
        for (std::size_t i = 0; i < r.Array(*bodies, at, "body names").size(); ++i)
            part.bodies.push_back(r.String((*bodies)[i], Index(at, i)));
    }
    if (const json* items = Find(j, "unmeasured"))
        ReadItems(r, *items, Child(path, "unmeasured"), "unmeasured items", ReadUnmeasuredItem, part.unmeasured);
    if (const json* dimensions = Find(j, "dimensions"))
        ReadItems(r, *dimensions, Child(path, "dimensions"), "dimensions", ReadDimension, part.dimensions);
    if (const json* features = Find(j, "hole_features"))
        ReadItems(r, *features, Child(path, "hole_features"), "hole features", ReadHoleFeature, part.hole_features);
    if (const json* holes = Find(j, "holes")) ReadHoles(r, *holes, Child(path, "holes"), part);
    if (const json* walls = Find(j, "open_walls"))
        ReadItems(r, *walls, Child(path, "open_walls"), "open walls", ReadOpenWall, part.open_walls);
    if (const json* holes = Find(j, "rimless_holes"))
        ReadItems(r, *holes, Child(path, "rimless_holes"), "rimless holes", ReadRimlessHole, part.rimless_holes);
    if (const json* name = Find(j, "name")) part.name = r.String(*name, Child(path, "name"));
    auto read_unit = [&](const char* member, std::string* unit) {
        const json* value = Find(j, member);
        if (!value) return;
        std::string at = Child(path, member);
        *unit = r.String(*value, at);
        if (!IsLengthUnit(*unit)) {
            std::string names;
            for (const char* u : kLengthUnits) names += std::string(names.empty() ? "" : ", ") + u;
            r.Fail(at, "expected a length unit (" + names + "), got " + Describe(*value));
        }
    };
    read_unit("unit", &part.unit);
    read_unit("model_unit", &part.model_unit);
    if (const json* w = Find(j, "wcs")) {
        std::string at = Child(path, "wcs");
        r.Members(*w, at, {"origin", "matrix"});
        if (const json* v = Find(*w, "origin")) r.Numbers(*v, Child(at, "origin"), part.wcs.origin, 3);
        if (const json* v = Find(*w, "matrix")) r.Frame(*v, Child(at, "matrix"), part.wcs.matrix);
    }
    if (const json* b = Find(j, "box")) {
        std::string at = Child(path, "box");
        r.Members(*b, at, {"min", "max"});
        const json* lo = Find(*b, "min");
        const json* hi = Find(*b, "max");
        if (!lo || !hi) r.Fail(at, std::string("missing member \"") + (lo ? "max" : "min") + "\" (the box's corners)");
        r.Numbers(*lo, Child(at, "min"), part.box.min, 3);
        r.Numbers(*hi, Child(at, "max"), part.box.max, 3);
        for (int k = 0; k < 3; ++k)
            if (!(part.box.min[k] <= part.box.max[k]))
                r.Fail(at, std::string("expected min at most max in every coordinate; ") + "xyz"[k] + " runs from " +
                               ShortestText(part.box.min[k]) + " to " + ShortestText(part.box.max[k]));
        part.box.known = true;
    }
    if (const json* objects = Find(j, "objects")) r.Array(*objects, Child(path, "objects"), "objects");
    std::size_t index = 0;
    std::string problem = UnmeasurableObject(part, &index);
    if (!problem.empty()) r.Fail(Index(Child(path, "objects"), index), problem);
}

// ---- script ----

void ReadSelect(const Reader& r, const json& j, const std::string& path, const std::unordered_set<int>& tags,
                SelectAnswer& a) {
    r.Members(j, path, {"pick", "raw", "response"});
    const json* pick = Find(j, "pick");
    const json* raw = Find(j, "raw");
    if (pick && raw) r.Fail(path, "give either \"pick\" or \"raw\", not both");
    if (pick) {
        std::string at = Child(path, "pick");
        if (pick->is_string() && pick->get_ref<const std::string&>() == "all") {
            a.pick = SelectAnswer::Pick::All;
        } else if (pick->is_array()) {
            for (std::size_t i = 0; i < pick->size(); ++i) {
                int tag = r.Int((*pick)[i], Index(at, i));
                if (!tags.count(tag))
                    r.Fail(Index(at, i), "tag " + std::to_string(tag) + " is not an object of the part");
                a.tags.push_back(tag);
            }
        } else {
            r.Fail(at, "expected an array of tags or \"all\", got " + Describe(*pick));
        }
    }
    if (raw) {
        std::string at = Child(path, "raw");
        r.Array(*raw, at, "tags");
        a.pick = SelectAnswer::Pick::Raw;
        for (std::size_t i = 0; i < raw->size(); ++i) a.tags.push_back(r.Int((*raw)[i], Index(at, i)));
    }
    if (const json* v = Find(j, "response")) a.response = r.Int(*v, Child(path, "response"));
}

void ReadScript(const Reader& r, const json& j, Session& session) {
    const json& script = r.Array(j, "script", "answers");
    std::unordered_set<int> tags;
    for (const Object& o : session.part.objects) tags.insert(o.tag);
    for (std::size_t i = 0; i < script.size(); ++i) {
        std::string path = Index("script", i);
        const json& s = script[i];
        const char* expected = "expected {\"menu\": N} or {\"select\": {...}}";
        if (!s.is_object()) r.Fail(path, std::string(expected) + ", got " + Describe(s));
        int answers = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& key = it.key();
            if (!key.empty() && key[0] == '_') continue;
            if (key != "menu" && key != "select")
                r.Fail(path, "unknown answer " + Quote(key) + " (" + expected + ")");
            ++answers;
        }
        if (answers == 0) r.Fail(path, std::string("empty answer (") + expected + ")");
        if (answers > 1) r.Fail(path, "an answer is either \"menu\" or \"select\", not both");
        ScriptStep step;
        if (const json* menu = Find(s, "menu")) {
            step.kind = ScriptStep::Kind::Menu;
            step.menu = r.Int(*menu, Child(path, "menu"));
        } else {
            step.kind = ScriptStep::Kind::Select;
            ReadSelect(r, *Find(s, "select"), Child(path, "select"), tags, step.select);
        }
        session.script.push_back(step);
    }
}

// ---- faults and messages ----

void ReadFaults(const Reader& r, const json& j, Session& session) {
    const json& faults = r.Array(j, "faults", "faults");
    std::map<std::pair<std::string, int>, std::size_t> first;  // (call, nth) -> index
    for (std::size_t i = 0; i < faults.size(); ++i) {
        std::string path = Index("faults", i);
        const json& f = faults[i];
        r.Members(f, path, {"call", "nth", "code"});
        Fault fault;
        const json* call = Find(f, "call");
        if (!call) r.Fail(path, "missing member \"call\" (a host operation name)");
        fault.call = r.String(*call, Child(path, "call"));
        const OperationInfo* op = FindOperation(fault.call.c_str());
        if (op == nullptr)
            r.Fail(Child(path, "call"), "unknown operation " + Quote(fault.call) +
                                            " (expected a host operation such as \"UF_CSYS_map_point\")");
        if (!op->returns_status)
            r.Fail(Child(path, "call"), Quote(fault.call) + " returns no status, so it cannot be failed");
        if (const json* nth = Find(f, "nth"))
            fault.nth = static_cast<int>(r.Integer(*nth, Child(path, "nth"), 1, INT_MAX,
                                                   "a call number of 1 or more"));
        const json* code = Find(f, "code");
        if (!code) r.Fail(path, "missing member \"code\" (the status to return)");
        fault.code = r.Int(*code, Child(path, "code"));
        if (fault.code == 0) r.Fail(Child(path, "code"), "a fault needs a non-zero code");
        auto seen = first.emplace(std::make_pair(fault.call, fault.nth), i);
        if (!seen.second)
            r.Fail(path, "call " + std::to_string(fault.nth) + " of " + fault.call + " is already failed by " +
                             Index("faults", seen.first->second));
        session.faults.push_back(fault);
    }
}

void ReadMessages(const Reader& r, const json& j, Session& session) {
    if (!j.is_object()) r.Fail("messages", "expected an object of texts by error code, got " + Describe(j));
    std::map<int, std::string> keys;  // code -> the key that gave it
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '_') continue;
        std::string path = "messages[" + Quote(key) + "]";
        long long code = 0;
        auto res = std::from_chars(key.data(), key.data() + key.size(), code);
        if (key.empty() || res.ec != std::errc() || res.ptr != key.data() + key.size() ||
            code < INT_MIN || code > INT_MAX)
            r.Fail("messages", "key " + Quote(key) + " is not an error code (expected an integer such as \"1011\")");
        auto seen = keys.emplace(static_cast<int>(code), key);
        if (!seen.second)
            r.Fail(path, "error code " + std::to_string(code) + " already has a text, under the key " +
                             Quote(seen.first->second));
        session.messages[static_cast<int>(code)] = Utf8ToSjis(r.String(it.value(), path));
    }
}

Session Parse(const std::string& text, const std::string& file_name) {
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        throw SessionError(Place(text, file_name, nul) + ": a NUL byte: a session or part file is JSON text");

    Reader r(file_name);
    Session session;
    ObjectsReader objects(r, session.part);
    DocumentBuilder builder(file_name, std::ref(objects));
    json::sax_parse(text, &builder);
    if (builder.failed)
        throw SessionError(Place(text, file_name, builder.error_offset) + ": not valid JSON: " + builder.error);

    const json& root = builder.Root();
    r.Members(root, "", {"part", "script", "faults", "messages"});
    const json* part = Find(root, "part");
    if (!part || part->is_null()) {
        session.has_part = false;
    } else {
        ReadPart(r, *part, "part", session.part);
        objects.CheckRoomForHostTags();
    }
    if (const json* v = Find(root, "script")) ReadScript(r, *v, session);
    if (const json* v = Find(root, "faults")) ReadFaults(r, *v, session);
    if (const json* v = Find(root, "messages")) ReadMessages(r, *v, session);
    return session;
}

}  // namespace

// ---- entry points ----

std::string UnmeasurableObject(const Part& part, std::size_t* index) {
    auto finite = [](const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); };
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const Object& o = part.objects[i];
        if (!o.has_arc) continue;
        *index = i;
        std::string tag = "tag " + std::to_string(o.tag);
        if (!std::isfinite(2 * o.radius))
            return tag + ": the diameter of radius " + ShortestText(o.radius) + " is out of range";
        // The centre, and the point at angle zero where its label goes, in
        // absolute and in WCS coordinates.
        double local[2][3] = {{o.arc_center[0], o.arc_center[1], o.arc_center[2]},
                              {o.arc_center[0] + o.radius, o.arc_center[1], o.arc_center[2]}};
        for (const double* p : local) {
            double absolute[3], wcs[3];
            LocalToAbsolute(o.matrix, p, absolute);
            AbsoluteToWcs(part.wcs, absolute, wcs);
            if (!finite(p) || !finite(absolute) || !finite(wcs))
                return tag + ": its position in WCS coordinates is out of range";
        }
    }
    return std::string();
}

Session ParseSession(const std::string& text, const std::string& file_name) {
    try {
        return Parse(text, file_name);
    } catch (const std::bad_alloc&) {
        throw SessionError(file_name + ": not enough memory to load it (" + std::to_string(text.size()) + " bytes)");
    }
}

Session LoadSessionFile(const std::string& path, std::uint64_t max_size) {
    return ParseSession(ReadInputFile(path, max_size), path);
}

}  // namespace hostsim
