// A check of a shared library's file before the system loader maps it.
//
// The loader trusts the file's headers: a library cut short (a copy that did
// not finish, a full disk) is mapped beyond its end and the process dies
// with SIGBUS inside the loader. Reading the headers first turns that into
// an error of the file.
#ifndef ORVELT_CLI_LIBRARY_FILE_H
#define ORVELT_CLI_LIBRARY_FILE_H

#include <string>
#include <vector>

namespace orvelt {

// Why the file at `path` cannot be a loadable library of this system (ELF on
// POSIX, PE on Windows): not a regular file, not of the format, or its
// headers, segments or sections reach past the end of the file. Empty when
// nothing is wrong with it as far as these checks go.
std::string LibraryFileProblem(const std::string& path);

// Why the library at `path` cannot be loaded, found by loading it once in a
// child process (POSIX), looking up `symbols` and unloading it again there:
// a file whose headers pass the checks above can still make the system loader
// crash or fail one of its assertions (a damaged relocation or symbol hash
// table, a finaliser's address), or end the process as it loads (a sanitizer
// runtime). The child's end, and what the
// loader printed, become the reason. Empty when the child loaded it cleanly
// (whether or not it has the symbols), or on Windows.
std::string TrialLoadProblem(const std::string& path, const std::vector<std::string>& symbols);

}  // namespace orvelt

#endif
