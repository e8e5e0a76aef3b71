// The readable transcript of a run (orvelt run), UTF-8: the menus as shown
// with the answers, the selection dialogs, messages, status texts, labels,
// the listing window, the system log, the undo marks, the host calls and the
// audit, section by section in the order they happened.
#ifndef ORVELT_CLI_TRANSCRIPT_H
#define ORVELT_CLI_TRANSCRIPT_H

#include <ostream>
#include <string>

#include "hostsim/hostsim.h"

namespace orvelt {

// `heading`: first line, naming the session. Labels are listed one a line.
void WriteTranscript(std::ostream& out, const std::string& heading, const hostsim::Record& record);

// The labels alone, one a line: `  "text" at (x, y, z)`; used by count too.
void WriteLabels(std::ostream& out, const hostsim::Record& record);

}  // namespace orvelt

#endif
