#include "cli/model_cache.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "cli/part_bytes.h"
#include "cli/sha256.h"
#include "model/model_files.h"
#include "part/fields.h"

namespace fs = std::filesystem;

namespace orvelt {

namespace {

// The first line of every entry; a new layout of the bytes gets a new one.
// Then the entry's key, the SHA-256 of the part's bytes, and those bytes.
const char kEntryMagic[] = "orvelt model cache 2\n";
const std::size_t kHexDigits = 64;
const std::size_t kEntryHead = sizeof kEntryMagic - 1 + 2 * (kHexDigits + 1);
const char kEntrySuffix[] = ".part";
const char kTemporaryMarker[] = ".part.writing-";
const std::size_t kTemporaryLetters = 12;
// A temporary left by a command that was killed while writing it.
const auto kAbandonedAfter = std::chrono::hours(1);

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string AbsoluteOrEmpty(const std::string& path) { return fs::path(path).is_absolute() ? path : ""; }

// A name no other command writing at the same time picks.
std::string TemporaryName() {
    static std::mt19937_64 random(std::random_device{}() ^
                                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name;
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) name += kDigits[random() % 36];
    return name;
}

bool IsHex(const std::string& text, std::size_t from, std::size_t n) {
    if (text.size() < from + n) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
    return true;
}

// What the trim may remove: an entry's name (64 hex digits, ".part"), and a
// temporary of one (that, ".writing-", 12 letters). Anything else is not ours.
enum class Kind { Entry, Temporary, Foreign };
Kind KindOfName(const std::string& name) {
    if (!IsHex(name, 0, kHexDigits)) return Kind::Foreign;
    std::string rest = name.substr(kHexDigits);
    if (rest == kEntrySuffix) return Kind::Entry;
    const std::size_t marker = sizeof kTemporaryMarker - 1;
    if (rest.size() == marker + kTemporaryLetters && rest.compare(0, marker, kTemporaryMarker) == 0)
        return Kind::Temporary;
    return Kind::Foreign;
}

#if !defined(_WIN32)
// The whole file behind `fd`, which holds `size` bytes.
bool ReadAll(int fd, std::size_t size, std::string* bytes) {
    bytes->resize(size);
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, &(*bytes)[got], size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    char more;
    return ::read(fd, &more, 1) == 0;  // nothing beyond what it said it held
}

// A file or folder of this user's that nobody else may write.
std::string NotPrivate(const struct stat& st) {
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("others may write in it (mode ") + mode + ")";
    }
    return "";
}
#endif

}  // namespace

std::string ModelCacheDirectory() {
    std::string xdg = AbsoluteOrEmpty(Environment("XDG_CACHE_HOME"));
    if (!xdg.empty()) return (fs::path(xdg) / "orvelt").string();
    std::string home = AbsoluteOrEmpty(Environment("HOME"));
    if (!home.empty()) return (fs::path(home) / ".cache" / "orvelt").string();
#if defined(_WIN32)
    std::string local = AbsoluteOrEmpty(Environment("LOCALAPPDATA"));
    if (!local.empty()) return (fs::path(local) / "orvelt").string();
#endif
    return "";
}

// ---- the file hashed and read ----

#if defined(_WIN32)

HashedFile::HashedFile(const std::string& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    Sha256 content;
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        content.Add(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return;
    std::error_code ec;
    stamp_ = std::to_string(fs::file_size(path, ec)) + " " +
             std::to_string(fs::last_write_time(path, ec).time_since_epoch().count());
    digest_ = content.HexDigest();
}

HashedFile::~HashedFile() = default;

std::string HashedFile::ReadFrom() const { return ""; }

bool HashedFile::Changed() const {
    std::error_code ec;
    return stamp_ != std::to_string(fs::file_size(path_, ec)) + " " +
                         std::to_string(fs::last_write_time(path_, ec).time_since_epoch().count());
}

#else

namespace {

// What tells a write to the file: its identity, size and times (the status
// change time is set by every write and cannot be set back by a user).
std::string Stamp(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return "";
    std::ostringstream stamp;
    stamp << st.st_dev << ' ' << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.'
          << st.st_mtim.tv_nsec << ' ' << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec;
    return stamp.str();
}

}  // namespace

HashedFile::HashedFile(const std::string& path) : path_(path) {
    // Not blocking: a FIFO put at the path is refused, not waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    stamp_ = Stamp(fd_);
    Sha256 content;
    std::vector<char> block(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd_, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) break;
        content.Add(block.data(), static_cast<std::size_t>(n));
    }
    digest_ = content.HexDigest();
}

HashedFile::~HashedFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string HashedFile::ReadFrom() const {
    if (digest_.empty()) return "";
    std::string name = "/proc/self/fd/" + std::to_string(fd_);
    return ::access(name.c_str(), R_OK) == 0 ? name : "";
}

bool HashedFile::Changed() const { return digest_.empty() || Stamp(fd_) != stamp_; }

#endif

// ---- the cache ----

ModelCache::ModelCache(std::string directory, std::uint64_t max_bytes)
    : directory_(std::move(directory)), max_bytes_(max_bytes) {}

std::string ModelCache::Unsafe() const {
#if defined(_WIN32)
    return "";
#else
    struct stat st;
    if (::stat(directory_.c_str(), &st) != 0) return "";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    return NotPrivate(st);
#endif
}

std::string ModelCache::KeyOf(const std::string& digest, const std::string& path, const std::string& reader,
                              const model::ImportOptions& options) {
    // Every option that changes the part read belongs here. The reader is
    // the one the extension picks; a file without a model extension is read
    // as STEP by its content, which the digest holds.
    std::ostringstream key;
    key << "content " << digest << "\nformat " << static_cast<int>(model::ModelFormatOf(path)) << "\nreader "
        << reader << "\nunits " << static_cast<int>(options.units) << "\nraw_edges " << options.raw_edges
        << "\nread_pmi " << options.read_pmi << "\nfix_face_orientation " << options.fix_face_orientation
        << "\ndisplay_mesh " << options.display_mesh << "\nmodel_box " << options.model_box << "\n";
    // The part's records as its field lists have them: a part kept before a
    // member was added to one is never read back as if it had it.
    key << "schema " << part::SchemaText<part::Part>() << "\n";
    return Sha256Hex(key.str());
}

std::string ModelCache::EntryPath(const std::string& key) const {
    return (fs::path(directory_) / (key + kEntrySuffix)).string();
}

namespace {

// An entry's bytes, if it is a file of this user's that nobody else may
// write and no larger than the cache may hold; false otherwise.
enum class Read { Bytes, Missing, Refused };
Read ReadEntry(const std::string& path, std::uint64_t max_bytes, std::string* bytes) {
#if defined(_WIN32)
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return ec || !fs::exists(path, ec) ? Read::Missing : Read::Refused;
    if (fs::file_size(path, ec) > max_bytes + kEntryHead) return Read::Refused;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Read::Missing;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return Read::Refused;
    *bytes = std::move(text).str();
    return Read::Bytes;
#else
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Refused;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && NotPrivate(st).empty() &&
              static_cast<std::uint64_t>(st.st_size) <= max_bytes + kEntryHead &&
              ReadAll(fd, static_cast<std::size_t>(st.st_size), bytes);
    // Used now: the last to go when the folder is trimmed.
    if (ok) ::futimens(fd, nullptr);
    ::close(fd);
    return ok ? Read::Bytes : Read::Refused;
#endif
}

}  // namespace

ModelCache::Found ModelCache::Load(const std::string& key, part::Part* part, model::ImportStats* stats) const {
    std::string path = EntryPath(key), bytes;
    Read read = ReadEntry(path, max_bytes_, &bytes);
    if (read == Read::Missing) return Found::None;
    const std::size_t magic = sizeof kEntryMagic - 1;
    bool whole = read == Read::Bytes && bytes.size() >= kEntryHead && bytes.compare(0, magic, kEntryMagic) == 0 &&
                 bytes.compare(magic, kHexDigits, key) == 0 && bytes[magic + kHexDigits] == '\n' &&
                 bytes[kEntryHead - 1] == '\n';
    std::string payload = whole ? bytes.substr(kEntryHead) : "";
    if (!whole || Sha256Hex(payload) != bytes.substr(magic + kHexDigits + 1, kHexDigits) ||
        !DecodeImportedPart(payload, part, stats)) {
        std::error_code ec;
        fs::remove(path, ec);
        return Found::Damaged;
    }
#if defined(_WIN32)
    // Used now. The C library sets file times in whole seconds there: a
    // second ahead, the entry is still newer than every one written before.
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(1), ec);
#endif
    return Found::Entry;
}

bool ModelCache::MakeDirectory() const {
    std::error_code ec;
    if (fs::is_directory(directory_, ec)) return true;
#if defined(_WIN32)
    fs::create_directories(directory_, ec);
    return !ec;
#else
    // Each missing folder on the way made for this user alone, whatever the
    // umask: what a user counted is nobody else's business.
    fs::path made;
    for (const fs::path& step : fs::path(directory_)) {
        made /= step;
        if (::mkdir(made.c_str(), 0700) == 0) {
            ::chmod(made.c_str(), 0700);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return fs::is_directory(directory_, ec);
#endif
}

bool ModelCache::Store(const std::string& key, const part::Part& part, const model::ImportStats& stats) const {
    if (!MakeDirectory() || !Unsafe().empty()) return false;
    std::string payload = EncodeImportedPart(part, stats);
    if (payload.size() > max_bytes_) return false;
    std::string entry = kEntryMagic + key + "\n" + Sha256Hex(payload) + "\n" + payload;
    std::string target = EntryPath(key);
    std::string temporary = (fs::path(directory_) / (key + kTemporaryMarker + TemporaryName())).string();
    std::error_code ec;
#if defined(_WIN32)
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << entry;
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
#else
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool written = ::fchmod(fd, 0600) == 0;
    for (std::size_t at = 0; written && at < entry.size();) {
        ssize_t n = ::write(fd, entry.data() + at, entry.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) {
        fs::remove(temporary, ec);
        return false;
    }
#endif
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    Trim();
    return true;
}

void ModelCache::Trim() const {
    struct Entry {
        fs::path path;
        std::uintmax_t bytes;
        fs::file_time_type used;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        Kind kind = KindOfName(it->path().filename().string());
        std::error_code entry_ec;
        if (kind == Kind::Foreign || !it->is_regular_file(entry_ec)) continue;
        fs::file_time_type used = it->last_write_time(entry_ec);
        std::uintmax_t bytes = it->file_size(entry_ec);
        if (entry_ec) continue;
        if (kind == Kind::Temporary) {
            if (now - used > kAbandonedAfter) fs::remove(it->path(), entry_ec);
            continue;
        }
        entries.push_back({it->path(), bytes, used});
        total += bytes;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& e : entries) {
        if (total <= max_bytes_) break;
        std::error_code remove_ec;
        fs::remove(e.path, remove_ec);  // another command may have taken it already
        total -= e.bytes;
    }
}

}  // namespace orvelt
