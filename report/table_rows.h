// A table as data: its columns and a row of printed texts per line. The
// hole table's CSV is written from it, and a many-file count's per-file
// counts hand theirs back as JSON, so that the whole count writes one table
// with one header from the rows themselves, never from CSV read back.
#ifndef ORVELT_REPORT_TABLE_ROWS_H
#define ORVELT_REPORT_TABLE_ROWS_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvelt {

struct TableColumn {
    std::string name;     // "diameter"
    bool length = false;  // a length: its header names the table's unit, "diameter (mm)"
};

struct TableRows {
    std::string unit;  // of the length columns; "" when the part states none
    std::vector<TableColumn> columns;
    std::vector<std::vector<std::string>> rows;  // one text per column
};

// RFC 4180: CRLF line ends, a field quoted when it holds a comma, a quote or
// a line end; the header names the unit in the length columns.
std::string CsvText(const TableRows& table);

// One CSV field, quoted where it must be.
std::string CsvField(const std::string& text);

// The rows as JSON ({"unit", "columns": [{"name", "length"}], "rows"}) and
// back; false when `json` is not such a document (then *table is unusable).
nlohmann::ordered_json TableRowsJson(const TableRows& table);
bool TableRowsFromJson(const nlohmann::ordered_json& json, TableRows* table);

}  // namespace orvelt

#endif
