// The names part files give the values of the part's enumerations ("hole",
// "drill point", "fit class"), and the reading of a name back.
#ifndef ORVELT_PART_NAMES_H
#define ORVELT_PART_NAMES_H

#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>

#include "part/part.h"

namespace orvelt::part {

// Names<E>::list[k] names the value k of E; "" names a value part files
// never write (the default it stands for is left out).
template <class E>
struct Names;

template <>
struct Names<ObjectKind> {
    static constexpr const char* list[] = {"circle", "edge"};
};
template <>
struct Names<Bounds> {
    static constexpr const char* list[] = {"", "hole", "boss", "blend", "other", "nothing"};
};
template <>
struct Names<RimReason> {
    static constexpr const char* list[] = {"", "not circular", "cut open"};
};
template <>
struct Names<RimlessHole::Why> {
    static constexpr const char* list[] = {"partial arc", "rim not circular"};
};
template <>
struct Names<UnmeasuredItem::Kind> {
    static constexpr const char* list[] = {"edge", "face"};
};
template <>
struct Names<Hole::End> {
    static constexpr const char* list[] = {"through", "flat bottom", "drill point"};
};
template <>
struct Names<HoleSegment::Kind> {
    static constexpr const char* list[] = {"cylinder", "cone"};
};
template <>
struct Names<SizeDimension::Kind> {
    static constexpr const char* list[] = {"diameter", "radius", "distance"};
};
template <>
struct Names<SizeDimension::Tolerance> {
    static constexpr const char* list[] = {"none", "plus-minus", "limits", "fit class"};
};

template <>
struct Names<HoleFeature::Kind> {
    static constexpr const char* list[] = {"round", "counterbore", "countersink", "counterdrill", "spotface"};
};
template <>
struct Names<HoleFeature::Bottom> {
    static constexpr const char* list[] = {"", "flat", "drill point", "other"};
};

// Whether part files name the values of E.
template <class E, class = void>
struct HasNames : std::false_type {};
template <class E>
struct HasNames<E, std::void_t<decltype(Names<E>::list)>> : std::true_type {};

// The name of `value`: "" for one part files leave out.
template <class E>
const char* NameOf(E value) {
    return Names<E>::list[static_cast<std::size_t>(value)];
}

// The value `name` names; false for a name of none ("" included).
template <class E>
bool FromName(const std::string& name, E* value) {
    if (name.empty()) return false;
    for (std::size_t k = 0; k < std::size(Names<E>::list); ++k)
        if (name == Names<E>::list[k]) {
            *value = static_cast<E>(k);
            return true;
        }
    return false;
}

// The names a file may give, as a message lists them: "a", "b" or "c".
template <class E>
std::string NameChoices() {
    std::string out;
    std::size_t shown = 0, named = 0;
    for (const char* name : Names<E>::list) named += *name ? 1 : 0;
    for (const char* name : Names<E>::list) {
        if (!*name) continue;
        out += shown == 0 ? "" : shown + 1 == named ? " or " : ", ";
        out += std::string("\"") + name + "\"";
        ++shown;
    }
    return out;
}

}  // namespace orvelt::part

#endif
