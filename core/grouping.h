// Grouping of measured circles into clusters (equal WCS X and Y of the centre)
// and shape groups (clusters with equal sets of (diameter, Z) pattern pairs).
#ifndef ORVELT_CORE_GROUPING_H
#define ORVELT_CORE_GROUPING_H

#include <vector>

// One measured circle, every value already quantised by RoundDigits.
struct CircleMeasure {
    double diameter;  // twice the absolute radius
    double x, y, z;   // centre in WCS coordinates; z is 0.0 when Z is excluded
};

// Where GroupCircles gets its circles from: the host's selection in the tool,
// an in-memory list in tests and benchmarks. Entries are 0 .. n-1.
// Every operation that can fail has already reported its failure when it
// returns false.
struct CircleSource {
    virtual bool IsNull(int i) = 0;       // the entry's tag is the null tag
    virtual bool Unhighlight(int i) = 0;  // false: failed
    virtual bool MeasureFounder(int i, CircleMeasure* out) = 0;
    virtual bool MeasureCandidate(int i, CircleMeasure* out) = 0;
    // MeasureCandidate for the founder measured last. A source that can tell
    // before rounding that the candidate's centre cannot equal the founder's
    // may set *other_centre and leave *out unfilled, but must still do all
    // of the measurement anyone can observe (its host calls).
    virtual bool MeasureCandidateOf(int i, CircleMeasure* out, bool* other_centre) {
        *other_centre = false;
        return MeasureCandidate(i, out);
    }
protected:
    ~CircleSource() {}
};

// One row of the group table: [same-shape count, duplicate count,
// diameter, z, diameter, z, ...]; always of even length >= 4.
typedef std::vector<double> GroupRow;
typedef std::vector<GroupRow> GroupTable;

// Groups entries 0 .. n-1 of `source`. Fills d_grp (one row per group, in the
// order the groups were founded) and i_grp (group index of every entry, -1 for
// null entries). Returns false as soon as an operation of the source fails;
// the partial result is then meaningless and must not be reported.
bool GroupCircles(int n, CircleSource& source, GroupTable& d_grp, std::vector<int>& i_grp);

// GroupCircles for circles already measured (null[i]: entry i has the null
// tag): the same d_grp and i_grp, found by looking each centre and each
// pattern set up in a hash table instead of comparing every remaining
// candidate with each founder and every earlier group with each cluster, so
// that the time grows with the circles rather than their square. For
// callers that hold the measurements (the command's model of a count); the
// tool measures through the host and groups with GroupCircles.
void GroupMeasured(const std::vector<CircleMeasure>& measures, const std::vector<bool>& null, GroupTable& d_grp,
                   std::vector<int>& i_grp);

#endif
