// Counting the circles of an imported part by kind, diameter, axis and
// whether they are whole: the form in which the tests state what a model holds.
#ifndef ORVELT_TESTS_MODEL_PART_CENSUS_H
#define ORVELT_TESTS_MODEL_PART_CENSUS_H

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "part/part_geometry.h"

namespace census {

// 'X', 'Y', 'Z' for an axis along that absolute axis (either sign), 'T' for
// any other (tilted) axis.
inline char AxisOf(const orvelt::part::Object& o) {
    const double* z = o.matrix + 6;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(std::fabs(z[k]) - 1) < 1e-9) return static_cast<char>('X' + k);
    return 'T';
}

// Circular edges (or free circles) of the model of `diameter` (± tol) along
// `axis` ('*': any), full or partial; the circles the importer derives for
// holes are no edges of the model.
inline int Count(const orvelt::part::Part& part, double diameter, char axis, bool full,
                 orvelt::part::ObjectKind kind = orvelt::part::ObjectKind::Edge, double tol = 5e-4) {
    int n = 0;
    for (const orvelt::part::Object& o : part.objects) {
        if (o.kind != kind || !orvelt::part::IsArcKind(o) || o.rim == orvelt::part::Rim::Derived) continue;
        if (std::fabs(2 * std::fabs(o.radius) - diameter) > tol) continue;
        if (axis != '*' && AxisOf(o) != axis) continue;
        if (orvelt::part::IsFullCircle(o) == full) ++n;
    }
    return n;
}

// Readable summary for failure messages: "edge d=6.6000 Z full x6" lines.
inline std::string Describe(const orvelt::part::Part& part) {
    std::map<std::string, int> lines;
    for (const orvelt::part::Object& o : part.objects) {
        if (!orvelt::part::IsArcKind(o)) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s d=%.4f %c %s",
                      o.kind == orvelt::part::ObjectKind::Circle ? "circle" : "edge",
                      2 * std::fabs(o.radius), AxisOf(o), orvelt::part::IsFullCircle(o) ? "full" : "part");
        ++lines[buf];
    }
    std::string s;
    for (const auto& kv : lines) s += kv.first + " x" + std::to_string(kv.second) + "\n";
    return s;
}

}  // namespace census

#endif
