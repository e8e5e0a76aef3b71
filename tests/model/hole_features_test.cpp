// Holes recognised from faces, on small models made here: what each hole is
// made of (its segments from the entry, how it ends, its axis), which of its
// rims are derived and why, and that the same part stored as NURBS, split
// faces or a face-only IGES file gives the same holes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Shape.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "hostsim/session.h"
#include "model/import_model.h"
#include "model_fixtures.h"
#include "part/names.h"
#include "part/part_geometry.h"

namespace {

using orvelt::part::Hole;
using orvelt::part::Part;
using model_fixtures::At;
using model_fixtures::Cut;
using model_fixtures::Path;
using model_fixtures::Rod;

gp_Ax2 AlongZ(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp::DZ()); }

Part Import(const std::string& path, bool raw = false) {
    orvelt::model::ImportOptions options;
    options.raw_edges = raw;
    return orvelt::model::ImportModel(path, options, nullptr);
}

Part ImportBrep(const TopoDS_Shape& shape, const std::string& name) {
    std::string path = Path(name + ".brep");
    model_fixtures::WriteBrep(shape, path);
    return Import(path);
}

const orvelt::part::Object* ObjectOf(const Part& part, int tag) {
    for (const orvelt::part::Object& o : part.objects)
        if (o.tag == tag) return &o;
    return nullptr;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// "cyl 11 0-4, cyl 6.6 4-10; through; rims 3 (derived: not circular)": the
// segments from the entry (one diameter for a cylinder, start-end for a
// cone), the end, and the rims.
std::string Describe(const Part& part, const Hole& h) {
    std::string out;
    for (const orvelt::part::HoleSegment& s : h.segments) {
        out += out.empty() ? "" : ", ";
        if (s.kind == orvelt::part::HoleSegment::Kind::Cylinder)
            out += "cyl " + Number(s.start_diameter);
        else
            out += "cone " + Number(s.start_diameter) + ">" + Number(s.end_diameter);
        out += " " + Number(s.start) + "-" + Number(s.end);
    }
    out += std::string("; ") + orvelt::part::NameOf(h.end);
    if (h.end == Hole::End::DrillPoint) out += " " + Number(h.point_angle);
    out += "; rims " + std::to_string(h.rims.size());
    std::string derived;
    for (int tag : h.rims) {
        const orvelt::part::Object* o = ObjectOf(part, tag);
        if (o && o->rim == orvelt::part::Rim::Derived)
            derived += std::string(derived.empty() ? "" : ", ") + orvelt::part::NameOf(o->rim_reason);
    }
    if (!derived.empty()) out += " (derived: " + derived + ")";
    return out;
}

std::vector<std::string> Holes(const Part& part) {
    std::vector<std::string> out;
    for (const Hole& h : part.holes) out.push_back(Describe(part, h));
    return out;
}

// Every rim a hole offers is a full circle on the hole's axis: the circles
// the count gives the plug-in.
void ExpectRimsOnTheAxis(const Part& part) {
    for (const Hole& h : part.holes)
        for (int tag : h.rims) {
            const orvelt::part::Object* o = ObjectOf(part, tag);
            ASSERT_NE(o, nullptr) << "hole " << h.id << " rim " << tag;
            EXPECT_TRUE(orvelt::part::IsFullCircle(*o)) << tag;
            double along = o->matrix[6] * h.axis[0] + o->matrix[7] * h.axis[1] + o->matrix[8] * h.axis[2];
            EXPECT_NEAR(std::fabs(along), 1, 1e-9) << "hole " << h.id << " rim " << tag;
        }
}

TopoDS_Shape Plate() { return BRepPrimAPI_MakeBox(60, 40, 10).Shape(); }

// A drill of `diameter` from the top of the plate (z = 10) down to `depth`,
// ending in a 118° point.
TopoDS_Shape PointedDrill(double x, double y, double diameter, double depth) {
    double tip = diameter / 2 / std::tan(59 * M_PI / 180);
    return model_fixtures::Fuse(Rod(AlongZ(x, y, 10 - depth), diameter, depth + 1),
                                model_fixtures::Cone(gp_Ax2(gp_Pnt(x, y, 10 - depth), -gp::DZ()), diameter, 0, tip));
}

// A wall whose top falls from z = 12 at y = 0 to z = 8 at y = 40 (drafted), 60 long along X.
TopoDS_Shape DraftedWall() {
    BRepBuilderAPI_MakePolygon profile(gp_Pnt(0, 0, 0), gp_Pnt(0, 40, 0), gp_Pnt(0, 40, 8), gp_Pnt(0, 0, 12), true);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(profile.Wire()).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(60, 0, 0)).Shape();
}

gp_Dir Tilted(double degrees) { return gp_Dir(0, std::sin(degrees * M_PI / 180), std::cos(degrees * M_PI / 180)); }

// A slit 0.6 wide through the plate along X from `x0` to `x1`, centred on `y`.
TopoDS_Shape SlitAlongX(double x0, double x1, double y) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y - 0.3, -1), gp_Pnt(x1, y + 0.3, 11)).Shape();
}

// A Ø6 hole at (30, 20) with a slot along +X from its centre, its sides at
// `half_angle` from the slot's line where they meet the hole: its round end
// goes 2π - 2 half_angle round.
TopoDS_Shape Keyhole(double half_angle) {
    double half_width = 3 * std::sin(half_angle);
    return Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12),
                         BRepPrimAPI_MakeBox(gp_Pnt(30, 20 - half_width, -1), gp_Pnt(40, 20 + half_width, 11)).Shape()});
}

struct Case {
    const char* name;
    TopoDS_Shape shape;
    std::vector<std::string> holes;
    double axis[3];                   // the first hole's axis, from its entry into the material
};

TEST(HoleFeatures, EachHoleIsItsSegmentsFromTheEntryAndItsRims) {
    std::vector<Case> cases = {
        {"counterbore", model_fixtures::Plate(60, 40, 10, {At(15, 20, 6.6, 11, 4)}),
         {"cyl 11 0-4, cyl 6.6 4-10; through; rims 4"}, {0, 0, -1}},
        // A 90° countersink from Ø12 at the top to the Ø6 drill.
        {"countersink",
         Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12), model_fixtures::Cone(AlongZ(30, 20, 7), 6, 14, 4)}),
         {"cone 12>6 0-3, cyl 6 3-10; through; rims 3"}, {0, 0, -1}},
        // A 1 × 45° chamfer at the exit of a plain hole: entered from its wide end.
        {"chamfer", Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12), model_fixtures::Cone(AlongZ(30, 20, -1), 10, 6, 2)}),
         {"cone 8>6 0-1, cyl 6 1-10; through; rims 3"}, {0, 0, 1}},
        {"drill point", Cut(Plate(), {PointedDrill(30, 20, 6, 6)}),
         {"cyl 6 0-6, cone 6>0 6-7.803; drill point 118; rims 2"}, {0, 0, -1}},
        {"flat bottom", Cut(Plate(), {Rod(AlongZ(30, 20, 4), 6, 7)}), {"cyl 6 0-6; flat bottom; rims 2"}, {0, 0, -1}},
        // Drilled at 30° and at 1° from Z through the flat plate: both rims are
        // ellipses, offered as circles on the hole's axis.
        {"30 degrees", Cut(Plate(), {Rod(gp_Ax2(gp_Pnt(30, 20 - 12 * std::sin(M_PI / 6), -12 * std::cos(M_PI / 6) + 5), Tilted(30)), 6, 24)}),
         {"cyl 6 0-11.547; through; rims 2 (derived: not circular, not circular)"}, {0, -0.5, -0.8660254}},
        {"1 degree", Cut(Plate(), {Rod(gp_Ax2(gp_Pnt(30, 20 - 12 * std::sin(M_PI / 180), -12 * std::cos(M_PI / 180) + 5), Tilted(1)), 6, 24)}),
         {"cyl 6 0-10.002; through; rims 2 (derived: not circular, not circular)"},
         {0, -std::sin(M_PI / 180), -std::cos(M_PI / 180)}},
        // Into the sloping top of a wall: the entry is an ellipse, the exit a circle.
        {"drafted wall", Cut(DraftedWall(), {Rod(AlongZ(30, 20, -1), 6, 14)}),
         {"cyl 6 0-10; through; rims 2 (derived: not circular)"}, {0, 0, -1}},
        // A bore with a slot cut into it along its length still goes 300° round.
        {"keyhole", Cut(Plate(), {Rod(AlongZ(30, 20, -1), 10, 12), BRepPrimAPI_MakeBox(gp_Pnt(29, 20, -1), gp_Pnt(31, 30, 11)).Shape()}),
         {"cyl 10 0-10; through; rims 2 (derived: cut open, cut open)"}, {0, 0, -1}},
        // A counterbore a slot cuts open down into the drill, its floor too:
        // still one hole, the three rims the slot crosses derived.
        {"slotted counterbore",
         Cut(model_fixtures::Plate(60, 40, 10, {At(30, 20, 6, 11, 4)}),
             {BRepPrimAPI_MakeBox(gp_Pnt(29, 20, 5), gp_Pnt(31, 41, 11)).Shape()}),
         {"cyl 11 0-4, cyl 6 4-10; through; rims 4 (derived: cut open, cut open, cut open)"}, {0, 0, -1}},
        // Cross holes through both walls of a tube: a hole in each wall, its
        // rims saddle curves; and the bore.
        {"cross holes", Cut(model_fixtures::Tube(40, 30, 80), {Rod(gp_Ax2(gp_Pnt(-30, 0, 40), gp::DX()), 8, 60)}),
         {"cyl 30 0-80; through; rims 2", "cyl 8 0-5.07; through; rims 2 (derived: not circular, not circular)",
          "cyl 8 0-5.07; through; rims 2 (derived: not circular, not circular)"},
         {-1, 0, 0}},
        // A slit across the hole and the plate's edge cuts its wall in two
        // faces that share no edge (169° each): one wall, one hole. Off the
        // centre (106° and 227°), and three slits from the centre (79°, 79°,
        // 169°), alike.
        {"slit wall", Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12), SlitAlongX(0, 36, 20)}),
         {"cyl 6 0-10; through; rims 2 (derived: cut open, cut open)"}, {0, 0, -1}},
        {"slit off the centre", Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12), SlitAlongX(0, 36, 21.5)}),
         {"cyl 6 0-10; through; rims 2 (derived: cut open, cut open)"}, {0, 0, -1}},
        {"three slits",
         Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12), SlitAlongX(30, 36, 20),
                       BRepPrimAPI_MakeBox(gp_Pnt(29.7, 20, -1), gp_Pnt(30.3, 26, 11)).Shape(),
                       BRepPrimAPI_MakeBox(gp_Pnt(29.7, 14, -1), gp_Pnt(30.3, 20, 11)).Shape()}),
         {"cyl 6 0-10; through; rims 2 (derived: cut open, cut open)"}, {0, 0, -1}},
        // A keyhole whose round end is three quarters round by design, and
        // 2e-7 rad short of it as floating point leaves it: a hole.
        {"keyhole at three quarters", Keyhole(M_PI / 4 + 1e-7), {"cyl 6 0-10; through; rims 2 (derived: cut open, cut open)"},
         {0, 0, -1}},
        // Slot ends (half turns), a notch at the edge (200°): no holes.
        {"slot and notch",
         Cut(Plate(), {BRepPrimAPI_MakeBox(gp_Pnt(20, 16, -1), gp_Pnt(40, 24, 11)).Shape(), Rod(AlongZ(20, 20, -1), 8, 12),
                       Rod(AlongZ(40, 20, -1), 8, 12), Rod(AlongZ(50, 40 - 3 * std::sin(M_PI / 18), -1), 6, 12)}),
         {}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Part part = ImportBrep(c.shape, c.name);
        std::vector<std::string> got = Holes(part);
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.holes;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        ExpectRimsOnTheAxis(part);
        if (part.holes.empty()) continue;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(part.holes[0].axis[k], c.axis[k], 1e-6) << k;
        for (std::size_t i = 0; i < part.holes.size(); ++i) EXPECT_EQ(part.holes[i].id, static_cast<int>(i) + 1);
    }
}

// A 45° chamfer from Ø6 at z = 9.5 to Ø7 at the top of the plate, at (30,
// 20), its face trimmed out of a B-spline patch laid over the plane (z of
// x, y), as some exporters store a chamfer: the corners and the middle of
// the patch's parameter box lie off the cone.
TopoDS_Shape ChamferAsPatchOverThePlane() {
    TopoDS_Shape exact = Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12), model_fixtures::Cone(AlongZ(30, 20, 9.5), 6, 8, 1)});
    const int n = 41;
    TColgp_Array2OfPnt points(1, n, 1, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double u = -4 + 8.0 * (i - 1) / (n - 1), v = -4 + 8.0 * (j - 1) / (n - 1), r = std::hypot(u, v);
            // The cone's height, capped smoothly inside ρ = 2, away from the face.
            points(i, j) = gp_Pnt(30 + u, 20 + v, r >= 2 ? 6.5 + r : 6.5 + (r * r + 4) / 4);
        }
    Handle(Geom_BSplineSurface) patch = GeomAPI_PointsToBSplineSurface(points, 3, 8, GeomAbs_C2, 1e-7).Surface();
    TopoDS_Face cone;
    for (TopExp_Explorer e(exact, TopAbs_FACE); e.More(); e.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(e.Current())).GetType() == GeomAbs_Cone) cone = TopoDS::Face(e.Current());
    BRep_Builder b;
    TopoDS_Face trimmed;
    b.MakeFace(trimmed, patch, 1e-7);
    for (TopExp_Explorer w(cone, TopAbs_WIRE); w.More(); w.Next()) b.Add(trimmed, w.Current());
    trimmed.Orientation(cone.Orientation());
    ShapeFix_Edge edges;
    for (TopExp_Explorer e(trimmed, TopAbs_EDGE); e.More(); e.Next()) {
        edges.FixAddPCurve(TopoDS::Edge(e.Current()), trimmed, false, 1e-6);
        edges.FixSameParameter(TopoDS::Edge(e.Current()));
    }
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
    reshape->Replace(cone, trimmed);
    ShapeFix_Shape fix(reshape->Apply(exact));
    fix.Perform();
    return fix.Shape();
}

// A chamfer stored as a free-form face trimmed out of a larger patch is the
// same cone as the exact one: the same hole, its Ø7 rim a circle of its own.
TEST(HoleFeatures, AChamferTrimmedOutOfAPatchIsTheExactCone) {
    std::vector<std::string> want = {"cone 7>6 0-0.5, cyl 6 0.5-10; through; rims 3"};
    EXPECT_EQ(Holes(ImportBrep(Cut(Plate(), {Rod(AlongZ(30, 20, -1), 6, 12),
                                             model_fixtures::Cone(AlongZ(30, 20, 9.5), 6, 8, 1)}),
                               "exact chamfer")),
              want);
    Part part = ImportBrep(ChamferAsPatchOverThePlane(), "patch chamfer");
    EXPECT_EQ(Holes(part), want);
    ExpectRimsOnTheAxis(part);
}

// Hole walls half way round or more that are too little round to be a hole:
// each stretch of one surface an open wall, with its diameter, axis and how
// far round it goes; quarter turns (corner fillets) are none.
TEST(HoleFeatures, WallsHalfWayRoundButTooLittleForAHoleAreOpenWalls) {
    struct WallCase {
        const char* name;
        TopoDS_Shape shape;
        std::vector<std::string> walls;   // "cylinder 8 180 at 20 20 5", sorted
    };
    std::vector<WallCase> cases = {
        {"slot and notch",
         Cut(Plate(), {BRepPrimAPI_MakeBox(gp_Pnt(20, 16, -1), gp_Pnt(40, 24, 11)).Shape(), Rod(AlongZ(20, 20, -1), 8, 12),
                       Rod(AlongZ(40, 20, -1), 8, 12), Rod(AlongZ(50, 40 - 3 * std::sin(M_PI / 18), -1), 6, 12)}),
         {"cylinder 6 200 at 50 39.479 5", "cylinder 8 180 at 20 20 5", "cylinder 8 180 at 40 20 5"}},
        {"keyhole at 260 degrees", Keyhole(50 * M_PI / 180), {"cylinder 6 260 at 30 20 5"}},
        // A slot end just short of half a turn in floating point still is one.
        {"slot end a hair short", Keyhole(M_PI / 2 - 1e-7), {"cylinder 6 180 at 30 20 5"}},
        {"quarter round at a corner", Cut(Plate(), {Rod(AlongZ(60, 40, -1), 6, 12)}), {}},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        Part part = ImportBrep(c.shape, c.name);
        EXPECT_TRUE(part.holes.empty());
        std::vector<std::string> got;
        for (const orvelt::part::OpenWall& w : part.open_walls) {
            EXPECT_NEAR(std::fabs(w.axis[2]), 1, 1e-9);
            EXPECT_FALSE(w.faces.empty());
            got.push_back(std::string(w.cone ? "cone " : "cylinder ") + Number(w.diameter) + " " +
                          Number(std::round(w.turn * 1000) / 1000) + " at " + Number(w.at[0]) + " " + Number(w.at[1]) +
                          " " + Number(w.at[2]));
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.walls);
    }
}

// The counterbore's entry is on the top face, its faces the two cylinders
// and the step between them, numbered in the shape's face map.
TEST(HoleFeatures, TheEntryAndTheFacesOfAHole) {
    TopoDS_Shape plate = model_fixtures::Plate(60, 40, 10, {At(15, 20, 6.6, 11, 4)});
    Part part = ImportBrep(plate, "entry");
    ASSERT_EQ(part.holes.size(), 1u);
    const Hole& h = part.holes[0];
    EXPECT_NEAR(h.entry[0], 15, 1e-9);
    EXPECT_NEAR(h.entry[1], 20, 1e-9);
    EXPECT_NEAR(h.entry[2], 10, 1e-9);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(plate, TopAbs_FACE, faces);
    std::vector<std::string> kinds;
    for (int number : h.faces) {
        ASSERT_TRUE(number >= 1 && number <= faces.Extent()) << number;
        BRepAdaptor_Surface surface(TopoDS::Face(faces(number)));
        if (surface.GetType() == GeomAbs_Cylinder)
            kinds.push_back("cylinder " + Number(2 * surface.Cylinder().Radius()));
        else if (surface.GetType() == GeomAbs_Plane)
            kinds.push_back("plane at z " + Number(surface.Plane().Location().Z()));
        else
            kinds.push_back("other");
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"cylinder 11", "cylinder 6.6", "plane at z 6"}));
}

// A part stored split, as NURBS, or as loose faces in IGES gives the holes
// of its solid.
TEST(HoleFeatures, SplitNurbsAndFaceOnlyCopiesGiveTheSameHoles) {
    TopoDS_Shape part = Cut(model_fixtures::Plate(60, 40, 10, {At(15, 20, 6.6, 11, 4), At(45, 10, 5)}),
                            {PointedDrill(40, 30, 6, 6), model_fixtures::Cone(AlongZ(45, 10, 8), 5, 9, 2)});
    std::vector<std::string> want = Holes(ImportBrep(part, "original"));
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(Holes(ImportBrep(model_fixtures::SplitClosed(part), "split")), want);
    EXPECT_EQ(Holes(ImportBrep(model_fixtures::AsNurbs(part), "nurbs")), want);
    std::string step = Path("original.step"), iges = Path("faces.igs");
    model_fixtures::WriteStep(part, step);
    model_fixtures::WriteIges(part, iges, "MM", true);
    EXPECT_EQ(Holes(Import(step)), want);
    Part faces = Import(iges);
    EXPECT_EQ(Holes(faces), want);
    ExpectRimsOnTheAxis(faces);
}

// Holes whose rims are no circles, stored as NURBS: the faces' own points
// give their axes.
TEST(HoleFeatures, NurbsHolesWithoutACircularRimAreRecognisedToo) {
    std::vector<TopoDS_Shape> parts = {
        Cut(model_fixtures::Tube(40, 30, 80), {Rod(gp_Ax2(gp_Pnt(-30, 0, 40), gp::DX()), 8, 60)}),
        Cut(Plate(), {Rod(gp_Ax2(gp_Pnt(30, 20 - 12 * std::sin(M_PI / 6), -12 * std::cos(M_PI / 6) + 5), Tilted(30)), 6, 24)}),
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string name = "nurbs_rimless_" + std::to_string(i);
        std::vector<std::string> want = Holes(ImportBrep(parts[i], name));
        Part nurbs = ImportBrep(model_fixtures::AsNurbs(parts[i]), name + "_nurbs");
        EXPECT_EQ(Holes(nurbs), want) << i;
        ExpectRimsOnTheAxis(nurbs);
    }
}

// An exporter that stores the rims of a hole 1° off the plate's normal as
// near-circles (ellipses within the edges' tolerance, each with its own
// tilted axis): each rim is offered re-placed on the hole's axis, under its
// own tag, so the two are one hole's concentric circles.
TEST(HoleFeatures, NearCircleRimsOffTheAxisArePlacedOnIt) {
    TopoDS_Shape part = Cut(Plate(), {Rod(gp_Ax2(gp_Pnt(30, 20 - 12 * std::sin(M_PI / 180), -12 * std::cos(M_PI / 180) + 5),
                                             Tilted(1)), 6, 24)});
    ShapeFix_ShapeTolerance().SetTolerance(part, 1e-3, TopAbs_EDGE);
    orvelt::model::ImportStats stats;
    std::string path = Path("near_circles.brep");
    model_fixtures::WriteBrep(part, path);
    Part imported = orvelt::model::ImportModel(path, orvelt::model::ImportOptions(), &stats);
    EXPECT_EQ(stats.ellipses_as_circles, 2);
    EXPECT_EQ(Holes(imported), (std::vector<std::string>{"cyl 6 0-10.002; through; rims 2 (derived: not circular, not circular)"}));
    ExpectRimsOnTheAxis(imported);
    ASSERT_EQ(imported.holes.size(), 1u);
    const Hole& h = imported.holes[0];
    for (int tag : h.rims) EXPECT_LE(tag, stats.edges) << "the edge's own object, re-placed";
    // Both centres on the axis: the plug-in sees one hole of two circles.
    double c[2][3];
    for (int k = 0; k < 2; ++k) orvelt::part::ArcCentre(*ObjectOf(imported, h.rims[k]), c[k]);
    double d[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
    double along = d[0] * h.axis[0] + d[1] * h.axis[1] + d[2] * h.axis[2];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], along * h.axis[k], 1e-9) << k;
}

// Edges kept as the file stores them: the holes are known, but only full
// circular edges are offered, no derived circle.
TEST(HoleFeatures, RawEdgesOfferNoDerivedRims) {
    Part raw = Import([] {
        std::string path = Path("raw.brep");
        model_fixtures::WriteBrep(model_fixtures::SplitClosed(model_fixtures::Plate(60, 40, 10, {At(15, 20, 6)})), path);
        return path;
    }(), true);
    ASSERT_EQ(raw.holes.size(), 1u);
    EXPECT_TRUE(raw.holes[0].rims.empty());
    for (const orvelt::part::Object& o : raw.objects) EXPECT_EQ(o.rim, orvelt::part::Rim::Real);
}

// A part file keeps the holes and the derived rims as imported.
TEST(HoleFeatures, APartFileKeepsTheHolesAndTheirDerivedRims) {
    Part part = ImportBrep(Cut(model_fixtures::Tube(40, 30, 80), {Rod(gp_Ax2(gp_Pnt(-30, 0, 40), gp::DX()), 8, 60)}),
                           "kept");
    Part back = hostsim::ParseSession(hostsim::PartToJson(part), "kept.json").part;
    EXPECT_EQ(Holes(back), Holes(part));
}

TEST(HoleFeatures, APartFileKeepsTheOpenWalls) {
    Part part = ImportBrep(Keyhole(50 * M_PI / 180), "open");
    ASSERT_EQ(part.open_walls.size(), 1u);
    std::string json = hostsim::PartToJson(part);
    Part back = hostsim::ParseSession(json, "open.json").part;
    ASSERT_EQ(back.open_walls.size(), 1u);
    const orvelt::part::OpenWall &a = part.open_walls[0], &b = back.open_walls[0];
    EXPECT_EQ(b.cone, a.cone);
    EXPECT_EQ(b.diameter, a.diameter);
    EXPECT_EQ(b.turn, a.turn);
    EXPECT_EQ(b.faces, a.faces);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.axis[k], a.axis[k]);
        EXPECT_EQ(b.at[k], a.at[k]);
    }
    // How far round is in degrees, more than nothing and at most a turn.
    std::string bad = json;
    bad.replace(bad.find("\"turn\": ") + 8, 3, "400");
    EXPECT_THROW(hostsim::ParseSession(bad, "open.json"), std::exception);
}

}  // namespace
