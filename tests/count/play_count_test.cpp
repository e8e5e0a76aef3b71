// A count as one call: the plan played through the plug-in call handed in,
// read into one chart across directions, with what the writers show beside
// it made here; and the parts and requests it refuses.
#include <gtest/gtest.h>

#include "../support/plugin_fixture.h"
#include "count/play_count.h"

using namespace fixture;
using orvelt::CountError;
using orvelt::CountJob;
using orvelt::CountReport;

namespace {

// Rows X, Y, Z: a circle whose axis runs along +X.
const double kAlongX[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

// Collects what the count tells.
struct Heard : orvelt::CountSink {
    std::vector<std::string> steps, disagreements;
    int done = 0;
    void Step(const std::string& what) override { steps.push_back(what); }
    void Done() override { ++done; }
    void Disagreement(const std::string& what) override { disagreements.push_back(what); }
};

// The shared plug-in on `part` in each WCS asked; `tamper` may change what it made.
struct Plugin {
    orvelt::part::Part part;
    std::vector<orvelt::part::Wcs> asked;
    std::function<void(hostsim::Record&)> tamper;
    orvelt::RunPlugin Call() {
        return [this](const orvelt::part::Wcs& wcs, std::vector<hostsim::ScriptStep> script) {
            asked.push_back(wcs);
            hostsim::Session session = MakeSession(part.objects, script);
            session.part.wcs = wcs;
            orvelt::RunResult result;
            result.record = fixture::Play(session);
            if (tamper) tamper(result.record);
            return result;
        };
    }
};

CountJob AllDirections() {
    CountJob job;
    job.input = "plate.json";
    job.request.wcs = orvelt::WcsChoice{orvelt::WcsMode::AllDirections, {}, std::nullopt, "all"};
    return job;
}

// Three counterbored holes and two coincident circles along +Z; one circle
// along +X whose centre sits on a rounding boundary.
std::vector<orvelt::part::Object> TwoDirections() {
    std::vector<orvelt::part::Object> objects = CounterboredHoles();
    objects.push_back(Circle(9, 0, 85.0005, 3, 2, kAlongX));
    return objects;
}

}  // namespace

// Each direction a run; the runs played in the report while the plan's stay
// as planned; one chart numbering across the runs; near misses, datum and
// account made with the results.
TEST(PlayCount, PlaysEveryRunIntoOneReport) {
    Plugin plugin{MakeSession(TwoDirections(), {}).part, {}, {}};
    CountJob job = AllDirections();
    job.origin = orvelt::OriginChoice{true, {0, 0, 0}};
    Heard heard;
    CountReport report = orvelt::PlayCount(job, plugin.part, plugin.Call(), heard);

    ASSERT_EQ(report.runs.size(), 2u);
    ASSERT_EQ(report.plan.runs.size(), 2u);
    for (const auto& planned : report.plan.runs) EXPECT_TRUE(planned.results.empty());
    EXPECT_TRUE(report.agreed);
    EXPECT_EQ(report.Counted(), 9u);
    ASSERT_EQ(plugin.asked.size(), 2u);
    EXPECT_EQ(plugin.asked[1].matrix[8], report.runs[1].wcs.matrix[8]);

    const orvelt::CountResult& along_z = report.runs[0].results.back();
    const orvelt::CountResult& along_x = report.runs[1].results.back();
    EXPECT_EQ(along_z.direction, "along +Z");
    EXPECT_EQ(along_z.HoleCount(), 4u);
    // The second direction's holes and groups go on from the first's.
    EXPECT_EQ(along_x.groups[0].holes[0].number, 5);
    EXPECT_EQ(along_x.groups[0].letters, "C");
    // The datum asked for (the part's minimum), not the WCS origin.
    EXPECT_EQ(along_z.origin.from, orvelt::ChartOrigin::From::PartMinimum);
    // The circle on a rounding boundary is a near miss of its run only.
    EXPECT_TRUE(along_z.near_misses.empty());
    ASSERT_EQ(along_x.near_misses.near_boundary.size(), 1u);
    EXPECT_EQ(along_x.near_misses.near_boundary[0].hole, 5);

    EXPECT_TRUE(report.not_counted.empty());
    EXPECT_TRUE(report.pmi.dimensions.empty());
    EXPECT_EQ(report.Results().size(), 2u);
    ASSERT_EQ(heard.steps.size(), 2u);
    EXPECT_EQ(heard.steps[0], "counting along +Z (1 of 2), 8 objects");
    EXPECT_EQ(heard.done, 2);
    EXPECT_TRUE(heard.disagreements.empty());
}

// A label that is not the group of its circle in the count read from the
// run: the sink hears it, the run and the report do not agree.
TEST(PlayCount, DisagreementIsToldAndMarksTheRun) {
    Plugin plugin{MakeSession(CounterboredHoles(), {}).part, {}, {}};
    plugin.tamper = [](hostsim::Record& r) { r.labels[2].text = " 2"; };
    CountJob job;
    job.input = "plate.json";
    Heard heard;
    CountReport report = orvelt::PlayCount(job, plugin.part, plugin.Call(), heard);
    ASSERT_EQ(report.runs.size(), 1u);
    EXPECT_FALSE(report.runs[0].agreed);
    EXPECT_FALSE(report.agreed);
    EXPECT_FALSE(heard.disagreements.empty());
}

// What cannot be counted is refused before the plug-in runs, naming the input.
TEST(PlayCount, RefusesWhatCannotBeCounted) {
    struct Case {
        const char* what;
        std::function<void(orvelt::part::Part&, CountJob&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"radius not above zero", [](orvelt::part::Part& p, CountJob&) { p.objects[2].radius = -3.3; },
         "plate.json: part.objects[2]: tag 3: a circle's radius is above 0, this one's is -3.3"},
        {"holes of a part that does not say what its edges bound",
         [](orvelt::part::Part&, CountJob& j) { j.request.select = orvelt::Offer::Holes; },
         "plate.json: --select holes needs a part that says what its edges bound"},
        {"a circle the host cannot measure", [](orvelt::part::Part& p, CountJob&) { p.objects[0].radius = 1.5e308; },
         "plate.json: part.objects[0]: tag 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plugin plugin{MakeSession(CounterboredHoles(), {}).part, {}, {}};
        CountJob job;
        job.input = "plate.json";
        c.change(plugin.part, job);
        Heard heard;
        try {
            orvelt::PlayCount(job, plugin.part, plugin.Call(), heard);
            ADD_FAILURE() << "counted";
        } catch (const CountError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_TRUE(plugin.asked.empty());
    }
}

// What the plug-in call throws (the host refusing the session) goes through.
TEST(PlayCount, PluginFailureGoesThrough) {
    orvelt::part::Part part = MakeSession(CounterboredHoles(), {}).part;
    orvelt::RunPlugin refuses = [](const orvelt::part::Wcs&, std::vector<hostsim::ScriptStep>) -> orvelt::RunResult {
        throw std::invalid_argument("no host");
    };
    Heard heard;
    EXPECT_THROW(orvelt::PlayCount(CountJob{}, part, refuses, heard), std::invalid_argument);
}
