// A counted circle as the near-miss analyses take it, in one line of a test.
#ifndef ORVELT_TESTS_MEASURED_CIRCLE_H
#define ORVELT_TESTS_MEASURED_CIRCLE_H

#include "count/near_misses.h"

namespace orvelt {

inline MeasuredCircle Circle(int tag, int group, int hole, double diameter, double x, double y, double z = 0) {
    MeasuredCircle c;
    c.tag = tag;
    c.group = group;
    c.hole = hole;
    c.diameter = diameter;
    c.x = x;
    c.y = y;
    c.z = z;
    return c;
}

}  // namespace orvelt

#endif
