// The six axis views `orvelt count --wcs` can put the work coordinate system
// in. Each is a right-handed WCS at the absolute origin whose X axis points
// right and Y axis up on screen, and whose Z axis points towards the viewer:
//
//   view    WCS X       WCS Y       WCS Z      looks at the part from
//   top     ( 1, 0, 0)  ( 0, 1, 0)  ( 0, 0, 1)  +Z (the absolute system)
//   bottom  ( 1, 0, 0)  ( 0,-1, 0)  ( 0, 0,-1)  -Z
//   front   ( 1, 0, 0)  ( 0, 0, 1)  ( 0,-1, 0)  -Y
//   back    (-1, 0, 0)  ( 0, 0, 1)  ( 0, 1, 0)  +Y
//   right   ( 0, 1, 0)  ( 0, 0, 1)  ( 1, 0, 0)  +X
//   left    ( 0,-1, 0)  ( 0, 0, 1)  (-1, 0, 0)  -X
//
// The filter admits circles whose axis is parallel to WCS Z either way, so
// top and bottom admit the same circles (holes drilled along Z), as do front
// and back (along Y) and right and left (along X); the pair differs in the
// sign of the Z heights and in the mirror image the picture shows.
#ifndef ORVELT_COUNT_WCS_VIEWS_H
#define ORVELT_COUNT_WCS_VIEWS_H

#include <string>
#include <vector>

#include "part/part.h"

namespace orvelt {

// Sets `wcs` to the named view. False when the name is not one of the six.
bool SetWcsView(const std::string& name, part::Wcs* wcs);

// "top|bottom|front|back|left|right", for messages.
const char* WcsViewNames();
// The six names, as the views are listed above (right before left), for
// suggesting the name a misspelt one meant.
std::vector<std::string> WcsViewNameList();

// The value of --wcs: a view name, or an explicit system as comma-separated
// numbers, either the nine of the matrix (rows: WCS X, Y, Z axes in absolute
// coordinates; origin at the absolute origin) or the three of the origin
// followed by those nine. The rows must be unit length, perpendicular and
// right-handed (to 1e-6). False with a message saying what is wrong.
bool ParseWcs(const std::string& text, part::Wcs* wcs, std::string* error);

// Comma-separated finite decimal numbers (hostsim::ReadDecimal: no spaces,
// no hexadecimal), as --wcs and --origin take them. False with
// the first item that is no such number in `bad_item`.
bool ParseNumberList(const std::string& text, std::vector<double>* numbers, std::string* bad_item);

}  // namespace orvelt

#endif
