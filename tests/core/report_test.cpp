// WriteReport: the chunks, byte for byte (the decoded text of the example is
// checked with the texts).
#include "report.h"

#include "../support/list_source.h"
#include "grouping.h"
#include "report_example.h"
#include "round_digits.h"
#include "settings.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One element per callback call, so comparing two of these checks where the text is split as well
// as its bytes.
typedef std::vector<std::string> Chunks;

// The context must be the Chunks that Report passes. push_back builds a std::string up to the
// terminating zero, so the text outlives the call.
void Collect(const char* chunk, void* context) { static_cast<Chunks*>(context)->push_back(chunk); }

Chunks Report(const GroupTable& d_grp, int n, int i_unproc) {
    Chunks chunks;
    WriteReport(d_grp, n, i_unproc, Collect, &chunks);
    return chunks;
}

const char kHeader[] = "\nOrvelt ==========================================\n\n";
const char kFooter[] = "\n========================================\n";

// Circles measured as the tool measures them: every value through RoundDigits.
struct MeasuredSource : ListSource {
    // Rounds with the i_val_digits in force at the time of the call, so a test that changes the
    // setting must do so before adding circles.
    void Add(double d, double x, double y) {
        CircleMeasure m = {RoundDigits(d, i_val_digits), RoundDigits(x, i_val_digits),
                           RoundDigits(y, i_val_digits), 0.0};
        circles.push_back(m);
    }
};

class WriteReportTest : public ::testing::Test {
protected:
    // The settings are globals that tests here overwrite; resetting on both sides keeps a changed
    // value from reaching the next test.
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

// Three equal counterbored holes, each selected as its 6.6 mm and its 11 mm
// circle, then two coincident circles of diameter 5; default settings.
TEST_F(WriteReportTest, CounterboredHolesExample) {
    MeasuredSource source;
    const double holes[3][2] = {{10.0, 20.0}, {35.5, 20.0}, {61.0, 20.0}};
    for (const auto& h : holes) {
        source.Add(6.6, h[0], h[1]);
        source.Add(11.0, h[0], h[1]);
    }
    source.Add(5.0, 80.0, 5.0);
    source.Add(5.0, 80.0, 5.0);
    GroupTable d_grp;
    std::vector<int> i_grp;
    ASSERT_TRUE(GroupCircles(8, source, d_grp, i_grp));

    // One zero-based group index per circle, in the order added; the listing numbers the same
    // groups from 1. The totals agree: 3 holes of 2 circles, plus 1 circle and its duplicate, make
    // 8.
    EXPECT_EQ(i_grp, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Report(d_grp, 8, 0), ExampleListingChunks());
}

TEST_F(WriteReportTest, NoGroups) {
    EXPECT_EQ(Report({}, 2, 2), (Chunks{kHeader, TXT_SELECTED " 2 " TXT_UNPROCESSED " 2\n", kFooter}));
}

TEST_F(WriteReportTest, ZValuesOnlyWhenZIsUsed) {
    // A row holds the same-shape count, the duplicate count, then a diameter and Z pair per
    // concentric circle: six values give (6 - 2) / 2 = 2. The -0.0 must keep its sign in the text.
    const GroupTable d_grp = {{1, 0, 8, -0.0, 8, -12.5}};
    const std::string counts = "1 " TXT_SAME_SHAPE " 1 " TXT_DUPLICATE " 0 " TXT_CONCENTRIC " 2 ";
    const std::string totals = TXT_SELECTED " 2 " TXT_UNPROCESSED " 0\n";

    i_use_z = 1;
    EXPECT_EQ(Report(d_grp, 2, 0), (Chunks{kHeader, counts, TXT_DIAMETER " 8.000 ", "Z -0.000 ",
                                           TXT_DIAMETER " 8.000 ", "Z -12.500 ", "\n", totals, kFooter}));
    // -1 must act as off too, so a plain non-zero test of i_use_z would fail here.
    for (int off : {0, -1}) {
        i_use_z = off;
        EXPECT_EQ(Report(d_grp, 2, 0),
                  (Chunks{kHeader, counts, TXT_DIAMETER " 8.000 ", TXT_DIAMETER " 8.000 ", "\n", totals, kFooter}));
    }
}

// Diameter chunks at several value decimals; the conversion is the tool's
// own (half up on the 17-digit expansion), and nothing is cut.
TEST_F(WriteReportTest, DiameterChunks) {
    struct Case {
        int digits;
        double d;
        std::string chunk;
    };
    // 6.5 and 0.125 are exact ties, which printf would usually round to even, giving 6 and 0.12.
    const Case kCases[] = {
        {0, 7.0, TXT_DIAMETER " 7 "},
        {0, 6.5, TXT_DIAMETER " 7 "},
        {2, 0.125, TXT_DIAMETER " 0.13 "},
        {3, 6.6, TXT_DIAMETER " 6.600 "},
        {11, 6.6, TXT_DIAMETER " 6.60000000000 "},
        {11, 1e300, TXT_DIAMETER " 10000000000000001" + std::string(284, '0') + ".00000000000 "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.chunk);
        i_val_digits = c.digits;
        Chunks chunks = Report({{1, 0, c.d, 0}}, 1, 0);
        ASSERT_EQ(chunks.size(), 6u);
        EXPECT_EQ(chunks[2], c.chunk);
    }
}

TEST_F(WriteReportTest, LargeCountsPrintWhole) {
    // Nine chunks: header, three per group, totals and footer, which puts the counts at 1 and 4
    // and the totals at 7. 1e20 is beyond a 64-bit integer, so the count has to be printed from
    // the double.
    Chunks chunks = Report({{1234567, 2000001, 5, 0}, {1e20, 0, 6, 0}}, 3234569, 7);
    ASSERT_EQ(chunks.size(), 9u);
    EXPECT_EQ(chunks[1], "1 " TXT_SAME_SHAPE " 1234567 " TXT_DUPLICATE " 2000001 " TXT_CONCENTRIC " 1 ");
    EXPECT_EQ(chunks[4], "2 " TXT_SAME_SHAPE " 100000000000000000000 " TXT_DUPLICATE " 0 " TXT_CONCENTRIC " 1 ");
    EXPECT_EQ(chunks[7], TXT_SELECTED " 3234569 " TXT_UNPROCESSED " 7\n");
}

}  // namespace
