// The orvelt command line, parsed once into typed options.
//
// Every option is one row of a table (options.cpp): its name, its value, the
// commands that take it, its help text and how it is stored. The parser and
// every help page read that table, so an option added there is parsed,
// refused where it does not belong and documented in one place.
//
// Conventions: `--option value` and `--option=value`; `-h`/`--help` anywhere
// shows the help of the command given (or the general usage); `--version`;
// `--` ends the options; an option that takes a value may be given once.
// Values are checked here, so the commands never see a malformed one.
#ifndef ORVELT_CLI_OPTIONS_H
#define ORVELT_CLI_OPTIONS_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/model_cache.h"
#include "cli/model_import.h"
#include "count/hole_chart.h"
#include "count/hole_directions.h"
#include "count/menu_plan.h"
#include "count/near_misses.h"
#include "count/plan.h"
#include "hostsim/hostsim.h"
#include "hostsim/session.h"
#include "model/import_model.h"
#include "report/hole_table.h"

namespace orvelt {

enum class Command { Count, Run, Import, Diff };

// A command line that cannot be run: the message says what is wrong, and
// `command`, when known, whose help to point the user to.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message, std::optional<Command> command = std::nullopt)
        : std::runtime_error(message), command(command) {}
    std::optional<Command> command;
};

struct Options {
    Command command = Command::Count;
    std::string input;  // MODEL or SESSION: the first given (diff: OLD)
    std::vector<std::string> inputs;  // count: every file or folder given; diff: OLD and NEW
    std::vector<std::string> pass_on;  // count: the options as given, but --table, --table-format, --jobs
    int jobs = 0;        // count --jobs: files counted at a time; 0: one per core

    // count: the tool's settings. `settings` is what the menu must be set to,
    // derived from the three options below once they are all known.
    bool use_z = false;
    std::optional<int> digits, matrix_digits;
    ToolSettings settings;
    std::optional<WcsChoice> wcs;  // --wcs; not given: resolved by the count's plan
    std::optional<Offer> select;   // --select; not given: resolved by the count's plan
    double angle_tolerance = kDefaultAngleTolerance;  // radians: axes closer than this are one direction
    NearFraction near;             // what counts as near a rounding boundary

    // count, run: files to write.
    std::optional<std::string> svg, json, listing, syslog;
    std::optional<std::string> table;  // count: the hole table's file, or - (standard output)
    std::optional<std::string> table_rows;  // count: its rows as JSON (a many-file count's per-file counts)
    std::optional<std::string> html;   // count: the 3D page's file, or - (standard output)
    std::optional<TableFormat> table_format;  // count: asked for, or (after parsing) the one the file's name gives
    std::optional<OriginChoice> origin;  // count: the table's datum; not given: each WCS's origin
    bool ascii = false;                // count: callouts without symbols
    bool svg_report_text = false;      // the picture's legend as the report prints it

    // diff: how far a hole may move and stay itself, in `tolerance_unit`
    // (empty: the old revision's); not given: a fraction of its diameter.
    std::optional<double> tolerance;
    std::string tolerance_unit;

    // count: what the terminal shows besides the summary.
    bool quiet = false;   // the summary only
    bool labels = false;  // the tool's labels, one a line
    // import: the part file to write.
    std::optional<std::string> output;

    // count, import: reading a model file.
    std::optional<model::ImportOptions::Units> units;  // not given: the model's own
    bool raw_edges = false;
    ReaderLimits reader;
    struct {
        bool use = true;                          // --no-cache: false
        std::uint64_t max_bytes = kDefaultCacheSize;
    } cache;

    // Every input file: the largest read.
    std::uint64_t max_input_size = hostsim::kDefaultMaxInputSize;

    // count, run: the plug-in and its host.
    std::optional<std::string> plugin;  // not given: the vesmar installed with orvelt (DefaultPluginPath)
    bool trace = false;
};

// What the command line asks for.
struct CommandLine {
    enum class Action { Execute, Help, Version };
    Action action = Action::Execute;
    // Help: the command whose help is asked for; none for the general usage.
    std::optional<Command> help_for;
    Options options;  // Execute
};

// A count of several files, or of a folder's files.
bool IsManyFileCount(const Options& o);

// Throws UsageError for anything that cannot be run.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// `orvelt --help`: every command in brief, and how to get the details.
std::string GeneralHelp();
// `orvelt COMMAND --help`: what the command does and each of its options.
std::string CommandHelp(Command command);
// `orvelt --version`.
std::string VersionText();

const char* CommandName(Command command);

// The candidate closest to `word` by edit distance, ignoring case, when it is
// a plausible typo (at most 2 edits, and fewer than half of the word);
// empty otherwise. For "did you mean ...?" in messages.
std::string ClosestMatch(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace orvelt

#endif
