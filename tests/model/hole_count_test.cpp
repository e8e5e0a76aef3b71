// `orvelt count MODEL` with its model defaults (--wcs all --select holes) on
// small models made here: holes along a tilted axis stored with noise, axes
// a hair apart, what is no hole, holes without a circle, the summary and the
// exit status.
#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Circ.hxx>
#include <gp_Trsf.hxx>

#include "../support/command_run.h"
#include "model_fixtures.h"

namespace {

using command_run::Has;
using command_run::Result;
using command_run::Slurp;
using model_fixtures::At;
using model_fixtures::Path;
using model_fixtures::RotatedAboutX;

Result Orvelt(const std::string& args) {
    return command_run::Run(std::string(ORVELT_COMMAND) + " " + args, model_fixtures::TempDir());
}

std::string Brep(const TopoDS_Shape& shape, const std::string& name) {
    std::string path = Path(name + ".brep");
    model_fixtures::WriteBrep(shape, path);
    return path;
}

// 40 x 30 x 5 with two Ø4 holes and one Ø6: the same pattern in each test.
TopoDS_Shape SmallPlate() { return model_fixtures::Plate(40, 30, 5, {At(10, 15, 4), At(30, 15, 4), At(20, 8, 6)}); }

TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx, double dy, double dz) {
    gp_Trsf t;
    t.SetTranslation(gp_Vec(dx, dy, dz));
    return BRepBuilderAPI_Transform(shape, t, true).Shape();
}

// A plate along Z and the same plate turned 30° about X, and then by
// another 1e-13 rad: its holes' axes are stored as (0, -0.5000000000000866,
// 0.866...), which no 30° WCS typed by hand matches at 14 matrix decimals.
TEST(HoleCount, EachDirectionOnceWithAWcsFromTheStoredAxis) {
    TopoDS_Shape tilted = RotatedAboutX(SmallPlate(), 30 + 1e-13 * 180 / M_PI);
    std::string model = Brep(model_fixtures::Compound({SmallPlate(), Moved(tilted, 0, 0, 50)}), "tilted");
    Result r = Orvelt("count '" + model + "' --json '" + Path("tilted.json") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "== along +Z: 6 circles offered ==\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "== along (0, -0.5, 0.866): 6 circles offered ==\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "lowered")) << r.out;
    EXPECT_TRUE(Has(r.out, "In all: 12 circles counted along 2 directions\n")) << r.out;
    EXPECT_TRUE(Has(r.out, " 同形数 2 重複数 2 同心数 1 直径 4.000 \n")) << r.out;

    nlohmann::json j = nlohmann::json::parse(Slurp(Path("tilted.json")));
    ASSERT_EQ(j["runs"].size(), 2u);
    // The same members as a count of one direction, every group of both at the top.
    std::vector<std::string> members;
    for (const auto& member : j.items()) members.push_back(member.key());
    EXPECT_EQ(members, (std::vector<std::string>{"chart", "groups", "not_counted", "runs", "summary", "unit"}));  // sorted
    ASSERT_EQ(j["groups"].size(), j["runs"][0]["groups"].size() + j["runs"][1]["groups"].size());
    EXPECT_EQ(j["groups"].front()["direction"], j["runs"][0]["direction"]);
    EXPECT_EQ(j["groups"].back()["direction"], j["runs"][1]["direction"]);
    EXPECT_EQ(j["summary"]["counted"], 12);
    for (const auto& run : j["runs"]) {
        EXPECT_EQ(run["dialogs"][0]["count"], 6) << run["direction"];
        EXPECT_EQ(run["menus"].back()["items"][2], "行列値の桁数 14") << run["direction"];
    }
    EXPECT_EQ(j["not_counted"], nlohmann::json::array());

    // The exact 30° WCS admits none of them at 14 decimals, and says why.
    double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    char wcs[160];
    std::snprintf(wcs, sizeof wcs, "1,0,0,0,%.17g,%.17g,0,%.17g,%.17g", c, s, -s, c);
    Result exact = Orvelt("count '" + model + "' --wcs " + wcs);
    EXPECT_EQ(exact.status, 1) << exact.err;
    EXPECT_TRUE(Has(exact.out, "6 circles along the WCS Z axis of WCS (" + std::string(wcs) +
                               ") turned away by the matrix decimals:\n"))
        << exact.out;
    EXPECT_TRUE(Has(exact.out, "6 circles off the WCS Z axis of WCS (" + std::string(wcs) + "): along +Z (6)"))
        << exact.out;
    EXPECT_TRUE(Has(exact.err, "the hole rims run along +Z (6), along (0, -0.5, 0.866) (6): try --wcs all"))
        << exact.err;
}

// Holes of two plates 1e-8 rad apart are one direction: the matrix decimals
// come down just far enough to admit them all in one report. So with rims
// 4.5e-14 apart, where the tool's rounding nudge at 13 decimals still turns
// the tilted ones away.
TEST(HoleCount, AxesWithinTheAngleToleranceAreOneDirection) {
    for (double tilt : {1e-8, 4.5e-14}) {
        SCOPED_TRACE(tilt);
        std::string model = Brep(
            model_fixtures::Compound({SmallPlate(), Moved(RotatedAboutX(SmallPlate(), tilt * 180 / M_PI), 0, 0, 20)}),
            "hair");
        Result r = Orvelt("count '" + model + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, "== along +Z: 12 circles offered, matrix decimals lowered to ")) << r.out;
        // Both plates' holes in one report: the pairs at one X and Y are one cluster.
        EXPECT_TRUE(Has(r.out, " 同形数 2 重複数 6 同心数 1 直径 4.000 \n")) << r.out;
        EXPECT_TRUE(Has(r.out, "In all: 12 circles counted\n")) << r.out;
        EXPECT_FALSE(Has(r.out, "turned away")) << r.out;
    }
    std::string model =
        Brep(model_fixtures::Compound({SmallPlate(), Moved(RotatedAboutX(SmallPlate(), 1e-8 * 180 / M_PI), 0, 0, 20)}), "hair");

    Result apart = Orvelt("count '" + model + "' --angle-tolerance 1e-9");
    ASSERT_EQ(apart.status, 0) << apart.err;
    EXPECT_TRUE(Has(apart.out, "In all: 12 circles counted along 2 directions\n")) << apart.out;
    EXPECT_FALSE(Has(apart.out, "lowered")) << apart.out;
}

// What bounds no hole is not offered, and the summary says what it was; a
// cross hole with no circular rim counts by the circles derived on its axis,
// and is not named again under not counted; a count of nothing exits 1.
TEST(HoleCount, TheSummaryAccountsForWhatIsNoHoleAndHolesWithoutACircle) {
    gp_Circ wire(gp_Ax2(gp_Pnt(0, 0, 100), gp::DZ()), 50);
    TopoDS_Shape tube = model_fixtures::Tube(40, 30, 80);
    TopoDS_Shape crossed = model_fixtures::Cut(tube, {model_fixtures::Rod(gp_Ax2(gp_Pnt(-30, 0, 40), gp::DX()), 8, 60)});
    std::string model = Brep(model_fixtures::Compound({Moved(model_fixtures::Tube(24, 12, 5), 100, 0, 0), crossed,
                                                       BRepBuilderAPI_MakeEdge(wire).Edge()}),
                             "mixed");
    std::string json = Path("mixed.json");
    Result r = Orvelt("count '" + model + "' --json '" + json + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The bores along Z: Ø12 of the ring, Ø30 of the tube.
    EXPECT_TRUE(Has(r.out, "== along +Z: 4 circles offered ==")) << r.out;
    EXPECT_FALSE(Has(r.out, "直径 24.000")) << r.out;
    // The cross hole through both walls: two derived rims in each wall.
    EXPECT_TRUE(Has(r.out, "== along +X: 4 circles offered ==")) << r.out;
    EXPECT_TRUE(Has(r.out, "1 同形数 1 重複数 3 同心数 1 直径 8.000 \n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  5 full circles bound no hole (not a hole): 4 outside diameters or bosses, 1 free circle\n"))
        << r.out;
    EXPECT_FALSE(Has(r.out, "no circular rim")) << r.out;

    nlohmann::json j = nlohmann::json::parse(Slurp(json));
    int not_a_hole = 0;
    for (const auto& item : j["not_counted"]) {
        EXPECT_EQ(item["reason"], "not a hole") << item;
        ++not_a_hole;
    }
    EXPECT_EQ(not_a_hole, 5);

    // --select all offers every circle again.
    Result all = Orvelt("count '" + model + "' --select all");
    EXPECT_TRUE(Has(all.out, "直径 24.000")) << all.out;
    EXPECT_TRUE(Has(all.out, "In all: 13 circles counted along 2 directions\n")) << all.out;

    // A part with no hole at all: nothing counted is a failure of the count.
    std::string boss = Brep(model_fixtures::Fuse(BRepPrimAPI_MakeBox(20, 20, 5).Shape(),
                                                 model_fixtures::Rod(gp_Ax2(gp_Pnt(10, 10, 5), gp::DZ()), 6, 4)),
                            "boss");
    Result none = Orvelt("count '" + boss + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Has(none.err, "nothing counted: " + boss + " has no full circle that bounds a hole (--select all offers every circle)"))
        << none.err;
    EXPECT_TRUE(Has(none.out, "In all: 0 circles counted\n")) << none.out;
}

// Every concave wall half way round or more that is no hole is named in the
// account, with how far round it goes, and "every hole counted" is said only
// when it is so: a hole whose wall a slit cuts in two is a hole, counted.
TEST(HoleCount, TheAccountNamesEveryWallTooLittleRoundForAHole) {
    using model_fixtures::Cut;
    using model_fixtures::Rod;
    auto z_rod = [](double x, double y, double d) { return Rod(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), d, 7); };
    // A Ø4 hole, a U-notch at the edge (its end a half turn of Ø6), a round
    // recess open to the other edge for 100° (260° of Ø5).
    double half_width = 2.5 * std::sin(50 * M_PI / 180);
    TopoDS_Shape walls = Cut(BRepPrimAPI_MakeBox(40, 30, 5).Shape(),
                             {z_rod(10, 15, 4), z_rod(34, 15, 6), BRepPrimAPI_MakeBox(gp_Pnt(34, 12, -1), gp_Pnt(41, 18, 6)).Shape(),
                              z_rod(20, 25, 5), BRepPrimAPI_MakeBox(gp_Pnt(20 - half_width, 25, -1), gp_Pnt(20 + half_width, 31, 6)).Shape()});
    std::string json = Path("walls.json");
    Result r = Orvelt("count '" + Brep(walls, "walls") + "' --json '" + json + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "1 同形数 1 重複数 1 同心数 1 直径 4.000 \n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  2 walls of holes go half way round or more, but less than three quarters (too little round):\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "    Ø6 cylinder along +Z at (34, 15, 2.5), 180° round (faces #")) << r.out;
    EXPECT_TRUE(Has(r.out, "    Ø5 cylinder along +Z at (20, 25, 2.5), 260° round (faces #")) << r.out;
    EXPECT_FALSE(Has(r.out, "every hole of the part is counted")) << r.out;
    nlohmann::json j = nlohmann::json::parse(Slurp(json));
    std::vector<double> turns;
    for (const auto& item : j["not_counted"]) {
        EXPECT_EQ(item["reason"], "too little round") << item;
        EXPECT_EQ(item["kind"], "wall") << item;
        EXPECT_EQ(item["surface"], "cylinder") << item;
        EXPECT_FALSE(item["faces"].empty()) << item;
        turns.push_back(item["turn"].get<double>());
    }
    std::sort(turns.begin(), turns.end());
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_NEAR(turns[0], 180, 1e-6);
    EXPECT_NEAR(turns[1], 260, 1e-6);

    // A slit across the hole and the plate's edge: one hole, nothing left out.
    TopoDS_Shape slit = Cut(BRepPrimAPI_MakeBox(40, 30, 5).Shape(),
                            {z_rod(10, 15, 4), BRepPrimAPI_MakeBox(gp_Pnt(-1, 14.7, -1), gp_Pnt(20, 15.3, 6)).Shape()});
    Result whole = Orvelt("count '" + Brep(slit, "slit") + "'");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(Has(whole.out, "1 同形数 1 重複数 1 同心数 1 直径 4.000 \n")) << whole.out;
    EXPECT_TRUE(Has(whole.out, "Not counted: none; every full circle and every hole of the part is counted\n")) << whole.out;
}

// A hole drilled at 30° through a plate counts by its derived rims along its
// own axis; counted only along Z, it is named once per rim with its hole and
// faces, and the plate's counted hole not at all.
TEST(HoleCount, AHoleWithDerivedRimsCountsAlongItsAxisAndIsAccountedByItsFaces) {
    gp_Dir slant(0, std::sin(M_PI / 6), std::cos(M_PI / 6));
    TopoDS_Shape drill = model_fixtures::Rod(gp_Ax2(gp_Pnt(30, 14, -7), slant), 6, 24);
    std::string model =
        Brep(model_fixtures::Cut(model_fixtures::Plate(60, 40, 10, {At(10, 10, 5)}), {drill}), "slanted");
    Result all = Orvelt("count '" + model + "'");
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(Has(all.out, "== along (0, 0.5, 0.866): 2 circles offered ==")) << all.out;
    EXPECT_TRUE(Has(all.out, "直径 6.000")) << all.out;
    EXPECT_TRUE(Has(all.out, "Not counted: none")) << all.out;

    std::string json = Path("slanted.json");
    Result top = Orvelt("count '" + model + "' --wcs top --json '" + json + "'");
    ASSERT_EQ(top.status, 0) << top.err;
    EXPECT_TRUE(Has(top.out, "直径 5.000")) << top.out;
    EXPECT_TRUE(Has(top.out, "  2 circles off the WCS Z axis of WCS top view: along (0, 0.5, 0.866) (2); rims of hole 2 "
                             "(faces #"))
        << top.out;
    nlohmann::json j = nlohmann::json::parse(Slurp(json));
    ASSERT_EQ(j["not_counted"].size(), 2u) << j["not_counted"];
    for (const auto& item : j["not_counted"]) {
        EXPECT_EQ(item["reason"], "off every direction counted");
        EXPECT_EQ(item["hole"], 2);
        EXPECT_EQ(item["faces"].size(), 1u);
        EXPECT_NEAR(item["diameter"].get<double>(), 6, 1e-9);  // a diameter, never a radius
    }
}

// A part file written by orvelt import keeps what the edges bound, so it
// counts as its model does.
TEST(HoleCount, AnImportedPartFileSelectsTheSameHoles) {
    std::string model = Brep(model_fixtures::Compound({model_fixtures::Tube(24, 12, 5), Moved(SmallPlate(), 0, 0, 20)}),
                             "saved");
    std::string part = Path("saved.json");
    ASSERT_EQ(Orvelt("import '" + model + "' -o '" + part + "'").status, 0);
    Result from_model = Orvelt("count '" + model + "'");
    Result from_part = Orvelt("count '" + part + "'");
    ASSERT_EQ(from_model.status, 0) << from_model.err;
    // The same but for the unit, which a part file does not state.
    auto without_unit = [](std::string out) {
        size_t at = out.find("  unit: ");
        return at == std::string::npos ? out : out.erase(at, out.find('\n', at) - at + 1);
    };
    EXPECT_EQ(without_unit(from_part.out), without_unit(from_model.out));
    EXPECT_TRUE(Has(from_part.out, "2 full circles bound no hole")) << from_part.out;
}

// Exporters that write every surface as a NURBS: the cylinders and cones
// are found again, so the holes are the original's, in every format.
TEST(HoleCount, APartOfNurbsSurfacesOffersTheSameHoles) {
    TopoDS_Shape plate = model_fixtures::Cut(
        model_fixtures::Plate(60, 40, 10, {At(15, 20, 6, 10, 3), At(45, 20, 6, 10, 3)}),
        {model_fixtures::Cone(gp_Ax2(gp_Pnt(30, 32, 8), gp::DZ()), 4, 10, 3)});
    std::string original = Brep(model_fixtures::Compound({plate, model_fixtures::Tube(24, 12, 5)}), "analytic");
    Result want = Orvelt("count '" + original + "' -q");
    ASSERT_EQ(want.status, 0) << want.err;
    EXPECT_TRUE(Has(want.out, "In all: 12 circles counted\n")) << want.out;
    TopoDS_Shape nurbs = model_fixtures::AsNurbs(model_fixtures::SplitClosed(
        model_fixtures::Compound({plate, model_fixtures::Tube(24, 12, 5)})));
    std::string step = Path("nurbs-faces.step"), iges = Path("nurbs-faces.igs");
    model_fixtures::WriteStep(nurbs, step);
    model_fixtures::WriteIges(nurbs, iges);
    for (const std::string& file : {Brep(nurbs, "nurbs-faces"), step, iges}) {
        Result got = Orvelt("count '" + file + "' -q");
        EXPECT_EQ(got.status, 0) << file << "\n" << got.err;
        EXPECT_EQ(got.out, want.out) << file;
    }
}

}  // namespace
