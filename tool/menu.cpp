#include "menu.h"

#include <cstdio>
#include <cstring>

#include "core/responses.h"
#include "core/settings.h"
#include "core/texts.h"
#include "host/host_api.h"
#include "selection.h"

namespace {

const int kItems = 4;

}  // namespace

unsigned char MenuStep() {
    // Filled fresh on every turn; snprintf cuts within the slot and always
    // terminates (the longest item, "行列値の桁数 -2147483648", takes 24 bytes).
    char slots[kItems][UF_UI_MAX_MENU_ITEM_BUFSIZE];
    std::memset(slots, 0, sizeof slots);
    std::snprintf(slots[0], sizeof slots[0], "%s", i_use_z >= 1 ? TXT_MENU_Z_ON : TXT_MENU_Z_OFF);
    std::snprintf(slots[1], sizeof slots[1], TXT_MENU_VAL_DIGITS " %d", i_val_digits);
    std::snprintf(slots[2], sizeof slots[2], TXT_MENU_MTX_DIGITS " %d", i_mtx_digits);
    std::snprintf(slots[3], sizeof slots[3], "%s", "OK");

    int r = uc1603(TXT_MENU_TITLE, 4, slots, kItems);

    // Each digit entry counts down and wraps; the rules keep
    // i_val_digits <= i_mtx_digits - 3 with both in range.
    switch (r) {
    case kPickZ:
        i_use_z = i_use_z >= 1 ? 0 : 1;
        return 1;
    case kPickValueDigits:
        if (i_val_digits > 0) {
            --i_val_digits;
        } else {
            i_val_digits = 11;
            i_mtx_digits = 14;
        }
        return 1;
    case kPickMatrixDigits:
        if (i_mtx_digits > 3) {
            --i_mtx_digits;
            if (i_mtx_digits - 3 < i_val_digits) {
                i_val_digits = i_mtx_digits - 3;
            }
        } else {
            i_mtx_digits = 14;
        }
        return 1;
    case kPickOk:
        return SelectionStep();
    default:
        return 0;  // the user left the menu
    }
}
