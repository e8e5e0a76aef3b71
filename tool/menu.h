// The settings menu: one turn of the tool's main loop.
#ifndef ORVELT_TOOL_MENU_H
#define ORVELT_TOOL_MENU_H

// Shows the settings menu with the current settings and acts on the answer:
// a setting entry changes that setting, "OK" selects and counts. Returns 1
// to show the menu again, 0 to end the tool run (the user left the menu, or
// something failed and has been reported).
unsigned char MenuStep();

#endif
