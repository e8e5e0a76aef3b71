// The fault sweep: for a few sessions that together reach every host call
// site of the tool, run once to see every call, then fail each occurrence of
// every checked operation in turn, and check each run against the failure
// handling: the run ends the way the tool's flow says, the system log (and
// the listing window) hold exactly the error report with that call's text,
// the undo mark is rolled back and deleted unless the roll back or the
// deletion itself failed, UF_terminate pairs with a successful UF_initialize,
// and the audit finds nothing else.
//
// Which call text belongs to an occurrence is worked out from the order of
// the calls in the first run's trace, independently of the tool: the role of
// an arc query or a matrix query follows from the calls around it.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "../support/plugin_fixture.h"

using namespace fixture;

namespace {

const int kCode = 7301;
const char kMessage[] = "fault injected by the sweep";

// Every call text of the tool, by role.
const char kInitialize[] = "UF_initialize()";
const char kTerminate[] = "UF_terminate()";
const char kSetMark[] = "UF_UNDO_set_mark(UF_UNDO_visible,\"Orvelt\",&mark_id)";
const char kRollBack[] = "UF_UNDO_undo_to_last_mark(UF_UNDO_visible,&mark_id)";
const char kDeleteMark[] = "UF_UNDO_delete_mark(mark_id,\"Orvelt\")";
const char kClearStatus[] = "UF_UI_set_status(\" \")";
const char kDialog[] = "UF_UI_select_with_class_dialog(\"" TXT_SELECT_PROMPT
                       "\",\"Orvelt\",UF_UI_SEL_SCOPE_WORK_PART,InitProc,NULL,&i_res,&i_cnt,&p_obj)";
const char kMask[] = "UF_UI_set_sel_mask(select,UF_UI_SEL_MASK_CLEAR_AND_ENABLE_SPECIFIC,num_triples,mask_triples)";
const char kProcs[] = "UF_UI_set_sel_procs(select,FilterProc,SelProc,NULL)";
const char kDispProps[] = "UF_OBJ_ask_display_properties(object,&disp_props)";
const char kEdgeType[] = "UF_MODL_ask_edge_type(object,&edge_type)";
const char kFilterArc[] = "UF_CURVE_ask_arc_data(object,&arc_data)";
const char kWcs[] = "UF_CSYS_ask_wcs(&t_wcs)";
const char kWcsMatrix[] = "UF_CSYS_ask_matrix_of_object(t_wcs,&t_matrix)";
const char kWcsValues[] = "UF_CSYS_ask_matrix_values(t_matrix,d_dou)";
const char kFilterArcValues[] = "UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dou)";
const char kSearching[] = "UF_UI_set_status(\"" TXT_STATUS_SEARCHING "\")";
const char kUnhighlight[] = "UF_DISP_set_highlight(p_obj[i_int[0]],0)";
const char kFounderArc[] = "UF_CURVE_ask_arc_data(p_obj[i_int[0]],&arc_data)";
const char kCandidateArc[] = "UF_CURVE_ask_arc_data(p_obj[i_int[1]],&arc_data)";
const char kArcValues[] = "UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dum)";
const char kFounderMap[] = "UF_CSYS_map_point(UF_CSYS_ROOT_COORDS,o_cen,UF_CSYS_ROOT_WCS_COORDS,d_dou)";
const char kCandidateMap[] = "UF_CSYS_map_point(UF_CSYS_ROOT_COORDS,t_cen,UF_CSYS_ROOT_WCS_COORDS,d_dou)";
const char kLabel[] =
    "UF_DISP_display_temporary_text(NULL_TAG,UF_DISP_USE_ACTIVE_PLUS,c_msg,o_cen,UF_DISP_BOTTOMLEFT,&color,0,0)";
const char kOpenListing[] = "UF_UI_open_listing_window()";

// How the run must end after a failure, by where the failed call is.
enum class Ending {
    Nothing,       // UF_initialize: nothing more is called
    Terminate,     // set mark, roll back, clear status: only UF_terminate
    StatusAndEnd,  // delete mark: clear status, terminate
    StepEnds,      // inside a menu step: the step returns 0, then the normal end
};

struct Site {
    std::string op;
    long long nth = 0;      // occurrence of op in the run
    size_t position = 0;    // index in the trace
    std::string text;       // the call text the report must show
    Ending ending = Ending::Nothing;
    bool in_dialog = false; // reached inside the selection dialog
    bool in_count = false;  // reached inside the count run
};

// Operations whose status the tool examines.
const std::set<std::string> kChecked = {
    "UF_initialize", "UF_terminate", "UF_UNDO_set_mark", "UF_UNDO_undo_to_last_mark", "UF_UNDO_delete_mark",
    "UF_UI_set_status", "UF_UI_select_with_class_dialog", "UF_UI_set_sel_mask", "UF_UI_set_sel_procs",
    "UF_OBJ_ask_display_properties", "UF_MODL_ask_edge_type", "UF_CURVE_ask_arc_data", "UF_CSYS_ask_wcs",
    "UF_CSYS_ask_matrix_of_object", "UF_CSYS_ask_matrix_values", "UF_DISP_set_highlight", "UF_CSYS_map_point",
    "UF_DISP_display_temporary_text", "UF_UI_open_listing_window"};

// Which call text an occurrence has, from where it stands in the run: the
// first rule of its operation whose context holds. `after` is the checked
// operation just before it, `before` the next one (matrix value queries
// aside), `arc` the text of the latest arc query; "" holds anywhere.
enum class Where { Anywhere, InDialog, OutsideDialog };

struct Rule {
    const char* op;
    Where where;
    const char* after;
    const char* before;
    const char* arc;
    const char* text;
    Ending ending;
};

const Rule kRules[] = {
    {"UF_initialize", Where::Anywhere, "", "", "", kInitialize, Ending::Nothing},
    {"UF_terminate", Where::Anywhere, "", "", "", kTerminate, Ending::Nothing},
    {"UF_UNDO_set_mark", Where::Anywhere, "", "", "", kSetMark, Ending::Terminate},
    {"UF_UNDO_undo_to_last_mark", Where::Anywhere, "", "", "", kRollBack, Ending::Terminate},
    {"UF_UNDO_delete_mark", Where::Anywhere, "", "", "", kDeleteMark, Ending::StatusAndEnd},
    {"UF_UI_set_status", Where::Anywhere, "UF_UNDO_delete_mark", "", "", kClearStatus, Ending::Terminate},
    {"UF_UI_set_status", Where::Anywhere, "", "", "", kSearching, Ending::StepEnds},
    {"UF_UI_select_with_class_dialog", Where::Anywhere, "", "", "", kDialog, Ending::StepEnds},
    // The selection callbacks.
    {"UF_UI_set_sel_mask", Where::Anywhere, "", "", "", kMask, Ending::StepEnds},
    {"UF_UI_set_sel_procs", Where::Anywhere, "", "", "", kProcs, Ending::StepEnds},
    {"UF_OBJ_ask_display_properties", Where::Anywhere, "", "", "", kDispProps, Ending::StepEnds},
    {"UF_MODL_ask_edge_type", Where::Anywhere, "", "", "", kEdgeType, Ending::StepEnds},
    {"UF_CURVE_ask_arc_data", Where::InDialog, "", "", "", kFilterArc, Ending::StepEnds},
    {"UF_CSYS_ask_wcs", Where::Anywhere, "", "", "", kWcs, Ending::StepEnds},
    {"UF_CSYS_ask_matrix_of_object", Where::Anywhere, "", "", "", kWcsMatrix, Ending::StepEnds},
    {"UF_CSYS_ask_matrix_values", Where::InDialog, "UF_CSYS_ask_matrix_of_object", "", "", kWcsValues, Ending::StepEnds},
    {"UF_CSYS_ask_matrix_values", Where::InDialog, "", "", "", kFilterArcValues, Ending::StepEnds},
    // The count: a founder is unhighlighted, then measured; a label's anchor
    // is the arc query right before its text.
    {"UF_DISP_set_highlight", Where::Anywhere, "", "", "", kUnhighlight, Ending::StepEnds},
    {"UF_CURVE_ask_arc_data", Where::OutsideDialog, "", "UF_DISP_display_temporary_text", "", kFounderArc, Ending::StepEnds},
    {"UF_CURVE_ask_arc_data", Where::OutsideDialog, "UF_DISP_set_highlight", "", "", kFounderArc, Ending::StepEnds},
    {"UF_CURVE_ask_arc_data", Where::OutsideDialog, "", "", "", kCandidateArc, Ending::StepEnds},
    {"UF_CSYS_ask_matrix_values", Where::OutsideDialog, "", "", "", kArcValues, Ending::StepEnds},
    {"UF_CSYS_map_point", Where::Anywhere, "", "", kFounderArc, kFounderMap, Ending::StepEnds},
    {"UF_CSYS_map_point", Where::Anywhere, "", "", "", kCandidateMap, Ending::StepEnds},
    {"UF_DISP_display_temporary_text", Where::Anywhere, "", "", "", kLabel, Ending::StepEnds},
    {"UF_UI_open_listing_window", Where::Anywhere, "", "", "", kOpenListing, Ending::StepEnds},
};

bool Holds(const char* want, const std::string& got) { return want[0] == '\0' || got == want; }

// The call sites of a run, from its trace. The trace line of the selection
// dialog comes when it returns, after the callbacks' calls: the dialog runs
// from the mask to that line, the count from its status text to the next menu.
std::vector<Site> CallSites(const std::vector<hostsim::CallTrace>& trace) {
    std::vector<std::string> ops;
    for (const auto& t : trace) ops.push_back(TraceOp(t.line));
    auto next_checked = [&](size_t i) {
        for (size_t k = i + 1; k < ops.size(); ++k)
            if (kChecked.count(ops[k]) && ops[k] != "UF_CSYS_ask_matrix_values") return ops[k];
        return std::string();
    };
    std::vector<Site> sites;
    std::map<std::string, long long> seen;
    bool in_dialog = false, in_count = false;
    std::string prev, last_arc;
    for (size_t i = 0; i < ops.size(); ++i) {
        const std::string& op = ops[i];
        if (op == "uc1603") in_count = false;
        if (!kChecked.count(op)) continue;
        // The error report opens the window itself right after writing the
        // system log; that opening is no call site of its own.
        if (op == "UF_UI_open_listing_window" && i > 0 && ops[i - 1] == "UF_print_syslog") continue;
        if (op == "UF_UI_set_sel_mask") in_dialog = true;
        if (op == "UF_UI_select_with_class_dialog") in_dialog = false;
        const Rule* rule = nullptr;
        for (const Rule& r : kRules) {
            if (op != r.op || (r.where == Where::InDialog && !in_dialog) ||
                (r.where == Where::OutsideDialog && in_dialog) || !Holds(r.after, prev) ||
                !Holds(r.before, next_checked(i)) || !Holds(r.arc, last_arc))
                continue;
            rule = &r;
            break;
        }
        EXPECT_NE(rule, nullptr) << "no rule for " << op << " at trace line " << i;
        if (rule == nullptr) continue;
        Site s;
        s.op = op;
        s.nth = ++seen[op];
        s.position = i;
        s.text = rule->text;
        s.ending = rule->ending;
        if (s.text == kSearching) in_count = true;
        if (op == "UF_CURVE_ask_arc_data") last_arc = s.text;
        s.in_dialog = in_dialog;
        s.in_count = in_count;
        prev = op;
        sites.push_back(s);
    }
    return sites;
}

// The operations a run calls after position `from` that show how it ends:
// the checked ones, menus, and no error reporting.
std::vector<std::string> TailAfter(const std::vector<hostsim::CallTrace>& trace, size_t from) {
    std::vector<std::string> tail;
    std::string before;
    for (size_t i = 0; i < trace.size(); ++i) {
        std::string op = TraceOp(trace[i].line);
        bool report_open = op == "UF_UI_open_listing_window" && before == "UF_print_syslog";
        before = op;
        if (i <= from || report_open) continue;
        if (kChecked.count(op) || op == "uc1603") tail.push_back(op);
    }
    return tail;
}

std::vector<std::string> ExpectedTail(const Site& s) {
    switch (s.ending) {
    case Ending::Nothing: return {};
    case Ending::Terminate: return {"UF_terminate"};
    case Ending::StatusAndEnd: return {"UF_UI_set_status", "UF_terminate"};
    case Ending::StepEnds: break;
    }
    std::vector<std::string> tail;
    // A failure inside the dialog ends the dialog first.
    if (s.in_dialog) tail.push_back("UF_UI_select_with_class_dialog");
    for (const char* op : {"UF_UNDO_undo_to_last_mark", "UF_UNDO_delete_mark", "UF_UI_set_status", "UF_terminate"})
        tail.push_back(op);
    return tail;
}

// Checks that `log` is exactly the reports of `texts`, in order, each
//     *** ERROR code <kCode> at line <L> in <F>:\n+++ <kMessage>\n<text>;\n
// and that line L of source file F (found under tool/ or host/) is that
// call: the operation's name is written there or just above or below.
::testing::AssertionResult ReportsAre(const std::string& log, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        const std::string head = "*** ERROR code " + std::to_string(kCode) + " at line ";
        if (log.compare(at, head.size(), head) != 0)
            return ::testing::AssertionFailure() << "no report header at byte " << at << " of:\n" << log;
        at += head.size();
        size_t in = log.find(" in ", at);
        size_t colon = log.find(":\n", at);
        if (in == std::string::npos || colon == std::string::npos || colon < in)
            return ::testing::AssertionFailure() << "malformed header in:\n" << log;
        int line = std::stoi(log.substr(at, in - at));
        std::string file = log.substr(in + 4, colon - in - 4);
        at = colon + 2;
        const std::string body = std::string("+++ ") + kMessage + "\n" + text + ";\n";
        if (log.compare(at, body.size(), body) != 0)
            return ::testing::AssertionFailure() << "expected\n" << body << "at byte " << at << " of:\n" << log;
        at += body.size();

        std::string base = file.substr(file.find_last_of("/\\") + 1);
        std::ifstream src;
        for (const char* dir : {"/tool/", "/host/"}) {
            src.open(std::string(ORVELT_SOURCE_DIR) + dir + base);
            if (src) break;
            src.clear();
        }
        if (!src) return ::testing::AssertionFailure() << "report names " << file << ", not a source of the tool";
        std::vector<std::string> lines;
        for (std::string l; std::getline(src, l);) lines.push_back(l);
        std::string op = text.substr(0, text.find('('));
        bool found = false;
        for (int k = std::max(1, line - 3); k <= std::min<int>(lines.size(), line + 3); ++k)
            found = found || lines[k - 1].find(op) != std::string::npos;
        if (!found) return ::testing::AssertionFailure() << base << ":" << line << " is not a call of " << op;
    }
    if (at != log.size()) return ::testing::AssertionFailure() << "more after the reports:\n" << log.substr(at);
    return ::testing::AssertionSuccess();
}

struct SweepSession {
    const char* name;
    hostsim::Session session;
};

std::vector<SweepSession> Sessions() {
    std::vector<SweepSession> all;
    // A whole count: two equal holes of two circles (circles and edges), a
    // plain hole, and a linear edge that the filter turns away.
    all.push_back({"count", MakeSession({Circle(1, 10, 10, 0, 3), Circle(2, 10, 10, 5, 5),
                                         CircularEdge(3, 30, 10, 0, 3, kAxisDown), CircularEdge(4, 30, 10, 5, 5),
                                         LinearEdge(5), Circle(6, 50, 10, 0, 2)},
                                        {Menu(7), Menu(8), Select({1, 2, 3, 4, 5, 6}), Menu(2)})});
    hostsim::Session no_part = MakeSession({}, {});
    no_part.has_part = false;
    all.push_back({"no part open", no_part});
    // The two ends of a run that only another failure reaches.
    hostsim::Session no_mark = MakeSession({Circle(1, 0, 0, 0, 1)}, {Menu(2)});
    no_mark.faults.push_back({"UF_UNDO_set_mark", 1, kCode});
    all.push_back({"undo mark refused", no_mark});
    hostsim::Session no_roll_back = MakeSession({Circle(1, 0, 0, 0, 1)}, {Menu(2)});
    no_roll_back.faults.push_back({"UF_UNDO_undo_to_last_mark", 1, kCode});
    all.push_back({"roll back refused", no_roll_back});
    for (auto& s : all) s.session.messages[kCode] = kMessage;
    return all;
}

}  // namespace

TEST(FaultSweep, EveryCallSiteFailsCleanly) {
    long long injected = 0;
    int runs = 0;
    std::set<std::string> texts_failed;
    for (const SweepSession& ss : Sessions()) {
        hostsim::RunOptions trace;
        trace.trace = true;
        hostsim::Record base = SharedPlugin().Run(ss.session, trace).record;
        std::vector<Site> sites = CallSites(base.trace);

        // The session's own faults, where the first run met them.
        std::vector<Site> own;
        for (const auto& f : ss.session.faults)
            for (const Site& s : sites)
                if (s.op == f.call && s.nth == f.nth) own.push_back(s);
        ASSERT_EQ(own.size(), ss.session.faults.size()) << ss.name;
        // Every occurrence the first run shows, and no more calls than the
        // trace holds.
        std::map<std::string, long long> per_op;
        for (const Site& s : sites) ++per_op[s.op];
        for (const auto& c : per_op) {
            if (c.first != "UF_UI_open_listing_window") {
                EXPECT_EQ(base.calls.at(c.first), c.second) << ss.name;
            }
        }

        for (const Site& site : sites) {
            bool own_fault = false;
            for (const Site& o : own) own_fault = own_fault || (o.op == site.op && o.nth == site.nth);
            if (own_fault) continue;
            SCOPED_TRACE(std::string(ss.name) + ": " + site.op + " #" + std::to_string(site.nth) + " (" + site.text + ")");

            hostsim::Session s = ss.session;
            s.faults.push_back({site.op, static_cast<int>(site.nth), kCode});
            hostsim::Record r = SharedPlugin().Run(s, trace).record;
            ++runs;
            injected += r.faults_injected;
            texts_failed.insert(site.text);

            // The session's own faults still hit are those before this one.
            std::vector<Site> hit;
            for (const Site& o : own)
                if (o.position < site.position) hit.push_back(o);
            hit.push_back(site);
            EXPECT_EQ(r.faults_injected, static_cast<int>(hit.size()));

            std::vector<std::string> texts;
            for (const Site& h : hit) texts.push_back(h.text);
            EXPECT_TRUE(ReportsAre(r.syslog, texts));
            // The listing window gets the same reports, after any count
            // report written before them.
            if (site.in_count) {
                EXPECT_EQ(r.listing.find(TXT_SELECTED), std::string::npos);
            }
            size_t first_error = r.listing.find("*** ERROR");
            ASSERT_NE(first_error, std::string::npos);
            EXPECT_EQ(r.listing.substr(first_error), r.syslog);

            // How the run ended, from the failed call on.
            size_t failed_at = 0;
            for (size_t i = 0; i < r.trace.size(); ++i)
                if (r.trace[i].line.find("(injected)") != std::string::npos) failed_at = i;
            EXPECT_EQ(TailAfter(r.trace, failed_at), ExpectedTail(site));

            // The lifecycle: UF_terminate once after a successful start.
            bool started = site.op != "UF_initialize";
            long long terminates = r.calls.count("UF_terminate") ? r.calls.at("UF_terminate") : 0;
            EXPECT_EQ(terminates, started ? 1 : 0);

            // The undo mark: set, rolled back and deleted, unless one of
            // those calls is what failed.
            bool fails_set = false, fails_roll_back = false, fails_delete = false;
            for (const Site& h : hit) {
                fails_set = fails_set || h.op == "UF_UNDO_set_mark" || h.op == "UF_initialize";
                fails_roll_back = fails_roll_back || h.op == "UF_UNDO_undo_to_last_mark";
                fails_delete = fails_delete || h.op == "UF_UNDO_delete_mark";
            }
            bool sets = ss.session.has_part && !fails_set;
            std::vector<std::string> undo;
            for (const auto& u : r.undo) undo.push_back(u.what);
            std::vector<std::string> expected_undo;
            if (sets) expected_undo.push_back("set");
            if (sets && !fails_roll_back) expected_undo.push_back("undo");
            if (sets && !fails_roll_back && !fails_delete) expected_undo.push_back("delete");
            EXPECT_EQ(undo, expected_undo);

            // Nothing else wrong: no leak, no double free, no call outside
            // the lifecycle. A mark the tool could not roll back or delete
            // stays, and the audit says so.
            std::vector<std::string> expected_audit;
            if (sets && (fails_roll_back || fails_delete))
                expected_audit.push_back("undo: mark " + std::to_string(r.undo.front().mark) +
                                         " (\"Orvelt\") was never deleted");
            EXPECT_EQ(r.audit, expected_audit);
        }
    }

    // Every call text the tool has was failed at least once.
    for (const char* text : {kInitialize, kTerminate, kSetMark, kRollBack, kDeleteMark, kClearStatus, kDialog, kMask,
                             kProcs, kDispProps, kEdgeType, kFilterArc, kWcs, kWcsMatrix, kWcsValues, kFilterArcValues,
                             kSearching, kUnhighlight, kFounderArc, kCandidateArc, kArcValues, kFounderMap,
                             kCandidateMap, kLabel, kOpenListing})
        EXPECT_TRUE(texts_failed.count(text)) << "never failed: " << text;
    EXPECT_EQ(texts_failed.size(), 25u);

    std::cout << "[ fault sweep ] " << runs << " faults injected, one run each, over " << texts_failed.size()
              << " call texts (" << injected << " hit in all, with the sessions' own)\n";
    RecordProperty("faults_injected", runs);
}
