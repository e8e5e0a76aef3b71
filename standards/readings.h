// What a hole's sizes are by the standards: a thread modelled at its minor
// diameter, a tap drill, a clearance hole with the counterbore or countersink
// of a screw head, a drill of a series, or nothing standard; and the thread
// the hole is made for, with where that knowledge comes from.
//
// Sizes match a standard's to the model's precision: half a unit in the third
// decimal of a millimetre model (0.0005 mm), in the fourth decimal of an inch
// model (0.00005 in). The model's own system is read first; the other only
// where its own has no reading (a 5.1054 mm hole in a millimetre model is a #7
// drill).
#ifndef ORVELT_STANDARDS_READINGS_H
#define ORVELT_STANDARDS_READINGS_H

#include <optional>
#include <string>
#include <vector>

#include "standards/table.h"

namespace orvelt::standards {

// A hole's sizes, every length in millimetres.
struct HoleSizes {
    double diameter = 0;  // the drill
    std::optional<double> counterbore_diameter;
    std::optional<double> countersink_diameter, countersink_angle;
    System model = System::Metric;  // the model's unit: millimetre or inch
};

// Where a hole's thread is known from, surest first.
enum class ThreadSource {
    Pmi,            // the file's own note or dimension on the hole's faces
    ModelledThread, // a thread's cylinder modelled on the hole's axis
    MinorDiameter,  // the hole is modelled at a thread's minor diameter
    TapDrill,       // the hole is a tap drill's size: likely, not certain
};

struct ThreadReading {
    const Thread* thread = nullptr;
    ThreadSource source = ThreadSource::TapDrill;
    std::string designation;        // the thread, with its tolerance class where the file gives one
    std::string source_text;        // "PMI #1234", "modelled thread", "minor Ø", "tap drill (likely)"
    std::optional<double> depth;    // the thread's depth where known, mm
};

// What a hole of no standard size reads as.
constexpr const char* kNoStandardSize = "no standard size";

struct SizeReading {
    std::vector<std::string> readings;  // likelier first; empty: no standard size
    std::optional<ThreadReading> thread;
    // The readings joined with " or ", "no standard size" without one.
    std::string Text() const;
};

// A thread the file names for the hole (its PMI), or a thread cylinder the
// model holds on the hole's axis.
struct KnownThread {
    std::string text;      // the PMI's designation ("M12x1.75-6H"); empty for a modelled thread
    std::string source;    // "PMI #1234"
    double major = 0;      // a modelled thread's diameter, mm
    std::optional<double> depth;
};

// The standard readings of a hole. `known`, where given, is the surest source
// of its thread.
SizeReading ReadHoleSize(const HoleSizes& hole, const std::optional<KnownThread>& known = std::nullopt);

// The thread a designation names: "M12x1.75-6H", "M12×1.75", "M8" (coarse),
// "1/4-20 UNC-2B", "#10-32 UNF". The class after the designation ("6H",
// "2B") is put in `tolerance_class`. Null where the text names none.
const Thread* ParseThread(const std::string& text, std::string* tolerance_class = nullptr);

// The text with its symbols spelled out for --ascii: × as x, Ø as DIA.
std::string AsciiText(const std::string& text);

}  // namespace orvelt::standards

#endif
