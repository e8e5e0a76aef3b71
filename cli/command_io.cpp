#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/dynamic_library.h"
#include "cli/model_cache.h"
#include "cli/model_import.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "hostsim/session.h"
#include "hostsim/sjis.h"
#include "report/chart_table.h"
#include "report/hole_table.h"
#include "report/record_json.h"
#include "report/svg_writer.h"

namespace orvelt {

hostsim::Session LoadSession(const std::string& path, std::uint64_t max_size) {
    try {
        return hostsim::LoadSessionFile(path, max_size);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
}

namespace {

void Warn(const Options& o, const std::string& what) {
    std::cerr << "orvelt: warning: " << hostsim::EscapeControls(o.input + ": " + what, false) << "\n";
}

// The cache to use, if any: none with --no-cache, without a cache folder or
// model reader, or when the folder is not this user's alone (said once).
std::optional<ModelCache> UsableCache(const Options& o, std::string* reader) {
    std::string directory = o.cache.use ? ModelCacheDirectory() : "";
    *reader = directory.empty() ? "" : ModelReaderIdentity();
    if (reader->empty()) return std::nullopt;
    ModelCache cache(directory, o.cache.max_bytes);
    std::string unsafe = cache.Unsafe();
    if (unsafe.empty()) return cache;
    std::cerr << "orvelt: warning: the cache folder " << hostsim::EscapeControls(directory, false)
              << " is not used: " << unsafe << "; the model is read again each time\n";
    return std::nullopt;
}

// The part of the model o.input: from the cache when the same bytes were
// read before with the same reader and options, else read and kept there.
// The file is opened once: its bytes are hashed and then read through the
// same open file, so the entry kept is of the bytes its key names, even when
// the path is replaced during the read.
part::Part ReadOrRecall(const Options& o, model::ImportOptions options, model::ImportStats* stats) {
    std::string reader;
    std::optional<ModelCache> cache = UsableCache(o, &reader);
    if (!cache) return ImportModelFile(o.input, options, stats, o.reader);
    HashedFile file(o.input);
    if (file.digest().empty()) return ImportModelFile(o.input, options, stats, o.reader);
    std::string key = ModelCache::KeyOf(file.digest(), o.input, reader, options);
    part::Part part;
    switch (cache->Load(key, &part, stats)) {
    case ModelCache::Found::Entry:
        std::cerr << "orvelt: " << hostsim::EscapeControls(o.input, false)
                  << ": read from the cache; --no-cache reads the file again\n";
        // The same bytes under another name: the part is named by the file counted.
        part.name = std::filesystem::path(o.input).stem().string();
        return part;
    case ModelCache::Found::Damaged:
        std::cerr << "orvelt: " << hostsim::EscapeControls(o.input, false)
                  << ": its entry in the cache was damaged and is dropped; reading the file again\n";
        break;
    case ModelCache::Found::None:
        break;
    }
    options.read_from = file.ReadFrom();
    part = ImportModelFile(o.input, options, stats, o.reader);
    if (file.Changed())
        Warn(o, "the file changed while it was read; what was read is not kept in the cache");
    else
        cache->Store(key, part, *stats);
    return part;
}

}  // namespace

part::Part ImportPart(const Options& o, Progress& progress, model::ImportStats* stats) {
    model::ImportOptions options;
    if (o.units) options.units = *o.units;
    options.raw_edges = o.raw_edges;
    options.display_mesh = o.html.has_value();  // only the page draws the faces
    // A part file keeps the box for any later count; a count needs it only
    // for a datum at the part's corner.
    options.model_box = o.command == Command::Import || (o.origin && o.origin->part_minimum);
    options.progress = [&](const std::string& stage) { progress.Step(stage); };
    try {
        // The reader names a missing file itself; what exists must be a
        // regular file within the size limit before the reader opens it.
        std::error_code ec;
        if (std::filesystem::exists(o.input, ec)) hostsim::CheckInputFile(o.input, o.max_input_size);
        part::Part part = ReadOrRecall(o, options, stats);
        progress.Done();
        for (const std::string& w : stats->warnings) Warn(o, w);
        return part;
    } catch (const std::runtime_error& e) {  // ImportError, SessionError
        progress.Done();
        throw InputError(e.what());
    }
}

hostsim::Session LoadInput(const Options& o, Progress& progress) {
    hostsim::Session session;
    if (model::IsModelFile(o.input)) {
        model::ImportStats stats;
        session.part = ImportPart(o, progress, &stats);
        if (session.part.name.empty()) session.part.name = o.input;
    } else {
        session = LoadSession(o.input, o.max_input_size);
    }
    return session;
}

bool CheckedResults(const part::Part& part, const hostsim::Record& r, std::vector<CountResult>* results) {
    std::vector<std::string> disagreements;
    *results = CountResults(part, r, part.unit, &disagreements);
    for (const auto& d : disagreements) PrintDisagreement(d);
    return disagreements.empty();
}

void PrintDisagreement(const std::string& what) {
    std::cerr << "orvelt: the tool's output disagrees with its count: " << what << "\n";
}

namespace {

// The files of run and count: an output is one row.
struct OutputRow {
    const char* option;
    std::optional<std::string> Options::*file;
    std::string (*bytes)(const Options& o, const OutputProducts& made);
};

const OutputRow kOutputs[] = {
    {"--listing", &Options::listing, [](const Options&, const OutputProducts& m) { return m.listing; }},
    {"--syslog", &Options::syslog, [](const Options&, const OutputProducts& m) { return m.syslog; }},
    {"--json", &Options::json, [](const Options&, const OutputProducts& m) { return m.record(); }},
    {"--svg", &Options::svg, [](const Options&, const OutputProducts& m) { return m.picture().Document(); }},
    {"--html", &Options::html, [](const Options&, const OutputProducts& m) { return m.page(); }},
    {"--table", &Options::table,
     [](const Options& o, const OutputProducts& m) {
         if (m.chart && !m.chart->empty()) return ChartTable(*o.table_format, *m.chart, *m.results, o.ascii, m.pmi);
         return HoleTable(*o.table_format, *m.results, o.ascii, m.pmi);
     }},
    {"--table-rows", &Options::table_rows,
     [](const Options& o, const OutputProducts& m) {
         TableRows rows = m.chart && !m.chart->empty() ? ChartRows(*m.chart, o.ascii, m.pmi)
                                                       : HoleTableRows(*m.results, o.ascii, m.pmi);
         return TableRowsJson(rows).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
     }},
};

std::vector<OutputFiles::Read> LoadedLibraries() {
    std::vector<OutputFiles::Read> reads;
    for (const std::string& file : LoadedLibraryFiles()) reads.push_back({"a library orvelt loads", file});
    return reads;
}

}  // namespace

std::vector<OutputFiles::Read> ReadsOfTheRun(const Options& o) {
    std::vector<OutputFiles::Read> reads = {{"the input file", o.input}};
    if (o.command != Command::Import) reads.push_back({"the plug-in", o.plugin.value_or(DefaultPluginPath())});
    reads.push_back({"a library orvelt loads", ModelModulePath()});
    for (const OutputFiles::Read& library : LoadedLibraries()) reads.push_back(library);
    return reads;
}

OutputFiles PrepareOutputs(const Options& o) {
    OutputFiles files(ReadsOfTheRun(o));
    for (const OutputRow& out : kOutputs)
        if (o.*out.file) files.Add(out.option, *(o.*out.file));
    return files;
}

void RefuseLoadedLibraries(const OutputFiles& files) { files.RefuseReads(LoadedLibraries()); }

void CommitOutputs(OutputFiles& files) {
    RefuseLoadedLibraries(files);
    files.Commit();
}

void WriteOutputs(OutputFiles& files, const Options& o, const OutputProducts& made) {
    for (const OutputRow& out : kOutputs)
        if (o.*out.file) files.Set(out.option, out.bytes(o, made));
    CommitOutputs(files);
}

RunResult Play(Plugin& plugin, const hostsim::Session& session, const Options& o, std::size_t* trace_budget) {
    hostsim::RunOptions options;
    options.trace = o.trace;
    if (trace_budget) options.trace_limit = *trace_budget;
    try {
        RunResult result = plugin.Run(session, options);
        if (trace_budget) *trace_budget -= std::min(*trace_budget, result.record.trace.size());
        return result;
    } catch (const std::invalid_argument& e) {
        throw InputError(o.input + ": the host cannot run it: " + e.what());
    }
}

void PrintAudit(const hostsim::Record& r) {
    for (const auto& a : r.audit) std::cerr << "orvelt: audit: " << hostsim::EscapeControls(a, false) << "\n";
}

}  // namespace orvelt
