// Which files are model files, by their extension (any case) or a STEP
// file's first line. Needs no
// OpenCASCADE, so the command can tell a model from a part file in a build
// that cannot read models, and say so.
#ifndef ORVELT_MODEL_MODEL_FILES_H
#define ORVELT_MODEL_MODEL_FILES_H

#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/ascii_case.h"

namespace orvelt::model {

enum class ModelFormat { None, Step, Iges, Brep };

// The extensions as a message lists them.
constexpr const char* kModelExtensions = ".step, .stp, .p21, .iges, .igs, .brep, .brp";

// By the extension alone (any case): ISO 10303-21 files are .step, .stp or .p21.
inline ModelFormat ModelFormatOf(const std::string& path) {
    std::string ext = hostsim::LowerExtension(path);
    if (ext == ".step" || ext == ".stp" || ext == ".p21") return ModelFormat::Step;
    if (ext == ".igs" || ext == ".iges") return ModelFormat::Iges;
    if (ext == ".brep" || ext == ".brp") return ModelFormat::Brep;
    return ModelFormat::None;
}

// True when the file opens with the line every STEP file (ISO 10303-21)
// opens with, "ISO-10303-21;" (after a byte order mark and blank space).
// Only a regular file is looked into: opening a pipe or a device would wait
// for a writer, or take what it gives.
inline bool BeginsAsStep(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    char head[256] = {};
    in.read(head, sizeof head - 1);
    std::string text(head, static_cast<std::size_t>(in.gcount()));
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    at = text.find_first_not_of(" \t\r\n", at);
    return at != std::string::npos && text.compare(at, 13, "ISO-10303-21;") == 0;
}

// By the extension, or, for a file whose extension names no kind (not a
// part file's .json either), by its first line: a STEP file exported as
// .dat or with no extension at all; `contents_of`, when given, is the name
// to look into (the same file opened already, ImportOptions::read_from).
inline ModelFormat ModelFormatOfFile(const std::string& path, const std::string& contents_of = std::string()) {
    ModelFormat format = ModelFormatOf(path);
    if (format != ModelFormat::None || hostsim::LowerExtension(path) == ".json") return format;
    return BeginsAsStep(contents_of.empty() ? path : contents_of) ? ModelFormat::Step : ModelFormat::None;
}

inline bool IsModelFile(const std::string& path) { return ModelFormatOfFile(path) != ModelFormat::None; }

}  // namespace orvelt::model

#endif
