// Code page 437 glyphs and the reverse lookup for typed text.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "kit/cp437.h"

namespace canvaro::kit {
namespace {

// Checks the byte-to-glyph table, the lookup from code points back to bytes, the UTF-8 encoder and
// the handling of names against literal values. The three case tables feed parameterised tests, so
// each row runs and fails as a test of its own, and the PrintTo overloads tell gtest how to show a
// row. The tests after them loop in a single body instead and put the byte or the case's name in
// the failure message.
struct GlyphCase {
  std::uint8_t byte;
  const char* utf8;
};

// The cast to int makes the stream write a number; a std::uint8_t would go out as a raw character.
void PrintTo(const GlyphCase& c, std::ostream* os) {
  *os << "byte 0x" << std::hex << int{c.byte} << " -> " << c.utf8;
}

const GlyphCase kGlyphCases[] = {
    {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"}, {0x0A, "◙"},
    {0x0D, "♪"}, {0x10, "►"}, {0x13, "‼"}, {0x14, "¶"}, {0x15, "§"}, {0x1B, "←"},
    {0x1C, "∟"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x5C, "\\"}, {0x7E, "~"},
    {0x7F, "⌂"}, {0x80, "Ç"}, {0x82, "é"}, {0x9E, "₧"}, {0xA9, "⌐"}, {0xB0, "░"},
    {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "α"},
    {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, " "},
};

class Cp437Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyphs, ShowsTheGlyph) {
  EXPECT_EQ(Cp437GlyphUtf8(GetParam().byte), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp437Glyphs, ::testing::ValuesIn(kGlyphCases));

struct ReverseCase {
  const char* name;
  char32_t codePoint;
  std::optional<std::uint8_t> byte;
};

void PrintTo(const ReverseCase& c, std::ostream* os) { *os << c.name; }

const ReverseCase kReverseCases[] = {
    {"ASCII letter", U'a', 0x61},
    {"space", U' ', 0x20},
    {"e acute", U'é', 0x82},
    {"light shade", U'░', 0xB0},
    {"smiling face", U'☺', 0x01},
    {"house", U'⌂', 0x7F},
    {"no-break space", U'\u00A0', 0xFF},
    {"sharp s", U'ß', 0xE1},
    {"euro sign", U'€', std::nullopt},
    {"emoji", U'\U0001F600', std::nullopt},
    {"Greek small beta is not the sharp s", U'β', std::nullopt},
};

class Cp437Reverse : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(Cp437Reverse, FindsTheByte) {
  // Comparing optionals means the rows with nullopt pass only if no byte is found, so a substitute
  // such as '?' would fail them.
  EXPECT_EQ(Cp437FromUnicode(GetParam().codePoint), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp437Reverse, ::testing::ValuesIn(kReverseCases));

// Typing the glyph of any byte that shows as itself gives that byte back.
TEST(Cp437, EveryVisibleGlyphTypesBackAsItsByte) {
  // 0x00 is left out because it shows as a space, and a typed space gives 0x20, so it could not
  // come back as itself.
  for (int b = 0x01; b <= 0xFE; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(byte)), std::optional<std::uint8_t>(byte)) << "byte " << b;
  }
}

struct Utf8Case {
  char32_t codePoint;
  const char* utf8;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << "U+" << std::hex << unsigned(c.codePoint); }

// The last two rows are not Unicode scalar values, a surrogate and a number past 0x10FFFF, and
// must encode as U+FFFD. The surrogate is written as a number because a character literal cannot
// name one.
const Utf8Case kUtf8Cases[] = {
    {U'A', "A"}, {U'é', "\xC3\xA9"}, {U'░', "\xE2\x96\x91"},
    {U'\U0001F600', "\xF0\x9F\x98\x80"}, {char32_t{0xD800}, "\xEF\xBF\xBD"},
    {char32_t{0x110000}, "\xEF\xBF\xBD"},
};

class Utf8Encoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Encoding, Encodes) {
  std::string out;
  AppendUtf8(out, GetParam().codePoint);
  EXPECT_EQ(out, GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Encoding, ::testing::ValuesIn(kUtf8Cases));

// A name shows one cell to a character; the bytes a typed character adds.
TEST(NameGlyphsTest, EachCharacterOfANameIsOneCell) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string glyphs;
  };
  // A valid character without a glyph becomes one '?', while bytes that do not form UTF-8 stay as
  // they are, one cell to a byte: the encoded surrogate ED A0 80 keeps its three bytes.
  const Case cases[] = {
      {"ASCII", "pic.ans", "pic.ans"},
      {"UTF-8 with glyphs", "caf\xC3\xA9 \xE2\x96\x91", "caf\x82 \xB0"},
      {"UTF-8 without a glyph", "\xE2\x82\xAC\xF0\x9F\x98\x80x", "??x"},
      {"the glyphs of control bytes", "\xE2\x99\xAA\xE2\x86\x90", "\x0D\x1B"},
      {"bytes that are not UTF-8", "\xE9\xC3(\x9B\xED\xA0\x80", "\xE9\xC3(\x9B\xED\xA0\x80"},
      {"a character cut short", "a\xE2\x96", "a\xE2\x96"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameGlyphs(c.bytes), c.glyphs) << c.name;
  // The length is in bytes: C3 A9 is one whole character, but C3 before 'x' is broken and counts
  // alone.
  EXPECT_EQ(NameCharLength("\xC3\xA9x"), 2u);
  EXPECT_EQ(NameCharLength("\xC3x"), 1u);
  EXPECT_EQ(NameCharLength(""), 0u);
  EXPECT_EQ(NameCharBytes('a'), "a");
  EXPECT_EQ(NameCharBytes(0x8B), "\xC3\xAF");      // ï
  EXPECT_EQ(NameCharBytes(0x0D), "\xE2\x99\xAA");  // ♪
  EXPECT_EQ(NameCharBytes(0xFF), "\xC2\xA0");      // the no-break space
}

}  // namespace
}  // namespace canvaro::kit
