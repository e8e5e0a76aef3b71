// orvelt run: a session played exactly as scripted, shown as a transcript.
#include <iostream>

#include "commands.h"
#include "transcript.h"

namespace orvelt {

int RunCommand(const Options& o) {
    CheckOutputFiles(o);
    Plugin plugin(o.plugin.value_or(std::string()));
    hostsim::Session session = LoadSession(o.input);
    RunResult result = Play(plugin, session, o);
    const hostsim::Record& r = result.record;

    std::string heading = "orvelt run " + o.input + ": ";
    if (session.has_part)
        heading += "part \"" + session.part.name + "\", " + Plural(session.part.objects.size(), "object", "objects");
    else
        heading += "no part open";
    heading += ", " + Plural(session.script.size(), "scripted answer", "scripted answers");
    if (!session.faults.empty()) heading += ", " + Plural(session.faults.size(), "fault", "faults") + " to inject";
    WriteTranscript(std::cout, heading, r);
    std::cout.flush();

    WriteOutputs(o, session.part, r, session.part.name.empty() ? o.input : session.part.name,
                 "orvelt run " + o.input + ": the session as scripted");
    PrintAudit(r);
    return r.audit.empty() ? kExitDone : kExitAudit;
}

}  // namespace orvelt
