// Running a command as a user would, for the tests of the orvelt command:
// its exit status and what it wrote to stdout and stderr.
#ifndef ORVELT_TESTS_SUPPORT_COMMAND_RUN_H
#define ORVELT_TESTS_SUPPORT_COMMAND_RUN_H

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#  include <sys/wait.h>
#endif

namespace command_run {

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The console output of a Windows program has Windows line ends; the texts
// compared are the same.
inline std::string ConsoleText(std::string text) {
#if defined(_WIN32)
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
#endif
    return text;
}

// Runs `command_line` (arguments already quoted for the shell), its output
// going through files in `scratch_dir`, and the parts it keeps of the models
// it reads in `scratch_dir`/cache, never in the user's own cache.
inline Result Run(const std::string& command_line, const std::string& scratch_dir) {
    std::string cache = scratch_dir + "/cache";
#if defined(_WIN32)
    _putenv_s("XDG_CACHE_HOME", cache.c_str());
#else
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
#endif
    std::string out = scratch_dir + "/stdout", err = scratch_dir + "/stderr";
    std::string cmd = command_line + " >" + out + " 2>" + err;
    int rc = std::system(cmd.c_str());
    Result r;
#if defined(_WIN32)
    r.status = rc;  // the program's exit status, through cmd.exe
#else
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
    r.out = ConsoleText(Slurp(out));
    r.err = ConsoleText(Slurp(err));
    return r;
}

}  // namespace command_run

#endif
