// A count's report written as the transcript, the record and the picture:
// what each presentation option shows, and the record's members whatever
// the number of runs.
#include "report/count_outputs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "../support/plugin_fixture.h"

using namespace fixture;

namespace {

// Rows X, Y, Z: a circle whose axis runs along +X.
const double kAlongX[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

// The count of the counterbored plate and one circle along +X, in every
// direction, through the shared plug-in.
orvelt::CountReport TwoDirections() {
    std::vector<orvelt::part::Object> objects = CounterboredHoles();
    objects.push_back(Circle(9, 0, 40, 3, 2, kAlongX));
    orvelt::part::Part part = MakeSession(objects, {}).part;
    orvelt::RunPlugin run = [&](const orvelt::part::Wcs& wcs, std::vector<hostsim::ScriptStep> script) {
        hostsim::Session session = MakeSession(objects, script);
        session.part.wcs = wcs;
        orvelt::RunResult result;
        result.record = fixture::Play(session, true);
        return result;
    };
    struct : orvelt::CountSink {
        void Step(const std::string&) override {}
        void Done() override {}
        void Disagreement(const std::string& what) override { ADD_FAILURE() << what; }
    } quiet;
    orvelt::CountJob job;
    job.input = "plate.json";
    job.request.wcs = orvelt::WcsChoice{orvelt::WcsMode::AllDirections, {}, std::nullopt, "all"};
    return orvelt::PlayCount(job, part, run, quiet);
}

std::string Text(const orvelt::CountReport& report, const orvelt::Presentation& shown) {
    std::ostringstream out;
    orvelt::WriteCountText(out, report, shown);
    return out.str();
}

}  // namespace

// Each option adds or takes away its own piece of the transcript and
// nothing else; the runs' headings, summaries and the account are always there.
TEST(CountOutputs, TranscriptShowsWhatIsAsked) {
    const orvelt::CountReport report = TwoDirections();
    struct Case {
        const char* what;
        orvelt::Presentation shown;
        bool listing, labels, trace;
    };
    const Case cases[] = {
        {"plain", {}, true, false, false},
        {"quiet", {true, false, false, false, false}, false, false, false},
        {"labels", {false, true, false, false, false}, true, true, false},
        {"trace", {false, false, true, false, false}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Text(report, c.shown);
        EXPECT_EQ(text.rfind("== along +Z: 8 circles offered ==\n", 0), 0u) << text;
        EXPECT_NE(text.find("\n== along +X: 1 circle offered ==\n"), std::string::npos);
        EXPECT_NE(text.find("  A: 3 × Ø6.600 + Ø11.000 (group 1, 2 circles each)\n"), std::string::npos);
        EXPECT_NE(text.find("  C: 1 × Ø4.000 (group 1, 1 circle)\n"), std::string::npos);
        EXPECT_NE(text.find("In all: 9 circles counted along 2 directions\n"), std::string::npos);
        EXPECT_EQ(text.find("Orvelt ===") != std::string::npos, c.listing);
        EXPECT_EQ(text.find("\nLabels (8)\n") != std::string::npos, c.labels);
        EXPECT_EQ(text.find("\nCall trace\n") != std::string::npos, c.trace);
    }
}

// A run whose output disagreed with its count shows no summary of it.
TEST(CountOutputs, NoSummaryOfARunThatDisagreed) {
    orvelt::CountReport report = TwoDirections();
    report.runs[1].agreed = false;
    std::string text = Text(report, {});
    EXPECT_NE(text.find("  A: 3 × Ø6.600"), std::string::npos);
    EXPECT_EQ(text.find("  C: 1 × Ø4.000"), std::string::npos);
}

// The record's members in their order, every group named by its run's
// direction; the PMI member only for a part with dimensions.
TEST(CountOutputs, RecordOfEveryRun) {
    const orvelt::CountReport report = TwoDirections();
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(orvelt::CountRecordText(report));
    std::vector<std::string> members;
    for (const auto& m : record.items()) members.push_back(m.key());
    EXPECT_EQ(members, (std::vector<std::string>{"unit", "groups", "runs", "summary", "not_counted"}));
    ASSERT_EQ(record["groups"].size(), 3u);
    EXPECT_EQ(record["groups"][0]["direction"], "along +Z");
    EXPECT_EQ(record["groups"][2]["direction"], "along +X");
    ASSERT_EQ(record["runs"].size(), 2u);
    EXPECT_EQ(record["runs"][1]["offered"], nlohmann::ordered_json::array({9}));
}

// One picture a run, stacked; a count with no run still has one, saying so.
TEST(CountOutputs, PictureOfEachRun) {
    const orvelt::CountReport report = TwoDirections();
    orvelt::part::Part part = MakeSession(CounterboredHoles(), {}).part;
    std::string both = orvelt::CountPicture(report, part, "plate", {}).Document();
    EXPECT_NE(both.find("plate: 8 circles counted along +Z"), std::string::npos);
    EXPECT_NE(both.find("plate: 1 circle counted along +X"), std::string::npos);

    std::string none = orvelt::CountPicture(orvelt::CountReport(), part, "plate", {}).Document();
    EXPECT_NE(none.find("plate: nothing counted"), std::string::npos);
}
