/*
 * Checks the validators for a saved shift record, its summary and its payload, and the
 * decimal-text rule that their amounts share with DecimalSum. The tests load the same saved
 * record, break or vary one spot of it through a JSON pointer, and compare the returned fault with
 * an exact message, where nullopt means accepted. Summaries are mostly checked twice, as a parsed
 * value and as serialized text, so that both entry points give the same answer. The last test runs
 * texts through the predicate and the sum side by side, so that neither can become stricter or
 * looser alone.
 */
#include "records/record_values.hpp"

#include "text/decimal_sum.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

namespace verimora {
namespace {

using nlohmann::json;

// A shift exactly as the page saves it, shared with the page's tests.
json savedShift() {
  std::ifstream file(std::string(VERIMORA_TEST_DATA_DIR) + "/saved_shift.json");
  // This expectation does not stop the function. With the file missing, parse then throws on the
  // empty input, and the message here is what explains that failure.
  EXPECT_TRUE(file) << "saved_shift.json is missing";
  return json::parse(file)["record"];
}

// `base` with the member at `pointer` replaced by `value`, or removed when `value` is discarded.
json changed(json base, const char* pointer, json value) {
  const json::json_pointer at(pointer);
  // A discarded value is the removal marker, because null is itself a value under test: a null
  // "expense" is not a number, while an erased "wholeKg" is missing.
  if (value.is_discarded()) {
    // Erasing by key works on objects only, so a removal pointer must name an object member, not
    // an array element.
    base[at.parent_pointer()].erase(at.back());
  } else {
    // Assigning through a pointer creates an absent member. The cases that add "/not" and "/inner"
    // rely on this, but a misspelled pointer would also add a stray member instead of failing.
    base[at] = std::move(value);
  }
  return base;
}

const json kGone = json(json::value_t::discarded);

TEST(RecordValuesTest, AShiftAsThePageSavesItPassesWithOlderAndPlainerForms) {
  const auto record = savedShift();
  EXPECT_EQ(recordSummaryFault(record["summary"]), std::nullopt);
  EXPECT_EQ(recordSummaryTextFault(record["summary"].dump()), std::nullopt);
  EXPECT_EQ(recordPayloadFault(record["payload"]), std::nullopt);

  // Accepted variations: null is allowed for "yieldGap" and "score", amounts may be strings or
  // JSON numbers, "profit" may be negative, and "-0.0" does not count as below zero. The score
  // bounds 0 and 100 are both included.
  const struct {
    const char* name;
    json summary;
  } summaries[] = {
      {"saved before the yield gap was kept",
       changed(changed(record["summary"], "/yieldGap", kGone), "/yieldGapExact", kGone)},
      {"no priced product", changed(record["summary"], "/yieldGap", nullptr)},
      {"an incomplete product record", changed(record["summary"], "/score", nullptr)},
      {"amounts as JSON numbers", changed(changed(record["summary"], "/inputKg", 1000.5), "/profit", -26460)},
      {"a minus zero and an exponent", changed(changed(record["summary"], "/backlessKg", "-0.0"), "/revenue", "1.5e3")},
      {"no customer or crew", changed(changed(record["summary"], "/customer", kGone), "/crew", kGone)},
      {"a score of 0 and members of its own", changed(changed(record["summary"], "/score", 0), "/not", {{"a", 1}})},
      {"a score of 100", changed(record["summary"], "/score", 100)},
  };
  for (const auto& c : summaries) {
    EXPECT_EQ(recordSummaryFault(c.summary), std::nullopt) << c.name;
    EXPECT_EQ(recordSummaryTextFault(c.summary.dump()), std::nullopt) << c.name;
  }
  // Null passes for a row's "entered" and for the result's score, and a payload may have no
  // corrections or an empty list of rows.
  const json payloads[] = {
      changed(record["payload"], "/corrections", kGone),
      changed(record["payload"], "/result/score", nullptr),
      changed(record["payload"], "/result/rows/0/entered", nullptr),
      changed(record["payload"], "/result/rows", json::array()),
  };
  for (const auto& payload : payloads) EXPECT_EQ(recordPayloadFault(payload), std::nullopt) << payload.dump();
}

TEST(RecordValuesTest, EachFaultOfASummaryNamesItsField) {
  const auto summary = savedShift()["summary"];
  // Each case spoils one field of a valid summary, so the expected fault can only come from that
  // field. "score" is stricter than the amounts: the string "96" is refused although amounts may
  // be strings.
  const struct {
    const char* pointer;
    json value;
    const char* fault;
  } cases[] = {
      {"/wholeKg", "abc", "özetteki \"wholeKg\" bir sayı değil"},
      {"/revenue", "abc", "özetteki \"revenue\" bir sayı değil"},
      {"/inputKg", "12,5", "özetteki \"inputKg\" bir sayı değil"},
      {"/purchase", "NaN", "özetteki \"purchase\" bir sayı değil"},
      {"/labor", "", "özetteki \"labor\" bir sayı değil"},
      {"/expense", nullptr, "özetteki \"expense\" bir sayı değil"},
      {"/profit", true, "özetteki \"profit\" bir sayı değil"},
      {"/profit", {{"value", "1"}}, "özetteki \"profit\" bir sayı değil"},
      {"/profit", "1e1234567", "özetteki \"profit\" bir sayı değil"},
      {"/profit", std::string(401, '9'), "özetteki \"profit\" bir sayı değil"},
      {"/wholeKg", kGone, "özetteki \"wholeKg\" eksik"},
      {"/backlessKg", "-0.5", "özetteki \"backlessKg\" sıfırdan küçük olamaz"},
      {"/inputKg", -1, "özetteki \"inputKg\" sıfırdan küçük olamaz"},
      {"/yieldGap", "bozuk", "özetteki \"yieldGap\" bir sayı değil"},
      {"/score", 101, "özetteki \"score\" 0 ile 100 arasında olmalı"},
      {"/score", -1, "özetteki \"score\" 0 ile 100 arasında olmalı"},
      {"/score", "96", "özetteki \"score\" bir sayı değil"},
      {"/score", kGone, "özetteki \"score\" eksik"},
      {"/customer", 7, "özetteki \"customer\" bir metin olmalı"},
      {"/crew", nullptr, "özetteki \"crew\" bir metin olmalı"},
  };
  for (const auto& c : cases) {
    const auto bad = changed(summary, c.pointer, c.value);
    EXPECT_EQ(recordSummaryFault(bad), c.fault) << c.pointer << " = " << c.value.dump();
    EXPECT_EQ(recordSummaryTextFault(bad.dump()), c.fault) << "the stored text of " << c.pointer;
  }
  EXPECT_EQ(recordSummaryFault(json::array()), "özet bir nesne değil");
  EXPECT_EQ(recordSummaryFault(json(std::numeric_limits<double>::infinity())), "özet bir nesne değil");
  // Infinity is tested only as a parsed value, since JSON text cannot carry it and dump would
  // write null in its place.
  EXPECT_EQ(recordSummaryFault(changed(summary, "/profit", std::numeric_limits<double>::infinity())),
            "özetteki \"profit\" bir sayı değil");
  // These parse as JSON but are not objects, so they get a different message from the texts below,
  // which fail to parse.
  for (const char* text : {"[1, 2]", "\"özet\"", "null"})
    EXPECT_EQ(recordSummaryTextFault(text), "özet bir nesne değil");
  // The last text is well formed, but 1e309 overflows a double and the parser rejects it, so the
  // whole text is reported rather than "profit".
  for (const char* text : {"", "{\"inputKg\":", "{} {}", "{\"profit\": 1e309}"}) {
    EXPECT_EQ(recordSummaryTextFault(text), "özet geçerli bir JSON metni değil") << text;
  }
  // A member of a nested object is not the summary's own.
  const auto nested = changed(changed(summary, "/wholeKg", kGone), "/inner", {{"wholeKg", "700"}});
  // "700" survives only inside "inner", so a search for the key at any depth would miss this
  // fault.
  EXPECT_EQ(recordSummaryTextFault(nested.dump()), "özetteki \"wholeKg\" eksik");
}

TEST(RecordValuesTest, EachFaultOfAPayloadNamesItsPath) {
  const auto payload = savedShift()["payload"];
  // Pointers use slashes, while messages use dots and zero-based brackets:
  // "/result/rows/2/entered" is reported as "result.rows[2].entered". The saved record needs at
  // least three rows and one correction, because assigning past the end of an array pads it with
  // nulls. Under "typed" the rule is reversed from the amounts: numbers such as 700 are refused
  // and only strings pass.
  const struct {
    const char* pointer;
    json value;
    const char* fault;
  } cases[] = {
      {"/result/prices/wholeSalesPerKg", "abc", "içerikteki \"result.prices.wholeSalesPerKg\" bir sayı değil"},
      {"/result/prices/backlessPurchasePerKg", "-136",
       "içerikteki \"result.prices.backlessPurchasePerKg\" sıfırdan küçük olamaz"},
      {"/result/prices", kGone, "içerikteki \"result.prices\" eksik"},
      {"/result/wholeKg", "-700", "içerikteki \"result.wholeKg\" sıfırdan küçük olamaz"},
      {"/result/inputKg", kGone, "içerikteki \"result.inputKg\" eksik"},
      {"/result/profit", "kâr", "içerikteki \"result.profit\" bir sayı değil"},
      {"/result/month/loadPerKg", nullptr, "içerikteki \"result.month.loadPerKg\" bir sayı değil"},
      {"/result/month", "ay", "içerikteki \"result.month\" bir nesne olmalı"},
      {"/result/rows/2/entered", -3, "içerikteki \"result.rows[2].entered\" sıfırdan küçük olamaz"},
      {"/result/rows/0/expected", "çok", "içerikteki \"result.rows[0].expected\" bir sayı değil"},
      {"/result/rows/1", 5, "içerikteki \"result.rows[1]\" bir nesne olmalı"},
      {"/result/rows", {{"a", 1}}, "içerikteki \"result.rows\" bir liste olmalı"},
      {"/result/score", 101, "içerikteki \"result.score\" 0 ile 100 arasında olmalı"},
      {"/result", kGone, "içerikteki \"result\" eksik"},
      {"/corrections/0/purchase", "abc", "içerikteki \"corrections[0].purchase\" bir sayı değil"},
      {"/corrections/0/wholePurchasePerKg", "-1",
       "içerikteki \"corrections[0].wholePurchasePerKg\" sıfırdan küçük olamaz"},
      {"/corrections", {{"at", "dün"}}, "içerikteki \"corrections\" bir liste olmalı"},
      {"/typed/amounts/Kemik", 79, "içerikteki \"typed.amounts.Kemik\" bir metin olmalı"},
      {"/typed/amounts", kGone, "içerikteki \"typed.amounts\" eksik"},
      {"/typed/wholeKg", 700, "içerikteki \"typed.wholeKg\" bir metin olmalı"},
      {"/typed", kGone, "içerikteki \"typed\" eksik"},
      {"/note", json::array(), "içerikteki \"note\" bir metin olmalı"},
      {"/standards", nullptr, "içerikteki \"standards\" bir nesne olmalı"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recordPayloadFault(changed(payload, c.pointer, c.value)), c.fault)
        << c.pointer << " = " << c.value.dump();
  }
  EXPECT_EQ(recordPayloadFault(json::array()), "içerik bir nesne değil");
}

// The check and the sums must agree: a text the check takes is one DecimalSum adds.
TEST(RecordValuesTest, DecimalTextsAreThoseTheExactSumReads) {
  // Digits may be missing on one side of the point, as in "3." and ".25", and leading zeros are
  // fine.
  for (const char* text : {"0", "-12.5", "3.", ".25", "1.25e3", "1E-7", "1e+21", "-0", "0007", "1e-399",
                           "123456789012345678901234567890.123456789"}) {
    EXPECT_TRUE(isDecimalText(text)) << text;
    // A fresh sum for each text keeps earlier additions from affecting the result.
    DecimalSum sum;
    EXPECT_NO_THROW(sum.add(text)) << text;
  }
  // The exponent is bounded as well as the syntax: "1e-399" passes above, while "1e-401" and
  // "1e401" are refused here.
  for (const char* text : {"", "-", ".", "+1", "1,5", "1.2.3", "e5", "1e", "1e+", "1 ", " 1", "0x10", "NaN", "Infinity",
                           "1e1234567", "1e999999", "1e-401", "1e401"}) {
    EXPECT_FALSE(isDecimalText(text)) << text;
    DecimalSum sum;
    EXPECT_THROW(sum.add(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace verimora
