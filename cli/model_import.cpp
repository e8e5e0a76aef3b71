#include "model_import.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#if !defined(_WIN32)
#  include <csignal>
#  include <cstdlib>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

#include "dynamic_library.h"
#include "output_files.h"

namespace orvelt {

#if !defined(_WIN32)
namespace {

// OpenCASCADE's readers can crash on damaged files (the fuzzers found STEP
// files that overflow the stack or dereference a dangling entity inside
// ReadFile). A crash must not take the command down with it: the model is
// read in a child process, which sends the progress texts and the part back
// through a pipe, and a child that dies becomes an error naming the file.

static_assert(std::is_trivially_copyable<hostsim::Object>::value, "objects travel through the pipe as bytes");
static_assert(std::is_trivially_copyable<hostsim::RimlessHole>::value, "so do rimless holes");


enum : char { kProgress = 'P', kError = 'E', kResult = 'R' };

bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteText(int fd, const std::string& text) {
    uint64_t n = text.size();
    return WriteAll(fd, &n, sizeof n) && WriteAll(fd, text.data(), text.size());
}

bool ReadText(int fd, std::string* text) {
    uint64_t n = 0;
    if (!ReadAll(fd, &n, sizeof n) || n > (1ULL << 32)) return false;
    text->resize(static_cast<size_t>(n));
    return ReadAll(fd, &(*text)[0], text->size());
}

template <typename T>
bool WriteArray(int fd, const std::vector<T>& v) {
    uint64_t n = v.size();
    return WriteAll(fd, &n, sizeof n) && WriteAll(fd, v.data(), n * sizeof(T));
}

template <typename T>
bool ReadArray(int fd, std::vector<T>* v) {
    uint64_t n = 0;
    if (!ReadAll(fd, &n, sizeof n) || n > (1ULL << 40) / sizeof(T)) return false;
    v->resize(static_cast<size_t>(n));
    return ReadAll(fd, v->data(), v->size() * sizeof(T));
}

bool WriteTexts(int fd, const std::vector<std::string>& texts) {
    uint64_t n = texts.size();
    bool ok = WriteAll(fd, &n, sizeof n);
    for (const std::string& t : texts) ok = ok && WriteText(fd, t);
    return ok;
}

bool ReadTexts(int fd, std::vector<std::string>* texts) {
    uint64_t n = 0;
    if (!ReadAll(fd, &n, sizeof n) || n > (1u << 20)) return false;
    texts->resize(static_cast<size_t>(n));
    for (std::string& t : *texts)
        if (!ReadText(fd, &t)) return false;
    return true;
}

// The child's side: import, then one error or result record.
[[noreturn]] void ImportInChild(int fd, ImportModelFn import, const std::string& path,
                                const hostsim::ImportOptions& options) {
    hostsim::ImportOptions child_options = options;
    child_options.progress = [fd](const std::string& text) {
        char tag = kProgress;
        WriteAll(fd, &tag, 1) && WriteText(fd, text);
    };
    hostsim::Part part;
    hostsim::ImportStats stats;
    std::string error;
    bool ok = false;
    if (import(path.c_str(), &child_options, &part, &stats, &error) != 0) {
        char tag = kError;
        ok = WriteAll(fd, &tag, 1) && WriteText(fd, error);
    } else {
        char tag = kResult;
        int32_t counts[7] = {stats.solids,      stats.edges,       stats.circular_edges, stats.free_circles,
                             stats.arcs_joined, stats.hole_rims,   stats.rimless_holes};
        ok = WriteAll(fd, &tag, 1) && WriteText(fd, stats.unit) && WriteAll(fd, counts, sizeof counts) &&
             WriteText(fd, part.name) && WriteAll(fd, &part.wcs, sizeof part.wcs) && WriteArray(fd, part.objects) &&
             WriteArray(fd, part.rimless_holes) && WriteTexts(fd, stats.warnings);
    }
    _exit(ok ? 0 : 1);  // no atexit handlers or destructors of the parent's state
}

// A private directory (mkdtemp, mode 0700) for the reader's scratch files,
// removed with what is in it when the read ends, whatever the child did.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string pattern = (base / "orvelt-read-XXXXXX").string();
        if (!mkdtemp(&pattern[0])) return;
        path_ = pattern;
        RemoveOnSignal(path_);
    }
    ~ScratchDirectory() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        ForgetTemporaryDirectory(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;  // empty when none could be made: the reader makes its own
};

hostsim::Part ImportIsolated(ImportModelFn import, const std::string& path, const hostsim::ImportOptions& options,
                             hostsim::ImportStats* stats) {
    ScratchDirectory scratch;
    hostsim::ImportOptions child_options = options;
    child_options.scratch_dir = scratch.path();
    int fds[2];
    if (pipe(fds) != 0) throw ModelError(path + ": cannot start the model reader: " + std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw ModelError(path + ": cannot start the model reader: " + std::strerror(errno));
    }
    if (pid == 0) {
        RestoreSignalsInChild();
        close(fds[0]);
        ImportInChild(fds[1], import, path, child_options);
    }
    close(fds[1]);

    hostsim::Part part;
    hostsim::ImportStats got;
    std::string error;
    bool have_result = false, have_error = false, broken = false;
    char tag;
    while (!broken && !have_result && !have_error && ReadAll(fds[0], &tag, 1)) {
        std::string text;
        if (tag == kProgress && ReadText(fds[0], &text)) {
            if (options.progress) options.progress(text);
        } else if (tag == kError && ReadText(fds[0], &error)) {
            have_error = true;
        } else if (tag == kResult) {
            int32_t counts[7] = {0, 0, 0, 0, 0, 0, 0};
            broken = !(ReadText(fds[0], &got.unit) && ReadAll(fds[0], counts, sizeof counts) &&
                       ReadText(fds[0], &part.name) && ReadAll(fds[0], &part.wcs, sizeof part.wcs) &&
                       ReadArray(fds[0], &part.objects) && ReadArray(fds[0], &part.rimless_holes) &&
                       ReadTexts(fds[0], &got.warnings));
            got.solids = counts[0];
            got.edges = counts[1];
            got.circular_edges = counts[2];
            got.free_circles = counts[3];
            got.arcs_joined = counts[4];
            got.hole_rims = counts[5];
            got.rimless_holes = counts[6];
            have_result = !broken;
        } else {
            broken = true;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (have_error) throw ModelError(error);
    if (!have_result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string how = WIFSIGNALED(status) ? std::string(strsignal(WTERMSIG(status)))
                                              : "exit status " + std::to_string(WEXITSTATUS(status));
        throw ModelError(path + ": the model reader crashed on this file (" + how +
                         "): the file is damaged, or holds something the reader cannot handle");
    }
    if (stats) *stats = got;
    return part;
}

}  // namespace
#endif

hostsim::Part ImportModelFile(const std::string& path, const hostsim::ImportOptions& options,
                              hostsim::ImportStats* stats) {
#if defined(_WIN32)
    const std::string module = ExecutableDir() + "\\orvelt_model.dll";
#else
    const std::string module = ExecutableDir() + "/orvelt_model.so";
#endif
    std::string error;
    // Loaded once and kept for the life of the process.
    static void* library = OpenLibrary(module, &error);
    ImportModelFn import = library ? reinterpret_cast<ImportModelFn>(FindSymbol(library, ORVELT_IMPORT_MODEL_SYMBOL))
                                   : nullptr;
    if (!import)
        throw ModelError(path + ": this build cannot read model files (it was built without OpenCASCADE, "
                         "or " + module + " is missing); an orvelt built with it can convert the model: "
                         "orvelt import MODEL -o part.json");
#if defined(_WIN32)
    hostsim::Part part;
    if (import(path.c_str(), &options, &part, stats, &error) != 0) throw ModelError(error);
    return part;
#else
    return ImportIsolated(import, path, options, stats);
#endif
}

}  // namespace orvelt
