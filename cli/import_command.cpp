// orvelt import: a model file's part written as a part file.
#include <iostream>

#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "hostsim/session.h"
#include "hostsim/sjis.h"
#include "report/count_summary.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

// What was read: the objects, the solids and edges behind them, the unit.
void PrintImportSummary(const Options& o, const part::Part& part, const model::ImportStats& stats) {
    std::cout << "writing " << *o.output << ": " << Plural(part.objects.size(), "object", "objects") << " ("
              << Plural(stats.solids, "solid", "solids") << ", " << stats.edges << " edges of which "
              << stats.circular_edges << " circular, " << stats.arcs_joined << " arcs joined, "
              << stats.free_circles << " free circles, " << stats.hole_rims << " full circles bound a hole), lengths in "
              << stats.unit << (part.model_unit.empty() ? "" : " (the model is in " + part.model_unit + ")") << "\n";
    if (!part.unmeasured.empty()) {
        const part::UnmeasuredItem& item = part.unmeasured.front();
        std::cout << Plural(part.unmeasured.size(), "edge or face", "edges or faces")
                  << " of the model could not be measured: left out ("
                  << (item.kind == part::UnmeasuredItem::Kind::Edge ? "edge #" : "face #") << item.number << ": "
                  << hostsim::EscapeControls(item.message, false) << (part.unmeasured.size() > 1 ? ", ..." : "")
                  << ")\n";
    }
    std::cout << Plural(part.holes.size(), "hole", "holes") << " recognised from faces";
    if (stats.derived_rims > 0)
        std::cout << ", " << Plural(stats.derived_rims, "rim", "rims") << " derived on a hole's axis where no full circle bounds it";
    std::cout << "\n";
    std::string recognised = model::CurvesAsCircles(stats);
    if (!recognised.empty()) std::cout << recognised << "\n";
}

}  // namespace

int ImportCommand(const Options& o) {
    OutputFiles files(ReadsOfTheRun(o));
    files.Add("-o", *o.output);
    Progress progress;
    model::ImportStats stats;
    part::Part part = ImportPart(o, progress, &stats);
    files.Set("-o", hostsim::PartToJson(part));
    // Standard output first, as count does: a report that cannot be written
    // fails the run before the part file changes.
    if (!files.WritesStandardOutput()) {
        PrintImportSummary(o, part, stats);
        FinishStandardOutput();
    }
    CommitOutputs(files);
    return kExitDone;
}

}  // namespace orvelt
