// What does not add up in a part: holes and dimensions no chart or check may
// take at face value are set aside, each with a sentence; the rest is kept
// as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "count/part_checks.h"

namespace {

// NaN compares false with every number, so a test such as diameter <= 0 lets it through; infinity
// passes any "above 0" test. Cases built from either need a finiteness check to be caught.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One segment with equal start and end diameters makes a plain cylinder 10 deep. Everything not
// set here keeps its default, so a case spoils just the field it is about.
orvelt::part::Hole Drill(int id, double diameter) {
    orvelt::part::Hole hole;
    hole.id = id;
    orvelt::part::HoleSegment wall;
    wall.start_diameter = wall.end_diameter = diameter;
    wall.end = 10;
    hole.segments.push_back(wall);
    return hole;
}

// What `upper` and `lower` mean depends on `tolerance`: sizes in themselves for Limits (35.2 and
// 34.8), deviations added to the nominal for PlusMinus (35 with 0 and -0.2 spans 34.8 to 35).
orvelt::part::SizeDimension Dimension(int id, double nominal, orvelt::part::SizeDimension::Tolerance tolerance, double upper,
                                 double lower) {
    orvelt::part::SizeDimension d;
    d.id = id;
    d.nominal = nominal;
    d.unit = "mm";
    d.tolerance = tolerance;
    d.upper = upper;
    d.lower = lower;
    return d;
}

bool Says(const std::vector<std::string>& said, const std::string& text) {
    for (const std::string& s : said)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST(PartChecks, HolesThatCannotBeChartedAreSetAside) {
    struct Case {
        const char* what;
        orvelt::part::Hole hole;
        const char* says;
    };
    std::vector<Case> cases = {
        {"an infinite diameter", Drill(2, kInf), "a wall's diameter or depth is not a finite number"},
        {"a diameter of 0", Drill(2, 0), "a cylinder's diameter is 0"},
        {"a negative diameter", Drill(2, -3), "a cylinder's diameter is -3"},
    };
    // Drill takes no entry point or depth, so these cases are added sound and then spoiled through
    // back(), which must happen before the next push_back.
    cases.push_back({"an entry that is no number", Drill(2, 6), "its axis or entry point is not a finite number"});
    cases.back().hole.entry[1] = kNaN;
    cases.push_back({"a depth beyond any number", Drill(2, 6), "a wall's diameter or depth is not a finite number"});
    cases.back().hole.segments[0].end = kInf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvelt::part::Part part;
        // The bad hole sits between two good ones: ids 1 and 3 left in that order show that only
        // the middle one went. The part is rebuilt for each case because the call edits it in
        // place.
        part.holes = {Drill(1, 6.6), c.hole, Drill(3, 11)};
        std::vector<std::string> said = orvelt::SetAsideWhatDoesNotAddUp(&part, 3);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], std::string("recognised hole 2 is left out of the chart: ") + c.says);
        ASSERT_EQ(part.holes.size(), 2u);
        EXPECT_EQ(part.holes[0].id, 1);
        EXPECT_EQ(part.holes[1].id, 3);
    }
}

// Rims that are the size of none of the hole's walls: the listing and the
// chart would print two sizes for one hole. Closer than half a unit of the
// count's last decimal they print as one.
TEST(PartChecks, RimsOfNoWallAreSaid) {
    orvelt::part::Part part;
    part.objects.push_back({});
    part.objects[0].tag = 4;
    part.objects[0].has_arc = true;
    part.objects[0].radius = 16;  // Ø32 on a Ø33 wall
    // The copy carries has_arc over, so only the tag and radius change below.
    part.objects.push_back(part.objects[0]);
    part.objects[1].tag = 5;
    // Twice the radius is 0.00008 off the wall's 33, well under the 0.0005 that is half a unit at
    // 3 decimals, so this rim draws no sentence.
    part.objects[1].radius = 16.50004;  // Ø33.00008: the wall's, at 3 decimals
    orvelt::part::Hole hole = Drill(7, 33);
    // Rims name objects by tag, not by index.
    hole.rims = {4, 5};
    part.holes = {hole};
    std::vector<std::string> said = orvelt::SetAsideWhatDoesNotAddUp(&part, 3);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "recognised hole 7: its rim 4 is Ø32, the size of none of its walls (Ø33): the count lists the "
                       "rims, the chart the walls");
    // Unlike a bad diameter, a rim mismatch is only reported. The hole stays, which lets the calls
    // below reuse the same part.
    EXPECT_EQ(part.holes.size(), 1u) << "still charted";
    // At 2 decimals half a unit is 0.005, and Ø32 is still a whole 1 away from the wall.
    EXPECT_TRUE(orvelt::SetAsideWhatDoesNotAddUp(&part, 2).size() == 1);
    part.objects[0].radius = 16.5;
    EXPECT_TRUE(orvelt::SetAsideWhatDoesNotAddUp(&part, 3).empty());
}

TEST(PartChecks, DimensionsThatCannotBeCheckedAreSetAside) {
    using T = orvelt::part::SizeDimension::Tolerance;
    struct Case {
        orvelt::part::SizeDimension d;
        const char* says;  // "" when it is kept
    };
    // Some rows break more than one rule, and `says` fixes which reason is given: row 3 would also
    // reach down to -0.2, yet its nominal of 0 is what gets named. Row 9 has a sound nominal, but
    // 0.1 - 0.2 = -0.1. Row 10's limits are in order, so only the lower limit of 0 rules it out.
    const Case cases[] = {
        {Dimension(1, 35, T::Limits, 35.2, 34.8), ""},
        {Dimension(2, 35, T::PlusMinus, 0, -0.2), ""},
        {Dimension(3, 0, T::PlusMinus, 0, -0.2), "its nominal size is 0, not a size above 0"},
        {Dimension(4, kNaN, T::None, 0, 0), "its nominal size is nan, not a size above 0"},
        {Dimension(5, -6, T::None, 0, 0), "its nominal size is -6, not a size above 0"},
        {Dimension(6, 35, T::Limits, 0, 35), "its limits run backwards (lower 35, upper 0)"},
        {Dimension(7, 35, T::PlusMinus, -0.2, 0.1), "its deviations run backwards (lower 0.1, upper -0.2)"},
        {Dimension(8, 35, T::PlusMinus, kInf, 0), "its tolerance is not a finite number"},
        {Dimension(9, 0.1, T::PlusMinus, 0, -0.2), "its smallest size, -0.1, is not a size above 0"},
        {Dimension(10, 35, T::Limits, 35.2, 0), "its lower limit is 0, not a size above 0"},
    };
    // All the rows share one part, so each sentence has to be matched to its dimension by id.
    orvelt::part::Part part;
    for (const Case& c : cases) part.dimensions.push_back(c.d);
    std::vector<std::string> said = orvelt::SetAsideWhatDoesNotAddUp(&part, 3);
    std::vector<int> kept;
    for (const auto& d : part.dimensions) kept.push_back(d.id);
    EXPECT_EQ(kept, (std::vector<int>{1, 2}));
    for (const Case& c : cases) {
        if (!*c.says) continue;
        // The words after the id keep #1 from matching #10.
        EXPECT_TRUE(Says(said, "dimension #" + std::to_string(c.d.id) + " is left out of the PMI check: " + c.says))
                << c.d.id;
    }
    // Ten rows less the two kept: with each of the eight found above, this leaves no room for a
    // second sentence about one dimension or for one about a kept dimension.
    EXPECT_EQ(said.size(), 8u);
}

}  // namespace
