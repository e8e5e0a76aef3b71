#include "count/hole_standards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/round_digits.h"
#include "part/part.h"

namespace orvelt {

namespace {

std::optional<double> InMillimetres(const std::optional<double>& v, double mm_per_unit) {
    if (!v) return std::nullopt;
    return *v * mm_per_unit;
}

}  // namespace

HoleStandard StandardOf(const HoleFeatures& hole, const std::string& unit,
                        const std::optional<standards::KnownThread>& known) {
    double mm = part::MillimetresPer(unit);
    if (mm <= 0) mm = 1;
    standards::HoleSizes sizes;
    sizes.diameter = hole.diameter * mm;
    sizes.counterbore_diameter = InMillimetres(hole.counterbore_diameter, mm);
    sizes.countersink_diameter = InMillimetres(hole.countersink_diameter, mm);
    sizes.countersink_angle = hole.countersink_angle;
    sizes.model = mm == 25.4 ? standards::System::Inch : standards::System::Metric;
    std::optional<standards::KnownThread> known_mm = known;
    if (known_mm) {
        known_mm->major *= mm;
        known_mm->depth = InMillimetres(known_mm->depth, mm);
    }
    standards::SizeReading reading = standards::ReadHoleSize(sizes, known_mm);
    HoleStandard s;
    s.standard = reading.Text();
    if (const auto& t = reading.thread) {
        s.thread = t->designation;
        s.thread_source = t->source_text;
        s.thread_called_out = t->source != standards::ThreadSource::TapDrill;
        s.hole_is_thread = t->source == standards::ThreadSource::MinorDiameter;
        if (t->depth) s.thread_depth = *t->depth / mm;
    }
    return s;
}

const standards::Thread* ThreadNamed(const part::SizeDimension& d, std::string* designation) {
    if (d.kind == part::SizeDimension::Kind::Distance || !d.has_value || d.text.empty()) return nullptr;
    std::string tolerance_class;
    const standards::Thread* t = standards::ParseThread(d.text, &tolerance_class);
    double mm = part::MillimetresPer(d.unit);
    double size = (d.kind == part::SizeDimension::Kind::Radius ? 2 : 1) * d.nominal * mm;
    // The nominal as the callout rounds it: to 0.01 mm, or .001 inch.
    if (!t || !(mm > 0) || std::fabs(size - t->major) > (mm == 25.4 ? 0.0254 : 0.01)) return nullptr;
    if (designation) *designation = t->designation + (tolerance_class.empty() ? "" : "-" + tolerance_class);
    return t;
}

namespace {

// The depth the callout's text that names the thread states after the
// depth symbol ("M6x1-6H ↧ 12"), in the text's own unit; none where it
// states none. The texts are joined by "; " (SizeDimension::text).
std::optional<double> CalloutDepth(const std::string& texts) {
    const std::string symbol = "\u21a7";
    std::string text;
    for (size_t from = 0; from <= texts.size();) {
        size_t end = texts.find("; ", from);
        if (end == std::string::npos) end = texts.size();
        text = texts.substr(from, end - from);
        if (standards::ParseThread(text)) break;
        text.clear();
        from = end + 2;
    }
    size_t at = text.find(symbol);
    if (at == std::string::npos) return std::nullopt;
    const char* start = text.c_str() + at + symbol.size();
    while (*start == ' ') ++start;
    char* end = nullptr;
    double depth = std::strtod(start, &end);
    if (end == start || !(depth > 0) || !std::isfinite(depth)) return std::nullopt;
    return depth;
}

// Whether a hole of `drill` mm may be tapped to `t`: modelled at its tap
// drill, its minor diameter or (a cosmetic thread) its major one.
bool TapsTo(const standards::Thread& t, double drill) {
    return drill >= 0.98 * t.minor() && drill <= 1.02 * t.major;
}

bool OnFaces(const std::vector<int>& named, const std::vector<int>& faces) {
    for (int f : named)
        if (std::find(faces.begin(), faces.end(), f) != faces.end()) return true;
    return false;
}

// The callout as the thread known: its text, "PMI #id", its depth in the
// part's unit (`scale` from the callout's).
standards::KnownThread FromCallout(const std::string& text, int id, double scale) {
    std::optional<double> depth = CalloutDepth(text);
    if (depth) *depth *= scale;
    return standards::KnownThread{text, "PMI #" + std::to_string(id), 0, depth};
}

}  // namespace

std::optional<standards::KnownThread> PmiThreadOf(const part::Part& part, const std::vector<int>& faces, double drill) {
    const double per_unit = part::MillimetresPer(part.unit), mm = per_unit > 0 ? per_unit : 1;
    // The faces first: a callout's text is parsed only for the hole it is on.
    for (const part::SizeDimension& d : part.dimensions) {
        std::vector<int> on;
        for (const part::SizeDimension::Face& f : d.faces) on.push_back(f.index);
        if (!OnFaces(on, faces)) continue;
        const standards::Thread* t = ThreadNamed(d);
        if (!t || !TapsTo(*t, drill * mm)) continue;
        double from = part::MillimetresPer(d.unit);
        return FromCallout(d.text, d.id, from > 0 ? from / mm : 1);
    }
    for (const part::Note& n : part.notes) {
        if (!OnFaces(n.faces, faces)) continue;
        const standards::Thread* t = standards::ParseThread(n.text);
        // A note's lengths are taken in the part's unit.
        if (t && TapsTo(*t, drill * mm)) return FromCallout(n.text, n.id, 1);
    }
    return std::nullopt;
}

namespace {

// The inch drill (number, letter or fraction) a diameter is exactly, in mm.
std::string InchSizeOf(double millimetres) {
    for (const standards::Drill& d : standards::Drills())
        if (d.series != standards::Drill::Series::Metric && std::fabs(d.diameter - millimetres) <= 1e-9 * d.diameter)
            return d.name;
    return "";
}

// A distance from the boundary (the digits after "0." of a fraction of one
// unit) that is only the rounding's own nudge: the value is the boundary.
bool OnTheBoundary(const std::string& distance) {
    return std::strtod(("0." + distance + "0").c_str(), nullptr) < 1e-9;
}

}  // namespace

std::vector<SizeOnBoundary> SizesOnBoundary(const NearMisses& near, const std::string& unit) {
    double mm = part::MillimetresPer(unit);
    std::vector<SizeOnBoundary> sizes;
    for (const NearBoundary& nb : near.near_boundary) {
        if (nb.what != MeasuredValue::Diameter || !OnTheBoundary(nb.distance)) continue;
        auto same = std::find_if(sizes.begin(), sizes.end(), [&](const SizeOnBoundary& s) { return s.value == nb.value; });
        if (same == sizes.end()) {
            SizeOnBoundary s;
            s.value = nb.value;
            s.printed = RoundDigits(nb.value, near.rounding.val_digits);
            s.unit = unit;
            if (mm > 0) s.standard = InchSizeOf(nb.value * mm);
            sizes.push_back(s);
            same = sizes.end() - 1;
        }
        if (std::find(same->holes.begin(), same->holes.end(), nb.hole) == same->holes.end())
            same->holes.push_back(nb.hole);
    }
    // One hole's size is said where the hole is, as before.
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](const SizeOnBoundary& s) { return s.holes.size() < 2; }),
                sizes.end());
    return sizes;
}

}  // namespace orvelt
