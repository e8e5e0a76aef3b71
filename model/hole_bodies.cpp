// The body each recognised hole is in.
//
// A hole's faces are numbered in the face map of the whole shape; a solid's
// faces are found in that map, so that each face knows its solid. In an
// assembly each instance of a part is a solid of its own (the same faces
// placed elsewhere are other faces of the map), so the holes of two
// instances are in two bodies. A body the file names (a STEP file's solid,
// step_names.cpp) keeps its name.
#include <vector>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "model/model_shape.h"

namespace orvelt::model {

void NameHoleBodies(const TopoDS_Shape& shape, const std::vector<NamedSolid>& names, Part* part) {
    if (part->holes.empty()) return;
    TopTools_IndexedMapOfShape faces, solids, shells;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    TopExp::MapShapes(shape, TopAbs_SHELL, shells);
    std::vector<int> body_of(static_cast<std::size_t>(faces.Extent()) + 1, 0);  // face number -> body
    int body = 0;
    auto claim = [&](const TopoDS_Shape& owner) {
        ++body;
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(owner, TopAbs_FACE, own);
        for (int i = 1; i <= own.Extent(); ++i) {
            int number = faces.FindIndex(own(i));
            if (number > 0 && body_of[number] == 0) body_of[number] = body;
        }
    };
    for (int i = 1; i <= solids.Extent(); ++i) claim(solids(i));
    for (const NamedSolid& named : names) {
        int index = solids.FindIndex(named.solid);
        if (index <= 0 || named.name.empty()) continue;
        if (part->bodies.size() < static_cast<size_t>(index)) part->bodies.resize(static_cast<size_t>(index));
        part->bodies[static_cast<size_t>(index) - 1] = named.name;
    }
    // Shells of a solid gave their faces to it already: a shell whose faces
    // are all taken is no body of its own.
    for (int i = 1; i <= shells.Extent(); ++i) {
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(shells(i), TopAbs_FACE, own);
        bool free = own.Extent() > 0;
        for (int k = 1; k <= own.Extent() && free; ++k) {
            int number = faces.FindIndex(own(k));
            free = number > 0 && body_of[number] == 0;
        }
        if (free) claim(shells(i));
    }
    for (Hole& hole : part->holes)
        for (int face : hole.faces)
            if (face > 0 && face < static_cast<int>(body_of.size()) && body_of[face] > 0) {
                hole.body = body_of[face];
                break;
            }
}

}  // namespace orvelt::model
