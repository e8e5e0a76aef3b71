// The command's output files, written so that a user can trust them:
//
//   - every target is checked before the run does any work: a directory, a
//     missing directory, a file that may not be written, a device that
//     cannot be opened, a loop of links, or a target that is the input file,
//     a loaded library or another target's file is refused at once;
//   - a regular file (or a new path, or the missing file a dangling link
//     names) is written to an exclusive temporary file beside it, which
//     replaces the target only once every output of the run is complete: all
//     outputs change, or none. A link is followed, never replaced. A replaced
//     file keeps its permissions (and its owner, where the process may set it);
//   - the renames of a run happen under a lock of each folder (flock), so two
//     runs writing the same outputs leave one run's set, never a mix;
//   - every step in a folder works relative to the folder's descriptor with
//     a short temporary name, so a deep working folder or a long file name
//     works as any other;
//   - anything else (a terminal, /dev/null, a FIFO, a process substitution,
//     /dev/stdout, `-`) is written as it stands, so outputs can be piped;
//   - temporaries are removed on every path out: errors, and the signals a
//     user, a terminal, a timer or a resource limit sends (SIGINT, SIGTERM,
//     SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, ...), after which the process ends by
//     that signal; SIGXFSZ is ignored, so a file beyond `ulimit -f` is a
//     write error; child commands started here are sent the signal and
//     waited for first;
//   - standard output is checked: a write error is an error of the run; a
//     reader that went away (`orvelt count ... | head -1`) is not, and the
//     files are still written.
#ifndef ORVELT_CLI_OUTPUT_FILES_H
#define ORVELT_CLI_OUTPUT_FILES_H

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <sys/types.h>
#endif

namespace orvelt {

// An output could not be written; the message names it and says why.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Once, first thing in main (before any thread starts or file is opened): a
// closed descriptor 0, 1 or 2 opened on /dev/null, so that no output file
// takes its place; SIGPIPE ignored, so a closed pipe is a write error to look
// at; the signals above handled as described; std::cout written through the
// checked standard output.
void GuardOutputs();

// In a child made with fork, before it does any work: the signals the parent
// holds for its cleanup act on the child again as they would by default.
void RestoreSignalsInChild();

// A private temporary directory (mkdtemp, mode 0700) `<TMPDIR>/<prefix>XXXXXX`
// for the run, removed with what it holds when a signal ends the process;
// empty when none could be made. RemoveTemporaryDirectory removes it.
std::string MakeTemporaryDirectory(const std::string& prefix);
void RemoveTemporaryDirectory(const std::string& directory);

#if !defined(_WIN32)
// Starts the command `argv` (argv[0] its program's path) as a child process,
// standard input from /dev/null, standard output and error into the files
// `out` and `err` (made 0600). It ends when this process does (on Linux by a
// parent-death signal, also when this one is killed), and a signal that ends
// this process is first passed on to it and waited for (10 seconds at most,
// then it is killed), before the temporaries go. -1 when it cannot start.
pid_t StartChildCommand(const std::vector<std::string>& argv, const std::string& out, const std::string& err);
// Waits for one of the commands started so to end: its process id and wait
// status; -1 when none is left.
pid_t WaitChildCommand(int* status);
#endif

// Writes all `n` bytes at `p` to `fd`, again after an interrupted write;
// returns 0 or the errno of the failure (EIO for a write that wrote nothing).
// Uses nothing but write, so it may be called from a signal handler.
int WriteAll(int fd, const char* p, size_t n);

// Flushes std::cout. Throws OutputError when standard output could not be
// written (a reader that went away is not an error: the rest is dropped).
void FinishStandardOutput();

// One run's output files. Add every target before the work, Set each one's
// bytes after it, then Commit. What is not committed is removed when the
// object goes.
class OutputFiles {
public:
    // A file the run reads, which no output may be: what it is for the
    // messages ("the input file"), and its path.
    struct Read {
        std::string what, path;
    };
    explicit OutputFiles(std::vector<Read> reads);
    ~OutputFiles();
    OutputFiles(OutputFiles&&);
    OutputFiles& operator=(OutputFiles&&) = delete;

    // `option` names the target in messages ("--json"); `path` is a file or
    // `-` for standard output. Throws OutputError when the target is refused.
    void Add(const std::string& option, const std::string& path);
    // The bytes of the target added as `option` (no newline translation).
    void Set(const std::string& option, std::string bytes);
    // Throws OutputError when a target added is one of `reads` (files the run
    // came to read after its targets were added, such as libraries loaded).
    void RefuseReads(const std::vector<Read>& reads) const;
    // True when a target goes to standard output: the command then leaves
    // standard output to it.
    bool WritesStandardOutput() const;
    // Writes every target. Throws OutputError naming the target that failed;
    // no regular file has then changed.
    void Commit();

    struct Target;

private:
    std::vector<Read> reads_;
    std::vector<std::unique_ptr<Target>> targets_;
};

}  // namespace orvelt

#endif
