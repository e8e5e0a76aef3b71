// Input files: read whole, and only when they are regular files within the
// size limit.
#include "../session.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace hostsim {

namespace {

SessionError NotRegular(const std::string& path, bool directory) {
    return SessionError(path + ": not a regular file (" + (directory ? "a directory" : "a device, pipe or socket") +
                        "): orvelt reads input files whole and needs their size");
}

SessionError TooLarge(const std::string& path, std::uint64_t size, std::uint64_t max_size) {
    return SessionError(path + ": " + std::to_string(size) + " bytes is more than the input size limit of " +
                        std::to_string(max_size) + " bytes (--max-input-size)");
}

// An input file open for reading, checked to be a regular file within the
// size limit. Opened without blocking (a FIFO would wait for a writer) and
// checked on the open descriptor, so what is read is what was checked.
class InputFile {
public:
    InputFile(const std::string& path, std::uint64_t max_size) {
#if defined(_WIN32)
        fd_ = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
        if (fd_ < 0) {
            int error = errno;
#if defined(_WIN32)
            struct _stat64 st;  // Windows cannot open a directory as a file
            if (_stat64(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR) throw NotRegular(path, true);
#endif
            throw SessionError(path + ": cannot open: " + std::strerror(error));
        }
#if defined(_WIN32)
        struct _stat64 st;
        bool stat_ok = _fstat64(fd_, &st) == 0;
#else
        struct stat st;
        bool stat_ok = fstat(fd_, &st) == 0;
#endif
        if (!stat_ok) Fail(SessionError(path + ": cannot read: " + std::strerror(errno)));
        if ((st.st_mode & S_IFMT) != S_IFREG) Fail(NotRegular(path, (st.st_mode & S_IFMT) == S_IFDIR));
        size_ = static_cast<std::uint64_t>(st.st_size);
        if (size_ > max_size) Fail(TooLarge(path, size_, max_size));
    }
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t size() const { return size_; }

    // Up to n bytes; 0 at the end; -1 with errno on an error.
    long Read(char* buffer, unsigned n) {
        while (true) {
#if defined(_WIN32)
            long got = _read(fd_, buffer, n);
#else
            long got = static_cast<long>(read(fd_, buffer, n));
            if (got < 0 && errno == EINTR) continue;
#endif
            return got;
        }
    }

private:
    [[noreturn]] void Fail(const SessionError& e) {
        Close();
        throw e;
    }
    void Close() {
        if (fd_ < 0) return;
#if defined(_WIN32)
        _close(fd_);
#else
        close(fd_);
#endif
        fd_ = -1;
    }
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace

void CheckInputFile(const std::string& path, std::uint64_t max_size) { InputFile file(path, max_size); }

std::string ReadInputFile(const std::string& path, std::uint64_t max_size) {
    InputFile file(path, max_size);
    std::string text;
    try {
        text.reserve(static_cast<std::size_t>(file.size()));
        char buffer[65536];
        long n;
        while ((n = file.Read(buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > max_size) throw TooLarge(path, text.size(), max_size);  // grew while being read
        }
        if (n < 0) throw SessionError(path + ": cannot read: " + std::strerror(errno));
    } catch (const std::bad_alloc&) {
        throw SessionError(path + ": not enough memory to read it (" + std::to_string(file.size()) + " bytes)");
    }
    return text;
}

}  // namespace hostsim
