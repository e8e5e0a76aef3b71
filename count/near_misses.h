// Near misses of a count: where the rounding to the value decimals, rather
// than the geometry, decided the result. The tool rounds every diameter and
// centre coordinate and then compares exactly, so a change far below the
// model's accuracy can move a value to the neighbouring printed value, split
// a hole from its counterbore, or put two holes of one size in two groups;
// and distinct sizes can print as one. The plug-in's report stays as it is;
// these analyses tell its reader where to look.
//
// Everything is decided from the unrounded values the tool passed to
// RoundDigits, with the core's own rounding (CutOfRoundDigits), never with a
// second approximation of it.
#ifndef ORVELT_COUNT_NEAR_MISSES_H
#define ORVELT_COUNT_NEAR_MISSES_H

#include <string>
#include <vector>

namespace orvelt {

// One counted circle as the tool measured it, before rounding.
struct MeasuredCircle {
    int tag = 0;
    int group = 0;               // group number of its label (1, 2, ...)
    int hole = 0;                // hole (cluster) number
    double diameter = 0;         // |radius| + |radius|
    double x = 0, y = 0, z = 0;  // centre in the WCS
};

// How the count rounded.
struct CountRounding {
    int val_digits = 3;   // value decimals
    int mtx_digits = 14;  // matrix decimals: the size of RoundDigits' nudge
    bool use_z = false;   // Z took part in the grouping
};

// A fraction of one unit of the last decimal, from 0 to 0.5, kept exactly as
// the decimal the user gave (0.05 stays 0.05, not the double nearest it).
struct NearFraction {
    double value = 0.05;
    std::string decimals = "05";  // the digits after "0.", no trailing zeros
};

// The largest fraction --near takes.
constexpr double kMaxNearFraction = 0.5;

// Reads --near's value. False with a message when it is not a number from 0
// to 0.5.
bool ParseNearFraction(const std::string& text, NearFraction* out, std::string* error);

// One unit of the last of `digits` decimals as a length (1e-3 for 3).
double UnitLength(int digits);

// Whether two lengths are one size to a model: within a millionth of the
// size, and at least a millionth of the length unit, about the resolution
// CAD kernels model lengths with. Differences at the level of the model's
// arithmetic (1e-11 and below) stay far inside it.
bool SameSize(double a, double b);

enum class MeasuredValue { Diameter, X, Y, Z };

// "diameter", "centre X", ... for the transcript; "diameter", "x", ... for files.
const char* ValueName(MeasuredValue what);
const char* ValueKey(MeasuredValue what);

// A value within the near fraction of a unit of a rounding boundary.
struct NearBoundary {
    int hole = 0;
    std::vector<int> tags;       // the hole's circles that measured this value
    MeasuredValue what = MeasuredValue::Diameter;
    double value = 0;            // unrounded
    double below = 0, above = 0; // the printed values on either side of the boundary, below < above
    std::string distance;        // from the boundary, in units: the digits after "0."
};

// A (diameter, Z) pair of each of two groups' patterns, as the report prints
// them, matched within one unit but not equal.
struct MatchedPairs {
    double diameter_a = 0, z_a = 0;
    double diameter_b = 0, z_b = 0;
};

// Two groups whose patterns would be equal if each value could move by one
// unit: a matching of their pairs, each within a unit.
struct NearEqualGroups {
    int group_a = 0, group_b = 0;  // group_a < group_b
    std::vector<int> tags_a, tags_b;
    std::vector<MatchedPairs> differing;  // the matched pairs that are not equal
};

// Two holes with circles whose centres are closer than one unit: most likely
// one hole that the rounding split (a counterbore and its bore).
struct SplitHole {
    int hole_a = 0, hole_b = 0;  // hole_a < hole_b
    std::vector<int> tags_a, tags_b;
    double distance = 0;         // the closest two centres, WCS XY
};

// Distinct diameters of a group that print as one value: sizes further
// apart than a model's accuracy (a millionth of the size) whose rounding
// made them one.
struct MergedSizes {
    int group = 0;
    double printed = 0;              // the value as the report prints it
    std::vector<double> diameters;   // unrounded, one of each size, in selection order
    std::vector<int> tags;
};

// A diameter that lies exactly on a rounding boundary, the same for several
// holes: a size designed in fractions of an inch (9/16 = .5625) or to more
// decimals than the count's. Said once, not once per hole.
struct SizeOnBoundary {
    double value = 0;            // unrounded, in the part's unit
    double printed = 0;          // as the count rounds it
    std::string standard;        // the inch size or drill it is ("9/16", "#3"), empty for none
    std::string unit;            // the part's ("mm", "inch"), empty when not known
    std::vector<int> holes;      // the near_boundary holes it covers
};

struct NearMisses {
    CountRounding rounding;  // of the count these are of
    NearFraction near;       // what counted as near
    std::vector<NearBoundary> near_boundary;  // by hole, then value kind
    std::vector<SizeOnBoundary> sizes_on_boundary;  // diameters of near_boundary exactly on it
    std::vector<NearEqualGroups> near_equal_groups;
    std::vector<SplitHole> split_holes;
    std::vector<MergedSizes> merged_sizes;
    bool empty() const {
        return near_boundary.empty() && near_equal_groups.empty() && split_holes.empty() && merged_sizes.empty();
    }
};

// The four analyses over the counted circles. Sets the core's i_mtx_digits
// (this process's, not the plug-in's) to `rounding.mtx_digits`.
NearMisses FindNearMisses(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding,
                          const NearFraction& near);

// |0.<fraction> - 0.5| as the digits after "0.", no trailing zeros: how far
// a cut's fraction lies from the rounding boundary, in units.
std::string DistanceFromHalf(const std::string& fraction);

// Whether 0.<a> <= 0.<b>, both digit strings after "0.".
bool DecimalsAtMost(const std::string& a, const std::string& b);

}  // namespace orvelt

#endif
