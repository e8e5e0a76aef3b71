// The audit at the end of a run: host memory, undo marks, and the record of
// what the plug-in left behind.
#include <cstdlib>

#include "host_fixture.h"

namespace {

using namespace hostsim_test;

// Opens a selection dialog that returns tags 11 and 14 (no callbacks).
tag_t* SelectTwo(int* count) {
    int response = 0;
    tag_t* objects = nullptr;
    // The caller owns the returned block and must hand it to UF_free. The check is EXPECT_EQ
    // because gtest's ASSERT macros return without a value and so cannot be used in a function
    // that returns a pointer.
    EXPECT_EQ(UF_UI_select_with_class_dialog("pick", "t", 1, nullptr, nullptr, &response, count,
                                             &objects),
              0);
    return objects;
}

hostsim::Session WithSelect() {
    hostsim::Session s = SmallSession();
    hostsim::ScriptStep step;
    step.kind = hostsim::ScriptStep::Kind::Select;
    step.select.tags = {11, 14};
    // Two identical steps, so a test may open the dialog twice. A step left unplayed adds no audit
    // entry: CatchesALeak plays one and still expects exactly one entry.
    s.script = {step, step};
    return s;
}

// Tests that expect audit entries end the run with hostsim::End themselves and read the record;
// the others go through FinishClean.
class Audit : public HostRun {};

TEST_F(Audit, CleanRunFreesWhatItGets) {
    Start(WithSelect());
    int count = 0;
    tag_t* objects = SelectTwo(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(objects[0], 11);
    EXPECT_EQ(objects[1], 14);
    UF_free(objects);
    UF_free(nullptr);  // allowed
    FinishClean();
}

TEST_F(Audit, CatchesALeak) {
    Start(WithSelect());
    int count = 0;
    // The returned pointer is dropped on purpose. Two tags of 4 bytes each make the 8 bytes named
    // in the entry.
    SelectTwo(&count);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_EQ(r.audit[0],
              "memory: block 1 (8 bytes from UF_UI_select_with_class_dialog) was never freed");
}

TEST_F(Audit, CatchesADoubleFreeWithoutCrashing) {
    Start(WithSelect());
    int count = 0;
    tag_t* first = SelectTwo(&count);
    UF_free(first);
    tag_t* second = SelectTwo(&count);  // may reuse nothing: the first block is kept
    // Distinct addresses matter here: if the second block reused the first one's address, the
    // repeated UF_free(first) would release block 2, and the entry would blame the wrong block.
    EXPECT_NE(first, second);
    UF_free(first);
    UF_free(second);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_EQ(r.audit[0],
              "memory: UF_free of block 1 (from UF_UI_select_with_class_dialog), which was already freed");
}

TEST_F(Audit, CatchesAFreeOfForeignMemory) {
    Start();
    int local = 0;
    void* heap = std::malloc(4);
    // A stack address and a malloc block are both refused and share one entry with a count.
    // UF_free must leave the heap block alone, since std::free releases it afterwards.
    UF_free(&local);
    UF_free(heap);
    std::free(heap);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_EQ(r.audit[0], "memory: UF_free of a pointer the host never handed out (2 times)");
}

TEST_F(Audit, CatchesAMissingTerminate) {
    Start();
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_EQ(r.audit[0], "lifecycle: UF_terminate was not called after a successful UF_initialize");
}

TEST_F(Audit, UndoMarks) {
    Start();
    UF_UNDO_mark_id_t mark = 0, again = 0;
    ASSERT_EQ(UF_UNDO_set_mark(UF_UNDO_visible, "Orvelt", &mark), 0);
    EXPECT_EQ(mark, 1);
    // The undo call takes a pointer to the mark, so it gets a copy. Undoing does not use the mark
    // up: the delete that follows still succeeds.
    again = mark;
    ASSERT_EQ(UF_UNDO_undo_to_last_mark(UF_UNDO_visible, &again), 0);
    EXPECT_EQ(again, mark);
    ASSERT_EQ(UF_UNDO_delete_mark(mark, "Orvelt"), 0);
    const hostsim::Record& r = FinishClean();
    ASSERT_EQ(r.undo.size(), 3u);
    EXPECT_EQ(r.undo[0].what, "set");
    EXPECT_EQ(r.undo[0].name, "Orvelt");
    EXPECT_EQ(r.undo[1].what, "undo");
    EXPECT_EQ(r.undo[2].what, "delete");
    EXPECT_EQ(r.undo[2].status, 0);
}

TEST_F(Audit, UndoMarkMisuse) {
    Start();
    UF_UNDO_mark_id_t mark = 0, left = 0, unknown = 77;
    ASSERT_EQ(UF_UNDO_set_mark(0, "Orvelt", &mark), 0);
    ASSERT_EQ(UF_UNDO_set_mark(0, "left", &left), 0);
    // Each misuse gets its own entry although all three calls return the same code: 77 and 99 were
    // never set, while mark 1 was live until its first delete. With mark 2 left over, that makes
    // four.
    EXPECT_EQ(UF_UNDO_undo_to_last_mark(0, &unknown), hostsim::kErrUnknownMark);
    ASSERT_EQ(UF_UNDO_delete_mark(mark, "Orvelt"), 0);
    EXPECT_EQ(UF_UNDO_delete_mark(mark, "Orvelt"), hostsim::kErrUnknownMark);
    EXPECT_EQ(UF_UNDO_delete_mark(99, "x"), hostsim::kErrUnknownMark);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(AuditHas(r, "undo: UF_UNDO_undo_to_last_mark with mark 77, which is not a live mark"))
        << AuditText(r);
    EXPECT_TRUE(AuditHas(r, "undo: mark 1 deleted twice"));
    EXPECT_TRUE(AuditHas(r, "undo: UF_UNDO_delete_mark with mark 99, which was never set"));
    EXPECT_TRUE(AuditHas(r, "undo: mark 2 (\"left\") was never deleted"));
    EXPECT_EQ(r.audit.size(), 4u);
}

TEST_F(Audit, FailMessageIsCutToItsBuffer) {
    hostsim::Session s = SmallSession();
    s.messages[5] = std::string(131, 'a') + "\x83\x65xyz";  // a double-byte character at 132..133
    s.messages[6] = std::string(200, 'b');
    Start(s);
    char message[UF_UI_FAIL_MESSAGE_BUFSIZE];
    // The filler shows which bytes the call leaves untouched.
    std::fill(message, message + sizeof message, '#');
    ASSERT_EQ(UF_get_fail_message(5, message), 0);
    // At most 132 bytes of text fit. The double-byte character would need bytes 132 and 133, so
    // its lead byte goes too and 131 remain.
    EXPECT_EQ(std::string(message), std::string(131, 'a'));  // the character is not split
    ASSERT_EQ(UF_get_fail_message(6, message), 0);
    EXPECT_EQ(std::string(message), std::string(132, 'b'));
    // With 132 bytes of text the NUL sits at index 132, so index 133 is the first that must keep
    // its filler.
    EXPECT_EQ(message[133], '#');  // nothing past 132 bytes and the NUL
    // A code without a message in the session still succeeds and gets a generic text.
    ASSERT_EQ(UF_get_fail_message(123456, message), 0);
    EXPECT_STREQ(message, "Error code 123456");
    FinishClean();
}

TEST_F(Audit, ListingWindowMustBeOpenedFirst) {
    Start();
    EXPECT_EQ(UF_UI_write_listing_window("early"), hostsim::kErrListingNotOpen);
    ASSERT_EQ(UF_UI_open_listing_window(), 0);
    ASSERT_EQ(UF_UI_write_listing_window("late"), 0);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    // The refused write leaves no text in the listing, only an audit entry.
    EXPECT_EQ(r.listing, "late");
    EXPECT_TRUE(AuditHas(r, "UF_UI_write_listing_window before UF_UI_open_listing_window"));
}

}  // namespace
