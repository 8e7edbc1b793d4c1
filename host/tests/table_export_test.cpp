/*
 * Checks how a JSON table turns into an xlsx workbook and CSV text, and how an export command
 * returns either one. Most workbook checks go through a fixture that writes a real file, unpacks
 * it with unzip and searches the raw XML with regular expressions, so expected strings carry XML
 * escapes such as &quot;. The CSV checks compare text directly. A list of sample numbers drives
 * both outputs, under the locale the process started with and under a Turkish one. The locale is
 * shared by the whole process, so a guard object puts it back when a test leaves its scope, early
 * or not.
 */
#include "export/table_export.hpp"

#include "bridge/host_commands.hpp"
#include "platform/numeric_locale.hpp"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A few shifts as the records page exports them.
json recordsTable() {
  // Data row 0 lands in sheet row 2, because the heading takes row 1. The cells mix strings, JSON
  // numbers and nulls on purpose, so both number forms and the empty cell are covered.
  return json::parse(R"json({
    "sheet": "Kayıtlar",
    "columns": [
      {"title": "Tarih", "kind": "date", "width": 12},
      {"title": "Bayi", "kind": "text", "width": 24},
      {"title": "Vardiya sayısı", "kind": "integer"},
      {"title": "Giriş", "kind": "kg"},
      {"title": "Kâr", "kind": "money", "width": 16},
      {"title": "Marj", "kind": "percent"}
    ],
    "rows": [
      ["2025-10-01", "Merkez; Bayi \"A\"", 1, "919.5", "-1234.5", "12.25"],
      ["2025-10-02", "=HYPERLINK(\"http://x\")", 2, 1000, null, "-3.5"],
      [null, "+90 555", null, null, "0", null]
    ]
  })json");
}

// The process locale of a Turkish desktop, as GTK sets it, for as long as it lives.
class TurkishProcessLocale {
 public:
  // The string that setlocale returns may be overwritten by the next call, so it is copied into
  // previous_ before the body switches the locale.
  TurkishProcessLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    // setlocale returns null and changes nothing when the locale is not installed.
    installed_ = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  }
  ~TurkishProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  // A copy would restore the locale a second time, at a moment nobody expects.
  TurkishProcessLocale(const TurkishProcessLocale&) = delete;
  TurkishProcessLocale& operator=(const TurkishProcessLocale&) = delete;

  // Whether it took effect: the C library then writes a decimal comma.
  bool writesDecimalComma() const { return installed_ && printed(1.5) == "1,5"; }

  // Goes through snprintf because its decimal separator follows the calling thread's C locale. It
  // is static so that another thread can call it without touching the guard.
  static std::string printed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
  }

 private:
  std::string previous_;
  bool installed_ = false;
};

constexpr char kNoTurkishLocale[] = "tr_TR.UTF-8 is not installed here (scripts/setup generates it)";

// A member of the written workbook, read with the system's unzip.
std::string member(const fs::path& workbook, const std::string& name) {
  const std::string command = "unzip -p '" + workbook.string() + "' '" + name + "'";
  // pclose runs as the deleter, so the pipe is closed on each way out, including an exception from
  // append. Only standard output is read and the exit status is not looked at: a member that is
  // not in the archive comes back as an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("unzip did not start");
  std::string text;
  char buffer[4096];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, read);
  return text;
}

// Holds one workbook per test. The query methods search the strings loaded by the latest write(),
// not the file, so a test that changes the table must call write() again before asking about
// cells.
class WrittenWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder. Tests
    // within one process can reuse the name because TearDown removes it.
    folder = fs::temp_directory_path() / ("verimora-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    path = folder / "kayitlar.xlsx";
    write(recordsTable());
  }
  void TearDown() override { fs::remove_all(folder); }

  // Replaces the workbook at the same path, then reloads the three XML parts. The order matters:
  // reading first would leave the strings describing the previous table.
  void write(const json& table) {
    writeXlsx(exportTableFromJson(table), path);
    sheet = member(path, "xl/worksheets/sheet1.xml");
    styles = member(path, "xl/styles.xml");
    strings = member(path, "xl/sharedStrings.xml");
  }

  // The number format code of the style a cell uses.
  std::string formatOfCell(const std::string& reference) const {
    // Follows the chain cell, style index, format id, format code. A cell with s="3" uses the
    // fourth xf entry, whose numFmtId then leads to the formatCode. The result is empty if the
    // cell is absent or has no style right after its reference.
    std::smatch cell;
    if (!std::regex_search(sheet, cell, std::regex("<c r=\"" + reference + "\" s=\"(\\d+)\""))) return "";
    std::smatch xfs;
    // The search is limited to cellXfs because style sheets also keep xf entries under
    // cellStyleXfs, and counting those would shift the index. [\s\S] is used since a dot does not
    // match line breaks here.
    std::regex_search(styles, xfs, std::regex("<cellXfs[^>]*>([\\s\\S]*?)</cellXfs>"));
    std::string list = xfs[1];
    // The iterator keeps references to both the searched text and the regex, so list and formatId
    // must be named variables that outlive it.
    const std::regex formatId("<xf [^>]*numFmtId=\"(\\d+)\"");
    std::sregex_iterator xf(list.begin(), list.end(), formatId), end;
    for (int index = std::stoi(cell[1]); index > 0 && xf != end; --index) ++xf;
    if (xf == end) return "";
    const std::string id = (*xf)[1];
    std::smatch format;
    // Asking for formatCode right after the id skips the xf entries, which carry numFmtId too.
    // Built-in formats need no definition in the file, so for those the bare id is returned.
    if (!std::regex_search(styles, format, std::regex("numFmtId=\"" + id + "\" formatCode=\"([^\"]*)\""))) return id;
    return format[1];
  }

  // The cell's type attribute; a number has none.
  std::string typeOfCell(const std::string& reference) const {
    std::smatch cell;
    // An absent cell also gives an empty string, so an empty type proves a number only together
    // with a check of the value.
    if (!std::regex_search(sheet, cell, std::regex("<c r=\"" + reference + "\"[^>]*? t=\"([^\"]*)\""))) return "";
    return cell[1];
  }

  // Returns the raw content of the v element, past a formula if there is one. For a text cell that
  // is an index into the shared strings, not the text.
  std::string valueOfCell(const std::string& reference) const {
    std::smatch cell;
    if (!std::regex_search(sheet, cell,
                           std::regex("<c r=\"" + reference + "\"[^>]*>(?:<f>[^<]*</f>)?<v>([^<]*)</v>"))) {
      return "";
    }
    return cell[1];
  }

  fs::path folder;
  fs::path path;
  std::string sheet;
  std::string styles;
  std::string strings;
};

TEST_F(WrittenWorkbook, KeepsNumbersAsNumbersWithTurkishUnitsAndDatesAsDates) {
  EXPECT_EQ(valueOfCell("D2"), "919.5");
  EXPECT_EQ(formatOfCell("D2"), "#,##0.000&quot; kg&quot;");
  EXPECT_EQ(valueOfCell("E2"), "-1234.5");
  EXPECT_EQ(formatOfCell("E2"), "#,##0.00&quot; TL&quot;");
  // A percent figure, rounded as shown (12,3%), becomes the fraction its format shows.
  EXPECT_EQ(valueOfCell("F2"), "0.123");
  EXPECT_EQ(formatOfCell("F2"), "0.0%");
  EXPECT_EQ(valueOfCell("C3"), "2");
  EXPECT_EQ(formatOfCell("C3"), "#,##0");
  // 1 October 2025 is day 45931 of the spreadsheet calendar.
  EXPECT_EQ(valueOfCell("A2"), "45931");
  EXPECT_EQ(formatOfCell("A2"), "dd.mm.yyyy");
  // An empty cell is left out; zero is written.
  EXPECT_EQ(sheet.find("r=\"A4\""), std::string::npos);
  EXPECT_EQ(valueOfCell("E4"), "0");
}

// The filter range A1:F4 is the heading plus three rows over six columns. The width pattern leaves
// its closing quote off, so a stored width with further digits still matches.
TEST_F(WrittenWorkbook, HasItsHeadingFrozenWidthsAndAFilter) {
  EXPECT_NE(strings.find("<t>Tarih</t>"), std::string::npos);
  EXPECT_NE(strings.find("<t>Kâr</t>"), std::string::npos);
  EXPECT_NE(sheet.find("state=\"frozen\""), std::string::npos);
  EXPECT_NE(sheet.find("ySplit=\"1\""), std::string::npos);
  EXPECT_NE(sheet.find("<col min=\"2\" max=\"2\" width=\"24"), std::string::npos);
  EXPECT_NE(sheet.find("<autoFilter ref=\"A1:F4\"/>"), std::string::npos);
  EXPECT_NE(member(path, "xl/workbook.xml").find("name=\"Kayıtlar\""), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(path.string() + ".yaziliyor")));
}

// Writes a second time with firm and title set. In the header &L, &C and &R pick the left, centre
// and right part, &P is the page and &N the page count; inside XML each ampersand appears as
// &amp;.
TEST_F(WrittenWorkbook, NamesTheFirmAndTitleInItsPropertiesAndPrintedHeader) {
  json table = recordsTable();
  table["firm"] = "Ağaç & Üzüm Piliç";
  table["title"] = "Kasım 2026 Vardiyaları";
  write(table);
  EXPECT_NE(member(path, "docProps/app.xml").find("<Company>Ağaç &amp; Üzüm Piliç</Company>"), std::string::npos);
  EXPECT_NE(member(path, "docProps/core.xml").find("<dc:title>Kasım 2026 Vardiyaları</dc:title>"), std::string::npos);
  // "&&" is the ampersand itself; a lone one would start a header code.
  EXPECT_NE(sheet.find("<oddHeader>&amp;LAğaç &amp;&amp; Üzüm Piliç&amp;CKasım 2026 Vardiyaları&amp;RSayfa "
                       "&amp;P / &amp;N</oddHeader>"),
            std::string::npos)
      << sheet;
}

TEST_F(WrittenWorkbook, NeverWritesAFormula) {
  // The text keeps its leading equals sign and gets no apostrophe, unlike in the CSV, because a
  // shared string is not evaluated.
  EXPECT_EQ(sheet.find("<f>"), std::string::npos);
  EXPECT_NE(strings.find("<t>=HYPERLINK(\"http://x\")</t>"), std::string::npos);
  // Text cells are shared strings: the sheet marks them t="s".
  EXPECT_NE(sheet.find("<c r=\"B3\" t=\"s\""), std::string::npos);
}

// Amounts as the page holds them, one column each: the exact text or JSON number handed over, and
// what the user sees, which the CSV carries and the sheet stores under a format with as many decimals.
struct ShownNumber {
  json column;
  json cell;
  const char* csv;
  const char* sheet;  // the decimal whose nearest double the sheet stores
  const char* format;
};

// Position i in this list is also column i of the table, CSV field i and the cell's letter. Halves
// round away from zero, on the decimal text: "1.005" must give 1,01, though its nearest double
// lies just below and would give 1,00. The forty-decimal case is the reverse: it stays under the
// half and gives 56, where its double would be the same as that of 1234.565. A value that rounds
// to zero loses its minus sign.
const std::vector<ShownNumber>& shownNumbers() {
  static const std::vector<ShownNumber> cases = {
      {{{"kind", "money"}, {"width", 16.7}}, "319888", "319888,00", "319888", "#,##0.00&quot; TL&quot;"},
      {{{"kind", "money"}}, "-597.4999999999992", "-597,50", "-597.5", "#,##0.00&quot; TL&quot;"},
      {{{"kind", "money"}},
       "143267.7912208672086720867208672087328",
       "143267,79",
       "143267.79",
       "#,##0.00&quot; TL&quot;"},
      // Forty decimals.
      {{{"kind", "money"}},
       "-1234.5649999999999999999999999999999999999999",
       "-1234,56",
       "-1234.56",
       "#,##0.00&quot; TL&quot;"},
      // A JSON number is rounded from the text it was written as, not from the double behind it.
      {{{"kind", "money"}}, 1234.565, "1234,57", "1234.57", "#,##0.00&quot; TL&quot;"},
      {{{"kind", "money"}}, "-0.004", "0,00", "0", "#,##0.00&quot; TL&quot;"},
      {{{"kind", "money"}}, "-2.675", "-2,68", "-2.68", "#,##0.00&quot; TL&quot;"},
      {{{"kind", "kg"}}, "700.1", "700,100", "700.1", "#,##0.000&quot; kg&quot;"},
      {{{"kind", "kg"}}, "1e-7", "0,000", "0", "#,##0.000&quot; kg&quot;"},
      {{{"kind", "kg"}}, 919.5, "919,500", "919.5", "#,##0.000&quot; kg&quot;"},
      {{{"kind", "kg"}}, "1.25E3", "1250,000", "1250", "#,##0.000&quot; kg&quot;"},
      {{{"kind", "kg"}, {"decimals", 0}}, "1499.5", "1500", "1500", "#,##0&quot; kg&quot;"},
      // Percent cells are percent figures; the sheet keeps the fraction that "0.0%" shows.
      {{{"kind", "percent"}}, "12.34", "12,3", "0.123", "0.0%"},
      {{{"kind", "percent"}}, "-3.45", "-3,5", "-0.035", "0.0%"},
      {{{"kind", "percent"}}, 12.25, "12,3", "0.123", "0.0%"},
      {{{"kind", "decimal"}, {"decimals", 1}}, "87.25", "87,3", "87.3", "#,##0.0"},
      {{{"kind", "decimal"}}, "1.005", "1,01", "1.01", "#,##0.00"},
      {{{"kind", "integer"}}, "2.5", "3", "3", "#,##0"},
      {{{"kind", "integer"}}, 40, "40", "40", "#,##0"},
  };
  return cases;
}

json shownNumbersTable() {
  // The explicit json::array calls make rows a list holding one empty row; nested braces alone
  // could be read differently.
  json table = {{"sheet", "Sayılar"}, {"columns", json::array()}, {"rows", json::array({json::array()})}};
  for (std::size_t i = 0; i < shownNumbers().size(); ++i) {
    json column = shownNumbers()[i].column;
    column["title"] = "s" + std::to_string(i);
    table["columns"].push_back(column);
    table["rows"][0].push_back(shownNumbers()[i].cell);
  }
  return table;
}

// A number as a spreadsheet program reads it from the sheet: digits and a point, nothing else.
std::optional<double> sheetNumber(const std::string& text) {
  double value = 0;
  // from_chars ignores the locale. Given "87,3" it stops at the comma, so end is not the end of
  // the text and the result is empty rather than 87.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

TEST_F(WrittenWorkbook, HoldsTheNumbersShownOnScreenAsNumbersWhateverTheLocale) {
  for (const bool turkish : {false, true}) {
    SCOPED_TRACE(turkish ? "process locale tr_TR.UTF-8" : "process locale as started");
    // Declared inside the loop, so the old locale returns at the end of the pass and also when an
    // ASSERT leaves the test.
    std::optional<TurkishProcessLocale> locale;
    if (turkish) {
      locale.emplace();
      ASSERT_TRUE(locale->writesDecimalComma()) << kNoTurkishLocale;
    }
    // The workbook is written anew in each pass, after the locale is set, so that its numbers are
    // formatted under that locale.
    write(shownNumbersTable());
    const std::string csv = csvText(exportTableFromJson(shownNumbersTable()));
    // Skips the byte order mark and the heading line.
    const std::string csvRow = csv.substr(csv.find("\r\n") + 2);
    std::vector<std::string> fields;
    // A plain split is enough because number fields are never quoted here, and their decimal mark
    // is a comma, not the separator. With "319888,00" the first end is 9 and the next field starts
    // at 10.
    for (std::size_t at = 0, end; at < csvRow.size(); at = end + 1) {
      end = csvRow.find_first_of(";\r", at);
      fields.push_back(csvRow.substr(at, end - at));
      if (csvRow[end] == '\r') break;
    }
    ASSERT_EQ(fields.size(), shownNumbers().size()) << csv;

    for (std::size_t i = 0; i < shownNumbers().size(); ++i) {
      const auto& number = shownNumbers()[i];
      // One letter per column, so the list can grow to 26 cases at most.
      const std::string reference = std::string(1, static_cast<char>('A' + i)) + "2";
      SCOPED_TRACE(reference + " " + number.cell.dump());
      EXPECT_EQ(fields[i], number.csv);
      EXPECT_EQ(typeOfCell(reference), "");
      const auto stored = sheetNumber(valueOfCell(reference));
      if (!stored) {
        ADD_FAILURE() << "not a number: <v>" << valueOfCell(reference) << "</v>";
        continue;
      }
      // Compares doubles, not text, so a longer spelling of the same double passes too.
      EXPECT_EQ(*stored, sheetNumber(number.sheet).value());
      EXPECT_EQ(formatOfCell(reference), number.format);
    }

    const std::regex width("width=\"([^\"]*)\"");
    int widths = 0;
    for (std::sregex_iterator found(sheet.begin(), sheet.end(), width), end; found != end; ++found, ++widths) {
      EXPECT_TRUE(sheetNumber((*found)[1]).has_value()) << (*found)[0];
    }
    // Without this, a sheet with no widths would pass the loop unchecked.
    EXPECT_GT(widths, 0);
    std::smatch margins;
    ASSERT_TRUE(std::regex_search(sheet, margins, std::regex("<pageMargins [^>]*>")));
    EXPECT_EQ(margins.str().find(','), std::string::npos) << margins.str();

    // The bridge's JSON reads and writes numbers without the locale too.
    EXPECT_EQ(json::parse("[1.5]")[0].get<double>(), 1.5);
    EXPECT_EQ(json(0.1).dump(), "0.1");
  }
}

TEST(ScopedCNumericLocale, WritesPointsOnItsOwnThreadOnlyAndGivesTheLocaleBack) {
  TurkishProcessLocale locale;
  ASSERT_TRUE(locale.writesDecimalComma()) << kNoTurkishLocale;
  {
    const ScopedCNumericLocale numbers;
    EXPECT_EQ(TurkishProcessLocale::printed(1.5), "1.5");
    // Texts for people stay Turkish.
    EXPECT_STREQ(nl_langinfo(MON_1), "Ocak");
    std::string elsewhere;
    // Runs while the scoped locale is still active on the main thread, and the join comes before
    // elsewhere is read.
    std::thread([&elsewhere] { elsewhere = TurkishProcessLocale::printed(1.5); }).join();
    EXPECT_EQ(elsewhere, "1,5");
  }
  EXPECT_EQ(TurkishProcessLocale::printed(1.5), "1,5");
}

TEST(CsvExport, IsSemicolonSeparatedWithCommaDecimalsABomAndGuardedText) {
  // The second row shows both steps on one cell: an apostrophe goes before the equals sign, then
  // the field is quoted with its inner quotes doubled. Negative amounts get no apostrophe, because
  // only text is guarded.
  const std::string expected =
      "\xEF\xBB\xBFTarih;Bayi;Vardiya sayısı;Giriş;Kâr;Marj\r\n"
      "01.10.2025;\"Merkez; Bayi \"\"A\"\"\";1;919,500;-1234,50;12,3\r\n"
      "02.10.2025;\"'=HYPERLINK(\"\"http://x\"\")\";2;1000,000;;-3,5\r\n"
      ";'+90 555;;;0,00;\r\n";
  EXPECT_EQ(csvText(exportTableFromJson(recordsTable())), expected);
}

TEST(CsvExport, GuardsEveryFormulaStart) {
  for (const std::string text : {"=1+1", "+1", "-1", "@SUM(A1)", "\tx", "\rx"}) {
    EXPECT_EQ(guardedCsvText(text), "'" + text) << text;
  }
  // Only the first character counts, so an operator further in leaves the text alone, as does an
  // empty text.
  for (const std::string text : {"", "Merkez", "1-2", "a=b"}) EXPECT_EQ(guardedCsvText(text), text) << text;
}

TEST(ExportTable, RefusesWhatCannotBeWritten) {
  // Applies one change to a fresh table and returns the refusal message, or an empty string if the
  // table was accepted. Another exception type is not caught and fails the test.
  const auto refused = [](const std::function<void(json&)>& change) {
    json table = recordsTable();
    change(table);
    try {
      exportTableFromJson(table);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_NE(refused([](json& t) { t["columns"] = json::array(); }), "");
  // Messages count data rows from one, so index 0 is reported as row 1.
  EXPECT_NE(refused([](json& t) { t["rows"][0].erase(0); }).find("1. satırı"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["rows"][1][3] = "12,5"; }).find("\"Giriş\" bir sayı değil"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["rows"][0][0] = "2025-13-01"; }).find("bir tarih değil"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["rows"][0][1] = 5; }).find("bir metin değil"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["columns"][0]["kind"] = "formula"; }), "");
  EXPECT_NE(refused([](json& t) { t["columns"][4]["decimals"] = 7; }).find("\"Kâr\" sütununda ondalık"),
            std::string::npos);
  EXPECT_NE(refused([](json& t) { t["columns"][4]["decimals"] = "2"; }), "");
  // Well formed, but beyond the largest double, about 1.8e308.
  EXPECT_NE(refused([](json& t) { t["rows"][0][4] = "1e350"; }).find("\"Kâr\" çok büyük"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["firm"] = 5; }).find("başlık bilgisi"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["title"] = std::string(101, 'a'); }).find("çok uzun"), std::string::npos);
  // Counted in letters, not bytes: eighty Turkish letters are a name, not too long.
  EXPECT_EQ(refused([](json& t) {
              std::string name;
              // Each of these letters takes two bytes in UTF-8, so the name is 160 bytes long.
              for (int letter = 0; letter < 80; ++letter) name += "ş";
              t["firm"] = name;
            }),
            "");
  // The unchanged table must pass; otherwise the refusals above could come from the table itself
  // instead of the change.
  EXPECT_EQ(refused([](json&) {}), "");
}

TEST(ExportTable, KeepsASheetNameExcelAccepts) {
  json table = recordsTable();
  table["sheet"] = "Ekim 2025 / Aylık [rapor]: vardiyalar ve değerleri";
  // Slash, brackets and colon are dropped while the spaces around them stay, hence the double
  // space. The rest is cut at 31 characters, counted as letters: the dotless ı makes it 32 bytes.
  EXPECT_EQ(exportTableFromJson(table).sheetName, "Ekim 2025  Aylık rapor vardiyal");
}

TEST(ExportTable, LeavesNoFileWhereItCannotWrite) {
  const fs::path missing = fs::temp_directory_path() / "verimora-no-such-folder" / "x.xlsx";
  // The missing parent folder is not created. A failed write is a runtime_error, whereas a bad
  // table is an invalid_argument.
  EXPECT_THROW(writeXlsx(exportTableFromJson(recordsTable()), missing), std::runtime_error);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

}  // namespace
}  // namespace verimora

namespace verimora {
namespace {

TEST(ExportRequest, KeepsTheSuggestedNameAFileNameWithItsType) {
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"format", "xlsx"}, {"fileName", "Ekim 2025 Raporu.xlsx"}}, "Ekim 2025 Raporu.xlsx"},
      {{{"format", "csv"}, {"fileName", "kayıtlar"}}, "kayıtlar.csv"},
      {{{"format", "xlsx"}, {"fileName", "../../etc/passwd"}}, "etcpasswd.xlsx"},
      {{{"format", "csv"}, {"fileName", "a\nb:c*?.csv"}}, "abc.csv"},
      {{{"format", "xlsx"}}, "verimora.xlsx"},
  };
  // Each case is copied, since the list is const and the table still has to be added.
  for (auto [args, expected] : cases) {
    args["table"] = recordsTable();
    EXPECT_EQ(exportRequestFromJson(args).fileName, expected) << args.dump();
  }
  json pdf = {{"format", "pdf"}, {"table", recordsTable()}};
  EXPECT_THROW(exportRequestFromJson(pdf), std::invalid_argument);
}

TEST(ExportRequest, TheServedPageGetsTheFileItWouldHaveSaved) {
  HostCommandTable table;
  addExportCommands(table);
  // Four base64 characters encode exactly three bytes, so these prefixes depend on nothing that
  // follows them in the file.
  for (const auto& [format, start] : {std::pair{"xlsx", "UEsD"}, std::pair{"csv", "77u/"}}) {
    const auto reply =
        table.dispatch("export_file", {{"format", format}, {"fileName", "ay"}, {"table", recordsTable()}});
    ASSERT_TRUE(reply.ok()) << reply.error();
    const auto result = json::parse(reply.resultText());
    EXPECT_EQ(result["fileName"], std::string("ay.") + format);
    // "PK" opens a zip (the workbook), the byte order mark the CSV.
    EXPECT_EQ(result["base64"].get<std::string>().substr(0, 4), start);
  }
  // A table without columns comes back as a failed reply; dispatch does not let the exception
  // through.
  const auto refused = table.dispatch("export_file", {{"format", "csv"}, {"table", {{"columns", json::array()}}}});
  EXPECT_FALSE(refused.ok());
}

}  // namespace
}  // namespace verimora
