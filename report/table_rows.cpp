/*
 * Turns a table of printed texts into CSV or JSON and reads the JSON back. In CSV the unit is
 * folded into the header names, while the JSON keeps the unit and each column's length flag apart,
 * so a table read back can still build its header. Reading checks the shape of the whole document
 * as it goes.
 */
#include "report/table_rows.h"

namespace orvelt {

using Json = nlohmann::ordered_json;

// A quote inside the text is doubled, so 1/4" becomes "1/4""".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

void CsvLine(const std::vector<std::string>& fields, std::string* csv) {
    for (std::size_t i = 0; i < fields.size(); ++i) *csv += (i ? "," : "") + CsvField(fields[i]);
    *csv += "\r\n";
}

}  // namespace

std::string CsvText(const TableRows& table) {
    // The leading space and brackets belong to the unit, so a table without one leaves its length
    // columns' names bare.
    const std::string unit = table.unit.empty() ? "" : " (" + table.unit + ")";
    std::vector<std::string> header;
    for (const TableColumn& c : table.columns) header.push_back(c.name + (c.length ? unit : ""));
    std::string csv;
    CsvLine(header, &csv);
    for (const auto& row : table.rows) CsvLine(row, &csv);
    return csv;
}

Json TableRowsJson(const TableRows& table) {
    Json columns = Json::array();
    for (const TableColumn& c : table.columns) columns.push_back({{"name", c.name}, {"length", c.length}});
    return {{"unit", table.unit}, {"columns", columns}, {"rows", table.rows}};
}

// The table is cleared before the first check, so a failed read can leave it partly filled but
// never mixed with earlier rows.
bool TableRowsFromJson(const Json& json, TableRows* table) {
    *table = TableRows();
    // Each contains() must precede its lookup: operator[] on a const object needs the key to
    // exist.
    if (!json.is_object() || !json.contains("unit") || !json["unit"].is_string() || !json.contains("columns") ||
        !json["columns"].is_array() || !json.contains("rows") || !json["rows"].is_array())
        return false;
    table->unit = json["unit"].get<std::string>();
    for (const Json& c : json["columns"]) {
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || !c.contains("length") ||
            !c["length"].is_boolean())
            return false;
        table->columns.push_back({c["name"].get<std::string>(), c["length"].get<bool>()});
    }
    for (const Json& r : json["rows"]) {
        // The columns are read first because their number is the width required here: with two
        // columns, a row of three fails the read.
        if (!r.is_array() || r.size() != table->columns.size()) return false;
        std::vector<std::string> row;
        for (const Json& field : r) {
            if (!field.is_string()) return false;
            row.push_back(field.get<std::string>());
        }
        table->rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace orvelt
