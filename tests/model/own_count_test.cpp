// The whole chain on small models made here: what the plug-in counts when
// rims are split in two, when holes are tilted, and in an inch part.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <gp_Trsf.hxx>

#include "../support/report_text.h"
#include "../support/shared_plugin.h"
#include "cli/runner.h"
#include "core/texts.h"
#include "count/menu_plan.h"
#include "model/import_model.h"
#include "model/model_shape.h"
#include "model_fixtures.h"
#include "part/part_geometry.h"

namespace {

using orvelt::model::ImportOptions;
using model_fixtures::Hole;

using model_fixtures::At;
using model_fixtures::Path;

// The listing of a count of every object, default settings, under `wcs`.
std::string CountListing(const std::string& file, const ImportOptions& options = ImportOptions(),
                         const orvelt::part::Wcs& wcs = orvelt::part::Wcs()) {
    hostsim::Session session;
    session.part = orvelt::model::ImportModel(file, options, nullptr);
    session.part.wcs = wcs;
    session.script = orvelt::CountScript(orvelt::ToolSettings());
    orvelt::RunResult run = SharedPlugin().Run(session);
    EXPECT_TRUE(run.record.audit.empty());
    return run.record.listing;
}

using namespace report_text;

// The whole report of a count whose groups are `lines`.
std::string Report(const std::string& lines, int selected) {
    return ReportHeader() + lines + Totals(selected, 0) + ReportFooter();
}

TEST(OwnModelCount, RimsSplitInTwoCountAsWholeCirclesUnlessKeptRaw) {
    TopoDS_Shape plate = model_fixtures::Plate(100, 60, 10, {At(20, 30, 6.6, 11, 4), At(50, 30, 6.6, 11, 4),
                                                             At(80, 30, 6.6, 11, 4)});
    model_fixtures::WriteStep(plate, Path("whole.step"));
    model_fixtures::WriteStep(model_fixtures::SplitClosed(plate), Path("split.step"));
    std::string whole = CountListing(Path("whole.step"));
    // Three counterbored holes, each as two Ø6.6 and two Ø11 rims. The
    // diameters come in the order of the first hole's first edges in the
    // model's edge map, the same on every run: an Ø11 rim comes first.
    EXPECT_EQ(whole, Report(GroupLine(1, 3, 6, {D("11.000"), D("6.600")}), 12));
    EXPECT_EQ(CountListing(Path("split.step")), whole);

    ImportOptions raw;
    raw.raw_edges = true;
    // Only half arcs: the filter admits none, the dialog returns nothing and
    // nothing is reported.
    EXPECT_EQ(CountListing(Path("split.step"), raw), "");
}

// Many exporters write every curve as a NURBS, some IGES files only loose
// faces: the count is the original's, whatever the format.
TEST(OwnModelCount, APartOfNurbsCurvesCountsAsTheOriginalInEveryFormat) {
    TopoDS_Shape plate = model_fixtures::Plate(100, 60, 10, {At(20, 30, 6.6, 11, 4), At(50, 30, 6.6, 11, 4),
                                                             At(80, 30, 6.6, 11, 4)});
    model_fixtures::WriteStep(plate, Path("original.step"));
    std::string original = CountListing(Path("original.step"));
    TopoDS_Shape nurbs = model_fixtures::AsNurbs(model_fixtures::SplitClosed(plate));
    model_fixtures::WriteStep(nurbs, Path("nurbs.step"));
    model_fixtures::WriteIges(nurbs, Path("nurbs.igs"));
    model_fixtures::WriteBrep(nurbs, Path("nurbs.brep"));
    model_fixtures::WriteIges(plate, Path("faces.igs"), "MM", true);
    for (const char* file : {"nurbs.step", "nurbs.igs", "nurbs.brep", "faces.igs"})
        EXPECT_EQ(CountListing(Path(file)), original) << file;
}

// 5/16 in (Ø7.9375 mm) holes counterbored 9/16 in (Ø14.2875 mm), sizes that
// sit exactly on a rounding boundary of three decimals, at positions of no
// pattern: a circle fitted to a NURBS copy carries noise (3e-13 of its
// radius) that would print it on either side of the boundary. The fitted
// values are rounded to the fit's precision, so the NURBS copy counts as
// the exact part, in millimetres and in inches; the exact part's own values
// are the file's.
TEST(OwnModelCount, ANurbsCopyAtARoundingBoundaryCountsAsTheExactPart) {
    std::vector<Hole> holes;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) holes.push_back(At(13.7 + 21.3 * i, 11.1 + 17.9 * j, 7.9375, 14.2875, 3.3));
    TopoDS_Shape plate = model_fixtures::Plate(130, 80, 10, holes);
    for (const char* unit : {"MM", "INCH"}) {
        SCOPED_TRACE(unit);
        std::string exact = Path(std::string("boundary_") + unit + ".step");
        std::string nurbs = Path(std::string("boundary_nurbs_") + unit + ".step");
        model_fixtures::WriteStep(plate, exact, unit);
        model_fixtures::WriteStep(model_fixtures::AsNurbs(plate), nurbs, unit);
        std::string listing = CountListing(exact);
        EXPECT_EQ(CountListing(nurbs), listing);
        // The exact part's rims: the sizes as designed, no rounding of ours.
        double mm = std::string(unit) == "MM" ? 1 : 25.4;
        orvelt::part::Part part = orvelt::model::ImportModel(exact, ImportOptions(), nullptr);
        for (const orvelt::part::Object& o : part.objects) {
            if (o.has_arc && orvelt::part::IsFullCircle(o)) {
                EXPECT_TRUE(o.radius == 3.96875 / mm || o.radius == 7.14375 / mm) << o.radius;
            }
        }
    }
    // One group of 20, at the exact part's sizes (the listing is Shift-JIS).
    std::string mm = CountListing(Path("boundary_MM.step"));
    EXPECT_NE(mm.find(" 20 "), std::string::npos) << mm;
    EXPECT_NE(mm.find(" 14.288 "), std::string::npos) << mm;
    EXPECT_NE(mm.find(" 7.938 \n"), std::string::npos) << mm;
}

// A value fitted to twelve significant digits of its size: a value
// designed in decimals comes back as the double the file would give, the
// noise below the twelfth digit is gone, and what lies beyond the digits a
// double has is left as it is.
TEST(FitRounded, KeepsTwelveSignificantDigitsOfTheSize) {
    using orvelt::model::FitRounded;
    struct Case {
        double value, size, want;
    } cases[] = {
        {3.9687499999997118, 3.9687499999997118, 3.96875},
        {7.1437499999999448, 7.1437499999999448, 7.14375},
        {0.31249999999998, 0.31249999999998, 0.3125},
        {14287.500000000004, 14287.5, 14287.5},          // above one: whole steps of 1e-8
        {1e-17, 1, 0},                                   // a direction's noise
        {-0.70710678118654746, 1, -0.70710678119},
        {123.456, 0, 123.456},                           // no size: untouched
    };
    for (const Case& c : cases) EXPECT_EQ(FitRounded(c.value, c.size), c.want) << c.value;
    EXPECT_EQ(FitRounded(1.0 / 3, 1.0 / 3), 0.333333333333);
}

TEST(OwnModelCount, TiltedHolesCountInAWcsAlongTheirAxis) {
    gp_Trsf tilt;
    tilt.SetRotation(gp::OX(), 30 * M_PI / 180);
    TopoDS_Shape plate = model_fixtures::Plate(60, 40, 5, {At(15, 20, 6), At(45, 20, 6)});
    model_fixtures::WriteBrep(model_fixtures::RotatedAboutX(plate, 30), Path("tilted.brep"));

    EXPECT_EQ(CountListing(Path("tilted.brep")), "");  // top view: no hole along Z

    // WCS turned with the plate: its axes are the absolute ones rotated the same way.
    orvelt::part::Wcs along;
    for (int r = 0; r < 3; ++r) {
        gp_Dir axis = gp_Dir(r == 0, r == 1, r == 2).Transformed(tilt);
        along.matrix[3 * r] = axis.X();
        along.matrix[3 * r + 1] = axis.Y();
        along.matrix[3 * r + 2] = axis.Z();
    }
    std::string listing = CountListing(Path("tilted.brep"), ImportOptions(), along);
    EXPECT_EQ(listing, Report(GroupLine(1, 2, 2, {D("6.000")}), 4));
}

TEST(OwnModelCount, AnInchPartReportsInchesUnlessConverted) {
    const double in = 25.4;
    TopoDS_Shape plate = model_fixtures::Plate(2 * in, 1 * in, 0.25 * in,
                                               {At(0.5 * in, 0.5 * in, 0.281 * in), At(1.5 * in, 0.5 * in, 0.281 * in)});
    model_fixtures::WriteStep(plate, Path("inch.step"), "INCH");
    std::string inches = CountListing(Path("inch.step"));
    EXPECT_EQ(inches, Report(GroupLine(1, 2, 2, {D("0.281")}), 4));
    ImportOptions mm;
    mm.units = ImportOptions::Units::Millimetre;
    std::string millimetres = CountListing(Path("inch.step"), mm);
    EXPECT_EQ(millimetres, Report(GroupLine(1, 2, 2, {D("7.137")}), 4));
}

}  // namespace
