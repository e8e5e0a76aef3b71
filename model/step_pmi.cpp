// The dimensions of a STEP file's semantic PMI (AP242): "4X Ø6 ±0.15"
// attached to the faces it dimensions, and the linear distances between
// faces (a depth, a hole's place).
//
// Each dimension is read from its own entity, so that its number, its value
// and its faces can never be another's: a DIMENSIONAL_SIZE or
// DIMENSIONAL_LOCATION, the DIMENSIONAL_CHARACTERISTIC_REPRESENTATION that
// gives its value (each measure with the unit it names), the
// PLUS_MINUS_TOLERANCE that names it, and the SHAPE_ASPECTs it applies to,
// followed through their relationships to the faces their geometric item
// usages identify. Those faces are the shapes the transfer made of them (its
// binders), the same faces the shape counted is made of. And the notes on
// faces: draughting callouts tied to a shape aspect that present no
// dimension, tolerance or datum ("4X M12x1.75-6H" on four holes).
//
//   Units            the length unit a measure names
//   Values           nominal, limits and tolerance of one dimension
//   Stated count     "4X" in the dimension's texts and its callouts'
//   Faces            shape aspect -> the faces of the transferred shape
//   ReadStepDimensions, ReadStepNotes, DimensionsOnShape, NotesOnShape
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <STEPControl_Reader.hxx>
#include <StepAP242_DraughtingModelItemAssociation.hxx>
#include <StepAP242_ItemIdentifiedRepresentationUsage.hxx>
#include <StepBasic_ConversionBasedUnit.hxx>
#include <StepBasic_MeasureValueMember.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepBasic_NamedUnit.hxx>
#include <StepBasic_SiUnit.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepDimTol_GeometricTolerance.hxx>
#include <StepRepr_CompositeShapeAspect.hxx>
#include <StepRepr_DescriptiveRepresentationItem.hxx>
#include <StepRepr_MeasureRepresentationItem.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_PropertyDefinitionRepresentation.hxx>
#include <StepRepr_ReprItemAndMeasureWithUnit.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_ShapeAspect.hxx>
#include <StepRepr_ShapeAspectRelationship.hxx>
#include <StepShape_AngularLocation.hxx>
#include <StepShape_DimensionalCharacteristicRepresentation.hxx>
#include <StepShape_DimensionalLocation.hxx>
#include <StepShape_DimensionalSize.hxx>
#include <StepShape_LimitsAndFits.hxx>
#include <StepShape_PlusMinusTolerance.hxx>
#include <StepShape_ShapeDimensionRepresentation.hxx>
#include <StepShape_ToleranceValue.hxx>
#include <StepShape_TopologicalRepresentationItem.hxx>
#include <StepVisual_DraughtingCallout.hxx>
#include <StepVisual_TextLiteral.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Pln.hxx>

#include "format/number_text.h"
#include "hostsim/ascii_case.h"
#include "model/model_shape.h"

namespace orvelt::model {
namespace {

std::string TextOf(const Handle(TCollection_HAsciiString)& text) { return text.IsNull() ? "" : text->ToCString(); }

// ---- Units ----

// The length unit of a STEP unit entity: an SI metre with its prefix, or a
// unit converted from one by name (inch, foot). False for any other unit
// (an angle's) and for one not known here.
bool LengthUnitOf(const Handle(StepBasic_NamedUnit)& unit, LengthUnit* out) {
    if (Handle(StepBasic_SiUnit) si = Handle(StepBasic_SiUnit)::DownCast(unit)) {
        if (si->Name() != StepBasic_sunMetre) return false;
        if (!si->HasPrefix()) {
            *out = {"m", 1000.0};
            return true;
        }
        switch (si->Prefix()) {
            case StepBasic_spMilli: *out = {"mm", 1.0}; return true;
            case StepBasic_spCenti: *out = {"cm", 10.0}; return true;
            case StepBasic_spMicro: *out = {"um", 0.001}; return true;
            case StepBasic_spKilo: *out = {"km", 1000000.0}; return true;
            default: return false;
        }
    }
    if (Handle(StepBasic_ConversionBasedUnit) named = Handle(StepBasic_ConversionBasedUnit)::DownCast(unit))
        return !named->Name().IsNull() && LengthUnitByName(named->Name()->ToCString(), out);
    return false;
}

Handle(StepBasic_MeasureWithUnit) MeasureOf(const Handle(Standard_Transient)& item) {
    if (Handle(StepBasic_MeasureWithUnit) m = Handle(StepBasic_MeasureWithUnit)::DownCast(item)) return m;
    if (Handle(StepRepr_ReprItemAndMeasureWithUnit) both = Handle(StepRepr_ReprItemAndMeasureWithUnit)::DownCast(item))
        return both->GetMeasureWithUnit();
    if (Handle(StepRepr_MeasureRepresentationItem) m = Handle(StepRepr_MeasureRepresentationItem)::DownCast(item))
        return m->Measure();
    return nullptr;
}

// A length as the file writes it: its value and the unit its measure names
// (the file's, where the measure names none this reader knows).
struct Length {
    bool known = false;               // a length measure was there
    double value = 0;
    LengthUnit unit = {"mm", 1.0};     // set with the value
};

Length LengthOf(const Handle(Standard_Transient)& item, const LengthUnit& file_unit) {
    Length l;
    Handle(StepBasic_MeasureWithUnit) m = MeasureOf(item);
    if (m.IsNull()) return l;
    Handle(StepBasic_MeasureValueMember) member = m->ValueComponentMember();
    if (!member.IsNull() && member->HasName()) {
        std::string type = AsciiLower(member->Name());
        if (type.find("length") == std::string::npos) return l;  // an angle, a count, an area
    }
    l.unit = file_unit;
    if (!LengthUnitOf(m->UnitComponent().NamedUnit(), &l.unit)) l.unit = file_unit;
    l.value = m->ValueComponent();
    l.known = true;
    return l;
}

// `value` in `from` as a length in `to`, without a conversion's last bits
// (.005 inch in mm is 0.127, not 0.12699999999999997).
double Converted(double value, const LengthUnit& from, const LengthUnit& to) {
    if (from.mm == to.mm || value == 0) return value;
    return std::strtod(orvelt::Significant(value * from.mm / to.mm, 12).c_str(), nullptr);
}

// ---- Values ----

Handle(StepShape_ShapeDimensionRepresentation) ValueRepresentation(const Interface_Graph& graph,
                                                                    const Handle(Standard_Transient)& dimension) {
    for (Interface_EntityIterator it = graph.Sharings(dimension); it.More(); it.Next())
        if (Handle(StepShape_DimensionalCharacteristicRepresentation) dcr =
                Handle(StepShape_DimensionalCharacteristicRepresentation)::DownCast(it.Value()))
            if (!dcr->Representation().IsNull()) return dcr->Representation();
    return nullptr;
}

// "H7" from the parts of a fit class: the deviation's letters (capitals for
// a hole, small for a shaft) and the grade, however the exporter split them.
std::string FitText(const StepShape_LimitsAndFits& fit) {
    std::string variance = TextOf(fit.FormVariance()), zone = AsciiLower(TextOf(fit.ZoneVariance())),
                grade = TextOf(fit.Grade());
    std::string letters, digits;
    for (const std::string* part : {&variance, &grade})
        for (char c : *part) {
            if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
            else if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        }
    // An "IT" before the grade names the grade, not the deviation.
    if (letters.size() > 2 && (letters.compare(letters.size() - 2, 2, "IT") == 0 ||
                               letters.compare(letters.size() - 2, 2, "it") == 0))
        letters.resize(letters.size() - 2);
    bool hole = zone.find("hole") != std::string::npos, shaft = zone.find("shaft") != std::string::npos;
    for (char& c : letters) {
        if (hole) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (shaft) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return letters + digits;
}

// The tolerance that names the dimension: deviations or a fit class.
void ReadTolerance(const Interface_Graph& graph, const Handle(Standard_Transient)& entity, const LengthUnit& unit,
                   const LengthUnit& file_unit, SizeDimension* d) {
    for (Interface_EntityIterator it = graph.Sharings(entity); it.More(); it.Next()) {
        Handle(StepShape_PlusMinusTolerance) pm = Handle(StepShape_PlusMinusTolerance)::DownCast(it.Value());
        if (pm.IsNull()) continue;
        StepShape_ToleranceMethodDefinition range = pm->Range();
        if (Handle(StepShape_ToleranceValue) value = range.ToleranceValue()) {
            Length lower = LengthOf(value->LowerBound(), file_unit), upper = LengthOf(value->UpperBound(), file_unit);
            if (!lower.known || !upper.known) continue;
            d->tolerance = SizeDimension::Tolerance::PlusMinus;
            d->lower = Converted(lower.value, lower.unit, unit);
            d->upper = Converted(upper.value, upper.unit, unit);
            return;
        }
        if (Handle(StepShape_LimitsAndFits) fit = range.LimitsAndFits()) {
            d->tolerance = SizeDimension::Tolerance::FitClass;
            d->fit = FitText(*fit);
            return;
        }
    }
}

// Nominal, limits and tolerance, each in the unit its measure names and
// then in the nominal's. A dimension with no representation of its value
// is kept without one (has_value false).
void ReadValues(const Interface_Graph& graph, const Handle(Standard_Transient)& entity, const LengthUnit& file_unit,
                SizeDimension* d) {
    Handle(StepShape_ShapeDimensionRepresentation) rep = ValueRepresentation(graph, entity);
    Length nominal, upper, lower, first;
    if (!rep.IsNull() && !rep->Items().IsNull()) {
        const Handle(StepRepr_HArray1OfRepresentationItem)& items = rep->Items();
        for (int i = items->Lower(); i <= items->Upper(); ++i) {
            Length l = LengthOf(items->Value(i), file_unit);
            if (!l.known) continue;
            std::string name = AsciiLower(TextOf(items->Value(i)->Name()));
            if (name == "nominal value") nominal = l;
            else if (name == "upper limit") upper = l;
            else if (name == "lower limit") lower = l;
            else if (!first.known) first = l;
        }
    }
    if (!nominal.known) nominal = first;
    LengthUnit unit = nominal.known ? nominal.unit : upper.known ? upper.unit : file_unit;
    d->unit = unit.name;
    if (!nominal.known && !(upper.known && lower.known)) {
        d->has_value = false;
        return;
    }
    if (upper.known && lower.known) {
        d->tolerance = SizeDimension::Tolerance::Limits;
        d->upper = Converted(upper.value, upper.unit, unit);
        d->lower = Converted(lower.value, lower.unit, unit);
        d->nominal = nominal.known ? nominal.value : (d->upper + d->lower) / 2;
        return;
    }
    d->nominal = nominal.value;
    ReadTolerance(graph, entity, unit, file_unit, d);
}

// ---- Stated count ----

// A STEP string as words: its escapes (\X2\2300\X0\ for "⌀", NIST's \w and
// \n word and line breaks) turned into spaces, so that "DIM\w10X\X2\2300\X0\.213"
// reads "DIM 10X  .213".
std::string Words(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (text.compare(i, 4, "\\X2\\") == 0 || text.compare(i, 4, "\\X4\\") == 0) {
            size_t end = text.find("\\X0\\", i + 4);
            i = end == std::string::npos ? text.size() : end + 3;
        } else if (i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
        }
        out += ' ';
    }
    return out;
}

// The count a callout states: "4X" or "4 X" before the rest ("4X Ø6.6",
// "10X\Ø.213"), "4 PLACES", "4 PL"; 0 when it states none.
int StatedCount(const std::string& text) {
    std::string t = Words(text);
    for (size_t i = 0; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) continue;
        bool word_start = i == 0 || !(std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '.' ||
                                      t[i - 1] == '-' || t[i - 1] == '+');
        size_t j = i;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
        if (!word_start || (j < t.size() && t[j] == '.')) {
            i = j;
            continue;
        }
        size_t k = j;
        while (k < t.size() && t[k] == ' ') ++k;
        auto word_ends = [&](size_t at) { return at >= t.size() || !std::isalnum(static_cast<unsigned char>(t[at])); };
        int n = std::atoi(t.substr(i, j - i).c_str());
        if (k < t.size() && (t[k] == 'X' || t[k] == 'x') && word_ends(k + 1) && n > 0) return n;
        std::string rest = AsciiLower(t.substr(k, 6));
        if (n > 0 && ((rest.compare(0, 6, "places") == 0 && word_ends(k + 6)) ||
                      (rest.compare(0, 2, "pl") == 0 && word_ends(k + 2))))
            return n;
        i = j;
    }
    return 0;
}

// The texts of the representations of the property definitions that
// describe `entity` directly or through one entity between them (NIST's
// "pmi validation property" of a callout is on the item that places it).
void PropertyTexts(const Interface_Graph& graph, const Handle(Standard_Transient)& entity, std::vector<std::string>* out) {
    std::vector<Handle(Standard_Transient)> described{entity};
    for (Interface_EntityIterator it = graph.Sharings(entity); it.More(); it.Next())
        if (!Handle(StepRepr_PropertyDefinition)::DownCast(it.Value()).IsNull() ||
            it.Value()->DynamicType()->Name() == std::string("StepData_UndefinedEntity"))
            described.push_back(it.Value());
    for (const Handle(Standard_Transient)& e : described)
        for (Interface_EntityIterator it = graph.Sharings(e); it.More(); it.Next()) {
            Handle(StepRepr_PropertyDefinition) property = Handle(StepRepr_PropertyDefinition)::DownCast(it.Value());
            if (property.IsNull()) continue;
            for (Interface_EntityIterator r = graph.Sharings(property); r.More(); r.Next()) {
                Handle(StepRepr_PropertyDefinitionRepresentation) pdr =
                    Handle(StepRepr_PropertyDefinitionRepresentation)::DownCast(r.Value());
                if (pdr.IsNull() || pdr->UsedRepresentation().IsNull() || pdr->UsedRepresentation()->Items().IsNull())
                    continue;
                const Handle(StepRepr_HArray1OfRepresentationItem)& items = pdr->UsedRepresentation()->Items();
                for (int i = items->Lower(); i <= items->Upper(); ++i)
                    if (Handle(StepRepr_DescriptiveRepresentationItem) dri =
                            Handle(StepRepr_DescriptiveRepresentationItem)::DownCast(items->Value(i)))
                        out->push_back(TextOf(dri->Description()));
            }
        }
}

// The text literals a callout shows, a few levels down its contents.
void CalloutTexts(const Interface_Graph& graph, const Handle(Standard_Transient)& callout, int depth,
                  std::vector<std::string>* out) {
    for (Interface_EntityIterator it = graph.Shareds(callout); it.More(); it.Next()) {
        if (Handle(StepVisual_TextLiteral) text = Handle(StepVisual_TextLiteral)::DownCast(it.Value()))
            out->push_back(TextOf(text->Literal()));
        else if (depth > 0)
            CalloutTexts(graph, it.Value(), depth - 1, out);
    }
}

// The texts of a dimension's callout, surest first: its value's
// representation, its own properties, then those of the callouts that
// present it and their text.
std::vector<std::string> CalloutTextsOf(const Interface_Graph& graph, const Handle(Standard_Transient)& entity,
                                        const Handle(StepShape_ShapeDimensionRepresentation)& rep) {
    std::vector<std::string> texts;
    if (!rep.IsNull() && !rep->Items().IsNull())
        for (int i = rep->Items()->Lower(); i <= rep->Items()->Upper(); ++i)
            if (Handle(StepRepr_DescriptiveRepresentationItem) dri =
                    Handle(StepRepr_DescriptiveRepresentationItem)::DownCast(rep->Items()->Value(i)))
                texts.push_back(TextOf(dri->Description()));
    PropertyTexts(graph, entity, &texts);
    for (Interface_EntityIterator it = graph.Sharings(entity); it.More(); it.Next()) {
        Handle(StepAP242_ItemIdentifiedRepresentationUsage) link =
            Handle(StepAP242_ItemIdentifiedRepresentationUsage)::DownCast(it.Value());
        if (link.IsNull() || link->IdentifiedItem().IsNull()) continue;
        for (int i = link->IdentifiedItem()->Lower(); i <= link->IdentifiedItem()->Upper(); ++i) {
            const Handle(StepRepr_RepresentationItem)& callout = link->IdentifiedItem()->Value(i);
            if (Handle(StepVisual_DraughtingCallout)::DownCast(callout).IsNull()) continue;
            PropertyTexts(graph, callout, &texts);
            CalloutTexts(graph, callout, 3, &texts);
        }
    }
    return texts;
}

// The count the first text that states one states.
int CountOf(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        if (int n = StatedCount(text)) return n;
    return 0;
}

// The texts as words, each once, joined by "; ". A space in a text stands
// for a STEP escape (a symbol) as Words makes it; runs of spaces are one.
std::string WordsOf(const std::vector<std::string>& texts) {
    std::vector<std::string> seen;
    std::string out;
    for (const std::string& text : texts) {
        std::string words;
        for (char c : Words(text))
            if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
        while (!words.empty() && words.back() == ' ') words.pop_back();
        if (words.empty() || std::find(seen.begin(), seen.end(), words) != seen.end()) continue;
        seen.push_back(words);
        out += (out.empty() ? "" : "; ") + words;
    }
    return out;
}

// ---- Faces ----

// The shape the transfer made of a representation item; for a surface or
// curve, that of the face or edge built on it.
TopoDS_Shape ShapeOf(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                     const Handle(Standard_Transient)& item) {
    Handle(Transfer_Binder) binder = process.Find(item);
    TopoDS_Shape shape = binder.IsNull() ? TopoDS_Shape() : TransferBRep::ShapeResult(binder);
    if (!shape.IsNull()) return shape;
    for (Interface_EntityIterator it = graph.Sharings(item); it.More(); it.Next())
        if (!Handle(StepShape_TopologicalRepresentationItem)::DownCast(it.Value()).IsNull()) {
            Handle(Transfer_Binder) b = process.Find(it.Value());
            if (!b.IsNull()) shape = TransferBRep::ShapeResult(b);
            if (!shape.IsNull()) return shape;
        }
    return shape;
}

// The faces a shape aspect stands for: those its geometric item usages
// identify, and those of the aspects it is made of (a composite of four
// hole walls, an aspect derived from others), each once. The edges it
// identifies go to `edges`, where given.
void FacesOf(const Transfer_TransientProcess& process, const Interface_Graph& graph,
             const Handle(StepRepr_ShapeAspect)& aspect, std::set<const Standard_Transient*>* seen,
             TopTools_IndexedMapOfShape* faces, TopTools_IndexedMapOfShape* edges = nullptr) {
    if (aspect.IsNull() || !seen->insert(aspect.get()).second) return;
    for (Interface_EntityIterator it = graph.Sharings(aspect); it.More(); it.Next()) {
        const Handle(Standard_Transient)& user = it.Value();
        if (Handle(StepAP242_ItemIdentifiedRepresentationUsage) usage =
                Handle(StepAP242_ItemIdentifiedRepresentationUsage)::DownCast(user)) {
            if (usage->Definition().Value() != aspect || usage->IdentifiedItem().IsNull()) continue;
            for (int i = usage->IdentifiedItem()->Lower(); i <= usage->IdentifiedItem()->Upper(); ++i) {
                TopoDS_Shape shape = ShapeOf(process, graph, usage->IdentifiedItem()->Value(i));
                if (!shape.IsNull()) TopExp::MapShapes(shape, TopAbs_FACE, *faces);
                if (edges && !shape.IsNull() && shape.ShapeType() == TopAbs_EDGE) edges->Add(shape);
            }
        } else if (Handle(StepRepr_ShapeAspectRelationship) part = Handle(StepRepr_ShapeAspectRelationship)::DownCast(user)) {
            // A dimensional location is itself such a relationship: its
            // sides are its own, not parts of this aspect.
            if (!Handle(StepShape_DimensionalLocation)::DownCast(part).IsNull()) continue;
            if (part->RelatingShapeAspect() == aspect) FacesOf(process, graph, part->RelatedShapeAspect(), seen, faces, edges);
        }
    }
}

void AddFaces(const Transfer_TransientProcess& process, const Interface_Graph& graph,
              const Handle(StepRepr_ShapeAspect)& aspect, int side, ShapeDimension* d) {
    std::set<const Standard_Transient*> seen;
    TopTools_IndexedMapOfShape faces;
    FacesOf(process, graph, aspect, &seen, &faces);
    for (int f = 1; f <= faces.Extent(); ++f) {
        d->faces.push_back(faces(f));
        d->sides.push_back(side);
    }
}

// The dimensions read: diameters and radii, and linear distances.
bool KindOf(const std::string& name, bool location, SizeDimension::Kind* kind) {
    std::string n = AsciiLower(name);
    if (location) {
        *kind = SizeDimension::Kind::Distance;
        return n.compare(0, 15, "linear distance") == 0;
    }
    if (n == "diameter") *kind = SizeDimension::Kind::Diameter;
    else if (n == "radius") *kind = SizeDimension::Kind::Radius;
    else return false;
    return true;
}

// ---- DimensionsOnShape ----

void PlaceFace(const TopoDS_Face& face, const RoundFace& examined, double scale, SizeDimension::Face* f) {
    if (examined.round) {
        const gp_Pnt& p = examined.middle_on_axis;
        const gp_Dir& d = examined.axis.Direction();
        f->point[0] = p.X() * scale, f->point[1] = p.Y() * scale, f->point[2] = p.Z() * scale;
        f->direction[0] = d.X(), f->direction[1] = d.Y(), f->direction[2] = d.Z();
        f->placed = true;
        return;
    }
    BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() != GeomAbs_Plane) return;
    gp_Pln plane = surface.Plane();
    const gp_Pnt& p = plane.Location();
    const gp_Dir& d = plane.Axis().Direction();
    f->point[0] = p.X() * scale, f->point[1] = p.Y() * scale, f->point[2] = p.Z() * scale;
    f->direction[0] = d.X(), f->direction[1] = d.Y(), f->direction[2] = d.Z();
    f->planar = f->placed = true;
}

}  // namespace

bool StepLength(const Handle(Standard_Transient)& item, const LengthUnit& file_unit, double* value, LengthUnit* unit) {
    Length l = LengthOf(item, file_unit);
    if (!l.known) return false;
    *value = l.value;
    *unit = l.unit;
    return true;
}

bool StepLengthUnit(const Handle(Standard_Transient)& unit, LengthUnit* out) {
    return LengthUnitOf(Handle(StepBasic_NamedUnit)::DownCast(unit), out);
}

double ConvertedLength(double value, const LengthUnit& from, const LengthUnit& to) { return Converted(value, from, to); }

void StepItemFaces(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                   const Handle(Standard_Transient)& item, TopTools_IndexedMapOfShape* faces) {
    TopoDS_Shape shape = ShapeOf(process, graph, item);
    if (!shape.IsNull()) TopExp::MapShapes(shape, TopAbs_FACE, *faces);
}

void StepAspectFaces(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                     const Handle(StepRepr_ShapeAspect)& aspect, TopTools_IndexedMapOfShape* faces) {
    std::set<const Standard_Transient*> seen;
    FacesOf(process, graph, aspect, &seen, faces);
}

std::vector<ShapeDimension> ReadStepDimensions(STEPControl_Reader& reader, const LengthUnit& file_unit) {
    std::vector<ShapeDimension> out;
    Handle(StepData_StepModel) model = reader.StepModel();
    Handle(XSControl_WorkSession) session = reader.WS();
    if (model.IsNull() || session.IsNull() || session->TransferReader().IsNull()) return out;
    Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    if (process.IsNull()) return out;
    const Interface_Graph* graph = nullptr;  // made on the first dimension: most files have none
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient)& e = model->Value(i);
        Handle(StepShape_DimensionalSize) size = Handle(StepShape_DimensionalSize)::DownCast(e);
        Handle(StepShape_DimensionalLocation) at = Handle(StepShape_DimensionalLocation)::DownCast(e);
        if (size.IsNull() && (at.IsNull() || !Handle(StepShape_AngularLocation)::DownCast(e).IsNull())) continue;
        ShapeDimension d;
        if (!KindOf(TextOf(size.IsNull() ? at->Name() : size->Name()), size.IsNull(), &d.dimension.kind)) continue;
        if (!graph) graph = &session->Graph();
        d.dimension.id = model->IdentLabel(e);
        ReadValues(*graph, e, file_unit, &d.dimension);
        const std::vector<std::string> texts = CalloutTextsOf(*graph, e, ValueRepresentation(*graph, e));
        d.dimension.count = CountOf(texts);
        d.dimension.text = WordsOf(texts);
        if (!size.IsNull()) {
            AddFaces(*process, *graph, size->AppliesTo(), 0, &d);
        } else {
            AddFaces(*process, *graph, at->RelatingShapeAspect(), 0, &d);
            AddFaces(*process, *graph, at->RelatedShapeAspect(), 1, &d);
        }
        out.push_back(d);
    }
    return out;
}

namespace {

// The associations that may tie a note to faces (their definition a plain
// shape aspect, or one of several faces: a note on four holes; not a datum,
// a datum feature or another kind of aspect), and the callouts that present
// a dimension, a tolerance or a datum: tied to their shape aspect too, those
// are theirs, no note.
struct NoteLinks {
    std::vector<Handle(StepAP242_DraughtingModelItemAssociation)> links;
    std::set<const Standard_Transient*> presenting;
};
NoteLinks NoteLinksOf(const StepData_StepModel& model) {
    NoteLinks found;
    for (int i = 1; i <= model.NbEntities(); ++i) {
        Handle(StepAP242_DraughtingModelItemAssociation) link =
            Handle(StepAP242_DraughtingModelItemAssociation)::DownCast(model.Value(i));
        if (link.IsNull() || link->IdentifiedItem().IsNull()) continue;
        const Handle(Standard_Transient) what = link->Definition().Value();  // Definition() is a copy
        Handle(StepRepr_ShapeAspect) aspect = Handle(StepRepr_ShapeAspect)::DownCast(what);
        if (!aspect.IsNull() && (aspect->DynamicType() == STANDARD_TYPE(StepRepr_ShapeAspect) ||
                                 aspect->DynamicType() == STANDARD_TYPE(StepRepr_CompositeShapeAspect))) {
            found.links.push_back(link);
        } else if (!aspect.IsNull() || !Handle(StepShape_DimensionalSize)::DownCast(what).IsNull() ||
                   !Handle(StepShape_DimensionalLocation)::DownCast(what).IsNull() ||
                   !Handle(StepDimTol_GeometricTolerance)::DownCast(what).IsNull()) {
            for (int k = link->IdentifiedItem()->Lower(); k <= link->IdentifiedItem()->Upper(); ++k)
                found.presenting.insert(link->IdentifiedItem()->Value(k).get());
        }
    }
    return found;
}

// The faces of `shape` a note's aspect names; for a note on edges (a hole's
// rim), the faces they bound (`faces_of_edge`, made the first time).
ShapeDimension NoteFaces(const Transfer_TransientProcess& process, const Interface_Graph& graph,
                         const Handle(StepRepr_ShapeAspect)& aspect, const TopoDS_Shape& shape,
                         TopTools_IndexedDataMapOfShapeListOfShape* faces_of_edge) {
    std::set<const Standard_Transient*> seen;
    TopTools_IndexedMapOfShape on, edges;
    FacesOf(process, graph, aspect, &seen, &on, &edges);
    if (on.IsEmpty() && !edges.IsEmpty()) {
        if (faces_of_edge->IsEmpty()) TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, *faces_of_edge);
        for (int e = 1; e <= edges.Extent(); ++e)
            if (const TopTools_ListOfShape* around = faces_of_edge->Seek(edges(e)))
                for (const TopoDS_Shape& face : *around) on.Add(face);
    }
    ShapeDimension faces;
    for (int f = 1; f <= on.Extent(); ++f) {
        faces.faces.push_back(on(f));
        faces.sides.push_back(0);
    }
    return faces;
}

}  // namespace

StepNotes ReadStepNotes(STEPControl_Reader& reader, const TopoDS_Shape& shape) {
    StepNotes out;
    Handle(StepData_StepModel) model = reader.StepModel();
    Handle(XSControl_WorkSession) session = reader.WS();
    if (model.IsNull() || session.IsNull() || session->TransferReader().IsNull()) return out;
    Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    if (process.IsNull()) return out;
    const NoteLinks found = NoteLinksOf(*model);
    if (found.links.empty()) return out;
    const Interface_Graph& graph = session->Graph();
    TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
    for (const Handle(StepAP242_DraughtingModelItemAssociation)& link : found.links) {
        Handle(StepRepr_ShapeAspect) aspect = link->Definition().ShapeAspect();
        std::optional<ShapeDimension> faces;  // the aspect's, found for its first note
        for (int k = link->IdentifiedItem()->Lower(); k <= link->IdentifiedItem()->Upper(); ++k) {
            const Handle(StepRepr_RepresentationItem)& callout = link->IdentifiedItem()->Value(k);
            if (Handle(StepVisual_DraughtingCallout)::DownCast(callout).IsNull() || found.presenting.count(callout.get()))
                continue;
            // The words: the aspect's own properties (where NIST's files
            // keep a note's text), the callout's, and its text literals.
            std::vector<std::string> texts;
            PropertyTexts(graph, aspect, &texts);
            PropertyTexts(graph, callout, &texts);
            CalloutTexts(graph, callout, 3, &texts);
            Note note;
            note.id = model->IdentLabel(callout);
            note.text = WordsOf(texts);
            if (note.text.empty()) continue;
            if (!faces) faces = NoteFaces(*process, graph, aspect, shape, &faces_of_edge);
            out.notes.push_back(note);
            out.faces.push_back(*faces);
        }
    }
    return out;
}

std::vector<Note> NotesOnShape(const StepNotes& read, const TopoDS_Shape& shape) {
    std::vector<Note> out = read.notes;
    std::vector<SizeDimension> numbered = DimensionsOnShape(read.faces, shape, 1);
    for (size_t i = 0; i < out.size() && i < numbered.size(); ++i)
        for (const SizeDimension::Face& face : numbered[i].faces) out[i].faces.push_back(face.index);
    return out;
}

std::vector<SizeDimension> DimensionsOnShape(const std::vector<ShapeDimension>& dimensions,
                                             const TopoDS_Shape& shape, double scale) {
    std::vector<SizeDimension> out;
    if (dimensions.empty()) return out;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // A face of a part placed in an assembly is the part's face moved: a
    // dimension on it names every placed copy.
    std::unordered_multimap<const void*, int> by_surface;
    bool by_surface_made = false;
    auto indices_of = [&](const TopoDS_Shape& face) {
        std::vector<int> found;
        if (int index = faces.FindIndex(face)) {
            found.push_back(index);
            return found;
        }
        if (!by_surface_made) {
            for (int f = 1; f <= faces.Extent(); ++f) by_surface.emplace(faces(f).TShape().get(), f);
            by_surface_made = true;
        }
        auto range = by_surface.equal_range(face.TShape().get());
        for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
        return found;
    };
    for (const ShapeDimension& d : dimensions) {
        SizeDimension record = d.dimension;
        std::set<std::pair<int, int>> named;  // (side, face): a face twice in one side is named once
        for (size_t k = 0; k < d.faces.size(); ++k)
            for (int index : indices_of(d.faces[k])) {
                int side = k < d.sides.size() ? d.sides[k] : 0;
                if (!named.insert({side, index}).second) continue;
                const TopoDS_Face& face = TopoDS::Face(faces(index));
                RoundFace examined = ExamineFace(face);
                SizeDimension::Face f;
                f.index = index;
                f.is = FaceBounds(examined);
                f.cone = examined.cone;
                f.diameter = examined.round ? 2 * examined.radius * scale : 0;
                f.side = side;
                PlaceFace(face, examined, scale, &f);
                record.faces.push_back(f);
            }
        out.push_back(record);
    }
    return out;
}

}  // namespace orvelt::model
