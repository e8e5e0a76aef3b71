/*
 * Works out why circles, holes and model items went uncounted, by comparing the part with what the
 * runs offered and admitted. It first indexes the runs by circle tag and the recognised holes by
 * rim, then walks the part's countable circles and skips those already accounted for. Rimless
 * holes, open walls and unmeasured items follow in that order, with reasons taken from the part's
 * own lists.
 */
#include "count/account.h"

#include <cmath>
#include <map>
#include <set>

#include "part/part_geometry.h"

namespace orvelt {

const char* WhyName(NotCounted::Why why) {
    switch (why) {
        case NotCounted::Why::NotAHole: return "not a hole";
        case NotCounted::Why::OffDirection: return "off every direction counted";
        case NotCounted::Why::MatrixDecimals: return "turned away by the matrix decimals";
        case NotCounted::Why::PartialArc: return "partial arc";
        case NotCounted::Why::RimNotCircular: return "rim not circular";
        case NotCounted::Why::Unmeasured: return "could not be measured";
        case NotCounted::Why::OpenWall: return "too little round";
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn about
    // an unhandled reason.
    return "";
}

std::vector<NotCounted> FindNotCounted(const part::Part& part, Offer offer, const std::vector<PluginRun>& runs,
                                       double angle_tolerance) {
    // The run each circle was offered in, and the circles counted.
    std::map<int, const PluginRun*> offered_in;
    std::set<int> counted;
    for (const PluginRun& run : runs) {
        // A tag offered in several runs keeps the last one, so its reason is judged against that
        // run's WCS.
        for (int tag : run.offered) offered_in[tag] = &run;
        for (const auto& d : run.result.record.dialogs) counted.insert(d.admitted.begin(), d.admitted.end());
    }
    // The recognised hole each rim belongs to, and the holes counted.
    std::map<int, const part::Hole*> hole_of;
    std::set<int> holes_counted;
    for (const part::Hole& h : part.holes)
        for (int tag : h.rims) {
            hole_of[tag] = &h;
            // One counted rim settles the whole hole: if only rim 10 of rims 10 and 11 was
            // counted, 11 is left out below too.
            if (counted.count(tag)) holes_counted.insert(h.id);
        }
    std::vector<NotCounted> out;
    for (const part::Object& o : part.objects) {
        if (!CanBeCounted(o) || counted.count(o.tag)) continue;
        auto hole = hole_of.find(o.tag);
        if (hole != hole_of.end() && holes_counted.count(hole->second->id)) continue;
        NotCounted m;
        if (hole != hole_of.end()) {
            m.hole = hole->second->id;
            m.faces = hole->second->faces;
        }
        m.tag = o.tag;
        m.bounds = o.bounds;
        m.diameter = 2 * std::fabs(o.radius);
        AxisOf(o, m.axis);
        part::ArcCentre(o, m.at);
        const PluginRun* run = nullptr;
        // A circle that no run lists falls back to the first run if that one picked everything;
        // otherwise `run` stays null and the reason is OffDirection without a heading.
        if (offered_in.count(o.tag)) run = offered_in[o.tag];
        else if (!runs.empty() && runs.front().pick_all) run = &runs.front();
        if (offer == Offer::Holes && o.bounds != part::Bounds::Hole) {
            m.why = NotCounted::Why::NotAHole;
        } else if (run) {
            m.run = run->heading;
            // Elements 6 to 8 of the matrix are the WCS Z axis. An angle equal to the tolerance
            // already counts as off direction.
            m.why = AxisAngle(run->wcs.matrix + 6, m.axis) < angle_tolerance ? NotCounted::Why::MatrixDecimals
                                                                             : NotCounted::Why::OffDirection;
        } else {
            m.why = NotCounted::Why::OffDirection;
        }
        out.push_back(m);
    }
    for (const part::RimlessHole& h : part.rimless_holes) {
        NotCounted m;
        m.why = h.why == part::RimlessHole::Why::PartialArc ? NotCounted::Why::PartialArc
                                                                : NotCounted::Why::RimNotCircular;
        m.bounds = part::Bounds::Hole;
        m.diameter = h.diameter;
        for (int k = 0; k < 3; ++k) {
            m.axis[k] = h.axis[k];
            m.at[k] = h.at[k];
        }
        out.push_back(m);
    }
    for (const part::OpenWall& w : part.open_walls) {
        NotCounted m;
        m.why = NotCounted::Why::OpenWall;
        m.bounds = part::Bounds::Hole;
        m.diameter = w.diameter;
        for (int k = 0; k < 3; ++k) {
            m.axis[k] = w.axis[k];
            m.at[k] = w.at[k];
        }
        m.turn = w.turn;
        m.cone = w.cone;
        m.faces = w.faces;
        out.push_back(m);
    }
    for (const part::UnmeasuredItem& item : part.unmeasured) {
        NotCounted m;
        m.why = NotCounted::Why::Unmeasured;
        // Diameter, axis and position keep their defaults here, so they mean nothing for this
        // reason.
        m.tag = item.number;
        m.item = item.kind;
        m.message = item.message;
        out.push_back(m);
    }
    return out;
}

}  // namespace orvelt
