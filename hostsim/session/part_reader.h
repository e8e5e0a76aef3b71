// Internal to the session reader: the part's members, read record by record
// through their field lists (part/fields.h).
#ifndef ORVELT_HOSTSIM_SESSION_PART_READER_H
#define ORVELT_HOSTSIM_SESSION_PART_READER_H

#include <cstddef>
#include <string>
#include <unordered_map>

#include "member_reader.h"
#include "part/part.h"

namespace hostsim {
namespace session_detail {

// Reads the elements of part.objects as the parser completes them.
class ObjectsReader {
public:
    ObjectsReader(const Reader& r, orvelt::part::Part& part) : r_(r), part_(part) {}

    void operator()(const json& j, std::size_t i);

    // The host numbers its own objects (part, WCS, WCS matrix, arc matrices)
    // above the largest tag.
    void CheckRoomForHostTags() const;

private:
    const Reader& r_;
    orvelt::part::Part& part_;
    std::unordered_map<int, std::size_t> first_;
    long long top_ = 0, arcs_ = 0;
};

// The part's members other than its objects, which ObjectsReader has read.
void ReadPart(const Reader& r, const json& j, const std::string& path, orvelt::part::Part& part);

}  // namespace session_detail
}  // namespace hostsim

#endif
