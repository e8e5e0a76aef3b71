// Loose faces sewn into solids: a part whose faces each have edges of their
// own (a face-only IGES file, loose faces in BREP) counts as its solid does,
// in the holes recognised from its faces and in every counterbore of them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include "model/import_model.h"
#include "model_fixtures.h"
#include "part/names.h"

namespace {

using orvelt::part::Part;
using model_fixtures::At;
using model_fixtures::Cut;
using model_fixtures::Path;
using model_fixtures::Rod;

// In millimetres, whatever the file's unit.
Part Import(const std::string& path, orvelt::model::ImportStats* stats) {
    orvelt::model::ImportOptions options;
    options.units = orvelt::model::ImportOptions::Units::Millimetre;
    return orvelt::model::ImportModel(path, options, stats);
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
    return text;
}

// Each hole as its segments from the entry and its end, to the chart's three
// decimals.
std::vector<std::string> Holes(const Part& part) {
    std::vector<std::string> out;
    for (const orvelt::part::Hole& h : part.holes) {
        std::string text;
        for (const orvelt::part::HoleSegment& s : h.segments)
            text += Number(s.start_diameter) + ">" + Number(s.end_diameter) + " " + Number(s.start) + "-" +
                    Number(s.end) + ", ";
        text += orvelt::part::NameOf(h.end);
        text += " at " + Number(h.entry[0]) + " " + Number(h.entry[1]) + " " + Number(h.entry[2]);
        text += " along " + Number(h.axis[0]) + " " + Number(h.axis[1]) + " " + Number(h.axis[2]);
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A block with counterbored holes from its top and from its side (along X),
// a blind counterbored hole and a plain one: the kinds of holes whose
// counterbores a face-only copy must keep.
TopoDS_Shape CounterboredBlock() {
    TopoDS_Shape block = model_fixtures::Plate(80, 50, 20, {At(15, 15, 6, 11, 6), At(40, 15, 6, 11, 6),
                                                            At(65, 15, 2.459, 4.4, 2.4), At(15, 38, 5.5)});
    std::vector<TopoDS_Shape> tools = {
        // Along X from the face x = 80: a Ø5.5 hole with a Ø9 counterbore 5 deep.
        Rod(gp_Ax2(gp_Pnt(81, 38, 10), -gp::DX()), 5.5, 40),
        Rod(gp_Ax2(gp_Pnt(81, 38, 10), -gp::DX()), 9, 6),
        // Blind from the top: Ø4 to 12 deep under a Ø7 counterbore 3 deep.
        Rod(gp_Ax2(gp_Pnt(55, 28, 8), gp::DZ()), 4, 13),
        Rod(gp_Ax2(gp_Pnt(55, 28, 17), gp::DZ()), 7, 4),
    };
    return Cut(block, tools);
}

struct Case {
    const char* name;
    TopoDS_Shape (*part)();
};

const Case kParts[] = {
    {"counterbored_block", CounterboredBlock},
    {"grid_plate", [] { return model_fixtures::QuickGridPlate(3, 4, 10, 5, 8, false); }},
};

class LooseFaces : public ::testing::TestWithParam<Case> {};

// The part as a solid (BREP) and as loose faces: face-only IGES (in mm, in
// inch, split and as NURBS) and loose faces in BREP, also with half of them
// turned inside out; each sews into one solid with the solid's holes.
TEST_P(LooseFaces, SewIntoThePartsSolid) {
    const Case& c = GetParam();
    TopoDS_Shape solid = c.part();
    std::string name = c.name;
    model_fixtures::WriteBrep(solid, Path(name + "_solid.brep"));
    orvelt::model::ImportStats stats;
    std::vector<std::string> want = Holes(Import(Path(name + "_solid.brep"), &stats));
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(stats.solids, 1);

    model_fixtures::WriteIges(solid, Path(name + "_faces.igs"), "MM", true);
    model_fixtures::WriteIges(solid, Path(name + "_faces_inch.igs"), "INCH", true);
    model_fixtures::WriteIges(model_fixtures::AsNurbs(model_fixtures::SplitClosed(solid)), Path(name + "_nurbs_faces.igs"), "MM", true);
    model_fixtures::WriteBrep(model_fixtures::LooseFaces(solid), Path(name + "_loose.brep"));
    // Every other face turned inside out: the sewing turns it back.
    std::vector<TopoDS_Shape> turned;
    for (TopExp_Explorer f(model_fixtures::LooseFaces(solid), TopAbs_FACE); f.More(); f.Next())
        turned.push_back(turned.size() % 2 ? f.Current().Reversed() : f.Current());
    model_fixtures::WriteBrep(model_fixtures::Compound(turned), Path(name + "_turned.brep"));
    for (const char* copy : {"_faces.igs", "_faces_inch.igs", "_nurbs_faces.igs", "_loose.brep", "_turned.brep"}) {
        std::vector<std::string> got = Holes(Import(Path(name + copy), &stats));
        EXPECT_EQ(stats.solids, 1) << copy;
        EXPECT_EQ(got, want) << copy;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, LooseFaces, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Exporters leave a face's edges further from its neighbours' than their
// file's precision says: here every counterbore floor and hole bottom lifted
// by 0.3 µm, three times the first sewing tolerance of this 96 mm block.
// The floors are still sewn to their walls, so each counterbore stays with
// its hole, and the block is one solid.
TEST(LooseFacesApart, FloorsOffTheirWallsAreSewnToThem) {
    TopoDS_Shape solid = CounterboredBlock();
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer f(model_fixtures::LooseFaces(solid), TopAbs_FACE); f.More(); f.Next()) {
        TopoDS_Shape face = f.Current();
        BRepAdaptor_Surface surface(TopoDS::Face(face));
        bool floor = surface.GetType() == GeomAbs_Plane && surface.Plane().Axis().Direction().IsParallel(gp::DZ(), 1e-9) &&
                     surface.Plane().Location().Z() > 1 && surface.Plane().Location().Z() < 19;
        if (floor) {
            gp_Trsf lift;
            lift.SetTranslation(gp_Vec(0, 0, 3e-4));
            face = BRepBuilderAPI_Transform(face, lift, true).Shape();
        }
        faces.push_back(face);
    }
    model_fixtures::WriteBrep(solid, Path("apart_solid.brep"));
    model_fixtures::WriteBrep(model_fixtures::Compound(faces), Path("apart.brep"));
    orvelt::model::ImportStats stats;
    std::vector<std::string> want = Holes(Import(Path("apart_solid.brep"), &stats));
    std::vector<std::string> got = Holes(Import(Path("apart.brep"), &stats));
    EXPECT_EQ(stats.solids, 1);
    EXPECT_EQ(got, want);
}

}  // namespace
