// The host instance: run control (Begin, End, CurrentRecord), the call gate,
// trace formatting, memory tracking, the scripted user and the audit.
//
// Sections: instance and Begin, call gate, trace formatting, helpers, End.
#include "../host_core.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "../number_text.h"
#include "../operations.h"

namespace hostsim {
namespace core {

namespace {

// Releases every block of the run: live ones (leaks, already reported) and
// the freed ones kept for double-free detection.
void ReleaseMemory(HostState& s) {
    for (auto& entry : s.live) std::free(entry.first);
    for (auto& entry : s.freed) std::free(entry.first);
    s.live.clear();
    s.freed.clear();
}

struct Instance {
    HostState state;
    ~Instance() { ReleaseMemory(state); }
};

// At namespace scope, so State() needs no guard of a local static: it is
// called several times by every host call. Nothing calls the host while
// libraries are being loaded.
Instance g_instance;
long long g_runs = 0;

// A session built in code (not through the loader) gets the same basic checks
// the loader makes, as far as the host depends on them.
void CheckSession(const Session& session) {
    std::unordered_set<int> tags;
    for (const Object& o : session.part.objects) {
        if (o.tag <= 0)
            throw std::invalid_argument("hostsim: object tag " + std::to_string(o.tag) +
                                        " is not positive");
        if (!tags.insert(o.tag).second)
            throw std::invalid_argument("hostsim: duplicate object tag " + std::to_string(o.tag));
    }
    for (const Fault& f : session.faults) {
        const OperationInfo* op = FindOperation(f.call.c_str());
        if (op == nullptr)
            throw std::invalid_argument("hostsim: fault names unknown operation '" + f.call + "'");
        if (!op->returns_status)
            throw std::invalid_argument("hostsim: fault names '" + f.call +
                                        "', which returns no status");
        if (f.nth < 1)
            throw std::invalid_argument("hostsim: fault on '" + f.call + "' has nth < 1");
    }
}

}  // namespace

HostState& State() { return g_instance.state; }

}  // namespace core

// ---- run control ----

void Begin(const Session& session, const RunOptions& options) {
    using namespace core;
    CheckSession(session);
    HostState& s = State();
    ReleaseMemory(s);
    s = HostState();
    s.run = ++g_runs;
    s.session = session;
    s.options = options;

    // Tags above the largest given one: the part, the WCS, the WCS matrix,
    // then one orientation matrix per arc object in the order of the part.
    std::vector<Object>& objects = s.session.part.objects;
    long long top = 0;
    std::size_t arcs = 0;
    for (const Object& o : objects) {
        top = std::max<long long>(top, o.tag);
        if (o.has_arc) ++arcs;
    }
    if (top + 3 + static_cast<long long>(arcs) > INT_MAX)
        throw std::invalid_argument("hostsim: object tags leave no room for the host's own tags");
    int next = static_cast<int>(top);
    s.part_tag = ++next;
    s.wcs_tag = ++next;
    s.wcs_matrix_tag = ++next;
    s.matrix_tag.assign(objects.size(), 0);
    s.matrices.assign(1, s.session.part.wcs.matrix);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].has_arc) continue;
        s.matrix_tag[i] = ++next;
        s.matrices.push_back(objects[i].matrix);
    }
    s.tags.Build(objects, s.matrix_tag, next);
    for (const Fault& f : session.faults) s.faults[f.call].push_back({f.nth, f.code});
}

const Record& CurrentRecord() { return core::State().record; }

namespace core {

// ---- call gate ----

// A full trace: the call is counted, not formatted.
void Op::LimitTrace() {
    HostState& s = State();
    if (s.record.trace.size() >= s.options.trace_limit) {
        tracing_ = false;
        ++s.record.trace_dropped;
    }
}

// The first call of an operation in a run finds (or makes) its slot.
void Op::BindSite(const char* name, OpSite& site) {
    HostState& s = State();
    auto it = s.slots.find(name);
    if (it == s.slots.end()) {
        OpSlot slot;
        slot.count = &s.record.calls[name];
        auto f = s.faults.find(name);
        slot.faults = f == s.faults.end() ? nullptr : &f->second;
        it = s.slots.emplace(name, slot).first;
    }
    site.run = s.run;
    site.slot = &it->second;  // nodes of the table stay put as it grows
    site.count = it->second.count;
    site.plain_run = it->second.faults == nullptr && !s.options.trace ? s.run : -1;
}

int Op::GateCheck(bool needs_lifecycle) {
    HostState& s = State();
    if (needs_lifecycle && !s.open) {
        Violation(std::string("lifecycle: ") + name_ + " called " +
                  (s.ever_terminated ? "after UF_terminate" : "before UF_initialize"));
        return kErrNotInitialized;
    }
    if (faults_ != nullptr) {
        for (const FaultPlan& f : *faults_) {
            if (f.nth == nth_) {
                faulted_ = true;
                ++s.record.faults_injected;
                return f.code;
            }
        }
    }
    return 0;
}

void Op::Trace(const std::string& result) {
    std::string line = name_;
    line += '(';
    line += args;
    line += ") -> ";
    line += result;
    if (faulted_) line += " (injected)";
    State().record.trace.push_back(CallTrace{std::move(line)});
}

int Op::BadArgument(const std::string& what) {
    Violation(std::string("argument: ") + name_ + ": " + what);
    return kErrBadArgument;
}

// ---- trace formatting ----

std::string TraceText(const char* text) {
    if (text == nullptr) return "NULL";
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += static_cast<char>(*p);
        } else if (*p < 0x20 || *p >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", *p);
            out += hex;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out + "\"";
}

std::string TraceNumber(double value) { return ShortestText(value); }

std::string TraceVector(const double* values, int n) {
    if (values == nullptr) return "NULL";
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += TraceNumber(values[i]);
    }
    return out + "]";
}

std::string TracePointer(const void* pointer) {
    if (pointer == nullptr) return "NULL";
    HostState& s = State();
    void* key = const_cast<void*>(pointer);
    auto live = s.live.find(key);
    if (live != s.live.end()) return "block " + std::to_string(live->second.id);
    auto freed = s.freed.find(key);
    if (freed != s.freed.end()) return "freed block " + std::to_string(freed->second.id);
    return "unknown pointer";
}

// ---- tag index ----

namespace {

// The array may be this many times the tags it holds before a map is
// smaller: at 4 bytes an entry, a hash map node costs about that much.
const long long kDenseSlotsPerTag = 8;

}  // namespace

void TagIndex::Clear() {
    slots_.clear();
    sparse_.clear();
}

void TagIndex::Build(const std::vector<Object>& objects, const std::vector<int>& matrix_tag,
                     int top_tag) {
    Clear();
    long long held = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) held += matrix_tag[i] != 0 ? 2 : 1;
    if (top_tag >= 0 && top_tag <= kDenseSlotsPerTag * (held + 16))
        slots_.assign(static_cast<std::size_t>(top_tag) + 1, -1);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        int entry = 2 * static_cast<int>(i);
        Set(objects[i].tag, entry);
        if (matrix_tag[i] != 0) Set(matrix_tag[i], entry + 1);
    }
}

void TagIndex::Set(int tag, int entry) {
    if (dense())
        slots_[static_cast<std::size_t>(tag)] = entry;
    else
        sparse_[tag] = entry;
}

int TagIndex::SparseEntry(int tag) const {
    auto it = sparse_.find(tag);
    return it == sparse_.end() ? -1 : it->second;
}

// ---- helpers ----

void Violation(const std::string& text) {
    HostState& s = State();
    long long& n = s.violation_count[text];
    if (n++ == 0) s.violation_order.push_back(text);
}

Object* FindObject(int tag) {
    HostState& s = State();
    int i = s.tags.ObjectAt(tag);
    return i < 0 ? nullptr : &s.session.part.objects[i];
}

void ObjectType(const Object& object, int type[3]) {
    if (object.kind == ObjectKind::Circle) {
        type[0] = UF_circle_type;
        type[1] = 0;
        type[2] = 0;
    } else {
        type[0] = UF_solid_type;
        type[1] = 0;
        type[2] = UF_UI_SEL_FEATURE_ANY_EDGE;
    }
}

void SetHighlight(Object& object, int on) {
    object.highlighted = on != 0;
    State().record.highlights.push_back(HighlightEvent{object.tag, on != 0 ? 1 : 0});
}

const ScriptStep* NextAnswer(ScriptStep::Kind kind) {
    HostState& s = State();
    const std::vector<ScriptStep>& script = s.session.script;
    if (s.script_pos >= script.size()) return nullptr;
    const ScriptStep& step = script[s.script_pos];
    if (step.kind != kind) {
        auto name = [](ScriptStep::Kind k) { return k == ScriptStep::Kind::Menu ? "menu" : "select"; };
        Violation("script: answer " + std::to_string(s.script_pos + 1) + " is a " + name(step.kind) +
                  " answer but a " + (kind == ScriptStep::Kind::Menu ? "menu" : "selection dialog") +
                  " was shown; the rest of the script is dropped");
        s.script_pos = script.size();
        return nullptr;
    }
    ++s.script_pos;
    return &step;
}

void* Allocate(std::size_t bytes, const char* origin) {
    HostState& s = State();
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    Block block;
    block.id = s.next_block++;
    block.bytes = bytes;
    block.origin = origin;
    s.live.emplace(p, std::move(block));
    return p;
}

}  // namespace core

// ---- the audit ----

const Record& End() {
    using namespace core;
    HostState& s = State();
    std::vector<std::string>& audit = s.record.audit;
    audit.clear();
    for (const std::string& text : s.violation_order) {
        long long n = s.violation_count[text];
        audit.push_back(n == 1 ? text : text + " (" + std::to_string(n) + " times)");
    }
    std::vector<const Block*> leaks;
    for (const auto& entry : s.live) leaks.push_back(&entry.second);
    std::sort(leaks.begin(), leaks.end(), [](const Block* a, const Block* b) { return a->id < b->id; });
    for (const Block* b : leaks)
        audit.push_back("memory: block " + std::to_string(b->id) + " (" + std::to_string(b->bytes) +
                        " bytes from " + b->origin + ") was never freed");
    for (const Mark& m : s.marks)
        if (!m.deleted)
            audit.push_back("undo: mark " + std::to_string(m.id) + " (\"" + m.name +
                            "\") was never deleted");
    if (s.cycle && s.terminates == 0)
        audit.push_back("lifecycle: UF_terminate was not called after a successful UF_initialize");
    if (s.dialog.open) audit.push_back("selection: the run ended inside a selection dialog");
    return s.record;
}

}  // namespace hostsim
