// orvelt count: the tool run by a user who sets the asked settings, picks OK
// and selects the circles offered, once per direction the part's holes run
// along (or once, in the WCS asked for); then the listing and summary of each
// run, and the account of what was and was not counted.
//
// The command's steps: the options resolved into a job and a presentation,
// the part loaded, the count played (count/play_count.h), its outputs
// written (report/count_outputs.h) and committed.
#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "cli/resolve_count.h"
#include "count/part_checks.h"
#include "count/play_count.h"
#include "hostsim/session.h"
#include "hostsim/sjis.h"
#include "report/count_outputs.h"
#include "report/html_page.h"
#include "report/page_rows.h"
#include "report/result_text.h"
#include "report/transcript.h"

namespace orvelt {

namespace {

// The count tells its steps on the progress line and its disagreements on
// stderr.
class CountMessages : public CountSink {
public:
    explicit CountMessages(Progress& progress) : progress_(progress) {}
    void Step(const std::string& what) override { progress_.Step(what); }
    void Done() override { progress_.Done(); }
    void Disagreement(const std::string& what) override { PrintDisagreement(what); }

private:
    Progress& progress_;
};

// Plays the count of `session`'s part, each run in a copy of the session
// with the run's WCS and script; one trace budget for the whole count.
CountReport PlayThePart(const Options& o, const CountJob& job, Plugin& plugin, hostsim::Session& session,
                 const part::Part& part, Progress& progress) {
    std::size_t trace_budget = hostsim::RunOptions().trace_limit;
    RunPlugin run_plugin = [&](const part::Wcs& wcs, std::vector<hostsim::ScriptStep> script) {
        session.part.wcs = wcs;
        session.script = std::move(script);
        return Play(plugin, session, o, &trace_budget);
    };
    CountMessages messages(progress);
    try {
        return PlayCount(job, part, run_plugin, messages);
    } catch (const CountError& e) {
        throw InputError(e.what());
    }
}

// The files asked for. The listing and system log hold every run's bytes in
// turn; the record, the picture and the table one part per run.
void WriteCountOutputs(OutputFiles& files, const Options& o, const ResolvedCount& count, const CountReport& report,
                       const part::Part& part, const std::string& name) {
    OutputProducts made;
    for (const PluginRun& run : report.runs) {
        made.listing += run.result.record.listing;
        made.syslog += run.result.record.syslog;
    }
    std::vector<CountResult> results = report.Results();
    made.results = &results;
    made.pmi = &report.pmi;
    made.chart = &report.chart;
    made.record = [&] { return CountRecordText(report); };
    made.picture = [&] { return CountPicture(report, part, name, count.presentation); };
    made.page = [&] { return HtmlPage(PageOfCount(report, part, name, count.presentation.ascii)); };
    WriteOutputs(files, o, made);
}

// What the tool said and the audit found in every run, on stderr; true when
// the tool reported an error or the audit found anything.
bool PrintWhatTheToolSaid(const CountReport& report) {
    bool failed = false;
    for (const PluginRun& run : report.runs) {
        const hostsim::Record& r = run.result.record;
        for (const auto& m : r.messages) std::cerr << "orvelt: the tool says: " << TerminalText(m) << "\n";
        if (!r.syslog.empty()) std::cerr << "orvelt: the tool reported an error:\n" << TerminalText(r.syslog, true);
        PrintAudit(r);
        failed = failed || !r.audit.empty() || !r.syslog.empty();
    }
    return failed;
}

// What the tool said and the audit found, on stderr; the exit status.
int CountStatus(const CountJob& job, const CountReport& report, const part::Part& part) {
    bool failed = PrintWhatTheToolSaid(report) || !report.agreed;
    if (failed) return kExitAudit;
    if (report.Counted() == 0) {
        std::cerr << "orvelt: nothing counted: "
                  << hostsim::EscapeControls(NothingCounted(job.input, report.plan, part), false) << "\n";
        return kExitNothingCounted;
    }
    return kExitDone;
}

}  // namespace

CountedPart CountForChart(const Options& o, Plugin& plugin, Progress& progress, hostsim::Session session) {
    const ResolvedCount count = ResolveCount(o);
    if (!session.has_part) throw InputError(o.input + ": no part to count (the file's part is null)");
    // Holes and dimensions no chart or check may take as they stand are set aside, and said.
    for (const std::string& doubt : SetAsideWhatDoesNotAddUp(&session.part, count.job.request.settings.val_digits))
        std::cerr << "orvelt: warning: " << hostsim::EscapeControls(o.input + ": " + doubt, false) << "\n";
    CountedPart counted;
    counted.part = session.part;
    session.faults.clear();
    const CountReport report = PlayThePart(o, count.job, plugin, session, counted.part, progress);
    bool failed = PrintWhatTheToolSaid(report);
    if (!report.agreed || failed)
        throw InputError(o.input + ": its count failed (" +
                         (report.agreed ? "the tool reported an error or the host's audit found violations"
                                        : "the tool's output disagrees with its count") +
                         "), so its holes are not known");
    counted.results = report.Results();
    return counted;
}

int CountCommand(const Options& o) {
    if (IsManyFileCount(o)) return CountManyFiles(o);
    const ResolvedCount count = ResolveCount(o);
    OutputFiles files = PrepareOutputs(o);
    Plugin plugin(o.plugin.value_or(std::string()));
    RefuseLoadedLibraries(files);
    Progress progress;
    hostsim::Session session = LoadInput(o, progress);
    if (!session.has_part) throw InputError(o.input + ": no part to count (the file's part is null)");
    const part::Part part = session.part;  // session.part takes each run's WCS
    session.part.mesh = part::DisplayMesh();  // for the page only: the host has no use for it
    // count plays its own user: the file's script and faults are not used.
    session.faults.clear();
    const CountReport report = PlayThePart(o, count.job, plugin, session, part, progress);

    // The transcript, for standard output unless an output file goes there.
    std::ostringstream text;
    WriteCountText(text, report, count.presentation);
    if (!files.WritesStandardOutput()) {
        std::cout << text.str();
        FinishStandardOutput();
    }
    // Nothing of a model that contradicts the tool is written.
    const std::string name = part.name.empty() ? o.input : part.name;
    if (report.agreed) WriteCountOutputs(files, o, count, report, part, name);
    return CountStatus(count.job, report, part);
}

}  // namespace orvelt
