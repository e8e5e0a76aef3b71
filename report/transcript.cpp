/*
 * Prints a recorded run as plain text, one titled section after another. WriteTranscript sets the
 * order and hands each part of the record to a helper, which only reads it and writes to the
 * stream. Shift-JIS texts pass through TerminalText on the way out; the heading and the audit
 * lines skip the conversion and are only escaped. Most sections print a placeholder when empty, so
 * a reader can tell "nothing happened" from "not reported".
 */
#include "report/transcript.h"

#include <sstream>

#include "core/responses.h"
#include "format/number_text.h"
#include "hostsim/sjis.h"

namespace orvelt {

namespace {

// The one-line form: line feeds are escaped too, so a text cannot break the list it stands in.
std::string Text(const std::string& sjis) { return TerminalText(sjis); }

std::string Quoted(const std::string& sjis) { return "\"" + Text(sjis) + "\""; }

void Section(std::ostream& out, const std::string& title) { out << "\n" << title << "\n"; }

// Tags, sixteen a line.
void WriteTags(std::ostream& out, const char* name, const std::vector<int>& tags) {
    out << "     " << name;
    if (tags.empty()) out << " (none)";
    for (size_t i = 0; i < tags.size(); ++i) {
        // Continuation lines are indented by the name's length, so with 20 tags the last four
        // stand under the first four.
        if (i > 0 && i % 16 == 0) out << "\n     " << std::string(std::char_traits<char>::length(name), ' ');
        out << ' ' << tags[i];
    }
    out << "\n";
}

// Text of a window (listing, system log), each line indented; a last line
// without its line feed is marked so that nothing of the bytes is hidden.
void WriteBlock(std::ostream& out, const std::string& sjis) {
    if (sjis.empty()) {
        out << "  (empty)\n";
        return;
    }
    // The layout is kept because the loop below splits at the line feeds.
    std::string text = TerminalText(sjis, true);
    size_t start = 0;
    // "a\nb" gives two lines, the second marked; "a\n" gives one, as start then equals the size
    // and the loop ends without an empty line.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            out << "  | " << text.substr(start) << "  (no line feed at the end)\n";
            break;
        }
        out << "  | " << text.substr(start, nl - start) << "\n";
        start = nl + 1;
    }
}

}  // namespace

// Conversion comes first, so that the escaping sees decoded characters rather than raw Shift-JIS
// bytes.
std::string TerminalText(const std::string& sjis, bool layout) {
    return hostsim::EscapeControls(hostsim::SjisToUtf8(sjis), layout);
}

void WriteTrace(std::ostream& out, const hostsim::Record& r) {
    for (const auto& t : r.trace) out << "  " << Text(t.line) << "\n";
    // The wording relies on the call counts having been printed before, as WriteCalls does.
    if (r.trace_dropped > 0)
        out << "  ... and " << r.trace_dropped << " more calls, not kept: the trace keeps the first " << r.trace.size()
            << " (the host calls above count every call)\n";
}

// Writes nothing when there are no labels; WriteTranscript adds its own "(none)".
void WriteLabels(std::ostream& out, const hostsim::Record& r) {
    for (const auto& l : r.labels)
        out << "  " << Quoted(l.text) << " at (" << Shortest(l.at[0]) << ", " << Shortest(l.at[1])
            << ", " << Shortest(l.at[2]) << ")\n";
}

namespace {

void WriteMenus(std::ostream& out, const hostsim::Record& r) {
    Section(out, "Menus (" + std::to_string(r.menus.size()) + ")");
    if (r.menus.empty()) out << "  (none)\n";
    for (size_t i = 0; i < r.menus.size(); ++i) {
        const auto& m = r.menus[i];
        out << "  " << i + 1 << ". " << Quoted(m.title) << "\n";
        // Each item is listed with the response that picks it.
        for (size_t k = 0; k < m.items.size(); ++k)
            out << "       " << k + kMenuFirstItem << "  " << Quoted(m.items[k]) << "\n";
        out << "     answer " << m.answer;
        // With three items, the answers kMenuFirstItem to kMenuFirstItem + 2 name an item. The
        // test also keeps the index below within the list.
        if (m.answer >= kMenuFirstItem && m.answer < kMenuFirstItem + static_cast<int>(m.items.size()))
            out << ": " << Quoted(m.items[m.answer - kMenuFirstItem]);
        else
            out << ": leaves the menu";
        out << "\n";
    }
}

void WriteDialogs(std::ostream& out, const hostsim::Record& r) {
    Section(out, "Selection dialogs (" + std::to_string(r.dialogs.size()) + ")");
    if (r.dialogs.empty()) out << "  (none)\n";
    for (size_t i = 0; i < r.dialogs.size(); ++i) {
        const auto& d = r.dialogs[i];
        out << "  " << i + 1 << ". title " << Quoted(d.title) << ", prompt " << Quoted(d.prompt) << "\n";
        // Both names are eight characters wide, padding included, so the two tag lists line up.
        WriteTags(out, "picked  ", d.picked);
        WriteTags(out, "returned", d.admitted);
        out << "     response " << d.response << ", " << d.count << (d.count == 1 ? " object" : " objects")
            << "\n";
    }
}

// A section of texts, one a line, or `none` when there is none.
void WriteTexts(std::ostream& out, const std::string& title, const std::vector<std::string>& texts, const char* none) {
    Section(out, title);
    if (texts.empty()) out << "  " << none << "\n";
    for (const auto& t : texts) out << "  " << Quoted(t) << "\n";
}

void WriteUndo(std::ostream& out, const hostsim::Record& r) {
    Section(out, "Undo marks");
    if (r.undo.empty()) out << "  (none)\n";
    for (const auto& u : r.undo) {
        out << "  " << u.what << " mark " << u.mark;
        if (!u.name.empty()) out << " " << Quoted(u.name);
        out << " -> " << u.status << "\n";
    }
}

void WriteCalls(std::ostream& out, const hostsim::Record& r) {
    // Summed before the section starts, because the title carries the total.
    long long total = 0;
    for (const auto& c : r.calls) total += c.second;
    Section(out, "Host calls (" + std::to_string(total) + ")");
    for (const auto& c : r.calls) out << "  " << c.first << " " << c.second << "\n";
    if (r.faults_injected > 0) out << "  faults injected: " << r.faults_injected << "\n";
    // Without kept calls the whole section is left out, heading included, instead of showing
    // "(none)".
    if (!r.trace.empty()) {
        Section(out, "Call trace");
        WriteTrace(out, r);
    }
}

}  // namespace

void WriteTranscript(std::ostream& out, const std::string& heading, const hostsim::Record& r) {
    // Without layout, a line feed in the heading is escaped and the heading stays one line.
    out << hostsim::EscapeControls(heading, false) << "\n";
    WriteMenus(out, r);
    WriteDialogs(out, r);
    WriteTexts(out, "Messages", r.messages, "(none)");
    WriteTexts(out, "Status line", r.status, "(never set)");

    Section(out, "Labels (" + std::to_string(r.labels.size()) + ")");
    if (r.labels.empty()) out << "  (none)\n";
    WriteLabels(out, r);

    Section(out, "Listing window");
    WriteBlock(out, r.listing);
    Section(out, "System log");
    WriteBlock(out, r.syslog);

    WriteUndo(out, r);
    WriteCalls(out, r);

    Section(out, "Audit");
    if (r.audit.empty()) out << "  clean\n";
    for (const auto& a : r.audit) out << "  VIOLATION: " << hostsim::EscapeControls(a, false) << "\n";
}

}  // namespace orvelt
