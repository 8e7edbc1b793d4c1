#include "text/turkish_order.hpp"

#include <algorithm>
#include <cstdint>

namespace verimora {

namespace {

// The alphabet with the Latin letters Turkish lacks (q, w, x) where other languages put them.
constexpr char32_t kAlphabet[] = {U'a', U'b', U'c', U'ç', U'd', U'e', U'f', U'g', U'ğ', U'h', U'ı',
                                  U'i', U'j', U'k', U'l', U'm', U'n', U'o', U'ö', U'p', U'q', U'r',
                                  U's', U'ş', U't', U'u', U'ü', U'v', U'w', U'x', U'y', U'z'};

// Where a character sorts: its letter's place (or its code past the letters when it is none), its
// mark, and whether it is a capital.
struct Weight {
  std::uint32_t primary;
  int mark;
  bool capital;
};

char32_t nextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const int length = byte < 0x80 ? 1 : byte >> 5 == 0x6 ? 2 : byte >> 4 == 0xE ? 3 : byte >> 3 == 0x1E ? 4 : 1;
  if (length == 1 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return byte;
  }
  char32_t character = byte & (0x7F >> length);
  for (int i = 1; i < length; ++i) character = (character << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += static_cast<std::size_t>(length);
  return character;
}

Weight weightOf(char32_t character) {
  bool capital = false;
  int mark = 0;
  // Capitals to their small letters, the Turkish pairs of i first.
  if (character == U'I') {
    character = U'ı';
    capital = true;
  } else if (character == U'İ') {
    character = U'i';
    capital = true;
  } else if (character >= U'A' && character <= U'Z') {
    character += U'a' - U'A';
    capital = true;
  } else if (character == U'Ç' || character == U'Ö' || character == U'Ü' || character == U'Â' || character == U'Î' ||
             character == U'Û') {
    character += 0x20;
    capital = true;
  } else if (character == U'Ğ' || character == U'Ş') {
    character += 1;
    capital = true;
  }
  // The circumflex of older spellings marks a letter without making it another.
  if (character == U'â' || character == U'î' || character == U'û') {
    character = character == U'â' ? U'a' : character == U'î' ? U'i' : U'u';
    mark = 1;
  }
  const auto* letter = std::find(std::begin(kAlphabet), std::end(kAlphabet), character);
  if (letter != std::end(kAlphabet)) {
    return {0x110000u + static_cast<std::uint32_t>(letter - std::begin(kAlphabet)), mark, capital};
  }
  // Other letters after the alphabet, marks and digits (all below it) by their code.
  return {character < 0x80 ? static_cast<std::uint32_t>(character) : 0x120000u + character, mark, capital};
}

// -1, 0 or 1 as `left` sorts before, with or after `right` at one level of weight.
template <typename Level>
int compareAt(std::string_view left, std::string_view right, Level level) {
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() && r < right.size()) {
    const auto a = level(weightOf(nextCharacter(left, l)));
    const auto b = level(weightOf(nextCharacter(right, r)));
    if (a != b) return a < b ? -1 : 1;
  }
  if (l < left.size()) return 1;
  if (r < right.size()) return -1;
  return 0;
}

}  // namespace

bool turkishLess(std::string_view left, std::string_view right) {
  if (const int order = compareAt(left, right, [](Weight w) { return w.primary; }); order != 0) return order < 0;
  if (const int order = compareAt(left, right, [](Weight w) { return w.mark; }); order != 0) return order < 0;
  if (const int order = compareAt(left, right, [](Weight w) { return w.capital; }); order != 0) return order < 0;
  return left < right;
}

void sortTurkish(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return turkishLess(a, b); });
}

}  // namespace verimora
