// Session and part files (JSON): loading with clear errors, and writing a
// part so that a model imported elsewhere can be saved as a part file.
#ifndef ORVELT_HOSTSIM_SESSION_H
#define ORVELT_HOSTSIM_SESSION_H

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

// Reads and checks a session file. Throws SessionError.
Session LoadSessionFile(const std::string& path);

// The same for text already read; `file_name` only names it in messages.
Session ParseSession(const std::string& text, const std::string& file_name);

// A part file holding `part` ({"part": {...}}), every number written in its
// shortest round-trip form so that it reads back exactly. Arcs are written
// with arc_center and matrix (no conversion); arc geometry is written for
// circles and circular edges, whatever has_arc says. Throws SessionError for
// a number that is not finite.
std::string PartToJson(const Part& part);

// Names of what an edge bounds, as part files write them: "hole", "boss",
// "blend", "other", "nothing"; "" for Unknown (not written).
const char* BoundsName(Bounds bounds);
bool ParseBounds(const std::string& name, Bounds* bounds);

// Why a hole has no circle to select: "partial arc", "rim not circular".
const char* RimlessWhyName(RimlessHole::Why why);
bool ParseRimlessWhy(const std::string& name, RimlessHole::Why* why);

}  // namespace hostsim

#endif
