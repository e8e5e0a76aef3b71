// Sections: file primitives; folders and names; what a signal removes; checked standard output;
// OutputFiles.
#include "cli/output_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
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
#  include <climits>
#  include <pthread.h>
#  include <sys/file.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#  if defined(__linux__)
#    include <sys/prctl.h>
#  endif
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

// ---- folders and names ----

// The folder an output is replaced in, held open on POSIX so that every step
// (the temporary, the second name, the rename) works relative to it: a
// working folder deeper than PATH_MAX still takes its outputs, and the names
// used there stay short whatever the folder's path.
struct Folder {
#if defined(_WIN32)
    std::string path;
#else
    int fd = -1;
#endif
    std::string shown;  // as the command line leads to it, for messages
};

#if defined(_WIN32)
std::string In(const Folder& f, const std::string& name) { return f.path + "\\" + name; }
#endif

// Six letters or digits, different in every process and every call.
std::string RandomSuffix() {
    static std::mt19937_64 generator(std::random_device{}() ^
                                     static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += alphabet[generator() % (sizeof alphabet - 1)];
    return suffix;
}

// Creates a temporary `.orvelt.tmp-XXXXXX` in the folder exclusively (never
// through an existing name or link), readable and writable by the owner only.
// The name is short so that any target name the file system takes leaves
// room for it and its second name. Returns the descriptor and sets *name, or
// -1 with errno.
int CreateTemporary(const Folder& folder, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = ".orvelt.tmp-" + RandomSuffix();
#if defined(_WIN32)
        int fd = _open(In(folder, candidate).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        int fd = ::openat(folder.fd, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
#endif
        if (fd >= 0) *name = candidate;
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A second name in the folder for the file `name`; false where that cannot
// be (no hard links).
bool KeepUnderSecondName(const Folder& folder, const std::string& name, const std::string& second) {
#if defined(_WIN32)
    return CreateHardLinkA(In(folder, second).c_str(), In(folder, name).c_str(), nullptr) != 0;
#else
    return ::linkat(folder.fd, name.c_str(), folder.fd, second.c_str(), 0) == 0;
#endif
}

int ReplaceFile(const Folder& folder, const std::string& from, const std::string& to) {
#if defined(_WIN32)
    return MoveFileExA(In(folder, from).c_str(), In(folder, to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : EACCES;
#else
    return ::renameat(folder.fd, from.c_str(), folder.fd, to.c_str()) == 0 ? 0 : errno;
#endif
}

void RemoveFile(const Folder& folder, const std::string& name) {
#if defined(_WIN32)
    std::remove(In(folder, name).c_str());
#else
    ::unlinkat(folder.fd, name.c_str(), 0);
#endif
}

// Where a path leads once the links at its end are followed: the file that
// is there, or the name a new file takes (a dangling link leads to the file
// it names). `error` is ELOOP for a loop of links (or more than 40).
struct Location {
    std::string directory, name;  // "." for a bare name
    int error = 0;
};

Location Split(const std::string& path) {
    Location at;
    std::size_t slash = path.find_last_of('/');
#if defined(_WIN32)
    std::size_t backslash = path.find_last_of("\\:");
    if (backslash != std::string::npos && (slash == std::string::npos || backslash > slash)) slash = backslash;
#endif
    at.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    at.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return at;
}

Location FollowLinks(const std::string& path) {
    std::string p = path;
#if !defined(_WIN32)
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Split(p);
        char target[PATH_MAX + 1];
        ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        if (n <= 0) return Split(p);
        std::string next(target, static_cast<size_t>(n));
        p = next[0] == '/' ? next : (Split(p).directory + "/" + next);
    }
    Location loop;
    loop.error = ELOOP;
    return loop;
#else
    return Split(p);
#endif
}

// A file as the same-file checks see it: an existing file by its identity
// (device and inode), a new one by its folder's identity and its name, once
// the links at the end of its path are followed.
struct FileId {
    std::string path;               // as given
    bool exists = false;
    fs::file_type type = fs::file_type::not_found;
    bool standard_output = false;   // `-`, or the file our standard output is
#if defined(_WIN32)
    std::string resolved;           // existing: links followed; new: directory resolved
#else
    bool known = false;             // dev and ino hold something
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;               // new: the name in the folder dev/ino
#endif
};

#if !defined(_WIN32)
fs::file_type TypeOf(mode_t mode) {
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISCHR(mode)) return fs::file_type::character;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    return fs::file_type::unknown;
}

FileId Identify(const std::string& path) {
    FileId id;
    id.path = path;
    struct stat st, out;
    bool have_out = ::fstat(1, &out) == 0;
    if (path == "-") {
        id.standard_output = true;
        if (have_out) {
            id.exists = id.known = true;
            id.type = S_ISCHR(out.st_mode) ? fs::file_type::character : fs::file_type::unknown;
            id.dev = out.st_dev;
            id.ino = out.st_ino;
        }
        return id;
    }
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = id.known = true;
        id.type = TypeOf(st.st_mode);
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.standard_output = have_out && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
        return id;
    }
    Location at = FollowLinks(path);
    if (at.error == 0 && ::stat(at.directory.c_str(), &st) == 0) {
        id.known = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.name = at.name;
    }
    return id;
}

bool SameFile(const FileId& a, const FileId& b) {
    return a.known && b.known && a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}
#else
FileId Identify(const std::string& path) {
    FileId id;
    id.path = path;
    std::error_code ec;
    if (path == "-") {
        id.standard_output = true;
        return id;
    }
    fs::file_status status = fs::status(path, ec);
    id.exists = !ec && fs::exists(status);
    id.type = status.type();
    if (id.exists) {
        id.resolved = fs::canonical(path, ec).string();
        if (ec) id.resolved = fs::absolute(path, ec).string();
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
#endif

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
struct PendingFile {
    const Folder* folder;
    std::string name;
};
struct Pending {
    std::mutex mutex;
    std::vector<PendingFile> files;
    std::vector<std::string> directories;
    std::vector<long> children;  // commands started by StartChildCommand, not yet waited for
};

Pending& ThePending() {
    static Pending* pending = new Pending;  // never destroyed: a signal may come during exit
    return *pending;
}

template <typename T>
void Forget(std::vector<T>* list, const T& item) {
    for (auto it = list->begin(); it != list->end(); ++it)
        if (*it == item) {
            list->erase(it);
            return;
        }
}

bool operator==(const PendingFile& a, const PendingFile& b) { return a.folder == b.folder && a.name == b.name; }

#if !defined(_WIN32)
// Every signal whose default action ends the process and that comes from
// outside the program's own faults: a user, a terminal, a timer, a resource
// limit. SIGXFSZ is not here: it is ignored, so that a write beyond the file
// size limit fails with EFBIG and is reported like any other.
const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};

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

// The child commands, each sent `sig` and waited for; one that has not ended
// after 10 seconds is killed. Each is also continued: one stopped (^Z stops
// the whole group) would otherwise hold the signal until it is killed.
void StopChildren(const std::vector<long>& children, int sig) {
    for (long pid : children) {
        ::kill(static_cast<pid_t>(pid), sig);
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (long pid : children) {
        int status = 0;
        pid_t p = static_cast<pid_t>(pid);
        while (::waitpid(p, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (::waitpid(p, &status, WNOHANG) == 0) {
            ::kill(p, SIGKILL);
            while (::waitpid(p, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

// The thread that takes the signals: it passes the signal on to the child
// commands and waits for them, removes the temporaries, then ends the
// process by the same signal, as if nothing had caught it. The lock is never
// released: nothing new is started, created or renamed after it.
std::atomic<bool> g_signal_taken{false};

void CleanUpOnSignal() {
    int sig = 0;
    while (sigwait(&g_handled, &sig) != 0) {
    }
    g_signal_taken = true;
    Pending& pending = ThePending();
    pending.mutex.lock();
    StopChildren(pending.children, sig);
    for (const PendingFile& f : pending.files) RemoveFile(*f.folder, f.name);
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

// Whether a signal has come that will end the process: taken by the
// cleanup thread, or still pending because that thread has not yet run.
// Checked under the lock before the renames: a signal to the whole group
// ends the child commands by itself, and the main thread must not then
// commit a table without their files before the cleanup thread gets the
// lock.
bool SignalCame() {
    if (g_signal_taken) return true;
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int sig : kCleanupSignals)
        if (sigismember(&g_handled, sig) == 1 && sigismember(&pending, sig) == 1) return true;
    return false;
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
    // A closed standard descriptor would be taken by the first file opened
    // (a temporary, a pipe) and the report or a warning written into it.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF &&
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0)
            _exit(70);  // as an internal error: no output could be trusted
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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

#if !defined(_WIN32)
pid_t StartChildCommand(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a process with threads.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    // Started and listed under the lock: a signal finds it listed as soon as it runs.
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    pid_t pid = ::fork();
    if (pid == 0) {
        RestoreSignalsInChild();
#  if defined(__linux__)
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) _exit(127);  // the parent died before the line above
#  else
        (void)parent;
#  endif
        int in = ::open("/dev/null", O_RDONLY);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) _exit(127);
        ::execv(args[0], args.data());
        _exit(127);
    }
    if (pid > 0) pending.children.push_back(pid);
    return pid < 0 ? -1 : pid;
}

pid_t WaitChildCommand(int* status) {
    for (;;) {
        // Which one ended, learnt without reaping it: until it is off the
        // list, a signal's cleanup may still wait for it by its number.
        siginfo_t info = {};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        Pending& pending = ThePending();
        std::lock_guard<std::mutex> lock(pending.mutex);
        Forget(&pending.children, static_cast<long>(info.si_pid));
        while (::waitpid(info.si_pid, status, 0) < 0 && errno == EINTR) {
        }
        return info.si_pid;
    }
}
#endif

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
    Folder folder;          // Replace: where the target and its temporary are
    std::string name;       // Replace: the target's name in the folder, links followed
    std::string temp;       // Replace: the temporary's name, until renamed onto `name`
    int fd = -1;            // Replace: open on temp until written; Direct: a device opened at once
    std::string bytes;
    bool set = false;

    OutputError Failure(const std::string& why) const { return OutputError("cannot write " + id.path + ": " + why); }
    ~Target() {
        if (fd >= 0) CloseFile(fd);
#if !defined(_WIN32)
        if (folder.fd >= 0) ::close(folder.fd);
#endif
    }
};

namespace {

using Target = OutputFiles::Target;

// A target that replaces a regular file (or makes a new one): the folder is
// opened, the temporary made there and given the old file's permissions.
void PrepareReplace(Target* t) {
    Location at = FollowLinks(t->id.path);
    if (at.error) throw t->Failure(std::string("a loop of links: ") + std::strerror(at.error));
    if (at.name.empty() || at.name == "." || at.name == "..") throw t->Failure("it names a directory");
    t->folder.shown = at.directory;
    t->name = at.name;
#if defined(_WIN32)
    std::error_code ec;
    if (!fs::is_directory(at.directory, ec)) throw t->Failure("no directory " + at.directory);
    t->folder.path = at.directory;
#else
    t->folder.fd = ::open(at.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#  if defined(O_PATH)
    // A folder this user may write in but not list: held without reading
    // rights (and then not locked, which flock would need).
    if (t->folder.fd < 0 && errno == EACCES)
        t->folder.fd = ::open(at.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#  endif
    if (t->folder.fd < 0)
        throw t->Failure(errno == ENOENT || errno == ENOTDIR ? "no directory " + at.directory
                                                              : at.directory + ": " + std::strerror(errno));
    // Replacing a file its owner made read-only would go round that.
    if (t->id.exists && ::faccessat(t->folder.fd, t->name.c_str(), W_OK, 0) != 0) throw t->Failure(std::strerror(errno));
#endif
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    t->fd = CreateTemporary(t->folder, &t->temp);
    if (t->fd < 0)
        throw t->Failure("cannot create a temporary file in " + at.directory + ": " + std::strerror(errno));
    pending.files.push_back({&t->folder, t->temp});
#if !defined(_WIN32)
    struct stat old;
    if (t->id.exists && ::fstatat(t->folder.fd, t->name.c_str(), &old, 0) == 0) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)!::fchown(t->fd, old.st_uid, old.st_gid);
        ::fchmod(t->fd, old.st_mode & 07777);
    } else {
        ::fchmod(t->fd, 0666 & ~g_umask);
    }
#endif
}

// A target written as it stands. A device is opened at once, so that one
// that cannot be opened (`/dev/tty` without a terminal) is refused before
// the work; a FIFO only when its bytes are ready, since its open waits for a
// reader.
void PrepareDirect(Target* t) {
#if !defined(_WIN32)
    if (t->id.type == fs::file_type::character) {
        t->fd = ::open(t->id.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (t->fd < 0) throw t->Failure(std::strerror(errno));
    } else if (::access(t->id.path.c_str(), W_OK) != 0) {
        throw t->Failure(std::strerror(errno));
    }
#else
    (void)t;
#endif
}

#if !defined(_WIN32)
// The folders of the replaced targets, each locked once (flock) for the
// renames: two runs writing the same outputs commit one after the other, so
// every set of outputs is one run's. Unlocked when this goes.
class FolderLocks {
public:
    explicit FolderLocks(const std::vector<std::unique_ptr<Target>>& targets) {
        std::vector<std::pair<std::pair<dev_t, ino_t>, int>> folders;
        for (const auto& t : targets) {
            struct stat st;
            if (t->kind == Target::Kind::Replace && ::fstat(t->folder.fd, &st) == 0)
                folders.push_back({{st.st_dev, st.st_ino}, t->folder.fd});
        }
        // One lock per folder (a second flock of the same folder through
        // another descriptor would wait for the first), always in one order.
        std::sort(folders.begin(), folders.end());
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (i > 0 && folders[i].first == folders[i - 1].first) continue;
            int fd = folders[i].second;
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            locked_.push_back(fd);
        }
    }
    ~FolderLocks() {
        for (int fd : locked_) ::flock(fd, LOCK_UN);
    }
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

private:
    std::vector<int> locked_;
};
#endif

}  // namespace

OutputFiles::OutputFiles(std::vector<Read> reads) : reads_(std::move(reads)) {}
OutputFiles::OutputFiles(OutputFiles&&) = default;

OutputFiles::~OutputFiles() {
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    for (auto& t : targets_) {
        if (t->fd >= 0) CloseFile(t->fd);
        t->fd = -1;
        if (t->temp.empty()) continue;
        RemoveFile(t->folder, t->temp);
        Forget(&pending.files, PendingFile{&t->folder, t->temp});
    }
}

void OutputFiles::RefuseReads(const std::vector<Read>& reads) const {
    for (const Read& read : reads) {
        FileId read_id = Identify(read.path);
        for (const auto& t : targets_)
            if (SameFile(t->id, read_id))
                throw OutputError(t->option + " " + t->id.path + " is " + read.what + " " + read.path +
                                  ": an output never replaces what the run reads");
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
        PrepareDirect(t.get());
    } else {
        t->kind = Target::Kind::Replace;
        PrepareReplace(t.get());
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
            int fd = t->fd;  // a device, opened when it was added
            t->fd = -1;
#if defined(_WIN32)
            if (fd < 0) fd = _open(t->id.path.c_str(), _O_WRONLY | _O_BINARY);
#else
            // A regular file here is one a descriptor name leads to (a
            // redirection of the caller's): added to, never cut.
            if (fd < 0)
                fd = ::open(t->id.path.c_str(),
                            O_WRONLY | O_NOCTTY | O_CLOEXEC | (t->id.type == fs::file_type::regular ? O_APPEND : 0));
#endif
            if (fd < 0) throw t->Failure(std::strerror(errno));
            int err = WriteAll(fd, t->bytes.data(), t->bytes.size());
            if (CloseFile(fd) != 0 && err == 0) err = errno;
            if (err != 0) throw t->Failure(std::strerror(err));
        }
    }
}

// The renames, all of them under the folders' locks and before a signal's
// cleanup may run. A file about to be replaced is first kept under a second
// name (a hard link beside our temporary), so that a rename failing half way
// can put back those done before it.
void RenameIntoPlace(Targets& targets) {
    struct Replaced {
        const Target* target;
        std::string kept;  // the old file's second name; empty: new, or not kept
    };
    std::vector<Replaced> done;
    auto drop_kept = [&] {
        for (const Replaced& r : done)
            if (!r.kept.empty()) RemoveFile(r.target->folder, r.kept);
    };
#if !defined(_WIN32)
    FolderLocks locks(targets);
#endif
    Pending& pending = ThePending();
    std::unique_lock<std::mutex> lock(pending.mutex);
#if !defined(_WIN32)
    if (SignalCame()) {
        // Nothing is renamed: the cleanup thread removes the temporaries
        // and ends the process by the signal.
        lock.unlock();
        for (;;) ::pause();
    }
#endif
    for (auto& t : targets) {
        if (t->kind != Target::Kind::Replace) continue;
        Replaced r{t.get(), ""};
        if (t->id.exists && KeepUnderSecondName(t->folder, t->name, t->temp + "-old")) r.kept = t->temp + "-old";
        if (int err = ReplaceFile(t->folder, t->temp, t->name)) {
            if (!r.kept.empty()) RemoveFile(t->folder, r.kept);
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                if (!it->kept.empty()) ReplaceFile(it->target->folder, it->kept, it->target->name);
                else if (!it->target->id.exists) RemoveFile(it->target->folder, it->target->name);
            }
            drop_kept();
            throw t->Failure(std::strerror(err));
        }
        Forget(&pending.files, PendingFile{&t->folder, t->temp});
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
