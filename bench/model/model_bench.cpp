// Model import on the four public NIST parts and on a generated plate with
// 2,000 through holes (STEP and BREP), and `orvelt count MODEL` on the same
// files as a user runs it.
//
//   BM_Import        ImportModel in this process: wall time per import (the
//                    AP242 files also without their PMI, shape_only); the
//                    peak resident memory of one import alone, measured in a
//                    child process (this program run with --peak-import FILE),
//                    and that peak less the child's start-up footprint
//   BM_OrveltCount   the whole command in a child process: wall time and its
//                    peak resident memory; with its model defaults (every
//                    hole direction, holes only), and on the plates also as
//                    one view of every object (--wcs top --select all)
//
//   BM_Cache         the STEP plate: OpenCASCADE's bare parse of the file
//                    (this program run with --parse FILE), `orvelt count` on
//                    a first read (an empty cache) and on a cached read, and
//                    with --anchor=OTHER/orvelt another build's count (an
//                    earlier commit, without the cache), in turn in one run
//
//   BM_FirstRead     each NIST model: `orvelt count` on a first read (an
//                    empty cache) and OpenCASCADE's STEP reader with the
//                    importer's healing reading it into its shape
//                    (model_bench_bare_read FILE), in turn
//
//   BM_ManyFiles     100 NIST models (the four, 25 copies each) counted by
//                    100 commands one after another and by one command
//                    with --jobs 4, in turn; neither uses the cache
//
//   BM_Diff          `orvelt diff OLD NEW` of NIST parts (two editions of one
//                    part, or a part against itself) and of the STEP plate
//                    against itself, from the cache, against
//                    the two cached counts it is made of, in turn
//
//   BM_Sewing        plates of N through holes as loose faces (every face with
//                    edges of its own, as a face-only IGES file is read) and
//                    the same plates as solids, both BREP: ImportModel of
//                    the loose plate (sewing it into a solid) and of the
//                    solid in turn, and their ratio
//
//   build/bin/model_bench            (the plate is made on the first run, ~25 s,
//                                     and kept in the build directory)
//   build/bin/model_bench --anchor=OTHER/bin/orvelt --benchmark_filter=BM_Cache
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <STEPControl_Reader.hxx>

#include "model/import_model.h"
#include "model/model_shape.h"
#include "model_fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Model {
    const char* name;
    std::string path;
};

std::string DataFile(const char* name) { return std::string(ORVELT_MODEL_DATA) + "/" + name; }
std::string PlateFile(const char* ext) {
    return std::string(MODEL_BENCH_DIR) + "/plate_2000_holes." + ext;
}
std::string PmiPlateFile() { return std::string(MODEL_BENCH_DIR) + "/plate_400_dimensions.stp"; }
std::string FeaturePlateFile() { return std::string(MODEL_BENCH_DIR) + "/plate_400_hole_features.stp"; }

const std::vector<Model>& Models() {
    static const std::vector<Model> models = {
        {"ctc_01", DataFile("nist_ctc_01_asme1_rd.stp")},
        {"ftc_06", DataFile("nist_ftc_06_asme1_rd.stp")},
        {"ftc_08", DataFile("nist_ftc_08_asme1_rc.stp")},
        {"ftc_11", DataFile("nist_ftc_11_asme1_rb.stp")},
        {"ctc_01_ap242", DataFile("nist_ctc_01_asme1_ap242-e1.stp")},
        {"ftc_08_ap242", DataFile("nist_ftc_08_asme1_ap242-e1.stp")},
        {"plate_2000_step", PlateFile("step")},
        {"plate_2000_brep", PlateFile("brep")},
        {"plate_400_ap242", PmiPlateFile()},
        {"plate_400_features_ap242", FeaturePlateFile()},
    };
    return models;
}

// 40 x 50 through holes Ø5 on a 10 mm grid in a 510 x 410 x 10 mm plate.
// A plate of 400 holes, each with a diameter dimension of its own (the PMI's
// cost grows with its dimensions, and a file with many is where it shows).
void MakePmiPlate() {
    if (fs::exists(PmiPlateFile())) return;
    fs::create_directories(MODEL_BENCH_DIR);
    TopoDS_Shape plate = model_fixtures::GridPlate(20, 20, 10, 5, 10);
    std::vector<int> walls = model_fixtures::CylinderFaces(plate, 5, true);
    std::vector<model_fixtures::Dimension> dimensions;
    for (int face : walls) dimensions.push_back({{face}, 5, false, 0.1, -0.1});
    model_fixtures::WriteStepWithDimensions(plate, dimensions, PmiPlateFile() + ".part");
    fs::rename(PmiPlateFile() + ".part", PmiPlateFile());
}

// The same plate with hole features instead of dimensions: one round hole
// definition (Ø5 ±0.1 through) and an occurrence of it on each hole, tied to
// the shape aspect the dimension was on.
void MakeFeaturePlate() {
    if (fs::exists(FeaturePlateFile())) return;
    std::ifstream in(PmiPlateFile(), std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    std::smatch m;
    std::string mm, shape;
    if (std::regex_search(text, m, std::regex(R"((#\d+) = \( LENGTH_UNIT\(\) NAMED_UNIT\(\*\) SI_UNIT\(\.MILLI\.,\.METRE\.\) \);)")))
        mm = m[1];
    if (std::regex_search(text, m, std::regex(R"((#\d+) = PRODUCT_DEFINITION_SHAPE)"))) shape = m[1];
    std::vector<std::string> aspects;
    std::regex size(R"(DIMENSIONAL_SIZE\((#\d+),'diameter'\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), size); it != std::sregex_iterator(); ++it)
        aspects.push_back((*it)[1]);
    text = std::regex_replace(
        text, std::regex(R"(#\d+ = (DIMENSIONAL_SIZE|DIMENSIONAL_CHARACTERISTIC_REPRESENTATION|PLUS_MINUS_TOLERANCE)\([^;]*;\n)"),
        "");
    std::string features = "#900000 = BASIC_ROUND_HOLE('hole','',$,$,#900001,#900002,.T.);\n"
                           "#900001 = POSITIVE_LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(5.)," + mm + ");\n"
                           "#900002 = TOLERANCE_VALUE(#900003,#900004);\n"
                           "#900003 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(-0.1)," + mm + ");\n"
                           "#900004 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.1)," + mm + ");\n";
    for (size_t k = 0; k < aspects.size(); ++k) {
        std::string o = "#" + std::to_string(900010 + 2 * k), link = "#" + std::to_string(900011 + 2 * k);
        features += o + " = BASIC_ROUND_HOLE_OCCURRENCE('',''," + shape + ",.T.,#900000);\n" + link +
                    " = SHAPE_ASPECT_RELATIONSHIP('',''," + o + "," + aspects[k] + ");\n";
    }
    text.insert(text.find("ENDSEC;", text.find("DATA;")), features);
    std::ofstream(FeaturePlateFile() + ".part", std::ios::binary) << text;
    fs::rename(FeaturePlateFile() + ".part", FeaturePlateFile());
}

void MakePlates() {
    MakePmiPlate();
    MakeFeaturePlate();
    if (fs::exists(PlateFile("step")) && fs::exists(PlateFile("brep"))) return;
    std::fprintf(stderr, "model_bench: making the 2,000-hole plate in %s ...\n", MODEL_BENCH_DIR);
    fs::create_directories(MODEL_BENCH_DIR);
    TopoDS_Shape plate = model_fixtures::GridPlate(40, 50, 10, 5, 10);
    model_fixtures::WriteBrep(plate, PlateFile("brep.part"));
    model_fixtures::WriteStep(plate, PlateFile("step.part"));
    fs::rename(PlateFile("brep.part"), PlateFile("brep"));
    fs::rename(PlateFile("step.part"), PlateFile("step"));
}

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peak_mb = 0;               // the child's maximum resident set
};

// Runs a program through the small `measure` program beside this one (see
// there why), and returns its wall time and peak memory.
ChildRun Spawn(const std::vector<std::string>& args) {
    std::string report = std::string(MODEL_BENCH_DIR) + "/measure." + std::to_string(::getpid());
    std::vector<std::string> all = {MODEL_BENCH_MEASURE, report};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
    waitpid(pid, &status, 0);
    if (FILE* f = std::fopen(report.c_str(), "r")) {
        int ok = 0;
        if (std::fscanf(f, "%d %lf %lf", &ok, &run.seconds, &run.peak_mb) == 3) run.ok = ok != 0;
        std::fclose(f);
    }
    std::remove(report.c_str());
    return run;
}

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

std::string g_anchor;  // another build's orvelt, or empty

// The bench's own cache folder, never the user's; emptied when `fresh`.
void UseCache(bool fresh) {
    std::string cache = std::string(MODEL_BENCH_DIR) + "/cache";
    if (fresh) fs::remove_all(cache);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
}

void BM_Import(benchmark::State& state, const Model* model, bool read_pmi) {
    if (!fs::exists(model->path)) {
        state.SkipWithError(("missing " + model->path).c_str());
        return;
    }
    orvelt::model::ImportStats stats;
    orvelt::model::ImportOptions options;
    options.read_pmi = read_pmi;
    for (auto _ : state) {
        orvelt::part::Part part = orvelt::model::ImportModel(model->path, options, &stats);
        benchmark::DoNotOptimize(part.objects.data());
    }
    ChildRun alone = Spawn({Self(), "--peak-import", model->path});
    ChildRun idle = Spawn({Self(), "--peak-import", ""});
    if (!alone.ok || !idle.ok) state.SkipWithError("the measuring child failed");
    state.counters["peak_MB"] = alone.peak_mb;
    state.counters["import_MB"] = alone.peak_mb - idle.peak_mb;
    state.counters["edges"] = stats.edges;
    state.counters["circular"] = stats.circular_edges;
    state.counters["joined"] = stats.arcs_joined;
}

// The PMI read alone: the file read and its shape transferred once, then
// its dimensions read from the entities and the transfer's record, as the
// importer does after the transfer.
void BM_PmiRead(benchmark::State& state, const Model* model) {
    if (!fs::exists(model->path)) {
        state.SkipWithError(("missing " + model->path).c_str());
        return;
    }
    STEPControl_Reader reader;
    if (reader.ReadFile(model->path.c_str()) != IFSelect_RetDone) {
        state.SkipWithError("unreadable");
        return;
    }
    reader.TransferRoots();
    size_t dimensions = 0, features = 0;
    for (auto _ : state) {
        std::vector<orvelt::model::ShapeDimension> read =
            orvelt::model::ReadStepDimensions(reader, {"mm", 1.0});
        std::vector<std::string> warnings;
        orvelt::model::StepHoleFeatures holes = orvelt::model::ReadStepHoleFeatures(reader, {"mm", 1.0}, &warnings);
        dimensions = read.size();
        features = holes.faces.size();
        benchmark::DoNotOptimize(read.data());
        benchmark::DoNotOptimize(holes.features.data());
    }
    state.counters["dimensions"] = static_cast<double>(dimensions);
    state.counters["occurrences"] = static_cast<double>(features);
}

void BM_OrveltCount(benchmark::State& state, const Model* model, std::vector<std::string> options) {
    if (!fs::exists(model->path)) {
        state.SkipWithError(("missing " + model->path).c_str());
        return;
    }
    double peak = 0;
    std::vector<std::string> args = {ORVELT_COMMAND, "count", model->path, "--no-cache"};
    args.insert(args.end(), options.begin(), options.end());
    for (auto _ : state) {
        ChildRun run = Spawn(args);
        if (!run.ok) {
            state.SkipWithError("orvelt count failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak_mb);
    }
    state.counters["peak_MB"] = peak;
}

// The STEP plate read four ways in turn, so that all meet the same load.
void BM_Cache(benchmark::State& state, const Model* model) {
    if (!fs::exists(model->path)) {
        state.SkipWithError(("missing " + model->path).c_str());
        return;
    }
    double parse = 0, first = 0, cached = 0, anchor = 0;
    auto best = [](double& best, const ChildRun& run) {
        if (run.ok && (best == 0 || run.seconds < best)) best = run.seconds;
        return run.ok;
    };
    std::vector<std::string> count = {ORVELT_COMMAND, "count", model->path, "--quiet"};
    for (auto _ : state) {
        bool ok = best(parse, Spawn({Self(), "--parse", model->path}));
        UseCache(true);
        ok = ok && best(first, Spawn(count));
        ok = ok && best(cached, Spawn(count));
        if (!g_anchor.empty()) ok = ok && best(anchor, Spawn({g_anchor, "count", model->path, "--quiet"}));
        if (!ok) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(first);
    }
    state.counters["parse_s"] = parse;
    state.counters["first_s"] = first;
    state.counters["cached_s"] = cached;
    state.counters["first_per_parse"] = first / parse;
    if (anchor > 0) {
        state.counters["anchor_s"] = anchor;
        state.counters["cached_per_anchor"] = cached / anchor;
    }
}

// A first read against OpenCASCADE's: `orvelt count FILE --quiet` with an
// empty cache (the whole command: start, reading, checks, holes, the count,
// the cache's entry) and OpenCASCADE's STEP reader with the same healing
// reading the file into its shape in a child (model_bench_bare_read), in
// turn.
void BM_FirstRead(benchmark::State& state, const Model* model) {
    double bare = 0, first = 0;
    auto best = [](double& best, const ChildRun& run) {
        if (run.ok && (best == 0 || run.seconds < best)) best = run.seconds;
        return run.ok;
    };
    for (auto _ : state) {
        bool ok = best(bare, Spawn({MODEL_BENCH_BARE_READ, model->path}));
        UseCache(true);
        ok = ok && best(first, Spawn({ORVELT_COMMAND, "count", model->path, "--quiet"}));
        if (!ok) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(first);
    }
    state.counters["bare_s"] = bare;
    state.counters["first_s"] = first;
    state.counters["first_per_bare"] = first / bare;
}

void BM_ManyFiles(benchmark::State& state) {
    const fs::path dir = fs::path(MODEL_BENCH_DIR) / "many";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (int copy = 0; copy < 25; ++copy)
        for (const Model& m : Models()) {
            if (std::strncmp(m.name, "plate", 5) == 0) continue;
            std::string file = (dir / (std::string(m.name) + "_" + std::to_string(copy) + ".stp")).string();
            fs::copy_file(m.path, file);
            files.push_back(file);
        }
    double singles = 0, together = 0;
    for (auto _ : state) {
        double s = 0;
        for (const std::string& file : files) {
            ChildRun run = Spawn({ORVELT_COMMAND, "count", file, "--quiet", "--no-cache"});
            if (!run.ok) {
                state.SkipWithError("a single count failed");
                return;
            }
            s += run.seconds;
        }
        ChildRun all = Spawn({ORVELT_COMMAND, "count", dir.string(), "--quiet", "--no-cache", "--jobs", "4"});
        if (!all.ok) {
            state.SkipWithError("the count of all failed");
            return;
        }
        if (singles == 0 || s < singles) singles = s;
        if (together == 0 || all.seconds < together) together = all.seconds;
        state.SetIterationTime(all.seconds);
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["singles_s"] = singles;
    state.counters["jobs4_s"] = together;
    state.counters["ratio"] = together / singles;
}

// A diff of two NIST files, both in the cache, and the two cached counts of
// the same files, in turn so that both meet the same load; best of each.
void BM_Diff(benchmark::State& state, std::string old_file, std::string new_file) {
    if (!fs::exists(old_file) || !fs::exists(new_file)) {
        state.SkipWithError("missing a NIST file");
        return;
    }
    UseCache(false);
    std::vector<std::string> diff = {ORVELT_COMMAND, "diff", old_file, new_file, "--quiet"};
    Spawn(diff);  // fills the cache
    double diffs = 0, counts = 0;
    for (auto _ : state) {
        ChildRun d = Spawn(diff);
        ChildRun a = Spawn({ORVELT_COMMAND, "count", old_file, "--quiet"});
        ChildRun b = Spawn({ORVELT_COMMAND, "count", new_file, "--quiet"});
        if (!d.ok || !a.ok || !b.ok) {
            state.SkipWithError("a run failed (or the two differ)");
            return;
        }
        if (diffs == 0 || d.seconds < diffs) diffs = d.seconds;
        if (counts == 0 || a.seconds + b.seconds < counts) counts = a.seconds + b.seconds;
        state.SetIterationTime(d.seconds);
    }
    state.counters["diff_s"] = diffs;
    state.counters["two_counts_s"] = counts;
    state.counters["ratio"] = diffs / counts;
}

// A plate of `holes` through holes (rows of 50) as a BREP file, loose faces
// or a solid, made on first use and kept.
std::string SewingPlate(int holes, bool loose) {
    std::string path = std::string(MODEL_BENCH_DIR) + "/sewing_" + std::to_string(holes) +
                       (loose ? "_loose.brep" : "_solid.brep");
    if (!fs::exists(path)) {
        fs::create_directories(MODEL_BENCH_DIR);
        int cols = std::min(holes, 50);
        model_fixtures::WriteBrep(model_fixtures::QuickGridPlate(holes / cols, cols, 10, 5, 10, loose), path + ".part");
        fs::rename(path + ".part", path);
    }
    return path;
}

void BM_Sewing(benchmark::State& state) {
    int holes = static_cast<int>(state.range(0));
    std::string loose = SewingPlate(holes, true), solid = SewingPlate(holes, false);
    orvelt::model::ImportOptions options;
    double loose_s = 1e300, solid_s = 1e300;
    orvelt::model::ImportStats loose_stats, solid_stats;
    auto timed = [&](const std::string& path, orvelt::model::ImportStats* stats) {
        auto start = std::chrono::steady_clock::now();
        orvelt::part::Part part = orvelt::model::ImportModel(path, options, stats);
        benchmark::DoNotOptimize(part.objects.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        double l = timed(loose, &loose_stats), s = timed(solid, &solid_stats);
        loose_s = std::min(loose_s, l);
        solid_s = std::min(solid_s, s);
        state.SetIterationTime(l);
    }
    if (loose_stats.holes != solid_stats.holes || loose_stats.solids != 1)
        state.SkipWithError("the sewn plate is not its solid");
    state.counters["loose_s"] = loose_s;
    state.counters["solid_s"] = solid_s;
    state.counters["ratio"] = loose_s / solid_s;
    state.counters["holes_found"] = loose_stats.holes;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode: OpenCASCADE's STEP reader parsing the file, nothing more.
    if (argc == 3 && std::strcmp(argv[1], "--parse") == 0) {
        STEPControl_Reader reader;
        return reader.ReadFile(argv[2]) == IFSelect_RetDone ? 0 : 1;
    }
    // Child mode: one import (none for an empty name), then exit.
    if (argc == 3 && std::strcmp(argv[1], "--peak-import") == 0) {
        if (argv[2][0] == '\0') return 0;
        orvelt::part::Part part = orvelt::model::ImportModel(argv[2], orvelt::model::ImportOptions(), nullptr);
        return part.objects.empty() ? 1 : 0;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--anchor=", 9) == 0) g_anchor = argv[i] + 9;
    UseCache(true);
    MakePlates();
    for (const Model& m : Models()) {
        bool plate = std::strncmp(m.name, "plate", 5) == 0;
        auto* b = benchmark::RegisterBenchmark(("BM_Import/" + std::string(m.name)).c_str(), BM_Import, &m, true);
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (plate) b->Iterations(1);
        // What reading the PMI costs: the same files read for their shape
        // alone, and the PMI read by itself.
        if (std::strstr(m.name, "ap242"))
            benchmark::RegisterBenchmark(("BM_PmiRead/" + std::string(m.name)).c_str(), BM_PmiRead, &m)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        if (std::strstr(m.name, "ap242"))
            benchmark::RegisterBenchmark(("BM_Import/" + std::string(m.name) + "/shape_only").c_str(), BM_Import, &m,
                                         false)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    for (const Model& m : Models()) {
        bool plate = std::strncmp(m.name, "plate", 5) == 0;
        auto* b = benchmark::RegisterBenchmark(("BM_OrveltCount/" + std::string(m.name)).c_str(),
                                               BM_OrveltCount, &m, std::vector<std::string>());
        b->Unit(benchmark::kMillisecond)->UseManualTime();
        if (plate) b->Iterations(1);
        if (!plate) continue;
        b = benchmark::RegisterBenchmark(("BM_OrveltCount/" + std::string(m.name) + "/one_view_all").c_str(),
                                         BM_OrveltCount, &m, std::vector<std::string>{"--wcs", "top", "--select", "all"});
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
    for (const Model& m : Models())
        if (std::strcmp(m.name, "plate_2000_step") == 0)
            benchmark::RegisterBenchmark("BM_Cache/plate_2000_step", BM_Cache, &m)
                ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    for (const Model& m : Models())
        if (std::strncmp(m.name, "plate", 5) != 0)
            benchmark::RegisterBenchmark(("BM_FirstRead/" + std::string(m.name)).c_str(), BM_FirstRead, &m)
                ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
    const std::pair<const char*, const char*> diffs[] = {
        {"nist_ctc_01_asme1_rd.stp", "nist_ctc_01_asme1_ap242-e1.stp"},
        {"nist_ftc_08_asme1_rc.stp", "nist_ftc_08_asme1_ap242-e1.stp"},
        {"nist_ftc_06_asme1_rd.stp", "nist_ftc_06_asme1_rd.stp"},
        {"nist_ftc_11_asme1_rb.stp", "nist_ftc_11_asme1_rb.stp"},
    };
    for (const auto& pair : diffs)
        benchmark::RegisterBenchmark((std::string("BM_Diff/") + pair.first + "/" + pair.second).c_str(), BM_Diff,
                                     DataFile(pair.first), DataFile(pair.second))
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    // Many holes: each compared with its neighbours only.
    benchmark::RegisterBenchmark("BM_Diff/plate_2000_step/itself", BM_Diff, PlateFile("step"), PlateFile("step"))
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("BM_Sewing", BM_Sewing)
        ->Arg(200)->Arg(2000)->Arg(5000)->Arg(20000)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_ManyFiles", BM_ManyFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
