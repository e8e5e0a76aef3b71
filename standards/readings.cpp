#include "standards/readings.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace orvelt::standards {

namespace {

// Half a unit in the last decimal a model of that system is drawn to.
double Tolerance(System model) { return model == System::Metric ? 0.0005 : 0.00005 * 25.4; }

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * (1 + 1e-9); }

// One reading and how likely it is (lower first).
struct Ranked {
    double rank;
    std::string text;
};

// Where readings of a purpose stand among each other: a modelled thread's
// minor diameter is the surest; a counterbore or countersink that fits a
// screw head makes the hole a clearance hole before all else; otherwise a
// coarse (or UNC/UNF) tap drill comes first, then clearances, then the tap
// drills of fine threads, which share sizes with everything.
constexpr double kMinor = 0, kFittedHead = 0.5, kHeadedClearance = 1, kCommonTapDrill = 2, kClearance = 3,
                 kRareTapDrill = 4;

bool CommonSeries(const Thread& t) {
    return t.system == System::Metric ? std::string(t.series) == "coarse" : std::string(t.series) != "UNEF";
}

// The inch drill of the number, letter or fractional series this diameter is, if any.
const Drill* InchDrillOf(double diameter, double tolerance) {
    for (const Drill& d : Drills())
        if (d.series != Drill::Series::Metric && Near(diameter, d.diameter, tolerance)) return &d;
    return nullptr;
}

std::string DrillPrefix(const HoleSizes& hole, System system, double tolerance) {
    if (system != System::Inch) return "";
    const Drill* drill = InchDrillOf(hole.diameter, tolerance);
    return drill ? drill->name + ": " : "";
}

// ", socket-head counterbore (ISO 4762)" where the hole's counterbore takes
// that screw's head: wider than the head (a bore no wider leaves it no
// clearance), by at most a third of it; ", flat-head countersink (ISO 10642)"
// where its countersink fits that screw's head.
std::string HeadFit(const HoleSizes& hole, const std::string& screw, System system, double tolerance) {
    if (hole.counterbore_diameter) {
        for (const SocketHead& h : SocketHeads())
            if (h.system == system && h.screw == screw && *hole.counterbore_diameter > h.head_diameter + tolerance &&
                *hole.counterbore_diameter <= h.head_diameter * 1.35 + tolerance)
                return std::string(", socket-head counterbore (") + h.standard + ")";
    }
    if (hole.countersink_diameter && hole.countersink_angle) {
        for (const FlatHead& h : FlatHeads())
            if (h.system == system && h.screw == screw && std::fabs(*hole.countersink_angle - h.angle) <= 1 &&
                *hole.countersink_diameter >= h.head_diameter * 0.9 && *hole.countersink_diameter <= h.head_diameter * 1.15)
                return std::string(", flat-head countersink (") + h.standard + ")";
    }
    return "";
}

std::string ClearanceText(const Clearance& c, const Clearance::Fit& fit) {
    if (c.system == System::Metric) return "clearance for " + c.screw + ", " + fit.name + " (" + c.standard + ")";
    return std::string(fit.name) + " clearance for " + c.screw + " (" + c.standard + ")";
}

std::string DrillText(const Drill& d) {
    return d.series == Drill::Series::Letter ? "letter " + d.name + " drill" : d.name + " drill";
}

// The readings of a hole in one system of units, and the thread its size
// alone suggests: a thread modelled at its minor diameter, or the thread of a
// tap drill that is the likeliest reading of a hole with no counterbore (a
// screw's head sits in a counterbore; a tapped hole may have a countersink).
std::vector<Ranked> ReadingsIn(System system, const HoleSizes& hole, std::optional<ThreadReading>* thread) {
    const double tolerance = Tolerance(hole.model);
    const bool headed = hole.counterbore_diameter || hole.countersink_diameter;
    const std::string prefix = DrillPrefix(hole, system, tolerance);
    std::vector<Ranked> found;
    const Thread* minor = nullptr;
    const Thread* tap = nullptr;
    double tap_rank = 1e9;
    for (const Thread& t : Threads()) {
        if (t.system != system) continue;
        if (Near(hole.diameter, t.minor(), tolerance)) {
            found.push_back({kMinor, t.designation + " thread (modelled at its minor \u00d8)"});
            if (!minor) minor = &t;
        }
        if (t.tap_drill > 0 && Near(hole.diameter, t.tap_drill, tolerance)) {
            double rank = !headed && CommonSeries(t) ? kCommonTapDrill : kRareTapDrill;
            found.push_back({rank, prefix + "tap drill for " + t.designation +
                                       (system == System::Metric ? " (ISO 2306)" : "")});
            if (rank < tap_rank) tap = &t, tap_rank = rank;
        }
    }
    for (const Clearance& c : Clearances()) {
        if (c.system != system) continue;
        for (const Clearance::Fit& fit : c.fits) {
            if (!Near(hole.diameter, fit.diameter, tolerance)) continue;
            std::string head = HeadFit(hole, c.screw, system, tolerance);
            double rank = !head.empty() ? kFittedHead : headed ? kHeadedClearance : kClearance;
            found.push_back({rank, prefix + ClearanceText(c, fit) + head});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    if (found.empty()) {
        for (const Drill& d : Drills()) {
            bool in_system = (d.series == Drill::Series::Metric) == (system == System::Metric);
            if (in_system && Near(hole.diameter, d.diameter, tolerance)) found.push_back({0, DrillText(d)});
        }
    }
    if (minor) *thread = ThreadReading{minor, ThreadSource::MinorDiameter, minor->designation, "minor \u00d8", {}};
    else if (tap && !hole.counterbore_diameter && !found.empty() && found.front().rank == tap_rank)
        *thread = ThreadReading{tap, ThreadSource::TapDrill, tap->designation, "tap drill (likely)", {}};
    return found;
}

// The thread of the table a modelled thread cylinder is: its major diameter,
// and of those the pitch whose minor diameter the hole is nearest.
const Thread* ModelledThread(double major, double hole_diameter, System model) {
    const Thread* best = nullptr;
    for (const Thread& t : Threads()) {
        if (!Near(major, t.major, Tolerance(model) * 10)) continue;
        double gap = std::min(std::fabs(hole_diameter - t.minor()),
                              t.tap_drill > 0 ? std::fabs(hole_diameter - t.tap_drill) : 1e9);
        double best_gap = best ? std::min(std::fabs(hole_diameter - best->minor()),
                                          best->tap_drill > 0 ? std::fabs(hole_diameter - best->tap_drill) : 1e9)
                               : 1e9;
        if (gap < best_gap - 1e-9) best = &t;
    }
    return best;
}

std::optional<ThreadReading> KnownReading(const HoleSizes& hole, const KnownThread& known) {
    if (!known.text.empty()) {
        std::string tolerance_class;
        if (const Thread* t = ParseThread(known.text, &tolerance_class)) {
            std::string designation = t->designation + (tolerance_class.empty() ? "" : "-" + tolerance_class);
            return ThreadReading{t, ThreadSource::Pmi, designation, known.source, known.depth};
        }
        return std::nullopt;
    }
    if (const Thread* t = ModelledThread(known.major, hole.diameter, hole.model))
        return ThreadReading{t, ThreadSource::ModelledThread, t->designation, known.source, known.depth};
    return std::nullopt;
}

}  // namespace

std::string SizeReading::Text() const {
    if (readings.empty()) return kNoStandardSize;
    std::string text;
    for (size_t i = 0; i < readings.size(); ++i) text += (i ? " or " : "") + readings[i];
    return text;
}

SizeReading ReadHoleSize(const HoleSizes& hole, const std::optional<KnownThread>& known) {
    SizeReading reading;
    if (!(hole.diameter > 0) || !std::isfinite(hole.diameter)) return reading;
    System own = hole.model, other = own == System::Metric ? System::Inch : System::Metric;
    std::vector<Ranked> found = ReadingsIn(own, hole, &reading.thread);
    if (found.empty()) found = ReadingsIn(other, hole, &reading.thread);
    for (const Ranked& r : found) reading.readings.push_back(r.text);
    if (known) {
        if (std::optional<ThreadReading> surer = KnownReading(hole, *known)) reading.thread = surer;
    }
    return reading;
}

const Thread* ParseThread(const std::string& text, std::string* tolerance_class) {
    std::string t = text;
    for (size_t at; (at = t.find("\u00d7")) != std::string::npos;) t.replace(at, 2, "x");
    std::smatch m;
    static const std::regex metric(R"((?:^|[^A-Za-z0-9])M(\d+(?:\.\d+)?)(?:\s*[xX]\s*(\d+(?:\.\d+)?))?(?:\s*-\s*(\d[A-Za-z](?:\d[A-Za-z])?))?)");
    static const std::regex inch(R"((#\d+|\d+-\d+/\d+|\d+/\d+|\d+)\s*-\s*(\d+)\s*(UNC|UNF|UNEF)(?:\s*-\s*(\d[AB]))?)");
    if (std::regex_search(t, m, inch)) {
        std::string designation = m[1].str() + "-" + m[2].str() + " " + m[3].str();
        for (const Thread& th : Threads()) {
            if (th.designation != designation) continue;
            if (tolerance_class) *tolerance_class = m[4].str();
            return &th;
        }
        return nullptr;
    }
    if (std::regex_search(t, m, metric)) {
        double major = std::stod(m[1].str());
        const Thread* found = nullptr;
        for (const Thread& th : Threads()) {
            if (th.system != System::Metric || std::fabs(th.major - major) > 1e-9) continue;
            bool pitch_fits = m[2].matched ? std::fabs(th.pitch - std::stod(m[2].str())) < 1e-9
                                           : std::string(th.series) == "coarse";
            if (pitch_fits) found = &th;
        }
        if (found && tolerance_class) *tolerance_class = m[3].str();
        return found;
    }
    return nullptr;
}

std::string AsciiText(const std::string& text) {
    std::string out = text;
    for (size_t at; (at = out.find("\u00d7")) != std::string::npos;) out.replace(at, 2, "x");
    for (size_t at; (at = out.find("\u00d8")) != std::string::npos;) out.replace(at, 2, "DIA");
    return out;
}

}  // namespace orvelt::standards
