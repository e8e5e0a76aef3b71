// The real plug-in library, loaded once per test program (vesmar beside the
// program, as orvelt finds it): loading it again for every case would only
// repeat the same work.
#ifndef ORVELT_TESTS_SUPPORT_SHARED_PLUGIN_H
#define ORVELT_TESTS_SUPPORT_SHARED_PLUGIN_H

#include "cli/runner.h"

inline orvelt::Plugin& SharedPlugin() {
    static orvelt::Plugin plugin;
    return plugin;
}

#endif
