// The names a STEP file gives its solids, for the chart's `body` column.
//
// A solid is named by the product (the part) whose shape it is: the
// product's name, else its id (a writer's placeholder is no name). A part of several solids adds the solid's
// own name (a multi-body part's "Cut-Extrude6"), or its number in the part.
// A part placed more than once in an assembly adds the instance: the name
// (else the id) of the assembly usage that places it ("bracket (bracket
// left)"), or its number among the part's instances where the placement
// cannot be told (an instance deeper down an assembly of assemblies).
//
// The shapes are found in the transfer's record of what each entity became:
// a product's representation (or the representation it is related to
// without a move: a product's empty representation beside its B-rep) gives
// the part's solids, an assembly usage its placed copy.
#include <map>
#include <string>
#include <vector>

#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <StepRepr_ShapeRepresentationRelationship.hxx>
#include <StepRepr_ShapeRepresentationRelationshipWithTransformation.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "model/model_shape.h"

namespace orvelt::model {

namespace {

std::string TextOf(const Handle(TCollection_HAsciiString)& text) {
    std::string t = text.IsNull() ? "" : text->ToCString();
    // Exporters write "NONE" or a blank where a name has no value.
    return t == "NONE" || t.find_first_not_of(' ') == std::string::npos ? "" : t;
}

std::string NameOrId(const Handle(TCollection_HAsciiString)& name, const Handle(TCollection_HAsciiString)& id) {
    std::string n = TextOf(name);
    return n.empty() ? TextOf(id) : n;
}

// OpenCASCADE's writer names a product it was given no name for
// "Open CASCADE STEP translator 7.6 1": no name of the user's.
bool IsPlaceholder(const std::string& name) { return name.rfind("Open CASCADE STEP translator ", 0) == 0; }

// The product a shape definition representation is of, as a name.
std::string ProductName(const Handle(StepShape_ShapeDefinitionRepresentation)& sdr) {
    Handle(StepRepr_ProductDefinitionShape) pds =
        Handle(StepRepr_ProductDefinitionShape)::DownCast(sdr->Definition().PropertyDefinition());
    if (pds.IsNull()) return "";
    Handle(StepBasic_ProductDefinition) pd = pds->Definition().ProductDefinition();
    if (pd.IsNull() || pd->Formation().IsNull() || pd->Formation()->OfProduct().IsNull()) return "";
    const Handle(StepBasic_Product)& product = pd->Formation()->OfProduct();
    std::string name = NameOrId(product->Name(), product->Id());
    return IsPlaceholder(name) ? "" : name;
}

// The solids (unplaced) a product's representation became: its own
// transfer, else that of a representation related to it without a move.
std::vector<TopoDS_Shape> SolidsOf(const Handle(Transfer_TransientProcess)& process, const Interface_Graph& graph,
                                   const Handle(StepRepr_Representation)& rep) {
    TopoDS_Shape shape = TransferBRep::ShapeResult(process, rep);
    if (shape.IsNull()) {
        for (Interface_EntityIterator it = graph.Sharings(rep); it.More() && shape.IsNull(); it.Next()) {
            Handle(StepRepr_ShapeRepresentationRelationship) link =
                Handle(StepRepr_ShapeRepresentationRelationship)::DownCast(it.Value());
            // A relationship with a transformation places a part in an assembly.
            if (link.IsNull() || link->IsKind(STANDARD_TYPE(StepRepr_ShapeRepresentationRelationshipWithTransformation)))
                continue;
            Handle(StepRepr_Representation) other = link->Rep1() == rep ? link->Rep2() : link->Rep1();
            if (!other.IsNull()) shape = TransferBRep::ShapeResult(process, other);
        }
    }
    std::vector<TopoDS_Shape> solids;
    if (shape.IsNull()) return solids;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_SOLID, map);
    for (int i = 1; i <= map.Extent(); ++i) solids.push_back(map(i).Located(TopLoc_Location()));
    return solids;
}

// A solid's own name in the file, where the entity it came from has one.
std::string SolidName(const Handle(XSControl_TransferReader)& transfer, const TopoDS_Shape& solid) {
    Handle(StepRepr_RepresentationItem) item =
        Handle(StepRepr_RepresentationItem)::DownCast(transfer->EntityFromShapeResult(solid, 1));
    return item.IsNull() ? "" : TextOf(item->Name());
}

struct PartOfSolid {
    std::string name;                 // the product's
    size_t solids = 0;                // the product's solid count: the smallest wins
    std::string solid_name;           // its own, or its number in the product
};
using PartsOfSolids = std::map<const TopoDS_TShape*, PartOfSolid>;

// Each solid (unplaced) to the product that holds it most nearly: an
// assembly's representation may hold its parts' solids too.
PartsOfSolids PartsOf(const StepData_StepModel& model, const Handle(XSControl_TransferReader)& transfer,
                      const Interface_Graph& graph) {
    PartsOfSolids part_of;
    for (int i = 1; i <= model.NbEntities(); ++i) {
        Handle(StepShape_ShapeDefinitionRepresentation) sdr =
            Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(model.Value(i));
        if (sdr.IsNull() || sdr->UsedRepresentation().IsNull()) continue;
        std::string name = ProductName(sdr);
        if (name.empty()) continue;
        std::vector<TopoDS_Shape> solids = SolidsOf(transfer->TransientProcess(), graph, sdr->UsedRepresentation());
        for (size_t k = 0; k < solids.size(); ++k) {
            PartOfSolid& p = part_of[solids[k].TShape().get()];
            if (p.solids != 0 && p.solids <= solids.size()) continue;
            std::string own = solids.size() > 1 ? SolidName(transfer, solids[k]) : "";
            p = {name, solids.size(), solids.size() > 1 ? (own.empty() ? std::to_string(k + 1) : own) : ""};
        }
    }
    return part_of;
}

// The placed solids of an assembly, each with the usage that places it
// most nearly (the one whose copy holds the fewest solids).
struct Placements {
    TopTools_IndexedMapOfShape solids;
    std::vector<std::pair<std::string, int>> by;  // of each solid: the usage's name, the solids of its copy
};
Placements PlacementsOf(const StepData_StepModel& model, const Handle(Transfer_TransientProcess)& process) {
    Placements placed;
    for (int i = 1; i <= model.NbEntities(); ++i) {
        Handle(StepRepr_NextAssemblyUsageOccurrence) usage =
            Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(model.Value(i));
        if (usage.IsNull()) continue;
        TopoDS_Shape copy = TransferBRep::ShapeResult(process, usage);
        if (copy.IsNull()) continue;
        const std::string name = NameOrId(usage->Name(), usage->Id());
        TopTools_IndexedMapOfShape in;
        TopExp::MapShapes(copy, TopAbs_SOLID, in);
        for (int k = 1; k <= in.Extent(); ++k) {
            size_t index = static_cast<size_t>(placed.solids.Add(in(k)));
            if (index > placed.by.size()) placed.by.push_back({name, in.Extent()});
            else if (in.Extent() < placed.by[index - 1].second) placed.by[index - 1] = {name, in.Extent()};
        }
    }
    return placed;
}

}  // namespace

std::vector<NamedSolid> StepSolidNames(const STEPControl_Reader& reader, const TopoDS_Shape& shape) {
    std::vector<NamedSolid> named;
    Handle(StepData_StepModel) model = reader.StepModel();
    Handle(XSControl_WorkSession) session = reader.WS();
    if (model.IsNull() || session.IsNull() || session->TransferReader().IsNull() || shape.IsNull()) return named;
    Handle(XSControl_TransferReader) transfer = session->TransferReader();
    if (transfer->TransientProcess().IsNull()) return named;
    const PartsOfSolids part_of = PartsOf(*model, transfer, session->Graph());
    if (part_of.empty()) return named;
    const Placements placed = PlacementsOf(*model, transfer->TransientProcess());
    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    std::map<const TopoDS_TShape*, int> copies, seen;
    for (int i = 1; i <= solids.Extent(); ++i) ++copies[solids(i).TShape().get()];
    for (int i = 1; i <= solids.Extent(); ++i) {
        const TopoDS_Shape& solid = solids(i);
        auto part = part_of.find(solid.TShape().get());
        if (part == part_of.end()) continue;
        std::string name = part->second.name;
        if (!part->second.solid_name.empty()) name += ": " + part->second.solid_name;
        int copy = ++seen[solid.TShape().get()];
        if (copies[solid.TShape().get()] > 1) {
            int at = placed.solids.FindIndex(solid);
            std::string instance = at > 0 ? placed.by[static_cast<size_t>(at) - 1].first : "";
            name += " (" + (instance.empty() ? "instance " + std::to_string(copy) : instance) + ")";
        }
        named.push_back({solid, name});
    }
    return named;
}

}  // namespace orvelt::model
