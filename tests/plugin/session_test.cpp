// End-to-end sessions: the real plug-in library in the stand-in host, one
// scripted user per test, checked on everything the user sees and on the
// host's audit.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../support/plugin_fixture.h"
#include "../support/report_matcher.h"
#include "hostsim/session.h"

using namespace fixture;

namespace {

std::vector<std::string> UndoWhats(const hostsim::Record& r) {
    std::vector<std::string> whats;
    for (const auto& u : r.undo) whats.push_back(u.what);
    return whats;
}

// What every run that got past the start must show: the undo mark set,
// rolled back and deleted under the tool's name, the status line cleared
// last, the interface ended once, nothing left over.
void ExpectCleanEnd(const hostsim::Record& r) {
    ASSERT_EQ(UndoWhats(r), (std::vector<std::string>{"set", "undo", "delete"}));
    for (const auto& u : r.undo) {
        EXPECT_EQ(u.status, 0);
        if (u.what != "undo") {
            EXPECT_EQ(u.name, "Orvelt");
        }
    }
    ASSERT_FALSE(r.status.empty());
    EXPECT_EQ(r.status.back(), " ");
    EXPECT_EQ(r.calls.at("UF_terminate"), 1);
    EXPECT_EQ(r.audit, std::vector<std::string>{});
}

}  // namespace

// The report of three counterbored holes and two coincident circles, byte for
// byte, with everything else the user sees during that count.
TEST(Session, ReportExampleByteForByte) {
    hostsim::Session s = MakeSession(CounterboredHoles(), {Menu(8), Select({1, 2, 3, 4, 5, 6, 7, 8}), Menu(2)});
    orvelt::RunResult result = SharedPlugin().Run(s);
    const hostsim::Record& r = result.record;

    const std::string expected =
        "\nOrvelt ==========================================\n\n"
        "1 " TXT_SAME_SHAPE " 3 " TXT_DUPLICATE " 0 " TXT_CONCENTRIC " 2 " TXT_DIAMETER " 6.600 " TXT_DIAMETER " 11.000 \n"
        "2 " TXT_SAME_SHAPE " 1 " TXT_DUPLICATE " 1 " TXT_CONCENTRIC " 1 " TXT_DIAMETER " 5.000 \n"
        TXT_SELECTED " 8 " TXT_UNPROCESSED " 0\n"
        "\n========================================\n";
    EXPECT_EQ(r.listing, expected);
    EXPECT_EQ(r.syslog, "");

    ASSERT_EQ(r.menus.size(), 2u);
    for (const auto& m : r.menus) {
        EXPECT_EQ(m.title, TXT_MENU_TITLE);
        EXPECT_EQ(m.items, MenuItems(0, 3, 14));
    }
    EXPECT_EQ(r.menus[0].answer, 8);
    EXPECT_EQ(r.menus[1].answer, 2);

    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].prompt, TXT_SELECT_PROMPT);
    EXPECT_EQ(r.dialogs[0].title, "Orvelt");
    EXPECT_EQ(r.dialogs[0].admitted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.dialogs[0].count, 8);
    EXPECT_EQ(r.dialogs[0].response, 5);

    // Each circle labelled with its group at the point of angle zero of its
    // own matrix: centre + |r| along the circle's X axis (here absolute X).
    struct Label { const char* text; double x, y, z; };
    const Label labels[] = {{" 1", 23.3, 40, 4}, {" 1", 25.5, 40, 10}, {" 1", 53.3, 40, 4},
                            {" 1", 55.5, 40, 10}, {" 1", 83.3, 40, 4}, {" 1", 85.5, 40, 10},
                            {" 2", 52.5, 15, 10}, {" 2", 52.5, 15, 10}};
    ASSERT_EQ(r.labels.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(r.labels[i].text, labels[i].text) << i;
        EXPECT_DOUBLE_EQ(r.labels[i].at[0], labels[i].x) << i;
        EXPECT_DOUBLE_EQ(r.labels[i].at[1], labels[i].y) << i;
        EXPECT_DOUBLE_EQ(r.labels[i].at[2], labels[i].z) << i;
    }
    EXPECT_EQ(r.status, (std::vector<std::string>{TXT_STATUS_SEARCHING, " "}));
    EXPECT_TRUE(r.messages.empty());
    ExpectCleanEnd(r);
    EXPECT_EQ(result.unload_answer, 1);
}

// The bundled example files give the same report when played as written.
TEST(Session, ExampleFiles) {
    hostsim::Record r = Play(hostsim::LoadSessionFile(ORVELT_SOURCE_DIR "/examples/counterbored.json"));
    EXPECT_EQ(r.listing, ReportHeader() + GroupLine(1, 3, 0, {D("6.600"), D("11.000")}) +
                             GroupLine(2, 1, 1, {D("5.000")}) + Totals(8, 0) + ReportFooter());
    ExpectCleanEnd(r);

    // The typical count: six circular edges of three equal counterbored holes.
    r = Play(hostsim::LoadSessionFile(ORVELT_SOURCE_DIR "/examples/typical.json"));
    EXPECT_EQ(r.listing,
              ReportHeader() + GroupLine(1, 3, 0, {D("14.000"), D("9.000")}) + Totals(6, 0) + ReportFooter());
    ASSERT_EQ(r.labels.size(), 6u);
    for (const auto& l : r.labels) EXPECT_EQ(l.text, " 1");
    ExpectCleanEnd(r);
}

// With Z on, every diameter is followed by its height; the two edges of one
// hole differ in Z but not in X and Y, so they still make one cluster.
TEST(Session, ZIncludedPrintsHeights) {
    hostsim::Session s = MakeSession(CounterboredHoles(), {Menu(5), Menu(6), Menu(8), SelectAll(), Menu(2)});
    hostsim::Record r = Play(s);
    auto Z = [](const char* v) { return std::string("Z ") + v; };
    EXPECT_EQ(r.listing, ReportHeader() + GroupLine(1, 3, 0, {D("6.60") + " " + Z("4.00"), D("11.00") + " " + Z("10.00")}) +
                             GroupLine(2, 1, 1, {D("5.00") + " " + Z("10.00")}) + Totals(8, 0) + ReportFooter());
    ASSERT_EQ(r.menus.size(), 4u);
    EXPECT_EQ(r.menus[3].items, MenuItems(1, 2, 14));
    ExpectCleanEnd(r);
}

// Each pick of a digit item counts down and wraps; the matrix decimals drag
// the value decimals along. Every menu shown after a pick must show the
// settings that pick leads to.
TEST(Session, MenuDigitSequences) {
    struct State { int pick, z, val, mtx; };
    struct Case { const char* name; std::vector<State> steps; };
    const Case cases[] = {
        {"matrix decimals down to 3, value decimals follow from 5 on, then wrap to 14",
         {{7, 0, 3, 13}, {7, 0, 3, 12}, {7, 0, 3, 11}, {7, 0, 3, 10}, {7, 0, 3, 9}, {7, 0, 3, 8},
          {7, 0, 3, 7}, {7, 0, 3, 6}, {7, 0, 2, 5}, {7, 0, 1, 4}, {7, 0, 0, 3}, {7, 0, 0, 14}}},
        {"value decimals down to 0, then wrap to 11",
         {{6, 0, 2, 14}, {6, 0, 1, 14}, {6, 0, 0, 14}, {6, 0, 11, 14}, {6, 0, 10, 14}}},
        {"value decimals wrapping restores the matrix decimals",
         {{7, 0, 3, 13}, {7, 0, 3, 12}, {7, 0, 3, 11}, {7, 0, 3, 10}, {7, 0, 3, 9}, {7, 0, 3, 8},
          {7, 0, 3, 7}, {7, 0, 3, 6}, {7, 0, 2, 5}, {6, 0, 1, 5}, {6, 0, 0, 5}, {6, 0, 11, 14}}},
        {"11 value decimals are dragged down by the first matrix pick",
         {{6, 0, 2, 14}, {6, 0, 1, 14}, {6, 0, 0, 14}, {6, 0, 11, 14}, {7, 0, 10, 13}, {7, 0, 9, 12}}},
        {"Z switches on every pick and leaves the digits alone",
         {{5, 1, 3, 14}, {7, 1, 3, 13}, {5, 0, 3, 13}, {5, 1, 3, 13}}},
    };
    for (const Case& c : cases) {
        std::vector<hostsim::ScriptStep> script;
        for (const State& st : c.steps) script.push_back(Menu(st.pick));
        script.push_back(Menu(2));
        hostsim::Record r = Play(MakeSession(CounterboredHoles(), script));
        ASSERT_EQ(r.menus.size(), c.steps.size() + 1) << c.name;
        EXPECT_EQ(r.menus[0].items, MenuItems(0, 3, 14)) << c.name;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const State& st = c.steps[k];
            EXPECT_EQ(r.menus[k + 1].items, MenuItems(st.z, st.val, st.mtx)) << c.name << ", after pick " << k + 1;
        }
        EXPECT_TRUE(r.dialogs.empty()) << c.name;
        ExpectCleanEnd(r);
    }
}

// Any menu response outside 5 to 8 ends the run at once, still bracketed by
// the undo mark and with the status line cleared.
TEST(Session, LeavingTheMenu) {
    for (int answer : {2, 1, 4, 9, 0, -1, 100}) {
        hostsim::Record r = Play(MakeSession(CounterboredHoles(), {Menu(answer), Menu(8), SelectAll()}));
        ASSERT_EQ(r.menus.size(), 1u) << answer;
        EXPECT_TRUE(r.dialogs.empty()) << answer;
        EXPECT_EQ(r.status, std::vector<std::string>{" "}) << answer;
        EXPECT_EQ(r.listing, "") << answer;
        ExpectCleanEnd(r);
    }
}

// What the dialog's response decides: 4 back to the menu without counting,
// 3 the end of the run, no object the end of the run, anything else counts.
TEST(Session, DialogResponses) {
    const std::string report = ReportHeader() + GroupLine(1, 3, 0, {D("6.600"), D("11.000")}) +
                               GroupLine(2, 1, 1, {D("5.000")}) + Totals(8, 0) + ReportFooter();
    struct Case { int response; bool counts; bool menu_again; };
    const Case cases[] = {{5, true, true}, {1, true, true}, {2, true, true}, {6, true, true}, {7, true, true},
                          {-1, true, true}, {4, false, true}, {3, false, false}};
    for (const Case& c : cases) {
        hostsim::Record r = Play(MakeSession(CounterboredHoles(), {Menu(8), SelectAll(c.response), Menu(2)}));
        EXPECT_EQ(r.menus.size(), c.menu_again ? 2u : 1u) << c.response;
        EXPECT_EQ(r.listing, c.counts ? report : "") << c.response;
        EXPECT_EQ(r.labels.size(), c.counts ? 8u : 0u) << c.response;
        EXPECT_EQ(r.status.size(), c.counts ? 2u : 1u) << c.response;
        ExpectCleanEnd(r);
    }

    // Back from the dialog, a second OK counts normally.
    hostsim::Record r = Play(MakeSession(CounterboredHoles(), {Menu(8), SelectAll(4), Menu(8), SelectAll(5), Menu(2)}));
    ASSERT_EQ(r.dialogs.size(), 2u);
    EXPECT_EQ(r.menus.size(), 3u);
    EXPECT_EQ(r.listing, report);
    ExpectCleanEnd(r);

    // A selection that comes back empty ends the run: no count, no menu.
    r = Play(MakeSession(CounterboredHoles(), {Menu(8), Select({}, 5), Menu(8), SelectAll()}));
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].count, 0);
    EXPECT_EQ(r.menus.size(), 1u);
    EXPECT_EQ(r.listing, "");
    ExpectCleanEnd(r);
}

// Two counts in one run: the settings stay, the second count adds its labels
// next to the first ones and writes its own report after the first.
TEST(Session, TwoCountsInOneRun) {
    hostsim::Record r = Play(MakeSession(CounterboredHoles(), {Menu(6), Menu(8), Select({1, 2}), Menu(8), Select({7, 8}), Menu(2)}));
    EXPECT_EQ(r.listing, ReportHeader() + GroupLine(1, 1, 0, {D("6.60"), D("11.00")}) + Totals(2, 0) + ReportFooter() +
                             ReportHeader() + GroupLine(1, 1, 1, {D("5.00")}) + Totals(2, 0) + ReportFooter());
    ASSERT_EQ(r.menus.size(), 4u);
    EXPECT_EQ(r.menus[2].items, MenuItems(0, 2, 14));
    EXPECT_EQ(r.menus[3].items, MenuItems(0, 2, 14));
    EXPECT_EQ(r.labels.size(), 4u);
    EXPECT_EQ(r.status, (std::vector<std::string>{TXT_STATUS_SEARCHING, TXT_STATUS_SEARCHING, " "}));
    ExpectCleanEnd(r);
}

TEST(Session, NoPartOpen) {
    hostsim::Session s = MakeSession({}, {Menu(8), SelectAll()});
    s.has_part = false;
    hostsim::Record r = Play(s);
    EXPECT_EQ(r.messages, std::vector<std::string>{TXT_NO_PART});
    EXPECT_EQ(r.calls.at("UF_initialize"), 1);
    EXPECT_EQ(r.calls.at("UF_terminate"), 1);
    EXPECT_TRUE(r.menus.empty());
    EXPECT_TRUE(r.undo.empty());
    EXPECT_TRUE(r.status.empty());
    EXPECT_EQ(r.listing, "");
    EXPECT_EQ(r.syslog, "");
    EXPECT_EQ(r.audit, std::vector<std::string>{});
}

// Settings changed in one run are back to their defaults in the next: the
// plug-in stays loaded between the two, as it may in the host.
TEST(Session, SecondRunStartsFromDefaults) {
    hostsim::Record first = Play(MakeSession(CounterboredHoles(), {Menu(5), Menu(7), Menu(7), Menu(6), Menu(2)}));
    ASSERT_EQ(first.menus.size(), 5u);
    EXPECT_EQ(first.menus.back().items, MenuItems(1, 2, 12));
    ExpectCleanEnd(first);

    hostsim::Record second = Play(MakeSession(CounterboredHoles(), {Menu(8), Select({1}), Menu(2)}));
    ASSERT_EQ(second.menus.size(), 2u);
    EXPECT_EQ(second.menus[0].items, MenuItems(0, 3, 14));
    EXPECT_EQ(second.listing, ReportHeader() + GroupLine(1, 1, 0, {D("6.600")}) + Totals(1, 0) + ReportFooter());
    ASSERT_EQ(second.labels.size(), 1u);
    EXPECT_EQ(second.labels[0].text, " 1");
    ExpectCleanEnd(second);
}

// The selection filter: full circles whose axis is the WCS Z axis either
// way, circular edges only, already highlighted objects always.
TEST(Session, SelectionFilter) {
    const double a = 0.0002;  // a slight tilt about X
    const double tilted[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    auto arc = [](double start, double end) {
        orvelt::part::Object o = Circle(1, 0, 0, 0, 4);
        o.start_angle = start;
        o.end_angle = end;
        return o;
    };
    orvelt::part::Object half_highlighted = arc(0, kTwoPi / 2);
    half_highlighted.highlighted = true;

    struct Case {
        const char* name;
        orvelt::part::Object object;
        std::vector<int> picks;  // menu picks before OK
        bool admitted;
    };
    const Case cases[] = {
        {"359 degree arc", arc(0, 359 * kTwoPi / 360), {}, false},
        {"arc of exactly 2 pi", arc(0, kTwoPi), {}, true},
        {"arc of more than 2 pi", arc(1, 1 + kTwoPi + 0.5), {}, true},
        {"arc of 2 pi downwards", arc(kTwoPi, 0), {}, true},
        {"normal +Z", Circle(1, 5, 5, 5, 4, kAxisUp), {}, true},
        {"normal -Z", Circle(1, 5, 5, 5, 4, kAxisDown), {}, true},
        {"circular edge, normal -Z", CircularEdge(1, 5, 5, 5, 4, kAxisDown), {}, true},
        {"tilted, 14 matrix decimals", Circle(1, 0, 0, 0, 4, tilted), {}, false},
        {"tilted, 5 matrix decimals", Circle(1, 0, 0, 0, 4, tilted), {7, 7, 7, 7, 7, 7, 7, 7, 7}, false},
        {"tilted, 3 matrix decimals", Circle(1, 0, 0, 0, 4, tilted), {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, true},
        {"half arc, already highlighted", half_highlighted, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<hostsim::ScriptStep> script;
        for (int p : c.picks) script.push_back(Menu(p));
        script.push_back(Menu(8));
        script.push_back(Select({1}));
        script.push_back(Menu(2));
        hostsim::Record r = Play(MakeSession({c.object}, script));
        ASSERT_EQ(r.dialogs.size(), 1u) << c.name;
        EXPECT_EQ(r.dialogs[0].admitted, c.admitted ? std::vector<int>{1} : std::vector<int>{}) << c.name;
        // One admitted circle: one group, same-shape count 1, label 1.
        EXPECT_EQ(r.listing.find(TXT_SELECTED " 1 " TXT_UNPROCESSED " 0\n") != std::string::npos, c.admitted) << c.name;
        EXPECT_EQ(r.labels.size(), c.admitted ? 1u : 0u) << c.name;
        EXPECT_EQ(r.syslog, "") << c.name;
        ExpectCleanEnd(r);
    }
}

// A linear edge is turned away by its edge type: no arc query at all.
TEST(Session, LinearEdgeRejectedBeforeAnyArcQuery) {
    hostsim::Record r = Play(MakeSession({LinearEdge(3)}, {Menu(8), Select({3}), Menu(2)}), true);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_TRUE(r.dialogs[0].admitted.empty());
    std::vector<std::string> filter_ops;
    for (const auto& t : r.trace) {
        std::string op = TraceOp(t.line);
        if (op != "uc1603" && op.rfind("UF_UI_", 0) != 0 && op.rfind("UF_UNDO", 0) != 0 && op != "UF_initialize" &&
            op != "UF_terminate" && op != "UF_PART_ask_display_part" && op != "UF_free")
            filter_ops.push_back(op);
    }
    EXPECT_EQ(filter_ops, (std::vector<std::string>{"UF_OBJ_ask_display_properties", "UF_MODL_ask_edge_type"}));
    EXPECT_EQ(r.calls.count("UF_CURVE_ask_arc_data") ? r.calls.at("UF_CURVE_ask_arc_data") : 0, 0);
    ExpectCleanEnd(r);
}

// A failing label: the first two labels stay, the selection array is
// released once, the run ends after the error report and writes no count.
TEST(Session, FailureWhileShowingTheThirdLabel) {
    hostsim::Session s = MakeSession(CounterboredHoles(), {Menu(8), SelectAll(), Menu(2)});
    s.faults.push_back({"UF_DISP_display_temporary_text", 3, 1202});
    s.messages[1202] = "text could not be displayed";
    hostsim::Record r = Play(s);
    ASSERT_EQ(r.labels.size(), 2u);
    EXPECT_EQ(r.labels[0].text, " 1");
    EXPECT_EQ(r.labels[1].text, " 1");
    const std::string report_tail =
        ":\n+++ text could not be displayed\n"
        "UF_DISP_display_temporary_text(NULL_TAG,UF_DISP_USE_ACTIVE_PLUS,c_msg,o_cen,UF_DISP_BOTTOMLEFT,&color,0,0);\n";
    ASSERT_EQ(r.syslog.rfind("*** ERROR code 1202 at line ", 0), 0u) << r.syslog;
    EXPECT_EQ(r.syslog.substr(r.syslog.size() - report_tail.size()), report_tail);
    EXPECT_EQ(r.listing, r.syslog);  // the error report only, no count
    EXPECT_EQ(r.menus.size(), 1u);
    EXPECT_EQ(r.faults_injected, 1);
    ExpectCleanEnd(r);
}

// An already highlighted object passes the filter untested, even a linear
// edge; the count then asks it for its arc, which the host refuses: the run
// ends with the report of that call and writes no count.
TEST(Session, HighlightedLinearEdgeFailsTheCount) {
    hostsim::Session session = hostsim::ParseSession(R"({"part": {"objects": [
        {"tag": 1, "kind": "circle", "center": [0, 0, 0], "radius": 2},
        {"tag": 4, "kind": "edge", "edge_type": "linear", "highlighted": true}]}})", "highlighted.json");
    session.script = {Menu(8), Select({1, 4}), Menu(2)};
    hostsim::Record r = Play(session);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].admitted, (std::vector<int>{1, 4}));
    ASSERT_EQ(r.syslog.rfind("*** ERROR code ", 0), 0u) << r.syslog;
    const std::string call = "UF_CURVE_ask_arc_data(p_obj[i_int[1]],&arc_data);\n";
    EXPECT_EQ(r.syslog.substr(r.syslog.size() - call.size()), call) << r.syslog;
    EXPECT_EQ(r.listing, r.syslog);
    EXPECT_TRUE(r.labels.empty());
    EXPECT_EQ(r.menus.size(), 1u);
    ExpectCleanEnd(r);
}

// Each host call of the selection's callbacks, failed, is reported with its
// own call text from selection.cpp, ends the dialog and the run, and counts
// nothing. (The fault sweep fails every call site of a whole run; this
// table pins each text to its call.)
struct SelectionFailure {
    const char* op;
    int nth;  // the occurrence that fails: the WCS matrix is asked first, then the arc's
    const char* call_text;
};

class SelectionCallFails : public ::testing::TestWithParam<SelectionFailure> {};

TEST_P(SelectionCallFails, ReportsItsOwnCallText) {
    const SelectionFailure& c = GetParam();
    hostsim::Session s = MakeSession({CircularEdge(1, 10, 10, 0, 3)}, {Menu(8), Select({1}), Menu(2)});
    s.faults.push_back({c.op, c.nth, 1011});
    s.messages[1011] = "point could not be mapped";
    hostsim::Record r = Play(s);
    EXPECT_EQ(r.faults_injected, 1);
    EXPECT_EQ(r.syslog, ErrorReport(1011, ReportedLine(r.syslog), "selection.cpp", "point could not be mapped",
                                    c.call_text));
    EXPECT_EQ(r.listing, r.syslog);  // the report only, no count
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.menus.size(), 1u);
    EXPECT_TRUE(r.labels.empty());
    ExpectCleanEnd(r);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SelectionCallFails,
    ::testing::Values(
        SelectionFailure{"UF_UI_set_sel_mask", 1,
                         "UF_UI_set_sel_mask(select,UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC,num_triples,mask_triples)"},
        SelectionFailure{"UF_UI_set_sel_procs", 1, "UF_UI_set_sel_procs(select,FilterProc,SelProc,NULL)"},
        SelectionFailure{"UF_OBJ_ask_display_properties", 1, "UF_OBJ_ask_display_properties(object,&disp_props)"},
        SelectionFailure{"UF_MODL_ask_edge_type", 1, "UF_MODL_ask_edge_type(object,&edge_type)"},
        SelectionFailure{"UF_CURVE_ask_arc_data", 1, "UF_CURVE_ask_arc_data(object,&arc_data)"},
        SelectionFailure{"UF_CSYS_ask_wcs", 1, "UF_CSYS_ask_wcs(&t_wcs)"},
        SelectionFailure{"UF_CSYS_ask_matrix_of_object", 1, "UF_CSYS_ask_matrix_of_object(t_wcs,&t_matrix)"},
        SelectionFailure{"UF_CSYS_ask_matrix_values", 1, "UF_CSYS_ask_matrix_values(t_matrix,d_dou)"},
        SelectionFailure{"UF_CSYS_ask_matrix_values", 2, "UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dou)"}),
    [](const ::testing::TestParamInfo<SelectionFailure>& info) {
        return std::string(info.param.op).substr(3) + "_" + std::to_string(info.param.nth);
    });

namespace {

// Everything a run records but its trace, every bit of every number.
std::string RecordText(const hostsim::Record& r) {
    std::ostringstream text;
    text << std::hexfloat;
    for (const auto& c : r.calls) text << "call " << c.first << " " << c.second << "\n";
    for (const auto& m : r.menus) {
        text << "menu " << m.title << " " << m.answer;
        for (const auto& item : m.items) text << " [" << item << "]";
        text << "\n";
    }
    for (const auto& d : r.dialogs) {
        text << "dialog " << d.prompt << " " << d.title << " " << d.response << " " << d.count << " picked";
        for (int t : d.picked) text << " " << t;
        text << " admitted";
        for (int t : d.admitted) text << " " << t;
        text << "\n";
    }
    for (const auto& s : r.status) text << "status " << s << "\n";
    for (const auto& m : r.messages) text << "message " << m << "\n";
    for (const auto& l : r.labels) text << "label " << l.text << " " << l.at[0] << " " << l.at[1] << " " << l.at[2] << "\n";
    for (const auto& u : r.undo) text << "undo " << u.what << " " << u.mark << " " << u.name << " " << u.status << "\n";
    for (const auto& h : r.highlights) text << "highlight " << h.tag << " " << h.on << "\n";
    text << "listing\n" << r.listing << "\nsyslog\n" << r.syslog << "\nfaults " << r.faults_injected << "\n";
    for (const auto& a : r.audit) text << "audit " << a << "\n";
    return text.str();
}

}  // namespace

// The host answers a traced run's calls on its general path and an untraced
// run's plain measuring calls on a fast one: the plug-in's runs must come
// out the same either way, with faults on the measuring operations (the
// first, one in the grouping's measurements, one in the labels' anchors) as
// without.
TEST(Session, TracedAndUntracedRunsAgree) {
    std::vector<orvelt::part::Object> plate = CounterboredHoles();
    for (int i = 0; i < 12; ++i)  // more clusters, so that candidates are measured many times
        plate.push_back(CircularEdge(100 + i, 10.0 * (i % 4), 30.0 * (i / 4), 0.5 * (i % 3), 1 + i % 2, i % 2 ? kAxisDown : kAxisUp));
    const std::vector<hostsim::ScriptStep> scripts[] = {
        {Menu(8), SelectAll(), Menu(2)},
        {Menu(5), Menu(6), Menu(8), SelectAll(), Menu(8), Select({1, 2, 100}), Menu(2)},
    };
    // The measuring operations that return a status (the matrix product
    // cannot fail).
    const char* measuring[] = {"UF_CURVE_ask_arc_data", "UF_CSYS_ask_matrix_values", "UF_CSYS_map_point"};
    for (const auto& script : scripts) {
        hostsim::Session clean = MakeSession(plate, script);
        std::vector<hostsim::Session> sessions = {clean};
        hostsim::Record traced = Play(clean, true);
        for (const char* op : measuring) {
            long long calls = traced.calls.at(op);
            for (long long nth : {1LL, calls / 2, calls - 5}) {
                hostsim::Session s = clean;
                s.faults.push_back({op, static_cast<int>(nth), 1013});
                sessions.push_back(s);
            }
        }
        for (const hostsim::Session& s : sessions) {
            SCOPED_TRACE(s.faults.empty() ? std::string("no fault")
                                          : s.faults[0].call + " " + std::to_string(s.faults[0].nth));
            EXPECT_EQ(RecordText(Play(s, false)), RecordText(Play(s, true)));
        }
    }
}
