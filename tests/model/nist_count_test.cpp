// The whole chain on the public NIST parts: import, run the real plug-in in
// the stand-in host as `orvelt count` plays the user (every object offered,
// the filter decides), and compare the report's groups with the hole facts
// NIST documents (see the data README), not with earlier output.
//
// Where the geometry holds more than the documents describe, the expected
// group names the extra circles and says where they come from; the tool
// counts what is there.
#include <algorithm>
#include <map>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/command_run.h"
#include "../support/shared_plugin.h"
#include "cli/runner.h"
#include "core/texts.h"
#include "count/menu_plan.h"
#include "count/wcs_views.h"
#include "hostsim/sjis.h"
#include "model/import_model.h"

namespace {

using orvelt::model::ImportOptions;

std::string DataFile(const std::string& name) { return std::string(ORVELT_MODEL_DATA) + "/" + name; }

// One group line of the report.
struct Group {
    int number = 0, same = 0, dup = 0, concentric = 0;
    std::vector<std::pair<double, double>> pairs;  // (diameter, Z); Z 0 when Z is off
    bool Has(double d) const {
        for (const auto& p : pairs)
            if (std::fabs(p.first - d) < 1e-9) return true;
        return false;
    }
    std::vector<double> Diameters() const {
        std::vector<double> ds;
        for (const auto& p : pairs) {
            bool seen = std::find_if(ds.begin(), ds.end(), [&](double d) {
                            return std::fabs(d - p.first) < 1e-9;
                        }) != ds.end();
            if (!seen) ds.push_back(p.first);
        }
        std::sort(ds.begin(), ds.end());
        return ds;
    }
};

struct Report {
    std::vector<Group> groups;
    int selected = -1, unprocessed = -1;
};

// Parses the listing bytes: "g 同形数 s 重複数 d 同心数 c 直径 x [Z z] ..." lines
// and the "選択数 n 未処理数 u" totals (Shift-JIS words, space separated).
Report ParseReport(const std::string& listing) {
    Report r;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> t;
        for (std::string w; in >> w;) t.push_back(w);
        if (t.size() == 4 && t[0] == TXT_SELECTED && t[2] == TXT_UNPROCESSED) {
            r.selected = std::stoi(t[1]);
            r.unprocessed = std::stoi(t[3]);
        }
        if (t.size() < 9 || t[1] != TXT_SAME_SHAPE || t[3] != TXT_DUPLICATE || t[5] != TXT_CONCENTRIC)
            continue;
        Group g;
        g.number = std::stoi(t[0]);
        g.same = std::stoi(t[2]);
        g.dup = std::stoi(t[4]);
        g.concentric = std::stoi(t[6]);
        for (size_t k = 7; k + 1 < t.size(); k += 2) {
            if (t[k] != TXT_DIAMETER) break;
            double d = std::stod(t[k + 1]), z = 0;
            if (k + 3 < t.size() && t[k + 2] == "Z") {
                z = std::stod(t[k + 3]);
                k += 2;
            }
            g.pairs.push_back({d, z});
        }
        r.groups.push_back(g);
    }
    return r;
}

std::string Describe(const Report& r) {
    std::ostringstream s;
    for (const Group& g : r.groups) {
        s << g.number << ": same " << g.same << " dup " << g.dup << " concentric " << g.concentric << ":";
        for (const auto& p : g.pairs) s << " " << p.first << "@" << p.second;
        s << "\n";
    }
    return s.str();
}

// Imports `file` and counts it the way `orvelt count` does.
Report Count(const std::string& file, const char* view, bool use_z) {
    hostsim::Session session;
    session.part = orvelt::model::ImportModel(DataFile(file), ImportOptions(), nullptr);
    EXPECT_TRUE(orvelt::SetWcsView(view, &session.part.wcs)) << view;
    session.script = orvelt::CountScript(orvelt::RequestedSettings(use_z, std::nullopt, 14));
    orvelt::RunResult run = SharedPlugin().Run(session);
    EXPECT_TRUE(run.record.audit.empty()) << run.record.audit.front();
    EXPECT_EQ(run.record.syslog, "");
    return ParseReport(run.record.listing);
}

// A documented hole set as the report must show it: the group holding
// `diameters[0]` has `same` clusters and exactly `diameters` (or at least
// them, when not `exact`). With Z on, `depth` (when > 0) is the documented
// depth of the counterbore of diameter `depth_of`: the distance in Z between
// its two circles, within the callout's rounding.
struct HoleGroup {
    std::vector<double> diameters;
    int same;
    int dup;                          // -1: not stated
    double depth_of = 0, depth = 0;
    bool exact = true;
};

struct CountCase {
    const char* name;
    const char* file;
    const char* view;
    bool use_z;
    std::vector<HoleGroup> holes;
    int groups;                       // groups in the report; -1: not all of them explained here
};

const CountCase kCases[] = {
    // CTC-01: 4 x Ø25 and 4 lobe holes Ø35 along Z, each as its top and
    // bottom rim. The third group is a Ø100 circle of the file's wireframe
    // (supplemental geometry beside the solid), not a hole.
    {"ctc01_top", "nist_ctc_01_asme1_rd.stp", "top", false,
     {{{25}, 4, 4}, {{35}, 4, 4}, {{100}, 1, 0}}, 3},
    // With Z on, the two rims of a through hole are two pattern pairs.
    {"ctc01_top_z", "nist_ctc_01_asme1_rd.stp", "top", true,
     {{{25}, 4, 0}, {{35}, 4, 0}, {{100}, 1, 0}}, 3},
    // The two side holes Ø20 along Y; the partial Ø20 arcs of the corners and
    // slot ends are not counted in any view.
    {"ctc01_front", "nist_ctc_01_asme1_rd.stp", "front", false, {{{20}, 2, 2}}, 1},
    {"ctc01_front_z", "nist_ctc_01_asme1_rd.stp", "front", true, {{{20}, 2, 0}}, 1},

    // CTC-01 as an AP242 export with PMI: the same holes; its file has no
    // wireframe circle.
    {"ctc01_ap242_top", "nist_ctc_01_asme1_ap242-e1.stp", "top", false, {{{25}, 4, 4}, {{35}, 4, 4}}, 2},
    {"ctc01_ap242_front", "nist_ctc_01_asme1_ap242-e1.stp", "front", false, {{{20}, 2, 2}}, 1},

    // FTC-06 along Z: 2 x Ø.562 (.5625) cbore Ø.812 (.8125) deep .56, and
    // 4 x Ø.281 cbore Ø.40 deep .31. Each Ø.281 hole also sits in a concentric
    // Ø1.75 circular face that the documents do not list, so that group's
    // pattern is Ø.281, Ø.40 and Ø1.75 (and the file's wireframe repeats one
    // Ø1.75 circle: 9 duplicates, not 8).
    {"ftc06_top", "nist_ftc_06_asme1_rd.stp", "top", false,
     {{{0.563, 0.813}, 2, 4}, {{0.281, 0.400, 1.750}, 4, 9}}, 2},
    {"ftc06_top_z", "nist_ftc_06_asme1_rd.stp", "top", true,
     {{{0.563, 0.813}, 2, 0, 0.813, 0.56}, {{0.281, 0.400, 1.750}, 4, 1, 0.400, 0.31}}, 2},
    // FTC-06 along Y: 4 x Ø.415 cbore Ø.625 deep .50. The two blind Ø.250
    // holes lie on the axes of the cones, so each of their clusters also
    // holds the circles of its cone and the faces around it: a group of two
    // with more diameters than the hole's. The other groups are round faces
    // of the part along Y that are not holes.
    {"ftc06_front", "nist_ftc_06_asme1_rd.stp", "front", false,
     {{{0.415, 0.625}, 4, 8}, {{0.250}, 2, -1, 0, 0, false}}, -1},
    {"ftc06_front_z", "nist_ftc_06_asme1_rd.stp", "front", true,
     {{{0.415, 0.625}, 4, 0, 0.625, 0.50}, {{0.250}, 2, -1, 0, 0, false}}, -1},

    // FTC-08: 10 x Ø.213, 2 x Ø.250, 4 x Ø.2375, 2 x Ø.228, 2 x Ø.242 along
    // Z, every rim stored split in two. The round Ø1.2031 opening whose wall a
    // Ø.250 hole cuts open for 23° (337° round) counts by its two derived rims.
    {"ftc08_top", "nist_ftc_08_asme1_rc.stp", "top", false,
     {{{0.213}, 10, 10}, {{0.250}, 2, 2}, {{0.238}, 4, 4}, {{0.228}, 2, 2}, {{0.242}, 2, 2}, {{1.203}, 1, 1}}, 6},
    {"ftc08_top_z", "nist_ftc_08_asme1_rc.stp", "top", true,
     {{{0.213}, 10, 0}, {{0.250}, 2, 0}, {{0.238}, 4, 0}, {{0.228}, 2, 0}, {{0.242}, 2, 0}, {{1.203}, 1, 0}}, 6},
    // FTC-08 as an AP242 export: the same hole sets; its coincident copies of
    // partial arcs are no rims of their own.
    {"ftc08_ap242_top", "nist_ftc_08_asme1_ap242-e1.stp", "top", false,
     {{{0.213}, 10, 10}, {{0.250}, 2, 2}, {{0.238}, 4, 4}, {{0.228}, 2, 2}, {{0.242}, 2, 2}, {{1.203}, 1, 1}}, 6},

    // FTC-11: the Ø32 bore and the Ø63 outside diameter, both rims of each;
    // two more full circles (Ø57.123, Ø37.877) bound the ring's toroidal
    // faces, concentric with the bore.
    {"ftc11_top", "nist_ftc_11_asme1_rb.stp", "top", false,
     {{{32, 37.877, 57.123, 63}, 1, 2}}, 1},
    {"ftc11_top_z", "nist_ftc_11_asme1_rb.stp", "top", true,
     {{{32, 37.877, 57.123, 63}, 1, 0}}, 1},
};

class NistCount : public ::testing::TestWithParam<CountCase> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(DataFile(GetParam().file)))
            FAIL() << "public models not found in " << ORVELT_MODEL_DATA;
    }
};

TEST_P(NistCount, GroupsMatchTheDocumentedHoles) {
    const CountCase& c = GetParam();
    Report r = Count(c.file, c.view, c.use_z);
    SCOPED_TRACE(Describe(r));
    EXPECT_EQ(r.unprocessed, 0);
    if (c.groups >= 0) {
        EXPECT_EQ(static_cast<int>(r.groups.size()), c.groups);
    }
    for (const HoleGroup& h : c.holes) {
        std::vector<const Group*> holding;
        for (const Group& g : r.groups)
            if (g.Has(h.diameters[0])) holding.push_back(&g);
        ASSERT_EQ(holding.size(), 1u) << "groups holding Ø" << h.diameters[0];
        const Group& g = *holding[0];
        std::vector<double> want = h.diameters;
        std::sort(want.begin(), want.end());
        std::vector<double> got = g.Diameters();
        if (h.exact) {
            EXPECT_EQ(got, want) << "group of Ø" << h.diameters[0];
        } else {
            EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
                << "group of Ø" << h.diameters[0];
        }
        EXPECT_EQ(g.same, h.same) << "group of Ø" << h.diameters[0];
        if (h.dup >= 0) {
            EXPECT_EQ(g.dup, h.dup) << "group of Ø" << h.diameters[0];
        }
        if (h.depth > 0) {
            std::vector<double> zs;
            for (const auto& p : g.pairs)
                if (std::fabs(p.first - h.depth_of) < 1e-9) zs.push_back(p.second);
            ASSERT_EQ(zs.size(), 2u) << "Z heights of Ø" << h.depth_of;
            // Callouts have two decimals, the report three.
            EXPECT_NEAR(std::fabs(zs[0] - zs[1]), h.depth, 0.005 + 0.001) << "depth at Ø" << h.depth_of;
        }
    }
    // Every circle the filter admitted is in some group: the selected count
    // is the sum over groups of clusters' circles.
    int circles = 0;
    for (const Group& g : r.groups) circles += g.dup + g.same * g.concentric;
    EXPECT_EQ(circles, r.selected);
}

INSTANTIATE_TEST_SUITE_P(Parts, NistCount, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// ---- the command's own defaults: every hole direction, holes only ----

// One documented hole set: its diameters and how many holes show them.
struct HoleSet {
    std::vector<double> diameters;
    int same;
};

struct DirectionCase {
    const char* direction;
    std::vector<HoleSet> sets;        // every group of the direction's report
};

struct DefaultCase {
    const char* name;
    const char* file;
    std::vector<DirectionCase> directions;  // every direction, in the command's order
    std::map<std::string, int> not_counted; // reason -> items
};

const DefaultCase kDefaultCases[] = {
    // Exactly the drawings' holes, each set once in its direction; the Ø100
    // wireframe circle bounds no face; the two slot ends (half turns) and the
    // 184° notch are walls too little round for a hole.
    {"ctc01", "nist_ctc_01_asme1_rd.stp",
     {{"along +Z", {{{35}, 4}, {{25}, 4}}}, {"along +Y", {{{20}, 2}}}},
     {{"not a hole", 1}, {"too little round", 3}}},
    // The counterbored sets and the two blind holes; the cones, the Ø1.75
    // bosses and the spheres' and fillets' circles bound no hole; the notch.
    {"ftc06", "nist_ftc_06_asme1_rd.stp",
     {{"along +Z", {{{0.563, 0.813}, 2}, {{0.281, 0.400}, 4}}}, {"along +Y", {{{0.415, 0.625}, 4}, {{0.250}, 2}}}},
     {{"not a hole", 25}, {"too little round", 1}}},
    // The five documented sets, and the Ø1.2031 opening whose wall is cut
    // open for 23° (three faces, 337° round), by its derived rims; six slot
    // ends and the notch.
    {"ftc08", "nist_ftc_08_asme1_rc.stp",
     {{"along +Z", {{{0.242}, 2}, {{0.228}, 2}, {{0.250}, 2}, {{0.213}, 10}, {{0.238}, 4}, {{1.203}, 1}}}},
     {{"too little round", 7}}},
    // The AP242 exports of the same parts: the same holes. CTC-01's has no
    // wireframe circle, nor the notch.
    {"ctc01_ap242", "nist_ctc_01_asme1_ap242-e1.stp",
     {{"along +Z", {{{35}, 4}, {{25}, 4}}}, {"along +Y", {{{20}, 2}}}},
     {{"too little round", 2}}},
    {"ftc08_ap242", "nist_ftc_08_asme1_ap242-e1.stp",
     {{"along +Z", {{{0.242}, 2}, {{0.228}, 2}, {{0.250}, 2}, {{0.213}, 10}, {{0.238}, 4}, {{1.203}, 1}}}},
     {{"too little round", 7}}},
    // The bore; the outside diameter and the toroidal faces' circles are no holes.
    {"ftc11", "nist_ftc_11_asme1_rb.stp", {{"along +Z", {{{32}, 1}}}}, {{"not a hole", 4}}},
};

class NistDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(NistDefaults, EachDocumentedHoleSetOnceInItsDirection) {
    const DefaultCase& c = GetParam();
    std::string json = std::filesystem::temp_directory_path().string() + "/orvelt-nist-" + c.name + ".json";
    command_run::Result r = command_run::Run(std::string(ORVELT_COMMAND) + " count '" + DataFile(c.file) +
                                                 "' --json '" + json + "'",
                                             std::filesystem::temp_directory_path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(command_run::Slurp(json));
    std::filesystem::remove(json);
    ASSERT_EQ(j["runs"].size(), c.directions.size()) << r.out;
    for (size_t d = 0; d < c.directions.size(); ++d) {
        const DirectionCase& want = c.directions[d];
        const nlohmann::json& run = j["runs"][d];
        EXPECT_EQ(run["direction"], want.direction);
        Report report = ParseReport(hostsim::Utf8ToSjis(run["listing"].get<std::string>()));
        SCOPED_TRACE(std::string(want.direction) + "\n" + Describe(report));
        EXPECT_EQ(report.unprocessed, 0);
        ASSERT_EQ(report.groups.size(), want.sets.size());
        for (const HoleSet& set : want.sets) {
            std::vector<double> diameters = set.diameters;
            std::sort(diameters.begin(), diameters.end());
            auto group = std::find_if(report.groups.begin(), report.groups.end(),
                                      [&](const Group& g) { return g.Diameters() == diameters; });
            ASSERT_NE(group, report.groups.end()) << "no group of Ø" << set.diameters[0];
            EXPECT_EQ(group->same, set.same) << "group of Ø" << set.diameters[0];
        }
    }
    std::map<std::string, int> reasons;
    for (const auto& item : j["not_counted"]) ++reasons[item["reason"].get<std::string>()];
    EXPECT_EQ(reasons, c.not_counted);
}

INSTANTIATE_TEST_SUITE_P(Parts, NistDefaults, ::testing::ValuesIn(kDefaultCases),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) { return info.param.name; });

}  // namespace
