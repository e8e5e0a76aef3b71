// Status codes of the stand-in host's own failures (injected faults return
// whatever code the session gives). UF_get_fail_message knows a message for
// each; a session's "messages" take precedence over these.
#ifndef ORVELT_HOSTSIM_ERRORS_H
#define ORVELT_HOSTSIM_ERRORS_H

namespace hostsim {

// UF_get_fail_message writes at most this many bytes of text, then a NUL.
constexpr int kFailMessageMax = 132;

enum ErrorCode : int {
    kErrNotInitialized = 7101,      // call before UF_initialize or after UF_terminate
    kErrAlreadyInitialized = 7102,  // UF_initialize while the interface is open
    kErrUnknownTag = 7103,          // no object has this tag
    kErrNotAnEdge = 7104,           // edge query on something else
    kErrNotAnArc = 7105,            // arc query on an object without arc geometry
    kErrNotAMatrix = 7106,          // matrix query on a tag that is no matrix
    kErrNotACsys = 7107,            // coordinate system query on a tag that is none
    kErrBadArgument = 7108,         // null pointer, value out of range, unsupported mode
    kErrUnknownMark = 7109,         // undo mark id never set, or already deleted
    kErrBadSelection = 7110,        // selection handle that is not the open dialog's
    kErrNotInInitProc = 7111,       // selection callbacks set outside the init callback
    kErrBadMenu = 7112,             // uc1603 item count or item slots malformed
    kErrNoPart = 7113,              // no display part is open
    kErrDialogOpen = 7114,          // a selection dialog opened inside another
    kErrListingNotOpen = 7115,      // listing window written before it was opened
};

// The host's message for one of the codes above, or null for any other code.
inline const char* HostErrorMessage(int code) {
    switch (code) {
    case kErrNotInitialized: return "The host interface is not initialized";
    case kErrAlreadyInitialized: return "The host interface is already initialized";
    case kErrUnknownTag: return "Invalid object tag";
    case kErrNotAnEdge: return "The object is not an edge";
    case kErrNotAnArc: return "The object is not an arc";
    case kErrNotAMatrix: return "The object is not a matrix";
    case kErrNotACsys: return "The object is not a coordinate system";
    case kErrBadArgument: return "Invalid argument";
    case kErrUnknownMark: return "Invalid undo mark";
    case kErrBadSelection: return "Invalid selection handle";
    case kErrNotInInitProc: return "Selection callbacks can only be set while the dialog initializes";
    case kErrBadMenu: return "Invalid menu items";
    case kErrNoPart: return "No part is open";
    case kErrDialogOpen: return "A selection dialog is already open";
    case kErrListingNotOpen: return "The listing window is not open";
    default: return nullptr;
    }
}

}  // namespace hostsim

#endif
