// Internal to the session reader: the typed members of a JSON document,
// each checked with its JSON path at hand (json_reader.h).
#ifndef ORVELT_HOSTSIM_SESSION_MEMBER_READER_H
#define ORVELT_HOSTSIM_SESSION_MEMBER_READER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "json_reader.h"
#include "part/part_geometry.h"

namespace hostsim {
namespace session_detail {

// Checks values of a parsed JSON document and turns them into C++ values, throwing a SessionError
// at the first one that does not fit. A caller passes each value with its JSON path, which serves
// only the message, and each failed check ends in Fail. The narrower readers build on the wider
// ones: Int on Integer, Frame on Numbers, and Numbers on Number for its error. The file name is
// the only state, so calls may come in any order.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw SessionError(file_ + ": " + (path.empty() ? std::string("top level") : path) + ": " +
                           what);
    }

    // `j` must be an object whose members are among the n `names` (or
    // notes). With `found`, found[k] is set to the member names[k], or null.
    void Members(const json& j, const std::string& path, const char* const* names, std::size_t n,
                 const json** found = nullptr) const {
        if (!j.is_object()) Fail(path, "expected an object, got " + Describe(j));
        // Cleared first, so a member missing from `j` reads as null. The pointers set below point
        // into `j` and last only as long as it does, unchanged.
        if (found) std::fill(found, found + n, nullptr);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // Notes are passed over before the name search, so an entry of `names` starting with
            // "_" would never be found.
            if (!key.empty() && key[0] == '_') continue;
            std::size_t k = 0;
            while (k < n && std::strcmp(key.c_str(), names[k]) != 0) ++k;
            if (k < n) {
                if (found) found[k] = &*it;
                continue;
            }
            std::string list;
            for (std::size_t i = 0; i < n; ++i) list += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
            Fail(path, "unknown member " + Quote(key) + " (expected " + list + ")");
        }
    }
    void Members(const json& j, const std::string& path, std::initializer_list<const char*> allowed) const {
        // Without `found` this only checks the names; the values are then fetched separately, for
        // instance with Find.
        Members(j, path, allowed.begin(), allowed.size());
    }

    double Number(const json& j, const std::string& path) const {
        if (!j.is_number()) Fail(path, "expected a number, got " + Describe(j));
        double v = j.get<double>();
        if (!std::isfinite(v)) Fail(path, "the number is out of range");
        return v;
    }

    long long Integer(const json& j, const std::string& path, long long lo, long long hi,
                      const char* expected = "an integer") const {
        // Goes by how the number was written: 3.0 is held as a float and refused, though its value
        // is whole.
        if (!j.is_number_integer()) Fail(path, std::string("expected ") + expected + ", got " + Describe(j));
        long long v;
        if (j.is_number_unsigned()) {
            unsigned long long u = j.get<unsigned long long>();
            // A plain cast would turn 18446744073709551615 into -1, which could pass the range
            // check. Held at LLONG_MAX, it fails for an upper bound such as Int's INT_MAX.
            v = u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
        } else {
            v = j.get<long long>();
        }
        if (v < lo || v > hi) Fail(path, std::string("expected ") + expected + ", got " + Describe(j));
        return v;
    }

    int Int(const json& j, const std::string& path) const {
        // The bounds passed to Integer make the narrowing cast lossless.
        return static_cast<int>(Integer(j, path, INT_MIN, INT_MAX, "a 32-bit integer"));
    }

    void Numbers(const json& j, const std::string& path, double* out, std::size_t n) const {
        std::string expected = "expected an array of " + std::to_string(n) + " numbers";
        if (!j.is_array()) Fail(path, expected + ", got " + Describe(j));
        if (j.size() != n) Fail(path, expected + ", got " + Describe(j));
        for (std::size_t i = 0; i < n; ++i) {
            // Number repeats this test and throws, so the two conditions must stay in step.
            const json& e = j[i];
            // The element's path only when it is wrong: arrays are most of a part.
            if (!e.is_number() || !std::isfinite(e.get<double>())) Number(e, Index(path, i));
            // Stored as each element passes: if a later one fails, `out` already holds the earlier
            // ones.
            out[i] = e.get<double>();
        }
    }

    // Nine numbers that must form a right-handed orthonormal system.
    void Frame(const json& j, const std::string& path, double* out) const {
        Numbers(j, path, out, 9);
        // An empty text means the nine numbers are accepted; otherwise it becomes the error
        // message.
        std::string problem = orvelt::part::FrameProblem(out);
        if (!problem.empty()) Fail(path, problem);
    }

    bool Bool(const json& j, const std::string& path) const {
        if (!j.is_boolean()) Fail(path, "expected true or false, got " + Describe(j));
        return j.get<bool>();
    }

    std::string String(const json& j, const std::string& path) const {
        if (!j.is_string()) Fail(path, "expected a string, got " + Describe(j));
        return j.get<std::string>();
    }

    const json& Array(const json& j, const std::string& path, const char* of) const {
        if (!j.is_array()) Fail(path, std::string("expected an array of ") + of + ", got " + Describe(j));
        // The same `j`, not a copy; its elements are still unchecked.
        return j;
    }

private:
    std::string file_;
};

// The member `key` of object `j`, or null when it has none.
inline const json* Find(const json& j, const char* key) {
    auto it = j.find(key);
    // A member whose value is JSON null still gives a non-null pointer; only an absent one gives
    // null.
    return it == j.end() ? nullptr : &*it;
}

}  // namespace session_detail
}  // namespace hostsim

#endif
