/*
 * Converts between code page 437 bytes and Unicode in both directions from a single glyph table.
 * Drawing indexes that table by byte; a typed character is found by binary search in a reverse
 * table built from it at compile time. The name helpers work on UTF-8 text: NameGlyphs steps
 * through it one character at a time and yields one byte per character, so ShortenMiddle and
 * LineWithName can count screen cells as bytes. NameCharBytes goes back from such a byte to UTF-8.
 * The tables are constant and the functions keep no state between calls.
 */
#include "kit/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.h"

namespace canvaro::kit {

namespace {

// The display glyph of every byte, in byte order. 0x00 and 0xFF show as a
// space on the PC screen.
constexpr std::array<char32_t, 256> kGlyphs{
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 0x50
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 0x60
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 0x70
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' ',
};
static_assert(kGlyphs.size() == 256);
// A glyph left out of the list would shift the later ones and leave a zero at the end without a
// compile error; these fixed points catch such a shift.
static_assert(kGlyphs[0x01] == U'☺' && kGlyphs[0x1F] == U'▼' && kGlyphs[0x7F] == U'⌂');
static_assert(kGlyphs[0x82] == U'é' && kGlyphs[0xB0] == U'░' && kGlyphs[0xFE] == U'■');

// What a typed character stands for: every glyph but the two that show as a
// space, and the no-break space for 0xFF. Sorted by code point.
struct ReverseEntry {
  char32_t codePoint;
  std::uint8_t byte;
};

// The 254 bytes 0x01 to 0xFE and the no-break space fill the 255 entries exactly. Byte 0x00 must
// stay out: its glyph is the space of 0x20, and the duplicate would fail the strict order check
// below.
constexpr std::array<ReverseEntry, 255> BuildReverse() {
  std::array<ReverseEntry, 255> entries{};
  std::size_t n = 0;
  for (std::size_t b = 0x01; b <= 0xFE; ++b)
    entries[n++] = ReverseEntry{kGlyphs[b], static_cast<std::uint8_t>(b)};
  entries[n++] = ReverseEntry{U'\u00A0', 0xFF};
  std::sort(entries.begin(), entries.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
  return entries;
}

constexpr std::array<ReverseEntry, 255> kReverse = BuildReverse();

constexpr bool ReverseIsStrictlySorted() {
  for (std::size_t i = 1; i < kReverse.size(); ++i)
    if (!(kReverse[i - 1].codePoint < kReverse[i].codePoint)) return false;
  return true;
}
// Each glyph belongs to one byte only, so the reverse lookup is unambiguous.
static_assert(ReverseIsStrictlySorted());

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) { return kGlyphs[byte]; }

std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint) {
  const auto it = std::lower_bound(
      kReverse.begin(), kReverse.end(), codePoint,
      [](const ReverseEntry& e, char32_t cp) { return e.codePoint < cp; });
  // The search stops at the first entry not below the code point, so equality still has to be
  // tested. U+00E9 gives 0x82; U+0009 gives nothing, because the low bytes are entered under their
  // picture glyphs, not as control codes.
  if (it == kReverse.end() || it->codePoint != codePoint) return std::nullopt;
  return it->byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range have no valid UTF-8 form, so the replacement
  // character is written instead.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For example, U+2592 becomes 0xE2 0x96 0x92.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp437GlyphUtf8(std::uint8_t byte) {
  std::string out;
  AppendUtf8(out, kGlyphs[byte]);
  return out;
}

std::size_t NameCharLength(std::string_view name) {
  if (name.empty()) return 0;
  const std::size_t length = platform::DecodeUtf8(name).length;
  // NameGlyphs removes this many bytes each round, so a length of 0 for a non-empty name would
  // keep it looping forever.
  return length == 0 ? 1 : length;
}

std::uint8_t NameCharGlyph(std::string_view name) {
  if (name.empty()) return ' ';
  const platform::Utf8Char c = platform::DecodeUtf8(name);
  // A one-byte character, or a byte the decoder gives no length, is kept as it stands; only longer
  // sequences go through the reverse table, with '?' for those without a glyph.
  if (c.length <= 1) return static_cast<std::uint8_t>(name[0]);
  return Cp437FromUnicode(c.codePoint).value_or('?');
}

std::string NameGlyphs(std::string_view name) {
  std::string glyphs;
  while (!name.empty()) {
    glyphs += static_cast<char>(NameCharGlyph(name));
    name.remove_prefix(NameCharLength(name));
  }
  return glyphs;
}

std::string ShortenMiddle(std::string_view shown, std::size_t width) {
  constexpr std::string_view kCut = "...";
  if (shown.size() <= width) return std::string(shown);
  // No room for the dots and any text, so only the start is kept. This also keeps the subtraction
  // below from wrapping around for widths under 3.
  if (width <= kCut.size()) return std::string(shown.substr(0, width));
  // The tail gets the odd cell: at width 10, "abcdefghijkl" becomes "abc...ijkl".
  const std::size_t head = (width - kCut.size()) / 2;
  const std::size_t tail = width - kCut.size() - head;
  return std::string(shown.substr(0, head)) + std::string(kCut) + std::string(shown.substr(shown.size() - tail));
}

std::string LineWithName(std::string_view before, std::string_view name, std::string_view after,
                         std::size_t width) {
  const std::size_t fixed = before.size() + after.size();
  // Only the name is shortened. If the fixed parts already fill the width, the name gets 0 cells
  // and the line may still be longer than the width.
  return std::string(before) + ShortenMiddle(NameGlyphs(name), width > fixed ? width - fixed : 0) +
         std::string(after);
}

std::string NameCharBytes(std::uint8_t byte) {
  // Control bytes and 0x7F take the table path, so they come out as visible glyphs, or a space for
  // 0x00, never as raw control characters.
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  // 0xFF shows as a space but stands for the no-break space.
  std::string out;
  AppendUtf8(out, byte == 0xFF ? U'\u00A0' : kGlyphs[byte]);
  return out;
}

}  // namespace canvaro::kit
