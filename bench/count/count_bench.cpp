// orvelt count on perforated plates of 1,000, 4,000, 10,000 and 20,000
// circles (N/2 counterbored holes, all of one shape: the grouping
// then measures about n*n/4 candidates). Each run is the whole command in a
// child process, as a user starts it: loading the part file, the plug-in in
// the stand-in host, printing. Reported per size: wall time, the child's
// peak resident memory, and the host calls per operation from --json; at the
// end the growth exponent of the time between sizes.
//
//   build/bin/count_bench            (the plates are generated at build time)
//   build/bin/count_bench --anchor=OTHER/bin/orvelt
//
// With --anchor, the 1,000-, 10,000- and 20,000-circle counts are also run
// in turn with another build of the command (an earlier commit, say), under
// the same load: the ratio of the best times, and whether both wrote the same
// report bytes and made the same host calls.
//
// BM_AgainstParse sets each count beside the bare JSON parse of its part
// file, in turn: by nlohmann's parser over the file read whole, in this
// process, and by Python's json module over the text read whole: what the
// whole command costs against only reading what it counts.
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

std::string PlatePath(int circles) {
    return std::string(ORVELT_PLATE_DIR) + "/plate_" + std::to_string(circles) + ".json";
}

// Runs a child with `args`, its standard output into `output`; wall seconds,
// or -1 when it could not start or failed. `usage` gets the child's.
double RunChild(std::vector<std::string> args, const std::string& output, struct rusage* usage) {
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
    wait4(pid, &status, 0, usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds;
}

// Runs `command` count on the plate, returns wall seconds; fills peak memory
// and, with the record written (--json, to `output`.record.json), its call
// counts; what it prints goes to `output`, the listing to `output`.listing.
double CountOnce(int circles, Measured* m, const std::string& command = ORVELT_COMMAND,
                 const std::string& output = std::string(ORVELT_PLATE_DIR) + "/stdout.txt",
                 bool with_record = true) {
    std::string json = output + ".record.json";
    std::vector<std::string> args = {command, "count", PlatePath(circles), "--listing", output + ".listing"};
    if (with_record) args.insert(args.end(), {"--json", json});
    struct rusage usage;
    double seconds = RunChild(args, output, &usage);
    if (seconds < 0) return -1;

    m->peak_mb = std::max(m->peak_mb, usage.ru_maxrss / 1024.0);  // Linux: kilobytes
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    if (m->seconds == 0 || seconds < m->seconds) m->cpu = cpu;
    if (!with_record) return seconds;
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
    bool same = true, same_record = true;
    for (auto _ : state) {
        double a = CountOnce(circles, &anchor, g_anchor, dir + "/anchor_stdout.txt");
        double o = CountOnce(circles, &ours, ORVELT_COMMAND, dir + "/stdout.txt");
        if (a < 0 || o < 0) {
            state.SkipWithError("orvelt count failed");
            return;
        }
        // The report is the plug-in's listing; the record holds the host
        // calls, the labels, the system log and the audit. What the command
        // prints around them may have changed since the anchor.
        same = same && ours.calls == anchor.calls &&
               ReadFile(dir + "/stdout.txt.listing") == ReadFile(dir + "/anchor_stdout.txt.listing");
        same_record = same_record && ReadFile(dir + "/stdout.txt.record.json") ==
                                         ReadFile(dir + "/anchor_stdout.txt.record.json");
        if (ours.seconds == 0 || o < ours.seconds) ours.seconds = o;
        if (anchor.seconds == 0 || a < anchor.seconds) anchor.seconds = a;
        state.SetIterationTime(o);
    }
    state.counters["anchor_s"] = anchor.seconds;
    state.counters["ours_s"] = ours.seconds;
    state.counters["ratio"] = ours.seconds / anchor.seconds;
    state.counters["same_output_and_calls"] = same ? 1 : 0;
    state.counters["same_record"] = same_record ? 1 : 0;
}

// Reads and parses the plate's part file as JSON, nothing more, with
// nlohmann's parser in this process; seconds.
double ParseOnce(int circles) {
    auto start = std::chrono::steady_clock::now();
    nlohmann::json part = nlohmann::json::parse(ReadFile(PlatePath(circles)));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(part);
    return part.contains("part") ? seconds : -1;
}

// The same parse by Python's json module (its C parser), timed inside the
// interpreter so that its start is left out; seconds.
double PythonParseOnce(int circles) {
    std::string output = std::string(ORVELT_PLATE_DIR) + "/python_parse.txt";
    struct rusage usage;
    if (RunChild({ORVELT_PYTHON, "-c",
                  "import json, sys, time\n"
                  "text = open(sys.argv[1], 'rb').read()\n"
                  "start = time.perf_counter()\n"
                  "json.loads(text)\n"
                  "print(time.perf_counter() - start)",
                  PlatePath(circles)},
                 output, &usage) < 0)
        return -1;
    return std::stod(ReadFile(output));
}

// The count as a user runs it (no record written) and the bare parses of its
// part, in turn; the best of each and the ratios.
void BM_AgainstParse(benchmark::State& state) {
    int circles = static_cast<int>(state.range(0));
    Measured count;
    double parse = 0, python = 0;
    for (auto _ : state) {
        double p = ParseOnce(circles);
        double y = PythonParseOnce(circles);
        double c = CountOnce(circles, &count, ORVELT_COMMAND, std::string(ORVELT_PLATE_DIR) + "/stdout.txt", false);
        if (p < 0 || y < 0 || c < 0) {
            state.SkipWithError("parse or count failed");
            return;
        }
        if (parse == 0 || p < parse) parse = p;
        if (python == 0 || y < python) python = y;
        if (count.seconds == 0 || c < count.seconds) count.seconds = c;
        state.SetIterationTime(c);
    }
    state.counters["count_s"] = count.seconds;
    state.counters["parse_s"] = parse;
    state.counters["python_parse_s"] = python;
    state.counters["ratio"] = count.seconds / parse;
    state.counters["ratio_python"] = count.seconds / python;
}

}  // namespace

BENCHMARK(BM_AgainstParse)->Arg(10000)->Arg(20000)->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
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
        for (int circles : {1000, 10000, 20000})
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
