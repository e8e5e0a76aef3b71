// Circle selection: the class-selection dialog and its callbacks.
#ifndef ORVELT_TOOL_SELECTION_H
#define ORVELT_TOOL_SELECTION_H

#include "host/host_api.h"

// "OK" in the settings menu: lets the user select circles and circular edges
// of the work part, then counts them. Releases the host's selection array on
// every path. Returns 1 to show the settings menu again, 0 to end the tool
// run (dialog failed or cancelled, filter failure, nothing selected, or the
// count run ended the run).
unsigned char SelectionStep();

// Dialog initialisation: installs the mask (circles, edges of solids) and
// the two callbacks. 1 when both are installed, 0 when a call failed.
int InitProc(UF_UI_selection_p_t select, void* user_data);

// Admits full circles whose axis is parallel to the WCS Z axis (either
// direction, compared on the third matrix rows rounded to i_mtx_digits),
// circular edges of solids likewise, and anything already highlighted.
// A failing host call sets c_sel_fail and admits the object.
int FilterProc(tag_t object, int type[3], void* user_data, UF_UI_selection_p_t select);

// Ends the dialog (1) once the filter has failed; 0 otherwise.
int SelProc(int num_selected, tag_t* selected_objects, int num_deselected,
            tag_t* deselected_objects, void* user_data, UF_UI_selection_p_t select);

#endif
