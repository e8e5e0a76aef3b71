// What does not add up in a part, looked at before it is counted: values a
// damaged or odd model file can carry that no chart or check may take at
// face value. A recognised hole with a size or place that is not a finite
// number (or a wall of no width) is left out of the chart; a dimension
// whose nominal is not a size above zero, or whose tolerance is not finite
// or runs backwards, is left out of the PMI check; a hole whose rims are not
// the size of any of its walls is charted by its walls. Each is said in one
// sentence, so that nothing is dropped or trusted silently.
#ifndef ORVELT_COUNT_PART_CHECKS_H
#define ORVELT_COUNT_PART_CHECKS_H

#include <string>
#include <vector>

#include "part/part.h"

namespace orvelt {

// Leaves out of `part` the holes and dimensions that cannot be charted or
// checked, and returns a sentence for each of them and for each hole whose
// rims and walls disagree by at least half a unit of `digits` decimals
// (the count's value decimals: the table would print the two differently).
std::vector<std::string> SetAsideWhatDoesNotAddUp(part::Part* part, int digits);

}  // namespace orvelt

#endif
