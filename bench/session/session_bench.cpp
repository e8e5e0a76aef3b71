// Loading a part file of N objects, as `orvelt import` writes them from a
// real model: circular edges with a matrix and arc centre, linear edges, a
// few highlighted. The text is made in memory once per size; each
// iteration parses and checks it whole (ParseSession), or writes the part
// (PartToJson). Reported: wall time and objects per second; the time
// should grow linearly with N.
//
//   build/bin/session_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "hostsim/session.h"

namespace {

// PartToJson of N objects: three in four are circular edges of a drilled
// plate (alternately facing up and down), the rest linear edges.
const std::string& PartText(int n) {
    static std::map<int, std::string> made;
    std::string& text = made[n];
    if (!text.empty()) return text;
    orvelt::part::Part part;
    part.name = "plate of " + std::to_string(n);
    part.objects.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        orvelt::part::Object& o = part.objects[static_cast<std::size_t>(i)];
        o.tag = i + 1;
        o.kind = orvelt::part::ObjectKind::Edge;
        if (i % 4 == 3) {
            o.edge_type = orvelt::part::kLinearEdge;
            o.has_arc = false;
            continue;
        }
        o.radius = 3.3 + (i % 3) * 2.2;
        o.arc_center[0] = 12.5 * (i % 1000);
        o.arc_center[1] = 7.25 * (i / 1000);
        o.arc_center[2] = (i % 2) ? -4.0 : 10.0;
        if (i % 2) {
            o.matrix[4] = -1;  // facing down
            o.matrix[8] = -1;
        }
        o.highlighted = i % 97 == 0;
    }
    text = hostsim::PartToJson(part);
    return text;
}

void BM_LoadPart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& text = PartText(n);
    for (auto _ : state) {
        hostsim::Session s = hostsim::ParseSession(text, "plate.json");
        benchmark::DoNotOptimize(s.part.objects.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LoadPart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPart)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WritePart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const hostsim::Session s = hostsim::ParseSession(PartText(n), "plate.json");
    for (auto _ : state) {
        std::string text = hostsim::PartToJson(s.part);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WritePart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
