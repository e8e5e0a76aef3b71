// Geometry of the part model, for the stand-in host, the orvelt command and
// the tests: the products between absolute, arc-local and WCS coordinates,
// and which objects carry arc geometry.
//
// An arc's matrix has the arc's X, Y and Z axes in absolute coordinates as
// its rows, so M * p takes an absolute point into the arc's own coordinates
// (where the arc record keeps its centre) and Mᵀ * v takes it back. A WCS
// matrix is laid out the same way, with the WCS origin subtracted first.
//
// The plug-in does not use this header: it does its geometry through host
// calls.
#ifndef ORVELT_PART_PART_GEOMETRY_H
#define ORVELT_PART_PART_GEOMETRY_H

#include <cmath>
#include <string>

#include "part/part.h"

namespace orvelt::part {

// Circles and circular edges carry arc geometry; other edges do not.
inline bool IsArcKind(ObjectKind kind, int edge_type) {
    return kind == ObjectKind::Circle || edge_type == kCircularEdge;
}
inline bool IsArcKind(const Object& o) { return IsArcKind(o.kind, o.edge_type); }

// An arc that closes on itself (its angles span at least 2π, either way).
inline bool IsFullCircle(const Object& o) { return std::fabs(o.end_angle - o.start_angle) >= kTwoPi; }

// Absolute point -> the coordinates of `matrix`: M * p. `out` may be `p`.
inline void AbsoluteToLocal(const double matrix[9], const double p[3], double out[3]) {
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = matrix[3 * i] * p[0] + matrix[3 * i + 1] * p[1] + matrix[3 * i + 2] * p[2];
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

// Point in the coordinates of `matrix` -> absolute: Mᵀ * v. `out` may be `v`.
inline void LocalToAbsolute(const double matrix[9], const double v[3], double out[3]) {
    double r[3];
    for (int j = 0; j < 3; ++j) r[j] = matrix[j] * v[0] + matrix[3 + j] * v[1] + matrix[6 + j] * v[2];
    for (int j = 0; j < 3; ++j) out[j] = r[j];
}

// Absolute point -> WCS coordinates: W * (p - origin). `out` may be `p`.
inline void AbsoluteToWcs(const Wcs& wcs, const double p[3], double out[3]) {
    double d[3] = {p[0] - wcs.origin[0], p[1] - wcs.origin[1], p[2] - wcs.origin[2]};
    AbsoluteToLocal(wcs.matrix, d, out);
}

// Completes a Z direction to a right-handed orthonormal matrix: X is the
// absolute axis least aligned with Z (the first of X, Y, Z on a tie) with its
// Z component removed, Y = Z x X. Z = +Z gives the identity.
inline void MatrixFromAxis(const double axis[3], double m[9]) {
    double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double z[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(z[i]) < std::fabs(z[k])) k = i;
    double x[3] = {-z[k] * z[0], -z[k] * z[1], -z[k] * z[2]};
    x[k] += 1.0;
    double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& c : x) c /= xl;
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int i = 0; i < 3; ++i) {
        m[i] = x[i];
        m[3 + i] = y[i];
        m[6 + i] = z[i];
    }
}

// Why the matrix `m` (rows: X, Y, Z axes) is not a right-handed orthonormal
// system within 1e-6, or empty when it is one: host matrices and the WCS
// must be one.
inline std::string FrameProblem(const double m[9]) {
    auto dot = [m](int a, int b) { return m[3 * a] * m[3 * b] + m[3 * a + 1] * m[3 * b + 1] + m[3 * a + 2] * m[3 * b + 2]; };
    const double tolerance = 1e-6;
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b)
            if (!(std::fabs(dot(a, b) - (a == b ? 1.0 : 0.0)) <= tolerance))
                return "the rows (X, Y, Z axes) must be unit length and perpendicular";
    // Z = X x Y for a right-handed system.
    double z[3] = {m[1] * m[5] - m[2] * m[4], m[2] * m[3] - m[0] * m[5], m[0] * m[4] - m[1] * m[3]};
    if (z[0] * m[6] + z[1] * m[7] + z[2] * m[8] < 1.0 - tolerance) return "the system is left-handed (Z must be X x Y)";
    return std::string();
}

// The absolute centre of an arc record.
inline void ArcCentre(const Object& o, double out[3]) { LocalToAbsolute(o.matrix, o.arc_center, out); }

}  // namespace orvelt::part

#endif
