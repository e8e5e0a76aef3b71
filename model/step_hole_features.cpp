// The hole features of a STEP file's PMI (AP242's later editions): a
// definition of a hole's machining (BASIC_ROUND_HOLE, the simplified
// counterbore, countersink, counterdrill and spotface hole definitions)
// with its values, and the occurrences of it, each tied to the faces of one
// hole or placed by an axis.
//
// OpenCASCADE 7.6 does not know these types: each is an undefined entity,
// its parameters a list of texts, enumerations, unset values and references.
// They are read by type and order, not by position, since exporters leave
// optional attributes unset or in lists of their own:
//   - the lengths a definition names (length measures with their unit), in
//     the order its kind lists them (Layouts), each followed by its
//     tolerance where it has one; a through drill gives no depth;
//   - the first .T. or .F. says whether the hole is through;
//   - a *_HOLE_BOTTOM entity its bottom (a conical one with its angle);
//   - plane angle measures its countersink angle;
//   - a composite definition may name its parts as round holes instead:
//     the first the counterbore (counterdrill, spotface), the last the drill.
// An entity that does not add up (a reference that is no measure, lengths
// missing) is left out and named; it never stands for a hole.
//
//   Parameters        an undefined entity's parameters, every part of a complex one
//   Measures          lengths, angles and tolerances, typed or not
//   Definitions       a definition's values by its kind's layout
//   Occurrences       the faces or the placement an occurrence ties to
//   ReadStepHoleFeatures
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Interface_UndefinedContent.hxx>
#include <STEPControl_Reader.hxx>
#include <StepAP242_ItemIdentifiedRepresentationUsage.hxx>
#include <StepBasic_ConversionBasedUnit.hxx>
#include <StepBasic_MeasureValueMember.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepBasic_NamedUnit.hxx>
#include <StepBasic_SiUnit.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Direction.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepRepr_ShapeAspect.hxx>
#include <StepRepr_ShapeAspectRelationship.hxx>
#include <StepShape_LimitsAndFits.hxx>
#include <StepShape_PlusMinusTolerance.hxx>
#include <StepShape_ToleranceValue.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "hostsim/ascii_case.h"
#include "model/model_shape.h"

namespace orvelt::model {
namespace {

bool EndsWith(const std::string& text, const char* end) {
    std::string e(end);
    return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool IsDefinitionType(const std::string& type) {
    return type == "BASIC_ROUND_HOLE" || EndsWith(type, "_HOLE_DEFINITION") || EndsWith(type, "SPOTFACE_DEFINITION");
}

bool IsOccurrenceType(const std::string& type) { return IsHoleFeatureType(type) && EndsWith(type, "_OCCURRENCE"); }

// ---- Parameters ----

Handle(StepData_UndefinedEntity) Undefined(const Handle(Standard_Transient)& e) {
    return Handle(StepData_UndefinedEntity)::DownCast(e);
}

// The type of an undefined entity that is a hole feature (of any part of a
// complex one); "" for any other entity.
std::string FeatureType(const Handle(Standard_Transient)& e) {
    for (Handle(StepData_UndefinedEntity) u = Undefined(e); !u.IsNull(); u = u->IsComplex() ? u->Next() : nullptr) {
        std::string type = u->StepType() ? u->StepType() : "";
        if (IsHoleFeatureType(type)) return type;
    }
    return "";
}

// The STEP type of any entity, for matching by its name: an undefined
// entity's own (every part of a complex one, joined), a known one's.
std::string TypeOf(const Handle(StepData_StepModel)& model, const Handle(Standard_Transient)& e) {
    std::string type;
    for (Handle(StepData_UndefinedEntity) u = Undefined(e); !u.IsNull(); u = u->IsComplex() ? u->Next() : nullptr)
        type += std::string(u->StepType() ? u->StepType() : "") + " ";
    if (!type.empty() || e.IsNull()) return type;
    return model->TypeName(e, true);
}

struct Param {
    Interface_ParamType kind = Interface_ParamMisc;
    std::string text;                 // as written: 'name', .T., 6.6, $
    Handle(Standard_Transient) entity;  // a reference or a typed value (LENGTH_MEASURE(6.6))
};

std::vector<Param> ParamsOf(const Handle(StepData_UndefinedEntity)& entity) {
    std::vector<Param> out;
    for (Handle(StepData_UndefinedEntity) u = entity; !u.IsNull(); u = u->IsComplex() ? u->Next() : nullptr) {
        Handle(Interface_UndefinedContent) content = u->UndefinedContent();
        if (content.IsNull()) continue;
        for (int p = 1; p <= content->NbParams(); ++p) {
            Param param;
            param.kind = content->ParamType(p);
            if (content->IsParamEntity(p)) param.entity = content->ParamEntity(p);
            else if (!content->ParamValue(p).IsNull()) param.text = content->ParamValue(p)->ToCString();
            out.push_back(param);
        }
    }
    return out;
}

// The number an undefined typed value or measure holds (POSITIVE_LENGTH_MEASURE(6.6)).
bool NumberIn(const Handle(Standard_Transient)& value, double* out) {
    Handle(StepData_UndefinedEntity) u = Undefined(value);
    if (u.IsNull()) return false;
    for (const Param& p : ParamsOf(u)) {
        if (p.kind != Interface_ParamReal && p.kind != Interface_ParamInteger) continue;
        char* end = nullptr;
        *out = std::strtod(p.text.c_str(), &end);
        return end != p.text.c_str();
    }
    return false;
}

// ---- Measures ----

// A length measure, typed (LENGTH_MEASURE_WITH_UNIT) or not
// (POSITIVE_LENGTH_MEASURE_WITH_UNIT, which OpenCASCADE 7.6 does not know).
bool LengthIn(const Handle(StepData_StepModel)& model, const Handle(Standard_Transient)& e, const LengthUnit& file_unit,
              double* value, LengthUnit* unit) {
    if (StepLength(e, file_unit, value, unit)) return true;
    Handle(StepData_UndefinedEntity) u = Undefined(e);
    if (u.IsNull() || !Has(TypeOf(model, e), "LENGTH_MEASURE_WITH_UNIT")) return false;
    bool found = false;
    *unit = file_unit;
    for (const Param& p : ParamsOf(u)) {
        if (p.kind == Interface_ParamSub && !found && Has(TypeOf(model, p.entity), "LENGTH_MEASURE"))
            found = NumberIn(p.entity, value);
        else if (p.kind == Interface_ParamReal && !found)
            *value = std::strtod(p.text.c_str(), nullptr), found = true;
        else if (p.kind == Interface_ParamIdent && !p.entity.IsNull())
            StepLengthUnit(p.entity, unit);
    }
    return found;
}

// A plane angle in degrees: the measure's value in its unit (a degree, a
// radian).
bool AngleIn(const Handle(StepData_StepModel)& model, const Handle(Standard_Transient)& e, double* degrees) {
    if (!Has(TypeOf(model, e), "PLANE_ANGLE_MEASURE")) return false;
    double value = 0;
    Handle(Standard_Transient) unit;
    if (Handle(StepBasic_MeasureWithUnit) m = Handle(StepBasic_MeasureWithUnit)::DownCast(e)) {
        value = m->ValueComponent();
        unit = m->UnitComponent().NamedUnit();
    } else if (Handle(StepData_UndefinedEntity) u = Undefined(e)) {
        bool found = false;
        for (const Param& p : ParamsOf(u)) {
            if (p.kind == Interface_ParamSub && !found) found = NumberIn(p.entity, &value);
            else if (p.kind == Interface_ParamReal && !found) value = std::strtod(p.text.c_str(), nullptr), found = true;
            else if (p.kind == Interface_ParamIdent) unit = p.entity;
        }
        if (!found) return false;
    } else {
        return false;
    }
    // An SI unit is the radian; a unit converted from one is taken by its
    // name (a degree), as the file's angles are.
    Handle(StepBasic_SiUnit) si = Handle(StepBasic_SiUnit)::DownCast(unit);
    *degrees = !si.IsNull() && si->Name() == StepBasic_sunRadian ? value * 180 / M_PI : value;
    return true;
}

// A tolerance of a value: deviations (TOLERANCE_VALUE, or a
// PLUS_MINUS_TOLERANCE holding one), in the value's unit; a fit class is a
// tolerance this reader does not take. False for no tolerance.
bool ToleranceIn(const Handle(Standard_Transient)& e, const LengthUnit& value_unit, const LengthUnit& file_unit,
                 HoleFeature::Value* v) {
    Handle(StepShape_ToleranceValue) tv = Handle(StepShape_ToleranceValue)::DownCast(e);
    Handle(StepShape_LimitsAndFits) fit = Handle(StepShape_LimitsAndFits)::DownCast(e);
    if (Handle(StepShape_PlusMinusTolerance) pm = Handle(StepShape_PlusMinusTolerance)::DownCast(e)) {
        tv = pm->Range().ToleranceValue();
        fit = pm->Range().LimitsAndFits();
    }
    if (!fit.IsNull()) {
        v->tolerance = HoleFeature::Value::Tolerance::Unread;
        return true;
    }
    if (tv.IsNull()) return false;
    double lower = 0, upper = 0;
    LengthUnit lower_unit = file_unit, upper_unit = file_unit;
    if (!StepLength(tv->LowerBound(), file_unit, &lower, &lower_unit) ||
        !StepLength(tv->UpperBound(), file_unit, &upper, &upper_unit)) {
        v->tolerance = HoleFeature::Value::Tolerance::Unread;
        return true;
    }
    v->tolerance = HoleFeature::Value::Tolerance::Deviations;
    v->lower = ConvertedLength(lower, lower_unit, value_unit);
    v->upper = ConvertedLength(upper, upper_unit, value_unit);
    return true;
}

// ---- Definitions ----

enum class Role { CounterDepth, CounterDiameter, Depth, Diameter };

// The lengths each kind names, in order.
std::vector<Role> Layout(HoleFeature::Kind kind) {
    switch (kind) {
        case HoleFeature::Kind::Round: return {Role::Depth, Role::Diameter};
        case HoleFeature::Kind::Countersink: return {Role::CounterDiameter, Role::Depth, Role::Diameter};
        default: return {Role::CounterDepth, Role::CounterDiameter, Role::Depth, Role::Diameter};
    }
}

const char* RoleName(Role role) {
    static const char* const kNames[] = {"counter depth", "counter diameter", "depth", "diameter"};
    return kNames[static_cast<int>(role)];
}

HoleFeature::Kind KindOf(const std::string& type) {
    if (Has(type, "COUNTERBORE")) return HoleFeature::Kind::Counterbore;
    if (Has(type, "COUNTERDRILL")) return HoleFeature::Kind::Counterdrill;
    if (Has(type, "COUNTERSINK")) return HoleFeature::Kind::Countersink;
    if (Has(type, "SPOTFACE")) return HoleFeature::Kind::Spotface;
    return HoleFeature::Kind::Round;
}

HoleFeature::Value& Slot(HoleFeature* f, Role role) {
    switch (role) {
        case Role::CounterDepth: return f->counter_depth;
        case Role::CounterDiameter: return f->counter_diameter;
        case Role::Depth: return f->depth;
        case Role::Diameter: break;
    }
    return f->diameter;
}

struct Reading {
    const Handle(StepData_StepModel)& model;
    const LengthUnit& file_unit;
};

struct ReadLength {
    HoleFeature::Value value;
    LengthUnit unit = {"mm", 1.0};
};

// A definition's values: empty `why` when it adds up, else what does not.
// `depth` guards against a round hole naming itself through its parts.
HoleFeature ReadDefinition(const Reading& r, const Handle(StepData_UndefinedEntity)& e, int depth, std::string* why);

// A hole bottom: flat, conical (a drill point with its angle), another form.
void ReadBottom(const Reading& r, const Handle(Standard_Transient)& e, const std::string& type, HoleFeature* f) {
    if (Has(type, "FLAT_HOLE_BOTTOM") && !Has(type, "RADIUS")) {
        f->bottom = HoleFeature::Bottom::Flat;
        return;
    }
    if (!Has(type, "CONICAL_HOLE_BOTTOM")) {
        f->bottom = HoleFeature::Bottom::Other;
        return;
    }
    f->bottom = HoleFeature::Bottom::DrillPoint;
    if (Handle(StepData_UndefinedEntity) u = Undefined(e))
        for (const Param& p : ParamsOf(u)) {
            double degrees = 0;
            if (p.kind == Interface_ParamIdent && AngleIn(r.model, p.entity, &degrees)) {
                f->point_angle.given = true;
                f->point_angle.nominal = degrees;
                return;
            }
        }
}

// A composite definition given by its parts: the first round hole is the
// counterbore (counterdrill, spotface), the last the drill.
void FromParts(const HoleFeature& counter, const HoleFeature& drill, HoleFeature* f) {
    f->counter_diameter = counter.diameter;
    f->counter_depth = counter.depth;
    f->diameter = drill.diameter;
    f->depth = drill.depth;
    f->through = drill.through;
    f->bottom = drill.bottom;
    f->point_angle = drill.point_angle;
}

HoleFeature ReadDefinition(const Reading& r, const Handle(StepData_UndefinedEntity)& e, int depth, std::string* why) {
    HoleFeature f;
    f.id = r.model->IdentLabel(e);
    f.kind = KindOf(FeatureType(e));
    std::vector<ReadLength> lengths;
    std::vector<HoleFeature::Value> angles;
    enum class Last { Other, Length, Angle } last = Last::Other;  // what a tolerance after it tolerances
    std::vector<HoleFeature> parts;
    bool through_given = false, after_shape = false;
    LengthUnit unit = r.file_unit;
    for (const Param& p : ParamsOf(e)) {
        if (p.kind == Interface_ParamEnum || p.kind == Interface_ParamLogical) {
            // The logical after a shape (a shape aspect's
            // product_definitional) says nothing of the hole.
            if (!after_shape && !through_given && (p.text == ".T." || p.text == ".F.")) {
                f.through = p.text == ".T.";
                through_given = true;
            }
            after_shape = false;
            continue;
        }
        after_shape = false;
        if (p.kind != Interface_ParamIdent) continue;
        if (p.entity.IsNull()) {
            *why = "a reference to nothing";
            return f;
        }
        std::string type = TypeOf(r.model, p.entity);
        ReadLength l;
        double degrees = 0;
        bool tolerance = Has(type, "TOLERANCE_VALUE") || Has(type, "PLUS_MINUS_TOLERANCE") || Has(type, "LIMITS_AND_FITS");
        Last was = last;
        last = Last::Other;
        if (LengthIn(r.model, p.entity, r.file_unit, &l.value.nominal, &l.unit)) {
            l.value.given = true;
            lengths.push_back(l);
            last = Last::Length;
        } else if (tolerance) {
            // A tolerance is its value's, right after it; an angle's is not
            // read (its angle is then not checked), one after anything else
            // tolerances nothing this reader takes.
            if (was == Last::Length) ToleranceIn(p.entity, lengths.back().unit, r.file_unit, &lengths.back().value);
            else if (was == Last::Angle) angles.back().tolerance = HoleFeature::Value::Tolerance::Unread;
        } else if (AngleIn(r.model, p.entity, &degrees)) {
            HoleFeature::Value angle;
            angle.given = true;
            angle.nominal = degrees;
            angles.push_back(angle);
            last = Last::Angle;
        } else if (Has(type, "HOLE_BOTTOM")) {
            ReadBottom(r, p.entity, type, &f);
        } else if (IsDefinitionType(FeatureType(p.entity))) {
            if (depth > 0) {
                *why = "its parts are composite themselves";
                return f;
            }
            std::string part_why;
            parts.push_back(ReadDefinition(r, Undefined(p.entity), depth + 1, &part_why));
            if (!part_why.empty()) {
                *why = "its part #" + std::to_string(r.model->IdentLabel(p.entity)) + ": " + part_why;
                return f;
            }
        } else if (!Handle(StepRepr_ProductDefinitionShape)::DownCast(p.entity).IsNull()) {
            after_shape = true;
        } else if (Has(type, "MEASURE_WITH_UNIT")) {
            *why = "a " + AsciiLower(type.substr(0, type.find(' '))) + " where a length or an angle goes";
            return f;
        }
    }
    if (!parts.empty()) {
        if (f.kind == HoleFeature::Kind::Round || parts.size() < 2) {
            *why = "it names " + std::to_string(parts.size()) + " round hole" + (parts.size() == 1 ? "" : "s") +
                   " as its parts";
            return f;
        }
        FromParts(parts.front(), parts.back(), &f);
        unit = r.file_unit;
        f.unit = unit.name;
    } else {
        std::vector<Role> roles = Layout(f.kind);
        // A through drill has no depth.
        if (lengths.size() + 1 == roles.size() && (f.through || !through_given)) {
            roles.erase(roles.end() - 2);
            f.through = true;
        }
        if (lengths.size() != roles.size()) {
            *why = "it gives " + std::to_string(lengths.size()) + " length" + (lengths.size() == 1 ? "" : "s") +
                   " where its kind gives " + std::to_string(Layout(f.kind).size());
            return f;
        }
        // Every length in the unit of the drill's diameter, as the file's
        // callout would write them.
        unit = lengths.back().unit;
        for (size_t k = 0; k < roles.size(); ++k) {
            HoleFeature::Value v = lengths[k].value;
            v.nominal = ConvertedLength(v.nominal, lengths[k].unit, unit);
            v.upper = ConvertedLength(v.upper, lengths[k].unit, unit);
            v.lower = ConvertedLength(v.lower, lengths[k].unit, unit);
            if (!std::isfinite(v.nominal) || !(v.nominal > 0)) {
                *why = std::string("its ") + RoleName(roles[k]) + " is no length above 0";
                return f;
            }
            Slot(&f, roles[k]) = v;
        }
        f.unit = unit.name;
    }
    if (!f.diameter.given) {
        *why = "its drill diameter is not given";
        return f;
    }
    if (!angles.empty() && (f.kind == HoleFeature::Kind::Countersink || f.kind == HoleFeature::Kind::Counterdrill)) {
        f.countersink_angle = angles.front();
    }
    if (!through_given && parts.empty()) f.through = !f.depth.given;
    return f;
}

// ---- Occurrences ----

// The definition an occurrence is of: the first hole definition it names.
Handle(Standard_Transient) DefinitionOf(const Handle(StepData_UndefinedEntity)& occurrence) {
    for (const Param& p : ParamsOf(occurrence))
        if (p.kind == Interface_ParamIdent && IsDefinitionType(FeatureType(p.entity))) return p.entity;
    return nullptr;
}

void PlacementOf(const Handle(StepGeom_Axis2Placement3d)& placement, HoleFeature::Occurrence* o) {
    if (placement->Location().IsNull() || placement->Location()->NbCoordinates() != 3) return;
    for (int c = 0; c < 3; ++c) o->point[c] = placement->Location()->CoordinatesValue(c + 1);
    o->axis[0] = 0, o->axis[1] = 0, o->axis[2] = 1;
    if (placement->HasAxis() && !placement->Axis().IsNull() && placement->Axis()->NbDirectionRatios() == 3) {
        double a[3], n = 0;
        for (int c = 0; c < 3; ++c) {
            a[c] = placement->Axis()->DirectionRatiosValue(c + 1);
            n += a[c] * a[c];
        }
        if (!(n > 0) || !std::isfinite(n)) return;
        for (int c = 0; c < 3; ++c) o->axis[c] = a[c] / std::sqrt(n);
    }
    o->placed = true;
}

// The faces an occurrence ties to: the items that geometric item usages of
// it identify, the faces of the shape aspects related to it or that it
// names, and its placement where it names one.
void TieOccurrence(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                   const Handle(StepData_UndefinedEntity)& occurrence, HoleFeature::Occurrence* o,
                   TopTools_IndexedMapOfShape* faces) {
    for (Interface_EntityIterator it = graph.Sharings(occurrence); it.More(); it.Next()) {
        const Handle(Standard_Transient)& user = it.Value();
        if (Handle(StepAP242_ItemIdentifiedRepresentationUsage) usage =
                Handle(StepAP242_ItemIdentifiedRepresentationUsage)::DownCast(user)) {
            if (usage->Definition().Value() != occurrence || usage->IdentifiedItem().IsNull()) continue;
            for (int i = usage->IdentifiedItem()->Lower(); i <= usage->IdentifiedItem()->Upper(); ++i)
                StepItemFaces(process, graph, usage->IdentifiedItem()->Value(i), faces);
        } else if (Handle(StepRepr_ShapeAspectRelationship) link =
                       Handle(StepRepr_ShapeAspectRelationship)::DownCast(user)) {
            // The side that is the occurrence was left unset by the reader
            // (not a type it knows); the other is a shape aspect of the faces.
            for (const Handle(StepRepr_ShapeAspect)& side : {link->RelatingShapeAspect(), link->RelatedShapeAspect()})
                if (!side.IsNull() && side.get() != static_cast<Standard_Transient*>(occurrence.get()))
                    StepAspectFaces(process, graph, side, faces);
        }
    }
    for (const Param& p : ParamsOf(occurrence)) {
        if (p.kind != Interface_ParamIdent || p.entity.IsNull()) continue;
        if (Handle(StepRepr_ShapeAspect) aspect = Handle(StepRepr_ShapeAspect)::DownCast(p.entity))
            StepAspectFaces(process, graph, aspect, faces);
        else if (Handle(StepGeom_Axis2Placement3d) placement = Handle(StepGeom_Axis2Placement3d)::DownCast(p.entity))
            PlacementOf(placement, o);
    }
}

std::string Named(const Handle(StepData_StepModel)& model, const Handle(Standard_Transient)& e) {
    return "#" + std::to_string(model->IdentLabel(e)) + " " + FeatureType(e);
}

}  // namespace

bool IsHoleFeatureType(const std::string& type) {
    return type == "BASIC_ROUND_HOLE" || EndsWith(type, "_HOLE_DEFINITION") || EndsWith(type, "_HOLE_OCCURRENCE") ||
           EndsWith(type, "SPOTFACE_DEFINITION") || EndsWith(type, "SPOTFACE_OCCURRENCE") ||
           type == "BASIC_ROUND_HOLE_OCCURRENCE";
}

StepHoleFeatures ReadStepHoleFeatures(STEPControl_Reader& reader, const LengthUnit& file_unit,
                                      std::vector<std::string>* warnings) {
    StepHoleFeatures out;
    Handle(StepData_StepModel) model = reader.StepModel();
    Handle(XSControl_WorkSession) session = reader.WS();
    if (model.IsNull() || session.IsNull() || session->TransferReader().IsNull()) return out;
    Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    if (process.IsNull()) return out;
    std::vector<Handle(StepData_UndefinedEntity)> definitions, occurrences;
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient)& e = model->Value(i);
        std::string type = FeatureType(e);
        if (type.empty()) continue;
        (IsOccurrenceType(type) ? occurrences : definitions).push_back(Undefined(e));
    }
    if (definitions.empty() && occurrences.empty()) return out;
    int left_out = 0;
    std::string first;
    auto leave_out = [&](const std::string& what) {
        if (left_out++ == 0) first = what;
    };
    Reading reading{model, file_unit};
    // A round hole that is a part of a composite definition (its
    // counterbore, its drill) is read with it, not as a definition of its
    // own. A round hole naming another is no composite, nor is a composite
    // anyone's part: such entities are read, and named as damaged, so that a
    // cycle of them is never left unsaid.
    std::set<const Standard_Transient*> parts;
    for (const Handle(StepData_UndefinedEntity)& d : definitions) {
        if (KindOf(FeatureType(d)) == HoleFeature::Kind::Round) continue;
        for (const Param& p : ParamsOf(d))
            if (p.kind == Interface_ParamIdent && p.entity != d && FeatureType(p.entity) == "BASIC_ROUND_HOLE")
                parts.insert(p.entity.get());
    }
    std::map<const Standard_Transient*, size_t> index;  // definition -> its place in out.features
    for (const Handle(StepData_UndefinedEntity)& d : definitions) {
        if (parts.count(d.get())) continue;
        std::string why;
        HoleFeature f = ReadDefinition(reading, d, 0, &why);
        if (!why.empty()) {
            leave_out(Named(model, d) + ": " + why);
            continue;
        }
        index[d.get()] = out.features.size();
        out.features.push_back(f);
    }
    // The occurrences of each definition, in the file's order, then their
    // faces in the definitions' order for the caller to number.
    std::vector<std::vector<std::pair<HoleFeature::Occurrence, TopTools_IndexedMapOfShape>>> tied(out.features.size());
    const Interface_Graph& graph = session->Graph();
    for (const Handle(StepData_UndefinedEntity)& o : occurrences) {
        Handle(Standard_Transient) definition = DefinitionOf(o);
        auto found = index.find(definition.get());
        if (found == index.end()) {
            // An occurrence of a definition left out is named with it.
            if (definition.IsNull()) leave_out(Named(model, o) + ": it names no hole definition");
            continue;
        }
        HoleFeature::Occurrence occurrence;
        occurrence.id = model->IdentLabel(o);
        TopTools_IndexedMapOfShape faces;
        TieOccurrence(*process, graph, o, &occurrence, &faces);
        tied[found->second].emplace_back(occurrence, faces);
    }
    for (size_t k = 0; k < tied.size(); ++k)
        for (auto& [occurrence, faces] : tied[k]) {
            out.features[k].occurrences.push_back(occurrence);
            ShapeDimension shapes;
            shapes.dimension.id = occurrence.id;
            for (int f = 1; f <= faces.Extent(); ++f) {
                shapes.faces.push_back(faces(f));
                shapes.sides.push_back(0);
            }
            out.faces.push_back(shapes);
        }
    if (left_out > 0)
        warnings->push_back("left out " + std::to_string(left_out) + " hole feature " +
                            (left_out == 1 ? "entity" : "entities") + " that could not be read (first " + first +
                            "): the PMI check lacks them; the holes counted do not depend on them");
    return out;
}

std::vector<HoleFeature> HoleFeaturesOnShape(const StepHoleFeatures& read, const TopoDS_Shape& shape, double scale) {
    std::vector<HoleFeature> out = read.features;
    std::vector<SizeDimension> numbered = DimensionsOnShape(read.faces, shape, scale);
    size_t next = 0;
    for (HoleFeature& f : out)
        for (HoleFeature::Occurrence& o : f.occurrences) {
            if (next < numbered.size())
                for (const SizeDimension::Face& face : numbered[next].faces) o.faces.push_back(face.index);
            ++next;
            for (double& c : o.point) c *= scale;
        }
    return out;
}

}  // namespace orvelt::model
