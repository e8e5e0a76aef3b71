// Matrices, point mapping, host tags and the object queries, against values
// worked out by hand.
#include <cstring>

#include "host_fixture.h"

namespace {

using namespace hostsim_test;

// Checks matrix products, point mapping, tag lookup, highlighting and temporary text against
// numbers worked out by hand. Tests that need special geometry change a copy of the small session
// before passing it to Start. The queries chain through tags: an arc query yields a matrix tag,
// and the matrix query turns that tag into nine values stored row by row. Failed queries leave a
// run clean, while refused arguments are audited, so those tests end the run themselves and read
// the audit.
void ExpectVec(const double* got, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(got[0], x);
    EXPECT_DOUBLE_EQ(got[1], y);
    EXPECT_DOUBLE_EQ(got[2], z);
}

class Geometry : public HostRun {};

TEST_F(Geometry, VecMultiplyTransposedTakesLocalToAbsolute) {
    Start();
    // Rows are the local axes in absolute coordinates: X=(0,1,0), Y=(-1,0,0).
    const double rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    double local[3] = {1, 2, 3}, out[3];
    UF_MTX3_vec_multiply_t(local, rot, out);
    ExpectVec(out, -2, 1, 3);  // 1*X + 2*Y + 3*Z

    // A matrix that is not symmetric tells m^T*v from m*v.
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The unit vectors pick out rows of m: e1 gives (1, 2, 3), where m*v would give the first
    // column, (1, 4, 7).
    double e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0}, ones[3] = {1, 1, 1};
    UF_MTX3_vec_multiply_t(e1, m, out);
    ExpectVec(out, 1, 2, 3);
    UF_MTX3_vec_multiply_t(e2, m, out);
    ExpectVec(out, 4, 5, 6);
    // In place: the result may overwrite the input.
    UF_MTX3_vec_multiply_t(ones, m, ones);
    // The column sums: 1+4+7, 2+5+8 and 3+6+9. An implementation that stored the 12 before reading
    // the rest of the input would get 2*12+5+8 = 37 for the second value, so the input has to be
    // read in full first.
    ExpectVec(ones, 12, 15, 18);
    FinishClean();
}

TEST_F(Geometry, MapPointAbsoluteToWcs) {
    hostsim::Session s = SmallSession();
    s.part.wcs.origin[0] = 10;
    s.part.wcs.origin[1] = 20;
    s.part.wcs.origin[2] = 30;
    const double w[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};  // WCS X = abs Y, Y = abs Z, Z = abs X
    std::memcpy(s.part.wcs.matrix, w, sizeof w);
    Start(s);
    double p[3] = {11, 23, 35}, out[3];
    ASSERT_EQ(UF_CSYS_map_point(UF_CSYS_ROOT_COORDS, p, UF_CSYS_ROOT_WCS_COORDS, out), 0);
    // The origin is subtracted before the axes are applied. The other way round, the rotated point
    // (23, 35, 11) less the origin would give (13, 15, -19).
    ExpectVec(out, 3, 5, 1);  // d = (1, 3, 5): (X.d, Y.d, Z.d)
    FinishClean();
}

TEST_F(Geometry, MapPointUsesRowsNotColumns) {
    hostsim::Session s = SmallSession();
    // Not a rotation, and the host takes it as it stands. The asymmetry matters: using columns in
    // place of rows would give (1, 2, 3) below.
    const double w[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memcpy(s.part.wcs.matrix, w, sizeof w);
    Start(s);
    double p[3] = {1, 0, 0}, out[3];
    ASSERT_EQ(UF_CSYS_map_point(1, p, 3, out), 0);
    ExpectVec(out, 1, 4, 7);  // W * p
    FinishClean();
}

TEST_F(Geometry, MapPointRefusesOtherCoordinateSystems) {
    Start();
    // The -1 values show that a refused call leaves the output alone.
    double p[3] = {1, 2, 3}, out[3] = {-1, -1, -1};
    EXPECT_EQ(UF_CSYS_map_point(3, p, 1, out), hostsim::kErrBadArgument);
    // Mapping from absolute to absolute is refused as well, although it would change nothing.
    EXPECT_EQ(UF_CSYS_map_point(1, p, 1, out), hostsim::kErrBadArgument);
    ExpectVec(out, -1, -1, -1);
    UF_terminate();
    EXPECT_TRUE(AuditHas(hostsim::End(), "UF_CSYS_map_point: only mapping from 1"));
}

// Tags above the largest given (14): part 15, WCS 16, WCS matrix 17, then
// the arc matrices of 11, 12 and 14 in part order (13 is a linear edge).
TEST_F(Geometry, HostTagsAndMatrixQueries) {
    hostsim::Session s = SmallSession();
    // Differs from the WCS matrix set below, so the comparisons at the end show that tag 20 leads
    // to the matrix of object 14.
    const double m14[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    std::memcpy(s.part.objects[3].matrix, m14, sizeof m14);
    const double w[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(s.part.wcs.matrix, w, sizeof w);
    Start(s);
    EXPECT_EQ(UF_PART_ask_display_part(), 15);
    tag_t wcs = 0, matrix = 0;
    ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
    EXPECT_EQ(wcs, 16);
    ASSERT_EQ(UF_CSYS_ask_matrix_of_object(wcs, &matrix), 0);
    EXPECT_EQ(matrix, 17);
    double values[9];
    ASSERT_EQ(UF_CSYS_ask_matrix_values(matrix, values), 0);
    // A byte comparison, so the values must come back exactly as the session gave them, with no
    // rounding or normalising.
    EXPECT_EQ(0, std::memcmp(values, w, sizeof w));

    UF_CURVE_arc_t arc;
    ASSERT_EQ(UF_CURVE_ask_arc_data(11, &arc), 0);
    EXPECT_EQ(arc.matrix_tag, 18);
    ASSERT_EQ(UF_CURVE_ask_arc_data(12, &arc), 0);
    EXPECT_EQ(arc.matrix_tag, 19);
    ASSERT_EQ(UF_CURVE_ask_arc_data(14, &arc), 0);
    // The linear edge 13 uses up no matrix tag, so object 14 gets 20 and not 21.
    EXPECT_EQ(arc.matrix_tag, 20);
    ExpectVec(arc.arc_center, 1, 2, 3);
    EXPECT_EQ(arc.radius, -2);  // as the part gives it, sign included
    EXPECT_EQ(arc.start_angle, 0);
    EXPECT_EQ(arc.end_angle, 6.283185307179586);
    ASSERT_EQ(UF_CSYS_ask_matrix_values(20, values), 0);
    EXPECT_EQ(0, std::memcmp(values, m14, sizeof m14));

    // Wrong kinds.
    EXPECT_EQ(UF_CSYS_ask_matrix_values(11, values), hostsim::kErrNotAMatrix);
    // Tag 16 is the WCS itself; its matrix is the separate tag 17.
    EXPECT_EQ(UF_CSYS_ask_matrix_values(16, values), hostsim::kErrNotAMatrix);
    EXPECT_EQ(UF_CSYS_ask_matrix_values(999, values), hostsim::kErrUnknownTag);
    EXPECT_EQ(UF_CSYS_ask_matrix_values(0, values), hostsim::kErrUnknownTag);
    EXPECT_EQ(UF_CSYS_ask_matrix_of_object(11, &matrix), hostsim::kErrNotACsys);
    EXPECT_EQ(UF_CSYS_ask_matrix_of_object(999, &matrix), hostsim::kErrUnknownTag);
    FinishClean();
}

// Every tag finds its own object and matrix, and no other, whether the part
// numbers its objects densely (held in an array by tag) or far apart (held
// in a map).
TEST_F(Geometry, TagsFindTheirObjectsDenseOrSparse) {
    // The second list is dense but out of order, so a lookup that assumed tags rise with the
    // position in the part would fail. Each list gets a session and a run of its own.
    for (std::vector<int> tags : {std::vector<int>{11, 12, 13, 14}, std::vector<int>{1, 4, 2, 3},
                                  std::vector<int>{5, 1000000000, 7, 2000000000}}) {
        SCOPED_TRACE(::testing::Message() << "tags " << tags[0] << ", " << tags[1] << ", ...");
        hostsim::Session s = SmallSession();
        for (int i = 0; i < 4; ++i) s.part.objects[i].tag = tags[i];
        // Makes the first arc tell itself apart from the last one, whose radius is -2.
        s.part.objects[0].radius = 1.5;
        Start(s);
        UF_CURVE_arc_t arc;
        double values[9];
        ASSERT_EQ(UF_CURVE_ask_arc_data(tags[0], &arc), 0);
        EXPECT_EQ(arc.radius, 1.5);
        ASSERT_EQ(UF_CSYS_ask_matrix_values(arc.matrix_tag, values), 0);
        int edge_type = -1;
        ASSERT_EQ(UF_MODL_ask_edge_type(tags[1], &edge_type), 0);
        EXPECT_EQ(edge_type, orvelt::part::kCircularEdge);
        EXPECT_EQ(UF_CURVE_ask_arc_data(tags[2], &arc), hostsim::kErrNotAnArc);
        ASSERT_EQ(UF_CURVE_ask_arc_data(tags[3], &arc), 0);
        EXPECT_EQ(arc.radius, -2);
        EXPECT_EQ(UF_CSYS_ask_matrix_values(tags[3], values), hostsim::kErrNotAMatrix);
        // Matrix tags are not objects to the arc query, which calls them unknown; the matrix query
        // above does recognise an object's tag and reports the wrong kind. The tag is passed by
        // value, so reusing arc for the output is fine.
        EXPECT_EQ(UF_CURVE_ask_arc_data(arc.matrix_tag, &arc), hostsim::kErrUnknownTag);
        // Probes around the tags in use: tags[0] - 1 is 10, 0 or 4 in the three lists, 999999999
        // lies just below a sparse tag, and 2147483647 is the largest 32-bit int.
        for (int unknown : {0, -1, tags[0] - 1, 999999999, 2147483647})
            EXPECT_EQ(UF_CSYS_ask_matrix_values(unknown, values), hostsim::kErrUnknownTag) << unknown;
        FinishClean();
    }
}

TEST_F(Geometry, WrongKindQueriesFailWithMessages) {
    Start();
    UF_CURVE_arc_t arc;
    int edge_type = -1;
    // The queries run while the array is being filled, so all four are over before the first
    // message is asked for. The message therefore has to follow from the code passed in, not from
    // the latest failure.
    struct Case {
        int status;
        int code;
        const char* message;
    } cases[] = {
        {UF_CURVE_ask_arc_data(13, &arc), hostsim::kErrNotAnArc, "The object is not an arc"},
        {UF_CURVE_ask_arc_data(99, &arc), hostsim::kErrUnknownTag, "Invalid object tag"},
        {UF_MODL_ask_edge_type(11, &edge_type), hostsim::kErrNotAnEdge, "The object is not an edge"},
        {UF_MODL_ask_edge_type(99, &edge_type), hostsim::kErrUnknownTag, "Invalid object tag"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.code);
        char message[UF_UI_FAIL_MESSAGE_BUFSIZE];
        ASSERT_EQ(UF_get_fail_message(c.code, message), 0);
        EXPECT_STREQ(message, c.message);
    }
    // Still the starting value, so the two failed edge queries wrote nothing.
    EXPECT_EQ(edge_type, -1);
    ASSERT_EQ(UF_MODL_ask_edge_type(12, &edge_type), 0);
    EXPECT_EQ(edge_type, UF_MODL_CIRCULAR_EDGE);
    ASSERT_EQ(UF_MODL_ask_edge_type(13, &edge_type), 0);
    EXPECT_EQ(edge_type, UF_MODL_LINEAR_EDGE);
    FinishClean();  // failed queries are errors, not violations
}

TEST_F(Geometry, DisplayPropertiesFollowTheHighlight) {
    Start();
    UF_OBJ_disp_props_t props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(11, &props), 0);
    EXPECT_EQ(props.highlight_status, 0);
    ASSERT_EQ(UF_DISP_set_highlight(11, 1), 0);
    ASSERT_EQ(UF_OBJ_ask_display_properties(11, &props), 0);
    EXPECT_EQ(props.highlight_status, 1);
    ASSERT_EQ(UF_DISP_set_highlight(11, 0), 0);
    ASSERT_EQ(UF_OBJ_ask_display_properties(11, &props), 0);
    EXPECT_EQ(props.highlight_status, 0);
    EXPECT_EQ(UF_OBJ_ask_display_properties(99, &props), hostsim::kErrUnknownTag);
    EXPECT_EQ(UF_DISP_set_highlight(99, 0), hostsim::kErrUnknownTag);
    const hostsim::Record& r = FinishClean();
    // Three highlight calls were made, but the one on the unknown tag 99 is not recorded.
    ASSERT_EQ(r.highlights.size(), 2u);
    EXPECT_EQ(r.highlights[0].tag, 11);
    EXPECT_EQ(r.highlights[0].on, 1);
    EXPECT_EQ(r.highlights[1].on, 0);
}

TEST_F(Geometry, TemporaryTextChecksItsArguments) {
    Start();
    UF_OBJ_disp_props_t color = {0, 0, 0, 0, 0, 0};
    double at[3] = {13.3, 20, 0};
    // The valid call that the next five vary, each in a single argument, so that a refusal can be
    // put down to that argument. For ref_point, 10 and 0 are the values just outside the allowed
    // range.
    ASSERT_EQ(UF_DISP_display_temporary_text(0, 1, " 1", at, 7, &color, 0, 0), 0);
    EXPECT_EQ(UF_DISP_display_temporary_text(11, 1, " 1", at, 7, &color, 0, 0), hostsim::kErrBadArgument);
    EXPECT_EQ(UF_DISP_display_temporary_text(0, 2, " 1", at, 7, &color, 0, 0), hostsim::kErrBadArgument);
    EXPECT_EQ(UF_DISP_display_temporary_text(0, 1, " 1", at, 10, &color, 0, 0), hostsim::kErrBadArgument);
    EXPECT_EQ(UF_DISP_display_temporary_text(0, 1, " 1", at, 0, &color, 0, 0), hostsim::kErrBadArgument);
    EXPECT_EQ(UF_DISP_display_temporary_text(0, 1, nullptr, at, 7, &color, 0, 0), hostsim::kErrBadArgument);
    UF_terminate();
    const hostsim::Record& r = hostsim::End();
    // Refused calls draw nothing: the one label comes from the valid call.
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(r.labels[0].text, " 1");
    ExpectVec(r.labels[0].at, 13.3, 20, 0);
    EXPECT_TRUE(AuditHas(r, "view 11 is not NULL_TAG")) << AuditText(r);
    EXPECT_TRUE(AuditHas(r, "which_views 2 is not 1"));
    EXPECT_TRUE(AuditHas(r, "ref_point 10 is not in 1..9"));
    EXPECT_TRUE(AuditHas(r, "ref_point 0 is not in 1..9"));
    EXPECT_TRUE(AuditHas(r, "text is NULL"));
}

}  // namespace
