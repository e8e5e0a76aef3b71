// CheckCall through the stand-in host: what reaches the system log and the
// listing window, byte for byte, and what does not happen for a zero code.
#include <gtest/gtest.h>

#include <string>

#include "../support/report_matcher.h"
#include "host/check_call.h"
#include "hostsim/hostsim.h"

namespace {

long long Calls(const hostsim::Record& record, const std::string& op) {
    std::map<std::string, long long>::const_iterator it = record.calls.find(op);
    return it == record.calls.end() ? 0 : it->second;
}

hostsim::Session SessionWithMessages() {
    hostsim::Session session;
    session.messages[1011] = "point could not be mapped";
    session.messages[-7] = "object is not an arc";
    return session;
}

TEST(CheckCall, ZeroCodeTouchesNothing) {
    hostsim::Begin(SessionWithMessages());
    EXPECT_EQ(CheckCall("/src/tool/menu.cpp", 12, "UF_initialize()", 0), 0);
    const hostsim::Record& record = hostsim::End();
    long long total = 0;
    for (std::map<std::string, long long>::const_iterator it = record.calls.begin();
         it != record.calls.end(); ++it) {
        total += it->second;
    }
    EXPECT_EQ(total, 0) << "no host call at all, not even UF_get_fail_message";
    EXPECT_EQ(record.syslog, "");
    EXPECT_EQ(record.listing, "");
}

struct FailureCase {
    int code;
    const char* message;
};

class CheckCallFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CheckCallFailure, ReportsToSyslogAndListing) {
    const FailureCase& c = GetParam();
    hostsim::Begin(SessionWithMessages());
    EXPECT_EQ(CheckCall("/src/tool/selection.cpp", 117, "UF_CSYS_ask_wcs(&t_wcs)", c.code), c.code);
    const hostsim::Record& record = hostsim::End();

    const std::string expected =
        ErrorReport(c.code, 117, "selection.cpp", c.message, "UF_CSYS_ask_wcs(&t_wcs)");
    EXPECT_EQ(record.syslog, expected);
    EXPECT_EQ(record.listing, expected);
    EXPECT_EQ(Calls(record, "UF_get_fail_message"), 1);
    EXPECT_EQ(Calls(record, "UF_print_syslog"), 5);
    EXPECT_EQ(Calls(record, "UF_UI_open_listing_window"), 1);
    EXPECT_EQ(Calls(record, "UF_UI_write_listing_window"), 5);
    EXPECT_TRUE(record.audit.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, CheckCallFailure,
                         ::testing::Values(FailureCase{1011, "point could not be mapped"},
                                           FailureCase{-7, "object is not an arc"}));

TEST(CheckCall, ListingWindowFailingStillLogsEverything) {
    hostsim::Session session = SessionWithMessages();
    hostsim::Fault fault;
    fault.call = "UF_UI_open_listing_window";
    fault.nth = 1;
    fault.code = 5;
    session.faults.push_back(fault);
    hostsim::Begin(session);
    EXPECT_EQ(CheckCall("menu.cpp", 3, "UF_terminate()", 1011), 1011);
    const hostsim::Record& record = hostsim::End();

    EXPECT_EQ(record.syslog, ErrorReport(1011, 3, "menu.cpp", "point could not be mapped",
                                         "UF_terminate()"));
    EXPECT_EQ(record.listing, "");
    EXPECT_EQ(Calls(record, "UF_UI_write_listing_window"), 0);
    // Its own failure is not reported: one attempt, no second report.
    EXPECT_EQ(Calls(record, "UF_UI_open_listing_window"), 1);
    EXPECT_EQ(Calls(record, "UF_get_fail_message"), 1);
}

// The header names the file by its base name, found without mistaking the
// second byte of a Shift-JIS character (0x5C in 表) for a separator.
TEST(CheckCall, FileNameIsBaseName) {
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"/home/builder/src/tool/count_run.cpp", "count_run.cpp"},
        {"C:\\src\\orvelt\\tool\\menu.cpp", "menu.cpp"},
        {"C:\\src\\\x95\x5c.cpp", "\x95\x5c.cpp"},
        {"measure.cpp", "measure.cpp"},
    };
    for (const Case& c : cases) {
        hostsim::Begin(SessionWithMessages());
        CheckCall(c.path, 9, "UF_initialize()", 1011);
        const hostsim::Record& record = hostsim::End();
        EXPECT_EQ(record.syslog,
                  ErrorReport(1011, 9, c.base, "point could not be mapped", "UF_initialize()"))
            << c.path;
    }
}

// The header holds at most 135 bytes; a long file name is cut there, and a
// double-byte character that would be split is dropped whole.
TEST(CheckCall, LongFileNameCutAt135) {
    const std::string prefix = "*** ERROR code 1011 at line 42 in ";

    std::string ascii(300, 'f');
    hostsim::Begin(SessionWithMessages());
    CheckCall(("/deep/dir/" + ascii + ".cpp").c_str(), 42, "UF_initialize()", 1011);
    const hostsim::Record& cut = hostsim::End();
    std::string header = (prefix + ascii).substr(0, 135);
    EXPECT_EQ(cut.syslog, header + "point could not be mapped\nUF_initialize();\n");
    EXPECT_EQ(cut.listing, cut.syslog);

    // A lead byte at index 134 would be left without its second byte.
    std::string split(134 - prefix.size(), 'a');
    hostsim::Begin(SessionWithMessages());
    CheckCall((split + "\x95\x5c" "b.cpp").c_str(), 42, "UF_initialize()", 1011);
    const hostsim::Record& dropped = hostsim::End();
    EXPECT_EQ(dropped.syslog, prefix + split + "point could not be mapped\nUF_initialize();\n");

    // A header of exactly 135 bytes is kept whole.
    std::string fits(135 - prefix.size() - 6, 'g');  // 6: ":\n+++ "
    hostsim::Begin(SessionWithMessages());
    CheckCall(fits.c_str(), 42, "UF_initialize()", 1011);
    const hostsim::Record& whole = hostsim::End();
    EXPECT_EQ(whole.syslog, prefix + fits + ":\n+++ point could not be mapped\nUF_initialize();\n");
}

}  // namespace
