/*
 * Builds part objects and scripted answers in memory, joins them into a host session and plays
 * that session through the shared plug-in to get a record. The objects take their centres in
 * absolute coordinates and are stored in those of their own matrix. The remaining helpers give the
 * menu texts to compare with that record and cut trace lines down to operation names.
 */
#include "plugin_fixture.h"

#include "hostsim/session.h"
#include "part/part_geometry.h"

namespace fixture {

const double kAxisUp[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Flipping two axes keeps the system right-handed; negating Z alone would mirror it.
const double kAxisDown[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};

namespace {

orvelt::part::Object Arc(int tag, orvelt::part::ObjectKind kind, double x, double y, double z, double radius,
                    const double matrix[9]) {
    orvelt::part::Object o;
    o.tag = tag;
    o.kind = kind;
    for (int k = 0; k < 9; ++k) o.matrix[k] = matrix[k];
    double c[3] = {x, y, z};
    // With kAxisDown the centre (20, 40, 4) is stored as (20, -40, -4).
    orvelt::part::AbsoluteToLocal(matrix, c, o.arc_center);
    o.radius = radius;
    return o;
}

}  // namespace

orvelt::part::Object Circle(int tag, double x, double y, double z, double radius, const double matrix[9]) {
    return Arc(tag, orvelt::part::ObjectKind::Circle, x, y, z, radius, matrix);
}

orvelt::part::Object CircularEdge(int tag, double x, double y, double z, double radius, const double matrix[9]) {
    orvelt::part::Object o = Arc(tag, orvelt::part::ObjectKind::Edge, x, y, z, radius, matrix);
    o.edge_type = orvelt::part::kCircularEdge;
    return o;
}

orvelt::part::Object LinearEdge(int tag) {
    orvelt::part::Object o;
    o.tag = tag;
    o.kind = orvelt::part::ObjectKind::Edge;
    o.edge_type = orvelt::part::kLinearEdge;
    o.has_arc = false;
    return o;
}

hostsim::ScriptStep Menu(int answer) {
    hostsim::ScriptStep s;
    s.kind = hostsim::ScriptStep::Kind::Menu;
    s.menu = answer;
    return s;
}

hostsim::ScriptStep Select(const std::vector<int>& tags, int response) {
    hostsim::ScriptStep s;
    s.kind = hostsim::ScriptStep::Kind::Select;
    s.select.pick = hostsim::SelectAnswer::Pick::List;
    s.select.tags = tags;
    s.select.response = response;
    return s;
}

hostsim::ScriptStep SelectAll(int response) {
    // The tag list stays empty, since the pick kind set next replaces the list choice.
    hostsim::ScriptStep s = Select({}, response);
    s.select.pick = hostsim::SelectAnswer::Pick::All;
    return s;
}

hostsim::Session MakeSession(const std::vector<orvelt::part::Object>& objects,
                             const std::vector<hostsim::ScriptStep>& script) {
    // The part goes through a part file, so every plug-in test also reads
    // its part the way a user's file is read.
    orvelt::part::Part part;
    part.name = "test";
    part.objects = objects;
    hostsim::Session s = hostsim::ParseSession(hostsim::PartToJson(part), "test.json");
    // Set after parsing, because ParseSession returns a whole new session.
    s.script = script;
    return s;
}

std::vector<orvelt::part::Object> CounterboredHoles() {
    std::vector<orvelt::part::Object> objects;
    int tag = 1;
    // Tags follow creation order: x = 20 gets 1 and 2, x = 80 gets 5 and 6. Each pair shares an
    // axis but has opposite normals.
    for (double x : {20.0, 50.0, 80.0}) {
        objects.push_back(CircularEdge(tag++, x, 40, 4, 3.3, kAxisDown));
        objects.push_back(CircularEdge(tag++, x, 40, 10, 5.5));
    }
    objects.push_back(Circle(tag++, 50, 15, 10, 2.5));
    objects.push_back(Circle(tag++, 50, 15, 10, 2.5));
    return objects;
}

hostsim::Record Play(const hostsim::Session& session, bool trace) {
    hostsim::RunOptions options;
    options.trace = trace;
    // One library serves all runs; ufusr resets the settings first, so menu changes don't carry
    // over.
    return SharedPlugin().Run(session, options).record;
}

std::vector<std::string> MenuItems(int use_z, int val_digits, int mtx_digits) {
    // Same order and same >= 1 test as the slots MenuStep fills.
    return {use_z >= 1 ? TXT_MENU_Z_ON : TXT_MENU_Z_OFF,
            TXT_MENU_VAL_DIGITS " " + std::to_string(val_digits),
            TXT_MENU_MTX_DIGITS " " + std::to_string(mtx_digits), "OK"};
}

// Without a parenthesis find gives npos, and the whole line comes back.
std::string TraceOp(const std::string& line) { return line.substr(0, line.find('(')); }

}  // namespace fixture
