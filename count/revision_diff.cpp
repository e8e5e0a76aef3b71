// Sections: the setups of two revisions; matching; what changed in a pair;
// the tallies; the rows of a count.
#include "count/revision_diff.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "count/hole_directions.h"
#include "count/hole_standards.h"
#include "part/part_geometry.h"

namespace orvelt {

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// ---- the setups of two revisions ----

// One side holes are drilled from, in either revision; the old revision's
// name and frame when it has that side.
struct Setup {
    std::string name;
    const RevisionHole* first = nullptr;  // the hole that named it: its axis and frame
};

bool SameSide(const double a[3], const double b[3], const DiffRules& rules) {
    return Dot(a, b) >= std::cos(rules.parallel);
}

// Two holes that could each be made from either side, set up from opposite
// sides (the chart puts such a hole with the other holes of its axis, which
// a revision may change).
bool Flipped(const RevisionHole& a, const RevisionHole& b, const DiffRules& rules) {
    return a.either_side && b.either_side && Dot(a.setup_axis, b.setup_axis) <= -std::cos(rules.parallel);
}

// The index in `setups` of the side `hole` is drilled from, added when new.
size_t SetupOf(const RevisionHole& hole, std::vector<Setup>* setups, const DiffRules& rules) {
    for (size_t i = 0; i < setups->size(); ++i)
        if (SameSide((*setups)[i].first->setup_axis, hole.setup_axis, rules)) return i;
    setups->push_back({hole.setup, &hole});
    return setups->size() - 1;
}

// ---- matching ----

// `p` in `frame`'s coordinates.
void InFrame(const part::Wcs& frame, const double p[3], double out[3]) { part::AbsoluteToWcs(frame, p, out); }

// How far the new hole's axis passes from the old one's entry (across the
// old axis), and how far apart their entries are.
struct Apart {
    double across = 0, total = 0;
};

Apart ApartOf(const RevisionHole& a, const RevisionHole& b) {
    double d[3] = {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
    double along = Dot(d, a.axis);
    double total = std::sqrt(Dot(d, d));
    return {std::sqrt(std::max(0.0, total * total - along * along)), total};
}

// The new holes by where their axis lines are: each line's foot, the point
// nearest the origin, in a grid of cells as wide as the widest tolerance.
// Two parallel lines whose distance is within the tolerance have feet that
// far apart, and a little more for axes parallel only within the rules'
// angle (at most twice that angle times the distance from the origin), so
// that the neighbouring cells of an old hole's foot hold every new hole it
// may be matched with: a part's holes are compared with their neighbours,
// not with every hole of the other revision.
class AxisLines {
  public:
    AxisLines(const std::vector<RevisionHole>& olds, const std::vector<RevisionHole>& news, const DiffRules& rules)
        : count_(static_cast<int>(news.size())) {
        double widest = 0, farthest = 0;
        for (const RevisionHole& h : olds) widest = std::max(widest, MatchTolerance(h, rules));
        for (const auto* holes : {&olds, &news})
            for (const RevisionHole& h : *holes) farthest = std::max(farthest, std::sqrt(Dot(h.position, h.position)));
        cell_ = widest + 2 * std::sin(rules.parallel) * farthest;
        cell_ = std::max(cell_ * (1 + 1e-9), 1e-12);
        // Beyond what a cell number holds, or with nothing to place: every pair.
        gridded_ = std::isfinite(cell_) && farthest / cell_ < 1e15 && !olds.empty();
        if (!gridded_) return;
        for (size_t j = 0; j < news.size(); ++j) cells_[CellOf(news[j], 0, 0, 0)].push_back(static_cast<int>(j));
    }

    // The new holes that may be within the tolerance of `h`'s axis line.
    std::vector<int> Near(const RevisionHole& h) const {
        std::vector<int> near;
        if (!gridded_) {
            for (int j = 0; j < count_; ++j) near.push_back(j);
            return near;
        }
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(CellOf(h, dx, dy, dz));
                    if (it != cells_.end()) near.insert(near.end(), it->second.begin(), it->second.end());
                }
        return near;
    }

  private:
    using Cell = std::tuple<long long, long long, long long>;

    Cell CellOf(const RevisionHole& h, int dx, int dy, int dz) const {
        // The foot is the same for either sense of the axis.
        double along = Dot(h.position, h.axis), foot[3];
        for (int k = 0; k < 3; ++k) foot[k] = h.position[k] - along * h.axis[k];
        return Cell(static_cast<long long>(std::floor(foot[0] / cell_)) + dx,
                    static_cast<long long>(std::floor(foot[1] / cell_)) + dy,
                    static_cast<long long>(std::floor(foot[2] / cell_)) + dz);
    }

    int count_;
    double cell_ = 1;
    bool gridded_ = false;
    std::map<Cell, std::vector<int>> cells_;
};

struct Candidate {
    double total;
    int old_index, new_index;
    bool operator<(const Candidate& o) const {
        return std::tie(total, old_index, new_index) < std::tie(o.total, o.old_index, o.new_index);
    }
};

// ---- what changed in a pair ----

bool LengthsDiffer(double a, double b, const DiffRules& rules) { return std::fabs(a - b) > rules.length_precision; }

bool Differ(const std::optional<double>& a, const std::optional<double>& b, double precision) {
    if (a.has_value() != b.has_value()) return true;
    return a && std::fabs(*a - *b) > precision;
}

// What of the machining differs, by the chart's column names.
std::vector<std::string> MachiningChanges(const RevisionHole& a, const RevisionHole& b, const DiffRules& rules) {
    std::vector<std::string> changed;
    const double length = rules.length_precision, angle = rules.angle_precision;
    if (a.features.has_value() != b.features.has_value()) {
        changed.push_back("type");
    } else if (a.features) {
        const HoleFeatures &f = *a.features, &g = *b.features;
        if (f.through != g.through) changed.push_back("type");
        const struct {
            const char* name;
            const std::optional<double>& was;
            const std::optional<double>& is;
            double precision;
        } fields[] = {
            {"depth", f.depth, g.depth, length},
            {"point angle", f.point_angle, g.point_angle, angle},
            {"counterbore diameter", f.counterbore_diameter, g.counterbore_diameter, length},
            {"counterbore depth", f.counterbore_depth, g.counterbore_depth, length},
            {"countersink diameter", f.countersink_diameter, g.countersink_diameter, length},
            {"countersink angle", f.countersink_angle, g.countersink_angle, angle},
            {"far counterbore diameter", f.far_counterbore_diameter, g.far_counterbore_diameter, length},
            {"far counterbore depth", f.far_counterbore_depth, g.far_counterbore_depth, length},
            {"far countersink diameter", f.far_countersink_diameter, g.far_countersink_diameter, length},
            {"far countersink angle", f.far_countersink_angle, g.far_countersink_angle, angle},
        };
        for (const auto& field : fields)
            if (Differ(field.was, field.is, field.precision)) changed.push_back(field.name);
    } else {
        // Without a record the circles are all there is: the sizes beyond the drill.
        bool differ = a.sizes.size() != b.sizes.size();
        for (size_t i = 1; !differ && i < a.sizes.size(); ++i) differ = LengthsDiffer(a.sizes[i], b.sizes[i], rules);
        if (differ) changed.push_back("diameters");
    }
    if (a.thread != b.thread) changed.push_back("thread");
    return changed;
}

HoleDiff Compare(const std::vector<RevisionHole>& olds, const std::vector<RevisionHole>& news, int i, int j,
                 const DiffRules& rules) {
    const RevisionHole &a = olds[i], &b = news[j];
    HoleDiff d;
    d.old_index = i;
    d.new_index = j;
    d.setup = a.setup;
    double was[3], is[3], moved_to[3];
    for (int k = 0; k < 3; ++k) moved_to[k] = b.position[k];
    if (Flipped(a, b, rules)) {
        // Entered from the other end: only how far its axis moved across says
        // where it went, the entries being a wall apart.
        double d[3] = {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
        double along = Dot(d, a.axis);
        for (int k = 0; k < 3; ++k) moved_to[k] -= along * a.axis[k];
    }
    InFrame(a.frame, a.position, was);
    InFrame(a.frame, moved_to, is);
    for (int k = 0; k < 3; ++k) {
        double step = is[k] - was[k];
        if (std::fabs(step) > rules.length_precision) {
            d.offset[k] = step;
            d.changes |= kMoved;
        }
    }
    d.distance = std::sqrt(Dot(d.offset, d.offset));
    if (LengthsDiffer(a.diameter, b.diameter, rules)) d.changes |= kResized;
    d.machining = MachiningChanges(a, b, rules);
    if (!d.machining.empty()) d.changes |= kMachining;
    return d;
}

// ---- the tallies ----

void Tally(const HoleDiff& d, DiffTally* t) {
    if (d.changes & kMoved) ++t->moved;
    if (d.changes & kResized) ++t->resized;
    if (d.changes & kMachining) ++t->machining;
    if (d.changes & kRemoved) ++t->removed;
    if (d.changes & kAdded) ++t->added;
    if (d.changes == 0) ++t->same;
}

}  // namespace

double MatchTolerance(const RevisionHole& old_hole, const DiffRules& rules) {
    return rules.tolerance ? *rules.tolerance : kDiffToleranceFraction * old_hole.diameter;
}

RevisionDiff DiffRevisions(const std::vector<RevisionHole>& olds, const std::vector<RevisionHole>& news,
                           const DiffRules& rules) {
    std::vector<Setup> setups;
    std::vector<size_t> old_setup, new_setup;
    for (const RevisionHole& h : olds) old_setup.push_back(SetupOf(h, &setups, rules));
    for (const RevisionHole& h : news) new_setup.push_back(SetupOf(h, &setups, rules));

    // Every pair that may be one hole, nearest first; each hole takes its
    // nearest partner still free.
    std::vector<Candidate> candidates;
    const double parallel = std::cos(rules.parallel);
    const AxisLines lines(olds, news, rules);
    for (size_t i = 0; i < olds.size(); ++i)
        for (int j : lines.Near(olds[i])) {
            bool side = old_setup[i] == new_setup[j] || Flipped(olds[i], news[j], rules);
            if (!side || std::fabs(Dot(olds[i].axis, news[j].axis)) < parallel) continue;
            Apart apart = ApartOf(olds[i], news[j]);
            if (apart.across <= MatchTolerance(olds[i], rules))
                candidates.push_back({apart.total, static_cast<int>(i), static_cast<int>(j)});
        }
    std::sort(candidates.begin(), candidates.end());
    std::vector<int> match_of_old(olds.size(), -1), match_of_new(news.size(), -1);
    for (const Candidate& c : candidates) {
        if (match_of_old[c.old_index] >= 0 || match_of_new[c.new_index] >= 0) continue;
        match_of_old[c.old_index] = c.new_index;
        match_of_new[c.new_index] = c.old_index;
    }

    RevisionDiff diff;
    for (size_t s = 0; s < setups.size(); ++s) {
        DiffTally tally;
        tally.setup = setups[s].name;
        for (size_t i = 0; i < olds.size(); ++i) {
            if (old_setup[i] != s) continue;
            HoleDiff d;
            if (match_of_old[i] >= 0) {
                d = Compare(olds, news, static_cast<int>(i), match_of_old[i], rules);
            } else {
                d.old_index = static_cast<int>(i);
                d.changes = kRemoved;
            }
            d.setup = tally.setup;
            d.frame = setups[s].first->frame;
            diff.holes.push_back(d);
        }
        for (size_t j = 0; j < news.size(); ++j) {
            if (new_setup[j] != s || match_of_new[j] >= 0) continue;
            HoleDiff d;
            d.new_index = static_cast<int>(j);
            d.changes = kAdded;
            d.setup = tally.setup;
            d.frame = setups[s].first->frame;
            diff.holes.push_back(d);
        }
        diff.setups.push_back(tally);
    }
    for (const HoleDiff& d : diff.holes) {
        for (DiffTally& t : diff.setups)
            if (t.setup == d.setup) Tally(d, &t);
        Tally(d, &diff.total);
    }
    return diff;
}

// ---- the rows of a count ----

namespace {

// A setup's axis with the sign DirectionName reads (the largest component
// positive), so that two revisions counted along one direction name it alike
// whichever of its circles set their WCS.
void SetupAxis(const part::Wcs& wcs, double out[3]) {
    int largest = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(wcs.matrix[6 + k]) > std::fabs(wcs.matrix[6 + largest]) + 1e-12) largest = k;
    double sign = wcs.matrix[6 + largest] < 0 ? -1 : 1;
    for (int k = 0; k < 3; ++k) out[k] = sign * wcs.matrix[6 + k];
}

// The part's record of a counted hole: the one hole all its circles are rims
// of (none when they are rims of two, as the chart has it).
const part::Hole* RecordOf(const ResultHole& h, const std::map<int, const part::Hole*>& hole_of_rim) {
    const part::Hole* record = nullptr;
    for (const ResultCircle& c : h.circles) {
        auto it = hole_of_rim.find(c.tag);
        if (it == hole_of_rim.end()) continue;
        if (record && record != it->second) return nullptr;
        record = it->second;
    }
    return record;
}

RevisionHole RowOf(const CountResult& count, const ResultHole& h, const part::Hole* record) {
    RevisionHole row;
    row.tag = h.tag;
    row.setup = count.direction;
    row.frame = count.wcs;
    SetupAxis(count.wcs, row.setup_axis);
    for (const ResultCircle& c : h.circles) row.sizes.push_back(c.diameter_exact);
    std::sort(row.sizes.begin(), row.sizes.end());
    std::vector<double> distinct;
    for (double d : row.sizes)
        if (distinct.empty() || std::fabs(d - distinct.back()) > 1e-9 * std::max(1.0, d)) distinct.push_back(d);
    row.sizes = distinct;
    row.diameter = row.sizes.empty() ? 0 : row.sizes.front();
    if (record) {
        for (int k = 0; k < 3; ++k) {
            row.position[k] = record->entry[k];
            row.axis[k] = record->axis[k];
        }
        row.features = h.features_exact;
        if (row.features) row.diameter = row.features->diameter;
        return row;
    }
    // The rim farthest along the setup's axis: whichever circle founded the
    // hole, the same rim in both revisions.
    const ResultCircle* top = &h.founder();
    for (const ResultCircle& c : h.circles)
        if (Dot(c.centre_absolute, row.setup_axis) > Dot(top->centre_absolute, row.setup_axis)) top = &c;
    for (int k = 0; k < 3; ++k) {
        row.position[k] = top->centre_absolute[k];
        row.axis[k] = top->axis[k];
    }
    return row;
}

}  // namespace

namespace {

// The thread a hole is made for, as a callout names it: where the file, a
// modelled thread or the hole's minor diameter says so (a thread merely
// likely from a tap drill's size is the drill's change, not a thread's).
std::string ThreadOf(const ChartRow& row) { return row.standard.thread_called_out ? row.standard.thread : ""; }

// The diameters a hole shows from its setup: the drill and what widens it.
std::vector<double> SizesOf(const HoleFeatures& f) {
    std::vector<double> sizes = {f.diameter};
    for (const std::optional<double>& d : {f.counterbore_diameter, f.countersink_diameter})
        if (d && *d > f.diameter) sizes.push_back(*d);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

}  // namespace

std::vector<RevisionHole> ChartHoles(const DrillChart& chart) {
    std::vector<RevisionHole> rows;
    for (const ChartRow& r : chart.rows) {
        const ChartSetup& setup = chart.setups.at(r.setup);
        RevisionHole row;
        row.tag = r.tag;
        row.setup = setup.name;
        row.either_side = r.either_side;
        row.frame = setup.view;
        for (int k = 0; k < 3; ++k) {
            row.setup_axis[k] = setup.normal[k];
            row.position[k] = r.entry[k];
            row.axis[k] = r.axis[k];
        }
        row.features = r.exact;
        row.diameter = r.exact.diameter;
        row.sizes = SizesOf(r.exact);
        row.thread = ThreadOf(r);
        row.body = BodyName(r);
        rows.push_back(row);
    }
    return rows;
}

std::vector<RevisionHole> RevisionHoles(const part::Part& part, const std::vector<CountResult>& counts) {
    std::map<int, const part::Hole*> hole_of_rim;
    for (const part::Hole& h : part.holes)
        for (int tag : h.rims) hole_of_rim.emplace(tag, &h);
    std::vector<RevisionHole> rows;
    for (const CountResult& count : counts)
        for (const ResultGroup& g : count.groups)
            for (const ResultHole& h : g.holes) rows.push_back(RowOf(count, h, RecordOf(h, hole_of_rim)));
    return rows;
}

void ScaleHoles(std::vector<RevisionHole>* holes, double factor) {
    auto scale = [factor](std::optional<double>& v) {
        if (v) *v *= factor;
    };
    for (RevisionHole& h : *holes) {
        for (int k = 0; k < 3; ++k) {
            h.position[k] *= factor;
            h.frame.origin[k] *= factor;
        }
        h.diameter *= factor;
        for (double& d : h.sizes) d *= factor;
        if (!h.features) continue;
        HoleFeatures& f = *h.features;
        f.diameter *= factor;
        for (std::optional<double>* v : {&f.depth, &f.counterbore_diameter, &f.counterbore_depth, &f.countersink_diameter,
                                         &f.far_counterbore_diameter, &f.far_counterbore_depth,
                                         &f.far_countersink_diameter})
            scale(*v);
    }
}

}  // namespace orvelt
