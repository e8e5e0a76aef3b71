// Circles a file stores as other curves: B-splines (rational or not),
// Bezier curves and ellipses with equal axes that lie on a circle within
// the edge's tolerance are circular edges; other curves stay what they are.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include "model/import_model.h"
#include "model_fixtures.h"
#include "part_census.h"

namespace {

using orvelt::model::ImportModel;
using orvelt::model::ImportOptions;
using orvelt::model::ImportStats;
using orvelt::part::ObjectKind;
using orvelt::part::Part;
using model_fixtures::At;
using model_fixtures::Path;

const gp_Ax2 kPlace(gp_Pnt(10, 20, 5), gp::DZ(), gp::DX());

TopoDS_Edge EdgeOf(const Handle(Geom_Curve)& curve, double tolerance = 1e-7) {
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(curve).Edge();
    BRep_Builder().UpdateEdge(e, tolerance);
    return e;
}

Handle(Geom_Curve) CircleAsBSpline(double from, double to) {
    Handle(Geom_Curve) c = new Geom_Circle(gp_Circ(kPlace, 3));
    if (to - from < 2 * M_PI) c = new Geom_TrimmedCurve(c, from, to);
    return GeomConvert::CurveToBSplineCurve(c);
}

// A non-rational B-spline through points of the circle of radius 3, the
// points pushed out by `bulge` every other one.
Handle(Geom_Curve) ApproximatedCircle(double bulge) {
    const int n = 41;
    TColgp_Array1OfPnt points(1, n);
    for (int k = 1; k <= n; ++k) {
        double a = 2 * M_PI * (k - 1) / (n - 1), r = 3 + (k % 2 == 0 ? bulge : 0);
        points(k) = gp_Pnt(10 + r * std::cos(a), 20 + r * std::sin(a), 5);
    }
    Handle(Geom_BSplineCurve) curve = GeomAPI_PointsToBSpline(points, 3, 8, GeomAbs_C2, 1e-9).Curve();
    return curve;
}

struct CurveCase {
    const char* name;
    TopoDS_Edge (*make)();
    bool circle;                      // a free circle of radius 3 about (10, 20, 5)
    double span;                      // its angles' span (2 pi: full)
};

const CurveCase kCurves[] = {
    {"EllipseWithEqualAxes", [] { return EdgeOf(new Geom_Ellipse(gp_Elips(kPlace, 3, 3))); }, true, 2 * M_PI},
    {"ArcOfAnEllipseWithEqualAxes",
     [] { return EdgeOf(new Geom_TrimmedCurve(new Geom_Ellipse(gp_Elips(kPlace, 3, 3)), 0.5, 2.5)); }, true, 2.0},
    {"Ellipse", [] { return EdgeOf(new Geom_Ellipse(gp_Elips(kPlace, 3, 2.9))); }, false, 0},
    {"RationalBSplineCircle", [] { return EdgeOf(CircleAsBSpline(0, 2 * M_PI)); }, true, 2 * M_PI},
    {"RationalBSplineArc", [] { return EdgeOf(CircleAsBSpline(0.5, 2.5)); }, true, 2.0},
    // Three quarters of a circle as a B-spline running clockwise.
    {"ReversedBSplineArc", [] { return EdgeOf(CircleAsBSpline(0, 1.5 * M_PI)->Reversed()); }, true, 1.5 * M_PI},
    // An approximation within 1e-4 counts only where the edge's tolerance covers it.
    {"ApproximationWithinTheEdgesTolerance", [] { return EdgeOf(ApproximatedCircle(1e-5), 1e-4); }, true, 2 * M_PI},
    {"ApproximationBeyondTheEdgesTolerance", [] { return EdgeOf(ApproximatedCircle(1e-3), 1e-4); }, false, 0},
};

class FreeCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(FreeCurve, IsACircleWhenItLiesOnOne) {
    const CurveCase& c = GetParam();
    std::string path = Path(std::string(c.name) + ".brep");
    model_fixtures::WriteBrep(c.make(), path);
    ImportStats stats;
    try {
        Part part = ImportModel(path, ImportOptions(), &stats);
        ASSERT_TRUE(c.circle) << census::Describe(part);
        ASSERT_EQ(part.objects.size(), 1u);
        const orvelt::part::Object& o = part.objects[0];
        EXPECT_EQ(o.kind, ObjectKind::Circle);
        EXPECT_NEAR(o.radius, 3, 1e-4);
        double centre[3];
        orvelt::part::ArcCentre(o, centre);
        EXPECT_NEAR(centre[0], 10, 1e-4);
        EXPECT_NEAR(centre[1], 20, 1e-4);
        EXPECT_NEAR(centre[2], 5, 1e-9);
        EXPECT_NEAR(std::fabs(o.matrix[8]), 1, 1e-9);
        EXPECT_NEAR(o.end_angle - o.start_angle, c.span, 1e-6);
        EXPECT_EQ(stats.splines_as_circles + stats.ellipses_as_circles, 1);
    } catch (const orvelt::model::ImportError& e) {
        // A free curve that is no circle has no object: nothing to count.
        EXPECT_FALSE(c.circle) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeCurve, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

// A B-spline of degree 1 through `poles`: a line, or a point when they coincide.
Handle(Geom_Curve) StraightBSpline(const std::vector<gp_Pnt>& poles) {
    TColgp_Array1OfPnt p(1, static_cast<int>(poles.size()));
    for (size_t k = 0; k < poles.size(); ++k) p(static_cast<int>(k + 1)) = poles[k];
    TColStd_Array1OfReal knots(1, p.Length());
    TColStd_Array1OfInteger mults(1, p.Length());
    for (int k = 1; k <= p.Length(); ++k) {
        knots(k) = k - 1;
        mults(k) = k == 1 || k == p.Length() ? 2 : 1;
    }
    return new Geom_BSplineCurve(p, knots, mults, 1);
}

// Curves whose measurement used to throw, or that were taken for circles
// they are not, beside one true circle: each gets its geometric answer (no
// circle) and the model is read, with nothing left unmeasured.
TEST(DegenerateCurve, IsNoCircleAndTheRestIsRead) {
    struct Case {
        const char* name;
        TopoDS_Edge edge;
    };
    // OpenCASCADE's circle through three points throws (gp_Dir::Crossed) on
    // the ends and middle of this line.
    const Case cases[] = {
        {"line as a B-spline", EdgeOf(StraightBSpline({gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 5)}))},
        {"line as a B-spline of three poles", EdgeOf(StraightBSpline({gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 5), gp_Pnt(2, 4, 10)}))},
        {"B-spline of zero length", EdgeOf(StraightBSpline({gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 3)}))},
        {"circle of radius zero", EdgeOf(new Geom_Circle(gp_Circ(kPlace, 0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path("degenerate.brep");
        model_fixtures::WriteBrep(model_fixtures::Compound({EdgeOf(CircleAsBSpline(0, 2 * M_PI)), c.edge}), path);
        Part part = ImportModel(path, ImportOptions(), nullptr);
        ASSERT_EQ(part.objects.size(), 1u) << census::Describe(part);
        EXPECT_NEAR(part.objects[0].radius, 3, 1e-6);
        EXPECT_TRUE(part.unmeasured.empty()) << part.unmeasured[0].message;
    }
}

// An edge that OpenCASCADE cannot measure at all (its parameter range runs
// backwards) is left out and named; the model's other edges are read.
TEST(UnmeasurableEdge, IsLeftOutAndNamed) {
    TopoDS_Edge backwards = EdgeOf(new Geom_Circle(gp_Circ(kPlace, 5)));
    BRep_Builder().Range(backwards, 3, 1);
    std::string path = Path("backwards.brep");
    model_fixtures::WriteBrep(model_fixtures::Compound({EdgeOf(CircleAsBSpline(0, 2 * M_PI)), backwards}), path);
    Part part = ImportModel(path, ImportOptions(), nullptr);
    ASSERT_EQ(part.objects.size(), 1u) << census::Describe(part);
    EXPECT_NEAR(part.objects[0].radius, 3, 1e-6);
    ASSERT_EQ(part.unmeasured.size(), 1u);
    EXPECT_EQ(part.unmeasured[0].kind, orvelt::part::UnmeasuredItem::Kind::Edge);
    EXPECT_EQ(part.unmeasured[0].number, 2);
    EXPECT_EQ(part.unmeasured[0].message, "Standard_ConstructionError");
}

// 100 x 60 x 10 mm: three Ø6.6 holes counterbored Ø11 deep 4, one plain Ø5.
TopoDS_Shape CounterboredPlate() {
    return model_fixtures::Plate(100, 60, 10,
                                 {At(20, 30, 6.6, 11, 4), At(50, 30, 6.6, 11, 4), At(80, 30, 6.6, 11, 4),
                                  At(50, 50, 5)});
}

void Step(const TopoDS_Shape& s, const std::string& p) { model_fixtures::WriteStep(s, p); }
void Iges(const TopoDS_Shape& s, const std::string& p) { model_fixtures::WriteIges(s, p); }

struct Format {
    const char* file;
    void (*write)(const TopoDS_Shape&, const std::string&);
};

const Format kFormats[] = {{"nurbs.step", Step}, {"nurbs.igs", Iges}, {"nurbs.brep", model_fixtures::WriteBrep}};

// Every curve of the part a NURBS: the same full rims as the original, in
// each format; kept as B-splines with raw edges. Split in two first, the
// rims' halves are recognised as arcs and joined. Tilted, its straight edges
// as B-splines run along no axis (the lines on which finding a circle through
// three points used to throw).
TEST(NurbsPart, HasTheOriginalsRimsInEveryFormat) {
    for (double tilt : {0.0, 30.0})
    for (bool split : {false, true}) {
        TopoDS_Shape plate = model_fixtures::RotatedAboutX(CounterboredPlate(), tilt);
        if (split) plate = model_fixtures::SplitClosed(plate);
        TopoDS_Shape nurbs = model_fixtures::AsNurbs(plate);
        const char axis = tilt == 0 ? 'Z' : 'T';
        for (const Format& f : kFormats) {
            SCOPED_TRACE(std::string(f.file) + (split ? ", split" : "") + (tilt ? ", tilted" : ""));
            std::string path = Path((split ? "split_" : "") + std::string(f.file));
            f.write(nurbs, path);
            ImportStats stats;
            Part part = ImportModel(path, ImportOptions(), &stats);
            SCOPED_TRACE(census::Describe(part));
            EXPECT_TRUE(part.unmeasured.empty());
            EXPECT_EQ(census::Count(part, 6.6, axis, true, ObjectKind::Edge, 1e-6), 6);
            EXPECT_EQ(census::Count(part, 11, axis, true, ObjectKind::Edge, 1e-6), 6);
            EXPECT_EQ(census::Count(part, 5, axis, true, ObjectKind::Edge, 1e-6), 2);
            EXPECT_EQ(stats.circular_edges, 14);
            EXPECT_EQ(stats.splines_as_circles, split ? 28 : 14);
            EXPECT_EQ(stats.arcs_joined, split ? 28 : 0);
            EXPECT_EQ(orvelt::model::CurvesAsCircles(stats),
                      split ? "28 B-spline edges recognised as circles" : "14 B-spline edges recognised as circles");

            ImportOptions raw;
            raw.raw_edges = true;
            ImportStats raw_stats;
            Part kept = ImportModel(path, raw, &raw_stats);
            EXPECT_EQ(raw_stats.circular_edges, 0);
            EXPECT_EQ(raw_stats.splines_as_circles, 0);
        }
    }
}

}  // namespace
