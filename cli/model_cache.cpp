#include "cli/model_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "cli/part_bytes.h"
#include "cli/sha256.h"

namespace fs = std::filesystem;

namespace orvelt {

namespace {

// The first line of every entry; a new layout of the bytes gets a new one.
const char kEntryMagic[] = "orvelt model cache 1\n";
const char kEntrySuffix[] = ".part";
const char kTemporaryMarker[] = ".part.writing-";
// A temporary left by a command that was killed while writing it.
const auto kAbandonedAfter = std::chrono::hours(1);

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool ReadWhole(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    *bytes = std::move(text).str();
    return true;
}

// A name no other command writing at the same time picks.
std::string TemporaryName() {
    static std::mt19937_64 random(std::random_device{}() ^
                                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name;
    for (int i = 0; i < 12; ++i) name += kDigits[random() % 36];
    return name;
}

}  // namespace

std::string ModelCacheDirectory() {
    std::string xdg = Environment("XDG_CACHE_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "orvelt").string();
    std::string home = Environment("HOME");
    if (!home.empty()) return (fs::path(home) / ".cache" / "orvelt").string();
#if defined(_WIN32)
    std::string local = Environment("LOCALAPPDATA");
    if (!local.empty()) return (fs::path(local) / "orvelt").string();
#endif
    return "";
}

ModelCache::ModelCache(std::string directory, std::uint64_t max_bytes)
    : directory_(std::move(directory)), max_bytes_(max_bytes) {}

std::string ModelCache::KeyOf(const std::string& path, const std::string& reader,
                              const hostsim::ImportOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    Sha256 content;
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        content.Add(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return "";
    // Every option that changes the part read belongs here.
    std::ostringstream key;
    key << "content " << content.HexDigest() << "\nname " << fs::path(path).filename().string() << "\nreader "
        << reader << "\nunits " << static_cast<int>(options.units) << "\nraw_edges " << options.raw_edges
        << "\nread_pmi " << options.read_pmi << "\nfix_face_orientation " << options.fix_face_orientation << "\n";
    return Sha256Hex(key.str());
}

std::string ModelCache::EntryPath(const std::string& key) const {
    return (fs::path(directory_) / (key + kEntrySuffix)).string();
}

ModelCache::Found ModelCache::Load(const std::string& key, hostsim::Part* part, hostsim::ImportStats* stats) const {
    std::string path = EntryPath(key), bytes;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || !ReadWhole(path, &bytes)) return Found::None;
    // The magic line, the digest of the rest and a line feed, then the rest.
    const std::size_t magic = sizeof kEntryMagic - 1, head = magic + 64 + 1;
    bool whole = bytes.size() >= head && bytes.compare(0, magic, kEntryMagic) == 0 && bytes[head - 1] == '\n';
    std::string payload = whole ? bytes.substr(head) : "";
    if (!whole || Sha256Hex(payload) != bytes.substr(magic, 64) || !DecodeImportedPart(payload, part, stats)) {
        fs::remove(path, ec);
        return Found::Damaged;
    }
    // Used now: the last to go when the folder is trimmed.
    auto now = fs::file_time_type::clock::now();
#if defined(_WIN32)
    // The C library sets file times in whole seconds there: a second ahead,
    // the entry is still newer than every one written before it.
    now += std::chrono::seconds(1);
#endif
    fs::last_write_time(path, now, ec);
    return Found::Entry;
}

bool ModelCache::Store(const std::string& key, const hostsim::Part& part, const hostsim::ImportStats& stats) const {
    std::error_code ec;
    if (!fs::is_directory(directory_, ec)) {
        fs::create_directories(directory_, ec);
        if (ec) return false;
        // What a user counted is nobody else's business.
        fs::permissions(directory_, fs::perms::owner_all, ec);
    }
    std::string payload = EncodeImportedPart(part, stats);
    if (payload.size() > max_bytes_) return false;
    std::string target = EntryPath(key);
    std::string temporary = (fs::path(directory_) / (key + kTemporaryMarker + TemporaryName())).string();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << kEntryMagic << Sha256Hex(payload) << '\n' << payload;
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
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
        std::string name = it->path().filename().string();
        std::error_code entry_ec;
        fs::file_time_type used = it->last_write_time(entry_ec);
        std::uintmax_t bytes = it->file_size(entry_ec);
        if (entry_ec || !it->is_regular_file(entry_ec)) continue;
        if (name.find(kTemporaryMarker) != std::string::npos) {
            if (now - used > kAbandonedAfter) fs::remove(it->path(), entry_ec);
            continue;
        }
        if (name.size() < sizeof kEntrySuffix || name.compare(name.size() - (sizeof kEntrySuffix - 1), std::string::npos,
                                                              kEntrySuffix) != 0)
            continue;  // not ours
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
