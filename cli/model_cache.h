// Parts read from model files, kept for the next count of the same model.
//
// Reading a STEP model takes seconds; a user counts the same model again and
// again with other options. Each part read is kept in the user's cache
// folder under a key of everything that decides it: the SHA-256 of the
// file's bytes, the file's name (its extension picks the reader, its stem
// names the part), the reader's build and the reading options. An entry is
// written to a temporary file and renamed into place, so that a reader sees
// a whole entry or none; it carries the SHA-256 of its own bytes, and one
// that does not match them (or cannot be decoded) is removed and the model
// read again. The folder is kept under a size: after each entry written, the
// entries used least recently go first.
#ifndef ORVELT_CLI_MODEL_CACHE_H
#define ORVELT_CLI_MODEL_CACHE_H

#include <cstdint>
#include <string>

#include "model/import_model.h"

namespace orvelt {

const std::uint64_t kDefaultCacheSize = std::uint64_t(500) << 20;  // 500 MiB

// Where the cache lives: $XDG_CACHE_HOME/orvelt when that is an absolute
// path, else $HOME/.cache/orvelt (on Windows %LOCALAPPDATA%/orvelt); empty
// when none of them is set, and the command then keeps nothing.
std::string ModelCacheDirectory();

class ModelCache {
public:
    ModelCache(std::string directory, std::uint64_t max_bytes);

    // The key of the model at `path` read by `reader` (what identifies the
    // reader's build) with `options`; empty when the file cannot be read
    // (the reader then says why).
    static std::string KeyOf(const std::string& path, const std::string& reader,
                             const hostsim::ImportOptions& options);

    enum class Found { Entry, None, Damaged };
    // Found::Entry fills *part and *stats. A damaged entry is removed.
    Found Load(const std::string& key, hostsim::Part* part, hostsim::ImportStats* stats) const;
    // Keeps the part under `key`, then trims the folder to its size. False
    // when it could not be kept (a full disk, a folder that cannot be made):
    // the count goes on without it.
    bool Store(const std::string& key, const hostsim::Part& part, const hostsim::ImportStats& stats) const;

    const std::string& directory() const { return directory_; }

private:
    std::string EntryPath(const std::string& key) const;
    void Trim() const;
    std::string directory_;
    std::uint64_t max_bytes_;
};

}  // namespace orvelt

#endif
