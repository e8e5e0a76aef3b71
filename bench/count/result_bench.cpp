// What the command adds to a count of a perforated plate: deriving the
// result model and checking it against the plug-in's labels and listing
// (CountResults), then the hole table (CSV) and the picture from it. The
// plug-in's run itself is done once per size, outside the timing.
//
//   build/bin/result_bench
#include <benchmark/benchmark.h>

#include <map>

#include "cli/runner.h"
#include "count/count_result.h"
#include "count/menu_plan.h"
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
            hostsim::Object o;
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

}  // namespace

BENCHMARK(BM_CountResults)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableAndPicture)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
