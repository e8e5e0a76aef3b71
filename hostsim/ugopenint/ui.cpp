// The libugopenint operations of messages, menus, the status line and the
// listing window. Menus take their answers from the session's script.
#include <cstring>

#include "../host_core.h"

using namespace hostsim;
using namespace hostsim::core;

extern "C" {

// Shows a message; the user acknowledges it (response 1).
UF_UGOPENINT_API int uc1601(const char* message, int wait) {
    static OpSite site;
    Op op("uc1601", site);
    if (op.tracing()) op.args = TraceText(message) + ", " + Int(wait);
    if (int rc = op.Gate()) return op.Return(rc);
    if (message == nullptr) return op.Return(op.BadArgument("message is NULL"));
    State().record.messages.push_back(message);
    return op.Return(1);
}

// Shows a menu of 1 to 14 items of 38-byte slots and returns the scripted
// response (5 for the first item, ...); 2 when the script has no menu answer.
// Malformed items are a violation: the menu is not shown and kErrBadMenu is
// returned in place of a response.
UF_UGOPENINT_API int uc1603(const char* title, int default_item,
                            char items[][UF_UI_MAX_MENU_ITEM_BUFSIZE], int num_items) {
    static OpSite site;
    Op op("uc1603", site);
    if (op.tracing()) {
        op.args = TraceText(title) + ", " + Int(default_item) + ", [";
        if (items != nullptr && num_items >= 1 && num_items <= 14)
            for (int i = 0; i < num_items; ++i) {
                if (i) op.args += ", ";
                if (std::memchr(items[i], '\0', UF_UI_MAX_MENU_ITEM_BUFSIZE))
                    op.args += TraceText(items[i]);
                else
                    op.args += "(no NUL)";
            }
        op.args += "], " + Int(num_items);
    }
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (title == nullptr) return op.Return(op.BadArgument("title is NULL"));
    if (items == nullptr) return op.Return(op.BadArgument("items is NULL"));
    if (num_items < 1 || num_items > 14) {
        Violation("menu: uc1603 with " + Int(num_items) + " items (1 to 14 allowed)");
        return op.Return(kErrBadMenu);
    }
    for (int i = 0; i < num_items; ++i) {
        if (std::memchr(items[i], '\0', UF_UI_MAX_MENU_ITEM_BUFSIZE) == nullptr) {
            Violation("menu: uc1603 item " + Int(i + 1) + " has no NUL within its " +
                      Int(UF_UI_MAX_MENU_ITEM_BUFSIZE) + " bytes");
            return op.Return(kErrBadMenu);
        }
    }
    if (default_item < 0 || default_item > num_items)
        return op.Return(op.BadArgument("default_item " + Int(default_item) + " is not in 0.." +
                                        Int(num_items)));
    MenuShown shown;
    shown.title = title;
    for (int i = 0; i < num_items; ++i) shown.items.push_back(items[i]);
    const ScriptStep* answer = NextAnswer(ScriptStep::Kind::Menu);
    shown.answer = answer ? answer->menu : 2;
    s.record.menus.push_back(std::move(shown));
    return op.Return(s.record.menus.back().answer);
}

UF_UGOPENINT_API int UF_UI_set_status(const char* text) {
    static OpSite site;
    Op op("UF_UI_set_status", site);
    if (op.tracing()) op.args = TraceText(text);
    if (int rc = op.Gate()) return op.Return(rc);
    if (text == nullptr) return op.Return(op.BadArgument("text is NULL"));
    State().record.status.push_back(text);
    return op.Return(0);
}

// Opening and writing the listing window work at any time (a failed start
// can still be reported), but writing needs the window opened first.
UF_UGOPENINT_API int UF_UI_open_listing_window(void) {
    static OpSite site;
    Op op("UF_UI_open_listing_window", site);
    if (int rc = op.Gate(false)) return op.Return(rc);
    State().listing_open = true;
    return op.Return(0);
}

UF_UGOPENINT_API int UF_UI_write_listing_window(const char* text) {
    static OpSite site;
    Op op("UF_UI_write_listing_window", site);
    if (op.tracing()) op.args = TraceText(text);
    HostState& s = State();
    if (int rc = op.Gate(false)) return op.Return(rc);
    if (text == nullptr) return op.Return(op.BadArgument("text is NULL"));
    if (!s.listing_open) {
        Violation("listing: UF_UI_write_listing_window before UF_UI_open_listing_window");
        return op.Return(kErrListingNotOpen);
    }
    s.record.listing += text;
    return op.Return(0);
}

}  // extern "C"
