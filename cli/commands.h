// The three commands of orvelt, each in a file of its own (count_command.cpp,
// run_command.cpp, import_command.cpp), and what they share: exit statuses,
// loading the input, writing the output files.
#ifndef ORVELT_CLI_COMMANDS_H
#define ORVELT_CLI_COMMANDS_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/runner.h"
#include "count/count_result.h"
#include "count/drill_chart.h"
#include "count/pmi_check.h"
#include "hostsim/hostsim.h"
#include "report/svg_writer.h"

namespace orvelt {

// 1: a count that counted no circle at all, so that a script cannot take
// "nothing counted" for success. 70: a fault of orvelt itself.
const int kExitDone = 0, kExitNothingCounted = 1, kExitBadInput = 2, kExitAudit = 3, kExitPlugin = 4,
          kExitInternal = 70;

// The input file cannot be read or run; the message names it.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int CountCommand(const Options& o);
// count of several files or of a folder's (many_files.cpp).
int CountManyFiles(const Options& o);
int RunCommand(const Options& o);
int DiffCommand(const Options& o);
int ImportCommand(const Options& o);

// ---- shared by the commands (command_io.cpp) ----

class Progress;

// A session file. Throws InputError.
hostsim::Session LoadSession(const std::string& path, std::uint64_t max_size);
// The part of a model file, with progress on stderr. Throws InputError.
part::Part ImportPart(const Options& o, Progress& progress, model::ImportStats* stats);
// A part or session file, or a model file made into a session.
hostsim::Session LoadInput(const Options& o, Progress& progress);

// The counts of a run as the model has them, each checked against the
// plug-in's labels and listing; every disagreement is printed on stderr.
// False when there was any: then nothing of the model may be shown.
bool CheckedResults(const part::Part& part, const hostsim::Record& r, std::vector<CountResult>* results);
// One disagreement between the plug-in's output and the count read from it, on stderr.
void PrintDisagreement(const std::string& what);

// What the output files of a run or of a count are made of. The record and
// the picture are made only when a file asks for them.
struct OutputProducts {
    std::string listing, syslog;                // the plug-in's bytes, every run's in turn
    std::function<std::string()> record;        // the JSON record
    std::function<SvgPicture()> picture;
    std::function<std::string()> page;          // the 3D page (count only)
    const std::vector<CountResult>* results = nullptr;  // the hole table's, every run's
    const PmiCheck* pmi = nullptr;              // the table's pmi columns, when the part has PMI
    const DrillChart* chart = nullptr;          // a model's chart: the table's rows when it has any
};

// What no output may be: the input file, the plug-in, the model module and
// every library loaded.
std::vector<OutputFiles::Read> ReadsOfTheRun(const Options& o);
// The output files of count and run, checked before any work (OutputFiles::Add).
// Throws OutputError.
OutputFiles PrepareOutputs(const Options& o);
// The plug-in's own libraries, and the model reader's, are known only once
// they are loaded: refused then (after the plug-in is loaded), and again
// before the outputs are committed. Throw OutputError.
void RefuseLoadedLibraries(const OutputFiles& files);
void CommitOutputs(OutputFiles& files);
// The listing, system log, record, picture and table, as asked for, written
// all together or not at all.
void WriteOutputs(OutputFiles& files, const Options& o, const OutputProducts& made);

// Plays the session; a session the stand-in host refuses to run is bad input.
// With --trace, `trace_budget` (when given) is how many calls the trace may
// still keep, shared by every run of one command, and is lowered by those
// kept: the trace of a count in many directions is as bounded as one run's.
RunResult Play(Plugin& plugin, const hostsim::Session& session, const Options& o,
               std::size_t* trace_budget = nullptr);

void PrintAudit(const hostsim::Record& r);

// A part counted as `count` counts it (count_command.cpp), for commands
// that compare counts: every direction's results, tags and machining as the
// chart has them.
struct CountedPart {
    part::Part part;
    std::vector<CountResult> results;
};

// The part of `session` (loaded from o.input, LoadInput) counted with o's
// settings, printing nothing but what the tool and the host's audit say (on
// stderr). Throws InputError, naming the file, when it has no part or its
// count fails.
CountedPart CountForChart(const Options& o, Plugin& plugin, Progress& progress, hostsim::Session session);

}  // namespace orvelt

#endif
