// Circles already measured, as a CircleSource: the grouping and the report
// without a host. No entry is null and nothing fails.
#ifndef ORVELT_TESTS_SUPPORT_LIST_SOURCE_H
#define ORVELT_TESTS_SUPPORT_LIST_SOURCE_H

#include <cstddef>
#include <vector>

#include "core/grouping.h"

class ListSource : public CircleSource {
public:
    bool IsNull(int) override { return false; }
    bool Unhighlight(int) override { return true; }
    bool MeasureFounder(int i, CircleMeasure* out) override { return Measure(i, out); }
    bool MeasureCandidate(int i, CircleMeasure* out) override { return Measure(i, out); }
    std::vector<CircleMeasure> circles;

private:
    bool Measure(int i, CircleMeasure* out) {
        *out = circles[static_cast<std::size_t>(i)];
        return true;
    }
};

#endif
