// Loading session and part files.
//
// The JSON is parsed first (syntax errors carry line and column, duplicate
// members are refused), then read member by member with the JSON path of
// each value at hand, so every error names the file, the place and what was
// expected. Members whose names start with "_" are notes and ignored.
//
// Sections: messages and paths, the reader, part, script, faults, messages,
// entry points.
#include "../session.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "../number_text.h"
#include "../operations.h"
#include "../part_geometry.h"
#include "../sjis.h"

namespace hostsim {

namespace {

using json = nlohmann::json;

// ---- messages and paths ----

std::string Child(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// What a value is, for "expected X, got Y".
std::string Describe(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "the integer " + j.dump();
    case json::value_t::number_float: return "the number " + ShortestText(j.get<double>());
    case json::value_t::string: {
        std::string s = j.get<std::string>();
        if (s.size() > 40) s = s.substr(0, 40) + "...";
        return "the string \"" + s + "\"";
    }
    case json::value_t::array:
        return j.empty() ? "an empty array" : "an array of " + std::to_string(j.size()) +
                                                  (j.size() == 1 ? " value" : " values");
    case json::value_t::object: return "an object";
    default: return "a value of another type";
    }
}

// Thrown from the parser callback, turned into a SessionError with the file.
struct DuplicateMember {
    std::string path, key;
};

// Tracks the JSON path during parsing so that a duplicate member can be
// named; the plain parser would silently keep the last one.
class PathTracker {
public:
    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            ElementStarts();
            frames_.push_back(Frame{true, -1, {}, {}});
            break;
        case json::parse_event_t::array_start:
            ElementStarts();
            frames_.push_back(Frame{false, -1, {}, {}});
            break;
        case json::parse_event_t::key: {
            Frame& f = frames_.back();
            std::string key = parsed.get<std::string>();
            if (!f.keys.insert(key).second) throw DuplicateMember{Path(), key};
            f.key = key;
            break;
        }
        case json::parse_event_t::value:
            ElementStarts();
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            frames_.pop_back();
            break;
        }
        return true;
    }

private:
    struct Frame {
        bool object;
        long long index;             // arrays: index of the current element
        std::string key;             // objects: the current member
        std::set<std::string> keys;
    };
    void ElementStarts() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    }
    // Path of the innermost open object or array: each enclosing frame adds
    // its current member name or element index.
    std::string Path() const {
        std::string path;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i)
            path = frames_[i].object ? Child(path, frames_[i].key) : Index(path, frames_[i].index);
        return path;
    }
    std::vector<Frame> frames_;
};

// ---- the reader ----

class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw SessionError(file_ + ": " + (path.empty() ? std::string("top level") : path) + ": " +
                           what);
    }

    // `j` must be an object whose members are among `allowed` (or notes).
    void Members(const json& j, const std::string& path,
                 std::initializer_list<const char*> allowed) const {
        if (!j.is_object()) Fail(path, "expected an object, got " + Describe(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (!key.empty() && key[0] == '_') continue;
            bool known = false;
            for (const char* a : allowed) known = known || key == a;
            if (known) continue;
            std::string list;
            for (const char* a : allowed) list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
            Fail(path, "unknown member \"" + key + "\" (expected " + list + ")");
        }
    }

    double Number(const json& j, const std::string& path) const {
        if (!j.is_number()) Fail(path, "expected a number, got " + Describe(j));
        double v = j.get<double>();
        if (!std::isfinite(v)) Fail(path, "the number is out of range");
        return v;
    }

    long long Integer(const json& j, const std::string& path, long long lo, long long hi,
                      const char* expected = "an integer") const {
        if (!j.is_number_integer()) Fail(path, std::string("expected ") + expected + ", got " + Describe(j));
        long long v;
        if (j.is_number_unsigned()) {
            unsigned long long u = j.get<unsigned long long>();
            v = u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
        } else {
            v = j.get<long long>();
        }
        if (v < lo || v > hi) Fail(path, std::string("expected ") + expected + ", got " + Describe(j));
        return v;
    }

    int Int(const json& j, const std::string& path) const {
        return static_cast<int>(Integer(j, path, INT_MIN, INT_MAX, "a 32-bit integer"));
    }

    void Numbers(const json& j, const std::string& path, double* out, std::size_t n) const {
        std::string expected = "expected an array of " + std::to_string(n) + " numbers";
        if (!j.is_array()) Fail(path, expected + ", got " + Describe(j));
        if (j.size() != n) Fail(path, expected + ", got " + Describe(j));
        for (std::size_t i = 0; i < n; ++i) out[i] = Number(j[i], Index(path, i));
    }

    bool Bool(const json& j, const std::string& path) const {
        if (!j.is_boolean()) Fail(path, "expected true or false, got " + Describe(j));
        return j.get<bool>();
    }

    std::string String(const json& j, const std::string& path) const {
        if (!j.is_string()) Fail(path, "expected a string, got " + Describe(j));
        return j.get<std::string>();
    }

    const json& Array(const json& j, const std::string& path, const char* of) const {
        if (!j.is_array()) Fail(path, std::string("expected an array of ") + of + ", got " + Describe(j));
        return j;
    }

private:
    std::string file_;
};

// ---- part ----

void ReadObject(const Reader& r, const json& j, const std::string& path, Object& o) {
    r.Members(j, path, {"tag", "kind", "edge_type", "radius", "center", "arc_center", "matrix",
                        "axis", "start_angle", "end_angle", "highlighted", "color", "layer", "bounds"});
    if (!j.contains("tag")) r.Fail(path, "missing member \"tag\" (a positive integer)");
    o.tag = static_cast<int>(r.Integer(j["tag"], Child(path, "tag"), 1, INT_MAX,
                                       "a positive integer tag"));
    if (!j.contains("kind")) r.Fail(path, "missing member \"kind\" (\"circle\" or \"edge\")");
    std::string kind = r.String(j["kind"], Child(path, "kind"));
    if (kind == "circle")
        o.kind = ObjectKind::Circle;
    else if (kind == "edge")
        o.kind = ObjectKind::Edge;
    else
        r.Fail(Child(path, "kind"), "expected \"circle\" or \"edge\", got " + Describe(j["kind"]));

    if (j.contains("edge_type")) {
        const json& e = j["edge_type"];
        std::string at = Child(path, "edge_type");
        if (o.kind != ObjectKind::Edge) r.Fail(at, "only edges have an edge_type");
        if (e.is_string() && e.get<std::string>() == "circular")
            o.edge_type = kCircularEdge;
        else if (e.is_string() && e.get<std::string>() == "linear")
            o.edge_type = kLinearEdge;
        else if (e.is_number_integer())
            o.edge_type = r.Int(e, at);
        else
            r.Fail(at, "expected \"circular\", \"linear\" or an edge type number, got " + Describe(e));
    }
    o.has_arc = IsArcKind(o);
    if (j.contains("bounds")) {
        std::string at = Child(path, "bounds");
        std::string name = r.String(j["bounds"], at);
        if (!ParseBounds(name, &o.bounds) || o.bounds == Bounds::Unknown)
            r.Fail(at, "expected \"hole\", \"boss\", \"blend\", \"other\" or \"nothing\", got " +
                           Describe(j["bounds"]));
    }

    static const char* const kGeometry[] = {"radius", "center", "arc_center", "matrix",
                                            "axis", "start_angle", "end_angle"};
    if (!o.has_arc) {
        for (const char* key : kGeometry)
            if (j.contains(key))
                r.Fail(Child(path, key), "only circles and circular edges have arc geometry");
        return;
    }
    if (!j.contains("radius")) r.Fail(path, "missing member \"radius\" (a number)");
    o.radius = r.Number(j["radius"], Child(path, "radius"));
    if (j.contains("matrix") && j.contains("axis"))
        r.Fail(path, "give either \"matrix\" or \"axis\", not both");
    if (j.contains("matrix")) r.Numbers(j["matrix"], Child(path, "matrix"), o.matrix, 9);
    if (j.contains("axis")) {
        double axis[3];
        r.Numbers(j["axis"], Child(path, "axis"), axis, 3);
        if (axis[0] == 0 && axis[1] == 0 && axis[2] == 0)
            r.Fail(Child(path, "axis"), "expected a direction, got the zero vector");
        MatrixFromAxis(axis, o.matrix);
    }
    bool center = j.contains("center"), arc_center = j.contains("arc_center");
    if (center && arc_center) r.Fail(path, "give either \"center\" or \"arc_center\", not both");
    if (!center && !arc_center)
        r.Fail(path, "missing member \"center\" (absolute) or \"arc_center\" (in the arc's coordinates)");
    if (arc_center) {
        r.Numbers(j["arc_center"], Child(path, "arc_center"), o.arc_center, 3);
    } else {
        double c[3];
        r.Numbers(j["center"], Child(path, "center"), c, 3);
        AbsoluteToLocal(o.matrix, c, o.arc_center);
    }
    if (j.contains("start_angle")) o.start_angle = r.Number(j["start_angle"], Child(path, "start_angle"));
    if (j.contains("end_angle")) o.end_angle = r.Number(j["end_angle"], Child(path, "end_angle"));
    if (j.contains("highlighted")) o.highlighted = r.Bool(j["highlighted"], Child(path, "highlighted"));
    if (j.contains("color")) o.color = r.Int(j["color"], Child(path, "color"));
    if (j.contains("layer")) o.layer = r.Int(j["layer"], Child(path, "layer"));
}

void ReadRimlessHole(const Reader& r, const json& j, const std::string& path, RimlessHole& h) {
    r.Members(j, path, {"surface", "faces", "diameter", "axis", "at", "why"});
    for (const char* key : {"surface", "diameter", "axis", "at", "why"})
        if (!j.contains(key)) r.Fail(path, std::string("missing member \"") + key + "\"");
    std::string surface = r.String(j["surface"], Child(path, "surface"));
    if (surface != "cylinder" && surface != "cone")
        r.Fail(Child(path, "surface"), "expected \"cylinder\" or \"cone\", got " + Describe(j["surface"]));
    h.cone = surface == "cone";
    if (j.contains("faces"))
        h.faces = static_cast<int>(r.Integer(j["faces"], Child(path, "faces"), 1, INT_MAX, "a positive integer"));
    h.diameter = r.Number(j["diameter"], Child(path, "diameter"));
    r.Numbers(j["axis"], Child(path, "axis"), h.axis, 3);
    r.Numbers(j["at"], Child(path, "at"), h.at, 3);
    std::string why = r.String(j["why"], Child(path, "why"));
    if (!ParseRimlessWhy(why, &h.why))
        r.Fail(Child(path, "why"), std::string("expected \"") + RimlessWhyName(RimlessHole::Why::PartialArc) +
                                       "\" or \"" + RimlessWhyName(RimlessHole::Why::NotCircular) + "\", got " +
                                       Describe(j["why"]));
}

void ReadPart(const Reader& r, const json& j, const std::string& path, Part& part) {
    r.Members(j, path, {"name", "wcs", "objects", "rimless_holes"});
    if (j.contains("rimless_holes")) {
        std::string at = Child(path, "rimless_holes");
        const json& holes = r.Array(j["rimless_holes"], at, "rimless holes");
        for (std::size_t i = 0; i < holes.size(); ++i) {
            RimlessHole h;
            ReadRimlessHole(r, holes[i], Index(at, i), h);
            part.rimless_holes.push_back(h);
        }
    }
    if (j.contains("name")) part.name = r.String(j["name"], Child(path, "name"));
    if (j.contains("wcs")) {
        const json& w = j["wcs"];
        std::string at = Child(path, "wcs");
        r.Members(w, at, {"origin", "matrix"});
        if (w.contains("origin")) r.Numbers(w["origin"], Child(at, "origin"), part.wcs.origin, 3);
        if (w.contains("matrix")) r.Numbers(w["matrix"], Child(at, "matrix"), part.wcs.matrix, 9);
    }
    if (!j.contains("objects")) return;
    std::string at = Child(path, "objects");
    const json& objects = r.Array(j["objects"], at, "objects");
    std::unordered_map<int, std::size_t> first;
    long long top = 0, arcs = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Object o;
        std::string here = Index(at, i);
        ReadObject(r, objects[i], here, o);
        auto seen = first.emplace(o.tag, i);
        if (!seen.second)
            r.Fail(Child(here, "tag"), "tag " + std::to_string(o.tag) + " is already used by " +
                                           Index(at, seen.first->second));
        top = std::max<long long>(top, o.tag);
        arcs += o.has_arc ? 1 : 0;
        part.objects.push_back(o);
    }
    // The host numbers its own objects (part, WCS, WCS matrix, arc matrices)
    // above the largest tag.
    if (top + 3 + arcs > INT_MAX)
        r.Fail(at, "tags up to " + std::to_string(INT_MAX - 3 - arcs) +
                       " leave the host room for its own " + std::to_string(3 + arcs) +
                       " tags; the largest here is " + std::to_string(top));
}

// ---- script ----

void ReadSelect(const Reader& r, const json& j, const std::string& path, const Session& session,
                SelectAnswer& a) {
    r.Members(j, path, {"pick", "raw", "response"});
    if (j.contains("pick") && j.contains("raw")) r.Fail(path, "give either \"pick\" or \"raw\", not both");
    if (j.contains("pick")) {
        const json& p = j["pick"];
        std::string at = Child(path, "pick");
        if (p.is_string() && p.get<std::string>() == "all") {
            a.pick = SelectAnswer::Pick::All;
        } else if (p.is_array()) {
            std::set<int> tags;
            for (const Object& o : session.part.objects) tags.insert(o.tag);
            for (std::size_t i = 0; i < p.size(); ++i) {
                int tag = r.Int(p[i], Index(at, i));
                if (!tags.count(tag))
                    r.Fail(Index(at, i), "tag " + std::to_string(tag) + " is not an object of the part");
                a.tags.push_back(tag);
            }
        } else {
            r.Fail(at, "expected an array of tags or \"all\", got " + Describe(p));
        }
    }
    if (j.contains("raw")) {
        std::string at = Child(path, "raw");
        const json& p = r.Array(j["raw"], at, "tags");
        a.pick = SelectAnswer::Pick::Raw;
        for (std::size_t i = 0; i < p.size(); ++i) a.tags.push_back(r.Int(p[i], Index(at, i)));
    }
    if (j.contains("response")) a.response = r.Int(j["response"], Child(path, "response"));
}

void ReadScript(const Reader& r, const json& j, Session& session) {
    const json& script = r.Array(j, "script", "answers");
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
                r.Fail(path, "unknown answer \"" + key + "\" (" + expected + ")");
            ++answers;
        }
        if (answers == 0) r.Fail(path, std::string("empty answer (") + expected + ")");
        if (answers > 1) r.Fail(path, "an answer is either \"menu\" or \"select\", not both");
        ScriptStep step;
        if (s.contains("menu")) {
            step.kind = ScriptStep::Kind::Menu;
            step.menu = r.Int(s["menu"], Child(path, "menu"));
        } else {
            step.kind = ScriptStep::Kind::Select;
            ReadSelect(r, s["select"], Child(path, "select"), session, step.select);
        }
        session.script.push_back(step);
    }
}

// ---- faults and messages ----

void ReadFaults(const Reader& r, const json& j, Session& session) {
    const json& faults = r.Array(j, "faults", "faults");
    for (std::size_t i = 0; i < faults.size(); ++i) {
        std::string path = Index("faults", i);
        const json& f = faults[i];
        r.Members(f, path, {"call", "nth", "code"});
        Fault fault;
        if (!f.contains("call")) r.Fail(path, "missing member \"call\" (a host operation name)");
        fault.call = r.String(f["call"], Child(path, "call"));
        const OperationInfo* op = FindOperation(fault.call.c_str());
        if (op == nullptr)
            r.Fail(Child(path, "call"), "unknown operation \"" + fault.call +
                                            "\" (expected a host operation such as \"UF_CSYS_map_point\")");
        if (!op->returns_status)
            r.Fail(Child(path, "call"), "\"" + fault.call + "\" returns no status, so it cannot be failed");
        if (f.contains("nth"))
            fault.nth = static_cast<int>(r.Integer(f["nth"], Child(path, "nth"), 1, INT_MAX,
                                                   "a call number of 1 or more"));
        if (!f.contains("code")) r.Fail(path, "missing member \"code\" (the status to return)");
        fault.code = r.Int(f["code"], Child(path, "code"));
        if (fault.code == 0) r.Fail(Child(path, "code"), "a fault needs a non-zero code");
        session.faults.push_back(fault);
    }
}

void ReadMessages(const Reader& r, const json& j, Session& session) {
    if (!j.is_object()) r.Fail("messages", "expected an object of texts by error code, got " + Describe(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '_') continue;
        std::string path = "messages[\"" + key + "\"]";
        long long code = 0;
        auto res = std::from_chars(key.data(), key.data() + key.size(), code);
        if (key.empty() || res.ec != std::errc() || res.ptr != key.data() + key.size() ||
            code < INT_MIN || code > INT_MAX)
            r.Fail("messages", "key \"" + key + "\" is not an error code (expected an integer such as \"1011\")");
        session.messages[static_cast<int>(code)] = Utf8ToSjis(r.String(it.value(), path));
    }
}

}  // namespace

// ---- entry points ----

Session ParseSession(const std::string& text, const std::string& file_name) {
    // "file:line:column" of the byte at offset `end`.
    auto place = [&](std::size_t end) {
        end = std::min(end, text.size());
        int line = 1, column = 1;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return file_name + ":" + std::to_string(line) + ":" + std::to_string(column);
    };
    json root;
    try {
        root = json::parse(text, PathTracker());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        std::size_t at = what.find("column");
        at = at == std::string::npos ? std::string::npos : what.find(": ", at);
        if (at != std::string::npos) what = what.substr(at + 2);
        throw SessionError(place(e.byte == 0 ? 0 : e.byte - 1) + ": not valid JSON: " + what);
    } catch (const json::out_of_range& e) {
        // A number beyond the range of a double ("1e999"). The parser gives
        // no position for it: the place is where that number's text first
        // appears.
        std::string what = e.what();
        std::size_t open = what.find('\'');
        std::string token = open == std::string::npos ? std::string() : what.substr(open + 1);
        if (!token.empty() && token.back() == '\'') token.pop_back();
        std::size_t at = token.empty() ? std::string::npos : text.find(token);
        throw SessionError((at == std::string::npos ? file_name : place(at)) +
                           ": not valid JSON: the number " + token + " is out of range");
    } catch (const DuplicateMember& d) {
        throw SessionError(file_name + ": " + (d.path.empty() ? std::string("top level") : d.path) +
                           ": member \"" + d.key + "\" appears twice");
    }

    Reader r(file_name);
    r.Members(root, "", {"part", "script", "faults", "messages"});
    Session session;
    if (!root.contains("part") || root["part"].is_null())
        session.has_part = false;
    else
        ReadPart(r, root["part"], "part", session.part);
    if (root.contains("script")) ReadScript(r, root["script"], session);
    if (root.contains("faults")) ReadFaults(r, root["faults"], session);
    if (root.contains("messages")) ReadMessages(r, root["messages"], session);
    return session;
}

Session LoadSessionFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw SessionError(path + ": cannot open: " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool failed = std::ferror(f) != 0;
    int error = errno;
    std::fclose(f);
    if (failed) throw SessionError(path + ": cannot read: " + std::strerror(error));
    return ParseSession(text, path);
}

}  // namespace hostsim
