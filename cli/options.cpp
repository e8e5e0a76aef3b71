/*
 * Turns the words of a command line into a checked Options record, and prints the help pages from
 * the same tables. ParseCommandLine picks the command, lets a request for help win, then hands the
 * rest to ParseOptions, which finds each option's row in kOptions and calls its store function.
 * Finish runs after the last word, because its checks compare options that may come in any order.
 * What the user got wrong leaves as a UsageError, and ParseCommandLine adds the command to those
 * raised while options are read or checked.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "cli/model_import.h"
#include "count/wcs_views.h"
#include "format/number_text.h"
#include "hostsim/ascii_case.h"
#include "hostsim/number_text.h"
#include "report/hole_table.h"

#ifndef ORVELT_VERSION
// Has to be a string literal, because VersionText joins it to its neighbours at compile time.
#  define ORVELT_VERSION "unknown"
#endif

namespace orvelt {

namespace {

// Bit masks of the commands an option belongs to.
constexpr unsigned Bit(Command c) { return 1u << static_cast<int>(c); }
// Masks join with |, so a row that serves several commands is tested for one of them with a single
// &.
constexpr unsigned kCount = Bit(Command::Count), kRun = Bit(Command::Run), kImport = Bit(Command::Import),
                   kDiff = Bit(Command::Diff);

// A whole number; one too large for an int is out of `range` and says so.
int ParseIntIn(const std::string& option, const std::string& text, const SettingRange& range) {
    // Two limits apply in turn: ReadWhole reports a number that does not fit an int, then
    // OutOfRange holds the value against the setting's own range. Both name the option in their
    // message.
    int value = 0;
    bool out_of_range = false;
    if (!hostsim::ReadWhole(text, &value, &out_of_range)) {
        if (out_of_range)
            throw UsageError(option + " must be from " + std::to_string(range.low) + " to " +
                             std::to_string(range.high) + ", not " + text + " (out of range)");
        throw UsageError(option + " expects a whole number, not '" + text + "'");
    }
    std::string wrong = OutOfRange(option, value, range);
    if (!wrong.empty()) throw UsageError(wrong);
    return value;
}

std::string RangeHelp(const SettingRange& range) {
    return std::to_string(range.low) + " to " + std::to_string(range.high);
}

// Only a to z change. Other bytes, those of UTF-8 text among them, pass through as they are,
// whatever the locale.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool AsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// `text` split into its number and a unit suffix of letters ("500M": "500"
// and "M"), for sizes and times.
std::pair<std::string, std::string> NumberAndSuffix(const std::string& text) {
    // The scan runs from the end and stops at the first character that is no letter, so "1e5M"
    // splits into "1e5" and "M". A text of letters alone leaves the number empty, and the callers
    // then have nothing to read as a number.
    std::size_t end = text.size();
    while (end > 0 && AsciiLetter(text[end - 1])) --end;
    return {text.substr(0, end), text.substr(end)};
}

// "4096", "64K", "500M", "2G": bytes, or with a suffix K, M, G or T (powers
// of 1024). `zero_means` says what 0 would be, for the message refusing it.
std::uint64_t ParseSize(const std::string& option, const std::string& text, const char* zero_means = nullptr) {
    auto [number, suffix] = NumberAndSuffix(text);
    // -1 marks a suffix that is not known. It must not reach a shift, which is why the tests below
    // look at it first.
    int shift = -1;
    if (suffix.empty()) shift = 0;
    else if (suffix.size() == 1) {
        const std::string units = "KMGT";
        std::size_t k = units.find(AsciiUpper(suffix[0]));
        // The place in "KMGT" gives the power: K is at 0 and shifts by 10, M by 20, G by 30, T by
        // 40. Either case of the letter will do.
        if (k != std::string::npos) shift = 10 * static_cast<int>(k + 1);
    }
    std::uint64_t value = 0;
    bool out_of_range = false;
    // A leading minus is refused here as well, so "-0" is reported as no size and not as zero. An
    // empty number is no problem for number[0], which then reads the string's terminating null.
    bool read = hostsim::ReadWhole(number, &value, &out_of_range) && number[0] != '-';
    // UINT64_MAX >> shift is the largest number that loses no bits when shifted: with G that is
    // 17179869183, so 17179869184G is refused. This comes before the test for a malformed size,
    // because a number too long to read would otherwise be called malformed.
    if (shift >= 0 && (out_of_range || (read && value > (UINT64_MAX >> shift))))
        throw UsageError(option + " " + text + " is beyond any size");
    if (!read || shift < 0)
        throw UsageError(option + " expects a size such as 4096, 64K, 500M or 2G, not '" + text + "'");
    if (value == 0)
        throw UsageError(option + " must be above 0" + (zero_means ? std::string(" (") + zero_means + ")" : "") +
                         ", not '" + text + "'");
    // 64K comes out as 64 << 10, which is 65536.
    return value << shift;
}

// "600", "90s", "10m", "1h", "0.5": seconds, or with a suffix s, m or h;
// above 0 and at most a week (what a deadline on the steady clock holds
// many times over).
double ParseDuration(const std::string& option, const std::string& text) {
    const double kWeek = 7 * 24 * 3600;
    auto [number, suffix] = NumberAndSuffix(text);
    // 0 stands for an unknown suffix and is refused below. The letters are compared as typed,
    // unlike those of a size, so "10M" is not ten minutes but an error.
    double unit = suffix.empty() || suffix == "s" ? 1 : suffix == "m" ? 60 : suffix == "h" ? 3600 : 0;
    double value = 0;
    // Writing the test as !(value > 0) refuses a NaN too, since no comparison with one is true.
    // The product is tested for being finite because a huge number of hours can overflow even when
    // the number itself fits.
    if (!hostsim::ReadDecimal(number, &value) || unit == 0 || !(value > 0) || !std::isfinite(value * unit))
        throw UsageError(option + " expects a time such as 600, 90s, 10m or 1h, not '" + text + "'");
    // The limit itself passes: 168h is 604800 seconds, which equals kWeek and is not above it.
    if (value * unit > kWeek) throw UsageError(option + " " + text + " is more than a week (168h), the longest it takes");
    return value * unit;
}

using hostsim::AsciiLower;

// "0.5", "0.5mm", "0.02inch" (or "in"): a length above 0, in the old
// revision's unit or in one of the part units named after it.
void ParseTolerance(const std::string& option, const std::string& text, Options* o) {
    // The number is checked first, then the unit, then the sign, and the options are written only
    // after all three. "0.02in" is stored as 0.02 with the unit "inch"; nothing is converted here.
    // An empty unit records that none was given.
    auto [number, suffix] = NumberAndSuffix(text);
    double value = 0;
    std::string unit = AsciiLower(suffix);
    if (unit == "in") unit = "inch";
    // Gathered from the same list that the part units come from, for the message below, so that a
    // new unit shows up there by itself.
    std::string units;
    for (const char* u : part::kLengthUnits) units += std::string(units.empty() ? "" : ", ") + u;
    if (!hostsim::ReadDecimal(number, &value))
        throw UsageError(option + " expects a length such as 0.2 or 0.5mm, not '" + text + "'");
    if (!unit.empty() && !part::IsLengthUnit(unit))
        throw UsageError(option + " " + text + ": '" + suffix + "' is no unit (" + units + ")");
    if (!(value > 0) || !std::isfinite(value))
        throw UsageError(option + " must be a length above 0, not '" + text + "'");
    o->tolerance = value;
    o->tolerance_unit = unit;
}

// The candidate `word` begins, when only one does ("in" for "inch"), else
// the closest by ClosestMatch.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    // A close spelling wins; the beginning of a word is tried only when there is none. "in" is two
    // letters short of "inch", too far for ClosestMatch on so short a word, and is found as a
    // beginning. A word that begins several candidates gets no suggestion, because nothing tells
    // which was meant.
    std::string match = ClosestMatch(word, candidates);
    std::string lower = AsciiLower(word);
    std::vector<std::string> extended;
    for (const std::string& c : candidates)
        if (!lower.empty() && AsciiLower(c).rfind(lower, 0) == 0 && AsciiLower(c) != lower) extended.push_back(c);
    if (match.empty() && extended.size() == 1) match = extended[0];
    return match.empty() ? std::string() : " (did you mean " + match + "?)";
}

// The value of an option that takes one of two words, in any case:
// "--select must be holes or all, not 'hols' (did you mean holes?)".
template <typename T>
T OneOfTwo(const std::string& option, const std::string& value, const char* first, T first_value, const char* second,
           T second_value) {
    // Only the user's word is lowered, so `first` and `second` must be given in lower case or they
    // can not match.
    std::string word = AsciiLower(value);
    if (word == first) return first_value;
    if (word == second) return second_value;
    throw UsageError(option + " must be " + first + " or " + second + ", not '" + value + "'" +
                     DidYouMean(value, {first, second}));
}

// Tries the readings from the narrowest to the widest: the word all, a view's name, then numbers.
// The result says in `mode` which one held, and `system` is filled for a view or for numbers; with
// all it is left as it was, since the directions come from the circles.
WcsChoice ParseWcsChoice(const std::string& text) {
    WcsChoice choice;
    choice.text = text;
    std::string name = AsciiLower(text);
    if (name == "all") {
        choice.mode = WcsMode::AllDirections;
        // "ALL" is recorded as "all", while a view or a row of numbers keeps the text as it was
        // typed.
        choice.text = name;
        return choice;
    }
    if (SetWcsView(name, &choice.system)) {
        choice.mode = WcsMode::View;
        // The lowered name is kept, so "Top" and "top" give the same view.
        choice.view = name;
        return choice;
    }
    // A word that is no view is a misspelt view, not a malformed matrix.
    bool word = !text.empty() && std::all_of(text.begin(), text.end(), AsciiLetter);
    // The test for an empty text matters because all_of is true of no characters at all. One digit
    // or comma is enough to send the text on to ParseWcs, whose message then speaks of numbers.
    if (word)
        throw UsageError("--wcs must be all, one of " + std::string(WcsViewNames()) + " or numbers, not '" + text +
                         "'" + DidYouMean(text, WcsViewNameList()));
    std::string error;
    if (!ParseWcs(text, &choice.system, &error)) throw UsageError(error);
    choice.mode = WcsMode::Numbers;
    return choice;
}

// One row of the option table.
struct OptionSpec {
    const char* name;   // "--digits"
    const char* alias;  // "-o", or nullptr
    const char* value;  // shown in help ("N"), nullptr for a flag
    unsigned commands;  // kCount | kRun ...
    std::string help;   // lines after the first are indented under it
    // Gets the row's long name, even when the user typed the alias, so messages name the option in
    // one way. For a flag the value is empty. Being a plain function pointer, it can only hold a
    // lambda without captures, so all it changes has to go through `o`.
    void (*store)(Options& o, const std::string& name, const std::string& value);
    // Between orvelt and the counts it starts itself, not for users: in no
    // help page and never suggested.
    bool internal = false;
};

// One row for each option and set of commands. A name may have several rows when it means
// something else for another command, as --table does for count and diff; their command masks must
// not overlap, because FindOption takes the first that fits. Help pages list the rows in this
// order. The value words FILE and PATH also choose the wording of the message for an empty value
// in ParseOptions.
const OptionSpec kOptions[] = {
    {"--use-z", nullptr, nullptr, kCount, "Z heights take part in the grouping and the report",
     [](Options& o, const std::string&, const std::string&) { o.use_z = true; }},
    {"--digits", nullptr, "N", kCount,
     "value decimals, " + RangeHelp(kValueDigits) + " (default " + std::to_string(kValueDigits.fallback) +
         "; at most matrix decimals - " + std::to_string(kDigitsBelowMatrix) + ")",
     [](Options& o, const std::string& n, const std::string& v) { o.digits = ParseIntIn(n, v, kValueDigits); }},
    {"--matrix-digits", nullptr, "N", kCount,
     "matrix decimals, " + RangeHelp(kMatrixDigits) + " (default " + std::to_string(kMatrixDigits.fallback) + ")",
     [](Options& o, const std::string& n, const std::string& v) { o.matrix_digits = ParseIntIn(n, v, kMatrixDigits); }},
    {"--wcs", nullptr, "all|VIEW|NUMBERS", kCount,
     "all: count once along each axis direction the offered circles\n"
     "have, with a WCS whose Z is that direction. Or put the WCS in an\n"
     "axis view (top = absolute): top, bottom, front, back, left or right\n"
     "(any case); or an explicit WCS: 9 comma-separated numbers (matrix\n"
     "rows X, Y, Z in absolute coordinates) or 12 (origin x,y,z first).\n"
     "Default: all for model files and parts imported from them, else\n"
     "the part's own WCS",
     [](Options& o, const std::string&, const std::string& v) { o.wcs = ParseWcsChoice(v); }},
    {"--select", nullptr, "holes|all", kCount,
     "holes: offer only the circles that bound a hole (a cylinder or cone\n"
     "with material outside: holes, counterbores, countersinks, chamfers);\n"
     "all: every object. Default: holes for model files and parts\n"
     "imported from them, else all",
     [](Options& o, const std::string& n, const std::string& v) {
         o.select = OneOfTwo(n, v, "holes", Offer::Holes, "all", Offer::All);
     }},
    {"--angle-tolerance", nullptr, "RAD", kCount,
     "--wcs all: axes less than RAD radians apart are one direction\n"
     "(default " + ShortestPlain(kDefaultAngleTolerance) + ")",
     [](Options& o, const std::string& n, const std::string& v) {
         double t = 0;
         // Both ends are excluded, and a NaN fails the first comparison. The upper limit is
         // printed from the same constant that it is tested against.
         if (!hostsim::ReadDecimal(v, &t) || !(t > 0) || !(t < kAngleToleranceBelow))
             throw UsageError(n + " must be a number of radians above 0 and below " +
                              ShortestPlain(kAngleToleranceBelow) + ", not '" + v + "'");
         o.angle_tolerance = t;
     }},
    {"--near", nullptr, "FRACTION", kCount,
     "list the values that lie within FRACTION of a unit of the last\n"
     "decimal from a rounding boundary, 0 to " + ShortestPlain(kMaxNearFraction) + " (default " +
         ShortestPlain(NearFraction().value) + ")",
     [](Options& o, const std::string&, const std::string& v) {
         // The parser writes the whole message, so it is passed on without the option's name being
         // added.
         std::string error;
         if (!ParseNearFraction(v, &o.near, &error)) throw UsageError(error);
     }},
    {"--svg", nullptr, "FILE", kCount | kRun, "picture of the circles and labels in the WCS XY plane",
     [](Options& o, const std::string&, const std::string& v) { o.svg = v; }},
    {"--html", nullptr, "FILE", kCount,
     "a page a browser opens: the model in 3D with its holes marked\n"
     "and the chart beside it, all in FILE (- for standard output)",
     [](Options& o, const std::string&, const std::string& v) { o.html = v; }},
    {"--table", nullptr, "FILE", kCount,
     "the hole table: FILE.csv (a row per hole) or FILE.json (nested);\n"
     "- writes CSV to standard output",
     [](Options& o, const std::string&, const std::string& v) { o.table = v; }},
    {"--table-format", nullptr, "csv|json", kCount, "the hole table's format, whatever the file's name",
     [](Options& o, const std::string& n, const std::string& v) {
         // Storing a format here is what lets ResolveTableFormat tell an asked format from one it
         // must take from the file's name.
         o.table_format = OneOfTwo(n, v, "csv", TableFormat::Csv, "json", TableFormat::Json);
     }},
    {"--origin", nullptr, "X,Y,Z|min", kCount,
     "the datum the table's X and Y are measured from: a point in\n"
     "absolute coordinates, or min, the minimum corner of the part's\n"
     "box in each direction's WCS (default: the WCS origin). The\n"
     "tool's own report is not moved",
     [](Options& o, const std::string&, const std::string& v) {
         // Parsed into a local first, so that the option is set only by a text that was read in
         // full.
         OriginChoice choice;
         std::string error;
         if (!ParseOrigin(v, &choice, &error)) throw UsageError(error);
         o.origin = choice;
     }},
    {"--table", nullptr, "FILE", kDiff, "the changed holes as CSV, a row each; - writes it to standard\noutput",
     [](Options& o, const std::string&, const std::string& v) { o.table = v; }},
    {"--json", nullptr, "FILE", kDiff, "the whole diff as JSON: every hole of both revisions, its changes,\nthe tallies",
     [](Options& o, const std::string&, const std::string& v) { o.json = v; }},
    {"--svg", nullptr, "FILE", kDiff,
     "picture of both revisions' holes per setup (removed dashed, added\nbold, moved with an arrow)",
     [](Options& o, const std::string&, const std::string& v) { o.svg = v; }},
    {"--tolerance", nullptr, "LENGTH", kDiff,
     "how far a hole may move and stay the same hole, across its axis:\n"
     "a length in OLD's unit, or with one (0.5mm, 0.02inch); default:\n"
     "half the old hole's drill diameter",
     [](Options& o, const std::string& n, const std::string& v) { ParseTolerance(n, v, &o); }},
    {"--quiet", "-q", nullptr, kDiff, "print the summary only, not each changed hole",
     [](Options& o, const std::string&, const std::string&) { o.quiet = true; }},
    {"--ascii", nullptr, nullptr, kCount | kDiff, "callouts in plain text (DIA, CBORE, CSK, DEPTH) instead of symbols",
     [](Options& o, const std::string&, const std::string&) { o.ascii = true; }},
    {"--json", nullptr, "FILE", kCount | kRun, "the whole record of the run, with the groups and the unit",
     [](Options& o, const std::string&, const std::string& v) { o.json = v; }},
    {"--listing", nullptr, "FILE", kCount | kRun, "the listing window, raw Shift-JIS bytes",
     [](Options& o, const std::string&, const std::string& v) { o.listing = v; }},
    {"--syslog", nullptr, "FILE", kCount | kRun, "the system log, raw Shift-JIS bytes",
     [](Options& o, const std::string&, const std::string& v) { o.syslog = v; }},
    {"--svg-report-text", nullptr, nullptr, kCount | kRun,
     "the picture's legend as the report prints it (Japanese) instead of English",
     [](Options& o, const std::string&, const std::string&) { o.svg_report_text = true; }},
    {"--quiet", "-q", nullptr, kCount, "print the summary only: no listing window, no labels",
     [](Options& o, const std::string&, const std::string&) { o.quiet = true; }},
    {"--labels", nullptr, nullptr, kCount, "also print the tool's labels, one a line",
     [](Options& o, const std::string&, const std::string&) { o.labels = true; }},
    {"--output", "-o", "FILE", kImport, "the part file to write (JSON)",
     [](Options& o, const std::string&, const std::string& v) { o.output = v; }},
    {"--units", nullptr, "mm|inch", kCount | kImport, "lengths of an imported model (default: a model in mm or\ninches keeps its own; one in m, cm or um is read in mm, one\nin ft or mil in inches)",
     [](Options& o, const std::string& n, const std::string& v) {
         using Units = model::ImportOptions::Units;
         // Left unset when the option is absent, which CheckInputKind uses to tell whether units
         // were asked for at all.
         o.units = OneOfTwo(n, v, "mm", Units::Millimetre, "inch", Units::Inch);
     }},
    {"--raw-edges", nullptr, nullptr, kCount | kImport, "keep circles a model stores split into arcs as they are",
     [](Options& o, const std::string&, const std::string&) { o.raw_edges = true; }},
    {"--plugin", nullptr, "PATH", kCount | kRun | kDiff, "the plug-in library (default: the vesmar installed with orvelt)",
     [](Options& o, const std::string&, const std::string& v) { o.plugin = v; }},
    {"--trace", nullptr, nullptr, kCount | kRun, "keep and show the host calls (the first million)",
     [](Options& o, const std::string&, const std::string&) { o.trace = true; }},
    {"--max-input-size", nullptr, "SIZE", kCount | kRun | kImport | kDiff,
     "refuse an input file larger than SIZE (bytes, or with K, M, G;\ndefault 2G)",
     [](Options& o, const std::string& n, const std::string& v) { o.max_input_size = ParseSize(n, v); }},
    {"--reader-memory", nullptr, "SIZE", kCount | kImport | kDiff,
     "memory the model reader may take beyond the command's own\n(default 8G); a model that needs more is refused",
     [](Options& o, const std::string& n, const std::string& v) { o.reader.memory = ParseSize(n, v); }},
    {"--reader-time", nullptr, "TIME", kCount | kImport | kDiff,
     "time the model reader may take (seconds, or with s, m, h;\ndefault 10m, at most 168h); a model that takes longer is refused",
     [](Options& o, const std::string& n, const std::string& v) { o.reader.seconds = ParseDuration(n, v); }},
    {"--jobs", "-j", "N", kCount,
     "with several files or a folder: count N files at a time (default:\none per core)",
     [](Options& o, const std::string& n, const std::string& v) {
         int jobs = 0;
         // Text that is no number and a number outside 1 to 1024 get the same message, since it
         // names both conditions.
         if (!hostsim::ReadWhole(v, &jobs) || jobs < 1 || jobs > 1024)
             throw UsageError(n + " must be a number of files from 1 to 1024, not '" + v + "'");
         o.jobs = jobs;
     }},
    {"--table-rows", nullptr, "FILE", kCount,
     "the hole table's rows as JSON, for the count of several files",
     [](Options& o, const std::string&, const std::string& v) { o.table_rows = v; }, true},
    {"--no-cache", nullptr, nullptr, kCount | kImport | kDiff,
     "read the model file again, neither using nor keeping the part in\nthe cache of parts read before",
     [](Options& o, const std::string&, const std::string&) { o.cache.use = false; }},
    {"--cache-size", nullptr, "SIZE", kCount | kImport | kDiff,
     "keep at most SIZE of parts read from models (default 500M), in\n$XDG_CACHE_HOME/orvelt or ~/.cache/orvelt; the least used go first",
     [](Options& o, const std::string& n, const std::string& v) {
         // The extra text turns the refusal of 0 into a hint: "--cache-size must be above 0
         // (--no-cache keeps nothing), not '0'".
         o.cache.max_bytes = ParseSize(n, v, "--no-cache keeps nothing");
     }},
};

// The row of `name` for `command`; a name no row of the command has gives
// another command's row, so that the message can say whose option it is.
const OptionSpec* FindOption(const std::string& name, Command command) {
    // Remembers the first row of that name that belongs to other commands, in case none fits. For
    // "orvelt run --wcs all" this is count's row, and ParseOptions then says that --wcs is not an
    // option of run instead of calling it unknown.
    const OptionSpec* found = nullptr;
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name || (spec.alias && name == spec.alias)) {
            // A row of the command itself ends the search, even after a foreign one was
            // remembered: diff passes count's --table on its way to its own.
            if (spec.commands & Bit(command)) return &spec;
            if (!found) found = &spec;
        }
    return found;
}

// What the parser and both kinds of help page know about a command. The operand is only a word to
// show; how many files a command takes is decided in ParseOptions and Finish.
struct CommandSpec {
    Command command;
    const char* name;
    const char* operand;  // "MODEL"
    const char* summary;  // one line for the general help
    std::string details;  // the command's help page, before its options
};

// Needs one row for each Command. The general help follows this order, and the first row is also
// what Spec falls back on.
const CommandSpec kCommands[] = {
    {Command::Count, "count", "MODEL", "count every hole of a part file or model",
     "Counts every circle of MODEL as a user of the tool would: sets the menu to\n"
     "the asked settings (defaults: Z off, " + std::to_string(kValueDigits.fallback) + " value decimals, " +
         std::to_string(kMatrixDigits.fallback) + " matrix decimals),\n"
     "picks OK, selects the circles offered, and prints the listing window and a\n"
     "summary of the groups and holes; of a model, once per direction its holes\n"
     "run along. Then what was counted in all, and every full circle or hole not\n"
     "counted with the reason. Exits 1 when no circle is counted.\n"
     "MODEL is a part or session file (.json) or a STEP, IGES or BREP model.\n"
     "Several files, or a folder (its part and model files), are counted each on\n"
     "its own, --jobs at a time, each under its name, into one --table.\n"},
    {Command::Run, "run", "SESSION", "play a scripted session and show what happened",
     "Plays SESSION (.json) exactly as scripted and prints the transcript: menus,\n"
     "answers, dialogs, labels, the listing window and the audit.\n"},
    {Command::Import, "import", "MODEL", "write a model's part as a part file",
     "Reads a STEP, IGES or BREP model and writes its part as a part file (.json),\n"
     "which count and run read without the model reader.\n"},
    {Command::Diff, "diff", "OLD NEW", "what changed between two revisions, hole by hole",
     "Counts the holes of OLD and of NEW as count does (part files or STEP,\n"
     "IGES, BREP models; NEW's lengths converted to OLD's unit) and matches\n"
     "them: a hole of NEW made from the same side on a parallel axis within\n"
     "the tolerance of a hole of OLD is that hole, the nearest winning and each\n"
     "hole matched once. Prints each hole moved, resized, changed in its\n"
     "machining, removed or added, then the summary per setup.\n"
     "Exits 0 when nothing changed, 1 when something did, 2 on an error.\n"},
};

// The reference points into the constant table and stays good for the whole run. The last return
// is reached only by a Command without a row, and gives the row of count.
const CommandSpec& Spec(Command c) {
    for (const CommandSpec& spec : kCommands)
        if (spec.command == c) return spec;
    return kCommands[0];
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandSpec& spec : kCommands) names.push_back(spec.name);
    return names;
}

// `ext` has to be in lower case, because only the path's end is lowered: "PART.JSON" ends with
// ".json". The length is compared first, as the subtraction would wrap round on a path shorter
// than the extension.
bool EndsWith(const std::string& path, const std::string& ext) {
    return path.size() >= ext.size() && AsciiLower(path.substr(path.size() - ext.size())) == ext;
}

// The input must be a file the command can read; its extension says which kind.
void CheckInputKind(const Options& o) {
    // Used for a single input. A count of several files skips it, and each of those files is
    // checked by its own count.
    bool part = EndsWith(o.input, ".json"), model = model::IsModelFile(o.input);
    switch (o.command) {
    case Command::Count:
        if (!part && !model)
            throw UsageError(o.input + ": not a part or model file (.json, " + model::kModelExtensions + ")");
        // A part file already has its unit and its circles, so these two options could change
        // nothing in it. Import needs no such test because it takes models only.
        if (!model && (o.units || o.raw_edges))
            throw UsageError(std::string(o.units ? "--units" : "--raw-edges") +
                             " applies to model files (STEP, IGES, BREP), not to " + o.input);
        break;
    case Command::Run:
        if (!part) throw UsageError(o.input + ": not a session file (.json)");
        break;
    case Command::Import:
        if (!model) throw UsageError(o.input + ": not a model file (" + model::kModelExtensions + ")");
        break;
    case Command::Diff:  // FinishDiff checks both files
        break;
    }
}

// The hole table's format: as asked, else by the file's extension; CSV on
// standard output.
void ResolveTableFormat(Options& o) {
    // Run and import have no --table option, so for them this returns at once. A format without a
    // table is refused, as it would have nothing to apply to.
    if (!o.table) {
        if (o.table_format) throw UsageError("--table-format needs --table FILE (or - for standard output)");
        return;
    }
    if (o.table_format) return;
    // "-" has no extension to go by and gets CSV; "holes.json" gets JSON. The cast gives both arms
    // of the conditional the type optional, so that an extension that says nothing can come back
    // empty and be refused below.
    o.table_format = *o.table == "-" ? std::optional<TableFormat>(TableFormat::Csv) : TableFormatOf(*o.table);
    if (!o.table_format)
        throw UsageError("--table writes a .csv or a .json file, not '" + *o.table +
                         "' (--table-format csv or json chooses for any other name)");
}

// diff takes two files, each a part or a model; its table is CSV.
void FinishDiff(Options& o) {
    // Operands are only collected while the words are read, so the number of them can first be
    // judged here.
    if (o.inputs.size() != 2)
        throw UsageError("orvelt diff compares two files, OLD and NEW, not " + std::to_string(o.inputs.size()));
    for (const std::string& input : o.inputs)
        if (!EndsWith(input, ".json") && !model::IsModelFile(input))
            throw UsageError(input + ": not a part or model file (.json, " + model::kModelExtensions + ")");
    // Only a name that means JSON is refused, with the option that would write such a file. Other
    // names are taken as they are, and "-" is left out of the test because it names no file.
    if (o.table && *o.table != "-" && TableFormatOf(*o.table) == TableFormat::Json)
        throw UsageError("--table writes the changed holes as CSV; --json " + *o.table + " writes the whole diff");
}

// Runs once, after all options are stored. Diff has rules of its own and leaves early; the others
// pass from what the command needs, through options that exclude each other, to the kind of input
// and the table's format. Only a count of one file goes on to work out its settings.
void Finish(Options& o) {
    if (o.command == Command::Diff) {
        FinishDiff(o);
        return;
    }
    const CommandSpec& spec = Spec(o.command);
    if (o.input.empty()) throw UsageError(std::string("orvelt ") + spec.name + " needs a " + spec.operand + " file");
    // --labels and --trace ask for more output and --quiet for less, so one of them would have to
    // be ignored. When both are given, the message names --labels.
    if (o.quiet && (o.labels || o.trace))
        throw UsageError(std::string("--quiet prints the summary only: it cannot go with ") + (o.labels ? "--labels" : "--trace"));
    if (o.command == Command::Import && !o.output) throw UsageError("orvelt import needs -o FILE");
    if (o.command == Command::Count && IsManyFileCount(o)) {
        // Each file's own count checks its file; outputs of one count do not join.
        const std::pair<const char*, bool> single[] = {
            {"--svg", o.svg.has_value()}, {"--html", o.html.has_value()}, {"--json", o.json.has_value()},
            {"--listing", o.listing.has_value()}, {"--syslog", o.syslog.has_value()},
            {"--table-rows", o.table_rows.has_value()}};
        // The first output in the list that was asked for is the one reported, whatever the order
        // on the command line.
        for (const auto& output : single)
            if (output.second)
                throw UsageError(std::string(output.first) + " writes the output of one file's count; with several "
                                 "files only the table (--table) is written, one for all");
        if (o.table && *o.table == "-") throw UsageError("with several files the table is written to a file, not -");
        ResolveTableFormat(o);
        // Leaves before the settings are worked out: the digits and --use-z reach each file's own
        // count through pass_on, and o.settings is not filled here.
        return;
    }
    CheckInputKind(o);
    ResolveTableFormat(o);
    if (o.command == Command::Count) {
        try {
            // Waits until all options are known, because the limit of --digits depends on
            // --matrix-digits, which may come later on the line. The fallback for the matrix
            // decimals is filled in here and not when parsing, so o.matrix_digits still shows
            // whether the user gave one.
            o.settings = RequestedSettings(o.use_z, o.digits, o.matrix_digits.value_or(kMatrixDigits.fallback));
        } catch (const SettingsError& e) {
            // Turned into a UsageError so that it takes the same way out as other mistakes on the
            // command line and has the command added to it.
            throw UsageError(e.what());
        }
    }
}

// Declared ahead because ParseCommandLine uses it before its definition. Both unnamed namespaces
// of this source are the same one, so the definitions further down belong to these declarations.
void ParseOptions(const std::vector<std::string>& args, const CommandSpec& command, Options& o);
std::string HelpEntry(std::string head, std::string help, size_t column);

}  // namespace

const char* CommandName(Command command) { return Spec(command).name; }

// Compares without regard to case and gives back the candidate in its own spelling, or an empty
// string when none is near enough. On a tie the earlier candidate stays, since a later one must be
// strictly closer.
std::string ClosestMatch(const std::string& word, const std::vector<std::string>& candidates) {
    std::string w = AsciiLower(word);
    std::string best;
    // One more than the largest distance accepted, so at most two edits are forgiven.
    size_t best_distance = 3;
    for (const std::string& candidate : candidates) {
        std::string c = AsciiLower(candidate);
        // Levenshtein distance, one row at a time.
        std::vector<size_t> row(c.size() + 1);
        // Turning an empty word into the first j letters takes j insertions.
        for (size_t j = 0; j <= c.size(); ++j) row[j] = j;
        for (size_t i = 1; i <= w.size(); ++i) {
            // Holds the previous row's value one column to the left, which the single row is about
            // to overwrite.
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= c.size(); ++j) {
                // Saved before the cell changes, because it is the diagonal value of the next
                // column.
                size_t above = row[j];
                // The three choices are dropping a letter of the word, adding one of the
                // candidate, or going on from the diagonal, which costs nothing when the letters
                // agree. At this point row[j] still belongs to the previous row and row[j - 1] to
                // the current one.
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (w[i - 1] == c[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        size_t d = row[c.size()];
        // The distance must also be less than half the longer word, or short words would match
        // almost anything. "hols" and "holes" are 1 apart and 2 < 5 holds; "rnu" and "run" are 2
        // apart and 4 < 3 does not. A distance of 0 counts too, so "COUNT" leads to "count".
        if (d < best_distance && 2 * d < std::max(w.size(), c.size())) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

// `args` starts with the command, without the program's name. Help and version return before any
// option is looked at, leaving the options at their defaults, so a caller has to look at `action`
// first.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    auto is_help = [](const std::string& a) { return a == "--help" || a == "-h"; };
    if (args.empty()) throw UsageError("no command given");
    const std::string& first = args[0];
    if (is_help(first) || first == "help") {
        // help_for stays unset for the general page. Only the word help takes a command after it;
        // anything that follows a leading --help or -h is ignored.
        line.action = CommandLine::Action::Help;
        // `orvelt help count` as well as `orvelt count --help`.
        if (first == "help" && args.size() > 1) {
            for (const CommandSpec& spec : kCommands)
                if (args[1] == spec.name) line.help_for = spec.command;
            if (!line.help_for)
                throw UsageError("no help for '" + args[1] + "': not a command" + DidYouMean(args[1], CommandNames()));
        }
        return line;
    }
    if (first == "--version") {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const CommandSpec* command = nullptr;
    for (const CommandSpec& spec : kCommands)
        if (first == spec.name) command = &spec;
    if (!command) {
        // An option in first place gets its own message, since a suggestion among the command
        // names would be of no use there.
        if (!first.empty() && first[0] == '-')
            throw UsageError("'" + first + "' before a command: the command comes first (count, run, import or diff)");
        throw UsageError("unknown command '" + first + "'" + DidYouMean(first, CommandNames()));
    }
    Options& o = line.options;
    // Must be set before the calls below: ParseOptions and Finish both read the command from the
    // options.
    o.command = command->command;
    // Help wins over everything else on the line, even a malformed option.
    for (size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
        // The words are compared without knowing which of them are option values, so in "orvelt
        // count --svg --help" the last word asks for help and does not name a file. After "--" it
        // would be an operand.
        if (is_help(args[i])) {
            line.action = CommandLine::Action::Help;
            line.help_for = o.command;
            return line;
        }
    }

    try {
        ParseOptions(args, *command, o);
        Finish(o);
    } catch (const UsageError& e) {
        // The helpers raise their errors without knowing the command; it is added here so that the
        // caller can tell whose usage was wrong.
        throw UsageError(e.what(), o.command);
    }
    return line;
}

namespace {

// Goes through the words once, storing each option as it comes, so a bad value is reported before
// a mistake further right. What can only be judged with the whole line in hand is left to Finish.
void ParseOptions(const std::vector<std::string>& args, const CommandSpec& command, Options& o) {
    // Holds long names, so that -o and --output count as the same option. Only options with a
    // value are entered; a flag may be repeated, since setting it twice changes nothing.
    std::set<std::string> given;
    bool options_end = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and is taken as an operand, as are all words
        // after "--".
        if (options_end || a.size() < 2 || a[0] != '-') {
            if (!o.input.empty() && o.command != Command::Count && o.command != Command::Diff)
                throw UsageError("more than one input file: '" + o.input + "' and '" + a + "'");
            // `input` keeps the first operand for the commands that take one file, while `inputs`
            // collects them all for count and diff.
            if (o.input.empty()) o.input = a;
            o.inputs.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        // Only a long option can carry its value after "=". "-o=part.json" is looked up whole and
        // is unknown. Without an "=", substr with npos takes the entire word as the name.
        size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        std::string name = a.substr(0, equals);
        const OptionSpec* spec = FindOption(name, o.command);
        if (!spec) {
            // Suggestions come from this command's own options, leaving out the internal ones.
            std::vector<std::string> names;
            for (const OptionSpec& s : kOptions)
                if (s.commands & Bit(o.command) && !s.internal) names.push_back(s.name);
            throw UsageError("unknown option '" + name + "'" + DidYouMean(name, names));
        }
        // FindOption may have returned another command's row, which has to be caught before its
        // store function can run.
        if (!(spec->commands & Bit(o.command)))
            throw UsageError(std::string(spec->name) + " is not an option of orvelt " + command.name);
        std::string value;
        if (spec->value) {
            if (equals != std::string::npos) {
                value = a.substr(equals + 1);
            } else {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value (" + spec->value + ")");
                // The next word is taken whatever it begins with, so "--svg -" and "--wcs
                // -1,0,0,..." work without an "=".
                value = args[++i];
            }
            // Reached by "--svg=" as well as by an empty word after the option. Checking here
            // spares the store functions the case.
            if (value.empty()) {
                bool file = std::string(spec->value) == "FILE" || std::string(spec->value) == "PATH";
                throw UsageError(name + " needs a " + (file ? std::string("file name") : "value (" + std::string(spec->value) + ")") +
                                 ", not an empty one");
            }
            // insert reports false in `second` when the name was there already, so one call both
            // tests and records it.
            if (!given.insert(spec->name).second)
                throw UsageError(std::string(spec->name) + " is given more than once");
        } else if (equals != std::string::npos) {
            throw UsageError(name + " takes no value");
        }
        spec->store(o, spec->name, value);
        // What each file's own count of a many-file count is given: every
        // option but the table and the jobs, which the whole count handles.
        std::string stored = spec->name;
        if (stored != "--table" && stored != "--table-format" && stored != "--jobs" && !spec->internal) {
            // The long name and the value go in as two entries, however they were typed:
            // "--wcs=top" becomes "--wcs" and "top", and "-q" becomes "--quiet".
            o.pass_on.push_back(spec->name);
            if (spec->value) o.pass_on.push_back(value);
        }
    }
}

// One entry of a help list: `head`, then `help` from `column` on, its
// further lines indented to that column.
std::string HelpEntry(std::string head, std::string help, size_t column) {
    std::string indent(column, ' ');
    // A head that fills the column or runs past it leaves no gap, so the help then starts on a
    // line of its own. With column 18, "  count MODEL" has 13 characters and gets 5 spaces.
    head += head.size() < column ? std::string(column - head.size(), ' ') : "\n" + indent;
    // After each insertion the position moves past the line break and the new indent, so the
    // search goes on in the text that follows.
    for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += indent.size() + 1)
        help.insert(at + 1, indent);
    return head + help + "\n";
}

}  // namespace

std::string GeneralHelp() {
    std::string text = "usage: orvelt COMMAND [OPTIONS]\n\n"
                       "orvelt runs the hole-counting plug-in vesmar in a stand-in of its CAD host.\n\n"
                       "commands:\n";
    // 18 columns leave a gap after the longest head here, "  import MODEL" or "  diff OLD NEW",
    // both 14 characters.
    for (const CommandSpec& spec : kCommands)
        text += HelpEntry(std::string("  ") + spec.name + " " + spec.operand, spec.summary, 18);
    text += "\n"
            "  orvelt COMMAND --help   the command's options\n"
            "  orvelt --version        the version\n"
            "\n"
            "exit status: 0 done, 1 count: no circle counted, 2 bad command line or\n"
            "input, 3 audit violations (count: or the tool reported a host error,\n"
            "or its labels or listing disagree with the count), 4 the plug-in could\n"
            "not be loaded, 70 a fault of orvelt itself (with several files: or a\n"
            "file's count was ended by a signal); diff: 0 the same, 1 changed, 2 any\n"
            "error\n";
    return text;
}

std::string CommandHelp(Command command) {
    const CommandSpec& spec = Spec(command);
    std::string text = std::string("usage: orvelt ") + spec.name + " " + spec.operand + " [OPTIONS]\n\n" + spec.details +
                       "\noptions:\n";
    // The widest head, "  --table-format csv|json", is 25 characters and just leaves one space. A
    // longer one would still print, with its help on the next line.
    const size_t column = 26;
    for (const OptionSpec& option : kOptions) {
        // The same mask that the parser uses decides what is shown, so a name with several rows
        // appears with the text meant for this command.
        if (!(option.commands & Bit(command)) || option.internal) continue;
        std::string head = "  ";
        if (option.alias) head += std::string(option.alias) + ", ";
        head += option.name;
        if (option.value) head += std::string(" ") + option.value;
        text += HelpEntry(head, option.help, column);
    }
    text += HelpEntry("  -h, --help", "this help", column) +
            "\nOptions take their value as --option VALUE or --option=VALUE.\n"
            "A FILE of - is standard output. Files change only when the whole run succeeds.\n";
    return text;
}

// Does not look at the command, so Finish tests for count before asking. A folder counts as many
// files even if it holds one. The error_code form of is_directory gives false for a path that does
// not exist instead of throwing, and such a name then goes through the checks for a single file.
bool IsManyFileCount(const Options& o) {
    std::error_code ec;
    return o.inputs.size() > 1 || (o.inputs.size() == 1 && std::filesystem::is_directory(o.inputs[0], ec));
}

std::string VersionText() { return "orvelt " ORVELT_VERSION "\n"; }

}  // namespace orvelt
