// The libufun operations: lifecycle, part, undo marks, object and coordinate
// system queries, matrix arithmetic, display, system log, messages, memory.
//
// Each operation opens an Op (count, lifecycle gate, injected fault, trace),
// checks its arguments (a misuse is a violation and kErrBadArgument), then
// works on the host state. Queries on unknown tags or objects of the wrong
// kind fail with their error code but are no violation: the plug-in may ask.
// The four measuring operations answer their plain calls first on a fast
// path (host_core.h) and leave the rest to the general one.
#include <cstring>

#include "../host_core.h"
#include "../sjis.h"
#include "part/part_geometry.h"

using namespace hostsim;
using namespace hostsim::core;

namespace {

// The host instance, found once: the measuring operations' fast path reads
// it on every call, and State() lives in another file of the library.
HostState& g_state = State();

// Matrix of a matrix tag: an arc's orientation or the WCS's.
const double* MatrixOfTag(const HostState& s, int tag) {
    // Unsigned: tags below the WCS matrix's wrap round to far above.
    std::size_t k = static_cast<unsigned int>(tag) - static_cast<unsigned int>(s.wcs_matrix_tag);
    return k < s.matrices.size() ? s.matrices[k] : nullptr;
}

// A tag the host knows of any kind (object, part, WCS, matrix).
bool KnownTag(HostState& s, int tag) {
    if (tag == 0) return false;
    return s.tags.ObjectAt(tag) >= 0 || s.tags.MatrixOwnerOf(tag) >= 0 || tag == s.part_tag ||
           tag == s.wcs_tag || tag == s.wcs_matrix_tag;
}

// Number of bytes of `text` that fit in `limit` without cutting a Shift-JIS
// double-byte character in two.
std::size_t SjisCut(const std::string& text, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = IsSjisLeadByte(c) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    return i < text.size() ? i : text.size();
}

}  // namespace

extern "C" {

// ---- lifecycle and part ----

UF_FUN_API int UF_initialize(void) {
    static OpSite site;
    Op op("UF_initialize", site);
    HostState& s = State();
    if (s.open) {
        Violation("lifecycle: UF_initialize called while the interface is open");
        return op.Return(kErrAlreadyInitialized);
    }
    if (int rc = op.Gate(false)) return op.Return(rc);
    s.open = true;
    s.cycle = true;
    s.terminates = 0;
    return op.Return(0);
}

// A failed UF_terminate (injected) leaves the interface open; it still counts
// as the one call that closes the cycle.
UF_FUN_API int UF_terminate(void) {
    static OpSite site;
    Op op("UF_terminate", site);
    HostState& s = State();
    if (!s.open) {
        Violation(s.cycle ? "lifecycle: UF_terminate called more than once after UF_initialize"
                          : "lifecycle: UF_terminate called before UF_initialize");
        return op.Return(kErrNotInitialized);
    }
    if (s.terminates >= 1)  // the interface stayed open after a failed UF_terminate
        Violation("lifecycle: UF_terminate called more than once after UF_initialize");
    ++s.terminates;
    if (int rc = op.Gate(false)) return op.Return(rc);
    s.open = false;
    s.ever_terminated = true;
    return op.Return(0);
}

UF_FUN_API tag_t UF_PART_ask_display_part(void) {
    static OpSite site;
    Op op("UF_PART_ask_display_part", site);
    HostState& s = State();
    if (op.Gate() != 0) return op.Return(NULL_TAG);
    return op.Return(s.session.has_part ? s.part_tag : NULL_TAG);
}

// ---- undo marks ----

UF_FUN_API int UF_UNDO_set_mark(int visibility, const char* name, UF_UNDO_mark_id_t* mark_id) {
    static OpSite site;
    Op op("UF_UNDO_set_mark", site);
    if (op.tracing()) op.args = Int(visibility) + ", " + TraceText(name) + ", &mark_id";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (visibility != 0 && visibility != 1)
        return op.Return(op.BadArgument("visibility " + Int(visibility) + " is neither 0 nor 1"));
    if (mark_id == nullptr) return op.Return(op.BadArgument("mark_id is NULL"));
    if (!s.session.has_part) return op.Return(kErrNoPart);
    Mark m;
    m.id = s.next_mark++;
    m.name = name ? name : "";
    s.marks.push_back(m);
    *mark_id = m.id;
    s.record.undo.push_back(UndoEvent{"set", m.id, m.name, 0});
    return op.Return(0);
}

// Rolls the part back to the most recent mark. *mark_id must name a mark
// that exists (the caller's own); it receives the mark rolled back to.
UF_FUN_API int UF_UNDO_undo_to_last_mark(int visibility, UF_UNDO_mark_id_t* mark_id) {
    static OpSite site;
    Op op("UF_UNDO_undo_to_last_mark", site);
    if (op.tracing()) op.args = Int(visibility) + ", " + (mark_id ? Int(*mark_id) : "NULL");
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (visibility != 0 && visibility != 1)
        return op.Return(op.BadArgument("visibility " + Int(visibility) + " is neither 0 nor 1"));
    if (mark_id == nullptr) return op.Return(op.BadArgument("mark_id is NULL"));
    const Mark* given = nullptr;
    const Mark* last = nullptr;
    for (const Mark& m : s.marks) {
        if (m.deleted) continue;
        if (m.id == *mark_id) given = &m;
        last = &m;
    }
    if (given == nullptr) {
        Violation("undo: UF_UNDO_undo_to_last_mark with mark " + Int(*mark_id) +
                  ", which is not a live mark");
        s.record.undo.push_back(UndoEvent{"undo", *mark_id, "", kErrUnknownMark});
        return op.Return(kErrUnknownMark);
    }
    *mark_id = last->id;
    s.record.undo.push_back(UndoEvent{"undo", last->id, last->name, 0});
    return op.Return(0);
}

UF_FUN_API int UF_UNDO_delete_mark(UF_UNDO_mark_id_t mark_id, const char* name) {
    static OpSite site;
    Op op("UF_UNDO_delete_mark", site);
    if (op.tracing()) op.args = Int(mark_id) + ", " + TraceText(name);
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    for (Mark& m : s.marks) {
        if (m.id != mark_id) continue;
        if (m.deleted) {
            Violation("undo: mark " + Int(mark_id) + " deleted twice");
            s.record.undo.push_back(UndoEvent{"delete", mark_id, m.name, kErrUnknownMark});
            return op.Return(kErrUnknownMark);
        }
        m.deleted = true;
        s.record.undo.push_back(UndoEvent{"delete", mark_id, m.name, 0});
        return op.Return(0);
    }
    Violation("undo: UF_UNDO_delete_mark with mark " + Int(mark_id) + ", which was never set");
    s.record.undo.push_back(UndoEvent{"delete", mark_id, name ? name : "", kErrUnknownMark});
    return op.Return(kErrUnknownMark);
}

// ---- object queries ----

UF_FUN_API int UF_OBJ_ask_display_properties(tag_t object, UF_OBJ_disp_props_t* disp_props) {
    static OpSite site;
    Op op("UF_OBJ_ask_display_properties", site);
    if (op.tracing()) op.args = Int(object) + ", &disp_props";
    if (int rc = op.Gate()) return op.Return(rc);
    if (disp_props == nullptr) return op.Return(op.BadArgument("disp_props is NULL"));
    const Object* o = FindObject(object);
    if (o == nullptr) return op.Return(kErrUnknownTag);
    disp_props->layer = o->layer;
    disp_props->color = o->color;
    disp_props->blank_status = 0;
    disp_props->line_width = 0;
    disp_props->font = 1;
    disp_props->highlight_status = o->highlighted ? 1 : 0;
    return op.Return(0);
}

UF_FUN_API int UF_MODL_ask_edge_type(tag_t edge, int* edge_type) {
    static OpSite site;
    Op op("UF_MODL_ask_edge_type", site);
    if (op.tracing()) op.args = Int(edge) + ", &edge_type";
    if (int rc = op.Gate()) return op.Return(rc);
    if (edge_type == nullptr) return op.Return(op.BadArgument("edge_type is NULL"));
    const Object* o = FindObject(edge);
    if (o == nullptr) return op.Return(kErrUnknownTag);
    if (o->kind != ObjectKind::Edge) return op.Return(kErrNotAnEdge);
    *edge_type = o->edge_type;
    return op.Return(0);
}

namespace {

// The object of the part with this tag if it carries an arc, else -1.
int ArcObjectAt(const HostState& s, int tag) {
    int index = s.tags.ObjectAt(tag);
    return index >= 0 && s.session.part.objects[index].has_arc ? index : -1;
}

void WriteArcData(const HostState& s, int index, UF_CURVE_arc_t* arc_data) {
    const Object& o = s.session.part.objects[index];
    arc_data->matrix_tag = s.matrix_tag[index];
    arc_data->start_angle = o.start_angle;
    arc_data->end_angle = o.end_angle;
    for (int k = 0; k < 3; ++k) arc_data->arc_center[k] = o.arc_center[k];
    arc_data->radius = o.radius;
}

int AskArcData(OpSite& site, tag_t arc, UF_CURVE_arc_t* arc_data) {
    Op op("UF_CURVE_ask_arc_data", site);
    if (op.tracing()) op.args = Int(arc) + ", &arc_data";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (arc_data == nullptr) return op.Return(op.BadArgument("arc_data is NULL"));
    if (s.tags.ObjectAt(arc) < 0) return op.Return(kErrUnknownTag);
    int index = ArcObjectAt(s, arc);
    if (index < 0) return op.Return(kErrNotAnArc);
    WriteArcData(s, index, arc_data);
    return op.Return(0);
}

}  // namespace

UF_FUN_API int UF_CURVE_ask_arc_data(tag_t arc, UF_CURVE_arc_t* arc_data) {
    static OpSite site;
    HostState& s = g_state;
    if (PlainCall(s, site) && arc_data != nullptr) {
        int index = s.tags.DenseObjectAt(arc);
        if (index >= 0 && s.session.part.objects[index].has_arc) {
            ++*site.count;
            WriteArcData(s, index, arc_data);
            return 0;
        }
    }
    return AskArcData(site, arc, arc_data);
}

// ---- coordinate systems and matrices ----

UF_FUN_API int UF_CSYS_ask_wcs(tag_t* wcs) {
    static OpSite site;
    Op op("UF_CSYS_ask_wcs", site);
    if (op.tracing()) op.args = "&wcs";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (wcs == nullptr) return op.Return(op.BadArgument("wcs is NULL"));
    if (!s.session.has_part) return op.Return(kErrNoPart);
    *wcs = s.wcs_tag;
    return op.Return(0);
}

UF_FUN_API int UF_CSYS_ask_matrix_of_object(tag_t object, tag_t* matrix) {
    static OpSite site;
    Op op("UF_CSYS_ask_matrix_of_object", site);
    if (op.tracing()) op.args = Int(object) + ", &matrix";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (matrix == nullptr) return op.Return(op.BadArgument("matrix is NULL"));
    if (object != 0 && object == s.wcs_tag && s.session.has_part) {
        *matrix = s.wcs_matrix_tag;
        return op.Return(0);
    }
    return op.Return(KnownTag(s, object) ? kErrNotACsys : kErrUnknownTag);
}

namespace {

// The nine values, row by row: a caller that reads a row at a time (as the
// matrix product does) finds each row in the stores that wrote it, where a
// copy in 16-byte pieces across the rows would make the processor wait for
// the stores to finish before it could load a row that spans two of them.
void CopyMatrixRows(const double* m, double values[9]) {
    for (int row = 0; row < 3; ++row) std::memcpy(values + 3 * row, m + 3 * row, 3 * sizeof(double));
}

int AskMatrixValues(OpSite& site, tag_t matrix, double values[9]) {
    Op op("UF_CSYS_ask_matrix_values", site);
    if (op.tracing()) op.args = Int(matrix) + ", values";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (values == nullptr) return op.Return(op.BadArgument("values is NULL"));
    const double* m = MatrixOfTag(s, matrix);
    if (m == nullptr) return op.Return(KnownTag(s, matrix) ? kErrNotAMatrix : kErrUnknownTag);
    CopyMatrixRows(m, values);
    return op.Return(0);
}

// The only mapping the host offers: absolute to WCS.
bool AbsoluteToWcsAsked(int from_csys, int to_csys) {
    return from_csys == UF_CSYS_ROOT_COORDS && to_csys == UF_CSYS_ROOT_WCS_COORDS;
}

int MapPoint(OpSite& site, int from_csys, double point[3], int to_csys, double out[3]) {
    Op op("UF_CSYS_map_point", site);
    if (op.tracing())
        op.args = Int(from_csys) + ", " + TraceVector(point, 3) + ", " + Int(to_csys) + ", out";
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (point == nullptr || out == nullptr)
        return op.Return(op.BadArgument(point == nullptr ? "point is NULL" : "out is NULL"));
    if (!AbsoluteToWcsAsked(from_csys, to_csys))
        return op.Return(op.BadArgument("only mapping from 1 (absolute) to 3 (WCS) is supported, got " +
                                        Int(from_csys) + " to " + Int(to_csys)));
    AbsoluteToWcs(s.session.part.wcs, point, out);
    return op.Return(0);
}

void VecMultiplyT(OpSite& site, const double vec[3], const double mtx[9], double out[3]) {
    Op op("UF_MTX3_vec_multiply_t", site);
    if (op.tracing()) op.args = TraceVector(vec, 3) + ", " + TraceVector(mtx, 9) + ", out";
    op.Gate();
    if (vec == nullptr || mtx == nullptr || out == nullptr) {
        op.BadArgument("NULL pointer argument");
        return op.ReturnVoid();
    }
    orvelt::part::LocalToAbsolute(mtx, vec, out);
    op.ReturnVoid();
}

}  // namespace

UF_FUN_API int UF_CSYS_ask_matrix_values(tag_t matrix, double values[9]) {
    static OpSite site;
    HostState& s = g_state;
    if (PlainCall(s, site) && values != nullptr) {
        if (const double* m = MatrixOfTag(s, matrix)) {
            ++*site.count;
            CopyMatrixRows(m, values);
            return 0;
        }
    }
    return AskMatrixValues(site, matrix, values);
}

// Absolute to WCS only: out = W * (point - origin), W's rows the WCS axes.
UF_FUN_API int UF_CSYS_map_point(int from_csys, double point[3], int to_csys, double out[3]) {
    static OpSite site;
    HostState& s = g_state;
    if (PlainCall(s, site) && point != nullptr && out != nullptr && AbsoluteToWcsAsked(from_csys, to_csys)) {
        ++*site.count;
        AbsoluteToWcs(s.session.part.wcs, point, out);
        return 0;
    }
    return MapPoint(site, from_csys, point, to_csys, out);
}

// out = transpose(mtx) * vec. No status: outside the lifecycle or with null
// pointers it records the violation (and computes what it can).
UF_FUN_API void UF_MTX3_vec_multiply_t(const double vec[3], const double mtx[9], double out[3]) {
    static OpSite site;
    if (PlainCall(g_state, site) && vec != nullptr && mtx != nullptr && out != nullptr) {
        ++*site.count;
        orvelt::part::LocalToAbsolute(mtx, vec, out);
        return;
    }
    VecMultiplyT(site, vec, mtx, out);
}

// ---- display ----

UF_FUN_API int UF_DISP_set_highlight(tag_t object, int highlight) {
    static OpSite site;
    Op op("UF_DISP_set_highlight", site);
    if (op.tracing()) op.args = Int(object) + ", " + Int(highlight);
    if (int rc = op.Gate()) return op.Return(rc);
    if (highlight != 0 && highlight != 1)
        return op.Return(op.BadArgument("highlight " + Int(highlight) + " is neither 0 nor 1"));
    Object* o = FindObject(object);
    if (o == nullptr) return op.Return(kErrUnknownTag);
    SetHighlight(*o, highlight);
    return op.Return(0);
}

UF_FUN_API int UF_DISP_display_temporary_text(tag_t view, int which_views, const char* text,
                                              double xyz[3], int ref_point,
                                              UF_OBJ_disp_props_t* color, double char_size,
                                              int text_font) {
    static OpSite site;
    Op op("UF_DISP_display_temporary_text", site);
    if (op.tracing())
        op.args = Int(view) + ", " + Int(which_views) + ", " + TraceText(text) + ", " +
                  TraceVector(xyz, 3) + ", " + Int(ref_point) + ", " + (color ? "&color" : "NULL") +
                  ", " + TraceNumber(char_size) + ", " + Int(text_font);
    HostState& s = State();
    if (int rc = op.Gate()) return op.Return(rc);
    if (view != NULL_TAG) return op.Return(op.BadArgument("view " + Int(view) + " is not NULL_TAG"));
    if (which_views != UF_DISP_USE_ACTIVE_PLUS)
        return op.Return(op.BadArgument("which_views " + Int(which_views) + " is not 1"));
    if (text == nullptr) return op.Return(op.BadArgument("text is NULL"));
    if (xyz == nullptr) return op.Return(op.BadArgument("xyz is NULL"));
    if (ref_point < 1 || ref_point > 9)
        return op.Return(op.BadArgument("ref_point " + Int(ref_point) + " is not in 1..9"));
    if (color == nullptr) return op.Return(op.BadArgument("color is NULL"));
    if (char_size < 0) return op.Return(op.BadArgument("char_size is negative"));
    LabelShown label;
    label.text = text;
    for (int k = 0; k < 3; ++k) label.at[k] = xyz[k];
    s.record.labels.push_back(std::move(label));
    return op.Return(0);
}

// ---- system log, messages, memory ----

UF_FUN_API int UF_print_syslog(const char* text, int flag) {
    static OpSite site;
    Op op("UF_print_syslog", site);
    if (op.tracing()) op.args = TraceText(text) + ", " + Int(flag);
    if (int rc = op.Gate(false)) return op.Return(rc);
    if (text == nullptr) return op.Return(op.BadArgument("text is NULL"));
    State().record.syslog += text;
    return op.Return(0);
}

// Writes the message for `code`: the session's text, else the host's own,
// else a generic one; at most 132 bytes and a NUL, cut between characters.
UF_FUN_API int UF_get_fail_message(int code, char message[UF_UI_FAIL_MESSAGE_BUFSIZE]) {
    static OpSite site;
    Op op("UF_get_fail_message", site);
    if (op.tracing()) op.args = Int(code) + ", message";
    HostState& s = State();
    if (int rc = op.Gate(false)) return op.Return(rc);
    if (message == nullptr) return op.Return(op.BadArgument("message is NULL"));
    std::string text;
    auto it = s.session.messages.find(code);
    if (it != s.session.messages.end())
        text = it->second;
    else if (const char* own = HostErrorMessage(code))
        text = own;
    else if (code == 0)
        text = "No error";
    else
        text = "Error code " + Int(code);
    std::size_t n = SjisCut(text, kFailMessageMax);
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
    return op.Return(0);
}

// Takes back a host array. NULL is allowed; a pointer the host never handed
// out, or one already freed, is a violation and left alone.
UF_FUN_API void UF_free(void* pointer) {
    static OpSite site;
    Op op("UF_free", site);
    if (op.tracing()) op.args = TracePointer(pointer);
    op.Gate();
    if (pointer == nullptr) return op.ReturnVoid();
    HostState& s = State();
    auto it = s.live.find(pointer);
    if (it != s.live.end()) {
        s.freed.emplace(it->first, std::move(it->second));
        s.live.erase(it);
        return op.ReturnVoid();
    }
    auto freed = s.freed.find(pointer);
    if (freed != s.freed.end())
        Violation("memory: UF_free of block " + Int(freed->second.id) + " (from " +
                  freed->second.origin + "), which was already freed");
    else
        Violation("memory: UF_free of a pointer the host never handed out");
    op.ReturnVoid();
}

}  // extern "C"
