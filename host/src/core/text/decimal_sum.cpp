/*
 * Adds decimal texts in integer arithmetic, so no digit of a total is lost. add parses a text into
 * a digit string, brings it and the running total to the same number of decimal places, and adds
 * it to chunks_ in nine-digit pieces, letting the chunks drift out of range. normalise settles the
 * carries; scaleUpTo and text call it first because they need settled chunks. roundedDecimalText
 * borrows the parser for one value and then rounds its characters.
 */
#include "text/decimal_sum.hpp"

#include <cctype>
#include <stdexcept>

namespace verimora {

namespace {

constexpr std::int64_t kBase = 1'000'000'000;
constexpr int kBaseDigits = 9;
// Far beyond any amount of a shift; keeps a hostile exponent from asking for gigabytes.
constexpr int kMostDigits = 400;
// Each addition moves a chunk by less than 10^9, so 10^9 of them stay well inside int64.
constexpr int kAdditionsBetweenCarries = 1'000'000'000 / 2;

std::invalid_argument notADecimal(std::string_view text) {
  // Appended to, not prefixed: GCC 12 warns wrongly about a literal put before a string (its -Wrestrict).
  std::string message(1, '"');
  message.append(text.substr(0, 40)).append("\" bir ondalık sayı değil");
  return std::invalid_argument(message);
}

}  // namespace

void DecimalSum::add(std::string_view text) {
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  std::string digits;
  const auto readDigits = [&] {
    std::size_t count = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      digits += text[at++];
      ++count;
    }
    return count;
  };
  const std::size_t wholeDigits = readDigits();
  std::size_t fractionDigits = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fractionDigits = readDigits();
  }
  // One side of the point may be empty, so ".5" and "5." pass while "-" and "." do not.
  if (wholeDigits + fractionDigits == 0) throw notADecimal(text);
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negativeExponent = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t first = at;
    // A seventh exponent digit is left unread and so refused by the end-of-text test below, which
    // keeps exponent small.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - first < 6) {
      exponent = exponent * 10 + (text[at++] - '0');
    }
    if (at == first) throw notADecimal(text);
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) throw notADecimal(text);

  // Decimal places once the exponent is applied: "1.25e3" has 2 - 3 = -1, so 125 gains one zero
  // and becomes 1250 with 0 places. The size test precedes any padding, and these refusals all
  // come before the total is touched.
  long places = static_cast<long>(fractionDigits) - exponent;
  if (places > kMostDigits || static_cast<long>(digits.size()) - places > kMostDigits) throw notADecimal(text);
  if (places < 0) {
    digits.append(static_cast<std::size_t>(-places), '0');
    places = 0;
  }
  // The total is scaled first so that places_ - places cannot be negative. With three places held,
  // "12.5" then becomes 12500.
  if (places > places_) scaleUpTo(static_cast<int>(places));
  digits.append(static_cast<std::size_t>(places_ - places), '0');

  const std::int64_t sign = negative ? -1 : 1;
  std::size_t chunk = 0;
  // Cuts from the right, so chunk 0 gets the lowest nine digits: 1234567890 gives 234567890, then
  // 1.
  for (std::size_t end = digits.size(); end > 0; end -= std::min<std::size_t>(end, kBaseDigits), ++chunk) {
    const std::size_t begin = end > kBaseDigits ? end - kBaseDigits : 0;
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) value = value * 10 + (digits[i] - '0');
    if (chunk >= chunks_.size()) chunks_.push_back(0);
    chunks_[chunk] += sign * value;
  }
  if (++additionsSinceNormalised_ >= kAdditionsBetweenCarries) normalise();
}

void DecimalSum::normalise() {
  additionsSinceNormalised_ = 0;
  std::int64_t carry = 0;
  for (auto& chunk : chunks_) {
    const std::int64_t value = chunk + carry;
    carry = value / kBase;
    // Division truncates toward zero, so a negative value leaves a negative rest, mended by
    // borrowing from the next chunk: -1 becomes 999999999 with a carry of -1.
    std::int64_t rest = value % kBase;
    if (rest < 0) {
      rest += kBase;
      carry -= 1;
    }
    chunk = rest;
  }
  while (carry != 0) {
    // A negative total keeps its sign in the top chunk.
    if (carry < 0 && carry > -kBase) {
      chunks_.push_back(carry);
      break;
    }
    std::int64_t rest = carry % kBase;
    carry /= kBase;
    if (rest < 0) {
      rest += kBase;
      carry -= 1;
    }
    chunks_.push_back(rest);
  }
  while (!chunks_.empty() && chunks_.back() == 0) chunks_.pop_back();
}

void DecimalSum::scaleUpTo(int places) {
  while (places_ < places) {
    // At most eight digits per step keep each product under 10^17.
    const int step = std::min(places - places_, kBaseDigits - 1);
    std::int64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= 10;
    normalise();
    // After normalising every chunk is below 10^9 in size, so the product fits.
    for (auto& chunk : chunks_) chunk *= factor;
    normalise();
    places_ += step;
  }
}

std::string DecimalSum::text() {
  normalise();
  bool negative = !chunks_.empty() && chunks_.back() < 0;
  if (negative) {
    // A total of -1 is held as 999999999 under a top chunk of -1, which cannot be printed piece by
    // piece. Flipping every sign and carrying again leaves the magnitude, 1.
    for (auto& chunk : chunks_) chunk = -chunk;
    normalise();
  }
  std::string digits;
  for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
    const std::string part = std::to_string(*chunk);
    // Lower chunks need their leading zeros: 5 under a top chunk of 1 is 1000000005.
    if (!digits.empty()) digits.append(kBaseDigits - part.size(), '0');
    digits += part;
  }
  if (negative) {
    // Give the chunks back their sign so that later additions continue from the same total.
    for (auto& chunk : chunks_) chunk = -chunk;
  }
  if (digits.empty()) return "0";
  // Ensures a digit before the point: 5 with three places becomes 0005, split into 0 and 005.
  if (digits.size() <= static_cast<std::size_t>(places_)) {
    digits.insert(0, static_cast<std::size_t>(places_) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - places_);
  std::string fraction = digits.substr(digits.size() - places_);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string result = negative ? "-" : "";
  result += whole;
  if (!fraction.empty()) result += "." + fraction;
  return result;
}

std::string roundedDecimalText(std::string_view text, int places) {
  if (places < 0 || places > 12) throw std::invalid_argument("Yuvarlanacak basamak sayısı 0 ile 12 arasında olmalı");
  DecimalSum plain;
  plain.add(text);
  std::string exact = plain.text();
  const bool negative = exact.front() == '-';
  if (negative) exact.erase(0, 1);
  const auto point = exact.find('.');
  std::string whole = exact.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : exact.substr(point + 1);
  // The first dropped digit alone decides, since the sign is set aside and halves go away from
  // zero.
  const bool roundUp = fraction.size() > static_cast<std::size_t>(places) && fraction[places] >= '5';
  fraction.resize(static_cast<std::size_t>(places), '0');
  // The kept digits as one number, so that a carry runs from the last decimal into the whole part.
  std::string digits = whole + fraction;
  if (roundUp) {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    // Every digit was a 9: 9.99 at one place goes from 99 to 00 to 100, read as 10.0.
    if (at == 0) {
      digits.insert(0, 1, '1');
    } else {
      ++digits[at - 1];
    }
  }
  whole = digits.substr(0, digits.size() - static_cast<std::size_t>(places));
  fraction = digits.substr(digits.size() - static_cast<std::size_t>(places));
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string result = negative && !zero ? "-" : "";
  result += whole;
  if (places > 0) result += "." + fraction;
  return result;
}

}  // namespace verimora
