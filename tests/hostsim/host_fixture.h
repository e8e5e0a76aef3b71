// Shared set-up for the stand-in host tests: a small part and a run that is
// already inside UF_initialize.
#ifndef ORVELT_TESTS_HOSTSIM_HOST_FIXTURE_H
#define ORVELT_TESTS_HOSTSIM_HOST_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/part_objects.h"
#include "hostsim/errors.h"
#include "hostsim/hostsim.h"
#include "hostsim/uf_decls.h"

namespace hostsim_test {

// Circles 11 and 14, circular edge 12, linear edge 13.
inline hostsim::Session SmallSession() {
    hostsim::Session s;
    s.part.name = "plate";
    s.part.objects = {Circle(11, 10, 20, 0, 3.3), Edge(12, orvelt::part::kCircularEdge),
                      Edge(13, orvelt::part::kLinearEdge), Circle(14, 1, 2, 3, -2)};
    return s;
}

inline bool AuditHas(const hostsim::Record& r, const std::string& piece) {
    for (const std::string& a : r.audit)
        if (a.find(piece) != std::string::npos) return true;
    return false;
}

inline std::string AuditText(const hostsim::Record& r) {
    std::string all;
    for (const std::string& a : r.audit) all += a + "\n";
    return all;
}

// Begins a run of `session` and initialises the interface; TearDown-less:
// each test ends the run itself to look at the audit.
class HostRun : public ::testing::Test {
protected:
    void Start(const hostsim::Session& session = SmallSession(),
               hostsim::RunOptions options = hostsim::RunOptions()) {
        hostsim::Begin(session, options);
        ASSERT_EQ(UF_initialize(), 0);
    }
    // Terminates and ends the run; the audit must be clean.
    const hostsim::Record& FinishClean() {
        EXPECT_EQ(UF_terminate(), 0);
        const hostsim::Record& r = hostsim::End();
        EXPECT_TRUE(r.audit.empty()) << AuditText(r);
        return r;
    }
};

}  // namespace hostsim_test

#endif
