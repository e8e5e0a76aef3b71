// Objects of a part model built in code, for tests on either side of the host
// boundary (the header needs nothing but the part model).
#ifndef ORVELT_TESTS_SUPPORT_PART_OBJECTS_H
#define ORVELT_TESTS_SUPPORT_PART_OBJECTS_H

#include "part/part.h"
#include "part/part_geometry.h"

namespace hostsim_test {

// A full circle with the identity matrix, so its centre is the same in its
// own and in absolute coordinates.
inline orvelt::part::Object Circle(int tag, double x, double y, double z, double r) {
    orvelt::part::Object o;
    o.tag = tag;
    o.kind = orvelt::part::ObjectKind::Circle;
    o.arc_center[0] = x;
    o.arc_center[1] = y;
    o.arc_center[2] = z;
    o.radius = r;
    return o;
}

// An edge of the given type; a circular one gets radius 5 at the origin.
inline orvelt::part::Object Edge(int tag, int edge_type) {
    orvelt::part::Object o;
    o.tag = tag;
    o.kind = orvelt::part::ObjectKind::Edge;
    o.edge_type = edge_type;
    o.has_arc = orvelt::part::IsArcKind(o);
    if (o.has_arc) o.radius = 5;
    return o;
}

}  // namespace hostsim_test

#endif
