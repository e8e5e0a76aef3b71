// The drilling chart's own pieces over hand-made records: the callouts of
// every kind of hole (drawn and in ASCII), the group letters past Z, the
// numbering that runs on across the counts of one chart, and the datum.
#include "count/hole_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "count/count_result.h"
#include "part/part_geometry.h"
#include "report/callout.h"
#include "report/result_text.h"

namespace orvelt {
namespace {

CountResult CountWithDigits(int digits) {
    CountResult c;
    c.settings.val_digits = digits;
    return c;
}

HoleFeatures Through(double d) {
    HoleFeatures f;
    f.through = true;
    f.diameter = d;
    return f;
}

HoleFeatures Blind(double d, double depth, double point_angle) {
    HoleFeatures f;
    f.diameter = d;
    f.depth = depth;
    f.point_angle = point_angle;
    return f;
}

HoleFeatures Counterbored(HoleFeatures f, double d, double depth) {
    f.counterbore_diameter = d;
    f.counterbore_depth = depth;
    return f;
}

HoleFeatures Countersunk(HoleFeatures f, double d, double angle) {
    f.countersink_diameter = d;
    f.countersink_angle = angle;
    return f;
}

HoleFeatures FarSide(HoleFeatures f, double d, double depth) {
    f.far_counterbore_diameter = d;
    f.far_counterbore_depth = depth;
    return f;
}

TEST(Callout, EveryKindDrawnAndInAscii) {
    struct Case {
        HoleFeatures hole;
        const char* drawn;
        const char* ascii;
    } cases[] = {
        {Through(4.5), "Ø4.5 THRU", "DIA 4.5 THRU"},
        {Counterbored(Through(6.6), 11, 6.4), "Ø6.6 THRU ⌴ Ø11 ↧ 6.4", "DIA 6.6 THRU CBORE DIA 11 DEPTH 6.4"},
        {Blind(5, 10, 118), "Ø5 ↧ 10 118°", "DIA 5 DEPTH 10 118 DEG"},
        {Blind(8, 12, 180), "Ø8 ↧ 12 FLAT BTM", "DIA 8 DEPTH 12 FLAT BTM"},
        {Countersunk(Through(4.5), 9, 90), "Ø4.5 THRU ⌵ Ø9 × 90°", "DIA 4.5 THRU CSK DIA 9 X 90 DEG"},
        // A chamfer is a small countersink; its angle need not be whole.
        {Countersunk(Through(6), 6.8, 82.5), "Ø6 THRU ⌵ Ø6.8 × 82.5°", "DIA 6 THRU CSK DIA 6.8 X 82.5 DEG"},
        {Counterbored(Blind(5, 10, 118), 8, 3), "Ø5 ↧ 10 118° ⌴ Ø8 ↧ 3", "DIA 5 DEPTH 10 118 DEG CBORE DIA 8 DEPTH 3"},
        {FarSide(Counterbored(Through(7), 10, 10), 12, 2), "Ø7 THRU ⌴ Ø10 ↧ 10 FAR SIDE ⌴ Ø12 ↧ 2",
         "DIA 7 THRU CBORE DIA 10 DEPTH 10 FAR SIDE CBORE DIA 12 DEPTH 2"},
        {FarSide(Counterbored(Through(7), 10, 10), 10, 10), "Ø7 THRU ⌴ Ø10 ↧ 10 BOTH ENDS",
         "DIA 7 THRU CBORE DIA 10 DEPTH 10 BOTH ENDS"},
        // Printed with the count's decimals first: 6.6004 is 6.6, 0.0004 is 0.
        {Counterbored(Through(6.6004), 11.0004, 0.0004), "Ø6.6 THRU ⌴ Ø11 ↧ 0", "DIA 6.6 THRU CBORE DIA 11 DEPTH 0"},
    };
    CountResult count = CountWithDigits(3);
    for (const Case& c : cases) {
        EXPECT_EQ(Callout(count, c.hole, false), c.drawn);
        EXPECT_EQ(Callout(count, c.hole, true), c.ascii);
    }
}

TEST(Callout, LengthsKeepTheirWholeDigits) {
    // Trailing zeros go after a decimal point only: 10 stays 10.
    EXPECT_EQ(Callout(CountWithDigits(0), Blind(10, 20, 118), false), "Ø10 ↧ 20 118°");
    EXPECT_EQ(CalloutLength(CountWithDigits(3), 0.25), "0.25");
    EXPECT_EQ(CalloutLength(CountWithDigits(3), -0.0001), "0");
    EXPECT_EQ(CalloutAngle(89.9999999), "90");
}

part::HoleSegment Cyl(double d, double start, double end) {
    return {part::HoleSegment::Kind::Cylinder, d, d, start, end};
}
part::HoleSegment Cone(double d_start, double d_end, double start, double end) {
    return {part::HoleSegment::Kind::Cone, d_start, d_end, start, end};
}

part::Hole Stack(std::vector<part::HoleSegment> segments, part::Hole::End end = part::Hole::End::Through,
                    double point_angle = 0) {
    part::Hole h;
    h.segments = std::move(segments);
    h.end = end;
    h.point_angle = point_angle;
    return h;
}

// A 90° cone from Ø`d_entry` down to Ø`d`: its length is half the difference.
part::HoleSegment Sink90(double d_entry, double d) { return Cone(d_entry, d, 0, (d_entry - d) / 2); }

TEST(HoleChart, MachiningOfEveryKindOfStack) {
    using End = part::Hole::End;
    // The drill point's cone: Ø5 to a point over 5/2 / tan(59°).
    const double point = 2.5 / std::tan(59 * std::acos(-1.0) / 180);
    struct Case {
        const char* what;
        part::Hole hole;
        const char* callout;
    } cases[] = {
        {"through", Stack({Cyl(4.5, 0, 10)}), "Ø4.5 THRU"},
        {"counterbored", Stack({Cyl(11, 0, 6.4), Cyl(6.6, 6.4, 20)}), "Ø6.6 THRU ⌴ Ø11 ↧ 6.4"},
        {"blind, flat", Stack({Cyl(8, 0, 12)}, End::FlatBottom), "Ø8 ↧ 12 FLAT BTM"},
        {"blind, drill point", Stack({Cyl(5, 0, 10), Cone(5, 0, 10, 10 + point)}, End::DrillPoint, 118),
         "Ø5 ↧ 10 118°"},
        {"countersunk", Stack({Sink90(9, 4.5), Cyl(4.5, 2.25, 10)}), "Ø4.5 THRU ⌵ Ø9 × 90°"},
        {"chamfered", Stack({Sink90(6.8, 6), Cyl(6, 0.4, 10)}), "Ø6 THRU ⌵ Ø6.8 × 90°"},
        // Faces of one surface split in two, fitted a hair apart: one drill, one counterbore.
        {"split faces", Stack({Cyl(11.0001, 0, 3), Cyl(10.9999, 3, 6.4), Cyl(6.6, 6.4, 12), Cyl(6.6001, 12, 20)}),
         "Ø6.6 THRU ⌴ Ø11 ↧ 6.4"},
        {"counterbored blind", Stack({Cyl(8, 0, 3), Cyl(5, 3, 10), Cone(5, 0, 10, 10 + point)}, End::DrillPoint, 118),
         "Ø5 ↧ 10 118° ⌴ Ø8 ↧ 3"},
        // A chamfer at the counterbore's mouth: the counterbore's floor is still 6.4 deep.
        {"chamfered counterbore", Stack({Sink90(12, 11), Cyl(11, 0.5, 6.4), Cyl(6.6, 6.4, 20)}),
         "Ø6.6 THRU ⌴ Ø11 ↧ 6.4 ⌵ Ø12 × 90°"},
        // The far end of a through hole, read from the exit: a chamfer there
        // is the far side's countersink, a wider cylinder its counterbore.
        {"exit chamfer", Stack({Cyl(6, 0, 9.5), Cone(6, 7, 9.5, 10)}), "Ø6 THRU FAR SIDE ⌵ Ø7 × 90°"},
        {"counterbored both ends", Stack({Cyl(10, 0, 10), Cyl(7, 10, 40), Cyl(10.0004, 40, 50)}),
         "Ø7 THRU ⌴ Ø10 ↧ 10 BOTH ENDS"},
        {"back spotface", Stack({Cyl(10, 0, 10), Cyl(7, 10, 48), Cyl(12, 48, 50)}),
         "Ø7 THRU ⌴ Ø10 ↧ 10 FAR SIDE ⌴ Ø12 ↧ 2"},
        // A blind hole has no far end: a wider cylinder past its drill is no counterbore.
        {"blind, wider at the bottom", Stack({Cyl(5, 0, 10), Cyl(8, 10, 12)}, End::FlatBottom),
         "Ø5 ↧ 10 FLAT BTM"},
    };
    CountResult count = CountWithDigits(3);
    for (const Case& c : cases) {
        std::optional<HoleFeatures> f = FeaturesOf(c.hole);
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(Callout(count, *f, false), c.callout) << c.what;
    }
    // A through hole has no depth and no point; a flat bottom is 180°.
    std::optional<HoleFeatures> through = FeaturesOf(cases[1].hole), flat = FeaturesOf(cases[2].hole);
    EXPECT_FALSE(through->depth || through->point_angle || through->countersink_diameter);
    EXPECT_EQ(flat->point_angle, 180.0);
    EXPECT_FALSE(flat->counterbore_diameter);
    // A stack of cones only has no drill to call out.
    EXPECT_FALSE(FeaturesOf(Stack({Cone(9, 4, 0, 2.5)})));
}

TEST(HoleChart, GroupLettersRunPastZ) {
    const std::pair<int, const char*> cases[] = {{0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {27, "AB"},
                                                 {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& c : cases) EXPECT_EQ(GroupLetters(c.first), c.second) << c.first;
}

// A count of groups with the given numbers of holes.
CountResult Groups(const std::vector<int>& holes) {
    CountResult count;
    for (size_t g = 0; g < holes.size(); ++g) {
        ResultGroup group;
        group.number = static_cast<int>(g) + 1;
        group.holes.resize(holes[g]);
        count.groups.push_back(group);
    }
    return count;
}

TEST(HoleChart, NamesRunOnAcrossTheCountsOfOneChart) {
    CountResult along_z = Groups({2, 1}), along_x = Groups({3});
    ChartNumbering numbering;
    NameHoles(&along_z, &numbering);
    NameHoles(&along_x, &numbering);
    std::vector<std::string> tags;
    std::vector<int> numbers;
    for (const CountResult* c : {&along_z, &along_x})
        for (const auto& g : c->groups)
            for (const auto& h : g.holes) {
                tags.push_back(h.tag);
                numbers.push_back(h.number);
            }
    EXPECT_EQ(tags, (std::vector<std::string>{"A1", "A2", "B1", "C1", "C2", "C3"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The tool's own group numbers stay as its labels show them.
    EXPECT_EQ(along_x.groups[0].number, 1);
}

TEST(HoleChart, GroupLineListsEachCalloutWithItsCount) {
    CountResult count = CountWithDigits(3);
    ResultGroup g;
    g.number = 2;
    g.letters = "B";
    g.pattern = {{6.6, 0}};
    g.holes.resize(4);
    for (auto& h : g.holes) h.circles.resize(1);
    g.holes[0].features = g.holes[1].features = g.holes[3].features = Through(6.6);
    g.holes[2].features = Blind(6.6, 10, 118);
    EXPECT_EQ(GroupLine(count, g), "B: 3 × Ø6.6 THRU, 1 × Ø6.6 ↧ 10 118° (group 2, 1 circle each)");
    EXPECT_EQ(GroupLine(count, g, true), "B: 3 x DIA 6.6 THRU, 1 x DIA 6.6 DEPTH 10 118 DEG (group 2, 1 circle each)");
    // A hole the part has no record of is named by its group's sizes.
    g.holes[2].features.reset();
    EXPECT_EQ(GroupLine(count, g), "B: 3 × Ø6.6 THRU, 1 × Ø6.600 (group 2, 1 circle each)");
}

TEST(HoleChart, OriginOption) {
    OriginChoice choice;
    std::string error;
    for (const char* min : {"min", "MIN", "Min"}) {
        EXPECT_TRUE(ParseOrigin(min, &choice, &error)) << min;
        EXPECT_TRUE(choice.part_minimum);
    }
    ASSERT_TRUE(ParseOrigin("-1.5,2e1,0", &choice, &error)) << error;
    EXPECT_FALSE(choice.part_minimum);
    EXPECT_EQ(std::vector<double>(choice.point, choice.point + 3), (std::vector<double>{-1.5, 20, 0}));

    const std::pair<const char*, const char*> refused[] = {
        {"1,2", "--origin takes 3 numbers (X,Y,Z in absolute coordinates), not 2"},
        {"1,2,3,4", "--origin takes 3 numbers (X,Y,Z in absolute coordinates), not 4"},
        {"1,,3", "--origin must be min or X,Y,Z (absolute coordinates); '' in '1,,3' is not a number"},
        {"1,2,inf", "--origin must be min or X,Y,Z (absolute coordinates); 'inf' in '1,2,inf' is not a number"},
        {"minimum", "--origin must be min or X,Y,Z (absolute coordinates); 'minimum' in 'minimum' is not a number"},
        {"", "--origin must be min or X,Y,Z (absolute coordinates); '' in '' is not a number"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(ParseOrigin(r.first, &choice, &error)) << r.first;
        EXPECT_EQ(error, r.second);
    }
}

part::Object Arc(double cx, double cy, double cz, double r, const double axis[3], double start = 0,
                    double end = part::kTwoPi) {
    part::Object o;
    o.kind = part::ObjectKind::Edge;
    part::MatrixFromAxis(axis, o.matrix);
    const double centre[3] = {cx, cy, cz};
    part::AbsoluteToLocal(o.matrix, centre, o.arc_center);
    o.radius = r;
    o.start_angle = start;
    o.end_angle = end;
    return o;
}

TEST(HoleChart, PartMinimumIsTheLeastReachOfEveryArcInTheWcs) {
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    part::Part part;
    part.objects.push_back(Arc(20, 40, 4, 5.5, z));          // reaches x 14.5
    part.objects.push_back(Arc(60, 10, 30, 3, x));           // along X: reaches y 7, z 27
    // A quarter fillet from 90° to 180° about (4, 56): its least x is 0, at
    // 180°; the rest of its circle, down to y 52, is not part of it.
    part.objects.push_back(Arc(4, 56, 10, 4, z, part::kTwoPi / 4, part::kTwoPi / 2));
    part::Object linear;
    linear.has_arc = false;
    linear.edge_type = part::kLinearEdge;
    part.objects.push_back(linear);

    part::Wcs top;
    ChartOrigin o = PartMinimumOrigin(part, top);
    EXPECT_EQ(o.from, ChartOrigin::From::PartMinimum);
    EXPECT_NEAR(o.wcs[0], 0, 1e-12);
    EXPECT_NEAR(o.wcs[1], 7, 1e-12);
    EXPECT_NEAR(o.wcs[2], 4, 1e-12);

    // Seen from the front (X right, absolute Z up, WCS Z = -Y) with the WCS
    // origin moved: the least WCS coordinates, and the same corner absolute.
    part::Wcs front;
    const double rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    std::copy(rows, rows + 9, front.matrix);
    front.origin[0] = 100;
    o = PartMinimumOrigin(part, front);
    EXPECT_NEAR(o.wcs[0], -100, 1e-12);  // x 0
    EXPECT_NEAR(o.wcs[1], 4, 1e-12);     // z 4
    EXPECT_NEAR(o.wcs[2], -60, 1e-12);   // y 60 at most: the fillet's top
    const double corner[3] = {0, 60, 4};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(o.absolute[i], corner[i], 1e-12) << i;

    // A model's box holds its plain faces too: its corner, not the arcs'.
    part.box = {true, {-10, -5, 0}, {110, 65, 30}};
    o = PartMinimumOrigin(part, top);
    EXPECT_EQ(std::vector<double>(o.wcs, o.wcs + 3), (std::vector<double>{-10, -5, 0}));
    o = PartMinimumOrigin(part, front);
    EXPECT_EQ(std::vector<double>(o.wcs, o.wcs + 3), (std::vector<double>{-110, 0, -65}));
    EXPECT_EQ(std::vector<double>(o.absolute, o.absolute + 3), (std::vector<double>{-10, 65, 0}));
    part.box.known = false;

    // No arc: nothing to take a box from, and the datum says it is the WCS origin.
    part::Part bare;
    bare.objects.push_back(linear);
    EXPECT_EQ(PartMinimumOrigin(bare, front).from, ChartOrigin::From::Wcs);
}

TEST(HoleChart, PointOriginIsGivenAbsolute) {
    part::Wcs right;  // WCS X = +Y, Y = +Z, Z = +X, origin at (5, 0, 0)
    const double rows[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    std::copy(rows, rows + 9, right.matrix);
    right.origin[0] = 5;
    const double at[3] = {10, 20, 30};
    ChartOrigin o = PointOrigin(right, at);
    EXPECT_EQ(o.from, ChartOrigin::From::Point);
    EXPECT_EQ(std::vector<double>(o.wcs, o.wcs + 3), (std::vector<double>{20, 30, 5}));
    EXPECT_EQ(std::vector<double>(o.absolute, o.absolute + 3), (std::vector<double>{10, 20, 30}));
}

}  // namespace
}  // namespace orvelt
