#include "count/play_count.h"

#include "count/hole_directions.h"
#include "count/menu_plan.h"
#include "format/number_text.h"
#include "hostsim/session.h"

namespace orvelt {

namespace {

std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A circle of a part to count has a radius above zero. The host may report
// a negative one (the tool then measures its absolute value, which `run`
// sessions exercise), but a part given to count with one is damaged: its
// circle would be counted as one of twice the size it claims.
void RefuseCirclesWithoutRadius(const std::string& input, const part::Part& part) {
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const part::Object& c = part.objects[i];
        if (c.has_arc && !(c.radius > 0))
            throw CountError(input + ": part.objects[" + std::to_string(i) + "]: tag " + std::to_string(c.tag) +
                             ": a circle's radius is above 0, this one's is " + Shortest(c.radius));
    }
}

CountPlan Plan(const CountJob& job, const part::Part& part) {
    try {
        return PlanCount(job.request, part);
    } catch (const CountError& e) {
        throw CountError(job.input + ": " + e.what());
    }
}

// A part file was checked in its own WCS; a model's part, or any part in
// another WCS, is checked here, in the WCS of the run (`seen` is the part in
// that WCS).
void CheckMeasurable(const std::string& input, const CountPlan& plan, const PluginRun& run,
                     const part::Part& seen) {
    std::size_t index = 0;
    std::string unmeasurable = hostsim::UnmeasurableObject(seen, &index);
    if (!unmeasurable.empty())
        throw CountError(input + ": part.objects[" + std::to_string(index) + "]: " + unmeasurable +
                         (plan.mode == WcsMode::View || plan.mode == WcsMode::Numbers
                              ? " (with --wcs " + plan.wcs_text + ")"
                              : " (in the WCS " + run.heading + ")"));
}

// Reads what run `run` made into its results (false when the tool's output
// disagrees with its count), each with its table direction, its holes named
// on from `numbering` (one chart for every direction), its datum and near
// misses.
bool ReadRun(const CountJob& job, const part::Part& seen, PluginRun& run, ChartNumbering& numbering,
             CountSink& sink) {
    const hostsim::Record& r = run.result.record;
    for (const auto& d : r.dialogs) run.counted += static_cast<size_t>(d.count > 0 ? d.count : 0);
    std::vector<std::string> disagreements;
    run.results = CountResults(seen, r, seen.unit, &disagreements);
    for (const std::string& d : disagreements) sink.Disagreement(d);
    for (auto& c : run.results) {
        c.direction = run.table_direction;
        NameHoles(&c, &numbering);
        if (job.origin) c.origin = OriginIn(*job.origin, seen, run.wcs);
        AttachNearMisses(&c, job.near);
    }
    return disagreements.empty();
}

// Plays run `i` of `runs` in the scripted user's hands.
void PlayRun(const CountJob& job, const CountPlan& plan, part::Part& seen, std::vector<PluginRun>& runs,
             size_t i, const RunPlugin& run_plugin, ChartNumbering& numbering, CountSink& sink) {
    PluginRun& run = runs[i];
    seen.wcs = run.wcs;
    CheckMeasurable(job.input, plan, run, seen);
    std::string which = runs.size() > 1
                            ? run.heading + " (" + std::to_string(i + 1) + " of " + std::to_string(runs.size()) + "), "
                            : std::string();
    sink.Step("counting " + which +
              Counted(run.pick_all ? seen.objects.size() : run.offered.size(), "object", "objects"));
    run.result = run_plugin(run.wcs, run.pick_all ? CountScript(run.settings) : CountScript(run.settings, run.offered));
    sink.Done();
    run.agreed = ReadRun(job, seen, run, numbering, sink);
}

}  // namespace

std::vector<CountResult> CountReport::Results() const {
    std::vector<CountResult> results;
    for (const PluginRun& run : runs) results.insert(results.end(), run.results.begin(), run.results.end());
    return results;
}

size_t CountReport::Counted() const {
    size_t counted = 0;
    for (const PluginRun& run : runs) counted += run.counted;
    return counted;
}

CountReport PlayCount(const CountJob& job, const part::Part& part, const RunPlugin& run_plugin,
                      CountSink& sink) {
    RefuseCirclesWithoutRadius(job.input, part);
    CountReport report;
    report.plan = Plan(job, part);
    report.runs = report.plan.runs;
    part::Part seen = part;  // takes each run's WCS
    ChartNumbering numbering;
    for (size_t i = 0; i < report.runs.size(); ++i) {
        PlayRun(job, report.plan, seen, report.runs, i, run_plugin, numbering, sink);
        report.agreed = report.agreed && report.runs[i].agreed;
    }
    report.not_counted = FindNotCounted(part, report.plan.offer, report.runs, report.plan.angle_tolerance);
    report.chart = ChartOf(part, {job.request.settings, job.origin});
    if (!report.chart.empty()) {
        std::vector<CountResult*> results;
        for (PluginRun& run : report.runs)
            for (CountResult& c : run.results) results.push_back(&c);
        LinkCount(&report.chart, results);
    }
    // After the chart named the count's holes: the check names them so too.
    report.pmi = CheckPmi(part, PmiHoles(part), report.Results());
    NameByChart(&report.pmi, report.chart);
    return report;
}

std::string NothingCounted(const std::string& input, const CountPlan& plan, const part::Part& part) {
    std::vector<const part::Object*> offered = OfferedCircles(part, plan.offer);
    if (offered.empty())
        return input + " has no " +
               (plan.offer == Offer::Holes ? "full circle that bounds a hole (--select all offers every circle)"
                                           : "full circle");
    std::string text = "no circle of " + input +
                       " passed the selection filter (full circles whose axis is parallel to WCS Z)";
    // Counting every direction already: the hint would only repeat it.
    if (plan.runs.size() == 1 && plan.mode != WcsMode::AllDirections) {
        text += plan.offer == Offer::Holes ? "; the hole rims run " : "; the full circles run ";
        std::vector<Direction> found = FindDirections(offered, plan.angle_tolerance, plan.settings);
        for (size_t i = 0; i < found.size() && i < 5; ++i)
            text += (i ? ", " : "") + DirectionName(found[i].axis) + " (" + std::to_string(found[i].tags.size()) + ")";
        if (found.size() > 5) text += ", ...";
        text += ": try --wcs all";
    }
    return text;
}

}  // namespace orvelt
