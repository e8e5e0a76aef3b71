// Threads an exporter models beside the solid (a cylinder at the major
// diameter and planes where the thread starts and ends, as supplemental
// geometry no face is made of): NIST's FTC-11 ring with such a thread added
// to its Ø32 bore, and free cylinders that are no thread of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostsim/session.h"
#include "model/import_model.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// FTC-11 (its bore Ø32 along Z from z = 0 to -1.5) with `extra` entities
// before the end of its data section.
std::string RingWith(const std::string& name, const std::string& extra) {
    std::string text = Slurp(std::string(ORVELT_MODEL_DATA) + "/nist_ftc_11_asme1_rb.stp");
    size_t end = text.rfind("ENDSEC;");
    text.insert(end, extra);
    std::string path = (std::filesystem::temp_directory_path() / ("orvelt-thread-" + name + ".stp")).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A cylinder of `radius` about the axis through (x, 0, 0) along Z, and planes
// across Z at the heights given, as supplemental geometry of the ring's shape.
std::string ThreadGeometry(double radius, double x, const std::string& upper, const std::string& lower) {
    std::ostringstream s;
    s << "#900=CARTESIAN_POINT('',(" << x << ",0.,0.));\n"
      << "#901=DIRECTION('',(0.,0.,1.));\n#902=DIRECTION('',(1.,0.,0.));\n"
      << "#903=AXIS2_PLACEMENT_3D('',#900,#901,#902);\n"
      << "#904=CYLINDRICAL_SURFACE('Thread Cylinder.1',#903," << radius << ");\n"
      << "#905=CARTESIAN_POINT('',(0.,0.," << upper << "));\n#906=AXIS2_PLACEMENT_3D('',#905,#901,#902);\n"
      << "#907=PLANE('Upper Thread Plane.1',#906);\n"
      << "#908=CARTESIAN_POINT('',(0.,0.," << lower << "));\n#909=AXIS2_PLACEMENT_3D('',#908,#901,#902);\n"
      << "#910=PLANE('Lower Thread Plane.1',#909);\n"
      << "#911=CONSTRUCTIVE_GEOMETRY_REPRESENTATION('supplemental geometry',(#904,#907,#910),#36);\n"
      << "#912=CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP('supplemental geometry','',#41,#911);\n";
    return s.str();
}

TEST(ModelledThreads, AFreeCylinderOnAHolesAxisIsItsThread) {
    const struct {
        const char* name;
        double radius, x;
        double diameter, depth;  // expected; 0: no thread
    } cases[] = {
        {"m36", 18, 0, 36, 1.2},       // M36 over its Ø32 tap drill, 1.2 deep
        {"off_axis", 18, 5, 0, 0},     // not on the bore's axis
        {"too_wide", 30, 0, 0, 0},     // no thread of a Ø32 hole
        {"narrower", 15, 0, 0, 0},     // inside the bore
    };
    for (const auto& c : cases) {
        orvelt::model::ImportStats stats;
        orvelt::part::Part part =
            orvelt::model::ImportModel(RingWith(c.name, ThreadGeometry(c.radius, c.x, "0.", "-1.2")), {}, &stats);
        ASSERT_EQ(part.holes.size(), 1u) << c.name;
        EXPECT_NEAR(part.holes[0].thread_diameter, c.diameter, 1e-9) << c.name;
        EXPECT_NEAR(part.holes[0].thread_depth, c.depth, 1e-9) << c.name;
    }
}

TEST(ModelledThreads, TheThreadTravelsWithThePartFile) {
    orvelt::part::Part part = orvelt::model::ImportModel(RingWith("saved", ThreadGeometry(18, 0, "0.", "-1.2")), {}, nullptr);
    orvelt::part::Part again = hostsim::ParseSession(hostsim::PartToJson(part), "ring.json").part;
    ASSERT_EQ(again.holes.size(), 1u);
    EXPECT_EQ(again.holes[0].thread_diameter, 36);
    EXPECT_NEAR(again.holes[0].thread_depth, 1.2, 1e-12);
    // The plain ring has none, and its file says nothing of one.
    orvelt::part::Part plain = orvelt::model::ImportModel(std::string(ORVELT_MODEL_DATA) + "/nist_ftc_11_asme1_rb.stp", {}, nullptr);
    EXPECT_EQ(plain.holes[0].thread_diameter, 0);
    EXPECT_EQ(hostsim::PartToJson(plain).find("thread"), std::string::npos);
}

}  // namespace
