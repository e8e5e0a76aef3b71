// orvelt count: the tool run by a user who sets the asked settings, picks OK
// and selects the circles offered, once per direction the part's holes run
// along (or once, in the WCS asked for); then the listing and summary of each
// run, and the account of what was and was not counted.
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "count/count_plan.h"
#include "report/count_summary.h"
#include "count/hole_directions.h"
#include "count/plan.h"
#include "report/hole_table.h"
#include "hostsim/number_text.h"
#include "hostsim/session.h"
#include "hostsim/sjis.h"
#include "report/near_misses_report.h"
#include "report/pmi_report.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "report/record_json.h"
#include "report/result_text.h"
#include "report/svg_writer.h"
#include "report/transcript.h"

namespace orvelt {

namespace {

std::string SettingsLine(const CountRun& run) {
    const ToolSettings& s = run.settings;
    std::ostringstream line;
    line << "orvelt count: Z " << (s.use_z ? "on" : "off") << ", " << s.val_digits << " value decimals, "
         << s.mtx_digits << " matrix decimals" << (run.lowered ? " (lowered for this direction)" : "") << ", "
         << run.heading;
    return line.str();
}

using Json = nlohmann::ordered_json;

std::string Dumped(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

// The members of `object` as the lines of the document that holds them at
// its top level: dump(2) writes an object as "{\n" + its members, each a
// line at indent 2, + "\n}" ("{}" when it has none).
std::string MemberLines(const Json& object) {
    std::string text = Dumped(object);
    return text.size() < 4 ? std::string() : text.substr(2, text.size() - 4);
}

// The record of one run within the count: its direction, WCS and offer, then
// the run's record.
Json RunRecord(const CountRun& run) {
    Json r;
    r["direction"] = run.heading;
    r["wcs"] = {{"origin", run.wcs.origin}, {"matrix", run.wcs.matrix}};
    r["offered"] = run.pick_all ? Json("all") : Json(run.offered);
    Json record = RecordJson(run.result.record, run.results.empty() ? nullptr : &run.results.back());
    for (auto& member : record.items()) r[member.key()] = std::move(member.value());
    return r;
}

// Every group of every run, each named by its run's direction: the groups of
// a count are found the same way whatever the number of directions
// (`jq .groups`).
Json AllGroups(const std::vector<CountRun>& runs) {
    Json groups = Json::array();
    for (const CountRun& run : runs) {
        if (run.results.empty()) continue;
        for (const auto& g : GroupsJson(run.results.back())) {
            Json group = {{"direction", run.heading}};
            for (auto member = g.begin(); member != g.end(); ++member) group[member.key()] = member.value();
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

// The count's record, with the same members whatever the number of runs:
// the unit and every group, `runs` (one record per run, each as `orvelt
// run`'s record with the run's direction, WCS and offer), then the account.
// Each run's record is written out on its own, so the document of one run at
// a time is held, never the whole count's.
std::string CountRecordText(const std::vector<CountRun>& runs, const std::vector<NotCounted>& missed,
                            const PmiCheck& pmi) {
    Json head;
    const CountRun* counted = nullptr;
    for (const CountRun& run : runs)
        if (!counted && !run.results.empty()) counted = &run;
    const std::string unit = counted ? counted->results.back().unit : std::string();
    head["unit"] = unit.empty() ? Json(nullptr) : Json(unit);
    head["groups"] = AllGroups(runs);
    std::string runs_text;
    for (std::size_t i = 0; i < runs.size(); ++i) runs_text += (i ? ", " : "") + Dumped(RunRecord(runs[i]));
    Json account;
    account["summary"] = SummaryJson(runs);
    account["not_counted"] = NotCountedJson(missed);
    if (!pmi.dimensions.empty()) account["pmi"] = PmiJson(pmi);
    return "{\n" + MemberLines(head) + ",\n  \"runs\": [" + runs_text + "],\n" + MemberLines(account) + "\n}\n";
}

// One picture per run, one below the other.
SvgPicture CountPicture(const Options& o, const hostsim::Part& part, const std::vector<CountRun>& runs,
                        const std::string& name) {
    std::vector<SvgPicture> pictures;
    for (const CountRun& run : runs) {
        hostsim::Part seen = part;
        seen.wcs = run.wcs;
        std::string title = name + ": " + Plural(run.counted, "circle", "circles") + " counted";
        if (runs.size() > 1 || !run.pick_all) title += " " + run.heading;
        pictures.push_back(MakeSvg(seen, run.result.record, run.results.empty() ? nullptr : &run.results.back(),
                                   {title, SettingsLine(run), o.svg_report_text, o.ascii}));
    }
    if (pictures.empty()) {
        CountRun none;
        none.heading = "no circle to count";
        pictures.push_back(MakeSvg(part, none.result.record, nullptr,
                                   {name + ": nothing counted", SettingsLine(none), o.svg_report_text}));
    }
    return StackPictures(pictures);
}

// The files asked for. The listing and system log hold every run's bytes in
// turn; the record, the picture and the table one part per run.
void WriteCountOutputs(OutputFiles& files, const Options& o, const hostsim::Part& part,
                       const std::vector<CountRun>& runs, const std::vector<NotCounted>& missed,
                       const PmiCheck& pmi, const std::string& name) {
    OutputProducts made;
    std::vector<CountResult> results;
    for (const CountRun& run : runs) {
        made.listing += run.result.record.listing;
        made.syslog += run.result.record.syslog;
        results.insert(results.end(), run.results.begin(), run.results.end());
    }
    made.results = &results;
    made.pmi = &pmi;
    made.record = [&] { return CountRecordText(runs, missed, pmi); };
    made.picture = [&] { return CountPicture(o, part, runs, name); };
    WriteOutputs(files, o, made);
}

// Why nothing was counted, and what to try.
std::string NothingCounted(const std::string& input, const CountPlan& plan, const hostsim::Part& part) {
    std::vector<const hostsim::Object*> offered = OfferedCircles(part, plan.offer);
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

// The plan of the count asked for by the command line, on this part.
CountPlan Plan(const Options& o, const hostsim::Part& part) {
    CountRequest request;
    request.settings = o.settings;
    request.wcs = o.wcs;
    request.select = o.select;
    request.angle_tolerance = o.angle_tolerance;
    try {
        return PlanCount(request, part);
    } catch (const CountPlanError& e) {
        throw InputError(o.input + ": " + e.what());
    }
}

// A circle of a part to count has a radius above zero. The host may report
// a negative one (the tool then measures its absolute value, which `run`
// sessions exercise), but a part given to count with one is damaged: its
// circle would be counted as one of twice the size it claims.
void RefuseCirclesWithoutRadius(const Options& o, const hostsim::Part& part) {
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const hostsim::Object& c = part.objects[i];
        if (c.has_arc && !(c.radius > 0))
            throw InputError(o.input + ": part.objects[" + std::to_string(i) + "]: tag " + std::to_string(c.tag) +
                             ": a circle's radius is above 0, this one's is " + hostsim::ShortestText(c.radius));
    }
}

// A part file was checked in its own WCS; a model's part, or any part in
// another WCS, is checked here, in the WCS of the run.
void CheckMeasurable(const Options& o, const CountPlan& plan, const CountRun& run, const hostsim::Part& part) {
    std::size_t index = 0;
    std::string unmeasurable = hostsim::UnmeasurableObject(part, &index);
    if (!unmeasurable.empty())
        throw InputError(o.input + ": part.objects[" + std::to_string(index) + "]: " + unmeasurable +
                         (plan.mode == WcsMode::View || plan.mode == WcsMode::Numbers
                              ? " (with --wcs " + plan.wcs_text + ")"
                              : " (in the WCS " + run.heading + ")"));
}

// Plays run `i` of the plan in `session` and reads its results, each with its
// table direction, its holes named on from `numbering` (one chart for every
// direction), its datum and near misses; its trace takes from `trace_budget`.
// False when the tool's output disagrees with its count.
bool PlayRun(Plugin& plugin, hostsim::Session& session, const Options& o, CountPlan& plan, size_t i,
             ChartNumbering& numbering, std::size_t* trace_budget, Progress& progress) {
    CountRun& run = plan.runs[i];
    session.part.wcs = run.wcs;
    CheckMeasurable(o, plan, run, session.part);
    session.script = run.pick_all ? CountScript(run.settings) : CountScript(run.settings, run.offered);
    std::string which = plan.runs.size() > 1 ? run.heading + " (" + std::to_string(i + 1) + " of " +
                                                   std::to_string(plan.runs.size()) + "), "
                                             : std::string();
    progress.Step("counting " + which +
                  Plural(run.pick_all ? session.part.objects.size() : run.offered.size(), "object", "objects"));
    run.result = Play(plugin, session, o, trace_budget);
    progress.Done();
    const hostsim::Record& r = run.result.record;
    for (const auto& d : r.dialogs) run.counted += static_cast<size_t>(d.count > 0 ? d.count : 0);
    bool agreed = CheckedResults(session.part, r, &run.results);
    for (auto& c : run.results) {
        c.direction = run.table_direction;
        NameHoles(&c, &numbering);
        if (o.origin) c.origin = OriginIn(*o.origin, session.part, run.wcs);
        AttachNearMisses(&c, o.near);
    }
    return agreed;
}

// What the terminal shows of run `i`: its heading, the listing, the labels
// and trace when asked, the summary and the near misses.
void WriteRunText(std::ostream& text, const Options& o, const CountPlan& plan, size_t i, bool agreed) {
    const CountRun& run = plan.runs[i];
    const hostsim::Record& r = run.result.record;
    if (plan.headed) {
        text << (i ? "\n" : "") << "== " << run.heading << ": "
             << Plural(run.offered.size(), "circle", "circles") << " offered";
        if (run.lowered)
            text << ", matrix decimals lowered to " << run.settings.mtx_digits << " (value decimals "
                 << run.settings.val_digits << ") so that the filter admits them";
        text << " ==\n";
    }
    if (!o.quiet) text << TerminalText(r.listing, true);
    if (o.labels && !r.labels.empty()) {
        text << "\nLabels (" << r.labels.size() << ")\n";
        WriteLabels(text, r);
    }
    if (o.trace) {
        text << "\nCall trace\n";
        WriteTrace(text, r);
    }
    if (agreed && !run.results.empty()) {
        if (!o.quiet) text << "\n";
        WriteSummary(text, run.results.back(), o.ascii);
        WriteNearMisses(text, run.results.back().near_misses);
    }
}

// What the tool said and the audit found, on stderr; the exit status.
int CountStatus(const Options& o, const CountPlan& plan, const hostsim::Part& part, bool agreed) {
    bool failed = !agreed;
    size_t counted = 0;
    for (const CountRun& run : plan.runs) {
        const hostsim::Record& r = run.result.record;
        for (const auto& m : r.messages) std::cerr << "orvelt: the tool says: " << TerminalText(m) << "\n";
        if (!r.syslog.empty()) std::cerr << "orvelt: the tool reported an error:\n" << TerminalText(r.syslog, true);
        PrintAudit(r);
        failed = failed || !r.audit.empty() || !r.syslog.empty();
        counted += run.counted;
    }
    if (failed) return kExitAudit;
    if (counted == 0) {
        std::cerr << "orvelt: nothing counted: " << hostsim::EscapeControls(NothingCounted(o.input, plan, part), false) << "\n";
        return kExitNothingCounted;
    }
    return kExitDone;
}

}  // namespace

int CountCommand(const Options& o) {
    if (IsManyFileCount(o)) return CountManyFiles(o);
    OutputFiles files = PrepareOutputs(o);
    Plugin plugin(o.plugin.value_or(std::string()));
    RefuseLoadedLibraries(files);
    Progress progress;
    hostsim::Session session = LoadInput(o, progress);
    if (!session.has_part) throw InputError(o.input + ": no part to count (the file's part is null)");
    const hostsim::Part part = session.part;  // session.part takes each run's WCS
    RefuseCirclesWithoutRadius(o, part);
    const std::string name = part.name.empty() ? o.input : part.name;
    CountPlan plan = Plan(o, part);

    // count plays its own user: the file's script and faults are not used.
    session.faults.clear();
    bool agreed = true;
    ChartNumbering numbering;
    std::size_t trace_budget = hostsim::RunOptions().trace_limit;  // for the whole count
    // The transcript, for standard output unless an output file goes there.
    std::ostringstream text;
    for (size_t i = 0; i < plan.runs.size(); ++i) {
        bool run_agreed = PlayRun(plugin, session, o, plan, i, numbering, &trace_budget, progress);
        agreed = agreed && run_agreed;
        WriteRunText(text, o, plan, i, run_agreed);
    }
    std::vector<NotCounted> missed = FindNotCounted(part, plan.offer, plan.runs, plan.angle_tolerance);
    WriteAccount(text, plan.runs, missed);
    std::vector<CountResult> results;
    for (const CountRun& run : plan.runs) results.insert(results.end(), run.results.begin(), run.results.end());
    PmiCheck pmi = CheckPmi(part, PmiHoles(part), results);
    WritePmiCheck(text, pmi);
    if (!files.WritesStandardOutput()) {
        std::cout << text.str();
        FinishStandardOutput();
    }
    // Nothing of a model that contradicts the tool is written.
    if (agreed) WriteCountOutputs(files, o, part, plan.runs, missed, pmi, name);
    return CountStatus(o, plan, part, agreed);
}

}  // namespace orvelt
