// The holes against the model's size dimensions: each finding of the check,
// the groups only some of whose holes are dimensioned, and how the table,
// the transcript and the JSON say it.
#include <gtest/gtest.h>

#include <sstream>

#include "../support/plugin_fixture.h"
#include "count/menu_plan.h"
#include "count/pmi_check.h"
#include "report/hole_table.h"
#include "report/pmi_report.h"

using namespace fixture;
using hostsim::Bounds;
using hostsim::SizeDimension;
using orvelt::DimensionCheck;
using Status = DimensionCheck::Status;

namespace {

// A mm plate: four Ø6 holes (tags 1-4, walls faces 11-14), one Ø6.5 hole
// (tag 5, face 15), and a Ø63 outside diameter (face 20).
hostsim::Part Plate() {
    hostsim::Part part;
    part.unit = "mm";
    part.objects = {Circle(1, 10, 10, 0, 3), Circle(2, 30, 10, 0, 3), Circle(3, 50, 10, 0, 3),
                    Circle(4, 70, 10, 0, 3), Circle(5, 90, 10, 0, 3.25)};
    for (int i = 1; i <= 5; ++i) {
        hostsim::Hole h;
        h.id = i;
        h.segments = {{hostsim::HoleSegment::Kind::Cylinder, i == 5 ? 6.5 : 6, i == 5 ? 6.5 : 6, 0, 10}};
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
std::vector<orvelt::CountResult> CountOf(const hostsim::Part& part) {
    hostsim::Session session = MakeSession(part.objects, orvelt::CountScript(orvelt::ToolSettings()));
    std::vector<std::string> disagreements;
    std::vector<orvelt::CountResult> counts = orvelt::CountResults(part, Play(session), "mm", &disagreements);
    EXPECT_TRUE(disagreements.empty());
    return counts;
}

DimensionCheck CheckOne(const SizeDimension& d) {
    hostsim::Part part = Plate();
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
    SizeDimension fit = Dimension(8, 6, {Wall(14)});
    fit.tolerance = SizeDimension::Tolerance::FitClass;
    fit.fit = "H7";
    struct Case {
        const char* what;
        SizeDimension dimension;
        Status status;
        std::vector<int> holes;
        double measured;  // 0: none
        std::string finding;
    } cases[] = {
        {"4X on four walls", PlusMinus(Dimension(1, 6, {Wall(11), Wall(12), Wall(13), Wall(14)}), 0.1, -0.1),
         Status::Agrees, {1, 2, 3, 4}, 6, "#1 Ø6 ±0.1 mm: holes 1-4: agrees (the model's Ø6)"},
        {"the model contradicts its callout", PlusMinus(Dimension(2, 6, {Wall(15)}), 0.1, -0.1),
         Status::OutOfTolerance, {5}, 6.5,
         "#2 Ø6 ±0.1 mm: hole 5: out of tolerance: the model's Ø6.5, the callout allows Ø5.9 to 6.1"},
        {"on an outside diameter", Dimension(3, 63, {{20, Bounds::Boss, false, 63}}), Status::NotAHole, {}, 0,
         "#3 Ø63 mm: not a hole: on a boss or outside diameter"},
        {"on holes of two sizes", Dimension(4, 6, {Wall(11), Wall(15)}), Status::DifferentSizes, {1, 5}, 0,
         "#4 Ø6 mm: holes 1, 5: different sizes: its faces are Ø6, Ø6.5"},
        {"no tolerance, not the nominal", Dimension(5, 6, {Wall(15)}), Status::OffNominal, {5}, 6.5,
         "#5 Ø6 mm: hole 5: off nominal: the model's Ø6.5, the callout allows Ø6 only"},
        {"inch on a mm part", inch, Status::Agrees, {5}, 0.2559055118,
         "#6 Ø0.25 +0.01/0 inch: hole 5: agrees (the model's Ø0.255906)"},
        {"a radius within its limits", radius, Status::Agrees, {3}, 3,
         "#7 R2.9 to 3.1 mm: hole 3: agrees (the model's R3)"},
        {"a fit class", fit, Status::NotChecked, {4}, 6, "#8 Ø6 H7 mm: hole 4: not checked: fit class H7 (the model's Ø6)"},
        {"attached to nothing", Dimension(9, 6, {}), Status::NoFaces, {}, 0,
         "#9 Ø6 mm: no faces: attached to nothing of the shape counted"},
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

// CTC-01's case: one of four holes of a group dimensioned. The group is
// named, the others listed as undimensioned, and the table and JSON give
// each hole its dimensions.
TEST(PmiCheck, GroupOnlyPartlyDimensioned) {
    hostsim::Part part = Plate();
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
    EXPECT_NE(text.str().find("  group 1 (Ø6): only 1 of its 4 holes carries a dimension (hole 2)\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("  Undimensioned: holes 1, 3, 4\n"), std::string::npos) << text.str();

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
    EXPECT_EQ(json["dimensions"][0]["upper"], 0.15);
    EXPECT_EQ(json["dimensions"][0]["lower"], -0.15);
    EXPECT_EQ(json["dimensions"][0]["status"], "agrees");
    EXPECT_EQ(json["dimensions"][1]["measured"], 6.5);
    EXPECT_EQ(json["undimensioned"], nlohmann::json::array({1, 3, 4}));
}

TEST(PmiCheck, NoDimensionsNoSection) {
    hostsim::Part part = Plate();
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
    hostsim::Part part = Plate();
    for (hostsim::Hole& h : part.holes) h.id += 100;
    hostsim::Hole elsewhere;
    elsewhere.id = 200;
    elsewhere.segments = {{hostsim::HoleSegment::Kind::Cylinder, 6, 6, 0, 10}};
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
    EXPECT_NE(text.str().find("  #140 Ø6 mm: hole 2: 1 hole not counted here: agrees"), std::string::npos) << text.str();
    nlohmann::json json = orvelt::PmiJson(check);
    EXPECT_EQ(json["dimensions"][0]["holes"], nlohmann::json::array({2}));
    EXPECT_EQ(json["dimensions"][0]["holes_not_counted"], 1);
}
