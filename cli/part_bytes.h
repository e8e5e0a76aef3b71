// A part read from a model file, with what the reading counted, as bytes: how
// the model reader's child hands it to the command, and how the model cache
// keeps it. The bytes are for this build on this machine only (objects go as
// they lie in memory); whoever keeps them longer keys them by the build.
#ifndef ORVELT_CLI_PART_BYTES_H
#define ORVELT_CLI_PART_BYTES_H

#include <string>

#include "model/import_model.h"

namespace orvelt {

std::string EncodeImportedPart(const part::Part& part, const model::ImportStats& stats);

// False when `bytes` are not a whole encoding (cut short, too long, or a
// length that does not fit): *part and *stats are then unusable.
bool DecodeImportedPart(const std::string& bytes, part::Part* part, model::ImportStats* stats);

}  // namespace orvelt

#endif
