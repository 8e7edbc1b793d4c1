#pragma once

// Exact sums of the amounts saved shifts keep as decimal texts, so a month's or a year's money and
// kilograms add up to what the page shows, with no binary rounding on the way.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// An exact running total of decimal texts ("-12.5", "3", "1.25e3"): saved shifts keep their
// amounts as texts so that no sum of them ever rounds. The digits live in base 10^9 chunks
// scaled by the most decimal places seen so far.
class DecimalSum {
 public:
  // Throws std::invalid_argument for anything but an optional minus, digits with an optional
  // point, and an optional exponent; and for texts of absurd size.
  void add(std::string_view text);

  // The total with no exponent and no trailing zeros after the point: "-1234.5", "0".
  std::string text();

 private:
  void normalise();
  void scaleUpTo(int places);

  std::vector<std::int64_t> chunks_;  // least significant first; all but the last in [0, 10^9)
  int places_ = 0;
  int additionsSinceNormalised_ = 0;
};

// `text` (a decimal text as DecimalSum reads it) rounded half away from zero to `places` decimals
// (0 to 12), written with exactly that many decimals and no exponent: ("-597.4999999999992", 2)
// gives "-597.50", ("0.0049", 2) gives "0.00". A zero never carries a minus. Throws
// std::invalid_argument like DecimalSum::add.
std::string roundedDecimalText(std::string_view text, int places);

}  // namespace verimora
