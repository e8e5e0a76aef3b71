#include "measure.h"

#include <cmath>

#include "check_call.h"
#include "core/round_digits.h"
#include "core/settings.h"

namespace {

// The call texts a failed measurement reports, by role: the founder's
// variables (p_obj[i_int[0]], o_cen) or the candidate's (p_obj[i_int[1]], t_cen).
struct RoleTexts {
    const char* arc_data;
    const char* map_point;
};
const RoleTexts kRoleTexts[] = {
    {"UF_CURVE_ask_arc_data(p_obj[i_int[0]],&arc_data)",
     "UF_CSYS_map_point(UF_CSYS_ROOT_COORDS,o_cen,UF_CSYS_ROOT_WCS_COORDS,d_dou)"},  // MEASURE_FOUNDER
    {"UF_CURVE_ask_arc_data(p_obj[i_int[1]],&arc_data)",
     "UF_CSYS_map_point(UF_CSYS_ROOT_COORDS,t_cen,UF_CSYS_ROOT_WCS_COORDS,d_dou)"},  // MEASURE_CANDIDATE
};

}  // namespace

bool AskCircle(tag_t tag, MeasureRole role, RawCircle* out) {
    const RoleTexts& texts = kRoleTexts[role];
    UF_CURVE_arc_t arc_data;
    if (CHECK_CALL(texts.arc_data, UF_CURVE_ask_arc_data(tag, &arc_data)) != 0) {
        return false;
    }
    double d_dum[9];
    if (CHECK_CALL("UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dum)",
                   UF_CSYS_ask_matrix_values(arc_data.matrix_tag, d_dum)) != 0) {
        return false;
    }

    // The host gives the centre in the arc's own matrix coordinates; the
    // transposed matrix takes it to absolute, map_point from there to the WCS.
    double cen[3];  // o_cen for a founder, t_cen for a candidate
    UF_MTX3_vec_multiply_t(arc_data.arc_center, d_dum, cen);
    if (CHECK_CALL(texts.map_point,
                   UF_CSYS_map_point(UF_CSYS_ROOT_COORDS, cen, UF_CSYS_ROOT_WCS_COORDS, out->centre)) != 0) {
        return false;
    }
    out->radius = std::fabs(arc_data.radius);
    return true;
}

CircleMeasure RoundCircle(const RawCircle& raw) {
    CircleMeasure m;
    m.diameter = RoundDigits(raw.radius + raw.radius, i_val_digits);
    m.x = RoundDigits(raw.centre[0], i_val_digits);
    m.y = RoundDigits(raw.centre[1], i_val_digits);
    m.z = i_use_z < 1 ? 0.0 : RoundDigits(raw.centre[2], i_val_digits);
    return m;
}

bool MeasureCircle(tag_t tag, MeasureRole role, CircleMeasure* out) {
    RawCircle raw;
    if (!AskCircle(tag, role, &raw)) return false;
    *out = RoundCircle(raw);
    return true;
}

bool LabelAnchor(tag_t tag, double anchor[3]) {
    UF_CURVE_arc_t arc_data;
    if (CHECK_CALL("UF_CURVE_ask_arc_data(p_obj[i_int[0]],&arc_data)",
                   UF_CURVE_ask_arc_data(tag, &arc_data)) != 0) {
        return false;
    }
    double r = std::fabs(arc_data.radius);

    double d_dum[9];
    if (CHECK_CALL("UF_CSYS_ask_matrix_values(arc_data.matrix_tag,d_dum)",
                   UF_CSYS_ask_matrix_values(arc_data.matrix_tag, d_dum)) != 0) {
        return false;
    }
    double local[3] = {arc_data.arc_center[0] + r, arc_data.arc_center[1], arc_data.arc_center[2]};
    UF_MTX3_vec_multiply_t(local, d_dum, anchor);
    return true;
}

bool HostCircleSource::IsNull(int i) {
    return p_obj[i] == NULL_TAG;
}

bool HostCircleSource::Unhighlight(int i) {
    return CHECK_CALL("UF_DISP_set_highlight(p_obj[i_int[0]],0)",
                      UF_DISP_set_highlight(p_obj[i], 0)) == 0;
}

bool HostCircleSource::MeasureFounder(int i, CircleMeasure* out) {
    RawCircle founder;
    if (!AskCircle(p_obj[i], MEASURE_FOUNDER, &founder)) return false;
    *out = RoundCircle(founder);
    apart_in_x_ = RoundsApartFrom(founder.centre[0], i_val_digits);
    apart_in_y_ = RoundsApartFrom(founder.centre[1], i_val_digits);
    return true;
}

bool HostCircleSource::MeasureCandidate(int i, CircleMeasure* out) {
    return MeasureCircle(p_obj[i], MEASURE_CANDIDATE, out);
}

bool HostCircleSource::MeasureCandidateOf(int i, CircleMeasure* out, bool* other_centre) {
    RawCircle raw;
    if (!AskCircle(p_obj[i], MEASURE_CANDIDATE, &raw)) return false;
    // Most candidates of a founder lie elsewhere on the part: their centres
    // are known to round apart from the founder's without rounding them.
    *other_centre = rounding_ == SKIP_FAR_CANDIDATES &&
                    (apart_in_x_(raw.centre[0]) || apart_in_y_(raw.centre[1]));
    if (!*other_centre) *out = RoundCircle(raw);
    return true;
}
