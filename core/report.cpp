// The count report: header, one line per group, totals, footer. Every chunk
// goes to the sink on its own; the listing window shows them back to back.
#include "report.h"

#include "round_digits.h"
#include "settings.h"
#include "texts.h"

#include <string>

namespace {

void AppendInt(std::string& out, long long v) { out += std::to_string(v); }

void Emit(const std::string& chunk, ReportSink sink, void* context) { sink(chunk.c_str(), context); }

}  // namespace

void WriteReport(const GroupTable& d_grp, int n, int i_unproc, ReportSink sink, void* context) {
    Emit("\nOrvelt ==========================================\n\n", sink, context);

    std::string chunk;
    for (size_t g = 0; g < d_grp.size(); ++g) {
        const GroupRow& row = d_grp[g];
        size_t len = row.size();

        // "%d 同形数 %.f 重複数 %.f 同心数 %d "
        chunk.clear();
        AppendInt(chunk, static_cast<long long>(g) + 1);
        chunk += " " TXT_SAME_SHAPE " ";
        AppendFixed(chunk, len > 0 ? row[0] : 0.0, 0);
        chunk += " " TXT_DUPLICATE " ";
        AppendFixed(chunk, len > 1 ? row[1] : 0.0, 0);
        chunk += " " TXT_CONCENTRIC " ";
        AppendInt(chunk, static_cast<long long>(len / 2) - 1);
        chunk += ' ';
        Emit(chunk, sink, context);

        for (size_t k = 2; k + 1 < len; k += 2) {
            // "直径 %.*f "
            chunk.assign(TXT_DIAMETER " ");
            AppendFixed(chunk, row[k], i_val_digits);
            chunk += ' ';
            Emit(chunk, sink, context);
            if (i_use_z > 0) {
                // "Z %.*f "
                chunk.assign("Z ");
                AppendFixed(chunk, row[k + 1], i_val_digits);
                chunk += ' ';
                Emit(chunk, sink, context);
            }
        }
        Emit("\n", sink, context);
    }

    // "選択数 %d 未処理数 %d\n"
    chunk.assign(TXT_SELECTED " ");
    AppendInt(chunk, n);
    chunk += " " TXT_UNPROCESSED " ";
    AppendInt(chunk, i_unproc);
    chunk += '\n';
    Emit(chunk, sink, context);

    Emit("\n========================================\n", sink, context);
}
