// Writes the plate of every kind of hole the drilling chart names, as STEP,
// for the command's chart test (tests/cli/chart_test.py):
//
//   x   kind (along -Z from the top face z = 20, unless said)
//   10  Ø6 through
//   30  Ø6.6 through, counterbore Ø11 × 6.4
//   50  Ø8 blind, flat bottom, 12 deep
//   70  Ø5 blind, 118° drill point, 10 deep to the point's start
//   90  Ø4.5 through, countersink Ø9 × 90°
//   110 Ø6 through, chamfer to Ø7 at 90°
//   and Ø5 through along X at y 45, z 10
//
// Usage: chart_plate PATH.step
#include <cmath>
#include <cstdio>
#include <vector>

#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "model_fixtures.h"

namespace {

using model_fixtures::Cone;
using model_fixtures::Rod;

const double kThickness = 20;

// Along -Z from `top` (z), or along +Z from below.
gp_Ax2 Down(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, -1)); }
gp_Ax2 Up(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_plate PATH.step\n");
        return 2;
    }
    const double above = kThickness + 1;
    // A 118° point on a Ø5 drill: the cone's length is the radius over tan 59°.
    const double point = 2.5 / std::tan(59 * std::acos(-1.0) / 180);
    std::vector<TopoDS_Shape> tools = {
        Rod(Up(10, 10, -1), 6, kThickness + 2),
        Rod(Up(30, 10, -1), 6.6, kThickness + 2),
        Rod(Up(30, 10, kThickness - 6.4), 11, 7.4),
        Rod(Up(50, 10, kThickness - 12), 8, 13),
        Rod(Up(70, 10, kThickness - 10), 5, 11),
        Cone(Down(70, 10, kThickness - 10), 5, 0, point),
        Rod(Up(90, 10, -1), 4.5, kThickness + 2),
        Cone(Down(90, 10, above), 11, 4.5, 3.25),   // Ø9 where it meets the top face
        Rod(Up(110, 10, -1), 6, kThickness + 2),
        Cone(Down(110, 10, above), 9, 6, 1.5),      // Ø7 at the top face, 90°
        Rod(gp_Ax2(gp_Pnt(-1, 45, 10), gp_Dir(1, 0, 0)), 5, 122),
    };
    TopoDS_Shape plate = model_fixtures::Cut(model_fixtures::Plate(120, 60, kThickness, {}), tools);
    model_fixtures::WriteStep(plate, argv[1]);
    return 0;
}
