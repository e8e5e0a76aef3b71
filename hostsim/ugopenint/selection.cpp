// The class-selection dialog and its mask and callbacks.
//
// The scripted user picks tags in order; the dialog runs them through the
// mask, the plug-in's filter and selection callbacks the way the host does,
// then hands the selection back in a host array the caller must UF_free.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../host_core.h"

using namespace hostsim;
using namespace hostsim::core;

namespace {


// Without a mask every object may be picked. Type 5 triples admit circles;
// type 70 triples with detail type 1 admit solid edges. A non-zero subtype
// must equal the object's (0 for both kinds).
bool MaskAdmits(const Dialog& d, const Object& o) {
    if (!d.mask_set) return true;
    int type[3];
    ObjectType(o, type);
    // The triples are alternatives: one full match admits the object, and a mismatch only moves on
    // to the next triple. With triples for types 5 and 70, a solid edge fails the first on its
    // type and is admitted by the second.
    for (const UF_UI_mask_t& m : d.mask) {
        if (m.object_type != type[0]) continue;
        if (m.object_subtype != 0 && m.object_subtype != type[1]) continue;
        // The detail type is compared for solid objects only; in a circle's triple it is ignored.
        if (type[0] == UF_solid_type && m.solid_type != UF_UI_SEL_FEATURE_ANY_EDGE) continue;
        return true;
    }
    return false;
}

// The handle of the open dialog check shared by the mask and procs calls.
bool IsOpenDialog(const HostState& s, UF_UI_selection_p_t select) {
    return s.dialog.open && select != nullptr && select == s.dialog.handle;
}

}  // namespace

extern "C" {

// Runs one dialog from start to end inside the call: init_proc may set the mask and callbacks, the
// scripted tags are passed through them, and the dialog is closed before the results are written.
// The return value reports whether the call worked; the user's answer comes back in response.
UF_UGOPENINT_API int UF_UI_select_with_class_dialog(const char* message, const char* title,
                                                    int scope, UF_UI_sel_init_fn_t init_proc,
                                                    void* user_data, int* response, int* count,
                                                    tag_t** objects) {
    static OpSite site;
    Op op("UF_UI_select_with_class_dialog", site);
    if (op.tracing())
        op.args = TraceText(message) + ", " + TraceText(title) + ", " + Int(scope) + ", " +
                  (init_proc ? "init_proc" : "NULL") + ", " + (user_data ? "user_data" : "NULL") +
                  ", &response, &count, &objects";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    // The dialog stays open while init_proc, the filter and the selection callback run, so a call
    // to this function from inside one of them ends here.
    if (s.dialog.open) {
        Violation("selection: a selection dialog opened while another is open");
        return op.Return(kErrDialogOpen);
    }
    if (message == nullptr) return op.Return(op.BadArgument("message is NULL"));
    if (title == nullptr) return op.Return(op.BadArgument("title is NULL"));
    if (response == nullptr || count == nullptr || objects == nullptr)
        return op.Return(op.BadArgument("response, count or objects is NULL"));
    if (scope != UF_UI_SEL_SCOPE_WORK_PART)
        return op.Return(op.BadArgument("scope " + Int(scope) + " is not 1 (work part)"));
    if (!s.session.has_part) return op.Return(kErrNoPart);

    // The entry is added once the arguments are accepted and before init_proc runs, so a dialog
    // that init_proc refuses is still recorded, with response 2 and no tags.
    std::size_t index = s.record.dialogs.size();
    s.record.dialogs.emplace_back();
    s.record.dialogs[index].prompt = message;
    s.record.dialogs[index].title = title;
    const ScriptStep* step = NextAnswer(ScriptStep::Kind::Select);

    // Open: a fresh handle per dialog, so a stale one is recognised.
    s.dialog = Dialog();
    s.dialog.open = true;
    // The counter is raised first: going from 0 to 1 it gives 0x5e1ec010, the next dialog
    // 0x5e1ec020. The value is only compared, so it need not point at anything.
    s.dialog.handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5e1ec000u) +
                                              16u * static_cast<std::uintptr_t>(++s.dialogs_opened));
    int init_ok = 1;
    if (init_proc != nullptr) {
        // UF_UI_set_sel_procs is accepted only while this flag is set; UF_UI_set_sel_mask needs
        // just the open dialog.
        s.dialog.in_init = true;
        init_ok = init_proc(s.dialog.handle, user_data);
        s.dialog.in_init = false;
    }

    // Outside a raw answer, picked holds what passed the mask and selected what the filter then
    // admitted.
    std::vector<int> picked, selected;
    // This answer stands, with an empty selection, when init_proc returns 0 or the script has no
    // step.
    int answer = 2;
    if (init_ok != 0 && step != nullptr) {
        const SelectAnswer& a = step->select;
        answer = a.response;
        // A raw answer is handed back as scripted, with no lookup, mask, callbacks or
        // highlighting.
        if (a.pick == SelectAnswer::Pick::Raw) {
            picked = a.tags;
            selected = a.tags;
        } else {
            std::vector<int> picks = a.tags;
            if (a.pick == SelectAnswer::Pick::All) {
                picks.clear();
                for (const Object& o : s.session.part.objects) picks.push_back(o.tag);
                // Sorting makes the pick order follow the tags, not the order in which the part
                // stores its objects.
                std::sort(picks.begin(), picks.end());
            }
            for (int tag : picks) {
                Object* o = FindObject(tag);
                if (o == nullptr || !MaskAdmits(s.dialog, *o)) continue;
                // Only admitted tags count as duplicates. If the script lists 7 twice, a filter
                // that rejects it is asked twice and picked holds 7, 7; once admitted, the second
                // 7 is skipped.
                if (std::find(selected.begin(), selected.end(), tag) != selected.end()) continue;
                picked.push_back(tag);
                int admit = 1;
                if (s.dialog.filter != nullptr) {
                    int type[3];
                    ObjectType(*o, type);
                    // The user_data here is the pointer given to UF_UI_set_sel_procs, not the one
                    // init_proc received.
                    admit = s.dialog.filter(tag, type, s.dialog.user_data, s.dialog.handle);
                    if (admit != 0 && admit != 1)
                        Violation("selection: the filter callback answered " + Int(admit) +
                                  " (0 or 1 expected); taken as a rejection");
                }
                if (admit != 1) continue;
                selected.push_back(tag);
                SetHighlight(*o, 1);
                if (s.dialog.sel_cb != nullptr) {
                    // The callback gets a copy, so writing through the pointer cannot change the
                    // selection.
                    tag_t added = tag;
                    // A return of 1 ends the picking, but the object just added stays selected and
                    // the scripted response is kept.
                    if (s.dialog.sel_cb(1, &added, 0, nullptr, s.dialog.user_data, s.dialog.handle) == 1)
                        break;
                }
            }
        }
    }
    // Closing also drops the mask, callbacks and handle, so a handle kept by the caller is refused
    // from here on.
    s.dialog = Dialog();

    // An empty selection gives a null array and a count of 0.
    tag_t* array = nullptr;
    if (!selected.empty()) {
        array = static_cast<tag_t*>(Allocate(selected.size() * sizeof(tag_t),
                                             "UF_UI_select_with_class_dialog"));
        // The bytes are copied unconverted, which relies on tag_t being the size of int.
        std::memcpy(array, selected.data(), selected.size() * sizeof(tag_t));
    }
    *response = answer;
    *count = static_cast<int>(selected.size());
    *objects = array;
    DialogShown& shown = s.record.dialogs[index];
    shown.picked = std::move(picked);
    shown.admitted = std::move(selected);
    shown.response = answer;
    // Read from count because selected has just been moved from.
    shown.count = *count;
    return op.Return(0);
}

UF_UGOPENINT_API int UF_UI_set_sel_mask(UF_UI_selection_p_t select, int action, int num_triples,
                                        UF_UI_mask_t* mask_triples) {
    static OpSite site;
    Op op("UF_UI_set_sel_mask", site);
    if (op.tracing()) {
        op.args = std::string(select ? "select" : "NULL") + ", " + Int(action) + ", " +
                  Int(num_triples) + ", [";
        // This runs before num_triples is checked, so the bounds keep the trace from reading far
        // on a bad count; outside 1 to 64 the list is traced as empty.
        if (mask_triples != nullptr && num_triples > 0 && num_triples <= 64)
            for (int i = 0; i < num_triples; ++i)
                op.args += (i ? ", (" : "(") + Int(mask_triples[i].object_type) + ", " +
                           Int(mask_triples[i].object_subtype) + ", " +
                           Int(mask_triples[i].solid_type) + ")";
        op.args += "]";
    }
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (!IsOpenDialog(s, select)) {
        Violation("selection: UF_UI_set_sel_mask with a handle that is not the open dialog's");
        return op.Return(kErrBadSelection);
    }
    if (action != UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC)
        return op.Return(op.BadArgument("action " + Int(action) +
                                        " is not 3 (clear and enable specific)"));
    if (num_triples < 1) return op.Return(op.BadArgument("num_triples " + Int(num_triples) + " < 1"));
    if (mask_triples == nullptr) return op.Return(op.BadArgument("mask_triples is NULL"));
    // Each call replaces the whole mask. The triples are copied, so the caller's array need not
    // outlive the call.
    s.dialog.mask.assign(mask_triples, mask_triples + num_triples);
    s.dialog.mask_set = true;
    return op.Return(0);
}

UF_UGOPENINT_API int UF_UI_set_sel_procs(UF_UI_selection_p_t select,
                                         UF_UI_sel_filter_fn_t filter_proc,
                                         UF_UI_sel_cb_fn_t sel_cb, void* user_data) {
    static OpSite site;
    Op op("UF_UI_set_sel_procs", site);
    if (op.tracing())
        op.args = std::string(select ? "select" : "NULL") + ", " +
                  (filter_proc ? "filter_proc" : "NULL") + ", " + (sel_cb ? "sel_cb" : "NULL") +
                  ", " + (user_data ? "user_data" : "NULL");
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (!IsOpenDialog(s, select)) {
        Violation("selection: UF_UI_set_sel_procs with a handle that is not the open dialog's");
        return op.Return(kErrBadSelection);
    }
    if (!s.dialog.in_init) {
        Violation("selection: UF_UI_set_sel_procs called outside the dialog's init callback");
        return op.Return(kErrNotInInitProc);
    }
    // Either callback may be null: without a filter all that passes the mask is admitted, and
    // without sel_cb picking is never cut short. A second call overwrites all three values.
    s.dialog.filter = filter_proc;
    s.dialog.sel_cb = sel_cb;
    s.dialog.user_data = user_data;
    return op.Return(0);
}

}  // extern "C"
