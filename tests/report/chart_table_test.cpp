// The drilling chart's table read back: a chart written as JSON and read
// again writes the same CSV and JSON (a count of many files takes each
// file's rows so), and a document short of a member names it.
#include "report/chart_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace orvelt {
namespace {

using part::Hole;
using part::HoleSegment;

// Only the Z part of the axis is set here, so its sign gives the drilling direction. The rims come
// from the id (hole 2 gets 20 and 21), which keeps them distinct between holes with different
// small ids.
Hole Bored(int id, double x, double z, double axis_z, std::vector<HoleSegment> segments, int body = 1) {
    Hole h;
    h.id = id;
    h.axis[2] = axis_z;
    h.entry[0] = x;
    h.entry[1] = 10;
    h.entry[2] = z;
    h.segments = std::move(segments);
    h.rims = {id * 10, id * 10 + 1};
    h.body = body;
    return h;
}

HoleSegment Cyl(double d, double start, double end) { return {HoleSegment::Kind::Cylinder, d, d, start, end}; }

DrillChart SomeChart() {
    part::Part part;
    part.unit = "mm";
    part.box = {true, {0, 0, 0}, {100, 20, 20}};
    // Hole 1 enters at the top of the 20 high box and runs down; the other two enter at Z 0 and
    // run up. Hole 3 stops at 12.25, inside the box, and belongs to body 2.
    part.holes = {Bored(1, 20, 20, -1, {Cyl(11, 0, 6.4), Cyl(6.6, 6.4, 20)}),
                  Bored(2, 40, 0, 1, {Cyl(10, 0, 5), Cyl(7, 5, 15), Cyl(10.0001, 15, 20)}),
                  Bored(3, 60, 0, 1, {Cyl(5, 0, 12.25)}, 2)};
    part.holes[2].end = Hole::End::FlatBottom;
    part.holes[2].thread_diameter = 6;
    part.holes[2].thread_depth = 10;
    ChartRequest request;
    request.origin = OriginChoice{true, {0, 0, 0}};
    DrillChart chart = ChartOf(part, request);
    // Filled in by hand after the chart is built, so that the round trip also has a count entry
    // and a difference to carry.
    chart.rows[0].counted.push_back({"along +Z", 1, 1, {11, 6.6}});
    chart.differences = {"the count's group 1 along +Z holds holes of 2 letters of the chart, A and B"};
    return chart;
}

TEST(ChartTable, ReadBackWritesTheSameTable) {
    DrillChart chart = SomeChart();
    DrillChart back = ChartFromJson(ChartJson(chart));
    // Comparing written text in both formats, with and without ascii, catches a value lost in
    // reading wherever a writer prints it.
    for (TableFormat format : {TableFormat::Csv, TableFormat::Json})
        for (bool ascii : {false, true})
            EXPECT_EQ(ChartTable(format, back, {}, ascii), ChartTable(format, chart, {}, ascii));
    std::ostringstream a, b;
    WriteChartSummary(a, chart);
    WriteChartSummary(b, back);
    EXPECT_EQ(b.str(), a.str());
    EXPECT_EQ(back.rows[2].thread_diameter, 6);
    EXPECT_EQ(back.differences, chart.differences);
}

TEST(ChartTable, AMissingMemberIsNamed) {
    nlohmann::ordered_json json = ChartJson(SomeChart());
    json["holes"][1].erase("walls");
    // FAIL leaves the test at once, so the setup check below runs only if this read throws.
    try {
        ChartFromJson(json);
        FAIL() << "read a hole without walls";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "chart.holes[1]: missing member \"walls\"");
    }
    // Built afresh because the first document lost its walls, which would throw by itself and hide
    // whether the setup is checked.
    json = ChartJson(SomeChart());
    json["holes"][0]["setup"] = "+Q";
    EXPECT_THROW(ChartFromJson(json), std::runtime_error);
}

}  // namespace
}  // namespace orvelt
