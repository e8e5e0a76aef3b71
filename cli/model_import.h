// Reading model files (STEP, IGES, BREP) for the command. The importer and
// OpenCASCADE live in a module of their own, orvelt_model.so beside orvelt,
// loaded only when a model file is read: a count of a part file does not pay
// for loading some twenty OpenCASCADE libraries. A build without OpenCASCADE
// has no such module, and says so.
#ifndef ORVELT_CLI_MODEL_IMPORT_H
#define ORVELT_CLI_MODEL_IMPORT_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include "model/import_model.h"

namespace orvelt {

// What the model reader (a child process) may take before it is stopped
// and the file refused: address space beyond what the command had when it
// started the reader, and wall-clock time.
struct ReaderLimits {
    std::uint64_t memory = std::uint64_t(8) << 30;  // 8 GiB
    double seconds = 600;
};

// Where the module is (beside orvelt, or where an installed orvelt keeps it).
std::string ModelModulePath();

// model::ImportModel through the module. Throws model::ImportError naming
// the file: it could not be read (missing, not a model, the reader crashed,
// ran out of time or memory), or this build cannot read model files.
part::Part ImportModelFile(const std::string& path, const model::ImportOptions& options,
                              model::ImportStats* stats, const ReaderLimits& limits = ReaderLimits());

// What identifies the model reader's build, for keeping what it read: the
// command's version, and the module's and the command's files (path, size,
// time); empty without a module.
std::string ModelReaderIdentity();

// The module's one entry point (C linkage so it is found by name).
typedef int (*ImportModelFn)(const char* path, const model::ImportOptions* options, part::Part* part,
                             model::ImportStats* stats, std::string* error);
#define ORVELT_IMPORT_MODEL_SYMBOL "orvelt_import_model"
// What the entry point returns when the reader ran out of memory (0 is a
// part read, anything else an error with its text).
const int kImportOutOfMemory = 3;

}  // namespace orvelt

#endif
