// The tool settings: process-global, reset to their defaults at the start of
// every tool run and changed only by the settings menu and the selection filter.
#ifndef ORVELT_CORE_SETTINGS_H
#define ORVELT_CORE_SETTINGS_H

extern int i_use_z;       // > 0: Z takes part in grouping and in the report; default 0
extern int i_val_digits;  // decimals of diameters, centres and printed values; 0..11, default 3
extern int i_mtx_digits;  // decimals of matrix values and exponent of the rounding nudge; 3..14, default 14
extern char c_sel_fail;   // 1 once a host call inside the selection filter failed; default 0

// Puts the four settings back to their defaults (0, 3, 14, 0).
void ResetSettings();

#endif
