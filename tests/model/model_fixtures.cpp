/*
 * Turns dimensions in millimetres into OpenCASCADE shapes and writes those shapes to STEP, IGES or
 * BREP files for the tests to import. Shapes come from primitives and booleans, the cuts all going
 * through CutAll, or are put together face by face in QuickGridPlate; further functions take a
 * finished shape and return a changed one. The STEP writers share OpenCASCADE's process-wide
 * parameters, so each sets what it needs and puts it back before it reports a failure.
 * CylinderFaces gives face indices in the numbering that WriteStepWithDimensions expects. The
 * files go to a directory that lasts as long as the process.
 */
#include "model_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TDataStd_Name.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDimTolObjects_DimensionObject.hxx>
#include <XCAFDoc_DimTolTool.hxx>
#include <XCAFDoc_Dimension.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

namespace model_fixtures {
namespace {

// The writers report to stdout; tests keep their output to themselves.
void Quiet() { Message::DefaultMessenger()->ChangePrinters().Clear(); }

// The tools go into one boolean operation instead of a chain of cuts, so a plate with many holes
// is intersected once. Without tools the body itself comes back, since a cut needs something to
// cut with.
TopoDS_Shape CutAll(const TopoDS_Shape& body, const TopTools_ListOfShape& tools) {
    if (tools.IsEmpty()) return body;
    BRepAlgoAPI_Cut cut;
    TopTools_ListOfShape args;
    args.Append(body);
    cut.SetArguments(args);
    cut.SetTools(tools);
    cut.SetRunParallel(true);
    cut.Build();
    if (!cut.IsDone()) throw std::runtime_error("model_fixtures: boolean cut failed");
    return cut.Shape();
}

// (x, y, z) is the centre of the lower end and the cylinder rises from there. Callers think in
// diameters, OpenCASCADE takes radii, hence the halving.
TopoDS_Shape Cylinder(double x, double y, double z, double diameter, double height) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp::DZ()), diameter / 2, height).Shape();
}

}  // namespace

// Each drill runs from z = -1 to thickness + 1. The millimetre beyond either face keeps the
// drill's ends off the plate's own planes, where coincident faces would make the boolean fragile.
TopoDS_Shape Plate(double length, double width, double thickness, const std::vector<Hole>& holes) {
    TopoDS_Shape body = BRepPrimAPI_MakeBox(length, width, thickness).Shape();
    TopTools_ListOfShape tools;
    for (const Hole& h : holes) {
        tools.Append(Cylinder(h.x, h.y, -1, h.diameter, thickness + 2));
        // The counterbore's floor lies cb_depth below the top and its tool ends 1 mm above it: for
        // a thickness of 5 and a depth of 2 it spans z = 3 to 6. It overlaps the drill on the same
        // axis, which is fine for tools of one cut.
        if (h.cb_diameter > 0)
            tools.Append(Cylinder(h.x, h.y, thickness - h.cb_depth, h.cb_diameter, h.cb_depth + 1));
    }
    return CutAll(body, tools);
}

// The margin is one pitch on every side. With 2 rows, 3 columns and a pitch of 10 the plate is 40
// x 30, with holes at x = 10, 20, 30 and y = 10, 20.
TopoDS_Shape GridPlate(int rows, int cols, double pitch, double diameter, double thickness) {
    std::vector<Hole> holes;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            Hole h;
            h.x = pitch * (c + 1);
            h.y = pitch * (r + 1);
            h.diameter = diameter;
            holes.push_back(h);
        }
    return Plate(pitch * (cols + 1), pitch * (rows + 1), thickness, holes);
}

// Each rim edge made with a cylinder wall is used again as the boundary of a hole in the top or
// bottom face; this sharing is what joins the faces into one shell. The diameter must stay below
// the pitch, since no boolean is there to resolve holes that touch.
TopoDS_Shape QuickGridPlate(int rows, int cols, double pitch, double diameter, double thickness, bool loose) {
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    // The walls, each a whole cylinder turned to face its axis (material
    // outside), and their rims by height.
    TopTools_ListOfShape top_rims, bottom_rims;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            gp_Ax3 axis(gp_Pnt(pitch * (c + 1), pitch * (r + 1), 0), gp::DZ());
            TopoDS_Face wall = BRepBuilderAPI_MakeFace(gp_Cylinder(axis, diameter / 2), 0, 2 * M_PI, 0, thickness).Face();
            for (TopExp_Explorer e(wall, TopAbs_EDGE); e.More(); e.Next()) {
                // Forward: each rim runs counter-clockwise about +Z.
                TopoDS_Edge edge = TopoDS::Edge(e.Current().Oriented(TopAbs_FORWARD));
                // Closed here means that the edge bounds the face on both sides, as the seam does.
                // The rims are closed circles too, but they border the wall on one side only, so
                // they pass.
                if (BRep_Tool::IsClosed(edge, wall)) continue;  // the seam
                BRepAdaptor_Curve curve(edge);
                // A rim lies at z = 0 or at z = thickness, so half the thickness tells them apart
                // without comparing for equality.
                bool top = curve.Value(curve.FirstParameter()).Z() > thickness / 2;
                (top ? top_rims : bottom_rims).Append(edge);
            }
            builder.Add(shell, wall.Reversed());
        }
    // The box's faces; its top and bottom with a wire per rim, running
    // against their surface's normal (a hole in the face).
    TopoDS_Shape box = BRepPrimAPI_MakeBox(pitch * (cols + 1), pitch * (rows + 1), thickness).Shape();
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next()) {
        TopoDS_Face face = TopoDS::Face(f.Current());
        // Only the plane is wanted, so the adaptor is told not to work out the face's bounds.
        BRepAdaptor_Surface surface(face, false);
        gp_Pln plane = surface.Plane();
        // Parallel includes opposite, so top and bottom both go on to receive holes whichever way
        // their planes point. The four side faces go into the shell as they are.
        if (!plane.Axis().Direction().IsParallel(gp::DZ(), 1e-9)) {
            builder.Add(shell, face);
            continue;
        }
        bool top = plane.Location().Z() > thickness / 2;
        // This is the direction of the plane itself, not of the face, whose orientation may be
        // reversed. A counter-clockwise rim goes round an upward normal the way an outer boundary
        // does, so it has to be reversed to cut a hole; seen along a downward normal it already
        // runs clockwise.
        bool up = plane.Axis().Direction().Z() > 0;
        // Wires are added to the face as it stands: forward, so that they
        // run as given on its surface.
        BRepBuilderAPI_MakeFace with_holes(TopoDS::Face(face.Oriented(TopAbs_FORWARD)));
        for (TopTools_ListIteratorOfListOfShape e(top ? top_rims : bottom_rims); e.More(); e.Next()) {
            TopoDS_Wire wire = BRepBuilderAPI_MakeWire(TopoDS::Edge(e.Value())).Wire();
            with_holes.Add(up ? TopoDS::Wire(wire.Reversed()) : wire);
        }
        TopoDS_Face holed = with_holes.Face();
        // The holes were added to the forward face; taking over the box face's orientation makes
        // the material lie on the inner side again.
        holed.Orientation(face.Orientation());
        // The rims came from the cylinders and so have parameter curves on the walls; this gives
        // them curves on the plane as well.
        BRepLib::BuildPCurveForEdgesOnPlane(top ? top_rims : bottom_rims, holed);
        builder.Add(shell, holed);
    }
    // The builder does not work out whether a shell is closed, so the flag is set by hand once the
    // last face is in.
    shell.Closed(true);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return loose ? LooseFaces(solid) : TopoDS_Shape(solid);
}

// Each face is copied by a call of its own. One copy of the whole shape would keep neighbouring
// faces sharing their edges, and there would be nothing left to sew.
TopoDS_Shape LooseFaces(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        faces.push_back(BRepBuilderAPI_Copy(f.Current()).Shape());
    return Compound(faces);
}

TopoDS_Shape Rod(const gp_Ax2& base, double diameter, double length) {
    return BRepPrimAPI_MakeCylinder(base, diameter / 2, length).Shape();
}

// d1 and d2 must differ, as OpenCASCADE makes no cone of equal radii; Rod serves for that. One of
// them may be 0, which gives a pointed tip.
TopoDS_Shape Cone(const gp_Ax2& base, double d1, double d2, double length) {
    return BRepPrimAPI_MakeCone(base, d1 / 2, d2 / 2, length).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& tools) {
    TopTools_ListOfShape list;
    for (const TopoDS_Shape& t : tools) list.Append(t);
    return CutAll(body, list);
}

// The result is not simplified: faces that continue one another across the joint may stay
// separate, with edges between them.
TopoDS_Shape Fuse(const TopoDS_Shape& body, const TopoDS_Shape& other) {
    BRepAlgoAPI_Fuse fuse(body, other);
    if (!fuse.IsDone()) throw std::runtime_error("model_fixtures: boolean fuse failed");
    return fuse.Shape();
}

// The bore starts 1 mm below the tube and ends 1 mm above it, for the same reason as the drills of
// Plate.
TopoDS_Shape Tube(double outer_diameter, double inner_diameter, double length) {
    gp_Ax2 below(gp_Pnt(0, 0, -1), gp::DZ());
    return Cut(Rod(gp::XOY(), outer_diameter, length), {Rod(below, inner_diameter, length + 2)});
}

// Nothing is fused or copied: the shapes may overlap, and edges or vertices they share stay
// shared.
TopoDS_Shape Compound(const std::vector<TopoDS_Shape>& shapes) {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& s : shapes) builder.Add(compound, s);
    return compound;
}

// One split point gives two halves, so the three holes of a plate, with six rims, end up with
// twelve half arcs. A shape without closed faces throws, so a test cannot go on with an unsplit
// model by mistake.
TopoDS_Shape SplitClosed(const TopoDS_Shape& shape) {
    ShapeUpgrade_ShapeDivideClosed split(shape);
    split.SetNbSplitPoints(1);
    if (!split.Perform()) throw std::runtime_error("model_fixtures: nothing to split");
    return split.Result();
}

// The conversion works on a copy, so the shape passed in keeps its analytic circles and cylinders.
TopoDS_Shape AsNurbs(const TopoDS_Shape& shape) {
    BRepBuilderAPI_NurbsConvert convert(shape, true);
    if (!convert.IsDone()) throw std::runtime_error("model_fixtures: NURBS conversion failed");
    return convert.Shape();
}

// The rotation is applied to copied geometry instead of being kept as a location on the shape. By
// 90 degrees +Y turns to +Z and +Z to -Y, so holes drilled along Z then run along Y.
TopoDS_Shape RotatedAboutX(const TopoDS_Shape& shape, double degrees) {
    gp_Trsf t;
    t.SetRotation(gp::OX(), degrees * M_PI / 180);
    return BRepBuilderAPI_Transform(shape, t, true).Shape();
}

namespace {
void WriteStepAs(const TopoDS_Shape& shape, const std::string& path, const char* unit, bool assembly) {
    Quiet();
    // The writer takes its file unit when it is made; the parameters exist
    // once the STEP controller is set up.
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", unit);
    Interface_Static::SetIVal("write.step.assembly", assembly ? 1 : 0);
    STEPControl_Writer writer;
    bool ok = writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone &&
              writer.Write(path.c_str()) == IFSelect_RetDone;
    // Restored before the throw below, so that even a failed write does not leave inches or
    // assembly mode to the next writer.
    Interface_Static::SetCVal("write.step.unit", "MM");
    Interface_Static::SetIVal("write.step.assembly", 0);
    if (!ok) throw std::runtime_error("model_fixtures: cannot write " + path);
}
}  // namespace

void WriteStep(const TopoDS_Shape& shape, const std::string& path, const char* unit) {
    WriteStepAs(shape, path, unit, false);
}

void WriteStepAssembly(const TopoDS_Shape& compound, const std::string& path) {
    WriteStepAs(compound, path, "MM", true);
}

void WriteStepWithDimensions(const TopoDS_Shape& shape, const std::vector<Dimension>& dimensions,
                             const std::string& path) {
    Quiet();
    STEPControl_Controller::Init();
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Handle(XCAFDoc_DimTolTool) dimtol = XCAFDoc_DocumentTool::DimTolTool(doc->Main());
    // The false keeps a compound as one part instead of breaking it up into an assembly, so the
    // faces can be labelled under this one label.
    TDF_Label part = shapes->AddShape(shape, false);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (const Dimension& d : dimensions) {
        TDF_LabelSequence on, none;
        for (int f : d.faces) on.Append(shapes->AddSubShape(part, faces(f)));
        TDF_Label label = dimtol->AddDimension();
        // A size dimension refers to one group of faces. The second group, for dimensions measured
        // between two things, stays empty.
        dimtol->SetDimension(on, none, label);
        Handle(XCAFDimTolObjects_DimensionObject) object = new XCAFDimTolObjects_DimensionObject;
        object->SetType(d.radius ? XCAFDimTolObjects_DimensionType_Size_Radius
                                 : XCAFDimTolObjects_DimensionType_Size_Diameter);
        object->SetValue(d.nominal);
        // One deviation other than 0 is enough to write both, so +0.2 / 0 is kept as a tolerance.
        // For +0.1 / -0.1 both stored amounts are 0.1.
        if (d.upper != 0 || d.lower != 0) {
            object->SetUpperTolValue(d.upper);
            object->SetLowerTolValue(-d.lower);  // the document keeps the amount below
        }
        Handle(XCAFDoc_Dimension) attribute;
        // The object is handed over last, when its type, value and tolerances are set.
        if (label.FindAttribute(XCAFDoc_Dimension::GetID(), attribute)) attribute->SetObject(object);
    }
    Interface_Static::SetIVal("write.step.schema", 5);  // AP242
    STEPCAFControl_Writer writer;
    // With this mode off the dimensions would stay out of the file.
    writer.SetDimTolMode(true);
    bool ok = writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
    Interface_Static::SetIVal("write.step.schema", 1);
    if (!ok) throw std::runtime_error("model_fixtures: cannot write " + path);
}

// Each part's shape is added once and its instances refer to that one label, so two instances make
// one product placed twice. A part without instances remains in the document as a free shape
// beside the assembly.
void WriteNamedAssembly(const std::string& name, const std::vector<NamedPart>& parts, const std::string& path) {
    Quiet();
    STEPControl_Controller::Init();
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    // An empty label at first; it becomes an assembly as components are added to it.
    TDF_Label assembly = shapes->NewShape();
    TDataStd_Name::Set(assembly, name.c_str());
    for (const NamedPart& part : parts) {
        TDF_Label label = shapes->AddShape(part.shape, false);
        TDataStd_Name::Set(label, part.name.c_str());
        for (const auto& instance : part.instances) {
            gp_Trsf move;
            move.SetTranslation(gp_Vec(instance.second, 0, 0));
            TDF_Label placed = shapes->AddComponent(assembly, label, TopLoc_Location(move));
            TDataStd_Name::Set(placed, instance.first.c_str());
        }
    }
    // Rebuilds the assembly's own shape from its components, which have been added since the label
    // was made.
    shapes->UpdateAssemblies();
    Interface_Static::SetIVal("write.step.assembly", 1);  // off, each instance would be a product of its own
    STEPCAFControl_Writer writer;
    bool ok = writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
    Interface_Static::SetIVal("write.step.assembly", 0);
    if (!ok) throw std::runtime_error("model_fixtures: cannot write " + path);
}

// Walls are counted by face: a hole split in two gives two indices. Cylinders converted to NURBS
// are not found, as their surface type is no longer a cylinder.
std::vector<int> CylinderFaces(const TopoDS_Shape& shape, double diameter, bool hole) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<int> found;
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        BRepAdaptor_Surface surface(face);
        if (surface.GetType() != GeomAbs_Cylinder) continue;
        if (std::abs(2 * surface.Cylinder().Radius() - diameter) > 1e-6) continue;
        // The surface's normal points away from its axis; a hole's face is reversed.
        bool reversed = face.Orientation() == TopAbs_REVERSED;
        if (reversed == hole) found.push_back(i);
    }
    return found;
}

// The unit goes to the writer's constructor, so unlike the STEP writers this one has no shared
// parameter to put back.
void WriteIges(const TopoDS_Shape& shape, const std::string& path, const char* unit, bool faces_only) {
    Quiet();
    IGESControl_Controller::Init();
    IGESControl_Writer writer(unit, faces_only ? 0 : 1);  // 0: trimmed surfaces; 1: faces as B-rep entities
    if (!writer.AddShape(shape)) throw std::runtime_error("model_fixtures: cannot convert to IGES");
    writer.ComputeModel();
    if (!writer.Write(path.c_str())) throw std::runtime_error("model_fixtures: cannot write " + path);
}

// BREP is OpenCASCADE's own format and stores tolerances, parameter ranges and shared vertices as
// they are in memory. Tests that need a particular gap between arcs depend on this.
void WriteBrep(const TopoDS_Shape& shape, const std::string& path) {
    if (!BRepTools::Write(shape, path.c_str()))
        throw std::runtime_error("model_fixtures: cannot write " + path);
}

namespace {
struct TempRoot {
    std::filesystem::path dir;
    TempRoot() {
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("orvelt-model-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~TempRoot() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
}  // namespace

// The directory is made on the first call and stays the same for later ones. It is removed when
// statics are destroyed at normal exit, so a crashed test leaves its files behind.
std::string TempDir() {
    static TempRoot root;
    return root.dir.string();
}

}  // namespace model_fixtures
