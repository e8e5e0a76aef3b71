#include "count/hole_standards.h"

#include "hostsim/hostsim.h"

namespace orvelt {

namespace {

std::optional<double> InMillimetres(const std::optional<double>& v, double mm_per_unit) {
    if (!v) return std::nullopt;
    return *v * mm_per_unit;
}

std::string Spelled(const std::string& text, bool ascii) { return ascii ? standards::AsciiText(text) : text; }

}  // namespace

HoleStandard StandardOf(const HoleFeatures& hole, const std::string& unit,
                        const std::optional<standards::KnownThread>& known) {
    double mm = hostsim::MillimetresPer(unit);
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
    HoleStandard s;
    s.size = standards::ReadHoleSize(sizes, known_mm);
    if (s.size.thread) {
        s.thread_called_out = s.size.thread->source != standards::ThreadSource::TapDrill;
        if (s.size.thread->depth) s.thread_depth = *s.size.thread->depth / mm;
    }
    return s;
}

std::string HoleStandard::StandardText(bool ascii) const { return Spelled(size.Text(), ascii); }

std::string HoleStandard::ThreadText(bool ascii) const {
    return size.thread ? Spelled(size.thread->designation, ascii) : std::string();
}

std::string HoleStandard::ThreadSourceText(bool ascii) const {
    return size.thread ? Spelled(size.thread->source_text, ascii) : std::string();
}

}  // namespace orvelt
