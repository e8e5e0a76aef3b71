// Writes the parts the drilling chart's setups, ends and bodies are tested
// on (tests/cli/chart_test.py), as STEP files in DIR:
//
//   both_faces.step    a 100 x 60 x 20 plate: Ø6.6 ⌴ Ø11 ↧ 6.8 at x 20, 80
//                      from the top (y 15) and from the bottom (y 45), a
//                      blind Ø8 ↧ 12 from the bottom at (50, 45), a plain
//                      Ø5 at (50, 15)
//   both_ends.step     a 50 thick plate: Ø7 counterbored Ø10 ↧ 10 at both ends
//   back_spotface.step a 20 thick plate: Ø7 spotfaced Ø12 ↧ 2 on its bottom face only
//   tube.step          a Ø40 / Ø30 tube along Z, cross-drilled Ø5 along X at z 30
//   stacked.step       a 10 thick plate on a 20 thick block, two solids, one
//                      Ø5 through both at (20, 20)
//   side_by_side.step  two 40 x 40 x 10 plates a metre apart, each with a Ø6 at its middle
//   assembly.step      one such plate placed twice, an assembly of two instances
//   named.step         an assembly "fixture" named as CAD systems name one: the
//                      plate as part "bracket", placed as "bracket left" and
//                      "bracket right" 100 apart, and "base", a part of two
//                      solids (the stacked block and plate) at x 300
//
// Usage: chart_parts DIR
#include <cstdio>
#include <string>
#include <vector>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include "model_fixtures.h"

namespace {

using model_fixtures::Cut;
using model_fixtures::Rod;

gp_Ax2 Up(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp::DZ()); }

TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// A through hole at (x, y) of a plate from z 0 to `top`, counterbored at
// the top (cb_top > 0) and at the bottom (cb_bottom > 0).
std::vector<TopoDS_Shape> Drill(double x, double y, double top, double d, double cb_top = 0, double top_depth = 0,
                                double cb_bottom = 0, double bottom_depth = 0) {
    std::vector<TopoDS_Shape> tools = {Rod(Up(x, y, -1), d, top + 2)};
    if (cb_top > 0) tools.push_back(Rod(Up(x, y, top - top_depth), cb_top, top_depth + 1));
    if (cb_bottom > 0) tools.push_back(Rod(Up(x, y, -1), cb_bottom, bottom_depth + 1));
    return tools;
}

void Append(std::vector<TopoDS_Shape>& to, const std::vector<TopoDS_Shape>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx) {
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, 0, 0));
    return shape.Moved(TopLoc_Location(move));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_parts DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    using model_fixtures::WriteStep;

    std::vector<TopoDS_Shape> tools;
    for (double x : {20.0, 80.0}) {
        Append(tools, Drill(x, 15, 20, 6.6, 11, 6.8));
        Append(tools, Drill(x, 45, 20, 6.6, 0, 0, 11, 6.8));
    }
    tools.push_back(Rod(Up(50, 45, -1), 8, 13));
    Append(tools, Drill(50, 15, 20, 5));
    WriteStep(Cut(Box(0, 0, 0, 100, 60, 20), tools), dir + "/both_faces.step");

    WriteStep(Cut(Box(0, 0, 0, 40, 40, 50), Drill(20, 20, 50, 7, 10, 10, 10, 10)), dir + "/both_ends.step");
    WriteStep(Cut(Box(0, 0, 0, 40, 40, 20), Drill(20, 20, 20, 7, 0, 0, 12, 2)), dir + "/back_spotface.step");

    TopoDS_Shape cross = Rod(gp_Ax2(gp_Pnt(-30, 0, 30), gp::DX()), 5, 60);
    WriteStep(Cut(model_fixtures::Tube(40, 30, 60), {cross}), dir + "/tube.step");

    TopoDS_Shape block = Cut(Box(0, 0, 0, 40, 40, 20), Drill(20, 20, 20, 5));
    TopoDS_Shape plate = Cut(Box(0, 0, 20, 40, 40, 10), {Rod(Up(20, 20, 19), 5, 12)});
    WriteStep(model_fixtures::Compound({block, plate}), dir + "/stacked.step");

    TopoDS_Shape one = Cut(Box(0, 0, 0, 40, 40, 10), Drill(20, 20, 10, 6));
    WriteStep(model_fixtures::Compound({one, Moved(one, 1000)}), dir + "/side_by_side.step");
    model_fixtures::WriteStepAssembly(model_fixtures::Compound({one, Moved(one, 100)}), dir + "/assembly.step");
    model_fixtures::WriteNamedAssembly("fixture",
                                       {{"bracket", one, {{"bracket left", 0}, {"bracket right", 100}}},
                                        {"base", model_fixtures::Compound({block, plate}), {{"base", 300}}}},
                                       dir + "/named.step");
    return 0;
}
