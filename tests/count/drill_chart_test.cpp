// The drilling chart over hand-made hole records: the side each hole is made
// from, either-side holes joining their axis's setup, walls of one pass,
// bodies kept apart, letters per machining and setup, numbers in reading
// order, each setup's view and datum, and the lines where the plug-in's
// count and the chart differ.
#include "count/drill_chart.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "report/callout.h"

namespace orvelt {
namespace {

using part::Hole;
using part::HoleSegment;
using Kind = HoleSegment::Kind;

HoleSegment Cyl(double d, double start, double end) { return {Kind::Cylinder, d, d, start, end}; }

// A hole entered at (x, y, z) along `axis` (unit, into the material).
Hole At(double x, double y, double z, std::vector<double> axis, std::vector<HoleSegment> segments,
        Hole::End end = Hole::End::Through, int body = 1) {
    static int next_id = 0;
    Hole h;
    h.id = ++next_id;
    for (int i = 0; i < 3; ++i) h.axis[i] = axis[i];
    h.entry[0] = x;
    h.entry[1] = y;
    h.entry[2] = z;
    h.segments = std::move(segments);
    h.end = end;
    h.body = body;
    h.rims = {100 + h.id};
    return h;
}

const std::vector<double> kDown = {0, 0, -1}, kUp = {0, 0, 1}, kAlongX = {1, 0, 0};

// Ø6.6 ⌴ Ø11 ↧ 6.8 through a 20 thick plate.
std::vector<HoleSegment> Counterbored() { return {Cyl(11, 0, 6.8), Cyl(6.6, 6.8, 20)}; }

part::Part PartOf(std::vector<Hole> holes) {
    part::Part part;
    part.unit = "mm";
    part.holes = std::move(holes);
    return part;
}

DrillChart Chart(const part::Part& part) { return ChartOf(part, ChartRequest()); }

std::map<std::string, const ChartRow*> ByTag(const DrillChart& chart) {
    std::map<std::string, const ChartRow*> rows;
    for (const ChartRow& r : chart.rows) rows[r.tag] = &r;
    return rows;
}

std::string SetupOf(const DrillChart& chart, const std::string& tag) {
    return chart.setups[ByTag(chart).at(tag)->setup].name;
}

TEST(DrillChart, EachHoleIsMadeFromTheSideItIsMachinedAt) {
    // Two counterbored from the top, two from the bottom, a blind Ø8 from the bottom.
    DrillChart chart = Chart(PartOf({At(20, 10, 20, kDown, Counterbored()), At(40, 10, 20, kDown, Counterbored()),
                                     At(20, 30, 0, kUp, Counterbored()), At(40, 30, 0, kUp, Counterbored()),
                                     At(60, 30, 0, kUp, {Cyl(8, 0, 12)}, Hole::End::FlatBottom)}));
    ASSERT_EQ(chart.setups.size(), 2u);
    EXPECT_EQ(chart.setups[0].name, "-Z");  // the most holes first
    EXPECT_EQ(chart.setups[0].letters, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(chart.setups[1].name, "+Z");
    EXPECT_EQ(chart.setups[1].letters, (std::vector<std::string>{"C"}));
    EXPECT_EQ(chart.setups[1].holes, 2);
    // Same machining, different sides: different letters. The bottom's
    // counterbore is charted from the bottom.
    for (const char* tag : {"A1", "A2", "C1", "C2"})
        EXPECT_EQ(Callout(3, ByTag(chart).at(tag)->machining, false), "Ø6.6 THRU ⌴ Ø11 ↧ 6.8") << tag;
    EXPECT_EQ(SetupOf(chart, "A1"), "-Z");
    EXPECT_EQ(SetupOf(chart, "B1"), "-Z");
    EXPECT_EQ(Callout(3, ByTag(chart).at("B1")->machining, false), "Ø8 ↧ 12 FLAT BTM");
    EXPECT_EQ(SetupOf(chart, "C1"), "+Z");
    for (const ChartRow& r : chart.rows) EXPECT_FALSE(r.either_side) << r.tag;
}

TEST(DrillChart, PlainThroughHolesJoinTheSetupOfTheirAxis) {
    struct Case {
        const char* what;
        std::vector<Hole> holes;
        const char* plain_setup;
        int either;
    } cases[] = {
        // The model enters plain holes from either end; they go where the counterbored ones are.
        {"with holes from the bottom",
         {At(10, 10, 0, kUp, Counterbored()), At(30, 10, 20, kDown, {Cyl(5, 0, 20)}), At(50, 10, 0, kUp, {Cyl(5, 0, 20)})},
         "-Z", 2},
        {"with holes from the top",
         {At(10, 10, 20, kDown, Counterbored()), At(30, 10, 0, kUp, {Cyl(5, 0, 20)})}, "+Z", 1},
        // Alone on their axis: the side that reads positive.
        {"alone", {At(30, 10, 0, kUp, {Cyl(5, 0, 20)}), At(50, 10, 20, kDown, {Cyl(5, 0, 20)})}, "+Z", 2},
        // Made alike at both ends: either side too.
        {"counterbored at both ends",
         {At(10, 10, 0, kUp, Counterbored()), At(30, 10, 20, kDown, {Cyl(10, 0, 5), Cyl(7, 5, 15), Cyl(10, 15, 20)})},
         "-Z", 1},
    };
    for (const Case& c : cases) {
        DrillChart chart = Chart(PartOf(c.holes));
        EXPECT_EQ(chart.setups.size(), 1u) << c.what;
        int either = 0;
        for (const ChartRow& r : chart.rows) {
            if (!r.either_side) continue;
            ++either;
            EXPECT_EQ(chart.setups[r.setup].name, c.plain_setup) << c.what << " " << r.tag;
            // Entered from the setup's side: the axis runs against its normal.
            const double* n = chart.setups[r.setup].normal;
            EXPECT_LT(r.axis[0] * n[0] + r.axis[1] * n[1] + r.axis[2] * n[2], -0.99) << c.what;
        }
        EXPECT_EQ(either, c.either) << c.what;
        int counted = 0;
        for (const ChartSetup& s : chart.setups) counted += s.either_side;
        EXPECT_EQ(counted, either) << c.what;
    }
}

TEST(DrillChart, BothEndsAndAFarSideAreCharted) {
    DrillChart chart = Chart(PartOf({
        At(10, 10, 0, kUp, {Cyl(10, 0, 10), Cyl(7, 10, 40), Cyl(10, 40, 50)}),
        // Spotfaced at the back only: made from the spotface's side.
        At(30, 10, 50, kDown, {Cyl(7, 0, 48), Cyl(12, 48, 50)}),
        // Otherwise at each end: from its wider end, the far side called out
        // (entered here from its narrower end).
        At(50, 10, 0, kUp, {Cyl(10, 0, 10), Cyl(7, 10, 48), Cyl(12, 48, 50)}),
    }));
    std::map<std::string, std::string> callouts;
    for (const ChartRow& r : chart.rows)
        callouts[Callout(3, r.machining, false)] = chart.setups[r.setup].name + (r.either_side ? " either" : "");
    EXPECT_EQ(callouts, (std::map<std::string, std::string>{{"Ø7 THRU ⌴ Ø10 ↧ 10 BOTH ENDS", "+Z either"},
                                                            {"Ø7 THRU ⌴ Ø12 ↧ 2", "-Z"},
                                                            {"Ø7 THRU ⌴ Ø12 ↧ 2 FAR SIDE ⌴ Ø10 ↧ 10", "+Z"}}));
    for (const ChartRow& r : chart.rows)
        if (r.machining.counterbore_diameter && *r.machining.counterbore_diameter == 12) {
            // Entered at the spotface, z 0 or 50, and drilled from there.
            EXPECT_DOUBLE_EQ(r.entry[2], r.machining.far_counterbore_diameter ? 50 : 0);
            EXPECT_DOUBLE_EQ(r.axis[2], r.machining.far_counterbore_diameter ? -1 : 1);
        }
}

TEST(DrillChart, TheWallsOfOneBodyOnOneAxisAreOnePass) {
    // A tube along Z, Ø40 / Ø30, cross-drilled Ø5 along X through both walls:
    // the model finds a hole in each wall, entered from either end.
    std::vector<Hole> tube = {At(-20, 0, 30, kAlongX, {Cyl(5, 0, 5)}), At(20, 0, 30, {-1, 0, 0}, {Cyl(5, 0, 5)})};
    DrillChart chart = Chart(PartOf(tube));
    ASSERT_EQ(chart.rows.size(), 1u);
    const ChartRow& pass = chart.rows[0];
    EXPECT_EQ(pass.walls, 2);
    EXPECT_EQ(pass.holes.size(), 2u);
    EXPECT_EQ(Callout(3, pass.machining, false), "Ø5 THRU");
    EXPECT_EQ(chart.setups[0].name, "+X");

    // Counterbored where the drill enters, spotfaced where it leaves the far wall.
    std::vector<Hole> machined = {At(-20, 0, 30, kAlongX, {Cyl(8, 0, 1), Cyl(5, 1, 5)}),
                                  At(20, 0, 30, {-1, 0, 0}, {Cyl(9, 0, 0.5), Cyl(5, 0.5, 5)})};
    chart = Chart(PartOf(machined));
    ASSERT_EQ(chart.rows.size(), 1u);
    EXPECT_EQ(Callout(3, chart.rows[0].machining, false), "Ø5 THRU ⌴ Ø9 ↧ 0.5 FAR SIDE ⌴ Ø8 ↧ 1");

    struct Apart {
        const char* what;
        std::vector<Hole> holes;
    } apart[] = {
        {"two bodies stacked", {At(10, 10, 30, kDown, {Cyl(5, 0, 10)}, Hole::End::Through, 1),
                                At(10, 10, 20, kDown, {Cyl(5, 0, 20)}, Hole::End::Through, 2)}},
        {"bodies not known", {At(-20, 0, 30, kAlongX, {Cyl(5, 0, 5)}, Hole::End::Through, 0),
                              At(20, 0, 30, {-1, 0, 0}, {Cyl(5, 0, 5)}, Hole::End::Through, 0)}},
        {"other drills", {At(-20, 0, 30, kAlongX, {Cyl(5, 0, 5)}), At(20, 0, 30, {-1, 0, 0}, {Cyl(6, 0, 5)})}},
        {"a blind one", {At(-20, 0, 30, kAlongX, {Cyl(5, 0, 5)}),
                         At(20, 0, 30, {-1, 0, 0}, {Cyl(5, 0, 3)}, Hole::End::FlatBottom)}},
        {"beside each other", {At(-20, 0, 30, kAlongX, {Cyl(5, 0, 5)}), At(20, 0.1, 30, {-1, 0, 0}, {Cyl(5, 0, 5)})}},
    };
    for (const Apart& c : apart) {
        chart = Chart(PartOf(c.holes));
        ASSERT_EQ(chart.rows.size(), 2u) << c.what;
        for (const ChartRow& r : chart.rows) EXPECT_EQ(r.walls, 1) << c.what;
    }
    chart = Chart(PartOf(apart[0].holes));
    EXPECT_EQ(chart.rows[0].body + chart.rows[1].body, 3);
}

TEST(DrillChart, LettersPerMachiningNumbersAcrossTheView) {
    // Two blind Ø5.5 depths, read in Y then X order; a 0.0004 fit difference is one size.
    DrillChart chart = Chart(PartOf({
        At(50, 20, 20, kDown, {Cyl(5.5, 0, 27.5)}, Hole::End::FlatBottom),
        At(10, 20, 20, kDown, {Cyl(5.5004, 0, 27.5)}, Hole::End::FlatBottom),
        At(30, 5, 20, kDown, {Cyl(5.5, 0, 27.5)}, Hole::End::FlatBottom),
        At(10, 40, 20, kDown, {Cyl(5.5, 0, 35)}, Hole::End::FlatBottom),
    }));
    std::map<std::string, std::pair<double, double>> at;
    for (const ChartRow& r : chart.rows) at[r.tag] = {r.x, r.y};
    EXPECT_EQ(at, (std::map<std::string, std::pair<double, double>>{
                      {"A1", {30, 5}}, {"A2", {10, 20}}, {"A3", {50, 20}}, {"B1", {10, 40}}}));
    EXPECT_EQ(chart.rows.front().number, 1);
    EXPECT_EQ(chart.rows.back().number, 4);
}

TEST(DrillChart, EachSetupHasItsViewAndDatum) {
    part::Part part = PartOf({At(20, 10, 20, kDown, Counterbored()), At(20, 10, 0, kUp, {Cyl(8, 0, 5)},
                                                                           Hole::End::FlatBottom),
                                 At(100, 5, 15, {-1, 0, 0}, {Cyl(4, 0, 6)}, Hole::End::FlatBottom)});
    part.box = {true, {0, -30, 0}, {100, 30, 20}};
    ChartRequest request;
    request.origin = OriginChoice{true, {0, 0, 0}};
    DrillChart chart = ChartOf(part, request);
    std::map<std::string, const ChartSetup*> setup;
    for (const ChartSetup& s : chart.setups) setup[s.name] = &s;
    ASSERT_EQ(setup.size(), 3u);
    auto axes = [](const ChartSetup* s) {
        return std::vector<double>(s->view.matrix, s->view.matrix + 6);
    };
    EXPECT_EQ(axes(setup["+Z"]), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(axes(setup["-Z"]), (std::vector<double>{-1, 0, 0, 0, 1, 0}));  // turned over about Y
    EXPECT_EQ(axes(setup["+X"]), (std::vector<double>{0, 1, 0, 0, 0, 1}));   // stood on its base
    // X and Y from the box's least corner in each view.
    std::map<std::string, std::vector<double>> at;
    for (const ChartRow& r : chart.rows) at[chart.setups[r.setup].name] = {r.x, r.y};
    EXPECT_EQ(at["+Z"], (std::vector<double>{20, 40}));
    EXPECT_EQ(at["-Z"], (std::vector<double>{80, 40}));
    EXPECT_EQ(at["+X"], (std::vector<double>{35, 15}));
    EXPECT_EQ(SetupName(setup["+X"]->normal), "+X");
    const double tilted[3] = {0.6, 0, -0.8};
    EXPECT_EQ(SetupName(tilted), "(0.6, 0, -0.8)");
}

// A count of one group whose holes hold the given circle tags.
CountResult CountOf(const std::vector<std::vector<int>>& holes) {
    CountResult count;
    count.direction = "along +Z";
    ResultGroup g;
    g.number = 1;
    int number = 0;
    for (const auto& tags : holes) {
        ResultHole h;
        h.number = ++number;
        for (int tag : tags) {
            ResultCircle c;
            c.tag = tag;
            h.circles.push_back(c);
        }
        g.holes.push_back(h);
    }
    count.groups.push_back(g);
    return count;
}

TEST(DrillChart, SaysWhereThePlugInsCountDiffers) {
    // A plate on a block, a Ø5 through both, and a blind Ø5 beside it.
    std::vector<Hole> holes = {At(10, 10, 30, kDown, {Cyl(5, 0, 10)}, Hole::End::Through, 1),
                               At(10, 10, 20, kDown, {Cyl(5, 0, 20)}, Hole::End::Through, 2),
                               At(40, 10, 30, kDown, {Cyl(5, 0, 8)}, Hole::End::FlatBottom, 1)};
    holes[0].rims = {1, 2};
    holes[1].rims = {3, 4};
    holes[2].rims = {5};
    DrillChart chart = Chart(PartOf(holes));
    std::map<int, std::string> tag_of_rim;
    for (const ChartRow& r : chart.rows)
        for (int t : r.rims) tag_of_rim[t] = r.tag;
    // The count: rims 1-4 at one centre, and the blind hole's rim in one
    // group with them; then a count that split the first hole's rims.
    std::vector<std::string> lines = ChartDifferences(chart, {CountOf({{1, 2, 3, 4}, {5}})});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "the count's hole 1 along +Z is 2 holes of the chart, " + tag_of_rim[1] + " and " +
                            tag_of_rim[3] + " (holes of 2 bodies on one axis)");
    EXPECT_NE(lines[1].find("the count's group 1 along +Z holds holes of 2 letters of the chart"), std::string::npos);
    lines = ChartDifferences(chart, {CountOf({{1}, {2}}), CountOf({{3, 4}})});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "hole " + tag_of_rim[1] + " of the chart is 2 holes of the count, hole 1 along +Z and hole 2 "
                        "along +Z (its circles' centres round apart)");
    EXPECT_TRUE(ChartDifferences(chart, {CountOf({{1, 2}, {3, 4}, {5}})}).size() == 1u);  // the group of two letters
}

}  // namespace
}  // namespace orvelt
