// `orvelt count A.stp B.step parts/`: each file counted by a command of its
// own (a child process of this one, up to --jobs at a time), so that files
// are read and counted in parallel, a file that fails or crashes takes no
// other with it, and each file's count is exactly the one-file count. The
// summaries are printed in the order given, each under its file's name; the
// tables are joined into one with a `file` column.
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>
extern char** environ;
#endif

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/dynamic_library.h"
#include "cli/output_files.h"
#include "hostsim/sjis.h"
#include "model/model_files.h"

namespace orvelt {

namespace {

namespace fs = std::filesystem;

bool CountableFile(const fs::path& path) {
    std::string name = path.filename().string();
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".json" || hostsim::IsModelFile(name);
}

// The files to count: each file as given, and the part and model files of
// each folder given (not its subfolders), by name.
std::vector<std::string> FilesToCount(const std::vector<std::string>& inputs) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (!fs::is_directory(input, ec)) {
            files.push_back(input);
            continue;
        }
        std::vector<std::string> found;
        for (fs::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && CountableFile(it->path())) found.push_back(it->path().string());
        if (ec) throw InputError(input + ": the folder cannot be read (" + ec.message() + ")");
        std::sort(found.begin(), found.end());
        if (found.empty()) std::cerr << "orvelt: " << input << ": no part or model file in this folder\n";
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

#if !defined(_WIN32)

// One file's count, as its command left it.
struct FileCount {
    std::string file;
    std::string out, err;  // what it printed
    std::string table;     // its hole table, when one was asked for
    int status = -1;       // its exit status; -1: it died
    int signal = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A CSV field as the table writes one: quoted when it must be.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The records of a CSV text (a quoted field may hold line breaks), each with
// its line end.
std::vector<std::string> CsvRecords(const std::string& text) {
    std::vector<std::string> records;
    std::string record;
    bool quoted = false;
    for (char c : text) {
        record += c;
        if (c == '"') quoted = !quoted;
        if (c == '\n' && !quoted) {
            records.push_back(record);
            record.clear();
        }
    }
    if (!record.empty()) records.push_back(record + "\n");
    return records;
}

// A table's header without the length unit its column names carry ("x
// (inch)" is "x"), and that unit: the files of one table may state their
// lengths in different units, so the unit is a column of its own.
std::string WithoutUnits(const std::string& header, std::string* unit) {
    std::string plain = header;
    for (const char* u : hostsim::kLengthUnits) {
        const std::string mark = std::string(" (") + u + ")";
        for (std::size_t at; (at = plain.find(mark)) != std::string::npos;) {
            *unit = u;
            plain.erase(at, mark.size());
        }
    }
    return plain;
}

// One table of every file's: CSV with the columns `file` and `unit` first,
// or JSON as an array of {file, table}.
std::string JoinedTable(const std::vector<FileCount>& counts, TableFormat format) {
    if (format == TableFormat::Json) {
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        for (const FileCount& c : counts) {
            if (c.table.empty()) continue;
            nlohmann::ordered_json table = nlohmann::ordered_json::parse(c.table, nullptr, false);
            if (table.is_discarded()) continue;
            files.push_back({{"file", c.file}, {"table", std::move(table)}});
        }
        return files.dump(2) + "\n";
    }
    std::string joined;
    bool header = false;
    for (const FileCount& c : counts) {
        std::vector<std::string> records = CsvRecords(c.table);
        if (records.empty()) continue;
        std::string unit;
        std::string columns = WithoutUnits(records[0], &unit);
        if (!header) joined += "file,unit," + columns;
        header = true;
        for (std::size_t i = 1; i < records.size(); ++i) joined += CsvField(c.file) + "," + unit + "," + records[i];
    }
    return joined;
}

// Holes a file's CSV table lists: its rows.
std::size_t TableRows(const std::string& csv) {
    std::size_t n = CsvRecords(csv).size();
    return n > 0 ? n - 1 : 0;
}

// Starts `orvelt count FILE ARGS...` with its output in `scratch`.
pid_t StartCount(const std::string& self, const std::string& file, const std::vector<std::string>& args,
                 const std::string& scratch, std::size_t index) {
    std::vector<std::string> all = {self, "count", file};
    all.insert(all.end(), args.begin(), args.end());
    std::string base = scratch + "/" + std::to_string(index);
    all.push_back("--table");
    all.push_back(base + ".table");
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A progress line on a terminal: files done and holes found so far.
void ShowProgress(std::size_t done, std::size_t total, std::size_t holes, bool terminal) {
    if (!terminal) return;
    std::cerr << "\rcounting: " << done << " of " << total << " files done, " << holes << " holes so far"
              << (done == total ? "\n" : "") << std::flush;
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
    OutputFiles outputs({});
    if (o.table) outputs.Add("--table", *o.table);
    std::string scratch = MakeTemporaryDirectory("orvelt-files-");
    if (scratch.empty()) throw InputError("cannot make a temporary folder for the files' counts");
    struct Cleanup {
        std::string dir;
        ~Cleanup() { RemoveTemporaryDirectory(dir); }
    } cleanup{scratch};

    // Every file's table is asked for as CSV (rows are holes: the progress
    // line counts them), or as JSON when that is the table wanted.
    std::vector<std::string> args = o.pass_on;
    TableFormat format = o.table_format.value_or(TableFormat::Csv);
    args.push_back("--table-format");
    args.push_back(format == TableFormat::Json ? "json" : "csv");
    const std::string self = ExecutableDir() + "/orvelt";
    std::size_t jobs = o.jobs > 0 ? static_cast<std::size_t>(o.jobs)
                                  : std::max(1u, std::thread::hardware_concurrency());
    bool terminal = StderrIsTerminal();

    std::vector<FileCount> counts(files.size());
    std::vector<pid_t> running;
    std::vector<std::size_t> running_index;
    std::size_t next = 0, done = 0, holes = 0;
    ShowProgress(0, files.size(), 0, terminal);
    while (done < files.size()) {
        while (next < files.size() && running.size() < jobs) {
            counts[next].file = files[next];
            pid_t pid = StartCount(self, files[next], args, scratch, next);
            if (pid < 0) {
                counts[next].err = "orvelt: " + files[next] + ": cannot start its count\n";
                ++done;
            } else {
                running.push_back(pid);
                running_index.push_back(next);
            }
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto at = std::find(running.begin(), running.end(), ended);
        if (at == running.end()) continue;
        std::size_t i = running_index[at - running.begin()];
        running_index.erase(running_index.begin() + (at - running.begin()));
        running.erase(at);
        std::string base = scratch + "/" + std::to_string(i);
        FileCount& c = counts[i];
        c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        c.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        c.out = ReadFile(base + ".out");
        c.err = ReadFile(base + ".err");
        c.table = ReadFile(base + ".table");
        if (format == TableFormat::Csv) holes += TableRows(c.table);
        ++done;
        ShowProgress(done, files.size(), holes, terminal);
    }

    // In the order given: each file's summary under its name, then what
    // went wrong with the files that failed.
    int worst = kExitDone;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const FileCount& c = counts[i];
        std::cout << (i ? "\n" : "") << "== " << hostsim::EscapeControls(c.file, false) << " ==\n" << c.out;
        std::cerr << c.err;
        if (c.status == kExitDone) continue;
        ++failed;
        int status = c.status < 0 ? kExitInternal : c.status;
        worst = std::max(worst, status);
        std::cerr << "orvelt: " << hostsim::EscapeControls(c.file, false) << ": not counted ("
                  << (c.signal ? "its count ended by signal " + std::to_string(c.signal)
                               : "exit status " + std::to_string(c.status))
                  << ")\n";
    }
    std::cout << "\n" << counts.size() - failed << " of " << counts.size() << " files counted";
    if (format == TableFormat::Csv) std::cout << ", " << holes << " holes";
    std::cout << "\n";
    if (o.table) {
        outputs.Set("--table", JoinedTable(counts, format));
        outputs.Commit();
    }
    FinishStandardOutput();
    return worst;
#endif
}

}  // namespace orvelt
