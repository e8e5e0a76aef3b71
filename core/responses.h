// The answers of the host's menu and selection dialog that the tool and
// those who read its runs (the count, the transcript) tell apart.
#ifndef ORVELT_CORE_RESPONSES_H
#define ORVELT_CORE_RESPONSES_H

// A menu answers with the number of the item picked, the first item being
// kMenuFirstItem; kMenuLeft when the user left it without a pick.
const int kMenuFirstItem = 5;
const int kMenuLeft = 2;

// The settings menu's four items, in order.
enum SettingsMenuPick { kPickZ = 5, kPickValueDigits = 6, kPickMatrixDigits = 7, kPickOk = 8 };

// Responses of the selection dialog: OK takes the selection, the other two
// end it without counting.
const int kResponseCancel = 3;  // ends the tool run
const int kResponseBack = 4;    // back to the settings menu
const int kResponseOk = 5;

#endif
