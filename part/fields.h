// Every member of the part's records, one list per record: its name in a
// part file, where it lies in the record, and how a part file holds it.
//
// The part file's writer and reader (hostsim/session/), the part's bytes
// (cli/part_bytes.cpp) and the model cache's key (its schema text) all walk
// these lists, so a member added to a record is added to its list and, for
// the simple forms, is written, read, kept and keyed with no more code. A
// static check below refuses to build when a record has a member its list
// lacks.
//
//   Form, Field        what a list holds
//   Fields<R>::list    the lists, in the order of the part file's members
//   ForEachField       walking a list
//   VisitMembers       every member of a record, for the bytes
//   SchemaText         the lists' names and sizes, for the cache key
#ifndef ORVELT_PART_FIELDS_H
#define ORVELT_PART_FIELDS_H

#include <climits>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "part/part.h"

namespace orvelt::part {

// How a part file holds a member.
enum class Form : unsigned char {
    Required,       // always written; a file without it is refused
    Optional,       // always written; a file without it gives the default
    UnlessDefault,  // written only when it is not the default; absent: the default
    Own,            // written and read by the record's own code: a member only in some
                    // cases (a drill point's angle), in another form (a cone as its
                    // "surface"), or two members as one ("thread")
    OwnRequired,    // the same, and a file without it is refused
    Implied,        // no member of its own: it follows from others (an object's has_arc
                    // from its kind, a box's known from its presence) or is written
                    // within another's (a thread's depth)
    NotInFiles,     // kept in the part's bytes only, never in a part file (the mesh)
};

// One member of record R, of type T. Integers carry the range a file may
// give and the words for it ("expected a positive integer"), arrays of
// integers and of records the words for their items ("expected an array of
// face numbers"); `hint` follows a missing member's name in its message.
template <class R, class T>
struct Field {
    using Record = R;
    using Type = T;
    const char* name;
    T R::*member;
    Form form;
    long long lo = INT_MIN, hi = INT_MAX;
    const char* expected = "a 32-bit integer";
    const char* hint = nullptr;
    const char* items = nullptr;
};

template <class R, class T>
constexpr Field<R, T> Member(const char* name, T R::*member, Form form) {
    return Field<R, T>{name, member, form};
}
// An integer of 1 or more ("a positive integer"), or within [lo, hi].
template <class R, class T>
constexpr Field<R, T> Counted(const char* name, T R::*member, Form form, const char* expected = "a positive integer",
                              long long lo = 1, long long hi = INT_MAX) {
    return Field<R, T>{name, member, form, lo, hi, expected};
}
// An array of integers of 1 or more, or of records; `items` names them.
template <class R, class T>
constexpr Field<R, T> List(const char* name, T R::*member, Form form, const char* items) {
    return Field<R, T>{name, member, form, 1, INT_MAX, "a positive integer", nullptr, items};
}
template <class R, class T>
constexpr Field<R, T> Hinted(Field<R, T> field, const char* hint) {
    field.hint = hint;
    return field;
}

// The lists. Fields<R>::name is the record's name in the schema text.
template <class R>
struct Fields;

template <>
struct Fields<Wcs> {
    static constexpr const char* name = "wcs";
    static constexpr auto list = std::make_tuple(Member("origin", &Wcs::origin, Form::Optional),
                                                 Member("matrix", &Wcs::matrix, Form::Optional));
};

template <>
struct Fields<Box> {
    static constexpr const char* name = "box";
    static constexpr auto list = std::make_tuple(Member("known", &Box::known, Form::Implied),
                                                 Hinted(Member("min", &Box::min, Form::Required), "the box's corners"),
                                                 Hinted(Member("max", &Box::max, Form::Required), "the box's corners"));
};

template <>
struct Fields<Object> {
    static constexpr const char* name = "object";
    static constexpr auto list = std::make_tuple(
        Hinted(Counted("tag", &Object::tag, Form::Required, "a positive integer tag"), "a positive integer"),
        Hinted(Member("kind", &Object::kind, Form::Required), "\"circle\" or \"edge\""),
        Member("edge_type", &Object::edge_type, Form::Own),
        Member("has_arc", &Object::has_arc, Form::Implied),
        // The arc's geometry, written and read as one: only circles and
        // circular edges have it, and a file may give it in other forms
        // ("center", "axis").
        Member("radius", &Object::radius, Form::Own), Member("arc_center", &Object::arc_center, Form::Own),
        Member("matrix", &Object::matrix, Form::Own), Member("start_angle", &Object::start_angle, Form::Own),
        Member("end_angle", &Object::end_angle, Form::Own),
        Member("highlighted", &Object::highlighted, Form::UnlessDefault),
        Member("color", &Object::color, Form::UnlessDefault), Member("layer", &Object::layer, Form::UnlessDefault),
        Member("bounds", &Object::bounds, Form::UnlessDefault), Member("rim", &Object::rim, Form::Own),
        Member("rim_reason", &Object::rim_reason, Form::Own));
};

template <>
struct Fields<HoleSegment> {
    static constexpr const char* name = "segment";
    static constexpr auto list = std::make_tuple(
        Member("kind", &HoleSegment::kind, Form::Required), Member("start", &HoleSegment::start, Form::Required),
        Member("end", &HoleSegment::end, Form::Required),
        Member("start_diameter", &HoleSegment::start_diameter, Form::Required),
        Member("end_diameter", &HoleSegment::end_diameter, Form::Required));
};

template <>
struct Fields<Hole> {
    static constexpr const char* name = "hole";
    static constexpr auto list = std::make_tuple(
        Counted("id", &Hole::id, Form::Required), Member("axis", &Hole::axis, Form::Required),
        Member("entry", &Hole::entry, Form::Required), List("segments", &Hole::segments, Form::Required, "segments"),
        Member("end", &Hole::end, Form::Optional), Member("point_angle", &Hole::point_angle, Form::Own),
        Member("rims", &Hole::rims, Form::Own), List("faces", &Hole::faces, Form::Optional, "face numbers"),
        Counted("body", &Hole::body, Form::UnlessDefault),
        // "thread": { "diameter": ..., "depth": ... }, when there is one.
        Member("thread", &Hole::thread_diameter, Form::Own), Member("thread_depth", &Hole::thread_depth, Form::Implied));
};

template <>
struct Fields<OpenWall> {
    static constexpr const char* name = "open wall";
    static constexpr auto list = std::make_tuple(
        Member("surface", &OpenWall::cone, Form::OwnRequired), Member("diameter", &OpenWall::diameter, Form::Required),
        Member("axis", &OpenWall::axis, Form::Required), Member("at", &OpenWall::at, Form::Required),
        Member("turn", &OpenWall::turn, Form::Required), List("faces", &OpenWall::faces, Form::Optional, "faces"));
};

template <>
struct Fields<RimlessHole> {
    static constexpr const char* name = "rimless hole";
    static constexpr auto list = std::make_tuple(
        Member("surface", &RimlessHole::cone, Form::OwnRequired), Counted("faces", &RimlessHole::faces, Form::Optional),
        Member("diameter", &RimlessHole::diameter, Form::Required), Member("axis", &RimlessHole::axis, Form::Required),
        Member("at", &RimlessHole::at, Form::Required), Member("why", &RimlessHole::why, Form::Required));
};

template <>
struct Fields<UnmeasuredItem> {
    static constexpr const char* name = "unmeasured";
    static constexpr auto list = std::make_tuple(Member("item", &UnmeasuredItem::kind, Form::Required),
                                                 Counted("number", &UnmeasuredItem::number, Form::Required),
                                                 Member("message", &UnmeasuredItem::message, Form::Required));
};

template <>
struct Fields<SizeDimension::Face> {
    using F = SizeDimension::Face;
    static constexpr const char* name = "dimension face";
    static constexpr auto list = std::make_tuple(
        Hinted(Counted("face", &F::index, Form::Required), "its index in the model's face map, from 1"),
        Member("is", &F::is, Form::OwnRequired),
        // "surface": "plane", or "cylinder" / "cone" with its "diameter".
        Member("surface", &F::cone, Form::Own), Member("planar", &F::planar, Form::Implied),
        Member("diameter", &F::diameter, Form::Own), Counted("side", &F::side, Form::UnlessDefault, "0 or 1", 0, 1),
        // "point" and "direction" together, where the face is placed.
        Member("placed", &F::placed, Form::Implied), Member("point", &F::point, Form::Own),
        Member("direction", &F::direction, Form::Own));
};

template <>
struct Fields<SizeDimension> {
    using D = SizeDimension;
    static constexpr const char* name = "dimension";
    static constexpr auto list = std::make_tuple(
        Counted("id", &D::id, Form::Required), Member("kind", &D::kind, Form::Required),
        Member("nominal", &D::nominal, Form::Required), Member("unit", &D::unit, Form::OwnRequired),
        Member("tolerance", &D::tolerance, Form::Required),
        // Only with the tolerance forms that have them.
        Member("upper", &D::upper, Form::Own), Member("lower", &D::lower, Form::Own), Member("fit", &D::fit, Form::Own),
        Member("no_value", &D::has_value, Form::Own), Counted("count", &D::count, Form::UnlessDefault),
        Member("text", &D::text, Form::UnlessDefault), List("faces", &D::faces, Form::Required, "faces"));
};

template <>
struct Fields<HoleFeature::Value> {
    using V = HoleFeature::Value;
    static constexpr const char* name = "hole feature value";
    // Given when the file has it at all; then its deviations, or "tolerance":
    // "unread" for a form of tolerance not read.
    static constexpr auto list = std::make_tuple(
        Member("given", &V::given, Form::Implied), Member("nominal", &V::nominal, Form::Required),
        Member("upper", &V::upper, Form::Own), Member("lower", &V::lower, Form::Own),
        Member("tolerance", &V::tolerance, Form::Own));
};

template <>
struct Fields<HoleFeature::Occurrence> {
    using O = HoleFeature::Occurrence;
    static constexpr const char* name = "hole feature occurrence";
    static constexpr auto list = std::make_tuple(
        Counted("id", &O::id, Form::Required), List("faces", &O::faces, Form::Required, "face numbers"),
        // "point" and "axis" together, where it is placed.
        Member("placed", &O::placed, Form::Implied), Member("point", &O::point, Form::Own),
        Member("axis", &O::axis, Form::Own));
};

template <>
struct Fields<HoleFeature> {
    using F = HoleFeature;
    static constexpr const char* name = "hole feature";
    // A value is written when the file gives it (HoleFeature::Value::given).
    static constexpr auto list = std::make_tuple(
        Counted("id", &F::id, Form::Required), Member("kind", &F::kind, Form::Required),
        Member("unit", &F::unit, Form::OwnRequired), Member("through", &F::through, Form::Required),
        Member("bottom", &F::bottom, Form::UnlessDefault), Member("diameter", &F::diameter, Form::UnlessDefault),
        Member("depth", &F::depth, Form::UnlessDefault), Member("point_angle", &F::point_angle, Form::UnlessDefault),
        Member("counter_diameter", &F::counter_diameter, Form::UnlessDefault),
        Member("counter_depth", &F::counter_depth, Form::UnlessDefault),
        Member("countersink_angle", &F::countersink_angle, Form::UnlessDefault),
        List("occurrences", &F::occurrences, Form::Required, "occurrences"));
};

template <>
struct Fields<Note> {
    static constexpr const char* name = "note";
    static constexpr auto list = std::make_tuple(Counted("id", &Note::id, Form::Required),
                                                 Member("text", &Note::text, Form::Required),
                                                 List("faces", &Note::faces, Form::Required, "face numbers"));
};

template <>
struct Fields<DisplayMesh> {
    static constexpr const char* name = "mesh";
    static constexpr auto list = std::make_tuple(Member("points", &DisplayMesh::points, Form::NotInFiles),
                                                 Member("triangles", &DisplayMesh::triangles, Form::NotInFiles),
                                                 Member("face_ends", &DisplayMesh::face_ends, Form::NotInFiles),
                                                 Member("edges", &DisplayMesh::edges, Form::NotInFiles));
};

template <>
struct Fields<Part> {
    static constexpr const char* name = "part";
    static constexpr auto list = std::make_tuple(
        Member("name", &Part::name, Form::Optional), Member("unit", &Part::unit, Form::Own),
        Member("model_unit", &Part::model_unit, Form::Own), Member("wcs", &Part::wcs, Form::Optional),
        Member("box", &Part::box, Form::Own), List("objects", &Part::objects, Form::Own, "objects"),
        List("rimless_holes", &Part::rimless_holes, Form::UnlessDefault, "rimless holes"),
        List("unmeasured", &Part::unmeasured, Form::UnlessDefault, "unmeasured items"),
        List("dimensions", &Part::dimensions, Form::UnlessDefault, "dimensions"),
        List("holes", &Part::holes, Form::Own, "holes"),
        List("hole_features", &Part::hole_features, Form::UnlessDefault, "hole features"),
        List("open_walls", &Part::open_walls, Form::UnlessDefault, "open walls"),
        List("bodies", &Part::bodies, Form::UnlessDefault, "body names"),
        List("notes", &Part::notes, Form::UnlessDefault, "notes"), Member("mesh", &Part::mesh, Form::NotInFiles));
};

// Whether R is a record with a list.
template <class R, class = void>
struct HasFields : std::false_type {};
template <class R>
struct HasFields<R, std::void_t<decltype(Fields<R>::list)>> : std::true_type {};

// Whether T is a list of such records.
template <class T>
struct IsRecordList : std::false_type {};
template <class T>
struct IsRecordList<std::vector<T>> : HasFields<T> {};

// Calls `f(field)` for each field of R's list, in order.
template <class R, class F>
void ForEachField(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, Fields<R>::list);
}

// Calls `visit(member)` on every member of `record` (const or not), in the
// order of its list.
template <class R, class Visit>
void VisitMembers(R& record, Visit&& visit) {
    ForEachField<std::remove_const_t<R>>([&](const auto& field) { visit(record.*field.member); });
}

// ---- the lists are whole ----
//
// The members of an aggregate are counted by the longest brace list it
// takes (an array's elements count one each, as braces may be left out
// around them); a list's members are counted the same way. A record with a
// member its list lacks, or listed twice, does not build.
namespace fields_detail {

struct AnyMember {
    template <class T>
    operator T() const;  // never called: only its type is asked
};

template <class R, class Seq, class = void>
struct Takes : std::false_type {};
template <class R, std::size_t... I>
struct Takes<R, std::index_sequence<I...>, std::void_t<decltype(R{(void(I), AnyMember{})...})>> : std::true_type {};

template <class R, std::size_t N = 0>
constexpr std::size_t BraceSlots() {
    if constexpr (Takes<R, std::make_index_sequence<N + 1>>::value)
        return BraceSlots<R, N + 1>();
    else
        return N;
}

template <class T>
constexpr std::size_t SlotsOf() {
    if constexpr (std::is_array_v<T>)
        return std::extent_v<T>;
    else
        return 1;
}

template <class R>
constexpr std::size_t ListedSlots() {
    return std::apply([](const auto&... field) { return (SlotsOf<typename std::decay_t<decltype(field)>::Type>() + ... + 0); },
                      Fields<R>::list);
}

template <class R>
constexpr bool ListIsWhole() {
    return BraceSlots<R>() == ListedSlots<R>();
}

}  // namespace fields_detail

static_assert(fields_detail::ListIsWhole<Wcs>(), "a member of Wcs is missing from Fields<Wcs>");
static_assert(fields_detail::ListIsWhole<Box>(), "a member of Box is missing from Fields<Box>");
static_assert(fields_detail::ListIsWhole<Object>(), "a member of Object is missing from Fields<Object>");
static_assert(fields_detail::ListIsWhole<HoleSegment>(), "a member of HoleSegment is missing from its list");
static_assert(fields_detail::ListIsWhole<Hole>(), "a member of Hole is missing from Fields<Hole>");
static_assert(fields_detail::ListIsWhole<OpenWall>(), "a member of OpenWall is missing from Fields<OpenWall>");
static_assert(fields_detail::ListIsWhole<RimlessHole>(), "a member of RimlessHole is missing from its list");
static_assert(fields_detail::ListIsWhole<UnmeasuredItem>(), "a member of UnmeasuredItem is missing from its list");
static_assert(fields_detail::ListIsWhole<SizeDimension::Face>(), "a member of SizeDimension::Face is missing from its list");
static_assert(fields_detail::ListIsWhole<SizeDimension>(), "a member of SizeDimension is missing from its list");
static_assert(fields_detail::ListIsWhole<HoleFeature::Value>(), "a member of HoleFeature::Value is missing from its list");
static_assert(fields_detail::ListIsWhole<HoleFeature::Occurrence>(), "a member of HoleFeature::Occurrence is missing from its list");
static_assert(fields_detail::ListIsWhole<HoleFeature>(), "a member of HoleFeature is missing from its list");
static_assert(fields_detail::ListIsWhole<DisplayMesh>(), "a member of DisplayMesh is missing from its list");
static_assert(fields_detail::ListIsWhole<Part>(), "a member of Part is missing from Fields<Part>");

// ---- schema text ----

namespace fields_detail {

template <class T>
struct Element {
    using Type = T;
};
template <class T>
struct Element<std::vector<T>> {
    using Type = T;
};

template <class R>
void AppendSchema(std::string& out) {
    out += Fields<R>::name;
    out += " {";
    ForEachField<R>([&](const auto& field) {
        using T = typename std::decay_t<decltype(field)>::Type;
        using E = typename Element<T>::Type;
        out += ' ';
        out += field.name;
        out += ':' + std::to_string(sizeof(T)) + ':' + std::to_string(static_cast<int>(field.form));
        if constexpr (HasFields<E>::value) {
            out += ' ';
            AppendSchema<E>(out);
        }
    });
    out += " }";
}

}  // namespace fields_detail

// Every list under R (R's and those of the records it holds), by the
// members' names, sizes and forms: two builds whose part bytes can differ
// have different texts. The model cache keys its entries by it, so that a
// part kept before a member was added is never read back as if it had it.
template <class R>
std::string SchemaText() {
    std::string out;
    fields_detail::AppendSchema<R>(out);
    return out;
}

}  // namespace orvelt::part

#endif
