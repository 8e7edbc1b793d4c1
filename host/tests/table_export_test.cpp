#include "core/table_export.hpp"

#include "core/host_commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A few shifts as the records page exports them.
json recordsTable() {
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

// A member of the written workbook, read with the system's unzip.
std::string member(const fs::path& workbook, const std::string& name) {
  const std::string command = "unzip -p '" + workbook.string() + "' '" + name + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("unzip did not start");
  std::string text;
  char buffer[4096];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, read);
  return text;
}

class WrittenWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("verimora-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    path = folder / "kayitlar.xlsx";
    writeXlsx(exportTableFromJson(recordsTable()), path);
    sheet = member(path, "xl/worksheets/sheet1.xml");
    styles = member(path, "xl/styles.xml");
    strings = member(path, "xl/sharedStrings.xml");
  }
  void TearDown() override { fs::remove_all(folder); }

  // The number format code of the style a cell uses.
  std::string formatOfCell(const std::string& reference) const {
    std::smatch cell;
    if (!std::regex_search(sheet, cell, std::regex("<c r=\"" + reference + "\" s=\"(\\d+)\""))) return "";
    std::smatch xfs;
    std::regex_search(styles, xfs, std::regex("<cellXfs[^>]*>([\\s\\S]*?)</cellXfs>"));
    std::string list = xfs[1];
    const std::regex formatId("<xf [^>]*numFmtId=\"(\\d+)\"");
    std::sregex_iterator xf(list.begin(), list.end(), formatId), end;
    for (int index = std::stoi(cell[1]); index > 0 && xf != end; --index) ++xf;
    if (xf == end) return "";
    const std::string id = (*xf)[1];
    std::smatch format;
    if (!std::regex_search(styles, format, std::regex("numFmtId=\"" + id + "\" formatCode=\"([^\"]*)\""))) return id;
    return format[1];
  }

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
  // A percent figure becomes the fraction its format shows as 12,3%.
  EXPECT_EQ(valueOfCell("F2"), "0.1225");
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

TEST_F(WrittenWorkbook, NeverWritesAFormula) {
  EXPECT_EQ(sheet.find("<f>"), std::string::npos);
  EXPECT_NE(strings.find("<t>=HYPERLINK(\"http://x\")</t>"), std::string::npos);
  // Text cells are shared strings: the sheet marks them t="s".
  EXPECT_NE(sheet.find("<c r=\"B3\" t=\"s\""), std::string::npos);
}

TEST(CsvExport, IsSemicolonSeparatedWithCommaDecimalsABomAndGuardedText) {
  const std::string expected =
      "\xEF\xBB\xBFTarih;Bayi;Vardiya sayısı;Giriş;Kâr;Marj\r\n"
      "01.10.2025;\"Merkez; Bayi \"\"A\"\"\";1;919,5;-1234,5;12,25\r\n"
      "02.10.2025;\"'=HYPERLINK(\"\"http://x\"\")\";2;1000;;-3,5\r\n"
      ";'+90 555;;;0;\r\n";
  EXPECT_EQ(csvText(exportTableFromJson(recordsTable())), expected);
}

TEST(CsvExport, GuardsEveryFormulaStart) {
  for (const std::string text : {"=1+1", "+1", "-1", "@SUM(A1)", "\tx", "\rx"}) {
    EXPECT_EQ(guardedCsvText(text), "'" + text) << text;
  }
  for (const std::string text : {"", "Merkez", "1-2", "a=b"}) EXPECT_EQ(guardedCsvText(text), text) << text;
}

TEST(ExportTable, RefusesWhatCannotBeWritten) {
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
  EXPECT_NE(refused([](json& t) { t["rows"][0].erase(0); }).find("1. satırı"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["rows"][1][3] = "12,5"; }).find("\"Giriş\" bir sayı değil"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["rows"][0][0] = "2025-13-01"; }).find("bir tarih değil"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["rows"][0][1] = 5; }).find("bir metin değil"), std::string::npos);
  EXPECT_NE(refused([](json& t) { t["columns"][0]["kind"] = "formula"; }), "");
  EXPECT_EQ(refused([](json&) {}), "");
}

TEST(ExportTable, KeepsASheetNameExcelAccepts) {
  json table = recordsTable();
  table["sheet"] = "Ekim 2025 / Aylık [rapor]: vardiyalar ve değerleri";
  EXPECT_EQ(exportTableFromJson(table).sheetName, "Ekim 2025  Aylık rapor vardiyal");
}

TEST(ExportTable, LeavesNoFileWhereItCannotWrite) {
  const fs::path missing = fs::temp_directory_path() / "verimora-no-such-folder" / "x.xlsx";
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
  for (const auto& [format, start] : {std::pair{"xlsx", "UEsD"}, std::pair{"csv", "77u/"}}) {
    const auto reply =
        table.dispatch("export_file", {{"format", format}, {"fileName", "ay"}, {"table", recordsTable()}});
    ASSERT_TRUE(reply.ok()) << reply.error();
    const auto result = json::parse(reply.resultText());
    EXPECT_EQ(result["fileName"], std::string("ay.") + format);
    // "PK" opens a zip (the workbook), the byte order mark the CSV.
    EXPECT_EQ(result["base64"].get<std::string>().substr(0, 4), start);
  }
  const auto refused = table.dispatch("export_file", {{"format", "csv"}, {"table", {{"columns", json::array()}}}});
  EXPECT_FALSE(refused.ok());
}

}  // namespace
}  // namespace verimora
