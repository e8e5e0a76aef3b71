// The result model of a count, built from what the real plug-in did, and
// its check against the plug-in's labels and listing.
#include <gtest/gtest.h>

#include "../support/plugin_fixture.h"
#include "count/count_result.h"
#include "count/menu_plan.h"
#include "report/result_text.h"

using namespace fixture;
using orvelt::CountResult;

namespace {

struct Count {
    orvelt::part::Part part;
    hostsim::Record record;
};

Count CountOf(const std::vector<orvelt::part::Object>& objects, const orvelt::ToolSettings& settings = {}) {
    hostsim::Session session = MakeSession(objects, orvelt::CountScript(settings));
    return {session.part, Play(session)};
}

std::vector<CountResult> Results(const Count& c, std::vector<std::string>* disagreements) {
    return orvelt::CountResults(c.part, c.record, "mm", disagreements);
}

}  // namespace

// The README's example, value by value: three counterbored holes and two
// coincident circles.
TEST(CountResult, CounterboredHolesValueByValue) {
    Count c = CountOf(CounterboredHoles());
    std::vector<std::string> disagreements;
    std::vector<CountResult> results = Results(c, &disagreements);
    EXPECT_TRUE(disagreements.empty()) << disagreements.front();
    ASSERT_EQ(results.size(), 1u);
    const CountResult& r = results[0];
    EXPECT_EQ(r.unit, "mm");
    EXPECT_EQ(r.selected, 8);
    EXPECT_EQ(r.unprocessed, 0);
    EXPECT_EQ(r.report.rfind(ReportHeader(), 0), 0u);
    ASSERT_EQ(r.groups.size(), 2u);

    const orvelt::ResultGroup& g1 = r.groups[0];
    EXPECT_EQ(g1.same_shape, 3);
    EXPECT_EQ(g1.duplicates, 0);
    EXPECT_EQ(g1.concentric, 2);
    ASSERT_EQ(g1.pattern.size(), 2u);
    EXPECT_EQ(orvelt::Printed(r, g1.pattern[0].diameter), "6.600");
    EXPECT_EQ(orvelt::Printed(r, g1.pattern[1].diameter), "11.000");
    struct HoleCase { int number; double x, y, z; std::vector<int> tags; };
    const HoleCase g1_holes[] = {{1, 20, 40, 4, {1, 2}}, {2, 50, 40, 4, {3, 4}}, {3, 80, 40, 4, {5, 6}}};
    ASSERT_EQ(g1.holes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const orvelt::ResultHole& h = g1.holes[i];
        const HoleCase& want = g1_holes[i];
        EXPECT_EQ(h.number, want.number);
        EXPECT_EQ(h.x, want.x);
        EXPECT_EQ(h.y, want.y);
        EXPECT_EQ(h.z, want.z);
        ASSERT_EQ(h.circles.size(), 2u);
        EXPECT_EQ(h.circles[0].tag, want.tags[0]);
        EXPECT_EQ(h.circles[1].tag, want.tags[1]);
        EXPECT_EQ(h.circles[1].diameter_exact, 11.0);
        EXPECT_EQ(h.circles[1].centre_absolute[2], 10.0);  // the counterbore's rim
        // The label point: the circle's point at angle zero.
        EXPECT_EQ(h.circles[1].label_at[0], want.x + 5.5);
    }
    const orvelt::ResultGroup& g2 = r.groups[1];
    EXPECT_EQ(g2.same_shape, 1);
    EXPECT_EQ(g2.duplicates, 1);
    ASSERT_EQ(g2.holes.size(), 1u);
    EXPECT_EQ(g2.holes[0].number, 4);
    EXPECT_EQ(g2.holes[0].circles.size(), 2u);
    EXPECT_EQ(r.HoleCount(), 4u);
    EXPECT_EQ(r.CircleCount(), 8u);
}

// Quantised values beside the unrounded ones, in a WCS that is not the
// absolute system, with the settings the menu was set to.
TEST(CountResult, QuantisedAndExactValuesInTheCountsWcs) {
    orvelt::ToolSettings settings{1, 1, 14};
    hostsim::Session session = MakeSession({Circle(1, 10.04, 20.06, -3.0, 1.2345)}, orvelt::CountScript(settings));
    session.part.wcs.origin[0] = 1;  // WCS X = absolute x - 1
    Count c{session.part, Play(session)};
    std::vector<std::string> disagreements;
    std::vector<CountResult> results = Results(c, &disagreements);
    EXPECT_TRUE(disagreements.empty()) << disagreements.front();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].settings == settings);
    const orvelt::ResultHole& h = results[0].groups.at(0).holes.at(0);
    const CountResult& r = results[0];
    EXPECT_EQ(orvelt::Printed(r, h.x), "9.0");
    EXPECT_EQ(orvelt::Printed(r, h.y), "20.1");
    EXPECT_EQ(orvelt::Printed(r, h.z), "-3.0");
    EXPECT_EQ(orvelt::Printed(r, h.founder().diameter), "2.5");
    EXPECT_EQ(h.founder().diameter_exact, 2.469);
    EXPECT_DOUBLE_EQ(h.founder().centre_wcs[0], 9.04);
    EXPECT_EQ(h.founder().centre_absolute[0], 10.04);
}

// Whatever the plug-in shows that the model does not give is a
// disagreement, named with both values.
TEST(CountResult, TamperedOutputDisagrees) {
    const Count clean = CountOf(CounterboredHoles());
    struct Case {
        const char* what;
        void (*tamper)(hostsim::Record&);
        const char* says;
    };
    const Case cases[] = {
        {"label text", [](hostsim::Record& r) { r.labels[2].text = " 2"; },
         "the label of tag 3 reads \" 2\", its group is 1"},
        {"label point", [](hostsim::Record& r) { r.labels[0].at[1] += 0.001; },
         "the label of tag 1 is at (23.3"},
        {"label missing", [](hostsim::Record& r) { r.labels.pop_back(); },
         "fewer labels than the selection has circles"},
        {"label added", [](hostsim::Record& r) { r.labels.push_back(r.labels.back()); },
         "more labels (9) than its counted selections have circles (8)"},
        {"report line", [](hostsim::Record& r) { r.listing.replace(r.listing.find(" 3 "), 3, " 4 "); },
         "where the report has \"1 同形数 3"},
        {"no report", [](hostsim::Record& r) { r.listing.clear(); }, "the listing holds no report"},
    };
    for (const Case& c : cases) {
        Count tampered = clean;
        c.tamper(tampered.record);
        std::vector<std::string> disagreements;
        Results(tampered, &disagreements);
        ASSERT_FALSE(disagreements.empty()) << c.what;
        EXPECT_NE(disagreements[0].find(c.says), std::string::npos) << c.what << ": " << disagreements[0];
    }
}

// A count the tool abandoned (a host call failed, reported in the system
// log) has no result and is no disagreement; a selection it did not count
// has none either.
TEST(CountResult, AbandonedAndUncountedSelections) {
    hostsim::Session failing = MakeSession(CounterboredHoles(), orvelt::CountScript({}));
    failing.faults.push_back({"UF_DISP_display_temporary_text", 3, 1});
    Count c{failing.part, Play(failing)};
    ASSERT_FALSE(c.record.syslog.empty());
    std::vector<std::string> disagreements;
    EXPECT_TRUE(Results(c, &disagreements).empty());
    EXPECT_TRUE(disagreements.empty()) << disagreements.front();

    // Back to the menu (response 4), then a count with Z switched on, then leave.
    hostsim::Session two = MakeSession(CounterboredHoles(), {Menu(8), SelectAll(4), Menu(5), Menu(8), SelectAll(), Menu(2)});
    Count counted{two.part, Play(two)};
    std::vector<CountResult> results = Results(counted, &disagreements);
    EXPECT_TRUE(disagreements.empty()) << disagreements.front();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].settings.use_z, 1);
    ASSERT_EQ(results[0].groups.size(), 2u);
    EXPECT_EQ(orvelt::Printed(results[0], results[0].groups[0].pattern[1].z), "10.000");
}
