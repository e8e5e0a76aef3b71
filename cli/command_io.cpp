#include <iostream>

#include "commands.h"
#include "hole_table.h"
#include "hostsim/session.h"
#include "model_import.h"
#include "output_file.h"
#include "progress.h"
#include "record_json.h"
#include "svg_writer.h"

namespace orvelt {

hostsim::Session LoadSession(const std::string& path) {
    try {
        return hostsim::LoadSessionFile(path);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
}

hostsim::Part ImportPart(const Options& o, Progress& progress, hostsim::ImportStats* stats) {
    hostsim::ImportOptions options;
    if (o.units) options.units = *o.units;
    options.raw_edges = o.raw_edges;
    options.progress = [&](const std::string& stage) { progress.Step(stage); };
    try {
        hostsim::Part part = ImportModelFile(o.input, options, stats);
        progress.Done();
        for (const std::string& w : stats->warnings) std::cerr << "orvelt: warning: " << o.input << ": " << w << "\n";
        return part;
    } catch (const ModelError& e) {
        progress.Done();
        throw InputError(e.what());
    }
}

hostsim::Session LoadInput(const Options& o, Progress& progress, std::string* unit) {
    unit->clear();
    if (!hostsim::IsModelFile(o.input)) return LoadSession(o.input);
    hostsim::Session session;
    hostsim::ImportStats stats;
    session.part = ImportPart(o, progress, &stats);
    if (session.part.name.empty()) session.part.name = o.input;
    *unit = stats.unit;
    return session;
}

bool CheckedResults(const hostsim::Part& part, const hostsim::Record& r, const std::string& unit,
                    std::vector<CountResult>* results) {
    std::vector<std::string> disagreements;
    *results = CountResults(part, r, unit, &disagreements);
    for (const auto& d : disagreements)
        std::cerr << "orvelt: the tool's output disagrees with its count: " << d << "\n";
    return disagreements.empty();
}

void CheckOutputFiles(const Options& o) {
    for (const std::string& path : o.OutputFiles()) CheckOutputPath(path);
}

void WriteOutputs(const Options& o, const hostsim::Part& part, const hostsim::Record& r,
                  const std::vector<CountResult>& results, const SvgText& picture) {
    const CountResult* last = results.empty() ? nullptr : &results.back();
    if (o.listing) WriteFileAtomically(*o.listing, r.listing);
    if (o.syslog) WriteFileAtomically(*o.syslog, r.syslog);
    if (o.json) WriteFileAtomically(*o.json, RecordToJson(r, last));
    if (o.svg) WriteFileAtomically(*o.svg, MakeSvg(part, r, last, picture));
    if (o.table) WriteFileAtomically(*o.table, HoleTable(*TableFormatOf(*o.table), results));
}

RunResult Play(Plugin& plugin, const hostsim::Session& session, const Options& o) {
    hostsim::RunOptions options;
    options.trace = o.trace;
    try {
        return plugin.Run(session, options);
    } catch (const std::invalid_argument& e) {
        throw InputError(o.input + ": the host cannot run it: " + e.what());
    }
}

void PrintAudit(const hostsim::Record& r) {
    for (const auto& a : r.audit) std::cerr << "orvelt: audit: " << a << "\n";
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace orvelt
