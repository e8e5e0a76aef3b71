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

}  // namespace

std::optional<standards::KnownThread> PmiThreadOf(const std::vector<part::SizeDimension>& dimensions,
                                                  const std::vector<int>& faces, const std::string& part_unit) {
    for (const part::SizeDimension& d : dimensions) {
        if (!ThreadNamed(d)) continue;
        for (const part::SizeDimension::Face& f : d.faces) {
            if (std::find(faces.begin(), faces.end(), f.index) == faces.end()) continue;
            std::optional<double> depth = CalloutDepth(d.text);
            double from = part::MillimetresPer(d.unit), to = part::MillimetresPer(part_unit);
            if (depth && from > 0 && to > 0) *depth *= from / to;
            return standards::KnownThread{d.text, "PMI #" + std::to_string(d.id), 0, depth};
        }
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
