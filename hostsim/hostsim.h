// The stand-in host: what the orvelt command and the tests see of it.
//
// libufun and libugopenint implement the host operations the plug-in calls
// over one host instance per process. This header is the control side: the
// session (part + scripted user + injected faults), and the
// record of everything the plug-in did, read after the run.
//
// Exported from libufun. Texts in the record are the raw Shift-JIS bytes the
// plug-in produced; decode them for display with SjisToUtf8 (hostsim/sjis.h).
// The part the host serves is the part model of part/.
#ifndef ORVELT_HOSTSIM_HOSTSIM_H
#define ORVELT_HOSTSIM_HOSTSIM_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "part/part.h"

#if defined(_WIN32)
#  if defined(HOSTSIM_BUILDING_UFUN)
#    define HOSTSIM_API __declspec(dllexport)
#  else
#    define HOSTSIM_API __declspec(dllimport)
#  endif
#else
#  define HOSTSIM_API __attribute__((visibility("default")))
#endif

namespace hostsim {

// ---- session ----

struct SelectAnswer {
    enum class Pick { List, All, Raw } pick = Pick::List;
    std::vector<int> tags;            // List: picked in this order; Raw: returned as they stand
    int response = 5;
};

struct ScriptStep {
    enum class Kind { Menu, Select } kind = Kind::Menu;
    int menu = 0;                     // Menu: the response uc1603 returns
    SelectAnswer select;              // Select
};

struct Fault {
    std::string call;                 // host operation name, e.g. "UF_CSYS_map_point"
    int nth = 1;                      // 1-based occurrence, counted from the start of the run
    int code = 0;                     // status returned instead
};

struct Session {
    bool has_part = true;             // false: no display part is open
    orvelt::part::Part part;
    std::vector<ScriptStep> script;
    std::vector<Fault> faults;
    std::map<int, std::string> messages;  // UF_get_fail_message texts by code
};

// ---- record ----

struct MenuShown {
    std::string title;                // Shift-JIS bytes
    std::vector<std::string> items;   // Shift-JIS bytes, one per slot
    int answer = 0;
};

struct DialogShown {
    std::string prompt, title;        // Shift-JIS bytes
    std::vector<int> picked;          // tags offered to the filter (or returned raw)
    std::vector<int> admitted;        // tags the dialog returned
    int response = 0;
    int count = 0;
};

struct LabelShown {
    std::string text;                 // Shift-JIS bytes
    double at[3] = {0, 0, 0};         // anchor, absolute coordinates
};

struct UndoEvent {
    std::string what;                 // "set", "undo", "delete"
    int mark = 0;
    std::string name;
    int status = 0;
};

struct HighlightEvent {
    int tag = 0;
    int on = 0;
};

struct CallTrace {
    std::string line;                 // "name(args) -> status"
};

struct Record {
    std::map<std::string, long long> calls;   // operation name -> number of calls
    std::vector<CallTrace> trace;             // only when RunOptions::trace, at most trace_limit
    long long trace_dropped = 0;              // calls past trace_limit, not kept
    std::vector<MenuShown> menus;
    std::vector<DialogShown> dialogs;
    std::vector<std::string> status;          // status line texts, in order
    std::vector<std::string> messages;        // uc1601 texts
    std::vector<LabelShown> labels;
    std::vector<UndoEvent> undo;
    std::vector<HighlightEvent> highlights;
    std::string listing;                      // listing window bytes
    std::string syslog;                       // system log bytes
    int faults_injected = 0;
    std::vector<std::string> audit;           // violations, empty when clean (filled by End)
};

struct RunOptions {
    bool trace = false;                       // keep the call trace
    // The trace keeps the first calls only: a large count makes tens of
    // millions, gigabytes of text that nobody reads whole.
    std::size_t trace_limit = 1000000;
};

// Makes `session` the host's state: part, script, faults; clears the record.
// Throws std::invalid_argument for a session built in code that the host
// cannot run (tags not positive or not unique, a fault on an unknown
// operation or one without status); loaded sessions are checked already.
HOSTSIM_API void Begin(const Session& session, const RunOptions& options = RunOptions());
// Runs the audit at the end of a run and returns the whole record.
HOSTSIM_API const Record& End();
// The record so far (during or after a run).
HOSTSIM_API const Record& CurrentRecord();

}  // namespace hostsim

#endif
