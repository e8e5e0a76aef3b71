// What the importer says each edge bounds (hole, boss, blend, other,
// nothing), and the holes it finds that no full circle bounds, on small
// models made here; and that a part file keeps both.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Circ.hxx>

#include "model/import_model.h"
#include "hostsim/session.h"
#include "model_fixtures.h"
#include "part_census.h"

namespace {

using hostsim::Bounds;
using hostsim::Part;
using hostsim::RimlessHole;
using model_fixtures::At;
using model_fixtures::Path;

Part ImportBrep(const TopoDS_Shape& shape, const std::string& name, bool raw = false,
                hostsim::ImportStats* stats = nullptr) {
    std::string path = Path(name + ".brep");
    model_fixtures::WriteBrep(shape, path);
    hostsim::ImportOptions options;
    options.raw_edges = raw;
    return hostsim::ImportModel(path, options, stats);
}

// "hole d=20 full x2, boss d=40 full x2": the full circles by what they bound.
std::string FullCircles(const Part& part) {
    std::map<std::string, int> lines;
    for (const hostsim::Object& o : part.objects) {
        if (!hostsim::IsArcKind(o) || !hostsim::IsFullCircle(o)) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s d=%g", hostsim::BoundsName(o.bounds), 2 * o.radius);
        ++lines[buf];
    }
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : ", ") + l.first + " x" + std::to_string(l.second);
    return out;
}

gp_Ax2 AlongZ(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp::DZ()); }

TEST(EdgeBounds, TellsHolesFromOutsideDiametersBossesBlendsAndFreeCircles) {
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        const char* full_circles;
    };
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(60, 40, 10).Shape();
    // A countersink: a 90° cone from Ø6 at z = 8 to Ø10 at the top, over a Ø6 hole.
    TopoDS_Shape countersunk = model_fixtures::Cut(
        plate, {model_fixtures::Rod(AlongZ(20, 20, -1), 6, 12), model_fixtures::Cone(AlongZ(20, 20, 8), 6, 12, 3)});
    gp_Circ wire(gp_Ax2(gp_Pnt(0, 0, 50), gp::DZ()), 50);
    const Case cases[] = {
        {"ring", model_fixtures::Tube(40, 20, 10), "boss d=40 x2, hole d=20 x2"},
        {"boss", model_fixtures::Fuse(plate, model_fixtures::Rod(AlongZ(30, 20, 10), 8, 5)), "boss d=8 x2"},
        {"countersink", countersunk, "hole d=10 x1, hole d=6 x2"},
        {"torus", BRepPrimAPI_MakeTorus(gp::XOY(), 20, 3).Shape(), "blend d=46 x1, blend d=6 x1"},
        {"free circle", model_fixtures::Compound({plate, BRepBuilderAPI_MakeEdge(wire).Edge()}), "nothing d=100 x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Part part = ImportBrep(c.shape, c.name);
        EXPECT_EQ(FullCircles(part), c.full_circles);
        EXPECT_TRUE(part.rimless_holes.empty());
        for (const hostsim::Object& o : part.objects)
            EXPECT_NE(o.bounds, Bounds::Unknown) << "tag " << o.tag;
    }
}

TEST(RimlessHoles, ACrossHoleInATubeIsOneHoleWithNoCircularRim) {
    TopoDS_Shape tube = model_fixtures::Tube(40, 30, 80);
    gp_Ax2 across(gp_Pnt(-30, 0, 40), gp::DX());
    hostsim::ImportStats stats;
    Part part = ImportBrep(model_fixtures::Cut(tube, {model_fixtures::Rod(across, 8, 60)}), "cross", false, &stats);
    EXPECT_EQ(census::Count(part, 8, '*', true) + census::Count(part, 8, '*', false), 0);
    ASSERT_EQ(part.rimless_holes.size(), 1u);
    const RimlessHole& h = part.rimless_holes[0];
    EXPECT_EQ(h.why, RimlessHole::Why::NotCircular);
    EXPECT_FALSE(h.cone);
    EXPECT_EQ(h.faces, 2);  // one through each wall
    EXPECT_NEAR(h.diameter, 8, 1e-9);
    EXPECT_NEAR(std::fabs(h.axis[0]), 1, 1e-12);
    EXPECT_NEAR(h.at[1], 0, 1e-9);
    EXPECT_NEAR(h.at[2], 40, 1e-9);
    EXPECT_EQ(stats.rimless_holes, 1);
    EXPECT_EQ(stats.hole_rims, 2);  // the bore's two ends
}

TEST(RimlessHoles, SplitRimsCountAsFullOnceJoinedAndSlotEndsAreNoHoles) {
    // Every hole stored as two half faces with half rims.
    TopoDS_Shape split = model_fixtures::SplitClosed(model_fixtures::Plate(60, 40, 10, {At(15, 20, 6), At(45, 20, 6)}));
    EXPECT_TRUE(ImportBrep(split, "split").rimless_holes.empty());
    Part raw = ImportBrep(split, "split", true);
    ASSERT_EQ(raw.rimless_holes.size(), 2u);
    for (const RimlessHole& h : raw.rimless_holes) {
        EXPECT_EQ(h.why, RimlessHole::Why::PartialArc);
        EXPECT_EQ(h.faces, 2);
    }

    // A slot with round ends: each end is half a cylinder, material outside.
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(60, 40, 10).Shape();
    TopoDS_Shape slot = model_fixtures::Cut(
        plate, {BRepPrimAPI_MakeBox(gp_Pnt(20, 16, -1), gp_Pnt(40, 24, 11)).Shape(),
                model_fixtures::Rod(AlongZ(20, 20, -1), 8, 12), model_fixtures::Rod(AlongZ(40, 20, -1), 8, 12)});
    Part slotted = ImportBrep(slot, "slot");
    EXPECT_TRUE(slotted.rimless_holes.empty());
    // Its arcs bound a hole face all the same (a seam may cut an end in two).
    int end_arcs = 0;
    for (const hostsim::Object& o : slotted.objects)
        if (hostsim::IsArcKind(o)) {
            EXPECT_FALSE(hostsim::IsFullCircle(o));
            EXPECT_EQ(o.bounds, Bounds::Hole);
            ++end_arcs;
        }
    EXPECT_GE(end_arcs, 4);

    // A notch at the edge going 200° round is no hole either; a bore with a
    // keyway along its length is one, with only arcs for rims.
    TopoDS_Shape notched = model_fixtures::Cut(plate, {model_fixtures::Rod(AlongZ(30, 40 - 3 * std::sin(M_PI / 18), -1), 6, 12)});
    EXPECT_TRUE(ImportBrep(notched, "notch").rimless_holes.empty());
    TopoDS_Shape keyed = model_fixtures::Cut(
        plate, {model_fixtures::Rod(AlongZ(30, 20, -1), 10, 12), BRepPrimAPI_MakeBox(gp_Pnt(29, 20, -1), gp_Pnt(31, 26.5, 11)).Shape()});
    Part key = ImportBrep(keyed, "keyway");
    ASSERT_EQ(key.rimless_holes.size(), 1u);
    EXPECT_EQ(key.rimless_holes[0].why, RimlessHole::Why::PartialArc);
    EXPECT_NEAR(key.rimless_holes[0].diameter, 10, 1e-9);
}

TEST(PartFile, KeepsWhatEdgesBoundAndTheRimlessHoles) {
    TopoDS_Shape tube = model_fixtures::Tube(40, 30, 80);
    Part part = ImportBrep(model_fixtures::Cut(tube, {model_fixtures::Rod(gp_Ax2(gp_Pnt(-30, 0, 40), gp::DX()), 8, 60)}),
                           "kept");
    Part back = hostsim::ParseSession(hostsim::PartToJson(part), "kept.json").part;
    ASSERT_EQ(back.objects.size(), part.objects.size());
    for (size_t i = 0; i < part.objects.size(); ++i) EXPECT_EQ(back.objects[i].bounds, part.objects[i].bounds);
    ASSERT_EQ(back.rimless_holes.size(), 1u);
    const RimlessHole &a = part.rimless_holes[0], &b = back.rimless_holes[0];
    EXPECT_EQ(b.why, a.why);
    EXPECT_EQ(b.faces, a.faces);
    EXPECT_EQ(b.diameter, a.diameter);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.axis[k], a.axis[k]);
        EXPECT_EQ(b.at[k], a.at[k]);
    }
}

}  // namespace
