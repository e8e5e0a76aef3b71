// Writing a part file: the members of each record in the order of its field
// list (part/fields.h), one object a line, numbers in shortest round-trip
// form (to_chars), so ParseSession reads back the very same doubles.
//
// A member of a simple form is written from its list alone; the members a
// record writes in its own way (Form::Own) are written by WriteOwn below.
#include "../session.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "../number_text.h"
#include "part/fields.h"
#include "part/names.h"
#include "part/part_geometry.h"

namespace hostsim {

namespace {

using namespace orvelt::part;

// Where a value lies in the part ("part.holes[3].axis[0]"): a chain on the
// stack, made into text only for the message of a number that cannot be
// written, so that writing a large part builds no path at all.
struct Place {
    const Place* up;
    const char* name;   // a member's; null for an item of a list
    std::size_t index;  // an item's

    Place Member(const char* member) const { return Place{this, member, 0}; }
    Place Item(std::size_t i) const { return Place{this, nullptr, i}; }
    std::string Text() const {
        std::string out = up ? up->Text() : std::string();
        if (!name) return out + "[" + std::to_string(index) + "]";
        return up ? out + "." + name : name;
    }
};

class Writer {
public:
    std::string out;

    void Number(double v, const Place& where) {
        if (!std::isfinite(v))
            throw SessionError("part file: " + where.Text() + ": cannot write a number that is not finite");
        if (v == 0 && std::signbit(v)) {
            out += "-0.0";  // "-0" would read back as the integer 0
            return;
        }
        out += ShortestText(v);
    }

    // Nine numbers (a matrix) go three a group.
    void Numbers(const double* v, int n, const Place& where) {
        out += '[';
        for (int i = 0; i < n; ++i) {
            if (i) out += (n == 9 && i % 3 == 0) ? ",  " : ", ";
            Number(v[i], where.Item(i));
        }
        out += ']';
    }

    void Text(const std::string& s) {
        out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    void Integers(const std::vector<int>& v) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
        out += ']';
    }
};

// The members of one record: `"name": value`, apart by `separator`.
struct Members {
    Writer& w;
    const char* separator;  // ", " in a record's braces, ",\n    " in the part's
    bool first = true;

    void Key(const char* name) {
        if (!first) w.out += separator;
        first = false;
        w.out += '"';
        w.out += name;
        w.out += "\": ";
    }
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class R>
void WriteRecord(Writer& w, const R& record, const Place& where);

template <class T>
void WriteValue(Writer& w, const T& v, const Place& where) {
    if constexpr (std::is_same_v<T, bool>) {
        w.out += v ? "true" : "false";
    } else if constexpr (HasNames<T>::value) {
        w.out += std::string("\"") + NameOf(v) + "\"";
    } else if constexpr (std::is_integral_v<T>) {
        w.out += std::to_string(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.Number(v, where);
    } else if constexpr (std::is_array_v<T>) {
        w.Numbers(v, static_cast<int>(std::extent_v<T>), where);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.Text(v);
    } else if constexpr (std::is_same_v<T, std::vector<int>>) {
        w.Integers(v);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        w.out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) w.out += ", ";
            w.Text(v[i]);
        }
        w.out += ']';
    } else if constexpr (IsRecordList<T>::value) {
        // Records inside a record: on its line.
        w.out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) w.out += ", ";
            WriteRecord(w, v[i], where.Item(i));
        }
        w.out += ']';
    } else if constexpr (HasFields<T>::value) {
        WriteRecord(w, v, where);
    }
    // Any other member is of a form only the record's own code writes.
}

// The part's own lists: one record a line.
template <class T>
void WriteLines(Writer& w, const std::vector<T>& items, const Place& where) {
    w.out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        w.out += i ? ",\n      " : "\n      ";
        WriteRecord(w, items[i], where.Item(i));
    }
    w.out += items.empty() ? "]" : "\n    ]";
}

// A default value, to the bit (a -0.0 is no 0).
template <class T>
bool IsDefault(const T& v, const T& d) {
    if constexpr (std::is_floating_point_v<T>)
        return v == d && std::signbit(v) == std::signbit(d);
    else if constexpr (IsVector<T>::value)
        return v.empty() && d.empty();  // a list's default is none
    else if constexpr (HasFields<T>::value)
        return false;  // a record is written whole
    else if constexpr (std::is_array_v<T>)
        return std::equal(std::begin(v), std::end(v), std::begin(d), [](double a, double b) { return IsDefault(a, b); });
    else
        return v == d;
}

// A hole feature's value the file does not give, whatever it holds.
bool IsDefault(const HoleFeature::Value& v, const HoleFeature::Value&) { return !v.given; }

bool IsIdentity(const double m[9]) {
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        if (m[i] != kIdentity[i] || std::signbit(m[i])) return false;
    return true;
}

// Names compared a first letter before the rest: most differ there.
inline bool Is(const char* name, const char* which) { return *name == *which && std::strcmp(name, which) == 0; }

// ---- the members records write in their own way ----

// An edge's type; a circle's or circular edge's arc, which a part file gives
// them, and only them, whatever has_arc says; a derived rim with its reason.
void WriteOwn(Members& m, const Object& o, const char* name, const Place& where) {
    Writer& w = m.w;
    if (Is(name, "edge_type") && o.kind == ObjectKind::Edge) {
        m.Key("edge_type");
        if (o.edge_type == kCircularEdge)
            w.out += "\"circular\"";
        else if (o.edge_type == kLinearEdge)
            w.out += "\"linear\"";
        else
            w.out += std::to_string(o.edge_type);
    } else if (Is(name, "radius") && IsArcKind(o)) {  // the whole arc, with the members after it
        m.Key("radius");
        w.Number(o.radius, where.Member("radius"));
        m.Key("arc_center");
        w.Numbers(o.arc_center, 3, where.Member("arc_center"));
        if (!IsIdentity(o.matrix)) {
            m.Key("matrix");
            w.Numbers(o.matrix, 9, where.Member("matrix"));
        }
        const Object defaults;
        if (!IsDefault(o.start_angle, defaults.start_angle)) {
            m.Key("start_angle");
            w.Number(o.start_angle, where.Member("start_angle"));
        }
        if (o.end_angle != defaults.end_angle) {
            m.Key("end_angle");
            w.Number(o.end_angle, where.Member("end_angle"));
        }
    } else if (Is(name, "rim") && o.rim == Rim::Derived) {
        m.Key("rim");
        w.out += "\"derived\"";
        m.Key("rim_reason");
        WriteValue(w, o.rim_reason, where);
    }
}

// A drill point's angle, the rims, the thread as one member.
void WriteOwn(Members& m, const Hole& h, const char* name, const Place& where) {
    Writer& w = m.w;
    if (Is(name, "point_angle") && h.end == Hole::End::DrillPoint) {
        m.Key("point_angle");
        w.Number(h.point_angle, where.Member("point_angle"));
    } else if (Is(name, "rims")) {
        m.Key("rims");
        w.Integers(h.rims);
    } else if (Is(name, "thread") && h.thread_diameter > 0) {
        m.Key("thread");
        w.out += "{ \"diameter\": ";
        w.Number(h.thread_diameter, where.Member("thread").Member("diameter"));
        w.out += ", \"depth\": ";
        w.Number(h.thread_depth, where.Member("thread").Member("depth"));
        w.out += " }";
    }
}

void WriteSurface(Members& m, bool cone) {
    m.Key("surface");
    m.w.out += cone ? "\"cone\"" : "\"cylinder\"";
}

void WriteOwn(Members& m, const OpenWall& o, const char* name, const Place&) {
    if (Is(name, "surface")) WriteSurface(m, o.cone);
}

void WriteOwn(Members& m, const RimlessHole& h, const char* name, const Place&) {
    if (Is(name, "surface")) WriteSurface(m, h.cone);
}

// A round face's surface and diameter, or a plane; where the face lies.
void WriteOwn(Members& m, const SizeDimension::Face& f, const char* name, const Place& where) {
    Writer& w = m.w;
    if (Is(name, "is")) {
        m.Key("is");
        WriteValue(w, f.is, where);
    } else if (Is(name, "surface") && f.diameter != 0) {
        WriteSurface(m, f.cone);
        m.Key("diameter");
        w.Number(f.diameter, where.Member("diameter"));
    } else if (Is(name, "surface") && f.planar) {
        m.Key("surface");
        w.out += "\"plane\"";
    } else if (f.placed && (Is(name, "point") || Is(name, "direction"))) {
        m.Key(name);
        w.Numbers(Is(name, "point") ? f.point : f.direction, 3, where.Member(name));
    }
}

// The unit; the deviations or limits and the fit of the tolerance forms
// that have them; a dimension with no value.
void WriteOwn(Members& m, const SizeDimension& d, const char* name, const Place& where) {
    Writer& w = m.w;
    bool deviations = d.tolerance == SizeDimension::Tolerance::PlusMinus || d.tolerance == SizeDimension::Tolerance::Limits;
    if (Is(name, "unit")) {
        m.Key("unit");
        w.Text(d.unit);
    } else if (deviations && (Is(name, "upper") || Is(name, "lower"))) {
        m.Key(name);
        w.Number(Is(name, "upper") ? d.upper : d.lower, where.Member(name));
    } else if (Is(name, "fit") && d.tolerance == SizeDimension::Tolerance::FitClass) {
        m.Key("fit");
        w.Text(d.fit);
    } else if (Is(name, "no_value") && !d.has_value) {
        m.Key("no_value");
        w.out += "true";
    }
}

// The unit of the lengths.
void WriteOwn(Members& m, const HoleFeature& f, const char* name, const Place&) {
    if (Is(name, "unit")) {
        m.Key("unit");
        m.w.Text(f.unit);
    }
}

// Its deviations, or that its tolerance is of a form not read.
void WriteOwn(Members& m, const HoleFeature::Value& v, const char* name, const Place& where) {
    bool deviations = v.tolerance == HoleFeature::Value::Tolerance::Deviations;
    if (deviations && (Is(name, "upper") || Is(name, "lower"))) {
        m.Key(name);
        m.w.Number(Is(name, "upper") ? v.upper : v.lower, where.Member(name));
    } else if (Is(name, "tolerance") && v.tolerance == HoleFeature::Value::Tolerance::Unread) {
        m.Key("tolerance");
        m.w.out += "\"unread\"";
    }
}

// Where it is placed, when it is.
void WriteOwn(Members& m, const HoleFeature::Occurrence& o, const char* name, const Place& where) {
    if (o.placed && (Is(name, "point") || Is(name, "axis"))) {
        m.Key(name);
        m.w.Numbers(Is(name, "point") ? o.point : o.axis, 3, where.Member(name));
    }
}

// The units when the part states them, the box when it is known, the
// objects always, the holes when there are some.
void WriteOwn(Members& m, const Part& part, const char* name, const Place& where) {
    Writer& w = m.w;
    const Place here = where.Member(name);
    if ((Is(name, "unit") && !part.unit.empty()) || (Is(name, "model_unit") && !part.model_unit.empty())) {
        m.Key(name);
        w.Text(Is(name, "unit") ? part.unit : part.model_unit);
    } else if (Is(name, "box") && part.box.known) {
        m.Key("box");
        WriteRecord(w, part.box, here);
    } else if (Is(name, "objects")) {
        m.Key("objects");
        WriteLines(w, part.objects, here);
    } else if (Is(name, "holes") && !part.holes.empty()) {
        m.Key("holes");
        WriteLines(w, part.holes, here);
    }
}

template <class R>
void WriteOwn(Members&, const R&, const char*, const Place&) {}

// ---- every record through its list ----

template <class R>
void WriteMembers(Members& m, const R& record, const Place& where) {
    [[maybe_unused]] static const R defaults{};
    ForEachField<R>([&](const auto& field) {
        const auto& value = record.*field.member;
        const Place here = where.Member(field.name);
        switch (field.form) {
            case Form::Own:
            case Form::OwnRequired:
                WriteOwn(m, record, field.name, where);
                return;
            case Form::Implied:
            case Form::NotInFiles:
                return;
            case Form::UnlessDefault:
                if (IsDefault(value, defaults.*field.member)) return;
                break;
            case Form::Required:
            case Form::Optional:
                break;
        }
        m.Key(field.name);
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<R, Part> && IsRecordList<T>::value)
            WriteLines(m.w, value, here);
        else
            WriteValue(m.w, value, here);
    });
}

template <class R>
void WriteRecord(Writer& w, const R& record, const Place& where) {
    w.out += "{ ";
    Members m{w, ", "};
    WriteMembers(m, record, where);
    w.out += " }";
}

}  // namespace

std::string PartToJson(const Part& part) {
    Writer w;
    w.out += "{\n  \"part\": {\n    ";
    Members m{w, ",\n    "};
    WriteMembers(m, part, Place{nullptr, "part", 0});
    w.out += "\n  }\n}\n";
    return w.out;
}

}  // namespace hostsim
