// The options of `orvelt count` resolved into what the rest of the count
// reads: the job (what to count and how to read the result, for count/) and
// the presentation (how the writers of report/ show it). No Options goes
// past this point.
#ifndef ORVELT_CLI_RESOLVE_COUNT_H
#define ORVELT_CLI_RESOLVE_COUNT_H

#include "cli/options.h"
#include "count/play_count.h"
#include "report/count_outputs.h"

namespace orvelt {

struct ResolvedCount {
    CountJob job;
    Presentation presentation;
};

ResolvedCount ResolveCount(const Options& o);

}  // namespace orvelt

#endif
