// The count report written to the host's listing window.
#ifndef ORVELT_CORE_REPORT_H
#define ORVELT_CORE_REPORT_H

#include "grouping.h"

// Receives one chunk of report text (Shift-JIS, NUL-terminated). The chunk
// boundaries are part of the format: one sink call per chunk.
typedef void (*ReportSink)(const char* chunk, void* context);

// Emits the header, one line per group of d_grp, the totals line (n selected,
// i_unproc unprocessed) and the footer. Reads i_val_digits and i_use_z.
void WriteReport(const GroupTable& d_grp, int n, int i_unproc, ReportSink sink, void* context);

#endif
