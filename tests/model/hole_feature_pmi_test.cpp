// Hole feature definitions of an AP242 file's PMI and their occurrences:
// read from hand-written STEP text on a plate made here, checked against
// the recognised holes, and reported by the orvelt command.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "../support/command_run.h"
#include "count/pmi_check.h"
#include "model/import_model.h"
#include "model_fixtures.h"

namespace {

using orvelt::part::HoleFeature;
using model_fixtures::Path;
using Status = orvelt::HoleFeatureCheck::Status;

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const double kX[] = {20, 40, 60, 80};

// 100 x 60 x 10 mm with four Ø6.6 holes counterbored Ø11 to 6.4 along Y 30.
TopoDS_Shape CounterboredPlate() {
    std::vector<model_fixtures::Hole> holes;
    for (double x : kX) holes.push_back(model_fixtures::At(x, 30, 6.6, 11, 6.4));
    return model_fixtures::Plate(100, 60, 10, holes);
}

// The hole walls (cylinders with material outside) whose axis is at x.
std::vector<int> WallsAt(const TopoDS_Shape& shape, double x) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<int> out;
    for (int i = 1; i <= faces.Extent(); ++i) {
        BRepAdaptor_Surface s(TopoDS::Face(faces(i)));
        if (s.GetType() == GeomAbs_Cylinder && std::abs(s.Cylinder().Location().X() - x) < 1e-9) out.push_back(i);
    }
    return out;
}

// The plate as AP242 text with a shape aspect on the walls of each hole (the
// XDE writer's, its dimensions taken out), for the hole features to tie to.
struct PlateText {
    std::string text;
    std::string mm, shape;            // the mm unit and the product definition shape: "#12"
    std::string radian;               // the plane angle unit
    std::vector<std::string> aspects; // one per hole, in kX's order
    std::vector<std::string> usages;  // of each aspect: "#rep,#item" of its first geometric item usage
};

PlateText Plate(const std::string& path) {
    TopoDS_Shape plate = CounterboredPlate();
    std::vector<model_fixtures::Dimension> dims;
    for (double x : kX) dims.push_back({WallsAt(plate, x), 1});
    model_fixtures::WriteStepWithDimensions(plate, dims, path);
    PlateText p;
    p.text = Text(path);
    std::regex size(R"(DIMENSIONAL_SIZE\((#\d+),'diameter'\))");
    for (auto it = std::sregex_iterator(p.text.begin(), p.text.end(), size); it != std::sregex_iterator(); ++it) {
        std::string aspect = (*it)[1];
        p.aspects.push_back(aspect);
        // The writer makes an aspect of several faces a composite of one
        // aspect per face: the usage of its first part's face then.
        std::smatch m, part;
        std::string of = aspect;
        if (std::regex_search(p.text, part, std::regex("SHAPE_ASPECT_RELATIONSHIP\\('[^']*',(?:'[^']*'|\\$)," + aspect + ",(#\\d+)\\)")))
            of = part[1];
        std::regex usage("GEOMETRIC_ITEM_SPECIFIC_USAGE\\('[^']*',(?:'[^']*'|\\$)," + of + ",(#\\d+,#\\d+)\\)");
        p.usages.push_back(std::regex_search(p.text, m, usage) ? std::string(m[1]) : "");
    }
    std::smatch m;
    if (std::regex_search(p.text, m, std::regex(R"((#\d+) = \( LENGTH_UNIT\(\) NAMED_UNIT\(\*\) SI_UNIT\(\.MILLI\.,\.METRE\.\) \);)")))
        p.mm = m[1];
    if (std::regex_search(p.text, m, std::regex(R"((#\d+) = PRODUCT_DEFINITION_SHAPE)"))) p.shape = m[1];
    if (std::regex_search(p.text, m, std::regex(R"((#\d+) = \( NAMED_UNIT\(\*\) PLANE_ANGLE_UNIT\(\) SI_UNIT\(\$,\.RADIAN\.\) \);)")))
        p.radian = m[1];
    p.text = std::regex_replace(
        p.text, std::regex(R"(#\d+ = (DIMENSIONAL_SIZE|DIMENSIONAL_CHARACTERISTIC_REPRESENTATION|PLUS_MINUS_TOLERANCE)\([^;]*;\n)"),
        "");
    return p;
}

void Write(const PlateText& p, const std::string& entities, const std::string& path) {
    std::string text = p.text;
    text.insert(text.find("ENDSEC;", text.find("DATA;")), entities);
    std::ofstream(path, std::ios::binary) << text;
}

std::string Length(int id, const std::string& value, const std::string& unit) {
    return "#" + std::to_string(id) + " = POSITIVE_LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(" + value + ")," +
           unit + ");\n";
}

// A counterbore definition #id with its lengths at #id+1.. and ±0.1 on its
// drill; "" for a depth leaves the drill through.
std::string Counterbore(int id, const PlateText& p, const std::string& drill, const std::string& cb,
                        const std::string& cb_depth, const std::string& depth = "") {
    auto at = [&](int k) { return "#" + std::to_string(id + k); };
    std::string text = "#" + std::to_string(id) + " = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION('cb',''," + at(1) +
                       ",$," + at(2) + ",$," + (depth.empty() ? "$" : at(6)) + ",$," + at(3) + "," + at(4) + "," +
                       (depth.empty() ? ".T." : ".F.") + ");\n";
    text += Length(id + 1, cb_depth, p.mm) + Length(id + 2, cb, p.mm) + Length(id + 3, drill, p.mm);
    text += at(4) + " = TOLERANCE_VALUE(" + at(5) + "," + at(7) + ");\n" + at(5) +
            " = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(-0.1)," + p.mm + ");\n" + at(7) +
            " = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.1)," + p.mm + ");\n";
    if (!depth.empty()) text += Length(id + 6, depth, p.mm);
    return text;
}

// Occurrences of definition #definition on the first `n` holes from #id on:
// the last tied by a geometric item usage of its own, the others through a
// shape aspect relationship to the hole's aspect.
std::string Occurrences(int id, int definition, const PlateText& p, size_t n) {
    std::string text;
    for (size_t k = 0; k < n; ++k) {
        std::string o = "#" + std::to_string(id + 2 * k), link = "#" + std::to_string(id + 2 * k + 1);
        text += o + " = COUNTERBORE_HOLE_OCCURRENCE('cb " + std::to_string(k + 1) + "',''," + p.shape + ",.T.,#" +
                std::to_string(definition) + ");\n";
        if (k + 1 == n && !p.usages[k].empty())
            text += link + " = GEOMETRIC_ITEM_SPECIFIC_USAGE('','',"+ o + "," + p.usages[k] + ");\n";
        else
            text += link + " = SHAPE_ASPECT_RELATIONSHIP('',''," + o + "," + p.aspects[k] + ");\n";
    }
    return text;
}

struct Checked {
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    orvelt::PmiCheck check;
};

Checked Check(const std::string& path) {
    Checked c;
    c.part = orvelt::model::ImportModel(path, orvelt::model::ImportOptions(), &c.stats);
    c.check = orvelt::CheckPmi(c.part, orvelt::PmiHoles(c.part), {});
    return c;
}

std::vector<int> AllHoles(const orvelt::part::Part& part) {
    std::vector<int> ids;
    for (const orvelt::part::Hole& h : part.holes) ids.push_back(h.id);
    return ids;
}

}  // namespace

// A counterbore definition read with its values, units and tolerance, its
// four occurrences tied to the four holes (through shape aspects and a
// geometric item usage of its own); no warning: the links to the
// occurrences are no damage.
TEST(HoleFeaturePmi, ACounterboreDefinitionThatAgrees) {
    std::string path = Path("hf_agrees.stp");
    PlateText p = Plate(path);
    ASSERT_EQ(p.aspects.size(), 4u);
    ASSERT_FALSE(p.mm.empty() || p.shape.empty() || p.usages[3].empty());
    Write(p, Counterbore(91000, p, "6.6", "11.", "6.4") + Occurrences(91100, 91000, p, 4), path);
    Checked c = Check(path);
    EXPECT_TRUE(c.stats.warnings.empty()) << c.stats.warnings.front();
    ASSERT_EQ(c.part.hole_features.size(), 1u);
    const HoleFeature& f = c.part.hole_features[0];
    EXPECT_EQ(f.id, 91000);
    EXPECT_EQ(f.kind, HoleFeature::Kind::Counterbore);
    EXPECT_EQ(f.unit, "mm");
    EXPECT_TRUE(f.through);
    EXPECT_DOUBLE_EQ(f.diameter.nominal, 6.6);
    EXPECT_EQ(f.diameter.tolerance, HoleFeature::Value::Tolerance::Deviations);
    EXPECT_DOUBLE_EQ(f.diameter.lower, -0.1);
    EXPECT_DOUBLE_EQ(f.counter_diameter.nominal, 11);
    EXPECT_DOUBLE_EQ(f.counter_depth.nominal, 6.4);
    EXPECT_FALSE(f.depth.given);
    ASSERT_EQ(f.occurrences.size(), 4u);
    for (const HoleFeature::Occurrence& o : f.occurrences) EXPECT_GE(o.faces.size(), 1u) << o.id;
    ASSERT_EQ(c.check.features.size(), 1u);
    const orvelt::HoleFeatureCheck& check = c.check.features[0];
    EXPECT_EQ(check.status, Status::Agrees) << orvelt::FeatureStatusName(check.status);
    EXPECT_EQ(check.holes, AllHoles(c.part));
    EXPECT_TRUE(check.problems.empty());
    EXPECT_TRUE(c.check.undimensioned.empty());
}

// Each kind of definition as files write it, read by the type and order of
// its parameters: lengths in the unit each names (inch here), angles in
// degrees from a radian or a degree unit, a conical bottom with its angle,
// a composite named by its parts.
TEST(HoleFeaturePmi, EachKindReadByTypeAndOrder) {
    std::string path = Path("hf_kinds.stp");
    PlateText p = Plate(path);
    ASSERT_FALSE(p.mm.empty() || p.radian.empty());
    std::string units =
        "#99001 = ( CONVERSION_BASED_UNIT('INCH',#99002) LENGTH_UNIT() NAMED_UNIT(#99003) );\n"
        "#99002 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4)," + p.mm + ");\n"
        "#99003 = DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n"
        "#99010 = ( CONVERSION_BASED_UNIT('DEGREE',#99011) NAMED_UNIT(#99012) PLANE_ANGLE_UNIT() );\n"
        "#99011 = PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925199433)," + p.radian + ");\n"
        "#99012 = DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.);\n";
    std::string entities =
        units +
        // A blind round hole with a drill point of 118 degrees, in radians.
        "#94000 = BASIC_ROUND_HOLE('drilled','',#94001,$,#94002,$,.F.,#94003);\n" + Length(94001, "12.", p.mm) +
        Length(94002, "5.", p.mm) + "#94003 = CONICAL_HOLE_BOTTOM('','',#94004,$);\n"
        "#94004 = PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(2.05948851735331)," + p.radian + ");\n"
        // A countersink in inch, its angle in degrees, the drill through.
        "#94100 = SIMPLIFIED_COUNTERSINK_HOLE_DEFINITION('csk','',#94101,#94102,#94104,$,#94103,$,.T.);\n" +
        Length(94101, "0.354", "#99001") + "#94102 = PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(90.),#99010);\n" +
        // The angle's tolerance, which is not read: it is not the drill's.
        "#94104 = TOLERANCE_VALUE(#94105,#94106);\n"
        "#94105 = PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(-1.),#99010);\n"
        "#94106 = PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(1.),#99010);\n" +
        Length(94103, "0.177", "#99001") +
        // A spotface named by its parts: the spotface, then the drill.
        "#94200 = SIMPLIFIED_SPOTFACE_HOLE_DEFINITION('sf','',#94201,#94202);\n"
        "#94201 = BASIC_ROUND_HOLE('spotface','',#94203,$,#94204,$,.F.);\n"
        "#94202 = BASIC_ROUND_HOLE('drill','',$,$,#94205,$,.T.,#94206);\n" +
        Length(94203, "1.", p.mm) + Length(94204, "12.", p.mm) + Length(94205, "6.", p.mm) +
        "#94206 = FLAT_HOLE_BOTTOM('','');\n";
    Write(p, entities, path);
    Checked c = Check(path);
    EXPECT_TRUE(c.stats.warnings.empty()) << c.stats.warnings.front();
    ASSERT_EQ(c.part.hole_features.size(), 3u);  // the spotface's parts are read with it
    std::map<int, const HoleFeature*> by_id;
    for (const HoleFeature& f : c.part.hole_features) by_id[f.id] = &f;
    ASSERT_TRUE(by_id.count(94000) && by_id.count(94100) && by_id.count(94200));
    const HoleFeature& drilled = *by_id[94000];
    EXPECT_EQ(drilled.kind, HoleFeature::Kind::Round);
    EXPECT_FALSE(drilled.through);
    EXPECT_DOUBLE_EQ(drilled.depth.nominal, 12);
    EXPECT_DOUBLE_EQ(drilled.diameter.nominal, 5);
    EXPECT_EQ(drilled.bottom, HoleFeature::Bottom::DrillPoint);
    EXPECT_NEAR(drilled.point_angle.nominal, 118, 1e-9);
    const HoleFeature& sink = *by_id[94100];
    EXPECT_EQ(sink.kind, HoleFeature::Kind::Countersink);
    EXPECT_EQ(sink.unit, "inch");
    EXPECT_TRUE(sink.through);
    EXPECT_DOUBLE_EQ(sink.diameter.nominal, 0.177);
    EXPECT_DOUBLE_EQ(sink.counter_diameter.nominal, 0.354);
    EXPECT_NEAR(sink.countersink_angle.nominal, 90, 1e-9);
    EXPECT_EQ(sink.countersink_angle.tolerance, HoleFeature::Value::Tolerance::Unread);
    EXPECT_EQ(sink.diameter.tolerance, HoleFeature::Value::Tolerance::None);
    EXPECT_EQ(sink.counter_diameter.tolerance, HoleFeature::Value::Tolerance::None);
    const HoleFeature& spot = *by_id[94200];
    EXPECT_EQ(spot.kind, HoleFeature::Kind::Spotface);
    EXPECT_DOUBLE_EQ(spot.counter_diameter.nominal, 12);
    EXPECT_DOUBLE_EQ(spot.counter_depth.nominal, 1);
    EXPECT_DOUBLE_EQ(spot.diameter.nominal, 6);
    EXPECT_TRUE(spot.through);
    EXPECT_EQ(spot.bottom, HoleFeature::Bottom::Flat);
}

// An occurrence with no faces, placed by an axis: it ties to the hole on
// that axis line (whichever way the axis points), and to no other.
TEST(HoleFeaturePmi, AnOccurrencePlacedByItsAxis) {
    std::string path = Path("hf_placed.stp");
    PlateText p = Plate(path);
    ASSERT_FALSE(p.shape.empty());
    std::string entities = Counterbore(91000, p, "6.6", "11.", "6.4") +
                           "#95000 = COUNTERBORE_HOLE_OCCURRENCE('placed',''," + p.shape + ",.T.,#91000,#95001);\n"
                           "#95001 = AXIS2_PLACEMENT_3D('',#95002,#95003,$);\n"
                           "#95002 = CARTESIAN_POINT('',(40.,30.,10.));\n"
                           "#95003 = DIRECTION('',(0.,0.,-1.));\n";
    Write(p, entities, path);
    Checked c = Check(path);
    ASSERT_EQ(c.check.features.size(), 1u);
    const orvelt::HoleFeatureCheck& check = c.check.features[0];
    ASSERT_EQ(check.holes.size(), 1u);
    const orvelt::part::Hole* hole = nullptr;
    for (const orvelt::part::Hole& h : c.part.holes)
        if (h.id == check.holes[0]) hole = &h;
    ASSERT_TRUE(hole);
    EXPECT_NEAR(hole->entry[0], 40, 1e-9);
    EXPECT_NEAR(hole->entry[1], 30, 1e-9);
    EXPECT_EQ(check.status, Status::CountDiffers);  // one occurrence, four holes of its machining
    EXPECT_EQ(check.holes_of_kind, 4u);
}

// Each fault of a definition against the same four holes: the finding, and
// the value it names with the model's.
TEST(HoleFeaturePmi, DefinitionsTheHolesDoNotKeepTo) {
    PlateText p = Plate(Path("hf_base.stp"));
    ASSERT_EQ(p.aspects.size(), 4u);
    struct Case {
        const char* name;
        std::string entities;
        Status status;
        orvelt::FeatureMismatch::What what;
        double model;                 // the model's value named, 0 for a form
    } cases[] = {
        {"wrong_drill", Counterbore(91000, p, "6.", "11.", "6.4") + Occurrences(91100, 91000, p, 4),
         Status::OutOfTolerance, orvelt::FeatureMismatch::What::Diameter, 6.6},
        {"blind_on_through", Counterbore(91000, p, "6.6", "11.", "6.4", "8.") + Occurrences(91100, 91000, p, 4),
         Status::Differs, orvelt::FeatureMismatch::What::Through, 0},
        {"wrong_counterbore", Counterbore(91000, p, "6.6", "10.", "6.4") + Occurrences(91100, 91000, p, 4),
         Status::OffNominal, orvelt::FeatureMismatch::What::CounterDiameter, 11},
    };
    for (const Case& k : cases) {
        std::string path = Path(std::string("hf_") + k.name + ".stp");
        Write(p, k.entities, path);
        Checked c = Check(path);
        ASSERT_EQ(c.check.features.size(), 1u) << k.name;
        const orvelt::HoleFeatureCheck& check = c.check.features[0];
        EXPECT_EQ(check.status, k.status) << k.name << ": " << orvelt::FeatureStatusName(check.status);
        ASSERT_EQ(check.mismatches.size(), 1u) << k.name;
        EXPECT_EQ(check.mismatches[0].what, k.what) << k.name;
        if (k.model != 0) {
            EXPECT_EQ(check.mismatches[0].model, std::vector<double>{k.model}) << k.name;
        }
        EXPECT_EQ(check.holes.size(), 4u) << k.name;
    }
}

// Three occurrences over four holes of the definition's machining: the
// count differs, and the fourth hole is named.
TEST(HoleFeaturePmi, ThreeOccurrencesOverFourHoles) {
    std::string path = Path("hf_count.stp");
    PlateText p = Plate(path);
    ASSERT_EQ(p.aspects.size(), 4u);
    Write(p, Counterbore(91000, p, "6.6", "11.", "6.4") + Occurrences(91100, 91000, p, 3), path);
    Checked c = Check(path);
    ASSERT_EQ(c.check.features.size(), 1u);
    const orvelt::HoleFeatureCheck& check = c.check.features[0];
    EXPECT_EQ(check.status, Status::CountDiffers);
    EXPECT_EQ(check.holes.size(), 3u);
    EXPECT_EQ(check.holes_of_kind, 4u);
    ASSERT_EQ(check.others_of_kind.size(), 1u);
    EXPECT_EQ(std::count(check.holes.begin(), check.holes.end(), check.others_of_kind[0]), 0);
}

// A damaged definition (a direction where a length goes) and an occurrence
// of nothing are left out with one warning naming the first; the sound
// definition beside them is read and checked as before, and the damaged one
// never stands for a hole.
TEST(HoleFeaturePmi, DamagedEntitiesAreNamedAndLeftOut) {
    std::string path = Path("hf_damaged.stp");
    PlateText p = Plate(path);
    ASSERT_EQ(p.aspects.size(), 4u);
    std::string damaged =
        "#92000 = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION('bad','',#92001,$,#92001,$,$,$,#92001,$,.T.);\n"
        "#92001 = DIRECTION('',(0.,0.,1.));\n"
        "#92002 = COUNTERBORE_HOLE_OCCURRENCE('bad 1',''," + p.shape + ",.T.,#92000);\n"
        "#92003 = SHAPE_ASPECT_RELATIONSHIP('','',#92002," + p.aspects[0] + ");\n"
        "#92004 = BASIC_ROUND_HOLE('short','');\n"
        "#92005 = BASIC_ROUND_HOLE_OCCURRENCE('none','',"+ p.shape + ",.T.,#92001);\n";
    Write(p, Counterbore(91000, p, "6.6", "11.", "6.4") + Occurrences(91100, 91000, p, 4) + damaged, path);
    Checked c = Check(path);
    ASSERT_EQ(c.stats.warnings.size(), 1u);
    EXPECT_NE(c.stats.warnings[0].find("left out 3 hole feature entities that could not be read (first #92000 "
                                       "SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION: it gives 0 lengths where its kind "
                                       "gives 4)"),
              std::string::npos)
        << c.stats.warnings[0];
    ASSERT_EQ(c.part.hole_features.size(), 1u);
    EXPECT_EQ(c.part.hole_features[0].id, 91000);
    ASSERT_EQ(c.check.features.size(), 1u);
    EXPECT_EQ(c.check.features[0].status, Status::Agrees);
}

// Damage of every kind a definition can carry: each is named in the
// warning and stands for no hole, and nothing crashes.
TEST(HoleFeaturePmi, EveryDamageIsNamed) {
    PlateText p = Plate(Path("hf_damage_base.stp"));
    ASSERT_FALSE(p.mm.empty());
    struct Case {
        const char* name;
        std::string entities;
        const char* why;
    } cases[] = {
        {"no parameters", "#97000 = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION();\n", "it gives 0 lengths"},
        {"a reference to nothing", "#97000 = BASIC_ROUND_HOLE('a','',#99999,.T.);\n", "it gives 0 lengths"},
        {"a length of no size",
         "#97000 = BASIC_ROUND_HOLE('a','',$,$,#97001,$,.T.);\n" + Length(97001, "-5.", p.mm),
         "its diameter is no length above 0"},
        {"itself as its part", "#97000 = BASIC_ROUND_HOLE('a','',#97000,.T.);\n", "its parts are composite"},
        {"a cycle of composites",
         "#97000 = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION('a','',#97001,#97002);\n"
         "#97001 = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION('b','',#97000,#97002);\n"
         "#97002 = BASIC_ROUND_HOLE('c','',$,$,#97003,$,.T.);\n" + Length(97003, "6.6", p.mm),
         "its parts are composite"},
        {"a composite of one part",
         "#97000 = SIMPLIFIED_COUNTERBORE_HOLE_DEFINITION('a','',#97002);\n"
         "#97002 = BASIC_ROUND_HOLE('c','',$,$,#97003,$,.T.);\n" + Length(97003, "6.6", p.mm),
         "it names 1 round hole as its parts"},
        {"an occurrence of nothing", "#97000 = BASIC_ROUND_HOLE_OCCURRENCE('o','',$,.T.,$);\n",
         "it names no hole definition"},
    };
    for (const Case& k : cases) {
        std::string path = Path("hf_damage.stp");
        Write(p, k.entities, path);
        Checked c = Check(path);
        ASSERT_EQ(c.stats.warnings.size(), 1u) << k.name;
        EXPECT_NE(c.stats.warnings[0].find("(first #97000 "), std::string::npos) << k.name << ": " << c.stats.warnings[0];
        EXPECT_NE(c.stats.warnings[0].find(k.why), std::string::npos) << k.name << ": " << c.stats.warnings[0];
        for (const HoleFeature& f : c.part.hole_features) EXPECT_NE(f.id, 97000) << k.name;
        for (const HoleFeature& f : c.part.hole_features) EXPECT_NE(f.id, 97001) << k.name;
    }
}

// What does not add up in a definition on its own is the file's problem,
// listed apart from the holes' findings.
TEST(HoleFeaturePmi, ProblemsOfADefinitionOnItsOwn) {
    using Kind = orvelt::FeatureProblem::Kind;
    auto value = [](double v) {
        HoleFeature::Value x;
        x.given = true;
        x.nominal = v;
        return x;
    };
    HoleFeature narrow;
    narrow.kind = HoleFeature::Kind::Counterbore;
    narrow.through = true;
    narrow.diameter = value(6.6), narrow.counter_diameter = value(5), narrow.counter_depth = value(2);
    HoleFeature deep = narrow;
    deep.through = false;
    deep.counter_diameter = value(11), deep.counter_depth = value(12), deep.depth = value(10);
    HoleFeature pointless;
    pointless.diameter = value(5), pointless.depth = value(10);
    pointless.bottom = HoleFeature::Bottom::DrillPoint;
    HoleFeature wide_point = pointless;
    wide_point.point_angle = value(190);
    HoleFeature flat_sink;
    flat_sink.kind = HoleFeature::Kind::Countersink;
    flat_sink.through = true;
    flat_sink.diameter = value(4.5), flat_sink.counter_diameter = value(9), flat_sink.countersink_angle = value(180);
    HoleFeature sound = narrow;
    sound.counter_diameter = value(11);
    struct Case {
        const char* name;
        HoleFeature feature;
        std::vector<Kind> problems;
    } cases[] = {
        {"counterbore narrower than its drill", narrow, {Kind::CounterNotWider}},
        {"counterbore deeper than its hole", deep, {Kind::CounterNotShallower}},
        {"drill point without an angle", pointless, {Kind::PointWithoutAngle}},
        {"drill point of 190 degrees", wide_point, {Kind::ImpossiblePointAngle}},
        {"countersink of 180 degrees", flat_sink, {Kind::CountersinkAngle}},
        {"a sound counterbore", sound, {}},
    };
    for (const Case& k : cases) {
        std::vector<Kind> found;
        for (const orvelt::FeatureProblem& p : orvelt::DefinitionProblems(k.feature)) found.push_back(p.kind);
        EXPECT_EQ(found, k.problems) << k.name;
    }
}

// The command: the transcript's lines (in ASCII too), the JSON's
// hole_features beside the dimensions, the file's problems apart; and a part
// file keeps the features, so that it is checked the same.
TEST(HoleFeaturePmi, TheCommandReportsThem) {
    std::string path = Path("hf_command.stp");
    PlateText p = Plate(path);
    ASSERT_EQ(p.aspects.size(), 4u);
    Write(p,
          Counterbore(91000, p, "6.", "11.", "6.4") + Occurrences(91100, 91000, p, 4) +
              Counterbore(93000, p, "6.6", "5.", "6.4") + Occurrences(93100, 93000, p, 0),
          path);
    std::string json = Path("hf_command.json");
    command_run::Result r = command_run::Run(std::string(ORVELT_COMMAND) + " count --no-cache --quiet --ascii '" +
                                                 path + "' --json '" + json + "'",
                                             model_fixtures::TempDir());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("PMI check: 2 hole features, 0 agree\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  #91000 counterbore DIA 6 +/-0.1 THRU CBORE DIA 11 DEPTH 6.4 mm, 4 occurrences: A1-A4: "
                         "out of tolerance: drill diameter: the model's DIA 6.6, the definition allows DIA 5.9 to 6.1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Problems of the file's PMI (not of the part):\n  #93000 counterbore DIA 6.6 +/-0.1 THRU "
                         "CBORE DIA 5 DEPTH 6.4 mm: its counterbore (DIA 5) is not wider than its drill (DIA 6.6)\n"),
              std::string::npos)
        << r.out;
    nlohmann::json j = nlohmann::json::parse(Text(json));
    const nlohmann::json& features = j["pmi"]["hole_features"];
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0]["id"], "#91000");
    EXPECT_EQ(features[0]["status"], "out of tolerance");
    EXPECT_EQ(features[0]["tags"], nlohmann::json({"A1", "A2", "A3", "A4"}));
    EXPECT_EQ(features[0]["diameter"]["nominal"], 6.0);
    EXPECT_EQ(features[1]["status"], "no faces");
    EXPECT_EQ(features[1]["problems"].size(), 1u);
    // The chart table names each hole's definition as it names its dimensions.
    std::string table = Path("hf_command.table.json");
    r = command_run::Run(std::string(ORVELT_COMMAND) + " count --no-cache --quiet '" + path + "' --table '" + table + "'",
                         model_fixtures::TempDir());
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json chart = nlohmann::json::parse(Text(table));
    const nlohmann::json& holes = chart["holes"];
    ASSERT_EQ(holes.size(), 4u);
    for (const nlohmann::json& h : holes) {
        EXPECT_EQ(h["pmi"], nlohmann::json({"#91000"})) << h["tag"];
        EXPECT_EQ(h["tolerance"], nlohmann::json({"counterbore \u00d86 \u00b10.1 THRU \u2334 \u00d811 \u21a7 6.4 mm"}))
            << h["tag"];
    }

    // The 3D page notes each hole's definition and its finding beside its row.
    std::string page = Path("hf_command.html");
    r = command_run::Run(std::string(ORVELT_COMMAND) + " count --no-cache --quiet '" + path + "' --html '" + page + "'",
                         model_fixtures::TempDir());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Text(page).find("PMI #91000 counterbore \u00d86 \u00b10.1 THRU \u2334 \u00d811 \u21a7 6.4 mm: out of tolerance"),
              std::string::npos);

    std::string part = Path("hf_command.part.json");
    r = command_run::Run(std::string(ORVELT_COMMAND) + " import --no-cache '" + path + "' -o '" + part + "'",
                         model_fixtures::TempDir());
    ASSERT_EQ(r.status, 0) << r.err;
    command_run::Result again = command_run::Run(
        std::string(ORVELT_COMMAND) + " count --quiet --ascii '" + part + "'", model_fixtures::TempDir());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("#91000 counterbore DIA 6 +/-0.1 THRU CBORE DIA 11 DEPTH 6.4 mm, 4 occurrences: A1-A4: "
                             "out of tolerance"),
              std::string::npos)
        << again.out;
}
