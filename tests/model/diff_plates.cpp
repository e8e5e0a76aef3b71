// Writes revisions of one plate, as STEP, for the diff's test
// (tests/cli/diff_test.py). Revision A (20 thick, holes along -Z from the
// top face unless said):
//
//   at        hole
//   10, 10    Ø6 through
//   30, 10    Ø6.6 through, counterbore Ø11 × 6.4
//   50, 10    Ø8 blind, flat bottom, 12 deep
//   70, 10    Ø5 through
//   90, 10    Ø5 through
//   y 45 z 10 Ø6 through along X
//
// Revision B: the Ø6 at 10.2, 10 (moved 0.2 along X); the counterbore 8
// deep; the blind hole Ø10; the Ø5 at 70 gone; a Ø4 through at 110, 30
// added. Revision A again in inch, and once with the Ø6 moved 4 along Y
// (farther than half its diameter).
//
// Usage: diff_plates FOLDER   (writes rev_a.step, rev_b.step, rev_a_inch.step, rev_a_far.step)
#include <cstdio>
#include <string>
#include <vector>

#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "model_fixtures.h"

namespace {

using model_fixtures::Rod;

const double kThickness = 20;

gp_Ax2 Up(double x, double y, double z) { return gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)); }

// What differs between the revisions.
struct Revision {
    double first_x = 10, first_y = 10;  // the Ø6
    double counterbore_depth = 6.4;
    double blind_diameter = 8;
    bool fifth = true;                  // the Ø5 at 70
    bool added = false;                 // the Ø4 at 110, 30
};

TopoDS_Shape PlateOf(const Revision& r) {
    std::vector<TopoDS_Shape> tools = {
        Rod(Up(r.first_x, r.first_y, -1), 6, kThickness + 2),
        Rod(Up(30, 10, -1), 6.6, kThickness + 2),
        Rod(Up(30, 10, kThickness - r.counterbore_depth), 11, r.counterbore_depth + 1),
        Rod(Up(50, 10, kThickness - 12), r.blind_diameter, 13),
        Rod(Up(90, 10, -1), 5, kThickness + 2),
        Rod(gp_Ax2(gp_Pnt(-1, 45, 10), gp_Dir(1, 0, 0)), 6, 122),
    };
    if (r.fifth) tools.push_back(Rod(Up(70, 10, -1), 5, kThickness + 2));
    if (r.added) tools.push_back(Rod(Up(110, 30, -1), 4, kThickness + 2));
    return model_fixtures::Cut(model_fixtures::Plate(120, 60, kThickness, {}), tools);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: diff_plates FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    Revision a, b, far;
    b.first_x = 10.2;
    b.counterbore_depth = 8;
    b.blind_diameter = 10;
    b.fifth = false;
    b.added = true;
    far.first_y = 14;
    model_fixtures::WriteStep(PlateOf(a), folder + "/rev_a.step");
    model_fixtures::WriteStep(PlateOf(b), folder + "/rev_b.step");
    model_fixtures::WriteStep(PlateOf(a), folder + "/rev_a_inch.step", "INCH");
    model_fixtures::WriteStep(PlateOf(far), folder + "/rev_a_far.step");
    return 0;
}
