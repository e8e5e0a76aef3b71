// `orvelt count MODEL` and `orvelt import` as a user runs them on model
// files: the report of a public part, the part file of an import counting
// the same, unit conversion, and exit status 2 with the importer's message
// for bad model files.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>

#include "../support/command_run.h"
#include "model/import_model.h"
#include "model_fixtures.h"

namespace {

using command_run::Has;
using command_run::Result;
using command_run::Slurp;
using model_fixtures::Path;

// Runs `orvelt ARGS` (arguments already quoted for the shell).
Result Orvelt(const std::string& args) {
    return command_run::Run(std::string(ORVELT_COMMAND) + " " + args, model_fixtures::TempDir());
}

const std::string kFtc08 = std::string(ORVELT_MODEL_DATA) + "/nist_ftc_08_asme1_rc.stp";

class CliModel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFtc08)) FAIL() << "public models not found in " << ORVELT_MODEL_DATA;
    }
};

TEST_F(CliModel, CountsAPublicPartAndItsImportedPartFileAlike) {
    Result count = Orvelt("count '" + kFtc08 + "'");
    ASSERT_EQ(count.status, 0) << count.err;
    // The ten mounting holes, each seen as its two rims (split in the file,
    // joined on import).
    EXPECT_TRUE(Has(count.out, "同形数 10 重複数 10 同心数 1 直径 0.213 \n")) << count.out;
    EXPECT_TRUE(Has(count.out, "選択数 42 未処理数 0\n")) << count.out;

    Result import = Orvelt("import '" + kFtc08 + "' -o '" + Path("ftc08.json") + "'");
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_TRUE(Has(import.out, "80 arcs joined")) << import.out;
    EXPECT_TRUE(Has(import.out, "lengths in inch")) << import.out;
    Result again = Orvelt("count '" + Path("ftc08.json") + "'");
    ASSERT_EQ(again.status, 0) << again.err;
    // The same count, but a part file does not state its unit.
    auto without_unit = [](std::string out) {
        size_t at = out.find("\n  unit: ");
        return at == std::string::npos ? out : out.substr(0, at);
    };
    EXPECT_EQ(without_unit(again.out), without_unit(count.out));
    EXPECT_TRUE(Has(count.out, "\n  unit: inch\n")) << count.out;
}

TEST_F(CliModel, RawEdgesAndUnits) {
    // As stored, every hole rim of FTC-08 is two half arcs: nothing is a full circle.
    Result raw = Orvelt("count '" + kFtc08 + "' --raw-edges");
    // No full circle bounds a hole, so nothing is offered: a failed count,
    // and the command says why.
    EXPECT_EQ(raw.status, 1) << raw.err;
    EXPECT_TRUE(Has(raw.err, "nothing counted: " + kFtc08 + " has no full circle that bounds a hole")) << raw.err;
    EXPECT_FALSE(Has(raw.out, "直径 0.213")) << raw.out;

    Result mm = Orvelt("count '" + kFtc08 + "' --units mm");
    EXPECT_EQ(mm.status, 0) << mm.err;
    EXPECT_TRUE(Has(mm.out, "同形数 10 重複数 10 同心数 1 直径 5.410 \n")) << mm.out;  // .213 in
}

// The model's unit travels with its part: into the part file, and from it
// into the transcript's heading, the record and the picture's legend.
TEST_F(CliModel, TheUnitGoesWithThePartFile) {
    const std::string part = Path("ftc08_unit.json");
    Result import = Orvelt("import '" + kFtc08 + "' -o '" + part + "'");
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(nlohmann::json::parse(Slurp(part))["part"]["unit"], "inch");

    Result run = Orvelt("run '" + part + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "orvelt run " + part + ": part \"nist_ftc_08_asme1_rc\", 687 objects, lengths in inch, 0 scripted answers");

    for (const std::string& input : {kFtc08, part}) {
        const std::string record = Path("unit.json"), picture = Path("unit.svg");
        Result count = Orvelt("count '" + input + "' --json '" + record + "' --svg '" + picture + "'");
        ASSERT_EQ(count.status, 0) << count.err;
        EXPECT_TRUE(Has(count.out, "  unit: inch\n")) << input << "\n" << count.out;
        EXPECT_EQ(nlohmann::json::parse(Slurp(record))["runs"][0]["unit"], "inch") << input;
        EXPECT_TRUE(Has(Slurp(picture), ">unit: inch</text>")) << input;
    }
}

// An AP242 export whose tolerances and styles the reader does not accept:
// counted all the same, with one warning line on stderr for each command,
// on the tolerances (the styles are no concern of the count's).
TEST_F(CliModel, DamageOutsideTheShapeIsAWarning) {
    const std::string path = std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp";
    const std::string warning = "orvelt: warning: " + path +
                                ": left out what the STEP reader could not read: 8 tolerances or other PMI entities "
                                "(first #21 GEOMETRIC_TOLERANCE: Parameter n0.3 (magnitude) : Entity has illegal "
                                "type); the count does not depend on them\n";
    Result count = Orvelt("count '" + path + "'");
    ASSERT_EQ(count.status, 0) << count.err;
    EXPECT_EQ(count.err, warning);
    EXPECT_TRUE(Has(count.out, "同形数 4 重複数 4 同心数 1 直径 25.000 \n")) << count.out;
    // The import reads the model's box, which the count did not need, so it
    // reads the file again; a second count takes the part from the cache,
    // and its warning with it.
    Result import = Orvelt("import '" + path + "' -o '" + Path("ctc01.json") + "'");
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.err, warning);
    Result again = Orvelt("count '" + path + "' --quiet");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "orvelt: " + path + ": read from the cache; --no-cache reads the file again\n" + warning);
}

// A model with an edge OpenCASCADE cannot measure (its parameter range runs
// backwards) is counted without it, and the account names it, also from the
// part file of its import and in the record.
TEST(CliModelItems, AnEdgeThatCannotBeMeasuredIsNamedAndTheRestCounted) {
    TopoDS_Edge backwards = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 30), gp::DZ()), 5)).Edge();
    BRep_Builder().Range(backwards, 3, 1);
    TopoDS_Shape plate = model_fixtures::Plate(60, 40, 10, {model_fixtures::At(20, 20, 6), model_fixtures::At(40, 20, 6)});
    const std::string model = Path("backwards.brep"), part = Path("backwards.json"), record = Path("backwards-record.json");
    model_fixtures::WriteBrep(model_fixtures::Compound({plate, backwards}), model);
    const std::string line = "  1 edge could not be measured: Standard_ConstructionError, edge #";
    Result count = Orvelt("count '" + model + "' --json '" + record + "'");
    ASSERT_EQ(count.status, 0) << count.err;
    EXPECT_TRUE(Has(count.out, "In all: 4 circles counted\n")) << count.out;
    EXPECT_TRUE(Has(count.out, line)) << count.out;
    nlohmann::json missed = nlohmann::json::parse(Slurp(record))["not_counted"];
    ASSERT_EQ(missed.size(), 1u) << missed;
    EXPECT_EQ(missed[0]["reason"], "could not be measured");
    EXPECT_EQ(missed[0]["kind"], "edge");
    EXPECT_EQ(missed[0]["message"], "Standard_ConstructionError");

    Result import = Orvelt("import '" + model + "' -o '" + part + "'");
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_TRUE(Has(import.out, "1 edge or face of the model could not be measured: left out (edge #")) << import.out;
    Result again = Orvelt("count '" + part + "'");
    EXPECT_TRUE(Has(again.out, line + std::to_string(missed[0]["number"].get<int>()) + "\n")) << again.out;
}

// A part in metres (as some exporters write every part): 24 Ø6.5 magnet
// holes are counted and printed in millimetres, where the rounding decides
// nothing; --units still chooses.
TEST(CliModelUnits, AMetreModelIsCountedInMillimetres) {
    const std::string model = Path("magnets_m.step");
    model_fixtures::WriteStep(model_fixtures::GridPlate(4, 6, 20, 6.5, 5), model, "M");
    Result count = Orvelt("count '" + model + "'");
    ASSERT_EQ(count.status, 0) << count.err;
    EXPECT_TRUE(Has(count.out, "A: 24 × Ø6.5 THRU (group 1, 2 circles each, 24 duplicates)\n")) << count.out;
    EXPECT_TRUE(Has(count.out, "  unit: mm (the model is in m)\n")) << count.out;
    EXPECT_FALSE(Has(count.out, "Near misses")) << count.out;

    Result inch = Orvelt("count '" + model + "' --units inch");
    ASSERT_EQ(inch.status, 0) << inch.err;
    EXPECT_TRUE(Has(inch.out, "A: 24 × Ø.256 THRU (group 1, 2 circles each, 24 duplicates)\n")) << inch.out;
    EXPECT_TRUE(Has(inch.out, "  unit: inch (the model is in m)\n")) << inch.out;
}

struct BadModel {
    const char* file;
    const char* content;              // nullptr: the file does not exist
    const char* message;
};

TEST(CliBadModel, ExitsWithStatusTwoAndTheReason) {
    const BadModel cases[] = {
        {"missing.step", nullptr, "no such file"},
        {"empty.step", "", "the file is empty"},
        {"text.stp", "not a model\n", "not a STEP file"},
        {"cut.step", "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT(",
         "the STEP file is truncated"},
        {"void.step",
         "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
         "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n",
         "the model holds no solids"},
    };
    for (const BadModel& c : cases) {
        std::string path = Path(c.file);
        if (c.content) std::ofstream(path, std::ios::binary) << c.content;
        for (const char* command : {"count", "import"}) {
            std::string args = std::string(command) + " '" + path + "'";
            if (std::string(command) == "import") args += " -o '" + Path("out.json") + "'";
            Result r = Orvelt(args);
            EXPECT_EQ(r.status, 2) << args;
            EXPECT_TRUE(Has(r.err, path + ": " + c.message)) << args << "\n" << r.err;
            EXPECT_EQ(r.out, "") << args;
        }
        EXPECT_FALSE(std::filesystem::exists(Path("out.json"))) << c.file;
    }
}

// The model reader is stopped at its time and memory limits, and input
// that is not a regular file within the size limit is not read at all.
TEST(CliBadModel, ReaderLimitsAndInputChecks) {
    const std::string fifo = Path("pipe.step");
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::uint64_t size = std::filesystem::file_size(kFtc08);
    struct Case {
        std::string args, message;
    } cases[] = {
        {"count '" + kFtc08 + "' --reader-time 0.01",
         kFtc08 + ": the model reader ran out of time on this file (it may take 0.01 s, --reader-time)"},
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator has its address space reserved already
        {"import '" + kFtc08 + "' -o '" + Path("out.json") + "' --reader-memory 1M",
         kFtc08 + ": the model reader ran out of memory on this file (it may take 1 MiB beyond orvelt's own; to give "
                  "it more: --reader-memory SIZE)"},
#endif
        {"count '" + kFtc08 + "' --max-input-size 1K",
         kFtc08 + ": " + std::to_string(size) + " bytes is more than the input size limit of 1024 bytes "
                  "(--max-input-size)"},
        {"import '" + fifo + "' -o '" + Path("out.json") + "'",
         fifo + ": not a regular file (a device, pipe or socket): orvelt reads input files whole and needs their "
                "size"},
    };
    for (const Case& c : cases) {
        Result r = Orvelt(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, "orvelt: " + c.message + "\n") << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("out.json")));
    std::filesystem::remove(fifo);
}

// A STEP file on which the model reader itself crashes (found by fuzzing):
// the command survives it and names the file.
TEST(CliBadModel, AReaderCrashIsAnErrorOfTheFile) {
    const std::string path = std::string(ORVELT_MODEL_DATA) + "/../damaged/step_reader_crash.stp";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    for (const std::string& args : {"count '" + path + "'", "import '" + path + "' -o '" + Path("crash.json") + "'"}) {
        Result r = Orvelt(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(Has(r.err, path + ": the model reader crashed on this file")) << args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("crash.json")));
}

// import writes its report before it replaces its part file: a report that
// cannot be written fails the run with the part file as it was.
TEST(CliBadModel, ImportLeavesItsPartFileWhenStandardOutputFails) {
    const std::string out = Path("kept.json");
    std::ofstream(out) << "old";
    Result r = command_run::Run("(" + std::string(ORVELT_COMMAND) + " import '" + kFtc08 + "' -o '" + out +
                                    "' >/dev/full)",
                                model_fixtures::TempDir());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "cannot write standard output: No space left on device")) << r.err;
    EXPECT_EQ(Slurp(out), "old");
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator has its address space reserved already
// A reader at its memory limit fails in many ways (an error, a crash in
// free(), an OpenCASCADE exception nobody catches): at every limit of a sweep
// it is either done or out of memory, never taken for a damaged file.
TEST(CliBadModel, ReadingAtTheMemoryLimitIsRunningOutOfMemory) {
    const std::string model = std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp";
    int done = 0, out_of_memory = 0;
    for (int kib = 1024; kib <= 12 * 1024; kib += 512) {
        std::string args = "import '" + model + "' -o '" + Path("limit.json") + "' --reader-memory " +
                           std::to_string(kib) + "K";
        Result r = Orvelt(args);
        if (r.status == 0) {
            ++done;
            continue;
        }
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(Has(r.err, ": the model reader ran out of memory on this file (it may take ")) << args << "\n"
                                                                                                  << r.err;
        out_of_memory += Has(r.err, "ran out of memory");
    }
    EXPECT_GT(done, 0);
    EXPECT_GT(out_of_memory, 0);
}
#endif

// A reader that crashes leaves no core file, whatever `ulimit -c` allows.
TEST(CliBadModel, AReaderCrashLeavesNoCoreFile) {
    const std::string path = std::string(ORVELT_MODEL_DATA) + "/../damaged/step_reader_crash.stp";
    const std::string dir = Path("cores");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Result r = command_run::Run("cd '" + dir + "' && ulimit -c unlimited && " + std::string(ORVELT_COMMAND) +
                                    " count '" + path + "'",
                                dir);
    EXPECT_EQ(r.status, 2) << r.err;
    for (const auto& left : std::filesystem::directory_iterator(dir))
        if (Has(left.path().filename().string(), "core")) ADD_FAILURE() << "left behind: " << left.path();
}

// The model reader's scratch files live in a private directory of the read,
// removed when it ends: after a good read as after a reader that crashed.
TEST(CliModelScratch, EveryReadLeavesTheTemporaryDirectoryAsItWas) {
    const std::string tmp = Path("tmpdir");
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const struct {
        std::string model;
        int status;
    } reads[] = {{kFtc08, 0}, {std::string(ORVELT_MODEL_DATA) + "/../damaged/step_reader_crash.stp", 2}};
    for (const auto& read : reads) {
        Result r = command_run::Run("TMPDIR='" + tmp + "' " + ORVELT_COMMAND + " count --no-cache '" + read.model + "'",
                                    model_fixtures::TempDir());
        EXPECT_EQ(r.status, read.status) << read.model << "\n" << r.err;
        for (const auto& left : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << left.path();
    }

    // SIGTERM while the model is being read: the directory goes with orvelt.
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        signal(SIGTERM, SIG_DFL);
        execl(ORVELT_COMMAND, ORVELT_COMMAND, "count", kFtc08.c_str(), "--json", "/dev/null", nullptr);
        _exit(127);
    }
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::is_empty(tmp) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(std::filesystem::is_empty(tmp)) << "the reader's directory never appeared";
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    for (const auto& left : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << left.path();
}

}  // namespace

// A model counted again comes from the cache, says so in one line and counts
// the same; --no-cache reads it again; a spoilt entry is read again, never
// trusted. Each test process has a cache of its own (command_run::Run).
TEST(CliModelCache, CountsAgainFromTheCacheAndNeverFromADamagedEntry) {
    const std::string model = std::string(ORVELT_MODEL_DATA) + "/nist_ftc_11_asme1_rb.stp";
    const std::string cached =
        "orvelt: " + model + ": read from the cache; --no-cache reads the file again\n";
    const std::filesystem::path cache = Path("cache/orvelt");
    std::filesystem::remove_all(cache);
    auto entries = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(cache)) found.push_back(e.path());
        return found;
    };

    Result first = Orvelt("count '" + model + "' --no-cache");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(std::filesystem::exists(cache)) << "--no-cache keeps nothing";
    Result read = Orvelt("count '" + model + "'");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");
    ASSERT_EQ(entries().size(), 1u);
    Result again = Orvelt("count '" + model + "'");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, cached);
    EXPECT_EQ(again.out, first.out);
    Result bypass = Orvelt("count '" + model + "' --no-cache");
    EXPECT_EQ(bypass.err, "");

    // Other reading options are another entry; other counting options are not.
    Result inch = Orvelt("count '" + model + "' --units inch");
    EXPECT_EQ(inch.err, "");
    EXPECT_EQ(entries().size(), 2u);
    Result digits = Orvelt("count '" + model + "' --digits 2");
    EXPECT_EQ(digits.err, cached);

    for (const auto& entry : entries()) {
        std::string bytes = Slurp(entry.string());
        bytes[bytes.size() - 3] ^= 0x01;
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
    }
    Result spoilt = Orvelt("count '" + model + "'");
    EXPECT_EQ(spoilt.status, 0);
    EXPECT_EQ(spoilt.err, "orvelt: " + model + ": its entry in the cache was damaged and is dropped; reading the file again\n");
    EXPECT_EQ(spoilt.out, first.out);
    EXPECT_EQ(Orvelt("count '" + model + "'").err, cached) << "kept again, whole";

    // A copy of the same bytes under another name is the same entry, and its
    // part is named by the file counted. An import reads the model's box, an
    // entry of its own: the original's import keeps it first.
    ASSERT_EQ(Orvelt("import '" + model + "' -o '" + Path("original.json") + "'").status, 0);
    const std::string copy = Path("copy of ftc11.step"), copied_part = Path("copy.json");
    std::filesystem::copy_file(model, copy, std::filesystem::copy_options::overwrite_existing);
    Result import = Orvelt("import '" + copy + "' -o '" + copied_part + "'");
    EXPECT_EQ(import.err, "orvelt: " + copy + ": read from the cache; --no-cache reads the file again\n");
    EXPECT_EQ(nlohmann::json::parse(Slurp(copied_part))["part"]["name"], "copy of ftc11");
    EXPECT_EQ(entries().size(), 3u);
}

// The reader opens the file it is given to open (the descriptor whose bytes
// the cache hashed), while the name given picks the reader, names the part
// and every message.
TEST(ModelReader, ReadsTheFileOpenedForIt) {
    const std::string model = std::string(ORVELT_MODEL_DATA) + "/nist_ftc_11_asme1_rb.stp";
    orvelt::model::ImportOptions options;
    options.read_from = model;
    orvelt::part::Part part = orvelt::model::ImportModel(Path("renamed.stp"), options, nullptr);
    EXPECT_EQ(part.name, "renamed");
    orvelt::part::Part direct = orvelt::model::ImportModel(model, orvelt::model::ImportOptions(), nullptr);
    EXPECT_EQ(part.objects.size(), direct.objects.size());
    EXPECT_EQ(part.holes.size(), direct.holes.size());
    options.read_from = Path("nothing here.stp");
    try {
        orvelt::model::ImportModel(Path("renamed.stp"), options, nullptr);
        ADD_FAILURE() << "read a missing file";
    } catch (const orvelt::model::ImportError& e) {
        EXPECT_EQ(std::string(e.what()), Path("renamed.stp") + ": no such file");
    }
}

// Several files and a folder in one command: each file's count as its own
// command gives it, under its name and in order; one table for all with the
// file and its unit first; a file that fails is named with its error while
// the others count, and the exit status says that one failed.
TEST(CliManyFiles, CountsEachFileAndJoinsTheirTables) {
    const std::string data = ORVELT_MODEL_DATA;
    const std::filesystem::path folder = Path("many");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(data + "/nist_ftc_11_asme1_rb.stp", folder / "b_ftc11.stp");
    std::filesystem::copy_file(kFtc08, folder / "a_ftc08.stp");
    std::ofstream(folder / "notes.txt") << "not a model";
    const std::string part = Path("ftc11.json");
    ASSERT_EQ(Orvelt("import '" + data + "/nist_ftc_11_asme1_rb.stp' -o '" + part + "'").status, 0);

    Result alone08 = Orvelt("count '" + (folder / "a_ftc08.stp").string() + "' --quiet --table '" + Path("a.csv") + "'");
    Result alone11 = Orvelt("count '" + part + "' --quiet --table '" + Path("b.csv") + "'");
    ASSERT_EQ(alone08.status, 0);
    ASSERT_EQ(alone11.status, 0);
    Result all = Orvelt("count '" + folder.string() + "' '" + part + "' --quiet --jobs 2 --table '" + Path("all.csv") + "'");
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "== " + (folder / "a_ftc08.stp").string() + " ==\n" + alone08.out + "\n== " +
                           (folder / "b_ftc11.stp").string() + " ==\n" + Orvelt("count '" + (folder / "b_ftc11.stp").string() + "' --quiet").out +
                           "\n== " + part + " ==\n" + alone11.out + "\n3 of 3 files counted, 23 holes\n");

    // The joined table: the header once, without units, after file and unit;
    // each file's rows in turn.
    std::istringstream table(Slurp(Path("all.csv")));
    std::string header, line;
    std::getline(table, header);
    EXPECT_EQ(header.rfind("file,unit,tag,hole,", 0), 0u) << header;
    EXPECT_FALSE(Has(header, "(inch)") || Has(header, "(mm)")) << header;
    int rows_08 = 0, rows_part = 0;
    while (std::getline(table, line)) {
        if (line.rfind((folder / "a_ftc08.stp").string() + ",inch,", 0) == 0) ++rows_08;
        if (line.rfind(part + ",mm,", 0) == 0) ++rows_part;
    }
    EXPECT_EQ(rows_08, 21);
    EXPECT_EQ(rows_part, 1);

    // A file that cannot be read: named with its error, the others counted.
    std::ofstream(folder / "c_broken.step") << "garbage";
    Result failing = Orvelt("count '" + folder.string() + "' --quiet");
    EXPECT_EQ(failing.status, 2);
    EXPECT_TRUE(Has(failing.err, (folder / "c_broken.step").string() + ": not a STEP file")) << failing.err;
    EXPECT_TRUE(Has(failing.err, (folder / "c_broken.step").string() + ": not counted (exit status 2)")) << failing.err;
    EXPECT_TRUE(Has(failing.out, "\n2 of 3 files counted, 22 holes\n")) << failing.out;

    // What one file's count writes does not join.
    for (const char* option : {"--svg x.svg", "--json x.json", "--jobs 0", "--table -"}) {
        Result refused = Orvelt("count '" + folder.string() + "' '" + part + "' " + option);
        EXPECT_EQ(refused.status, 2) << option;
        EXPECT_EQ(refused.out, "") << option;
    }
}

// The PMI check of the public AP242 files as `orvelt count --json` gives
// it: every diameter dimension with its own id, nominal, unit, tolerance
// and holes by tag; none of these good parts out of tolerance; no hole both
// dimensioned and undimensioned. --ascii reaches the section; an AP203 file
// of the same part says nothing of PMI.
TEST(CliModelPmi, EveryDiameterDimensionOfTheAp242Files) {
    struct Case {
        const char* file;
        std::vector<std::string> ids;  // the diameter dimensions with a value
    } cases[] = {
        {"nist_ctc_01_asme1_ap242-e1.stp", {"#120", "#121", "#122", "#123", "#124", "#125", "#128"}},
        {"nist_ftc_08_asme1_ap242-e1.stp",
         {"#12424", "#12470", "#12516", "#12562", "#12608", "#12654", "#12699", "#12744", "#12789"}},
    };
    for (const Case& c : cases) {
        std::string model = std::string(ORVELT_MODEL_DATA) + "/" + c.file, json = Path("pmi_record.json");
        Result r = Orvelt("count --no-cache '" + model + "' --quiet --json '" + json + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        nlohmann::json pmi = nlohmann::json::parse(Slurp(json))["pmi"];
        std::vector<std::string> ids;
        std::set<std::string> dimensioned;
        for (const auto& d : pmi["dimensions"]) {
            EXPECT_NE(d["status"], "out of tolerance") << c.file << " " << d["id"];
            EXPECT_NE(d["status"], "off nominal") << c.file << " " << d["id"];
            if (d["kind"] != "diameter") continue;
            for (const auto& tag : d["tags"]) dimensioned.insert(tag.get<std::string>());
            if (d["nominal"].is_null()) continue;
            ids.push_back(d["id"]);
            EXPECT_EQ(d["status"], "agrees") << c.file << " " << d["id"];
            EXPECT_TRUE(d["unit"] == "mm" || d["unit"] == "inch") << d["id"];
            EXPECT_NE(d["tolerance"], "none") << d["id"];
            EXPECT_FALSE(d["tags"].empty()) << d["id"];
            EXPECT_EQ(d["tags"].size(), d["holes"].size()) << d["id"];
        }
        EXPECT_EQ(ids, c.ids) << c.file;
        for (const auto& tag : pmi["undimensioned_tags"])
            EXPECT_FALSE(dimensioned.count(tag.get<std::string>())) << c.file << ": " << tag << " in both lists";

        Result ascii = Orvelt("count --no-cache '" + model + "' --quiet --ascii");
        ASSERT_EQ(ascii.status, 0) << ascii.err;
        size_t section = ascii.out.find("PMI check:");
        ASSERT_NE(section, std::string::npos) << ascii.out;
        for (const char* symbol : {"Ø", "±"})
            EXPECT_EQ(ascii.out.find(symbol, section), std::string::npos) << c.file << ": " << symbol;
    }
    Result ap203 = Orvelt("count --no-cache '" + std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_rd.stp'");
    ASSERT_EQ(ap203.status, 0) << ap203.err;
    EXPECT_FALSE(Has(ap203.out + ap203.err, "PMI")) << ap203.out << ap203.err;
}

namespace {

// A crash of the reader on a file's PMI never costs the file: it is read
// again without its PMI and counted, with one warning. (CTC-01 with one
// dimension's face usage pointing at an entity of another kind.)
TEST(CliModelPmi, AReaderCrashOnThePmiIsReadAgainWithoutIt) {
    const std::string source = std::string(ORVELT_MODEL_DATA) + "/nist_ctc_01_asme1_ap242-e1.stp";
    std::string text = Slurp(source);
    const std::string usage = "#237=GEOMETRIC_ITEM_SPECIFIC_USAGE('','DIMENSION',#289,#643,#854);";
    const std::size_t at = text.find(usage);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, usage.size(), "#237=GEOMETRIC_ITEM_SPECIFIC_USAGE('','DIMENSION',#289,#643,#1);");
    const std::string damaged = Path("pmi_crash.stp");
    std::ofstream(damaged, std::ios::binary) << text;
    Result count = Orvelt("count '" + damaged + "' --no-cache");
    EXPECT_EQ(count.status, 0) << count.err;
    EXPECT_TRUE(Has(count.err, "orvelt: warning: " + damaged +
                                   ": the PMI could not be read (the model reader crashed on it: "))
        << count.err;
    EXPECT_TRUE(Has(count.out, "同形数 4 重複数 4 同心数 1 直径 25.000 \n")) << count.out;
}

}  // namespace
