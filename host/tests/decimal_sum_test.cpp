/*
 * Checks decimal arithmetic done on text: summing number strings, and rounding one to a given
 * count of places. Results are compared as strings, so spelling counts: sums drop trailing zeros,
 * rounded values keep them, and a zero result carries no minus sign.
 */
#include "text/decimal_sum.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace verimora {
namespace {

// Starts a fresh sum per call, so table rows cannot affect each other; an empty list reads "0".
std::string total(std::initializer_list<const char*> texts) {
  DecimalSum sum;
  for (const char* text : texts) sum.add(text);
  return sum.text();
}

TEST(DecimalSumTest, AddsDecimalTextsExactly) {
  const struct {
    // Only points at its backing array, which lives as long as the table because the rows are
    // brace-initialised in place.
    std::initializer_list<const char*> texts;
    const char* expected;
  } cases[] = {
      {{}, "0"},
      {{"0.1", "0.2"}, "0.3"},
      {{"1.50", "2.50"}, "4"},
      {{"-0.000"}, "0"},
      {{"5", "-5"}, "0"},
      {{"-12.5"}, "-12.5"},
      {{"3", "-12.5", "0.25"}, "-9.25"},
      // A later text with more places rescales what was added before.
      {{"999999999", "1", "0.000000000000000000001"}, "1000000000.000000000000000000001"},
      {{"123456789012345678.99", "0.01"}, "123456789012345679"},
      {{"-999999999.999999999", "-0.000000001"}, "-1000000000"},
      {{"1e3", "2.5E-2", "-1e+2"}, "900.025"},
      {{".5", "5."}, "5.5"},
      {{"0005", "-0"}, "5"},
  };
  for (const auto& row : cases) {
    std::string shown;
    for (const char* text : row.texts) shown += std::string(text) + " ";
    EXPECT_EQ(total(row.texts), row.expected) << shown;
  }
}

TEST(DecimalSumTest, KeepsCountingAfterReadingTheTotal) {
  DecimalSum sum;
  sum.add("-3.5");
  EXPECT_EQ(sum.text(), "-3.5");
  sum.add("1");
  EXPECT_EQ(sum.text(), "-2.5");
  sum.add("2.5");
  EXPECT_EQ(sum.text(), "0");
  // A year of shifts with carries far past one chunk.
  for (int i = 0; i < 9000; ++i) sum.add("999999999.999");
  // The sum stood at 0 before the loop, so this is 9000 × 999999999.999 = 9000000000000 − 9, with
  // the decimals gone.
  EXPECT_EQ(sum.text(), "8999999999991");
}

TEST(DecimalSumTest, RefusesWhatIsNotADecimal) {
  // A plus sign is refused in front of the number, though an exponent may have one; "1e999999" is
  // well formed but refused for its size.
  for (const char* bad : {"", "-", ".", "1,5", " 1", "1 ", "+1", "1e", "1e+", "0x10", "NaN", "Infinity", "1.2.3",
                          "1e999999", "1e-999999"}) {
    DecimalSum sum;
    EXPECT_THROW(sum.add(bad), std::invalid_argument) << '"' << bad << '"';
  }
}

// Ties go outward on both sides: 2.5 gives 3, -2.5 gives -3. As a double, the forty-decimal row
// would become 2.5 and wrongly round to 3.
TEST(DecimalSumTest, RoundsHalfAwayFromZeroToTheShownPlaces) {
  const struct {
    const char* text;
    int places;
    const char* expected;
  } cases[] = {
      {"-597.4999999999992", 2, "-597.50"},
      {"143267.7912208672086720867208672087328", 2, "143267.79"},
      {"0.005", 2, "0.01"},
      {"-0.005", 2, "-0.01"},
      {"0.0049999999999999999999999999999999999999", 2, "0.00"},
      {"-0.004", 2, "0.00"},
      {"999.995", 2, "1000.00"},
      {"-9.9995", 3, "-10.000"},
      {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},
      {"12", 3, "12.000"},
      {"1.25e3", 1, "1250.0"},
      {"5e-3", 2, "0.01"},
      {"700.1", 3, "700.100"},
      // nlohmann writes small JSON numbers with a padded exponent.
      {"1e-07", 3, "0.000"},
      {"-2.5e-1", 0, "0"},
      // Forty decimals, a hair under the half.
      {"2.4999999999999999999999999999999999999999", 0, "2"},
      {"-0.0050000000000000000000000000000000000000", 2, "-0.01"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(roundedDecimalText(row.text, row.places), row.expected) << row.text << " to " << row.places;
  }
  EXPECT_THROW(roundedDecimalText("abc", 2), std::invalid_argument);
  // The text is a valid number, so the throw comes from the 13 places.
  EXPECT_THROW(roundedDecimalText("1", 13), std::invalid_argument);
}

}  // namespace
}  // namespace verimora
