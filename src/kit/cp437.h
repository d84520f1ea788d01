#pragma once
// Code page 437: the glyph each character byte shows as, and the byte a
// typed Unicode character stands for.

#include <cstdint>
#include <optional>
#include <string>

namespace canvaro::kit {

// The glyph of a character byte as a Unicode code point. Control bytes show
// their PC glyphs (0x01 is a smiling face, 0x7F a house); 0x00 and 0xFF show
// as a space.
char32_t Cp437Glyph(std::uint8_t byte);

// The character byte of a typed Unicode character, or nothing when code
// page 437 has no such character. ASCII maps to itself, the glyphs of the
// control bytes to those bytes, and the no-break space to 0xFF.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint);

// Appends the UTF-8 form of a code point (a replacement character for a
// value that is not a Unicode scalar value).
void AppendUtf8(std::string& out, char32_t codePoint);

// The glyph of a character byte in UTF-8.
std::string Cp437GlyphUtf8(std::uint8_t byte);

}  // namespace canvaro::kit
