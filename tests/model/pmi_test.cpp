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

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "model/import_model.h"
#include "model_fixtures.h"

using orvelt::part::Bounds;
using orvelt::part::SizeDimension;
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

orvelt::part::Part Import(const std::string& path, orvelt::model::ImportStats* stats = nullptr) {
    return orvelt::model::ImportModel(path, orvelt::model::ImportOptions(), stats);
}

// What the file says of one dimension.
struct Truth {
    int id;
    double nominal;
    const char* unit;
    Form form;
    double upper, lower;
    size_t faces;
    int count;                        // stated ("10X"), 0 for none
};

// The part's diameter dimensions that have a value.
std::vector<SizeDimension> Diameters(const orvelt::part::Part& part) {
    std::vector<SizeDimension> out;
    for (const SizeDimension& d : part.dimensions)
        if (d.kind == SizeDimension::Kind::Diameter && d.has_value) out.push_back(d);
    return out;
}

void ExpectDimensions(const orvelt::part::Part& part, const std::vector<Truth>& truth) {
    std::vector<SizeDimension> diameters = Diameters(part);
    ASSERT_EQ(diameters.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) {
        const SizeDimension& d = diameters[i];
        const Truth& t = truth[i];
        EXPECT_EQ(d.id, t.id) << i;
        EXPECT_EQ(d.count, t.count) << t.id;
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
void ExpectHolesNamed(const orvelt::part::Part& part, const std::vector<size_t>& holes) {
    std::map<int, int> hole_of_face;
    for (const orvelt::part::Hole& h : part.holes)
        for (int f : h.faces) hole_of_face[f] = h.id;
    std::vector<SizeDimension> diameters = Diameters(part);
    ASSERT_EQ(diameters.size(), holes.size());
    for (size_t i = 0; i < holes.size(); ++i) {
        std::set<int> named;
        for (const SizeDimension::Face& f : diameters[i].faces) {
            ASSERT_TRUE(hole_of_face.count(f.index)) << "#" << diameters[i].id << " face " << f.index;
            named.insert(hole_of_face[f.index]);
        }
        EXPECT_EQ(named.size(), holes[i]) << "#" << diameters[i].id;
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
// four. #126 and #127 are diameters whose value only the presentation
// shows: kept without one, on the faces of #120's and #121's holes. #24 and
// #25 are linear distances without a value; #33 an angle, not read.
TEST(PmiNist, Ctc01EveryDimensionAsTheFileHasIt) {
    orvelt::part::Part part = Import(std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp");
    ExpectDimensions(part, {{120, 35, "mm", Form::PlusMinus, 0, -0.2, 2, 0},
                            {121, 35, "mm", Form::PlusMinus, 0.2, 0, 2, 0},
                            {122, 20, "mm", Form::PlusMinus, 0.05, -0.1, 2, 0},
                            {123, 20, "mm", Form::PlusMinus, 0.1, -0.05, 2, 0},
                            {124, 35, "mm", Form::Limits, 35.2, 34.8, 2, 0},
                            {125, 35, "mm", Form::Limits, 35.2, 34.8, 2, 0},
                            {128, 25, "mm", Form::PlusMinus, 0.15, -0.15, 2, 0}});
    ExpectHolesNamed(part, {1, 1, 1, 1, 1, 1, 1});
    std::map<int, const SizeDimension*> by_id;
    for (const SizeDimension& d : part.dimensions) by_id[d.id] = &d;
    EXPECT_EQ(by_id.size(), part.dimensions.size()) << "one record per entity";
    for (int id : {24, 25, 126, 127}) {
        ASSERT_TRUE(by_id.count(id)) << id;
        EXPECT_FALSE(by_id[id]->has_value) << id;
    }
    EXPECT_EQ(by_id[24]->kind, SizeDimension::Kind::Distance);
    EXPECT_FALSE(by_id.count(33)) << "an angle is no length";
    auto faces = [&](int id) {
        std::set<int> f;
        for (const SizeDimension::Face& face : by_id[id]->faces) f.insert(face.index);
        return f;
    };
    EXPECT_EQ(faces(126), faces(120));
    EXPECT_EQ(faces(127), faces(121));
}

// FTC-08's, in inch: #12424 the 10 mounting holes' "10X", the others one or
// two holes each. The Ø.238 holes are .2375 in the geometry, within
// +.005/-.001.
TEST(PmiNist, Ftc08EveryDimensionAsTheFileHasIt) {
    orvelt::part::Part part = Import(std::string(ORVELT_MODEL_DATA) + "/nist_ftc_08_asme1_ap242-e1.stp");
    ExpectDimensions(part, {{12424, 0.213, "inch", Form::PlusMinus, 0.005, -0.001, 10, 10},
                            {12470, 0.242, "inch", Form::PlusMinus, 0.005, -0.001, 1, 0},
                            {12516, 0.228, "inch", Form::PlusMinus, 0.005, -0.001, 1, 0},
                            {12562, 0.228, "inch", Form::PlusMinus, 0.005, -0.001, 1, 0},
                            {12608, 0.242, "inch", Form::PlusMinus, 0.005, -0.001, 1, 0},
                            {12654, 0.238, "inch", Form::PlusMinus, 0.005, -0.001, 2, 2},
                            {12699, 0.238, "inch", Form::PlusMinus, 0.005, -0.001, 1, 0},
                            {12744, 0.238, "inch", Form::PlusMinus, 0.005, -0.001, 1, 0},
                            {12789, 0.25, "inch", Form::PlusMinus, 0.006, -0.001, 2, 2}});
    ExpectHolesNamed(part, {10, 1, 1, 1, 1, 2, 1, 1, 2});
    // In millimetres the faces' diameters follow, the dimensions keep their own unit.
    orvelt::model::ImportOptions mm;
    mm.units = orvelt::model::ImportOptions::Units::Millimetre;
    orvelt::part::Part in_mm = orvelt::model::ImportModel(std::string(ORVELT_MODEL_DATA) + "/nist_ftc_08_asme1_ap242-e1.stp", mm,
                                               nullptr);
    ASSERT_EQ(in_mm.dimensions.size(), 10u);  // and #12922, a distance between planes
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
    orvelt::part::Part part = Import(path);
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
    orvelt::part::Part part = Import(path);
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
    orvelt::model::ImportStats stats;
    orvelt::part::Part part = Import(path, &stats);
    EXPECT_TRUE(part.dimensions.empty());
    EXPECT_TRUE(stats.warnings.empty());
    orvelt::model::ImportOptions shape_only;
    shape_only.read_pmi = false;
    EXPECT_TRUE(orvelt::model::ImportModel(std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp", shape_only,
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
    orvelt::model::ImportStats stats;
    orvelt::part::Part part = Import(path, &stats);
    EXPECT_EQ(stats.solids, 1);
    ASSERT_EQ(part.dimensions.size(), 1u);
    std::vector<int> named, of_holes;
    for (const SizeDimension::Face& f : part.dimensions[0].faces) {
        EXPECT_EQ(f.is, Bounds::Hole);
        named.push_back(f.index);
    }
    for (const orvelt::part::Hole& h : part.holes) of_holes.insert(of_holes.end(), h.faces.begin(), h.faces.end());
    std::sort(named.begin(), named.end());
    std::sort(of_holes.begin(), of_holes.end());
    EXPECT_EQ(named.size(), 4u);
    EXPECT_EQ(named, of_holes);
}

// ---- hand-written AP242 dimensions ----
//
// The plate written by the XDE writer with one dimension on each set of
// faces a test needs (the four Ø6 walls, the Ø6.5 wall, the side face at
// X 0); those dimensions are then taken out, and each test writes its own
// PMI as STEP text on the shape aspects they leave.
namespace {

struct PmiFile {
    std::string text;
    std::string mm, context;          // the mm unit and the representation context, "#856"
    std::string six, bigger, side;    // shape aspects
};

std::vector<int> SideFaces(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<int> found;
    for (int i = 1; i <= faces.Extent(); ++i) {
        BRepAdaptor_Surface s(TopoDS::Face(faces(i)));
        if (s.GetType() == GeomAbs_Plane && std::abs(std::abs(s.Plane().Axis().Direction().X()) - 1) < 1e-9 &&
            std::abs(s.Plane().Location().X()) < 1e-9)
            found.push_back(i);
    }
    return found;
}

PmiFile PlateForPmi(const std::string& path) {
    TopoDS_Shape plate = PmiPlate();
    WriteStepWithDimensions(plate, {{CylinderFaces(plate, 6, true), 1}, {CylinderFaces(plate, 6.5, true), 2},
                                    {SideFaces(plate), 3}},
                            path);
    PmiFile f;
    f.text = Text(path);
    std::smatch m;
    std::regex size(R"(DIMENSIONAL_SIZE\((#\d+),'diameter'\))");
    std::vector<std::string> aspects;
    for (auto it = std::sregex_iterator(f.text.begin(), f.text.end(), size); it != std::sregex_iterator(); ++it)
        aspects.push_back((*it)[1]);
    if (aspects.size() != 3) return f;
    f.six = aspects[0], f.bigger = aspects[1], f.side = aspects[2];
    if (std::regex_search(f.text, m, std::regex(R"((#\d+) = \( LENGTH_UNIT\(\) NAMED_UNIT\(\*\) SI_UNIT\(\.MILLI\.,\.METRE\.\) \);)")))
        f.mm = m[1];
    if (std::regex_search(f.text, m, std::regex(R"(SHAPE_DIMENSION_REPRESENTATION\('',\(#\d+\),(#\d+)\))")))
        f.context = m[1];
    f.text = std::regex_replace(
        f.text, std::regex(R"(#\d+ = (DIMENSIONAL_SIZE|DIMENSIONAL_CHARACTERISTIC_REPRESENTATION|PLUS_MINUS_TOLERANCE)\([^;]*;\n)"),
        "");
    return f;
}

void WritePmi(const PmiFile& f, const std::string& entities, const std::string& path) {
    std::string text = f.text;
    text.insert(text.find("ENDSEC;", text.find("DATA;")), entities);
    Save(path, text);
}

// A dimension's entities from #id on: the size (or distance), its value and
// its tolerance as given ("" for none).
std::string SizeEntity(int id, const std::string& aspect, const std::string& value, const std::string& unit,
                       const std::string& context, const std::string& tolerance = "") {
    std::string n = "#" + std::to_string(id);
    auto at = [&](int k) { return "#" + std::to_string(id + k); };
    std::string text = n + " = DIMENSIONAL_SIZE(" + aspect + ",'diameter');\n";
    if (!value.empty())
        text += at(1) + " = DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(" + n + "," + at(2) + ");\n" + at(2) +
                " = SHAPE_DIMENSION_REPRESENTATION('',(" + at(3) + ")," + context + ");\n" + at(3) +
                " = ( LENGTH_MEASURE_WITH_UNIT() MEASURE_REPRESENTATION_ITEM() MEASURE_WITH_UNIT(LENGTH_MEASURE(" +
                value + ")," + unit + ") REPRESENTATION_ITEM('nominal value') );\n";
    if (!tolerance.empty()) text += at(4) + " = PLUS_MINUS_TOLERANCE(" + at(5) + "," + n + ");\n" + tolerance;
    return text;
}

// A tolerance value at #id+5 for SizeEntity: deviations in their units.
std::string Deviations(int id, const std::string& lower, const std::string& lower_unit, const std::string& upper,
                       const std::string& upper_unit) {
    auto at = [&](int k) { return "#" + std::to_string(id + k); };
    return at(5) + " = TOLERANCE_VALUE(" + at(6) + "," + at(7) + ");\n" + at(6) +
           " = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(" + lower + ")," + lower_unit + ");\n" + at(7) +
           " = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(" + upper + ")," + upper_unit + ");\n";
}

const char* const kInch =
    "#99001 = ( CONVERSION_BASED_UNIT('INCH',#99002) LENGTH_UNIT() NAMED_UNIT(#99003) );\n"
    "#99003 = DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n";

std::string InchUnit(const PmiFile& f) {
    return kInch + std::string("#99002 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),") + f.mm + ");\n";
}

const SizeDimension* ById(const orvelt::part::Part& part, int id) {
    for (const SizeDimension& d : part.dimensions)
        if (d.id == id) return &d;
    return nullptr;
}

std::set<int> FacesOf(const SizeDimension& d, int side = 0) {
    std::set<int> faces;
    for (const SizeDimension::Face& f : d.faces)
        if (f.side == side) faces.insert(f.index);
    return faces;
}

}  // namespace

// Each dimension by its own entity, whatever the order of the file: a
// distance between two sizes, the sizes in falling entity numbers, one of
// them without any value. Each keeps its number, its value and its faces.
TEST(PmiStepText, EachDimensionByItsOwnEntity) {
    std::string path = Path("pmi_order.stp");
    PmiFile f = PlateForPmi(path);
    ASSERT_FALSE(f.six.empty() || f.mm.empty() || f.context.empty());
    // The distance: from the side face at X 0 to the Ø6.5 hole's axis, 90.
    std::string entities =
        SizeEntity(90300, f.bigger, "6.5", f.mm, f.context, Deviations(90300, "-0.1", f.mm, "0.1", f.mm)) +
        "#90200 = DIMENSIONAL_LOCATION('linear distance',''," + f.side + "," + f.bigger + ");\n" +
        "#90203 = DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#90200,#90204);\n" +
        "#90204 = SHAPE_DIMENSION_REPRESENTATION('',(#90205)," + f.context + ");\n" +
        "#90205 = ( LENGTH_MEASURE_WITH_UNIT() MEASURE_REPRESENTATION_ITEM() MEASURE_WITH_UNIT(LENGTH_MEASURE(90.)," +
        f.mm + ") REPRESENTATION_ITEM('nominal value') );\n" +
        SizeEntity(90100, f.six, "6.", f.mm, f.context, Deviations(90100, "-0.05", f.mm, "0.15", f.mm)) +
        SizeEntity(90000, f.six, "", f.mm, f.context);
    WritePmi(f, entities, path);
    orvelt::model::ImportStats stats;
    orvelt::part::Part part = Import(path, &stats);
    EXPECT_TRUE(stats.warnings.empty()) << stats.warnings.front();
    TopoDS_Shape plate = PmiPlate();
    std::vector<int> six = CylinderFaces(plate, 6, true), bigger = CylinderFaces(plate, 6.5, true);
    ASSERT_EQ(part.dimensions.size(), 4u);
    const SizeDimension *wide = ById(part, 90300), *four = ById(part, 90100), *none = ById(part, 90000),
                        *distance = ById(part, 90200);
    ASSERT_TRUE(wide && four && none && distance);
    EXPECT_DOUBLE_EQ(wide->nominal, 6.5);
    EXPECT_DOUBLE_EQ(wide->upper, 0.1);
    EXPECT_EQ(FacesOf(*wide), std::set<int>(bigger.begin(), bigger.end()));
    EXPECT_DOUBLE_EQ(four->nominal, 6);
    EXPECT_DOUBLE_EQ(four->upper, 0.15);
    EXPECT_DOUBLE_EQ(four->lower, -0.05);
    EXPECT_EQ(FacesOf(*four), std::set<int>(six.begin(), six.end()));
    EXPECT_FALSE(none->has_value);
    EXPECT_EQ(none->tolerance, Form::None);
    EXPECT_EQ(FacesOf(*none), std::set<int>(six.begin(), six.end()));
    EXPECT_EQ(distance->kind, SizeDimension::Kind::Distance);
    EXPECT_DOUBLE_EQ(distance->nominal, 90);
    EXPECT_EQ(FacesOf(*distance, 1), std::set<int>(bigger.begin(), bigger.end()));
    ASSERT_EQ(FacesOf(*distance, 0).size(), 1u);
    for (const SizeDimension::Face& face : distance->faces) EXPECT_TRUE(face.placed);
}

// Two length units in one file: a nominal in inch with its deviations in
// inch, and a nominal in mm with deviations written in inch. Each value is
// read in the unit its measure names, and the deviations end in the
// nominal's unit.
TEST(PmiStepText, EachValueInTheUnitItsMeasureNames) {
    std::string path = Path("pmi_units.stp");
    PmiFile f = PlateForPmi(path);
    ASSERT_FALSE(f.mm.empty());
    WritePmi(f,
             InchUnit(f) +
                 SizeEntity(90000, f.bigger, "0.256", "#99001", f.context,
                            Deviations(90000, "-0.001", "#99001", "0.002", "#99001")) +
                 SizeEntity(90100, f.bigger, "6.5", f.mm, f.context,
                            Deviations(90100, "-0.001", "#99001", "0.004", "#99001")),
             path);
    orvelt::part::Part part = Import(path);
    const SizeDimension *inch = ById(part, 90000), *mixed = ById(part, 90100);
    ASSERT_TRUE(inch && mixed);
    EXPECT_EQ(inch->unit, "inch");
    EXPECT_DOUBLE_EQ(inch->nominal, 0.256);
    EXPECT_DOUBLE_EQ(inch->upper, 0.002);
    EXPECT_DOUBLE_EQ(inch->lower, -0.001);
    EXPECT_EQ(mixed->unit, "mm");
    EXPECT_DOUBLE_EQ(mixed->nominal, 6.5);
    EXPECT_DOUBLE_EQ(mixed->upper, 0.1016);
    EXPECT_DOUBLE_EQ(mixed->lower, -0.0254);
}

// A fit class, split as exporters split it (the deviation, the zone, the
// grade), and a count stated in the dimension's property text ("4X"), which
// is kept as words (where a thread would be named).
TEST(PmiStepText, FitClassAndStatedCount) {
    std::string path = Path("pmi_fit.stp");
    PmiFile f = PlateForPmi(path);
    ASSERT_FALSE(f.mm.empty());
    std::string fit = "#90105 = LIMITS_AND_FITS('h','hole','7','ISO 286');\n";
    std::string count =
        "#90020 = DESCRIPTIVE_REPRESENTATION_ITEM('equivalent unicode string','DIM\\\\w4X\\X2\\2300\\X0\\6.5 \\\\n+.1');\n"
        "#90021 = REPRESENTATION('',(#90020)," + f.context + ");\n"
        "#90022 = PROPERTY_DEFINITION('pmi validation property','',#90000);\n"
        "#90023 = PROPERTY_DEFINITION_REPRESENTATION(#90022,#90021);\n";
    WritePmi(f,
             SizeEntity(90000, f.six, "6.", f.mm, f.context, Deviations(90000, "-0.1", f.mm, "0.1", f.mm)) + count +
                 SizeEntity(90100, f.bigger, "6.5", f.mm, f.context, fit),
             path);
    orvelt::part::Part part = Import(path);
    const SizeDimension *four = ById(part, 90000), *h7 = ById(part, 90100);
    ASSERT_TRUE(four && h7);
    EXPECT_EQ(four->count, 4);
    EXPECT_EQ(four->text, "DIM 4X\u2300" "6.5 +.1");
    EXPECT_EQ(h7->count, 0);
    EXPECT_EQ(h7->text, "");
    EXPECT_EQ(h7->tolerance, Form::FitClass);
    EXPECT_EQ(h7->fit, "H7");
}

// A hole feature definition that names a dimension where its lengths go is
// damaged: it is left out with one warning naming it (its occurrence with
// it), and the dimensions beside it are read as before.
TEST(PmiStepText, ADamagedHoleFeatureIsNamedAndLeftOut) {
    std::string path = Path("pmi_features.stp");
    PmiFile f = PlateForPmi(path);
    ASSERT_FALSE(f.mm.empty());
    WritePmi(f,
             SizeEntity(90000, f.six, "6.", f.mm, f.context) +
                 "#90600 = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION('cb','',#90000);\n"
                 "#90601 = COUNTERBORE_HOLE_OCCURRENCE('cb 1','',#4,.T.,#90600);\n",
             path);
    orvelt::model::ImportStats stats;
    orvelt::part::Part part = Import(path, &stats);
    ASSERT_TRUE(ById(part, 90000));
    EXPECT_TRUE(part.hole_features.empty());
    ASSERT_EQ(stats.warnings.size(), 1u);
    EXPECT_NE(stats.warnings[0].find("left out 1 hole feature entity that could not be read (first #90600 "
                                     "SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION: it gives 0 lengths where its kind gives 4)"),
              std::string::npos)
        << stats.warnings[0];
}

// A note on the Ø6 holes' shape aspect, its words in the aspect's property
// as NIST's files keep them, is read with those holes' faces; a callout on
// the Ø6.5 holes' aspect that presents a dimension is that dimension's, no
// note.
TEST(PmiStepText, NotesOnFacesAndNotTheDimensionsCallouts) {
    std::string path = Path("pmi_notes.stp");
    PmiFile f = PlateForPmi(path);
    ASSERT_FALSE(f.mm.empty() || f.context.empty());
    auto callout = [&](int id, const std::string& aspect, const std::string& words, const std::string& presents) {
        auto at = [&](int k) { return "#" + std::to_string(id + k); };
        std::string text = at(0) + " = DRAUGHTING_CALLOUT('Text',());\n" + at(1) +
                           " = DRAUGHTING_MODEL_ITEM_ASSOCIATION('',''," + aspect + "," + at(2) + "," + at(0) + ");\n" +
                           at(2) + " = DRAUGHTING_MODEL('',(" + at(0) + ")," + f.context + ");\n" + at(3) +
                           " = PROPERTY_DEFINITION('',$," + aspect + ");\n" + at(4) +
                           " = PROPERTY_DEFINITION_REPRESENTATION(" + at(3) + "," + at(5) + ");\n" + at(5) +
                           " = REPRESENTATION('',(" + at(6) + ")," + f.context + ");\n" + at(6) +
                           " = DESCRIPTIVE_REPRESENTATION_ITEM('','" + words + "');\n";
        if (!presents.empty())
            text += at(7) + " = DRAUGHTING_MODEL_ITEM_ASSOCIATION('PMI representation to presentation link',''," +
                    presents + "," + at(2) + "," + at(0) + ");\n";
        return text;
    };
    WritePmi(f,
             SizeEntity(90000, f.bigger, "6.5", f.mm, f.context) + callout(90700, f.six, "4X M6x1-6H", "") +
                 callout(90800, f.bigger, "6.5 THRU", "#90000"),
             path);
    orvelt::model::ImportStats stats;
    orvelt::part::Part part = Import(path, &stats);
    EXPECT_TRUE(stats.warnings.empty()) << stats.warnings.front();
    ASSERT_EQ(part.notes.size(), 1u);
    EXPECT_EQ(part.notes[0].id, 90700);
    EXPECT_EQ(part.notes[0].text, "4X M6x1-6H");
    std::vector<int> six = CylinderFaces(PmiPlate(), 6, true);
    EXPECT_EQ(std::set<int>(part.notes[0].faces.begin(), part.notes[0].faces.end()), std::set<int>(six.begin(), six.end()));
}
