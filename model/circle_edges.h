// Internal to the model importer: the circular edges of a shape on their way
// to becoming objects.
//
//   circle_edges.cpp  the curve type of an edge, and the circle it lies on
//   join_circles.cpp  arcs that together make one whole circle -> one full edge
#ifndef ORVELT_MODEL_CIRCLE_EDGES_H
#define ORVELT_MODEL_CIRCLE_EDGES_H

#include <vector>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include "model/model_shape.h"

namespace orvelt::model {

// One edge of the shape's edge map on its way to becoming an object.
struct EdgeItem {
    int tag = 0;                      // index in the shape's edge map (1-based)
    bool on_face = false;             // edge of a solid, shell or face; else a free curve
    int edge_type = kOtherEdge;
    bool keep = true;                 // false: not representable, or joined into another
    // Circular edges only:
    gp_Circ circ;                     // the circle with the edge's location applied
    double first = 0, last = 0;       // parameter range = angles on `circ`
    double tolerance = 0;             // the edge's own tolerance, and its vertices' (model units)
    bool full = false;                // covers the whole circle
    TopoDS_Vertex ends[2];            // its vertices (null where it has none)
    int stored_as = 0;                // a circle the file stores as a spline or ellipse: that edge type
};

// Fills the curve type of `edge` and, for a circle, its arc data. Edges with
// no curve at all (the degenerate edge at a cone's apex, a sphere's pole) are
// of the "other" type. With `recognise_circles`, a B-spline, Bezier or
// ellipse edge that lies on a circle within its tolerance is a circular edge
// (`stored_as` says what it was).
void ClassifyEdge(const TopoDS_Edge& edge, bool recognise_circles, EdgeItem* item);

// Joins partial arcs that lie on one circle and together cover it into one
// full circular edge (or free circle: arcs are joined only with arcs of their
// own kind). The joined edge keeps the placement and tag of its part with the
// smallest tag; the other parts are dropped (keep = false).
//
// Positions are compared to `tolerance` or the arcs' own tolerances, when
// larger. Arcs that the topology links into a ring (each shares its vertices
// with its neighbours) may also leave gaps up to the file's stated
// precision, `file_precision` (0 when it states none), or twice their
// vertices' tolerance; never more than a hundredth of the radius.
// Returns the number of arcs joined; `circles_made` the circles they made.
int JoinSplitCircles(std::vector<EdgeItem>& items, double tolerance, double file_precision, int* circles_made);

}  // namespace orvelt::model

#endif
