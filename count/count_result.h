// The result of a count as one plain model, used by every output of the
// command (summary, table, JSON, picture): groups -> holes -> circles.
//
// It is derived once from what the plug-in did (the selection its dialog
// returned, in order) and the part's geometry, measured and grouped exactly
// as the tool does: the centres and diameters quantised with the core's own
// RoundDigits, grouped as the core's GroupCircles groups (GroupMeasured). The model is then
// checked against the plug-in's own output: every label must carry the
// group number of its circle at that circle's label point, and the listing
// window must hold the report of exactly these groups, byte for byte. Any
// difference is a disagreement: the table would contradict the report.
//
// Every quantised value (as the tool compares and prints it) is kept beside
// the unrounded one it came from.
#ifndef ORVELT_COUNT_COUNT_RESULT_H
#define ORVELT_COUNT_COUNT_RESULT_H

#include <optional>
#include <string>
#include <vector>

#include "count/hole_chart.h"
#include "count/menu_plan.h"
#include "count/near_misses.h"
#include "hostsim/hostsim.h"

namespace orvelt {

struct ResultCircle {
    int tag = 0;
    size_t entry = 0;  // its place in the returned selection, from 0
    part::ObjectKind kind = part::ObjectKind::Circle;
    double diameter = 0;        // as the tool compares and prints it
    double z = 0;               // WCS Z of the centre as the tool compares it (0 when Z is off)
    double diameter_exact = 0;  // twice the absolute radius
    double centre_wcs[3] = {0, 0, 0};       // unrounded
    double centre_absolute[3] = {0, 0, 0};  // unrounded
    double axis[3] = {0, 0, 1};             // absolute: the Z row of the circle's matrix
    double label_at[3] = {0, 0, 0};         // absolute: where the tool shows its group number
    // Derived: no edge of the model but a circle on a hole's axis where its
    // rim is no full circle (the part's object says why).
    part::Rim rim = part::Rim::Real;
    part::RimReason rim_reason = part::RimReason::None;
};

// A hole: the circles whose centres the tool finds at the same WCS X and Y
// (a cluster). Its position is its founding circle's.
struct ResultHole {
    int number = 0;         // 1.. through the whole count, group by group (NameHoles)
    std::string tag;        // the chart's: its group's letters and its place in the group, "A1"
    double x = 0, y = 0;    // WCS centre as the tool compares it
    double z = 0;           // WCS Z of the founder's centre, quantised as X and Y (also with Z off)
    const ResultCircle& founder() const { return circles.front(); }
    std::vector<ResultCircle> circles;  // founder first, then in selection order
    // When the part has a record of the hole: its lengths quantised as the
    // tool quantises what it measures (so that a drill the report prints as
    // 0.238 is 0.238 in the chart too), and as the record has them.
    std::optional<HoleFeatures> features, features_exact;
};

struct PatternPair {
    double diameter = 0, z = 0;  // as printed
};

// A group of holes with the same pattern: one line of the report.
struct ResultGroup {
    int number = 0;      // as the report and the labels show it
    std::string letters; // the chart's name of the group ("A"), first part of its holes' tags
    int same_shape = 0;  // holes in the group
    int duplicates = 0;  // circles repeating a pattern pair of their hole
    int concentric = 0;  // pairs of the pattern
    std::vector<PatternPair> pattern;  // in the order the report prints them
    std::vector<ResultHole> holes;     // in the order they were founded
    std::string report_line;           // the group's line of the report (Shift-JIS), without its line end
};

// One count: one selection the tool counted, and its report.
struct CountResult {
    std::string direction;  // which WCS, for tables of several counts ("part", a view, "custom")
    ToolSettings settings;  // as the menu stood when OK was picked
    part::Wcs wcs;       // the WCS of the count
    std::string unit;       // length unit of the part ("mm", "inch"), empty when not known
    std::string model_unit; // the model file's unit when the part's lengths were converted from it, else empty
    int selected = 0;       // entries the dialog returned
    int unprocessed = 0;    // entries without a label (null tags)
    std::vector<ResultGroup> groups;
    std::string report;     // the report's bytes in the listing window (Shift-JIS)
    std::string totals_line;  // the report's totals line (Shift-JIS), without its line end
    NearMisses near_misses; // where the rounding decided this count (AttachNearMisses)
    ChartOrigin origin;     // what the chart's X and Y are measured from

    size_t HoleCount() const;
    size_t CircleCount() const;
};

// Numbers the holes of `count` on from `*before` (hole numbers, and the
// groups' letters and the holes' tags), and moves `*before` past them: the
// counts of one chart never share a number or a tag. Near misses name holes
// by number: attach them after.
void NameHoles(CountResult* count, ChartNumbering* before);

// The counted circles of a result as the near-miss analyses take them.
std::vector<MeasuredCircle> MeasuredCircles(const CountResult& count);

// Finds the near misses of `count` and keeps them in it.
void AttachNearMisses(CountResult* count, const NearFraction& near);

// Every count of the run, in order, with `unit` set on each. A count the
// tool abandoned with an error (reported in the system log) has no result.
// Each way the plug-in's labels or listing differ from the model is added
// to `disagreements` as a sentence naming the count, the circle or line and
// both values; when there is any, the results must not be shown as the
// count (a count whose report is missing or differs has no result).
std::vector<CountResult> CountResults(const part::Part& part, const hostsim::Record& record,
                                      const std::string& unit, std::vector<std::string>* disagreements);

}  // namespace orvelt

#endif
