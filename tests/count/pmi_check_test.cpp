// The holes against the model's dimensions: each finding of the check (a
// fit class's ISO 286 limits, a stated count, a depth and a place), the
// groups only some of whose holes are dimensioned, and how the table, the
// transcript and the JSON say it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "../support/plugin_fixture.h"
#include "count/iso_fits.h"
#include "count/menu_plan.h"
#include "count/pmi_check.h"
#include "report/hole_table.h"
#include "report/pmi_report.h"

using namespace fixture;
using orvelt::part::Bounds;
using orvelt::part::SizeDimension;
using orvelt::DimensionCheck;
using Status = DimensionCheck::Status;

namespace {

// A mm plate: four Ø6 holes (tags 1-4, walls faces 11-14), one Ø6.5 hole
// (tag 5, face 15), and a Ø63 outside diameter (face 20).
orvelt::part::Part Plate() {
    orvelt::part::Part part;
    part.unit = "mm";
    part.objects = {Circle(1, 10, 10, 0, 3), Circle(2, 30, 10, 0, 3), Circle(3, 50, 10, 0, 3),
                    Circle(4, 70, 10, 0, 3), Circle(5, 90, 10, 0, 3.25)};
    for (int i = 1; i <= 5; ++i) {
        orvelt::part::Hole h;
        h.id = i;
        h.segments = {{orvelt::part::HoleSegment::Kind::Cylinder, i == 5 ? 6.5 : 6, i == 5 ? 6.5 : 6, 0, 10}};
        h.rims = {i};
        h.faces = {10 + i};
        part.holes.push_back(h);
    }
    return part;
}

SizeDimension::Face Wall(int face) { return {face, Bounds::Hole, false, face == 15 ? 6.5 : 6.0}; }

SizeDimension Dimension(int id, double nominal, std::vector<SizeDimension::Face> faces) {
    SizeDimension d;
    d.id = id;
    d.nominal = nominal;
    d.unit = "mm";
    d.faces = faces;
    return d;
}

SizeDimension PlusMinus(SizeDimension d, double upper, double lower) {
    d.tolerance = SizeDimension::Tolerance::PlusMinus;
    d.upper = upper;
    d.lower = lower;
    return d;
}

// The plate counted as the command counts it, so that the check names its
// holes by the count's numbers.
std::vector<orvelt::CountResult> CountOf(const orvelt::part::Part& part) {
    hostsim::Session session = MakeSession(part.objects, orvelt::CountScript(orvelt::ToolSettings()));
    std::vector<std::string> disagreements;
    std::vector<orvelt::CountResult> counts = orvelt::CountResults(part, Play(session), "mm", &disagreements);
    EXPECT_TRUE(disagreements.empty());
    return counts;
}

DimensionCheck CheckOne(const SizeDimension& d) {
    orvelt::part::Part part = Plate();
    part.dimensions = {d};
    return orvelt::CheckPmi(part, orvelt::PmiHoles(part), CountOf(part)).dimensions.at(0);
}

}  // namespace

TEST(PmiCheck, EachFindingOfOneDimension) {
    SizeDimension inch = PlusMinus(Dimension(6, 0.25, {Wall(15)}), 0.01, 0);
    inch.unit = "inch";
    SizeDimension radius = Dimension(7, 3, {Wall(13)});
    radius.kind = SizeDimension::Kind::Radius;
    radius.tolerance = SizeDimension::Tolerance::Limits;
    radius.lower = 2.9;
    radius.upper = 3.1;
    auto fit = [](int id, double nominal, int face, const char* fit) {
        SizeDimension d = Dimension(id, nominal, {Wall(face)});
        d.tolerance = SizeDimension::Tolerance::FitClass;
        d.fit = fit;
        return d;
    };
    SizeDimension no_value = Dimension(12, 0, {Wall(11)});
    no_value.has_value = false;
    auto stated = [](SizeDimension d, int count) {
        d.count = count;
        return d;
    };
    auto named = [](SizeDimension d, const char* text) {
        d.text = text;
        return d;
    };
    std::vector<SizeDimension::Face> four = {Wall(11), Wall(12), Wall(13), Wall(14)};
    struct Case {
        const char* what;
        SizeDimension dimension;
        Status status;
        std::vector<int> holes;
        double measured;  // 0: none
        std::string finding;
    } cases[] = {
        {"on four walls", PlusMinus(Dimension(1, 6, four), 0.1, -0.1), Status::Agrees, {1, 2, 3, 4}, 6,
         "#1 Ø6 ±0.1 mm: A1-A4: agrees (the model's Ø6)"},
        {"the model contradicts its callout", PlusMinus(Dimension(2, 6, {Wall(15)}), 0.1, -0.1),
         Status::OutOfTolerance, {5}, 6.5,
         "#2 Ø6 ±0.1 mm: B1: out of tolerance: the model's Ø6.5, the callout allows Ø5.9 to 6.1"},
        {"on an outside diameter", Dimension(3, 63, {{20, Bounds::Boss, false, 63}}), Status::NotAHole, {}, 0,
         "#3 Ø63 mm: not a hole: on a boss or outside diameter"},
        {"on holes of two sizes", Dimension(4, 6, {Wall(11), Wall(15)}), Status::DifferentSizes, {1, 5}, 0,
         "#4 Ø6 mm: A1, B1: different sizes: its faces are Ø6, Ø6.5"},
        {"no tolerance, not the nominal", Dimension(5, 6, {Wall(15)}), Status::OffNominal, {5}, 6.5,
         "#5 Ø6 mm: B1: off nominal: the model's Ø6.5, the callout allows Ø6 only"},
        {"inch on a mm part", inch, Status::Agrees, {5}, 0.2559055118,
         "#6 Ø0.25 +0.01/0 inch: B1: agrees (the model's Ø0.255906)"},
        {"a radius within its limits", radius, Status::Agrees, {3}, 3,
         "#7 R2.9 to 3.1 mm: A3: agrees (the model's R3)"},
        // ISO 286: H7 over 3 up to 6 mm is 0/+0.012; g6 over 6 up to 10 mm
        // is -0.005/-0.014.
        {"a hole fit it keeps", fit(8, 6, 14, "H7"), Status::Agrees, {4}, 6,
         "#8 Ø6 H7 mm: A4: agrees (the model's Ø6; H7 allows Ø6 to 6.012)"},
        {"a fit it breaks", fit(10, 6.5, 15, "g6"), Status::OutOfTolerance, {5}, 6.5,
         "#10 Ø6.5 g6 mm: B1: out of tolerance: the model's Ø6.5, the callout (g6) allows Ø6.486 to 6.495"},
        {"a fit not in the table", fit(11, 6, 14, "K7"), Status::NotChecked, {4}, 6,
         "#11 Ø6 K7 mm: A4: not checked: fit class K7, whose limits are not in the table (the model's Ø6)"},
        {"attached to nothing", Dimension(9, 6, {}), Status::NoFaces, {}, 0,
         "#9 Ø6 mm: no faces: attached to nothing of the shape counted"},
        {"no value in the file", no_value, Status::NoValue, {1}, 6,
         "#12 Ø (no value): A1: no value in the file (the model's Ø6)"},
        // Stated counts: the holes named and the holes of the size allowed
        // that no other dimension names (here Ø5.7 to 6.7 holds the Ø6.5 too).
        {"4X on four holes", stated(PlusMinus(Dimension(13, 6, four), 0.1, -0.1), 4), Status::Agrees, {1, 2, 3, 4}, 6,
         "#13 4X Ø6 ±0.1 mm: A1-A4: agrees (the model's Ø6)"},
        {"4X with a fifth hole of its size", stated(PlusMinus(Dimension(14, 6.2, four), 0.5, -0.5), 4),
         Status::CountDiffers, {1, 2, 3, 4}, 6,
         "#14 4X Ø6.2 ±0.5 mm: A1-A4: count differs: the callout states 4X and names 4 holes (the model's Ø6); the "
         "model has 5 of its size (B1 too)"},
        {"5X on four holes", stated(PlusMinus(Dimension(15, 6, four), 0.1, -0.1), 5), Status::CountDiffers,
         {1, 2, 3, 4}, 6,
         "#15 5X Ø6 ±0.1 mm: A1-A4: count differs: the callout states 5X and names 4 holes (the model's Ø6); the "
         "model has 4 of its size"},
        // A callout naming a thread at its major diameter: the hole may be
        // anything from the thread's minor diameter up to the major.
        {"a thread at its major on its hole", named(Dimension(16, 6, {Wall(11)}), "DIM M6x1-6H"), Status::Agrees,
         {1}, 6, "#16 M6×1-6H (Ø6 mm): A1: agrees (the model's Ø6; the thread M6×1-6H takes Ø4.917468 to 6)"},
        {"a thread its hole cannot take", named(Dimension(17, 6, {Wall(15)}), "M6"), Status::OutOfTolerance, {5},
         6.5, "#17 M6×1 (Ø6 mm): B1: out of tolerance: the model's Ø6.5, the callout's thread M6×1 takes Ø4.917468 to 6"},
        {"a drill's size with the thread it is for", named(Dimension(18, 6.5, {Wall(15)}), "6.5 DRILL FOR M8"),
         Status::Agrees, {5}, 6.5, "#18 Ø6.5 mm: B1: agrees (the model's Ø6.5)"},
    };
    for (const Case& c : cases) {
        DimensionCheck got = CheckOne(c.dimension);
        EXPECT_EQ(got.status, c.status) << c.what;
        EXPECT_EQ(got.holes, c.holes) << c.what;
        EXPECT_EQ(got.has_measured, c.measured != 0) << c.what;
        if (c.measured != 0) {
            EXPECT_DOUBLE_EQ(got.measured, c.measured) << c.what;
        }
        orvelt::PmiCheck one;
        one.dimensions = {got};
        std::ostringstream text;
        orvelt::WritePmiCheck(text, one);
        EXPECT_NE(text.str().find("  " + c.finding + "\n"), std::string::npos) << c.what << ":\n" << text.str();
    }
}

// A blind hole 8 deep (A1: entry at Z 0, its flat bottom face 21 at Z -8),
// a depth from the top face (30) to that bottom, and A1's place from the
// plate's side face (31, X 0): each measured, the depth as the chart reads it.
TEST(PmiCheck, DepthAndPlaceOfAHole) {
    orvelt::part::Part part = Plate();
    orvelt::part::Hole& blind = part.holes[0];
    blind.axis[2] = -1;
    blind.entry[0] = 10, blind.entry[1] = 10;
    blind.segments = {{orvelt::part::HoleSegment::Kind::Cylinder, 6, 6, 0, 8}};
    blind.end = orvelt::part::Hole::End::FlatBottom;
    blind.point_angle = 180;
    blind.faces = {11, 21};
    auto plane = [](int index, int side, double z, double nx) {
        SizeDimension::Face f{index, Bounds::Other};
        f.side = side;
        f.placed = f.planar = true;
        f.point[2] = z;
        f.direction[0] = nx;
        f.direction[2] = nx != 0 ? 0 : 1;
        return f;
    };
    SizeDimension::Face wall = Wall(11);
    wall.placed = true;
    wall.side = 1;
    wall.point[0] = 10, wall.point[1] = 10;
    SizeDimension depth = PlusMinus(Dimension(40, 8, {plane(30, 0, 0, 0), plane(21, 1, -8, 0)}), 0.1, -0.1);
    depth.kind = SizeDimension::Kind::Distance;
    SizeDimension place = PlusMinus(Dimension(41, 9, {plane(31, 0, 0, 1), wall}), 0.2, -0.2);
    place.kind = SizeDimension::Kind::Distance;
    SizeDimension elsewhere = Dimension(42, 60, {plane(31, 0, 0, 1), plane(32, 1, 0, 1)});
    elsewhere.kind = SizeDimension::Kind::Distance;
    part.dimensions = {depth, place, elsewhere};
    orvelt::PmiCheck check = orvelt::CheckPmi(part, orvelt::PmiHoles(part), CountOf(part));
    ASSERT_EQ(check.dimensions.size(), 2u) << "a distance between no hole's faces is no hole's";
    EXPECT_EQ(check.dimensions[0].measures, DimensionCheck::Measures::Depth);
    EXPECT_EQ(check.dimensions[0].status, Status::Agrees);
    EXPECT_DOUBLE_EQ(check.dimensions[0].measured, 8);
    EXPECT_EQ(check.dimensions[1].measures, DimensionCheck::Measures::Place);
    EXPECT_EQ(check.dimensions[1].status, Status::OutOfTolerance);
    EXPECT_DOUBLE_EQ(check.dimensions[1].measured, 10);
    std::ostringstream text;
    orvelt::WritePmiCheck(text, check);
    EXPECT_NE(text.str().find("  #40 8 ±0.1 mm: A1: depth agrees (the model's depth 8)\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("  #41 9 ±0.2 mm: A1: place out of tolerance: the model's place 10, the callout allows "
                              "8.8 to 9.2\n"),
              std::string::npos)
        << text.str();
    // A distance names no hole's size: the undimensioned are all five.
    EXPECT_EQ(check.undimensioned, (std::vector<int>{1, 2, 3, 4, 5}));
}

// CTC-01's case: one of four holes of a group dimensioned. The group is
// named, the others listed as undimensioned, and the table and JSON give
// each hole its dimensions.
TEST(PmiCheck, GroupOnlyPartlyDimensioned) {
    orvelt::part::Part part = Plate();
    part.dimensions = {PlusMinus(Dimension(128, 6, {Wall(12)}), 0.15, -0.15),
                       PlusMinus(Dimension(130, 6.5, {Wall(15)}), 0.1, -0.1)};
    std::vector<orvelt::CountResult> counts = CountOf(part);
    orvelt::PmiCheck check = orvelt::CheckPmi(part, orvelt::PmiHoles(part), counts);

    EXPECT_EQ(check.undimensioned, (std::vector<int>{1, 3, 4}));
    ASSERT_EQ(check.partial_groups.size(), 1u);  // the Ø6.5 group is its one hole, dimensioned
    EXPECT_EQ(check.partial_groups[0].dimensioned, (std::vector<int>{2}));
    EXPECT_EQ(check.partial_groups[0].undimensioned, (std::vector<int>{1, 3, 4}));
    std::ostringstream text;
    orvelt::WritePmiCheck(text, check);
    EXPECT_NE(text.str().find("  group 1 (Ø6): only 1 of its 4 holes carries a dimension (A2)\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("  Undimensioned: A1, A3, A4\n"), std::string::npos) << text.str();
    std::ostringstream ascii_text;
    orvelt::WritePmiCheck(ascii_text, check, true);
    EXPECT_NE(ascii_text.str().find("  #128 DIA 6 +/-0.15 mm: A2: agrees (the model's DIA 6)\n"), std::string::npos)
        << ascii_text.str();
    for (const char* symbol : {"Ø", "±"}) EXPECT_EQ(ascii_text.str().find(symbol), std::string::npos) << symbol;

    nlohmann::json table = nlohmann::json::parse(orvelt::HoleTable(orvelt::TableFormat::Json, counts, false, &check));
    std::map<int, std::vector<std::string>> pmi_of_tag;
    for (const auto& g : table["counts"][0]["groups"])
        for (const auto& h : g["holes"]) pmi_of_tag[h["circles"][0]["tag"].get<int>()] = h["pmi"];
    EXPECT_EQ(pmi_of_tag[2], (std::vector<std::string>{"#128"}));
    EXPECT_EQ(pmi_of_tag[5], (std::vector<std::string>{"#130"}));
    EXPECT_TRUE(pmi_of_tag[1].empty());
    std::string ascii = orvelt::HoleTable(orvelt::TableFormat::Csv, counts, true, &check);
    EXPECT_NE(ascii.find(",#128,DIA 6 +/-0.15 mm"), std::string::npos) << ascii;

    nlohmann::json json = orvelt::PmiJson(check);
    EXPECT_EQ(json["dimensions"][0]["id"], "#128");
    EXPECT_EQ(json["dimensions"][0]["holes"], nlohmann::json::array({2}));
    EXPECT_EQ(json["dimensions"][0]["tags"], nlohmann::json::array({"A2"}));
    EXPECT_EQ(json["dimensions"][0]["count"], nullptr);
    EXPECT_EQ(json["dimensions"][0]["upper"], 0.15);
    EXPECT_EQ(json["dimensions"][0]["lower"], -0.15);
    EXPECT_EQ(json["dimensions"][0]["status"], "agrees");
    EXPECT_EQ(json["dimensions"][1]["measured"], 6.5);
    EXPECT_EQ(json["undimensioned"], nlohmann::json::array({1, 3, 4}));
    EXPECT_EQ(json["undimensioned_tags"], nlohmann::json::array({"A1", "A3", "A4"}));
}

TEST(PmiCheck, NoDimensionsNoSection) {
    orvelt::part::Part part = Plate();
    orvelt::PmiCheck check = orvelt::CheckPmi(part, orvelt::PmiHoles(part), {});
    EXPECT_TRUE(check.dimensions.empty());
    EXPECT_TRUE(check.undimensioned.empty());
    std::ostringstream text;
    orvelt::WritePmiCheck(text, check);
    EXPECT_EQ(text.str(), "");
    std::string csv = orvelt::HoleTable(orvelt::TableFormat::Csv, {}, false, &check);
    EXPECT_EQ(csv.find("pmi"), std::string::npos);
}

// The check names holes as the count's table numbers them, whatever the
// recognised holes' own ids, and says how many it names that this count did
// not count (a hole along a direction not asked for).
TEST(PmiCheck, HolesNamedAsTheCountNumbersThem) {
    orvelt::part::Part part = Plate();
    for (orvelt::part::Hole& h : part.holes) h.id += 100;
    orvelt::part::Hole elsewhere;
    elsewhere.id = 200;
    elsewhere.segments = {{orvelt::part::HoleSegment::Kind::Cylinder, 6, 6, 0, 10}};
    elsewhere.rims = {99};  // no circle of this count
    elsewhere.faces = {16};
    part.holes.push_back(elsewhere);
    part.dimensions = {Dimension(140, 6, {Wall(12), Wall(16)})};
    orvelt::PmiCheck check = orvelt::CheckPmi(part, orvelt::PmiHoles(part), CountOf(part));

    ASSERT_EQ(check.dimensions.size(), 1u);
    EXPECT_EQ(check.dimensions[0].counted, (std::vector<int>{2}));
    EXPECT_EQ(check.dimensions[0].not_counted, 1u);
    EXPECT_EQ(check.undimensioned, (std::vector<int>{1, 3, 4, 5}));
    std::ostringstream text;
    orvelt::WritePmiCheck(text, check);
    EXPECT_NE(text.str().find("  #140 Ø6 mm: A2: 1 hole not counted here: agrees"), std::string::npos) << text.str();
    nlohmann::json json = orvelt::PmiJson(check);
    EXPECT_EQ(json["dimensions"][0]["holes"], nlohmann::json::array({2}));
    EXPECT_EQ(json["dimensions"][0]["holes_not_counted"], 1);
}

// A counted hole whose circles are rims of two recognised holes, one of them
// dimensioned (coaxial holes the count joins into one): it is dimensioned,
// and never also listed as undimensioned.
TEST(PmiCheck, NoHoleInTwoLists) {
    orvelt::part::Part part = Plate();
    part.objects.push_back(Circle(6, 10, 10, 0, 3));
    orvelt::part::Hole twin = part.holes[0];
    twin.id = 6;
    twin.rims = {6};
    twin.faces = {16};
    part.holes.push_back(twin);
    part.dimensions = {Dimension(150, 6, {Wall(11)})};
    orvelt::PmiCheck check = orvelt::CheckPmi(part, orvelt::PmiHoles(part), CountOf(part));
    ASSERT_EQ(check.dimensions.size(), 1u);
    for (int named : check.dimensions[0].counted)
        EXPECT_EQ(std::count(check.undimensioned.begin(), check.undimensioned.end(), named), 0) << named;
}

// ISO 286 limits, at range bounds (a size belongs to the range it ends) and
// for each kind of class; what the table does not hold is refused.
TEST(IsoFits, LimitsOfFitClasses) {
    struct Case {
        const char* fit;
        double nominal, lower, upper;
    } cases[] = {
        {"H7", 10, 0, 0.015},        {"H7", 10.001, 0, 0.018},   {"H7", 3, 0, 0.010},
        {"g6", 25, -0.020, -0.007},  {"f7", 50, -0.050, -0.025}, {"JS9", 30, -0.026, 0.026},
        {"js6", 6, -0.004, 0.004},   {"H11", 500, 0, 0.400},     {"E8", 18, 0.032, 0.059},
        {"D10", 120, 0.120, 0.260},  {"h9", 80, -0.074, 0},      {"G7", 1, 0.002, 0.012},
    };
    for (const Case& c : cases) {
        double lower = 1, upper = 1;
        ASSERT_TRUE(orvelt::FitDeviations(c.fit, c.nominal, &lower, &upper)) << c.fit << " " << c.nominal;
        EXPECT_NEAR(lower, c.lower, 1e-12) << c.fit << " " << c.nominal;
        EXPECT_NEAR(upper, c.upper, 1e-12) << c.fit << " " << c.nominal;
    }
    for (const char* fit : {"K7", "N6", "H01", "H0", "H19", "H", "7", "H7x", ""}) {
        double lower = 0, upper = 0;
        EXPECT_FALSE(orvelt::FitDeviations(fit, 10, &lower, &upper)) << fit;
    }
    double lower = 0, upper = 0;
    EXPECT_FALSE(orvelt::FitDeviations("H7", 501, &lower, &upper));
    EXPECT_FALSE(orvelt::FitDeviations("H7", 0, &lower, &upper));
}

// With the part's drilling chart, the check names holes by the chart's rows:
// a dimension's holes by the tags of the rows they are walls of, the rows no
// size dimension names as undimensioned; every row in one list or the other.
TEST(PmiCheck, HolesNamedByTheChart) {
    orvelt::part::Part part = Plate();
    part.dimensions = {Dimension(160, 6, {Wall(12), Wall(13)})};
    orvelt::PmiCheck check = orvelt::CheckPmi(part, orvelt::PmiHoles(part), CountOf(part));
    orvelt::DrillChart chart = orvelt::ChartOf(part, orvelt::ChartRequest());
    ASSERT_EQ(chart.rows.size(), 5u);
    orvelt::NameByChart(&check, chart);
    std::vector<std::string> named, rest;
    for (const orvelt::ChartRow& row : chart.rows)
        (row.holes == std::vector<int>{2} || row.holes == std::vector<int>{3} ? named : rest).push_back(row.tag);
    EXPECT_EQ(check.dimensions[0].tags, named);
    EXPECT_EQ(check.undimensioned_tags, rest);
}

// A thread the PMI names on a hole is the chart's thread, from "PMI #id",
// before a thread the model draws on the same hole, with the depth the
// callout states before the one the model draws; a dimension on the other
// holes names none.
TEST(PmiCheck, AThreadTheCalloutNamesIsTheCharts) {
    orvelt::part::Part part = Plate();
    part.holes[0].end = orvelt::part::Hole::End::FlatBottom;
    SizeDimension thread = Dimension(40, 6, {Wall(11), Wall(12)});
    thread.text = "DIM 2X M6x1-6H \u21a7 8; DIM 2X \u2300" "6";
    part.dimensions = {thread, PlusMinus(Dimension(41, 6, {Wall(13)}), 0.1, -0.1)};
    part.holes[1].thread_diameter = 8;  // drawn, but the callout is surer
    part.holes[1].thread_depth = 10;
    orvelt::DrillChart chart = orvelt::ChartOf(part, orvelt::ChartRequest());
    ASSERT_EQ(chart.rows.size(), 5u);
    std::map<int, const orvelt::ChartRow*> row_of;
    for (const orvelt::ChartRow& row : chart.rows) row_of[row.holes.at(0)] = &row;
    for (int hole : {1, 2}) {
        EXPECT_EQ(row_of[hole]->standard.thread, "M6×1-6H") << hole;
        EXPECT_EQ(row_of[hole]->standard.thread_source, "PMI #40") << hole;
        EXPECT_TRUE(row_of[hole]->standard.thread_called_out) << hole;
    }
    ASSERT_TRUE(row_of[1]->standard.thread_depth);
    EXPECT_DOUBLE_EQ(*row_of[1]->standard.thread_depth, 8);
    ASSERT_TRUE(row_of[2]->standard.thread_depth);
    EXPECT_DOUBLE_EQ(*row_of[2]->standard.thread_depth, 8);
    EXPECT_NE(row_of[3]->standard.thread_source, "PMI #41");
}

// A note on a hole's faces names its thread where the hole can be tapped to
// it; a note naming the screw a clearance hole is for names no thread of
// that hole.
TEST(PmiCheck, ANoteNamesTheThreadOfTheHoleItIsOn) {
    orvelt::part::Part part = Plate();
    part.notes = {{50, "4X M6x1-6H", {11}}, {51, "CLEARANCE FOR M6", {15}}};
    orvelt::DrillChart chart = orvelt::ChartOf(part, orvelt::ChartRequest());
    std::map<int, const orvelt::ChartRow*> row_of;
    for (const orvelt::ChartRow& row : chart.rows) row_of[row.holes.at(0)] = &row;
    EXPECT_EQ(row_of[1]->standard.thread, "M6×1-6H");
    EXPECT_EQ(row_of[1]->standard.thread_source, "PMI #50");
    EXPECT_EQ(row_of[5]->standard.thread_source.rfind("PMI", 0), std::string::npos) << row_of[5]->standard.thread_source;
    EXPECT_TRUE(orvelt::CheckPmi(part, orvelt::PmiHoles(part), CountOf(part)).dimensions.empty());
}

// A hole feature in inch on a part in millimetres: the holes' sizes are
// compared in the definition's unit, and a finding names them there.
TEST(HoleFeatureCheck, ADefinitionInAnotherUnit) {
    using orvelt::part::HoleFeature;
    using FeatureStatus = orvelt::HoleFeatureCheck::Status;
    orvelt::FeatureHole hole;
    hole.id = 1;
    hole.faces = {5, 6};
    orvelt::HoleFeatures machining;
    machining.through = true;
    machining.diameter = 6.35;
    machining.counterbore_diameter = 12.7;
    machining.counterbore_depth = 6.35;
    hole.features = machining;
    auto value = [](double nominal, double lower = 0, double upper = 0) {
        HoleFeature::Value v;
        v.given = true;
        v.nominal = nominal;
        if (lower != 0 || upper != 0) {
            v.tolerance = HoleFeature::Value::Tolerance::Deviations;
            v.lower = lower, v.upper = upper;
        }
        return v;
    };
    HoleFeature inch;
    inch.id = 91000;
    inch.kind = HoleFeature::Kind::Counterbore;
    inch.unit = "inch";
    inch.through = true;
    inch.diameter = value(0.25, -0.001, 0.005);
    inch.counter_diameter = value(0.5);
    inch.counter_depth = value(0.25);
    HoleFeature::Occurrence o;
    o.id = 91001;
    o.faces = {6};
    inch.occurrences = {o};
    orvelt::HoleFeatureCheck agrees = orvelt::CheckHoleFeature(inch, {hole}, "mm");
    EXPECT_EQ(agrees.status, FeatureStatus::Agrees) << orvelt::FeatureStatusName(agrees.status);
    EXPECT_EQ(agrees.holes, std::vector<int>{1});

    HoleFeature wider = inch;
    wider.diameter = value(0.26, -0.001, 0.005);
    orvelt::HoleFeatureCheck out = orvelt::CheckHoleFeature(wider, {hole}, "mm");
    EXPECT_EQ(out.status, FeatureStatus::OutOfTolerance);
    ASSERT_EQ(out.mismatches.size(), 1u);
    EXPECT_EQ(out.mismatches[0].model, std::vector<double>{0.25});
    EXPECT_DOUBLE_EQ(out.mismatches[0].low, 0.259);
    EXPECT_DOUBLE_EQ(out.mismatches[0].high, 0.265);

    // The same definition in the part's own unit: no conversion at all.
    orvelt::FeatureHole in_inch = hole;
    in_inch.features->diameter = 0.25;
    in_inch.features->counterbore_diameter = 0.5;
    in_inch.features->counterbore_depth = 0.25;
    EXPECT_EQ(orvelt::CheckHoleFeature(inch, {in_inch}, "inch").status, FeatureStatus::Agrees);
}
