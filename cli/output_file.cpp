/*
 * Tests an output path before the work, then writes the finished bytes through a sibling
 * temporary. The two functions share no state, so a write can still fail after its check passed
 * and reports its own errors.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#  include <io.h>
#  include <process.h>
#  define getpid _getpid
#  define access _access
#  define W_OK 2
#else
#  include <unistd.h>
#endif

namespace orvelt {

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // The process number keeps two processes from sharing a temporary: process 4711 writes
    // out.svg.tmp-4711.
    std::string temp = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw OutputError("cannot write " + path + ": " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved here because fclose may change errno.
    int err = errno;
    // Closing flushes buffered bytes, so a full disk may show only now; an earlier write error is
    // kept.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        throw OutputError("cannot write " + path + ": " + std::strerror(err));
    }
    std::error_code ec;
    // With an error_code, rename returns on failure and the temporary can be removed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw OutputError("cannot write " + path + ": " + ec.message());
    }
}

void CheckOutputPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    if (fs::is_directory(target, ec)) throw OutputError("cannot write " + path + ": it is a directory");
    fs::path dir = target.parent_path();
    // A bare name like out.svg has no parent.
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec))
        throw OutputError("cannot write " + path + ": no directory " + dir.string());
    if (access(dir.string().c_str(), W_OK) != 0)
        throw OutputError("cannot write " + path + ": the directory " + dir.string() + " is not writable");
}

}  // namespace orvelt
