// orvelt: runs the plug-in vesmar in the stand-in host.
//
//   orvelt count MODEL ...   count every hole of a part file or model
//   orvelt run SESSION ...   play a scripted session and show what happened
//   orvelt import MODEL -o FILE   write a model's part as a part file
//
// Exit status: 0 done; 2 bad command line or input file; 3 the run finished
// but the audit found violations (count: or the tool reported a host error);
// 4 the plug-in could not be loaded.
//
// Sections: command line; input loading; count; run; import; main.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "count_plan.h"
#include "hostsim/session.h"
#include "hostsim/sjis.h"
#include "output_file.h"
#include "progress.h"
#include "record_json.h"
#include "runner.h"
#include "svg_writer.h"
#include "transcript.h"
#include "model_import.h"
#include "wcs_views.h"

namespace orvelt {
namespace {

const int kExitDone = 0, kExitBadInput = 2, kExitAudit = 3, kExitPlugin = 4;

const char kUsage[] =
    "usage:\n"
    "  orvelt count MODEL [--use-z] [--digits N] [--matrix-digits N]\n"
    "               [--wcs VIEW|NUMBERS] [--svg FILE] [--json FILE]\n"
    "               [--listing FILE] [--syslog FILE] [--units mm|inch] [--raw-edges]\n"
    "               [--plugin PATH] [--trace]\n"
    "  orvelt run SESSION [--listing FILE] [--syslog FILE] [--json FILE] [--svg FILE]\n"
    "               [--plugin PATH] [--trace]\n"
    "  orvelt import MODEL -o FILE [--units mm|inch] [--raw-edges]\n"
    "\n"
    "count   counts every circle of MODEL (a part or session file, .json; or a STEP,\n"
    "        IGES or BREP model) as a user of the tool would: it sets the menu to the\n"
    "        asked settings (defaults: Z off, 3 value decimals, 14 matrix decimals),\n"
    "        picks OK, selects all, and prints the listing window and the labels.\n"
    "run     plays SESSION exactly as scripted and prints the transcript.\n"
    "import  reads a model file and writes its part as a part file.\n"
    "\n"
    "  --use-z            Z heights take part in the grouping and the report\n"
    "  --digits N         value decimals, 0 to 11 (at most matrix decimals - 3)\n"
    "  --matrix-digits N  matrix decimals, 3 to 14\n"
    "  --wcs VIEW         put the WCS in an axis view before the count (top = absolute):\n"
    "                     top, bottom, front, back, left or right\n"
    "  --wcs NUMBERS      or an explicit WCS: 9 comma-separated numbers (matrix rows X, Y, Z\n"
    "                     in absolute coordinates) or 12 (origin x,y,z first)\n"
    "  --svg FILE         picture of the circles and labels in the WCS XY plane\n"
    "  --json FILE        the whole record of the run\n"
    "  --listing FILE     the listing window, raw Shift-JIS bytes\n"
    "  --syslog FILE      the system log, raw Shift-JIS bytes\n"
    "  --units mm|inch    lengths of an imported model (default: the model's own)\n"
    "  --raw-edges        keep circles a model stores split into arcs as they are\n"
    "  --plugin PATH      the plug-in library (default: vesmar beside orvelt)\n"
    "  --trace            keep and show every host call\n"
    "\n"
    "exit status: 0 done, 2 bad command line or input, 3 audit violations (count:\n"
    "or the tool reported a host error), 4 the plug-in could not be loaded\n";

// ---- command line ----

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string command, input;
    bool use_z = false;
    int digits = -1;  // not given
    int matrix_digits = 14;
    std::string wcs, svg, json, listing, syslog, plugin, output, units;
    hostsim::Wcs wcs_system;  // --wcs as parsed (when wcs is not empty)
    bool wcs_is_view = false; // --wcs named one of the six views
    bool raw_edges = false, trace = false;
};

int ParseInt(const std::string& option, const std::string& text) {
    int value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        throw UsageError(option + " expects a whole number, not '" + text + "'");
    return value;
}

Options ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    if (args.empty()) throw UsageError("no command given");
    o.command = args[0];
    if (o.command != "count" && o.command != "run" && o.command != "import")
        throw UsageError("unknown command '" + o.command + "'");
    bool count = o.command == "count", run = o.command == "run", import = o.command == "import";
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        auto only = [&](bool allowed) {
            if (!allowed) throw UsageError(a + " is not an option of orvelt " + o.command);
        };
        if (a == "--use-z") { only(count); o.use_z = true; }
        else if (a == "--digits") { only(count); o.digits = ParseInt(a, value()); if (o.digits < 0) throw UsageError("--digits must be from 0 to 11, not " + std::to_string(o.digits)); }
        else if (a == "--matrix-digits") { only(count); o.matrix_digits = ParseInt(a, value()); }
        else if (a == "--wcs") {
            only(count);
            o.wcs = value();
            std::string error;
            if (!ParseWcs(o.wcs, &o.wcs_system, &error)) throw UsageError(error);
            hostsim::Wcs view;
            o.wcs_is_view = SetWcsView(o.wcs, &view);
        }
        else if (a == "--svg") { only(count || run); o.svg = value(); }
        else if (a == "--json") { only(count || run); o.json = value(); }
        else if (a == "--listing") { only(count || run); o.listing = value(); }
        else if (a == "--syslog") { only(count || run); o.syslog = value(); }
        else if (a == "--plugin") { only(count || run); o.plugin = value(); }
        else if (a == "--trace") { only(count || run); o.trace = true; }
        else if (a == "--units") {
            only(count || import);
            o.units = value();
            if (o.units != "mm" && o.units != "inch") throw UsageError("--units must be mm or inch, not '" + o.units + "'");
        }
        else if (a == "--raw-edges") { only(count || import); o.raw_edges = true; }
        else if (a == "-o" || a == "--output") { only(import); o.output = value(); }
        else if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option '" + a + "'");
        else if (o.input.empty()) o.input = a;
        else throw UsageError("more than one input file: '" + o.input + "' and '" + a + "'");
    }
    if (o.input.empty()) throw UsageError("orvelt " + o.command + " needs " + (run ? "a SESSION file" : "a MODEL file"));
    if (import && o.output.empty()) throw UsageError("orvelt import needs -o FILE");
    return o;
}

// ---- input loading ----

hostsim::Session LoadSession(const std::string& path) {
    try {
        return hostsim::LoadSessionFile(path);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
}

hostsim::Part ImportPart(const Options& o, Progress& progress, hostsim::ImportStats* stats) {
    hostsim::ImportOptions options;
    if (o.units == "mm") options.units = hostsim::ImportOptions::Units::Millimetre;
    if (o.units == "inch") options.units = hostsim::ImportOptions::Units::Inch;
    options.raw_edges = o.raw_edges;
    options.progress = [&](const std::string& stage) { progress.Step(stage); };
    try {
        hostsim::Part part = ImportModelFile(o.input, options, stats);
        progress.Done();
        return part;
    } catch (const ModelError& e) {
        progress.Done();
        throw InputError(e.what());
    }
}

// A part or session file, or a model file made into a session.
hostsim::Session LoadInput(const Options& o, Progress& progress) {
    if (HasModelExtension(o.input)) {
        hostsim::Session session;
        hostsim::ImportStats stats;
        session.part = ImportPart(o, progress, &stats);
        if (session.part.name.empty()) session.part.name = o.input;
        return session;
    }
    if (!o.units.empty() || o.raw_edges)
        throw UsageError(std::string(!o.units.empty() ? "--units" : "--raw-edges") +
                         " applies to model files (STEP, IGES, BREP), not to " + o.input);
    return LoadSession(o.input);
}

void WriteOutputs(const Options& o, const hostsim::Part& part, const hostsim::Record& r, const std::string& title,
                  const std::string& subtitle) {
    if (!o.listing.empty()) WriteFileAtomically(o.listing, r.listing);
    if (!o.syslog.empty()) WriteFileAtomically(o.syslog, r.syslog);
    if (!o.json.empty()) WriteFileAtomically(o.json, RecordToJson(r));
    if (!o.svg.empty()) WriteFileAtomically(o.svg, MakeSvg(part, r, title, subtitle));
}

void PrintAudit(const hostsim::Record& r) {
    for (const auto& a : r.audit) std::cerr << "orvelt: audit: " << a << "\n";
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Plays the session; a session the stand-in host refuses to run is bad input.
RunResult Play(Plugin& plugin, const hostsim::Session& session, const Options& o) {
    hostsim::RunOptions options;
    options.trace = o.trace;
    try {
        return plugin.Run(session, options);
    } catch (const std::invalid_argument& e) {
        throw InputError(o.input + ": the host cannot run it: " + e.what());
    }
}

// ---- count ----

int Count(const Options& o) {
    ToolSettings settings;
    try {
        settings = RequestedSettings(o.use_z, o.digits, o.matrix_digits);
    } catch (const PlanError& e) {
        throw UsageError(e.what());
    }
    Plugin plugin(o.plugin);
    Progress progress;
    hostsim::Session session = LoadInput(o, progress);
    if (!session.has_part) throw InputError(o.input + ": no part to count (the file's part is null)");
    // count plays its own user: the file's script and faults are not used.
    session.script = CountScript(settings);
    session.faults.clear();
    if (!o.wcs.empty()) session.part.wcs = o.wcs_system;

    progress.Step("counting " + Plural(session.part.objects.size(), "object", "objects"));
    RunResult result = Play(plugin, session, o);
    progress.Done();
    const hostsim::Record& r = result.record;

    std::cout << hostsim::SjisToUtf8(r.listing);
    if (!r.labels.empty()) {
        std::cout << "\nLabels (" << r.labels.size() << ")\n";
        WriteLabels(std::cout, r);
    }
    if (o.trace) {
        std::cout << "\nCall trace\n";
        for (const auto& t : r.trace) std::cout << "  " << hostsim::SjisToUtf8(t.line) << "\n";
    }
    std::cout.flush();

    size_t counted = 0;
    for (const auto& d : r.dialogs) counted += static_cast<size_t>(d.count > 0 ? d.count : 0);
    std::string title = (session.part.name.empty() ? o.input : session.part.name) + ": " +
                        Plural(counted, "circle", "circles") + " counted";
    std::ostringstream subtitle;
    subtitle << "orvelt count: Z " << (settings.use_z ? "on" : "off") << ", " << settings.val_digits
             << " value decimals, " << settings.mtx_digits << " matrix decimals, WCS "
             << (o.wcs.empty() ? "of the part" : o.wcs_is_view ? o.wcs + " view" : "(" + o.wcs + ")");
    WriteOutputs(o, session.part, r, title, subtitle.str());

    for (const auto& m : r.messages) std::cerr << "orvelt: the tool says: " << hostsim::SjisToUtf8(m) << "\n";
    if (!r.syslog.empty()) std::cerr << "orvelt: the tool reported an error:\n" << hostsim::SjisToUtf8(r.syslog);
    PrintAudit(r);
    if (!r.audit.empty() || !r.syslog.empty()) return kExitAudit;
    if (counted == 0)
        std::cerr << "orvelt: nothing counted: no object of " << o.input
                  << " passed the selection filter (full circles whose axis is parallel to WCS Z; try --wcs)\n";
    return kExitDone;
}

// ---- run ----

int Run(const Options& o) {
    Plugin plugin(o.plugin);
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

// ---- import ----

int Import(const Options& o) {
    if (!HasModelExtension(o.input))
        throw UsageError(o.input + " is not a model file (.step .stp .igs .iges .brep .brp)");
    Progress progress;
    hostsim::ImportStats stats;
    hostsim::Part part = ImportPart(o, progress, &stats);
    WriteFileAtomically(o.output, hostsim::PartToJson(part));
    std::cout << "wrote " << o.output << ": " << Plural(part.objects.size(), "object", "objects") << " ("
              << Plural(stats.solids, "solid", "solids") << ", " << stats.edges << " edges of which "
              << stats.circular_edges << " circular, " << stats.arcs_joined << " arcs joined, "
              << stats.free_circles << " free circles), lengths in " << stats.unit << "\n";
    return kExitDone;
}

int Main(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::cout << kUsage;
        return kExitDone;
    }
    Options o = ParseCommandLine(args);
    if (o.command == "count") return Count(o);
    if (o.command == "run") return Run(o);
    return Import(o);
}

}  // namespace
}  // namespace orvelt

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return orvelt::Main(args);
    } catch (const orvelt::UsageError& e) {
        std::cerr << "orvelt: " << e.what() << "\nTry 'orvelt --help' for the usage.\n";
        return orvelt::kExitBadInput;
    } catch (const orvelt::InputError& e) {
        std::cerr << "orvelt: " << e.what() << "\n";
        return orvelt::kExitBadInput;
    } catch (const orvelt::OutputError& e) {
        std::cerr << "orvelt: " << e.what() << "\n";
        return orvelt::kExitBadInput;
    } catch (const orvelt::PluginLoadError& e) {
        std::cerr << "orvelt: " << e.what() << "\n";
        return orvelt::kExitPlugin;
    } catch (const std::exception& e) {
        std::cerr << "orvelt: internal error: " << e.what() << "\n";
        return 1;
    }
}
