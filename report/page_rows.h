// What the 3D page shows of a count: the chart's rows with where each hole
// is on the model, the sides holes are drilled from, the datums, and the
// near misses and PMI findings on each hole. The one place that reads the
// count for the page (html_page.h draws what this gives).
#ifndef ORVELT_REPORT_PAGE_ROWS_H
#define ORVELT_REPORT_PAGE_ROWS_H

#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/play_count.h"
#include "count/pmi_check.h"
#include "part/part.h"
#include "report/html_page.h"

namespace orvelt {

// The page of the counts of `part` (every run's, in order). `ascii`:
// callouts without symbols. The page's mesh is the part's.
Page PageOf(const part::Part& part, const std::vector<CountResult>& counts, const PmiCheck& pmi,
            const std::string& title, const std::string& subtitle, bool ascii);

// The page of a count's report: every run's holes, `name` its title.
Page PageOfCount(const CountReport& report, const part::Part& part, const std::string& name, bool ascii);

// "from +Z" for a direction within 1e-6 of a coordinate axis, else
// "from (0, -0.5, 0.866)": the side a viewer of `toward` stands on.
std::string SideName(const double toward[3]);

}  // namespace orvelt

#endif
