// Declarations of the CAD host operations the tool uses, with the records and
// constants they take. The host exports them from libufun (lifecycle, parts,
// undo, queries, matrices, display, memory, system log, messages) and
// libugopenint (dialogs, menus, selection, status line, listing window).
// All are plain C functions with the platform's default calling convention.
#ifndef ORVELT_HOST_HOST_API_H
#define ORVELT_HOST_HOST_API_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int tag_t;                 // host object identifier; 0 is the null tag
#define NULL_TAG 0

typedef void* UF_UI_selection_p_t;  // the host's handle of an open selection dialog
typedef int UF_UNDO_mark_id_t;

// Arc record: the centre is given in the coordinates of the arc's own matrix.
typedef struct UF_CURVE_arc_s {
    tag_t matrix_tag;      // orientation matrix of the arc's plane
    double start_angle;    // radians
    double end_angle;      // radians
    double arc_center[3];  // in the arc's matrix coordinates
    double radius;
} UF_CURVE_arc_t;

// Display properties of an object: six 32-bit fields.
typedef struct UF_OBJ_disp_props_s {
    int layer;
    int color;
    int blank_status;
    int line_width;
    int font;
    int highlight_status;  // non-zero while the object is highlighted
} UF_OBJ_disp_props_t;

// One selection mask triple.
typedef struct UF_UI_mask_s {
    int object_type;
    int object_subtype;
    int solid_type;        // detail type; 1 = edges of solid bodies for type 70
} UF_UI_mask_t;

// Selection dialog callbacks.
typedef int (*UF_UI_sel_init_fn_t)(UF_UI_selection_p_t select, void* user_data);
// Called for each object the user picks; 1 admits it, 0 rejects it.
typedef int (*UF_UI_sel_filter_fn_t)(tag_t object, int type[3], void* user_data,
                                     UF_UI_selection_p_t select);
// Called after an object was added to the selection; 1 ends the dialog.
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

#define UF_circle_type 5             // object type of circle curves
#define UF_solid_type 70             // object type of solid bodies and their edges
#define UF_UI_SEL_FEATURE_ANY_EDGE 1 // detail type of solid edges
#define UF_MODL_LINEAR_EDGE 3001
#define UF_MODL_CIRCULAR_EDGE 3002

#define UF_UI_MAX_MENU_ITEM_BUFSIZE 38  // bytes of one menu item slot
#define UF_UI_FAIL_MESSAGE_BUFSIZE 136  // bytes of the buffer UF_get_fail_message fills, NUL included

// ---- libufun ----
int UF_initialize(void);
int UF_terminate(void);
tag_t UF_PART_ask_display_part(void);

int UF_UNDO_set_mark(int visibility, const char* name, UF_UNDO_mark_id_t* mark_id);
int UF_UNDO_undo_to_last_mark(int visibility, UF_UNDO_mark_id_t* mark_id);
int UF_UNDO_delete_mark(UF_UNDO_mark_id_t mark_id, const char* name);

int UF_OBJ_ask_display_properties(tag_t object, UF_OBJ_disp_props_t* disp_props);
int UF_MODL_ask_edge_type(tag_t edge, int* edge_type);
int UF_CURVE_ask_arc_data(tag_t arc, UF_CURVE_arc_t* arc_data);
int UF_CSYS_ask_wcs(tag_t* wcs);
int UF_CSYS_ask_matrix_of_object(tag_t object, tag_t* matrix);
int UF_CSYS_ask_matrix_values(tag_t matrix, double values[9]);
int UF_CSYS_map_point(int from_csys, double point[3], int to_csys, double out[3]);
// out = transpose(mtx) * vec: a point in a matrix's own coordinates to absolute.
void UF_MTX3_vec_multiply_t(const double vec[3], const double mtx[9], double out[3]);

int UF_DISP_set_highlight(tag_t object, int highlight);
int UF_DISP_display_temporary_text(tag_t view, int which_views, const char* text,
                                   double xyz[3], int ref_point,
                                   UF_OBJ_disp_props_t* color, double char_size,
                                   int text_font);

int UF_print_syslog(const char* text, int flag);
int UF_get_fail_message(int code, char message[UF_UI_FAIL_MESSAGE_BUFSIZE]);
void UF_free(void* pointer);

// ---- libugopenint ----
int uc1601(const char* message, int wait);
int uc1603(const char* title, int default_item, char items[][UF_UI_MAX_MENU_ITEM_BUFSIZE],
           int num_items);
int UF_UI_set_status(const char* text);
int UF_UI_select_with_class_dialog(const char* message, const char* title, int scope,
                                   UF_UI_sel_init_fn_t init_proc, void* user_data,
                                   int* response, int* count, tag_t** objects);
int UF_UI_set_sel_mask(UF_UI_selection_p_t select, int action, int num_triples,
                       UF_UI_mask_t* mask_triples);
int UF_UI_set_sel_procs(UF_UI_selection_p_t select, UF_UI_sel_filter_fn_t filter_proc,
                        UF_UI_sel_cb_fn_t sel_cb, void* user_data);
int UF_UI_open_listing_window(void);
int UF_UI_write_listing_window(const char* text);

#ifdef __cplusplus
}
#endif

#endif
