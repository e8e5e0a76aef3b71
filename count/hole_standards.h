// What a charted hole is by the standards: the `standard` reading of its
// sizes and the `thread` it is made for, with where that is known from. A
// hole's lengths are in the part's unit; the tables are read in millimetres.
#ifndef ORVELT_COUNT_HOLE_STANDARDS_H
#define ORVELT_COUNT_HOLE_STANDARDS_H

#include <optional>
#include <string>
#include <vector>

#include "count/hole_chart.h"
#include "count/near_misses.h"
#include "standards/readings.h"

namespace orvelt {

struct HoleStandard {
    standards::SizeReading size;
    // The thread as a callout names it, and how sure: a thread known from the
    // file, a modelled thread or the hole's minor diameter is called out as
    // the thread; one read off a tap drill's size only is "likely".
    bool thread_called_out = false;
    std::optional<double> thread_depth;  // in the part's unit

    std::string StandardText(bool ascii) const;
    std::string ThreadText(bool ascii) const;          // empty without a thread
    std::string ThreadSourceText(bool ascii) const;    // empty without a thread
};

// The reading of `hole` in a part whose lengths are in `unit` ("mm", "inch").
// `known` is a thread the file or the model gives for the hole (lengths in
// the part's unit).
HoleStandard StandardOf(const HoleFeatures& hole, const std::string& unit,
                        const std::optional<standards::KnownThread>& known = std::nullopt);

// The diameters of `near` that lie exactly on their rounding boundary (the
// core's rounding set to the count's, as FindNearMisses leaves it),
// each once with the holes it is the diameter of and the standard inch size
// or drill it is, in a part whose lengths are in `unit`.
std::vector<SizeOnBoundary> SizesOnBoundary(const NearMisses& near, const std::string& unit);

}  // namespace orvelt

#endif
