// Sections: the machining of a hole; group letters; the datum.
#include "count/hole_chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "count/wcs_views.h"
#include "hostsim/ascii_case.h"
#include "part/part_geometry.h"

namespace orvelt {

// ---- the machining of a hole ----

namespace {

using Segment = part::HoleSegment;

// Diameters closer than this fraction are one size: the fits of one surface
// split into faces differ in their last digits, while a counterbore or a
// step is wider by far more.
const double kSameSize = 1e-3;

bool SameSize(double a, double b) { return std::fabs(a - b) <= kSameSize * std::max(std::fabs(a), std::fabs(b)); }

bool IsCylinder(const Segment& s) { return s.kind == Segment::Kind::Cylinder; }

// The stack with consecutive cylinders of one size, and consecutive cones
// that continue one another, joined.
std::vector<Segment> Joined(const std::vector<Segment>& segments) {
    std::vector<Segment> joined;
    for (const Segment& s : segments) {
        if (!joined.empty()) {
            Segment& last = joined.back();
            bool same_cylinder = IsCylinder(s) && IsCylinder(last) && SameSize(s.start_diameter, last.start_diameter);
            bool same_cone = !IsCylinder(s) && !IsCylinder(last) && SameSize(s.start_diameter, last.end_diameter) &&
                             (s.end_diameter - s.start_diameter) * (last.end_diameter - last.start_diameter) > 0;
            if (same_cylinder || same_cone) {
                last.end = s.end;
                last.end_diameter = s.end_diameter;
                continue;
            }
        }
        joined.push_back(s);
    }
    return joined;
}

// The included angle of a cone segment, in degrees.
double IncludedAngle(const Segment& s) {
    double half = std::atan2(std::fabs(s.start_diameter - s.end_diameter) / 2, s.end - s.start);
    return 2 * half * 180 / (part::kTwoPi / 2);
}

// The far end of a through hole, read from the exit as the entry is read:
// the last wider cylinder after the last drill-size one (its depth from the
// exit to its floor), and a last cone that widens towards the exit.
void AddFarEnd(const std::vector<Segment>& stack, int drill, HoleFeatures* f) {
    int last_drill = drill;
    for (size_t i = drill; i < stack.size(); ++i)
        if (IsCylinder(stack[i]) && SameSize(stack[i].start_diameter, f->diameter)) last_drill = static_cast<int>(i);
    const double exit = stack.back().end;
    for (size_t i = stack.size(); i-- > static_cast<size_t>(last_drill) + 1;)
        if (IsCylinder(stack[i]) && stack[i].start_diameter > f->diameter) {
            f->far_counterbore_diameter = stack[i].start_diameter;
            f->far_counterbore_depth = exit - stack[i].start;
            break;
        }
    const Segment& last = stack.back();
    if (static_cast<int>(stack.size()) - 1 > last_drill && !IsCylinder(last) &&
        last.end_diameter > last.start_diameter && last.end > last.start) {
        f->far_countersink_diameter = last.end_diameter;
        f->far_countersink_angle = IncludedAngle(last);
    }
}

}  // namespace

std::optional<HoleFeatures> FeaturesOf(const part::Hole& hole) {
    std::vector<Segment> stack = Joined(hole.segments);
    // The drill: the narrowest cylinder, the first of that size from the entry.
    int drill = -1;
    for (size_t i = 0; i < stack.size(); ++i) {
        if (!IsCylinder(stack[i])) continue;
        double d = stack[i].start_diameter;
        bool narrower = drill < 0 || (d < stack[drill].start_diameter && !SameSize(d, stack[drill].start_diameter));
        if (narrower) drill = static_cast<int>(i);
    }
    if (drill < 0) return std::nullopt;

    HoleFeatures f;
    f.through = hole.end == part::Hole::End::Through;
    f.diameter = stack[drill].start_diameter;
    if (!f.through) {
        for (size_t i = drill; i < stack.size(); ++i)
            if (IsCylinder(stack[i]) && SameSize(stack[i].start_diameter, f.diameter)) f.depth = stack[i].end;
        f.point_angle = hole.end == part::Hole::End::DrillPoint ? hole.point_angle : 180.0;
    }
    // A counterbore: the first wider cylinder before the drill; its floor is
    // where it ends.
    for (int i = 0; i < drill; ++i)
        if (IsCylinder(stack[i]) && stack[i].start_diameter > f.diameter) {
            f.counterbore_diameter = stack[i].start_diameter;
            f.counterbore_depth = stack[i].end;
            break;
        }
    // A countersink (or chamfer): the stack opens with a cone that widens
    // towards the entry.
    const Segment& first = stack.front();
    if (!IsCylinder(first) && first.start_diameter > first.end_diameter && first.end > first.start) {
        f.countersink_diameter = first.start_diameter;
        f.countersink_angle = IncludedAngle(first);
    }
    if (f.through) AddFarEnd(stack, drill, &f);
    return f;
}

bool HoleFeatures::BothEndsAlike() const {
    return far_counterbore_diameter == counterbore_diameter && far_counterbore_depth == counterbore_depth &&
           far_countersink_diameter == countersink_diameter && far_countersink_angle == countersink_angle;
}

// ---- group letters ----

std::string GroupLetters(int index) {
    // Bijective base 26: after Z comes AA, as spreadsheet columns run.
    std::string letters;
    for (long n = static_cast<long>(index) + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

// ---- the datum ----

bool ParseOrigin(const std::string& text, OriginChoice* choice, std::string* error) {
    if (hostsim::AsciiLower(text) == "min") {
        choice->part_minimum = true;
        return true;
    }
    std::vector<double> v;
    std::string item;
    if (!ParseNumberList(text, &v, &item)) {
        *error = "--origin must be min or X,Y,Z (absolute coordinates); '" + item + "' in '" + text +
                 "' is not a number";
        return false;
    }
    if (v.size() != 3) {
        *error = "--origin takes 3 numbers (X,Y,Z in absolute coordinates), not " + std::to_string(v.size());
        return false;
    }
    choice->part_minimum = false;
    for (int i = 0; i < 3; ++i) choice->point[i] = v[i];
    return true;
}

ChartOrigin OriginIn(const OriginChoice& choice, const part::Part& part, const part::Wcs& wcs) {
    return choice.part_minimum ? PartMinimumOrigin(part, wcs) : PointOrigin(wcs, choice.point);
}

ChartOrigin WcsOrigin(const part::Wcs& wcs) {
    ChartOrigin origin;
    for (int i = 0; i < 3; ++i) origin.absolute[i] = wcs.origin[i];
    return origin;
}

ChartOrigin PointOrigin(const part::Wcs& wcs, const double absolute[3]) {
    ChartOrigin origin;
    origin.from = ChartOrigin::From::Point;
    for (int i = 0; i < 3; ++i) origin.absolute[i] = absolute[i];
    part::AbsoluteToWcs(wcs, absolute, origin.wcs);
    return origin;
}

namespace {

// The least WCS coordinate along `axis` (a unit row of the WCS matrix, taken
// from the WCS origin) that an arc reaches. Along the arc, the coordinate is
// c + r (cos a u + sin a v) = c + r R cos(a - phi): its least value is at the
// angle phi + pi when the arc passes it, else at one of its ends.
double ArcMinimum(const part::Object& o, const part::Wcs& wcs, int axis) {
    const double* e = wcs.matrix + 3 * axis;
    double centre[3];
    part::ArcCentre(o, centre);
    double c = 0, u = 0, v = 0;
    for (int k = 0; k < 3; ++k) {
        c += e[k] * (centre[k] - wcs.origin[k]);
        u += e[k] * o.matrix[k];
        v += e[k] * o.matrix[3 + k];
    }
    const double r = o.radius;
    auto at = [&](double a) { return c + r * (std::cos(a) * u + std::sin(a) * v); };
    if (part::IsFullCircle(o)) return c - std::fabs(r) * std::hypot(u, v);
    double lo = std::min(o.start_angle, o.end_angle), hi = std::max(o.start_angle, o.end_angle);
    double least = std::min(at(lo), at(hi));
    // Both angles where the cosine is extreme, whichever sign the radius has.
    double phi = std::atan2(v, u);
    for (double a : {phi, phi + part::kTwoPi / 2}) {
        double turned = a + std::ceil((lo - a) / part::kTwoPi) * part::kTwoPi;  // first at or after lo
        if (turned <= hi) least = std::min(least, at(turned));
    }
    return least;
}

}  // namespace

ChartOrigin PartMinimumOrigin(const part::Part& part, const part::Wcs& wcs) {
    double least[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    // A model's box holds all of it, its plain faces too: the least of its
    // corners in the WCS (exactly the part's least reach when the WCS axes
    // are along absolute axes, the box's corner when they are not).
    if (part.box.known) {
        for (int corner = 0; corner < 8; ++corner) {
            double p[3], w[3];
            for (int k = 0; k < 3; ++k) p[k] = (corner >> k & 1) ? part.box.max[k] : part.box.min[k];
            part::AbsoluteToWcs(wcs, p, w);
            for (int i = 0; i < 3; ++i) least[i] = std::min(least[i], w[i]);
        }
    }
    for (const part::Object& o : part.objects) {
        if (part.box.known) break;
        if (!o.has_arc || !part::IsArcKind(o)) continue;
        for (int i = 0; i < 3; ++i) {
            double m = ArcMinimum(o, wcs, i);
            if (std::isfinite(m)) least[i] = std::min(least[i], m);
        }
    }
    ChartOrigin origin = WcsOrigin(wcs);
    if (!std::isfinite(least[0]) || !std::isfinite(least[1]) || !std::isfinite(least[2])) return origin;
    origin.from = ChartOrigin::From::PartMinimum;
    for (int i = 0; i < 3; ++i) origin.wcs[i] = least[i];
    part::LocalToAbsolute(wcs.matrix, origin.wcs, origin.absolute);
    for (int i = 0; i < 3; ++i) origin.absolute[i] += wcs.origin[i];
    return origin;
}

}  // namespace orvelt
