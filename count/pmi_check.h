// The holes against the model's own dimensions (its PMI): which holes each
// dimension names, whether the geometry keeps within its tolerance, whether
// the count its callout states ("4X") is the count of holes, and the holes
// no dimension names.
//
// A dimension's holes are the recognised holes whose faces it names: the
// faces of both are indices into one face map of the shape counted, so a
// "4X" callout attached to the walls of four holes names those four. What
// each face is and its diameter come with the dimension (the importer
// examined them), so a dimension on a boss or on an outside diameter is
// told from one on a hole even where no hole is recognised there. A
// distance is checked where it is a hole's: a depth (from the entry face to
// a counterbore's floor or a blind hole's bottom, against the chart's
// depth) or a hole's place (from its axis to a face or another axis).
#ifndef ORVELT_COUNT_PMI_CHECK_H
#define ORVELT_COUNT_PMI_CHECK_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/drill_chart.h"
#include "count/hole_chart.h"
#include "count/hole_feature_check.h"
#include "part/part.h"

namespace orvelt {

// A recognised hole as the check needs it.
struct PmiHole {
    int id = 0;                       // its number in the part
    std::vector<int> faces;           // indices into the shape's face map, from 1
    std::vector<int> rims;            // tags of the circles it offers (its rims)
    double axis[3] = {0, 0, 1};       // from the entry into the material
    double entry[3] = {0, 0, 0};
    std::vector<double> diameters;    // of its cylinders, in the part's unit
    std::optional<HoleFeatures> features;  // as the chart reads it
};

struct DimensionCheck {
    enum class Status {
        Agrees,          // the geometry's size lies within the tolerance of the nominal
        OutOfTolerance,  // it does not: the model contradicts its callout
        OffNominal,      // no tolerance, and the geometry's size is not the nominal
        NotChecked,      // a fit class whose limits are not known here, a distance not measured
        DifferentSizes,  // its faces hold holes of different sizes
        NotAHole,        // none of its faces is a hole's wall (`on` says what they are)
        NoFaces,         // attached to no face of the shape counted
        NoValue,         // the file gives it no value (its presentation may show one)
        CountDiffers,    // its size agrees, but not the count its callout states
    } status = Status::Agrees;
    // What a distance measures: a depth, a counterbore's depth, a hole's place.
    enum class Measures { Size, Depth, CounterboreDepth, Place } measures = Measures::Size;
    part::SizeDimension dimension;
    std::vector<int> holes;           // ids of the recognised holes whose faces it names
    // Those holes as the count numbers them (its table's `hole`) and names
    // them (the chart's tags), and how many of them no run of the count
    // counted (a direction not asked for).
    std::vector<int> counted;
    std::vector<std::string> tags;
    size_t not_counted = 0;
    part::Bounds on = part::Bounds::Hole;  // NotAHole: Boss, Blend or Other
    bool has_measured = false;
    double measured = 0;              // in the dimension's unit and kind (a radius for a radius)
    std::vector<double> sizes;        // DifferentSizes: each size, smallest first, likewise
    bool has_limits = false;
    double low = 0, high = 0;         // the limits checked against (a fit class's from ISO 286)
    // The thread its callout names at its nominal ("M6×1-6H"): the limits
    // are then the thread's minor and major diameters.
    std::string thread;
    // A stated count against the holes: those it names and the recognised
    // holes of its size that no other dimension of a hole's size names.
    size_t holes_of_size = 0;
    std::vector<int> others_of_size;          // of those, the ids of the holes it does not name
    std::vector<std::string> others_of_size_tags;  // and their tags
};

// A group of one count whose holes only some dimensions name.
struct PartialGroup {
    std::string direction;            // of the count ("along +Z"), empty for a count of one WCS
    int group = 0;                    // as the report numbers it
    double diameter = 0;              // the group's first diameter, as printed
    std::vector<int> dimensioned, undimensioned;  // the count's hole numbers
    std::vector<std::string> dimensioned_tags, undimensioned_tags;
};

struct PmiCheck {
    std::vector<DimensionCheck> dimensions;      // in the file's order; distances only where they are a hole's
    std::vector<int> undimensioned;              // counted holes no size dimension names, by the count's numbers
    std::vector<std::string> undimensioned_tags; // and by their tags
    std::vector<PartialGroup> partial_groups;
    std::vector<HoleFeatureCheck> features;      // the hole feature definitions, in the file's order
    std::map<int, std::vector<int>> dimensions_of_hole;  // hole id -> dimension ids (sizes and distances)
    std::map<int, int> hole_of_rim;              // circle tag -> hole id

    // The dimensions that name the recognised hole (or holes) a counted
    // hole's circles are rims of, in the file's order.
    std::vector<const DimensionCheck*> DimensionsOf(const ResultHole& hole) const;

    bool empty() const { return dimensions.empty() && features.empty(); }
};

// The recognised holes of a part, as the check needs them.
std::vector<PmiHole> PmiHoles(const part::Part& part);

// Checks every dimension and hole feature of `part` against `holes`; `counts` (every count
// of the run) give the groups and the holes' numbers and tags. Empty when
// the part has no dimensions and no hole features.
PmiCheck CheckPmi(const part::Part& part, const std::vector<PmiHole>& holes,
                  const std::vector<CountResult>& counts);

// Names the check's holes as the drilling chart of the same part does: each
// dimension's holes by the tags of the rows they are walls of, in chart
// order, and the rows no size dimension names as the undimensioned ones.
// (Without a chart the check keeps the count's tags.)
void NameByChart(PmiCheck* check, const DrillChart& chart);

// The status as the transcript and the JSON name it: "agrees", "out of
// tolerance", "off nominal", "not checked", "different sizes", "not a hole",
// "no faces", "no value", "count differs".
const char* StatusName(DimensionCheck::Status status);

// "size", "depth", "counterbore depth", "place".
const char* MeasuresName(DimensionCheck::Measures measures);

}  // namespace orvelt

#endif
