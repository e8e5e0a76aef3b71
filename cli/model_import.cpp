#include "cli/model_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#if !defined(_WIN32)
#  include <chrono>
#  include <csignal>
#  include <cxxabi.h>
#  include <exception>
#  include <fcntl.h>
#  include <typeinfo>
#  include <cstdio>
#  include <cstdlib>
#  include <new>
#  include <poll.h>
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>
#  if defined(__linux__)
#    include <sys/prctl.h>
#  endif
#endif

#include "cli/dynamic_library.h"
#include "cli/output_files.h"
#include "cli/part_bytes.h"
#include "format/number_text.h"

namespace orvelt {

#if !defined(_WIN32)
namespace {

// OpenCASCADE's readers can crash on damaged files (the fuzzers found STEP
// files that overflow the stack or dereference a dangling entity inside
// ReadFile). A crash must not take the command down with it: the model is
// read in a child process, which sends the progress texts and the part back
// through a pipe, and a child that dies becomes an error naming the file.

enum : char { kProgress = 'P', kError = 'E', kResult = 'R', kOutOfMemory = 'M' };
const int kOutOfMemoryStatus = kImportOutOfMemory;  // the child's exit status for out of memory too

// Writes all of it to the pipe; true when it went.
bool Send(int fd, const void* data, size_t n) { return WriteAll(fd, static_cast<const char*>(data), n) == 0; }

// The parent's end of the pipe, read until a deadline: a reader that takes
// longer than its time is not waited for.
class ChildPipe {
public:
    ChildPipe(int fd, double seconds)
        : fd_(fd), deadline_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                    std::chrono::duration<double>(seconds))) {}

    bool timed_out() const { return timed_out_; }

    // False at the end of the pipe, on an error, or at the deadline.
    bool ReadAll(void* data, size_t n) {
        char* p = static_cast<char*>(data);
        while (n > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Timeout();
            pollfd pfd = {fd_, POLLIN, 0};
            int ready = poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return false;
            if (ready == 0) continue;  // the deadline is checked again above
            ssize_t r = read(fd_, p, n);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }

private:
    bool Timeout() {
        timed_out_ = true;
        return false;
    }
    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    bool timed_out_ = false;
};

bool WriteText(int fd, const std::string& text) {
    uint64_t n = text.size();
    return Send(fd, &n, sizeof n) && Send(fd, text.data(), text.size());
}

bool ReadText(ChildPipe& in, std::string* text) {
    uint64_t n = 0;
    if (!in.ReadAll(&n, sizeof n) || n > (1ULL << 32)) return false;
    text->resize(static_cast<size_t>(n));
    return in.ReadAll(&(*text)[0], text->size());
}

// Bytes of address space the process has mapped now (Linux), 0 where unknown.
uint64_t AddressSpaceInUse() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    int got = std::fscanf(f, "%llu", &pages);
    std::fclose(f);
    return got == 1 ? pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The most address space the process has had mapped (Linux), 0 where unknown.
// Only open, read and close: it is called from the child's crash handler.
uint64_t PeakAddressSpace() {
    static char text[4096];
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    const char* at = std::strstr(text, "VmPeak:");
    if (!at) return 0;
    at += 7;
    while (*at == ' ' || *at == '\t') ++at;
    uint64_t kb = 0;
    for (; *at >= '0' && *at <= '9'; ++at) kb = kb * 10 + static_cast<uint64_t>(*at - '0');
    return kb * 1024;
}

// The address space limit of the child (0 for none), and how near to it a
// failed read counts as having run out of memory.
uint64_t g_child_limit = 0, g_child_margin = 0;

// The pipe to the parent, for the out-of-memory handler.
int g_child_fd = -1;

// operator new found no memory within the limit: say so and end, since the
// reader's state is no longer to be trusted.
void OutOfMemoryInChild() {
    char tag = kOutOfMemory;
    Send(g_child_fd, &tag, 1);
    _exit(kOutOfMemoryStatus);
}

// Whether the child was at its memory limit: it had mapped within the margin
// of it. A reader that fails there ran out of memory, whatever the failure
// looks like (an error, a crash in free(), an exception nobody caught).
bool NearTheLimit() { return g_child_limit != 0 && PeakAddressSpace() >= g_child_limit - g_child_margin; }

// A crash of the reader: out of memory when it was near its limit, else the
// crash it is, by the same signal (the handler is reset as it runs).
void CrashInChild(int sig) {
    if (NearTheLimit()) OutOfMemoryInChild();
    raise(sig);
}

// An exception nobody caught: out of memory when it says so (std::bad_alloc,
// OpenCASCADE's Standard_OutOfMemory) or the child was near its limit.
void UncaughtInChild() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    const char* name = type ? type->name() : "";
    if (NearTheLimit() || std::strstr(name, "OutOfMemory") || std::strstr(name, "bad_alloc")) OutOfMemoryInChild();
    abort();
}

// The reader's crashes told apart from running out of memory (on a stack of
// their own, so that a stack overflow is caught too).
void CatchCrashesInChild() {
    static char stack[64 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_handler = CrashInChild;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) sigaction(sig, &action, nullptr);
    std::set_terminate(UncaughtInChild);
}

// The child's limits: it dies with the command (a killed command leaves no
// reader running on), leaves no core file when it crashes (a damaged model
// is an error of the file, not megabytes in the working folder), and may map
// `memory` bytes beyond what it started with.
void LimitChild(pid_t parent, uint64_t memory) {
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);  // the parent died before the line above
#else
    (void)parent;
#endif
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    uint64_t in_use = AddressSpaceInUse();
    if (in_use == 0) return;  // no limit rather than one that fails at once
    rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        memory > RLIM_INFINITY - in_use ? RLIM_INFINITY : static_cast<rlim_t>(in_use + memory);
    if (setrlimit(RLIMIT_AS, &limit) == 0) {
        g_child_limit = limit.rlim_cur;
        g_child_margin = std::max<uint64_t>(memory / 32, uint64_t(16) << 20);
    }
    std::set_new_handler(OutOfMemoryInChild);
}

std::string SizeText(uint64_t bytes) {
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int u = 0;
    double v = static_cast<double>(bytes);
    while (v >= 1024 && u < 4) {
        v /= 1024;
        ++u;
    }
    return (u == 0 ? AtMostDecimals(v, 0) : Significant(v, 4)) + " " + units[u];
}

std::string DurationText(double seconds) {
    if (seconds >= 60 && std::fmod(seconds, 60) == 0) return AtMostDecimals(seconds / 60, 0) + " min";
    return Significant(seconds, 4) + " s";
}

// The child's side: import, then one error or result record.
[[noreturn]] void ImportInChild(int fd, ImportModelFn import, const std::string& path,
                                const model::ImportOptions& options) {
    model::ImportOptions child_options = options;
    child_options.keep_reader_memory = true;  // the child ends with the import
    child_options.progress = [fd](const std::string& text) {
        char tag = kProgress;
        Send(fd, &tag, 1) && WriteText(fd, text);
    };
    part::Part part;
    model::ImportStats stats;
    std::string error;
    bool ok = false;
    int status = import(path.c_str(), &child_options, &part, &stats, &error);
    // OpenCASCADE's readers catch their own failed allocations and report a
    // file they cannot read; a reader that failed at its memory limit (within
    // 1/32 of what it may take, or 16 MiB) ran out of memory.
    if (status == kImportOutOfMemory || (status != 0 && NearTheLimit())) OutOfMemoryInChild();
    if (status != 0) {
        char tag = kError;
        ok = Send(fd, &tag, 1) && WriteText(fd, error);
    } else {
        char tag = kResult;
        ok = Send(fd, &tag, 1) && WriteText(fd, EncodeImportedPart(part, stats));
    }
    _exit(ok ? 0 : 1);  // no atexit handlers or destructors of the parent's state
}

// A private directory (mkdtemp, mode 0700) for the reader's scratch files,
// removed with what is in it when the read ends, whatever the child did.
class ScratchDirectory {
public:
    ScratchDirectory() : path_(MakeTemporaryDirectory("orvelt-read-")) {}
    ~ScratchDirectory() {
        if (!path_.empty()) RemoveTemporaryDirectory(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;  // empty when none could be made: the reader makes its own
};

// What the child sent back through the pipe.
struct ChildReply {
    part::Part part;
    model::ImportStats stats;
    std::string error;
    bool have_result = false, have_error = false, out_of_memory = false, broken = false;
};

// Reads the child's messages until its result, its error, or the end of the
// pipe; passes the progress texts on as they come.
ChildReply ReadChildReply(ChildPipe& in, const model::ImportOptions& options) {
    ChildReply reply;
    part::Part& part = reply.part;
    model::ImportStats& got = reply.stats;
    std::string& error = reply.error;
    bool &have_result = reply.have_result, &have_error = reply.have_error, &out_of_memory = reply.out_of_memory,
         &broken = reply.broken;
    char tag;
    while (!broken && !have_result && !have_error && !out_of_memory && in.ReadAll(&tag, 1)) {
        std::string text;
        if (tag == kProgress && ReadText(in, &text)) {
            if (options.progress) options.progress(text);
        } else if (tag == kError && ReadText(in, &error)) {
            have_error = true;
        } else if (tag == kOutOfMemory) {
            out_of_memory = true;
        } else if (tag == kResult) {
            std::string bytes;
            broken = !(ReadText(in, &bytes) && DecodeImportedPart(bytes, &part, &got));
            have_result = !broken;
        } else {
            broken = true;
        }
    }
    return reply;
}

// The reader crashed on the file (a signal, or an end without its result).
struct ReaderCrashed : model::ImportError {
    ReaderCrashed(const std::string& message, std::string how)
        : model::ImportError(message), how(std::move(how)) {}
    std::string how;  // "Segmentation fault", "exit status 1"
};

// Waits for the child and turns how it ended into the file's error, if any.
void FinishChild(pid_t pid, int fd, ChildPipe& in, const ChildReply& reply, const std::string& path,
                 const ReaderLimits& limits) {
    const bool out_of_memory = reply.out_of_memory, have_error = reply.have_error, have_result = reply.have_result;
    const std::string& error = reply.error;
    if (in.timed_out()) kill(pid, SIGKILL);
    close(fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (in.timed_out())
        throw model::ImportError(path + ": the model reader ran out of time on this file (it may take " +
                         DurationText(limits.seconds) + ", --reader-time)");
    if (out_of_memory || (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryStatus))
        throw model::ImportError(path + ": the model reader ran out of memory on this file (it may take " +
                         SizeText(limits.memory) + " beyond orvelt's own; to give it more: --reader-memory SIZE)");
    if (have_error) throw model::ImportError(error);
    if (!have_result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string how = WIFSIGNALED(status) ? std::string(strsignal(WTERMSIG(status)))
                                              : "exit status " + std::to_string(WEXITSTATUS(status));
        throw ReaderCrashed(path + ": the model reader crashed on this file (" + how +
                                "): the file is damaged, or holds something the reader cannot handle",
                            how);
    }
}

// One read in a child process. Throws model::ImportError (ReaderCrashed for a crash).
part::Part ReadInChild(ImportModelFn import, const std::string& path, const model::ImportOptions& options,
                          model::ImportStats* stats, const ReaderLimits& limits) {
    ScratchDirectory scratch;
    model::ImportOptions child_options = options;
    child_options.scratch_dir = scratch.path();
    pid_t parent = getpid();
    int fds[2];
    if (pipe(fds) != 0) throw model::ImportError(path + ": cannot start the model reader: " + std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw model::ImportError(path + ": cannot start the model reader: " + std::strerror(errno));
    }
    if (pid == 0) {
        RestoreSignalsInChild();
        close(fds[0]);
        g_child_fd = fds[1];
        LimitChild(parent, limits.memory);
        CatchCrashesInChild();
        ImportInChild(fds[1], import, path, child_options);
    }
    close(fds[1]);
    ChildPipe in(fds[0], limits.seconds);

    ChildReply reply = ReadChildReply(in, options);
    FinishChild(pid, fds[0], in, reply, path, limits);
    if (stats) *stats = reply.stats;
    return reply.part;
}

// A STEP file's PMI is read by a reader of its own after the shape, and the
// PMI is never worth the file: a crash of a read with the PMI is tried again
// without it (the plain STEP reader), with a warning. A crash of that read
// too is the file's.
part::Part ImportIsolated(ImportModelFn import, const std::string& path, const model::ImportOptions& options,
                             model::ImportStats* stats, const ReaderLimits& limits) {
    try {
        return ReadInChild(import, path, options, stats, limits);
    } catch (const ReaderCrashed& crash) {
        if (!options.read_pmi || model::ModelFormatOfFile(path, options.read_from) != model::ModelFormat::Step)
            throw;
        model::ImportOptions shape_only = options;
        shape_only.read_pmi = false;
        model::ImportStats local;
        model::ImportStats& got = stats ? *stats : local;
        part::Part part = ReadInChild(import, path, shape_only, &got, limits);
        got.warnings.insert(got.warnings.begin(),
                            "the PMI could not be read (the model reader crashed on it: " + crash.how +
                                "): counted without it");
        return part;
    }
}

}  // namespace
#endif

std::string ModelModulePath() {
#if defined(_WIN32)
    return CompanionFile("orvelt_model.dll");
#else
    return CompanionFile("orvelt_model.so");
#endif
}

namespace {

// A file's path, size and modification time: another build of it differs.
std::string FileIdentity(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return "";
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return "";
    return path + " of " + std::to_string(size) + " bytes at " + std::to_string(time.time_since_epoch().count());
}

}  // namespace

std::string ModelReaderIdentity() {
    static const std::string module = FileIdentity(ModelModulePath());
    if (module.empty()) return "";
    // The command's own build too: it decodes what the module sends.
#if defined(_WIN32)
    static const std::string command = FileIdentity(CompanionFile("orvelt.exe"));
#else
    static const std::string command = FileIdentity(CompanionFile("orvelt"));
#endif
    return std::string("orvelt " ORVELT_VERSION "; ") + module + "; " + command;
}

part::Part ImportModelFile(const std::string& path, const model::ImportOptions& options,
                              model::ImportStats* stats, const ReaderLimits& limits) {
    // Found, loaded and looked up once, and kept for the life of the process.
    static const std::string module = ModelModulePath();
    std::string error;
    static void* library = OpenLibrary(module, &error);
    static ImportModelFn import =
        library ? reinterpret_cast<ImportModelFn>(FindSymbol(library, ORVELT_IMPORT_MODEL_SYMBOL)) : nullptr;
    if (!import)
        throw model::ImportError(path + ": this build cannot read model files (it was built without OpenCASCADE, "
                         "or " + module + " is missing); an orvelt built with it can convert the model: "
                         "orvelt import MODEL -o part.json");
#if defined(_WIN32)
    part::Part part;
    // Read in this process, without the limits (no reader child on Windows).
    (void)limits;
    int status = import(path.c_str(), &options, &part, stats, &error);
    if (status == kImportOutOfMemory) throw model::ImportError(path + ": not enough memory to read this file");
    if (status != 0) throw model::ImportError(error);
    return part;
#else
    return ImportIsolated(import, path, options, stats, limits);
#endif
}

}  // namespace orvelt
