/*
 * Checks and loads the plug-in library, finds its two entry points and plays sessions through
 * them. A constructed Plugin holds an open library and both functions, because each failure on the
 * way throws. Run depends on that and calls the functions without testing them.
 */
#include "cli/runner.h"

#include "cli/dynamic_library.h"
#include "cli/library_file.h"

namespace orvelt {

std::string DefaultPluginPath() { return CompanionFile(kPluginFileName); }

Plugin::Plugin(const std::string& path) : path_(path.empty() ? DefaultPluginPath() : path) {
    // A damaged file would take the process down inside the system loader.
    std::string problem = LibraryFileProblem(path_);
    if (problem.empty()) problem = TrialLoadProblem(path_, {"ufusr", "ufusr_ask_unload"});
    if (!problem.empty()) throw PluginLoadError("cannot load the plug-in " + path_ + ": " + problem);
    std::string error;
    library_ = OpenLibrary(path_, &error);
    if (!library_) throw PluginLoadError("cannot load the plug-in " + path_ + ": " + error);
    ufusr_ = reinterpret_cast<UfusrFn>(FindSymbol(library_, "ufusr"));
    ask_unload_ = reinterpret_cast<UnloadFn>(FindSymbol(library_, "ufusr_ask_unload"));
    // The destructor does not run for an object whose constructor throws, so the library is closed
    // here first.
    if (!ufusr_ || !ask_unload_) {
        CloseLibrary(library_);
        library_ = nullptr;
        throw PluginLoadError("the library " + path_ + " is not the plug-in: it does not export " +
                              (!ufusr_ ? "ufusr" : "ufusr_ask_unload"));
    }
}

Plugin::~Plugin() { CloseLibrary(library_); }

RunResult Plugin::Run(const hostsim::Session& session, const hostsim::RunOptions& options) {
    RunResult result;
    // Begin and End bracket both calls, so the unload question is asked before the record is
    // closed.
    hostsim::Begin(session, options);
    // The host passes its own parameter text; the tool reads none of it.
    char param[1] = {0};
    int retcode = 0;
    ufusr_(param, &retcode, 0);
    result.unload_answer = ask_unload_();
    result.record = hostsim::End();
    return result;
}

}  // namespace orvelt
