// The output files of the orvelt command, as a user relies on them: special
// files written as they stand, an output never over the input or another
// output, temporaries that never outlive the run (errors and signals
// included), all outputs or none, and standard output checked.
//
// orvelt runs as a child with its standard streams, umask, file size limit
// and signals set up exactly, so each case sees one clear situation.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/command_run.h"
#include "cli/dynamic_library.h"

namespace {

namespace fs = std::filesystem;
using command_run::Has;
using command_run::Slurp;

const std::string kExample = ORVELT_SOURCE_DIR "/examples/counterbored.json";

void Spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A fresh directory for each test.
class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/orvelt-output-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The names in the directory that look like temporaries.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_))
            if (Has(e.path().filename().string(), ".tmp-")) found.push_back(e.path().string());
        return found;
    }

    // Waits (up to 20 s) until the running child has made `n` temporaries.
    void WaitForTemporaries(size_t n) const {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Temporaries().size() < n && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::string dir_;
};

// How the child is set up: its standard output (a file by default, or a
// descriptor), a file size limit, nothing else inherited from the test.
struct ChildSetup {
    int stdout_fd = -1;          // -1: the file <dir>/stdout
    rlim_t file_size_limit = RLIM_INFINITY;
    std::vector<int> closed;     // standard descriptors closed before orvelt starts
    bool new_session = false;    // no controlling terminal
    int cwd_fd = -1;             // the working folder, when not the test's directory
    std::string bin;             // the folder orvelt and its libraries are run from
};

struct Child {
    pid_t pid = -1;
    std::string out_path, err_path;
};

Child Start(const std::string& dir, const std::vector<std::string>& args, const ChildSetup& setup = {}) {
    Child c;
    c.out_path = dir + "/stdout";
    c.err_path = dir + "/stderr";
    std::string bin = setup.bin.empty() ? orvelt::ExecutableDir() : setup.bin;
    std::vector<std::string> argv_text = {bin + "/orvelt"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        int out = setup.stdout_fd >= 0 ? setup.stdout_fd : open(c.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(c.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd : setup.closed) close(fd);
        umask(022);
        if (setup.cwd_fd >= 0 ? fchdir(setup.cwd_fd) != 0 : chdir(dir.c_str()) != 0) _exit(126);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2})
            signal(sig, SIG_DFL);
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (setup.file_size_limit != RLIM_INFINITY) {
            struct rlimit limit = {setup.file_size_limit, setup.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.new_session) setsid();
        if (!setup.bin.empty()) setenv("LD_LIBRARY_PATH", setup.bin.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return c;
}

struct Ended {
    int status = -1;  // exit status, or -1 when a signal ended it
    int signal = 0;
    std::string out, err;
};

Ended Wait(const Child& c) {
    int raw = 0;
    waitpid(c.pid, &raw, 0);
    Ended e;
    if (WIFEXITED(raw)) e.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) e.signal = WTERMSIG(raw);
    e.out = Slurp(c.out_path);
    e.err = Slurp(c.err_path);
    return e;
}

Ended Orvelt(const std::string& dir, const std::vector<std::string>& args, const ChildSetup& setup = {}) {
    return Wait(Start(dir, args, setup));
}

// The first bytes of a file: enough to tell old contents from new ones
// without a whole record in a failure message.
std::string Beginning(const std::string& path) { return Slurp(path).substr(0, 40); }

mode_t Mode(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

const char kReportStart[] = "\nOrvelt ====";

// The special files of these tests live in the test's directory or are
// descriptor names: a program that replaced them by regular files would not
// touch the system's own device nodes.

// A device node where the test may make one (as root): the null device.
bool MakeNullDevice(const std::string& path) {
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
    int fd = open(path.c_str(), O_WRONLY);  // not on a file system mounted nodev
    if (fd >= 0) return close(fd) == 0;
    unlink(path.c_str());
    return false;
}

// A device, a FIFO, a descriptor the caller opened (/dev/fd/N: what a
// process substitution gives) and standard output are written as they
// stand, not replaced by a regular file; the output arrives whole.
TEST_F(OutputFiles, SpecialFilesAreWrittenAsTheyStand) {
    std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opened for reading first so that orvelt's open does not wait; the
    // record fits in the pipe's buffer, read after orvelt has ended.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Ended e = Orvelt(dir_, {"count", kExample, "--json", fifo});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(reader);
    EXPECT_EQ(got.rfind("{\n  \"unit\"", 0), 0u) << got.substr(0, 80);
    EXPECT_EQ(got.back(), '\n');

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    std::string descriptor = "/dev/fd/" + std::to_string(pipe_fds[1]);
    Child c = Start(dir_, {"count", kExample, "--listing", descriptor});
    close(pipe_fds[1]);
    got.clear();
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    e = Wait(c);
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(Has(got, "Orvelt ====")) << got;

    std::string device = Path("null");
    if (MakeNullDevice(device)) {
        e = Orvelt(dir_, {"count", kExample, "--svg", device});
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_TRUE(S_ISCHR(Mode(device)));
    }

    // `-` and /dev/stdout: the file is standard output, and the report
    // makes way for it.
    for (const char* to_stdout : {"-", "/proc/self/fd/1"}) {
        e = Orvelt(dir_, {"count", kExample, "--json", to_stdout});
        EXPECT_EQ(e.status, 0) << to_stdout << "\n" << e.err;
        EXPECT_EQ(e.out.rfind("{\n  \"unit\"", 0), 0u) << to_stdout << "\n" << e.out.substr(0, 80);
        EXPECT_FALSE(Has(e.out, kReportStart)) << to_stdout;
    }
}

// A regular file that is replaced keeps its permissions; a new one gets
// those the umask leaves, as any program's new file does.
TEST_F(OutputFiles, ReplacedFilesKeepTheirMode) {
    std::string kept = Path("kept.json"), fresh = Path("fresh.svg");
    Spit(kept, "old");
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    Ended e = Orvelt(dir_, {"count", kExample, "--json", kept, "--svg", fresh});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(Mode(kept) & 07777, 0640u);
    EXPECT_EQ(Mode(fresh) & 07777, 0644u);
    EXPECT_NE(Slurp(kept), "old");
    // Through a link: the file it leads to is replaced, the link stays.
    std::string link = Path("link.json");
    ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
    Spit(kept, "old");
    e = Orvelt(dir_, {"count", kExample, "--json", link});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(S_ISLNK(Mode(link)));
    EXPECT_NE(Slurp(kept), "old");
    // A dangling link makes the file it names; the link stays.
    std::string dangling = Path("dangling.json"), named = Path("named.json");
    ASSERT_EQ(symlink("named.json", dangling.c_str()), 0);
    e = Orvelt(dir_, {"count", kExample, "--json", dangling});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(S_ISLNK(Mode(dangling)));
    EXPECT_EQ(Beginning(named).rfind("{", 0), 0u);
}

// An output that is the input, the plug-in or another output's file (or
// no file at all) is refused before any work (nothing on standard output, every file as it was).
TEST_F(OutputFiles, AnOutputOverWhatTheRunReadsOrAnotherOutputIsRefused) {
    std::string part = Path("part.json"), model = Path("model.stp"), x = Path("x"), alias = Path("alias.json");
    Spit(part, Slurp(kExample));
    Spit(model, "ISO-10303-21;\n");
    Spit(x, "old x");
    ASSERT_EQ(symlink(part.c_str(), alias.c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"count", part, "--json", part}, "--json " + part + " is the input file"},
        {{"count", part, "--svg", alias}, "--svg " + alias + " is the input file"},
        {{"run", part, "--listing", dir_ + "/./part.json"}, "is the input file"},
        {{"import", model, "-o", model}, "-o " + model + " is the input file"},
        {{"count", part, "--listing", x, "--json", x}, "--json " + x + " is the same file as --listing " + x},
        {{"count", part, "--listing", x, "--syslog", dir_ + "/../" + fs::path(dir_).filename().string() + "/x"},
         "is the same file as --listing"},
        {{"count", part, "--listing", Path("new"), "--svg", Path("new")}, "is the same file as --listing"},
        {{"count", part, "--json", "-", "--svg", "/proc/self/fd/1"}, "is the same file as --json -"},
        {{"count", part, "--json", ""}, "--json needs a file name"},
        {{"count", part, "--plugin", x, "--svg", x}, "--svg " + x + " is the plug-in " + x},
    };
    ASSERT_EQ(symlink("loop-b", Path("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", Path("loop-b").c_str()), 0);
    const Case more[] = {
        {{"count", part, "--json", Path("loop-a")}, "cannot write " + Path("loop-a") + ": a loop of links"},
        {{"count", part, "--listing", Path("no/such/dir/x")}, "no directory " + Path("no/such/dir")},
        {{"count", part, "--plugin", Path("vesmar.so"), "--json", Path("vesmar.so")}, "is the plug-in"},
    };
    const std::string part_bytes = Slurp(part), model_bytes = Slurp(model);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(more), std::end(more));
    for (const Case& c : all) {
        Ended e = Orvelt(dir_, c.args);
        std::string line;
        for (const auto& a : c.args) line += " " + a;
        EXPECT_EQ(e.status, 2) << line << "\n" << e.err;
        EXPECT_TRUE(Has(e.err, c.says)) << line << "\n" << e.err;
        EXPECT_EQ(e.out, "") << line;
        EXPECT_TRUE(Slurp(part) == part_bytes) << line;
        EXPECT_TRUE(Slurp(model) == model_bytes) << line;
        EXPECT_EQ(Beginning(x), "old x") << line;
        EXPECT_FALSE(fs::exists(Path("new"))) << line;
        EXPECT_TRUE(Temporaries().empty()) << line;
    }
    // Two outputs to a device (a terminal, the null device) follow each
    // other harmlessly.
    std::string device = Path("null");
    if (MakeNullDevice(device)) {
        Ended e = Orvelt(dir_, {"count", part, "--listing", device, "--json", device});
        EXPECT_EQ(e.status, 0) << e.err;
    }
}

// A run that fails while writing changes none of its files and leaves no
// temporary: here the record is too big for the file size limit (`ulimit
// -f`, whose signal orvelt ignores to report the write), the listing is not.
TEST_F(OutputFiles, AllOutputsOrNone) {
    std::string listing = Path("out.listing"), json = Path("out.json");
    Spit(listing, "old listing");
    Spit(json, "old json");
    ChildSetup small;
    small.file_size_limit = 1000;
    Ended e = Orvelt(dir_, {"count", kExample, "--listing", listing, "--json", json}, small);
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 2);
    EXPECT_TRUE(Has(e.err, "cannot write " + json + ": File too large")) << e.err;
    EXPECT_EQ(Beginning(listing), "old listing");
    EXPECT_EQ(Beginning(json), "old json");
    EXPECT_TRUE(Temporaries().empty());
}

// The last step, the renames, failing half way: the files renamed before
// the failure get their old contents back. Here the run waits for a reader
// of its FIFO while the test puts a directory where the picture goes.
TEST_F(OutputFiles, ARenameFailingHalfWayPutsBackTheFilesBeforeIt) {
    std::string fifo = Path("fifo"), json = Path("out.json"), svg = Path("out.svg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Spit(json, "old json");
    Spit(svg, "old svg");
    Child c = Start(dir_, {"count", kExample, "--json", json, "--svg", svg, "--listing", fifo});
    WaitForTemporaries(2);
    ASSERT_EQ(fs::remove(svg), true);
    ASSERT_TRUE(fs::create_directory(svg));
    int reader = open(fifo.c_str(), O_RDONLY);  // lets the run go on
    ASSERT_GE(reader, 0);
    char buf[4096];
    while (read(reader, buf, sizeof buf) > 0) {
    }
    close(reader);
    Ended e = Wait(c);
    EXPECT_EQ(e.status, 2);
    EXPECT_TRUE(Has(e.err, "cannot write " + svg + ": Is a directory")) << e.err;
    EXPECT_EQ(Beginning(json), "old json");
    EXPECT_TRUE(Temporaries().empty());
}

// A signal a user, a terminal, a timer or a resource limit sends while the
// run is under way (here: waiting for a reader of the
// FIFO it must write) removes every temporary, changes no file, and ends
// orvelt by that signal.
TEST_F(OutputFiles, ASignalLeavesNoTemporaryAndNoChangedFile) {
    std::string fifo = Path("fifo"), json = Path("out.json"), svg = Path("out.svg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2}) {
        Spit(json, "old json");
        Spit(svg, "old svg");
        Child c = Start(dir_, {"count", kExample, "--json", json, "--svg", svg, "--listing", fifo});
        // The temporaries exist from the start of the run: wait for them.
        WaitForTemporaries(2);
        EXPECT_EQ(Temporaries().size(), 2u) << strsignal(sig);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the wait for the FIFO
        kill(c.pid, sig);
        Ended e = Wait(c);
        EXPECT_EQ(e.signal, sig) << "exit status " << e.status << "\n" << e.err;
        EXPECT_TRUE(Temporaries().empty()) << strsignal(sig);
        EXPECT_EQ(Beginning(json), "old json") << strsignal(sig);
        EXPECT_EQ(Beginning(svg), "old svg") << strsignal(sig);
    }
}

// Standard output: a write error is an error of the run (exit 2, no file
// written); a reader that went away is not (`orvelt count ... | head -1`):
// the files are written and the run ends as it would have.
TEST_F(OutputFiles, StandardOutputIsChecked) {
    std::string json = Path("out.json");
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ChildSetup to_full;
    to_full.stdout_fd = full;
    for (const char* command : {"count", "run"}) {
        Ended e = Orvelt(dir_, {command, kExample, "--json", json}, to_full);
        EXPECT_EQ(e.status, 2) << command;
        EXPECT_TRUE(Has(e.err, "cannot write standard output: No space left on device")) << e.err;
        EXPECT_FALSE(fs::exists(json)) << command;
    }
    close(full);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    close(pipe_fds[0]);  // the reader is gone before orvelt writes
    ChildSetup to_closed_pipe;
    to_closed_pipe.stdout_fd = pipe_fds[1];
    std::string svg = Path("out.svg");
    Ended e = Orvelt(dir_, {"count", kExample, "--json", json, "--svg", svg}, to_closed_pipe);
    close(pipe_fds[1]);
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(Slurp(json).rfind("{\n  \"unit\"", 0), 0u);
    EXPECT_TRUE(Has(Slurp(svg), "</svg>"));
}

// A closed standard descriptor is not taken by an output: the report and
// the warnings never land in a file (`orvelt count ... --json r.json >&-`).
TEST_F(OutputFiles, AClosedStandardDescriptorTakesNoOutput) {
    const std::vector<int> closings[] = {{0}, {1}, {2}, {0, 1, 2}};
    for (const auto& closed : closings) {
        ChildSetup setup;
        setup.closed = closed;
        std::string json = Path("r.json"), svg = Path("r.svg");
        Ended e = Orvelt(dir_, {"count", kExample, "--json", json, "--svg", svg}, setup);
        std::string which;
        for (int fd : closed) which += std::to_string(fd) + " ";
        EXPECT_EQ(e.status, 0) << "closed " << which << e.err;
        EXPECT_EQ(Beginning(json).rfind("{\n  \"unit\"", 0), 0u) << "closed " << which;
        EXPECT_EQ(Beginning(svg).rfind("<?xml", 0), 0u) << "closed " << which;
    }
}

// Two runs writing the same outputs: each set is one run's. A run commits
// under a lock of its outputs' folder, so while another holds it nothing
// changes; and pairs of runs started together never leave a mixed set.
TEST_F(OutputFiles, ConcurrentRunsLeaveOneRunsSet) {
    std::string json = Path("r.json"), svg = Path("r.svg");
    int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    Child c = Start(dir_, {"count", kExample, "--json", json, "--svg", svg});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(json));
    EXPECT_FALSE(fs::exists(svg));
    flock(folder, LOCK_UN);
    close(folder);
    Ended e = Wait(c);
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(fs::exists(json) && fs::exists(svg));

    const std::string kOther = ORVELT_SOURCE_DIR "/examples/typical.json";
    const std::vector<std::string> outputs = {"--listing", Path("o.listing"), "--json", json, "--svg", svg,
                                              "--table", Path("o.csv")};
    auto run_alone = [&](const std::string& part) {
        std::vector<std::string> args = {"count", part, "-q"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        return args;
    };
    auto set_now = [&] { return Slurp(Path("o.listing")) + Slurp(json) + Slurp(svg) + Slurp(Path("o.csv")); };
    ASSERT_EQ(Orvelt(dir_, run_alone(kExample)).status, 0);
    const std::string first = set_now();
    ASSERT_EQ(Orvelt(dir_, run_alone(kOther)).status, 0);
    const std::string second = set_now();
    for (int pair = 0; pair < 30; ++pair) {
        Child a = Start(dir_, run_alone(kExample)), b = Start(dir_, run_alone(kOther));
        EXPECT_EQ(Wait(a).status, 0);
        EXPECT_EQ(Wait(b).status, 0);
        std::string now = set_now();
        ASSERT_TRUE(now == first || now == second) << "pair " << pair << ": a mixed set";
    }
}

// Output names up to the file system's longest (255 bytes) are written, new
// or replaced, and leave no temporary: the temporary and the old file's
// second name are short names of their own.
TEST_F(OutputFiles, LongNamesAreWrittenLikeAnyOther) {
    for (size_t length : {200u, 241u, 244u, 245u, 255u}) {
        std::string name = Path(std::string(length - 5, 'n') + ".json");
        for (bool existing : {false, true}) {
            if (existing) Spit(name, "old");
            Ended e = Orvelt(dir_, {"count", kExample, "-q", "--json", name});
            EXPECT_EQ(e.status, 0) << length << " " << e.err;
            EXPECT_EQ(Beginning(name).rfind("{", 0), 0u) << length;
            EXPECT_TRUE(Temporaries().empty()) << length;
        }
        fs::remove(name);
    }
}

// The folders of a chain deeper than PATH_MAX, made and removed through
// descriptors (no path names them whole).
class DeepFolder {
public:
    DeepFolder(const std::string& top, int levels) {
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < levels && fd >= 0; ++i) {
            mkdirat(fd, kName.c_str(), 0700);
            int next = openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY);
            fds_.push_back(fd);
            fd = next;
        }
        fds_.push_back(fd);
    }
    ~DeepFolder() {
        // From the bottom up: each folder's files, then the folder itself.
        for (size_t i = fds_.size(); i-- > 0;) {
            if (DIR* d = fdopendir(dup(fds_[i]))) {
                while (dirent* entry = readdir(d))
                    if (entry->d_type == DT_REG) unlinkat(fds_[i], entry->d_name, 0);
                closedir(d);
            }
            if (i > 0) unlinkat(fds_[i - 1], kName.c_str(), AT_REMOVEDIR);
            close(fds_[i]);
        }
    }
    int bottom() const { return fds_.back(); }

private:
    const std::string kName = std::string(200, 'd');
    std::vector<int> fds_;
};

// A working folder deeper than PATH_MAX takes the outputs as any other,
// and a message about a file there stays short.
TEST_F(OutputFiles, AWorkingFolderDeeperThanPathMax) {
    DeepFolder deep(dir_, 25);
    ASSERT_GE(deep.bottom(), 0);
    int part = openat(deep.bottom(), "part.json", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string bytes = Slurp(kExample);
    ASSERT_EQ(write(part, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(part);
    ChildSetup inside;
    inside.cwd_fd = deep.bottom();
    Ended e = Orvelt(dir_, {"count", "part.json", "-q", "--json", "r.json", "--svg", "r.svg"}, inside);
    EXPECT_EQ(e.status, 0) << e.err.substr(0, 300);
    struct stat st;
    EXPECT_EQ(fstatat(deep.bottom(), "r.json", &st, 0), 0);
    EXPECT_EQ(fstatat(deep.bottom(), "r.svg", &st, 0), 0);
    e = Orvelt(dir_, {"count", "part.json", "-q", "--json", "no/r.json"}, inside);
    EXPECT_EQ(e.status, 2);
    EXPECT_LT(e.err.size(), 200u) << e.err.substr(0, 300);
}

// A device that cannot be opened (`--svg /dev/tty` without a terminal) is
// refused before the work: nothing is counted or printed.
TEST_F(OutputFiles, ADeviceThatCannotBeOpenedIsRefusedAtOnce) {
    ChildSetup no_terminal;
    no_terminal.new_session = true;
    Ended e = Orvelt(dir_, {"count", kExample, "--svg", "/dev/tty"}, no_terminal);
    EXPECT_EQ(e.status, 2);
    EXPECT_TRUE(Has(e.err, "cannot write /dev/tty: No such device or address")) << e.err;
    EXPECT_EQ(e.out, "");
}

// No library the command loads may be an output: in a copied bin/, the
// plug-in, the stand-in host's libraries, the model module and orvelt itself
// are refused, and stay as they were.
TEST_F(OutputFiles, ALoadedLibraryIsNeverAnOutput) {
    std::string bin = Path("bin");
    fs::create_directory(bin);
    const std::string build = orvelt::ExecutableDir();
    const char* const kFiles[] = {"orvelt", "vesmar.so", "libufun.so", "libugopenint.so", "orvelt_model.so"};
    for (const char* f : kFiles)
        if (fs::exists(build + "/" + f)) fs::copy_file(build + "/" + f, bin + "/" + f);
    ChildSetup copied;
    copied.bin = bin;
    for (const char* f : kFiles) {
        std::string target = bin + "/" + f;
        if (!fs::exists(target)) continue;
        const std::string before = Slurp(target);
        Ended e = Orvelt(dir_, {"count", kExample, "-q", "--json", target}, copied);
        EXPECT_EQ(e.status, 2) << f << "\n" << e.err;
        EXPECT_TRUE(Has(e.err, "an output never replaces what the run reads")) << f << "\n" << e.err;
        EXPECT_TRUE(Slurp(target) == before) << f;
    }
    Ended e = Orvelt(dir_, {"count", kExample, "-q"}, copied);
    EXPECT_EQ(e.status, 0) << e.err;
}

}  // namespace

#endif
