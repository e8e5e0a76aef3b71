// Sections: the settings of each count; measuring and grouping as the tool
// does; the model from the groups; the check against labels and listing.
#include "count/count_result.h"

#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <sstream>

#include "core/grouping.h"
#include "core/report.h"
#include "core/responses.h"
#include "core/round_digits.h"
#include "core/settings.h"
#include "count/hole_standards.h"
#include "format/number_text.h"
#include "hostsim/sjis.h"
#include "part/part_geometry.h"

namespace orvelt {

size_t CountResult::HoleCount() const {
    size_t n = 0;
    for (const auto& g : groups) n += g.holes.size();
    return n;
}

size_t CountResult::CircleCount() const {
    size_t n = 0;
    for (const auto& g : groups)
        for (const auto& h : g.holes) n += h.circles.size();
    return n;
}

void NameHoles(CountResult* count, ChartNumbering* before) {
    for (auto& g : count->groups) {
        g.letters = GroupLetters(before->groups++);
        int in_group = 0;
        for (auto& h : g.holes) {
            h.number = ++before->holes;
            h.tag = g.letters + std::to_string(++in_group);
        }
    }
}

namespace {

// ---- the settings of each count ----

// A selection the tool went on to count, with the settings it counted with.
struct CountedSelection {
    const hostsim::DialogShown* dialog;
    ToolSettings settings;
};

// The menu answers replayed with the menu's own rule: each "OK" (8) opens the
// next selection dialog, which the tool counts unless its response was 3 or
// 4 or it returned nothing.
std::vector<CountedSelection> CountedSelections(const hostsim::Record& r) {
    std::vector<CountedSelection> counted;
    ToolSettings s;
    size_t next_dialog = 0;
    for (const auto& menu : r.menus) {
        if (menu.answer != kPickOk) {
            s = ApplyMenuPick(s, menu.answer);
            continue;
        }
        if (next_dialog >= r.dialogs.size()) break;
        const hostsim::DialogShown& d = r.dialogs[next_dialog++];
        if (d.response == kResponseCancel || d.response == kResponseBack || d.count < 1) continue;
        counted.push_back({&d, s});
    }
    return counted;
}

// ---- measuring and grouping as the tool does ----

// The circle of one entry, measured with the host's arithmetic (the same
// products in the same order) and quantised as the tool quantises it.
bool Measure(const part::Object& o, const part::Wcs& wcs, ResultCircle* c, CircleMeasure* m) {
    if (!o.has_arc) return false;
    c->tag = o.tag;
    c->kind = o.kind;
    c->rim = o.rim;
    c->rim_reason = o.rim_reason;
    double r = std::fabs(o.radius);
    c->diameter_exact = r + r;
    part::ArcCentre(o, c->centre_absolute);
    part::AbsoluteToWcs(wcs, c->centre_absolute, c->centre_wcs);
    for (int i = 0; i < 3; ++i) c->axis[i] = o.matrix[6 + i];
    double local[3] = {o.arc_center[0] + r, o.arc_center[1], o.arc_center[2]};
    part::LocalToAbsolute(o.matrix, local, c->label_at);

    m->diameter = RoundDigits(c->diameter_exact, i_val_digits);
    m->x = RoundDigits(c->centre_wcs[0], i_val_digits);
    m->y = RoundDigits(c->centre_wcs[1], i_val_digits);
    m->z = i_use_z < 1 ? 0.0 : RoundDigits(c->centre_wcs[2], i_val_digits);
    c->diameter = m->diameter;
    c->z = m->z;
    return true;
}

struct Measured : CircleSource {
    std::vector<int> tags;
    std::vector<CircleMeasure> measures;
    bool IsNull(int i) override { return tags[i] == 0; }
    bool Unhighlight(int) override { return true; }
    bool MeasureFounder(int i, CircleMeasure* out) override { return *out = measures[i], true; }
    bool MeasureCandidate(int i, CircleMeasure* out) override { return *out = measures[i], true; }
};

// The report as the listing window gets it, and its lines: the report ends
// a line only at the end of a chunk, so a line is the chunks up to one that
// ends in a line feed. Its lines: the header, one per group, the totals, the
// footer.
struct ReportText {
    std::string* bytes;
    std::vector<std::string> lines;  // without their line ends
    std::string line;
};

void AppendReportChunk(const char* chunk, void* context) {
    ReportText* text = static_cast<ReportText*>(context);
    text->bytes->append(chunk);
    text->line.append(chunk);
    if (!text->line.empty() && text->line.back() == '\n') {
        text->line.pop_back();
        text->lines.push_back(text->line);
        text->line.clear();
    }
}

// ---- the check against labels and listing ----

// Every digit of each coordinate, for a disagreement that may lie in the last bit.
std::string FullPrecisionPoint(const double p[3]) {
    return "(" + Significant(p[0], 17) + ", " + Significant(p[1], 17) + ", " + Significant(p[2], 17) + ")";
}

bool SamePoint(const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-9 * (1 + std::fabs(a[i]))) return false;
    return true;
}

// The lines of `report` (Shift-JIS) as UTF-8, for messages.
std::vector<std::string> Lines(const std::string& sjis) {
    std::vector<std::string> lines;
    std::istringstream in(hostsim::SjisToUtf8(sjis));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Why `found` (the listing from where the report should start) does not
// begin with `expected`: the first line that differs.
std::string ReportDifference(const std::string& expected, const std::string& found) {
    std::vector<std::string> want = Lines(expected), got = Lines(found.substr(0, expected.size() + 200));
    for (size_t i = 0; i < want.size(); ++i) {
        if (i >= got.size()) return "the listing ends where the report's line \"" + want[i] + "\" belongs";
        if (want[i] != got[i]) return "the listing has \"" + got[i] + "\" where the report has \"" + want[i] + "\"";
    }
    return "the listing differs from the report";
}

// ---- the steps of one counted selection ----

using Disagree = std::function<void(const std::string&)>;

// Measures every entry of the selection as the tool does. False when one
// cannot be measured (the host has no arc data for it): the tool fails there.
bool MeasureSelection(const hostsim::DialogShown& d, const std::map<int, const part::Object*>& by_tag,
                      const part::Part& part, Measured* source, std::vector<ResultCircle>* circles) {
    source->tags = d.admitted;
    source->measures.resize(d.admitted.size());
    circles->assign(d.admitted.size(), ResultCircle());
    for (size_t i = 0; i < d.admitted.size(); ++i) {
        (*circles)[i].entry = i;
        if (d.admitted[i] == 0) continue;
        auto it = by_tag.find(d.admitted[i]);
        if (it == by_tag.end() || !Measure(*it->second, part.wcs, &(*circles)[i], &source->measures[i])) return false;
    }
    return true;
}

// Checks the tool's labels of the selection, one per non-null entry in
// selection order, from `*next_label` on, and counts the entries without one.
// False when the tool showed fewer labels than the selection needs.
bool CheckLabels(const hostsim::DialogShown& d, const std::vector<int>& i_grp,
                 const std::vector<ResultCircle>& circles, const hostsim::Record& record, size_t* next_label,
                 int* unprocessed, const Disagree& disagree) {
    for (size_t i = 0; i < d.admitted.size(); ++i) {
        if (d.admitted[i] == 0) {
            ++*unprocessed;
            continue;
        }
        if (*next_label >= record.labels.size()) return false;
        const hostsim::LabelShown& label = record.labels[(*next_label)++];
        std::string text = " " + std::to_string(i_grp[i] + 1);
        std::string tag = "tag " + std::to_string(d.admitted[i]);
        if (label.text != text)
            disagree("the label of " + tag + " reads \"" + hostsim::SjisToUtf8(label.text) +
                     "\", its group is " + std::to_string(i_grp[i] + 1));
        else if (!SamePoint(label.at, circles[i].label_at))
            disagree("the label of " + tag + " is at " + FullPrecisionPoint(label.at) + ", its circle's label point is " +
                     FullPrecisionPoint(circles[i].label_at));
    }
    return true;
}

// The groups of the result in table order, each with its line of the report.
void AddGroups(const GroupTable& d_grp, const ReportText& report, CountResult* result) {
    result->groups.resize(d_grp.size());
    for (size_t g = 0; g < d_grp.size(); ++g) {
        const GroupRow& row = d_grp[g];
        ResultGroup& group = result->groups[g];
        group.number = static_cast<int>(g) + 1;
        group.same_shape = static_cast<int>(row[0]);
        group.duplicates = static_cast<int>(row[1]);
        group.concentric = static_cast<int>(row.size() / 2 - 1);
        for (size_t p = 2; p + 1 < row.size(); p += 2) group.pattern.push_back({row[p], row[p + 1]});
        group.report_line = report.lines.at(1 + g);
    }
    result->totals_line = report.lines.at(1 + d_grp.size());
}

// The holes of each group in the order they were founded (the first entry at
// a new WCS X, Y within the group; numbered by NameHoles). A hole
// is every circle at its quantised X, Y: the tool's founder takes them all
// into its cluster.
void AddHoles(const hostsim::DialogShown& d, const std::vector<int>& i_grp, const Measured& source,
              const std::vector<ResultCircle>& circles, CountResult* result) {
    std::map<std::pair<double, double>, size_t> hole_at;  // (x, y) -> index in its group
    for (size_t i = 0; i < d.admitted.size(); ++i) {
        if (d.admitted[i] == 0) continue;
        ResultGroup& group = result->groups[i_grp[i]];
        const CircleMeasure& m = source.measures[i];
        auto found = hole_at.emplace(std::make_pair(m.x, m.y), group.holes.size());
        if (found.second) {
            ResultHole hole;
            hole.x = m.x;
            hole.y = m.y;
            hole.z = RoundDigits(circles[i].centre_wcs[2], i_val_digits);
            group.holes.push_back(hole);
        }
        group.holes[found.first->second].circles.push_back(circles[i]);
    }
}

// The lengths of `f` rounded as the tool rounds a measured value (the core's
// RoundDigits with the count's settings, which are the core's now).
HoleFeatures Quantised(HoleFeatures f) {
    auto round = [](double v) { return RoundDigits(v, i_val_digits); };
    f.diameter = round(f.diameter);
    for (std::optional<double>* v : {&f.depth, &f.counterbore_diameter, &f.counterbore_depth, &f.countersink_diameter,
                                     &f.far_counterbore_diameter, &f.far_counterbore_depth, &f.far_countersink_diameter})
        if (*v) **v = round(**v);
    return f;
}

// Each counted hole's machining, from the part's record of the hole its
// circles are rims of. A cluster whose circles are rims of two recognised
// holes (coaxial holes entered from both sides) has none: one callout cannot
// describe both.
void AddFeatures(const std::map<int, const part::Hole*>& hole_of_rim, CountResult* result) {
    for (auto& g : result->groups)
        for (auto& h : g.holes) {
            const part::Hole* record = nullptr;
            bool one = true;
            for (const auto& c : h.circles) {
                auto it = hole_of_rim.find(c.tag);
                if (it == hole_of_rim.end()) continue;
                one = one && (!record || record == it->second);
                record = it->second;
            }
            if (!record || !one) continue;
            h.features_exact = FeaturesOf(*record);
            if (h.features_exact) h.features = Quantised(*h.features_exact);
        }
}

}  // namespace

std::vector<CountResult> CountResults(const part::Part& part, const hostsim::Record& record,
                                      const std::string& unit, std::vector<std::string>* disagreements) {
    std::map<int, const part::Object*> by_tag;
    for (const auto& o : part.objects) by_tag[o.tag] = &o;
    std::map<int, const part::Hole*> hole_of_rim;
    for (const auto& h : part.holes)
        for (int tag : h.rims) hole_of_rim.emplace(tag, &h);
    // A count the tool abandons is reported in the system log and ends the
    // run: only the last count can be missing its labels and report. A host
    // made to fail (faults injected) may also have dropped what the tool
    // wrote to the listing window: that report is then not the tool's.
    const bool tool_failed = !record.syslog.empty();
    const bool host_failed = tool_failed || record.faults_injected > 0;

    std::vector<CountResult> results;
    std::vector<CountedSelection> counted = CountedSelections(record);
    size_t next_label = 0, listing_at = 0;
    for (size_t k = 0; k < counted.size(); ++k) {
        const hostsim::DialogShown& d = *counted[k].dialog;
        std::string count_name = counted.size() == 1 ? "the count" : "count " + std::to_string(k + 1);
        auto disagree = [&](const std::string& what) { disagreements->push_back(count_name + ": " + what); };
        CoreSettings core(counted[k].settings);

        CountResult result;
        result.settings = counted[k].settings;
        result.wcs = part.wcs;
        result.origin = WcsOrigin(part.wcs);
        result.unit = unit;
        result.model_unit = part.model_unit;
        result.selected = static_cast<int>(d.admitted.size());

        // Measure every entry; one the host cannot measure makes the tool fail.
        Measured source;
        std::vector<ResultCircle> circles;
        if (!MeasureSelection(d, by_tag, part, &source, &circles)) {
            if (!tool_failed) disagree("the selection holds an object without arc data, yet the tool reported no error");
            break;
        }
        GroupTable d_grp;
        std::vector<int> i_grp;
        std::vector<bool> null(source.tags.size());
        for (size_t i = 0; i < null.size(); ++i) null[i] = source.tags[i] == 0;
        GroupMeasured(source.measures, null, d_grp, i_grp);

        bool complete = CheckLabels(d, i_grp, circles, record, &next_label, &result.unprocessed, disagree);
        ReportText report = {&result.report, {}, {}};
        WriteReport(d_grp, result.selected, result.unprocessed, AppendReportChunk, &report);
        size_t at = complete ? record.listing.find(result.report, listing_at) : std::string::npos;
        if (at == std::string::npos) {
            if (host_failed && (k + 1 == counted.size() || !tool_failed)) break;  // abandoned, or the host lost it
            if (!complete) {
                disagree("the tool showed fewer labels than the selection has circles");
            } else {
                size_t header = record.listing.find("\nOrvelt ===", listing_at);
                disagree(header == std::string::npos ? "the listing holds no report"
                                                     : ReportDifference(result.report, record.listing.substr(header)));
            }
            break;
        }
        listing_at = at + result.report.size();

        // The model: groups in table order, then their holes.
        AddGroups(d_grp, report, &result);
        AddHoles(d, i_grp, source, circles, &result);
        ChartNumbering own;  // each count of a session is a chart of its own
        NameHoles(&result, &own);
        AddFeatures(hole_of_rim, &result);
        results.push_back(std::move(result));
    }
    if (disagreements->empty() && next_label < record.labels.size() && !tool_failed)
        disagreements->push_back("the tool showed more labels (" + std::to_string(record.labels.size()) +
                                 ") than its counted selections have circles (" + std::to_string(next_label) + ")");
    return results;
}

std::vector<MeasuredCircle> MeasuredCircles(const CountResult& count) {
    std::vector<MeasuredCircle> circles;
    for (const ResultGroup& g : count.groups)
        for (const ResultHole& h : g.holes)
            for (const ResultCircle& c : h.circles) {
                MeasuredCircle m;
                m.tag = c.tag;
                m.group = g.number;
                m.hole = h.number;
                m.diameter = c.diameter_exact;
                m.x = c.centre_wcs[0];
                m.y = c.centre_wcs[1];
                m.z = c.centre_wcs[2];
                circles.push_back(m);
            }
    return circles;
}

void AttachNearMisses(CountResult* count, const NearFraction& near) {
    CountRounding rounding;
    rounding.val_digits = count->settings.val_digits;
    rounding.mtx_digits = count->settings.mtx_digits;
    rounding.use_z = count->settings.use_z > 0;
    count->near_misses = FindNearMisses(MeasuredCircles(*count), rounding, near);
    count->near_misses.sizes_on_boundary = SizesOnBoundary(count->near_misses, count->unit);
}

}  // namespace orvelt
