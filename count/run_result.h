// What one run of the plug-in made, as the stand-in host recorded it.
#ifndef ORVELT_COUNT_RUN_RESULT_H
#define ORVELT_COUNT_RUN_RESULT_H

#include "hostsim/hostsim.h"

namespace orvelt {

struct RunResult {
    hostsim::Record record;   // what the plug-in did, audit included
    int unload_answer = 0;    // what ufusr_ask_unload returned
};

}  // namespace orvelt

#endif
