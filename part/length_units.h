// The length units a part's lengths are in, by the names a part file, the
// importer and the command use for them, and their sizes.
#ifndef ORVELT_PART_LENGTH_UNITS_H
#define ORVELT_PART_LENGTH_UNITS_H

#include <cstddef>
#include <string>

namespace orvelt::part {

// The length units a part states its lengths in, by the names a part file,
// the importer and the command use for them.
const char* const kLengthUnits[] = {"mm", "inch", "ft", "mi", "m", "km", "mil", "um", "cm", "uin"};

// Their sizes in millimetres, in the same order.
const double kLengthUnitMillimetres[] = {1.0, 25.4, 304.8, 1609344.0, 1000.0, 1000000.0, 0.0254, 0.001, 10.0, 0.0000254};

inline bool IsLengthUnit(const std::string& name) {
    for (const char* u : kLengthUnits)
        if (name == u) return true;
    return false;
}

// The size of a length unit in millimetres; 0 for a name not in kLengthUnits.
inline double MillimetresPer(const std::string& unit) {
    for (std::size_t i = 0; i < sizeof kLengthUnits / sizeof kLengthUnits[0]; ++i)
        if (unit == kLengthUnits[i]) return kLengthUnitMillimetres[i];
    return 0;
}

}  // namespace orvelt::part

#endif
