// The few platform services the command needs: loading a shared library and
// finding its symbols, the directory of the running program, and whether
// stderr is a terminal. Everything that differs between POSIX and Windows is
// in dynamic_library.cpp.
#ifndef ORVELT_CLI_DYNAMIC_LIBRARY_H
#define ORVELT_CLI_DYNAMIC_LIBRARY_H

#include <string>
#include <vector>

namespace orvelt {

// File name of the plug-in library on this platform: vesmar.so or vesmar.dll.
extern const char* const kPluginFileName;

// Loads the library at `path`. Returns an opaque handle, or null with the
// system's reason in *error.
void* OpenLibrary(const std::string& path, std::string* error);
// Address of the exported symbol `name`, or null.
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

// Directory holding the running executable (no trailing separator); "." when
// the system cannot tell.
std::string ExecutableDir();

// Where a library that ships with orvelt (the plug-in, the model module) is:
// beside the executable, as in the build tree and on Windows, or in the
// installed layout's lib/orvelt beside its bin. When neither holds the file,
// the path beside the executable, for the message that names it.
std::string CompanionFile(const std::string& name);

bool StderrIsTerminal();

// The files of every library loaded in the process now, and of the program
// itself (POSIX; empty on Windows).
std::vector<std::string> LoadedLibraryFiles();

}  // namespace orvelt

#endif
