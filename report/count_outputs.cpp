#include "report/count_outputs.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "report/chart_table.h"
#include "report/count_summary.h"
#include "report/hole_table.h"
#include "report/near_misses_report.h"
#include "report/pmi_report.h"
#include "report/record_json.h"
#include "report/result_text.h"
#include "report/transcript.h"

namespace orvelt {

namespace {

std::string SettingsLine(const PluginRun& run) {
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
Json RunRecord(const PluginRun& run) {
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
Json AllGroups(const std::vector<PluginRun>& runs) {
    Json groups = Json::array();
    for (const PluginRun& run : runs) {
        if (run.results.empty()) continue;
        for (const auto& g : GroupsJson(run.results.back())) {
            Json group = {{"direction", run.heading}};
            for (auto member = g.begin(); member != g.end(); ++member) group[member.key()] = member.value();
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

// What the terminal shows of run `i`: its heading, the listing, the labels
// and trace when asked, the summary and the near misses.
void WriteRunText(std::ostream& text, const CountReport& report, size_t i, const Presentation& shown) {
    const PluginRun& run = report.runs[i];
    const hostsim::Record& r = run.result.record;
    if (report.plan.headed) {
        text << (i ? "\n" : "") << "== " << run.heading << ": "
             << Plural(run.offered.size(), "circle", "circles") << " offered";
        if (run.lowered)
            text << ", matrix decimals lowered to " << run.settings.mtx_digits << " (value decimals "
                 << run.settings.val_digits << ") so that the filter admits them";
        text << " ==\n";
    }
    if (!shown.quiet) text << TerminalText(r.listing, true);
    if (shown.labels && !r.labels.empty()) {
        text << "\nLabels (" << r.labels.size() << ")\n";
        WriteLabels(text, r);
    }
    if (shown.trace) {
        text << "\nCall trace\n";
        WriteTrace(text, r);
    }
    if (run.agreed && !run.results.empty()) {
        if (!shown.quiet) text << "\n";
        WriteSummary(text, run.results.back(), shown.ascii);
        WriteNearMisses(text, run.results.back().near_misses);
    }
}

}  // namespace

void WriteCountText(std::ostream& text, const CountReport& report, const Presentation& shown) {
    // A model's chart first, in English: a shop reads it before the
    // plug-in's listing, which follows as the host shows it.
    if (!report.chart.empty()) {
        WriteChartSummary(text, report.chart, shown.ascii);
        text << "\nThe plug-in's count\n";
    }
    for (size_t i = 0; i < report.runs.size(); ++i) WriteRunText(text, report, i, shown);
    WriteAccount(text, report.runs, report.not_counted);
    WriteChartDifferences(text, report.chart);
    WritePmiCheck(text, report.pmi, shown.ascii);
}

// Each run's record is written out on its own, so the document of one run at
// a time is held, never the whole count's.
std::string CountRecordText(const CountReport& report) {
    const std::vector<PluginRun>& runs = report.runs;
    Json head;
    const PluginRun* counted = nullptr;
    for (const PluginRun& run : runs)
        if (!counted && !run.results.empty()) counted = &run;
    const std::string unit = counted ? counted->results.back().unit : std::string();
    head["unit"] = unit.empty() ? Json(nullptr) : Json(unit);
    head["groups"] = AllGroups(runs);
    if (!report.chart.empty()) head["chart"] = ChartJson(report.chart, false, &report.pmi);
    std::string runs_text;
    for (std::size_t i = 0; i < runs.size(); ++i) runs_text += (i ? ", " : "") + Dumped(RunRecord(runs[i]));
    Json account;
    account["summary"] = SummaryJson(runs);
    account["not_counted"] = NotCountedJson(report.not_counted);
    if (!report.pmi.empty()) account["pmi"] = PmiJson(report.pmi);
    return "{\n" + MemberLines(head) + ",\n  \"runs\": [" + runs_text + "],\n" + MemberLines(account) + "\n}\n";
}

SvgPicture CountPicture(const CountReport& report, const part::Part& part, const std::string& name,
                        const Presentation& shown) {
    const std::vector<PluginRun>& runs = report.runs;
    std::vector<SvgPicture> pictures;
    for (const PluginRun& run : runs) {
        part::Part seen = part;
        seen.wcs = run.wcs;
        std::string title = name + ": " + Plural(run.counted, "circle", "circles") + " counted";
        if (runs.size() > 1 || !run.pick_all) title += " " + run.heading;
        pictures.push_back(MakeSvg(seen, run.result.record, run.results.empty() ? nullptr : &run.results.back(),
                                   {title, SettingsLine(run), shown.svg_report_text, shown.ascii}));
    }
    if (pictures.empty()) {
        PluginRun none;
        none.heading = "no circle to count";
        pictures.push_back(MakeSvg(part, none.result.record, nullptr,
                                   {name + ": nothing counted", SettingsLine(none), shown.svg_report_text}));
    }
    return StackPictures(pictures);
}

}  // namespace orvelt
