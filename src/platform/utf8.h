#pragma once
// UTF-8, as the system's names and the terminal's text come: one character
// at a time.

#include <cstddef>
#include <string_view>

namespace canvaro::platform {

// The character at the head of a text: its code point and its length in
// bytes. The length is 0 when the head is not a whole UTF-8 character (a
// byte that starts none, a sequence cut short, an overlong form, a
// surrogate or a value beyond U+10FFFF).
struct Utf8Char {
  char32_t codePoint = 0;
  std::size_t length = 0;
};
Utf8Char DecodeUtf8(std::string_view text);

}  // namespace canvaro::platform
