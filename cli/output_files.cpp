// Sections: file primitives; what a signal removes; checked standard output;
// OutputFiles.
#include "cli/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <process.h>
#  include <sys/stat.h>
#  include <windows.h>
#else
#  include <csignal>
#  include <fcntl.h>
#  include <pthread.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace orvelt {
namespace fs = std::filesystem;

namespace {

// ---- file primitives ----

#if defined(_WIN32)
int WriteSome(int fd, const char* p, size_t n) { return _write(fd, p, static_cast<unsigned>(n)); }
int CloseFile(int fd) { return _close(fd); }
int SyncFile(int fd) { return _commit(fd); }
#else
ssize_t WriteSome(int fd, const char* p, size_t n) { return ::write(fd, p, n); }
int CloseFile(int fd) { return ::close(fd); }
int SyncFile(int fd) { return ::fsync(fd); }
#endif

}  // namespace

int WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        auto w = WriteSome(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

namespace {

// Creates `<pattern>XXXXXX` exclusively (never through an existing name or
// link), readable and writable by the owner only; returns the descriptor
// and completes `pattern`, or -1 with errno.
int CreateExclusive(std::string* pattern) {
#if defined(_WIN32)
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%06x", (GetTickCount() * 7919u + _getpid() * 31u + ++counter) & 0xffffffu);
        std::string name = *pattern + suffix;
        int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) {
            if (fd >= 0) *pattern = name;
            return fd;
        }
    }
    return -1;
#else
    *pattern += "XXXXXX";
    return ::mkostemp(&(*pattern)[0], O_CLOEXEC);
#endif
}

// A second name for `path`; false where that cannot be (no hard links).
bool KeepUnderSecondName(const std::string& path, const std::string& second) {
#if defined(_WIN32)
    return CreateHardLinkA(second.c_str(), path.c_str(), nullptr) != 0;
#else
    return ::link(path.c_str(), second.c_str()) == 0;
#endif
}

int ReplaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : EACCES;
#else
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

// A file as the same-file checks see it: an existing file by its identity
// (device and inode), a new one by its path with the links of its directory
// resolved.
struct FileId {
    std::string path;               // as given
    bool exists = false;
    fs::file_type type = fs::file_type::not_found;
    std::string resolved;           // existing: links followed; new: directory resolved
    bool standard_output = false;   // `-`, or the file our standard output is
};

#if !defined(_WIN32)
bool SameInode(const std::string& path, int fd) {
    struct stat a, b;
    return ::stat(path.c_str(), &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

FileId Identify(const std::string& path) {
    FileId id;
    id.path = path;
    std::error_code ec;
    if (path == "-") {
        id.standard_output = true;
#if !defined(_WIN32)
        struct stat st;
        if (::fstat(1, &st) == 0) {
            id.exists = true;
            id.type = S_ISCHR(st.st_mode) ? fs::file_type::character : fs::file_type::unknown;
            id.resolved = "/dev/stdout";  // compares by inode through that name
        }
#endif
        return id;
    }
    fs::file_status status = fs::status(path, ec);
    id.exists = !ec && fs::exists(status);
    id.type = status.type();
    if (id.exists) {
        id.resolved = fs::canonical(path, ec).string();
        if (ec) id.resolved = fs::absolute(path, ec).string();
#if !defined(_WIN32)
        id.standard_output = SameInode(path, 1);
#endif
    } else {
        fs::path p(path);
        fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
        fs::path real_dir = fs::canonical(dir, ec);
        id.resolved = ((ec ? fs::absolute(dir, ec) : real_dir) / p.filename()).lexically_normal().string();
    }
    return id;
}

bool SameFile(const FileId& a, const FileId& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return !a.resolved.empty() && a.resolved == b.resolved;
    std::error_code ec;
    return fs::equivalent(a.resolved, b.resolved, ec) && !ec;
}

// /dev/stdout, /dev/fd/3, /proc/self/fd/1: names of a descriptor the caller
// opened, written as they stand even when they lead to a regular file.
bool IsDescriptorName(const std::string& path) {
    for (const char* prefix : {"/dev/fd/", "/dev/stdout", "/dev/stderr", "/proc/self/fd/", "/proc/thread-self/fd/"})
        if (path.compare(0, std::strlen(prefix), prefix) == 0) return true;
    if (path.compare(0, 6, "/proc/") != 0) return false;
    size_t digits = path.find_first_not_of("0123456789", 6);
    return digits > 6 && digits != std::string::npos && path.compare(digits, 4, "/fd/") == 0;
}

// ---- what a signal removes ----

// The temporaries of the run. The mutex also keeps a signal's cleanup from
// running in the middle of a commit's renames.
struct Pending {
    std::mutex mutex;
    std::vector<std::string> files, directories;
};

Pending& ThePending() {
    static Pending* pending = new Pending;  // never destroyed: a signal may come during exit
    return *pending;
}

void Forget(std::vector<std::string>* list, const std::string& path) {
    for (auto it = list->begin(); it != list->end(); ++it)
        if (*it == path) {
            list->erase(it);
            return;
        }
}

#if !defined(_WIN32)
const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signals to clean up after: those not ignored when the process started
// (nohup, a background job) keep being ignored.
sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&set, sig);
    }
    return set;
}

sigset_t g_handled;

// The thread that takes the signals: it removes the temporaries, then ends
// the process by the same signal, as if nothing had caught it. The lock is
// never released: nothing new is created or renamed after it.
void CleanUpOnSignal() {
    int sig = 0;
    while (sigwait(&g_handled, &sig) != 0) {
    }
    Pending& pending = ThePending();
    pending.mutex.lock();
    for (const std::string& f : pending.files) ::unlink(f.c_str());
    for (const std::string& d : pending.directories) {
        std::error_code ec;
        fs::remove_all(d, ec);
    }
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);
}

mode_t g_umask = 022;
#endif

// ---- checked standard output ----

// std::cout's buffer: writes to descriptor 1 and remembers the first error.
// A reader that went away (EPIPE) ends the output quietly; anything written
// after an error is dropped, so the command runs on to its end.
class StandardOutput : public std::streambuf {
public:
    StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        Drain();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n > epptr() - pptr()) {
            Drain();
            Put(s, static_cast<size_t>(n));
        } else {
            std::memcpy(pptr(), s, static_cast<size_t>(n));
            pbump(static_cast<int>(n));
        }
        return n;
    }
    int sync() override {
        Drain();
        return 0;
    }

private:
    void Drain() {
        Put(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    void Put(const char* p, size_t n) {
        if (closed_ || error_ != 0 || n == 0) return;
        int err = WriteAll(1, p, n);
        if (err == EPIPE) closed_ = true;
        else error_ = err;
    }

    char buffer_[1 << 16];
    bool closed_ = false;  // the reader went away
    int error_ = 0;        // errno of the first failed write
};

StandardOutput* g_standard_output = nullptr;

}  // namespace

void GuardOutputs() {
#if !defined(_WIN32)
    std::signal(SIGPIPE, SIG_IGN);
    g_handled = HandledSignals();
    pthread_sigmask(SIG_BLOCK, &g_handled, nullptr);
    std::thread(CleanUpOnSignal).detach();
    g_umask = ::umask(0);
    ::umask(g_umask);
    // Never destroyed: std::cout is flushed after the statics are gone.
    g_standard_output = new StandardOutput;
    std::cout.rdbuf(g_standard_output);
#endif
}

void RestoreSignalsInChild() {
#if !defined(_WIN32)
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
#endif
}

std::string MakeTemporaryDirectory(const std::string& prefix) {
#if defined(_WIN32)
    (void)prefix;
    return std::string();
#else
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return std::string();
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // Made and listed under the lock: a signal finds it listed as soon as it exists.
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (!::mkdtemp(&pattern[0])) return std::string();
    pending.directories.push_back(pattern);
    return pattern;
#endif
}

void RemoveTemporaryDirectory(const std::string& directory) {
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    std::error_code ec;
    fs::remove_all(directory, ec);
    Forget(&pending.directories, directory);
}

void FinishStandardOutput() {
    std::cout.flush();
    if (g_standard_output) {
        if (int err = g_standard_output->error())
            throw OutputError(std::string("cannot write standard output: ") + std::strerror(err));
    } else if (!std::cout) {
        throw OutputError("cannot write standard output");
    }
}

// ---- OutputFiles ----

struct OutputFiles::Target {
    enum class Kind { Replace, Direct, StandardOutput };
    std::string option;
    FileId id;
    Kind kind = Kind::Replace;
    std::string temp;       // Replace: the temporary, until renamed onto id.resolved
    int fd = -1;            // Replace: open on temp until written
    std::string bytes;
    bool set = false;

    OutputError Failure(const std::string& why) const { return OutputError("cannot write " + id.path + ": " + why); }
};

OutputFiles::OutputFiles(std::vector<Read> reads) : reads_(std::move(reads)) {}
OutputFiles::OutputFiles(OutputFiles&&) = default;

OutputFiles::~OutputFiles() {
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    for (auto& t : targets_) {
        if (t->fd >= 0) CloseFile(t->fd);
        if (t->temp.empty()) continue;
        std::remove(t->temp.c_str());
        Forget(&pending.files, t->temp);
    }
}

void OutputFiles::Add(const std::string& option, const std::string& path) {
    if (path.empty()) throw OutputError(option + " needs a file name (or - for standard output), not an empty one");
    auto t = std::make_unique<Target>();
    t->option = option;
    t->id = Identify(path);
    for (const Read& read : reads_)
        if (SameFile(t->id, Identify(read.path)))
            throw OutputError(option + " " + path + " is " + read.what + " " + read.path +
                              ": an output never replaces what the run reads");
    for (const auto& other : targets_)
        // Writes to a character device (a terminal, /dev/null) follow each
        // other harmlessly; to anything else the second would undo the first.
        if (SameFile(t->id, other->id) && t->id.type != fs::file_type::character)
            throw OutputError(option + " " + path + " is the same file as " + other->option + " " + other->id.path +
                              ": give each output a file of its own");

    if (t->id.standard_output) {
        t->kind = Target::Kind::StandardOutput;
    } else if (t->id.type == fs::file_type::directory) {
        throw t->Failure("it is a directory");
    } else if (t->id.exists && (t->id.type != fs::file_type::regular || IsDescriptorName(path))) {
        t->kind = Target::Kind::Direct;
#if !defined(_WIN32)
        if (::access(path.c_str(), W_OK) != 0) throw t->Failure(std::strerror(errno));
#endif
    } else {
        t->kind = Target::Kind::Replace;
        std::error_code ec;
        fs::path dir = fs::path(t->id.resolved).parent_path();
        if (!fs::is_directory(dir, ec)) throw t->Failure("no directory " + dir.string());
#if !defined(_WIN32)
        // Replacing a file its owner made read-only would go round that.
        if (t->id.exists && ::access(path.c_str(), W_OK) != 0) throw t->Failure(std::strerror(errno));
#endif
        Pending& pending = ThePending();
        std::lock_guard<std::mutex> lock(pending.mutex);
        std::string temp = t->id.resolved + ".tmp-";
        t->fd = CreateExclusive(&temp);
        if (t->fd < 0)
            throw t->Failure("cannot create a temporary file in " + dir.string() + ": " + std::strerror(errno));
        t->temp = temp;
        pending.files.push_back(temp);
#if !defined(_WIN32)
        struct stat old;
        if (t->id.exists && ::stat(t->id.resolved.c_str(), &old) == 0) {
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)!::fchown(t->fd, old.st_uid, old.st_gid);
            ::fchmod(t->fd, old.st_mode & 07777);
        } else {
            ::fchmod(t->fd, 0666 & ~g_umask);
        }
#endif
    }
    targets_.push_back(std::move(t));
}

void OutputFiles::Set(const std::string& option, std::string bytes) {
    for (auto& t : targets_)
        if (t->option == option) {
            t->bytes = std::move(bytes);
            t->set = true;
            return;
        }
}

bool OutputFiles::WritesStandardOutput() const {
    for (const auto& t : targets_)
        if (t->kind == Target::Kind::StandardOutput) return true;
    return false;
}

namespace {

using Target = OutputFiles::Target;
using Targets = std::vector<std::unique_ptr<Target>>;

// The temporaries, complete and on disk.
void WriteTemporaries(Targets& targets) {
    for (auto& t : targets) {
        if (!t->set) throw std::logic_error("output " + t->option + " has no contents");
        if (t->kind != Target::Kind::Replace) continue;
        int err = WriteAll(t->fd, t->bytes.data(), t->bytes.size());
        if (err == 0 && SyncFile(t->fd) != 0) err = errno;
        if (CloseFile(t->fd) != 0 && err == 0) err = errno;
        t->fd = -1;
        if (err != 0) throw t->Failure(std::strerror(err));
    }
}

// What is written as it stands: it cannot be taken back, so it comes
// after everything that can fail without a trace.
void WriteInPlace(Targets& targets) {
    for (auto& t : targets) {
        if (t->kind == Target::Kind::StandardOutput) {
#if defined(_WIN32)
            std::cout.flush();
            int mode = _setmode(1, _O_BINARY);
            std::cout.write(t->bytes.data(), static_cast<std::streamsize>(t->bytes.size())).flush();
            _setmode(1, mode);
#else
            std::cout.write(t->bytes.data(), static_cast<std::streamsize>(t->bytes.size()));
#endif
            FinishStandardOutput();
        } else if (t->kind == Target::Kind::Direct) {
#if defined(_WIN32)
            int fd = _open(t->id.path.c_str(), _O_WRONLY | _O_BINARY);
#else
            // A regular file here is one a descriptor name leads to (a
            // redirection of the caller's): added to, never cut.
            int fd = ::open(t->id.path.c_str(),
                            O_WRONLY | O_NOCTTY | O_CLOEXEC | (t->id.type == fs::file_type::regular ? O_APPEND : 0));
#endif
            if (fd < 0) throw t->Failure(std::strerror(errno));
            int err = WriteAll(fd, t->bytes.data(), t->bytes.size());
            if (CloseFile(fd) != 0 && err == 0) err = errno;
            if (err != 0) throw t->Failure(std::strerror(err));
        }
    }
}

// The renames, all of them before a signal's cleanup may run. A file
// about to be replaced is first kept under a second name (a hard link
// beside our temporary), so that a rename failing half way can put back
// those done before it.
void RenameIntoPlace(Targets& targets) {
    struct Replaced {
        const Target* target;
        std::string kept;  // the old file's second name; empty: new, or not kept
    };
    std::vector<Replaced> done;
    auto drop_kept = [&] {
        for (const Replaced& r : done)
            if (!r.kept.empty()) std::remove(r.kept.c_str());
    };
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    for (auto& t : targets) {
        if (t->kind != Target::Kind::Replace) continue;
        Replaced r{t.get(), ""};
        if (t->id.exists && KeepUnderSecondName(t->id.resolved, t->temp + "-old")) r.kept = t->temp + "-old";
        if (int err = ReplaceFile(t->temp, t->id.resolved)) {
            if (!r.kept.empty()) std::remove(r.kept.c_str());
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                if (!it->kept.empty()) ReplaceFile(it->kept, it->target->id.resolved);
                else if (!it->target->id.exists) std::remove(it->target->id.resolved.c_str());
            }
            drop_kept();
            throw t->Failure(std::strerror(err));
        }
        Forget(&pending.files, t->temp);
        t->temp.clear();
        done.push_back(r);
    }
    drop_kept();
}

}  // namespace

void OutputFiles::Commit() {
    WriteTemporaries(targets_);
    WriteInPlace(targets_);
    RenameIntoPlace(targets_);
}

}  // namespace orvelt
