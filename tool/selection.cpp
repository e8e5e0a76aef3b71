#include "selection.h"

#include <cmath>

#include "core/responses.h"
#include "core/round_digits.h"
#include "core/settings.h"
#include "core/texts.h"
#include "count_run.h"
#include "host/check_call.h"

namespace {

const double kFullTurn = 6.283185307179586;  // 2 pi

// A host call inside the filter failed: remember it so SelProc ends the
// dialog and the selection step ends the run, and let the object through.
int FilterFail() {
    c_sel_fail = 1;
    return 1;
}

}  // namespace

unsigned char SelectionStep() {
    tag_t* p_obj = NULL;
    int i_res = 0;
    int i_cnt = 0;
    int rc = CHECK_CALL(
        "UF_UI_select_with_class_dialog(\"" TXT_SELECT_PROMPT "\",\"Orvelt\",UF_UI_SEL_SCOPE_WORK_PART,InitProc,NULL,&i_res,&i_cnt,&p_obj)",
                        UF_UI_select_with_class_dialog(TXT_SELECT_PROMPT, "Orvelt",
                                                       UF_UI_SEL_SCOPE_WORK_PART, InitProc,
                                                       NULL, &i_res, &i_cnt, &p_obj));
    // A failed dialog, a cancel or a failure inside the filter ends the run;
    // back returns to the menu; an empty selection ends the run too.
    unsigned char next = 0;
    if (rc == 0 && i_res != kResponseCancel && c_sel_fail == 0) {
        if (i_res != kResponseBack && i_cnt >= 1) {
            return CountRun(p_obj, i_cnt);  // releases p_obj
        }
        next = i_res == kResponseBack ? 1 : 0;
    }
    UF_free(p_obj);
    return next;
}

int InitProc(UF_UI_selection_p_t select, void* user_data) {
    (void)user_data;
    // Circles, and edges of solid bodies.
    UF_UI_mask_t mask_triples[2] = {{UF_circle_type, 0, 0}, {UF_solid_type, 0, UF_UI_SEL_FEATURE_ANY_EDGE}};
    int num_triples = 2;
    if (CHECK_CALL("UF_UI_set_sel_mask(select,UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC,num_triples,mask_triples)",
                   UF_UI_set_sel_mask(select, UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC,
                                      num_triples, mask_triples)) != 0) {
        return 0;
    }
    if (CHECK_CALL("UF_UI_set_sel_procs(select,FilterProc,SelProc,NULL)",
                   UF_UI_set_sel_procs(select, FilterProc, SelProc, NULL)) != 0) {
        return 0;
    }
    return 1;
}

int FilterProc(tag_t object, int type[3], void* user_data, UF_UI_selection_p_t select) {
    (void)user_data;
    (void)select;

    // 1. An object the user has already highlighted is taken as it is.
    UF_OBJ_disp_props_t disp_props;
    if (CHECK_CALL("UF_OBJ_ask_display_properties(object,&disp_props)",
                   UF_OBJ_ask_display_properties(object, &disp_props)) != 0) {
        return FilterFail();
    }
    if ((static_cast<unsigned int>(disp_props.highlight_status) & 0xFFu) != 0) {
        return 1;
    }

    // 2. Of the edges of solids only circular ones have arc data; the edge
    // type is asked first so no other edge is queried as an arc.
    if (type[0] == UF_solid_type) {
        int edge_type = 0;
        if (CHECK_CALL("UF_MODL_ask_edge_type(object,&edge_type)",
                       UF_MODL_ask_edge_type(object, &edge_type)) != 0) {
            return FilterFail();
        }
        if (edge_type != UF_MODL_CIRCULAR_EDGE) {
            return 0;
        }
    }

    // 3. Full circles only.
    UF_CURVE_arc_t arc_data;
    if (CHECK_CALL("UF_CURVE_ask_arc_data(object,&arc_data)",
                   UF_CURVE_ask_arc_data(object, &arc_data)) != 0) {
        return FilterFail();
    }
    if (std::fabs(arc_data.end_angle - arc_data.start_angle) < kFullTurn) {
        return 0;
    }

    // 4. The circle's axis must be the WCS Z axis or its opposite: the third
    // rows of the two matrices, rounded to i_mtx_digits, compared exactly.
    tag_t t_wcs = NULL_TAG;
    tag_t t_matrix = NULL_TAG;
    double d_dou[9];
    if (CHECK_CALL("UF_CSYS_ask_wcs(&t_wcs)", UF_CSYS_ask_wcs(&t_wcs)) != 0) {
        return FilterFail();
    }
    if (CHECK_CALL("UF_CSYS_ask_matrix_of_object(t_wcs,&t_matrix)",
                   UF_CSYS_ask_matrix_of_object(t_wcs, &t_matrix)) != 0) {
        return FilterFail();
    }
    if (CHECK_CALL("UF_CSYS_ask_matrix_values(t_matrix,d_dou)",
                   UF_CSYS_ask_matrix_values(t_matrix, d_dou)) != 0) {
        return FilterFail();
    }
    double W[9];
    for (int k = 0; k < 9; ++k) {
        W[k] = RoundDigits(d_dou[k], i_mtx_digits);
    }
    if (CHECK_CALL("UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dou)",
                   UF_CSYS_ask_matrix_values(arc_data.matrix_tag, d_dou)) != 0) {
        return FilterFail();
    }
    double A[9];
    for (int k = 0; k < 9; ++k) {
        A[k] = RoundDigits(d_dou[k], i_mtx_digits);
    }

    if (W[6] == A[6] && W[7] == A[7] && W[8] == A[8]) {
        return 1;
    }
    if (-W[6] == A[6] && -W[7] == A[7] && -W[8] == A[8]) {
        return 1;
    }
    return 0;
}

int SelProc(int num_selected, tag_t* selected_objects, int num_deselected,
            tag_t* deselected_objects, void* user_data, UF_UI_selection_p_t select) {
    (void)num_selected;
    (void)selected_objects;
    (void)num_deselected;
    (void)deselected_objects;
    (void)user_data;
    (void)select;
    return c_sel_fail != 0 ? 1 : 0;
}
