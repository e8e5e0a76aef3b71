// The host operations the stand-in host implements, by name, and whether each
// returns a status (only those can be failed by an injected fault).
// One table for the session loader, the host and the tests.
#ifndef ORVELT_HOSTSIM_OPERATIONS_H
#define ORVELT_HOSTSIM_OPERATIONS_H

#include <cstring>

namespace hostsim {

struct OperationInfo {
    const char* name;
    bool returns_status;   // false: void, a tag or a dialog response
    bool ugopenint;        // false: libufun
};

inline constexpr OperationInfo kOperations[] = {
    {"UF_initialize", true, false},
    {"UF_terminate", true, false},
    {"UF_PART_ask_display_part", false, false},
    {"UF_UNDO_set_mark", true, false},
    {"UF_UNDO_undo_to_last_mark", true, false},
    {"UF_UNDO_delete_mark", true, false},
    {"UF_OBJ_ask_display_properties", true, false},
    {"UF_MODL_ask_edge_type", true, false},
    {"UF_CURVE_ask_arc_data", true, false},
    {"UF_CSYS_ask_wcs", true, false},
    {"UF_CSYS_ask_matrix_of_object", true, false},
    {"UF_CSYS_ask_matrix_values", true, false},
    {"UF_CSYS_map_point", true, false},
    {"UF_MTX3_vec_multiply_t", false, false},
    {"UF_DISP_set_highlight", true, false},
    {"UF_DISP_display_temporary_text", true, false},
    {"UF_print_syslog", true, false},
    {"UF_get_fail_message", true, false},
    {"UF_free", false, false},
    {"uc1601", false, true},
    {"uc1603", false, true},
    {"UF_UI_set_status", true, true},
    {"UF_UI_select_with_class_dialog", true, true},
    {"UF_UI_set_sel_mask", true, true},
    {"UF_UI_set_sel_procs", true, true},
    {"UF_UI_open_listing_window", true, true},
    {"UF_UI_write_listing_window", true, true},
};

// The operation called `name`, or null when the host has none of that name.
inline const OperationInfo* FindOperation(const char* name) {
    for (const OperationInfo& op : kOperations)
        if (std::strcmp(op.name, name) == 0) return &op;
    return nullptr;
}

}  // namespace hostsim

#endif
