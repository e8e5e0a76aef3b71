#include "vesmar.h"

#include "core/settings.h"
#include "core/texts.h"
#include "host/check_call.h"
#include "host/host_api.h"
#include "menu.h"

// The order of the steps matters to the host: the undo mark brackets
// everything the tool does to the part, and UF_terminate pairs with a
// successful UF_initialize on every path.
void ufusr(char* param, int* retcode, int param_len) {
    (void)param;
    (void)retcode;
    (void)param_len;

    ResetSettings();

    if (CHECK_CALL("UF_initialize()", UF_initialize()) != 0) {
        return;  // the interface never came up: nothing to terminate
    }

    if (UF_PART_ask_display_part() == NULL_TAG) {
        uc1601(TXT_NO_PART, 1);
        CHECK_CALL("UF_terminate()", UF_terminate());
        return;
    }

    UF_UNDO_mark_id_t mark_id = 0;
    if (CHECK_CALL("UF_UNDO_set_mark(UF_UNDO_visible,\"Orvelt\",&mark_id)",
                   UF_UNDO_set_mark(UF_UNDO_visible, "Orvelt", &mark_id)) != 0) {
        CHECK_CALL("UF_terminate()", UF_terminate());
        return;
    }

    while (MenuStep() != 0) {
    }

    // From here on the run is ending anyway: a failed roll back still ends
    // the interface, the last two calls only report.
    if (CHECK_CALL("UF_UNDO_undo_to_last_mark(UF_UNDO_visible,&mark_id)",
                   UF_UNDO_undo_to_last_mark(UF_UNDO_visible, &mark_id)) != 0) {
        CHECK_CALL("UF_terminate()", UF_terminate());
        return;
    }
    CHECK_CALL("UF_UNDO_delete_mark(mark_id,\"Orvelt\")", UF_UNDO_delete_mark(mark_id, "Orvelt"));
    CHECK_CALL("UF_UI_set_status(\" \")", UF_UI_set_status(" "));
    CHECK_CALL("UF_terminate()", UF_terminate());
}

int ufusr_ask_unload(void) {
    return 1;
}
