// What a charted hole is by the standards: the `standard` reading of its
// sizes and the `thread` it is made for, with where that is known from. A
// hole's lengths are in the part's unit; the tables are read in millimetres.
// Plain texts, so that a chart read back from JSON has them as written.
#ifndef ORVELT_COUNT_HOLE_STANDARDS_H
#define ORVELT_COUNT_HOLE_STANDARDS_H

#include <optional>
#include <string>
#include <vector>

#include "count/hole_chart.h"
#include "count/near_misses.h"
#include "part/part.h"
#include "standards/readings.h"

namespace orvelt {

struct HoleStandard {
    // The readings, likelier first, joined by " or "; "no standard size".
    // Texts carry their symbols (×, Ø); Spelled() writes them for --ascii.
    std::string standard;
    std::string thread;         // "M12×1.75-6H"; empty without one
    std::string thread_source;  // "PMI #1234", "modelled thread", "minor Ø", "tap drill (likely)"
    // A thread known from the file, the modelled thread or the minor diameter
    // is called out as the thread; one read off a tap drill's size only is
    // likely, and the callout stays the drill's.
    bool thread_called_out = false;
    bool hole_is_thread = false;  // the hole is modelled at the thread's minor diameter
    std::optional<double> thread_depth;  // in the part's unit

    static std::string Spelled(const std::string& text, bool ascii) {
        return ascii ? standards::AsciiText(text) : text;
    }
};

// The reading of `hole` in a part whose lengths are in `unit` ("mm", "inch").
// `known` is a thread the file or the model gives for the hole (lengths in
// the part's unit).
HoleStandard StandardOf(const HoleFeatures& hole, const std::string& unit,
                        const std::optional<standards::KnownThread>& known = std::nullopt);

// The thread a size dimension of the part's PMI names in its callout's
// text ("M12x1.75-6H") where its nominal is that thread's major diameter:
// the thread's table entry, and the designation with the callout's class.
// Null otherwise (a dimension of a tap drill's size that names its thread
// is a size of the drill).
const standards::Thread* ThreadNamed(const part::SizeDimension& d, std::string* designation = nullptr);

// The thread the PMI names on a hole with `faces` whose narrowest diameter
// is `drill` (in the part's unit), as the surest source of its thread ("PMI
// #1234"): a diameter or radius dimension on any of those faces (by
// ThreadNamed), else a note on them, naming a thread a hole of that drill
// can be tapped to (from a little under its minor diameter to a little over
// its major: a clearance hole's note "FOR M6" names no thread of the hole).
// With the depth the callout states after the depth symbol ("M6x1-6H ↧
// 12"), in the part's unit. None where the PMI names none.
std::optional<standards::KnownThread> PmiThreadOf(const part::Part& part, const std::vector<int>& faces, double drill);

// The diameters of `near` that lie exactly on their rounding boundary (the
// core's rounding set to the count's, as FindNearMisses leaves it), each
// once with the holes it is the diameter of and the standard inch size or
// drill it is, in a part whose lengths are in `unit`.
std::vector<SizeOnBoundary> SizesOnBoundary(const NearMisses& near, const std::string& unit);

}  // namespace orvelt

#endif
