// The part model's field lists: whole (a member a list lacks does not
// build), and driving every form a part takes. A part with every member of
// every record set comes back the same through a part file and through the
// part's bytes; a member added to a record and not to the fixture below
// fails here first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/part_bytes.h"
#include "hostsim/session.h"
#include "part/fields.h"

// Records of the test's own, to see the lists' checks work.
struct WithAll {
    int a = 0;
    double b[2] = {0, 0};
    std::string c;
};
struct WithNew {
    int a = 0;
    double b[2] = {0, 0};
    std::string c;
    int added = 0;
};

namespace orvelt::part {
template <>
struct Fields<WithAll> {
    static constexpr const char* name = "with all";
    static constexpr auto list = std::make_tuple(Member("a", &WithAll::a, Form::Required),
                                                 Member("b", &WithAll::b, Form::Required),
                                                 Member("c", &WithAll::c, Form::Optional));
};
// A member added to the record and not to its list.
template <>
struct Fields<WithNew> {
    static constexpr const char* name = "with all";
    static constexpr auto list = std::make_tuple(Member("a", &WithNew::a, Form::Required),
                                                 Member("b", &WithNew::b, Form::Required),
                                                 Member("c", &WithNew::c, Form::Optional));
};
}  // namespace orvelt::part

namespace {

using namespace orvelt::part;

static_assert(fields_detail::ListIsWhole<WithAll>(), "a whole list, an array's elements counted one each");
static_assert(!fields_detail::ListIsWhole<WithNew>(), "a member the list lacks is found");

TEST(PartFields, SchemaTextChangesWithTheLists) {
    std::string text = SchemaText<WithAll>();
    EXPECT_EQ(text, "with all { a:4:0 b:16:0 c:" + std::to_string(sizeof(std::string)) + ":1 }");
    // The part's names every record under it.
    std::string part = SchemaText<Part>();
    for (const char* piece : {"holes:", "thread_depth:", "dimension face {", "mesh {", "rim_reason:"})
        EXPECT_NE(part.find(piece), std::string::npos) << piece;
}

// ---- every value of every record, walked through the lists ----

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Equal to the bit: -0.0 is no 0.
bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T>
bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, double>) {
        return SameDouble(a, b);
    } else if constexpr (std::is_array_v<T>) {
        for (std::size_t i = 0; i < std::extent_v<T>; ++i)
            if (!SameDouble(a[i], b[i])) return false;
        return true;
    } else {
        return a == b;
    }
}

// The paths of the members of `a` and `b` that differ; with `files_only`,
// not those part files never hold.
template <class R>
void Differences(const R& a, const R& b, const std::string& path, bool files_only, std::vector<std::string>* out) {
    ForEachField<R>([&](const auto& field) {
        if (files_only && field.form == Form::NotInFiles) return;
        const auto& x = a.*field.member;
        const auto& y = b.*field.member;
        using T = std::decay_t<decltype(x)>;
        std::string at = path + "." + field.name;
        if constexpr (HasFields<T>::value) {
            Differences(x, y, at, files_only, out);
        } else if constexpr (IsRecordList<T>::value) {
            if (x.size() != y.size()) return out->push_back(at + " (" + std::to_string(x.size()) + " items, then " +
                                                            std::to_string(y.size()) + ")");
            for (std::size_t i = 0; i < x.size(); ++i)
                Differences(x[i], y[i], at + "[" + std::to_string(i) + "]", files_only, out);
        } else if (!SameValue(x, y)) {
            out->push_back(at);
        }
    });
}

// Marks each member "record.member" as set when some record of the part
// holds it at another value than a new record's.
template <class R>
void MarkSet(const R& record, std::map<std::string, bool>* set) {
    static const R fresh{};
    ForEachField<R>([&](const auto& field) {
        const auto& value = record.*field.member;
        using T = std::decay_t<decltype(value)>;
        bool& seen = (*set)[std::string(Fields<R>::name) + "." + field.name];
        if constexpr (HasFields<T>::value) {
            seen = true;  // a record is set through its own members
            MarkSet(value, set);
        } else if constexpr (IsVector<T>::value) {
            seen = seen || !value.empty();
            if constexpr (IsRecordList<T>::value)
                for (const auto& item : value) MarkSet(item, set);
        } else {
            seen = seen || !SameValue(value, fresh.*field.member);
        }
    });
}

// A part with every member of every record away from its default, each as
// a part file may hold it: what one tolerance form or surface has and
// another has not is set on records of each.
Part EveryMemberSet() {
    Part part;
    part.name = "every member";
    part.unit = "inch";
    part.model_unit = "m";
    part.wcs = {{1, -0.0, 3.5}, {0, 1, 0, -1, 0, 0, 0, 0, 1}};
    part.box = {true, {-1, -2, -3}, {4, 5, 6.25}};

    Object circle;
    circle.tag = 3;
    circle.matrix[4] = circle.matrix[8] = -1;
    circle.arc_center[0] = 1.0 / 3;
    circle.arc_center[2] = -0.0;
    circle.radius = 2.5;
    circle.start_angle = -0.0;
    circle.end_angle = 3.1;
    circle.highlighted = true;
    circle.color = 7;
    circle.layer = 0;
    circle.bounds = Bounds::Hole;
    circle.rim = Rim::Derived;
    circle.rim_reason = RimReason::CutOpen;
    Object edge;
    edge.tag = 4;
    edge.kind = ObjectKind::Edge;
    edge.edge_type = kLinearEdge;
    edge.has_arc = false;
    part.objects = {circle, edge};

    RimlessHole rimless;
    rimless.why = RimlessHole::Why::PartialArc;
    rimless.cone = true;
    rimless.faces = 3;
    rimless.diameter = 4.5;
    rimless.axis[0] = 1;
    rimless.axis[2] = 0;
    rimless.at[1] = 1;
    part.rimless_holes = {rimless};
    part.unmeasured = {{UnmeasuredItem::Kind::Face, 12, "no \"surface\""}};

    SizeDimension limits;
    limits.kind = SizeDimension::Kind::Radius;
    limits.tolerance = SizeDimension::Tolerance::Limits;
    limits.id = 7;
    limits.has_value = false;
    limits.nominal = 3.25;
    limits.unit = "mm";
    limits.upper = 3.3;
    limits.lower = 3.2;
    limits.count = 4;
    limits.text = "4X R3.25";
    SizeDimension::Face round;
    round.index = 2;
    round.is = Bounds::Hole;
    round.cone = true;
    round.diameter = 6.5;
    round.side = 1;
    round.placed = true;
    round.point[0] = 1;
    round.direction[2] = -1;
    SizeDimension::Face plane;
    plane.index = 3;
    plane.planar = true;
    limits.faces = {round, plane};
    SizeDimension fit;
    fit.id = 8;
    fit.nominal = 10;
    fit.unit = "inch";
    fit.tolerance = SizeDimension::Tolerance::FitClass;
    fit.fit = "H7";
    part.dimensions = {limits, fit};

    Hole hole;
    hole.id = 2;
    hole.axis[2] = -1;
    hole.entry[1] = 2;
    hole.segments = {{HoleSegment::Kind::Cylinder, 10, 10, 0, 2}, {HoleSegment::Kind::Cone, 6, 0, 2, 3}};
    hole.end = Hole::End::DrillPoint;
    hole.point_angle = 118;
    hole.rims = {3};
    hole.faces = {1, 2};
    hole.body = 3;
    hole.thread_diameter = 8;
    hole.thread_depth = 12;
    part.holes = {hole};

    OpenWall wall;
    wall.cone = true;
    wall.diameter = 6;
    wall.axis[1] = 1;
    wall.axis[2] = 0;
    wall.at[0] = 1;
    wall.turn = 200;
    wall.faces = {4, 5};
    part.open_walls = {wall};

    using Value = HoleFeature::Value;
    HoleFeature drilled;
    drilled.kind = HoleFeature::Kind::Counterbore;
    drilled.bottom = HoleFeature::Bottom::DrillPoint;
    drilled.id = 91000;
    drilled.unit = "mm";
    drilled.diameter = {true, 6.6, Value::Tolerance::Deviations, 0.1, -0.05};
    drilled.depth = {true, 12};
    drilled.point_angle = {true, 118};
    drilled.counter_diameter = {true, 11, Value::Tolerance::Unread};
    drilled.counter_depth = {true, 6.8};
    drilled.countersink_angle = {true, 90};
    HoleFeature::Occurrence at_faces;
    at_faces.id = 91001;
    at_faces.faces = {1, 2};
    HoleFeature::Occurrence placed;
    placed.id = 91002;
    placed.placed = true;
    placed.point[0] = 1.5;
    placed.axis[2] = -1;
    drilled.occurrences = {at_faces, placed};
    HoleFeature through;
    through.id = 91010;
    through.unit = "inch";
    through.through = true;
    part.hole_features = {drilled, through};
    part.bodies = {"bracket", ""};
    part.notes = {{91100, "4X M12x1.75-6H", {3, 4}}};

    part.mesh.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    part.mesh.triangles = {0, 1, 2};
    part.mesh.face_ends = {1};
    part.mesh.edges = {0, 1};
    return part;
}

TEST(PartFields, TheFixtureSetsEveryMember) {
    std::map<std::string, bool> set;
    MarkSet(EveryMemberSet(), &set);
    for (const auto& [member, is_set] : set) EXPECT_TRUE(is_set) << member << " is left at its default: set it above";
}

TEST(PartFields, EveryMemberComesBackThroughAPartFile) {
    const Part part = EveryMemberSet();
    std::string text = hostsim::PartToJson(part);
    Part back = hostsim::ParseSession(text, "every.json").part;
    std::vector<std::string> lost;
    Differences(part, back, "part", true, &lost);  // the mesh is never in a file
    for (const std::string& member : lost) ADD_FAILURE() << member << " is not read back as written";
    EXPECT_TRUE(back.mesh.empty());
    EXPECT_EQ(hostsim::PartToJson(back), text);
}

TEST(PartFields, EveryMemberComesBackThroughThePartsBytes) {
    const Part part = EveryMemberSet();
    orvelt::model::ImportStats stats;
    stats.unit = part.unit;
    Part back;
    orvelt::model::ImportStats back_stats;
    ASSERT_TRUE(orvelt::DecodeImportedPart(orvelt::EncodeImportedPart(part, stats), &back, &back_stats));
    std::vector<std::string> lost;
    Differences(part, back, "part", false, &lost);
    for (const std::string& member : lost) ADD_FAILURE() << member << " is not read back as written";
}

}  // namespace
