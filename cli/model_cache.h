// Parts read from model files, kept for the next count of the same model.
//
// Reading a STEP model takes seconds; a user counts the same model again and
// again with other options, or a folder of copies of one model. Each part
// read is kept in the user's cache folder under a key of everything that
// decides it: the SHA-256 of the file's bytes, the reader its extension
// picks, the reader's build and the reading options. Not the file's name: a
// copy of the file elsewhere or under another name is the same entry (the
// part takes the name of the file counted). The bytes hashed are the bytes
// read: the file is opened once, hashed, and read through the same open
// file (HashedFile).
//
// Only this user's own folder is used: one that belongs to another user or
// that others may write in is not (Unsafe), since whoever may write there
// could make a count report holes the model does not have. Folders are made
// 0700 and entries 0600 whatever the umask. An entry is written to a
// temporary file and renamed into place, so that a reader sees a whole entry
// or none; it holds its own key and the SHA-256 of its bytes, and one that
// does not match them (or cannot be decoded, or is larger than the whole
// cache may be) is removed and the model read again. The folder is kept
// under a size: after each entry written, the entries used least recently
// go first; files of other names are never touched.
#ifndef ORVELT_CLI_MODEL_CACHE_H
#define ORVELT_CLI_MODEL_CACHE_H

#include <cstdint>
#include <string>

#include "model/import_model.h"

namespace orvelt {

const std::uint64_t kDefaultCacheSize = std::uint64_t(500) << 20;  // 500 MiB

// Where the cache lives: $XDG_CACHE_HOME/orvelt when that is an absolute
// path, else $HOME/.cache/orvelt when $HOME is one (on Windows
// %LOCALAPPDATA%/orvelt); empty when none of them is, and the command then
// keeps nothing.
std::string ModelCacheDirectory();

// A file opened once and hashed through its descriptor: the reader then
// reads the same file through it (ReadFrom), whatever happens to the path
// meanwhile, and Changed says whether the file was written to after it was
// hashed.
class HashedFile {
public:
    explicit HashedFile(const std::string& path);
    ~HashedFile();
    HashedFile(const HashedFile&) = delete;
    HashedFile& operator=(const HashedFile&) = delete;

    // The SHA-256 of the bytes, as hex; empty when the file could not be
    // opened or read as a regular file (the reader then says why).
    const std::string& digest() const { return digest_; }
    // The name that opens the same file again (/proc/self/fd/N, also in a
    // child process made with fork); empty where there is none, and the
    // path is read.
    std::string ReadFrom() const;
    // True when the file's size or times differ from when it was hashed.
    bool Changed() const;

private:
    std::string path_, digest_, stamp_;
    int fd_ = -1;
};

class ModelCache {
public:
    ModelCache(std::string directory, std::uint64_t max_bytes);

    // Why the folder may not be used: it belongs to another user, others may
    // write in it, or it is no folder; empty when it may (or does not exist
    // yet, and Store makes it).
    std::string Unsafe() const;

    // The key of a model file whose bytes have the SHA-256 `digest` and
    // whose name is `path` (its extension picks the reader), read by
    // `reader` (what identifies the reader's build) with `options`, into
    // the part's records as this build has them (part::SchemaText).
    static std::string KeyOf(const std::string& digest, const std::string& path, const std::string& reader,
                             const model::ImportOptions& options);

    enum class Found { Entry, None, Damaged };
    // Found::Entry fills *part and *stats. A damaged entry is removed.
    Found Load(const std::string& key, part::Part* part, model::ImportStats* stats) const;
    // Keeps the part under `key`, then trims the folder to its size. False
    // when it could not be kept (a full disk, a folder that cannot be made):
    // the count goes on without it.
    bool Store(const std::string& key, const part::Part& part, const model::ImportStats& stats) const;

    const std::string& directory() const { return directory_; }

private:
    std::string EntryPath(const std::string& key) const;
    bool MakeDirectory() const;
    void Trim() const;
    std::string directory_;
    std::uint64_t max_bytes_;
};

}  // namespace orvelt

#endif
