#include "count/pmi_check.h"

#include "format/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace orvelt {

namespace {

using hostsim::Bounds;
using hostsim::SizeDimension;
using Status = DimensionCheck::Status;

// Geometry carries the noise of its export and of a unit's conversion
// (35.000000000000206 for a Ø35 hole): sizes are compared, and shown, to
// ten significant digits, far finer than any tolerance.
double WithoutNoise(double v) { return std::strtod(Significant(v, 10).c_str(), nullptr); }

bool SameSize(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// A length of the part in the dimension's unit (a part or dimension that
// names no known unit is taken to share the other's).
double InDimensionUnit(double length, const std::string& part_unit, const SizeDimension& d) {
    double from = hostsim::MillimetresPer(part_unit), to = hostsim::MillimetresPer(d.unit);
    double v = from > 0 && to > 0 ? length * from / to : length;
    return WithoutNoise(d.kind == SizeDimension::Kind::Radius ? v / 2 : v);
}

// What a dimension's faces are when none is a hole's wall: a boss or an
// outside diameter before a blend before anything else.
Bounds WhatFacesAre(const SizeDimension& d) {
    Bounds on = Bounds::Other;
    for (const SizeDimension::Face& f : d.faces)
        if (f.is == Bounds::Boss || (f.is == Bounds::Blend && on != Bounds::Boss)) on = f.is;
    return on;
}

// The limits a dimension's tolerance allows, as written or from the
// deviations; a dimension without one allows its nominal only.
void Limits(const SizeDimension& d, double* low, double* high) {
    switch (d.tolerance) {
        case SizeDimension::Tolerance::Limits: *low = d.lower; *high = d.upper; return;
        case SizeDimension::Tolerance::PlusMinus:
            *low = WithoutNoise(d.nominal + d.lower);
            *high = WithoutNoise(d.nominal + d.upper);
            return;
        default: *low = *high = d.nominal; return;
    }
}

DimensionCheck CheckDimension(const SizeDimension& d, const std::string& part_unit,
                              const std::map<int, int>& hole_of_face) {
    DimensionCheck c;
    c.dimension = d;
    std::set<int> holes;
    std::vector<double> sizes;
    for (const SizeDimension::Face& f : d.faces) {
        if (f.is != Bounds::Hole) continue;
        auto hole = hole_of_face.find(f.index);
        if (hole != hole_of_face.end()) holes.insert(hole->second);
        double size = InDimensionUnit(f.diameter, part_unit, d);
        bool known = false;
        for (double s : sizes) known = known || SameSize(s, size);
        if (!known) sizes.push_back(size);
    }
    c.holes.assign(holes.begin(), holes.end());
    if (d.faces.empty()) {
        c.status = Status::NoFaces;
        return c;
    }
    if (sizes.empty()) {
        c.status = Status::NotAHole;
        c.on = WhatFacesAre(d);
        return c;
    }
    if (sizes.size() > 1) {
        std::sort(sizes.begin(), sizes.end());
        c.sizes = sizes;
        c.status = Status::DifferentSizes;
        return c;
    }
    c.has_measured = true;
    c.measured = sizes[0];
    if (d.tolerance == SizeDimension::Tolerance::FitClass) {
        c.status = Status::NotChecked;
        return c;
    }
    Limits(d, &c.low, &c.high);
    double slack = 1e-9 * std::max(std::fabs(c.low), std::fabs(c.high));
    bool within = c.measured >= c.low - slack && c.measured <= c.high + slack;
    if (within) c.status = Status::Agrees;
    else c.status = d.tolerance == SizeDimension::Tolerance::None ? Status::OffNominal : Status::OutOfTolerance;
    return c;
}

// The count's number of each recognised hole it counted, through the rims
// the hole offered (hole id -> ResultHole::number).
std::map<int, int> CountedNumbers(const PmiCheck& check, const std::vector<CountResult>& counts) {
    std::map<int, int> number;
    for (const CountResult& count : counts)
        for (const ResultGroup& g : count.groups)
            for (const ResultHole& h : g.holes)
                for (const ResultCircle& c : h.circles) {
                    auto hole = check.hole_of_rim.find(c.tag);
                    if (hole != check.hole_of_rim.end()) number.emplace(hole->second, h.number);
                }
    return number;
}

// Recognised hole ids as the count numbers them, in order and each once;
// `*not_counted` gets those the count did not count.
std::vector<int> AsCounted(const std::vector<int>& ids, const std::map<int, int>& number, size_t* not_counted) {
    std::set<int> numbers;
    *not_counted = 0;
    for (int id : ids) {
        auto found = number.find(id);
        if (found == number.end()) ++*not_counted;
        else numbers.insert(found->second);
    }
    return std::vector<int>(numbers.begin(), numbers.end());
}

// The groups of every count whose holes only some dimensions name.
std::vector<PartialGroup> PartialGroups(const PmiCheck& check, const std::vector<CountResult>& counts) {
    std::vector<PartialGroup> out;
    for (const CountResult& count : counts)
        for (const ResultGroup& g : count.groups) {
            PartialGroup p;
            p.direction = count.direction;
            p.group = g.number;
            p.diameter = g.pattern.empty() ? 0 : g.pattern.front().diameter;
            for (const ResultHole& h : g.holes) {
                bool recognised = false, dimensioned = false;
                for (const ResultCircle& c : h.circles) {
                    auto hole = check.hole_of_rim.find(c.tag);
                    if (hole == check.hole_of_rim.end()) continue;
                    recognised = true;
                    dimensioned = dimensioned || check.dimensions_of_hole.count(hole->second);
                }
                if (recognised) (dimensioned ? p.dimensioned : p.undimensioned).push_back(h.number);
            }
            if (!p.dimensioned.empty() && !p.undimensioned.empty()) out.push_back(p);
        }
    return out;
}

}  // namespace

std::vector<const DimensionCheck*> PmiCheck::DimensionsOf(const ResultHole& hole) const {
    std::set<int> ids;
    for (const ResultCircle& c : hole.circles) {
        auto found = hole_of_rim.find(c.tag);
        if (found == hole_of_rim.end()) continue;
        auto dims = dimensions_of_hole.find(found->second);
        if (dims != dimensions_of_hole.end()) ids.insert(dims->second.begin(), dims->second.end());
    }
    std::vector<const DimensionCheck*> out;
    for (const DimensionCheck& d : dimensions)
        if (ids.count(d.dimension.id)) out.push_back(&d);
    return out;
}

std::vector<PmiHole> PmiHoles(const hostsim::Part& part) {
    std::vector<PmiHole> holes;
    for (const hostsim::Hole& h : part.holes) holes.push_back({h.id, h.faces, h.rims});
    return holes;
}

PmiCheck CheckPmi(const hostsim::Part& part, const std::vector<PmiHole>& holes,
                  const std::vector<CountResult>& counts) {
    PmiCheck check;
    if (part.dimensions.empty()) return check;
    std::map<int, int> hole_of_face;
    for (const PmiHole& h : holes) {
        for (int f : h.faces) hole_of_face.emplace(f, h.id);
        for (int tag : h.rims) check.hole_of_rim.emplace(tag, h.id);
    }
    for (const SizeDimension& d : part.dimensions) {
        check.dimensions.push_back(CheckDimension(d, part.unit, hole_of_face));
        for (int id : check.dimensions.back().holes) check.dimensions_of_hole[id].push_back(d.id);
    }
    // The report names holes as the count's table does.
    std::map<int, int> number = CountedNumbers(check, counts);
    for (DimensionCheck& c : check.dimensions) c.counted = AsCounted(c.holes, number, &c.not_counted);
    std::vector<int> undimensioned;
    for (const PmiHole& h : holes)
        if (!check.dimensions_of_hole.count(h.id)) undimensioned.push_back(h.id);
    size_t undimensioned_not_counted = 0;
    check.undimensioned = AsCounted(undimensioned, number, &undimensioned_not_counted);
    check.partial_groups = PartialGroups(check, counts);
    return check;
}

const char* StatusName(DimensionCheck::Status status) {
    static const char* const kNames[] = {"agrees",         "out of tolerance", "off nominal", "not checked",
                                         "different sizes", "not a hole",      "no faces"};
    return kNames[static_cast<int>(status)];
}

}  // namespace orvelt
