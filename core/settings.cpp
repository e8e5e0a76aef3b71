/*
 * Holds the process-wide settings; initialisers and reset values must agree.
 */
#include "settings.h"

int i_use_z = 0;
int i_val_digits = 3;
int i_mtx_digits = 14;
char c_sel_fail = 0;

void ResetSettings() {
    i_use_z = 0;
    i_val_digits = 3;
    i_mtx_digits = 14;
    c_sel_fail = 0;
}
