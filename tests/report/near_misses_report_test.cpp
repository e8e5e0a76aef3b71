// The near-miss section of the transcript, as a user reads it.
#include "report/near_misses_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../core/double_bits.h"
#include "../support/measured_circle.h"
#include "core/settings.h"

namespace orvelt {
namespace {

// 30.0005 as stored, a hair below the midpoint.
const double k30_0005 = FromBits(0x403e0020c49ba5e3ULL);

// ResetSettings runs after each test, even one that stopped at a failed assertion, so a setting
// changed in one test can't decide the rounding in the next.
class NearMissesTest : public ::testing::Test {
protected:
    void TearDown() override { ResetSettings(); }
};

// The transcript section: every kind of near miss once, as a user reads it;
// nothing at all when there is nothing to say.
TEST_F(NearMissesTest, TranscriptSection) {
    // The arguments run tag, group, hole, diameter, centre X, centre Y. Each pair of rows sets off
    // one kind: 31 and 32 share a centre on a rounding boundary; 41 and 42 differ by one unit in
    // diameter; 51 and 52 lie 0.0004 apart but round to 80.000 and 80.001; 61 and 62, both in
    // group 6, round to 0.242.
    std::vector<MeasuredCircle> circles = {
        Circle(31, 1, 7, 6.6, k30_0005, 10.0),  Circle(32, 1, 7, 11.0, k30_0005, 10.0),
        Circle(41, 2, 8, 5.001, 50, 0),         Circle(42, 3, 9, 5.002, 60, 0),
        Circle(51, 4, 10, 6.6, 80.0003, 0),     Circle(52, 5, 11, 11.0, 80.0007, 0),
        Circle(61, 6, 12, 0.2424, 90, 0),       Circle(62, 6, 13, 0.2416, 95, 0),
    };
    NearMisses m = FindNearMisses(circles, CountRounding(), NearFraction());
    std::ostringstream out;
    WriteNearMisses(out, m);
    // The whole text is compared, so the order of the kinds, the indents and the leading blank
    // line count too. The first distance prints as 0.00000 because the stored 30.0005 misses the
    // midpoint by far less than five decimals can show.
    EXPECT_EQ(out.str(),
              "\n"
              "Near misses: where rounding to 3 decimals decided the count\n"
              "  within 0.05 of a unit (0.001) of a rounding boundary:\n"
              "    hole 7 (tags 31, 32): centre X 30.0005 sits 0.00000 from the boundary between 30.000 and 30.001\n"
              "  groups that would be one if each value could move by one unit (0.001):\n"
              "    groups 2 (tag 41) and 3 (tag 42): \u00d85.001 vs \u00d85.002\n"
              "  holes with centres closer than one unit (0.001), split by the rounding:\n"
              "    holes 10 (tag 51) and 11 (tag 52): centres 0.00040 apart\n"
              "  distinct diameters that print as one:\n"
              "    --digits 3 merges \u00d80.24240 and \u00d80.24160 into 0.242 (group 6)\n");

    std::ostringstream nothing;
    WriteNearMisses(nothing, NearMisses());
    EXPECT_EQ(nothing.str(), "");
}

TEST_F(NearMissesTest, LongTagListsAreCut) {
    std::vector<MeasuredCircle> circles;
    // Ten circles of one hole, tags 100 to 109, make a single entry: eight tags are written out
    // and the other two only counted.
    for (int i = 0; i < 10; ++i) circles.push_back(Circle(100 + i, 1, 1, 6.6, k30_0005, 10.0));
    std::ostringstream out;
    WriteNearMisses(out, FindNearMisses(circles, CountRounding(), NearFraction()));
    EXPECT_NE(out.str().find("hole 1 (tags 100, 101, 102, 103, 104, 105, 106, 107 and 2 more): centre X"),
              std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace orvelt
