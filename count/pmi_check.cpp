#include "count/pmi_check.h"

#include "format/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "count/hole_standards.h"
#include "count/iso_fits.h"

namespace orvelt {

namespace {

using part::Bounds;
using part::SizeDimension;
using Status = DimensionCheck::Status;
using Measures = DimensionCheck::Measures;

// Geometry carries the noise of its export and of a unit's conversion
// (35.000000000000206 for a Ø35 hole): sizes are compared, and shown, to
// ten significant digits, far finer than any tolerance.
double WithoutNoise(double v) { return std::strtod(Significant(v, 10).c_str(), nullptr); }

bool SameSize(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// A length of the part in the dimension's unit (a part or dimension that
// names no known unit is taken to share the other's).
double InDimensionUnit(double length, const std::string& part_unit, const SizeDimension& d) {
    double from = part::MillimetresPer(part_unit), to = part::MillimetresPer(d.unit);
    double v = from > 0 && to > 0 ? length * from / to : length;
    return WithoutNoise(d.kind == SizeDimension::Kind::Radius ? v / 2 : v);
}

bool IsSize(const SizeDimension& d) { return d.kind != SizeDimension::Kind::Distance; }

// What a dimension's faces are when none is a hole's wall: a boss or an
// outside diameter before a blend before anything else.
Bounds WhatFacesAre(const SizeDimension& d) {
    Bounds on = Bounds::Other;
    for (const SizeDimension::Face& f : d.faces)
        if (f.is == Bounds::Boss || (f.is == Bounds::Blend && on != Bounds::Boss)) on = f.is;
    return on;
}

// The limits a dimension's tolerance allows, as written, from the
// deviations or from its fit class's; a dimension without one allows its
// nominal only. False for a fit class the table does not hold.
bool Limits(const SizeDimension& d, double* low, double* high) {
    switch (d.tolerance) {
        case SizeDimension::Tolerance::Limits: *low = d.lower; *high = d.upper; return true;
        case SizeDimension::Tolerance::PlusMinus:
            *low = WithoutNoise(d.nominal + d.lower);
            *high = WithoutNoise(d.nominal + d.upper);
            return true;
        case SizeDimension::Tolerance::FitClass: {
            double mm = part::MillimetresPer(d.unit) > 0 ? part::MillimetresPer(d.unit) : 1;
            double size = d.kind == SizeDimension::Kind::Radius ? 2 * d.nominal : d.nominal;
            double lower = 0, upper = 0;
            if (!FitDeviations(d.fit, size * mm, &lower, &upper)) return false;
            double per = d.kind == SizeDimension::Kind::Radius ? 2 * mm : mm;
            *low = WithoutNoise(d.nominal + lower / per);
            *high = WithoutNoise(d.nominal + upper / per);
            return true;
        }
        case SizeDimension::Tolerance::None: *low = *high = d.nominal; return true;
    }
    return false;
}

// The measured value against the limits: agrees, out of tolerance or off
// its nominal; not checked where the limits are not known.
void Compare(DimensionCheck* c) {
    const SizeDimension& d = c->dimension;
    if (!d.has_value) {
        c->status = Status::NoValue;
        return;
    }
    c->has_limits = !c->thread.empty() || Limits(d, &c->low, &c->high);
    if (!c->has_limits) {
        c->status = Status::NotChecked;
        return;
    }
    double slack = 1e-9 * std::max(std::fabs(c->low), std::fabs(c->high));
    bool within = c->measured >= c->low - slack && c->measured <= c->high + slack;
    if (within) c->status = Status::Agrees;
    else if (d.tolerance == SizeDimension::Tolerance::None && c->thread.empty()) c->status = Status::OffNominal;
    else c->status = Status::OutOfTolerance;
}

DimensionCheck CheckSize(const SizeDimension& d, const std::string& part_unit, const std::map<int, int>& hole_of_face) {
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
        c.status = d.has_value ? Status::NoFaces : Status::NoValue;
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
    // A callout that names a thread at its major diameter sizes a tapped
    // hole: the hole is modelled anywhere from the thread's minor diameter
    // (or its tap drill, a little above it) up to the major (a cosmetic
    // thread), so those are its limits.
    if (const standards::Thread* t = ThreadNamed(d, &c.thread)) {
        double per = part::MillimetresPer(d.unit) * (d.kind == SizeDimension::Kind::Radius ? 2 : 1);
        c.low = WithoutNoise(t->minor() / per);
        c.high = WithoutNoise(t->major / per);
    }
    Compare(&c);
    return c;
}

// ---- distances ----

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Minus(const double* a, const double* b, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

bool Parallel(const double* a, const double* b) { return std::fabs(std::fabs(Dot(a, b)) - 1) < 1e-9; }

bool Across(const double* a, const double* b) { return std::fabs(Dot(a, b)) < 1e-9; }

// The distance between two placed faces where it is one number: parallel
// planes, parallel axes, or an axis parallel to a plane. False otherwise.
bool DistanceBetween(const SizeDimension::Face& a, const SizeDimension::Face& b, double* distance) {
    double ab[3];
    Minus(b.point, a.point, ab);
    if (a.planar && b.planar) {
        if (!Parallel(a.direction, b.direction)) return false;
        *distance = std::fabs(Dot(ab, a.direction));
        return true;
    }
    if (a.planar != b.planar) {
        const SizeDimension::Face& plane = a.planar ? a : b;
        const SizeDimension::Face& axis = a.planar ? b : a;
        if (!Across(plane.direction, axis.direction)) return false;
        *distance = std::fabs(Dot(ab, plane.direction));
        return true;
    }
    if (!Parallel(a.direction, b.direction)) return false;
    double along = Dot(ab, a.direction), square = Dot(ab, ab) - along * along;
    *distance = std::sqrt(std::max(0.0, square));
    return true;
}

const SizeDimension::Face* FirstPlaced(const SizeDimension& d, int side) {
    for (const SizeDimension::Face& f : d.faces)
        if (f.side == side && f.placed) return &f;
    return nullptr;
}

// A distance from a plane through a hole's entry to a flat face of the hole
// across its axis: the hole's depth or its counterbore's, as the chart
// reads them. False when the dimension is no such depth.
bool AsDepth(const SizeDimension& d, const std::map<int, const PmiHole*>& hole_of_face, Measures* measures,
             double* depth) {
    for (const SizeDimension::Face& floor : d.faces) {
        auto found = hole_of_face.find(floor.index);
        if (found == hole_of_face.end() || !floor.planar || !floor.placed) continue;
        const PmiHole& h = *found->second;
        if (!h.features || !Parallel(floor.direction, h.axis)) continue;
        const SizeDimension::Face* entry = FirstPlaced(d, 1 - floor.side);
        if (!entry || !entry->planar || !Parallel(entry->direction, h.axis)) continue;
        double at_entry[3], at_floor[3];
        Minus(entry->point, h.entry, at_entry);
        Minus(floor.point, h.entry, at_floor);
        if (std::fabs(Dot(at_entry, h.axis)) > 1e-6 * (1 + std::fabs(Dot(at_floor, h.axis)))) continue;
        double t = std::fabs(Dot(at_floor, h.axis));
        const HoleFeatures& f = *h.features;
        if (f.counterbore_depth && std::fabs(*f.counterbore_depth - t) <= 1e-6 * (1 + t)) {
            *measures = Measures::CounterboreDepth;
            *depth = *f.counterbore_depth;
            return true;
        }
        if (f.depth && std::fabs(*f.depth - t) <= 1e-6 * (1 + t)) {
            *measures = Measures::Depth;
            *depth = *f.depth;
            return true;
        }
    }
    return false;
}

// A distance is the check's where one of its faces is a recognised hole's:
// a depth, or a hole's place. False for any other distance.
bool CheckDistance(const SizeDimension& d, const std::string& part_unit,
                   const std::map<int, const PmiHole*>& hole_of_face, DimensionCheck* out) {
    DimensionCheck c;
    c.dimension = d;
    std::set<int> holes;
    for (const SizeDimension::Face& f : d.faces) {
        auto hole = hole_of_face.find(f.index);
        if (hole != hole_of_face.end()) holes.insert(hole->second->id);
    }
    if (holes.empty()) return false;
    c.holes.assign(holes.begin(), holes.end());
    double length = 0;
    if (AsDepth(d, hole_of_face, &c.measures, &length)) {
        c.has_measured = true;
    } else {
        c.measures = Measures::Place;
        const SizeDimension::Face *from = FirstPlaced(d, 0), *to = FirstPlaced(d, 1);
        c.has_measured = from && to && DistanceBetween(*from, *to, &length);
    }
    if (c.has_measured) c.measured = InDimensionUnit(length, part_unit, d);
    if (c.has_measured || !d.has_value) Compare(&c);
    else c.status = Status::NotChecked;
    *out = c;
    return true;
}

// ---- stated counts ----

// The recognised holes with a cylinder of the size a size dimension
// allows (its limits, or its measured size where it has none).
std::set<int> HolesOfSize(const DimensionCheck& c, const std::vector<PmiHole>& holes, const std::string& part_unit) {
    std::set<int> out;
    for (const PmiHole& h : holes)
        for (double diameter : h.diameters) {
            double size = InDimensionUnit(diameter, part_unit, c.dimension);
            bool fits = c.has_limits && c.dimension.tolerance != SizeDimension::Tolerance::None
                            ? size >= c.low - 1e-9 * std::fabs(c.low) && size <= c.high + 1e-9 * std::fabs(c.high)
                            : SameSize(size, c.measured);
            if (fits) out.insert(h.id);
        }
    return out;
}

// Each size dimension stating a count against the holes it names and the
// holes of its size that no other size dimension names.
void CheckCounts(PmiCheck* check, const std::vector<PmiHole>& holes, const std::string& part_unit) {
    for (DimensionCheck& c : check->dimensions) {
        if (!IsSize(c.dimension) || c.dimension.count == 0 || !c.has_measured) continue;
        std::set<int> of_size = HolesOfSize(c, holes, part_unit);
        for (const DimensionCheck& other : check->dimensions) {
            if (&other == &c || !IsSize(other.dimension)) continue;
            for (int id : other.holes)
                if (!std::count(c.holes.begin(), c.holes.end(), id)) of_size.erase(id);
        }
        c.holes_of_size = of_size.size();
        for (int id : of_size)
            if (!std::count(c.holes.begin(), c.holes.end(), id)) c.others_of_size.push_back(id);
        size_t stated = static_cast<size_t>(c.dimension.count);
        bool differs = stated != c.holes.size() || stated != c.holes_of_size;
        if (differs && (c.status == Status::Agrees || c.status == Status::NotChecked || c.status == Status::NoValue))
            c.status = Status::CountDiffers;
    }
}

// ---- the count's names of holes ----

struct CountedHole {
    int number = 0;
    std::string tag;
};

// The count's number and tag of each recognised hole it counted, through
// the rims the hole offered.
std::map<int, CountedHole> CountedHoles(const PmiCheck& check, const std::vector<CountResult>& counts) {
    std::map<int, CountedHole> out;
    for (const CountResult& count : counts)
        for (const ResultGroup& g : count.groups)
            for (const ResultHole& h : g.holes)
                for (const ResultCircle& c : h.circles) {
                    auto hole = check.hole_of_rim.find(c.tag);
                    if (hole != check.hole_of_rim.end()) out.emplace(hole->second, CountedHole{h.number, h.tag});
                }
    return out;
}

std::string TagOf(const ResultHole& h) { return h.tag.empty() ? std::to_string(h.number) : h.tag; }

// Recognised hole ids as the count numbers and tags them, in the count's
// order and each once; `*not_counted` gets those the count did not count.
void AsCounted(const std::vector<int>& ids, const std::map<int, CountedHole>& counted, DimensionCheck* c) {
    std::map<int, std::string> numbers;
    c->not_counted = 0;
    for (int id : ids) {
        auto found = counted.find(id);
        if (found == counted.end()) ++c->not_counted;
        else numbers.emplace(found->second.number, found->second.tag.empty() ? std::to_string(found->second.number)
                                                                             : found->second.tag);
    }
    for (const auto& n : numbers) {
        c->counted.push_back(n.first);
        c->tags.push_back(n.second);
    }
}

// Whether a counted hole is recognised, and whether a size dimension names
// any recognised hole its circles are rims of.
void Dimensioned(const PmiCheck& check, const std::set<int>& sized, const ResultHole& h, bool* recognised,
                 bool* dimensioned) {
    *recognised = *dimensioned = false;
    for (const ResultCircle& c : h.circles) {
        auto hole = check.hole_of_rim.find(c.tag);
        if (hole == check.hole_of_rim.end()) continue;
        *recognised = true;
        *dimensioned = *dimensioned || sized.count(hole->second);
    }
}

// The counted holes no size dimension names (a hole is in one list only:
// named by a dimension or not), and the groups only some of whose holes one
// names.
void Undimensioned(PmiCheck* check, const std::set<int>& sized, const std::vector<CountResult>& counts) {
    std::map<int, std::string> undimensioned;
    for (const CountResult& count : counts)
        for (const ResultGroup& g : count.groups) {
            PartialGroup p;
            p.direction = count.direction;
            p.group = g.number;
            p.diameter = g.pattern.empty() ? 0 : g.pattern.front().diameter;
            for (const ResultHole& h : g.holes) {
                bool recognised = false, dimensioned = false;
                Dimensioned(*check, sized, h, &recognised, &dimensioned);
                if (!recognised) continue;
                (dimensioned ? p.dimensioned : p.undimensioned).push_back(h.number);
                (dimensioned ? p.dimensioned_tags : p.undimensioned_tags).push_back(TagOf(h));
                if (!dimensioned) undimensioned.emplace(h.number, TagOf(h));
            }
            if (!p.dimensioned.empty() && !p.undimensioned.empty()) check->partial_groups.push_back(p);
        }
    for (const auto& u : undimensioned) {
        check->undimensioned.push_back(u.first);
        check->undimensioned_tags.push_back(u.second);
    }
}

// ---- hole features ----

// Each hole feature definition against the holes its occurrences tie to;
// their holes are named as a size dimension's are.
void CheckFeatures(const part::Part& part, const std::vector<PmiHole>& holes, PmiCheck* check, std::set<int>* sized) {
    if (part.hole_features.empty()) return;
    std::vector<FeatureHole> feature_holes;
    for (const PmiHole& h : holes) {
        FeatureHole f;
        f.id = h.id;
        f.faces = h.faces;
        std::copy(h.axis, h.axis + 3, f.axis);
        std::copy(h.entry, h.entry + 3, f.entry);
        f.features = h.features;
        feature_holes.push_back(f);
    }
    for (const part::HoleFeature& f : part.hole_features) {
        check->features.push_back(CheckHoleFeature(f, feature_holes, part.unit));
        sized->insert(check->features.back().holes.begin(), check->features.back().holes.end());
    }
    CountHoleFeatures(&check->features, feature_holes, part.unit);
}

void NameFeature(const std::map<int, CountedHole>& counted, HoleFeatureCheck* f) {
    DimensionCheck named;
    AsCounted(f->holes, counted, &named);
    f->counted = named.counted;
    f->tags = named.tags;
    f->not_counted = named.not_counted;
    for (int id : f->others_of_kind) {
        auto found = counted.find(id);
        if (found != counted.end())
            f->others_of_kind_tags.push_back(found->second.tag.empty() ? std::to_string(found->second.number)
                                                                       : found->second.tag);
    }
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

std::vector<PmiHole> PmiHoles(const part::Part& part) {
    std::vector<PmiHole> holes;
    for (const part::Hole& h : part.holes) {
        PmiHole p;
        p.id = h.id;
        p.faces = h.faces;
        p.rims = h.rims;
        std::copy(h.axis, h.axis + 3, p.axis);
        std::copy(h.entry, h.entry + 3, p.entry);
        for (const part::HoleSegment& s : h.segments)
            if (s.kind == part::HoleSegment::Kind::Cylinder) p.diameters.push_back(s.start_diameter);
        p.features = FeaturesOf(h);
        holes.push_back(p);
    }
    return holes;
}

PmiCheck CheckPmi(const part::Part& part, const std::vector<PmiHole>& holes,
                  const std::vector<CountResult>& counts) {
    PmiCheck check;
    if (part.dimensions.empty() && part.hole_features.empty()) return check;
    std::map<int, int> hole_of_face;
    std::map<int, const PmiHole*> pmi_hole_of_face;
    for (const PmiHole& h : holes) {
        for (int f : h.faces) {
            hole_of_face.emplace(f, h.id);
            pmi_hole_of_face.emplace(f, &h);
        }
        for (int tag : h.rims) check.hole_of_rim.emplace(tag, h.id);
    }
    std::set<int> sized;  // holes a size dimension names
    for (const SizeDimension& d : part.dimensions) {
        if (IsSize(d)) {
            check.dimensions.push_back(CheckSize(d, part.unit, hole_of_face));
            sized.insert(check.dimensions.back().holes.begin(), check.dimensions.back().holes.end());
        } else {
            DimensionCheck c;
            if (!CheckDistance(d, part.unit, pmi_hole_of_face, &c)) continue;
            check.dimensions.push_back(c);
        }
        for (int id : check.dimensions.back().holes) check.dimensions_of_hole[id].push_back(d.id);
    }
    CheckCounts(&check, holes, part.unit);
    CheckFeatures(part, holes, &check, &sized);
    std::map<int, CountedHole> counted = CountedHoles(check, counts);
    for (HoleFeatureCheck& f : check.features) NameFeature(counted, &f);
    for (DimensionCheck& c : check.dimensions) {
        AsCounted(c.holes, counted, &c);
        for (int id : c.others_of_size) {
            auto found = counted.find(id);
            if (found != counted.end())
                c.others_of_size_tags.push_back(found->second.tag.empty() ? std::to_string(found->second.number)
                                                                          : found->second.tag);
        }
    }
    Undimensioned(&check, sized, counts);
    return check;
}

void NameByChart(PmiCheck* check, const DrillChart& chart) {
    if (chart.empty()) return;
    std::set<int> sized;
    for (const DimensionCheck& c : check->dimensions)
        if (IsSize(c.dimension)) sized.insert(c.holes.begin(), c.holes.end());
    for (const HoleFeatureCheck& f : check->features) sized.insert(f.holes.begin(), f.holes.end());
    auto names = [](const ChartRow& row, const std::vector<int>& holes) {
        for (int id : row.holes)
            if (std::count(holes.begin(), holes.end(), id)) return true;
        return false;
    };
    for (DimensionCheck& c : check->dimensions) {
        c.tags.clear();
        c.others_of_size_tags.clear();
        for (const ChartRow& row : chart.rows) {
            if (names(row, c.holes)) c.tags.push_back(row.tag);
            else if (names(row, c.others_of_size)) c.others_of_size_tags.push_back(row.tag);
        }
    }
    for (HoleFeatureCheck& f : check->features) {
        f.tags.clear();
        f.others_of_kind_tags.clear();
        for (const ChartRow& row : chart.rows) {
            if (names(row, f.holes)) f.tags.push_back(row.tag);
            else if (names(row, f.others_of_kind)) f.others_of_kind_tags.push_back(row.tag);
        }
    }
    check->undimensioned_tags.clear();
    std::vector<int> named(sized.begin(), sized.end());
    for (const ChartRow& row : chart.rows)
        if (!names(row, named)) check->undimensioned_tags.push_back(row.tag);
}

const char* StatusName(DimensionCheck::Status status) {
    static const char* const kNames[] = {"agrees",     "out of tolerance", "off nominal", "not checked",
                                         "different sizes", "not a hole", "no faces",  "no value",
                                         "count differs"};
    return kNames[static_cast<int>(status)];
}

const char* MeasuresName(DimensionCheck::Measures measures) {
    static const char* const kNames[] = {"size", "depth", "counterbore depth", "place"};
    return kNames[static_cast<int>(measures)];
}

}  // namespace orvelt
