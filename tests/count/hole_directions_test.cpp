// How `orvelt count --wcs all` groups circles into directions and sets up
// the count along each, on circles made here: no model; the plug-in runs
// only to show that its own filter admits what a direction was set up for.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../support/plugin_fixture.h"
#include "count/hole_directions.h"
#include "count/menu_plan.h"
#include "part/part_geometry.h"

namespace {

using orvelt::Direction;
using orvelt::FindDirections;

orvelt::part::Object CircleAlong(int tag, double x, double y, double z) {
    orvelt::part::Object o;
    o.tag = tag;
    o.kind = orvelt::part::ObjectKind::Edge;
    o.radius = 2;
    double axis[3] = {x, y, z};
    orvelt::part::MatrixFromAxis(axis, o.matrix);
    return o;
}

// How many of `circles` the plug-in's selection admits when it counts them
// in the WCS of `direction` at `mtx_digits` matrix decimals: the real filter,
// not the command's model of it.
int AdmittedByThePlugin(const std::vector<orvelt::part::Object>& circles, const Direction& direction, int mtx_digits) {
    std::vector<orvelt::part::Object> objects;
    for (const orvelt::part::Object& c : circles) objects.push_back(fixture::CircularEdge(c.tag, 0, 0, 0, c.radius, c.matrix));
    orvelt::ToolSettings settings = direction.settings;
    settings.mtx_digits = mtx_digits;
    settings.val_digits = std::min(settings.val_digits, mtx_digits - orvelt::kDigitsBelowMatrix);
    hostsim::Session session = fixture::MakeSession(objects, orvelt::CountScript(settings, direction.tags));
    session.part.wcs = direction.wcs;
    hostsim::Record r = fixture::Play(session);
    return r.dialogs.empty() ? -1 : r.dialogs.back().count;
}

std::vector<Direction> Directions(const std::vector<orvelt::part::Object>& objects, double tolerance = 1e-6) {
    std::vector<const orvelt::part::Object*> circles;
    for (const auto& o : objects) circles.push_back(&o);
    return FindDirections(circles, tolerance, orvelt::ToolSettings());
}

TEST(DirectionName, MainAxesBySignOthersByThreeDecimals) {
    struct Case {
        double x, y, z;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, 1, "along +Z"},
        {0, 0, -1, "along +Z"},
        {1e-14, 0, -1, "along +Z"},
        {0, -1, 0, "along +Y"},
        {1, 0, 0, "along +X"},
        {0, -0.50000000000019, 0.866025403784329, "along (0, -0.5, 0.866)"},
        {0, 0.5, -0.8660254037844386, "along (0, -0.5, 0.866)"},
        {0.7071067811865476, -0.7071067811865476, 0, "along (0.707, -0.707, 0)"},
    };
    for (const Case& c : cases) {
        double axis[3] = {c.x, c.y, c.z};
        EXPECT_EQ(orvelt::DirectionName(axis), c.name) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(FindDirections, OppositeAndNearAxesAreOneDirectionLargestFirst) {
    std::vector<orvelt::part::Object> circles = {CircleAlong(1, 1, 0, 0), CircleAlong(2, 0, 0, 1), CircleAlong(3, 0, 0, -1),
                                            CircleAlong(4, 1e-8, 0, 1), CircleAlong(5, 0, 1e-5, 1)};
    std::vector<Direction> d = Directions(circles);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].tags, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(d[1].tags, (std::vector<int>{1}));
    EXPECT_EQ(d[2].tags, (std::vector<int>{5}));
    // A wider tolerance takes the 1e-5 tilt in; a narrower one splits off 1e-8.
    EXPECT_EQ(Directions(circles, 1e-4).size(), 2u);
    EXPECT_EQ(Directions(circles, 1e-9).size(), 4u);
}

TEST(FindDirections, TheWcsIsTheStoredAxisAndTheMatrixDecimalsComeDownOnlyAsNeeded) {
    // Exactly along Z: 14 decimals admit both signs.
    std::vector<Direction> exact = Directions({CircleAlong(1, 0, 0, 1), CircleAlong(2, 0, 0, -1)});
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_FALSE(exact[0].lowered);
    EXPECT_EQ(exact[0].settings.mtx_digits, 14);
    EXPECT_EQ(exact[0].wcs.matrix[8], 1.0);

    // A tilted axis stored with noise: the WCS takes those very digits.
    std::vector<Direction> tilted = Directions({CircleAlong(1, 0, -0.50000000000019, 0.866025403784329)});
    EXPECT_FALSE(tilted[0].lowered);
    orvelt::part::Object stored = CircleAlong(1, 0, -0.50000000000019, 0.866025403784329);
    for (int k = 6; k < 9; ++k) EXPECT_EQ(tilted[0].wcs.matrix[k], stored.matrix[k]);

    // Axes 1e-8 apart need fewer decimals, and the value decimals follow.
    std::vector<orvelt::part::Object> hair_apart = {CircleAlong(1, 0, 0, 1), CircleAlong(2, 0, 1e-8, 1)};
    std::vector<Direction> hair = Directions(hair_apart);
    ASSERT_EQ(hair.size(), 1u);
    EXPECT_TRUE(hair[0].lowered);
    EXPECT_LE(hair[0].settings.mtx_digits, 8);
    EXPECT_GE(hair[0].settings.mtx_digits, 6);
    // The plug-in's own filter admits both at those decimals, and not both at one more.
    EXPECT_EQ(AdmittedByThePlugin(hair_apart, hair[0], hair[0].settings.mtx_digits), 2);
    EXPECT_LT(AdmittedByThePlugin(hair_apart, hair[0], hair[0].settings.mtx_digits + 1), 2);
    EXPECT_EQ(hair[0].settings.val_digits, std::min(3, hair[0].settings.mtx_digits - 3));
}

// The filter rounds with a nudge of 10^-(decimals + 1): an axis 4e-14 off Z
// is turned away at 13 decimals (4e-14 + 1e-14 rounds up), admitted at 12.
// (Rounded with the nudge of 14 decimals it would seem admitted at 13.)
TEST(FilterAdmits, RoundsWithTheToolsNudgeForItsDecimals) {
    const double z[3] = {0, 0, 1};
    orvelt::part::Object off = CircleAlong(2, 4e-14, 0, 1);
    EXPECT_FALSE(orvelt::FilterAdmits(z, off.matrix + 6, 14));
    EXPECT_FALSE(orvelt::FilterAdmits(z, off.matrix + 6, 13));
    EXPECT_TRUE(orvelt::FilterAdmits(z, off.matrix + 6, 12));
    std::vector<Direction> bore = Directions({CircleAlong(1, 0, 0, 1), off});
    ASSERT_EQ(bore.size(), 1u);
    EXPECT_EQ(bore[0].settings.mtx_digits, 12);
}

// The matrix decimals come down no further than value decimals + 3: axes
// 1e-4 apart (one direction with a tolerance of 1e-3) stay apart with the
// default 3 value decimals, and are admitted together with none.
TEST(FindDirections, TheMatrixDecimalsStopAtTheValueDecimalsPlusThree) {
    std::vector<const orvelt::part::Object*> circles;
    std::vector<orvelt::part::Object> objects = {CircleAlong(1, 0, 0, 1), CircleAlong(2, 0, 1e-4, 1)};
    for (const auto& o : objects) circles.push_back(&o);
    orvelt::ToolSettings asked;
    EXPECT_EQ(orvelt::LowestMatrixDigits(asked), 6);
    std::vector<Direction> d = FindDirections(circles, 1e-3, asked);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(d[0].lowered);
    EXPECT_EQ(d[0].settings.val_digits, 3);
    asked.val_digits = 0;
    d = FindDirections(circles, 1e-3, asked);
    EXPECT_EQ(d[0].settings.mtx_digits, 3);
    EXPECT_EQ(d[0].settings.val_digits, 0);
}

}  // namespace
