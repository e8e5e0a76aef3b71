#include "model_import.h"

#include <cctype>

#include "dynamic_library.h"

namespace orvelt {

bool HasModelExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {"step", "stp", "igs", "iges", "brep", "brp"})
        if (ext == e) return true;
    return false;
}

hostsim::Part ImportModelFile(const std::string& path, const hostsim::ImportOptions& options,
                              hostsim::ImportStats* stats) {
#if defined(_WIN32)
    const std::string module = ExecutableDir() + "\\orvelt_model.dll";
#else
    const std::string module = ExecutableDir() + "/orvelt_model.so";
#endif
    std::string error;
    // Loaded once and kept for the life of the process.
    static void* library = OpenLibrary(module, &error);
    ImportModelFn import = library ? reinterpret_cast<ImportModelFn>(FindSymbol(library, ORVELT_IMPORT_MODEL_SYMBOL))
                                   : nullptr;
    if (!import)
        throw ModelError(path + ": this build cannot read model files (it was built without OpenCASCADE, "
                         "or " + module + " is missing); an orvelt built with it can convert the model: "
                         "orvelt import MODEL -o part.json");
    hostsim::Part part;
    if (import(path.c_str(), &options, &part, stats, &error) != 0) throw ModelError(error);
    return part;
}

}  // namespace orvelt
