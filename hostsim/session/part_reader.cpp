// Reading the part's records: each through its field list (part/fields.h).
//
// A record's members must be among its list's names (and the other forms a
// file may give: an object's "center" and "axis"). Its required members are
// looked for first, in the list's order (an object's as it is read); then
// each member is read in that order, a simple one from its list alone (its type, its range, the words
// for it), one the record reads in its own way (Form::Own) by ReadOwn, each
// followed by the checks that need it (Checked) before the next is read.
#include "part_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "../number_text.h"
#include "part/fields.h"
#include "part/names.h"
#include "part/part_geometry.h"

namespace hostsim {
namespace session_detail {

namespace {

using namespace orvelt::part;

// What reading a record may need from the records read before it.
struct Context {
    // Null except while ReadHoles reads the holes. It points at a set local to that function, so a
    // Context must not be kept beyond the read it was made for.
    const std::unordered_set<int>* tags = nullptr;  // the part's object tags, for holes' rims
};

// Names compared a first letter before the rest: most differ there, and a
// large part asks this some twenty times an object.
inline bool Is(const char* name, const char* which) { return *name == *which && std::strcmp(name, which) == 0; }

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// ---- the names a record's members may have ----

// The order the part's members have always been listed in its messages
// (the list's own order is the order they are written in).
const char* const kPartNames[] = {"name",       "unit",       "model_unit", "wcs",    "box",
                                  "objects",    "rimless_holes", "unmeasured", "holes", "dimensions",
                                  "open_walls", "bodies",     "hole_features", "notes"};

// A record's member names, and for each field of its list where its member
// stands among them (-1: none of its own).
struct Layout {
    // A name's position here is also the position of its member in the array that ReadRecord has
    // filled, so the two must be used together.
    std::vector<const char*> names;
    // One entry for each field of the list, in the list's order, including fields a file cannot
    // give. ReadRecord steps through it in pace with ForEachField, so leaving out an entry would
    // shift all the later ones.
    std::vector<int> slot;
};

// Where a part's member stands in kPartNames; one it does not name, after them all.
std::size_t PartNameOrder(const char* name) {
    // A name that is not found gives the array's size, so it sorts after the known ones. Several
    // such names tie, and the stable sort then keeps them in their list's order.
    std::size_t k = 0;
    while (k < std::size(kPartNames) && !Is(kPartNames[k], name)) ++k;
    return k;
}

// Works in two passes: the names are gathered and, for a part, sorted; only then are the slots
// worked out, because sorting moves the names that the slots point to.
template <class R>
Layout MakeLayout() {
    Layout layout;
    ForEachField<R>([&](const auto& field) {
        if (field.form == Form::Implied || field.form == Form::NotInFiles) return;
        layout.names.push_back(field.name);
        // The other forms of an arc's centre and matrix, after the member before them.
        if constexpr (std::is_same_v<R, Object>) {
            // These two extra names have no field of their own, so no slot leads to them. ReadArc
            // reaches them by name through Find.
            if (Is(field.name, "radius")) layout.names.push_back("center");
            if (Is(field.name, "matrix")) layout.names.push_back("axis");
        }
    });
    if constexpr (std::is_same_v<R, Part>)
        std::stable_sort(layout.names.begin(), layout.names.end(),
                         [](const char* a, const char* b) { return PartNameOrder(a) < PartNameOrder(b); });
    ForEachField<R>([&](const auto& field) {
        int slot = -1;
        // An implied field or one not in files keeps -1 even if its name matches one that was
        // gathered, so ReadRecord never reads a member for it.
        if (field.form != Form::Implied && field.form != Form::NotInFiles)
            for (std::size_t k = 0; k < layout.names.size(); ++k)
                if (Is(layout.names[k], field.name)) slot = static_cast<int>(k);
        layout.slot.push_back(slot);
    });
    return layout;
}

template <class R>
const Layout& LayoutOf() {
    // Built on the first record of type R and shared by all later ones. The reference stays good
    // for the rest of the run, which lets Found hold it.
    static const Layout layout = MakeLayout<R>();
    return layout;
}

// The members a record has, by their names: what the record's own code
// looks up, found once for all its fields.
struct Found {
    // Both members of Found refer to things owned elsewhere, the array being a local of
    // ReadRecord, so a Found is only good during the ReadOwn call it is passed to.
    const Layout& layout;
    const json* const* members;
};

// Gives null both for a member the file left out and for a name the record does not list, so a
// misspelt name in this code looks just like an absent member.
const json* Find(const Found& found, const char* name) {
    for (std::size_t k = 0; k < found.layout.names.size(); ++k)
        if (Is(found.layout.names[k], name)) return found.members[k];
    return nullptr;
}

// ---- simple members ----

// Positive integers: a hole's object tags (each an object of the part) or face indices.
void ReadIntegers(const Reader& r, const json& j, const std::string& path, const char* of,
                  const std::unordered_set<int>* tags, std::vector<int>& out) {
    r.Array(j, path, of);
    for (std::size_t i = 0; i < j.size(); ++i) {
        // The range given to Integer is what makes the cast to int lossless.
        int v = static_cast<int>(r.Integer(j[i], Index(path, i), 1, INT_MAX, "a positive integer"));
        // With a null set any positive integer passes, which is how face indices are read. Holes'
        // rims come with the set of object tags and must match one of them.
        if (tags && !tags->count(v)) r.Fail(Index(path, i), "tag " + std::to_string(v) + " is not an object of the part");
        out.push_back(v);
    }
}

// Declared ahead because ReadValue and ReadRecord call each other: a member may itself be a
// record, or a list of them.
template <class R>
void ReadRecord(const Reader& r, const json& j, const std::string& path, R& record, const Context& context);

// The type of the member picks the branch at compile time, and the order of the branches matters:
// bool is an integral type too, so it has to be caught before the integer branch, which would ask
// for a number in a range.
template <class Field, class T>
void ReadValue(const Reader& r, const json& v, const std::string& at, const Field& field, T& out,
               const Context& context) {
    if constexpr (std::is_same_v<T, bool>) {
        out = r.Bool(v, at);
    } else if constexpr (HasNames<T>::value) {
        if (!FromName(r.String(v, at), &out)) r.Fail(at, "expected " + NameChoices<T>() + ", got " + Describe(v));
    } else if constexpr (std::is_integral_v<T>) {
        // The cast relies on the field's lo and hi lying within T, since Integer checks against
        // those limits and not against T's own.
        out = static_cast<T>(r.Integer(v, at, field.lo, field.hi, field.expected));
    } else if constexpr (std::is_same_v<T, double>) {
        out = r.Number(v, at);
    } else if constexpr (std::is_array_v<T>) {
        // Nine numbers are a matrix: a right-handed orthonormal system.
        if constexpr (std::extent_v<T> == 9)
            r.Frame(v, at, out);
        else
            r.Numbers(v, at, out, std::extent_v<T>);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = r.String(v, at);
    } else if constexpr (std::is_same_v<T, std::vector<int>>) {
        // No tag set is passed, so a list read this way is not compared with the part's objects. A
        // member that must be goes through ReadOwn, as a hole's rims do.
        ReadIntegers(r, v, at, field.items, nullptr, out);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        r.Array(v, at, field.items);
        for (std::size_t i = 0; i < v.size(); ++i) out.push_back(r.String(v[i], Index(at, i)));
    } else if constexpr (IsRecordList<T>::value) {
        r.Array(v, at, field.items);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // A fresh item for each element, so members left out by one element keep their
            // defaults and do not take over the values of the element before.
            typename T::value_type item;
            ReadRecord(r, v[i], Index(at, i), item, context);
            out.push_back(std::move(item));
        }
    } else if constexpr (HasFields<T>::value) {
        ReadRecord(r, v, at, out, context);
    }
    // Any other member is of a form only the record's own code reads.
}

// ---- the checks of members just read ----

void Checked(const Reader& r, const std::string& path, const HoleSegment& s, const char* name) {
    // Compares with the start read earlier, so "start" has to come before "end" in the list. A
    // segment from 5 to 3 is refused; one from 5 to 5 passes.
    if (Is(name, "end") && s.end < s.start)
        r.Fail(Child(path, "end"), "the segment ends before it starts (" + ShortestText(s.start) + ")");
    if (Is(name, "start_diameter") && s.start_diameter < 0)
        r.Fail(Child(path, "start_diameter"), "a diameter cannot be negative");
    if (Is(name, "end_diameter") && s.end_diameter < 0) r.Fail(Child(path, "end_diameter"), "a diameter cannot be negative");
}

// Called after each simple member with that member's name, so each test runs once, just after its
// value is in place, and is skipped if the file left the member out.
void Checked(const Reader& r, const std::string& path, const Hole& h, const char* name) {
    if (Is(name, "axis")) {
        double length = std::sqrt(h.axis[0] * h.axis[0] + h.axis[1] * h.axis[1] + h.axis[2] * h.axis[2]);
        // Written as a negated "within" so that a NaN length fails as well. A length of 1.0000005
        // passes, while 1.000002 or the 1.414 of [1, 1, 0] does not.
        if (!(std::fabs(length - 1) <= 1e-6))
            r.Fail(Child(path, "axis"), "expected a unit vector, got one of length " + ShortestText(length));
    }
    if (Is(name, "segments")) {
        std::string segments = Child(path, "segments");
        if (h.segments.empty()) r.Fail(segments, "a hole has at least one segment");
        // Only neighbouring starts are compared, and equal ones pass. Starts of 0, 5, 3 fail at
        // the third segment, whose message names the second one.
        for (std::size_t i = 1; i < h.segments.size(); ++i)
            if (h.segments[i].start < h.segments[i - 1].start)
                r.Fail(Child(Index(segments, i), "start"),
                       "segments go in order from the entry: this one starts before " + Index(segments, i - 1));
    }
}

void Checked(const Reader& r, const std::string& path, const OpenWall& o, const char* name) {
    // Zero is refused and a full 360 accepted. Negating the whole range also refuses NaN, which
    // would slip through a test for being outside it.
    if (Is(name, "turn") && !(o.turn > 0 && o.turn <= 360))
        r.Fail(Child(path, "turn"), "expected degrees above 0, up to 360");
}

// Catches the record types with no checks. An overload for a specific type wins over it, but has
// to be declared above ReadRecord: otherwise this empty one is chosen without any complaint from
// the compiler.
template <class R>
void Checked(const Reader&, const std::string&, const R&, const char*) {}

// What a whole record read implies: a hole feature's value is one the file gives.
void Finished(HoleFeature::Value& v) { v.given = true; }

// The same arrangement as for Checked: a plain overload beats this template, and records that
// imply nothing more end here.
template <class R>
void Finished(R&) {}

// ---- the members records read in their own way ----

// A derived rim: "rim": "derived" with its "rim_reason", on circles and
// circular edges only.
void ReadRim(const Reader& r, const json* rim, const json* reason, const std::string& path, Object& o) {
    if (!rim && !reason) return;
    // The code after a Fail uses what was just tested, here by dereferencing rim further down, so
    // this whole reader depends on Fail not returning.
    if (!rim) r.Fail(Child(path, "rim_reason"), "only a derived rim has a reason (give \"rim\": \"derived\")");
    std::string at = Child(path, "rim");
    // has_arc is set by ReadArc, so "radius" must come before "rim" in the object's list. The
    // other way round, a circle's derived rim would be judged before its arc was known.
    if (!o.has_arc) r.Fail(at, "only circles and circular edges can be derived rims");
    if (r.String(*rim, at) != "derived") r.Fail(at, "expected \"derived\", got " + Describe(*rim));
    if (!reason) r.Fail(path, "missing member \"rim_reason\" (why the rim is derived)");
    o.rim = Rim::Derived;
    std::string reason_at = Child(path, "rim_reason");
    if (!FromName(r.String(*reason, reason_at), &o.rim_reason))
        r.Fail(reason_at, "expected " + NameChoices<RimReason>() + ", got " + Describe(*reason));
}

// The arc of a circle or circular edge: its radius, its matrix or axis,
// its centre in the arc's coordinates or absolute, its angles.
void ReadArc(const Reader& r, const Found& j, const std::string& path, Object& o) {
    // Judged from the object as read so far, so the members that make it a circle or a circular
    // edge must come before "radius" in the list.
    o.has_arc = IsArcKind(o);
    if (!o.has_arc) {
        // On an object without an arc none of these may be given, not even one, and the first one
        // present in this order is the one named in the message.
        for (const char* name : {"radius", "center", "arc_center", "matrix", "axis", "start_angle", "end_angle"})
            if (Find(j, name)) r.Fail(Child(path, name), "only circles and circular edges have arc geometry");
        return;
    }
    const json* radius = Find(j, "radius");
    if (!radius) r.Fail(path, "missing member \"radius\" (a number)");
    o.radius = r.Number(*radius, Child(path, "radius"));
    const json* matrix = Find(j, "matrix");
    const json* axis = Find(j, "axis");
    if (matrix && axis) r.Fail(path, "give either \"matrix\" or \"axis\", not both");
    // With neither matrix nor axis, o.matrix keeps the value the object was created with, and the
    // centre below is converted with that.
    if (matrix) r.Frame(*matrix, Child(path, "matrix"), o.matrix);
    if (axis) {
        double a[3];
        r.Numbers(*axis, Child(path, "axis"), a, 3);
        // The axis need not be a unit vector: [0, 0, 5] gives 25 and passes. Only the zero and
        // non-finite cases are turned away before the matrix is made from it.
        double length_squared = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        // [1e-320, 0, 0] is not zero, but its length is: it has no direction either.
        if (length_squared == 0)
            r.Fail(Child(path, "axis"), a[0] == 0 && a[1] == 0 && a[2] == 0
                                            ? "expected a direction, got the zero vector"
                                            : "expected a direction, got a vector too short to have a length (its "
                                              "squared length is zero)");
        // A component of 1e200 is a valid double, but its square overflows to infinity, so the
        // vector has no usable length.
        if (!std::isfinite(length_squared)) r.Fail(Child(path, "axis"), "the direction's length is out of range");
        MatrixFromAxis(a, o.matrix);
    }
    const json* center = Find(j, "center");
    const json* arc_center = Find(j, "arc_center");
    if (center && arc_center) r.Fail(path, "give either \"center\" or \"arc_center\", not both");
    if (!center && !arc_center)
        r.Fail(path, "missing member \"center\" (absolute) or \"arc_center\" (in the arc's coordinates)");
    // Already in the arc's own coordinates, so it is stored as given. An absolute centre has to be
    // converted first.
    if (arc_center) {
        r.Numbers(*arc_center, Child(path, "arc_center"), o.arc_center, 3);
    } else {
        double c[3];
        r.Numbers(*center, Child(path, "center"), c, 3);
        // Needs the final o.matrix, which is why the matrix or axis is read before the centre,
        // whatever their order in the file.
        AbsoluteToLocal(o.matrix, c, o.arc_center);
    }
    // Both angles are optional and independent of each other. One that is left out keeps the
    // object's default, and neither their order nor their range is checked here.
    if (const json* v = Find(j, "start_angle")) o.start_angle = r.Number(*v, Child(path, "start_angle"));
    if (const json* v = Find(j, "end_angle")) o.end_angle = r.Number(*v, Child(path, "end_angle"));
}

// ReadRecord calls this for each Own field, given or not, so it looks the member up itself. Names
// not handled below need nothing on their turn, having been read along with an earlier one.
void ReadOwn(const Reader& r, const Found& j, const std::string& path, Object& o, const char* name, const Context&) {
    if (Is(name, "edge_type")) {
        const json* e = Find(j, "edge_type");
        if (!e) return;
        std::string at = Child(path, "edge_type");
        // Depends on o.kind having been read already, so the kind must come before edge_type in
        // the list.
        if (o.kind != ObjectKind::Edge) r.Fail(at, "only edges have an edge_type");
        // The type is tested before get_ref, which does not convert and cannot be used on a value
        // that is not a string. A number is taken as it is, without being compared with the known
        // edge types.
        if (e->is_string() && e->get_ref<const std::string&>() == "circular")
            o.edge_type = kCircularEdge;
        else if (e->is_string() && e->get_ref<const std::string&>() == "linear")
            o.edge_type = kLinearEdge;
        else if (e->is_number_integer())
            o.edge_type = r.Int(*e, at);
        else
            r.Fail(at, "expected \"circular\", \"linear\" or an edge type number, got " + Describe(*e));
    } else if (Is(name, "radius")) {
        // Called even when "radius" is absent. That is how a circle without a radius is reported,
        // and how a centre or an axis on a straight edge is refused.
        ReadArc(r, j, path, o);  // with the members after it
    } else if (Is(name, "rim")) {
        ReadRim(r, Find(j, "rim"), Find(j, "rim_reason"), path, o);
    }
}

// A hole's modelled thread: its diameter (positive) and depth (0: not given).
void ReadThread(const Reader& r, const json& j, const std::string& path, Hole& h) {
    // The enumerators index both kNames and m, and the last one is their count, so a new member
    // goes before it and at the same place in kNames.
    enum Member { kDiameter, kDepth, kThreadMembers };
    static const char* const kNames[kThreadMembers] = {"diameter", "depth"};
    const json* m[kThreadMembers];
    r.Members(j, path, kNames, kThreadMembers, m);
    if (!m[kDiameter]) r.Fail(path, "missing member \"diameter\" (the thread's major diameter)");
    h.thread_diameter = r.Number(*m[kDiameter], Child(path, "diameter"));
    // Zero, negative, NaN and infinite diameters all fail. The depth below differs only in
    // accepting 0.
    if (!(h.thread_diameter > 0 && std::isfinite(h.thread_diameter)))
        r.Fail(Child(path, "diameter"), "expected a positive diameter, got " + Describe(*m[kDiameter]));
    if (m[kDepth]) {
        h.thread_depth = r.Number(*m[kDepth], Child(path, "depth"));
        if (!(h.thread_depth >= 0 && std::isfinite(h.thread_depth)))
            r.Fail(Child(path, "depth"), "expected a depth of 0 or more, got " + Describe(*m[kDepth]));
    }
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, Hole& h, const char* name,
             const Context& context) {
    if (Is(name, "point_angle")) {
        const json* angle = Find(j, "point_angle");
        std::string angle_at = Child(path, "point_angle");
        // The end must have been read before this, so "end" comes before "point_angle" in the
        // list. The angle is compulsory for a drill point and refused for any other end.
        if (h.end == Hole::End::DrillPoint) {
            if (!angle) r.Fail(path, "missing member \"point_angle\" (a drill point's included angle, degrees)");
            h.point_angle = r.Number(*angle, angle_at);
            // Both limits are excluded: 118 passes, 0 and 180 do not, and neither does NaN.
            if (!(h.point_angle > 0 && h.point_angle < 180))
                r.Fail(angle_at, "expected an angle between 0 and 180 degrees, got " + Describe(*angle));
        } else if (angle) {
            r.Fail(angle_at, "only a hole that ends in a drill point has a point angle");
        }
    } else if (Is(name, "rims")) {
        if (const json* rims = Find(j, "rims"))
            ReadIntegers(r, *rims, Child(path, "rims"), "object tags", context.tags, h.rims);
    } else if (Is(name, "thread")) {
        if (const json* thread = Find(j, "thread")) ReadThread(r, *thread, Child(path, "thread"), h);
    }
}

// "surface": "cylinder" or "cone".
bool ReadCone(const Reader& r, const Found& j, const std::string& path) {
    // Dereferenced without a test: "surface" has to be OwnRequired in the list of each record that
    // uses this, so that ReadRecord has already refused a record without it.
    const json& value = *Find(j, "surface");
    std::string surface = r.String(value, Child(path, "surface"));
    if (surface != "cylinder" && surface != "cone")
        r.Fail(Child(path, "surface"), "expected \"cylinder\" or \"cone\", got " + Describe(value));
    return surface == "cone";
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, OpenWall& o, const char* name, const Context&) {
    if (Is(name, "surface")) o.cone = ReadCone(r, j, path);
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, RimlessHole& h, const char* name,
             const Context&) {
    if (Is(name, "surface")) h.cone = ReadCone(r, j, path);
}

// Three numbers: a point or a direction of a dimension's face.
void ReadTriple(const Reader& r, const json& j, const std::string& path, double* out) {
    // The shape is checked before any element is read, so j[c] below stays within the array. An
    // element's error names its place, such as point[1].
    if (!j.is_array() || j.size() != 3) r.Fail(path, "expected an array of three numbers, got " + Describe(j));
    for (std::size_t c = 0; c < 3; ++c) out[c] = r.Number(j[c], path + "[" + std::to_string(c) + "]");
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, SizeDimension::Face& f, const char* name,
             const Context&) {
    if (Is(name, "is")) {
        // Relies on "is" being a required member of the face's list, as there is no test for null
        // here.
        const json& is = *Find(j, "is");
        std::string at = Child(path, "is");
        // Nothing is a value of the enum but not an answer a file may give, so it is refused even
        // if its name is recognised.
        if (!FromName(r.String(is, at), &f.is) || f.is == Bounds::Nothing)
            r.Fail(at, "expected \"hole\", \"boss\", \"blend\" or \"other\", got " + Describe(is));
    } else if (Is(name, "surface")) {
        const json* surface = Find(j, "surface");
        const json* diameter = Find(j, "diameter");
        // A plane is the one surface given without a diameter. "plane" with a diameter does not
        // match here and is refused below, where only a cylinder or cone is accepted.
        if (surface && !diameter && surface->is_string() && surface->get<std::string>() == "plane") {
            f.planar = true;
            return;
        }
        // The two negations turn the pointers into booleans, so this is true when exactly one is
        // given. With neither, the face is left as it was created; past the next line both are
        // known to exist.
        if (!surface != !diameter) r.Fail(path, "give \"surface\" and \"diameter\" together (a cylinder or cone)");
        if (!surface) return;
        std::string kind = r.String(*surface, Child(path, "surface"));
        if (kind != "cylinder" && kind != "cone")
            r.Fail(Child(path, "surface"), "expected \"plane\", \"cylinder\" or \"cone\", got " + Describe(*surface));
        f.cone = kind == "cone";
        f.diameter = r.Number(*diameter, Child(path, "diameter"));
        if (!(f.diameter > 0)) r.Fail(Child(path, "diameter"), "expected a positive number, got " + Describe(*diameter));
    } else if (Is(name, "point")) {
        const json* point = Find(j, "point");
        const json* direction = Find(j, "direction");
        if (!point != !direction) r.Fail(path, "give \"point\" and \"direction\" together (where the face lies)");
        if (point) {
            ReadTriple(r, *point, Child(path, "point"), f.point);
            ReadTriple(r, *direction, Child(path, "direction"), f.direction);
            // Set only once both triples have been read, so a placed face has both its point and
            // its direction.
            f.placed = true;
        }
    }
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, SizeDimension& d, const char* name,
             const Context&) {
    if (Is(name, "unit")) {
        const json& unit = *Find(j, "unit");
        d.unit = r.String(unit, Child(path, "unit"));
        if (!IsLengthUnit(d.unit)) r.Fail(Child(path, "unit"), "expected a length unit, got " + Describe(unit));
    } else if (Is(name, "upper")) {  // with the lower
        // The tolerance decides which members are allowed, so it must come before "upper" in the
        // list.
        bool deviations =
            d.tolerance == SizeDimension::Tolerance::PlusMinus || d.tolerance == SizeDimension::Tolerance::Limits;
        // Both values are handled on the turn of "upper": with plus-minus or limits each must be
        // there, with any other tolerance neither may be.
        for (const char* member : {"upper", "lower"}) {
            const json* v = Find(j, member);
            if (deviations && !v) r.Fail(path, std::string("missing member \"") + member + "\" (its tolerance has one)");
            if (!deviations && v)
                r.Fail(Child(path, member),
                       std::string("a tolerance \"") + NameOf(d.tolerance) + "\" has no upper or lower value");
            if (v) (Is(member, "upper") ? d.upper : d.lower) = r.Number(*v, Child(path, member));
        }
        // Compared only after the loop, when both are in. Lower -0.1 with upper 0.1 passes, as do
        // equal values; lower 0.2 with upper 0.1 fails.
        if (deviations && d.lower > d.upper) r.Fail(Child(path, "lower"), "the lower value is above the upper one");
    } else if (Is(name, "fit")) {
        const json* fit = Find(j, "fit");
        // Refuses both mismatches at once: a fit class without its fit, and a fit with some other
        // tolerance.
        if ((d.tolerance == SizeDimension::Tolerance::FitClass) != (fit != nullptr))
            r.Fail(path, "\"fit\" belongs with a tolerance \"fit class\", and only there");
        if (fit) d.fit = r.String(*fit, Child(path, "fit"));
    } else if (Is(name, "no_value")) {
        if (const json* none = Find(j, "no_value")) {
            if (!none->is_boolean()) r.Fail(Child(path, "no_value"), "expected true or false, got " + Describe(*none));
            // The file states the absence and the record the presence, so the value is inverted:
            // "no_value": true gives has_value false. Left out, has_value keeps its default.
            d.has_value = !none->get<bool>();
        }
    }
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, HoleFeature& f, const char* name,
             const Context&) {
    if (Is(name, "unit")) {
        const json& unit = *Find(j, "unit");
        f.unit = r.String(unit, Child(path, "unit"));
        if (!IsLengthUnit(f.unit)) r.Fail(Child(path, "unit"), "expected a length unit, got " + Describe(unit));
    }
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, HoleFeature::Value& v, const char* name,
             const Context&) {
    if (!Is(name, "upper")) return;  // with the lower and the tolerance
    const json *upper = Find(j, "upper"), *lower = Find(j, "lower"), *form = Find(j, "tolerance");
    // Deviations come as a pair, so testing upper alone is enough below, and lower can then be
    // dereferenced.
    if ((upper == nullptr) != (lower == nullptr)) r.Fail(path, "\"upper\" and \"lower\" go together");
    if (upper) {
        if (form) r.Fail(Child(path, "tolerance"), "a value with deviations has no other tolerance");
        v.tolerance = HoleFeature::Value::Tolerance::Deviations;
        v.upper = r.Number(*upper, Child(path, "upper"));
        v.lower = r.Number(*lower, Child(path, "lower"));
        if (v.lower > v.upper) r.Fail(Child(path, "lower"), "the lower value is above the upper one");
    } else if (form) {
        // Without deviations, "unread" is the only word accepted. With no tolerance member either,
        // v.tolerance keeps its default.
        if (r.String(*form, Child(path, "tolerance")) != "unread")
            r.Fail(Child(path, "tolerance"), "expected \"unread\", got " + Describe(*form));
        v.tolerance = HoleFeature::Value::Tolerance::Unread;
    }
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, HoleFeature::Occurrence& o, const char* name,
             const Context&) {
    if (!Is(name, "point")) return;  // with the axis
    const json *point = Find(j, "point"), *axis = Find(j, "axis");
    // One without the other is refused, so an occurrence is either placed with both or left
    // unplaced.
    if ((point == nullptr) != (axis == nullptr)) r.Fail(path, "\"point\" and \"axis\" go together");
    if (point) {
        o.placed = true;
        ReadTriple(r, *point, Child(path, "point"), o.point);
        ReadTriple(r, *axis, Child(path, "axis"), o.axis);
    }
}

void ReadHoles(const Reader& r, const json& j, const std::string& path, Part& part) {
    r.Array(j, path, "holes");
    std::unordered_set<int> tags;
    // The objects must all be in the part by now, since a rim tag not collected here is refused.
    // ObjectsReader puts them there, before ReadPart runs.
    for (const Object& o : part.objects) tags.insert(o.tag);
    Context context;
    context.tags = &tags;
    std::unordered_map<int, std::size_t> first;  // id -> index
    for (std::size_t i = 0; i < j.size(); ++i) {
        Hole h;
        ReadRecord(r, j[i], Index(path, i), h, context);
        // emplace leaves an existing entry alone, so the map keeps the first index of each id.
        // With ids 7, 8, 7 the third hole fails and its message points to the first, at index 0.
        auto seen = first.emplace(h.id, i);
        if (!seen.second)
            r.Fail(Child(Index(path, i), "id"), "hole " + std::to_string(h.id) + " is already " +
                                                    Index(path, seen.first->second));
        part.holes.push_back(std::move(h));
    }
}

void ReadOwn(const Reader& r, const Found& j, const std::string& path, Part& part, const char* name, const Context&) {
    const json* value = Find(j, name);
    if (!value) return;
    std::string at = Child(path, name);
    if (Is(name, "unit") || Is(name, "model_unit")) {
        std::string& unit = Is(name, "unit") ? part.unit : part.model_unit;
        unit = r.String(*value, at);
        if (!IsLengthUnit(unit)) {
            std::string names;
            for (const char* u : kLengthUnits) names += std::string(names.empty() ? "" : ", ") + u;
            r.Fail(at, "expected a length unit (" + names + "), got " + Describe(*value));
        }
    } else if (Is(name, "box")) {
        ReadRecord(r, *value, at, part.box, Context());
        // Equal limits pass, so a box may be flat in a coordinate. The negation makes a NaN limit
        // fail too.
        for (int k = 0; k < 3; ++k)
            if (!(part.box.min[k] <= part.box.max[k]))
                r.Fail(at, std::string("expected min at most max in every coordinate; ") + "xyz"[k] + " runs from " +
                               ShortestText(part.box.min[k]) + " to " + ShortestText(part.box.max[k]));
        // Set after the limits have been checked, so a known box has min at most max in x, y and
        // z.
        part.box.known = true;
    } else if (Is(name, "objects")) {
        // Only the member's being an array is checked here. Reading elements as well would add the
        // objects a second time.
        r.Array(*value, at, "objects");  // its elements are read as they come (ObjectsReader)
    } else if (Is(name, "holes")) {
        ReadHoles(r, *value, at, part);
    }
}

// Taken by records with no overload above. Were a field of such a record marked Own, its member
// would be accepted and nothing done with it.
template <class R>
void ReadOwn(const Reader&, const Found&, const std::string&, R&, const char*, const Context&) {}

// ---- every record through its list ----

template <class R>
void ReadRecord(const Reader& r, const json& j, const std::string& path, R& record, const Context& context) {
    const Layout& layout = LayoutOf<R>();
    const json* found[32];
    static_assert(std::tuple_size_v<std::decay_t<decltype(Fields<R>::list)>> + 2 <= 32, "room for every member");
    // Fills one pointer for each name of the layout, null where the file has none. The array has
    // 32 places, and the assertion above allows for the two names an object adds, so a list may
    // hold up to 30 fields.
    r.Members(j, path, layout.names.data(), layout.names.size(), found);
    auto require = [&](const auto& field, int slot) {
        bool required = field.form == Form::Required || field.form == Form::OwnRequired;
        // A required field without a slot counts as missing as well, because there is no name a
        // file could give it by.
        if (required && (slot < 0 || !found[slot]))
            r.Fail(path, std::string("missing member \"") + field.name + "\"" +
                             (field.hint ? std::string(" (") + field.hint + ")" : std::string()));
    };
    // An object's required members are looked for as it is read, every
    // other record's before anything of it is read: which fault of a file
    // with several is named first stays as it has always been.
    constexpr bool kRequiredFirst = !std::is_same_v<R, Object>;
    std::size_t index = 0;
    // The fields differ in type and come without a number, so index is counted alongside and must
    // start from 0 again for the second pass.
    if (kRequiredFirst) ForEachField<R>([&](const auto& field) { require(field, layout.slot[index++]); });
    index = 0;
    ForEachField<R>([&](const auto& field) {
        int slot = layout.slot[index++];
        if (!kRequiredFirst) require(field, slot);
        if (field.form == Form::Own || field.form == Form::OwnRequired) {
            // Runs whether or not the member was given, since its absence can itself be an error,
            // as with a drill point's angle. Checked does not follow, so an Own member's tests
            // belong in its ReadOwn.
            ReadOwn(r, Found{layout, found}, path, record, field.name, context);
        } else if (slot >= 0 && found[slot]) {
            ReadValue(r, *found[slot], Child(path, field.name), field, record.*field.member, context);
            // Called only after a member that was really read, so defaults are never put through
            // the checks.
            Checked(r, path, record, field.name);
        }
    });
    Finished(record);
}

}  // namespace

void ObjectsReader::operator()(const json& j, std::size_t i) {
    Object o;
    std::string here = Index("part.objects", i);
    ReadRecord(r_, j, here, o, Context());
    // Remembers the index at which each tag was first used, so that a repeated one can be reported
    // with the place of the earlier object.
    auto seen = first_.emplace(o.tag, i);
    if (!seen.second)
        r_.Fail(Child(here, "tag"), "tag " + std::to_string(o.tag) + " is already used by " +
                                        Index("part.objects", seen.first->second));
    // The largest tag and the number of arcs are all that CheckRoomForHostTags needs, so both are
    // kept up to date with each object.
    top_ = std::max<long long>(top_, o.tag);
    arcs_ += o.has_arc ? 1 : 0;
    part_.objects.push_back(o);
}

void ObjectsReader::CheckRoomForHostTags() const {
    // Three tags are for the part, the WCS and its matrix, and one more for each arc's matrix.
    // With 2 arcs the largest tag allowed is 2147483642. The sum is done in long long, so it
    // cannot wrap, and it only means something after the last object.
    if (top_ + 3 + arcs_ > INT_MAX)
        r_.Fail("part.objects", "tags up to " + std::to_string(INT_MAX - 3 - arcs_) +
                                    " leave the host room for its own " + std::to_string(3 + arcs_) +
                                    " tags; the largest here is " + std::to_string(top_));
}

void ReadPart(const Reader& r, const json& j, const std::string& path, Part& part) {
    // The part must already hold its objects: the holes' rims are checked against them here, and
    // the measuring check below goes through them.
    ReadRecord(r, j, path, part, Context());
    std::size_t index = 0;
    // Done last, on the complete part. An empty text means that no object is at fault; otherwise
    // index tells which one the message is about.
    std::string problem = UnmeasurableObject(part, &index);
    if (!problem.empty()) r.Fail(Index(Child(path, "objects"), index), problem);
}

}  // namespace session_detail
}  // namespace hostsim
