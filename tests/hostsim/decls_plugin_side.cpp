// The plug-in's declarations of the host, seen from the test (this file
// only; hostsim itself never includes them).
#include <cstddef>
#include <string>
#include <typeinfo>

#include "decls_table.h"
#include "host/host_api.h"

namespace hostsim_test {

DeclTable PluginSideDecls() {
    DeclTable t;
#include "decls_table.inc"
    return t;
}

}  // namespace hostsim_test
