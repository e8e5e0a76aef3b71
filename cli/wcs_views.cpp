/*
 * Turns view names into WCS matrices and converts points between coordinate systems. SetWcsView
 * writes the rows that AbsoluteToWcs later multiplies by. An unknown name leaves the WCS
 * untouched.
 */
#include "wcs_views.h"

#include <cstring>

namespace orvelt {

namespace {

struct View {
    const char* name;
    double matrix[9];  // rows: WCS X, Y, Z axes in absolute coordinates
};

// Each third row is the cross product of the first two, which keeps every view right-handed.
const View kViews[] = {
    {"top", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"bottom", {1, 0, 0, 0, -1, 0, 0, 0, -1}},
    {"front", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
    {"back", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},
    {"right", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
    {"left", {0, -1, 0, 0, 0, 1, -1, 0, 0}},
};

}  // namespace

bool SetWcsView(const std::string& name, hostsim::Wcs* wcs) {
    for (const View& v : kViews) {
        if (name == v.name) {
            std::memcpy(wcs->matrix, v.matrix, sizeof v.matrix);
            wcs->origin[0] = wcs->origin[1] = wcs->origin[2] = 0;
            return true;
        }
    }
    return false;
}

const char* WcsViewNames() { return "top|bottom|front|back|left|right"; }

// In the front view with origin 0, the point (1, 2, 3) becomes (1, 3, -2).
void AbsoluteToWcs(const hostsim::Wcs& wcs, const double p[3], double out[3]) {
    double d[3] = {p[0] - wcs.origin[0], p[1] - wcs.origin[1], p[2] - wcs.origin[2]};
    for (int i = 0; i < 3; ++i)
        out[i] = wcs.matrix[3 * i] * d[0] + wcs.matrix[3 * i + 1] * d[1] + wcs.matrix[3 * i + 2] * d[2];
}

// Sums the rows of m weighted by v; out must not be v, which is still read after out[0] is
// written.
void LocalToAbsolute(const double m[9], const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2];
}

}  // namespace orvelt
