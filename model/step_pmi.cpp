// The size dimensions of a STEP file's semantic PMI (AP242): "Ø6 ±0.15"
// attached to the faces it dimensions.
//
// OpenCASCADE's XDE reader (STEPCAFControl_Reader, GD&T mode) turns the
// file's dimensions into dimension objects of its document: kind, value,
// tolerance, and the shapes they are attached to, the same faces the shape
// counted is made of. What it does not keep is which entity each came from
// and the unit the file wrote it in, both of which a user checking the
// model against its callouts needs ("#12424", inch on a mm part). Those come
// from the file's entities: the reader makes one document dimension per
// dimensional size or location entity (and one per callout with no
// semantics behind it, a "common label"), in the order of the file, so
// the two lists pair up one to one; the pairing is checked by the names
// both carry.
//
//   EntityUnits         the unit a dimension entity's value is written in
//   DimensionEntities   the file's dimension entities, in order
//   ReadSizeDimensions  document dimensions + entities -> ShapeDimension
//   DimensionsOnShape   faces -> indices in the shape's face map
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_ConversionBasedUnit.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepBasic_NamedUnit.hxx>
#include <StepBasic_SiUnit.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_MeasureRepresentationItem.hxx>
#include <StepRepr_ReprItemAndMeasureWithUnit.hxx>
#include <StepShape_DimensionalCharacteristicRepresentation.hxx>
#include <StepShape_DimensionalLocation.hxx>
#include <StepShape_DimensionalSize.hxx>
#include <StepShape_ShapeDimensionRepresentation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <XCAFDimTolObjects_DimensionObject.hxx>
#include <XCAFDoc_DimTolTool.hxx>
#include <XCAFDoc_Dimension.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>

#include "format/number_text.h"
#include "hostsim/ascii_case.h"
#include "model/model_shape.h"

namespace hostsim {
namespace import_detail {
namespace {

// ---- EntityUnits ----

// The length unit of a STEP unit entity: an SI metre with its prefix, or a
// unit converted from one by name (inch, foot). Unknown: the file's unit.
LengthUnit UnitOf(const Handle(StepBasic_NamedUnit)& unit, const LengthUnit& file_unit) {
    if (Handle(StepBasic_SiUnit) si = Handle(StepBasic_SiUnit)::DownCast(unit)) {
        if (si->Name() != StepBasic_sunMetre) return file_unit;
        if (!si->HasPrefix()) return {"m", 1000.0};
        switch (si->Prefix()) {
            case StepBasic_spMilli: return {"mm", 1.0};
            case StepBasic_spCenti: return {"cm", 10.0};
            case StepBasic_spMicro: return {"um", 0.001};
            case StepBasic_spKilo: return {"km", 1000000.0};
            default: return file_unit;
        }
    }
    if (Handle(StepBasic_ConversionBasedUnit) named = Handle(StepBasic_ConversionBasedUnit)::DownCast(unit)) {
        if (!named->Name().IsNull()) {
            LengthUnit found;
            if (LengthUnitByName(named->Name()->ToCString(), &found)) return found;
        }
    }
    return file_unit;
}

Handle(StepBasic_MeasureWithUnit) MeasureOf(const Handle(StepRepr_RepresentationItem)& item) {
    if (Handle(StepRepr_ReprItemAndMeasureWithUnit) both = Handle(StepRepr_ReprItemAndMeasureWithUnit)::DownCast(item))
        return both->GetMeasureWithUnit();
    if (Handle(StepRepr_MeasureRepresentationItem) m = Handle(StepRepr_MeasureRepresentationItem)::DownCast(item))
        return m->Measure();
    return nullptr;
}

// The unit of a dimension's value: that of its representation's item named
// "nominal value", or of its first measure.
LengthUnit EntityUnit(const Interface_Graph& graph, const Handle(Standard_Transient)& entity,
                      const LengthUnit& file_unit) {
    Handle(StepBasic_MeasureWithUnit) measure;
    for (Interface_EntityIterator it = graph.Sharings(entity); it.More(); it.Next()) {
        Handle(StepShape_DimensionalCharacteristicRepresentation) dcr =
            Handle(StepShape_DimensionalCharacteristicRepresentation)::DownCast(it.Value());
        if (dcr.IsNull() || dcr->Representation().IsNull() || dcr->Representation()->Items().IsNull()) continue;
        const Handle(StepRepr_HArray1OfRepresentationItem)& items = dcr->Representation()->Items();
        for (int i = items->Lower(); i <= items->Upper(); ++i) {
            Handle(StepBasic_MeasureWithUnit) m = MeasureOf(items->Value(i));
            if (m.IsNull()) continue;
            if (measure.IsNull()) measure = m;
            const Handle(TCollection_HAsciiString)& name = items->Value(i)->Name();
            if (!name.IsNull() && AsciiLower(name->ToCString()) == "nominal value") {
                measure = m;
                break;
            }
        }
    }
    if (measure.IsNull()) return file_unit;
    return UnitOf(measure->UnitComponent().NamedUnit(), file_unit);
}

// ---- DimensionEntities ----

struct DimensionEntity {
    Handle(Standard_Transient) entity;
    int id = 0;
    std::string name;  // "diameter", "linear distance"
};

std::vector<DimensionEntity> DimensionEntities(const StepData_StepModel& model) {
    std::vector<DimensionEntity> out;
    for (int i = 1; i <= model.NbEntities(); ++i) {
        const Handle(Standard_Transient)& e = model.Value(i);
        Handle(TCollection_HAsciiString) name;
        if (Handle(StepShape_DimensionalSize) size = Handle(StepShape_DimensionalSize)::DownCast(e))
            name = size->Name();
        else if (Handle(StepShape_DimensionalLocation) at = Handle(StepShape_DimensionalLocation)::DownCast(e))
            name = at->Name();
        else
            continue;
        out.push_back({e, model.IdentLabel(e), name.IsNull() ? "" : name->ToCString()});
    }
    return out;
}

// ---- ReadSizeDimensions ----

// A value the document holds in the file's unit, back in the dimension's
// own: 5.4102 mm is .213 inch again, without the conversion's last bits.
double InUnit(double value, const LengthUnit& from, const LengthUnit& to) {
    if (from.mm == to.mm || value == 0) return value;
    return std::strtod(orvelt::Significant(value * from.mm / to.mm, 12).c_str(), nullptr);
}

bool IsSizeKind(XCAFDimTolObjects_DimensionType type) {
    return type == XCAFDimTolObjects_DimensionType_Size_Diameter || type == XCAFDimTolObjects_DimensionType_Size_Radius;
}

std::string FitClassText(const XCAFDimTolObjects_DimensionObject& object) {
    Standard_Boolean hole = false;
    XCAFDimTolObjects_DimensionFormVariance variance = XCAFDimTolObjects_DimensionFormVariance_None;
    XCAFDimTolObjects_DimensionGrade grade = XCAFDimTolObjects_DimensionGrade_IT01;
    if (!object.GetClassOfTolerance(hole, variance, grade)) return "";
    // Form variances A..ZC, the hole's in capitals (H7), the shaft's not (h6).
    static const char* const kVariances[] = {"",   "a",  "b",  "c",  "cd", "d",  "e",  "ef", "f",  "fg", "g",
                                             "h",  "js", "j",  "k",  "m",  "n",  "p",  "r",  "s",  "t",  "u",
                                             "v",  "x",  "y",  "z",  "za", "zb", "zc"};
    static const char* const kGrades[] = {"01", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                          "12", "13", "14", "15", "16", "17", "18"};
    int v = static_cast<int>(variance), g = static_cast<int>(grade);
    std::string text = v >= 0 && v < 29 ? kVariances[v] : "?";
    if (hole)
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text + (g >= 0 && g < 20 ? kGrades[g] : "?");
}

std::vector<TopoDS_Shape> AttachedFaces(XCAFDoc_DimTolTool& tool, XCAFDoc_ShapeTool& shapes, const TDF_Label& label) {
    TDF_LabelSequence first, second;
    tool.GetRefShapeLabel(label, first, second);
    std::vector<TopoDS_Shape> faces;
    for (const TDF_LabelSequence* side : {&first, &second})
        for (int i = 1; i <= side->Length(); ++i) {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(shapes.GetShape(side->Value(i)), TopAbs_FACE, map);
            for (int f = 1; f <= map.Extent(); ++f) faces.push_back(map(f));
        }
    return faces;
}

// The document holds the nominal in its own unit (the file's), converted
// from the dimension's; its tolerances and limits it keeps as the file
// writes them, in the dimension's unit.
SizeDimension FromObject(const XCAFDimTolObjects_DimensionObject& object, const LengthUnit& file_unit,
                         const LengthUnit& unit) {
    SizeDimension d;
    d.kind = object.GetType() == XCAFDimTolObjects_DimensionType_Size_Radius ? SizeDimension::Kind::Radius
                                                                             : SizeDimension::Kind::Diameter;
    d.unit = unit.name;
    d.nominal = InUnit(object.GetValue(), file_unit, unit);
    if (object.IsDimWithRange()) {
        d.tolerance = SizeDimension::Tolerance::Limits;
        d.upper = object.GetUpperBound();
        d.lower = object.GetLowerBound();
    } else if (object.IsDimWithPlusMinusTolerance()) {
        // The lower deviation is kept as the amount below the nominal (the
        // file's -0.15 as 0.15).
        d.tolerance = SizeDimension::Tolerance::PlusMinus;
        d.upper = object.GetUpperTolValue();
        d.lower = object.GetLowerTolValue() == 0 ? 0 : -object.GetLowerTolValue();
    } else if (object.IsDimWithClassOfTolerance()) {
        d.tolerance = SizeDimension::Tolerance::FitClass;
        d.fit = FitClassText(object);
    }
    return d;
}

}  // namespace

std::vector<ShapeDimension> ReadSizeDimensions(STEPCAFControl_Reader& reader, const TDocStd_Document& doc,
                                               const LengthUnit& file_unit) {
    std::vector<ShapeDimension> out;
    Handle(XCAFDoc_DimTolTool) tool = XCAFDoc_DocumentTool::DimTolTool(doc.Main());
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc.Main());
    if (tool.IsNull() || shapes.IsNull()) return out;
    TDF_LabelSequence labels;
    tool->GetDimensionLabels(labels);
    if (labels.IsEmpty()) return out;

    STEPControl_Reader& step = reader.ChangeReader();
    Handle(StepData_StepModel) model = step.StepModel();
    Handle(XSControl_WorkSession) session = step.WS();
    if (model.IsNull() || session.IsNull()) return out;
    std::vector<DimensionEntity> entities = DimensionEntities(*model);
    const Interface_Graph& graph = session->Graph();

    size_t next = 0;  // the entity the next semantic dimension came from
    for (int i = 1; i <= labels.Length(); ++i) {
        Handle(XCAFDoc_Dimension) attribute;
        if (!labels(i).FindAttribute(XCAFDoc_Dimension::GetID(), attribute)) continue;
        Handle(XCAFDimTolObjects_DimensionObject) object = attribute->GetObject();
        if (object.IsNull() || object->GetType() == XCAFDimTolObjects_DimensionType_CommonLabel) continue;
        if (next >= entities.size())
            throw ImportError("the PMI holds more dimensions than the file has dimension entities");
        const DimensionEntity& entity = entities[next++];
        Handle(TCollection_HAsciiString) name = object->GetSemanticName();
        if (!name.IsNull() && entity.name != name->ToCString())
            throw ImportError("the PMI's dimension '" + std::string(name->ToCString()) +
                              "' does not match the file's #" + std::to_string(entity.id) + " '" + entity.name + "'");
        if (!IsSizeKind(object->GetType())) continue;
        ShapeDimension d;
        d.dimension = FromObject(*object, file_unit, EntityUnit(graph, entity.entity, file_unit));
        d.dimension.id = entity.id;
        d.faces = AttachedFaces(*tool, *shapes, labels(i));
        out.push_back(d);
    }
    return out;
}

// ---- DimensionsOnShape ----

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
        for (const TopoDS_Shape& face : d.faces)
            for (int index : indices_of(face)) {
                RoundFace examined = ExamineFace(TopoDS::Face(faces(index)));
                SizeDimension::Face f;
                f.index = index;
                f.is = FaceBounds(examined);
                f.cone = examined.cone;
                f.diameter = examined.round ? 2 * examined.radius * scale : 0;
                record.faces.push_back(f);
            }
        out.push_back(record);
    }
    return out;
}

}  // namespace import_detail
}  // namespace hostsim
