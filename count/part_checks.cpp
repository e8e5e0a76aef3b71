/*
 * Screens a part's recognised holes and dimensions in place and returns the sentences that explain
 * each finding. The doubt helpers return the first reason found as a clause, or an empty string,
 * and the entry point at the end turns that clause into a message and drops the item. Holes go
 * first, then dimensions, so the messages come in that order. A hole that passes is also compared
 * with its rims, which can add a message but never removes it.
 */
#include "count/part_checks.h"

#include <algorithm>
#include <cmath>

#include "hostsim/number_text.h"

namespace orvelt {

namespace {

bool Finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Why a recognised hole cannot be charted; empty when it can.
std::string HoleDoubt(const part::Hole& hole) {
    if (!Finite(hole.axis, 3) || !Finite(hole.entry, 3)) return "its axis or entry point is not a finite number";
    if (!std::isfinite(hole.point_angle) || !std::isfinite(hole.thread_diameter) || !std::isfinite(hole.thread_depth))
        return "its point angle or thread is not a finite number";
    // A hole without segments passes, since there is no wall to doubt.
    for (const part::HoleSegment& s : hole.segments) {
        const double values[] = {s.start_diameter, s.end_diameter, s.start, s.end};
        if (!Finite(values, 4)) return "a wall's diameter or depth is not a finite number";
        // Only a cylinder must have width: a segment of another kind passes with a zero diameter,
        // as long as its values are finite.
        if (s.kind == part::HoleSegment::Kind::Cylinder && !(s.start_diameter > 0))
            return "a cylinder's diameter is " + hostsim::ShortestText(s.start_diameter);
    }
    return "";
}

// Why a dimension cannot be checked; empty when it can.
std::string DimensionDoubt(const part::SizeDimension& d) {
    if (!std::isfinite(d.nominal) || !(d.nominal > 0))
        return "its nominal size is " + hostsim::ShortestText(d.nominal) + ", not a size above 0";
    using Tolerance = part::SizeDimension::Tolerance;
    // The deviations are read only for these two tolerance kinds, so whatever upper and lower hold
    // under another kind cannot set the dimension aside.
    if (d.tolerance != Tolerance::PlusMinus && d.tolerance != Tolerance::Limits) return "";
    if (!std::isfinite(d.upper) || !std::isfinite(d.lower)) return "its tolerance is not a finite number";
    // Equal bounds pass. Because the order is settled here, testing the lower bound alone below
    // also covers the upper one.
    if (d.lower > d.upper)
        return std::string("its ") + (d.tolerance == Tolerance::Limits ? "limits" : "deviations") +
               " run backwards (lower " + hostsim::ShortestText(d.lower) + ", upper " + hostsim::ShortestText(d.upper) +
               ")";
    if (d.tolerance == Tolerance::Limits && !(d.lower > 0))
        return "its lower limit is " + hostsim::ShortestText(d.lower) + ", not a size above 0";
    // Deviations are relative to the nominal: 5 with a lower deviation of -5 gives 0 and is
    // refused, while -4.9 gives 0.1 and passes.
    if (d.tolerance == Tolerance::PlusMinus && !(d.nominal + d.lower > 0))
        return "its smallest size, " + hostsim::ShortestText(d.nominal + d.lower) + ", is not a size above 0";
    return "";
}

std::string Tags(const std::vector<int>& tags) {
    std::string text;
    for (std::size_t i = 0; i < tags.size(); ++i) text += (i ? ", " : "") + std::to_string(tags[i]);
    return text;
}

// The rims of `hole` that are the size of none of its walls, by more than
// `slack`; their tags and their diameters.
std::vector<int> RimsOfNoWall(const part::Part& part, const part::Hole& hole, double slack,
                              std::vector<double>* diameters) {
    std::vector<int> odd;
    for (int tag : hole.rims) {
        auto rim = std::find_if(part.objects.begin(), part.objects.end(),
                                [&](const part::Object& o) { return o.tag == tag && o.has_arc; });
        // A rim tag with no arc object in the part, or one with a non-finite radius, gives no size
        // to compare and is passed over without a message.
        if (rim == part.objects.end() || !std::isfinite(rim->radius)) continue;
        // The radius may carry a sign, so its absolute value is doubled.
        const double d = 2 * std::fabs(rim->radius);
        bool on_a_wall = false;
        // Either end of any segment may match. With a slack of 0.0005 and a wall of 8, a rim of
        // radius 4.0002 (8.0004 across) matches, but one of 4.0003 (8.0006) does not.
        for (const part::HoleSegment& s : hole.segments)
            on_a_wall = on_a_wall || std::fabs(s.start_diameter - d) < slack || std::fabs(s.end_diameter - d) < slack;
        if (!on_a_wall) {
            odd.push_back(tag);
            diameters->push_back(d);
        }
    }
    return odd;
}

// Lists each distinct diameter once in ascending order: 8, 6, 8 becomes "Ø6, Ø8". Sorting must
// come first, because std::unique drops only adjacent equals; values that differ at all stay
// separate.
std::string Sizes(const std::vector<double>& diameters) {
    std::vector<double> sorted = diameters;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string text;
    for (std::size_t i = 0; i < sorted.size(); ++i) text += (i ? ", " : "") + ("Ø" + hostsim::ShortestText(sorted[i]));
    return text;
}

}  // namespace

std::vector<std::string> SetAsideWhatDoesNotAddUp(part::Part* part, int digits) {
    std::vector<std::string> said;
    std::vector<part::Hole> holes;
    // Half a unit of the last decimal: 3 digits give 0.0005.
    const double slack = 0.5 * std::pow(10.0, -digits);
    for (part::Hole& hole : part->holes) {
        // This must precede the rim comparison, which relies on the wall diameters being finite.
        std::string doubt = HoleDoubt(hole);
        if (!doubt.empty()) {
            said.push_back("recognised hole " + std::to_string(hole.id) + " is left out of the chart: " + doubt);
            continue;
        }
        std::vector<double> rim_sizes, wall_sizes;
        std::vector<int> odd = RimsOfNoWall(*part, hole, slack, &rim_sizes);
        if (!odd.empty()) {
            for (const part::HoleSegment& s : hole.segments)
                if (s.kind == part::HoleSegment::Kind::Cylinder) wall_sizes.push_back(s.start_diameter);
            said.push_back("recognised hole " + std::to_string(hole.id) + ": its rim" + (odd.size() > 1 ? "s " : " ") +
                           Tags(odd) + (odd.size() > 1 ? " are " : " is ") + Sizes(rim_sizes) +
                           ", the size of none of its walls (" + Sizes(wall_sizes) +
                           "): the count lists the rims, the chart the walls");
        }
        // Moving comes last, since the messages above still read the hole's id and segments.
        holes.push_back(std::move(hole));
    }
    // Replacing the list is what removes the doubtful holes; the kept ones stay in their original
    // order.
    part->holes = std::move(holes);
    std::vector<part::SizeDimension> dimensions;
    for (part::SizeDimension& d : part->dimensions) {
        std::string doubt = DimensionDoubt(d);
        if (!doubt.empty()) {
            said.push_back("dimension #" + std::to_string(d.id) + " is left out of the PMI check: " + doubt);
            continue;
        }
        dimensions.push_back(std::move(d));
    }
    part->dimensions = std::move(dimensions);
    return said;
}

}  // namespace orvelt
