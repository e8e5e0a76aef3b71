// Which files are model files, by their extension (any case). Needs no
// OpenCASCADE, so the command can tell a model from a part file in a build
// that cannot read models, and say so.
#ifndef ORVELT_MODEL_MODEL_FILES_H
#define ORVELT_MODEL_MODEL_FILES_H

#include <string>

#include "hostsim/ascii_case.h"

namespace hostsim {

enum class ModelFormat { None, Step, Iges, Brep };

// The extensions as a message lists them.
constexpr const char* kModelExtensions = ".step, .stp, .iges, .igs, .brep, .brp";

inline ModelFormat ModelFormatOf(const std::string& path) {
    std::string ext = LowerExtension(path);
    if (ext == ".step" || ext == ".stp") return ModelFormat::Step;
    if (ext == ".igs" || ext == ".iges") return ModelFormat::Iges;
    if (ext == ".brep" || ext == ".brp") return ModelFormat::Brep;
    return ModelFormat::None;
}

inline bool IsModelFile(const std::string& path) { return ModelFormatOf(path) != ModelFormat::None; }

}  // namespace hostsim

#endif
