// The readable transcript of a run (orvelt run), UTF-8: the menus as shown
// with the answers, the selection dialogs, messages, status texts, labels,
// the listing window, the system log, the undo marks, the host calls and the
// audit, section by section in the order they happened. Control characters
// in any text are shown escaped.
#ifndef ORVELT_REPORT_TRANSCRIPT_H
#define ORVELT_REPORT_TRANSCRIPT_H

#include <ostream>
#include <string>

#include "hostsim/hostsim.h"

namespace orvelt {

// `heading`: first line, naming the session. Labels are listed one a line.
void WriteTranscript(std::ostream& out, const std::string& heading, const hostsim::Record& record);

// The labels alone, one a line: `  "text" at (x, y, z)`; used by count too.
void WriteLabels(std::ostream& out, const hostsim::Record& record);

// The call trace, one call a line, then how many calls it did not keep.
void WriteTrace(std::ostream& out, const hostsim::Record& record);

// The plug-in's Shift-JIS bytes as UTF-8 fit for a terminal: control
// characters escaped, so text from a part file or the plug-in can print but
// never steer the terminal. `layout` keeps line feeds and tabs (a window's
// text).
std::string TerminalText(const std::string& sjis, bool layout = false);

}  // namespace orvelt

#endif
