// What the command adds to a count of a perforated plate: deriving the
// result model and checking it against the plug-in's labels and listing
// (CountResults), then the hole table (CSV) and the picture from it. The
// plug-in's run itself is done once per size, outside the timing. For a
// model the chart of its recognised holes is built, tied to the count and
// written besides (BM_DrillChart: the plate's holes as the importer records
// them, a counterbore over a drill each).
//
//   build/bin/result_bench
#include <benchmark/benchmark.h>

#include <map>

#include "cli/runner.h"
#include "count/count_result.h"
#include "count/drill_chart.h"
#include "count/menu_plan.h"
#include "report/chart_table.h"
#include "report/hole_table.h"
#include "report/svg_writer.h"

namespace {

// n/2 counterbored holes on a grid, each a 6.6 and an 11 circle: the plates
// of count_bench, built in memory.
hostsim::Session Plate(int circles) {
    hostsim::Session session;
    int holes = circles / 2, per_row = 50, tag = 0;
    for (int h = 0; h < holes; ++h) {
        for (double radius : {3.3, 5.5}) {
            orvelt::part::Object o;
            o.tag = ++tag;
            o.arc_center[0] = 20.0 * (h % per_row);
            o.arc_center[1] = 20.0 * (h / per_row);
            o.radius = radius;
            session.part.objects.push_back(o);
        }
    }
    session.script = orvelt::CountScript(orvelt::ToolSettings());
    return session;
}

struct Counted {
    hostsim::Session session;
    hostsim::Record record;
};

const Counted& CountedPlate(int circles) {
    static std::map<int, Counted> plates;
    auto it = plates.find(circles);
    if (it == plates.end()) {
        static orvelt::Plugin plugin;
        Counted c{Plate(circles), {}};
        c.record = plugin.Run(c.session).record;
        it = plates.emplace(circles, std::move(c)).first;
    }
    return it->second;
}

void BM_CountResults(benchmark::State& state) {
    const Counted& c = CountedPlate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> disagreements;
        auto results = orvelt::CountResults(c.session.part, c.record, "mm", &disagreements);
        if (!disagreements.empty() || results.empty()) state.SkipWithError("the model disagrees with the plug-in");
        benchmark::DoNotOptimize(results);
    }
}

void BM_TableAndPicture(benchmark::State& state) {
    const Counted& c = CountedPlate(static_cast<int>(state.range(0)));
    std::vector<std::string> disagreements;
    auto results = orvelt::CountResults(c.session.part, c.record, "mm", &disagreements);
    for (auto _ : state) {
        std::string csv = orvelt::HoleTable(orvelt::TableFormat::Csv, results);
        std::string svg = orvelt::MakeSvg(c.session.part, c.record, &results.back(), {"plate", "", false}).Document();
        benchmark::DoNotOptimize(csv);
        benchmark::DoNotOptimize(svg);
    }
}

// The plate's holes as the importer records them: Ø6.6 through 10 with a
// Ø11 counterbore 4 deep, entered from the top, its two circles its rims.
void AddHoleRecords(orvelt::part::Part* part) {
    using Kind = orvelt::part::HoleSegment::Kind;
    for (std::size_t i = 0; i + 1 < part->objects.size(); i += 2) {
        orvelt::part::Hole h;
        h.id = static_cast<int>(i / 2) + 1;
        h.axis[2] = -1;
        h.entry[0] = part->objects[i].arc_center[0];
        h.entry[1] = part->objects[i].arc_center[1];
        h.entry[2] = 10;
        h.segments = {{Kind::Cylinder, 11, 11, 0, 4}, {Kind::Cylinder, 6.6, 6.6, 4, 10}};
        h.rims = {part->objects[i].tag, part->objects[i + 1].tag};
        h.body = 1;
        part->holes.push_back(h);
    }
}

// The chart of a counted plate: built and tied to the count (`table`
// false), or written as the CSV table (`table` true).
void DrillChart(benchmark::State& state, bool table) {
    const Counted& c = CountedPlate(static_cast<int>(state.range(0)));
    orvelt::part::Part part = c.session.part;
    AddHoleRecords(&part);
    std::vector<std::string> disagreements;
    const auto counted = orvelt::CountResults(part, c.record, "mm", &disagreements);
    auto results = counted;
    orvelt::DrillChart chart;
    for (auto _ : state) {
        if (!table) {
            state.PauseTiming();
            results = counted;  // LinkCount names the count's holes
            state.ResumeTiming();
            chart = orvelt::ChartOf(part, orvelt::ChartRequest());
            std::vector<orvelt::CountResult*> linked;
            for (auto& r : results) linked.push_back(&r);
            orvelt::LinkCount(&chart, linked);
            if (chart.rows.size() != part.holes.size()) state.SkipWithError("a hole is missing from the chart");
        } else {
            if (chart.empty()) chart = orvelt::ChartOf(part, orvelt::ChartRequest());
            std::string csv = orvelt::ChartTable(orvelt::TableFormat::Csv, chart, results);
            benchmark::DoNotOptimize(csv);
        }
    }
}

void BM_DrillChart(benchmark::State& state) { DrillChart(state, false); }
void BM_DrillChartTable(benchmark::State& state) { DrillChart(state, true); }

}  // namespace

BENCHMARK(BM_CountResults)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableAndPicture)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillChart)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillChartTable)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
