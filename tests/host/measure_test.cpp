// Circle measurement through the stand-in host: the host CircleSource over
// p_obj and LabelAnchor, their edge cases and every failing call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../support/part_objects.h"
#include "../support/report_matcher.h"
#include "core/grouping.h"
#include "core/report.h"
#include "core/round_digits.h"
#include "core/settings.h"
#include "host/host_api.h"
#include "host/measure.h"
#include "hostsim/hostsim.h"

namespace {

using hostsim_test::Circle;

void SetMatrix(double* m, std::initializer_list<double> values) {
    int k = 0;
    for (double v : values) m[k++] = v;
}

// A part of circles, the host interface up for the test and torn down and
// audited after it.
class Measure : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        session_.messages[1011] = "point could not be mapped";
    }

    void Start() {
        hostsim::Begin(session_);
        started_ = true;
        ASSERT_EQ(UF_initialize(), 0);
    }

    const hostsim::Record& Finish() {
        started_ = false;
        UF_terminate();
        const hostsim::Record& record = hostsim::End();
        EXPECT_TRUE(record.audit.empty()) << record.audit.front();
        return record;
    }

    void TearDown() override {
        if (started_) Finish();
    }

    void Add(const orvelt::part::Object& o) { session_.part.objects.push_back(o); }

    CircleMeasure MeasureTag(tag_t tag) {
        CircleMeasure m = {-1, -1, -1, -1};
        EXPECT_TRUE(MeasureCircle(tag, MEASURE_FOUNDER, &m)) << "tag " << tag;
        return m;
    }

    hostsim::Session session_;
    bool started_ = false;
};

TEST_F(Measure, NegativeRadiusMeasuresAbsoluteValue) {
    // Arc matrix rows X = (0,1,0), Y = (-1,0,0), Z = (0,0,1); centre (2,3,4)
    // in its coordinates is (-3,2,4) absolute.
    orvelt::part::Object o = Circle(11, 2, 3, 4, -2.5);
    SetMatrix(o.matrix, {0, 1, 0, -1, 0, 0, 0, 0, 1});
    Add(o);
    Start();

    CircleMeasure m = MeasureTag(11);
    EXPECT_EQ(m.diameter, RoundDigits(5.0, 3));
    EXPECT_EQ(m.x, RoundDigits(-3.0, 3));
    EXPECT_EQ(m.y, RoundDigits(2.0, 3));
    EXPECT_EQ(m.z, 0.0);

    // Local (2 + 2.5, 3, 4), taken to absolute, neither mapped nor rounded.
    double anchor[3] = {0, 0, 0};
    ASSERT_TRUE(LabelAnchor(11, anchor));
    EXPECT_EQ(anchor[0], -3.0);
    EXPECT_EQ(anchor[1], 4.5);
    EXPECT_EQ(anchor[2], 4.0);
}

TEST_F(Measure, ZExcludedUnlessUseZ) {
    Add(Circle(11, 1, 2, 0, 1.5));
    Add(Circle(12, 1, 2, -5, 1.5));
    Start();

    CircleMeasure top = MeasureTag(11), bottom = MeasureTag(12);
    EXPECT_EQ(top.z, 0.0);
    EXPECT_EQ(bottom.z, 0.0);
    EXPECT_EQ(top.x, bottom.x);
    EXPECT_EQ(top.y, bottom.y);

    i_use_z = 1;
    bottom = MeasureTag(12);
    EXPECT_EQ(bottom.z, RoundDigits(-5.0, 3));
}

// Two centres a hair apart around a rounding boundary: equal exactly when
// their texts at i_val_digits decimals are equal.
struct Boundary {
    int digits;
    double a, b;
    bool equal;
};

class MeasureBoundary : public Measure, public ::testing::WithParamInterface<Boundary> {};

TEST_P(MeasureBoundary, CentresCompareByTheirRoundedText) {
    const Boundary& c = GetParam();
    i_val_digits = c.digits;
    Add(Circle(11, c.a, c.a, 0, 1));
    Add(Circle(12, c.b, c.b, 0, 1));
    Start();
    CircleMeasure ma = MeasureTag(11), mb = MeasureTag(12);
    EXPECT_EQ(ma.x == mb.x, c.equal) << ma.x << " vs " << mb.x;
    EXPECT_EQ(ma.y == mb.y, c.equal) << ma.y << " vs " << mb.y;
}

INSTANTIATE_TEST_SUITE_P(
    Digits, MeasureBoundary,
    ::testing::Values(
        // whole units
        Boundary{0, 2.4999999, 2.5, false}, Boundary{0, 2.5, 3.4999999, true},
        Boundary{0, -2.5, -3.0, true}, Boundary{0, -2.4999999, -2.5, false},
        Boundary{0, 0.4, -0.4, true},  // 0 and -0
        // three decimals; 1.0005 is stored a hair below the midpoint
        Boundary{3, 1.0005, 1.0014999, true}, Boundary{3, 1.0004999, 1.0005, false},
        Boundary{3, 12.3455, 12.346, true}, Boundary{3, -7.0015, -7.0024, true},
        Boundary{3, 0.0004, -0.0004, true}));

// The WCS decides what the measurement sees: its orientation which circles
// share an axis, its origin where the rounding cuts. Each row: two circles
// (x, y, z, radius in absolute coordinates), the WCS, and the grouping.
struct WcsCase {
    const char* what;
    double circles[2][4];
    std::vector<double> matrix;  // rows X, Y, Z
    double origin_x;
    size_t groups;
    double same_shape, duplicates;  // of the first group
    size_t first_row;               // entries of the first group's row
    std::vector<int> i_grp;
};

TEST_F(Measure, TheWcsDecidesTheClusters) {
    const std::vector<double> top = {1, 0, 0, 0, 1, 0, 0, 0, 1}, front = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    const WcsCase cases[] = {
        {"on one absolute Z axis, from the top: concentric", {{0, 0, 0, 1}, {0, 0, 10, 2}}, top, 0, 1, 1, 0, 6, {0, 0}},
        {"on one absolute Z axis, from the front (WCS Y = absolute Z): two clusters",
         {{0, 0, 0, 1}, {0, 0, 10, 2}}, front, 0, 2, 1, 0, 4, {0, 1}},
        // At three decimals 0.0004 and 0.0006 round apart; seen from an
        // origin at x = 0.0002 both lie below 0.0005.
        {"0.0004 and 0.0006 from the absolute origin: two clusters of one shape",
         {{0.0004, 0, 0, 1}, {0.0006, 0, 0, 1}}, top, 0, 1, 2, 0, 4, {0, 0}},
        {"0.0004 and 0.0006 from x = 0.0002: one cluster, the second a duplicate",
         {{0.0004, 0, 0, 1}, {0.0006, 0, 0, 1}}, top, 0.0002, 1, 1, 1, 4, {0, 0}},
    };
    for (const WcsCase& c : cases) {
        SCOPED_TRACE(c.what);
        session_.part.objects.clear();
        Add(Circle(11, c.circles[0][0], c.circles[0][1], c.circles[0][2], c.circles[0][3]));
        Add(Circle(12, c.circles[1][0], c.circles[1][1], c.circles[1][2], c.circles[1][3]));
        std::copy(c.matrix.begin(), c.matrix.end(), session_.part.wcs.matrix);
        session_.part.wcs.origin[0] = c.origin_x;
        tag_t p_obj[] = {11, 12};

        Start();
        HostCircleSource source(p_obj);
        GroupTable d_grp;
        std::vector<int> i_grp;
        ASSERT_TRUE(GroupCircles(2, source, d_grp, i_grp));
        ASSERT_EQ(d_grp.size(), c.groups);
        EXPECT_EQ(d_grp[0][0], c.same_shape);
        EXPECT_EQ(d_grp[0][1], c.duplicates);
        EXPECT_EQ(d_grp[0].size(), c.first_row);
        EXPECT_EQ(i_grp, c.i_grp);
        Finish();
    }
}

// Parts whose centres crowd the rounding boundaries, counted once rounding
// every candidate and once skipping the rounding of those plainly apart from
// their founder: the same groups, report bytes and host calls either way.
struct NearBoundaryPart {
    const char* name;
    int digits, mtx_digits, use_z;
    double scale;       // size of the coordinates, in units
    bool rotated_wcs;   // WCS turned and moved, so mapping changes the values
    int fail_map_point; // fail this call of UF_CSYS_map_point (0: none)
};

class SkipFarCandidates : public Measure, public ::testing::WithParamInterface<NearBoundaryPart> {
protected:
    struct Count {
        bool ok;
        GroupTable d_grp;
        std::vector<int> i_grp;
        std::string report;
        hostsim::Record record;
    };

    Count CountWith(CandidateRounding rounding, const std::vector<tag_t>& p_obj) {
        Count count;
        Start();
        HostCircleSource source(p_obj.data(), rounding);
        int n = static_cast<int>(p_obj.size());
        count.ok = GroupCircles(n, source, count.d_grp, count.i_grp);
        if (count.ok) {
            WriteReport(count.d_grp, n, 0,
                        [](const char* chunk, void* text) { *static_cast<std::string*>(text) += chunk; },
                        &count.report);
        }
        count.record = Finish();
        return count;
    }
};

// Bit for bit, so that 0 and -0 count as different.
bool SameBits(const GroupTable& a, const GroupTable& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t g = 0; g < a.size(); ++g)
        if (a[g].size() != b[g].size() ||
            std::memcmp(a[g].data(), b[g].data(), a[g].size() * sizeof(double)) != 0)
            return false;
    return true;
}

TEST_P(SkipFarCandidates, CountsAsRoundingEveryCandidate) {
    const NearBoundaryPart& c = GetParam();
    i_val_digits = c.digits;
    i_mtx_digits = c.mtx_digits;
    i_use_z = c.use_z;
    double u = std::pow(10.0, -c.digits);
    // Coordinates on, a hair off and half a unit off the midpoints between
    // rounded values, and one and a little over one unit apart.
    std::vector<double> values;
    for (int m = -2; m <= 2; ++m) {
        double mid = (std::floor(c.scale) + m + 0.5) * u;
        for (double v : {mid, std::nextafter(mid, 0.0), std::nextafter(mid, 1e300), mid - u / 2,
                         mid + u * 1.0000001, -mid})
            values.push_back(v);
    }
    if (c.rotated_wcs) {
        SetMatrix(session_.part.wcs.matrix, {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1});
        session_.part.wcs.origin[0] = u / 3;
        session_.part.wcs.origin[1] = -u / 7;
    }
    std::mt19937 random(7);
    std::vector<tag_t> p_obj;
    for (int i = 0; i < 240; ++i) {
        int tag = 11 + i;
        double x = values[random() % values.size()], y = values[random() % values.size()];
        double z = values[random() % values.size()], r = 1 + values[random() % 4] / 2;
        Add(Circle(tag, x, y, z, r));
        p_obj.push_back(i % 37 == 5 ? NULL_TAG : tag);
    }
    if (c.fail_map_point > 0) {
        hostsim::Fault fault;
        fault.call = "UF_CSYS_map_point";
        fault.nth = c.fail_map_point;
        fault.code = 1011;
        session_.faults.push_back(fault);
    }

    Count every = CountWith(ROUND_EVERY_CANDIDATE, p_obj);
    Count skipping = CountWith(SKIP_FAR_CANDIDATES, p_obj);
    EXPECT_EQ(skipping.ok, every.ok);
    EXPECT_EQ(skipping.ok, c.fail_map_point == 0);
    EXPECT_TRUE(SameBits(skipping.d_grp, every.d_grp));
    EXPECT_EQ(skipping.i_grp, every.i_grp);
    EXPECT_EQ(skipping.report, every.report);
    EXPECT_EQ(skipping.record.calls, every.record.calls);
    EXPECT_EQ(skipping.record.syslog, every.record.syslog);
    EXPECT_GT(every.d_grp.size() + (every.ok ? 0 : 1), 1u) << "the part forms several groups";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, SkipFarCandidates,
    ::testing::Values(
        NearBoundaryPart{"ThreeDecimals", 3, 14, 0, 1000, false, 0},
        NearBoundaryPart{"WholeUnits", 0, 14, 0, 0, false, 0},
        NearBoundaryPart{"ElevenDecimalsWithZ", 11, 14, 1, 1e12, false, 0},
        NearBoundaryPart{"WideNudge", 3, 3, 1, 20, false, 0},
        NearBoundaryPart{"TurnedWcs", 2, 14, 0, 300, true, 0},
        NearBoundaryPart{"LargeCoordinates", 3, 14, 0, 1e9, true, 0},
        NearBoundaryPart{"CandidateFailsLate", 3, 14, 0, 10, false, 5000}),
    [](const ::testing::TestParamInfo<NearBoundaryPart>& info) { return std::string(info.param.name); });

// Each host call of a measurement, failed on its first occurrence: the
// operation fails and the system log holds exactly one report naming it.
enum Action { UNHIGHLIGHT, FOUNDER, CANDIDATE, ANCHOR };

struct Failing {
    const char* op;
    Action action;
    const char* call_text;
};

class MeasureFailure : public Measure, public ::testing::WithParamInterface<Failing> {};

TEST_P(MeasureFailure, FailsWithItsOwnCallText) {
    const Failing& c = GetParam();
    Add(Circle(11, 1, 2, 3, 4));
    hostsim::Fault fault;
    fault.call = c.op;
    fault.nth = 1;
    fault.code = 1011;
    session_.faults.push_back(fault);
    Start();

    tag_t p_obj[] = {11};
    HostCircleSource source(p_obj);
    CircleMeasure m = {-1, -1, -1, -1};
    double anchor[3];
    bool ok = true;
    switch (c.action) {
    case UNHIGHLIGHT: ok = source.Unhighlight(0); break;
    case FOUNDER: ok = source.MeasureFounder(0, &m); break;
    case CANDIDATE: ok = source.MeasureCandidate(0, &m); break;
    case ANCHOR: ok = LabelAnchor(11, anchor); break;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(m.diameter, -1) << "nothing written on failure";

    const hostsim::Record& record = Finish();
    int line = ReportedLine(record.syslog);
    EXPECT_GT(line, 0);
    EXPECT_EQ(record.syslog,
              ErrorReport(1011, line, "measure.cpp", "point could not be mapped", c.call_text));
    EXPECT_EQ(record.listing, record.syslog);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, MeasureFailure,
    ::testing::Values(
        Failing{"UF_DISP_set_highlight", UNHIGHLIGHT, "UF_DISP_set_highlight(p_obj[i_int[0]],0)"},
        Failing{"UF_CURVE_ask_arc_data", FOUNDER, "UF_CURVE_ask_arc_data(p_obj[i_int[0]],&arc_data)"},
        Failing{"UF_CSYS_ask_matrix_values", FOUNDER, "UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dum)"},
        Failing{"UF_CSYS_map_point", FOUNDER, "UF_CSYS_map_point(UF_CSYS_ROOT_COORDS,o_cen,UF_CSYS_ROOT_WCS_COORDS,d_dou)"},
        Failing{"UF_CURVE_ask_arc_data", CANDIDATE, "UF_CURVE_ask_arc_data(p_obj[i_int[1]],&arc_data)"},
        Failing{"UF_CSYS_ask_matrix_values", CANDIDATE, "UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dum)"},
        Failing{"UF_CSYS_map_point", CANDIDATE, "UF_CSYS_map_point(UF_CSYS_ROOT_COORDS,t_cen,UF_CSYS_ROOT_WCS_COORDS,d_dou)"},
        Failing{"UF_CURVE_ask_arc_data", ANCHOR, "UF_CURVE_ask_arc_data(p_obj[i_int[0]],&arc_data)"},
        Failing{"UF_CSYS_ask_matrix_values", ANCHOR, "UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dum)"}));

// The host's own error for a query of the wrong kind travels the same way.
TEST_F(Measure, LinearEdgeFailsTheArcQuery) {
    orvelt::part::Object edge;
    edge.tag = 21;
    edge.kind = orvelt::part::ObjectKind::Edge;
    edge.edge_type = orvelt::part::kLinearEdge;
    edge.has_arc = false;
    Add(edge);
    Start();
    CircleMeasure m;
    EXPECT_FALSE(MeasureCircle(21, MEASURE_CANDIDATE, &m));
    const hostsim::Record& record = Finish();
    EXPECT_NE(record.syslog.find("\nUF_CURVE_ask_arc_data(p_obj[i_int[1]],&arc_data);\n"),
              std::string::npos)
        << record.syslog;
}

}  // namespace
