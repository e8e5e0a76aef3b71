// Injected faults: the named operation's nth call of the run fails with the
// given code before it does anything.
#include "host_fixture.h"

namespace {

using namespace hostsim_test;

hostsim::Session WithFault(const char* call, int nth, int code) {
    hostsim::Session s = SmallSession();
    hostsim::Fault f;
    f.call = call;
    f.nth = nth;
    f.code = code;
    s.faults.push_back(f);
    return s;
}

TEST(Faults, FailTheNthCallOnly) {
    hostsim::Begin(WithFault("UF_CSYS_map_point", 3, 1011));
    ASSERT_EQ(UF_initialize(), 0);
    double p[3] = {1, 2, 3};
    int status[5];
    // Zeroed so that a row the host did not write reads 0, while a successful mapping of (1, 2, 3)
    // puts 1 in the first place.
    double out[5][3] = {};
    for (int i = 0; i < 5; ++i) status[i] = UF_CSYS_map_point(1, p, 3, out[i]);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(status[2], 1011);
    EXPECT_EQ(status[3], 0);
    EXPECT_EQ(out[2][0], 0);  // nothing written by the failed call
    EXPECT_EQ(out[3][0], 1);
    ASSERT_EQ(UF_terminate(), 0);
    const hostsim::Record& r = hostsim::End();
    EXPECT_EQ(r.faults_injected, 1);
    EXPECT_TRUE(r.audit.empty()) << AuditText(r);  // a fault is no violation
}

TEST(Faults, CountFromTheStartOfTheRunIncludingFailedCalls) {
    // Calls before UF_initialize count too.
    hostsim::Begin(WithFault("UF_UI_set_status", 2, -7));
    // This refused call is number 1 for the fault, so "b" is number 2 and gets -7, and "c" is
    // number 3 and succeeds.
    EXPECT_EQ(UF_UI_set_status("a"), hostsim::kErrNotInitialized);
    ASSERT_EQ(UF_initialize(), 0);
    EXPECT_EQ(UF_UI_set_status("b"), -7);
    EXPECT_EQ(UF_UI_set_status("c"), 0);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    // Neither the refused "a" nor the faulted "b" may reach the record.
    ASSERT_EQ(r.status.size(), 1u);
    EXPECT_EQ(r.status[0], "c");
}

TEST(Faults, FailedInitializeOwesNoTerminate) {
    hostsim::Begin(WithFault("UF_initialize", 1, 1));
    EXPECT_EQ(UF_initialize(), 1);
    EXPECT_EQ(UF_PART_ask_display_part(), NULL_TAG);  // still not open
    const hostsim::Record& r = hostsim::End();
    // The one entry is for the query. A missing UF_terminate is not reported, since the interface
    // was never opened.
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_NE(r.audit[0].find("UF_PART_ask_display_part called before UF_initialize"), std::string::npos);
}

TEST(Faults, FailedTerminateLeavesTheInterfaceOpenAndCounts) {
    hostsim::Begin(WithFault("UF_terminate", 1, 99));
    ASSERT_EQ(UF_initialize(), 0);
    EXPECT_EQ(UF_terminate(), 99);
    EXPECT_EQ(UF_PART_ask_display_part(), 15);  // still open
    // The failed UF_terminate is enough for the audit: ending the run with the interface still
    // open adds no entry.
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(r.audit.empty()) << AuditText(r);
}

TEST(Faults, SelectionDialogFaultAllocatesNothing) {
    hostsim::Session s = WithFault("UF_UI_select_with_class_dialog", 1, 55);
    hostsim::ScriptStep step;
    step.kind = hostsim::ScriptStep::Kind::Select;
    // This answer would pick objects if the dialog ran, so a fault applied too late would show in
    // count, objects or the recorded dialogs.
    step.select.pick = hostsim::SelectAnswer::Pick::All;
    s.script = {step};
    hostsim::Begin(s);
    ASSERT_EQ(UF_initialize(), 0);
    int response = -1, count = -1;
    // Just a recognisable non-null value that is compared and never dereferenced. Had the call
    // stored NULL or an array here, the check below would see it.
    tag_t* objects = reinterpret_cast<tag_t*>(&response);
    EXPECT_EQ(UF_UI_select_with_class_dialog("m", "t", 1, nullptr, nullptr, &response, &count, &objects),
              55);
    EXPECT_EQ(count, -1);  // untouched
    EXPECT_EQ(objects, reinterpret_cast<tag_t*>(&response));
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_TRUE(r.audit.empty()) << AuditText(r);
}

TEST(Faults, SessionsBuiltInCodeAreChecked) {
    EXPECT_THROW(hostsim::Begin(WithFault("UF_free", 1, 1)), std::invalid_argument);
    EXPECT_THROW(hostsim::Begin(WithFault("UF_nothing", 1, 1)), std::invalid_argument);
    hostsim::Session dup = SmallSession();
    // Repeats the tag of the first object, 11, which Begin must refuse.
    dup.part.objects[1].tag = 11;
    EXPECT_THROW(hostsim::Begin(dup), std::invalid_argument);
}

}  // namespace
