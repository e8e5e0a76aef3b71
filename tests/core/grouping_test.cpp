// GroupCircles over an in-memory source that records every operation and can
// fail any one of them; GroupMeasured against it on random selections.
#include "grouping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct Entry {
    bool null;
    CircleMeasure m;
};

Entry Circle(double d, double x, double y, double z = 0.0) { return Entry{false, {d, x, y, z}}; }
Entry Null() { return Entry{true, {0, 0, 0, 0}}; }

class FakeSource : public CircleSource {
public:
    explicit FakeSource(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    virtual ~FakeSource() {}

    // Fails the nth (1-based) call of the named operation.
    void FailAt(const std::string& op, int nth) {
        fail_op_ = op;
        fail_nth_ = nth;
    }

    bool IsNull(int i) override { return entries_.at(i).null; }
    bool Unhighlight(int i) override { return Record("U", i); }
    bool MeasureFounder(int i, CircleMeasure* out) override { return Measure("F", i, out); }
    bool MeasureCandidate(int i, CircleMeasure* out) override { return Measure("C", i, out); }

    // "U0 F0 C1 ..." : every operation that can fail, in call order.
    std::string log;

private:
    bool Record(const std::string& op, int i) {
        if (!log.empty()) log += ' ';
        log += op + std::to_string(i);
        if (op == fail_op_ && ++calls_ == fail_nth_) return false;
        return true;
    }
    bool Measure(const std::string& op, int i, CircleMeasure* out) {
        if (entries_.at(i).null) ADD_FAILURE() << "null entry " << i << " measured";
        if (!Record(op, i)) return false;
        *out = entries_.at(i).m;
        return true;
    }
    std::vector<Entry> entries_;
    std::string fail_op_;
    int fail_nth_ = 0;
    int calls_ = 0;
};

struct Result {
    bool ok;
    GroupTable d_grp;
    std::vector<int> i_grp;
    std::string log;
};

Result Group(std::vector<Entry> entries) {
    FakeSource source(entries);
    Result r;
    r.ok = GroupCircles(static_cast<int>(entries.size()), source, r.d_grp, r.i_grp);
    r.log = source.log;
    return r;
}

TEST(GroupCirclesTest, EmptySelection) {
    Result r = Group({});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.d_grp.empty());
    EXPECT_TRUE(r.i_grp.empty());
    EXPECT_EQ(r.log, "");
}

TEST(GroupCirclesTest, NegativeCountIsEmpty) {
    FakeSource source({});
    GroupTable d_grp(1, GroupRow(4, 1.0));
    std::vector<int> i_grp(3, 7);
    EXPECT_TRUE(GroupCircles(-5, source, d_grp, i_grp));
    EXPECT_TRUE(d_grp.empty());
    EXPECT_TRUE(i_grp.empty());
}

// Whole results for small selections, one case per row.
struct TableCase {
    const char* name;
    std::vector<Entry> entries;
    GroupTable d_grp;
    std::vector<int> i_grp;
};

TEST(GroupCirclesTest, Tables) {
    const TableCase kCases[] = {
        {"one circle", {Circle(6.6, 1, 2)}, {{1, 0, 6.6, 0}}, {0}},
        {"two coincident circles", {Circle(5, 1, 2), Circle(5, 1, 2)}, {{1, 1, 5, 0}}, {0, 0}},
        {"hole top and bottom, Z excluded", {Circle(8, 3, 3, 0), Circle(8, 3, 3, 0)}, {{1, 1, 8, 0}}, {0, 0}},
        {"hole top and bottom, Z included",
         {Circle(8, 3, 3, 0), Circle(8, 3, 3, -12)},
         {{1, 0, 8, 0, 8, -12}},
         {0, 0}},
        {"three counterbored holes",
         {Circle(6.6, 0, 0), Circle(11, 0, 0), Circle(11, 20, 0), Circle(6.6, 20, 0), Circle(6.6, 40, 5),
          Circle(11, 40, 5)},
         {{3, 0, 6.6, 0, 11, 0}},
         {0, 0, 0, 0, 0, 0}},
        {"same pairs in another order merge",
         {Circle(10, 0, 0), Circle(20, 0, 0), Circle(20, 9, 9), Circle(10, 9, 9)},
         {{2, 0, 10, 0, 20, 0}},
         {0, 0, 0, 0}},
        {"one pair different: no merge",
         {Circle(10, 0, 0), Circle(20, 0, 0), Circle(10, 9, 9), Circle(21, 9, 9)},
         {{1, 0, 10, 0, 20, 0}, {1, 0, 10, 0, 21, 0}},
         {0, 0, 1, 1}},
        {"{10} and {10, 20} never merge",
         {Circle(10, 0, 0), Circle(10, 9, 9), Circle(20, 9, 9)},
         {{1, 0, 10, 0}, {1, 0, 10, 0, 20, 0}},
         {0, 1, 1}},
        {"equal X, different Y", {Circle(5, 1, 2), Circle(5, 1, 3)}, {{2, 0, 5, 0}}, {0, 0}},
        {"duplicate of a concentric member",
         {Circle(10, 0, 0), Circle(20, 0, 0), Circle(20, 0, 0)},
         {{1, 1, 10, 0, 20, 0}},
         {0, 0, 0}},
        {"duplicates add up over merged clusters",
         {Circle(10, 0, 0), Circle(10, 0, 0), Circle(10, 5, 5), Circle(10, 5, 5), Circle(10, 5, 5)},
         {{2, 3, 10, 0}},
         {0, 0, 0, 0, 0}},
        {"merged clusters take no number",
         {Circle(3, 0, 0), Circle(4, 1, 0), Circle(3, 2, 0), Circle(5, 3, 0), Circle(4, 4, 0)},
         {{2, 0, 3, 0}, {2, 0, 4, 0}, {1, 0, 5, 0}},
         {0, 1, 0, 2, 1}},
        {"clusters interleaved in the selection",
         {Circle(3, 0, 0), Circle(3, 1, 1), Circle(6, 0, 0), Circle(6, 1, 1)},
         {{2, 0, 3, 0, 6, 0}},
         {0, 0, 0, 0}},
        {"null entries", {Null(), Circle(5, 0, 0), Null(), Circle(5, 0, 0), Null()}, {{1, 1, 5, 0}}, {-1, 0, -1, 0, -1}},
        {"only null entries", {Null(), Null()}, {}, {-1, -1}},
        {"negative zero equals zero",
         {Circle(5, 0.0, 1), Circle(5, -0.0, 1)},
         {{1, 1, 5, 0}},
         {0, 0}},
    };
    for (const TableCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Result r = Group(c.entries);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.d_grp, c.d_grp);
        EXPECT_EQ(r.i_grp, c.i_grp);
    }
}

// The order of operations as the algorithm runs them: every non-null
// entry is unhighlighted when its founder turn comes (also when it already
// has a group); candidates are measured anew for every founder; null
// entries are never touched.
TEST(GroupCirclesTest, OperationOrder) {
    Result r = Group({Circle(5, 0, 0), Null(), Circle(7, 1, 1), Circle(5, 0, 0), Circle(7, 2, 2)});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.log,
              "U0 F0 C2 C3 C4 "  // cluster at (0, 0): entries 0, 3
              "U2 F2 C4 "        // cluster at (1, 1): entry 2
              "U3 "              // already grouped
              "U4 F4");          // cluster at (2, 2) merges with (1, 1)
    EXPECT_EQ(r.d_grp, (GroupTable{{1, 1, 5, 0}, {2, 0, 7, 0}}));
    EXPECT_EQ(r.i_grp, (std::vector<int>{0, -1, 1, 0, 1}));
}

// Any failing operation stops the grouping at once: no further calls.
TEST(GroupCirclesTest, FailureStopsEverything) {
    struct FailCase {
        const char* op;
        int nth;
        const char* log;
    };
    const FailCase kCases[] = {
        {"U", 1, "U0"},
        {"U", 3, "U0 F0 C2 C3 C4 U2 F2 C4 U3"},
        {"F", 1, "U0 F0"},
        {"F", 2, "U0 F0 C2 C3 C4 U2 F2"},
        {"C", 1, "U0 F0 C2"},
        {"C", 4, "U0 F0 C2 C3 C4 U2 F2 C4"},  // the last candidate, earlier clusters complete
    };
    for (const FailCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.op << " #" << c.nth);
        FakeSource source({Circle(5, 0, 0), Null(), Circle(7, 1, 1), Circle(5, 0, 0), Circle(7, 2, 2)});
        source.FailAt(c.op, c.nth);
        GroupTable d_grp;
        std::vector<int> i_grp;
        EXPECT_FALSE(GroupCircles(5, source, d_grp, i_grp));
        EXPECT_EQ(source.log, c.log);
    }
}

TEST(GroupCirclesTest, StartsFromEmptyResults) {
    FakeSource source({Circle(5, 0, 0)});
    GroupTable d_grp{{9, 9, 9, 9}};
    std::vector<int> i_grp{4, 4, 4};
    EXPECT_TRUE(GroupCircles(1, source, d_grp, i_grp));
    EXPECT_EQ(d_grp, (GroupTable{{1, 0, 5, 0}}));
    EXPECT_EQ(i_grp, (std::vector<int>{0}));
}

// The same bits: NaN equals NaN here, -0.0 differs from 0.0 (the table
// keeps the founder's value as measured).
bool SameTable(const GroupTable& a, const GroupTable& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t g = 0; g < a.size(); ++g)
        if (a[g].size() != b[g].size() ||
            (!a[g].empty() && std::memcmp(a[g].data(), b[g].data(), a[g].size() * sizeof(double)) != 0))
            return false;
    return true;
}

// On random selections drawn from a few values (so that centres, pattern
// pairs and pattern sets repeat, in any order), with null entries, -0.0
// beside 0.0 and NaN: the hash grouping gives GroupCircles' table and
// entry groups exactly.
TEST(GroupMeasuredTest, GroupsAsGroupCirclesDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double centres[] = {0.0, -0.0, 1.5, 2.0, nan};
    const double diameters[] = {5.0, 6.6, 11.0, nan};
    const double zs[] = {0.0, -0.0, 4.0};
    std::mt19937 random(20261221);
    for (int trial = 0; trial < 3000; ++trial) {
        std::size_t n = random() % 40;
        int spread = 1 + static_cast<int>(random() % 5);  // how many of the values are drawn from
        auto pick = [&](const double* values, int count) { return values[random() % std::min(count, spread)]; };
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < n; ++i) {
            if (random() % 10 == 0) {
                entries.push_back(Null());
                continue;
            }
            entries.push_back(Circle(pick(diameters, trial % 7 == 0 ? 4 : 3), pick(centres, trial % 5 == 0 ? 5 : 4),
                                     pick(centres, 4), pick(zs, 3)));
        }
        Result want = Group(entries);
        std::vector<CircleMeasure> measures;
        std::vector<bool> null;
        for (const Entry& e : entries) {
            measures.push_back(e.m);
            null.push_back(e.null);
        }
        GroupTable d_grp{{9, 9, 9, 9}};
        std::vector<int> i_grp{4};
        GroupMeasured(measures, null, d_grp, i_grp);
        ASSERT_TRUE(SameTable(d_grp, want.d_grp)) << "trial " << trial;
        ASSERT_EQ(i_grp, want.i_grp) << "trial " << trial;
    }
}

}  // namespace
