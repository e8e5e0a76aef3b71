// Measurement of selected circles through the host: the host side of the
// CircleSource that GroupCircles reads, and the anchor point of a label.
#ifndef ORVELT_HOST_MEASURE_H
#define ORVELT_HOST_MEASURE_H

#include "core/grouping.h"
#include "core/round_digits.h"
#include "host_api.h"

// Which call texts a measurement reports a failure with: the founder's
// (p_obj[i_int[0]], o_cen) or the candidate's (p_obj[i_int[1]], t_cen).
enum MeasureRole { MEASURE_FOUNDER, MEASURE_CANDIDATE };

// A circle as the host gives it: its absolute radius and its centre in WCS
// coordinates, before any rounding.
struct RawCircle {
    double radius;
    double centre[3];
};

// The host calls of a measurement (arc data, its matrix, the centre taken to
// absolute and mapped to the WCS), with the role's call texts. Returns false
// when a host call failed (already reported); *out is then unusable.
bool AskCircle(tag_t tag, MeasureRole role, RawCircle* out);

// The measurement of a raw circle: each value rounded to i_val_digits.
CircleMeasure RoundCircle(const RawCircle& raw);

// Measures one circle or circular edge: diameter twice the absolute radius,
// centre in WCS coordinates, each rounded to i_val_digits decimals; z is 0.0
// unless i_use_z > 0. Returns false when a host call failed (already
// reported); *out is then left unchanged.
bool MeasureCircle(tag_t tag, MeasureRole role, CircleMeasure* out);

// Where the group label of a circle goes: the point of the circle at angle
// zero of its own matrix (centre + |radius| along its X axis), in absolute
// coordinates, neither mapped to the WCS nor rounded. Returns false when a
// host call failed (already reported).
bool LabelAnchor(tag_t tag, double anchor[3]);

// Whether a candidate whose raw centre lies plainly apart from the founder's
// is rounded all the same. Either way the host sees the same calls and the
// grouping the same result; rounding them all is only for comparing the two.
enum CandidateRounding { SKIP_FAR_CANDIDATES, ROUND_EVERY_CANDIDATE };

// The host's selection array as a CircleSource. Does not own p_obj.
struct HostCircleSource final : CircleSource {
    explicit HostCircleSource(const tag_t* objects, CandidateRounding rounding = SKIP_FAR_CANDIDATES)
        : p_obj(objects), rounding_(rounding), apart_in_x_(0.0, -1), apart_in_y_(0.0, -1) {}

    virtual bool IsNull(int i);
    virtual bool Unhighlight(int i);
    virtual bool MeasureFounder(int i, CircleMeasure* out);
    virtual bool MeasureCandidate(int i, CircleMeasure* out);
    virtual bool MeasureCandidateOf(int i, CircleMeasure* out, bool* other_centre);

    const tag_t* p_obj;  // host-owned tags of the selection

private:
    CandidateRounding rounding_;
    // The centres that round apart from the founder measured last (none
    // before the first founder).
    RoundsApartFrom apart_in_x_, apart_in_y_;
};

#endif
