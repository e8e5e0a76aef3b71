// `orvelt count A.stp B.step parts/`: each file counted by a command of its
// own (a child process of this one, up to --jobs at a time), so that files
// are read and counted in parallel, a file that fails or crashes takes no
// other with it, and each file's count is exactly the one-file count. The
// summaries are printed in the order given, each under its file's name; the
// tables are joined into one with `file` and `unit` columns, from the rows
// each file's count hands back as data.
//
// The per-file counts die with this one, a signal that ends it is passed on
// to them and waited for, and their scratch folder goes with them
// (StartChildCommand). The table is written last, after standard output,
// and never over a file the count reads.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#  include <sys/wait.h>
#endif

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/dynamic_library.h"
#include "cli/output_files.h"
#include "hostsim/ascii_case.h"
#include "hostsim/sjis.h"
#include "model/model_files.h"
#include "report/table_rows.h"

namespace orvelt {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A part file or a model by its name, or a STEP file by its first line.
bool CountableFile(const fs::path& path) {
    return hostsim::LowerExtension(path.filename().string()) == ".json" || model::IsModelFile(path.string());
}

// The files of a folder to count, by name: its part and model files, not its
// subfolders. What has such a name but is no regular file (a link to
// nothing or a loop of links, a FIFO, a device) is counted all the same, so
// that its own count names it and says why it is not read, as for a file
// given by name.
std::vector<std::string> FilesOfFolder(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (it->is_directory(entry_ec) || !CountableFile(it->path())) continue;
        found.push_back(it->path().string());
    }
    if (ec) throw InputError(folder + ": the folder cannot be read (" + ec.message() + ")");
    std::sort(found.begin(), found.end());
    if (found.empty()) std::cerr << "orvelt: " << hostsim::EscapeControls(folder, false) << ": no part or model file in this folder\n";
    return found;
}

// The files to count: each file as given, and the files of each folder given.
std::vector<std::string> FilesToCount(const std::vector<std::string>& inputs) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (!fs::is_directory(input, ec)) {
            files.push_back(input);
            continue;
        }
        std::vector<std::string> found = FilesOfFolder(input);
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

#if !defined(_WIN32)

// The table, checked before any count starts: never one of the files to
// count, the plug-in, the model module or a library orvelt has loaded.
OutputFiles TableOutput(const Options& o, const std::vector<std::string>& files) {
    std::vector<OutputFiles::Read> reads = ReadsOfTheRun(o);
    for (const std::string& file : files) reads.push_back({"a file this count reads", file});
    OutputFiles outputs(reads);
    if (o.table) outputs.Add("--table", *o.table);
    return outputs;
}

// One file's count, as its command left it.
struct FileCount {
    std::string file;
    std::string out, err;   // what it printed
    bool has_rows = false;  // its hole table's rows came back
    TableRows rows;
    std::string table;      // its JSON table, when that is the table asked for
    int status = -1;        // its exit status; -1: it died
    int signal = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How the per-file counts are run: the command, the options they all get,
// the folder their outputs go to, the table's format.
struct CountSetup {
    std::string self;
    std::vector<std::string> options;
    std::string scratch;
    TableFormat format = TableFormat::Csv;

    std::string Base(std::size_t index) const { return scratch + "/" + std::to_string(index); }
};

// `orvelt count OPTIONS... --table-rows N.rows [--table N.table] -- FILE`:
// the file after `--`, so that a name beginning with a dash is a file.
std::vector<std::string> CountCommandLine(const CountSetup& setup, const std::string& file, std::size_t index) {
    std::vector<std::string> argv = {setup.self, "count"};
    argv.insert(argv.end(), setup.options.begin(), setup.options.end());
    const std::string base = setup.Base(index);
    argv.insert(argv.end(), {"--table-rows", base + ".rows"});
    if (setup.format == TableFormat::Json) argv.insert(argv.end(), {"--table", base + ".table", "--table-format", "json"});
    argv.insert(argv.end(), {"--", file});
    return argv;
}

// What the count of file `index` left, once it ended with `status`.
void CollectCount(const CountSetup& setup, std::size_t index, int status, FileCount* c) {
    const std::string base = setup.Base(index);
    c->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    c->out = ReadFile(base + ".out");
    c->err = ReadFile(base + ".err");
    Json rows = Json::parse(ReadFile(base + ".rows"), nullptr, false);
    c->has_rows = !rows.is_discarded() && TableRowsFromJson(rows, &c->rows);
    if (setup.format == TableFormat::Json) c->table = ReadFile(base + ".table");
}

// A progress line on a terminal: files done and holes found so far.
void ShowProgress(std::size_t done, std::size_t total, std::size_t holes, bool terminal) {
    if (!terminal) return;
    std::cerr << "\rcounting: " << done << " of " << total << " files done, " << holes << " holes so far"
              << (done == total ? "\n" : "") << std::flush;
}

// Counts every file, `jobs` at a time, with a progress line.
std::vector<FileCount> CountEach(const std::vector<std::string>& files, const CountSetup& setup, std::size_t jobs) {
    std::vector<FileCount> counts(files.size());
    std::vector<std::pair<pid_t, std::size_t>> running;  // process, file index
    std::size_t next = 0, done = 0, holes = 0;
    const bool terminal = StderrIsTerminal();
    ShowProgress(0, files.size(), 0, terminal);
    while (done < files.size()) {
        for (; next < files.size() && running.size() < jobs; ++next) {
            counts[next].file = files[next];
            const std::string base = setup.Base(next);
            pid_t pid = StartChildCommand(CountCommandLine(setup, files[next], next), base + ".out", base + ".err");
            if (pid < 0) {
                counts[next].err = "orvelt: " + hostsim::EscapeControls(files[next], false) + ": cannot start its count\n";
                ++done;
            } else {
                running.push_back({pid, next});
            }
        }
        if (running.empty()) continue;
        int status = 0;
        pid_t ended = WaitChildCommand(&status);
        if (ended < 0) break;
        auto at = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.first == ended; });
        if (at == running.end()) continue;
        FileCount& c = counts[at->second];
        CollectCount(setup, at->second, status, &c);
        running.erase(at);
        holes += c.rows.rows.size();
        ++done;
        ShowProgress(done, files.size(), holes, terminal);
    }
    return counts;
}

// In the order given: each file's summary under its name, what went wrong
// with the files that failed, and the totals. The exit status: the worst of
// the files'.
int ReportCounts(const std::vector<FileCount>& counts) {
    int worst = kExitDone;
    std::size_t failed = 0, holes = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const FileCount& c = counts[i];
        std::cout << (i ? "\n" : "") << "== " << hostsim::EscapeControls(c.file, false) << " ==\n" << c.out;
        std::cerr << c.err;
        holes += c.rows.rows.size();
        if (c.status == kExitDone) continue;
        ++failed;
        worst = std::max(worst, c.status < 0 ? kExitInternal : c.status);
        std::cerr << "orvelt: " << hostsim::EscapeControls(c.file, false) << ": not counted ("
                  << (c.signal ? "its count ended by signal " + std::to_string(c.signal)
                               : "exit status " + std::to_string(c.status))
                  << ")\n";
    }
    std::cout << "\n" << counts.size() - failed << " of " << counts.size() << " files counted, " << holes << " holes\n";
    return worst;
}

// One CSV table of every file's rows: `file` and `unit` first (the files may
// state their lengths in different units, so no column name carries one),
// then every column any file's table has, in the order they first appear; a
// file's row is empty in the columns its table has not (the PMI columns of
// a file without PMI).
std::string JoinedCsv(const std::vector<FileCount>& counts) {
    TableRows joined;
    joined.columns = {{"file"}, {"unit"}};
    auto column_of = [&](const std::string& name) {
        for (std::size_t i = 0; i < joined.columns.size(); ++i)
            if (joined.columns[i].name == name) return i;
        joined.columns.push_back({name});
        return joined.columns.size() - 1;
    };
    std::vector<std::vector<std::size_t>> places(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (const TableColumn& c : counts[i].rows.columns) places[i].push_back(column_of(c.name));
    const std::size_t tag = column_of("tag");
    for (std::size_t i = 0; i < counts.size(); ++i) {
        for (const auto& row : counts[i].rows.rows) {
            std::vector<std::string> line(joined.columns.size());
            line[0] = counts[i].file;
            line[1] = counts[i].rows.unit;
            for (std::size_t k = 0; k < row.size(); ++k) line[places[i][k]] = row[k];
            joined.rows.push_back(std::move(line));
        }
        // A file counted with no hole still has its row, so that the table
        // accounts for every file (one that failed is named on stderr).
        const FileCount& c = counts[i];
        if (c.rows.rows.empty() && (c.status == kExitDone || c.status == kExitNothingCounted)) {
            std::vector<std::string> line(joined.columns.size());
            line[0] = c.file;
            line[1] = c.rows.unit;
            line[tag] = "0 holes";
            joined.rows.push_back(std::move(line));
        }
    }
    for (auto& line : joined.rows) line.resize(joined.columns.size());
    return CsvText(joined);
}

// One JSON table: an array of {file, table}, each file's own JSON table.
std::string JoinedJson(const std::vector<FileCount>& counts) {
    Json files = Json::array();
    for (const FileCount& c : counts) {
        Json table = Json::parse(c.table, nullptr, false);
        if (c.table.empty() || table.is_discarded()) continue;
        files.push_back({{"file", c.file}, {"table", std::move(table)}});
    }
    return files.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

#endif

}  // namespace

int CountManyFiles(const Options& o) {
    std::vector<std::string> files = FilesToCount(o.inputs);
    if (files.empty()) throw InputError("no file to count");
#if defined(_WIN32)
    throw InputError("this build counts one file per command: " + files.front() + ", ... (" +
                     std::to_string(files.size()) + " files)");
#else
    OutputFiles outputs = TableOutput(o, files);
    CountSetup setup;
    setup.self = ExecutableDir() + "/orvelt";
    setup.options = o.pass_on;
    setup.format = o.table_format.value_or(TableFormat::Csv);
    setup.scratch = MakeTemporaryDirectory("orvelt-files-");
    if (setup.scratch.empty()) throw InputError("cannot make a temporary folder for the files' counts");
    struct Cleanup {
        std::string dir;
        ~Cleanup() { RemoveTemporaryDirectory(dir); }
    } cleanup{setup.scratch};
    std::size_t jobs = o.jobs > 0 ? static_cast<std::size_t>(o.jobs) : std::max(1u, std::thread::hardware_concurrency());

    std::vector<FileCount> counts = CountEach(files, setup, jobs);
    int status = ReportCounts(counts);
    // Standard output first: a report that could not be written changes no file.
    FinishStandardOutput();
    if (o.table) {
        outputs.Set("--table", setup.format == TableFormat::Json ? JoinedJson(counts) : JoinedCsv(counts));
        CommitOutputs(outputs);
    }
    return status;
#endif
}

}  // namespace orvelt
