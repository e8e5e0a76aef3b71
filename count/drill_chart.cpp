// Sections: bores (a recognised hole turned either way, walls joined); the
// side each bore is made from; setups and their views; letters and numbers;
// the chart against the plug-in's count.
#include "count/drill_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/round_digits.h"
#include "core/settings.h"
#include "count/hole_directions.h"
#include "format/number_text.h"
#include "part/part_geometry.h"

namespace orvelt {

namespace {

using Segment = part::HoleSegment;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double v[3]) { return std::sqrt(Dot(v, v)); }

// The side that reads best when either will do: the largest component positive.
bool ReadsPositive(const double n[3]) {
    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(n[i]) > std::fabs(n[largest]) + 1e-12) largest = i;
    return n[largest] > 0;
}

// Axes closer than this in angle are one direction: the model reader joins
// the faces of one hole at the same angle.
const double kSameAxis = 1e-4;
// Axis lines closer than this fraction of the drill are one line; drill
// sizes closer than it one size (fits of one surface differ in their last
// digits, holes of other intent by far more).
const double kSameLine = 1e-3;

// ---- bores ----

// A recognised hole, or the walls of one pass joined, as a stack of
// segments from `entry` along `axis`.
struct Bore {
    part::Hole stack;        // axis, entry, segments, end, point angle, rims, body
    std::vector<int> ids;       // the recognised holes, from the entry
    int walls = 1;
    double drill = 0;           // the narrowest cylinder's diameter
};

double StackLength(const part::Hole& h) { return h.segments.empty() ? 0 : h.segments.back().end; }

// The hole entered from its other end: segments in reverse order, their
// distances from that end. Through holes only: a blind hole has one entry.
part::Hole Reversed(const part::Hole& h) {
    part::Hole r = h;
    const double length = StackLength(h);
    for (int i = 0; i < 3; ++i) {
        r.axis[i] = -h.axis[i];
        r.entry[i] = h.entry[i] + h.axis[i] * length;
    }
    r.segments.clear();
    for (auto s = h.segments.rbegin(); s != h.segments.rend(); ++s)
        r.segments.push_back({s->kind, s->end_diameter, s->start_diameter, length - s->end, length - s->start});
    return r;
}

// Whether `b` lies on the axis line of `a`, entered the same way or the other.
bool SameLine(const Bore& a, const Bore& b) {
    double cross[3];
    Cross(a.stack.axis, b.stack.axis, cross);
    if (Length(cross) > kSameAxis) return false;
    double d[3], off[3];
    for (int i = 0; i < 3; ++i) d[i] = b.stack.entry[i] - a.stack.entry[i];
    Cross(d, a.stack.axis, off);
    return Length(off) <= kSameLine * a.drill;
}

bool SameDrill(double a, double b) { return std::fabs(a - b) <= kSameLine * std::max(a, b); }

// Where a bore's axis line crosses the plane through the origin across it,
// the line's sense made to read positive: coaxial bores share it.
void FootOf(const Bore& b, double out[3]) {
    double u[3] = {b.stack.axis[0], b.stack.axis[1], b.stack.axis[2]};
    if (!ReadsPositive(u))
        for (double& v : u) v = -v;
    double along = Dot(b.stack.entry, u);
    for (int i = 0; i < 3; ++i) out[i] = b.stack.entry[i] - along * u[i];
}

// The bores that may share a line with each, found through a grid of their
// feet whose cells are as wide as the widest line tolerance: a bore's
// partners lie in its cell or the next ones, so a plate of thousands of
// holes is not compared pair by pair.
class LineGrid {
public:
    LineGrid(const std::vector<Bore>& bores, const std::vector<bool>& joinable) {
        double widest = 0;
        for (std::size_t i = 0; i < bores.size(); ++i)
            if (joinable[i]) widest = std::max(widest, kSameLine * bores[i].drill);
        cell_ = widest > 0 ? widest : 1;
        for (std::size_t i = 0; i < bores.size(); ++i) {
            if (!joinable[i]) continue;
            double foot[3];
            FootOf(bores[i], foot);
            cells_[CellOf(foot)].push_back(i);
        }
    }

    // The bores after `i` in its cell and the cells around it, in order.
    std::vector<std::size_t> Near(const Bore& b, std::size_t i) const {
        double foot[3];
        FootOf(b, foot);
        Cell at = CellOf(foot);
        std::vector<std::size_t> found;
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(Cell{at[0] + dx, at[1] + dy, at[2] + dz});
                    if (it == cells_.end()) continue;
                    for (std::size_t k : it->second)
                        if (k > i) found.push_back(k);
                }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    using Cell = std::array<long, 3>;
    Cell CellOf(const double p[3]) const {
        return {static_cast<long>(std::floor(p[0] / cell_)), static_cast<long>(std::floor(p[1] / cell_)),
                static_cast<long>(std::floor(p[2] / cell_))};
    }
    double cell_ = 1;
    std::map<Cell, std::vector<std::size_t>> cells_;
};

// Through holes of one body on one axis line with one drill are one pass,
// a wall each, whatever lies between them (the cavity of a tube, the inside
// of a channel): the drill goes on through the next wall. Holes of bodies
// not known are never joined.
std::vector<Bore> JoinWalls(std::vector<Bore> bores) {
    std::vector<Bore> joined;
    std::vector<bool> taken(bores.size(), false), joinable(bores.size());
    for (std::size_t i = 0; i < bores.size(); ++i)
        joinable[i] = bores[i].stack.end == part::Hole::End::Through && bores[i].stack.body > 0;
    const LineGrid grid(bores, joinable);
    for (std::size_t i = 0; i < bores.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        const Bore& first = bores[i];
        std::vector<Bore> line = {first};
        if (joinable[i])
            for (std::size_t k : grid.Near(first, i)) {
                const Bore& b = bores[k];
                if (taken[k] || b.stack.body != first.stack.body || !SameDrill(first.drill, b.drill) ||
                    !SameLine(first, b))
                    continue;
                taken[k] = true;
                line.push_back(Dot(b.stack.axis, first.stack.axis) < 0 ? Bore{Reversed(b.stack), b.ids, 1, b.drill}
                                                                         : b);
            }
        if (line.size() == 1) {
            joined.push_back(first);
            continue;
        }
        // In order along the line, each at its distance from the first entry.
        const double* u = first.stack.axis;
        auto at = [&](const Bore& b) { return Dot(b.stack.entry, u); };
        std::sort(line.begin(), line.end(), [&](const Bore& a, const Bore& b) { return at(a) < at(b); });
        Bore pass = line.front();
        pass.stack.segments.clear();
        pass.ids.clear();
        pass.stack.rims.clear();
        pass.stack.faces.clear();
        pass.walls = static_cast<int>(line.size());
        for (const Bore& wall : line) {
            double offset = at(wall) - at(line.front());
            for (Segment s : wall.stack.segments) {
                s.start += offset;
                s.end += offset;
                pass.stack.segments.push_back(s);
            }
            pass.ids.insert(pass.ids.end(), wall.ids.begin(), wall.ids.end());
            pass.stack.rims.insert(pass.stack.rims.end(), wall.stack.rims.begin(), wall.stack.rims.end());
            pass.stack.faces.insert(pass.stack.faces.end(), wall.stack.faces.begin(), wall.stack.faces.end());
        }
        joined.push_back(pass);
    }
    return joined;
}

// ---- the side each bore is made from ----

HoleFeatures Rounded(HoleFeatures f) {
    auto round = [](double v) { return RoundDigits(v, i_val_digits); };
    f.diameter = round(f.diameter);
    for (std::optional<double>* v : {&f.depth, &f.counterbore_diameter, &f.counterbore_depth, &f.countersink_diameter,
                                     &f.far_counterbore_diameter, &f.far_counterbore_depth, &f.far_countersink_diameter})
        if (*v) **v = round(**v);
    for (std::optional<double>* v : {&f.point_angle, &f.countersink_angle, &f.far_countersink_angle})
        if (*v) **v = std::round(**v * 1000) / 1000;  // angles as they print, to three decimals
    return f;
}

bool EntryMachined(const HoleFeatures& f) { return f.counterbore_diameter || f.countersink_diameter; }

// A bore as the chart rows it, entered from the end it is machined at.
struct Placed {
    Bore bore;
    HoleFeatures machining, exact;
    bool either_side = false;
};

Placed Place(Bore bore) {
    Placed p;
    std::optional<HoleFeatures> f = FeaturesOf(bore.stack);
    // A through hole machined only at its far end is made from that end;
    // one machined otherwise at each end from its wider end, as the model
    // reader enters a single hole (the walls of one pass are joined in the
    // order of the first).
    const std::vector<Segment>& stack = bore.stack.segments;
    bool far_wider = !stack.empty() && stack.back().end_diameter > stack.front().start_diameter &&
                     !SameDrill(stack.back().end_diameter, stack.front().start_diameter);
    if (f && f->through && f->FarMachined() && (!EntryMachined(*f) || far_wider)) {
        bore.stack = Reversed(bore.stack);
        std::reverse(bore.ids.begin(), bore.ids.end());
        f = FeaturesOf(bore.stack);
    }
    p.bore = bore;
    p.exact = *f;
    p.machining = Rounded(*f);
    p.either_side = p.machining.through && p.machining.BothEndsAlike();
    return p;
}

// ---- setups and their views ----

// The normal towards the tool: against the way the drill goes in.
void NormalOf(const Placed& p, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = -p.bore.stack.axis[i];
}

bool SameNormal(const double a[3], const double b[3]) {
    double cross[3];
    Cross(a, b, cross);
    return Dot(a, b) > 0 && Length(cross) <= kSameAxis;
}


// A coordinate axis the normal is within 1e-9 of, exactly; else the normal.
void Snapped(const double n[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = n[i];
    for (int i = 0; i < 3; ++i)
        if (std::fabs(std::fabs(n[i]) - 1) <= 1e-9) {
            for (int k = 0; k < 3; ++k) out[k] = k == i ? (n[i] > 0 ? 1 : -1) : 0;
            return;
        }
}

// The view from the tool along `normal`: Y the model's +Z projected across
// the normal when the setup looks from the side (closer to horizontal than
// to vertical), else the model's +Y; X = Y × normal.
part::Wcs ViewOf(const double normal[3], const part::Part& part) {
    static const double kZ[3] = {0, 0, 1}, kY[3] = {0, 1, 0};
    const double* up = std::fabs(normal[2]) < std::sqrt(0.5) ? kZ : kY;
    double y[3], x[3];
    double along = Dot(up, normal);
    for (int i = 0; i < 3; ++i) y[i] = up[i] - along * normal[i];
    double n = Length(y);
    for (double& v : y) v /= n;
    Cross(y, normal, x);
    for (double& v : x)
        if (std::fabs(v) < 1e-15) v = 0;
    for (double& v : y)
        if (std::fabs(v) < 1e-15) v = 0;
    part::Wcs view;
    for (int i = 0; i < 3; ++i) {
        view.origin[i] = part.wcs.origin[i];
        view.matrix[i] = x[i];
        view.matrix[3 + i] = y[i];
        view.matrix[6 + i] = normal[i];
    }
    return view;
}

// Each bore's setup: its entry side, or for one that can be made from
// either side, the side of its axis that holds the other holes (the more of
// them), else the side that reads best. Setups with most holes first.
std::vector<ChartSetup> AssignSetups(const std::vector<Placed>& placed, std::vector<std::size_t>* setup_of,
                                     const part::Part& part, const ChartRequest& request) {
    struct Side {
        double normal[3];
        int fixed = 0, holes = 0, either = 0;
        std::size_t first = 0;  // the first bore on it, for a stable order
    };
    std::vector<Side> sides;
    auto side_of = [&](const double n[3], std::size_t bore) {
        for (std::size_t s = 0; s < sides.size(); ++s)
            if (SameNormal(sides[s].normal, n)) return s;
        Side side;
        Snapped(n, side.normal);
        side.first = bore;
        sides.push_back(side);
        return sides.size() - 1;
    };
    std::vector<std::size_t> side(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].either_side) continue;
        double n[3];
        NormalOf(placed[i], n);
        side[i] = side_of(n, i);
        ++sides[side[i]].fixed;
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i].either_side) continue;
        double n[3], o[3];
        NormalOf(placed[i], n);
        for (int k = 0; k < 3; ++k) o[k] = -n[k];
        int with_n = 0, with_o = 0;
        for (const Side& s : sides) {
            if (SameNormal(s.normal, n)) with_n = s.fixed;
            if (SameNormal(s.normal, o)) with_o = s.fixed;
        }
        bool opposite = with_n == with_o ? !ReadsPositive(n) : with_o > with_n;
        side[i] = side_of(opposite ? o : n, i);
        ++sides[side[i]].either;
    }
    for (std::size_t i = 0; i < placed.size(); ++i) ++sides[side[i]].holes;

    std::vector<std::size_t> order(sides.size());
    for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sides[a].holes != sides[b].holes ? sides[a].holes > sides[b].holes : sides[a].first < sides[b].first;
    });
    std::vector<std::size_t> rank(sides.size());
    std::vector<ChartSetup> setups;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const Side& s = sides[order[r]];
        rank[order[r]] = r;
        ChartSetup setup;
        for (int k = 0; k < 3; ++k) setup.normal[k] = s.normal[k];
        setup.name = SetupName(setup.normal);
        setup.view = ViewOf(setup.normal, part);
        setup.origin = request.origin ? OriginIn(*request.origin, part, setup.view) : WcsOrigin(setup.view);
        setup.holes = s.holes;
        setup.either_side = s.either;
        setups.push_back(setup);
    }
    setup_of->resize(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) (*setup_of)[i] = rank[side[i]];
    return setups;
}

// ---- letters and numbers ----

// What makes two holes of a setup one machining: everything a callout
// prints, the walls the drill passes, and the thread with its depth.
using MachiningKey = std::tuple<double, bool, std::optional<double>, std::optional<double>, std::optional<double>,
                                std::optional<double>, std::optional<double>, std::optional<double>,
                                std::optional<double>, std::optional<double>, std::optional<double>,
                                std::optional<double>, double, int, std::string, std::optional<double>>;

MachiningKey KeyOf(const ChartRow& r) {
    const HoleFeatures& f = r.machining;
    // Ordered by drill first: a setup's letters run from the smallest drill up.
    return MachiningKey(f.diameter, f.through, f.depth, f.point_angle, f.counterbore_diameter,
                        f.counterbore_depth, f.countersink_diameter, f.countersink_angle, f.far_counterbore_diameter,
                        f.far_counterbore_depth, f.far_countersink_diameter, f.far_countersink_angle,
                        r.thread_diameter, r.walls, r.standard.thread, r.standard.thread_depth);
}

void NameRows(DrillChart* chart) {
    std::vector<ChartRow>& rows = chart->rows;
    // Rows by setup, machining, then place in the view: Y, then X.
    std::stable_sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) {
        if (a.setup != b.setup) return a.setup < b.setup;
        MachiningKey ka = KeyOf(a), kb = KeyOf(b);
        if (ka != kb) return ka < kb;
        return std::tie(a.y, a.x, a.z) < std::tie(b.y, b.x, b.z);
    });
    int letters = 0, in_letter = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        bool new_letter = i == 0 || rows[i].setup != rows[i - 1].setup || KeyOf(rows[i]) != KeyOf(rows[i - 1]);
        if (new_letter) {
            in_letter = 0;
            chart->setups[rows[i].setup].letters.push_back(GroupLetters(letters++));
        }
        rows[i].letters = chart->setups[rows[i].setup].letters.back();
        rows[i].tag = rows[i].letters + std::to_string(++in_letter);
        rows[i].number = static_cast<int>(i) + 1;
    }
}

// The thread known for a bore: the one its PMI names, else the one the
// model draws (its first wall's), if any; its depth the callout's, else the
// modelled thread's. A depth runs from the hole's own entry: a hole the
// chart enters from its other end keeps it only where it runs the whole
// length.
std::optional<standards::KnownThread> KnownThreadOf(const Bore& bore, bool turned, const part::Part& part) {
    const part::Hole& hole = bore.stack;
    std::optional<standards::KnownThread> known = PmiThreadOf(part, hole.faces, bore.drill);
    if (!known && !(hole.thread_diameter > 0)) return known;
    if (!known) known = standards::KnownThread{"", "modelled thread", hole.thread_diameter, std::nullopt};
    const double length = StackLength(hole);
    auto kept = [&](double depth) { return depth > 0 && (!turned || std::fabs(depth - length) <= 1e-6 * length); };
    if (known->depth && !kept(*known->depth)) known->depth.reset();
    if (!known->depth && kept(hole.thread_depth)) known->depth = hole.thread_depth;
    return known;
}

// The row of a placed bore in its setup's view. An either-side hole set in
// the other side's setup is entered from there.
ChartRow RowOf(const Placed& p, std::size_t setup_index, const ChartSetup& setup, const part::Part& part) {
    const std::string& unit = part.unit;
    ChartRow row;
    row.setup = setup_index;
    row.either_side = p.either_side;
    double n[3];
    NormalOf(p, n);
    const bool turned = !SameNormal(n, setup.normal);
    const part::Hole entered = turned ? Reversed(p.bore.stack) : p.bore.stack;
    for (int i = 0; i < 3; ++i) {
        row.axis[i] = entered.axis[i];
        row.entry[i] = entered.entry[i];
    }
    row.machining = p.machining;
    row.exact = p.exact;
    if (turned) {
        row.exact = *FeaturesOf(entered);
        row.machining = Rounded(row.exact);
    }
    row.standard = StandardOf(row.exact, unit, KnownThreadOf(p.bore, turned, part));
    if (row.standard.thread_depth) row.standard.thread_depth = RoundDigits(*row.standard.thread_depth, i_val_digits);
    double w[3];
    part::AbsoluteToWcs(setup.view, row.entry, w);
    row.x = RoundDigits(w[0] - setup.origin.wcs[0], i_val_digits);
    row.y = RoundDigits(w[1] - setup.origin.wcs[1], i_val_digits);
    row.z = RoundDigits(w[2] - setup.origin.wcs[2], i_val_digits);
    row.walls = p.bore.walls;
    row.body = entered.body;
    if (row.body > 0 && static_cast<size_t>(row.body) <= part.bodies.size()) row.body_name = part.bodies[row.body - 1];
    row.holes = p.bore.ids;
    if (turned) std::reverse(row.holes.begin(), row.holes.end());
    row.rims = entered.rims;
    row.thread_diameter = entered.thread_diameter;
    row.thread_depth = entered.thread_depth;
    return row;
}

}  // namespace

std::string SetupName(const double normal[3]) {
    static const char* const kAxes = "XYZ";
    for (int i = 0; i < 3; ++i)
        if (std::fabs(std::fabs(normal[i]) - 1) <= 1e-9) return std::string(normal[i] > 0 ? "+" : "-") + kAxes[i];
    return "(" + AtMostDecimals(normal[0], 3) + ", " + AtMostDecimals(normal[1], 3) + ", " + AtMostDecimals(normal[2], 3) + ")";
}

DrillChart ChartOf(const part::Part& part, const ChartRequest& request) {
    CoreSettings core(request.settings);
    DrillChart chart;
    chart.digits = request.settings.val_digits;
    chart.unit = part.unit;
    std::vector<Bore> bores;
    for (const part::Hole& h : part.holes) {
        std::optional<HoleFeatures> f = FeaturesOf(h);
        if (!f) continue;
        bores.push_back({h, {h.id}, 1, f->diameter});
    }
    std::vector<Placed> placed;
    for (Bore& b : JoinWalls(std::move(bores))) placed.push_back(Place(std::move(b)));
    std::vector<std::size_t> setup_of;
    chart.setups = AssignSetups(placed, &setup_of, part, request);
    std::set<int> derived;
    for (const part::Object& o : part.objects)
        if (o.rim == part::Rim::Derived) derived.insert(o.tag);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        chart.rows.push_back(RowOf(placed[i], setup_of[i], chart.setups[setup_of[i]], part));
        for (int tag : chart.rows.back().rims)
            if (derived.count(tag)) chart.rows.back().derived_rims.push_back(tag);
    }
    NameRows(&chart);
    return chart;
}

std::string BodyName(const ChartRow& row) {
    if (!row.body_name.empty()) return row.body_name;
    return row.body > 0 ? std::to_string(row.body) : std::string();
}

std::vector<const ChartRow*> RowsOf(const DrillChart& chart, std::size_t setup) {
    std::vector<const ChartRow*> rows;
    for (const ChartRow& r : chart.rows)
        if (r.setup == setup) rows.push_back(&r);
    return rows;
}

// ---- the chart against the plug-in's count ----

namespace {

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

// The count's direction after a hole or group it names: "along +Z", a view
// in brackets, nothing for the part's own WCS.
std::string Where(const CountResult& count) {
    const std::string& d = count.direction;
    if (d.empty() || d == "part") return std::string();
    return d.compare(0, 6, "along ") == 0 ? " " + d : " (" + d + ")";
}

std::vector<std::string> Differences(const DrillChart& chart, const std::vector<const CountResult*>& count_list) {
    std::vector<std::string> lines;
    std::map<int, const ChartRow*> row_of_rim;
    for (const ChartRow& r : chart.rows)
        for (int tag : r.rims) row_of_rim.emplace(tag, &r);
    // Each row's holes of the count, to find the rows the count split.
    std::map<const ChartRow*, std::vector<std::string>> counted_as;
    for (const CountResult* counted : count_list)
        for (const ResultGroup& g : counted->groups) {
            const CountResult& count = *counted;
            std::map<int, std::string> letters_at;  // in chart order
            for (const ResultHole& h : g.holes) {
                std::vector<const ChartRow*> rows;
                for (const ResultCircle& c : h.circles) {
                    auto it = row_of_rim.find(c.tag);
                    if (it != row_of_rim.end() && std::find(rows.begin(), rows.end(), it->second) == rows.end())
                        rows.push_back(it->second);
                }
                for (const ChartRow* r : rows) {
                    counted_as[r].push_back("hole " + std::to_string(h.number) + Where(count));
                    letters_at.emplace(r->number, r->letters);
                }
                if (rows.empty())
                    lines.push_back("the count's hole " + std::to_string(h.number) + Where(count) + " (group " +
                                    std::to_string(g.number) +
                                    ") is no hole of the chart: no recognised hole with a cylinder has its circles");
                if (rows.size() < 2) continue;
                std::vector<std::string> tags;
                std::set<int> bodies;
                for (const ChartRow* r : rows) {
                    tags.push_back(r->tag);
                    bodies.insert(r->body);
                }
                std::string why = bodies.size() > 1 ? "holes of " + std::to_string(bodies.size()) + " bodies on one axis"
                                                    : "holes on one axis";
                lines.push_back("the count's hole " + std::to_string(h.number) + Where(count) + " is " +
                                std::to_string(rows.size()) + " holes of the chart, " + Listed(tags) + " (" + why + ")");
            }
            std::vector<std::string> letters;
            for (const auto& at : letters_at)
                if (std::find(letters.begin(), letters.end(), at.second) == letters.end()) letters.push_back(at.second);
            if (letters.size() > 1)
                lines.push_back("the count's group " + std::to_string(g.number) + Where(count) + " holds holes of " +
                                std::to_string(letters.size()) + " letters of the chart, " + Listed(letters) +
                                " (machined otherwise, or from other sides)");
        }
    for (const ChartRow& r : chart.rows) {
        auto it = counted_as.find(&r);
        if (it == counted_as.end() || it->second.size() < 2) continue;
        lines.push_back("hole " + r.tag + " of the chart is " + std::to_string(it->second.size()) +
                        " holes of the count, " + Listed(it->second) + " (its circles' centres round apart)");
    }
    return lines;
}

}  // namespace

std::vector<std::string> ChartDifferences(const DrillChart& chart, const std::vector<CountResult>& counts) {
    std::vector<const CountResult*> list;
    for (const CountResult& c : counts) list.push_back(&c);
    return Differences(chart, list);
}

void LinkCount(DrillChart* chart, std::vector<CountResult*> counts) {
    std::map<int, ChartRow*> row_of_rim;
    for (ChartRow& r : chart->rows)
        for (int tag : r.rims) row_of_rim.emplace(tag, &r);
    chart->differences = Differences(*chart, std::vector<const CountResult*>(counts.begin(), counts.end()));
    for (CountResult* count : counts) {
        for (ResultGroup& g : count->groups) {
            std::map<int, std::string> letters_at;  // the letters of its holes' rows, in chart order
            for (ResultHole& h : g.holes) {
                std::vector<ChartRow*> rows;
                for (const ResultCircle& c : h.circles) {
                    auto it = row_of_rim.find(c.tag);
                    if (it != row_of_rim.end() && std::find(rows.begin(), rows.end(), it->second) == rows.end())
                        rows.push_back(it->second);
                }
                std::sort(rows.begin(), rows.end(), [](const ChartRow* a, const ChartRow* b) { return a->number < b->number; });
                std::vector<std::string> tags;
                std::vector<double> diameters;
                for (const PatternPair& p : g.pattern) diameters.push_back(p.diameter);
                for (ChartRow* r : rows) {
                    r->counted.push_back({count->direction, g.number, h.number, diameters});
                    tags.push_back(r->tag);
                    letters_at.emplace(r->number, r->letters);
                }
                // A hole no row holds has no name in the chart.
                h.tag = tags.empty() ? "-" : Joined(tags, "/");
            }
            std::vector<std::string> letters;
            for (const auto& at : letters_at)
                if (std::find(letters.begin(), letters.end(), at.second) == letters.end()) letters.push_back(at.second);
            g.letters = letters.empty() ? "-" : Joined(letters, "/");
        }
    }
}

}  // namespace orvelt
