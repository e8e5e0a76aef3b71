#include "cli/library_file.h"

#include <cstdint>
#include <fstream>
#include <system_error>
#include <filesystem>
#include <vector>

#if !defined(_WIN32)
#  include <cerrno>
#  include <chrono>
#  include <csignal>
#  include <cstring>
#  include <dlfcn.h>
#  include <fcntl.h>
#  include <poll.h>
#  include <pthread.h>
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>
#  if defined(__linux__)
#    include <sys/prctl.h>
#  endif
#endif

#include "hostsim/sjis.h"

namespace orvelt {

namespace {

// The file's bytes, read little- or big-endian at any offset; reading past
// the end is an error of the file, not of this program.
class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data) : data_(std::move(data)) {}

    std::uint64_t size() const { return data_.size(); }
    bool big_endian = false;

    bool Has(std::uint64_t offset, std::uint64_t n) const { return offset <= size() && n <= size() - offset; }

    // An unsigned of `n` bytes at `offset`; the caller checked Has().
    std::uint64_t U(std::uint64_t offset, int n) const {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            std::uint64_t byte = data_[static_cast<std::size_t>(offset) + (big_endian ? i : n - 1 - i)];
            v = (v << 8) | byte;
        }
        return v;
    }

    bool StartsWith(const char* magic, std::size_t n) const {
        if (size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (data_[i] != static_cast<unsigned char>(magic[i])) return false;
        return true;
    }

private:
    std::vector<unsigned char> data_;
};

std::string PastTheEnd(const char* what, std::uint64_t end, std::uint64_t size) {
    return std::string("the file is cut short: ") + what + " ends at byte " + std::to_string(end) + ", the file has " +
           std::to_string(size);
}

// ELF: the program headers and every segment's bytes (what the loader
// maps), the section headers and every section with bytes in the file.
std::string ElfProblem(Bytes& b) {
    if (b.size() < 16) return PastTheEnd("the ELF identification", 16, b.size());
    bool wide = b.U(4, 1) == 2;
    b.big_endian = b.U(5, 1) == 2;
    const int word = wide ? 8 : 4;
    const std::uint64_t header = wide ? 64 : 52;
    if (!b.Has(0, header)) return PastTheEnd("the ELF header", header, b.size());
    std::uint64_t phoff = b.U(wide ? 0x20 : 0x1C, word), shoff = b.U(wide ? 0x28 : 0x20, word);
    std::uint64_t phentsize = b.U(wide ? 0x36 : 0x2A, 2), phnum = b.U(wide ? 0x38 : 0x2C, 2);
    std::uint64_t shentsize = b.U(wide ? 0x3A : 0x2E, 2), shnum = b.U(wide ? 0x3C : 0x30, 2);
    if (phnum > 0) {
        if (phentsize < (wide ? 56u : 32u)) return "the ELF program headers are malformed";
        if (!b.Has(phoff, phnum * phentsize)) return PastTheEnd("the program header table", phoff + phnum * phentsize, b.size());
        for (std::uint64_t i = 0; i < phnum; ++i) {
            std::uint64_t at = phoff + i * phentsize;
            std::uint64_t offset = b.U(at + (wide ? 8 : 4), word), filesz = b.U(at + (wide ? 32 : 16), word);
            if (!b.Has(offset, filesz)) return PastTheEnd("a segment", offset + filesz, b.size());
        }
    }
    if (shnum > 0) {
        if (shentsize < (wide ? 64u : 40u)) return "the ELF section headers are malformed";
        if (!b.Has(shoff, shnum * shentsize)) return PastTheEnd("the section header table", shoff + shnum * shentsize, b.size());
        const std::uint64_t kNoBits = 8;  // a section without bytes in the file (.bss)
        for (std::uint64_t i = 0; i < shnum; ++i) {
            std::uint64_t at = shoff + i * shentsize;
            if (b.U(at + 4, 4) == kNoBits) continue;
            std::uint64_t offset = b.U(at + (wide ? 24 : 16), word), size = b.U(at + (wide ? 32 : 20), word);
            if (!b.Has(offset, size)) return PastTheEnd("a section", offset + size, b.size());
        }
    }
    return std::string();
}

// PE: the DOS stub's pointer, the COFF and optional headers, the section
// table, every section's raw data, and the COFF symbol and string tables
// when the file has them (an image built with symbols ends with them, so a
// file cut short by a little loses only those).
std::string PeProblem(const Bytes& b) {
    if (!b.Has(0, 0x40)) return PastTheEnd("the DOS header", 0x40, b.size());
    std::uint64_t pe = b.U(0x3C, 4);
    if (!b.Has(pe, 24)) return PastTheEnd("the PE header", pe + 24, b.size());
    if (b.U(pe, 4) != 0x4550) return "not a PE file (no PE signature)";  // "PE\0\0"
    std::uint64_t sections = b.U(pe + 6, 2), optional = b.U(pe + 20, 2);
    std::uint64_t table = pe + 24 + optional;
    if (!b.Has(pe + 24, optional)) return PastTheEnd("the optional header", table, b.size());
    if (!b.Has(table, sections * 40)) return PastTheEnd("the section table", table + sections * 40, b.size());
    for (std::uint64_t i = 0; i < sections; ++i) {
        std::uint64_t at = table + i * 40;
        std::uint64_t raw_size = b.U(at + 16, 4), raw_at = b.U(at + 20, 4);
        if (raw_size > 0 && !b.Has(raw_at, raw_size)) return PastTheEnd("a section", raw_at + raw_size, b.size());
    }
    std::uint64_t symbols_at = b.U(pe + 12, 4), symbols = b.U(pe + 16, 4);
    if (symbols_at != 0) {
        std::uint64_t strings_at = symbols_at + symbols * 18;  // 18 bytes a symbol, then the strings' size
        if (!b.Has(strings_at, 4)) return PastTheEnd("the symbol table", strings_at + 4, b.size());
        std::uint64_t strings = b.U(strings_at, 4);  // counts its own 4 bytes
        if (!b.Has(strings_at, strings)) return PastTheEnd("the string table", strings_at + strings, b.size());
    }
    return std::string();
}

#if !defined(_WIN32)
const int kLoadFailed = 3;      // the child's exit status when dlopen said no
const int kLoadSeconds = 30;    // a library's initialisers may take this long

// The child: the library loaded with what the loader says going to `report`.
[[noreturn]] void LoadInChild(const std::string& path, const std::vector<std::string>& symbols, int report) {
    // The signals the command holds for its cleanup act on the child again.
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
#  if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#  endif
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    dup2(report, 2);  // the loader's assertions and a runtime's complaints
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        if (why) (void)!write(2, why, std::strlen(why));  // a line, well within the pipe's buffer
        _exit(kLoadFailed);
    }
    for (const std::string& name : symbols) (void)dlsym(library, name.c_str());
    dlclose(library);  // its finalisers run as when the run unloads it
    _exit(0);
}

// What the child wrote, up to 4 KiB, until it ends or the time is up.
std::string ReadReport(int fd, bool* timed_out) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLoadSeconds);
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *timed_out = true;
            return text;
        }
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        if (text.size() < sizeof buffer) text.append(buffer, static_cast<size_t>(n));
    }
}

// The first line of what the child wrote, escaped and cut, for a message.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() > 200) line = line.substr(0, 200) + "...";
    return hostsim::EscapeControls(line, false);
}
#endif

}  // namespace

std::string TrialLoadProblem(const std::string& path, const std::vector<std::string>& symbols) {
#if defined(_WIN32)
    (void)path;
    (void)symbols;
    return std::string();
#else
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::string();  // no child to try it in: loaded as it is
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string();
    }
    if (pid == 0) LoadInChild(path, symbols, fds[1]);
    close(fds[1]);
    bool timed_out = false;
    std::string report = ReadReport(fds[0], &timed_out);
    close(fds[0]);
    if (timed_out) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) return "loading it did not finish in " + std::to_string(kLoadSeconds) + " s";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
    std::string said = FirstLine(report);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kLoadFailed) return said.empty() ? "the system loader refused it" : said;
    std::string how = WIFSIGNALED(status) ? "the system loader crashed on it (" + std::string(strsignal(WTERMSIG(status))) + ")"
                                          : "loading it ended the process (exit status " +
                                                std::to_string(WEXITSTATUS(status)) + ")";
    return how + (said.empty() ? std::string() : ": " + said) + ": the file is damaged, or not a library to load here";
#endif
}

std::string LibraryFileProblem(const std::string& path) {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return ec.message();
    if (size > (std::uintmax_t(1) << 30)) return "larger than 1 GiB, which no plug-in is";
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return "the file cannot be read";
    Bytes bytes(std::move(data));
#if defined(_WIN32)
    const bool windows = true;
#else
    const bool windows = false;
#endif
    // Both checks are built everywhere, so each is compiled (and warned about) on every platform.
    if (windows) {
        if (!bytes.StartsWith("MZ", 2)) return "not a Windows DLL (no MZ header)";
        return PeProblem(bytes);
    }
    if (!bytes.StartsWith("\x7f" "ELF", 4)) return "not a shared library (no ELF header)";
    return ElfProblem(bytes);
}

}  // namespace orvelt
