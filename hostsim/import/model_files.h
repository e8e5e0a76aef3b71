// Which files are model files, by their extension (any case). Needs no
// OpenCASCADE, so the command can tell a model from a part file in a build
// that cannot read models, and say so.
#ifndef ORVELT_HOSTSIM_IMPORT_MODEL_FILES_H
#define ORVELT_HOSTSIM_IMPORT_MODEL_FILES_H

#include <cctype>
#include <string>

namespace hostsim {

enum class ModelFormat { None, Step, Iges, Brep };

// The extensions as a message lists them.
constexpr const char* kModelExtensions = ".step, .stp, .iges, .igs, .brep, .brp";

inline ModelFormat ModelFormatOf(const std::string& path) {
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return ModelFormat::None;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "step" || ext == "stp") return ModelFormat::Step;
    if (ext == "igs" || ext == "iges") return ModelFormat::Iges;
    if (ext == "brep" || ext == "brp") return ModelFormat::Brep;
    return ModelFormat::None;
}

inline bool IsModelFile(const std::string& path) { return ModelFormatOf(path) != ModelFormat::None; }

}  // namespace hostsim

#endif
