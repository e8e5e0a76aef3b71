// One side's view of the host declarations, as comparable text: function
// types (mangled), record layouts and constant values.
#ifndef ORVELT_TESTS_HOSTSIM_DECLS_TABLE_H
#define ORVELT_TESTS_HOSTSIM_DECLS_TABLE_H

#include <map>
#include <string>

namespace hostsim_test {

using DeclTable = std::map<std::string, std::string>;

// From the plug-in's declarations (host/host_api.h).
DeclTable PluginSideDecls();

}  // namespace hostsim_test

#endif
