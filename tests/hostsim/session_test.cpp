// Session files: the documented format, the conversions it implies, the
// part writer's exact round trip, and the message for each kind of bad input.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#if !defined(_WIN32)
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "host_fixture.h"
#include "hostsim/session.h"

namespace {

using namespace hostsim_test;
using hostsim::ParseSession;
using hostsim::SessionError;

// The message ParseSession refuses `text` with, or "(accepted)".
std::string Refusal(const std::string& text, const std::string& file) {
    // Only SessionError is caught. Any other exception leaves this helper and fails the calling
    // test, so a parser's own exception type escaping from ParseSession would be noticed.
    try {
        ParseSession(text, file);
    } catch (const SessionError& e) {
        return e.what();
    }
    // Reached only when nothing was thrown. Messages begin with the file name, so this text cannot
    // be taken for one.
    return "(accepted)";
}

// Shared by the next two tests, which rely on its exact numbers. Edge 12 gives its centre in
// absolute coordinates together with a matrix, so it exercises the conversion. Circle 14 gives
// arc_center, which is already in the arc's coordinates, and edge 13 has no geometry. The picks
// may name only tags that the part contains.
const char* const kExample = R"({
  "part": {
    "name": "plate",
    "wcs": { "origin": [0, 0, 0], "matrix": [1,0,0, 0,1,0, 0,0,1] },
    "objects": [
      { "tag": 11, "kind": "circle", "center": [10, 20, 0], "radius": 3.3 },
      { "tag": 12, "kind": "edge", "edge_type": "circular", "center": [10, 20, -5],
        "radius": 5.5, "matrix": [1,0,0, 0,-1,0, 0,0,-1] },
      { "tag": 13, "kind": "edge", "edge_type": "linear" },
      { "tag": 14, "kind": "circle", "arc_center": [1, 2, 3], "radius": -2,
        "start_angle": 0, "end_angle": 3.1, "highlighted": true }
    ]
  },
  "script": [
    { "menu": 5 },
    { "menu": 8 },
    { "select": { "pick": [11, 12, 13, 14], "response": 5 } },
    { "menu": 2 }
  ],
  "faults": [ { "call": "UF_CSYS_map_point", "nth": 3, "code": 1011 } ],
  "messages": { "1011": "point could not be mapped" }
})";

// Checks each section of the document against the structure it fills. Sizes are asserted before
// elements are indexed, so a short list stops the test instead of reading past its end.
TEST(SessionFile, ReadsTheDocumentedExample) {
    hostsim::Session s = ParseSession(kExample, "example.json");
    ASSERT_TRUE(s.has_part);
    EXPECT_EQ(s.part.name, "plate");
    ASSERT_EQ(s.part.objects.size(), 4u);
    const orvelt::part::Object& e12 = s.part.objects[1];
    EXPECT_EQ(e12.kind, orvelt::part::ObjectKind::Edge);
    EXPECT_EQ(e12.edge_type, orvelt::part::kCircularEdge);
    // center (absolute) becomes M * center: (10, -20, 5) for M = diag(1, -1, -1).
    EXPECT_EQ(e12.arc_center[0], 10);
    EXPECT_EQ(e12.arc_center[1], -20);
    EXPECT_EQ(e12.arc_center[2], 5);
    // Edge 13 is read without arc geometry. Code that wants a radius or centre has to look at
    // has_arc first.
    EXPECT_FALSE(s.part.objects[2].has_arc);
    EXPECT_EQ(s.part.objects[2].edge_type, orvelt::part::kLinearEdge);
    EXPECT_EQ(s.part.objects[3].end_angle, 3.1);
    EXPECT_TRUE(s.part.objects[3].highlighted);
    // A negative radius is kept with its sign; the reader neither refuses it nor takes its
    // absolute value.
    EXPECT_EQ(s.part.objects[3].radius, -2);
    ASSERT_EQ(s.script.size(), 4u);
    EXPECT_EQ(s.script[1].menu, 8);
    EXPECT_EQ(s.script[2].kind, hostsim::ScriptStep::Kind::Select);
    // Script steps keep the order of the file, and the list under "pick" keeps its own order too,
    // which is the order the dialog offers the objects in.
    EXPECT_EQ(s.script[2].select.tags, (std::vector<int>{11, 12, 13, 14}));
    ASSERT_EQ(s.faults.size(), 1u);
    // The fault is aimed at the third UF_CSYS_map_point call, and its code 1011 is also the key of
    // the text under "messages", so a program that asks for the failure's text gets the one given
    // here.
    EXPECT_EQ(s.faults[0].nth, 3);
    EXPECT_EQ(s.faults[0].code, 1011);
    EXPECT_EQ(s.messages.at(1011), "point could not be mapped");
}

// Goes through the host's own calls instead of reading the part, so it also covers how the host
// hands out the matrix by tag.
TEST(SessionFile, CenterComesBackThroughTheHost) {
    // The host's way back, M^T * arc_center, gives the absolute centre again.
    hostsim::Session s = ParseSession(kExample, "example.json");
    hostsim::Begin(s);
    ASSERT_EQ(UF_initialize(), 0);
    UF_CURVE_arc_t arc;
    double m[9], abs[3];
    ASSERT_EQ(UF_CURVE_ask_arc_data(12, &arc), 0);
    ASSERT_EQ(UF_CSYS_ask_matrix_values(arc.matrix_tag, m), 0);
    // The transpose undoes the conversion because the matrix is orthonormal. With diag(1, -1, -1)
    // the stored (10, -20, 5) turns back into (10, 20, -5), again without rounding.
    UF_MTX3_vec_multiply_t(arc.arc_center, m, abs);
    EXPECT_EQ(abs[0], 10);
    EXPECT_EQ(abs[1], 20);
    EXPECT_EQ(abs[2], -5);
    UF_terminate();
    EXPECT_TRUE(hostsim::End().audit.empty());
}

// An axis fixes only Z; X and Y could still turn about it. These cases pin down the choice, since
// a different but equally valid X would change every coordinate stored in the arc's system. The
// rows of the matrix are X, Y and Z. For [0, -3, 0], Z is (0, -1, 0) after scaling, X is (1, 0,
// 0), and Y = Z x X is (0, 0, 1).
TEST(SessionFile, AxisIsCompletedDeterministically) {
    struct Case {
        const char* axis;
        // Nine values by rows. The last three are the axis scaled to unit length, so [0, 0, 2]
        // ends in 0, 0, 1.
        double matrix[9];
    } cases[] = {
        {"[0, 0, 2]", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"[0, 0, -1]", {1, 0, 0, 0, -1, 0, 0, 0, -1}},
        {"[1, 0, 0]", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
        {"[0, -3, 0]", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
    };
    for (const Case& c : cases) {
        // The axis is pasted in as JSON text, so the case exercises the same reading path as a
        // file.
        std::string text = std::string(R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
            "center": [1, 2, 3], "axis": )") + c.axis + "}]}}";
        hostsim::Session s = ParseSession(text, "axis.json");
        const orvelt::part::Object& o = s.part.objects[0];
        // Adding 0.0 turns a negative zero into a positive one. The comparison treats the two as
        // equal anyway; the sum keeps a stray "-0" out of a failure's output.
        for (int k = 0; k < 9; ++k) EXPECT_EQ(o.matrix[k] + 0.0, c.matrix[k]) << c.axis << " [" << k << "]";
    }
    // A tilted axis gives an orthonormal right-handed matrix with Z along it.
    hostsim::Session s = ParseSession(R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
        "arc_center": [0, 0, 0], "axis": [1, 2, 2]}]}})", "axis.json");
    // The length of (1, 2, 2) is sqrt(1 + 4 + 4) = 3, so Z must be (1/3, 2/3, 2/3). These are not
    // exact in binary, hence the tolerance of 1e-15 from here on, in place of equality.
    const double* m = s.part.objects[0].matrix;
    EXPECT_NEAR(m[6], 1.0 / 3, 1e-15);
    EXPECT_NEAR(m[7], 2.0 / 3, 1e-15);
    EXPECT_NEAR(m[8], 2.0 / 3, 1e-15);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            // The dot product of rows a and b: 1 when they are the same row, 0 otherwise. The nine
            // pairs together say the rows have unit length and are perpendicular.
            double dot = m[3 * a] * m[3 * b] + m[3 * a + 1] * m[3 * b + 1] + m[3 * a + 2] * m[3 * b + 2];
            EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-15);
        }
    // The dot products would also pass for a mirrored system. The determinant separates them: +1
    // is right-handed, -1 left-handed.
    double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                 m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_NEAR(det, 1, 1e-15);
}

TEST(SessionFile, DefaultsAndAbsentPart) {
    // A document may have a script and no part. Leaving the member out and giving null come to the
    // same thing: has_part is false.
    hostsim::Session none = ParseSession(R"({"script": [{"menu": 2}]})", "s.json");
    EXPECT_FALSE(none.has_part);
    EXPECT_FALSE(ParseSession(R"({"part": null})", "s.json").has_part);
    // Holds only what the reader insists on, so that each value checked below is a default or a
    // plain reading. The "_note" member is accepted because names starting with an underscore are
    // notes.
    hostsim::Session s = ParseSession(R"({"part": {"objects": [
        {"tag": 7, "kind": "edge", "center": [0,0,0], "radius": 2},
        {"tag": 8, "kind": "edge", "edge_type": 3005, "_note": "some other edge"}]},
      "script": [{"select": {"pick": "all"}}, {"select": {"raw": [0, 7, 99]}}],
      "faults": [{"call": "UF_terminate", "code": -1}]})", "s.json");
    EXPECT_EQ(s.part.objects[0].edge_type, orvelt::part::kCircularEdge);  // edges are circular by default
    // 2 pi: an arc given without angles ends after a full turn.
    EXPECT_EQ(s.part.objects[0].end_angle, 6.283185307179586);
    // An edge type given as a number other than the circular one carries no arc, so no radius or
    // centre is asked for.
    EXPECT_FALSE(s.part.objects[1].has_arc);
    EXPECT_EQ(s.script[0].select.pick, hostsim::SelectAnswer::Pick::All);
    EXPECT_EQ(s.script[0].select.response, 5);
    EXPECT_EQ(s.script[1].select.pick, hostsim::SelectAnswer::Pick::Raw);
    // Raw answers may name tags the part does not have, such as 0 and 99. The same tags under
    // "pick" would be refused, since those are checked against the part.
    EXPECT_EQ(s.script[1].select.tags, (std::vector<int>{0, 7, 99}));
    // Without "nth" a fault hits the first call of its operation. The code may be negative; only 0
    // is refused, because a fault needs a non-zero code.
    EXPECT_EQ(s.faults[0].nth, 1);
}

// Each bad input and the whole message it gets.
TEST(SessionFile, BadInputsAreRejectedWithClearMessages) {
    struct Case {
        // Printed when a case fails; it plays no part in the check. Several inputs look much
        // alike, so it is what tells them apart in the output.
        const char* what;
        // Several inputs use numbers that are valid one by one and overflow only when combined,
        // against a largest double of about 1.797e308. A radius of -1e308 gives a diameter of size
        // 2e308. A centre at -1e308 seen from an origin at 1e308 lies 2e308 away. A centre at
        // 1.7e308 plus a radius of 1e307 comes to 1.8e308. In the other direction, an axis of
        // 1e-320 squares to zero.
        const char* text;
        // The whole text is compared, so rewording a message or adding an accepted member name to
        // a list in one means editing the case here. That includes the lists of expected members
        // for the top level, the part and its objects.
        const char* message;
    } cases[] = {
        {"not JSON", "{\n  \"part\": {\n    \"name\": plate\n  }\n}",
         "bad.json:3:13: not valid JSON: syntax error while parsing value - invalid literal; last read: '\"name\": p'"},
        {"empty file", "", "bad.json:1:1: not valid JSON: syntax error while parsing value - unexpected end "
                           "of input; expected '[', '{', or a literal"},
        {"top level not an object", "[1, 2]", "bad.json: top level: expected an object, got an array of 2 values"},
        {"unknown top-level member", R"({"scirpt": []})",
         "bad.json: top level: unknown member \"scirpt\" (expected \"part\", \"script\", \"faults\", \"messages\")"},
        {"duplicate member", R"({"part": {"objects": [{"tag": 1, "tag": 2}]}})",
         "bad.json: part.objects[0]: member \"tag\" appears twice"},
        {"wrong type: tag", R"({"part": {"objects": [{"tag": "11", "kind": "circle"}]}})",
         "bad.json: part.objects[0].tag: expected a positive integer tag, got the string \"11\""},
        {"wrong type: radius", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": true}]}})",
         "bad.json: part.objects[0].radius: expected a number, got true"},
        {"wrong type: objects", R"({"part": {"objects": {"tag": 1}}})",
         "bad.json: part.objects: expected an array of objects, got an object"},
        {"tag not an integer", R"({"part": {"objects": [{"tag": 1.5, "kind": "circle"}]}})",
         "bad.json: part.objects[0].tag: expected a positive integer tag, got the number 1.5"},
        {"duplicate tag", R"({"part": {"objects": [{"tag": 5, "kind": "edge", "edge_type": "linear"},
                                                   {"tag": 6, "kind": "edge", "edge_type": "linear"},
                                                   {"tag": 5, "kind": "edge", "edge_type": "linear"}]}})",
         "bad.json: part.objects[2].tag: tag 5 is already used by part.objects[0]"},
        {"tag 0", R"({"part": {"objects": [{"tag": 0, "kind": "circle"}]}})",
         "bad.json: part.objects[0].tag: expected a positive integer tag, got the integer 0"},
        {"negative tag", R"({"part": {"objects": [{"tag": -3, "kind": "circle"}]}})",
         "bad.json: part.objects[0].tag: expected a positive integer tag, got the integer -3"},
        {"matrix of 8 values", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
            "center": [0, 0, 0], "matrix": [1, 0, 0, 0, 1, 0, 0, 0]}]}})",
         "bad.json: part.objects[0].matrix: expected an array of 9 numbers, got an array of 8 values"},
        {"WCS matrix element", R"({"part": {"wcs": {"matrix": [1, 0, 0, 0, 1, 0, 0, 0, "1"]}}})",
         "bad.json: part.wcs.matrix[8]: expected a number, got the string \"1\""},
        {"unknown kind", R"({"part": {"objects": [{"tag": 1, "kind": "arc"}]}})",
         "bad.json: part.objects[0].kind: expected \"circle\" or \"edge\", got the string \"arc\""},
        {"unknown edge type", R"({"part": {"objects": [{"tag": 1, "kind": "edge", "edge_type": "round"}]}})",
         "bad.json: part.objects[0].edge_type: expected \"circular\", \"linear\" or an edge type number, got "
         "the string \"round\""},
        {"missing radius", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "center": [0, 0, 0]}]}})",
         "bad.json: part.objects[0]: missing member \"radius\" (a number)"},
        {"missing centre", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1}]}})",
         "bad.json: part.objects[0]: missing member \"center\" (absolute) or \"arc_center\" (in the arc's "
         "coordinates)"},
        {"geometry on a linear edge", R"({"part": {"objects": [{"tag": 1, "kind": "edge", "edge_type": "linear",
            "radius": 2}]}})",
         "bad.json: part.objects[0].radius: only circles and circular edges have arc geometry"},
        {"zero axis", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1, "center": [0, 0, 0],
            "axis": [0, 0, 0]}]}})",
         "bad.json: part.objects[0].axis: expected a direction, got the zero vector"},
        {"misspelt member", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radus": 1}]}})",
         "bad.json: part.objects[0]: unknown member \"radus\" (expected \"tag\", \"kind\", \"edge_type\", "
         "\"radius\", \"center\", \"arc_center\", \"matrix\", \"axis\", \"start_angle\", \"end_angle\", "
         "\"highlighted\", \"color\", \"layer\", \"bounds\", \"rim\", \"rim_reason\")"},
        {"unknown bounds", R"({"part": {"objects": [{"tag": 1, "kind": "edge", "edge_type": "linear",
            "bounds": "shaft"}]}})",
         "bad.json: part.objects[0].bounds: expected \"hole\", \"boss\", \"blend\", \"other\" or "
         "\"nothing\", got the string \"shaft\""},
        {"unknown unit", R"({"part": {"unit": "furlong"}})",
         "bad.json: part.unit: expected a length unit (mm, inch, ft, mi, m, km, mil, um, cm, uin), got the string \"furlong\""},
        {"rimless hole without its axis", R"({"part": {"rimless_holes": [{"surface": "cylinder",
            "diameter": 8, "at": [0, 0, 0], "why": "rim not circular"}]}})",
         "bad.json: part.rimless_holes[0]: missing member \"axis\""},
        {"unmeasured item of no known kind", R"({"part": {"unmeasured": [{"item": "vertex", "number": 3,
            "message": "gp_Dir() - input vector has zero norm"}]}})",
         "bad.json: part.unmeasured[0].item: expected \"edge\" or \"face\", got the string \"vertex\""},
        {"box without its max", R"({"part": {"box": {"min": [0, 0, 0]}}})",
         "bad.json: part.box: missing member \"max\" (the box's corners)"},
        {"box inside out", R"({"part": {"box": {"min": [0, 5, 0], "max": [1, 4, 1]}}})",
         "bad.json: part.box: expected min at most max in every coordinate; y runs from 5 to 4"},
        {"unmeasured item numbered 0", R"({"part": {"unmeasured": [{"item": "edge", "number": 0, "message": ""}]}})",
         "bad.json: part.unmeasured[0].number: expected a positive integer, got the integer 0"},
        {"dimension of no known kind", R"({"part": {"dimensions": [{"id": 5, "kind": "angle", "nominal": 6,
            "unit": "mm", "tolerance": "none", "faces": []}]}})",
         "bad.json: part.dimensions[0].kind: expected \"diameter\", \"radius\" or \"distance\", got the string \"angle\""},
        {"dimension without its unit", R"({"part": {"dimensions": [{"id": 5, "kind": "diameter", "nominal": 6,
            "tolerance": "none", "faces": []}]}})",
         "bad.json: part.dimensions[0]: missing member \"unit\""},
        {"plus-minus dimension without its lower deviation", R"({"part": {"dimensions": [{"id": 5,
            "kind": "diameter", "nominal": 6, "unit": "mm", "tolerance": "plus-minus", "upper": 0.1, "faces": []}]}})",
         "bad.json: part.dimensions[0]: missing member \"lower\" (its tolerance has one)"},
        {"hole feature of no known kind", R"({"part": {"hole_features": [{"id": 5, "kind": "slot", "unit": "mm",
            "through": true, "occurrences": []}]}})",
         "bad.json: part.hole_features[0].kind: expected \"round\", \"counterbore\", \"countersink\", \"counterdrill\" or "
         "\"spotface\", got the string \"slot\""},
        {"hole feature value with one deviation", R"({"part": {"hole_features": [{"id": 5, "kind": "round",
            "unit": "mm", "through": true, "diameter": {"nominal": 6, "upper": 0.1}, "occurrences": []}]}})",
         "bad.json: part.hole_features[0].diameter: \"upper\" and \"lower\" go together"},
        {"hole feature deviations upside down", R"({"part": {"hole_features": [{"id": 5, "kind": "round",
            "unit": "mm", "through": true, "diameter": {"nominal": 6, "upper": -0.1, "lower": 0.1},
            "occurrences": []}]}})",
         "bad.json: part.hole_features[0].diameter.lower: the lower value is above the upper one"},
        {"hole feature occurrence placed without its axis", R"({"part": {"hole_features": [{"id": 5,
            "kind": "round", "unit": "mm", "through": true, "occurrences": [{"id": 6, "faces": [],
            "point": [0, 0, 0]}]}]}})",
         "bad.json: part.hole_features[0].occurrences[0]: \"point\" and \"axis\" go together"},
        {"limits upside down", R"({"part": {"dimensions": [{"id": 5, "kind": "diameter", "nominal": 6,
            "unit": "mm", "tolerance": "limits", "upper": 5.9, "lower": 6.1, "faces": []}]}})",
         "bad.json: part.dimensions[0].lower: the lower value is above the upper one"},
        {"deviations on a dimension without tolerance", R"({"part": {"dimensions": [{"id": 5,
            "kind": "diameter", "nominal": 6, "unit": "mm", "tolerance": "none", "upper": 0.1, "faces": []}]}})",
         "bad.json: part.dimensions[0].upper: a tolerance \"none\" has no upper or lower value"},
        {"fit class without its fit", R"({"part": {"dimensions": [{"id": 5, "kind": "diameter", "nominal": 6,
            "unit": "mm", "tolerance": "fit class", "faces": []}]}})",
         "bad.json: part.dimensions[0]: \"fit\" belongs with a tolerance \"fit class\", and only there"},
        {"dimension face numbered 0", R"({"part": {"dimensions": [{"id": 5, "kind": "diameter", "nominal": 6,
            "unit": "mm", "tolerance": "none", "faces": [{"face": 0, "is": "hole"}]}]}})",
         "bad.json: part.dimensions[0].faces[0].face: expected a positive integer, got the integer 0"},
        {"dimension face with a diameter and no surface", R"({"part": {"dimensions": [{"id": 5,
            "kind": "diameter", "nominal": 6, "unit": "mm", "tolerance": "none",
            "faces": [{"face": 3, "is": "hole", "diameter": 6}]}]}})",
         "bad.json: part.dimensions[0].faces[0]: give \"surface\" and \"diameter\" together (a cylinder or cone)"},
        {"unknown operation in a fault", R"({"faults": [{"call": "UF_CSYS_map_pt", "code": 1}]})",
         "bad.json: faults[0].call: unknown operation \"UF_CSYS_map_pt\" (expected a host operation such as "
         "\"UF_CSYS_map_point\")"},
        {"fault on an operation without status", R"({"faults": [{"call": "UF_free", "code": 1}]})",
         "bad.json: faults[0].call: \"UF_free\" returns no status, so it cannot be failed"},
        {"fault nth 0", R"({"faults": [{"call": "UF_terminate", "nth": 0, "code": 1}]})",
         "bad.json: faults[0].nth: expected a call number of 1 or more, got the integer 0"},
        {"fault code 0", R"({"faults": [{"call": "UF_terminate", "code": 0}]})",
         "bad.json: faults[0].code: a fault needs a non-zero code"},
        {"script answer of an unknown kind", R"({"script": [{"menu": 5}, {"wait": 3}]})",
         "bad.json: script[1]: unknown answer \"wait\" (expected {\"menu\": N} or {\"select\": {...}})"},
        {"script answer of two kinds", R"({"script": [{"menu": 5, "select": {}}]})",
         "bad.json: script[0]: an answer is either \"menu\" or \"select\", not both"},
        {"menu answer not a number", R"({"script": [{"menu": "OK"}]})",
         "bad.json: script[0].menu: expected a 32-bit integer, got the string \"OK\""},
        {"pick of a tag not in the part", R"({"part": {"objects": [{"tag": 1, "kind": "edge",
            "edge_type": "linear"}]}, "script": [{"select": {"pick": [1, 2]}}]})",
         "bad.json: script[0].select.pick[1]: tag 2 is not an object of the part"},
        {"pick neither list nor all", R"({"script": [{"select": {"pick": "some"}}]})",
         "bad.json: script[0].select.pick: expected an array of tags or \"all\", got the string \"some\""},
        {"message key not a code", R"({"messages": {"E1": "x"}})",
         "bad.json: messages: key \"E1\" is not an error code (expected an integer such as \"1011\")"},
        {"message not a text", R"({"messages": {"7": 7}})",
         "bad.json: messages[\"7\"]: expected a string, got the integer 7"},
        {"number beyond a double", "{\"part\": {\"objects\": [{\"tag\": 1, \"kind\": \"circle\",\n  \"radius\": 1e309}]}}",
         "bad.json:2:13: not valid JSON: the number 1e309 is out of range"},
        {"edge type on a circle", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "edge_type": "linear"}]}})",
         "bad.json: part.objects[0].edge_type: only edges have an edge_type"},
        {"content after the document", R"({"part": null} {"part": null})",
         "bad.json:1:16: not valid JSON: syntax error while parsing value - unexpected '{'; expected end of input"},
        {"number out of range after the same text in a string", "{\"part\": {\"name\": \"1e999\", \"objects\": [\n"
                                                                  "  {\"tag\": 1, \"radius\": 1e999}]}}",
         "bad.json:2:24: not valid JSON: the number 1e999 is out of range"},
        {"two keys for one message code", R"({"messages": {"1011": "a", "01011": "b"}})",
         "bad.json: messages[\"1011\"]: error code 1011 already has a text, under the key \"01011\""},
        {"two faults on one call", R"({"faults": [{"call": "UF_terminate", "code": 1},
                                                  {"call": "UF_CSYS_map_point", "nth": 2, "code": 1},
                                                  {"call": "UF_terminate", "nth": 1, "code": 2}]})",
         "bad.json: faults[2]: call 1 of UF_terminate is already failed by faults[0]"},
        {"zero WCS matrix", R"({"part": {"wcs": {"matrix": [0, 0, 0, 0, 0, 0, 0, 0, 0]}}})",
         "bad.json: part.wcs.matrix: the rows (X, Y, Z axes) must be unit length and perpendicular"},
        {"sheared object matrix", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
            "arc_center": [0, 0, 0], "matrix": [1, 0, 0, 0.5, 1, 0, 0, 0, 1]}]}})",
         "bad.json: part.objects[0].matrix: the rows (X, Y, Z axes) must be unit length and perpendicular"},
        {"left-handed object matrix", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
            "arc_center": [0, 0, 0], "matrix": [1, 0, 0, 0, 1, 0, 0, 0, -1]}]}})",
         "bad.json: part.objects[0].matrix: the system is left-handed (Z must be X x Y)"},
        {"diameter beyond a double", R"({"part": {"objects": [{"tag": 4, "kind": "circle", "radius": -1e308,
            "arc_center": [0, 0, 0]}]}})",
         "bad.json: part.objects[0]: tag 4: the diameter of radius -1e+308 is out of range"},
        {"WCS position beyond a double", R"({"part": {"wcs": {"origin": [0, 0, 1e308]}, "objects": [
            {"tag": 1, "kind": "circle", "radius": 1, "arc_center": [0, 0, 0]},
            {"tag": 2, "kind": "circle", "radius": 1, "arc_center": [0, 0, -1e308]}]}})",
         "bad.json: part.objects[1]: tag 2: its position in WCS coordinates is out of range"},
        {"label point beyond a double", R"({"part": {"objects": [
            {"tag": 1, "kind": "circle", "radius": 1e307, "arc_center": [1.7e308, 0, 0]}]}})",
         "bad.json: part.objects[0]: tag 1: its position in WCS coordinates is out of range"},
        {"control characters in a key", "{\"part\": {\"na\\u001bme\\n\": 1}}",
         "bad.json: part: unknown member \"na\\u001bme\\n\" (expected \"name\", \"unit\", \"model_unit\", \"wcs\", \"box\", \"objects\", \"rimless_holes\", \"unmeasured\", \"holes\", \"dimensions\", \"open_walls\", \"bodies\", \"hole_features\", \"notes\")"},
        {"axis too short to have a length", R"({"part": {"objects": [{"tag": 1, "kind": "circle", "radius": 1,
            "center": [0, 0, 0], "axis": [1e-320, 0, 0]}]}})",
         "bad.json: part.objects[0].axis: expected a direction, got a vector too short to have a length (its squared "
         "length is zero)"},
        {"tags leave no room", R"({"part": {"objects": [{"tag": 2147483646, "kind": "circle", "radius": 1,
            "center": [0, 0, 0]}]}})",
         "bad.json: part.objects: tags up to 2147483643 leave the host room for its own 4 tags; the largest "
         "here is 2147483646"},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.text, "bad.json"), c.message) << c.what;
}

// Input that would flood the terminal is cut at 80 characters, wherever it
// is quoted: an unknown member, a duplicate member's path, a string value,
// the parser's echo of what it read.
TEST(SessionFile, QuotedInputIsCutAt80Characters) {
    // Far longer than the cut, so one quotation left uncut would push the message over the size
    // bound below.
    const std::string huge(100000, 'k');
    // What a cut looks like: 80 characters, then three dots that are not part of the 80.
    const std::string shown = std::string(80, 'k') + "...";
    struct Case {
        // Only a piece of each message is compared, since the cut text is what matters here. The
        // limit applies to the quoted text as a whole. In the parser's echo the opening quote of
        // the string is one of the 80, which leaves 79 letters; in the number the leading 1 is one
        // of them, which leaves 79 zeros.
        std::string text, piece;
    } cases[] = {
        {"{\"" + huge + "\": 1}", "unknown member \"" + shown + "\""},
        {"{\"" + huge + "\": {\"a\": 1, \"a\": 2}}", ": " + shown + ": member \"a\" appears twice"},
        {R"({"part": {"name": 1, "objects": [{"tag": ")" + huge + "\"}]}}", "got the string \"" + shown + "\""},
        {"{\"part\": \"" + huge + "\n", "last read: '\"" + std::string(79, 'k') + "...'"},
        {"{\"part\": {\"objects\": [{\"tag\": 1, \"radius\": 1" + std::string(500, '0') + "e999}]}}",
         "the number 1" + std::string(79, '0') + "... is out of range"},
    };
    for (const Case& c : cases) {
        // The message is itself suspect in this test, so a failure prints no more than its first
        // 400 characters.
        std::string message = Refusal(c.text, "big.json");
        EXPECT_NE(message.find(c.piece), std::string::npos) << message.substr(0, 400);
        // Finding the right piece would not rule out the full input being repeated elsewhere in
        // the message. The bound on the total size does.
        EXPECT_LT(message.size(), 300u) << c.piece;
    }
    // Characters, not bytes: a cut never splits a UTF-8 sequence.
    std::string kanji;
    // Each character takes three bytes in UTF-8, 300 bytes for the hundred. A cut after 80 bytes
    // would fall inside the 27th character, since 26 of them take 78 bytes; a cut after 80
    // characters keeps 240 bytes, all of them whole.
    for (int i = 0; i < 100; ++i) kanji += "\xE7\x82\xB9";  // 点
    std::string expected;
    for (int i = 0; i < 80; ++i) expected += "\xE7\x82\xB9";
    std::string message = Refusal("{\"" + kanji + "\": 1}", "big.json");
    // The closing quote after the dots is part of the search, so a cut that came later than 80
    // characters would not match.
    EXPECT_NE(message.find("\"" + expected + "...\""), std::string::npos) << message;
}

// Nesting, fuzzed with a fixed seed: arrays and objects to a random depth,
// in a note (`_` members are read past, never built) or in a member that is
// read. Up to 100 levels a note is accepted; deeper, anywhere, the file is
// refused with one short message rather than built in memory.
TEST(SessionFile, NestingIsCappedAndNotesAreReadPast) {
    // std::mt19937 gives the same sequence for a seed on every platform, and the code takes
    // remainders of it instead of using a standard distribution, whose results may differ between
    // libraries. A failing round can therefore be repeated anywhere.
    std::mt19937 random(23);
    // The message is the same at whatever depth the limit is passed, and it echoes none of the
    // input.
    const std::string kTooDeep = "bad.json: arrays and objects nested more than 100 deep: no session or part file is";
    for (int round = 0; round < 300; ++round) {
        // Depths run from 1 to 140, so rounds fall on both sides of the limit.
        int depth = 1 + static_cast<int>(random() % 140);
        // About three rounds in four nest inside a note and the rest inside "script". In a note, a
        // further member follows the nested value, so the text is accepted only if reading past
        // the note stops exactly at its end.
        bool in_note = random() % 4 != 0;
        std::string open, close;
        for (int level = 0; level < depth; ++level) {
            bool object = random() % 3 == 0;
            open += object ? "{\"_k\": " : "[1, ";
            // The closing bracket goes in front of the earlier ones, because the innermost level
            // closes first. An array level followed by an object level opens as [1, {"_k": and
            // closes as }].
            close = (object ? "}" : "]") + close;
        }
        // The document's own object and its member's value are two levels.
        std::string text = std::string("{\"part\": null, ") + (in_note ? "\"_note\": " : "\"script\": ") + open + "2" +
                           close + (in_note ? ", \"_other\": [[]]}" : "}");
        std::string got = Refusal(text, "bad.json");
        // The document's own object adds one level to the generated ones. A depth of 99 makes
        // exactly 100 levels and passes; a depth of 100 makes 101 and is refused. This test comes
        // first because the limit applies wherever the nesting stands.
        if (depth + 1 > 100) {
            EXPECT_EQ(got, kTooDeep) << "depth " << depth;
        } else if (in_note) {
            EXPECT_EQ(got, "(accepted)") << "depth " << depth;
        } else {
            EXPECT_NE(got, kTooDeep) << "depth " << depth;  // refused as a script, not for its depth
        }
    }
    // A note's name is still one member of its object.
    EXPECT_EQ(Refusal(R"({"_n": [[1]], "_n": 2})", "bad.json"), "bad.json: top level: member \"_n\" appears twice");
}

// Both texts would look plausible up to the NUL, so stopping there could pass part of a file off
// as the whole.
TEST(SessionFile, NulBytesAreRefused) {
    // The parser would end the text at the NUL and ignore the rest.
    const char after_the_document[] = "{\"part\": null}\0{\"junk\": 1}";
    const char inside_a_string[] = "{\"part\":\n {\"name\": \"a\0b\"}}";
    // The length is given explicitly because constructing a string from the bare pointer would
    // stop at the first NUL and hide the very thing under test. Subtracting 1 leaves out the
    // terminator that the compiler appends to the literal.
    for (std::string text : {std::string(after_the_document, sizeof after_the_document - 1),
                             std::string(inside_a_string, sizeof inside_a_string - 1)}) {
        std::string m = Refusal(text, "nul.json");
        EXPECT_NE(m.find(": a NUL byte: a session or part file is JSON text"), std::string::npos) << m;
        EXPECT_TRUE(m.rfind("nul.json:1:15:", 0) == 0 || m.rfind("nul.json:2:13:", 0) == 0) << m;
    }
}

// Every member of an object is read, whatever the kind: the members every
// object has are honoured on each kind, arc geometry on circles and circular
// edges, and on other kinds it is an error rather than ignored.
TEST(SessionFile, EveryMemberOfEveryKindIsReadOrRefused) {
    // The four kinds cover both sides of the rule on geometry: two that have an arc and two that
    // do not. The members text is pasted into the object after its tag.
    struct Kind {
        const char* name;
        const char* members;
        // True where a radius and a centre are required and the other arc members are allowed.
        bool arc;
    } kinds[] = {
        {"circle", R"("kind": "circle")", true},
        {"circular edge", R"("kind": "edge", "edge_type": "circular")", true},
        {"linear edge", R"("kind": "edge", "edge_type": "linear")", false},
        {"edge of another type", R"("kind": "edge", "edge_type": 3005)", false},
    };
    // One row for each member tried. A new arc member or one common to all kinds belongs in this
    // table, with a value that its predicate can tell from the default.
    struct Member {
        const char* name;
        const char* value;
        bool arc_only;
        // Looks at the field the member should have set. "center" and "arc_center" share one
        // check: with no matrix given, the absolute centre is expected to be stored with its Z of
        // 3 as it stands. "matrix" and "axis" share one as well, since both put -1 in the last
        // element.
        bool (*read)(const orvelt::part::Object&);
    } members[] = {
        {"highlighted", "true", false, [](const orvelt::part::Object& o) { return o.highlighted; }},
        {"color", "186", false, [](const orvelt::part::Object& o) { return o.color == 186; }},
        {"layer", "250", false, [](const orvelt::part::Object& o) { return o.layer == 250; }},
        {"radius", "4", true, [](const orvelt::part::Object& o) { return o.radius == 4; }},
        {"arc_center", "[1, 2, 3]", true, [](const orvelt::part::Object& o) { return o.arc_center[2] == 3; }},
        {"center", "[1, 2, 3]", true, [](const orvelt::part::Object& o) { return o.arc_center[2] == 3; }},
        {"matrix", "[1, 0, 0, 0, -1, 0, 0, 0, -1]", true, [](const orvelt::part::Object& o) { return o.matrix[8] == -1; }},
        {"axis", "[0, 0, -1]", true, [](const orvelt::part::Object& o) { return o.matrix[8] == -1; }},
        {"start_angle", "0.5", true, [](const orvelt::part::Object& o) { return o.start_angle == 0.5; }},
        {"end_angle", "3", true, [](const orvelt::part::Object& o) { return o.end_angle == 3; }},
    };
    // Tries every member on every kind, 4 x 10 = 40 documents. Seven of the members are for arcs
    // only, so the two kinds without an arc refuse 14 of them; the other 26 must be read.
    for (const Kind& k : kinds) {
        for (const Member& m : members) {
            std::string name = m.name;
            std::string object = std::string(R"({"tag": 1, )") + k.members;
            // An arc needs a radius, so one is supplied unless it is the member under test.
            // Supplying it then as well would be refused as a repeated member and hide the result.
            if (k.arc && name != "radius") object += R"(, "radius": 1)";
            // The two ways of giving a centre are alternatives, so the filler is left out when
            // either is under test.
            if (k.arc && name != "arc_center" && name != "center") object += R"(, "arc_center": [0, 0, 0])";
            object += ", \"" + name + "\": " + m.value + "}";
            std::string text = R"({"part": {"objects": [)" + object + "]}}";
            std::string what = std::string(k.name) + " with " + name;
            if (m.arc_only && !k.arc) {
                // The message has to name the member itself, not just refuse the object, so the
                // path is built from the name being tried.
                EXPECT_EQ(Refusal(text, "kinds.json"),
                          "kinds.json: part.objects[0]." + name + ": only circles and circular edges have arc geometry")
                    << what;
                // A refused document gives no session to look into.
                continue;
            }
            // A refusal here throws out of the test and ends it, so the first unexpected one hides
            // any later combinations.
            hostsim::Session s = ParseSession(text, "kinds.json");
            EXPECT_TRUE(m.read(s.part.objects[0])) << what << " was not read";
        }
    }
}

TEST(SessionFile, LoadNamesTheFile) {
    try {
        hostsim::LoadSessionFile("/nonexistent/dir/s.json");
        // Reached only if the load did not throw. ADD_FAILURE records the failure without
        // throwing, so the catch below cannot swallow it.
        ADD_FAILURE() << "accepted";
    } catch (const SessionError& e) {
        // The reason after the file name is the system's own text for a path that does not exist.
        // The directory is absent too, so the test does not depend on what the machine holds.
        EXPECT_EQ(std::string(e.what()), "/nonexistent/dir/s.json: cannot open: No such file or directory");
    }
    std::string path = ::testing::TempDir() + "hostsim_session_test.json";
    {
        // The stream lives in its own block, so that it is flushed and closed before the file is
        // loaded.
        std::ofstream out(path, std::ios::binary);
        out << "{\"part\": {\"objects\": [{\"tag\": 1, \"kind\": \"circle\"}]}}";
    }
    try {
        hostsim::LoadSessionFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const SessionError& e) {
        // A content error from a loaded file uses the path as its prefix, where ParseSession takes
        // the name it is given.
        EXPECT_EQ(std::string(e.what()), path + ": part.objects[0]: missing member \"radius\" (a number)");
    }
    // Not reached if the load throws something other than SessionError; the file then stays behind
    // and the next run overwrites it.
    std::remove(path.c_str());
}

// Only regular files within the size limit are read: a device or a pipe
// could be endless (or block), and the limit keeps a mistaken input from
// taking all memory. Each refusal names the file.
TEST(SessionFile, InputMustBeARegularFileWithinTheLimit) {
    std::string dir = ::testing::TempDir() + "hostsim_input_test";
    std::string file = dir + "/part.json";
    std::filesystem::create_directories(dir);
    {
        // Closed at the end of the block, since file_size below has to see every byte on disk.
        std::ofstream out(file, std::ios::binary);
        out << R"({"part": {"name": "ten bytes after this"}})";
    }
    // Measured, not written as a constant, because the limits under test are exactly this size and
    // one byte less.
    const std::uint64_t size = std::filesystem::file_size(file);
    // The limit is inclusive: a file of exactly that many bytes is still read, and one byte less
    // refuses it in the first case below.
    EXPECT_EQ(hostsim::LoadSessionFile(file, size).part.name, "ten bytes after this");
    struct Case {
        std::string path;
        std::uint64_t limit;
        // Each message has to say what the path turned out to be, so a directory and a device are
        // worded differently. The size message gives both numbers and the option that raises the
        // limit.
        std::string message;
    } cases[] = {
        {file, size - 1, file + ": " + std::to_string(size) + " bytes is more than the input size limit of " +
                             std::to_string(size - 1) + " bytes (--max-input-size)"},
        {dir, hostsim::kDefaultMaxInputSize,
         dir + ": not a regular file (a directory): orvelt reads input files whole and needs their size"},
#if !defined(_WIN32)
        {"/dev/zero", hostsim::kDefaultMaxInputSize,
         "/dev/zero: not a regular file (a device, pipe or socket): orvelt reads input files whole and needs "
         "their size"},
        {dir + "/fifo", hostsim::kDefaultMaxInputSize,
         dir + "/fifo: not a regular file (a device, pipe or socket): orvelt reads input files whole and needs "
               "their size"},
#endif
    };
#if !defined(_WIN32)
    ::unlink((dir + "/fifo").c_str());
    // A pipe left by an interrupted run would make mkfifo fail because the name exists, so it is
    // unlinked first; unlinking a name that is not there does no harm.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);  // no writer: opening must not wait for one
#endif
    for (const Case& c : cases) {
        try {
            // The kind of file has to be checked before any reading. /dev/zero would go on
            // delivering bytes, and opening the pipe for reading in the usual way would block this
            // test until a writer came.
            hostsim::LoadSessionFile(c.path, c.limit);
            ADD_FAILURE() << c.path << ": accepted";
        } catch (const SessionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Takes the pipe along with the part file.
    std::filesystem::remove_all(dir);
}

// Session files are UTF-8, while the texts the host gives out are in Shift-JIS, so the conversion
// happens as the file is read. The key also shows that error codes may be negative.
TEST(SessionFile, MessagesBecomeShiftJis) {
    hostsim::Session s = ParseSession(R"({"messages": {"-5": "点"}})", "m.json");
    // The three UTF-8 bytes of the character become two. The second, 0x5f, has the value of an
    // ASCII underscore, so code that scans these texts byte by byte can mistake it for one.
    EXPECT_EQ(s.messages.at(-5), "\x93\x5f");
}

// Uses values that a rounded or careless number format would change, then compares bytes where the
// sign of a zero matters. Everything in the part also has to satisfy the reader's checks, or the
// text would be refused before anything could be compared.
TEST(PartWriter, RoundTripsExactly) {
    orvelt::part::Part part;
    // The quotes have to be escaped in the JSON text and restored on reading.
    part.name = "plate \"7\"";
    part.wcs.origin[0] = 0.1;
    part.wcs.origin[1] = -1e-300;
    part.wcs.origin[2] = 123456789.123456789;
    // A turn about Z with 0.6 and 0.8, whose squares sum to 1. The reader refuses a WCS whose rows
    // are not unit length and perpendicular, so arbitrary numbers would not do.
    const double w[9] = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1};
    std::memcpy(part.wcs.matrix, w, sizeof w);
    // Thirds have no finite binary or decimal form, -0.0 differs from 0.0 only in its sign bit,
    // and the radius is the smallest positive double.
    orvelt::part::Object c = Circle(3, 1.0 / 3, 2.0 / 3, -0.0, 4.9406564584124654e-324);
    // Y and Z are turned over together. Changing only one of them would make the system
    // left-handed, which the reader refuses.
    c.matrix[4] = -1;
    c.matrix[8] = -1;
    c.start_angle = 0.25;
    // The next double above 2 pi, one step away from the default. If the writer rounded it or left
    // it out, the comparison would show the difference.
    c.end_angle = std::nextafter(6.283185307179586, 7.0);
    c.highlighted = true;
    c.color = 186;
    c.layer = 250;
    part.objects = {c, Edge(9, orvelt::part::kLinearEdge), Edge(4, orvelt::part::kCircularEdge), Edge(5, 3007)};
    // Index 2 is edge 4, the circular one among the edges, so its centre is written. The other two
    // edges have no arc.
    part.objects[2].arc_center[1] = 1e21;
    // The members are the flag that the box is known, then its lowest and highest corners. Each
    // minimum is below its maximum, as the reader requires.
    part.box = {true, {-6, -1.0000000001727784e-07, -9.75}, {6, 4.199999999999999, 1e-07}};

    std::string text = hostsim::PartToJson(part);
    hostsim::Session back = ParseSession(text, "written.json");
    ASSERT_TRUE(back.has_part);
    EXPECT_EQ(back.part.name, part.name);
    // Compares the whole WCS as bytes, which works while it holds nothing but its doubles. A
    // member that brought padding or a pointer with it would break this comparison even for equal
    // values.
    EXPECT_EQ(0, std::memcmp(&back.part.wcs, &part.wcs, sizeof part.wcs));
    EXPECT_TRUE(back.part.box.known);
    // The arrays are compared one by one, since the box also has a flag and may have padding after
    // it.
    EXPECT_EQ(0, std::memcmp(back.part.box.min, part.box.min, sizeof part.box.min));
    EXPECT_EQ(0, std::memcmp(back.part.box.max, part.box.max, sizeof part.box.max));
    // Asserted, because the loop below indexes both lists by the same i.
    ASSERT_EQ(back.part.objects.size(), part.objects.size());
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const orvelt::part::Object& a = part.objects[i];
        const orvelt::part::Object& b = back.part.objects[i];
        EXPECT_EQ(b.tag, a.tag);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.edge_type, a.edge_type);
        EXPECT_EQ(b.has_arc, a.has_arc) << i;
        // An edge without an arc has no geometry to compare. The highlight, colour and layer
        // checks further down are skipped for it as well.
        if (!a.has_arc) continue;
        EXPECT_EQ(0, std::memcmp(b.matrix, a.matrix, sizeof a.matrix)) << i;
        EXPECT_EQ(0, std::memcmp(b.arc_center, a.arc_center, sizeof a.arc_center)) << i;  // -0.0 too
        EXPECT_EQ(0, std::memcmp(&b.radius, &a.radius, sizeof a.radius)) << i;
        EXPECT_EQ(b.start_angle, a.start_angle);
        EXPECT_EQ(b.end_angle, a.end_angle);
        EXPECT_EQ(b.highlighted, a.highlighted);
        EXPECT_EQ(b.color, a.color);
        EXPECT_EQ(b.layer, a.layer);
    }
    // The shortest text that reads back as the same double: 5e-324 and 4.9406564584124654e-324
    // both name the smallest positive one. This keeps part files readable without losing
    // exactness.
    EXPECT_NE(text.find("\"radius\": 5e-324"), std::string::npos) << text;  // shortest form

    // JSON has no way to write NaN, so the writer has to refuse the part instead of producing a
    // file that cannot be read.
    orvelt::part::Part bad;
    bad.objects = {Circle(1, std::numeric_limits<double>::quiet_NaN(), 0, 0, 1)};
    EXPECT_THROW(hostsim::PartToJson(bad), SessionError);
}

// A counterbored drilled hole and a countersunk through hole, one of whose
// rims is a derived circle: every member comes back as written.
TEST(PartWriter, RoundTripsHolesAndDerivedRims) {
    // Builds two holes that differ in nearly every optional member, so that both a written value
    // and a left-out one are tested.
    orvelt::part::Part part;
    part.objects = {Edge(1, orvelt::part::kCircularEdge), Edge(2, orvelt::part::kCircularEdge), Circle(7, 0, 0, 0, 2.5)};
    // A derived rim and its reason go together. Without the reason the reader would refuse the
    // text and the test would end there.
    part.objects[2].rim = orvelt::part::Rim::Derived;
    part.objects[2].rim_reason = orvelt::part::RimReason::NotCircular;
    using Kind = orvelt::part::HoleSegment::Kind;
    orvelt::part::Hole bored;
    bored.id = 1;
    // The reader insists on a unit axis. Here it points straight down, with the other two
    // components left as they were.
    bored.axis[2] = -1;
    bored.entry[0] = 0.1;
    // Each segment gives its kind, the diameters at its start and end, then the depths where it
    // starts and ends. The depths run 0 to 4, 4 to 10 1/3 and 10 1/3 to 12, each starting where
    // the one before ends. The third makes the depth inexact, so a rounded number would show up in
    // the comparison.
    bored.segments = {{Kind::Cylinder, 10, 10, 0, 4}, {Kind::Cylinder, 6, 6, 4, 1.0 / 3 + 10},
                      {Kind::Cone, 6, 0, 1.0 / 3 + 10, 12}};
    // This kind of end requires a point angle, and a hole with any other end must not have one.
    bored.end = orvelt::part::Hole::End::DrillPoint;
    bored.point_angle = 118;
    // Rims are tags of objects in the same part, so 1 and 2 have to be among the objects above.
    // Faces are plain positive numbers and are not looked up there.
    bored.rims = {1, 2};
    bored.faces = {3, 4, 9};
    bored.body = 2;
    orvelt::part::Hole sunk;
    sunk.id = 2;
    // (0.6, 0, 0.8) has length 1 and is not along a coordinate axis. The end, the faces and the
    // body are left at their defaults for this hole, and those have to come back too.
    sunk.axis[0] = 0.6;
    sunk.axis[2] = 0.8;
    sunk.segments = {{Kind::Cone, 9, 5, 0, 2}, {Kind::Cylinder, 5, 5, 2, 20}};
    sunk.rims = {7};
    part.holes = {bored, sunk};

    // Only the part is kept. A refusal would throw here and fail the test with the reader's
    // message.
    orvelt::part::Part back = ParseSession(hostsim::PartToJson(part), "written.json").part;
    // Nothing was set for this rim. Real is the default and has no spelling in the file: "rim"
    // accepts "derived" alone.
    EXPECT_EQ(back.objects[0].rim, orvelt::part::Rim::Real);
    EXPECT_EQ(back.objects[2].rim, orvelt::part::Rim::Derived);
    EXPECT_EQ(back.objects[2].rim_reason, orvelt::part::RimReason::NotCircular);
    ASSERT_EQ(back.holes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Reference declarations for the written and the read hole; a is the expected side in
        // every comparison below.
        const orvelt::part::Hole &a = part.holes[i], &b = back.holes[i];
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(0, std::memcmp(b.axis, a.axis, sizeof a.axis)) << i;
        EXPECT_EQ(0, std::memcmp(b.entry, a.entry, sizeof a.entry)) << i;
        EXPECT_EQ(b.end, a.end) << i;
        EXPECT_EQ(b.point_angle, a.point_angle) << i;
        EXPECT_EQ(b.rims, a.rims) << i;
        EXPECT_EQ(b.faces, a.faces) << i;
        EXPECT_EQ(b.body, a.body) << i;  // 0, not known, is left out
        // The segments are indexed in step, so a difference in number has to stop the test first.
        ASSERT_EQ(b.segments.size(), a.segments.size()) << i;
        for (std::size_t k = 0; k < a.segments.size(); ++k) {
            const orvelt::part::HoleSegment &x = a.segments[k], &y = b.segments[k];
            EXPECT_EQ(y.kind, x.kind);
            EXPECT_EQ(y.start_diameter, x.start_diameter);
            EXPECT_EQ(y.end_diameter, x.end_diameter);
            EXPECT_EQ(y.start, x.start);
            EXPECT_EQ(y.end, x.end);
        }
    }
}

TEST(SessionFile, HolesAndDerivedRimsAreCheckedAsTheyAreRead) {
    // Left without its closing brace on purpose, so that members can be added to the object. The
    // lambda below closes it.
    const std::string circle = R"({"tag": 1, "kind": "circle", "radius": 1, "center": [0, 0, 0])";
    // A complete segment, used both by the lambda and by cases that write out their own hole.
    const std::string segment = R"({"kind": "cylinder", "start": 0, "end": 5, "start_diameter": 2, "end_diameter": 2})";
    // Puts one circle and one hole into a part and adds the given text to either. Each addition
    // starts with its own comma, so an empty string leaves valid JSON. For example, the addition ,
    // "faces": [0] ends up after the hole's segments and before its closing brace.
    auto part = [&](const std::string& object_members, const std::string& hole_members) {
        return R"({"part": {"objects": [)" + circle + object_members + R"(}], "holes": [{"id": 1, "axis": [0, 0, 1],
            "entry": [0, 0, 0], "segments": [)" + segment + "]" + hole_members + "}]}}";
    };
    // The document without additions must be accepted. Otherwise a case could be refused for
    // something in the shared text and say nothing about its own member.
    EXPECT_EQ(Refusal(part("", ""), "h.json"), "(accepted)");
    // Most cases add one thing to the accepted document. Those that change the axis or the
    // segments write the whole part, since repeating a member would be refused before its value
    // was looked at. The bounds are strict for the point angle, where 180 is already out. For
    // order, a segment starting at 0 after one starting at 3 is refused, and the message names the
    // neighbour it was compared with.
    struct Case {
        const char* what;
        std::string text, message;
    } cases[] = {
        {"reason without rim", part(R"(, "rim_reason": "cut open")", ""),
         "h.json: part.objects[0].rim_reason: only a derived rim has a reason (give \"rim\": \"derived\")"},
        {"derived without reason", part(R"(, "rim": "derived")", ""),
         "h.json: part.objects[0]: missing member \"rim_reason\" (why the rim is derived)"},
        {"rim other than derived", part(R"(, "rim": "real", "rim_reason": "cut open")", ""),
         "h.json: part.objects[0].rim: expected \"derived\", got the string \"real\""},
        {"unknown reason", part(R"(, "rim": "derived", "rim_reason": "bent")", ""),
         "h.json: part.objects[0].rim_reason: expected \"not circular\" or \"cut open\", got the string \"bent\""},
        {"rim on a linear edge",
         R"({"part": {"objects": [{"tag": 1, "kind": "edge", "edge_type": "linear", "rim": "derived",
            "rim_reason": "cut open"}]}})",
         "h.json: part.objects[0].rim: only circles and circular edges can be derived rims"},
        {"rim not an object", part("", R"(, "rims": [1, 5])"),
         "h.json: part.holes[0].rims[1]: tag 5 is not an object of the part"},
        {"face index 0", part("", R"(, "faces": [0])"),
         "h.json: part.holes[0].faces[0]: expected a positive integer, got the integer 0"},
        {"drill point without angle", part("", R"(, "end": "drill point")"),
         "h.json: part.holes[0]: missing member \"point_angle\" (a drill point's included angle, degrees)"},
        {"angle of a through hole", part("", R"(, "point_angle": 118)"),
         "h.json: part.holes[0].point_angle: only a hole that ends in a drill point has a point angle"},
        {"flat angle", part("", R"(, "end": "drill point", "point_angle": 180)"),
         "h.json: part.holes[0].point_angle: expected an angle between 0 and 180 degrees, got the integer 180"},
        {"unknown end", part("", R"(, "end": "blind")"),
         "h.json: part.holes[0].end: expected \"through\", \"flat bottom\" or \"drill point\", got the string "
         "\"blind\""},
        {"axis not unit",
         R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 2], "entry": [0, 0, 0], "segments": [)" + segment + "]}]}}",
         "h.json: part.holes[0].axis: expected a unit vector, got one of length 2"},
        {"no segments", R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 1], "entry": [0, 0, 0], "segments": []}]}})",
         "h.json: part.holes[0].segments: a hole has at least one segment"},
        {"segment ends before it starts",
         R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 1], "entry": [0, 0, 0], "segments": [{"kind": "cone",
            "start": 3, "end": 2, "start_diameter": 2, "end_diameter": 1}]}]}})",
         "h.json: part.holes[0].segments[0].end: the segment ends before it starts (3)"},
        {"segments out of order",
         R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 1], "entry": [0, 0, 0], "segments": [{"kind": "cone",
            "start": 3, "end": 4, "start_diameter": 2, "end_diameter": 1}, )" + segment + "]}]}}",
         "h.json: part.holes[0].segments[1].start: segments go in order from the entry: this one starts before "
         "part.holes[0].segments[0]"},
        {"negative diameter",
         R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 1], "entry": [0, 0, 0], "segments": [{"kind": "cylinder",
            "start": 0, "end": 4, "start_diameter": -2, "end_diameter": 2}]}]}})",
         "h.json: part.holes[0].segments[0].start_diameter: a diameter cannot be negative"},
        {"segment without its kind",
         R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 1], "entry": [0, 0, 0], "segments": [{"start": 0,
            "end": 4, "start_diameter": 2, "end_diameter": 2}]}]}})",
         "h.json: part.holes[0].segments[0]: missing member \"kind\""},
        {"two holes with one id",
         R"({"part": {"holes": [{"id": 1, "axis": [0, 0, 1], "entry": [0, 0, 0], "segments": [)" + segment +
             R"(]}, {"id": 1, "axis": [1, 0, 0], "entry": [0, 0, 0], "segments": [)" + segment + "]}]}}",
         "h.json: part.holes[1].id: hole 1 is already part.holes[0]"},
    };
    // The whole message is compared, so a document refused for another reason than the one in its
    // row also fails.
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.text, "h.json"), c.message) << c.what;
}

// Every form of tolerance, and faces of every kind, read back as written.
TEST(PartWriter, DimensionsRoundTrip) {
    using orvelt::part::SizeDimension;
    orvelt::part::Part part;
    // The part's unit is independent of the dimensions' own units, which differ among those below.
    part.unit = "mm";
    SizeDimension pm;
    pm.id = 12424;
    // The nominal value is in the dimension's unit and the face diameters in the part's: 0.213
    // inch times 25.4 is the 5.4102 mm of face 53. Nothing is converted on the way through the
    // file.
    pm.nominal = 0.213;
    pm.unit = "inch";
    pm.tolerance = SizeDimension::Tolerance::PlusMinus;
    pm.upper = 0.005;
    // With plus-minus, upper and lower are signed deviations from the nominal value, so the range
    // here runs from 0.212 to 0.218 inch.
    pm.lower = -0.001;
    // Each face gives its number, what it bounds, whether it is a cone, and its diameter. The
    // second is a cone, so the surface type has to survive along with the diameter.
    pm.faces = {{53, orvelt::part::Bounds::Hole, false, 5.4102}, {54, orvelt::part::Bounds::Hole, true, 5.41}};
    SizeDimension limits;
    limits.id = 124;
    limits.kind = SizeDimension::Kind::Radius;
    limits.nominal = 17.5;
    limits.unit = "mm";
    limits.tolerance = SizeDimension::Tolerance::Limits;
    // With limits, upper and lower are the permitted sizes themselves, not deviations: 17.4 to
    // 17.6 around a nominal 17.5. The reader refuses a lower value above the upper one in this
    // form.
    limits.upper = 17.6;
    limits.lower = 17.4;
    // A face with diameter 0 stands for one without a cylinder or cone. In the file "surface" and
    // "diameter" are given together or not at all.
    limits.faces = {{7, orvelt::part::Bounds::Other, false, 0}};
    SizeDimension fit;
    fit.id = 9;
    fit.nominal = 10;
    fit.unit = "mm";
    fit.tolerance = SizeDimension::Tolerance::FitClass;
    // Required by this form of tolerance and refused with any other. No upper or lower value is
    // set beside it.
    fit.fit = "H7";
    SizeDimension plain;
    plain.id = 10;
    plain.nominal = 63;
    plain.unit = "mm";
    // This dimension sets no tolerance, so the form without one is covered by the default.
    plain.faces = {{2, orvelt::part::Bounds::Boss, false, 63}};
    SizeDimension distance;
    distance.id = 20;
    distance.kind = SizeDimension::Kind::Distance;
    // A dimension may come without a value. The nominal is left untouched and still has to compare
    // equal after reading.
    distance.has_value = false;
    distance.count = 4;
    distance.unit = "mm";
    // Only the number and what the face bounds are given here, so the cone flag and the diameter
    // keep their defaults.
    SizeDimension::Face top{30, orvelt::part::Bounds::Other};
    // A placed plane has a point and a direction, but no diameter.
    top.planar = top.placed = true;
    top.point[2] = 10;
    SizeDimension::Face wall{11, orvelt::part::Bounds::Hole, false, 6};
    // Pairs a cylinder with the plane above, so that one dimension holds both kinds of placed
    // face. Its side is set to 1, while the plane keeps the default, so a lost side would show.
    wall.side = 1;
    wall.placed = true;
    wall.point[0] = 10;
    wall.direction[2] = -1;
    distance.faces = {top, wall};
    part.dimensions = {pm, limits, fit, plain, distance};

    orvelt::part::Part back = ParseSession(hostsim::PartToJson(part), "written.json").part;
    ASSERT_EQ(back.dimensions.size(), part.dimensions.size());
    // Covers every dimension with the same comparisons. Values that a form does not use are
    // compared too, so both sides have to agree on their defaults.
    for (std::size_t i = 0; i < part.dimensions.size(); ++i) {
        const SizeDimension& a = part.dimensions[i];
        const SizeDimension& b = back.dimensions[i];
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.tolerance, a.tolerance);
        EXPECT_EQ(b.nominal, a.nominal);
        EXPECT_EQ(b.unit, a.unit);
        EXPECT_EQ(b.upper, a.upper);
        EXPECT_EQ(b.lower, a.lower);
        EXPECT_EQ(b.fit, a.fit);
        EXPECT_EQ(b.has_value, a.has_value);
        EXPECT_EQ(b.count, a.count);
        // Stops before the inner loop could index a shorter list. The fit dimension has no faces
        // at all and passes with 0 on both sides.
        ASSERT_EQ(b.faces.size(), a.faces.size()) << i;
        for (std::size_t k = 0; k < a.faces.size(); ++k) {
            EXPECT_EQ(b.faces[k].index, a.faces[k].index);
            EXPECT_EQ(b.faces[k].is, a.faces[k].is);
            EXPECT_EQ(b.faces[k].cone, a.faces[k].cone);
            EXPECT_EQ(b.faces[k].diameter, a.faces[k].diameter);
            EXPECT_EQ(b.faces[k].side, a.faces[k].side);
            EXPECT_EQ(b.faces[k].placed, a.faces[k].placed);
            EXPECT_EQ(b.faces[k].planar, a.faces[k].planar);
            // Faces without a placement go through this as well: the reader has to leave their
            // point and direction at the defaults.
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(b.faces[k].point[c], a.faces[k].point[c]);
                EXPECT_EQ(b.faces[k].direction[c], a.faces[k].direction[c]);
            }
        }
    }
}

// Hole features in a part file: each value with its deviations or an
// unread tolerance, the bottom, the occurrences with and without a
// placement, written and read back as they were.
TEST(PartFileWriter, HoleFeaturesRoundTrip) {
    using orvelt::part::HoleFeature;
    orvelt::part::Part part;
    part.unit = "mm";
    HoleFeature f;
    // This feature fills most of the optional values; the one after it fills hardly any.
    f.kind = HoleFeature::Kind::Counterdrill;
    f.bottom = HoleFeature::Bottom::DrillPoint;
    f.id = 91000;
    f.unit = "inch";
    // The members are whether the value is given, its nominal, the form of its tolerance, then the
    // upper and lower deviations. In the file the two deviations go together and the lower may not
    // exceed the upper.
    f.diameter = {true, 0.25, HoleFeature::Value::Tolerance::Deviations, 0.005, -0.001};
    // A tolerance that exists but was not read is distinct from having none. Its two numbers stay
    // 0 because nothing is known about them.
    f.depth = {true, 1.5, HoleFeature::Value::Tolerance::Unread, 0, 0};
    f.point_angle = {true, 118, HoleFeature::Value::Tolerance::None, 0, 0};
    f.counter_diameter = {true, 0.5, HoleFeature::Value::Tolerance::None, 0, 0};
    // counter_depth is left out on purpose in this feature, so a value that is not given also has
    // to come back as not given.
    f.countersink_angle = {true, 90, HoleFeature::Value::Tolerance::None, 0, 0};
    // One occurrence is tied to faces and has no placement; the other is placed and lists no
    // faces. Between them they cover both ways of saying where a feature is.
    HoleFeature::Occurrence tied, placed;
    tied.id = 91001;
    tied.faces = {3, 4};
    placed.id = 91002;
    placed.placed = true;
    // A placement needs its point and its axis together; the reader refuses one without the other.
    placed.point[0] = 12.5;
    placed.axis[2] = -1;
    f.occurrences = {tied, placed};
    // Its kind and its bottom stay at their defaults, it has no occurrences, and the diameter is
    // the only value given.
    HoleFeature round;
    round.id = 92000;
    round.unit = "mm";
    round.through = true;
    round.diameter = {true, 6, HoleFeature::Value::Tolerance::None, 0, 0};
    part.hole_features = {f, round};
    orvelt::part::Part back = ParseSession(hostsim::PartToJson(part), "written.json").part;
    ASSERT_EQ(back.hole_features.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const HoleFeature &a = part.hole_features[i], &b = back.hole_features[i];
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.bottom, a.bottom);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.unit, a.unit);
        EXPECT_EQ(b.through, a.through);
        // This list and the one for b must name the values in the same order, since they are
        // compared by position. A new value in HoleFeature has to be added to both, and the loop's
        // bound of 6 raised with them.
        const HoleFeature::Value* va[] = {&a.diameter, &a.depth, &a.point_angle, &a.counter_diameter, &a.counter_depth,
                                          &a.countersink_angle};
        const HoleFeature::Value* vb[] = {&b.diameter, &b.depth, &b.point_angle, &b.counter_diameter, &b.counter_depth,
                                          &b.countersink_angle};
        for (int k = 0; k < 6; ++k) {
            // Failures print the feature's index and the position in the list: "0 4" is
            // counter_depth of the first feature.
            EXPECT_EQ(vb[k]->given, va[k]->given) << i << " " << k;
            EXPECT_EQ(vb[k]->nominal, va[k]->nominal) << i << " " << k;
            EXPECT_EQ(vb[k]->tolerance, va[k]->tolerance) << i << " " << k;
            EXPECT_EQ(vb[k]->upper, va[k]->upper) << i << " " << k;
            EXPECT_EQ(vb[k]->lower, va[k]->lower) << i << " " << k;
        }
        ASSERT_EQ(b.occurrences.size(), a.occurrences.size());
        for (std::size_t k = 0; k < a.occurrences.size(); ++k) {
            EXPECT_EQ(b.occurrences[k].id, a.occurrences[k].id);
            EXPECT_EQ(b.occurrences[k].faces, a.occurrences[k].faces);
            EXPECT_EQ(b.occurrences[k].placed, a.occurrences[k].placed);
            // Runs for the occurrence without a placement too, whose point and axis must still
            // hold their defaults.
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(b.occurrences[k].point[c], a.occurrences[k].point[c]);
                EXPECT_EQ(b.occurrences[k].axis[c], a.occurrences[k].axis[c]);
            }
        }
    }
}

}  // namespace

// The format's page shows a part file first; it must load as the page says:
// the down-facing edge given by its absolute centre and axis is stored in
// its own coordinates.
TEST(PartFileDocs, TheFirstExampleLoadsAsDescribed) {
    // ORVELT_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
    // time. The test therefore reads the page in the source tree, wherever it is run from.
    std::ifstream in(ORVELT_SOURCE_DIR "/docs/part-files.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/part-files.md not found";
    // The extra parentheses around the first argument are needed: without them this line would
    // declare a function named page.
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finds the first block fenced as json, so putting another one ahead of it on the page changes
    // what is tested here.
    std::size_t start = page.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // Skips the fence itself: three backquotes, "json" and the line break make 8 characters.
    start += 8;
    // If the closing fence were absent, find would give npos and the length would be huge. substr
    // then takes the rest of the page, and parsing it would most likely fail.
    std::string example = page.substr(start, page.find("```", start) - start);
    hostsim::Session s = ParseSession(example, "docs/part-files.md");
    ASSERT_EQ(s.part.objects.size(), 3u);
    const orvelt::part::Object& edge = s.part.objects[1];
    // The stored centre (10, -20, 5) is the absolute (10, 20, -5) seen through the matrix checked
    // next, which an axis pointing down gives. Copying into vectors lets a failure print all the
    // values at once.
    EXPECT_EQ(std::vector<double>(edge.arc_center, edge.arc_center + 3), (std::vector<double>{10, -20, 5}));
    EXPECT_EQ(std::vector<double>(edge.matrix, edge.matrix + 9), (std::vector<double>{1, 0, 0, 0, -1, 0, 0, 0, -1}));
    EXPECT_FALSE(s.part.objects[2].has_arc);
}
