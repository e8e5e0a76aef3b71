// orvelt import: a model file's part written as a part file.
#include <iostream>

#include "commands.h"
#include "hostsim/session.h"
#include "output_files.h"
#include "progress.h"

namespace orvelt {

int ImportCommand(const Options& o) {
    OutputFiles files({o.input});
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
              << stats.free_circles << " free circles), lengths in " << stats.unit << "\n";
    FinishStandardOutput();
    return kExitDone;
}

}  // namespace orvelt
