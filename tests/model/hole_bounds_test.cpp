// What the importer says each edge bounds (hole, boss, blend, other,
// nothing), on small models made here.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Circ.hxx>

#include "model/import_model.h"
#include "model_fixtures.h"
#include "part/names.h"
#include "part_census.h"

namespace {

using orvelt::part::Bounds;
using orvelt::part::Part;
using model_fixtures::At;
using model_fixtures::Path;

// The importer is given a path, so the shape goes through a BREP file on disk; the name becomes
// the file name.
Part ImportBrep(const TopoDS_Shape& shape, const std::string& name, bool raw = false,
                orvelt::model::ImportStats* stats = nullptr) {
    std::string path = Path(name + ".brep");
    model_fixtures::WriteBrep(shape, path);
    orvelt::model::ImportOptions options;
    options.raw_edges = raw;
    return orvelt::model::ImportModel(path, options, stats);
}

// "hole d=20 full x2, boss d=40 full x2": the full circles by what they bound.
std::string FullCircles(const Part& part) {
    // Keys sort as text, so the result does not depend on the order of the objects; d=10 comes
    // before d=6, and expected strings must follow that order.
    std::map<std::string, int> lines;
    for (const orvelt::part::Object& o : part.objects) {
        // Straight edges and partial arcs drop out; the kind is tested first, so only arcs are
        // asked whether they close.
        if (!orvelt::part::IsArcKind(o) || !orvelt::part::IsFullCircle(o)) continue;
        char buf[64];
        // %g keeps six significant digits, so a radius of 5.0000000001 still counts under d=10.
        std::snprintf(buf, sizeof buf, "%s d=%g", orvelt::part::NameOf(o.bounds), 2 * o.radius);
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
    // The countersink's cone widens from Ø6 to Ø12 over 3, so 2 up, at the plate's top, it is Ø10;
    // the last 1 clears the face. The torus has only its seams: the outer equator, 2 x (20 + 3) =
    // 46, and the tube's section, 2 x 3 = 6.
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
        // This also covers the edges FullCircles skips, such as the box's straight ones: each
        // needs an answer, even if it is nothing.
        for (const orvelt::part::Object& o : part.objects)
            EXPECT_NE(o.bounds, Bounds::Unknown) << "tag " << o.tag;
    }
}

}  // namespace
