// The host instance shared by libufun and libugopenint (internal).
//
// libufun owns the one instance per process and exports this interface so
// that libugopenint's dialogs run over the same part, script, memory and
// record. Not for the plug-in, the command or tests: they use hostsim.h.
//
// Sections: call gate (Op), host state, helpers for the operations.
#ifndef ORVELT_HOSTSIM_HOST_CORE_H
#define ORVELT_HOSTSIM_HOST_CORE_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "errors.h"
#include "hostsim.h"
#include "uf_decls.h"

namespace hostsim {
namespace core {

// The part model's records the host serves, by their own names.
using orvelt::part::Object;
using orvelt::part::ObjectKind;
using orvelt::part::Part;
using orvelt::part::Wcs;

// ---- call gate ----

struct FaultPlan {
    long long nth;   // 1-based call of the operation in the run
    int code;
};

// One host operation in progress. Construct it first thing in every
// operation: it counts the call; Gate() then refuses calls outside the
// lifecycle and applies injected faults; Return() writes the trace line.
struct OpSlot;

// Where one operation's slot of the current run is remembered, so that the
// millions of calls a large count makes find it without a table lookup.
// Each operation keeps one in a function-local static.
struct OpSite {
    long long run = -1;          // HostState::run the slot belongs to
    OpSlot* slot = nullptr;
    // The run in which this operation's calls need nothing of the gate but
    // their count (no fault planned for the operation, no trace kept), -1
    // when that is not this run; with `count`, see PlainCall.
    long long plain_run = -1;
    long long* count = nullptr;  // the slot's count
};

class HOSTSIM_API Op {
public:
    // Inline (defined below HostState): a large count makes tens of millions
    // of calls, and the usual case is a few loads and one increment.
    inline Op(const char* name, OpSite& site);
    // 0: go on. Otherwise the status the operation returns at once: the
    // lifecycle error (recorded as a violation) or an injected fault's code.
    int Gate(bool needs_lifecycle = true) {
        if ((needs_lifecycle && !open_) || faults_ != nullptr) return GateCheck(needs_lifecycle);
        return 0;
    }
    bool tracing() const { return tracing_; }
    // Arguments for the trace line; set only when tracing() (format with the
    // helpers below).
    std::string args;
    int Return(int status) {
        if (tracing_) Trace(std::to_string(status));
        return status;
    }
    void ReturnVoid() {
        if (tracing_) Trace("void");
    }
    // Records a misuse of this operation and returns kErrBadArgument.
    int BadArgument(const std::string& what);

private:
    // Out of line, so that the call every operation makes stays short.
    static void BindSite(const char* name, OpSite& site);
    void LimitTrace();
    int GateCheck(bool needs_lifecycle);
    void Trace(const std::string& result);
    const char* name_;
    long long nth_;
    const std::vector<FaultPlan>* faults_;
    bool tracing_;
    bool open_;        // the interface was open when the call began
    bool faulted_ = false;
};

// Trace argument formatting, one way for every operation.
inline std::string Int(long long value) { return std::to_string(value); }
HOSTSIM_API std::string TraceText(const char* text);              // "..." with bytes escaped, or NULL
HOSTSIM_API std::string TraceNumber(double value);                // shortest round trip
HOSTSIM_API std::string TraceVector(const double* values, int n); // [a, b, c] or NULL
HOSTSIM_API std::string TracePointer(const void* pointer);        // NULL, or block N for host arrays, or ptr

// ---- host state ----

struct Mark {
    int id = 0;
    std::string name;
    bool deleted = false;
};

struct Block {
    long long id = 0;            // 1, 2, ... in order of allocation within the run
    std::size_t bytes = 0;
    std::string origin;          // operation that handed it out
};

struct Dialog {
    bool open = false;
    bool in_init = false;        // inside the init callback
    void* handle = nullptr;
    bool mask_set = false;
    std::vector<UF_UI_mask_t> mask;
    UF_UI_sel_filter_fn_t filter = nullptr;
    UF_UI_sel_cb_fn_t sel_cb = nullptr;
    void* user_data = nullptr;   // of the callbacks
};

struct OpSlot {
    long long* count;                         // into record.calls
    const std::vector<FaultPlan>* faults;     // null when none for this operation
};

// What each tag the part's objects and their matrices carry names: an object
// of the part (by index) or the orientation matrix of one. Every operation on
// a tag looks here, millions of times in a large count, so the tags are kept
// in an array indexed by tag when they are dense (files number their objects
// from 1 up); a file whose tags are sparse gets a hash map instead.
class HOSTSIM_API TagIndex {
public:
    void Clear();
    // `matrix_tag[i]` is object i's matrix tag, 0 for an object without arc.
    void Build(const std::vector<Object>& objects, const std::vector<int>& matrix_tag, int top_tag);
    // Index of the object with this tag, -1 for none.
    int ObjectAt(int tag) const {
        int entry = Entry(tag);
        return entry >= 0 && entry % 2 == 0 ? entry / 2 : -1;
    }
    // Index of the object whose matrix this is, -1 for none.
    int MatrixOwnerOf(int tag) const {
        int entry = Entry(tag);
        return entry >= 0 && entry % 2 == 1 ? entry / 2 : -1;
    }
    bool dense() const { return !slots_.empty(); }
    // ObjectAt for a tag in the array, without the map: -1 for any tag of a
    // sparse index (the fast path leaves those to the general one).
    int DenseObjectAt(int tag) const {
        std::size_t slot = static_cast<unsigned int>(tag);
        if (slot >= slots_.size()) return -1;
        int entry = slots_[slot];
        return (entry & 1) == 0 ? entry >> 1 : -1;  // -1, no entry, is odd
    }

private:
    // Entry of a tag: 2i for object i, 2i + 1 for object i's matrix, -1 for
    // none (in the array) or no entry (in the map).
    int Entry(int tag) const {
        // Unsigned, so that a negative tag is out of range too.
        std::size_t slot = static_cast<unsigned int>(tag);
        if (dense()) return slot < slots_.size() ? slots_[slot] : -1;
        return SparseEntry(tag);
    }
    int SparseEntry(int tag) const;
    void Set(int tag, int entry);
    std::vector<int> slots_;
    std::unordered_map<int, int> sparse_;
};

struct HostState {
    long long run = 0;           // numbers the runs of this process (Begin), for OpSite
    Session session;             // the part's objects are live: highlight changes land here
    RunOptions options;
    Record record;

    // Tags.
    TagIndex tags;                               // object and arc matrix tags -> object index
    std::vector<int> matrix_tag;                 // per object: its matrix tag, 0 without arc
    int part_tag = 0, wcs_tag = 0, wcs_matrix_tag = 0;
    // The values each matrix tag names, from the WCS matrix's tag up: the
    // WCS's, then each arc object's in the part's order (their tags follow
    // one another).
    std::vector<const double*> matrices;

    // Lifecycle.
    bool open = false;           // the interface works: initialised, not (successfully) terminated
    bool cycle = false;          // a successful UF_initialize waits for its UF_terminate
    bool ever_terminated = false;
    int terminates = 0;          // UF_terminate calls in the current cycle, whatever their status

    std::size_t script_pos = 0;

    // Memory handed out. Freed blocks are kept until the next Begin so that a
    // second free of the same pointer is recognised, never confused with a
    // new block at the same address.
    std::unordered_map<void*, Block> live;
    std::unordered_map<void*, Block> freed;
    long long next_block = 1;

    std::vector<Mark> marks;
    int next_mark = 1;

    bool listing_open = false;
    Dialog dialog;
    long long dialogs_opened = 0;

    // Violations, in order of first occurrence, each with its count.
    std::vector<std::string> violation_order;
    std::unordered_map<std::string, long long> violation_count;

    std::unordered_map<std::string, std::vector<FaultPlan>> faults;
    std::unordered_map<const char*, OpSlot> slots;   // by the operation's name literal
};

HOSTSIM_API HostState& State();

Op::Op(const char* name, OpSite& site) : name_(name) {
    HostState& s = State();
    if (site.run != s.run) BindSite(name, site);
    nth_ = ++*site.slot->count;
    faults_ = site.slot->faults;
    open_ = s.open;
    tracing_ = s.options.trace;
    if (tracing_) LimitTrace();
}

// ---- the measuring operations' fast path ----
//
// A large count makes tens of millions of calls of the four measuring
// operations (arc data, matrix values, matrix product, point mapping), and
// nearly all of them are plain: the interface is open, nothing is traced or
// planned to fail, the arguments are sound. Such a call is answered without
// an Op: the operation checks what the general path would check, and only
// when every check passes does it count the call (PlainCall's `count`) and
// answer. Anything else (an error, a misuse, a fault, a trace, the first call
// of a run, which binds the site) goes through the operation's general path,
// which counts, checks and records it as always, so both paths leave the
// same record.

// Whether a call of the operation at `site` may take the fast path; then
// ++*site.count is its count, once it is known to succeed.
inline bool PlainCall(const HostState& s, const OpSite& site) {
    return site.plain_run == s.run && s.open;
}

// ---- helpers ----

// Records a violation for the audit ("area: what happened").
HOSTSIM_API void Violation(const std::string& text);
// The object with this tag, or null.
HOSTSIM_API Object* FindObject(int tag);
// The type triple the selection dialog reports for an object.
HOSTSIM_API void ObjectType(const Object& object, int type[3]);
// Sets an object's highlight and records the change.
HOSTSIM_API void SetHighlight(Object& object, int on);
// The next scripted answer if it is of `kind`; null when the script is
// exhausted or the answer is of another kind (then a script error is
// recorded and the rest of the script is dropped).
HOSTSIM_API const ScriptStep* NextAnswer(ScriptStep::Kind kind);
// Host memory for the plug-in, tracked until UF_free.
HOSTSIM_API void* Allocate(std::size_t bytes, const char* origin);

}  // namespace core
}  // namespace hostsim

#endif
