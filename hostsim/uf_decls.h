// The stand-in host's own declarations of the host operations it implements.
//
// Same functions, signatures, records and constants as the plug-in's
// declarations, written separately on purpose: the stand-in host never
// includes plug-in code, so a mismatch between the two shows up at link or
// run time (and in tests/hostsim/decls_match_test.cpp) instead of being
// papered over by a shared header.
//
// Tests call the host through this header too.
#ifndef ORVELT_HOSTSIM_UF_DECLS_H
#define ORVELT_HOSTSIM_UF_DECLS_H

// UF_FUN_API marks the operations of libufun, UF_UGOPENINT_API those of
// libugopenint: exported by the library that defines them.
#if defined(_WIN32)
#  if defined(HOSTSIM_BUILDING_UFUN)
#    define UF_FUN_API __declspec(dllexport)
#  else
#    define UF_FUN_API
#  endif
#  if defined(HOSTSIM_BUILDING_UGOPENINT)
#    define UF_UGOPENINT_API __declspec(dllexport)
#  else
#    define UF_UGOPENINT_API
#  endif
#else
#  define UF_FUN_API __attribute__((visibility("default")))
#  define UF_UGOPENINT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int tag_t;
#define NULL_TAG 0

typedef void* UF_UI_selection_p_t;
typedef int UF_UNDO_mark_id_t;

typedef struct UF_CURVE_arc_s {
    tag_t matrix_tag;
    double start_angle;    // radians
    double end_angle;      // radians
    double arc_center[3];  // in the arc's matrix coordinates
    double radius;
} UF_CURVE_arc_t;

typedef struct UF_OBJ_disp_props_s {
    int layer;
    int color;
    int blank_status;
    int line_width;
    int font;
    int highlight_status;
} UF_OBJ_disp_props_t;

typedef struct UF_UI_mask_s {
    int object_type;
    int object_subtype;
    int solid_type;
} UF_UI_mask_t;

typedef int (*UF_UI_sel_init_fn_t)(UF_UI_selection_p_t select, void* user_data);
typedef int (*UF_UI_sel_filter_fn_t)(tag_t object, int type[3], void* user_data,
                                     UF_UI_selection_p_t select);
typedef int (*UF_UI_sel_cb_fn_t)(int num_selected, tag_t* selected_objects,
                                 int num_deselected, tag_t* deselected_objects,
                                 void* user_data, UF_UI_selection_p_t select);

#define UF_UNDO_visible 0
#define UF_CSYS_ROOT_COORDS 1
#define UF_CSYS_ROOT_WCS_COORDS 3
#define UF_UI_SEL_SCOPE_WORK_PART 1
#define UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC 3
#define UF_DISP_USE_ACTIVE_PLUS 1
#define UF_DISP_BOTTOMLEFT 7

#define UF_circle_type 5
#define UF_solid_type 70
#define UF_UI_SEL_FEATURE_ANY_EDGE 1
#define UF_MODL_LINEAR_EDGE 3001
#define UF_MODL_CIRCULAR_EDGE 3002

#define UF_UI_MAX_MENU_ITEM_BUFSIZE 38
#define UF_UI_FAIL_MESSAGE_BUFSIZE 136  // the caller's buffer; the host writes at most 132 bytes and a NUL

// ---- libufun ----
UF_FUN_API int UF_initialize(void);
UF_FUN_API int UF_terminate(void);
UF_FUN_API tag_t UF_PART_ask_display_part(void);

UF_FUN_API int UF_UNDO_set_mark(int visibility, const char* name, UF_UNDO_mark_id_t* mark_id);
UF_FUN_API int UF_UNDO_undo_to_last_mark(int visibility, UF_UNDO_mark_id_t* mark_id);
UF_FUN_API int UF_UNDO_delete_mark(UF_UNDO_mark_id_t mark_id, const char* name);

UF_FUN_API int UF_OBJ_ask_display_properties(tag_t object, UF_OBJ_disp_props_t* disp_props);
UF_FUN_API int UF_MODL_ask_edge_type(tag_t edge, int* edge_type);
UF_FUN_API int UF_CURVE_ask_arc_data(tag_t arc, UF_CURVE_arc_t* arc_data);
UF_FUN_API int UF_CSYS_ask_wcs(tag_t* wcs);
UF_FUN_API int UF_CSYS_ask_matrix_of_object(tag_t object, tag_t* matrix);
UF_FUN_API int UF_CSYS_ask_matrix_values(tag_t matrix, double values[9]);
UF_FUN_API int UF_CSYS_map_point(int from_csys, double point[3], int to_csys, double out[3]);
UF_FUN_API void UF_MTX3_vec_multiply_t(const double vec[3], const double mtx[9], double out[3]);

UF_FUN_API int UF_DISP_set_highlight(tag_t object, int highlight);
UF_FUN_API int UF_DISP_display_temporary_text(tag_t view, int which_views, const char* text,
                                              double xyz[3], int ref_point,
                                              UF_OBJ_disp_props_t* color, double char_size,
                                              int text_font);

UF_FUN_API int UF_print_syslog(const char* text, int flag);
UF_FUN_API int UF_get_fail_message(int code, char message[UF_UI_FAIL_MESSAGE_BUFSIZE]);
UF_FUN_API void UF_free(void* pointer);

// ---- libugopenint ----
UF_UGOPENINT_API int uc1601(const char* message, int wait);
UF_UGOPENINT_API int uc1603(const char* title, int default_item,
                            char items[][UF_UI_MAX_MENU_ITEM_BUFSIZE], int num_items);
UF_UGOPENINT_API int UF_UI_set_status(const char* text);
UF_UGOPENINT_API int UF_UI_select_with_class_dialog(const char* message, const char* title,
                                                    int scope, UF_UI_sel_init_fn_t init_proc,
                                                    void* user_data, int* response, int* count,
                                                    tag_t** objects);
UF_UGOPENINT_API int UF_UI_set_sel_mask(UF_UI_selection_p_t select, int action, int num_triples,
                                        UF_UI_mask_t* mask_triples);
UF_UGOPENINT_API int UF_UI_set_sel_procs(UF_UI_selection_p_t select,
                                         UF_UI_sel_filter_fn_t filter_proc,
                                         UF_UI_sel_cb_fn_t sel_cb, void* user_data);
UF_UGOPENINT_API int UF_UI_open_listing_window(void);
UF_UGOPENINT_API int UF_UI_write_listing_window(const char* text);

#ifdef __cplusplus
}
#endif

#endif
