#include "cli/part_bytes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace orvelt {

namespace {

static_assert(std::is_trivially_copyable<hostsim::Object>::value, "objects are kept as their bytes");
static_assert(std::is_trivially_copyable<hostsim::RimlessHole>::value, "so are rimless holes");
static_assert(std::is_trivially_copyable<hostsim::Wcs>::value, "and the WCS");
static_assert(std::is_trivially_copyable<hostsim::Box>::value, "and the model's box");
static_assert(std::is_trivially_copyable<hostsim::HoleSegment>::value, "and the segments of holes");

// A hole's fixed members, written as one record (its arrays follow it).
struct HoleHead {
    std::int32_t id;
    double axis[3], entry[3];
    hostsim::Hole::End end;
    double point_angle;
    std::int32_t body;
    double thread_diameter, thread_depth;
};

// A size dimension's fixed members, written as one record (its texts and
// faces follow it).
struct DimensionHead {
    hostsim::SizeDimension::Kind kind;
    hostsim::SizeDimension::Tolerance tolerance;
    std::int32_t id, count;
    bool has_value;
    double nominal, upper, lower;
};
static_assert(std::is_trivially_copyable<hostsim::SizeDimension::Face>::value, "and the faces of dimensions");

// The counts of ImportStats in the order they are written.
int hostsim::ImportStats::* const kImportCountMembers[] = {
    &hostsim::ImportStats::solids,         &hostsim::ImportStats::edges,
    &hostsim::ImportStats::circular_edges, &hostsim::ImportStats::free_circles,
    &hostsim::ImportStats::arcs_joined,    &hostsim::ImportStats::hole_rims,
    &hostsim::ImportStats::rimless_holes,  &hostsim::ImportStats::splines_as_circles,
    &hostsim::ImportStats::ellipses_as_circles, &hostsim::ImportStats::holes,
    &hostsim::ImportStats::derived_rims,
};

class Writer {
public:
    void Raw(const void* p, std::size_t n) {
        if (n > 0) out_.append(static_cast<const char*>(p), n);  // an empty array's data may be null
    }
    void Count(std::uint64_t n) { Raw(&n, sizeof n); }
    void Text(const std::string& text) {
        Count(text.size());
        out_ += text;
    }
    template <typename T>
    void Array(const std::vector<T>& v) {
        Count(v.size());
        Raw(v.data(), v.size() * sizeof(T));
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Reads what a Writer wrote; every read fails once one has.
class Reader {
public:
    explicit Reader(const std::string& bytes) : p_(bytes.data()), left_(bytes.size()) {}
    bool Raw(void* out, std::size_t n) {
        if (!ok_ || n > left_) return ok_ = false;
        if (n == 0) return true;  // an empty array's data may be null
        std::memcpy(out, p_, n);
        p_ += n;
        left_ -= n;
        return true;
    }
    // A count of items of `size` bytes each that the rest can hold.
    bool Count(std::uint64_t* n, std::size_t size) {
        if (!Raw(n, sizeof *n)) return false;
        if (*n > left_ / size) ok_ = false;
        return ok_;
    }
    bool Text(std::string* text) {
        std::uint64_t n = 0;
        if (!Count(&n, 1)) return false;
        text->assign(p_, static_cast<std::size_t>(n));
        p_ += n;
        left_ -= static_cast<std::size_t>(n);
        return true;
    }
    template <typename T>
    bool Array(std::vector<T>* v) {
        std::uint64_t n = 0;
        if (!Count(&n, sizeof(T))) return false;
        v->resize(static_cast<std::size_t>(n));
        return Raw(v->data(), v->size() * sizeof(T));
    }
    bool AtEnd() const { return ok_ && left_ == 0; }

private:
    const char* p_;
    std::size_t left_;
    bool ok_ = true;
};

// A text's count: its length word and at least no byte.
const std::size_t kLeastText = sizeof(std::uint64_t);

}  // namespace

std::string EncodeImportedPart(const hostsim::Part& part, const hostsim::ImportStats& stats) {
    Writer w;
    w.Text(stats.unit);
    w.Text(stats.model_unit);
    w.Text(part.model_unit);
    for (int hostsim::ImportStats::*member : kImportCountMembers) {
        std::int32_t n = stats.*member;
        w.Raw(&n, sizeof n);
    }
    w.Text(part.name);
    w.Raw(&part.wcs, sizeof part.wcs);
    hostsim::Box box;
    std::memset(static_cast<void*>(&box), 0, sizeof box);  // the same bytes for the same box, padding included
    box.known = part.box.known;
    std::memcpy(box.min, part.box.min, sizeof box.min);
    std::memcpy(box.max, part.box.max, sizeof box.max);
    w.Raw(&box, sizeof box);
    w.Array(part.objects);
    w.Array(part.rimless_holes);
    w.Count(part.unmeasured.size());
    for (const hostsim::UnmeasuredItem& item : part.unmeasured) {
        std::int32_t head[2] = {static_cast<std::int32_t>(item.kind), item.number};
        w.Raw(head, sizeof head);
        w.Text(item.message);
    }
    w.Count(part.holes.size());
    for (const hostsim::Hole& h : part.holes) {
        HoleHead head;
        std::memset(&head, 0, sizeof head);  // the same bytes for the same hole, padding included
        head.id = h.id;
        std::memcpy(head.axis, h.axis, sizeof h.axis);
        std::memcpy(head.entry, h.entry, sizeof h.entry);
        head.end = h.end;
        head.point_angle = h.point_angle;
        head.body = h.body;
        head.thread_diameter = h.thread_diameter;
        head.thread_depth = h.thread_depth;
        w.Raw(&head, sizeof head);
        w.Array(h.segments);
        w.Array(h.rims);
        w.Array(h.faces);
    }
    w.Count(part.dimensions.size());
    for (const hostsim::SizeDimension& d : part.dimensions) {
        DimensionHead head;
        std::memset(&head, 0, sizeof head);
        head.kind = d.kind;
        head.tolerance = d.tolerance;
        head.id = d.id;
        head.count = d.count;
        head.has_value = d.has_value;
        head.nominal = d.nominal;
        head.upper = d.upper;
        head.lower = d.lower;
        w.Raw(&head, sizeof head);
        w.Text(d.unit);
        w.Text(d.fit);
        w.Array(d.faces);
    }
    w.Count(stats.warnings.size());
    for (const std::string& warning : stats.warnings) w.Text(warning);
    return std::move(w.bytes());
}

bool DecodeImportedPart(const std::string& bytes, hostsim::Part* part, hostsim::ImportStats* stats) {
    Reader r(bytes);
    r.Text(&stats->unit);
    r.Text(&stats->model_unit);
    r.Text(&part->model_unit);
    for (int hostsim::ImportStats::*member : kImportCountMembers) {
        std::int32_t n = 0;
        r.Raw(&n, sizeof n);
        stats->*member = n;
    }
    r.Text(&part->name);
    r.Raw(&part->wcs, sizeof part->wcs);
    r.Raw(&part->box, sizeof part->box);
    r.Array(&part->objects);
    r.Array(&part->rimless_holes);
    std::uint64_t n = 0;
    if (!r.Count(&n, 2 * sizeof(std::int32_t) + kLeastText)) return false;
    part->unmeasured.resize(static_cast<std::size_t>(n));
    for (hostsim::UnmeasuredItem& item : part->unmeasured) {
        std::int32_t head[2] = {0, 0};
        if (!r.Raw(head, sizeof head) || !r.Text(&item.message)) return false;
        item.kind = head[0] == 0 ? hostsim::UnmeasuredItem::Kind::Edge : hostsim::UnmeasuredItem::Kind::Face;
        item.number = head[1];
    }
    if (!r.Count(&n, sizeof(HoleHead) + 3 * sizeof(std::uint64_t))) return false;
    part->holes.resize(static_cast<std::size_t>(n));
    for (hostsim::Hole& h : part->holes) {
        HoleHead head;
        if (!r.Raw(&head, sizeof head)) return false;
        h.id = head.id;
        std::memcpy(h.axis, head.axis, sizeof h.axis);
        std::memcpy(h.entry, head.entry, sizeof h.entry);
        h.end = head.end;
        h.point_angle = head.point_angle;
        h.body = head.body;
        h.thread_diameter = head.thread_diameter;
        h.thread_depth = head.thread_depth;
        if (!r.Array(&h.segments) || !r.Array(&h.rims) || !r.Array(&h.faces)) return false;
    }
    if (!r.Count(&n, sizeof(DimensionHead) + 2 * kLeastText + sizeof(std::uint64_t))) return false;
    part->dimensions.resize(static_cast<std::size_t>(n));
    for (hostsim::SizeDimension& d : part->dimensions) {
        DimensionHead head;
        if (!r.Raw(&head, sizeof head) || !r.Text(&d.unit) || !r.Text(&d.fit) || !r.Array(&d.faces)) return false;
        d.kind = head.kind;
        d.tolerance = head.tolerance;
        d.id = head.id;
        d.count = head.count;
        d.has_value = head.has_value;
        d.nominal = head.nominal;
        d.upper = head.upper;
        d.lower = head.lower;
    }
    if (!r.Count(&n, kLeastText)) return false;
    stats->warnings.resize(static_cast<std::size_t>(n));
    for (std::string& warning : stats->warnings)
        if (!r.Text(&warning)) return false;
    part->unit = stats->unit;
    return r.AtEnd();
}

}  // namespace orvelt
