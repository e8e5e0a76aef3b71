/*
 * Copies the parsed options field by field: what to count and how goes to the job, how to show it
 * to the presentation. An option that is not copied here does not reach either.
 */
#include "cli/resolve_count.h"

namespace orvelt {

ResolvedCount ResolveCount(const Options& o) {
    ResolvedCount count;
    CountJob& job = count.job;
    job.input = o.input;
    job.request.settings = o.settings;
    job.request.wcs = o.wcs;
    job.request.select = o.select;
    job.request.angle_tolerance = o.angle_tolerance;
    job.near = o.near;
    job.origin = o.origin;
    Presentation& shown = count.presentation;
    shown.quiet = o.quiet;
    shown.labels = o.labels;
    shown.trace = o.trace;
    shown.ascii = o.ascii;
    shown.svg_report_text = o.svg_report_text;
    return count;
}

}  // namespace orvelt
