// Import of CAD model files (STEP, IGES, BREP) into a part model (part/).
// Built only when OpenCASCADE is available (ORVELT_HAVE_OCCT).
#ifndef ORVELT_MODEL_MODEL_H
#define ORVELT_MODEL_MODEL_H

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/model_files.h"
#include "part/part.h"

namespace orvelt::model {

struct ImportOptions {
    // Model: millimetres for a file in a metric unit, inches for one in an
    // imperial unit (a file in mm or inches keeps its own lengths).
    enum class Units { Model, Millimetre, Inch } units = Units::Model;
    bool raw_edges = false;            // keep split circles as the file stores them
    // Read a STEP file's size dimensions (its semantic PMI) with the shape;
    // false reads the shape alone, with the plain STEP reader.
    bool read_pmi = true;
    // The box around the model's exact geometry (Part::box), which only a
    // chart's datum at the part's corner uses; it costs up to a third of a
    // STEP model's read. Off: the part's box is unknown.
    bool model_box = false;
    // OpenCASCADE's fix of the wires' orientation in each face, which the
    // importer leaves out (it costs the square of a face's wires and changes
    // no edge); for comparisons.
    bool fix_face_orientation = false;
    // Triangulate the model's faces for drawing it (Part::mesh), at a
    // tolerance fit for a screen: only the 3D page needs it.
    bool display_mesh = false;
    // Leave the memory of the STEP or IGES reader and of the shape read to
    // the end of the process, unfreed: for a process that ends right after
    // the import (orvelt's model reader).
    bool keep_reader_memory = false;
    // The name to open the file by when it is not the path given: the same
    // file opened already (/proc/self/fd/N of a descriptor whose bytes the
    // caller has hashed), so that what is read is what was hashed even when
    // the path is replaced meanwhile. The path given still picks the reader
    // by its extension, names the part and is the name in every message.
    std::string read_from;
    // A private directory (mode 0700) for the readers' scratch files, which
    // are removed when the read ends; empty: each read makes its own.
    std::string scratch_dir;
    // Called at each stage (model read, edges found, arcs joined) with a short text.
    std::function<void(const std::string&)> progress;
};

struct ImportStats {
    std::string unit;                  // "mm" or "inch": of the imported lengths
    std::string model_unit;            // "mm", "inch", "m", ...: the one the file states
    int solids = 0;
    int edges = 0;                     // distinct edges
    int circular_edges = 0;
    int free_circles = 0;
    int arcs_joined = 0;               // arcs merged into full circles
    int splines_as_circles = 0;        // B-spline and Bezier edges that lie on a circle
    int ellipses_as_circles = 0;       // ellipse edges with equal axes
    int hole_rims = 0;                 // full circular edges that bound a hole
    int rimless_holes = 0;             // holes no full circular edge bounds (Part::rimless_holes)
    int holes = 0;                     // holes recognised from faces (Part::holes)
    int derived_rims = 0;              // of their rims, circles made on the hole's axis
    // Faults of the file that did not stop the import, one line each
    // ("left out what the STEP reader could not read: 8 tolerances or other PMI entities ...").
    std::vector<std::string> warnings;
};

// "48 B-spline edges recognised as circles", "2 B-spline and 1 ellipse
// edges ..."; "" when there were none. (Inline: the command shows it
// without linking the importer.)
inline std::string CurvesAsCircles(const ImportStats& stats) {
    int n = stats.splines_as_circles + stats.ellipses_as_circles;
    if (n == 0) return "";
    std::string kinds;
    if (stats.splines_as_circles > 0) kinds = std::to_string(stats.splines_as_circles) + " B-spline";
    if (stats.splines_as_circles > 0 && stats.ellipses_as_circles > 0) kinds += " and ";
    if (stats.ellipses_as_circles > 0) kinds += std::to_string(stats.ellipses_as_circles) + " ellipse";
    return kinds + (n == 1 ? " edge" : " edges") + " recognised as circles";
}

struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a model file. Throws ImportError with a message naming the file and
// what is wrong (missing, empty, not a model, truncated, no solids).
part::Part ImportModel(const std::string& path, const ImportOptions& options, ImportStats* stats);

}  // namespace orvelt::model

#endif
