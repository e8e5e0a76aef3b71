// The size dimensions of a STEP file's semantic PMI as the importer reads
// them: the public AP242 models, entity by entity as their STEP text gives
// them, and files written here with OpenCASCADE's XDE writer.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>

#include <algorithm>

#include <TopExp_Explorer.hxx>

#include "model/import_model.h"
#include "model_fixtures.h"

using hostsim::Bounds;
using hostsim::SizeDimension;
using namespace model_fixtures;
using Form = SizeDimension::Tolerance;

namespace {

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Save(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

hostsim::Part Import(const std::string& path, hostsim::ImportStats* stats = nullptr) {
    return hostsim::ImportModel(path, hostsim::ImportOptions(), stats);
}

// What the file says of one dimension.
struct Truth {
    int id;
    double nominal;
    const char* unit;
    Form form;
    double upper, lower;
    size_t faces;
};

void ExpectDimensions(const hostsim::Part& part, const std::vector<Truth>& truth) {
    ASSERT_EQ(part.dimensions.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) {
        const SizeDimension& d = part.dimensions[i];
        const Truth& t = truth[i];
        EXPECT_EQ(d.id, t.id) << i;
        EXPECT_EQ(d.kind, SizeDimension::Kind::Diameter) << t.id;
        EXPECT_DOUBLE_EQ(d.nominal, t.nominal) << t.id;
        EXPECT_EQ(d.unit, t.unit) << t.id;
        EXPECT_EQ(d.tolerance, t.form) << t.id;
        EXPECT_NEAR(d.upper, t.upper, 1e-12) << t.id;
        EXPECT_NEAR(d.lower, t.lower, 1e-12) << t.id;
        ASSERT_EQ(d.faces.size(), t.faces) << t.id;
        // Every one of them is on hole walls whose diameter is its nominal
        // within its tolerance (the shipped models agree with their PMI).
        for (const SizeDimension::Face& f : d.faces) {
            EXPECT_EQ(f.is, Bounds::Hole) << t.id << " face " << f.index;
            double low = t.form == Form::Limits ? t.lower : t.nominal + t.lower;
            double high = t.form == Form::Limits ? t.upper : t.nominal + t.upper;
            EXPECT_GE(f.diameter, low - 1e-9) << t.id;
            EXPECT_LE(f.diameter, high + 1e-9) << t.id;
        }
    }
}

// Each dimension's faces are walls of recognised holes: how many holes each names.
void ExpectHolesNamed(const hostsim::Part& part, const std::vector<size_t>& holes) {
    std::map<int, int> hole_of_face;
    for (const hostsim::Hole& h : part.holes)
        for (int f : h.faces) hole_of_face[f] = h.id;
    ASSERT_EQ(part.dimensions.size(), holes.size());
    for (size_t i = 0; i < holes.size(); ++i) {
        std::set<int> named;
        for (const SizeDimension::Face& f : part.dimensions[i].faces) {
            ASSERT_TRUE(hole_of_face.count(f.index)) << "#" << part.dimensions[i].id << " face " << f.index;
            named.insert(hole_of_face[f.index]);
        }
        EXPECT_EQ(named.size(), holes[i]) << "#" << part.dimensions[i].id;
    }
}

// Every dimension written in millimetres moved to inches: an inch unit
// (converted from the file's millimetre) and each measure of the PMI
// pointing at it. The values are left as they stand, read as inches.
std::string DimensionsInInch(std::string text) {
    std::smatch mm;
    if (!std::regex_search(text, mm, std::regex(R"((#\d+) = \( LENGTH_UNIT\(\) NAMED_UNIT\(\*\) SI_UNIT\(\.MILLI\.,\.METRE\.\) \);)")))
        return "";
    const std::string unit = mm[1];
    for (size_t at = text.find("MEASURE_WITH_UNIT("); at != std::string::npos; at = text.find("MEASURE_WITH_UNIT(", at + 1)) {
        if (at >= 12 && text.compare(at - 12, 12, "UNCERTAINTY_") == 0) continue;
        size_t ref = text.find("," + unit + ")", at);
        if (ref != std::string::npos) text.replace(ref + 1, unit.size(), "#99001");
    }
    size_t end = text.find("ENDSEC;", text.find("DATA;"));
    text.insert(end, "#99001 = ( CONVERSION_BASED_UNIT('INCH',#99002) LENGTH_UNIT() NAMED_UNIT(#99003) );\n"
                     "#99002 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4)," + unit + ");\n"
                     "#99003 = DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n");
    return text;
}

// The entity numbers of the file's DIMENSIONAL_SIZE entities.
std::vector<int> SizeEntities(const std::string& text) {
    std::vector<int> ids;
    std::regex size(R"(#(\d+) ?= ?DIMENSIONAL_SIZE\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), size); it != std::sregex_iterator(); ++it)
        ids.push_back(std::stoi((*it)[1]));
    return ids;
}

// 100 x 60 x 10 mm: four Ø6 holes, one Ø6.5, and a Ø20 boss on top.
TopoDS_Shape PmiPlate() {
    TopoDS_Shape plate =
        Plate(100, 60, 10, {At(10, 15, 6), At(30, 15, 6), At(50, 15, 6), At(70, 15, 6), At(90, 15, 6.5)});
    return Fuse(plate, Rod(gp_Ax2(gp_Pnt(50, 42, 10), gp_Dir(0, 0, 1)), 20, 5));
}

}  // namespace

// CTC-01's AP242 export, as its STEP text has it: #120-#125 the lobe and
// side holes (each on the two half faces of one hole), #128 one Ø25 hole of
// four. #126 and #127 are sizes without any value, and #24, #25 and #33
// locations: no size dimensions to check.
TEST(PmiNist, Ctc01EveryDimensionAsTheFileHasIt) {
    hostsim::Part part = Import(std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp");
    ExpectDimensions(part, {{120, 35, "mm", Form::PlusMinus, 0, -0.2, 2},
                            {121, 35, "mm", Form::PlusMinus, 0.2, 0, 2},
                            {122, 20, "mm", Form::PlusMinus, 0.05, -0.1, 2},
                            {123, 20, "mm", Form::PlusMinus, 0.1, -0.05, 2},
                            {124, 35, "mm", Form::Limits, 35.2, 34.8, 2},
                            {125, 35, "mm", Form::Limits, 35.2, 34.8, 2},
                            {128, 25, "mm", Form::PlusMinus, 0.15, -0.15, 2}});
    ExpectHolesNamed(part, {1, 1, 1, 1, 1, 1, 1});
}

// FTC-08's, in inch: #12424 the 10 mounting holes' "10X", the others one or
// two holes each. The Ø.238 holes are .2375 in the geometry, within
// +.005/-.001.
TEST(PmiNist, Ftc08EveryDimensionAsTheFileHasIt) {
    hostsim::Part part = Import(std::string(ORVELT_MODEL_DATA) + "/nist_ftc_08_asme1_ap242-e1.stp");
    ExpectDimensions(part, {{12424, 0.213, "inch", Form::PlusMinus, 0.005, -0.001, 10},
                            {12470, 0.242, "inch", Form::PlusMinus, 0.005, -0.001, 1},
                            {12516, 0.228, "inch", Form::PlusMinus, 0.005, -0.001, 1},
                            {12562, 0.228, "inch", Form::PlusMinus, 0.005, -0.001, 1},
                            {12608, 0.242, "inch", Form::PlusMinus, 0.005, -0.001, 1},
                            {12654, 0.238, "inch", Form::PlusMinus, 0.005, -0.001, 2},
                            {12699, 0.238, "inch", Form::PlusMinus, 0.005, -0.001, 1},
                            {12744, 0.238, "inch", Form::PlusMinus, 0.005, -0.001, 1},
                            {12789, 0.25, "inch", Form::PlusMinus, 0.006, -0.001, 2}});
    ExpectHolesNamed(part, {10, 1, 1, 1, 1, 2, 1, 1, 2});
    // In millimetres the faces' diameters follow, the dimensions keep their own unit.
    hostsim::ImportOptions mm;
    mm.units = hostsim::ImportOptions::Units::Millimetre;
    hostsim::Part in_mm = hostsim::ImportModel(std::string(ORVELT_MODEL_DATA) + "/nist_ftc_08_asme1_ap242-e1.stp", mm,
                                               nullptr);
    ASSERT_EQ(in_mm.dimensions.size(), 9u);
    EXPECT_EQ(in_mm.dimensions[0].unit, "inch");
    EXPECT_DOUBLE_EQ(in_mm.dimensions[0].nominal, 0.213);
    EXPECT_NEAR(in_mm.dimensions[0].faces[0].diameter, 0.213 * 25.4, 1e-9);
}

// Written by OpenCASCADE's own XDE writer: a "4X" on four holes, one on the
// Ø6.5 hole, one on the boss; each with the faces it names and the file's
// entity number.
TEST(PmiFixture, DimensionsOnHolesAndABoss) {
    TopoDS_Shape plate = PmiPlate();
    std::vector<int> six = CylinderFaces(plate, 6, true), bigger = CylinderFaces(plate, 6.5, true),
                     boss = CylinderFaces(plate, 20, false);
    ASSERT_EQ(six.size(), 4u);
    ASSERT_EQ(bigger.size(), 1u);
    ASSERT_EQ(boss.size(), 1u);
    std::string path = Path("pmi_plate.stp");
    WriteStepWithDimensions(plate, {{six, 6, false, 0.1, -0.1}, {bigger, 6, false, 0.1, -0.1}, {boss, 20}, {bigger, 3.25, true}},
                            path);
    hostsim::Part part = Import(path);
    std::vector<int> entities = SizeEntities(Text(path));
    ASSERT_EQ(part.dimensions.size(), 4u);
    ASSERT_EQ(entities.size(), 4u);
    struct Want {
        std::vector<int> faces;
        Bounds is;
        double diameter;
        SizeDimension::Kind kind;
        Form form;
    } want[] = {{six, Bounds::Hole, 6, SizeDimension::Kind::Diameter, Form::PlusMinus},
                {bigger, Bounds::Hole, 6.5, SizeDimension::Kind::Diameter, Form::PlusMinus},
                {boss, Bounds::Boss, 20, SizeDimension::Kind::Diameter, Form::None},
                {bigger, Bounds::Hole, 6.5, SizeDimension::Kind::Radius, Form::None}};
    for (size_t i = 0; i < 4; ++i) {
        const SizeDimension& d = part.dimensions[i];
        EXPECT_EQ(d.id, entities[i]) << i;
        EXPECT_EQ(d.kind, want[i].kind) << i;
        EXPECT_EQ(d.tolerance, want[i].form) << i;
        EXPECT_EQ(d.unit, "mm") << i;
        std::vector<int> faces;
        for (const SizeDimension::Face& f : d.faces) {
            faces.push_back(f.index);
            EXPECT_EQ(f.is, want[i].is) << i;
            EXPECT_NEAR(f.diameter, want[i].diameter, 1e-9) << i;
        }
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ(faces, want[i].faces) << i;
    }
    EXPECT_DOUBLE_EQ(part.dimensions[0].upper, 0.1);
    EXPECT_DOUBLE_EQ(part.dimensions[0].lower, -0.1);
    EXPECT_DOUBLE_EQ(part.dimensions[3].nominal, 3.25);
}

// A dimension in inch on a part in millimetres: its nominal and tolerance
// stay in its own unit, the faces' diameters in the part's.
TEST(PmiFixture, InchDimensionOnAMillimetrePart) {
    TopoDS_Shape plate = PmiPlate();
    std::vector<int> bigger = CylinderFaces(plate, 6.5, true);
    std::string path = Path("pmi_inch.stp");
    WriteStepWithDimensions(plate, {{bigger, 0.256, false, 0.002, -0.001}}, path);
    std::string inch = DimensionsInInch(Text(path));
    ASSERT_FALSE(inch.empty());
    Save(path, inch);
    hostsim::Part part = Import(path);
    EXPECT_EQ(part.unit, "mm");
    ASSERT_EQ(part.dimensions.size(), 1u);
    const SizeDimension& d = part.dimensions[0];
    EXPECT_EQ(d.unit, "inch");
    EXPECT_DOUBLE_EQ(d.nominal, 0.256);
    EXPECT_DOUBLE_EQ(d.upper, 0.002);
    EXPECT_DOUBLE_EQ(d.lower, -0.001);
    ASSERT_EQ(d.faces.size(), 1u);
    EXPECT_NEAR(d.faces[0].diameter, 6.5, 1e-9);
}

// No PMI: no dimensions, no warning; the shape alone when asked.
TEST(PmiFixture, FilesWithoutPmi) {
    std::string path = Path("no_pmi.stp");
    WriteStep(PmiPlate(), path);
    hostsim::ImportStats stats;
    hostsim::Part part = Import(path, &stats);
    EXPECT_TRUE(part.dimensions.empty());
    EXPECT_TRUE(stats.warnings.empty());
    hostsim::ImportOptions shape_only;
    shape_only.read_pmi = false;
    EXPECT_TRUE(hostsim::ImportModel(std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp", shape_only,
                                     nullptr)
                    .dimensions.empty());
}

// A model of loose faces is sewn into a solid, which replaces its faces: the
// dimension follows its faces through the sewing, to the faces of the holes
// recognised on the sewn solid.
TEST(PmiFixture, FacesFollowedThroughSewing) {
    TopoDS_Shape plate = Plate(100, 60, 10, {At(10, 15, 6), At(30, 15, 6), At(50, 15, 6), At(70, 15, 6)});
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer f(plate, TopAbs_FACE); f.More(); f.Next()) faces.push_back(f.Current());
    TopoDS_Shape loose = Compound(faces);
    std::vector<int> six = CylinderFaces(loose, 6, true);
    ASSERT_EQ(six.size(), 4u);
    std::string path = Path("pmi_loose.stp");
    WriteStepWithDimensions(loose, {{six, 6, false, 0.1, -0.1}}, path);
    hostsim::ImportStats stats;
    hostsim::Part part = Import(path, &stats);
    EXPECT_EQ(stats.solids, 1);
    ASSERT_EQ(part.dimensions.size(), 1u);
    std::vector<int> named, of_holes;
    for (const SizeDimension::Face& f : part.dimensions[0].faces) {
        EXPECT_EQ(f.is, Bounds::Hole);
        named.push_back(f.index);
    }
    for (const hostsim::Hole& h : part.holes) of_holes.insert(of_holes.end(), h.faces.begin(), h.faces.end());
    std::sort(named.begin(), named.end());
    std::sort(of_holes.begin(), of_holes.end());
    EXPECT_EQ(named.size(), 4u);
    EXPECT_EQ(named, of_holes);
}
