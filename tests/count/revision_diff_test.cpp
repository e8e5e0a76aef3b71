// Matching two revisions' holes and what changed in each pair, on chart rows
// made here: who is matched with whom when several could be, the tolerance,
// setups and axes, the precision below which nothing changed, and the
// machining fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "count/revision_diff.h"

namespace {

using orvelt::DiffRevisions;
using orvelt::DiffRules;
using orvelt::HoleDiff;
using orvelt::HoleFeatures;
using orvelt::RevisionDiff;
using orvelt::RevisionHole;

// A hole drilled along -Z from the face z = 10 at (x, y), of drill `d`,
// counted in the setup along +Z.
RevisionHole Hole(const char* tag, double x, double y, double d) {
    RevisionHole h;
    h.tag = tag;
    h.setup = "along +Z";
    h.position[0] = x;
    h.position[1] = y;
    h.position[2] = 10;
    h.axis[2] = -1;
    h.diameter = d;
    h.sizes = {d};
    return h;
}

RevisionHole Along(RevisionHole h, double x, double y, double z, const char* setup) {
    h.setup = setup;
    h.setup_axis[0] = h.axis[0] = x;
    h.setup_axis[1] = h.axis[1] = y;
    h.setup_axis[2] = h.axis[2] = z;
    return h;
}

// The hole entering at the height `z` instead (a step of the part).
RevisionHole Lower(RevisionHole h, double z) {
    h.position[2] = z;
    return h;
}

RevisionHole WithFeatures(RevisionHole h, const HoleFeatures& f) {
    h.features = f;
    h.diameter = f.diameter;
    return h;
}

// "A1=B1 moved" ...: each hole of the diff as old tag, new tag and changes.
std::vector<std::string> Pairs(const RevisionDiff& diff, const std::vector<RevisionHole>& olds,
                               const std::vector<RevisionHole>& news) {
    std::vector<std::string> out;
    for (const HoleDiff& d : diff.holes) {
        std::string text = (d.old_index >= 0 ? olds[d.old_index].tag : "-") + "=" +
                           (d.new_index >= 0 ? news[d.new_index].tag : "-");
        const std::pair<unsigned, const char*> words[] = {{orvelt::kMoved, " moved"},         {orvelt::kResized, " resized"},
                                                          {orvelt::kMachining, " machining"}, {orvelt::kRemoved, " removed"},
                                                          {orvelt::kAdded, " added"}};
        for (const auto& w : words)
            if (d.changes & w.first) text += w.second;
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> PairsOf(const std::vector<RevisionHole>& olds, const std::vector<RevisionHole>& news,
                                 const DiffRules& rules = DiffRules()) {
    return Pairs(DiffRevisions(olds, news, rules), olds, news);
}

using Strings = std::vector<std::string>;

TEST(RevisionDiff, MatchingWhenSeveralHolesCouldPair) {
    const struct {
        const char* what;
        std::vector<RevisionHole> olds, news;
        Strings pairs;
    } cases[] = {
        {"the nearest of two new holes is the old one; the other is added",
         {Hole("A1", 0, 0, 6)},
         {Hole("N1", 2, 0, 6), Hole("N2", 1, 0, 6)},
         {"A1=N2 moved", "-=N1 added"}},
        {"the closest pair first, then the rest: each hole matched once",
         {Hole("A1", 0, 0, 6), Hole("A2", 2.5, 0, 6)},
         {Hole("N1", 1, 0, 6), Hole("N2", 2.6, 0, 6)},
         {"A1=N1 moved", "A2=N2 moved"}},
        {"nearest wins across the whole part, not in the old chart's order",
         {Hole("A1", 0, 0, 6), Hole("A2", 2, 0, 6)},
         {Hole("N1", 1.9, 0, 6)},
         {"A1=- removed", "A2=N1 moved"}},
        {"two holes swapped in size are two resized holes, not two moved ones",
         {Hole("A1", 0, 0, 5), Hole("A2", 20, 0, 8)},
         {Hole("N1", 0, 0, 8), Hole("N2", 20, 0, 5)},
         {"A1=N1 resized", "A2=N2 resized"}},
        {"moved by more than half the old drill: removed and added",
         {Hole("A1", 0, 0, 6)},
         {Hole("N1", 3.01, 0, 6)},
         {"A1=- removed", "-=N1 added"}},
        {"moved by just under half the old drill: moved",
         {Hole("A1", 0, 0, 6)},
         {Hole("N1", 2.99, 0, 6)},
         {"A1=N1 moved"}},
        {"coaxial holes at two levels pair with their own level",
         {Hole("A1", 0, 0, 6), Lower(Hole("A2", 0, 0, 6), 4)},
         {Hole("N1", 0.001, 0, 6), Lower(Hole("N2", 0, 0, 6), 4)},
         {"A1=N1 moved", "A2=N2"}},
        {"a hole drilled from another side is removed there and added there",
         {Hole("A1", 0, 0, 6)},
         {Along(Hole("N1", 0, 0, 6), 1, 0, 0, "along +X")},
         {"A1=- removed", "-=N1 added"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PairsOf(c.olds, c.news), c.pairs) << c.what;
}

TEST(RevisionDiff, AxisAndEntry) {
    // Same entry point, but the new hole runs across the old one's axis.
    RevisionHole tilted = Hole("N1", 0, 0, 6);
    tilted.axis[0] = 1;
    tilted.axis[2] = 0;
    EXPECT_EQ(PairsOf({Hole("A1", 0, 0, 6)}, {tilted}), (Strings{"A1=- removed", "-=N1 added"}));
    // The face lowered by 2 mm: the hole is itself, moved along Z only.
    RevisionDiff diff = DiffRevisions({Hole("A1", 0, 0, 6)}, {Lower(Hole("N1", 0, 0, 6), 8)}, DiffRules());
    ASSERT_EQ(diff.holes.size(), 1u);
    EXPECT_EQ(diff.holes[0].changes, orvelt::kMoved);
    EXPECT_EQ(diff.holes[0].offset[0], 0);
    EXPECT_DOUBLE_EQ(diff.holes[0].offset[2], -2);
}

TEST(RevisionDiff, AThroughHoleTheChartSetsUpFromTheOtherSide) {
    // A plain through hole 10 deep, entered from the top in one revision and
    // from the bottom in the other (the chart joins it to the side its
    // neighbours are made from): the same hole, moved only across its axis.
    RevisionHole top = Hole("A1", 0, 0, 6);
    top.either_side = true;
    RevisionHole bottom = Along(Hole("B1", 0.3, 0, 6), 0, 0, -1, "-Z");
    bottom.position[2] = 0;
    bottom.axis[2] = 1;
    bottom.either_side = true;
    RevisionDiff diff = DiffRevisions({top}, {bottom}, DiffRules());
    ASSERT_EQ(Pairs(diff, {top}, {bottom}), Strings{"A1=B1 moved"});
    EXPECT_DOUBLE_EQ(diff.holes[0].offset[0], 0.3);
    EXPECT_EQ(diff.holes[0].offset[2], 0);
    // A hole machined at one end is made from that end: another side is another hole.
    top.either_side = false;
    EXPECT_EQ(PairsOf({top}, {bottom}), (Strings{"A1=- removed", "-=B1 added"}));
}

TEST(RevisionDiff, EveryNeighbourIsFoundFarFromTheOrigin) {
    // A grid of holes entering 2 m above the origin, each moved just under
    // half its drill and its axis tilted just within the parallel angle
    // (its axis line passes 0.18 mm farther off there): every hole finds its
    // own, however the candidates are looked up.
    std::vector<RevisionHole> olds, news;
    const double tilt = 0.9e-4;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            std::string tag = "H" + std::to_string(i * 30 + j);
            olds.push_back(Lower(Hole(tag.c_str(), 2000 + 10 * i, 1500 + 10 * j, 6), 2000));
            RevisionHole moved = Lower(Hole(tag.c_str(), 2000 + 10 * i + 2.95, 1500 + 10 * j, 6), 2000);
            moved.axis[0] = std::sin(tilt);
            moved.axis[2] = -std::cos(tilt);
            news.push_back(moved);
        }
    RevisionDiff diff = DiffRevisions(olds, news, DiffRules());
    EXPECT_EQ(diff.total.moved, 900);
    EXPECT_EQ(diff.total.removed + diff.total.added, 0);
    for (const HoleDiff& d : diff.holes) ASSERT_EQ(olds[d.old_index].tag, news[d.new_index].tag);
}

TEST(RevisionDiff, ToleranceAndPrecision) {
    DiffRules wide;
    wide.tolerance = 5;
    EXPECT_EQ(PairsOf({Hole("A1", 0, 0, 6)}, {Hole("N1", 4, 0, 6)}, wide), (Strings{"A1=N1 moved"}));
    DiffRules narrow;
    narrow.tolerance = 0.1;
    EXPECT_EQ(PairsOf({Hole("A1", 0, 0, 6)}, {Hole("N1", 0.2, 0, 6)}, narrow), (Strings{"A1=- removed", "-=N1 added"}));
    // Below half the last printed decimal nothing moved or changed size;
    // fit noise of a re-export stays the same hole.
    EXPECT_EQ(PairsOf({Hole("A1", 10, 20, 6)}, {Hole("N1", 10.0004, 19.9996, 6.0004)}), (Strings{"A1=N1"}));
    EXPECT_EQ(PairsOf({Hole("A1", 10, 20, 6)}, {Hole("N1", 10.0006, 20, 6.0006)}), (Strings{"A1=N1 moved resized"}));
}

TEST(RevisionDiff, MachiningFields) {
    HoleFeatures blind;
    blind.diameter = 5;
    blind.depth = 10;
    blind.point_angle = 118;
    HoleFeatures deeper = blind, through, flat = blind, noisy = blind;
    deeper.depth = 12;
    through.diameter = 5;
    through.through = true;
    flat.point_angle = 180;
    noisy.point_angle = 118.004;
    noisy.depth = 10.0003;
    HoleFeatures countersunk = through;
    countersunk.countersink_diameter = 9;
    countersunk.countersink_angle = 90;
    HoleFeatures far_side = through;
    far_side.far_counterbore_diameter = 11;
    far_side.far_counterbore_depth = 6.4;
    HoleFeatures far_deeper = far_side;
    far_deeper.far_counterbore_depth = 7;
    const struct {
        HoleFeatures was, is;
        Strings fields;
    } cases[] = {
        {blind, deeper, {"depth"}},
        {blind, through, {"type", "depth", "point angle"}},
        {blind, flat, {"point angle"}},
        {blind, noisy, {}},
        {through, countersunk, {"countersink diameter", "countersink angle"}},
        {through, far_side, {"far counterbore diameter", "far counterbore depth"}},
        {far_side, far_deeper, {"far counterbore depth"}},
    };
    for (const auto& c : cases) {
        RevisionDiff diff = DiffRevisions({WithFeatures(Hole("A1", 0, 0, 5), c.was)},
                                          {WithFeatures(Hole("N1", 0, 0, 5), c.is)}, DiffRules());
        ASSERT_EQ(diff.holes.size(), 1u);
        EXPECT_EQ(diff.holes[0].machining, c.fields);
        EXPECT_EQ(diff.holes[0].changes, c.fields.empty() ? 0u : unsigned(orvelt::kMachining));
    }
    // A record on one side only is machining that changed (known now, or no longer).
    RevisionDiff known = DiffRevisions({Hole("A1", 0, 0, 5)}, {WithFeatures(Hole("N1", 0, 0, 5), through)}, DiffRules());
    EXPECT_EQ(known.holes[0].machining, Strings{"type"});
    // A thread the hole is now made for.
    RevisionHole tapped = WithFeatures(Hole("N1", 0, 0, 5), through);
    tapped.thread = "M6x1";
    EXPECT_EQ(DiffRevisions({WithFeatures(Hole("A1", 0, 0, 5), through)}, {tapped}, DiffRules()).holes[0].machining,
              Strings{"thread"});
    // Without records: a counterbore circle that grew is machining, the drill's size is not.
    RevisionHole was = Hole("A1", 0, 0, 6.6), is = Hole("N1", 0, 0, 6.6);
    was.sizes = {6.6, 11};
    is.sizes = {6.6, 12};
    EXPECT_EQ(DiffRevisions({was}, {is}, DiffRules()).holes[0].machining, Strings{"diameters"});
}

TEST(RevisionDiff, TalliesPerSetup) {
    std::vector<RevisionHole> olds = {Hole("A1", 0, 0, 6), Hole("A2", 20, 0, 6), Hole("A3", 40, 0, 6),
                                      Along(Hole("B1", 0, 0, 6), 0, 1, 0, "along +Y")};
    std::vector<RevisionHole> news = {Hole("A1", 0.5, 0, 8), Hole("A2", 20, 0, 6), Along(Hole("C1", 5, 0, 6), 1, 0, 0, "along +X"),
                                      Along(Hole("B1", 0, 0, 6), 0, 1, 0, "along +Y")};
    RevisionDiff diff = DiffRevisions(olds, news, DiffRules());
    ASSERT_EQ(diff.setups.size(), 3u);
    EXPECT_EQ(diff.setups[0].setup, "along +Z");
    EXPECT_EQ(diff.setups[1].setup, "along +Y");
    EXPECT_EQ(diff.setups[2].setup, "along +X");
    const auto& z = diff.setups[0];
    EXPECT_EQ((std::vector<int>{z.moved, z.resized, z.machining, z.removed, z.added, z.same}),
              (std::vector<int>{1, 1, 0, 1, 0, 1}));
    EXPECT_FALSE(diff.setups[1].Changed());
    EXPECT_EQ(diff.setups[1].same, 1);
    EXPECT_EQ(diff.setups[2].added, 1);
    EXPECT_EQ(diff.total.same, 2);
    EXPECT_EQ(diff.total.moved + diff.total.removed + diff.total.added, 3);
}

TEST(RevisionDiff, ScaledToTheOldUnit) {
    // The same hole in inch against mm, once scaled, is the same hole.
    HoleFeatures f;
    f.diameter = 0.25;
    f.counterbore_diameter = 0.5;
    f.counterbore_depth = 0.2;
    std::vector<RevisionHole> inch = {WithFeatures(Hole("A1", 1, 2, 0.25), f)};
    inch[0].position[2] = 0.5;
    inch[0].frame.origin[0] = 1;
    orvelt::ScaleHoles(&inch, 25.4);
    HoleFeatures g;
    g.diameter = 6.35;
    g.counterbore_diameter = 12.7;
    g.counterbore_depth = 5.08;
    RevisionHole mm = WithFeatures(Hole("A1", 25.4, 50.8, 6.35), g);
    mm.position[2] = 12.7;
    EXPECT_EQ(PairsOf({mm}, inch), Strings{"A1=A1"});
    EXPECT_DOUBLE_EQ(inch[0].frame.origin[0], 25.4);
}

}  // namespace
