// orvelt count on perforated plates of 1,000, 4,000 and 10,000 circles
// (500, 2,000 and 5,000 counterbored holes, all of one shape: the grouping
// then measures about n*n/4 candidates). Each run is the whole command in a
// child process, as a user starts it: loading the part file, the plug-in in
// the stand-in host, printing. Reported per size: wall time, the child's
// peak resident memory, and the host calls per operation from --json; at the
// end the growth exponent of the time between sizes.
//
//   build/bin/count_bench            (the plates are generated at build time)
//   build/bin/count_bench --anchor=OTHER/bin/orvelt
//
// With --anchor, the 4,000- and 10,000-circle counts are also run in turn
// with another build of the command (an earlier commit, say), under the same
// load: the ratio of the best times, and whether both wrote the same report
// bytes and made the same host calls.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Measured {
    double seconds = 0;         // best wall time
    double cpu = 0;             // user + system time of that run
    double peak_mb = 0;         // largest peak resident set
    std::map<std::string, long long> calls;
};
std::map<int, Measured> g_results;

std::string g_anchor;  // another build's orvelt, or empty

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `command` count on the plate, returns wall seconds; fills peak memory
// and the record's call counts; what it prints goes to `output`.
double CountOnce(int circles, Measured* m, const std::string& command = ORVELT_COMMAND,
                 const std::string& output = std::string(ORVELT_PLATE_DIR) + "/stdout.txt") {
    std::string plate = std::string(ORVELT_PLATE_DIR) + "/plate_" + std::to_string(circles) + ".json";
    std::string json = std::string(ORVELT_PLATE_DIR) + "/record_" + std::to_string(circles) + ".json";
    std::vector<std::string> args = {command, "count", plate, "--json", json, "--listing", output + ".listing"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;

    m->peak_mb = std::max(m->peak_mb, usage.ru_maxrss / 1024.0);  // Linux: kilobytes
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    if (m->seconds == 0 || seconds < m->seconds) m->cpu = cpu;
    std::ifstream in(json);
    nlohmann::json record = nlohmann::json::parse(in);
    m->calls.clear();
    for (const auto& run : record["runs"])
        for (auto& [op, n] : run["calls"].items()) m->calls[op] += n.get<long long>();
    return seconds;
}

void BM_OrveltCount(benchmark::State& state) {
    int circles = static_cast<int>(state.range(0));
    Measured& m = g_results[circles];
    for (auto _ : state) {
        double s = CountOnce(circles, &m);
        if (s < 0) {
            state.SkipWithError("orvelt count failed");
            return;
        }
        if (m.seconds == 0 || s < m.seconds) m.seconds = s;
        state.SetIterationTime(s);
        state.counters["child_cpu_s"] = m.cpu;
    }
    long long total = 0;
    for (const auto& c : m.calls) total += c.second;
    state.counters["circles"] = circles;
    state.counters["peak_MB"] = m.peak_mb;
    state.counters["host_calls"] = static_cast<double>(total);
}

// This build and the anchor in turn, so that both meet the same load.
void BM_AgainstAnchor(benchmark::State& state) {
    int circles = static_cast<int>(state.range(0));
    Measured ours, anchor;
    std::string dir = ORVELT_PLATE_DIR;
    bool same = true;
    for (auto _ : state) {
        double a = CountOnce(circles, &anchor, g_anchor, dir + "/anchor_stdout.txt");
        double o = CountOnce(circles, &ours, ORVELT_COMMAND, dir + "/stdout.txt");
        if (a < 0 || o < 0) {
            state.SkipWithError("orvelt count failed");
            return;
        }
        // The report is the plug-in's listing; what the command prints
        // around it may have changed since the anchor.
        same = same && ours.calls == anchor.calls &&
               ReadFile(dir + "/stdout.txt.listing") == ReadFile(dir + "/anchor_stdout.txt.listing");
        if (ours.seconds == 0 || o < ours.seconds) ours.seconds = o;
        if (anchor.seconds == 0 || a < anchor.seconds) anchor.seconds = a;
        state.SetIterationTime(o);
    }
    state.counters["anchor_s"] = anchor.seconds;
    state.counters["ours_s"] = ours.seconds;
    state.counters["ratio"] = ours.seconds / anchor.seconds;
    state.counters["same_output_and_calls"] = same ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_OrveltCount)->Arg(1000)->Arg(4000)->Iterations(1)->Repetitions(3)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrveltCount)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--anchor=", 0) == 0) g_anchor = arg.substr(9);
    }
    if (!g_anchor.empty())
        for (int circles : {4000, 10000})
            benchmark::RegisterBenchmark("BM_AgainstAnchor", BM_AgainstAnchor)
                ->Arg(circles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_results.empty()) return 0;

    std::printf("\n%-32s", "host calls per operation");
    for (const auto& r : g_results) std::printf("%14d", r.first);
    std::printf("\n");
    std::map<std::string, bool> ops;
    for (const auto& r : g_results)
        for (const auto& c : r.second.calls) ops[c.first] = true;
    for (const auto& op : ops) {
        std::printf("%-32s", op.first.c_str());
        for (const auto& r : g_results) {
            auto it = r.second.calls.find(op.first);
            std::printf("%14lld", it == r.second.calls.end() ? 0LL : it->second);
        }
        std::printf("\n");
    }
    std::printf("\n%-10s %12s %12s %10s %10s\n", "circles", "best wall s", "its CPU s", "peak MB", "exponent");
    const Measured* prev = nullptr;
    int prev_n = 0;
    for (const auto& r : g_results) {
        std::printf("%-10d %12.3f %12.3f %10.1f", r.first, r.second.seconds, r.second.cpu, r.second.peak_mb);
        if (prev && prev->seconds > 0)
            std::printf(" %10.2f", std::log(r.second.seconds / prev->seconds) / std::log(double(r.first) / prev_n));
        std::printf("\n");
        prev = &r.second;
        prev_n = r.first;
    }
    return 0;
}
