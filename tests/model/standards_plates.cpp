// Writes two plates whose holes are made to standard sizes, as STEP, for the
// command's test of the chart's standard and thread columns
// (tests/cli/standards_test.py). Every hole runs along -Z from the top face.
//
//   metric plate (mm, 20 thick), at y 20:
//   x   hole                         what it is
//   10  Ø5 ↧ 12 118°                 tap drill for M6×1
//   30  Ø6.6 THRU ⌴ Ø11 ↧ 6.8        M6 clearance, socket-head counterbore
//   50  Ø2.459 ↧ 8 118°              M3×0.5 modelled at its minor diameter
//   70  Ø6.6 THRU ⌵ Ø13.44 × 90°     M6 clearance, flat-head countersink
//   90  Ø6.7 THRU                    a 6.7 mm drill
//   110 Ø6.63 THRU                   nothing standard
//   130 Ø9 THRU                      M8 clearance, or tap drill for M10×1
//   150 Ø10.2 THRU                   tap drill for M12×1.75
//   170 Ø5.1054 THRU                 #7, tap drill for 1/4-20 UNC
//
//   inch plate (inch, .75 thick), at y .5:
//   x    hole                        what it is
//   .5   Ø.201 THRU                  #7: tap drill for 1/4-20 UNC
//   1.0  Ø.257 THRU ⌴ Ø.4375 ↧ .25   F: close clearance for 1/4, socket-head counterbore
//   1.5  Ø.266 THRU                  H: normal clearance for 1/4
//   2.0  Ø.28125 THRU                9/32 drill
//   2.5  Ø.1959 ↧ .5 118°            1/4-20 UNC modelled at its minor diameter
//   3.0  Ø.238 THRU                  letter B drill
//   3.5  Ø.2375 THRU                 nothing standard
//   4.0  Ø.0935 THRU                 #42: tap drill for #4-48 UNF
//
// Usage: standards_plates METRIC.step INCH.step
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

gp_Ax2 Up(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)); }
gp_Ax2 Down(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, -1)); }

// The tools of one plate, lengths in `unit` millimetres (25.4 for inch).
struct Tools {
    double unit, thickness, y;
    std::vector<TopoDS_Shape> shapes;

    void Through(double x, double d) {
        shapes.push_back(Rod(Up(x * unit, y * unit, -unit), d * unit, (thickness + 2) * unit));
    }
    // Blind, `depth` to the start of a 118° point.
    void Blind(double x, double d, double depth) {
        double point = d / 2 / std::tan(59 * std::acos(-1.0) / 180);
        double top = thickness - depth;
        shapes.push_back(Rod(Up(x * unit, y * unit, top * unit), d * unit, (depth + 1) * unit));
        shapes.push_back(Cone(Down(x * unit, y * unit, top * unit), d * unit, 0, point * unit));
    }
    void Counterbore(double x, double d, double depth) {
        shapes.push_back(Rod(Up(x * unit, y * unit, (thickness - depth) * unit), d * unit, (depth + 1) * unit));
    }
    // A 90° (or `angle`) countersink `d` across at the top face.
    void Countersink(double x, double d, double drill, double angle) {
        double slope = std::tan(angle / 2 * std::acos(-1.0) / 180);  // radius per length
        double above = 1, start = d + 2 * slope * above, length = (start - drill) / 2 / slope;
        shapes.push_back(Cone(Down(x * unit, y * unit, (thickness + above) * unit), start * unit, drill * unit,
                              length * unit));
    }
    TopoDS_Shape Plate(double length, double width) const {
        return model_fixtures::Cut(model_fixtures::Plate(length * unit, width * unit, thickness * unit, {}), shapes);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: standards_plates METRIC.step INCH.step\n");
        return 2;
    }
    Tools metric{1, 20, 20, {}};
    metric.Blind(10, 5, 12);
    metric.Through(30, 6.6);
    metric.Counterbore(30, 11, 6.8);
    metric.Blind(50, 2.459, 8);
    metric.Through(70, 6.6);
    metric.Countersink(70, 13.44, 6.6, 90);
    metric.Through(90, 6.7);
    metric.Through(110, 6.63);
    metric.Through(130, 9);
    metric.Through(150, 10.2);
    metric.Through(170, 5.1054);
    model_fixtures::WriteStep(metric.Plate(180, 40), argv[1]);

    Tools inch{25.4, 0.75, 0.5, {}};
    inch.Through(0.5, 0.201);
    inch.Through(1.0, 0.257);
    inch.Counterbore(1.0, 0.4375, 0.25);
    inch.Through(1.5, 0.266);
    inch.Through(2.0, 0.28125);
    inch.Blind(2.5, 0.1959, 0.5);
    inch.Through(3.0, 0.238);
    inch.Through(3.5, 0.2375);
    inch.Through(4.0, 0.0935);
    model_fixtures::WriteStep(inch.Plate(4.5, 1), argv[2], "INCH");
    return 0;
}
