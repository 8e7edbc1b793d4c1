#pragma once

// A table the page hands over for export (records, a month, a year), and the two files it
// becomes: an .xlsx workbook and a .csv text as Turkish spreadsheet programs read it.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

class HostCommandTable;

// How a column's cells are written: text, a whole number, an amount with its unit, or a date.
enum class ColumnKind { Text, Integer, Decimal, Kilograms, Money, Percent, Date };

// One column of an export. A number column's cells are written as the page shows them: rounded
// once, half away from zero, from their exact decimal text to the column's decimals; the CSV carries
// that text and the workbook its nearest double, under a number format with as many decimals.
struct ExportColumn {
  static constexpr int kMostDecimals = 6;

  std::string title;
  ColumnKind kind = ColumnKind::Text;
  // Characters, as spreadsheet programs measure column widths.
  double width = 12;
  // Decimals shown in a number column (0 to kMostDecimals); none: the kind's own (money 2, kg 3,
  // integer 0, decimal 2, percent 1). The page sends it as "decimals".
  std::optional<int> decimals;

  // The decimals the column's numbers are rounded to and shown with.
  int shownDecimals() const;
};

// A table as exportTableFromJson checked it; the writers take no other.
struct ExportTable {
  std::string sheetName;
  // Who and what the table is for ("Örnek İşletme", "Kasım 2026 Vardiyaları"): the workbook
  // carries them as its properties and in its printed page header. Either may be empty.
  std::string firm;
  std::string title;
  std::vector<ExportColumn> columns;
  // Each cell is null (left empty), a string, or a number. Numbers come as exact decimal texts
  // ("143267.79122086720867", "-597.4999999999992", "1e-7": any text DecimalSum reads) so that no
  // amount is rounded on its way here, or as finite JSON numbers; percent cells as percent figures
  // (12.34 for 12,34 %); dates as yyyy-mm-dd texts.
  std::vector<std::vector<nlohmann::json>> rows;
};

// Reads the page's description of a table; throws std::invalid_argument, in Turkish, on a table
// that cannot be written (no columns, a row of the wrong length, a cell its column cannot hold).
ExportTable exportTableFromJson(const nlohmann::json& table);

// Writes the workbook to `path`, with numbers written as the C locale writes them whatever the
// process or thread locale; a workbook that fails is removed, never left half written. Throws
// std::runtime_error, in Turkish, when it cannot be written.
void writeXlsx(const ExportTable& table, const std::filesystem::path& path);

// The table as CSV: UTF-8 with a byte order mark, ";" between fields, CRLF line ends, dates as
// dd.mm.yyyy; each number with exactly its column's shown decimals, "," before them and no grouping
// ("-597,50", "700,100" kg, "12,3" for a percent figure), whatever the process locale.
std::string csvText(const ExportTable& table);

// What the page asks to export: the table, the file type and the name it suggests.
struct ExportRequest {
  bool xlsx = true;
  // A bare file name with the type's extension; never a path.
  std::string fileName;
  ExportTable table;
};

// Reads `{"format": "xlsx"|"csv", "fileName": "...", "table": {...}}`; throws
// std::invalid_argument, in Turkish, like exportTableFromJson.
ExportRequest exportRequestFromJson(const nlohmann::json& args);

// Writes the export to `path` as a whole or not at all: a crash leaves the old file or the new one.
void writeExport(const ExportRequest& request, const std::filesystem::path& path);

// The exported file's bytes, for a page that downloads it.
std::string exportBytes(const ExportRequest& request);

// "export_file": the file's name, type and bytes (base64), for the served page to download.
void addExportCommands(HostCommandTable& table);

// A text cell that a spreadsheet program would read as a formula ("=", "+", "-", "@", or a tab
// or carriage return first) gets a leading apostrophe, so it stays text.
std::string guardedCsvText(std::string_view text);

}  // namespace verimora
