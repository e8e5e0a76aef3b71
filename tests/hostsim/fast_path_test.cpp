// The measuring operations (arc data, matrix values, matrix product, point
// mapping) answer their plain calls on a fast path and everything else on
// the general one. A traced run takes the general path for every call, so a
// run played with and without the trace must answer and record alike; the
// calls below mix plain calls with every misuse and error these operations
// know, before, inside and after the lifecycle, so that a check the fast path
// skipped, or a call it counted wrongly, shows as a difference.
#include <cstring>
#include <sstream>

#include "host_fixture.h"

namespace {

using namespace hostsim_test;

// What one call answered: its status (void calls: 0) and its output, every
// bit of it.
std::string Answer(int status, const double* out, int n) {
    std::ostringstream text;
    text << status << ":" << std::hexfloat;
    for (int i = 0; i < n; ++i) text << " " << out[i];
    return text.str();
}

// Plain calls of the four operations on object `tag`, as the plug-in
// measures a circle; their answers are appended to `answers`.
void Measure(int tag, std::vector<std::string>* answers) {
    UF_CURVE_arc_t arc = {};
    int status = UF_CURVE_ask_arc_data(tag, &arc);
    answers->push_back(Answer(status, arc.arc_center, 3) + Answer(arc.matrix_tag, &arc.radius, 1));
    double m[9] = {};
    answers->push_back(Answer(UF_CSYS_ask_matrix_values(arc.matrix_tag, m), m, 9));
    double absolute[3] = {};
    UF_MTX3_vec_multiply_t(arc.arc_center, m, absolute);
    answers->push_back(Answer(0, absolute, 3));
    double wcs[3] = {};
    answers->push_back(Answer(UF_CSYS_map_point(UF_CSYS_ROOT_COORDS, absolute, UF_CSYS_ROOT_WCS_COORDS, wcs), wcs, 3));
}

// Every wrong call of the four operations the host answers with an error,
// each recorded as the general path records it.
void Misuse(int circle, int linear_edge, std::vector<std::string>* answers) {
    UF_CURVE_arc_t arc = {};
    double m[9] = {}, p[3] = {1, 2, 3}, out[3] = {-1, -1, -1};
    answers->push_back(Answer(UF_CURVE_ask_arc_data(linear_edge, &arc), arc.arc_center, 3));
    answers->push_back(Answer(UF_CURVE_ask_arc_data(999, &arc), arc.arc_center, 3));
    answers->push_back(Answer(UF_CURVE_ask_arc_data(0, &arc), arc.arc_center, 3));
    answers->push_back(Answer(UF_CURVE_ask_arc_data(circle, nullptr), m, 0));
    answers->push_back(Answer(UF_CSYS_ask_matrix_values(circle, m), m, 9));
    answers->push_back(Answer(UF_CSYS_ask_matrix_values(999, m), m, 9));
    answers->push_back(Answer(UF_CSYS_ask_matrix_values(-5, m), m, 9));
    answers->push_back(Answer(UF_CSYS_ask_matrix_values(0, nullptr), m, 0));
    answers->push_back(Answer(UF_CSYS_map_point(3, p, 1, out), out, 3));
    answers->push_back(Answer(UF_CSYS_map_point(1, p, 1, out), out, 3));
    answers->push_back(Answer(UF_CSYS_map_point(1, nullptr, 3, out), out, 3));
    answers->push_back(Answer(UF_CSYS_map_point(1, p, 3, nullptr), out, 3));
    UF_MTX3_vec_multiply_t(p, nullptr, out);
    UF_MTX3_vec_multiply_t(nullptr, m, out);
    UF_MTX3_vec_multiply_t(p, m, nullptr);
    answers->push_back(Answer(0, out, 3));
}

struct Played {
    std::vector<std::string> answers;
    hostsim::Record record;
};

// Two cycles of the interface with measurements and misuse throughout, and
// calls before the first UF_initialize and after each UF_terminate.
Played Play(const hostsim::Session& session, bool trace) {
    hostsim::RunOptions options;
    options.trace = trace;
    options.trace_limit = 20;  // a full trace keeps the calls on the general path all the same
    hostsim::Begin(session, options);
    const std::vector<orvelt::part::Object>& objects = session.part.objects;
    int circle = objects[0].tag, linear = objects[2].tag;
    Played played;
    Measure(circle, &played.answers);  // outside the lifecycle
    for (int cycle = 0; cycle < 2; ++cycle) {
        played.answers.push_back(std::to_string(UF_initialize()));
        for (int round = 0; round < 3; ++round) {
            for (const orvelt::part::Object& o : objects) Measure(o.tag, &played.answers);
            Misuse(circle, linear, &played.answers);
        }
        tag_t wcs = 0, wcs_matrix = 0;
        double w[9] = {};
        UF_CSYS_ask_wcs(&wcs);
        UF_CSYS_ask_matrix_of_object(wcs, &wcs_matrix);
        played.answers.push_back(Answer(UF_CSYS_ask_matrix_values(wcs_matrix, w), w, 9));
        played.answers.push_back(std::to_string(UF_terminate()));
        Measure(circle, &played.answers);
    }
    played.record = hostsim::End();
    return played;
}

std::string CallsText(const hostsim::Record& r) {
    std::string text;
    for (const auto& c : r.calls) text += c.first + " " + std::to_string(c.second) + "\n";
    return text;
}

void ExpectSameRuns(const hostsim::Session& session) {
    Played general = Play(session, true);
    Played fast = Play(session, false);
    EXPECT_EQ(fast.answers, general.answers);
    EXPECT_EQ(CallsText(fast.record), CallsText(general.record));
    EXPECT_EQ(AuditText(fast.record), AuditText(general.record));
    EXPECT_EQ(fast.record.faults_injected, general.record.faults_injected);
    EXPECT_TRUE(fast.record.trace.empty());
    EXPECT_EQ(general.record.trace.size(), 20u);
}

hostsim::Session WithFaults(hostsim::Session s, const std::vector<std::pair<const char*, int>>& faults) {
    for (const auto& f : faults) {
        hostsim::Fault fault;
        fault.call = f.first;
        fault.nth = f.second;
        fault.code = 4000 + f.second;
        s.faults.push_back(fault);
    }
    return s;
}

TEST(FastPath, AnswersAndRecordsAsTheGeneralPath) {
    hostsim::Session sparse = SmallSession();
    const int far_tags[] = {5, 1000000000, 7, 2000000000};  // held in a map, not an array
    for (int i = 0; i < 4; ++i) sparse.part.objects[i].tag = far_tags[i];
    hostsim::Session turned = SmallSession();
    const double w[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    std::memcpy(turned.part.wcs.matrix, w, sizeof w);
    turned.part.wcs.origin[0] = 10;
    turned.part.objects[3].matrix[4] = -1;
    turned.part.objects[3].matrix[8] = -1;
    hostsim::Session no_part = SmallSession();
    no_part.has_part = false;
    struct Case {
        const char* what;
        hostsim::Session session;
    } cases[] = {
        {"dense tags", SmallSession()},
        {"sparse tags", sparse},
        {"a turned WCS and a matrix facing down", turned},
        {"no part open", no_part},
        // Faults on the first call, on one within the plain calls of the
        // first cycle and on one in the second cycle: the fast path must
        // count every call for the nth to fall where the general path has it.
        {"faults", WithFaults(SmallSession(), {{"UF_CURVE_ask_arc_data", 1},
                                               {"UF_CSYS_ask_matrix_values", 9},
                                               {"UF_CSYS_map_point", 40}})},
        {"a fault on one operation only", WithFaults(SmallSession(), {{"UF_CSYS_map_point", 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameRuns(c.session);
    }
}

// The same runs, checked on what they must hold, not only on their
// agreement: each misuse is audited as often as it was made, every call is
// counted, and a fault lands on its nth call.
TEST(FastPath, CountsAndAuditsEveryCall) {
    Played fast = Play(WithFaults(SmallSession(), {{"UF_CSYS_map_point", 36}}), false);
    const hostsim::Record& r = fast.record;
    // Per cycle 3 rounds of 4 objects and 4 wrong arc queries; one measure
    // before and one after each cycle.
    EXPECT_EQ(r.calls.at("UF_CURVE_ask_arc_data"), 3 + 2 * 3 * (4 + 4));
    EXPECT_EQ(r.calls.at("UF_MTX3_vec_multiply_t"), 3 + 2 * 3 * (4 + 3));
    EXPECT_EQ(r.calls.at("UF_CSYS_map_point"), 3 + 2 * 3 * (4 + 4));
    EXPECT_EQ(r.faults_injected, 1);
    const std::vector<std::string> expected = {
        "lifecycle: UF_CURVE_ask_arc_data called before UF_initialize",
        "lifecycle: UF_CSYS_ask_matrix_values called before UF_initialize",
        "lifecycle: UF_MTX3_vec_multiply_t called before UF_initialize",
        "lifecycle: UF_CSYS_map_point called before UF_initialize",
        "argument: UF_CURVE_ask_arc_data: arc_data is NULL (6 times)",
        "argument: UF_CSYS_ask_matrix_values: values is NULL (6 times)",
        "argument: UF_CSYS_map_point: only mapping from 1 (absolute) to 3 (WCS) is supported, got 3 to 1 (6 times)",
        "argument: UF_CSYS_map_point: only mapping from 1 (absolute) to 3 (WCS) is supported, got 1 to 1 (6 times)",
        "argument: UF_CSYS_map_point: point is NULL (6 times)",
        "argument: UF_CSYS_map_point: out is NULL (6 times)",
        "argument: UF_MTX3_vec_multiply_t: NULL pointer argument (18 times)",
        "lifecycle: UF_CURVE_ask_arc_data called after UF_terminate (2 times)",
        "lifecycle: UF_CSYS_ask_matrix_values called after UF_terminate (2 times)",
        "lifecycle: UF_MTX3_vec_multiply_t called after UF_terminate (2 times)",
        "lifecycle: UF_CSYS_map_point called after UF_terminate (2 times)",
    };
    EXPECT_EQ(r.audit, expected) << AuditText(r);
    // The 36th point mapping: the second object's in the second cycle's
    // second round (1 before the first cycle, 24 in it, 1 after it, 8 in
    // the first round).
    std::vector<std::string> faulted;
    for (const std::string& a : fast.answers)
        if (a.rfind("4036:", 0) == 0) faulted.push_back(a);
    EXPECT_EQ(faulted.size(), 1u);
}

// A site bound in one run must not carry its fast path into the next: here
// the second run plans a fault on a call the first answered plainly.
TEST(FastPath, ANewRunBindsItsOwnSites) {
    Played first = Play(SmallSession(), false);
    EXPECT_EQ(first.record.faults_injected, 0);
    Played second = Play(WithFaults(SmallSession(), {{"UF_CURVE_ask_arc_data", 2}}), false);
    EXPECT_EQ(second.record.faults_injected, 1);
    EXPECT_EQ(second.answers, Play(WithFaults(SmallSession(), {{"UF_CURVE_ask_arc_data", 2}}), true).answers);
}

}  // namespace
