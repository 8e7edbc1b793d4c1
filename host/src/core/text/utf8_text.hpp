#pragma once

// UTF-8 as the host takes it from outside: strictly valid, and measured in characters, since the
// limits the user meets (a name of 60 characters) count characters, not bytes.

#include <cstddef>
#include <string_view>

namespace verimora {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text);

// Characters (code points) of a UTF-8 text: its bytes that do not continue a character.
std::size_t countCharacters(std::string_view utf8);

}  // namespace verimora
