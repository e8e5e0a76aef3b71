// orvelt count: the tool run by a user who sets the asked settings, picks OK
// and selects everything, then the listing and labels it produced.
#include <iostream>
#include <sstream>

#include "commands.h"
#include "count_plan.h"
#include "hostsim/session.h"
#include "hostsim/sjis.h"
#include "progress.h"
#include "result_text.h"
#include "transcript.h"

namespace orvelt {

namespace {

std::string SettingsLine(const Options& o) {
    const ToolSettings& s = o.settings;
    std::ostringstream line;
    line << "orvelt count: Z " << (s.use_z ? "on" : "off") << ", " << s.val_digits << " value decimals, "
         << s.mtx_digits << " matrix decimals, WCS ";
    if (!o.wcs) line << "of the part";
    else if (o.wcs->view) line << *o.wcs->view << " view";
    else line << "(" << o.wcs->text << ")";
    return line.str();
}

// The direction column of the table: which WCS the holes were counted in.
std::string Direction(const Options& o) {
    if (!o.wcs) return "part";
    return o.wcs->view ? *o.wcs->view : "custom";
}

}  // namespace

int CountCommand(const Options& o) {
    OutputFiles files = PrepareOutputs(o);
    Plugin plugin(o.plugin.value_or(std::string()));
    Progress progress;
    std::string unit;
    hostsim::Session session = LoadInput(o, progress, &unit);
    if (!session.has_part) throw InputError(o.input + ": no part to count (the file's part is null)");
    // count plays its own user: the file's script and faults are not used.
    session.script = CountScript(o.settings);
    session.faults.clear();
    if (o.wcs) session.part.wcs = o.wcs->system;
    // A part file was checked in its own WCS; a model's part, or any part in
    // another WCS, is checked here.
    std::size_t index = 0;
    std::string unmeasurable = hostsim::UnmeasurableObject(session.part, &index);
    if (!unmeasurable.empty())
        throw InputError(o.input + ": part.objects[" + std::to_string(index) + "]: " + unmeasurable +
                         (o.wcs ? " (with --wcs " + o.wcs->text + ")" : std::string()));

    progress.Step("counting " + Plural(session.part.objects.size(), "object", "objects"));
    RunResult result = Play(plugin, session, o);
    progress.Done();
    const hostsim::Record& r = result.record;

    std::vector<CountResult> results;
    bool agreed = CheckedResults(session.part, r, unit, &results);
    for (auto& c : results) c.direction = Direction(o);

    if (!files.WritesStandardOutput()) {
        if (!o.quiet) std::cout << hostsim::SjisToUtf8(r.listing);
        if (o.labels && !r.labels.empty()) {
            std::cout << "\nLabels (" << r.labels.size() << ")\n";
            WriteLabels(std::cout, r);
        }
        if (o.trace) {
            std::cout << "\nCall trace\n";
            for (const auto& t : r.trace) std::cout << "  " << hostsim::SjisToUtf8(t.line) << "\n";
        }
        if (agreed && !results.empty()) {
            if (!o.quiet) std::cout << "\n";
            WriteSummary(std::cout, results.back());
        }
        FinishStandardOutput();
    }

    size_t counted = 0;
    for (const auto& d : r.dialogs) counted += static_cast<size_t>(d.count > 0 ? d.count : 0);
    // Nothing of a model that contradicts the tool is written.
    if (agreed) {
        std::string title = (session.part.name.empty() ? o.input : session.part.name) + ": " +
                            Plural(counted, "circle", "circles") + " counted";
        WriteOutputs(files, o, {session.part, r, results, {title, SettingsLine(o), o.svg_report_text}});
    }

    for (const auto& m : r.messages) std::cerr << "orvelt: the tool says: " << hostsim::SjisToUtf8(m) << "\n";
    if (!r.syslog.empty()) std::cerr << "orvelt: the tool reported an error:\n" << hostsim::SjisToUtf8(r.syslog);
    PrintAudit(r);
    if (!r.audit.empty() || !r.syslog.empty() || !agreed) return kExitAudit;
    if (counted == 0)
        std::cerr << "orvelt: nothing counted: no object of " << o.input
                  << " passed the selection filter (full circles whose axis is parallel to WCS Z; try --wcs)\n";
    return kExitDone;
}

}  // namespace orvelt
