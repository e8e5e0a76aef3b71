// The stand-in host's own declarations must match the plug-in's exactly:
// same function types, record layouts and constants.
#include <cstddef>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "decls_table.h"
#include "hostsim/uf_decls.h"

namespace {

hostsim_test::DeclTable HostSideDecls() {
    hostsim_test::DeclTable t;
#include "decls_table.inc"
    return t;
}

TEST(Declarations, HostAndPluginAgree) {
    hostsim_test::DeclTable host = HostSideDecls(), plugin = hostsim_test::PluginSideDecls();
    ASSERT_EQ(host.size(), plugin.size());
    for (const auto& entry : host) EXPECT_EQ(plugin[entry.first], entry.second) << entry.first;
}

}  // namespace
