// Session and part files (JSON): loading with clear errors, and writing a
// part so that a model imported elsewhere can be saved as a part file.
#ifndef ORVELT_HOSTSIM_SESSION_H
#define ORVELT_HOSTSIM_SESSION_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include "hostsim.h"

namespace hostsim {

// A session or part file that cannot be used. The message names the file,
// the place (line:column for syntax errors, a JSON path such as
// part.objects[2].matrix otherwise) and what was expected.
struct SessionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Input files are read whole; larger ones are refused unless a caller sets
// a larger limit (the command's --max-input-size).
constexpr std::uint64_t kDefaultMaxInputSize = std::uint64_t(2) << 30;  // 2 GiB

// The bytes of a regular file of at most `max_size` bytes. Throws
// SessionError naming the file: cannot open or read it, not a regular file
// (a directory, device or pipe), too large, or out of memory.
std::string ReadInputFile(const std::string& path, std::uint64_t max_size = kDefaultMaxInputSize);
// The same checks without reading, for files another reader opens. Throws SessionError.
void CheckInputFile(const std::string& path, std::uint64_t max_size = kDefaultMaxInputSize);

// Reads (as ReadInputFile) and checks a session file. Throws SessionError.
Session LoadSessionFile(const std::string& path, std::uint64_t max_size = kDefaultMaxInputSize);

// The same for text already read; `file_name` only names it in messages.
Session ParseSession(const std::string& text, const std::string& file_name);

// Why the first circle of `part` that the host cannot measure in its WCS
// (the diameter, the centre or the point at angle zero overflows a double)
// cannot, as "tag T: ...", with its index in `index`; empty when every one
// can be measured.
std::string UnmeasurableObject(const orvelt::part::Part& part, std::size_t* index);

// A part file holding `part` ({"part": {...}}), every number written in its
// shortest round-trip form so that it reads back exactly. Arcs are written
// with arc_center and matrix (no conversion); arc geometry is written for
// circles and circular edges, whatever has_arc says. Throws SessionError for
// a number that is not finite.
std::string PartToJson(const orvelt::part::Part& part);

}  // namespace hostsim

#endif
