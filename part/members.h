// Every member of the part's records, one list per record.
#ifndef ORVELT_PART_MEMBERS_H
#define ORVELT_PART_MEMBERS_H

#include "part/part.h"

namespace orvelt::part {

// The part's bytes (through the model reader's pipe and into the cache) are
// written and read member by member through these lists: a member added to
// one of these records belongs in its list, or it is lost on the way. Each
// calls `visit` on every member, in the order of the bytes; `R` is the
// record, const or not.
template <class R, class Visit>
void VisitHoleMembers(R& h, Visit&& visit) {
    visit(h.id), visit(h.axis), visit(h.entry), visit(h.segments), visit(h.end), visit(h.point_angle);
    visit(h.rims), visit(h.faces), visit(h.body), visit(h.thread_diameter), visit(h.thread_depth);
}

template <class R, class Visit>
void VisitDimensionMembers(R& d, Visit&& visit) {
    visit(d.kind), visit(d.tolerance), visit(d.id), visit(d.has_value), visit(d.nominal), visit(d.unit);
    visit(d.upper), visit(d.lower), visit(d.fit), visit(d.count), visit(d.text), visit(d.faces);
}

template <class R, class Visit>
void VisitHoleFeatureMembers(R& f, Visit&& visit) {
    visit(f.kind), visit(f.bottom), visit(f.id), visit(f.unit), visit(f.through), visit(f.diameter), visit(f.depth);
    visit(f.point_angle), visit(f.counter_diameter), visit(f.counter_depth), visit(f.countersink_angle);
    visit(f.occurrences);
}

template <class R, class Visit>
void VisitOccurrenceMembers(R& o, Visit&& visit) {
    visit(o.id), visit(o.faces), visit(o.placed), visit(o.point), visit(o.axis);
}

template <class R, class Visit>
void VisitUnmeasuredMembers(R& item, Visit&& visit) {
    visit(item.kind), visit(item.number), visit(item.message);
}

template <class R, class Visit>
void VisitOpenWallMembers(R& w, Visit&& visit) {
    visit(w.cone), visit(w.diameter), visit(w.axis), visit(w.at), visit(w.turn), visit(w.faces);
}

template <class R, class Visit>
void VisitBoxMembers(R& box, Visit&& visit) {
    visit(box.known), visit(box.min), visit(box.max);
}

template <class R, class Visit>
void VisitPartMembers(R& part, Visit&& visit) {
    visit(part.name), visit(part.unit), visit(part.model_unit), visit(part.wcs), visit(part.objects);
    visit(part.rimless_holes), visit(part.unmeasured), visit(part.holes), visit(part.box), visit(part.dimensions);
    visit(part.open_walls), visit(part.bodies), visit(part.hole_features);
}

}  // namespace orvelt::part

#endif
