// orvelt run: a session played exactly as scripted, shown as a transcript.
#include <iostream>

#include "cli/commands.h"
#include "count/count_result.h"
#include "report/record_json.h"
#include "report/result_text.h"
#include "report/svg_writer.h"
#include "report/transcript.h"

namespace orvelt {

int RunCommand(const Options& o) {
    OutputFiles files = PrepareOutputs(o);
    // Without a path option the empty string makes Plugin use its default path.
    Plugin plugin(o.plugin.value_or(std::string()));
    // Runs after the plug-in is loaded, so that its library is already in the process at this
    // check.
    RefuseLoadedLibraries(files);
    hostsim::Session session = LoadSession(o.input, o.max_input_size);
    RunResult result = Play(plugin, session, o);
    const hostsim::Record& r = result.record;

    std::string heading = "orvelt run " + o.input + ": ";
    if (session.has_part)
        heading += "part \"" + session.part.name + "\", " + Plural(session.part.objects.size(), "object", "objects") +
                   (session.part.unit.empty() ? ", unit not stated" : ", lengths in " + session.part.unit);
    else
        heading += "no part open";
    heading += ", " + Plural(session.script.size(), "scripted answer", "scripted answers");
    if (!session.faults.empty()) heading += ", " + Plural(session.faults.size(), "fault", "faults") + " to inject";
    // When an output goes to standard output, the transcript is left out so that the two do not
    // mix.
    if (!files.WritesStandardOutput()) {
        WriteTranscript(std::cout, heading, r);
        FinishStandardOutput();
    }

    std::vector<CountResult> results;
    // False here skips all the output files and leads to kExitAudit; the audit is still printed.
    bool agreed = CheckedResults(session.part, r, &results);
    // The record and the picture mark the near misses as count's do.
    for (auto& c : results) AttachNearMisses(&c, o.near);
    if (agreed) {
        std::string subtitle = "orvelt run " + o.input + ": the session as scripted";
        if (results.size() > 1) subtitle += "; the last of its " + std::to_string(results.size()) + " counts";
        // Points into results, which must not grow from here on; null when results is empty.
        const CountResult* last = results.empty() ? nullptr : &results.back();
        SvgText text = {session.part.name.empty() ? o.input : session.part.name, subtitle, o.svg_report_text};
        OutputProducts made;
        made.listing = r.listing;
        made.syslog = r.syslog;
        made.results = &results;
        // The two callbacks hold references to last and text, so they can be called only while
        // this block runs.
        made.record = [&] { return RecordToJson(r, last); };
        made.picture = [&] { return MakeSvg(session.part, r, last, text); };
        WriteOutputs(files, o, made);
    }
    PrintAudit(r);
    // Success needs both an empty audit and agreeing results.
    return r.audit.empty() && agreed ? kExitDone : kExitAudit;
}

}  // namespace orvelt
