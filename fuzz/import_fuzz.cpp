// The model importer on arbitrary STEP text. The importer reads a path, so
// each input is written to one temporary file per process in /dev/shm (memory,
// not disk) with a .step name; a process that crashed leaves its file behind,
// and the next one removes it. Bad input must end in an ImportError, never in
// another exception or a sanitizer report.
#include "model/import_model.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

const char kPrefix[] = "orvelt-fuzz-import-";

std::string g_path;

// Removes the files of fuzzing processes that are gone (they crashed).
void RemoveStaleFiles(const char* dir) {
    DIR* d = opendir(dir);
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, kPrefix, sizeof kPrefix - 1) != 0) continue;
        long pid = std::strtol(e->d_name + sizeof kPrefix - 1, nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink((std::string(dir) + "/" + e->d_name).c_str());
    }
    closedir(d);
}

void RemoveFile() {
    if (!g_path.empty()) unlink(g_path.c_str());
}

const std::string& TempPath() {
    if (g_path.empty()) {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        RemoveStaleFiles(dir);
        g_path = std::string(dir) + "/" + kPrefix + std::to_string(getpid()) + ".step";
        std::atexit(RemoveFile);
    }
    return g_path;
}

[[noreturn]] void Finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "model importer: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = TempPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) Finding("cannot write the temporary file", path);
    if (size > 0 && std::fwrite(data, 1, size, f) != size) Finding("cannot write the temporary file", path);
    std::fclose(f);

    orvelt::model::ImportOptions options;
    options.units = static_cast<orvelt::model::ImportOptions::Units>(size % 3);
    orvelt::model::ImportStats stats;
    try {
        orvelt::part::Part part = orvelt::model::ImportModel(path, options, &stats);
        for (const orvelt::part::Object& o : part.objects)
            if (o.tag <= 0) Finding("object without a positive tag", std::to_string(o.tag));
    } catch (const orvelt::model::ImportError& e) {
        std::string message = e.what();
        if (message.compare(0, path.size(), path) != 0) Finding("error message does not name the file", message);
    } catch (const std::exception& e) {
        Finding("exception other than ImportError", e.what());
    } catch (...) {
        Finding("exception other than ImportError", "not a std::exception (an OpenCASCADE failure?)");
    }
    return 0;
}
