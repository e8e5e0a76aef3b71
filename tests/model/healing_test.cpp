// The importer leaves OpenCASCADE's fix of the wires' orientation in each
// face out of its healing (it costs the square of a face's wires): the parts
// it reads are the same, edge for edge, as with the fix, on the public models
// and on parts made here in each format.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostsim/session.h"
#include "model/import_model.h"
#include "model_fixtures.h"

namespace {

using orvelt::model::ImportOptions;
using model_fixtures::At;
using model_fixtures::Path;

std::string Imported(const std::string& path, bool fix_orientation) {
    ImportOptions options;
    options.fix_face_orientation = fix_orientation;
    return hostsim::PartToJson(orvelt::model::ImportModel(path, options, nullptr));
}

std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(ORVELT_MODEL_DATA))
        if (e.path().extension() == ".stp") files.push_back(e.path().string());
    // A plate of 60 holes, counterbored ones among them; split and as NURBS
    // too, each in the three formats.
    std::vector<model_fixtures::Hole> holes;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) holes.push_back(At(10 + 10 * c, 10 + 10 * r, 4, r % 3 == 0 ? 7 : 0, 2));
    TopoDS_Shape plate = model_fixtures::Plate(110, 70, 8, holes);
    struct Variant {
        const char* name;
        TopoDS_Shape shape;
    };
    TopoDS_Shape split = model_fixtures::SplitClosed(plate);
    for (const Variant& v : {Variant{"plate", plate}, Variant{"split", split},
                             Variant{"nurbs", model_fixtures::AsNurbs(split)}}) {
        std::string base = Path(std::string("orient_") + v.name);
        model_fixtures::WriteStep(v.shape, base + ".step");
        model_fixtures::WriteIges(v.shape, base + ".igs");
        model_fixtures::WriteBrep(v.shape, base + ".brep");
        for (const char* ext : {".step", ".igs", ".brep"}) files.push_back(base + ext);
    }
    return files;
}

TEST(Healing, LeavingOutTheFaceOrientationFixChangesNoEdge) {
    for (const std::string& file : Files()) {
        EXPECT_EQ(Imported(file, false), Imported(file, true)) << file;
    }
}

}  // namespace
