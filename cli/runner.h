// Runs the plug-in in the stand-in host the way the CAD host does: load the
// library, call ufusr once, ask whether it may be unloaded, and read back the
// record of everything it did. Used by the orvelt command and the tests.
#ifndef ORVELT_CLI_RUNNER_H
#define ORVELT_CLI_RUNNER_H

#include <stdexcept>
#include <string>

#include "count/run_result.h"
#include "hostsim/hostsim.h"

namespace orvelt {

// The plug-in library could not be loaded, or lacks one of its two exports.
struct PluginLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// vesmar.so (vesmar.dll on Windows) beside the running program, or where an
// installed orvelt keeps it (CompanionFile).
std::string DefaultPluginPath();

// One loaded plug-in library. Each Run is one tool run from the host's side:
// hostsim::Begin(session), ufusr, ufusr_ask_unload, hostsim::End.
class Plugin {
public:
    // Loads the library at `path` (DefaultPluginPath() when empty) and finds
    // ufusr and ufusr_ask_unload. Throws PluginLoadError naming the file and
    // the reason.
    explicit Plugin(const std::string& path = std::string());
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    RunResult Run(const hostsim::Session& session,
                  const hostsim::RunOptions& options = hostsim::RunOptions());

private:
    typedef void (*UfusrFn)(char* param, int* retcode, int param_len);
    typedef int (*UnloadFn)(void);

    std::string path_;
    void* library_ = nullptr;
    UfusrFn ufusr_ = nullptr;
    UnloadFn ask_unload_ = nullptr;
};

}  // namespace orvelt

#endif
