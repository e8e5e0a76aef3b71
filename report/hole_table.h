// The hole table of one or more counts (orvelt count --table FILE), as a
// drawing's drilling chart gives it: one row per hole with its tag (unique
// across the counts), its position from the chart's datum, its machining and
// callout where the part knows them, its group, its diameters and its circles.
//
//   .csv   RFC 4180 (CRLF line ends, fields quoted where they need it),
//          UTF-8, a header row naming the unit in the length columns
//   .json  the same, nested: counts -> groups -> holes -> circles, with the
//          unrounded values beside the printed ones
//
// Printed values are the report's: the tool's conversion with the count's
// value decimals, so the table and the listing never differ.
#ifndef ORVELT_REPORT_HOLE_TABLE_H
#define ORVELT_REPORT_HOLE_TABLE_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "count/count_result.h"
#include "count/pmi_check.h"
#include "report/table_rows.h"

namespace orvelt {

enum class TableFormat { Csv, Json };

// The format `path` names by its extension (.csv or .json, any case).
std::optional<TableFormat> TableFormatOf(const std::string& path);

// `ascii`: callouts without symbols (--ascii). With the model's PMI (`pmi`
// not null and holding dimensions), each hole also has the ids of the
// dimensions that name it (`pmi`) and their callouts (`tolerance`).
std::string HoleTable(TableFormat format, const std::vector<CountResult>& counts, bool ascii = false,
                      const PmiCheck* pmi = nullptr);

// The counts as the JSON table's `counts` holds them.
nlohmann::ordered_json CountsJson(const std::vector<CountResult>& counts, bool ascii = false,
                                  const PmiCheck* pmi = nullptr);

// The CSV table's columns and rows (HoleTable's CSV is CsvText of them).
TableRows HoleTableRows(const std::vector<CountResult>& counts, bool ascii = false, const PmiCheck* pmi = nullptr);

// The groups of one count as JSON, as the table and the run's record hold them.
nlohmann::ordered_json GroupsJson(const CountResult& count, bool ascii = false);

}  // namespace orvelt

#endif
