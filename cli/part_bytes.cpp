#include "cli/part_bytes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "part/fields.h"

namespace orvelt {

namespace {

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// A record is written member by member through its field list (its padding
// is no part of the bytes, so the same record is always the same bytes). A
// list of plain values, or of records that are plain bytes (objects,
// segments), goes as one array, for a part of a million objects is read
// back in one copy; a list of texts or of other records item by item.
template <typename T>
constexpr bool kByMembers = part::HasFields<T>::value;
template <typename T>
constexpr bool kAsArray = std::is_trivially_copyable_v<T>;

// The counts of ImportStats in the order they are written.
int model::ImportStats::* const kImportCountMembers[] = {
    &model::ImportStats::solids,         &model::ImportStats::edges,
    &model::ImportStats::circular_edges, &model::ImportStats::free_circles,
    &model::ImportStats::arcs_joined,    &model::ImportStats::hole_rims,
    &model::ImportStats::rimless_holes,  &model::ImportStats::splines_as_circles,
    &model::ImportStats::ellipses_as_circles, &model::ImportStats::holes,
    &model::ImportStats::derived_rims,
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
    // A member of a record: a text, a list (of plain values as one array,
    // of records member by member), or plain bytes.
    template <typename T>
    void Value(const T& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            Text(v);
        } else if constexpr (kByMembers<T>) {
            part::VisitMembers(v, *this);
        } else if constexpr (IsVector<T>::value) {
            if constexpr (kAsArray<typename T::value_type>) {
                Array(v);
            } else {
                Count(v.size());
                for (const auto& item : v) Value(item);
            }
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            Raw(&v, sizeof v);
        }
    }
    template <typename T>
    void operator()(const T& v) { Value(v); }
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
    // What Writer::Value wrote. A record in a list takes at least the
    // length word of a text or list, so a count the rest cannot hold fails
    // before anything is made of it.
    template <typename T>
    bool Value(T* v) {
        if constexpr (std::is_same_v<T, std::string>) {
            return Text(v);
        } else if constexpr (kByMembers<T>) {
            part::VisitMembers(*v, *this);
            return ok_;
        } else if constexpr (IsVector<T>::value) {
            if constexpr (kAsArray<typename T::value_type>) {
                return Array(v);
            } else {
                std::uint64_t n = 0;
                if (!Count(&n, sizeof(std::uint64_t))) return false;
                v->resize(static_cast<std::size_t>(n));
                for (auto& item : *v)
                    if (!Value(&item)) return false;
                return ok_;
            }
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            return Raw(v, sizeof *v);
        }
    }
    template <typename T>
    void operator()(T& v) { Value(&v); }
    bool AtEnd() const { return ok_ && left_ == 0; }

private:
    const char* p_;
    std::size_t left_;
    bool ok_ = true;
};

// A text's count: its length word and at least no byte.
const std::size_t kLeastText = sizeof(std::uint64_t);

// Whether every triangle names vertices there are and the faces' ends run
// up through the triangles, so that whoever draws the mesh can trust it.
bool WholeMesh(const part::DisplayMesh& mesh) {
    if (mesh.points.size() % 3 != 0 || mesh.triangles.size() % 3 != 0 || mesh.edges.size() % 2 != 0) return false;
    const std::size_t vertices = mesh.points.size() / 3;
    for (const std::vector<std::uint32_t>* indices : {&mesh.triangles, &mesh.edges})
        for (std::uint32_t i : *indices)
            if (i >= vertices) return false;
    std::uint32_t before = 0;
    for (std::uint32_t end : mesh.face_ends) {
        if (end < before) return false;
        before = end;
    }
    return before <= mesh.triangles.size() / 3;
}

}  // namespace

std::string EncodeImportedPart(const part::Part& part, const model::ImportStats& stats) {
    Writer w;
    w.Text(stats.unit);
    w.Text(stats.model_unit);
    for (int model::ImportStats::*member : kImportCountMembers) {
        std::int32_t n = stats.*member;
        w.Raw(&n, sizeof n);
    }
    part::VisitMembers(part, w);
    w.Count(stats.warnings.size());
    for (const std::string& warning : stats.warnings) w.Text(warning);
    return std::move(w.bytes());
}

bool DecodeImportedPart(const std::string& bytes, part::Part* part, model::ImportStats* stats) {
    Reader r(bytes);
    r.Text(&stats->unit);
    r.Text(&stats->model_unit);
    for (int model::ImportStats::*member : kImportCountMembers) {
        std::int32_t n = 0;
        r.Raw(&n, sizeof n);
        stats->*member = n;
    }
    part::VisitMembers(*part, r);
    std::uint64_t n = 0;
    if (!r.Count(&n, kLeastText)) return false;
    stats->warnings.resize(static_cast<std::size_t>(n));
    for (std::string& warning : stats->warnings)
        if (!r.Text(&warning)) return false;
    part->unit = stats->unit;
    return r.AtEnd() && WholeMesh(part->mesh);
}

}  // namespace orvelt
