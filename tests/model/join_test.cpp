// Joining the arcs of split circles: arcs that share their vertices are one
// rim even where their ends leave a gap within the file's precision or the
// vertices' tolerance; two copies of one arc never pass for a circle.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include "model/circle_edges.h"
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

// Two half arcs of the circle of radius 3 about (10, 10, 20), sharing their
// vertices (tolerance `vertex_tol`); the second one's ends pulled back by
// `gap` mm each, or, with `copy`, the second a copy of the first.
std::vector<TopoDS_Edge> HalfArcs(double vertex_tol, double gap, bool copy = false) {
    const double r = 3;
    gp_Circ circ(gp_Ax2(gp_Pnt(10, 10, 20), gp::DZ()), r);
    BRep_Builder b;
    TopoDS_Vertex v1, v2;
    b.MakeVertex(v1, gp_Pnt(10 + r, 10, 20), vertex_tol);
    b.MakeVertex(v2, gp_Pnt(10 - r, 10, 20), vertex_tol);
    TopoDS_Edge first = BRepBuilderAPI_MakeEdge(circ, v1, v2).Edge();
    TopoDS_Edge second = copy ? BRepBuilderAPI_MakeEdge(circ, v1, v2).Edge() : BRepBuilderAPI_MakeEdge(circ, v2, v1).Edge();
    if (gap > 0) b.Range(second, M_PI + gap / r, 2 * M_PI - gap / r);
    return {first, second};
}

struct RingCase {
    const char* name;
    double vertex_tol, gap, precision;
    bool copy;
    bool joined;
};

const RingCase kRings[] = {
    {"Closed", 1e-7, 0, 0, false, true},
    // Each end within the vertex's tolerance, on either side of it.
    {"GapWithinTwiceTheVertexTolerance", 1e-4, 1.5e-4, 0, false, true},
    {"GapBeyondTheVertices", 1e-5, 2e-4, 0, false, false},
    // As seen in exported files: vertices of 1e-4 mm, gaps of 4e-4 mm, the
    // file stating 0.01 mm.
    {"GapWithinTheFilesPrecision", 1e-4, 4e-4, 0.01, false, true},
    // A claimed precision does not close a gap one can see (a hundredth of
    // the radius at most).
    {"VisibleGap", 1e-4, 0.05, 1.0, false, false},
    // Two copies of one half arc share both vertices: a ring, but half a turn.
    {"CopiesOfOneArc", 1e-4, 0, 0.01, true, false},
};

class Ring : public ::testing::TestWithParam<RingCase> {};

TEST_P(Ring, JoinsWhenTheArcsGoOnceRound) {
    const RingCase& c = GetParam();
    std::vector<orvelt::model::EdgeItem> items(2);
    std::vector<TopoDS_Edge> arcs = HalfArcs(c.vertex_tol, c.gap, c.copy);
    for (int i = 0; i < 2; ++i) {
        items[i].tag = i + 1;
        items[i].on_face = true;
        orvelt::model::ClassifyEdge(arcs[i], true, &items[i]);
        ASSERT_FALSE(items[i].full);
    }
    int circles = 0;
    int joined = orvelt::model::JoinSplitCircles(items, 1e-7, c.precision, &circles);
    EXPECT_EQ(joined, c.joined ? 2 : 0);
    EXPECT_EQ(circles, c.joined ? 1 : 0);
    EXPECT_EQ(items[0].full, c.joined);
    EXPECT_EQ(items[1].keep, !c.joined);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ring, ::testing::ValuesIn(kRings),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return info.param.name; });

// A plate whose hole rims are split in two, one half of each rim pulled back
// by 1.5e-4 mm at both ends, its vertices of tolerance 1e-4 mm: as a file
// leaves them, no healing in between (BREP).
TopoDS_Shape PlateWithGappedRims() {
    TopoDS_Shape plate = model_fixtures::SplitClosed(
        model_fixtures::Plate(60, 30, 5, {At(15, 15, 6.6), At(30, 15, 6.6), At(45, 15, 6.6)}));
    BRep_Builder b;
    std::vector<gp_Pnt> centres;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(plate, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        TopoDS_Edge e = TopoDS::Edge(edges(i));
        BRepAdaptor_Curve curve(e);
        if (curve.GetType() != GeomAbs_Circle) continue;
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(e, v1, v2);
        b.UpdateVertex(v1, 1e-4);
        b.UpdateVertex(v2, 1e-4);
        gp_Pnt c = curve.Circle().Location();
        bool seen = false;
        for (const gp_Pnt& p : centres) seen = seen || p.Distance(c) < 1e-9;
        if (seen) continue;
        centres.push_back(c);
        double r = curve.Circle().Radius(), f = curve.FirstParameter(), l = curve.LastParameter();
        b.Range(e, f + 1.5e-4 / r, l - 1.5e-4 / r);
    }
    return plate;
}

TEST(SplitRims, WithSmallGapsAreJoinedIntoOneEdgeEach) {
    std::string path = Path("gapped.brep");
    model_fixtures::WriteBrep(PlateWithGappedRims(), path);
    ImportStats stats;
    ImportOptions options;
    Part part = ImportModel(path, options, &stats);
    SCOPED_TRACE(census::Describe(part));
    EXPECT_EQ(census::Count(part, 6.6, 'Z', true), 6);
    EXPECT_EQ(census::Count(part, 6.6, 'Z', false), 0);
    EXPECT_EQ(stats.arcs_joined, 12);

    options.raw_edges = true;
    Part raw = ImportModel(path, options, nullptr);
    EXPECT_EQ(census::Count(raw, 6.6, 'Z', false), 12);
}

// Free arcs (a wireframe) join by the same rules, and never with edges.
TEST(SplitRims, FreeCopiesOfOneArcStayTwoArcs) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (const TopoDS_Edge& e : HalfArcs(1e-4, 0, true)) b.Add(c, e);
    std::string path = Path("copies.brep");
    model_fixtures::WriteBrep(c, path);
    ImportStats stats;
    Part part = ImportModel(path, ImportOptions(), &stats);
    EXPECT_EQ(census::Count(part, 6, 'Z', false, ObjectKind::Circle), 2);
    EXPECT_EQ(census::Count(part, 6, 'Z', true, ObjectKind::Circle), 0);
    EXPECT_EQ(stats.arcs_joined, 0);
}

}  // namespace
