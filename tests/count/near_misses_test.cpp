// The near-miss analyses over small fixtures: values at the rounding
// boundary built from their bits, the exact distance and threshold
// arithmetic, near-equal groups that need a matching, split holes and merged
// sizes.
#include "count/near_misses.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../core/double_bits.h"
#include "../support/measured_circle.h"
#include "core/round_digits.h"
#include "core/settings.h"

namespace orvelt {
namespace {

// 30.0005 as stored, a hair below the midpoint: t's 17 digits leave a
// fraction of 0.499999999999 of a unit at 3 decimals.
const double k30_0005 = FromBits(0x403e0020c49ba5e3ULL);

NearFraction Near(const std::string& text) {
    NearFraction f;
    std::string error;
    EXPECT_TRUE(ParseNearFraction(text, &f, &error)) << error;
    return f;
}

class NearMissesTest : public ::testing::Test {
protected:
    void TearDown() override { ResetSettings(); }
};

TEST(NearFractionTest, DistanceFromHalfAndComparison) {
    struct Case {
        const char* fraction;
        const char* distance;
    };
    const Case kCases[] = {
        {"", "5"},                     // on a printed value: half a unit away
        {"5", ""},                     // on the boundary
        {"499999999999", "000000000001"},
        {"5000000000011", "0000000000011"},
        {"1", "4"},
        {"95", "45"},
        {"0000000000010000000000000001", "4999999999989999999999999999"},
    };
    for (const Case& c : kCases) EXPECT_EQ(DistanceFromHalf(c.fraction), c.distance) << c.fraction;

    EXPECT_TRUE(DecimalsAtMost("05", "05"));
    EXPECT_TRUE(DecimalsAtMost("0499999", "05"));
    EXPECT_FALSE(DecimalsAtMost("0500000000000000001", "05"));
    EXPECT_TRUE(DecimalsAtMost("", ""));
    EXPECT_FALSE(DecimalsAtMost("1", ""));
}

TEST(NearFractionTest, ParsesTheUsersDecimal) {
    const std::pair<const char*, const char*> kGood[] = {
        {"0.05", "05"}, {"5e-2", "05"}, {"0", ""}, {"0.5", "5"}, {"0.1", "1"}, {"0.00001", "00001"}};
    for (const auto& [text, decimals] : kGood) {
        NearFraction f;
        std::string error;
        ASSERT_TRUE(ParseNearFraction(text, &f, &error)) << text;
        EXPECT_EQ(f.decimals, decimals) << text;
    }
    for (const char* bad : {"0.6", "-0.1", "abc", "5%", "", "nan", "inf", "0.05x"}) {
        NearFraction f;
        std::string error;
        EXPECT_FALSE(ParseNearFraction(bad, &f, &error)) << bad;
        EXPECT_NE(error.find("from 0 to 0.5"), std::string::npos) << error;
    }
}

TEST_F(NearMissesTest, ValueOnTheBoundaryIsMarkedWithBothNeighbours) {
    // A counterbore whose two circles share the centre X 30.0005; the hole
    // beside it sits at 40.0003, far from any boundary.
    std::vector<MeasuredCircle> circles = {
        Circle(31, 1, 7, 6.6, k30_0005, 10.0),
        Circle(32, 1, 7, 11.0, k30_0005, 10.0),
        Circle(33, 2, 8, 6.6, 40.0003, 10.0),
    };
    NearMisses m = FindNearMisses(circles, CountRounding(), NearFraction());
    ASSERT_EQ(m.near_boundary.size(), 1u);
    const NearBoundary& nb = m.near_boundary[0];
    EXPECT_EQ(nb.hole, 7);
    EXPECT_EQ(nb.tags, (std::vector<int>{31, 32}));
    EXPECT_EQ(nb.what, MeasuredValue::X);
    EXPECT_EQ(nb.value, k30_0005);
    EXPECT_EQ(nb.distance, "000000000001");
    EXPECT_EQ(Fixed(nb.below, 3), "30.000");
    EXPECT_EQ(Fixed(nb.above, 3), "30.001");
    // The threshold is exact: a fraction equal to the distance still marks
    // it, one a digit smaller does not.
    EXPECT_EQ(FindNearMisses(circles, CountRounding(), Near("0.000000000001")).near_boundary.size(), 1u);
    EXPECT_TRUE(FindNearMisses(circles, CountRounding(), Near("0.0000000000009")).near_boundary.empty());
}

TEST_F(NearMissesTest, BoundaryCases) {
    struct Case {
        const char* name;
        MeasuredCircle circle;
        CountRounding rounding;
        MeasuredValue what;  // the one value marked
        const char* below;
        const char* above;
    };
    CountRounding z_on;
    z_on.use_z = true;
    CountRounding two;
    two.val_digits = 2;
    const Case kCases[] = {
        {"negative: below is further from zero", Circle(1, 1, 1, 3.0, -k30_0005, 1.0), CountRounding(),
         MeasuredValue::X, "-30.001", "-30.000"},
        {"diameter stored on its midpoint", Circle(1, 1, 1, FromBits(0x40140083126e978dULL), 1.0, 1.0),
         CountRounding(), MeasuredValue::Diameter, "5.000", "5.001"},  // 5.0005
        {"Z with Z on", Circle(1, 1, 1, 3.0, 1.0, 1.0, k30_0005), z_on, MeasuredValue::Z, "30.000", "30.001"},
        {"2.675 at 2 decimals", Circle(1, 1, 1, 3.0, 1.0, FromBits(0x4005666666666666ULL)), two, MeasuredValue::Y,
         "2.67", "2.68"},
        {"16.25 at 1 decimal, exactly half", Circle(1, 1, 1, 3.0, 1.0, 16.25), [] {
             CountRounding r;
             r.val_digits = 1;
             return r;
         }(), MeasuredValue::Y, "16.2", "16.3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NearMisses m = FindNearMisses({c.circle}, c.rounding, NearFraction());
        ASSERT_EQ(m.near_boundary.size(), 1u);
        EXPECT_EQ(m.near_boundary[0].what, c.what);
        EXPECT_EQ(Fixed(m.near_boundary[0].below, c.rounding.val_digits), c.below);
        EXPECT_EQ(Fixed(m.near_boundary[0].above, c.rounding.val_digits), c.above);
    }
    // Z on the boundary is no mark while Z takes no part.
    EXPECT_TRUE(FindNearMisses({Circle(1, 1, 1, 3.0, 1.0, 1.0, k30_0005)}, CountRounding(), NearFraction())
                    .near_boundary.empty());
    // The nudge follows the matrix decimals: 0.7074 is a tenth of a unit
    // from the boundary with the default nudge, and on it with the nudge of
    // 1e-4 that matrix decimals 3 give.
    CountRounding three;
    three.mtx_digits = 3;
    EXPECT_TRUE(FindNearMisses({Circle(1, 1, 1, 3.0, 1.0, 0.7074)}, CountRounding(), NearFraction())
                    .near_boundary.empty());
    ASSERT_EQ(FindNearMisses({Circle(1, 1, 1, 3.0, 1.0, 0.7074)}, three, NearFraction()).near_boundary.size(), 1u);
}

TEST_F(NearMissesTest, NearEqualGroupsNeedAMatchingWithinOneUnit) {
    std::vector<MeasuredCircle> circles = {
        Circle(1, 1, 1, 5.0, 0, 0),        // group 1: 5.000
        Circle(2, 2, 2, 5.001, 10, 0),     // group 2: 5.001, one unit from 1
        Circle(3, 3, 3, 5.003, 20, 0),     // group 3: two units from 2
        Circle(4, 4, 4, 5.001, 30, 0),     // group 4: {5.001, 5.000}
        Circle(5, 4, 4, 5.0, 30, 0),
        Circle(6, 5, 5, 5.0, 40, 0),       // group 5: {5.000, 5.002}: taking 5.000 for
        Circle(7, 5, 5, 5.002, 40, 0),     // 4's 5.001 leaves 4's 5.000 no partner
        Circle(8, 6, 6, 5.0, 50, 0),       // group 6: {5.000, 5.003}: 5.003 is two from
        Circle(9, 6, 6, 5.003, 50, 0),     // 4's values, one from 5's 5.002
    };
    NearMisses m = FindNearMisses(circles, CountRounding(), NearFraction());
    std::vector<std::pair<int, int>> found;
    for (const NearEqualGroups& ne : m.near_equal_groups) found.push_back({ne.group_a, ne.group_b});
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 2}, {4, 5}, {5, 6}}));
    const NearEqualGroups& g45 = m.near_equal_groups[1];
    EXPECT_EQ(g45.tags_a, (std::vector<int>{4, 5}));
    EXPECT_EQ(g45.tags_b, (std::vector<int>{6, 7}));
    // Only the pairs that differ, as matched: 5.001 ~ 5.002 (5.000 = 5.000).
    ASSERT_EQ(g45.differing.size(), 1u);
    EXPECT_EQ(Fixed(g45.differing[0].diameter_a, 3), "5.001");
    EXPECT_EQ(Fixed(g45.differing[0].diameter_b, 3), "5.002");

    // With Z on, a Z one unit apart is near too; two units apart is not.
    CountRounding z_on;
    z_on.use_z = true;
    std::vector<MeasuredCircle> stepped = {Circle(1, 1, 1, 5.0, 0, 0, 1.0), Circle(2, 2, 2, 5.0, 10, 0, 1.001),
                                           Circle(3, 3, 3, 5.0, 20, 0, 1.003)};
    NearMisses mz = FindNearMisses(stepped, z_on, NearFraction());
    ASSERT_EQ(mz.near_equal_groups.size(), 1u);
    EXPECT_EQ(mz.near_equal_groups[0].group_a, 1);
    EXPECT_EQ(mz.near_equal_groups[0].group_b, 2);
}

TEST_F(NearMissesTest, SplitHolesAreCirclesOfTwoHolesCloserThanAUnit) {
    std::vector<MeasuredCircle> circles = {
        Circle(11, 1, 1, 6.6, 30.0003, 5.0),   // the bore
        Circle(12, 2, 2, 11.0, 30.0007, 5.0),  // its counterbore, rounded to 30.001
        Circle(13, 2, 2, 11.0, 30.0007, 5.0),
        Circle(14, 3, 3, 6.6, 30.0013, 5.0),   // 0.0006 from the counterbore, 0.001 from the bore
        Circle(15, 1, 4, 6.6, 30.0003, 8.0),   // same X, 3 away in Y
        Circle(16, 1, 5, 6.6, 31.0, 5.0),
    };
    NearMisses m = FindNearMisses(circles, CountRounding(), NearFraction());
    ASSERT_EQ(m.split_holes.size(), 2u);
    EXPECT_EQ(m.split_holes[0].hole_a, 1);
    EXPECT_EQ(m.split_holes[0].hole_b, 2);
    EXPECT_EQ(m.split_holes[0].tags_a, (std::vector<int>{11}));
    EXPECT_EQ(m.split_holes[0].tags_b, (std::vector<int>{12, 13}));
    EXPECT_NEAR(m.split_holes[0].distance, 0.0004, 1e-12);
    EXPECT_EQ(m.split_holes[1].hole_a, 2);
    EXPECT_EQ(m.split_holes[1].hole_b, 3);
    // 30.0003 and 30.0013 are a unit apart (to a few ulps): not closer than one.
    CountRounding zero;
    zero.val_digits = 0;
    EXPECT_TRUE(FindNearMisses({Circle(1, 1, 1, 6, 0.2, 0), Circle(2, 2, 2, 6, 1.2, 0)}, zero, NearFraction())
                    .split_holes.empty());
}

TEST_F(NearMissesTest, MergedSizesAreDistinctDiametersInOnePrintedValue) {
    CountRounding two;
    two.val_digits = 2;
    std::vector<MeasuredCircle> circles = {
        Circle(1, 3, 1, 0.242, 0, 0),
        Circle(2, 3, 2, 0.238, 10, 0),
        Circle(3, 3, 3, 0.242, 20, 0),
        Circle(4, 4, 4, 0.5, 30, 0),                 // noise of the model's arithmetic: one size
        Circle(5, 4, 5, 0.50000000001, 40, 0),
        Circle(6, 5, 6, 0.7001, 50, 0),              // 0.0002 apart: two sizes
        Circle(7, 5, 7, 0.7003, 60, 0),
        Circle(8, 6, 8, 0.9, 70, 0),                 // 0.91 and 0.90: two printed values
        Circle(9, 6, 8, 0.91, 70, 0),
    };
    NearMisses m = FindNearMisses(circles, two, NearFraction());
    ASSERT_EQ(m.merged_sizes.size(), 2u);
    EXPECT_EQ(m.merged_sizes[0].group, 3);
    EXPECT_EQ(Fixed(m.merged_sizes[0].printed, 2), "0.24");
    EXPECT_EQ(m.merged_sizes[0].diameters, (std::vector<double>{0.242, 0.238}));
    EXPECT_EQ(m.merged_sizes[0].tags, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.merged_sizes[1].group, 5);
    // At 0 decimals the whole set is one value per group, whatever its size.
    CountRounding zero;
    zero.val_digits = 0;
    std::vector<MeasuredCircle> small = {Circle(1, 1, 1, 0.213, 0, 0), Circle(2, 1, 2, 0.25, 10, 0)};
    ASSERT_EQ(FindNearMisses(small, zero, NearFraction()).merged_sizes.size(), 1u);
    EXPECT_EQ(Fixed(FindNearMisses(small, zero, NearFraction()).merged_sizes[0].printed, 0), "0");
}

TEST_F(NearMissesTest, NothingToSayForAPlainCount) {
    std::vector<MeasuredCircle> circles = {Circle(1, 1, 1, 6.6, 23.3, 40), Circle(2, 1, 1, 11, 23.3, 40),
                                           Circle(3, 2, 2, 5, 52.5, 15)};
    EXPECT_TRUE(FindNearMisses(circles, CountRounding(), NearFraction()).empty());
    EXPECT_TRUE(FindNearMisses({}, CountRounding(), NearFraction()).empty());
}

}  // namespace
}  // namespace orvelt
