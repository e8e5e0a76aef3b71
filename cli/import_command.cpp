// orvelt import: a model file's part written as a part file.
#include <iostream>

#include "cli/commands.h"
#include "report/result_text.h"
#include "report/count_summary.h"
#include "hostsim/session.h"
#include "cli/output_files.h"
#include "cli/progress.h"

namespace orvelt {

int ImportCommand(const Options& o) {
    OutputFiles files({{"the input file", o.input}});
    files.Add("-o", *o.output);
    Progress progress;
    hostsim::ImportStats stats;
    hostsim::Part part = ImportPart(o, progress, &stats);
    files.Set("-o", hostsim::PartToJson(part));
    files.Commit();
    if (files.WritesStandardOutput()) return kExitDone;
    std::cout << "wrote " << *o.output << ": " << Plural(part.objects.size(), "object", "objects") << " ("
              << Plural(stats.solids, "solid", "solids") << ", " << stats.edges << " edges of which "
              << stats.circular_edges << " circular, " << stats.arcs_joined << " arcs joined, "
              << stats.free_circles << " free circles, " << stats.hole_rims << " full circles bound a hole), lengths in "
              << stats.unit << "\n";
    if (!part.rimless_holes.empty()) {
        const hostsim::RimlessHole& h = part.rimless_holes.front();
        std::cout << Plural(part.rimless_holes.size(), "hole has", "holes have")
                  << " no full circular rim: not counted (e.g. the " << RimlessHoleText(h) << ")\n";
    }
    std::string recognised = hostsim::CurvesAsCircles(stats);
    if (!recognised.empty()) std::cout << recognised << "\n";
    FinishStandardOutput();
    return kExitDone;
}

}  // namespace orvelt
