// The importer on the public NIST test parts, against the hole facts NIST
// documents for them (drawings and feature indexes, see the data README):
// every rim of a documented hole is one full circular edge along the hole's
// axis, in the file's own unit, and the partial arcs of fillets, corners and
// slot ends stay partial.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/import_model.h"
#include "part_census.h"

namespace {

using orvelt::model::ImportOptions;
using orvelt::model::ImportStats;
using orvelt::part::Part;

std::string DataFile(const char* name) { return std::string(ORVELT_MODEL_DATA) + "/" + name; }

// One documented hole size: its rims as full circular edges.
struct HoleFact {
    double diameter;
    char axis;                        // 'X', 'Y', 'Z' or '*' (the documents do not say)
    int full_rims;                    // after joining: holes x rims
    int raw_full_rims;                // as the file stores them; -1: not documented
};

struct ModelFacts {
    const char* name;
    const char* file;
    const char* unit;
    std::vector<HoleFact> holes;
    // A diameter whose partial arcs (fillets, corners, slot ends) must stay partial.
    double partial_diameter;
    // The start of the one warning the import gives ("" for none).
    const char* warning = "";
};

const ModelFacts kModels[] = {
    // CTC-01: 4 x Ø25 and 4 lobe holes Ø35 along Z, 2 side holes Ø20 along Y;
    // a Ø25 hole's top rim is one edge, its bottom rim two half arcs.
    {"ctc_01", "nist_ctc_01_asme1_rd.stp", "mm",
     {{25, 'Z', 8, 4}, {35, 'Z', 8, -1}, {20, 'Y', 4, -1}, {20, 'Z', 0, 0}}, 20},
    // CTC-01 as an AP242 export with semantic PMI: the same holes, every rim
    // split in two; tolerances the reader does not accept are left out with a
    // warning, styles and validation properties without one.
    {"ctc_01_ap242", "nist_ctc_01_asme1_ap242-e1.stp", "mm",
     {{25, 'Z', 8, 0}, {35, 'Z', 8, 0}, {20, 'Y', 4, 0}, {20, 'Z', 0, 0}}, 20,
     "left out what the STEP reader could not read: 8 tolerances or other PMI entities (first #21 "
     "GEOMETRIC_TOLERANCE: "},
    // FTC-06: 4 x Ø.281 cbore Ø.40 and 2 x Ø.5625 cbore Ø.8125 along Z,
    // 4 x Ø.415 cbore Ø.625 along Y, two blind Ø.250 holes in the cones.
    {"ftc_06", "nist_ftc_06_asme1_rd.stp", "inch",
     {{0.281, 'Z', 8, -1},
      {0.400, 'Z', 8, -1},
      {0.5625, 'Z', 4, -1},
      {0.8125, 'Z', 4, -1},
      {0.415, 'Y', 8, -1},
      {0.625, 'Y', 8, -1},
      {0.250, '*', 4, -1}},
     0.25},
    // FTC-08: 10 x Ø.213, 2 x Ø.250, 4 x Ø.2375, 2 x Ø.228, 2 x Ø.242, along
    // Z; every hole rim is stored as two half arcs.
    {"ftc_08", "nist_ftc_08_asme1_rc.stp", "inch",
     {{0.213, 'Z', 20, 0}, {0.250, 'Z', 4, 0}, {0.2375, 'Z', 8, 0}, {0.228, 'Z', 4, 0},
      {0.242, 'Z', 4, 0}},
     0.25},
    // FTC-08 as an AP242 export: the same holes, only the Ø.2375 rims split;
    // the coincident copies of one arc (Ø.400, Ø.600, Ø1.2031) stay partial.
    // What the reader does not accept is styles and validation properties
    // only: no warning.
    {"ftc_08_ap242", "nist_ftc_08_asme1_ap242-e1.stp", "inch",
     {{0.213, 'Z', 20, 20}, {0.250, 'Z', 4, 4}, {0.2375, 'Z', 8, 4}, {0.228, 'Z', 4, 4},
      {0.242, 'Z', 4, 4}, {0.400, 'Z', 0, 0}, {0.600, 'Z', 0, 0}, {1.2031, 'Z', 0, 0}},
     0.25},
    // FTC-11: the Ø32 bore and the Ø63 outside diameter, along Z.
    {"ftc_11", "nist_ftc_11_asme1_rb.stp", "mm", {{32, 'Z', 2, -1}, {63, 'Z', 2, -1}}, 0},
};

class NistModel : public ::testing::TestWithParam<ModelFacts> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(DataFile(GetParam().file)))
            FAIL() << "public models not found in " << ORVELT_MODEL_DATA;
    }
};

TEST_P(NistModel, DocumentedHoleRimsAreFullCircularEdgesInTheFilesUnit) {
    const ModelFacts& m = GetParam();
    ImportStats stats;
    Part part = orvelt::model::ImportModel(DataFile(m.file), ImportOptions(), &stats);
    SCOPED_TRACE(census::Describe(part));
    EXPECT_EQ(stats.unit, m.unit);
    EXPECT_EQ(stats.solids, 1);
    if (*m.warning) {
        ASSERT_EQ(stats.warnings.size(), 1u);
        EXPECT_EQ(stats.warnings[0].rfind(m.warning, 0), 0u) << stats.warnings[0];
    } else {
        EXPECT_TRUE(stats.warnings.empty()) << stats.warnings[0];
    }
    for (const HoleFact& h : m.holes) {
        EXPECT_EQ(census::Count(part, h.diameter, h.axis, true), h.full_rims)
            << "Ø" << h.diameter << " along " << h.axis;
    }
    if (m.partial_diameter > 0) {
        EXPECT_GT(census::Count(part, m.partial_diameter, '*', false), 0)
            << "partial Ø" << m.partial_diameter << " arcs";
    }
}

TEST_P(NistModel, RawEdgesKeepTheRimsAsTheFileSplitsThem) {
    const ModelFacts& m = GetParam();
    ImportOptions raw;
    raw.raw_edges = true;
    ImportStats stats;
    Part part = orvelt::model::ImportModel(DataFile(m.file), raw, &stats);
    EXPECT_EQ(stats.arcs_joined, 0);
    for (const HoleFact& h : m.holes) {
        if (h.raw_full_rims < 0) continue;
        EXPECT_EQ(census::Count(part, h.diameter, h.axis, true), h.raw_full_rims)
            << "Ø" << h.diameter << " along " << h.axis;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, NistModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelFacts>& info) { return info.param.name; });

TEST(NistUnits, AnInchModelConvertsToMillimetres) {
    std::string path = DataFile("nist_ftc_06_asme1_rd.stp");
    ASSERT_TRUE(std::filesystem::exists(path)) << "public models not found in " << ORVELT_MODEL_DATA;
    ImportOptions mm;
    mm.units = ImportOptions::Units::Millimetre;
    ImportStats stats;
    Part part = orvelt::model::ImportModel(path, mm, &stats);
    EXPECT_EQ(stats.unit, "mm");
    EXPECT_EQ(census::Count(part, 0.281 * 25.4, 'Z', true), 8);
    EXPECT_EQ(census::Count(part, 0.281, 'Z', true), 0);
}

}  // namespace
