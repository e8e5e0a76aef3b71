#include "count/hole_directions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "core/round_digits.h"
#include "format/number_text.h"
#include "part/part_geometry.h"

namespace orvelt {

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The component of largest magnitude (the first of equals).
int Largest(const double v[3]) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) > std::fabs(v[k]) + 1e-12) k = i;
    return k;
}

// The WCS whose Z axis is `z` exactly (the stored digits the filter rounds),
// with X and Y as in the axis view closest to it: top for Z, front for Y,
// right for X, so that a hole along a main axis is seen as in that view.
part::Wcs WcsAlong(const double z[3]) {
    static const double kViewX[3][3] = {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}};  // by Z's largest component
    const double* x0 = kViewX[Largest(z)];
    double x[3], y[3];
    double along = Dot(x0, z);
    for (int k = 0; k < 3; ++k) x[k] = x0[k] - along * z[k];
    double length = std::sqrt(Dot(x, x));
    for (double& c : x) c /= length;
    Cross(z, x, y);
    part::Wcs wcs;
    for (int k = 0; k < 3; ++k) {
        wcs.matrix[k] = x[k];
        wcs.matrix[3 + k] = y[k];
        wcs.matrix[6 + k] = z[k];
    }
    return wcs;
}

int Admitted(const double z[3], const std::vector<const part::Object*>& circles, int mtx_digits) {
    int n = 0;
    for (const part::Object* o : circles) n += FilterAdmits(z, o->matrix + 6, mtx_digits) ? 1 : 0;
    return n;
}

// The stored axis most of the circles share once rounded to `mtx_digits`
// (either sign), so that the count along it admits as many as it can before
// the matrix decimals are lowered.
const double* CommonAxis(const std::vector<const part::Object*>& circles, int mtx_digits) {
    std::map<std::tuple<double, double, double>, std::pair<int, const double*>> buckets;
    const double* best = circles.front()->matrix + 6;
    int most = 0;
    for (const part::Object* o : circles) {
        const double* a = o->matrix + 6;
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = RoundDigits(a[k], mtx_digits);
        if (r[Largest(r)] < 0)
            for (double& c : r) c = -c;
        auto& bucket = buckets[std::make_tuple(r[0], r[1], r[2])];
        if (bucket.first++ == 0) bucket.second = a;
        if (bucket.first > most) {
            most = bucket.first;
            best = bucket.second;
        }
    }
    return best;
}

}  // namespace

bool KnowsBounds(const part::Part& part) {
    for (const part::Object& o : part.objects)
        if (o.bounds != part::Bounds::Unknown) return true;
    return false;
}

bool CanBeCounted(const part::Object& o) {
    return part::IsArcKind(o) && o.has_arc && part::IsFullCircle(o);
}

std::vector<const part::Object*> OfferedCircles(const part::Part& part, Offer offer) {
    std::vector<const part::Object*> out;
    for (const part::Object& o : part.objects)
        if (CanBeCounted(o) && (offer == Offer::All || o.bounds == part::Bounds::Hole)) out.push_back(&o);
    std::stable_sort(out.begin(), out.end(),
                     [](const part::Object* a, const part::Object* b) { return a->tag < b->tag; });
    return out;
}

int LowestMatrixDigits(const ToolSettings& asked) {
    return std::max(kMatrixDigits.low, std::min(asked.mtx_digits, asked.val_digits + 3));
}

bool FilterAdmits(const double z[3], const double axis[3], int mtx_digits) {
    // The tool rounds with its nudge of 10^-(matrix decimals + 1): the
    // rounding reads the setting, as it does in the tool.
    ToolSettings tool;
    tool.mtx_digits = mtx_digits;
    CoreSettings settings(tool);
    double w[3], a[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = RoundDigits(z[k], mtx_digits);
        a[k] = RoundDigits(axis[k], mtx_digits);
    }
    bool same = w[0] == a[0] && w[1] == a[1] && w[2] == a[2];
    bool opposite = -w[0] == a[0] && -w[1] == a[1] && -w[2] == a[2];
    return same || opposite;
}

double AxisAngle(const double a[3], const double b[3]) {
    double c[3];
    Cross(a, b, c);
    return std::atan2(std::sqrt(Dot(c, c)), std::fabs(Dot(a, b)));
}

void AxisOf(const part::Object& o, double out[3]) {
    double length = std::sqrt(Dot(o.matrix + 6, o.matrix + 6));
    for (int k = 0; k < 3; ++k) out[k] = o.matrix[6 + k] / length;
}

std::vector<Direction> FindDirections(const std::vector<const part::Object*>& circles, double angle_tolerance,
                                      const ToolSettings& asked) {
    // Each circle joins the first direction whose first axis is within the
    // tolerance of its own.
    std::vector<std::vector<const part::Object*>> groups;
    std::vector<std::array<double, 3>> firsts;
    for (const part::Object* o : circles) {
        double axis[3];
        AxisOf(*o, axis);
        size_t g = 0;
        while (g < groups.size() && AxisAngle(firsts[g].data(), axis) >= angle_tolerance) ++g;
        if (g == groups.size()) {
            groups.emplace_back();
            firsts.push_back({axis[0], axis[1], axis[2]});
        }
        groups[g].push_back(o);
    }

    std::vector<Direction> out;
    for (const auto& group : groups) {
        Direction d;
        const double* stored = CommonAxis(group, asked.mtx_digits);
        double z[3] = {stored[0], stored[1], stored[2]};
        if (z[Largest(z)] < 0)
            for (double& c : z) c = -c;
        d.wcs = WcsAlong(z);
        double length = std::sqrt(Dot(z, z));
        for (int k = 0; k < 3; ++k) d.axis[k] = z[k] / length;
        for (const part::Object* o : group) d.tags.push_back(o->tag);

        // The highest matrix decimals that admit the most of the direction.
        int digits = asked.mtx_digits, admitted = Admitted(z, group, digits);
        for (int m = asked.mtx_digits - 1; m >= LowestMatrixDigits(asked) && admitted < static_cast<int>(group.size());
             --m) {
            int n = Admitted(z, group, m);
            if (n > admitted) {
                admitted = n;
                digits = m;
            }
        }
        d.settings = asked;
        d.settings.mtx_digits = digits;
        d.settings.val_digits = std::min(asked.val_digits, digits - 3);
        d.lowered = digits != asked.mtx_digits;
        out.push_back(d);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Direction& a, const Direction& b) { return a.tags.size() > b.tags.size(); });
    return out;
}

std::string DirectionName(const double axis[3]) {
    static const char* const kNames[] = {"X", "Y", "Z"};
    int k = Largest(axis);
    double sign = axis[k] < 0 ? -1 : 1;
    if (std::fabs(std::fabs(axis[k]) - 1) < 1e-9) return std::string("along +") + kNames[k];
    std::string out = "along (";
    for (int i = 0; i < 3; ++i) out += (i ? ", " : "") + AtMostDecimals(sign * axis[i], 3);
    return out + ")";
}

}  // namespace orvelt
