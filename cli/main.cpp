// orvelt: runs the plug-in vesmar in the stand-in host.
//
//   orvelt count MODEL ...   count every hole of a part file or model
//   orvelt run SESSION ...   play a scripted session and show what happened
//   orvelt import MODEL -o FILE   write a model's part as a part file
//   orvelt diff OLD NEW      what changed between two revisions, hole by hole
//
// Exit status: 0 done; 1 count: no circle counted; 2 bad command line or input
// file; 3 the run finished but the audit found violations (count: or the tool
// reported a host error); 4 the plug-in could not be loaded; 70 internal error.
// diff: 0 the same, 1 changed, 2 any error.
//
// The options are parsed once (options.h); each command is a file of its own
// (commands.h). This file only dispatches and turns errors into exit statuses.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/runner.h"
#include "hostsim/sjis.h"

namespace orvelt {
namespace {

int Main(const std::vector<std::string>& args) {
    CommandLine line = ParseCommandLine(args);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << (line.help_for ? CommandHelp(*line.help_for) : GeneralHelp());
        FinishStandardOutput();
        return kExitDone;
    case CommandLine::Action::Version:
        std::cout << VersionText();
        FinishStandardOutput();
        return kExitDone;
    case CommandLine::Action::Execute:
        break;
    }
    const Options& o = line.options;
    switch (o.command) {
    case Command::Count: return CountCommand(o);
    case Command::Run: return RunCommand(o);
    case Command::Import: return ImportCommand(o);
    case Command::Diff: return DiffCommand(o);
    }
    return kExitBadInput;
}

}  // namespace
}  // namespace orvelt

namespace {

// A message as standard error shows it: the file names and values in it are
// the user's bytes, and their control characters are escaped so that none
// steers the terminal or forges a line.
std::string Shown(const std::exception& e) { return hostsim::EscapeControls(e.what(), false); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    orvelt::GuardOutputs();
    try {
        return orvelt::Main(args);
    } catch (const orvelt::UsageError& e) {
        std::string help = e.command ? std::string("orvelt ") + orvelt::CommandName(*e.command) + " --help" : "orvelt --help";
        std::cerr << "orvelt: " << Shown(e) << "\nTry '" << help << "' for the usage.\n";
        return orvelt::kExitBadInput;
    } catch (const orvelt::InputError& e) {
        std::cerr << "orvelt: " << Shown(e) << "\n";
        return orvelt::kExitBadInput;
    } catch (const orvelt::OutputError& e) {
        std::cerr << "orvelt: " << Shown(e) << "\n";
        return orvelt::kExitBadInput;
    } catch (const orvelt::PluginLoadError& e) {
        std::cerr << "orvelt: " << Shown(e) << "\n";
        return orvelt::kExitPlugin;
    } catch (const std::exception& e) {
        std::cerr << "orvelt: internal error: " << Shown(e) << "\n";
        return orvelt::kExitInternal;
    }
}
