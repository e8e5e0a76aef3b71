// orvelt diff OLD NEW: both revisions counted as count counts them, their
// charts' holes matched and compared (count/revision_diff.h), then the
// changes as text, table, JSON and picture. Exit 0 when nothing changed,
// 1 when something did, 2 on any error (the unreadable file named).
#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "count/revision_diff.h"
#include "format/number_text.h"
#include "hostsim/sjis.h"
#include "report/revision_diff_report.h"

namespace orvelt {

namespace {

const int kExitChanged = 1;

// The outputs, checked before any work: none may be either revision, the
// plug-in or a library orvelt loads.
OutputFiles PrepareDiffOutputs(const Options& o) {
    std::vector<OutputFiles::Read> reads = ReadsOfTheRun(o);
    reads.push_back({"the input file", o.inputs[1]});
    OutputFiles files(reads);
    if (o.table) files.Add("--table", *o.table);
    if (o.json) files.Add("--json", *o.json);
    if (o.svg) files.Add("--svg", *o.svg);
    return files;
}

// A revision's holes as its chart has them: a model's recognised holes
// (the plug-in's count adds nothing to them), else (a part file written by
// hand) the holes the plug-in counts.
std::vector<RevisionHole> CountRevision(const Options& o, const std::string& input, Plugin& plugin,
                                        Progress& progress, std::string* unit) {
    Options one = o;
    one.input = input;
    one.inputs = {input};
    hostsim::Session session = LoadInput(one, progress);
    if (!session.has_part) throw InputError(input + ": no part to compare (the file's part is null)");
    *unit = session.part.unit;
    DrillChart chart = ChartOf(session.part, ChartRequest());
    if (!chart.empty()) return ChartHoles(chart);
    CountedPart counted = CountForChart(one, plugin, progress, std::move(session));
    return RevisionHoles(counted.part, counted.results);
}

// What NEW's lengths are multiplied by to be in OLD's unit; 1 when either
// does not say its unit (then both are taken to be in the same, as said).
double NewToOld(const Options& o, const std::string& old_unit, const std::string& new_unit) {
    if (old_unit.empty() != new_unit.empty())
        std::cerr << "orvelt: warning: "
                  << hostsim::EscapeControls(o.inputs[old_unit.empty() ? 0 : 1], false)
                  << " does not state its unit: its lengths are taken to be in the other's ("
                  << (old_unit.empty() ? new_unit : old_unit) << ")\n";
    if (old_unit.empty() || new_unit.empty() || old_unit == new_unit) return 1;
    return part::MillimetresPer(new_unit) / part::MillimetresPer(old_unit);
}

// --tolerance in OLD's unit.
std::optional<double> ToleranceIn(const Options& o, const std::string& old_unit) {
    if (!o.tolerance || o.tolerance_unit.empty() || o.tolerance_unit == old_unit) return o.tolerance;
    if (old_unit.empty())
        throw InputError(o.inputs[0] + " does not state its unit, so --tolerance " +
                         Shortest(*o.tolerance) + o.tolerance_unit +
                         " cannot be converted to it: give the tolerance as a plain number in its lengths");
    return *o.tolerance * part::MillimetresPer(o.tolerance_unit) / part::MillimetresPer(old_unit);
}

int Diff(const Options& o) {
    OutputFiles files = PrepareDiffOutputs(o);
    Plugin plugin(o.plugin.value_or(std::string()));
    RefuseLoadedLibraries(files);
    Progress progress;

    DiffReport report;
    report.old_name = o.inputs[0];
    report.new_name = o.inputs[1];
    report.ascii = o.ascii;
    std::string new_unit;
    report.olds = CountRevision(o, o.inputs[0], plugin, progress, &report.unit);
    report.news = CountRevision(o, o.inputs[1], plugin, progress, &new_unit);
    double factor = NewToOld(o, report.unit, new_unit);
    if (factor != 1) {
        ScaleHoles(&report.news, factor);
        report.new_unit = new_unit;
    }
    report.rules.tolerance = ToleranceIn(o, report.unit);
    NameCallouts(&report.olds, report.digits, o.ascii);
    NameCallouts(&report.news, report.digits, o.ascii);
    report.diff = DiffRevisions(report.olds, report.news, report.rules);

    if (!files.WritesStandardOutput()) {
        std::ostringstream text;
        WriteDiffText(text, report, o.quiet);
        std::cout << hostsim::EscapeControls(text.str(), true);
        FinishStandardOutput();
    }
    if (o.table) files.Set("--table", DiffTableCsv(report));
    if (o.json) files.Set("--json", DiffJson(report));
    if (o.svg) files.Set("--svg", DiffPicture(report).Document());
    CommitOutputs(files);
    return report.diff.total.Changed() ? kExitChanged : kExitDone;
}

}  // namespace

int DiffCommand(const Options& o) {
    // Every error of a diff is status 2, the plug-in's too: 1 already says
    // that the revisions differ.
    try {
        return Diff(o);
    } catch (const PluginLoadError& e) {
        std::cerr << "orvelt: " << hostsim::EscapeControls(e.what(), false) << "\n";
        return kExitBadInput;
    }
}

}  // namespace orvelt
