// The lifecycle: calls outside UF_initialize .. UF_terminate fail and are
// violations, except the error-reporting ones.
#include "host_fixture.h"

namespace {

using namespace hostsim_test;

// The run is begun directly instead of through HostRun, because HostRun::Start would open the
// interface first. A closed interface shows in two ways: calls with a status return
// kErrNotInitialized, and the call that returns a tag gives NULL_TAG. Opening and closing properly
// afterwards does not erase the violations already recorded.
TEST(Lifecycle, CallsBeforeInitializeFailAndAreRecorded) {
    hostsim::Begin(SmallSession());
    tag_t wcs = 0;
    EXPECT_EQ(UF_CSYS_ask_wcs(&wcs), hostsim::kErrNotInitialized);
    // wcs held 0 before the call, so this only shows that the refused call put no tag there.
    EXPECT_EQ(wcs, 0);
    EXPECT_EQ(UF_PART_ask_display_part(), NULL_TAG);
    EXPECT_EQ(UF_UI_set_status("x"), hostsim::kErrNotInitialized);
    ASSERT_EQ(UF_initialize(), 0);
    ASSERT_EQ(UF_terminate(), 0);
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(AuditHas(r, "lifecycle: UF_CSYS_ask_wcs called before UF_initialize")) << AuditText(r);
    EXPECT_TRUE(AuditHas(r, "lifecycle: UF_PART_ask_display_part called before UF_initialize"));
    EXPECT_TRUE(AuditHas(r, "lifecycle: UF_UI_set_status called before UF_initialize"));
    // A refused UF_UI_set_status must leave nothing behind: the text "x" goes to the audit side
    // only and is not recorded as a status shown to the user.
    EXPECT_TRUE(r.status.empty());
}

TEST(Lifecycle, CallsAfterTerminateFailAndRepeatsAreCounted) {
    hostsim::Begin(SmallSession());
    ASSERT_EQ(UF_initialize(), 0);
    ASSERT_EQ(UF_terminate(), 0);
    UF_CURVE_arc_t arc;
    // The same call is made twice on purpose: repeats of one violation fold into a single audit
    // entry with a count, so the size is 1 and the text ends in "(2 times)".
    EXPECT_EQ(UF_CURVE_ask_arc_data(11, &arc), hostsim::kErrNotInitialized);
    EXPECT_EQ(UF_CURVE_ask_arc_data(11, &arc), hostsim::kErrNotInitialized);
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.audit.size(), 1u) << AuditText(r);
    EXPECT_EQ(r.audit[0], "lifecycle: UF_CURVE_ask_arc_data called after UF_terminate (2 times)");
}

TEST(Lifecycle, ErrorReportingWorksAtAnyTime) {
    hostsim::Session s = SmallSession();
    s.messages[42] = "the answer";
    hostsim::Begin(s);
    char message[UF_UI_FAIL_MESSAGE_BUFSIZE];
    EXPECT_EQ(UF_get_fail_message(42, message), 0);
    EXPECT_STREQ(message, "the answer");
    EXPECT_EQ(UF_print_syslog("log\n", 0), 0);
    EXPECT_EQ(UF_UI_open_listing_window(), 0);
    EXPECT_EQ(UF_UI_write_listing_window("list\n"), 0);
    const hostsim::Record& r = hostsim::End();
    EXPECT_EQ(r.syslog, "log\n");
    EXPECT_EQ(r.listing, "list\n");
    EXPECT_TRUE(r.audit.empty()) << AuditText(r);  // no UF_initialize, so none owed
}

TEST(Lifecycle, InitializeAndTerminateMisuse) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer. They drop the status of each
        // call, since here the audit is what gets checked.
        void (*calls)();
        const char* audit;
    } cases[] = {
        {"terminate missing", [] { UF_initialize(); }, "UF_terminate was not called"},
        {"terminate twice", [] { UF_initialize(); UF_terminate(); UF_terminate(); },
         "UF_terminate called more than once"},
        {"terminate without initialize", [] { UF_terminate(); }, "UF_terminate called before UF_initialize"},
        {"initialize twice", [] { UF_initialize(); UF_initialize(); UF_terminate(); },
         "UF_initialize called while the interface is open"},
    };
    // Every case gets a fresh run and must yield exactly one entry. The size check catches a
    // misuse that is recorded twice or under a second heading, which AuditHas alone would let
    // through.
    for (const Case& c : cases) {
        hostsim::Begin(SmallSession());
        c.calls();
        const hostsim::Record& r = hostsim::End();
        EXPECT_TRUE(AuditHas(r, c.audit)) << c.name << ":\n" << AuditText(r);
        EXPECT_EQ(r.audit.size(), 1u) << c.name << ":\n" << AuditText(r);
    }
}

TEST(Lifecycle, TwoRunsInOneSessionAreTwoCycles) {
    hostsim::Begin(SmallSession());
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(UF_initialize(), 0);
        // 15 is one past 14, the largest object tag in SmallSession. Check this number again when
        // the fixture's objects change.
        EXPECT_EQ(UF_PART_ask_display_part(), 15);
        ASSERT_EQ(UF_terminate(), 0);
    }
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(r.audit.empty()) << AuditText(r);
    EXPECT_EQ(r.calls.at("UF_initialize"), 2);
}

TEST(Lifecycle, NoPartOpen) {
    hostsim::Session s;
    s.has_part = false;
    hostsim::Begin(s);
    ASSERT_EQ(UF_initialize(), 0);
    EXPECT_EQ(UF_PART_ask_display_part(), NULL_TAG);
    // The text passed to uc1601 lands in the record's messages, a list of what was shown, unlike
    // the session's messages, which map error codes to texts.
    EXPECT_EQ(uc1601("open a part", 1), 1);
    ASSERT_EQ(UF_terminate(), 0);
    const hostsim::Record& r = hostsim::End();
    EXPECT_TRUE(r.audit.empty()) << AuditText(r);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "open a part");
}

TEST(Lifecycle, CallCountsAlwaysTraceOnlyWhenAsked) {
    hostsim::Begin(SmallSession());
    UF_initialize();
    double p[3] = {1, 2, 3}, out[3];
    for (int i = 0; i < 1000; ++i) UF_CSYS_map_point(1, p, 3, out);
    UF_terminate();
    const hostsim::Record& quiet = hostsim::End();
    // Counts are kept without tracing. The record is bound by reference, so both checks on it come
    // before the next Begin.
    EXPECT_EQ(quiet.calls.at("UF_CSYS_map_point"), 1000);
    EXPECT_TRUE(quiet.trace.empty());

    hostsim::RunOptions trace;
    trace.trace = true;
    hostsim::Begin(SmallSession(), trace);
    UF_initialize();
    UF_CSYS_map_point(1, p, 3, out);
    UF_UNDO_set_mark(0, "Orvelt", nullptr);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.trace.size(), 4u);
    EXPECT_EQ(r.trace[0].line, "UF_initialize() -> 0");
    EXPECT_EQ(r.trace[1].line, "UF_CSYS_map_point(1, [1, 2, 3], 3, out) -> 0");
    // The trace shows output arguments by name, so the mark appears as &mark_id although nullptr
    // was passed. A non-zero result is traced like a zero one.
    EXPECT_EQ(r.trace[2].line, "UF_UNDO_set_mark(0, \"Orvelt\", &mark_id) -> 7108");
    EXPECT_EQ(r.trace[3].line, "UF_terminate() -> 0");
}

// The trace keeps the first calls up to its limit and counts the rest; the
// counts per operation still cover every call.
TEST(Lifecycle, TraceStopsAtItsLimit) {
    hostsim::RunOptions options;
    options.trace = true;
    // The run makes 12 calls: initialize, ten mappings, terminate. A limit of 3 keeps initialize
    // and the first two mappings.
    options.trace_limit = 3;
    hostsim::Begin(SmallSession(), options);
    UF_initialize();
    double p[3] = {1, 2, 3}, out[3];
    for (int i = 0; i < 10; ++i) UF_CSYS_map_point(1, p, 3, out);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    ASSERT_EQ(r.trace.size(), 3u);
    EXPECT_EQ(r.trace[2].line, "UF_CSYS_map_point(1, [1, 2, 3], 3, out) -> 0");
    EXPECT_EQ(r.trace_dropped, 9);  // 8 more point mappings and UF_terminate
    EXPECT_EQ(r.calls.at("UF_CSYS_map_point"), 10);
}

}  // namespace
