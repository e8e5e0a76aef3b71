// orvelt import: a model file's part written as a part file.
#include <iostream>

#include "commands.h"
#include "hostsim/session.h"
#include "output_file.h"
#include "progress.h"

namespace orvelt {

int ImportCommand(const Options& o) {
    CheckOutputFiles(o);
    Progress progress;
    hostsim::ImportStats stats;
    hostsim::Part part = ImportPart(o, progress, &stats);
    WriteFileAtomically(*o.output, hostsim::PartToJson(part));
    std::cout << "wrote " << *o.output << ": " << Plural(part.objects.size(), "object", "objects") << " ("
              << Plural(stats.solids, "solid", "solids") << ", " << stats.edges << " edges of which "
              << stats.circular_edges << " circular, " << stats.arcs_joined << " arcs joined, "
              << stats.free_circles << " free circles), lengths in " << stats.unit << "\n";
    return kExitDone;
}

}  // namespace orvelt
