#pragma once
// Code page 437: the glyph each character byte shows as, and the byte a
// typed Unicode character stands for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// ---- File names on the screen ----
// A name is the file system's bytes, mostly UTF-8. It shows one cell to a
// character: a UTF-8 character as its code page 437 glyph where there is
// one, else "?"; a byte that is not part of a UTF-8 character as its own
// glyph. The name itself is never changed.

// The length in bytes of the name's first character (0 for an empty name).
std::size_t NameCharLength(std::string_view name);
// The character byte the name's first character shows as.
std::uint8_t NameCharGlyph(std::string_view name);
// The whole name as it shows, one character byte to each of its characters.
std::string NameGlyphs(std::string_view name);
// A name as it shows (one byte to a cell) cut to `width` cells by leaving
// out its middle for "...", so that its start and its extension both stay.
std::string ShortenMiddle(std::string_view shown, std::size_t width);
// A line of at most `width` cells (when `before` and `after` leave room):
// `before`, the name as it shows, shortened in the middle as far as the
// line needs, and `after`.
std::string LineWithName(std::string_view before, std::string_view name, std::string_view after,
                         std::size_t width);
// The bytes a character typed into a name adds to it: ASCII as it is, any
// other character (the glyphs of the control bytes too) in UTF-8.
std::string NameCharBytes(std::uint8_t byte);

}  // namespace canvaro::kit
