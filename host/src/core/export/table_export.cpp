/*
 * Turns a JSON description of a table into a checked ExportTable, and that into an .xlsx workbook
 * or a CSV text. exportRequestFromJson cleans the file name and passes the table to
 * exportTableFromJson, which tests each cell against its column; exportBytes then runs csvText or
 * writeXlsx. The writers index cells by column and read them as the checked type, so the parsing
 * has to come first. Cells keep their exact text until a writer rounds them through shownTextOf,
 * which makes both files carry the same figures. The bytes leave either through writeExport to a
 * path or through the "export_file" command as base64.
 */
#include "export/table_export.hpp"

#include "backup/backup_file.hpp"
#include "bridge/host_commands.hpp"
#include "platform/file_system.hpp"
#include "platform/numeric_locale.hpp"
#include "text/decimal_sum.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace verimora {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The kind names accepted in the page's JSON. kindNamed compares them exactly, so "KG" is refused
// while "kg" is found. A new ColumnKind needs an entry here as well as its cases in shownDecimals
// and numberFormatOf.
constexpr std::array<std::pair<std::string_view, ColumnKind>, 7> kKinds{{
    {"text", ColumnKind::Text},
    {"integer", ColumnKind::Integer},
    {"decimal", ColumnKind::Decimal},
    {"kg", ColumnKind::Kilograms},
    {"money", ColumnKind::Money},
    {"percent", ColumnKind::Percent},
    {"date", ColumnKind::Date},
}};

ColumnKind kindNamed(const std::string& name) {
  for (const auto& [key, kind] : kKinds) {
    if (key == name) return kind;
  }
  throw std::invalid_argument("Dışa aktarılacak sütun türü tanınmıyor: " + name);
}

// The fixed shape matters beyond validation: writeRows and csvCell cut year, month and day out of
// the text at offsets 0, 5 and 8, which holds only for ten characters in this layout. The regex is
// static, so it is compiled once, on the first call.
bool isIsoDate(const std::string& text) {
  static const std::regex date(R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01]))");
  return std::regex_match(text, date);
}

// Excel refuses these in a sheet name, and names longer than 31 characters.
// The firm and the title: optional single-line texts, short enough for a printed header (a
// workbook's header holds 255 characters in all).
std::string headingTextOf(const json& table, const char* key) {
  // A missing key and an explicit null both mean "no heading" and give an empty text, which
  // writeHeading then leaves out; a value of another type is an error.
  const auto found = table.find(key);
  if (found == table.end() || found->is_null()) return "";
  if (!found->is_string()) throw std::invalid_argument("Dışa aktarılacak tablonun başlık bilgisi okunamadı");
  std::string text;
  for (const char character : found->get_ref<const std::string&>()) {
    // Line breaks, tabs and other control characters become spaces, so the heading stays on one
    // line. The cast comes first because a plain char may be signed, and the bytes of "ş" would
    // then compare as below 0x20.
    text += static_cast<unsigned char>(character) < 0x20 ? ' ' : character;
  }
  // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx), so "ş"
  // counts once. At the limit, two texts of 100, the four characters of "&L" and "&C" and the 15
  // of the page part make 219, which leaves 36 of the header's 255 for the ampersands that
  // headerText doubles.
  const auto characters = std::count_if(text.begin(), text.end(),
                                        [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
  if (characters > 100) throw std::invalid_argument("Dışa aktarılacak tablonun başlık bilgisi çok uzun");
  return text;
}

std::string sheetNameOf(const std::string& wanted) {
  std::string name;
  for (const char c : wanted) {
    if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) name += c;
  }
  if (name.empty()) name = "Tablo";
  // Cut on a character boundary: a UTF-8 continuation byte never starts the cut-off part.
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    // The first test skips continuation bytes, so the counter moves only where a character starts.
    // When the 32nd one starts, `at` is its first byte, and the cut before it keeps 31 whole
    // characters.
    if ((static_cast<unsigned char>(name[at]) & 0xC0) != 0x80 && ++characters > 31) return name.substr(0, at);
  }
  return name;
}

// The cell's exact decimal text: as the page wrote it, or for a JSON number nlohmann's shortest
// round-trip form, which it writes without the C library and so without the process locale.
std::string exactTextOf(const json& cell) { return cell.is_string() ? cell.get<std::string>() : cell.dump(); }

// The number as the page shows it: rounded half away from zero, from its exact text, to the column's
// decimals ("-597.4999999999992" in a money column gives "-597.50"). Throws std::invalid_argument
// for a text that is not a decimal.
std::string shownTextOf(const json& cell, const ExportColumn& column) {
  return roundedDecimalText(exactTextOf(cell), column.shownDecimals());
}

// The double the sheet stores for a shown text, read without the locale; a percent figure becomes
// the fraction that its format shows (12.3 is stored as 0.123). Empty beyond a double's range.
std::optional<double> sheetValueOf(const std::string& shown, ColumnKind kind) {
  // Moving the point by an exponent keeps the one rounding that from_chars does exact.
  const std::string text = kind == ColumnKind::Percent ? shown + "e-2" : shown;
  double value = 0;
  // from_chars reports a number outside a double's range as an error code and stops early at a
  // character it cannot read, so both the code and the end position are tested before the value is
  // used.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Refuses a cell that its column cannot hold, naming the row counted from one and the column's
// title. The writers rely on this: they call get_ref<const std::string&> and std::stoi on text and
// date cells without testing them again. Null passes in every kind of column and is written as an
// empty cell.
void checkCell(const json& cell, const ExportColumn& column, std::size_t row) {
  const auto refuse = [&](const std::string& why) {
    throw std::invalid_argument("Dışa aktarılacak tablonun " + std::to_string(row + 1) + ". satırında \"" +
                                column.title + "\" " + why);
  };
  if (cell.is_null()) return;
  switch (column.kind) {
    case ColumnKind::Text:
      if (!cell.is_string()) refuse("bir metin değil");
      return;
    case ColumnKind::Date:
      if (!cell.is_string() || !isIsoDate(cell.get<std::string>())) refuse("bir tarih değil");
      return;
    default: {
      // A JSON number must be finite here because exactTextOf dumps it, and nlohmann writes NaN
      // and infinity as "null". Whether a string is a number is left to shownTextOf, which throws
      // when it is not.
      if (!cell.is_string() && !(cell.is_number() && std::isfinite(cell.get<double>()))) refuse("bir sayı değil");
      std::string shown;
      try {
        shown = shownTextOf(cell, column);
      } catch (const std::invalid_argument&) {
        refuse("bir sayı değil");
      }
      // Tested outside the try block on purpose of order: refuse throws std::invalid_argument too,
      // and inside the block the handler would replace "too large" with "not a number". The limit
      // is the workbook's double, but it applies to a CSV export as well, since the table is
      // checked before the format matters.
      if (!sheetValueOf(shown, column.kind)) refuse("çok büyük");
    }
  }
}

// The sheet's format for a column, with as many decimals as the page shows; empty for text.
std::string numberFormatOf(const ExportColumn& column) {
  const int decimals = column.shownDecimals();
  // One zero per decimal makes the sheet show trailing zeros: three decimals give "#,##0.000",
  // under which 700.1 appears with all three. With no decimals the point is left out too.
  const std::string fraction = decimals > 0 ? "." + std::string(static_cast<std::size_t>(decimals), '0') : "";
  switch (column.kind) {
    case ColumnKind::Integer:
    case ColumnKind::Decimal:
      return "#,##0" + fraction;
    case ColumnKind::Kilograms:
      // The unit stands in quotation marks inside the format code, so it is shown as literal text
      // while the cell itself stays a number that can be summed.
      return "#,##0" + fraction + "\" kg\"";
    case ColumnKind::Money:
      return "#,##0" + fraction + "\" TL\"";
    case ColumnKind::Percent:
      // A "%" in a format code shows the stored value times one hundred, which is why sheetValueOf
      // stores the fraction: 12.3 is kept as 0.123 and "0.0%" shows 12.3 again.
      return "0" + fraction + "%";
    case ColumnKind::Date:
      return "dd.mm.yyyy";
    case ColumnKind::Text:
      break;
  }
  return "";
}

// Turns a library error code into an exception, so that a failed step reaches the catch block in
// writeXlsx, which closes the workbook and removes the file.
void check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string("Excel dosyası yazılamadı (") + what + "): " + lxw_strerror(error));
  }
}

// A page header's text is a small language of its own: "&" starts a code, "&&" is the character.
std::string headerText(const std::string& text) {
  // "A&B" becomes "A&&B"; with a single "&" the header would read "&B" as a code (bold) and lose
  // the letter.
  std::string escaped;
  for (const char character : text) {
    escaped += character;
    if (character == '&') escaped += '&';
  }
  return escaped;
}

void writeHeading(lxw_workbook* workbook, lxw_worksheet* sheet, const ExportTable& table) {
  // The library copies the texts; it only takes them as non-const.
  std::string title = table.title;
  std::string firm = table.firm;
  lxw_doc_properties properties{};
  // A null pointer leaves the property out of the document. The strings behind the pointers have
  // to live until workbook_set_properties returns, which the two locals above ensure.
  properties.title = title.empty() ? nullptr : title.data();
  properties.company = firm.empty() ? nullptr : firm.data();
  check(workbook_set_properties(workbook, &properties), "belge bilgileri");
  // Left the firm, in the middle the title, right the page: the way a printed report is headed.
  std::string header;
  if (!table.firm.empty()) header += "&L" + headerText(table.firm);
  if (!table.title.empty()) header += "&C" + headerText(table.title);
  // "&P" and "&N" are header codes for the page number and the number of pages, filled in when the
  // sheet is printed. This part is added even when firm and title are both empty.
  header += "&RSayfa &P / &N";
  check(worksheet_set_header(sheet, header.c_str()), "sayfa başlığı");
}

// Puts the titles in sheet row 0 and table row r in sheet row r + 1. The formats made here belong
// to the workbook, which frees them when it is closed, so nothing is released in this function.
void writeRows(lxw_workbook* workbook, lxw_worksheet* sheet, const ExportTable& table) {
  lxw_format* header = workbook_add_format(workbook);
  format_set_bold(header);
  format_set_bg_color(header, 0xE8EEF2);
  format_set_bottom(header, LXW_BORDER_THIN);
  format_set_text_wrap(header);

  // One entry per column, null for text, so that formats[column] can be used with the same index
  // as table.columns in the cell loop.
  std::vector<lxw_format*> formats;
  for (std::size_t column = 0; column < table.columns.size(); ++column) {
    const auto& definition = table.columns[column];
    lxw_format* format = nullptr;
    if (const std::string code = numberFormatOf(definition); !code.empty()) {
      format = workbook_add_format(workbook);
      format_set_num_format(format, code.c_str());
    }
    formats.push_back(format);
    const auto index = static_cast<lxw_col_t>(column);
    // The format set on the column also covers cells that are left empty, so a number typed there
    // later looks like its neighbours. The title cell is not affected, as it carries its own
    // format.
    check(worksheet_set_column(sheet, index, index, definition.width, format), "sütun genişliği");
    check(worksheet_write_string(sheet, 0, index, definition.title.c_str(), header), "başlık");
  }
  worksheet_freeze_panes(sheet, 1, 0);

  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    const auto sheetRow = static_cast<lxw_row_t>(row + 1);
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
      const json& cell = table.rows[row][column];
      if (cell.is_null()) continue;
      const auto index = static_cast<lxw_col_t>(column);
      const ExportColumn& definition = table.columns[column];
      const ColumnKind kind = definition.kind;
      if (kind == ColumnKind::Text) {
        // Written as a string cell: a spreadsheet never evaluates it, whatever it starts with.
        check(worksheet_write_string(sheet, sheetRow, index, cell.get_ref<const std::string&>().c_str(), nullptr),
              "metin");
      } else if (kind == ColumnKind::Date) {
        const auto& text = cell.get_ref<const std::string&>();
        // Fixed offsets are enough because isIsoDate has accepted the text: "2026-11-05" gives
        // 2026, 11 and 5. The three zeros are hour, minute and second.
        lxw_datetime date{
            std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)), 0, 0, 0};
        check(worksheet_write_datetime(sheet, sheetRow, index, &date, formats[column]), "tarih");
      } else {
        // The value shown on screen, not the exact amount behind it: a sum of the sheet's cells then
        // matches a sum of what the user saw.
        const auto value = sheetValueOf(shownTextOf(cell, definition), kind);
        // exportTableFromJson has already refused a number this large, so this can only stop a
        // table that was filled in some other way; it also keeps an empty optional from being
        // dereferenced below.
        if (!value) {
          throw std::runtime_error("Excel dosyası yazılamadı: \"" + definition.title +
                                   "\" sütununda çok büyük bir sayı var");
        }
        check(worksheet_write_number(sheet, sheetRow, index, *value, formats[column]), "sayı");
      }
    }
  }
  // The filter range runs from the title row to the last data row; the last sheet row equals
  // rows.size() because the titles take row 0. The subtraction needs at least one column, which
  // exportTableFromJson requires.
  if (!table.rows.empty()) {
    check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.rows.size()),
                               static_cast<lxw_col_t>(table.columns.size() - 1)),
          "süzgeç");
  }
}

// Quotes a field that contains the separator, a quotation mark or a line break, and doubles the
// marks inside it: a;"b" becomes "a;""b""". Other fields pass through unchanged.
std::string csvField(std::string text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvCell(const json& cell, const ExportColumn& column) {
  const ColumnKind kind = column.kind;
  if (cell.is_null()) return "";
  // The apostrophe is added before the quoting, so it ends up inside the quotation marks as part
  // of the field's text. In the other order the guard would see the opening mark instead of the
  // first character, and find nothing to guard.
  if (kind == ColumnKind::Text) return csvField(guardedCsvText(cell.get_ref<const std::string&>()));
  if (kind == ColumnKind::Date) {
    const auto& text = cell.get_ref<const std::string&>();
    return text.substr(8, 2) + "." + text.substr(5, 2) + "." + text.substr(0, 4);
  }
  // Numbers skip guardedCsvText: "-597,50" starts with a minus sign, and an apostrophe would turn
  // the amount into text. Replacing the point is enough for the Turkish form, as the rounded text
  // has no grouping.
  std::string text = shownTextOf(cell, column);
  for (auto& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

}  // namespace

int ExportColumn::shownDecimals() const {
  // Decimals sent by the page win over the kind's default, even for an integer column. Both
  // writers round through this value, and numberFormatOf builds its zeros from it, so the figures
  // and their format agree.
  if (decimals) return *decimals;
  switch (kind) {
    case ColumnKind::Kilograms:
      return 3;
    case ColumnKind::Money:
    case ColumnKind::Decimal:
      return 2;
    case ColumnKind::Percent:
      return 1;
    case ColumnKind::Integer:
    case ColumnKind::Text:
    case ColumnKind::Date:
      break;
  }
  return 0;
}

// Columns are read before rows, because each row is measured and checked against them. The cells
// are stored as they came, unrounded; a single bad cell refuses the whole table.
ExportTable exportTableFromJson(const json& table) {
  if (!table.is_object()) throw std::invalid_argument("Dışa aktarılacak tablo okunamadı");
  ExportTable result;
  const auto name = table.find("sheet");
  result.sheetName = sheetNameOf(name != table.end() && name->is_string() ? name->get<std::string>() : "");
  result.firm = headingTextOf(table, "firm");
  result.title = headingTextOf(table, "title");
  const auto columns = table.find("columns");
  if (columns == table.end() || !columns->is_array() || columns->empty()) {
    throw std::invalid_argument("Dışa aktarılacak tablonun sütunu yok");
  }
  for (const auto& column : *columns) {
    if (!column.is_object() || !column.contains("title") || !column["title"].is_string()) {
      throw std::invalid_argument("Dışa aktarılacak tablonun bir sütun başlığı okunamadı");
    }
    ExportColumn parsed;
    parsed.title = column["title"].get<std::string>();
    parsed.kind = kindNamed(column.value("kind", std::string("text")));
    const double width = column.value("width", 12.0);
    // A width outside 4 to 80 is replaced by the default, not moved to the nearest limit: 100
    // gives 12, not 80.
    parsed.width = width >= 4 && width <= 80 ? width : 12;
    if (const auto decimals = column.find("decimals"); decimals != column.end() && !decimals->is_null()) {
      // The range is tested on the JSON value before it is narrowed to int, so 4294967298 is
      // refused instead of possibly wrapping to 2. A value written as 2.0 is refused too, since it
      // is not a JSON integer.
      if (!decimals->is_number_integer() || *decimals < 0 || *decimals > ExportColumn::kMostDecimals) {
        throw std::invalid_argument("Dışa aktarılacak tablonun \"" + parsed.title +
                                    "\" sütununda ondalık basamak sayısı 0 ile " +
                                    std::to_string(ExportColumn::kMostDecimals) + " arasında olmalı");
      }
      parsed.decimals = decimals->get<int>();
    }
    result.columns.push_back(std::move(parsed));
  }
  const auto rows = table.find("rows");
  if (rows == table.end() || !rows->is_array()) throw std::invalid_argument("Dışa aktarılacak tablonun satırları yok");
  // A sheet holds 1 048 576 rows, one of them the heading.
  if (rows->size() >= 1'048'576) throw std::invalid_argument("Dışa aktarılacak tablo bir sayfaya sığmıyor");
  for (std::size_t row = 0; row < rows->size(); ++row) {
    const auto& cells = (*rows)[row];
    // The exact length lets the writers use row[column] for every column without a bounds check;
    // an empty cell has to be sent as null, not left out.
    if (!cells.is_array() || cells.size() != result.columns.size()) {
      throw std::invalid_argument("Dışa aktarılacak tablonun " + std::to_string(row + 1) +
                                  ". satırı sütun sayısına uymuyor");
    }
    for (std::size_t column = 0; column < cells.size(); ++column) checkCell(cells[column], result.columns[column], row);
    result.rows.push_back(cells.get<std::vector<json>>());
  }
  return result;
}

void writeXlsx(const ExportTable& table, const fs::path& path) {
  // libxlsxwriter writes every number (cells, widths, margins) with printf, which under a Turkish
  // LC_NUMERIC gives "16,7": spreadsheet programs then refuse the file.
  const ScopedCNumericLocale numbersAsInC;
  lxw_workbook* workbook = workbook_new(platform::utf8Path(path).c_str());
  if (workbook == nullptr) throw std::runtime_error("Excel dosyası oluşturulamadı: " + platform::utf8Path(path));
  try {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table.sheetName.c_str());
    if (sheet == nullptr) throw std::runtime_error("Excel sayfası oluşturulamadı");
    writeHeading(workbook, sheet, table);
    writeRows(workbook, sheet, table);
  } catch (...) {
    // Closing is what frees the workbook's memory, so it is needed on failure as well. It may also
    // write a file at the path, which is why the removal comes after it.
    workbook_close(workbook);
    std::error_code ignored;
    fs::remove(path, ignored);
    throw;
  }
  const lxw_error closed = workbook_close(workbook);
  // The workbook is already freed at this point, even though closing failed, so it must not be
  // closed a second time; only the file is left to clean up.
  if (closed != LXW_NO_ERROR) {
    std::error_code ignored;
    fs::remove(path, ignored);
    throw std::runtime_error(std::string("Excel dosyası yazılamadı: ") + lxw_strerror(closed));
  }
}

std::string csvText(const ExportTable& table) {
  // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding; without it they
  // may read Turkish letters in the system's code page.
  std::string text = "\xEF\xBB\xBF";
  // Joins fields without escaping them, so each one has to come through csvField or csvCell first.
  const auto line = [&text](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += ';';
      text += fields[i];
    }
    text += "\r\n";
  };
  std::vector<std::string> fields;
  for (const auto& column : table.columns) fields.push_back(csvField(guardedCsvText(column.title)));
  line(fields);
  for (const auto& row : table.rows) {
    fields.clear();
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
      fields.push_back(csvCell(row[column], table.columns[column]));
    }
    line(fields);
  }
  return text;
}

namespace {

// Whatever could make the suggested name a path or trouble a file system is left out.
std::string fileNameOf(const std::string& wanted, bool xlsx) {
  // For an .xlsx export, "../x:1" first loses "/" and ":" and becomes "..x1", then loses its
  // leading dots, and ends as "x1.xlsx". A name with nothing left becomes "verimora" plus the
  // extension.
  std::string name;
  for (const char c : wanted) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) continue;
    name += c;
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  if (name.size() > 120) name.resize(120);
  const std::string extension = xlsx ? ".xlsx" : ".csv";
  if (name.empty()) name = "verimora";
  // The extension follows the chosen format, whatever the page suggested: "rapor.csv" for a
  // workbook becomes "rapor.csv.xlsx", while "rapor.xlsx" is left alone. The length test keeps the
  // subtraction in compare from wrapping around.
  if (name.size() < extension.size() ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    name += extension;
  }
  return name;
}

// Packs three bytes into 24 bits and writes them as four digits of six bits. A last group of one
// or two bytes is padded with "=", so the length is a multiple of four: "A" (65) gives the digits
// 16 and 16, "QQ==".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    // The casts keep bytes of 0x80 and above positive; sign extension would otherwise set the high
    // bits of the group and spoil the digits before them.
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

}  // namespace

ExportRequest exportRequestFromJson(const json& args) {
  if (!args.is_object()) throw std::invalid_argument("Dışa aktarma isteği okunamadı");
  const std::string format = args.value("format", std::string());
  if (format != "xlsx" && format != "csv") {
    throw std::invalid_argument("Dışa aktarma biçimi xlsx ya da csv olmalı");
  }
  ExportRequest request;
  request.xlsx = format == "xlsx";
  const auto name = args.find("fileName");
  request.fileName = fileNameOf(name != args.end() && name->is_string() ? name->get<std::string>() : "", request.xlsx);
  const auto table = args.find("table");
  if (table == args.end()) throw std::invalid_argument("Dışa aktarılacak tablo yok");
  request.table = exportTableFromJson(*table);
  return request;
}

void writeExport(const ExportRequest& request, const fs::path& path) {
  // The bytes are complete before writeFileAtomically is entered, so an export that fails while
  // being built never touches the file at `path`.
  writeFileAtomically(path, exportBytes(request), request.xlsx ? "Excel dosyası" : "CSV dosyası");
}

std::string exportBytes(const ExportRequest& request) {
  if (!request.xlsx) return csvText(request.table);
  // The library writes workbooks to files only: one of our own in a folder of our own.
  std::random_device random;
  const fs::path folder = fs::temp_directory_path() / ("verimora-export-" + std::to_string(random()));
  // Stands before the try block: if the folder cannot be created, this throws and there is nothing
  // to clean up yet.
  fs::create_directory(folder);
  const fs::path path = folder / "tablo.xlsx";
  try {
    writeXlsx(request.table, path);
    std::string bytes;
    {
      // Closed before the folder goes: Windows removes no file that is still open.
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(folder);
    return bytes;
  } catch (...) {
    std::error_code ignored;
    // The overload with an error code does not throw for a file system error, so a failed clean-up
    // cannot take the place of the exception that is rethrown below.
    fs::remove_all(folder, ignored);
    throw;
  }
}

void addExportCommands(HostCommandTable& table) {
  table.add(
      "export_file",
      [](const json& args) {
        const auto request = exportRequestFromJson(args);
        // The bytes travel as base64 because the reply is JSON, whose strings hold text, while a
        // workbook is a binary ZIP archive. The name returned is the one fileNameOf cleaned. The
        // handler catches nothing, so a refused table leaves it as an exception.
        return CommandReply::resolve(
            {{"fileName", request.fileName},
             {"contentType", request.xlsx ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                                          : "text/csv; charset=utf-8"},
             {"base64", base64(exportBytes(request))}});
      },
      CommandWork::Background);
}

std::string guardedCsvText(std::string_view text) {
  // "=1+1" becomes "'=1+1". The empty test comes first because front() has no defined result on an
  // empty text. The workbook needs no such mark, since its string cells are not evaluated.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    return "'" + std::string(text);
  }
  return std::string(text);
}

}  // namespace verimora
