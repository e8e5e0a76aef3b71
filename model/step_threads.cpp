// Threads modelled beside the solid. Exporters that know a hole is threaded
// write the thread as supplemental geometry: a cylinder at the thread's major
// diameter on the hole's axis and planes across it where the thread starts
// and ends, surfaces no face of the solid is made of. A cylinder of that kind
// on a hole's axis, wider than the hole, is the hole's thread; the planes
// across the axis within the hole give its depth.
#include <cmath>

#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_CylindricalSurface.hxx>
#include <StepGeom_Direction.hxx>
#include <StepGeom_Plane.hxx>
#include <StepShape_FaceSurface.hxx>
#include <XSControl_WorkSession.hxx>

#include "model/model_shape.h"

namespace orvelt::model {

namespace {

// Whether some face of the model is made of the surface `entity`.
bool BoundsAFace(const Interface_Graph& graph, const Handle(Standard_Transient)& entity) {
    for (Interface_EntityIterator users = graph.Sharings(entity); users.More(); users.Next())
        if (users.Value()->IsKind(STANDARD_TYPE(StepShape_FaceSurface))) return true;
    return false;
}

// The placement's origin and its axis (unit), false where it is incomplete.
bool PlacementOf(const Handle(StepGeom_Axis2Placement3d)& placement, FreeSurface* surface) {
    if (placement.IsNull() || placement->Location().IsNull()) return false;
    const Handle(StepGeom_CartesianPoint)& point = placement->Location();
    if (point->NbCoordinates() != 3) return false;
    for (int i = 0; i < 3; ++i) surface->point[i] = point->CoordinatesValue(i + 1);
    double axis[3] = {0, 0, 1};
    if (placement->HasAxis() && !placement->Axis().IsNull() && placement->Axis()->NbDirectionRatios() == 3)
        for (int i = 0; i < 3; ++i) axis[i] = placement->Axis()->DirectionRatiosValue(i + 1);
    double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(length > 0) || !std::isfinite(length)) return false;
    for (int i = 0; i < 3; ++i) surface->axis[i] = axis[i] / length;
    return true;
}

}  // namespace

FreeSurfaces FreeSurfacesOf(STEPControl_Reader& reader) {
    FreeSurfaces free;
    Handle(StepData_StepModel) model = reader.StepModel();
    if (model.IsNull() || model->NbEntities() == 0) return free;
    std::vector<Handle(Standard_Transient)> cylinders, planes;
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient)& entity = model->Value(i);
        if (entity->IsKind(STANDARD_TYPE(StepGeom_CylindricalSurface))) cylinders.push_back(entity);
        else if (entity->IsKind(STANDARD_TYPE(StepGeom_Plane))) planes.push_back(entity);
    }
    // Most files hold cylinders only as faces' surfaces; the graph of who
    // refers to whom is looked at only when there are cylinders at all.
    if (cylinders.empty()) return free;
    const Interface_Graph& graph = reader.WS()->Graph();
    for (const Handle(Standard_Transient)& entity : cylinders) {
        Handle(StepGeom_CylindricalSurface) cylinder = Handle(StepGeom_CylindricalSurface)::DownCast(entity);
        FreeSurface s;
        s.radius = cylinder->Radius();
        if (s.radius > 0 && std::isfinite(s.radius) && PlacementOf(cylinder->Position(), &s) &&
            !BoundsAFace(graph, entity))
            free.cylinders.push_back(s);
    }
    if (free.cylinders.empty()) return free;
    for (const Handle(Standard_Transient)& entity : planes) {
        FreeSurface s;
        if (PlacementOf(Handle(StepGeom_Plane)::DownCast(entity)->Position(), &s) && !BoundsAFace(graph, entity))
            free.planes.push_back(s);
    }
    return free;
}

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distance of `p` from the line through `on` along the unit `axis`.
double FromLine(const double p[3], const double on[3], const double axis[3]) {
    double d[3] = {p[0] - on[0], p[1] - on[1], p[2] - on[2]};
    double along = Dot(d, axis);
    double square = Dot(d, d) - along * along;
    return square > 0 ? std::sqrt(square) : 0;
}

double DrillDiameter(const Hole& hole) {
    double drill = 0;
    for (const HoleSegment& s : hole.segments)
        if (s.kind == HoleSegment::Kind::Cylinder && (drill == 0 || s.start_diameter < drill)) drill = s.start_diameter;
    return drill;
}

}  // namespace

void AttachModelledThreads(const FreeSurfaces& free, double scale, std::vector<Hole>* holes) {
    if (free.cylinders.empty()) return;
    for (Hole& hole : *holes) {
        double drill = DrillDiameter(hole);
        if (!(drill > 0) || hole.segments.empty()) continue;
        double length = hole.segments.back().end;
        double tolerance = 1e-3 * drill;
        for (const FreeSurface& c : free.cylinders) {
            double diameter = 2 * c.radius * scale;
            double point[3] = {c.point[0] * scale, c.point[1] * scale, c.point[2] * scale};
            // On the hole's axis, and wider than its drill by no more than a
            // thread's depth (a major diameter is at most about a third wider
            // than its tap drill).
            if (std::fabs(std::fabs(Dot(c.axis, hole.axis)) - 1) > 1e-6) continue;
            if (FromLine(point, hole.entry, hole.axis) > tolerance) continue;
            if (!(diameter > drill + tolerance && diameter < 1.5 * drill)) continue;
            hole.thread_diameter = diameter;
            // The planes across the axis within the hole: the thread runs
            // from the nearest to the farthest (from the entry when one alone).
            double nearest = 0, farthest = 0;
            int planes = 0;
            for (const FreeSurface& p : free.planes) {
                if (std::fabs(std::fabs(Dot(p.axis, hole.axis)) - 1) > 1e-6) continue;
                double at[3] = {p.point[0] * scale - hole.entry[0], p.point[1] * scale - hole.entry[1],
                                p.point[2] * scale - hole.entry[2]};
                double along = Dot(at, hole.axis);
                if (along < -tolerance || along > length + tolerance) continue;
                nearest = planes ? std::min(nearest, along) : along;
                farthest = planes ? std::max(farthest, along) : along;
                ++planes;
            }
            hole.thread_depth = planes == 0 ? 0 : farthest - (planes > 1 ? std::max(nearest, 0.0) : 0.0);
            break;
        }
    }
}

}  // namespace orvelt::model
