// RoundDigits (the tool's conversion), the exact reference, and the plain
// C library route on typical CAD values; CutOfRoundDigits on the same;
// GroupCircles over in-memory sources.
#include "../../tests/support/list_source.h"
#include "grouping.h"
#include "round_digits.h"
#include "round_digits_reference.h"
#include "settings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Input {
    double x;
    int digits;
};

// |x| log-uniform in [1e-3, 1e4], either sign; digits 3, 14, or 3 and 14 in
// turn (digits_arg 0).
std::vector<Input> CadValues(int digits_arg) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> e(-3.0, 4.0);
    std::vector<Input> v(4096);
    for (size_t i = 0; i < v.size(); ++i) {
        double x = std::pow(10.0, e(rng));
        v[i].x = (rng() & 1) ? -x : x;
        v[i].digits = digits_arg != 0 ? digits_arg : (i % 2 ? 14 : 3);
    }
    return v;
}

// What one would write with the C library: "%.*f" into a buffer, strtod
// back (printf's exact expansion and ties to even: not the tool's rule).
double RoundDigitsLibc(double x, int digits) {
    double n = std::pow(10.0, -(i_mtx_digits + 1));
    double y = x >= 0.0 ? x + n : x - n;
    double t = y / 10.0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", digits + 1, t);
    return std::strtod(buf, nullptr) * 10.0;
}

template <double (*Round)(double, int)>
void RunRound(benchmark::State& state, int digits_arg) {
    ResetSettings();
    std::vector<Input> inputs = CadValues(digits_arg);
    size_t i = 0;
    for (auto _ : state) {
        const Input& in = inputs[i];
        benchmark::DoNotOptimize(Round(in.x, in.digits));
        i = (i + 1) & (inputs.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <double (*Round)(double, int)>
void BM_Round(benchmark::State& state) {
    RunRound<Round>(state, static_cast<int>(state.range(0)));
}

template <double (*Round)(double, int)>
void BM_RoundMixed(benchmark::State& state) {
    RunRound<Round>(state, 0);
}

BENCHMARK_TEMPLATE(BM_Round, RoundDigits)->ArgName("digits")->Arg(3)->Arg(14);
BENCHMARK_TEMPLATE(BM_Round, RoundDigitsReference)->ArgName("digits")->Arg(3)->Arg(14);
BENCHMARK_TEMPLATE(BM_Round, RoundDigitsLibc)->ArgName("digits")->Arg(3)->Arg(14);
BENCHMARK_TEMPLATE(BM_RoundMixed, RoundDigits);
BENCHMARK_TEMPLATE(BM_RoundMixed, RoundDigitsReference);
BENCHMARK_TEMPLATE(BM_RoundMixed, RoundDigitsLibc);

// Where RoundDigits cut the expansion: always the exact 17-digit route, and
// the dropped digits as text. What the near-boundary marks cost per value.
double CutSide(double x, int digits) {
    RoundingCut cut = CutOfRoundDigits(x, digits);
    return cut.rounds_up ? cut.upper : cut.lower;
}
BENCHMARK_TEMPLATE(BM_Round, CutSide)->ArgName("digits")->Arg(3)->Arg(14);

// `clusters` clusters of `per_cluster` circles each, selected cluster by
// cluster. Cluster c is a counterbore-like pattern of shape c % shapes:
// per_cluster / repeats distinct diameters, each selected `repeats` times.
ListSource Clusters(benchmark::State& state) {
    int clusters = static_cast<int>(state.range(0));
    int per_cluster = static_cast<int>(state.range(1));
    int repeats = static_cast<int>(state.range(2));
    const int shapes = 20;
    ListSource source;
    for (int c = 0; c < clusters; ++c) {
        double x = 12.5 * (c % 97), y = 7.25 * (c / 97);
        int s = c % shapes;
        for (int k = 0; k < per_cluster; ++k) {
            double d = 3.0 + 0.5 * s + 4.0 * (k / repeats);
            source.circles.push_back(CircleMeasure{d, x, y, 0.0});
        }
    }
    return source;
}

void BM_GroupCircles(benchmark::State& state) {
    ListSource source = Clusters(state);
    int n = static_cast<int>(source.circles.size());
    GroupTable d_grp;
    std::vector<int> i_grp;
    for (auto _ : state) {
        bool ok = GroupCircles(n, source, d_grp, i_grp);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["groups"] = static_cast<double>(d_grp.size());
    state.SetItemsProcessed(state.iterations() * n);
}

// The same selections grouped by hash, as the command's model of a count
// groups them.
void BM_GroupMeasured(benchmark::State& state) {
    ListSource source = Clusters(state);
    std::vector<bool> null(source.circles.size(), false);
    GroupTable d_grp;
    std::vector<int> i_grp;
    for (auto _ : state) {
        GroupMeasured(source.circles, null, d_grp, i_grp);
        benchmark::DoNotOptimize(i_grp.data());
    }
    state.counters["groups"] = static_cast<double>(d_grp.size());
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(source.circles.size()));
}

BENCHMARK(BM_GroupCircles)
    ->ArgNames({"clusters", "per_cluster", "repeats"})
    ->Args({2000, 2, 1})     // 4,000 circles in 2,000 clusters of two
    ->Args({100, 100, 10})   // 10,000 circles in 100 clusters
    ->Args({5000, 2, 1})     // 10,000 circles in 5,000 clusters of two (a plate's counterbores)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupMeasured)
    ->ArgNames({"clusters", "per_cluster", "repeats"})
    ->Args({2000, 2, 1})
    ->Args({100, 100, 10})
    ->Args({5000, 2, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
