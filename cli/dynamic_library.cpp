/*
 * Wraps the system's library loader and a few process queries in two sets of definitions, Windows
 * and POSIX, of which the preprocessor keeps one. A handle from OpenLibrary goes to FindSymbol and
 * finally to CloseLibrary, after which addresses found through it must not be used. CompanionFile
 * is common to both and starts from ExecutableDir.
 */
#include "cli/dynamic_library.h"

#include <filesystem>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <io.h>
#else
#  include <dlfcn.h>
#  include <link.h>
#  include <limits.h>
#  include <unistd.h>
#endif

namespace orvelt {

#if defined(_WIN32)

const char* const kPluginFileName = "vesmar.dll";

void* OpenLibrary(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        // Read at once, since a later system call may overwrite the code.
        DWORD code = GetLastError();
        char text[512] = "";
        // No arguments are passed, so inserts such as %1 must stay unexpanded.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       0, text, sizeof text, nullptr);
        std::string reason(text);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        *error = path + ": " + (reason.empty() ? "error " + std::to_string(code) : reason);
    }
    return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

std::string ExecutableDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut to fit.
    if (n == 0 || n >= MAX_PATH) return ".";
    std::string p(path, n);
    size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::vector<std::string> LoadedLibraryFiles() { return {}; }

#else

const char* const kPluginFileName = "vesmar.so";

void* OpenLibrary(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first
    // call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        *error = reason ? reason : path + ": cannot be loaded";
    }
    return handle;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) {
    if (library) dlclose(library);
}

std::string ExecutableDir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating null, so the string is built from the count.
    if (n <= 0) return ".";
    std::string p(path, static_cast<size_t>(n));
    size_t slash = p.find_last_of('/');
    // For "/orvelt" the slash is at 0 and the substring would be empty, hence "/".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::vector<std::string> LoadedLibraryFiles() {
    std::vector<std::string> files = {"/proc/self/exe"};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // Skips entries without an absolute path, such as the main program's empty name.
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            // A nonzero value would end the walk early.
            return 0;
        },
        &files);
    return files;
}

#endif

std::string CompanionFile(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = ExecutableDir();
    fs::path beside = dir / name;
    std::error_code ec;
    // With ec, a failed lookup counts as absent instead of throwing.
    if (fs::exists(beside, ec)) return beside.string();
    fs::path installed = dir / ".." / "lib" / "orvelt" / name;
    // Textual only: /opt/bin/../lib/orvelt/x becomes /opt/lib/orvelt/x.
    if (fs::exists(installed, ec)) return installed.lexically_normal().string();
    return beside.string();
}

}  // namespace orvelt
