// The drilling chart of a model (count/drill_chart.h) as the command writes
// it: the table (CSV or JSON, one row per hole), the summary that opens the
// transcript (the total, the setups, each letter as its callout), and the
// lines where the plug-in's count differs. Every one is written from the
// same rows.
//
// The JSON table reads back (ChartFromJson), so that a count of many files
// can take each file's rows from the child that counted it.
#ifndef ORVELT_REPORT_CHART_TABLE_H
#define ORVELT_REPORT_CHART_TABLE_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "count/drill_chart.h"
#include "count/pmi_check.h"
#include "report/hole_table.h"
#include "report/table_rows.h"

namespace orvelt {

// The CSV table's columns, the unit in the length columns' names (" (mm)").
std::vector<std::string> ChartColumns(const std::string& unit, bool pmi);
// The same columns, each named without the unit and marked when a length.
std::vector<TableColumn> ChartTableColumns(bool pmi);

// Each row's fields, in the order of ChartColumns. `ascii`: callouts and
// tolerances without symbols; `pmi`: the model's dimensions (or null).
std::vector<std::vector<std::string>> ChartFields(const DrillChart& chart, bool ascii, const PmiCheck* pmi);

// The table: CSV (RFC 4180, CRLF, a header) or JSON. The JSON has the
// chart's unit, decimals and setups, its holes (printed values as the CSV,
// exact ones in `exact`), the differences from the count, and the plug-in's
// own counts as the hole table of a part file has them (`counts`).
std::string ChartTable(TableFormat format, const DrillChart& chart, const std::vector<CountResult>& counts,
                       bool ascii = false, const PmiCheck* pmi = nullptr);

// The CSV table as data: its columns and each row's fields (the rows a
// many-file count's per-file counts hand back).
TableRows ChartRows(const DrillChart& chart, bool ascii = false, const PmiCheck* pmi = nullptr);

// The chart as JSON ({"unit", "digits", "setups", "holes", "differences"}),
// and read back from it. ChartFromJson throws std::runtime_error naming the
// member that is missing or of the wrong kind.
nlohmann::ordered_json ChartJson(const DrillChart& chart, bool ascii = false, const PmiCheck* pmi = nullptr);
// A hole's machining as the JSON tables give it: `head` first (what the
// table names its kind by: {"through": true}, {"type": "THRU"}), then its
// sizes and angles, null where it has none.
nlohmann::ordered_json FeaturesJson(nlohmann::ordered_json head, const HoleFeatures& f);
DrillChart ChartFromJson(const nlohmann::ordered_json& json);

// "24 holes in 3 setups: from +Z 14 (A–C), from −Z 8 (D, E), from +X 2 (F); 3 either side".
std::string ChartTotalLine(const DrillChart& chart, bool ascii = false);

// A setup's heading: "from −Z, X along −X, Y along +Y".
std::string SetupLine(const DrillChart& chart, const ChartSetup& setup, bool ascii = false);

// "A: 4 × Ø6.6 THRU ⌴ Ø11 ↧ 6.4" and what else its holes share: the walls,
// either side, the bodies when the chart has several.
std::vector<std::string> LetterLines(const DrillChart& chart, const ChartSetup& setup, bool ascii = false);

// The summary: the total, each setup with its letters, the unit and a datum
// other than each view's origin, under the heading "Drilling chart".
void WriteChartSummary(std::ostream& out, const DrillChart& chart, bool ascii = false);

// The lines where the plug-in's count differs from the chart, under their
// heading; nothing when they agree.
void WriteChartDifferences(std::ostream& out, const DrillChart& chart);

}  // namespace orvelt

#endif
