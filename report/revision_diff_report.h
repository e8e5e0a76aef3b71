// The writers of orvelt diff: what changed between two revisions as text
// (each changed hole, then the summary per setup), as a CSV table (one row
// per changed hole), as JSON (every hole, the same ones too) and as a
// picture of both revisions per setup.
//
// Lengths are the old revision's unit, printed with the tool's conversion
// and `digits` decimals; X, Y and Z are in the setup's WCS of the old
// revision, as its chart has them.
#ifndef ORVELT_REPORT_REVISION_DIFF_REPORT_H
#define ORVELT_REPORT_REVISION_DIFF_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "count/revision_diff.h"
#include "report/svg_writer.h"

namespace orvelt {

struct DiffReport {
    std::string old_name, new_name;  // the revisions as the command line names them
    std::string unit;                // the old revision's; empty when it does not say
    std::string new_unit;            // the new revision's own, when its lengths were converted
    int digits = 3;                  // value decimals of the printed lengths
    bool ascii = false;              // callouts without symbols
    DiffRules rules;
    std::vector<RevisionHole> olds, news;
    RevisionDiff diff;
};

// Each hole's callout as the chart writes it, in the report's unit and
// decimals: from its machining, else its circles' sizes ("Ø6.600 + Ø11.000").
void NameCallouts(std::vector<RevisionHole>* holes, int digits, bool ascii);

// "new.json against old.json: 2 moved, 1 resized; 12 the same".
std::string SummaryLine(const std::string& name, const DiffTally& tally);

// Each changed hole in words, setup by setup (unless `quiet`), then the
// summary: all setups together, then each on its own line.
void WriteDiffText(std::ostream& out, const DiffReport& report, bool quiet);

// RFC 4180, UTF-8, CRLF: one row per changed hole.
std::string DiffTableCsv(const DiffReport& report);

// The whole diff: the revisions, unit, tolerance, the tallies and every hole
// with its changes, printed and exact values.
std::string DiffJson(const DiffReport& report);

// One picture per setup, one below the other: the old revision's holes
// dashed where removed, the new ones bold where added, an arrow from where a
// moved hole was to where it is.
SvgPicture DiffPicture(const DiffReport& report);

}  // namespace orvelt

#endif
