// Loading session and part files.
//
// The file is read whole (a regular file, within a size limit), checked for
// NUL bytes, then parsed by a SAX handler that builds the document while it
// refuses duplicate members (one lookup in the object being built, so the
// parse stays linear) and hands each element of part.objects to the reader
// as soon as it is complete, so a large part never exists as a document.
// The rest is read member by member with the JSON path of each value at
// hand, so every error names the file, the place and what was expected.
// Members whose names start with "_" are notes and ignored. Quoted input in
// messages is cut at 80 characters with its control characters escaped.
//
// Here: script, faults and messages, entry points. The part's records are
// read through their field lists in part_reader.cpp; the JSON document and
// its messages' quoting and paths are in json_reader.{h,cpp}, the typed
// member reader in member_reader.h, reading input files within their size
// limit in input_file.cpp.
#include "../session.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "../number_text.h"
#include "../operations.h"
#include "../sjis.h"
#include "json_reader.h"
#include "member_reader.h"
#include "part/part_geometry.h"
#include "part_reader.h"

namespace hostsim {

using namespace orvelt::part;

namespace {

using namespace session_detail;

// ---- script ----

void ReadSelect(const Reader& r, const json& j, const std::string& path, const std::unordered_set<int>& tags,
                SelectAnswer& a) {
    r.Members(j, path, {"pick", "raw", "response"});
    const json* pick = Find(j, "pick");
    const json* raw = Find(j, "raw");
    if (pick && raw) r.Fail(path, "give either \"pick\" or \"raw\", not both");
    if (pick) {
        std::string at = Child(path, "pick");
        if (pick->is_string() && pick->get_ref<const std::string&>() == "all") {
            a.pick = SelectAnswer::Pick::All;
        } else if (pick->is_array()) {
            for (std::size_t i = 0; i < pick->size(); ++i) {
                int tag = r.Int((*pick)[i], Index(at, i));
                if (!tags.count(tag))
                    r.Fail(Index(at, i), "tag " + std::to_string(tag) + " is not an object of the part");
                a.tags.push_back(tag);
            }
        } else {
            r.Fail(at, "expected an array of tags or \"all\", got " + Describe(*pick));
        }
    }
    if (raw) {
        std::string at = Child(path, "raw");
        r.Array(*raw, at, "tags");
        a.pick = SelectAnswer::Pick::Raw;
        for (std::size_t i = 0; i < raw->size(); ++i) a.tags.push_back(r.Int((*raw)[i], Index(at, i)));
    }
    if (const json* v = Find(j, "response")) a.response = r.Int(*v, Child(path, "response"));
}

void ReadScript(const Reader& r, const json& j, Session& session) {
    const json& script = r.Array(j, "script", "answers");
    std::unordered_set<int> tags;
    for (const Object& o : session.part.objects) tags.insert(o.tag);
    for (std::size_t i = 0; i < script.size(); ++i) {
        std::string path = Index("script", i);
        const json& s = script[i];
        const char* expected = "expected {\"menu\": N} or {\"select\": {...}}";
        if (!s.is_object()) r.Fail(path, std::string(expected) + ", got " + Describe(s));
        int answers = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& key = it.key();
            if (!key.empty() && key[0] == '_') continue;
            if (key != "menu" && key != "select")
                r.Fail(path, "unknown answer " + Quote(key) + " (" + expected + ")");
            ++answers;
        }
        if (answers == 0) r.Fail(path, std::string("empty answer (") + expected + ")");
        if (answers > 1) r.Fail(path, "an answer is either \"menu\" or \"select\", not both");
        ScriptStep step;
        if (const json* menu = Find(s, "menu")) {
            step.kind = ScriptStep::Kind::Menu;
            step.menu = r.Int(*menu, Child(path, "menu"));
        } else {
            step.kind = ScriptStep::Kind::Select;
            ReadSelect(r, *Find(s, "select"), Child(path, "select"), tags, step.select);
        }
        session.script.push_back(step);
    }
}

// ---- faults and messages ----

void ReadFaults(const Reader& r, const json& j, Session& session) {
    const json& faults = r.Array(j, "faults", "faults");
    std::map<std::pair<std::string, int>, std::size_t> first;  // (call, nth) -> index
    for (std::size_t i = 0; i < faults.size(); ++i) {
        std::string path = Index("faults", i);
        const json& f = faults[i];
        r.Members(f, path, {"call", "nth", "code"});
        Fault fault;
        const json* call = Find(f, "call");
        if (!call) r.Fail(path, "missing member \"call\" (a host operation name)");
        fault.call = r.String(*call, Child(path, "call"));
        const OperationInfo* op = FindOperation(fault.call.c_str());
        if (op == nullptr)
            r.Fail(Child(path, "call"), "unknown operation " + Quote(fault.call) +
                                            " (expected a host operation such as \"UF_CSYS_map_point\")");
        if (!op->returns_status)
            r.Fail(Child(path, "call"), Quote(fault.call) + " returns no status, so it cannot be failed");
        if (const json* nth = Find(f, "nth"))
            fault.nth = static_cast<int>(r.Integer(*nth, Child(path, "nth"), 1, INT_MAX,
                                                   "a call number of 1 or more"));
        const json* code = Find(f, "code");
        if (!code) r.Fail(path, "missing member \"code\" (the status to return)");
        fault.code = r.Int(*code, Child(path, "code"));
        if (fault.code == 0) r.Fail(Child(path, "code"), "a fault needs a non-zero code");
        auto seen = first.emplace(std::make_pair(fault.call, fault.nth), i);
        if (!seen.second)
            r.Fail(path, "call " + std::to_string(fault.nth) + " of " + fault.call + " is already failed by " +
                             Index("faults", seen.first->second));
        session.faults.push_back(fault);
    }
}

void ReadMessages(const Reader& r, const json& j, Session& session) {
    if (!j.is_object()) r.Fail("messages", "expected an object of texts by error code, got " + Describe(j));
    std::map<int, std::string> keys;  // code -> the key that gave it
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '_') continue;
        std::string path = "messages[" + Quote(key) + "]";
        long long code = 0;
        auto res = std::from_chars(key.data(), key.data() + key.size(), code);
        if (key.empty() || res.ec != std::errc() || res.ptr != key.data() + key.size() ||
            code < INT_MIN || code > INT_MAX)
            r.Fail("messages", "key " + Quote(key) + " is not an error code (expected an integer such as \"1011\")");
        auto seen = keys.emplace(static_cast<int>(code), key);
        if (!seen.second)
            r.Fail(path, "error code " + std::to_string(code) + " already has a text, under the key " +
                             Quote(seen.first->second));
        session.messages[static_cast<int>(code)] = Utf8ToSjis(r.String(it.value(), path));
    }
}

Session Parse(const std::string& text, const std::string& file_name) {
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        throw SessionError(Place(text, file_name, nul) + ": a NUL byte: a session or part file is JSON text");

    Reader r(file_name);
    Session session;
    ObjectsReader objects(r, session.part);
    DocumentBuilder builder(file_name, std::ref(objects));
    json::sax_parse(text, &builder);
    if (builder.failed)
        throw SessionError(Place(text, file_name, builder.error_offset) + ": not valid JSON: " + builder.error);

    const json& root = builder.Root();
    r.Members(root, "", {"part", "script", "faults", "messages"});
    const json* part = Find(root, "part");
    if (!part || part->is_null()) {
        session.has_part = false;
    } else {
        ReadPart(r, *part, "part", session.part);
        objects.CheckRoomForHostTags();
    }
    if (const json* v = Find(root, "script")) ReadScript(r, *v, session);
    if (const json* v = Find(root, "faults")) ReadFaults(r, *v, session);
    if (const json* v = Find(root, "messages")) ReadMessages(r, *v, session);
    return session;
}

}  // namespace

// ---- entry points ----

std::string UnmeasurableObject(const Part& part, std::size_t* index) {
    auto finite = [](const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); };
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const Object& o = part.objects[i];
        if (!o.has_arc) continue;
        *index = i;
        std::string tag = "tag " + std::to_string(o.tag);
        if (!std::isfinite(2 * o.radius))
            return tag + ": the diameter of radius " + ShortestText(o.radius) + " is out of range";
        // The centre, and the point at angle zero where its label goes, in
        // absolute and in WCS coordinates.
        double local[2][3] = {{o.arc_center[0], o.arc_center[1], o.arc_center[2]},
                              {o.arc_center[0] + o.radius, o.arc_center[1], o.arc_center[2]}};
        for (const double* p : local) {
            double absolute[3], wcs[3];
            LocalToAbsolute(o.matrix, p, absolute);
            AbsoluteToWcs(part.wcs, absolute, wcs);
            if (!finite(p) || !finite(absolute) || !finite(wcs))
                return tag + ": its position in WCS coordinates is out of range";
        }
    }
    return std::string();
}

Session ParseSession(const std::string& text, const std::string& file_name) {
    try {
        return Parse(text, file_name);
    } catch (const std::bad_alloc&) {
        throw SessionError(file_name + ": not enough memory to load it (" + std::to_string(text.size()) + " bytes)");
    }
}

Session LoadSessionFile(const std::string& path, std::uint64_t max_size) {
    return ParseSession(ReadInputFile(path, max_size), path);
}

}  // namespace hostsim
