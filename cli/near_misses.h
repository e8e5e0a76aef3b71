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
#ifndef ORVELT_CLI_NEAR_MISSES_H
#define ORVELT_CLI_NEAR_MISSES_H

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
    int digits = 3;       // value decimals
    int mtx_digits = 14;  // matrix decimals: the size of RoundDigits' nudge
    bool use_z = false;   // Z took part in the grouping
};

// A fraction of one unit of the last decimal, from 0 to 0.5, kept exactly as
// the decimal the user gave (0.05 stays 0.05, not the double nearest it).
struct NearFraction {
    double value = 0.05;
    std::string decimals = "05";  // the digits after "0.", no trailing zeros
};

// Reads --near's value. False with a message when it is not a number from 0
// to 0.5.
bool ParseNearFraction(const std::string& text, NearFraction* out, std::string* error);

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

// A (diameter, Z) pair of a group's pattern, rounded as the report prints it.
struct RoundedPair {
    double diameter = 0, z = 0;
};

// Two groups whose patterns would be equal if each value could move by one
// unit: pairs[i] of the first matches pairs[i] of the second within a unit.
struct NearEqualGroups {
    int group_a = 0, group_b = 0;  // group_a < group_b
    std::vector<int> tags_a, tags_b;
    std::vector<RoundedPair> pairs_a, pairs_b;  // the matched pairs that differ
};

// Two holes with circles whose centres are closer than one unit: most likely
// one hole that the rounding split (a counterbore and its bore).
struct SplitHole {
    int hole_a = 0, hole_b = 0;  // hole_a < hole_b
    std::vector<int> tags_a, tags_b;
    double distance = 0;         // the closest two centres, WCS XY
};

// Distinct diameters of a group that print as one value.
struct MergedSizes {
    int group = 0;
    double printed = 0;              // the value as the report prints it
    std::vector<double> diameters;   // unrounded, distinct, in selection order
    std::vector<int> tags;
};

struct NearMisses {
    std::vector<NearBoundary> near_boundary;  // by hole, then value kind
    std::vector<NearEqualGroups> near_equal_groups;
    std::vector<SplitHole> split_holes;
    std::vector<MergedSizes> merged_sizes;
    bool empty() const {
        return near_boundary.empty() && near_equal_groups.empty() && split_holes.empty() && merged_sizes.empty();
    }
};

// The four analyses over the counted circles. "Far apart" for merged sizes
// is more than the near fraction of a unit: the accuracy the near-boundary
// marks assume of the model. Sets the core's i_mtx_digits (this process's,
// not the plug-in's) to `rounding.mtx_digits`.
NearMisses FindNearMisses(const std::vector<MeasuredCircle>& circles, const CountRounding& rounding,
                          const NearFraction& near);

// |0.<fraction> - 0.5| as the digits after "0.", no trailing zeros: how far
// a cut's fraction lies from the rounding boundary, in units.
std::string DistanceFromHalf(const std::string& fraction);

// Whether 0.<a> <= 0.<b>, both digit strings after "0.".
bool DecimalsAtMost(const std::string& a, const std::string& b);

}  // namespace orvelt

#endif
