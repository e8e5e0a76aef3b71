// OpenCASCADE's STEP reader with the importer's healing reading one file
// into its shape, nothing more: what model_bench's BM_FirstRead sets a first
// read beside. A program of its own, linked with only what that read needs,
// so that its start-up is the reader's and not the benchmark's.
//
//   model_bench_bare_read FILE     exit 0 when the file gave a shape
#include <STEPControl_Reader.hxx>

#include "model/model_shape.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // The reader's memory is left to the process's end, as the command
    // leaves its own.
    STEPControl_Reader* reader = new STEPControl_Reader;
    return orvelt::model::ReadStepShapeOnly(*reader, argv[1]).IsNull() ? 1 : 0;
}
