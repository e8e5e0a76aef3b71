// The outputs of a count made from its report (count/play_count.h): the
// transcript, the JSON record and the picture, as the user asked them to be
// presented.
#ifndef ORVELT_REPORT_COUNT_OUTPUTS_H
#define ORVELT_REPORT_COUNT_OUTPUTS_H

#include <ostream>
#include <string>

#include "count/play_count.h"
#include "part/part.h"
#include "report/svg_writer.h"

namespace orvelt {

// How the outputs of a count are shown; none of it changes what is counted.
struct Presentation {
    bool quiet = false;            // the transcript without the tool's listing
    bool labels = false;           // the tool's labels, one a line
    bool trace = false;            // the plug-in's calls into the host
    bool ascii = false;            // callouts without symbols
    bool svg_report_text = false;  // the picture's legend as the report prints it
};

// The transcript: per run its heading, the listing, the labels and trace
// when asked, the summary and the near misses; then the account and the PMI
// check.
void WriteCountText(std::ostream& text, const CountReport& report, const Presentation& shown);

// The count's record, with the same members whatever the number of runs:
// the unit and every group, `runs` (one record per run, each as `orvelt
// run`'s record with the run's direction, WCS and offer), then the account.
std::string CountRecordText(const CountReport& report);

// One picture per run, one below the other; `part` is the part counted and
// `name` names it in the titles.
SvgPicture CountPicture(const CountReport& report, const part::Part& part, const std::string& name,
                        const Presentation& shown);

}  // namespace orvelt

#endif
