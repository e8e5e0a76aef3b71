// Menus and messages against the scripted user.
#include <cstring>

#include "host_fixture.h"

namespace {

using namespace hostsim_test;

hostsim::ScriptStep Menu(int answer) {
    hostsim::ScriptStep s;
    s.kind = hostsim::ScriptStep::Kind::Menu;
    s.menu = answer;
    return s;
}

hostsim::ScriptStep Select() {
    hostsim::ScriptStep s;
    s.kind = hostsim::ScriptStep::Kind::Select;
    return s;
}

// Menu text in fixed-width slots, as uc1603 takes it. The zero fill leaves each slot
// NUL-terminated until a test overwrites one.
struct Items {
    char slots[4][UF_UI_MAX_MENU_ITEM_BUFSIZE];
    Items() {
        std::memset(slots, 0, sizeof slots);
        std::strcpy(slots[0], "one");
        std::strcpy(slots[1], "two");
        std::strcpy(slots[2], "three");
        std::strcpy(slots[3], "OK");
    }
};

class Dialogs : public HostRun {};

TEST_F(Dialogs, MenusTakeTheAnswersInOrderThenAnswer2) {
    hostsim::Session s = SmallSession();
    s.script = {Menu(5), Menu(8), Menu(1)};
    Start(s);
    Items items;
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 5);
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 8);
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 1);
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 2);  // exhausted
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 2);
    // Running past the end of the script is not a violation, so the run still finishes clean after
    // the two unscripted answers.
    const hostsim::Record& r = FinishClean();
    ASSERT_EQ(r.menus.size(), 5u);
    EXPECT_EQ(r.menus[0].title, "title");
    EXPECT_EQ(r.menus[0].items, (std::vector<std::string>{"one", "two", "three", "OK"}));
    EXPECT_EQ(r.menus[1].answer, 8);
    EXPECT_EQ(r.menus[4].answer, 2);
}

TEST_F(Dialogs, WrongKindIsAScriptErrorAndEndsTheScript) {
    hostsim::Session s = SmallSession();
    s.script = {Select(), Menu(5)};
    Start(s);
    Items items;
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 2);
    EXPECT_EQ(uc1603("title", 4, items.slots, 4), 2);  // the menu answer after it is dropped too
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    // Two menus were answered with 2 but there is one audit entry: the first mismatch drops the
    // script, and the second call then meets an empty script, which is not reported.
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_EQ(r.audit[0], "script: answer 1 is a select answer but a menu was shown; "
                          "the rest of the script is dropped");
}

TEST_F(Dialogs, SelectionDialogAfterMenuAnswerIsAScriptError) {
    hostsim::Session s = SmallSession();
    s.script = {Menu(8)};
    Start(s);
    // The count starts at -1 so that the 0 checked below can only have been written by the call.
    int response = 0, count = -1;
    tag_t* objects = nullptr;
    // The mismatch does not fail the call: the status is 0, and the refusal shows as response 2
    // and an audit entry.
    ASSERT_EQ(UF_UI_select_with_class_dialog("m", "t", 1, nullptr, nullptr, &response, &count, &objects), 0);
    EXPECT_EQ(response, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(AuditHas(r, "answer 1 is a menu answer but a selection dialog was shown")) << AuditText(r);
}

TEST_F(Dialogs, MalformedMenusAreViolations) {
    hostsim::Session s = SmallSession();
    // One answer serves four calls. The three malformed menus must leave it in the script, or the
    // last call would get 2 instead of 5.
    s.script = {Menu(5)};
    Start(s);
    Items items;
    // There is real storage for 15 slots, so the count is the one thing wrong with the first call.
    char many[15][UF_UI_MAX_MENU_ITEM_BUFSIZE] = {};
    EXPECT_EQ(uc1603("t", 0, many, 15), hostsim::kErrBadMenu);
    EXPECT_EQ(uc1603("t", 0, many, 0), hostsim::kErrBadMenu);
    std::memset(items.slots[2], 'x', UF_UI_MAX_MENU_ITEM_BUFSIZE);  // no NUL in slot 3
    EXPECT_EQ(uc1603("t", 4, items.slots, 4), hostsim::kErrBadMenu);
    EXPECT_EQ(uc1603("t", 0, items.slots, 2), 5);  // slot 3 not shown: fine; the answer is used now
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(AuditHas(r, "menu: uc1603 with 15 items (1 to 14 allowed)")) << AuditText(r);
    EXPECT_TRUE(AuditHas(r, "menu: uc1603 with 0 items (1 to 14 allowed)"));
    EXPECT_TRUE(AuditHas(r, "menu: uc1603 item 3 has no NUL within its 38 bytes"));
    EXPECT_EQ(r.audit.size(), 3u);
    EXPECT_EQ(r.menus.size(), 1u);  // only the well-formed one was shown
}

TEST_F(Dialogs, StatusAndMessagesAreRecorded) {
    Start();
    EXPECT_EQ(UF_UI_set_status("\x89\x7e"), 0);  // Shift-JIS bytes kept as they are
    EXPECT_EQ(UF_UI_set_status(" "), 0);
    EXPECT_EQ(uc1601("note", 1), 1);
    const hostsim::Record& r = FinishClean();
    EXPECT_EQ(r.status, (std::vector<std::string>{"\x89\x7e", " "}));
    EXPECT_EQ(r.messages, (std::vector<std::string>{"note"}));
}

}  // namespace
