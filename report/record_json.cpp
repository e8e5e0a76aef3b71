/*
 * Turns the record of a simulated host run into one JSON document, with the count's groups and
 * near misses added when a count is passed in. Record texts are held in Shift-JIS and go through
 * Text to become UTF-8 before they enter the document. RecordJson gathers the sections from the
 * helpers, and JsonText serialises the result, so a caller can add members between the two steps.
 */
#include "report/record_json.h"

#include <nlohmann/json.hpp>

#include "hostsim/sjis.h"
#include "report/hole_table.h"
#include "report/near_misses_report.h"

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;

// JSON output must be UTF-8, so a new text field of the record has to pass through here as well.
std::string Text(const std::string& sjis) { return hostsim::SjisToUtf8(sjis); }

Json TextsJson(const std::vector<std::string>& texts) {
    // Starting from an array makes an empty list come out as [] instead of null; the helpers below
    // do the same.
    Json out = Json::array();
    for (const auto& t : texts) out.push_back(Text(t));
    return out;
}

Json MenusJson(const hostsim::Record& r) {
    Json menus = Json::array();
    for (const auto& m : r.menus) menus.push_back({{"title", Text(m.title)}, {"items", TextsJson(m.items)}, {"answer", m.answer}});
    return menus;
}

Json DialogsJson(const hostsim::Record& r) {
    Json dialogs = Json::array();
    for (const auto& d : r.dialogs)
        dialogs.push_back({{"prompt", Text(d.prompt)},
                           {"title", Text(d.title)},
                           {"picked", d.picked},
                           {"admitted", d.admitted},
                           {"response", d.response},
                           {"count", d.count}});
    return dialogs;
}

Json LabelsJson(const hostsim::Record& r) {
    Json labels = Json::array();
    // The three coordinates become a plain array, in the order x, y, z of the indices 0 to 2.
    for (const auto& l : r.labels) labels.push_back({{"text", Text(l.text)}, {"at", {l.at[0], l.at[1], l.at[2]}}});
    return labels;
}

Json UndoJson(const hostsim::Record& r) {
    Json undo = Json::array();
    for (const auto& u : r.undo)
        undo.push_back({{"what", u.what}, {"mark", u.mark}, {"name", Text(u.name)}, {"status", u.status}});
    return undo;
}

Json HighlightsJson(const hostsim::Record& r) {
    Json highlights = Json::array();
    for (const auto& h : r.highlights) highlights.push_back({{"tag", h.tag}, {"on", h.on}});
    return highlights;
}

Json TraceJson(const hostsim::Record& r) {
    Json trace = Json::array();
    for (const auto& t : r.trace) trace.push_back(Text(t.line));
    return trace;
}

}  // namespace

Json RecordJson(const hostsim::Record& r, const CountResult* count) {
    Json j;
    // Made an object up front, so a run without calls gives {} and not null.
    Json calls = Json::object();
    for (const auto& c : r.calls) calls[c.first] = c.second;
    j["calls"] = calls;
    j["menus"] = MenusJson(r);
    j["dialogs"] = DialogsJson(r);
    j["status"] = TextsJson(r.status);
    j["messages"] = TextsJson(r.messages);
    j["labels"] = LabelsJson(r);
    j["listing"] = Text(r.listing);
    j["syslog"] = Text(r.syslog);
    j["undo"] = UndoJson(r);
    j["highlights"] = HighlightsJson(r);
    j["faults_injected"] = r.faults_injected;
    j["audit"] = r.audit;
    // A run without a trace has no "trace" key at all, and the number of dropped calls is given
    // only beside a trace.
    if (!r.trace.empty()) {
        j["trace"] = TraceJson(r);
        if (r.trace_dropped > 0) j["trace_dropped"] = r.trace_dropped;  // calls past the trace's limit
    }
    // A null count leaves these three keys out, which differs from a count that found nothing. An
    // empty unit is written as null.
    if (count) {
        j["unit"] = count->unit.empty() ? Json(nullptr) : Json(count->unit);
        j["groups"] = GroupsJson(*count);
        j["near_misses"] = NearMissesJson(count->near_misses);
    }
    return j;
}

// Indents by two spaces, keeps non-ASCII characters as they are instead of escaping them, and ends
// with a newline.
std::string JsonText(const Json& document) {
    // Texts are decoded already; replace rather than throw should a byte slip through.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RecordToJson(const hostsim::Record& r, const CountResult* count) { return JsonText(RecordJson(r, count)); }

}  // namespace orvelt
