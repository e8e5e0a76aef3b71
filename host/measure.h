// Measurement of selected circles through the host: the host side of the
// CircleSource that GroupCircles reads, and the anchor point of a label.
#ifndef ORVELT_HOST_MEASURE_H
#define ORVELT_HOST_MEASURE_H

#include "core/grouping.h"
#include "host_api.h"

// Which call texts a measurement reports a failure with: the founder's
// (p_obj[i_int[0]], o_cen) or the candidate's (p_obj[i_int[1]], t_cen).
enum MeasureRole { MEASURE_FOUNDER, MEASURE_CANDIDATE };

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

// The host's selection array as a CircleSource. Does not own p_obj.
struct HostCircleSource final : CircleSource {
    explicit HostCircleSource(const tag_t* objects) : p_obj(objects) {}

    virtual bool IsNull(int i);
    virtual bool Unhighlight(int i);
    virtual bool MeasureFounder(int i, CircleMeasure* out);
    virtual bool MeasureCandidate(int i, CircleMeasure* out);

    const tag_t* p_obj;  // host-owned tags of the selection
};

#endif
