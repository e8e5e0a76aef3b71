// The model importer on small models made here with OpenCASCADE: what a
// part model holds for counterbored holes, split rims, partial arcs, tilted
// holes and inch parts, in the three file formats; and the errors for bad files.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeCircle.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>

#include "hostsim/ascii_case.h"
#include "model/import_model.h"
#include "model_fixtures.h"
#include "part_census.h"

namespace {

using orvelt::model::ImportError;
using orvelt::model::ImportModel;
using orvelt::model::ImportOptions;
using orvelt::model::ImportStats;
using orvelt::part::ObjectKind;
using orvelt::part::Part;
using model_fixtures::Hole;

using model_fixtures::At;
using model_fixtures::Path;

// 100 x 60 x 10 mm: three Ø6.6 holes counterbored Ø11 deep 4, one plain Ø5.
TopoDS_Shape CounterboredPlate() {
    return model_fixtures::Plate(100, 60, 10,
                                 {At(20, 30, 6.6, 11, 4), At(50, 30, 6.6, 11, 4),
                                  At(80, 30, 6.6, 11, 4), At(50, 50, 5)});
}

Part Import(const std::string& path, ImportStats* stats = nullptr, bool raw = false,
            ImportOptions::Units units = ImportOptions::Units::Model) {
    ImportOptions options;
    options.raw_edges = raw;
    options.units = units;
    return ImportModel(path, options, stats);
}

const orvelt::part::Object* FindCircle(const Part& part, double d, double x, double y, double z) {
    for (const orvelt::part::Object& o : part.objects) {
        if (!orvelt::part::IsArcKind(o) || std::fabs(2 * o.radius - d) > 1e-6) continue;
        double c[3];
        orvelt::part::ArcCentre(o, c);
        if (std::fabs(c[0] - x) < 1e-6 && std::fabs(c[1] - y) < 1e-6 && std::fabs(c[2] - z) < 1e-6)
            return &o;
    }
    return nullptr;
}

// ---- counterbored plate, in each format ----

struct FormatCase {
    const char* file;
    void (*write)(const TopoDS_Shape&, const std::string&);
};

void Step(const TopoDS_Shape& s, const std::string& p) { model_fixtures::WriteStep(s, p); }
void Iges(const TopoDS_Shape& s, const std::string& p) { model_fixtures::WriteIges(s, p); }

class CounterboredPlateIn : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CounterboredPlateIn, HoldsEveryRimOnceAsAFullCircularEdge) {
    std::string path = Path(GetParam().file);
    GetParam().write(CounterboredPlate(), path);
    ImportStats stats;
    Part part = Import(path, &stats);
    SCOPED_TRACE(census::Describe(part));
    // Each counterbored hole: Ø6.6 at the bottom and at the counterbore floor,
    // Ø11 at the floor and at the top.
    EXPECT_EQ(census::Count(part, 6.6, 'Z', true), 6);
    EXPECT_EQ(census::Count(part, 11, 'Z', true), 6);
    EXPECT_EQ(census::Count(part, 5, 'Z', true), 2);
    EXPECT_EQ(stats.circular_edges, 14);
    EXPECT_EQ(stats.free_circles, 0);
    EXPECT_EQ(stats.arcs_joined, 0);
    EXPECT_EQ(stats.solids, 1);
    EXPECT_EQ(stats.unit, "mm");
    EXPECT_EQ(stats.edges, static_cast<int>(part.objects.size()));
    int linear = 0;
    for (const orvelt::part::Object& o : part.objects) {
        EXPECT_EQ(o.kind, ObjectKind::Edge);
        if (o.edge_type == orvelt::part::kLinearEdge) {
            ++linear;
            EXPECT_FALSE(o.has_arc);
        }
    }
    // The box's 12 edges and the seam line of each of the 7 cylinder faces.
    EXPECT_EQ(linear, 12 + 7);

    const orvelt::part::Object* top = FindCircle(part, 11, 20, 30, 10);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->start_angle, 0.0);
    EXPECT_EQ(top->end_angle, 6.283185307179586);
    EXPECT_TRUE(top->has_arc);
    EXPECT_EQ(top->edge_type, orvelt::part::kCircularEdge);
}

INSTANTIATE_TEST_SUITE_P(Formats, CounterboredPlateIn,
                         ::testing::Values(FormatCase{"cb.step", Step}, FormatCase{"cb.igs", Iges},
                                           FormatCase{"cb.brep", model_fixtures::WriteBrep}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             std::string ext = std::strrchr(info.param.file, '.') + 1;
                             return ext;
                         });

TEST(ImportModel, ArcRecordIsAnOrthonormalPlacementWithTheCentreInItsOwnCoordinates) {
    std::string path = Path("record.brep");
    model_fixtures::WriteBrep(CounterboredPlate(), path);
    Part part = Import(path);
    int circles = 0;
    for (const orvelt::part::Object& o : part.objects) {
        if (!o.has_arc) continue;
        ++circles;
        const double* m = o.matrix;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                double dot = m[3 * a] * m[3 * b] + m[3 * a + 1] * m[3 * b + 1] + m[3 * a + 2] * m[3 * b + 2];
                EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-12) << "tag " << o.tag;
            }
        // Right-handed: X × Y = Z.
        EXPECT_NEAR(m[1] * m[5] - m[2] * m[4], m[6], 1e-12);
        EXPECT_NEAR(m[2] * m[3] - m[0] * m[5], m[7], 1e-12);
        EXPECT_NEAR(m[0] * m[4] - m[1] * m[3], m[8], 1e-12);
        double c[3];
        orvelt::part::ArcCentre(o, c);
        EXPECT_TRUE(std::fabs(c[2]) < 1e-9 || std::fabs(c[2] - 6) < 1e-9 || std::fabs(c[2] - 10) < 1e-9)
            << "tag " << o.tag << " z " << c[2];
    }
    EXPECT_EQ(circles, 14);
}

TEST(ImportModel, TagsStartAtOneAndTheSameFileGivesTheSameObjects) {
    std::string path = Path("tags.step");
    model_fixtures::WriteStep(CounterboredPlate(), path);
    Part a = Import(path), b = Import(path);
    ASSERT_EQ(a.objects.size(), b.objects.size());
    ASSERT_FALSE(a.objects.empty());
    EXPECT_EQ(a.objects.front().tag, 1);
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const orvelt::part::Object &x = a.objects[i], &y = b.objects[i];
        if (i > 0) {
            EXPECT_GT(x.tag, a.objects[i - 1].tag);
        }
        EXPECT_EQ(x.tag, y.tag);
        EXPECT_EQ(x.edge_type, y.edge_type);
        EXPECT_EQ(std::memcmp(x.matrix, y.matrix, sizeof x.matrix), 0);
        EXPECT_EQ(std::memcmp(x.arc_center, y.arc_center, sizeof x.arc_center), 0);
        EXPECT_EQ(x.radius, y.radius);
        EXPECT_EQ(x.start_angle, y.start_angle);
        EXPECT_EQ(x.end_angle, y.end_angle);
    }
    EXPECT_EQ(a.name, "tags");
}

TEST(ImportModel, ReportsProgressAndPrintsNothingOnStdout) {
    std::string path = Path("quiet.step");
    model_fixtures::WriteStep(CounterboredPlate(), path);
    std::vector<std::string> stages;
    ImportOptions options;
    options.progress = [&](const std::string& s) { stages.push_back(s); };
    testing::internal::CaptureStdout();
    ImportModel(path, options, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[0], "reading " + path);
    EXPECT_EQ(stages[1].rfind("model read: 1 solids", 0), 0u) << stages[1];
    EXPECT_EQ(stages[2], "edges found: 33 edges, 14 circular, 0 free circles");
    EXPECT_EQ(stages[3], "arcs joined: 0 arcs into 0 full circles");
    EXPECT_EQ(stages[4], "holes recognised: 4 holes, 0 of their rims derived");
}

// ---- split circles ----

TEST(ImportModel, JoinsRimsSplitInTwoIntoOneFullEdgeWithTheSmallerTag) {
    std::string path = Path("split.step");
    model_fixtures::WriteStep(model_fixtures::SplitClosed(CounterboredPlate()), path);
    ImportStats raw_stats, stats;
    Part raw = Import(path, &raw_stats, true);
    Part part = Import(path, &stats);
    SCOPED_TRACE("raw:\n" + census::Describe(raw) + "joined:\n" + census::Describe(part));

    // The file as it is: only half arcs.
    EXPECT_EQ(census::Count(raw, 6.6, 'Z', true) + census::Count(raw, 11, 'Z', true), 0);
    EXPECT_EQ(census::Count(raw, 6.6, 'Z', false), 12);
    EXPECT_EQ(census::Count(raw, 11, 'Z', false), 12);
    EXPECT_EQ(census::Count(raw, 5, 'Z', false), 4);
    EXPECT_EQ(raw_stats.arcs_joined, 0);
    for (const orvelt::part::Object& o : raw.objects)
        if (o.has_arc) {
            EXPECT_NEAR(o.end_angle - o.start_angle, M_PI, 1e-9);
        }

    // Joined: every rim whole again, 28 halves into 14 circles.
    EXPECT_EQ(census::Count(part, 6.6, 'Z', true), 6);
    EXPECT_EQ(census::Count(part, 11, 'Z', true), 6);
    EXPECT_EQ(census::Count(part, 5, 'Z', true), 2);
    EXPECT_EQ(census::Count(part, 6.6, '*', false) + census::Count(part, 11, '*', false), 0);
    EXPECT_EQ(stats.arcs_joined, 28);
    EXPECT_EQ(stats.circular_edges, 14);
    EXPECT_EQ(raw.objects.size(), part.objects.size() + 14);

    // Each joined edge has the smaller tag of its two halves, and its placement.
    std::set<int> tags;
    for (const orvelt::part::Object& o : part.objects) tags.insert(o.tag);
    for (const orvelt::part::Object& o : part.objects) {
        if (!o.has_arc) continue;
        EXPECT_EQ(o.start_angle, 0.0);
        EXPECT_EQ(o.end_angle, 6.283185307179586);
        double c[3];
        orvelt::part::ArcCentre(o, c);
        std::vector<int> halves;
        for (const orvelt::part::Object& r : raw.objects) {
            if (!r.has_arc || std::fabs(r.radius - o.radius) > 1e-9) continue;
            double rc[3];
            orvelt::part::ArcCentre(r, rc);
            if (std::fabs(rc[0] - c[0]) + std::fabs(rc[1] - c[1]) + std::fabs(rc[2] - c[2]) < 1e-9)
                halves.push_back(r.tag);
        }
        ASSERT_EQ(halves.size(), 2u) << "tag " << o.tag;
        EXPECT_EQ(o.tag, std::min(halves[0], halves[1]));
        EXPECT_EQ(tags.count(std::max(halves[0], halves[1])), 0u);
    }
}

// Free edges: arcs that together close a circle (one of them with the
// opposite axis), arcs with a gap, and a line, next to a solid.
TopoDS_Shape PlateWithFreeCurves() {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    b.Add(c, model_fixtures::Plate(40, 40, 5, {At(20, 20, 8)}));
    gp_Circ up(gp_Ax2(gp_Pnt(10, 10, 20), gp::DZ()), 3);
    // down's parameter t is angle -t on up: t in [2π - 0.5, 4π - 4.5] covers
    // up's angles [4.5, 2π + 0.5], the rest of the circle.
    gp_Circ down(gp_Ax2(gp_Pnt(10, 10, 20), -gp::DZ(), gp::DX()), 3);
    b.Add(c, BRepBuilderAPI_MakeEdge(up, 0.5, 4.5).Edge());
    b.Add(c, BRepBuilderAPI_MakeEdge(down, 2 * M_PI - 0.5, 4 * M_PI - 4.5).Edge());
    gp_Circ gapped(gp_Ax2(gp_Pnt(30, 30, 20), gp::DZ()), 2);
    b.Add(c, BRepBuilderAPI_MakeEdge(gapped, 0, 3).Edge());
    b.Add(c, BRepBuilderAPI_MakeEdge(gapped, 3.1, 6.2).Edge());
    b.Add(c, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 30), gp_Pnt(10, 0, 30)).Edge());
    return c;
}

TEST(ImportModel, FreeArcsJoinAmongThemselvesAndArcsWithAGapStayPartial) {
    std::string path = Path("free.brep");
    model_fixtures::WriteBrep(PlateWithFreeCurves(), path);
    ImportStats stats;
    Part part = Import(path, &stats);
    SCOPED_TRACE(census::Describe(part));
    EXPECT_EQ(census::Count(part, 6, 'Z', true, ObjectKind::Circle), 1);
    EXPECT_EQ(census::Count(part, 6, 'Z', false, ObjectKind::Circle), 0);
    EXPECT_EQ(census::Count(part, 4, 'Z', false, ObjectKind::Circle), 2);
    EXPECT_EQ(census::Count(part, 8, 'Z', true), 2);
    EXPECT_EQ(stats.free_circles, 3);
    EXPECT_EQ(stats.arcs_joined, 2);
    // The free line has no object kind in a part; the solid's edges all do.
    for (const orvelt::part::Object& o : part.objects)
        if (o.kind == ObjectKind::Circle) {
            EXPECT_TRUE(o.has_arc);
        }
    EXPECT_EQ(stats.edges + stats.free_circles, static_cast<int>(part.objects.size()));

    Part raw = Import(path, nullptr, true);
    EXPECT_EQ(census::Count(raw, 6, 'Z', false, ObjectKind::Circle), 2);
}

TEST(ImportModel, ArcsOfNotchesAndCornersStayPartial) {
    // A U notch centred on the plate's side and a quarter notch at a corner:
    // arcs on the top and bottom faces, never whole. The notch's half rims
    // are each two quarter arcs (the cylinder's seam runs through the plate):
    // arcs on one circle that do not cover it.
    std::string path = Path("notch.step");
    model_fixtures::WriteStep(model_fixtures::Plate(60, 40, 5, {At(0, 20, 10), At(60, 40, 10)}), path);
    ImportStats stats;
    Part part = Import(path, &stats);
    SCOPED_TRACE(census::Describe(part));
    EXPECT_EQ(census::Count(part, 10, 'Z', false), 6);
    EXPECT_EQ(census::Count(part, 10, 'Z', true), 0);
    EXPECT_EQ(stats.arcs_joined, 0);
}

// ---- tilted holes ----

TEST(ImportModel, HoleInATiltedPlateKeepsItsTiltedAxis) {
    std::string path = Path("tilted.step");
    TopoDS_Shape plate = model_fixtures::Plate(40, 40, 5, {At(20, 20, 6)});
    model_fixtures::WriteStep(model_fixtures::RotatedAboutX(plate, 30), path);
    Part part = Import(path);
    SCOPED_TRACE(census::Describe(part));
    EXPECT_EQ(census::Count(part, 6, 'T', true), 2);
    double s = std::sin(M_PI / 6), c = std::cos(M_PI / 6);
    for (const orvelt::part::Object& o : part.objects) {
        if (!o.has_arc) continue;
        // Z axis turned 30° about X: (0, -sin 30°, cos 30°), either sense.
        EXPECT_NEAR(std::fabs(o.matrix[6] * 0 + o.matrix[7] * -s + o.matrix[8] * c), 1, 1e-12);
        double centre[3];
        orvelt::part::ArcCentre(o, centre);
        EXPECT_NEAR(centre[0], 20, 1e-9);
    }
}

TEST(ImportModel, SlantedDrillThroughAFlatPlateLeavesEllipticalEdges) {
    TopoDS_Shape plate = model_fixtures::Plate(40, 40, 5, {});
    gp_Dir slant(0, std::sin(M_PI / 6), std::cos(M_PI / 6));
    TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 17, -2), slant), 3, 12).Shape();
    std::string path = Path("slanted.brep");
    model_fixtures::WriteBrep(BRepAlgoAPI_Cut(plate, drill).Shape(), path);
    Part part = Import(path);
    int ellipses = 0;
    for (const orvelt::part::Object& o : part.objects) {
        if (o.rim == orvelt::part::Rim::Derived) continue;  // the hole's own circles, not edges of the model
        EXPECT_NE(o.edge_type, orvelt::part::kCircularEdge);
        if (o.edge_type == 3003) {
            ++ellipses;
            EXPECT_FALSE(o.has_arc);
        }
    }
    EXPECT_EQ(ellipses, 2);
}

// ---- units ----

// 1 x 2 x .25 inch, two Ø.281 holes, built in millimetres.
TopoDS_Shape InchPlate() {
    const double in = 25.4;
    return model_fixtures::Plate(1 * in, 2 * in, 0.25 * in,
                                 {At(0.5 * in, 0.5 * in, 0.281 * in), At(0.5 * in, 1.5 * in, 0.281 * in)});
}

struct UnitCase {
    const char* file;
    const char* file_unit;
    ImportOptions::Units want;
    const char* unit;
    double diameter;
};

class Units : public ::testing::TestWithParam<UnitCase> {};

TEST_P(Units, LengthsAreInTheFilesUnitUnlessConverted) {
    const UnitCase& u = GetParam();
    std::string path = Path(u.file);
    if (std::string(u.file).find(".igs") != std::string::npos)
        model_fixtures::WriteIges(InchPlate(), path, u.file_unit);
    else
        model_fixtures::WriteStep(InchPlate(), path, u.file_unit);
    ImportStats stats;
    Part part = Import(path, &stats, false, u.want);
    SCOPED_TRACE(census::Describe(part));
    EXPECT_EQ(stats.unit, u.unit);
    std::string model_unit = hostsim::AsciiLower(u.file_unit);
    EXPECT_EQ(stats.model_unit, model_unit);
    EXPECT_EQ(part.model_unit, model_unit == u.unit ? "" : model_unit);
    int holes = 0;
    for (const orvelt::part::Object& o : part.objects) {
        if (!o.has_arc) continue;
        ++holes;
        EXPECT_NEAR(2 * o.radius, u.diameter, 1e-9 * u.diameter);
    }
    EXPECT_EQ(holes, 4);
    const double scale = u.diameter / 0.281;  // file unit -> imported unit, via the hole size
    EXPECT_NE(FindCircle(part, u.diameter, 0.5 * scale, 1.5 * scale, 0.25 * scale), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Units,
    ::testing::Values(UnitCase{"in.step", "INCH", ImportOptions::Units::Model, "inch", 0.281},
                      UnitCase{"in_mm.step", "INCH", ImportOptions::Units::Millimetre, "mm", 7.1374},
                      UnitCase{"in_in.step", "INCH", ImportOptions::Units::Inch, "inch", 0.281},
                      UnitCase{"mm.step", "MM", ImportOptions::Units::Model, "mm", 7.1374},
                      UnitCase{"mm_in.step", "MM", ImportOptions::Units::Inch, "inch", 0.281},
                      UnitCase{"in.igs", "INCH", ImportOptions::Units::Model, "inch", 0.281},
                      UnitCase{"in_mm.igs", "INCH", ImportOptions::Units::Millimetre, "mm", 7.1374},
                      // Metric files are read in millimetres, imperial ones in inches.
                      UnitCase{"m.step", "M", ImportOptions::Units::Model, "mm", 7.1374},
                      UnitCase{"cm.step", "CM", ImportOptions::Units::Model, "mm", 7.1374},
                      UnitCase{"um.step", "UM", ImportOptions::Units::Model, "mm", 7.1374},
                      UnitCase{"m_in.step", "M", ImportOptions::Units::Inch, "inch", 0.281},
                      UnitCase{"ft.step", "FT", ImportOptions::Units::Model, "inch", 0.281},
                      UnitCase{"m.igs", "M", ImportOptions::Units::Model, "mm", 7.1374}),
    [](const ::testing::TestParamInfo<UnitCase>& info) {
        std::string name = info.param.file;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

// ---- bad files ----

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The first `keep` of the bytes of `from`, as `to`.
void Truncate(const std::string& from, const std::string& to, double keep) {
    std::ifstream in(from, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteText(to, all.substr(0, static_cast<size_t>(all.size() * keep)));
}

struct BadCase {
    const char* name;
    std::string (*make)();            // writes the file, returns its path
    const char* message;              // expected after "<path>: "
};

// ---- STEP texts made from a fixture ----

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The id ("#12") of the first entity of `type` in a STEP text as
// OpenCASCADE writes it ("#12 = TYPE(...").
std::string FirstOf(const std::string& text, const std::string& type) {
    size_t at = text.find(" = " + type + "(");
    if (at == std::string::npos) throw std::runtime_error("no " + type + " in the fixture");
    size_t start = text.rfind('#', at);
    return text.substr(start, at - start);
}

// The id of the entity that the first `type` entity refers to first.
std::string FirstReferenceOf(const std::string& text, const std::string& type) {
    size_t at = text.find('#', text.find(" = " + type + "("));
    return text.substr(at, text.find_first_of(",)", at) - at);
}

// Adds entities at the end of the DATA section.
std::string Append(std::string text, const std::string& entities) {
    return text.insert(text.rfind("ENDSEC;"), entities);
}

// Puts a byte into the type name of entity `id`: the reader no longer knows
// it, and every entity that refers to it fails its load check.
std::string Spoil(std::string text, const std::string& id) {
    return text.insert(text.find("\n" + id + " = ") + id.size() + 5, "\xff");
}

std::string ReplaceFirst(std::string text, const std::regex& what, const std::string& with) {
    return std::regex_replace(text, what, with, std::regex_constants::format_first_only);
}

// A triangulated face (one triangle of the top face) at the end of the DATA
// section, #900002, and `items` added to the items of the first
// `representation`.
std::string WithTessellatedItems(std::string t, const std::string& representation, const std::string& items) {
    size_t at = t.find(" = " + representation + "(");
    if (at == std::string::npos) throw std::runtime_error("no " + representation + " in the fixture");
    t.insert(t.find("),", at), items);
    return Append(t, "#900001 = COORDINATES_LIST('',3,((0.,0.,10.),(100.,0.,10.),(100.,60.,10.)));\n"
                     "#900002 = TRIANGULATED_FACE('',#900001,3,((0.,0.,1.)),$,(1,2,3),((1,2,3)));\n");
}

const BadCase kBadFiles[] = {
    {"Missing", [] { return Path("missing.step"); }, "no such file"},
    {"Directory",
     [] {
         std::filesystem::create_directories(Path("dir.step"));
         return Path("dir.step");
     },
     "is a directory, not a model file"},
    {"Empty",
     [] {
         WriteText(Path("empty.stp"), "");
         return Path("empty.stp");
     },
     "the file is empty"},
    {"UnknownExtension",
     [] {
         WriteText(Path("plate.json"), "{}");
         return Path("plate.json");
     },
     "not a model file (.step, .stp, .p21, .iges, .igs, .brep, .brp, or a STEP file beginning with ISO-10303-21;)"},
    {"TextAsStep",
     [] {
         WriteText(Path("notes.step"), "these are my notes\n");
         return Path("notes.step");
     },
     "not a STEP file (it does not begin with ISO-10303-21;)"},
    {"BytesAsIges",
     [] {
         WriteText(Path("noise.igs"), std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\0\0", 10));
         return Path("noise.igs");
     },
     "not an IGES file (its first line is not an IGES start line)"},
    {"TextAsBrep",
     [] {
         WriteText(Path("notes.brep"), "hello\n");
         return Path("notes.brep");
     },
     "not a BREP file (it does not begin with an OpenCASCADE topology header)"},
    {"GarbageInsideStepFrame",
     [] {
         WriteText(Path("frame.step"), "ISO-10303-21;\nthis is not a model\nEND-ISO-10303-21;\n");
         return Path("frame.step");
     },
     "not a readable STEP file (the STEP reader rejected its contents)"},
    {"TruncatedStep",
     [] {
         model_fixtures::WriteStep(CounterboredPlate(), Path("whole.step"));
         Truncate(Path("whole.step"), Path("cut.step"), 0.5);
         return Path("cut.step");
     },
     "the STEP file is truncated (it does not end with END-ISO-10303-21;)"},
    {"TruncatedIges",
     [] {
         model_fixtures::WriteIges(CounterboredPlate(), Path("whole.igs"));
         Truncate(Path("whole.igs"), Path("cut.igs"), 0.5);
         return Path("cut.igs");
     },
     "the IGES file is truncated (its last line is not the terminate line)"},
    {"TruncatedBrep",
     [] {
         model_fixtures::WriteBrep(CounterboredPlate(), Path("whole.brep"));
         Truncate(Path("whole.brep"), Path("cut.brep"), 0.5);
         return Path("cut.brep");
     },
     "the BREP file could not be read (truncated or damaged)"},
    {"StepWithoutShapes",
     [] {
         WriteText(Path("nothing.step"),
                   "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                   "FILE_NAME('nothing','',(''),(''),'','','');\n"
                   "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\nENDSEC;\n"
                   "END-ISO-10303-21;\n");
         return Path("nothing.step");
     },
     "the model holds no solids (no shapes to read)"},
    // Found by fuzzing: the STEP reader loads past a damaged entity and its
    // translation then crashes on what is missing.
    {"StepWithADamagedEntity",
     [] {
         WriteText(Path("damaged.step"),
                   "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                   "FILE_NAME('damaged','',(''),(''),'','','');\n"
                   "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n"
                   "#1 = AXIS2_PLACEMENT_3D('',#2,#3,#4);\n#2 = C\xff" "ARTESIAN_POINT('',(0.,0.,0.));\n"
                   "#3 = DIRECTION('',(0.,0.,1.));\n#4 = DIRECTION('',(1.,0.,0.));\n"
                   "ENDSEC;\nEND-ISO-10303-21;\n");
         return Path("damaged.step");
     },
     "the STEP file is damaged (#1 AXIS2_PLACEMENT_3D: Parameter n0.2 (location) : Entity has illegal type)"},
    {"StepWithADanglingReference",
     [] {
         WriteText(Path("dangling.step"),
                   "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                   "FILE_NAME('dangling','',(''),(''),'','','');\n"
                   "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n"
                   "#1 = AXIS2_PLACEMENT_3D('',#2,#3,#9);\n#2 = CARTESIAN_POINT('',(0.,0.,0.));\n"
                   "#3 = DIRECTION('',(0.,0.,1.));\n"
                   "ENDSEC;\nEND-ISO-10303-21;\n");
         return Path("dangling.step");
     },
     "the STEP file is damaged (#1 AXIS2_PLACEMENT_3D: Parameter n0.4 (ref_direction) : Entity has illegal type)"},
    // The part given only as a mesh (valid AP242, which the reader does not know).
    {"StepOfATessellatedShapeOnly",
     [] {
         model_fixtures::WriteStep(CounterboredPlate(), Path("exact.step"));
         std::string text = WithTessellatedItems(Slurp(Path("exact.step")), "ADVANCED_BREP_SHAPE_REPRESENTATION", "");
         // The representation becomes a tessellated one holding its placement and the mesh.
         text = std::regex_replace(text, std::regex(R"(ADVANCED_BREP_SHAPE_REPRESENTATION\('',\((#\d+),#\d+\))"),
                                   "TESSELLATED_SHAPE_REPRESENTATION('',($1,#900002)");
         WriteText(Path("mesh.step"), text);
         return Path("mesh.step");
     },
     "holds only tessellated shapes, no exact geometry to count holes in"},
    {"StepOfALineOnly",
     [] {
         model_fixtures::WriteStep(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(),
                                   Path("line.step"));
         return Path("line.step");
     },
     "the model holds no solids (no faces or circles to count)"},
};

class BadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFile, ThrowsImportErrorNamingTheFileAndTheFault) {
    std::string path = GetParam().make();
    testing::internal::CaptureStdout();
    try {
        Import(path);
        testing::internal::GetCapturedStdout();
        FAIL() << "no error for " << path;
    } catch (const ImportError& e) {
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(std::string(e.what()), path + ": " + GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// ---- damaged entities inside and outside the shape ----

struct DamageCase {
    const char* name;
    const char* unit;                 // of the file: "MM", "INCH"; "ASSEMBLY": two plates as components
    std::string (*damage)(const std::string& text);
    // Read: the warning and the holes' diameter in the file's unit. Refused:
    // `refused` names the damaged entity and type, and the complaint follows.
    const char* warning;
    const char* refused;
    double diameter;
};

// A colour on the first face whose style is not one the reader accepts (a
// point where the style belongs).
std::string DamagedStyle(const std::string& t) {
    return Append(t, "#900001 = STYLED_ITEM('color',(#900002)," + FirstOf(t, "ADVANCED_FACE") + ");\n"
                     "#900002 = PRESENTATION_STYLE_ASSIGNMENT((#900003));\n"
                     "#900003 = SURFACE_STYLE_USAGE(.BOTH.," + FirstOf(t, "CARTESIAN_POINT") + ");\n");
}

// Every name and description the DATA section writes as '' left unset
// instead ("CIRCLE($,#12,3.3)", "ITEM_DEFINED_TRANSFORMATION($,$,#9,#10)"),
// as writers built on one common toolkit write them.
std::string NamesUnset(const std::string& t) {
    size_t data = t.find("\nDATA;");
    std::string body = std::regex_replace(t.substr(data), std::regex(R"(( = [A-Z_0-9]+\()'',''(?=[,)]))"), "$1$$,$$");
    return t.substr(0, data) + std::regex_replace(body, std::regex(R"(( = [A-Z_0-9]+\()''(?=[,)]))"), "$1$$");
}

const DamageCase kDamage[] = {
    // Styles mean nothing to the count: left out without a word.
    {"StyleOfAFace", "MM", DamagedStyle, "", nullptr, 6.6},
    // A tolerance on a shape aspect of the part, its magnitude not a measure.
    {"ToleranceOnAFeature", "MM",
     [](const std::string& t) {
         return Append(t, "#900001 = SHAPE_ASPECT('hole','',#" + FirstOf(t, "PRODUCT_DEFINITION_SHAPE").substr(1) +
                              ",.T.);\n#900002 = CYLINDRICITY_TOLERANCE('t',''," + FirstOf(t, "DIRECTION") +
                              ",#900001);\n");
     },
     "left out what the STEP reader could not read: 1 tolerance or other PMI entity (#900002 "
     "CYLINDRICITY_TOLERANCE: Parameter n0.3 (geometric_tolerance.magnitude) : Entity has illegal type); the count "
     "does not depend on them",
     nullptr, 6.6},
    // A size dimension on no shape aspect: the PMI check would miss it.
    {"DimensionOnADirection", "MM",
     [](const std::string& t) {
         return Append(t, "#900001 = DIMENSIONAL_SIZE(" + FirstOf(t, "DIRECTION") + ",'diameter');\n");
     },
     "left out what the STEP reader could not read: 1 dimension (#900001 DIMENSIONAL_SIZE: ", nullptr, 6.6},
    // The inch unit with its dimensions derived (NAMED_UNIT(*)), legal STEP
    // that the reader complains of; it takes the unit from its name and
    // factor, and nothing is lost.
    {"LengthUnitWithDerivedDimensions", "INCH",
     [](const std::string& t) {
         return ReplaceFirst(t, std::regex(R"(LENGTH_UNIT\(\) NAMED_UNIT\(\s*#\d+\s*\))"),
                             "LENGTH_UNIT() NAMED_UNIT(*)");
     },
     "", nullptr, 6.6 / 25.4},
    // The degree as one family of writers gives it, in their own spacing.
    {"DegreeWithDerivedDimensions", "MM",
     [](const std::string& t) {
         size_t at = t.find(" = ( NAMED_UNIT(*) PLANE_ANGLE_UNIT()");
         std::string radian = t.substr(t.rfind('#', at), at - t.rfind('#', at));
         return Append(ReplaceFirst(t, std::regex(R"((GLOBAL_UNIT_ASSIGNED_CONTEXT\s*\(\(#\d+,)#\d+)"), "$1#900002"),
                       "#900001=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925199433)," + radian +
                           ");\n#900002=(CONVERSION_BASED_UNIT('DEGREE',#900001)NAMED_UNIT(*)PLANE_ANGLE_UNIT());\n");
     },
     "", nullptr, 6.6},
    // The length uncertainty's unit refers to a direction: the precision is lost.
    {"UncertaintyUnit", "MM",
     [](const std::string& t) {
         return ReplaceFirst(t, std::regex(R"(LENGTH_MEASURE\(([^)]*)\),#\d+)"),
                             "LENGTH_MEASURE($1)," + FirstOf(t, "DIRECTION"));
     },
     "left out what the STEP reader could not read: 1 unit (#", nullptr, 6.6},
    // Names unset: one circle's, then every one, in a part and an assembly.
    {"UnsetNameOfACircle", "MM", [](const std::string& t) { return ReplaceFirst(t, std::regex(R"(CIRCLE\(''\s*,)"), "CIRCLE($,"); },
     "", nullptr, 6.6},
    {"EveryNameUnset", "INCH", NamesUnset, "", nullptr, 6.6 / 25.4},
    // A unit without its name: read by its factor, in millimetres (no crash
    // in looking for the name).
    {"UnsetNameOfAUnit", "INCH",
     [](const std::string& t) { return ReplaceFirst(t, std::regex(R"(CONVERSION_BASED_UNIT\('INCH')"), "CONVERSION_BASED_UNIT($"); },
     "", nullptr, 6.6},
    {"EveryNameOfAnAssemblyUnset", "ASSEMBLY", NamesUnset, "", nullptr, 6.6},
    // The point of a vertex of the solid: the shape itself is damaged.
    {"PointOfAVertex", "MM",
     [](const std::string& t) { return Spoil(t, FirstReferenceOf(t, "VERTEX_POINT")); }, nullptr,
     "VERTEX_POINT: Parameter n0.2 (vertex_geometry) : Entity has illegal type", 0},
    // The placement of a hole's cylinder.
    {"AxisOfAHole", "MM",
     [](const std::string& t) { return Spoil(t, FirstReferenceOf(t, "CYLINDRICAL_SURFACE")); }, nullptr,
     "CYLINDRICAL_SURFACE: Parameter n0.2 (position) : Entity has illegal type", 0},
    // A vertex of the second component of an assembly: the reader reaches it
    // through the assembly's structure, so it is damage of the shape too.
    {"PointOfAnAssemblyComponent", "ASSEMBLY",
     [](const std::string& t) {
         size_t second = t.find(" = MANIFOLD_SOLID_BREP(", t.find(" = MANIFOLD_SOLID_BREP(") + 1);
         return Spoil(t, FirstReferenceOf(t.substr(second - 8), "VERTEX_POINT"));
     },
     nullptr, "VERTEX_POINT: Parameter n0.2 (vertex_geometry) : Entity has illegal type", 0},
    {"StyleInAnAssembly", "ASSEMBLY", DamagedStyle, "", nullptr, 6.6},
    // A mesh of the part listed beside its exact solid (valid AP242, which the
    // reader does not know): no damage, the exact solid is read.
    {"TessellatedItemBesideTheExactOnes", "MM",
     [](const std::string& t) { return WithTessellatedItems(t, "ADVANCED_BREP_SHAPE_REPRESENTATION", ",#900002"); },
     "", nullptr, 6.6},
    // A mesh as a representation of its own, related to the exact one both ways.
    {"TessellatedRepresentationRelatedToTheExactOne", "MM",
     [](const std::string& t) {
         std::string exact = FirstOf(t, "ADVANCED_BREP_SHAPE_REPRESENTATION");
         // Its context: the reference after the items, "#10 = ...('',(#11,#15),#513);".
         std::string context = t.substr(t.find("),#", t.find(exact + " = ")) + 2);
         context = context.substr(0, context.find(')'));
         return Append(WithTessellatedItems(t, "ADVANCED_BREP_SHAPE_REPRESENTATION", ""),
                       "#900003 = TESSELLATED_SHAPE_REPRESENTATION('',(#900002)," + context + ");\n"
                       "#900004 = SHAPE_REPRESENTATION_RELATIONSHIP('',''," + exact + ",#900003);\n"
                       "#900005 = SHAPE_REPRESENTATION_RELATIONSHIP('','',#900003," + exact + ");\n");
     },
     "", nullptr, 6.6},
    // ... but an item of a type no representation may hold, beside the mesh, is damage.
    {"ItemOfIllegalTypeBesideATessellatedOne", "MM",
     [](const std::string& t) {
         return WithTessellatedItems(t, "ADVANCED_BREP_SHAPE_REPRESENTATION", "," + FirstOf(t, "PRODUCT") + ",#900002");
     },
     nullptr, "ADVANCED_BREP_SHAPE_REPRESENTATION: Parameter n0.3 (representation_item) : Entity has illegal type", 0},
};

class DamagedStep : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStep, IsReadWithAWarningUnlessTheShapeIsDamaged) {
    const DamageCase& c = GetParam();
    std::string whole = Path(std::string("whole_") + c.name + ".step");
    std::string path = Path(std::string("damaged_") + c.name + ".step");
    if (std::string(c.unit) == "ASSEMBLY") {
        BRep_Builder b;
        TopoDS_Compound two;
        b.MakeCompound(two);
        b.Add(two, CounterboredPlate());
        b.Add(two, model_fixtures::RotatedAboutX(CounterboredPlate(), 180));
        model_fixtures::WriteStepAssembly(two, whole);
    } else {
        model_fixtures::WriteStep(CounterboredPlate(), whole, c.unit);
    }
    WriteText(path, c.damage(Slurp(whole)));
    ASSERT_NE(Slurp(path), Slurp(whole));
    ImportStats stats;
    if (c.refused) {
        try {
            Import(path, &stats);
            FAIL() << "no error for " << path;
        } catch (const ImportError& e) {
            std::string m = e.what();
            EXPECT_EQ(m.rfind(path + ": the STEP file is damaged (#", 0), 0u) << m;
            EXPECT_TRUE(m.size() > std::strlen(c.refused) &&
                        m.compare(m.size() - std::strlen(c.refused) - 1, std::string::npos,
                                  std::string(c.refused) + ")") == 0)
                << m;
        }
        return;
    }
    Part part = Import(path, &stats);
    SCOPED_TRACE(census::Describe(part));
    ASSERT_EQ(stats.warnings.size(), *c.warning ? 1u : 0u);
    if (*c.warning) {
        EXPECT_EQ(stats.warnings[0].rfind(c.warning, 0), 0u) << stats.warnings[0];
    }
    int plates = std::string(c.unit) == "ASSEMBLY" ? 2 : 1;
    EXPECT_EQ(stats.solids, plates);
    EXPECT_EQ(census::Count(part, c.diameter, 'Z', true, ObjectKind::Edge, 1e-6), 6 * plates);
    // The same file undamaged reads without a warning, and alike.
    ImportStats clean;
    Part same = Import(whole, &clean);
    EXPECT_TRUE(clean.warnings.empty());
    EXPECT_EQ(same.objects.size(), part.objects.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStep, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(IsModelFile, KnowsTheModelExtensionsInAnyCase) {
    for (const char* yes : {"a.step", "a.stp", "A.STEP", "a.STP", "a.p21", "a.P21", "dir.x/a.Stp", "a.igs", "a.iges",
                            "a.IGS", "a.brep", "a.brp"})
        EXPECT_TRUE(orvelt::model::IsModelFile(yes)) << yes;
    for (const char* no : {"a.json", "a.txt", "step", "a", "", "a.step.json", "a.stl"})
        EXPECT_FALSE(orvelt::model::IsModelFile(no)) << no;
}

// A file whose extension names no kind is a STEP file when its first line
// says so, and is read as one; a part file (.json) is never taken for one.
TEST(IsModelFile, AStepFileIsKnownByItsFirstLineWhateverItsName) {
    model_fixtures::WriteStep(CounterboredPlate(), Path("plate.step"));
    const std::string text = Slurp(Path("plate.step"));
    for (const char* name : {"plate.dat", "plate", "plate.STEP.bak"}) {
        WriteText(Path(name), text);
        EXPECT_TRUE(orvelt::model::IsModelFile(Path(name))) << name;
    }
    WriteText(Path("bom.txt"), "\xEF\xBB\xBF\r\n" + text);
    EXPECT_TRUE(orvelt::model::IsModelFile(Path("bom.txt")));
    EXPECT_EQ(census::Count(Import(Path("plate")), 6.6, 'Z', true), 6);
    WriteText(Path("looks.json"), text);
    WriteText(Path("notes.dat"), "ISO-10303 is the STEP standard\n");
    // A pipe is not read to find out (it would wait for a writer).
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    for (const char* name : {"looks.json", "notes.dat", "nothing-here", "pipe"})
        EXPECT_FALSE(orvelt::model::IsModelFile(Path(name))) << name;
}

}  // namespace
