/*
 * Validates UTF-8 in one pass, led by each character's first byte, and counts code points by
 * skipping continuation bytes; the count is meaningful only for text that isUtf8 accepts.
 */
#include "text/utf8_text.hpp"

#include <cstddef>

namespace verimora {

bool isUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    std::ptrdiff_t continuation = 0;
    // Only the second byte's range ever narrows: after E0 it starts at A0, shutting out overlong
    // forms, and after ED it ends at 9F, shutting out surrogates.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test comes first, so a character cut off by the end is refused without reading
    // past it.
    if (end - at <= continuation || at[1] < low || at[1] > high) return false;
    for (std::ptrdiff_t i = 2; i <= continuation; ++i) {
      if ((at[i] & 0xC0) != 0x80) return false;
    }
    at += continuation + 1;
  }
  return true;
}

std::size_t countCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (const unsigned char byte : utf8) count += (byte & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace verimora
