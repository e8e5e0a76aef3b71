// Writing a part file: one object per line, numbers in shortest round-trip
// form (to_chars), so ParseSession reads back the very same doubles.
#include "../session.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "../number_text.h"
#include "part/part_geometry.h"

namespace hostsim {

using namespace orvelt::part;

namespace {

class Writer {
public:
    std::string out;

    void Number(double v, const std::string& where) {
        if (!std::isfinite(v)) throw SessionError("part file: " + where + ": cannot write a number that is not finite");
        if (v == 0 && std::signbit(v)) {
            out += "-0.0";  // "-0" would read back as the integer 0
            return;
        }
        out += ShortestText(v);
    }

    void Numbers(const double* v, int n, const std::string& where) {
        out += '[';
        for (int i = 0; i < n; ++i) {
            if (i) out += (n == 9 && i % 3 == 0) ? ",  " : ", ";
            Number(v[i], where + "[" + std::to_string(i) + "]");
        }
        out += ']';
    }

    void Text(const std::string& s) {
        out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
};

void Integers(Writer& w, const std::vector<int>& v) {
    w.out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) w.out += (i ? ", " : "") + std::to_string(v[i]);
    w.out += ']';
}

// A list member of the part, one item a line, absent when empty. `write`
// writes an item's members between its braces; `where` is the item's place
// ("part.holes[3]") for the message of a number that cannot be written.
template <typename T, typename WriteItem>
void WriteList(Writer& w, const std::string& name, const std::vector<T>& items, WriteItem write) {
    if (items.empty()) return;
    w.out += ",\n    \"" + name + "\": [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        w.out += i ? ",\n      { " : "\n      { ";
        write(items[i], "part." + name + "[" + std::to_string(i) + "]");
        w.out += " }";
    }
    w.out += "\n    ]";
}

// A value of a hole feature: its nominal and, where given, its deviations
// or that its tolerance is of a form not read.
void WriteFeatureValue(Writer& w, const char* name, const HoleFeature::Value& v, const std::string& where) {
    if (!v.given) return;
    w.out += std::string(", \"") + name + "\": { \"nominal\": ";
    w.Number(v.nominal, where + "." + name);
    if (v.tolerance == HoleFeature::Value::Tolerance::Deviations) {
        w.out += ", \"upper\": ";
        w.Number(v.upper, where + "." + name + ".upper");
        w.out += ", \"lower\": ";
        w.Number(v.lower, where + "." + name + ".lower");
    } else if (v.tolerance == HoleFeature::Value::Tolerance::Unread) {
        w.out += ", \"tolerance\": \"unread\"";
    }
    w.out += " }";
}

void WriteHoleFeature(Writer& w, const HoleFeature& f, const std::string& where) {
    w.out += "\"id\": " + std::to_string(f.id) + ", \"kind\": \"" + HoleFeatureKindName(f.kind) + "\", \"unit\": ";
    w.Text(f.unit);
    w.out += f.through ? ", \"through\": true" : ", \"through\": false";
    if (f.bottom != HoleFeature::Bottom::NotGiven)
        w.out += std::string(", \"bottom\": \"") + HoleBottomName(f.bottom) + "\"";
    WriteFeatureValue(w, "diameter", f.diameter, where);
    WriteFeatureValue(w, "depth", f.depth, where);
    WriteFeatureValue(w, "point_angle", f.point_angle, where);
    WriteFeatureValue(w, "counter_diameter", f.counter_diameter, where);
    WriteFeatureValue(w, "counter_depth", f.counter_depth, where);
    WriteFeatureValue(w, "countersink_angle", f.countersink_angle, where);
    w.out += ", \"occurrences\": [";
    for (std::size_t k = 0; k < f.occurrences.size(); ++k) {
        const HoleFeature::Occurrence& o = f.occurrences[k];
        std::string at = where + ".occurrences[" + std::to_string(k) + "]";
        w.out += (k ? ", { \"id\": " : "{ \"id\": ") + std::to_string(o.id) + ", \"faces\": ";
        Integers(w, o.faces);
        if (o.placed) {
            w.out += ", \"point\": ";
            w.Numbers(o.point, 3, at + ".point");
            w.out += ", \"axis\": ";
            w.Numbers(o.axis, 3, at + ".axis");
        }
        w.out += " }";
    }
    w.out += "]";
}

// A hole's members, its segments in order from the entry.
void WriteHole(Writer& w, const Hole& h, const std::string& where) {
    w.out += "\"id\": " + std::to_string(h.id) + ", \"axis\": ";
    w.Numbers(h.axis, 3, where + ".axis");
    w.out += ", \"entry\": ";
    w.Numbers(h.entry, 3, where + ".entry");
    w.out += ", \"segments\": [";
    for (std::size_t k = 0; k < h.segments.size(); ++k) {
        const HoleSegment& s = h.segments[k];
        std::string at = where + ".segments[" + std::to_string(k) + "]";
        w.out += k ? ", { \"kind\": \"" : "{ \"kind\": \"";
        w.out += SegmentKindName(s.kind);
        w.out += "\", \"start\": ";
        w.Number(s.start, at + ".start");
        w.out += ", \"end\": ";
        w.Number(s.end, at + ".end");
        w.out += ", \"start_diameter\": ";
        w.Number(s.start_diameter, at + ".start_diameter");
        w.out += ", \"end_diameter\": ";
        w.Number(s.end_diameter, at + ".end_diameter");
        w.out += " }";
    }
    w.out += std::string("], \"end\": \"") + HoleEndName(h.end) + "\"";
    if (h.end == Hole::End::DrillPoint) {
        w.out += ", \"point_angle\": ";
        w.Number(h.point_angle, where + ".point_angle");
    }
    w.out += ", \"rims\": ";
    Integers(w, h.rims);
    w.out += ", \"faces\": ";
    Integers(w, h.faces);
    if (h.body > 0) w.out += ", \"body\": " + std::to_string(h.body);
    if (h.thread_diameter > 0) {
        w.out += ", \"thread\": { \"diameter\": ";
        w.Number(h.thread_diameter, where + ".thread.diameter");
        w.out += ", \"depth\": ";
        w.Number(h.thread_depth, where + ".thread.depth");
        w.out += " }";
    }
}

bool IsIdentity(const double m[9]) {
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        if (m[i] != kIdentity[i] || std::signbit(m[i])) return false;
    return true;
}

}  // namespace

std::string PartToJson(const Part& part) {
    Writer w;
    w.out += "{\n  \"part\": {\n    \"name\": ";
    w.Text(part.name);
    if (!part.unit.empty()) {
        w.out += ",\n    \"unit\": ";
        w.Text(part.unit);
    }
    if (!part.model_unit.empty()) {
        w.out += ",\n    \"model_unit\": ";
        w.Text(part.model_unit);
    }
    w.out += ",\n    \"wcs\": { \"origin\": ";
    w.Numbers(part.wcs.origin, 3, "part.wcs.origin");
    w.out += ", \"matrix\": ";
    w.Numbers(part.wcs.matrix, 9, "part.wcs.matrix");
    if (part.box.known) {
        w.out += " },\n    \"box\": { \"min\": ";
        w.Numbers(part.box.min, 3, "part.box.min");
        w.out += ", \"max\": ";
        w.Numbers(part.box.max, 3, "part.box.max");
    }
    w.out += " },\n    \"objects\": [";
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const Object& o = part.objects[i];
        std::string where = "part.objects[" + std::to_string(i) + "]";
        w.out += i ? ",\n      { \"tag\": " : "\n      { \"tag\": ";
        w.out += std::to_string(o.tag);
        if (o.kind == ObjectKind::Circle) {
            w.out += ", \"kind\": \"circle\"";
        } else {
            w.out += ", \"kind\": \"edge\", \"edge_type\": ";
            if (o.edge_type == kCircularEdge)
                w.out += "\"circular\"";
            else if (o.edge_type == kLinearEdge)
                w.out += "\"linear\"";
            else
                w.out += std::to_string(o.edge_type);
        }
        // A part file gives arc geometry to circles and circular edges, and
        // only to them, whatever has_arc says.
        if (IsArcKind(o)) {
            w.out += ", \"radius\": ";
            w.Number(o.radius, where + ".radius");
            w.out += ", \"arc_center\": ";
            w.Numbers(o.arc_center, 3, where + ".arc_center");
            if (!IsIdentity(o.matrix)) {
                w.out += ", \"matrix\": ";
                w.Numbers(o.matrix, 9, where + ".matrix");
            }
            Object defaults;
            if (o.start_angle != defaults.start_angle || std::signbit(o.start_angle)) {
                w.out += ", \"start_angle\": ";
                w.Number(o.start_angle, where + ".start_angle");
            }
            if (o.end_angle != defaults.end_angle) {
                w.out += ", \"end_angle\": ";
                w.Number(o.end_angle, where + ".end_angle");
            }
        }
        if (o.highlighted) w.out += ", \"highlighted\": true";
        if (o.color != 0) w.out += ", \"color\": " + std::to_string(o.color);
        if (o.layer != 1) w.out += ", \"layer\": " + std::to_string(o.layer);
        if (o.bounds != Bounds::Unknown) w.out += std::string(", \"bounds\": \"") + BoundsName(o.bounds) + "\"";
        if (o.rim == Rim::Derived)
            w.out += std::string(", \"rim\": \"derived\", \"rim_reason\": \"") + RimReasonName(o.rim_reason) + "\"";
        w.out += " }";
    }
    w.out += part.objects.empty() ? "]" : "\n    ]";
    WriteList(w, "rimless_holes", part.rimless_holes, [&w](const RimlessHole& h, const std::string& where) {
        w.out += h.cone ? "\"surface\": \"cone\"" : "\"surface\": \"cylinder\"";
        w.out += ", \"faces\": " + std::to_string(h.faces) + ", \"diameter\": ";
        w.Number(h.diameter, where + ".diameter");
        w.out += ", \"axis\": ";
        w.Numbers(h.axis, 3, where + ".axis");
        w.out += ", \"at\": ";
        w.Numbers(h.at, 3, where + ".at");
        w.out += std::string(", \"why\": \"") + RimlessWhyName(h.why) + "\"";
    });
    WriteList(w, "unmeasured", part.unmeasured, [&w](const UnmeasuredItem& item, const std::string&) {
        w.out += item.kind == UnmeasuredItem::Kind::Edge ? "\"item\": \"edge\"" : "\"item\": \"face\"";
        w.out += ", \"number\": " + std::to_string(item.number) + ", \"message\": ";
        w.Text(item.message);
    });
    WriteList(w, "dimensions", part.dimensions, [&w](const SizeDimension& d, const std::string& where) {
        w.out += "\"id\": " + std::to_string(d.id) + ", \"kind\": \"" + DimensionKindName(d.kind) + "\", \"nominal\": ";
        w.Number(d.nominal, where + ".nominal");
        w.out += ", \"unit\": ";
        w.Text(d.unit);
        w.out += std::string(", \"tolerance\": \"") + ToleranceFormName(d.tolerance) + "\"";
        if (d.tolerance == SizeDimension::Tolerance::PlusMinus || d.tolerance == SizeDimension::Tolerance::Limits) {
            w.out += ", \"upper\": ";
            w.Number(d.upper, where + ".upper");
            w.out += ", \"lower\": ";
            w.Number(d.lower, where + ".lower");
        }
        if (d.tolerance == SizeDimension::Tolerance::FitClass) {
            w.out += ", \"fit\": ";
            w.Text(d.fit);
        }
        if (!d.has_value) w.out += ", \"no_value\": true";
        if (d.count > 0) w.out += ", \"count\": " + std::to_string(d.count);
        if (!d.text.empty()) {
            w.out += ", \"text\": ";
            w.Text(d.text);
        }
        w.out += ", \"faces\": [";
        for (std::size_t k = 0; k < d.faces.size(); ++k) {
            const SizeDimension::Face& f = d.faces[k];
            w.out += k ? ", { \"face\": " : "{ \"face\": ";
            w.out += std::to_string(f.index) + ", \"is\": \"" + BoundsName(f.is) + "\"";
            if (f.diameter != 0) {
                w.out += f.cone ? ", \"surface\": \"cone\"" : ", \"surface\": \"cylinder\"";
                w.out += ", \"diameter\": ";
                w.Number(f.diameter, where + ".faces[" + std::to_string(k) + "].diameter");
            } else if (f.planar) {
                w.out += ", \"surface\": \"plane\"";
            }
            if (f.side != 0) w.out += ", \"side\": " + std::to_string(f.side);
            if (f.placed) {
                std::string at = where + ".faces[" + std::to_string(k) + "]";
                w.out += ", \"point\": [";
                for (int c = 0; c < 3; ++c) {
                    if (c) w.out += ", ";
                    w.Number(f.point[c], at + ".point");
                }
                w.out += "], \"direction\": [";
                for (int c = 0; c < 3; ++c) {
                    if (c) w.out += ", ";
                    w.Number(f.direction[c], at + ".direction");
                }
                w.out += "]";
            }
            w.out += " }";
        }
        w.out += "]";
    });
    WriteList(w, "holes", part.holes, [&w](const Hole& h, const std::string& where) { WriteHole(w, h, where); });
    WriteList(w, "hole_features", part.hole_features, [&w](const HoleFeature& f, const std::string& where) {
        WriteHoleFeature(w, f, where);
    });
    WriteList(w, "open_walls", part.open_walls, [&w](const OpenWall& o, const std::string& where) {
        w.out += o.cone ? "\"surface\": \"cone\"" : "\"surface\": \"cylinder\"";
        w.out += ", \"diameter\": ";
        w.Number(o.diameter, where + ".diameter");
        w.out += ", \"axis\": ";
        w.Numbers(o.axis, 3, where + ".axis");
        w.out += ", \"at\": ";
        w.Numbers(o.at, 3, where + ".at");
        w.out += ", \"turn\": ";
        w.Number(o.turn, where + ".turn");
        w.out += ", \"faces\": [";
        for (std::size_t k = 0; k < o.faces.size(); ++k) w.out += (k ? ", " : "") + std::to_string(o.faces[k]);
        w.out += "]";
    });
    if (!part.bodies.empty()) {
        w.out += ",\n    \"bodies\": [";
        for (std::size_t i = 0; i < part.bodies.size(); ++i) {
            if (i) w.out += ", ";
            w.Text(part.bodies[i]);
        }
        w.out += "]";
    }
    w.out += "\n  }\n}\n";
    return w.out;
}

namespace {
const char* const kBoundsNames[] = {"", "hole", "boss", "blend", "other", "nothing"};
const char* const kRimlessWhyNames[] = {"partial arc", "rim not circular"};
const char* const kRimReasonNames[] = {"", "not circular", "cut open"};
const char* const kHoleEndNames[] = {"through", "flat bottom", "drill point"};
const char* const kSegmentKindNames[] = {"cylinder", "cone"};
const char* const kDimensionKindNames[] = {"diameter", "radius", "distance"};
const char* const kToleranceNames[] = {"none", "plus-minus", "limits", "fit class"};
const char* const kHoleFeatureKindNames[] = {"round", "counterbore", "countersink", "counterdrill", "spotface"};
const char* const kHoleBottomNames[] = {"", "flat", "drill point", "other"};

// The value whose name, in an enum's table of names, is `name`.
template <typename Enum, std::size_t N>
bool ParseName(const char* const (&names)[N], const std::string& name, Enum* value) {
    for (std::size_t k = 0; k < N; ++k)
        if (name == names[k]) {
            *value = static_cast<Enum>(k);
            return true;
        }
    return false;
}
}  // namespace

const char* BoundsName(Bounds bounds) { return kBoundsNames[static_cast<int>(bounds)]; }

bool ParseBounds(const std::string& name, Bounds* bounds) { return ParseName(kBoundsNames, name, bounds); }

const char* DimensionKindName(SizeDimension::Kind kind) { return kDimensionKindNames[static_cast<int>(kind)]; }

bool ParseDimensionKind(const std::string& name, SizeDimension::Kind* kind) {
    return ParseName(kDimensionKindNames, name, kind);
}

const char* HoleFeatureKindName(HoleFeature::Kind kind) { return kHoleFeatureKindNames[static_cast<int>(kind)]; }

bool ParseHoleFeatureKind(const std::string& name, HoleFeature::Kind* kind) {
    return ParseName(kHoleFeatureKindNames, name, kind);
}

const char* HoleBottomName(HoleFeature::Bottom bottom) { return kHoleBottomNames[static_cast<int>(bottom)]; }

bool ParseHoleBottom(const std::string& name, HoleFeature::Bottom* bottom) {
    return !name.empty() && ParseName(kHoleBottomNames, name, bottom);
}

const char* ToleranceFormName(SizeDimension::Tolerance form) { return kToleranceNames[static_cast<int>(form)]; }

bool ParseToleranceForm(const std::string& name, SizeDimension::Tolerance* form) {
    return ParseName(kToleranceNames, name, form);
}

const char* RimlessWhyName(RimlessHole::Why why) { return kRimlessWhyNames[static_cast<int>(why)]; }

bool ParseRimlessWhy(const std::string& name, RimlessHole::Why* why) { return ParseName(kRimlessWhyNames, name, why); }

const char* RimReasonName(RimReason reason) { return kRimReasonNames[static_cast<int>(reason)]; }

// "" names None, which a part file never writes.
bool ParseRimReason(const std::string& name, RimReason* reason) {
    return !name.empty() && ParseName(kRimReasonNames, name, reason);
}

const char* HoleEndName(Hole::End end) { return kHoleEndNames[static_cast<int>(end)]; }

bool ParseHoleEnd(const std::string& name, Hole::End* end) { return ParseName(kHoleEndNames, name, end); }

const char* SegmentKindName(HoleSegment::Kind kind) { return kSegmentKindNames[static_cast<int>(kind)]; }

bool ParseSegmentKind(const std::string& name, HoleSegment::Kind* kind) {
    return ParseName(kSegmentKindNames, name, kind);
}

}  // namespace hostsim
