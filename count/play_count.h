// A count as one call: a job in, a report out.
//
// The command resolves its options into a CountJob and loads the part; the
// count plans the runs on the part, plays each through the plug-in call it
// is given, reads what each made into the result model, and finds what the
// writers show beside it (the near misses, what was not counted, the PMI
// check). Everything a writer needs is in the CountReport; nothing here
// reads an option, prints or writes a file.
#ifndef ORVELT_COUNT_PLAY_COUNT_H
#define ORVELT_COUNT_PLAY_COUNT_H

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "count/account.h"
#include "count/count_result.h"
#include "count/drill_chart.h"
#include "count/hole_chart.h"
#include "count/near_misses.h"
#include "count/plan.h"
#include "count/plugin_run.h"
#include "count/pmi_check.h"
#include "count/run_result.h"
#include "hostsim/hostsim.h"

namespace orvelt {

// What to count and how to read the result.
struct CountJob {
    std::string input;                   // names the part in messages
    CountRequest request;                // settings, WCS, offer, angle tolerance
    NearFraction near;                   // what counts as near a rounding boundary
    std::optional<OriginChoice> origin;  // the chart's datum; empty: each WCS's origin
};

// The count of a part: the runs planned, each as played, and what the
// writers show beside them.
struct CountReport {
    CountPlan plan;                       // the runs as planned
    std::vector<PluginRun> runs;          // the same runs, played: the record and results of each
    bool agreed = true;                   // every run's output agreed with its count
    std::vector<NotCounted> not_counted;  // every circle and hole no run counted
    PmiCheck pmi;                         // empty when the part has no dimensions
    // A model's drilling chart: a row per recognised hole, tied to the runs'
    // results (which take its names); empty for a part without holes.
    DrillChart chart;

    // Every run's results, in order: the hole table's rows.
    std::vector<CountResult> Results() const;
    // The objects the selections of every run returned.
    size_t Counted() const;
};

// The plug-in run once on the count's part in WCS `wcs`, by a user who
// answers with `script`.
using RunPlugin = std::function<RunResult(const part::Wcs& wcs, std::vector<hostsim::ScriptStep> script)>;

// Where a count says what it is doing and what it finds wrong.
class CountSink {
public:
    virtual ~CountSink() = default;
    // A step that may take a while begins ("counting along +Z (1 of 3), 12 objects").
    virtual void Step(const std::string& what) = 0;
    // The step ends.
    virtual void Done() = 0;
    // The plug-in's output disagrees with the count read from it: a
    // sentence naming the count, the circle or line and both values.
    virtual void Disagreement(const std::string& what) = 0;
};

// Plans the count of `part` asked by `job`, plays each run through
// `run_plugin`, and reads the results: each named on through one chart for
// every direction, with its datum and near misses. Throws CountError (its
// message naming `job.input`) when the part or the request cannot be counted; what `run_plugin` throws goes
// through.
CountReport PlayCount(const CountJob& job, const part::Part& part, const RunPlugin& run_plugin,
                      CountSink& sink);

// Why a report counted nothing, and what to try.
std::string NothingCounted(const std::string& input, const CountPlan& plan, const part::Part& part);

}  // namespace orvelt

#endif
