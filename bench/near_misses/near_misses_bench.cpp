// FindNearMisses over counted plates held in memory: the cost the near-miss
// section adds to a count, by number of circles and of groups.
#include "count/near_misses.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// `holes` counterbored holes (a bore and a counterbore each) on a 16 mm grid,
// their centres jittered by up to 0.002 so that some sit near a rounding
// boundary and some bores drift off their counterbores. `groups` sizes of
// bore, one unit of the last decimal apart, dealt out in turn: neighbouring
// sizes are near-equal groups.
std::vector<orvelt::MeasuredCircle> Plate(int holes, int groups) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    int columns = static_cast<int>(std::ceil(std::sqrt(holes)));
    std::vector<orvelt::MeasuredCircle> circles;
    int tag = 1;
    for (int h = 0; h < holes; ++h) {
        double x = 16.0 * (h % columns) + jitter(rng), y = 16.0 * (h / columns) + jitter(rng);
        int group = 1 + h % groups;
        for (int k = 0; k < 2; ++k) {
            orvelt::MeasuredCircle c;
            c.tag = tag++;
            c.group = group;
            c.hole = h + 1;
            c.diameter = k == 0 ? 6.6 + 0.001 * (group - 1) : 11.0;
            c.x = x + (k == 0 ? jitter(rng) * 0.1 : 0.0);
            c.y = y;
            circles.push_back(c);
        }
    }
    return circles;
}

void BM_FindNearMisses(benchmark::State& state) {
    std::vector<orvelt::MeasuredCircle> circles =
        Plate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    orvelt::CountRounding rounding;
    orvelt::NearFraction near;
    size_t found = 0;
    for (auto _ : state) {
        orvelt::NearMisses m = orvelt::FindNearMisses(circles, rounding, near);
        found = m.near_boundary.size() + m.near_equal_groups.size() + m.split_holes.size() + m.merged_sizes.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["circles"] = static_cast<double>(circles.size());
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(circles.size()));
}

// 10,000 holes of one circle in a single column at one X, 1 mm apart: every
// centre shares its X with all the others.
void BM_FindNearMissesColumn(benchmark::State& state) {
    std::vector<orvelt::MeasuredCircle> circles;
    for (int h = 0; h < 10000; ++h) {
        orvelt::MeasuredCircle c;
        c.tag = h + 1;
        c.group = 1;
        c.hole = h + 1;
        c.diameter = 5.0;
        c.x = 12.0;
        c.y = 1.0 * h;
        circles.push_back(c);
    }
    for (auto _ : state) benchmark::DoNotOptimize(orvelt::FindNearMisses(circles, {}, {}).split_holes.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(circles.size()));
}
BENCHMARK(BM_FindNearMissesColumn)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FindNearMisses)
    ->ArgNames({"holes", "groups"})
    ->Args({500, 1})      // 1,000 circles
    ->Args({2000, 1})     // 4,000 circles
    ->Args({5000, 1})     // 10,000 circles
    ->Args({5000, 500})   // 10,000 circles in 500 groups
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
