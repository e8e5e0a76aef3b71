#include "count/plan.h"

namespace orvelt {

namespace {

// The heading of the one run in a WCS of its own.
std::string WcsHeading(const CountPlan& plan, const std::optional<WcsChoice>& wcs) {
    switch (plan.mode) {
    case WcsMode::View: return "WCS " + *wcs->view + " view";
    case WcsMode::Numbers: return "WCS (" + wcs->text + ")";
    default: return "WCS of the part";
    }
}

// The direction column of the hole table for the one run in a WCS of its own.
std::string TableDirection(const CountPlan& plan, const std::optional<WcsChoice>& wcs) {
    switch (plan.mode) {
    case WcsMode::View: return *wcs->view;
    case WcsMode::Numbers: return "custom";
    default: return "part";
    }
}

std::vector<PluginRun> RunsAlongEachDirection(const CountPlan& plan,
                                             const std::vector<const part::Object*>& offered) {
    std::vector<PluginRun> runs;
    for (const Direction& d : FindDirections(offered, plan.angle_tolerance, plan.settings)) {
        PluginRun run;
        run.heading = DirectionName(d.axis);
        run.table_direction = run.heading;
        run.wcs = d.wcs;
        run.settings = d.settings;
        run.lowered = d.lowered;
        run.offered = d.tags;
        runs.push_back(run);
    }
    return runs;
}

PluginRun RunInOneWcs(const CountPlan& plan, const std::optional<WcsChoice>& wcs, const part::Part& part,
                     const std::vector<const part::Object*>& offered) {
    PluginRun run;
    run.heading = WcsHeading(plan, wcs);
    run.table_direction = TableDirection(plan, wcs);
    run.wcs = plan.mode == WcsMode::Part ? part.wcs : wcs->system;
    run.settings = plan.settings;
    // Selecting every object is the user's "select all": the tool's filter decides.
    run.pick_all = plan.offer == Offer::All;
    for (const part::Object* c : offered) run.offered.push_back(c->tag);
    return run;
}

}  // namespace

CountPlan PlanCount(const CountRequest& request, const part::Part& part) {
    CountPlan plan;
    // A part that says what its edges bound came from a model: count its
    // holes along every direction unless told otherwise.
    bool imported = KnowsBounds(part);
    plan.offer = request.select.value_or(imported ? Offer::Holes : Offer::All);
    if (plan.offer == Offer::Holes && !imported)
        throw CountError("--select holes needs a part that says what its edges bound (a model file, or a part "
                             "file written by orvelt import); this one does not: use --select all");
    plan.wcs_asked = request.wcs.has_value();
    plan.mode = request.wcs ? request.wcs->mode : imported ? WcsMode::AllDirections : WcsMode::Part;
    if (request.wcs) plan.wcs_text = request.wcs->text;
    plan.angle_tolerance = request.angle_tolerance;
    plan.settings = request.settings;
    plan.headed = plan.mode == WcsMode::AllDirections || plan.offer == Offer::Holes;

    std::vector<const part::Object*> offered = OfferedCircles(part, plan.offer);
    if (plan.mode == WcsMode::AllDirections) plan.runs = RunsAlongEachDirection(plan, offered);
    else plan.runs.push_back(RunInOneWcs(plan, request.wcs, part, offered));
    return plan;
}

}  // namespace orvelt
