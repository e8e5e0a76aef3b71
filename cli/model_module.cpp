// orvelt_model.so: the model importer behind one C entry point, loaded by the
// command only when it reads a model file (see model_import.h). Errors are
// handed back as text, never as exceptions across the module boundary;
// running out of memory is the status 3.
#include <exception>
#include <new>
#include <string>

#include "cli/model_import.h"
#include "model/import_model.h"

#if defined(_WIN32)
#  define ORVELT_MODULE_EXPORT __declspec(dllexport)
#else
#  define ORVELT_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ORVELT_MODULE_EXPORT int orvelt_import_model(const char* path, const orvelt::model::ImportOptions* options,
                                                        orvelt::part::Part* part, orvelt::model::ImportStats* stats,
                                                        std::string* error) {
    try {
        *part = orvelt::model::ImportModel(path, *options, stats);
        return 0;
    } catch (const std::bad_alloc&) {
        return orvelt::kImportOutOfMemory;  // out of memory: the caller knows its limit and says so
    } catch (const std::exception& e) {
        *error = e.what();
        return 2;
    }
}
