/*
 * Assembles one character from its lead and continuation bytes, then range-checks the value.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace canvaro::platform {

Utf8Char DecodeUtf8(std::string_view s) {
  if (s.empty()) return {};
  const auto lead = static_cast<std::uint8_t>(s[0]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || s.size() < length) return {};
  // Keeps the lead's payload bits: E2 82 AC has mask 0x0F, giving 2, then 0x20AC.
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<std::uint8_t>(s[k]);
    if ((c & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest value per length: C0 80 gives 0, below 0x80, so it fails.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

}  // namespace canvaro::platform
