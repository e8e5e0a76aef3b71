// The model's hole features (definitions of a hole's machining and their
// occurrences, from its PMI) against the recognised holes: which holes each
// definition's occurrences tie to, whether every value of the definition
// (drill, depth, through or not, bottom, counterbore, countersink) is the
// holes' within its tolerance, and whether it has as many occurrences as
// the model has holes of its machining. And what does not add up in a
// definition on its own (a counterbore not wider than its drill), which is
// the file's fault, not the part's.
#ifndef ORVELT_COUNT_HOLE_FEATURE_CHECK_H
#define ORVELT_COUNT_HOLE_FEATURE_CHECK_H

#include <optional>
#include <string>
#include <vector>

#include "count/hole_chart.h"
#include "part/part.h"

namespace orvelt {

// One value of a definition the holes do not keep to.
struct FeatureMismatch {
    enum class What {
        Diameter, Depth, Through, Bottom, PointAngle, CounterDiameter, CounterDepth, CountersinkAngle,
    } what = What::Diameter;
    // Sizes: the limits the definition allows and the holes' values outside
    // them, in the definition's unit (angles in degrees). Through and
    // Bottom: what the definition states and what the model has.
    bool toleranced = false;          // the definition gives the value a tolerance
    double low = 0, high = 0;
    std::vector<double> model;        // each value found outside, once; empty where the model has none of it
    std::string stated_form, model_form;  // Through, Bottom: "through", "blind"; "flat", "drill point", ...
};

// What does not add up in a definition on its own.
struct FeatureProblem {
    enum class Kind {
        CounterNotWider,       // its counterbore (spotface, counterdrill, countersink) no wider than its drill
        CounterNotShallower,   // its counterbore as deep as its blind hole, or deeper
        PointWithoutAngle,     // a drill point with no angle
        ImpossiblePointAngle,  // a drill point's angle not between 0 and 180 degrees
        CountersinkAngle,      // a countersink angle not between 0 and 180 degrees
    } kind = Kind::CounterNotWider;
    double value = 0, other = 0;      // the counter's and the drill's size; an angle
};

// A recognised hole as the feature check needs it.
struct FeatureHole {
    int id = 0;
    std::vector<int> faces;
    double axis[3] = {0, 0, 1};
    double entry[3] = {0, 0, 0};
    std::optional<HoleFeatures> features;
};

struct HoleFeatureCheck {
    part::HoleFeature feature;
    std::vector<int> holes;           // ids of the recognised holes its occurrences tie to
    size_t untied = 0;                // occurrences tied to no recognised hole
    std::vector<FeatureMismatch> mismatches;
    std::vector<FeatureProblem> problems;
    // Named as the dimension check's statuses are (FeatureStatusName).
    enum class Status {
        Agrees,          // every value checked keeps within its tolerance
        OutOfTolerance,  // a size outside its tolerance
        OffNominal,      // a size without one that is not its nominal
        Differs,         // through or blind, the bottom, a counterbore the model lacks
        NotChecked,      // no value could be checked (tolerances of a form not read)
        NoFaces,         // no occurrence ties to a recognised hole
        CountDiffers,    // its values agree, not its count of occurrences
    } status = Status::Agrees;
    bool all_checked = true;          // false: a value's tolerance is of a form not read
    // The occurrences against the holes: those of its machining that no
    // other definition names.
    size_t holes_of_kind = 0;
    std::vector<int> others_of_kind;
    // Its holes as the count numbers them and the chart names them, and how
    // many of them no run of the count counted (PmiCheck fills these in).
    std::vector<int> counted;
    std::vector<std::string> tags, others_of_kind_tags;
    size_t not_counted = 0;
};

// "agrees", "out of tolerance", "off nominal", "differs", "not checked",
// "no faces", "count differs".
const char* FeatureStatusName(HoleFeatureCheck::Status status);

// The definition's values against `holes` (of a part in `part_unit`): its
// holes, mismatches and problems; the count is left to CountHoleFeatures.
HoleFeatureCheck CheckHoleFeature(const part::HoleFeature& feature, const std::vector<FeatureHole>& holes,
                                  const std::string& part_unit);

// Each definition's occurrences against the holes of its machining (its
// drill within its limits, through or blind alike, a counterbore or
// countersink alike) that no other definition names.
void CountHoleFeatures(std::vector<HoleFeatureCheck>* checks, const std::vector<FeatureHole>& holes,
                       const std::string& part_unit);

// The problems of a definition on its own.
std::vector<FeatureProblem> DefinitionProblems(const part::HoleFeature& feature);

// "diameter", "depth", "through", "bottom", "point angle", "counterbore
// diameter" (by the definition's kind: "spotface diameter", ...), ...
std::string MismatchName(const FeatureMismatch& m, part::HoleFeature::Kind kind);

// "counterbore", "spotface", "counterdrill", "countersink"; "" for a round hole.
const char* CounterName(part::HoleFeature::Kind kind);

}  // namespace orvelt

#endif
