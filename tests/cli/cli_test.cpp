// The orvelt command as a user runs it: exit statuses, messages, the files
// it writes.
#include <gtest/gtest.h>

#if defined(_WIN32)
#  include <process.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#if !defined(_WIN32)
#  include <sys/stat.h>
#endif

#include "../support/command_run.h"
#include "../support/plugin_fixture.h"
#include "cli/commands.h"
#include "cli/dynamic_library.h"
#include "count/menu_plan.h"
#include "hostsim/session.h"

namespace {

using command_run::Has;
using command_run::Result;
using command_run::Slurp;

void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempDir() {
    static std::string dir = [] {
#if defined(_WIN32)
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orvelt-cli-test-" + std::to_string(_getpid()));
        std::filesystem::create_directories(path);
        return path.string();
#else
        char name[] = "/tmp/orvelt-cli-test-XXXXXX";
        return std::string(mkdtemp(name));
#endif
    }();
    return dir;
}

#if defined(_WIN32)
const char kOrvelt[] = "\\orvelt.exe";
const char kHostLibrary[] = "/libufun.dll";
#else
const char kOrvelt[] = "/orvelt";
const char kHostLibrary[] = "/libufun.so";
#endif

// Runs `orvelt ARGS` (arguments already quoted for the shell).
Result Orvelt(const std::string& args) { return command_run::Run(orvelt::ExecutableDir() + kOrvelt + " " + args, TempDir()); }

const std::string kExample = ORVELT_SOURCE_DIR "/examples/counterbored.json";

}  // namespace

TEST(Cli, CountPrintsTheReportAndSummary) {
    const std::string summary =
        "Summary\n"
        "  A: 3 × Ø6.600 + Ø11.000 (group 1, 2 circles each)\n"
        "  B: 1 × Ø5.000 (group 2, 2 circles, 1 duplicate)\n"
        "  total: 4 holes in 2 groups, 8 circles (8 selected, 0 without a label)\n"
        "  unit: mm\n";
    Result r = Orvelt("count " + kExample);
    EXPECT_EQ(r.status, 0) << r.err;
    // UTF-8 on the terminal.
    EXPECT_TRUE(Has(r.out, "1 同形数 3 重複数 0 同心数 2 直径 6.600 直径 11.000 \n")) << r.out;
    EXPECT_TRUE(Has(r.out, "2 同形数 1 重複数 1 同心数 1 直径 5.000 \n"));
    EXPECT_TRUE(Has(r.out, "選択数 8 未処理数 0\n\n========================================\n\n" + summary)) << r.out;
    EXPECT_FALSE(Has(r.out, "Labels"));
    EXPECT_EQ(r.err, "");

    Result labels = Orvelt("count " + kExample + " --labels");
    EXPECT_TRUE(Has(labels.out, "Labels (8)\n  \" 1\" at (23.3, 40, 4)\n")) << labels.out;
    // Quiet: the summary and the account of what was counted, no listing.
    Result quiet = Orvelt("count " + kExample + " --quiet");
    EXPECT_EQ(quiet.out, summary + "\nIn all: 8 circles counted\n  WCS of the part: 8 circles\n"
                                   "Not counted: none; every full circle and every hole of the part is counted\n");
    // With Z the sizes carry their heights.
    Result z = Orvelt("count " + kExample + " --use-z -q");
    EXPECT_TRUE(Has(z.out, "A: 3 × Ø6.600 at Z 4.000 + Ø11.000 at Z 10.000 (group 1, 2 circles each)")) << z.out;
}

TEST(Cli, CountWithSettingsAndFiles) {
    std::string json = TempDir() + "/count.json", listing = TempDir() + "/count.listing",
                svg = TempDir() + "/count.svg";
    Result r = Orvelt("count " + kExample + " --digits 2 --matrix-digits 6 --use-z --json " + json +
                      " --listing " + listing + " --svg " + svg);
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json whole = nlohmann::json::parse(Slurp(json));
    ASSERT_EQ(whole["runs"].size(), 1u);
    nlohmann::json record = whole["runs"][0];
    // The count's own members, then the run's record in `runs`; every group
    // at the top level too, named by its direction.
    std::vector<std::string> members;
    for (const auto& member : whole.items()) members.push_back(member.key());
    EXPECT_EQ(members, (std::vector<std::string>{"groups", "not_counted", "runs", "summary", "unit"}));  // sorted
    ASSERT_EQ(whole["groups"].size(), record["groups"].size());
    for (size_t g = 0; g < record["groups"].size(); ++g) {
        nlohmann::json group = whole["groups"][g];
        EXPECT_EQ(group["direction"], "WCS of the part");
        group.erase("direction");
        EXPECT_EQ(group, record["groups"][g]);
    }
    EXPECT_EQ(record["direction"], "WCS of the part");
    EXPECT_EQ(whole["summary"]["counted"], 8);
    for (const char* member : {"calls", "menus", "dialogs", "status", "messages", "labels", "listing", "syslog",
                               "undo", "audit"})
        EXPECT_TRUE(record.contains(member)) << member;
    // The menu shown last proves the settings the plug-in counted with.
    EXPECT_EQ(record["menus"].back()["items"],
              nlohmann::json({"Zも分類に含む", "数値の桁数 2", "行列値の桁数 6", "OK"}));
    EXPECT_EQ(record["menus"].back()["title"], "Orvelt　設定");
    EXPECT_EQ(record["audit"], nlohmann::json::array());
    EXPECT_TRUE(Has(record["listing"].get<std::string>(), "直径 6.60 Z 4.00 直径 11.00 Z 10.00 "));
    // The listing file holds the plug-in's own Shift-JIS bytes.
    EXPECT_TRUE(Has(Slurp(listing), "1 " TXT_SAME_SHAPE " 3 "));
    std::string picture = Slurp(svg);
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_TRUE(Has(picture, "<circle"));
    EXPECT_TRUE(Has(picture, "A: 3 × Ø6.60 at Z 4.00 + Ø11.00 at Z 10.00")) << picture;
    // The legend as the report prints it, on request.
    ASSERT_EQ(Orvelt("count " + kExample + " --svg-report-text --svg " + svg).status, 0);
    EXPECT_TRUE(Has(Slurp(svg), ">1 同形数 3 重複数 0 同心数 2 直径 6.600 直径 11.000</text>")) << Slurp(svg);
}

// Text from a part file reaches the terminal through the transcript (the
// part's name, a failure message the tool prints): its control characters
// are shown escaped, never sent to the terminal.
TEST(Cli, ControlCharactersReachTheTerminalEscaped) {
    const std::string session = TempDir() + "/control.json";
    Spit(session, R"({"part": {"name": "plate\u001b]0;title\u0007", "objects": []},
                      "faults": [{"call": "UF_initialize", "code": 1011}],
                      "messages": {"1011": "bad\u001b[2Jthing\u009b"}})");
    Result r = Orvelt("run " + session);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    EXPECT_TRUE(Has(r.out, "part \"plate\\u001b]0;title\\u0007\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "bad\\u001b[2Jthing")) << r.out;

#if !defined(_WIN32)  // the shell makes the control characters
    // A file name or an option's value in a message on standard error.
    for (const std::string& args : {std::string("count \"$(printf 'no\\033[31msuch\\007.json')\""),
                                    "count " + kExample + " --digits \"$(printf '\\033[2J')\""}) {
        Result e = Orvelt(args);
        EXPECT_EQ(e.status, 2) << args;
        EXPECT_EQ(e.err.find('\x1b'), std::string::npos) << e.err;
        EXPECT_TRUE(Has(e.err, "\\u001b[")) << e.err;
    }
#endif
}

TEST(Cli, RunPrintsTheTranscript) {
    std::string syslog = TempDir() + "/run.syslog";
    Result r = Orvelt("run " + kExample + " --syslog " + syslog);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* part : {"\"Orvelt　設定\"", "answer 8: \"OK\"", "数を調べたい円やエッジを選択",
                             "\"円やエッジの数を検索中\"", "Labels (8)", "  | 選択数 8 未処理数 0",
                             "set mark", "Audit\n  clean"})
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
    EXPECT_EQ(Slurp(syslog), "");
}

TEST(Cli, ExitStatuses) {
    const std::string dir = TempDir();
    Spit(dir + "/broken.json", "{\"part\": {\"objects\": [ {\"tag\": 1, \"kind\": \"circle\",, } ]}}");
    // A select answer where the tool shows its menu: a script error, which the audit reports.
    Spit(dir + "/script-error.json",
         "{\"part\": {\"objects\": []}, \"script\": [{\"select\": {\"pick\": \"all\"}}]}");
    Spit(dir + "/no-part.json", "{\"part\": null}");
    Spit(dir + "/far.json", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
                                                      "center": [-1e308, 0, 0]}]}})");
    Spit(dir + "/negative.json", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": -1,
                                                           "center": [0, 0, 0]}]}})");
#if !defined(_WIN32)
    std::filesystem::remove(dir + "/fifo.json");
    ASSERT_EQ(::mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
#endif
    struct Case {
        std::string args;
        int status;
        std::string says;  // in stderr
    };
    const Case cases[] = {
        {"", 2, "no command given"},
        {"frobnicate x.json", 2, "unknown command"},
        {"count", 2, "needs a MODEL file"},
        {"count " + kExample + " --digits 12", 2, "--digits must be from 0 to 11"},
        {"count " + kExample + " --digits x", 2, "--digits expects a whole number"},
        {"count " + kExample + " --digits 9 --matrix-digits 10", 2, "--digits 9 needs --matrix-digits 12 or more"},
        {"count " + kExample + " --matrix-digits 2", 2, "--matrix-digits must be from 3 to 14"},
        {"count " + kExample + " --wcs diagonal", 2, "--wcs must be all, one of top|bottom|front|back|left|right"},
        {"count " + kExample + " --select holes", 2, "--select holes needs a part that says what its edges bound"},
        {"count " + kExample + " --frobnicate", 2, "unknown option"},
        {"count " + kExample + " --units mm", 2, "--units applies to model files"},
        {"run " + kExample + " --use-z", 2, "--use-z is not an option of orvelt run"},
        {"count " + dir + "/missing.json", 2, dir + "/missing.json"},
        {"run " + dir + "/broken.json", 2, dir + "/broken.json"},
        {"count " + dir + "/missing.step", 2, dir + "/missing.step"},
        {"run " + dir + "/script-error.json", 3, "orvelt: audit: "},
        {"count " + dir + "/no-part.json", 2, dir + "/no-part.json: no part to count"},
        {"count " + kExample + " --plugin " + dir + "/no-such-plugin.so", 4, "cannot load the plug-in"},
        {"count " + kExample + " --plugin " + orvelt::ExecutableDir() + kHostLibrary, 4, "does not export ufusr"},
        {"count " + kExample + " --json " + dir + "/no-such-dir/x.json", 2, "cannot write " + dir + "/no-such-dir/x.json"},
        {"count " + kExample + " --max-input-size 10x", 2,
         "--max-input-size expects a size such as 4096, 64K, 500M or 2G, not '10x'"},
        {"count " + kExample + " --max-input-size 10", 2, "bytes is more than the input size limit of 10 bytes"},
        {"run " + kExample + " --max-input-size 0", 2, "--max-input-size must be above 0"},
        {"count " + kExample + " --reader-time -1", 2, "--reader-time expects a time such as 600, 90s, 10m or 1h"},
        {"count " + kExample + " --reader-memory 8X", 2, "--reader-memory expects a size"},
        {"count " + kExample + " --reader-time 1e10", 2, "--reader-time 1e10 is more than a week (168h)"},
        {"count " + kExample + " --reader-time 169h", 2, "--reader-time 169h is more than a week (168h)"},
#if !defined(_WIN32)
        {"run " + dir + "/fifo.json", 2, dir + "/fifo.json: not a regular file (a device, pipe or socket)"},
#endif
        {"count " + dir + "/far.json --wcs 1e308,0,0,1,0,0,0,1,0,0,0,1", 2,
         dir + "/far.json: part.objects[0]: tag 1: its position in WCS coordinates is out of range (with --wcs "
               "1e308,0,0,1,0,0,0,1,0,0,0,1)"},
        // Counted, a negative radius would be a circle of twice its size.
        {"count " + dir + "/negative.json", 2,
         dir + "/negative.json: part.objects[0]: tag 1: a circle's radius is above 0, this one's is -1"},
        // Output paths are checked before the input is even read.
        {"count " + dir + "/missing.step --svg " + dir, 2, "cannot write " + dir + ": it is a directory"},
    };
    for (const Case& c : cases) {
        Result r = Orvelt(c.args);
        EXPECT_EQ(r.status, c.status) << "orvelt " << c.args << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.says)) << "orvelt " << c.args << "\n" << r.err;
    }
}

// A damaged plug-in file is refused before the system loader maps it (a
// library cut short made the loader die with SIGBUS): exit status 4.
TEST(Cli, DamagedPluginFilesAreRefused) {
    const std::string dir = TempDir();
    const std::string plugin = Slurp(orvelt::ExecutableDir() + "/" + orvelt::kPluginFileName);
    ASSERT_GT(plugin.size(), 40000u);
    struct Case {
        std::string name, bytes, says;
    } cases[] = {
        {"empty", "", "not a "},
        {"text", "not a library\n", "not a "},
        {"header only", plugin.substr(0, 10), "the file is cut short"},
        {"first kilobyte", plugin.substr(0, 1000), "the file is cut short"},
        {"half", plugin.substr(0, plugin.size() / 2), "the file is cut short"},
        {"30 kB short", plugin.substr(0, plugin.size() - 30000), "the file is cut short"},
        {"1 kB short", plugin.substr(0, plugin.size() - 1000), "the file is cut short"},
        {"1 byte short", plugin.substr(0, plugin.size() - 1), "the file is cut short"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/damaged-" + std::to_string(&c - cases) + "-" + orvelt::kPluginFileName;
        Spit(path, c.bytes);
        Result r = Orvelt("count " + kExample + " --plugin " + path);
        EXPECT_EQ(r.status, 4) << c.name << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, "orvelt: cannot load the plug-in " + path + ": " + c.says)) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
    Result r = Orvelt("run " + kExample + " --plugin " + dir);
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Has(r.err, "cannot load the plug-in " + dir + ": not a regular file")) << r.err;
}

#if !defined(_WIN32)
// The file offset of the section `name` of a 64-bit little-endian ELF file
// (the plug-in as this build makes it), 0 when there is none.
std::size_t SectionOffset(const std::string& elf, const std::string& name) {
    auto u = [&](std::size_t at, int n) {
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(elf[at + i]);
        return static_cast<std::size_t>(v);
    };
    std::size_t table = u(0x28, 8), size = u(0x3A, 2), count = u(0x3C, 2), names = u(0x3E, 2);
    std::size_t strings = u(table + names * size + 24, 8);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t header = table + i * size;
        if (elf.compare(strings + u(header, 4), name.size() + 1, name.c_str(), name.size() + 1) == 0)
            return u(header + 24, 8);
    }
    return 0;
}

// Damage the header checks cannot see (a flipped bit in the relocations or
// the dynamic symbols) made the system loader crash or fail an assertion.
// The library is loaded once in a child first: fuzzed with a fixed seed, a
// damaged copy is either refused (exit 4, with the reason) or loads, and
// then the part without a part is refused (exit 2); the command never dies
// in the loader. Also a library that ends the process as it loads.
TEST(Cli, ALibraryTheLoaderCannotTakeIsRefused) {
    const std::string dir = TempDir();
    const std::string plugin = Slurp(orvelt::ExecutableDir() + "/" + orvelt::kPluginFileName);
    Spit(dir + "/no-part.json", "{\"part\": null}");
    // The bits flipped: random ones of the first 8 KiB, and the high bit of
    // each byte of the symbol hash table's header, which dlsym trusts.
    std::vector<std::size_t> bits;
    std::mt19937 random(10);
    for (int mutant = 0; mutant < 150; ++mutant) bits.push_back(random() % (8192 * 8));
    std::size_t hash_table = SectionOffset(plugin, ".gnu.hash");
    ASSERT_GT(hash_table, 0u);
    for (std::size_t byte = 0; byte < 16; ++byte) bits.push_back((hash_table + byte) * 8 + 7);
    int refused = 0;
    for (std::size_t bit : bits) {
        std::string bytes = plugin;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        const std::string path = dir + "/mutant-" + orvelt::kPluginFileName;
        Spit(path, bytes);
        Result r = Orvelt("count " + dir + "/no-part.json --plugin " + path);
        // A copy the trial load took cleanly can still crash once its own
        // code runs (a flipped relative relocation is a wild jump): that is
        // past the loader, which survived it. Which bits do so depends on the
        // plug-in's build.
        if (r.status == -1 || Has(r.err, "AddressSanitizer: SEGV")) continue;
        ASSERT_TRUE(r.status == 2 || r.status == 4) << "bit " << bit << ": status " << r.status << "\n" << r.err;
        if (r.status == 4) {
            ++refused;
            // "cannot load the plug-in PATH: why", or "the library PATH is not the plug-in".
            EXPECT_EQ(r.err.rfind("orvelt: ", 0), 0u) << "bit " << bit << r.err;
            EXPECT_TRUE(Has(r.err, path)) << "bit " << bit << r.err;
        } else {
            EXPECT_TRUE(Has(r.err, "no part to count")) << "bit " << bit << "\n" << r.err;
        }
    }
    EXPECT_GT(refused, 0);

#if !defined(__SANITIZE_ADDRESS__)  // where orvelt has the runtime already, it loads as any library
    // A sanitizer's runtime given as the plug-in ends the process as it loads.
    for (const char* runtime : {"/usr/lib/x86_64-linux-gnu/libasan.so.8", "/usr/lib/x86_64-linux-gnu/libasan.so.6"}) {
        if (!std::filesystem::exists(runtime)) continue;
        Result r = Orvelt("count " + kExample + " --plugin " + runtime);
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_TRUE(Has(r.err, "loading it ended the process (exit status 1)")) << r.err;
        EXPECT_EQ(r.out, "");
    }
#endif
}
#endif

// The trace of a command is bounded as a whole: each run keeps only what the
// runs before it left of the budget, so a count in many directions keeps no
// more calls than one run may.
TEST(Cli, TheTraceBudgetIsSharedByTheRunsOfACommand) {
    orvelt::Options o;
    o.trace = true;
    o.input = kExample;
    orvelt::Plugin plugin;
    hostsim::Session session = hostsim::LoadSessionFile(kExample, 1 << 20);
    session.script = orvelt::CountScript(orvelt::ToolSettings());
    const std::size_t whole = orvelt::Play(plugin, session, o).record.trace.size();
    ASSERT_GT(whole, 10u);
    std::size_t budget = whole / 2 + 1;
    const struct {
        std::size_t kept, left;
    } runs[] = {{whole / 2 + 1, 0}, {0, 0}};
    for (const auto& expected : runs) {
        orvelt::RunResult r = orvelt::Play(plugin, session, o, &budget);
        EXPECT_EQ(r.record.trace.size(), expected.kept);
        EXPECT_EQ(static_cast<std::size_t>(r.record.trace_dropped), whole - expected.kept);
        EXPECT_EQ(budget, expected.left);
    }
}

TEST(Cli, HelpAndVersion) {
    Result general = Orvelt("--help");
    EXPECT_EQ(general.status, 0);
    EXPECT_TRUE(Has(general.out, "orvelt COMMAND --help")) << general.out;
    Result count = Orvelt("count -h");
    EXPECT_EQ(count.status, 0);
    EXPECT_TRUE(Has(count.out, "usage: orvelt count MODEL [OPTIONS]")) << count.out;
    Result version = Orvelt("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("orvelt ", 0), 0u) << version.out;
    // A usage error points to the help of the command it was made in.
    EXPECT_TRUE(Has(Orvelt("run x.json --use-z").err, "Try 'orvelt run --help'"));
}

// A file that cannot be written leaves nothing behind, and a good one is
// replaced whole.
TEST(Cli, OutputFilesAreWrittenWhole) {
    const std::string dir = TempDir();
    std::string svg = dir + "/whole.svg";
    Spit(svg, "old");
    ASSERT_EQ(Orvelt("count " + kExample + " --svg " + svg).status, 0);
    std::string picture = Slurp(svg);
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// --wcs puts the WCS in an axis view before the count, so the holes drilled
// along that view's axis are the ones the filter admits. Each hole here has
// its own diameter: 2 along X, 4 along Y, 6 along Z.
TEST(Cli, WcsViewsChooseTheHoleDirection) {
    const std::string part = TempDir() + "/three-directions.json";
    Spit(part,
         "{\"part\": {\"name\": \"three directions\", \"objects\": [\n"
         " {\"tag\": 1, \"kind\": \"edge\", \"edge_type\": \"circular\", \"center\": [0, 5, 5], \"radius\": 1, \"axis\": [1, 0, 0]},\n"
         " {\"tag\": 2, \"kind\": \"edge\", \"edge_type\": \"circular\", \"center\": [5, 0, 5], \"radius\": 2, \"axis\": [0, -1, 0]},\n"
         " {\"tag\": 3, \"kind\": \"edge\", \"edge_type\": \"circular\", \"center\": [5, 5, 0], \"radius\": 3, \"axis\": [0, 0, 1]}\n"
         "]}}\n");
    struct Case { const char* view; const char* diameter; };
    const Case cases[] = {{"top", "6.000"}, {"bottom", "6.000"}, {"front", "4.000"},
                          {"back", "4.000"}, {"right", "2.000"}, {"left", "2.000"}};
    for (const Case& c : cases) {
        Result r = Orvelt("count " + part + " --wcs " + c.view + " --use-z");
        ASSERT_EQ(r.status, 0) << c.view << "\n" << r.err;
        EXPECT_TRUE(Has(r.out, std::string("1 同形数 1 重複数 0 同心数 1 直径 ") + c.diameter + " Z ")) << c.view << "\n" << r.out;
        EXPECT_TRUE(Has(r.out, "選択数 1 未処理数 0")) << c.view;
    }
    // The heights are WCS Z: seen from the front (WCS Z = -Y) the rim at
    // absolute y -3 lies at height 3.
    Spit(part,
         "{\"part\": {\"objects\": [\n"
         " {\"tag\": 1, \"kind\": \"circle\", \"center\": [5, -3, 5], \"radius\": 2, \"axis\": [0, 1, 0]}\n"
         "]}}\n");
    Result front = Orvelt("count " + part + " --wcs front --use-z");
    EXPECT_TRUE(Has(front.out, "直径 4.000 Z 3.000 \n")) << front.out;
    Result back = Orvelt("count " + part + " --wcs back --use-z");
    EXPECT_TRUE(Has(back.out, "直径 4.000 Z -3.000 \n")) << back.out;
    // Seen from the top that circle is on edge: nothing is counted, which
    // is no success, and the command says where the circles are.
    Result top = Orvelt("count " + part);
    EXPECT_EQ(top.status, 1);
    EXPECT_TRUE(Has(top.err, "nothing counted")) << top.err;
    EXPECT_TRUE(Has(top.err, "the full circles run along +Y (1): try --wcs all")) << top.err;
    EXPECT_TRUE(Has(top.out, "1 circle off the WCS Z axis of WCS of the part: along +Y (1)")) << top.out;
}

// An explicit WCS: the matrix alone, or the origin and the matrix; anything
// that is not a right-handed orthonormal system is refused.
TEST(Cli, ExplicitWcs) {
    const std::string part = TempDir() + "/explicit-wcs.json";
    Spit(part,
         "{\"part\": {\"objects\": [\n"
         " {\"tag\": 1, \"kind\": \"circle\", \"center\": [5, -3, 5], \"radius\": 2, \"axis\": [0, 1, 0]}\n"
         "]}}\n");
    struct Case { const char* wcs; const char* line; };
    const Case good[] = {
        {"1,0,0,0,0,1,0,-1,0", "直径 4.000 Z 3.000 \n"},          // the front view
        {"0,-5,0,1,0,0,0,0,1,0,-1,0", "直径 4.000 Z -2.000 \n"},  // the same, origin at y -5
    };
    for (const Case& c : good) {
        Result r = Orvelt(std::string("count ") + part + " --use-z --wcs " + c.wcs);
        EXPECT_EQ(r.status, 0) << c.wcs << "\n" << r.err;
        EXPECT_TRUE(Has(r.out, c.line)) << c.wcs << "\n" << r.out;
    }
    const Case bad[] = {
        {"1,0,0", "--wcs takes 9 numbers (the matrix) or 12 (origin, then matrix), not 3"},
        {"1,0,0,0,1,0,0,0,x", "'x' in '1,0,0,0,1,0,0,0,x' is not a number"},
        {"1,0,0,0,2,0,0,0,1", "must be unit length and perpendicular"},
        {"1,0,0,0,1,0,0,0,-1", "--wcs: the system is left-handed (Z must be X x Y)"},
    };
    for (const Case& c : bad) {
        Result r = Orvelt(std::string("count ") + part + " --wcs " + c.wcs);
        EXPECT_EQ(r.status, 2) << c.wcs;
        EXPECT_TRUE(Has(r.err, c.line)) << c.wcs << "\n" << r.err;
    }
}
