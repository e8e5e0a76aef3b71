// What the shape of a STEP model is read from: the load failures inside it
// and outside it, and the precision its representations state.
//
//   ShapeReach        the entities the shape translation reads, from the roots
//   Tessellation      references to tessellated shapes, which the reader
//                     does not know: no damage
//   NoDamage          legal forms the reader complains of: an unset name, a
//                     unit's derived dimensions
//   WhatItIs          what an entity outside the shape is: a unit, a
//                     dimension, other PMI, or what the count never reads
//   InspectStepShape  the load check's failures, inside and outside that set;
//                     the length uncertainty of the shape's representations
//
// Real files carry much besides the shape: presentation styles, tolerances,
// dimensions, validation properties. Exporters often write some of those
// entities in a form the reader does not accept, yet the shape is whole and
// translates. The translation, on the other hand, dereferences what a damaged
// entity of the shape misses (a crash, not an exception). So a failure counts
// against the file only when the translation reaches the entity.
//
// What the translation reaches is followed as OpenCASCADE's STEP reader
// follows it: from each root product definition through its shape
// definitions (PRODUCT_DEFINITION_SHAPE, SHAPE_DEFINITION_REPRESENTATION, the
// shape aspects that carry shape definitions of their own), its assembly
// components (NEXT_ASSEMBLY_USAGE_OCCURRENCE, CONTEXT_DEPENDENT_SHAPE_
// REPRESENTATION), to shape representations and the relationships between
// them, then down through every entity the representation items refer to.
// A representation's context (units, uncertainty) is left out: the reader
// tests each of its parts before use and falls back to defaults, so a damaged
// unit costs nothing but a warning.
#include <cstring>
#include <string>
#include <vector>

#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_CheckTool.hxx>
#include <Interface_HGraph.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPConstruct_UnitContext.hxx>
#include <STEPControl_Reader.hxx>
#include <StepAP242_ItemIdentifiedRepresentationUsage.hxx>
#include <StepBasic_ApplicationContext.hxx>
#include <StepBasic_ApplicationContextElement.hxx>
#include <StepBasic_ConversionBasedUnit.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductCategory.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepRepr_ItemDefinedTransformation.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <StepRepr_ShapeAspectRelationship.hxx>
#include <StepShape_DimensionalSize.hxx>
#include <StepBasic_NamedUnit.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepDimTol_DatumFeature.hxx>
#include <StepDimTol_GeometricTolerance.hxx>
#include <StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx.hxx>
#include <StepRepr_GlobalUncertaintyAssignedContext.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationContext.hxx>
#include <StepRepr_RepresentationRelationship.hxx>
#include <StepRepr_ShapeAspect.hxx>
#include <StepRepr_ShapeRepresentationRelationship.hxx>
#include <StepShape_ContextDependentShapeRepresentation.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepRepr_PropertyDefinitionRepresentation.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <XSControl_WorkSession.hxx>

#include "model/model_shape.h"

namespace orvelt::model {
namespace {

template <class T>
bool Is(const Handle(Standard_Transient)& e) {
    return !e.IsNull() && e->IsKind(STANDARD_TYPE(T));
}

// ---- ShapeReach ----

class ShapeReach {
public:
    // Without `with_items` only the structure down to the representations
    // is followed (their precision), not what their items refer to.
    ShapeReach(const Handle(Interface_InterfaceModel)& model, const Interface_Graph& graph, bool with_items)
        : model_(model), graph_(graph), with_items_(with_items), reached_(model->NbEntities() + 1, false) {}

    // Marks everything the translation of `root` reads. An explicit stack:
    // a file's chains of references can be deeper than the call stack.
    void From(const Handle(Standard_Transient)& root) {
        Push(root);
        while (!stack_.empty()) {
            Handle(Standard_Transient) e = stack_.back();
            stack_.pop_back();
            Expand(e);
        }
    }

    bool Reached(const Handle(Standard_Transient)& e) const {
        int n = model_->Number(e);
        return n > 0 && reached_[n];
    }

    // The smallest length uncertainty that the contexts of the reached
    // representations state (in their length unit, as the reader takes it);
    // 0 when none states one.
    double uncertainty() const { return uncertainty_; }

private:
    void Push(const Handle(Standard_Transient)& e) {
        if (e.IsNull() || Is<StepRepr_RepresentationContext>(e)) return;
        int n = model_->Number(e);
        if (n <= 0 || reached_[n]) return;
        reached_[n] = true;
        stack_.push_back(e);
    }

    void Expand(const Handle(Standard_Transient)& e) {
        if (Is<StepBasic_ProductDefinition>(e)) {
            for (Interface_EntityIterator s = graph_.Sharings(e); s.More(); s.Next())
                if (Is<StepRepr_ProductDefinitionShape>(s.Value()) || IsComponentOf(s.Value(), e))
                    Push(s.Value());
        } else if (Is<StepRepr_ProductDefinitionShape>(e)) {
            Handle(Standard_Transient) product =
                Handle(StepRepr_ProductDefinitionShape)::DownCast(e)->Definition().ProductDefinition();
            for (Interface_EntityIterator s = graph_.Sharings(e); s.More(); s.Next()) {
                const Handle(Standard_Transient)& user = s.Value();
                if (Is<StepShape_ShapeDefinitionRepresentation>(user) || IsComponentOf(user, product))
                    Push(user);
                else if (Is<StepRepr_ShapeAspect>(user))
                    AspectDefinitions(user);
            }
        } else if (Is<StepRepr_NextAssemblyUsageOccurrence>(e)) {
            Push(Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(e)->RelatedProductDefinition());
            for (Interface_EntityIterator s = graph_.Sharings(e); s.More(); s.Next()) {
                if (!Is<StepRepr_ProductDefinitionShape>(s.Value())) continue;
                for (Interface_EntityIterator c = graph_.Sharings(s.Value()); c.More(); c.Next())
                    if (Is<StepShape_ContextDependentShapeRepresentation>(c.Value())) Push(c.Value());
            }
        } else if (Is<StepShape_ShapeDefinitionRepresentation>(e) ||
                   Is<StepShape_ContextDependentShapeRepresentation>(e)) {
            // Down to the representation or relationship only: the other
            // reference goes back up to the product.
            for (Interface_EntityIterator s = graph_.Shareds(e); s.More(); s.Next())
                if (Is<StepRepr_Representation>(s.Value()) || Is<StepRepr_RepresentationRelationship>(s.Value()))
                    Push(s.Value());
        } else if (Is<StepRepr_Representation>(e)) {
            // Its items (the context is left out in Push), and the
            // representations related to it.
            NoteUncertainty(Handle(StepRepr_Representation)::DownCast(e)->ContextOfItems());
            if (with_items_)
                for (Interface_EntityIterator s = graph_.Shareds(e); s.More(); s.Next()) Push(s.Value());
            for (Interface_EntityIterator s = graph_.Sharings(e); s.More(); s.Next())
                if (Is<StepRepr_ShapeRepresentationRelationship>(s.Value())) Push(s.Value());
        } else {
            // A representation item, a relationship (its representations and
            // transformation), or anything an item refers to.
            for (Interface_EntityIterator s = graph_.Shareds(e); s.More(); s.Next()) Push(s.Value());
        }
    }

    // An assembly component of `product`.
    static bool IsComponentOf(const Handle(Standard_Transient)& e, const Handle(Standard_Transient)& product) {
        Handle(StepRepr_NextAssemblyUsageOccurrence) nauo = Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(e);
        return !nauo.IsNull() && !product.IsNull() && nauo->RelatingProductDefinition() == product;
    }

    // The shape definitions attached to a shape aspect through a property
    // definition (hybrid models). Aspects that are datum features or that a
    // tolerance applies to are annotations, and the reader skips them.
    void AspectDefinitions(const Handle(Standard_Transient)& aspect) {
        if (Is<StepDimTol_DatumFeature>(aspect)) return;
        for (Interface_EntityIterator s = graph_.Sharings(aspect); s.More(); s.Next())
            if (Is<StepDimTol_GeometricTolerance>(s.Value())) return;
        for (Interface_EntityIterator s = graph_.Sharings(aspect); s.More(); s.Next()) {
            if (!Is<StepRepr_PropertyDefinition>(s.Value())) continue;
            for (Interface_EntityIterator d = graph_.Sharings(s.Value()); d.More(); d.Next())
                if (Is<StepShape_ShapeDefinitionRepresentation>(d.Value())) Push(d.Value());
        }
    }

    void NoteUncertainty(const Handle(StepRepr_RepresentationContext)& context) {
        Handle(StepRepr_GlobalUncertaintyAssignedContext) stated =
            Handle(StepRepr_GlobalUncertaintyAssignedContext)::DownCast(context);
        Handle(StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx) complex =
            Handle(StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx)::DownCast(context);
        if (!complex.IsNull()) stated = complex->GlobalUncertaintyAssignedContext();
        if (stated.IsNull()) return;
        STEPConstruct_UnitContext units;
        if (units.ComputeTolerance(stated) != 0 || !units.HasUncertainty() || !(units.Uncertainty() > 0)) return;
        if (uncertainty_ == 0 || units.Uncertainty() < uncertainty_) uncertainty_ = units.Uncertainty();
    }

    Handle(Interface_InterfaceModel) model_;
    const Interface_Graph& graph_;
    bool with_items_;
    double uncertainty_ = 0;
    std::vector<bool> reached_;
    std::vector<Handle(Standard_Transient)> stack_;
};

// ---- Tessellation ----

// AP242 lets a shape be given as a mesh: tessellated shape representations
// and tessellated items (TESSELLATED_SOLID, TRIANGULATED_FACE, ...), alone or
// listed beside the exact items of a representation. OpenCASCADE 7.6 does not
// know them: it keeps each as an undefined entity, and a reference to one from
// an entity it knows fails the load check ("Entity has illegal type") and is
// left null (the model's graph still has it). Such a reference is not damage:
// the exact shape, if any, reads as it is, with the mesh left aside.
class Tessellation {
public:
    Tessellation(const Handle(Interface_InterfaceModel)& model, const Interface_Graph& graph) : graph_(graph) {
        for (int i = 1; i <= model->NbEntities(); ++i) entities_ += IsTessellated(model->Value(i)) ? 1 : 0;
    }

    // Tessellated entities in the file.
    int entities() const { return entities_; }

    // True when every failure of `check` is a reference of illegal type that
    // its entity left null where a representation or its items go, and the
    // entity refers to as many tessellated entities at least.
    bool Explains(const Handle(Interface_Check)& check) const {
        const Handle(Standard_Transient)& e = check->Entity();
        if (entities_ == 0 || e.IsNull()) return false;
        int fails = check->NbFails();
        for (int k = 1; k <= fails; ++k)
            if (!std::strstr(check->CFail(k), "Entity has illegal type")) return false;
        int tessellated = 0;
        for (Interface_EntityIterator s = graph_.Shareds(e); s.More(); s.Next())
            tessellated += IsTessellated(s.Value()) ? 1 : 0;
        return fails <= tessellated && fails <= NullReferences(e);
    }

private:
    static bool IsTessellated(const Handle(Standard_Transient)& e) {
        Handle(StepData_UndefinedEntity) u = Handle(StepData_UndefinedEntity)::DownCast(e);
        const char* type = u.IsNull() ? nullptr : u->StepType();
        return type && (std::strstr(type, "TESSELLATED_") || std::strstr(type, "TRIANGULATED_"));
    }

    // The items a representation lacks, the representation a shape
    // definition representation lacks, or those a relationship between two
    // representations lacks.
    static int NullReferences(const Handle(Standard_Transient)& e) {
        if (Is<StepRepr_Representation>(e)) {
            Handle(StepRepr_HArray1OfRepresentationItem) items = Handle(StepRepr_Representation)::DownCast(e)->Items();
            int nulls = 0;
            if (!items.IsNull())
                for (int k = items->Lower(); k <= items->Upper(); ++k) nulls += items->Value(k).IsNull() ? 1 : 0;
            return nulls;
        }
        if (Is<StepRepr_PropertyDefinitionRepresentation>(e))
            return Handle(StepRepr_PropertyDefinitionRepresentation)::DownCast(e)->UsedRepresentation().IsNull() ? 1 : 0;
        if (Is<StepRepr_RepresentationRelationship>(e)) {
            Handle(StepRepr_RepresentationRelationship) r = Handle(StepRepr_RepresentationRelationship)::DownCast(e);
            return (r->Rep1().IsNull() ? 1 : 0) + (r->Rep2().IsNull() ? 1 : 0);
        }
        return 0;
    }

    const Interface_Graph& graph_;
    int entities_ = 0;
};

// ---- Hole features ----

// Hole features of AP242's later editions are undefined entities to
// OpenCASCADE 7.6 as well: a geometric item usage or a shape aspect
// relationship that ties an occurrence to its faces fails the load check
// ("Entity has illegal type") on the occurrence it names. Such a link is
// the hole features' to read (step_hole_features.cpp), not damage.
bool LinksHoleFeatures(const Interface_Graph& graph, const Handle(Interface_Check)& check) {
    const Handle(Standard_Transient)& e = check->Entity();
    if (e.IsNull()) return false;
    int fails = check->NbFails();
    for (int k = 1; k <= fails; ++k)
        if (!std::strstr(check->CFail(k), "Entity has illegal type")) return false;
    int features = 0;
    for (Interface_EntityIterator s = graph.Shareds(e); s.More(); s.Next())
        for (Handle(StepData_UndefinedEntity) u = Handle(StepData_UndefinedEntity)::DownCast(s.Value()); !u.IsNull();
             u = u->IsComplex() ? u->Next() : nullptr)
            if (u->StepType() && IsHoleFeatureType(u->StepType())) {
                ++features;
                break;
            }
    return fails <= features;
}

// ---- NoDamage ----

Handle(TCollection_HAsciiString) OrEmpty(const Handle(TCollection_HAsciiString)& text) {
    return text.IsNull() ? new TCollection_HAsciiString("") : text;
}

template <class T>
Handle(T) As(const Handle(Standard_Transient)& e) {
    return Handle(T)::DownCast(e);
}

// Gives every string of `e` that the reader left unset an empty one, for
// the entities that carry names, descriptions and ids; false for any other.
// The reader and its translation take such strings as always there (the
// file's units are named from them), and one left null would be a crash.
bool FillUnsetStrings(const Handle(Standard_Transient)& e) {
    if (auto x = As<StepRepr_RepresentationItem>(e)) {
        x->SetName(OrEmpty(x->Name()));
    } else if (auto x = As<StepRepr_Representation>(e)) {
        x->SetName(OrEmpty(x->Name()));
    } else if (auto x = As<StepBasic_ConversionBasedUnit>(e)) {
        x->SetName(OrEmpty(x->Name()));
    } else if (auto x = As<StepRepr_ItemDefinedTransformation>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepRepr_RepresentationRelationship>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepRepr_PropertyDefinition>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepRepr_ShapeAspect>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepRepr_ShapeAspectRelationship>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepShape_DimensionalSize>(e)) {
        x->SetName(OrEmpty(x->Name()));
    } else if (auto x = As<StepDimTol_GeometricTolerance>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepAP242_ItemIdentifiedRepresentationUsage>(e)) {
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepBasic_Product>(e)) {
        x->SetId(OrEmpty(x->Id()));
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepBasic_ProductDefinition>(e)) {
        x->SetId(OrEmpty(x->Id()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepBasic_ProductDefinitionFormation>(e)) {
        x->SetId(OrEmpty(x->Id()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepBasic_ProductDefinitionRelationship>(e)) {
        x->SetId(OrEmpty(x->Id()));
        x->SetName(OrEmpty(x->Name()));
        x->SetDescription(OrEmpty(x->Description()));
    } else if (auto x = As<StepBasic_ApplicationContextElement>(e)) {
        x->SetName(OrEmpty(x->Name()));
    } else if (auto x = As<StepBasic_ApplicationContext>(e)) {
        x->SetApplication(OrEmpty(x->Application()));
    } else if (auto x = As<StepRepr_RepresentationContext>(e)) {
        x->SetContextIdentifier(OrEmpty(x->ContextIdentifier()));
        x->SetContextType(OrEmpty(x->ContextType()));
    } else if (auto x = As<StepBasic_ProductCategory>(e)) {
        x->SetName(OrEmpty(x->Name()));
    } else {
        return false;
    }
    return true;
}

// True when each of the check's failures is a legal form of STEP that the
// reader complains of, and nothing is lost once it is mended:
//  - a string left unset (`$`) where the entity's name goes: writers built on
//    one common toolkit write every name so (ITEM_DEFINED_TRANSFORMATION($,$,
//    #9,#10)). The reader wants a quoted string and reads the rest of the
//    entity; the string is made empty (FillUnsetStrings), as a writer that
//    means no name writes it.
//  - a unit whose dimensions are derived (NAMED_UNIT(*), as some writers give
//    every unit): the reader wants an entity there, and takes the unit from
//    its name and conversion factor all the same.
bool UnsetString(const char* fail) { return std::strstr(fail, "not a quoted String") != nullptr; }

bool LegalForm(const Handle(Interface_Check)& check, const char* fail) {
    return UnsetString(fail) ||
           (std::strstr(fail, "(dimensions) not an Entity") && Is<StepBasic_NamedUnit>(check->Entity()));
}

bool NoDamage(const Handle(Interface_Check)& check) {
    bool strings = false;
    for (int k = 1; k <= check->NbFails(); ++k) {
        if (!LegalForm(check, check->CFail(k))) return false;
        strings = strings || UnsetString(check->CFail(k));
    }
    return !strings || FillUnsetStrings(check->Entity());
}

// ---- WhatItIs ----

bool TypeHas(const std::string& type, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (type.find(part) != std::string::npos) return true;
    return false;
}

// What an entity outside the shape is to the count, by its type (every part
// of a complex one): a unit or precision of the lengths, a size or location
// dimension, other PMI (tolerances, datums, the links of PMI to faces), or
// what the count never reads (styles, validation properties, product data).
// A measure with a unit is a unit's when a unit or a context refers to it,
// else a tolerance's.
LeftOutKind WhatItIs(const Handle(Interface_InterfaceModel)& model, const Interface_Graph& graph,
                     const Handle(Standard_Transient)& e) {
    if (e.IsNull()) return LeftOutKind::Unread;
    std::string type = model->TypeName(e);
    if (TypeHas(type, {"MEASURE_WITH_UNIT"})) {
        for (Interface_EntityIterator s = graph.Sharings(e); s.More(); s.Next())
            if (Is<StepBasic_NamedUnit>(s.Value()) || Is<StepRepr_RepresentationContext>(s.Value()))
                return LeftOutKind::Unit;
        return LeftOutKind::OtherPmi;
    }
    if (TypeHas(type, {"_UNIT", "DIMENSIONAL_EXPONENTS", "UNCERTAINTY", "REPRESENTATION_CONTEXT"}))
        return LeftOutKind::Unit;
    if (TypeHas(type, {"DIMENSIONAL_", "SHAPE_DIMENSION_REPRESENTATION", "ANGULAR_SIZE", "ANGULAR_LOCATION",
                       "PLUS_MINUS_TOLERANCE", "TOLERANCE_VALUE", "LIMITS_AND_FITS", "QUALIFIER",
                       "MEASURE_QUALIFICATION"}))
        return LeftOutKind::Dimension;
    if (TypeHas(type, {"TOLERANCE", "DATUM", "SHAPE_ASPECT", "ITEM_IDENTIFIED_REPRESENTATION_USAGE",
                       "ITEM_SPECIFIC_USAGE", "ANNOTATION", "DRAUGHTING_CALLOUT", "CENTRE_OF_SYMMETRY"}))
        return LeftOutKind::OtherPmi;
    return LeftOutKind::Unread;
}

// "#21 GEOMETRIC_TOLERANCE: Parameter n0.3 (magnitude) : Entity has illegal
// type"; a complex entity is named by its first part, the complaint is the
// first that is no legal form.
std::string Describe(const Handle(Interface_InterfaceModel)& model, const Handle(Interface_Check)& check) {
    int shown = 1;
    while (shown < check->NbFails() && LegalForm(check, check->CFail(shown))) ++shown;
    std::string where;
    const Handle(Standard_Transient)& e = check->Entity();
    if (!e.IsNull()) {
        Handle(TCollection_HAsciiString) label = model->StringLabel(e);
        if (!label.IsNull()) where = label->ToCString();
        std::string type = model->TypeName(e);
        if (!type.empty() && type[0] == '(') type = type.substr(1, type.find_first_of(",)") - 1);
        if (!type.empty()) where += (where.empty() ? "" : " ") + type;
        if (!where.empty()) where += ": ";
    }
    return where + check->CFail(shown);
}

StepShapeFacts Finish(StepShapeFacts facts, const ShapeReach& shape) {
    facts.uncertainty = shape.uncertainty();
    return facts;
}

}  // namespace

StepShapeFacts InspectStepShape(STEPControl_Reader& reader) {
    StepShapeFacts damage;
    Handle(Interface_InterfaceModel) model = reader.Model();
    // An empty model has nothing to check, and the check list says so as a
    // failure of its own: it is left to the test for shapes.
    if (model.IsNull() || model->NbEntities() == 0) return damage;
    // The load check's failures are the model's own, entity by entity
    // (AnalyseCheckList, what the work session's ModelCheckList(false)
    // returns). The work session's tool for that builds a graph of the whole
    // model for itself, a second one beside the session's: the check is
    // made on the session's graph instead (about 4 % of reading a plate
    // with 2,000 holes).
    Interface_CheckTool load_check(reader.WS()->HGraph());
    Interface_CheckIterator checks = load_check.AnalyseCheckList();
    bool damaged = false;
    for (checks.Start(); checks.More() && !damaged; checks.Next()) damaged = checks.Value()->NbFails() > 0;
    // What the items reach is followed only when there is damage to place:
    // on a large model it is a walk through every entity of the shape.
    ShapeReach shape(model, reader.WS()->Graph(), damaged);
    for (int i = 1; i <= reader.NbRootsForTransfer(); ++i) shape.From(reader.RootForTransfer(i));
    if (!damaged) return Finish(damage, shape);
    Tessellation mesh(model, reader.WS()->Graph());
    damage.tessellated = mesh.entities();
    for (checks.Start(); checks.More(); checks.Next()) {
        const Handle(Interface_Check)& check = checks.Value();
        if (check->NbFails() == 0) continue;
        // A failure of the model as a whole (no entity) is taken as the shape's.
        if (NoDamage(check)) continue;
        bool inside = check->Entity().IsNull() || shape.Reached(check->Entity());
        if (inside && mesh.Explains(check)) continue;
        if (!inside && LinksHoleFeatures(reader.WS()->Graph(), check)) continue;
        int& count = inside ? damage.in_shape : damage.outside;
        if (count++ == 0) (inside ? damage.first_in_shape : damage.first_outside) = Describe(model, check);
        if (inside) continue;
        LeftOut& kind = damage.left_out[static_cast<int>(WhatItIs(model, reader.WS()->Graph(), check->Entity()))];
        if (kind.count++ == 0) kind.first = Describe(model, check);
    }
    return Finish(damage, shape);
}

std::string LeftOutWarning(const StepShapeFacts& facts) {
    // What the count depends on, in the order of how much is at stake.
    static const char* const kNames[][2] = {
        {"unit", "units"}, {"dimension", "dimensions"}, {"tolerance or other PMI entity", "tolerances or other PMI entities"}};
    std::string items;
    for (int k = 0; k < static_cast<int>(LeftOutKind::Unread); ++k) {
        const LeftOut& kind = facts.left_out[k];
        if (kind.count == 0) continue;
        items += (items.empty() ? "" : ", ") + std::to_string(kind.count) + " " + kNames[k][kind.count == 1 ? 0 : 1] +
                 " (" + (kind.count == 1 ? "" : "first ") + kind.first + ")";
    }
    if (items.empty()) return "";
    const char* effect =
        facts.left_out[static_cast<int>(LeftOutKind::Unit)].count
            ? "the lengths may not be in the file's unit or precision, which can change the count"
        : facts.left_out[static_cast<int>(LeftOutKind::Dimension)].count
            ? "the PMI check lacks them; the holes counted do not depend on them"
            : "the count does not depend on them";
    return "left out what the STEP reader could not read: " + items + "; " + effect;
}

}  // namespace orvelt::model
