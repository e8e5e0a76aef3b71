// Which circles `orvelt count` offers, and along which directions it counts.
//
// The tool's filter admits a full circle only when its axis, rounded to the
// matrix decimals, equals the WCS Z axis rounded the same way (or its
// opposite). A part's holes may run along any direction, stored with noise
// in the last digits, so the command finds the directions the offered
// circles have and counts once per direction, with a WCS whose Z axis is the
// stored axis of one of its circles, and the matrix decimals lowered only
// where the circles of one direction differ in their stored digits.
#ifndef ORVELT_COUNT_HOLE_DIRECTIONS_H
#define ORVELT_COUNT_HOLE_DIRECTIONS_H

#include <string>
#include <vector>

#include "count/menu_plan.h"
#include "part/part.h"

namespace orvelt {

// Which circles a count offers to the selection.
enum class Offer {
    Holes,  // full circles that bound a hole (the part says what edges bound)
    All,    // every object, as the user's "select all"
};

// True when the part says what its edges bound (it was imported from a model).
bool KnowsBounds(const part::Part& part);

// A circle or circular edge with arc geometry that makes a whole circle:
// what the filter can admit.
bool CanBeCounted(const part::Object& o);

// The full circles offered, in tag order of the part.
std::vector<const part::Object*> OfferedCircles(const part::Part& part, Offer offer);

// One direction holes run along, and how the count along it is set up.
struct Direction {
    double axis[3] = {0, 0, 1};   // unit, the sign that reads best (see DirectionName)
    std::vector<int> tags;        // its circles, in tag order
    part::Wcs wcs;             // Z: the stored axis of one of its circles
    ToolSettings settings;        // matrix decimals lowered where the circles need it
    bool lowered = false;         // the matrix decimals were lowered
};

// Groups the circles by axis direction (opposite axes are one direction, and
// so are axes less than `angle_tolerance` radians apart) and sets up the
// count along each: `asked` are the settings of the command line, whose
// matrix decimals are lowered, one at a time down to LowestMatrixDigits,
// while some of the direction's circles are not admitted; the highest that
// admits the most is taken. Largest directions first.
std::vector<Direction> FindDirections(const std::vector<const part::Object*>& circles, double angle_tolerance,
                                      const ToolSettings& asked);

// How far a direction's matrix decimals may come down: to the value
// decimals + 3 (6 by default), so that they never drag the value decimals
// down (the menu keeps value <= matrix - 3) and the count prints its
// diameters and centres with the decimals asked for. Six matrix decimals
// admit axes that agree to about 5e-7, as the default angle tolerance (1e-6)
// groups them.
int LowestMatrixDigits(const ToolSettings& asked);

// True when the filter admits a circle of axis `axis` with WCS Z axis `z` at
// `mtx_digits` matrix decimals: the rounded axes, with the tool's rounding
// nudge for those decimals, are equal or opposite.
bool FilterAdmits(const double z[3], const double axis[3], int mtx_digits);

// The angle between two axes taken as lines (0 to pi/2).
double AxisAngle(const double a[3], const double b[3]);

// "along +Z" for an axis within 1e-9 of a coordinate axis, else
// "along (0, -0.5, 0.866)" (three decimals). Sign: the largest component
// positive.
std::string DirectionName(const double axis[3]);

// The axis of an object's arc record (its matrix's third row), made unit.
void AxisOf(const part::Object& o, double out[3]);

}  // namespace orvelt

#endif
