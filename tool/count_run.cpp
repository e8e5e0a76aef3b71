#include "count_run.h"

#include <cstdio>
#include <cstring>

#include "core/grouping.h"
#include "core/report.h"
#include "core/texts.h"
#include "host/check_call.h"
#include "host/measure.h"

namespace {

// Each report chunk goes to the listing window as it is.
void WriteToListing(const char* chunk, void* context) {
    (void)context;
    UF_UI_write_listing_window(chunk);
}

// Status message, grouping and labels: everything of the count that still
// needs the host's selection array. False after a reported failure.
bool GroupAndLabel(const tag_t* p_obj, int i_cnt, GroupTable& d_grp, std::vector<int>& i_grp,
                   int* i_unproc) {
    // The message stays until the run ends and ufusr clears the status line.
    if (CHECK_CALL("UF_UI_set_status(\"" TXT_STATUS_SEARCHING "\")",
                   UF_UI_set_status(TXT_STATUS_SEARCHING)) != 0) {
        return false;
    }
    HostCircleSource source(p_obj);
    if (!GroupCircles(i_cnt, source, d_grp, i_grp)) {
        return false;
    }
    return ShowLabels(p_obj, i_cnt, i_grp, i_unproc);
}

}  // namespace

// p_obj goes back to the host at one place, whatever happened before; the
// group table and index are locals and go with the function. No exception
// may reach the host: running out of memory ends the run like a failure.
unsigned char CountRun(tag_t* p_obj, int i_cnt) {
    GroupTable d_grp;
    std::vector<int> i_grp;
    int i_unproc = 0;
    bool labelled = false;
    try {
        labelled = GroupAndLabel(p_obj, i_cnt, d_grp, i_grp, &i_unproc);
    } catch (...) {
        labelled = false;
    }
    UF_free(p_obj);
    if (!labelled) {
        return 0;
    }

    if (CHECK_CALL("UF_UI_open_listing_window()", UF_UI_open_listing_window()) != 0) {
        return 0;
    }
    try {
        WriteReport(d_grp, i_cnt, i_unproc, WriteToListing, NULL);
    } catch (...) {
        return 0;
    }
    return 1;
}

bool ShowLabels(const tag_t* p_obj, int i_cnt, const std::vector<int>& i_grp, int* i_unproc) {
    // One record for every label: colour 0, every other field 0.
    UF_OBJ_disp_props_t color;
    std::memset(&color, 0, sizeof color);

    for (int i = 0; i < i_cnt; ++i) {
        if (p_obj[i] == NULL_TAG || i_grp[i] < 0) {
            ++*i_unproc;
            continue;
        }
        double o_cen[3];
        if (!LabelAnchor(p_obj[i], o_cen)) {
            return false;
        }
        char c_msg[100];  // " %d" of an int takes at most 12 bytes
        std::snprintf(c_msg, sizeof c_msg, " %d", i_grp[i] + 1);
        if (CHECK_CALL("UF_DISP_display_temporary_text(NULL_TAG,UF_DISP_USE_ACTIVE_PLUS,c_msg,o_cen,UF_DISP_BOTTOMLEFT,&color,0,0)",
                       UF_DISP_display_temporary_text(NULL_TAG, UF_DISP_USE_ACTIVE_PLUS, c_msg,
                                                      o_cen, UF_DISP_BOTTOMLEFT, &color, 0.0,
                                                      0)) != 0) {
            return false;
        }
    }
    return true;
}
