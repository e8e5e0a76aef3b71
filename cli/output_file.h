// Writing the command's output files so that nothing half-written is left:
// the bytes go to a temporary file beside the target, which is renamed over
// the target only when complete.
#ifndef ORVELT_CLI_OUTPUT_FILE_H
#define ORVELT_CLI_OUTPUT_FILE_H

#include <stdexcept>
#include <string>

namespace orvelt {

struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes `bytes` to `path` as they are (no newline translation). Throws
// OutputError naming the file and the reason; the target is then untouched.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

// Throws OutputError when `path` could not be written: its directory is
// missing or not writable, or the path is a directory. Checked before the
// work that produces the bytes, so a typo does not cost a long count.
void CheckOutputPath(const std::string& path);

}  // namespace orvelt

#endif
