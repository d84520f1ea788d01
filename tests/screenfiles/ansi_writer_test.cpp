// The ANSI writer's encoders: colour digits, attribute changes and full
// attribute sequences, and whole screens, as cells in and bytes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenfiles/ansi_writer.h"
#include "screenfiles/screen_file.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using namespace test_rows;

// Pins the exact bytes that the ANSI encoders give for known attributes and cells. The tests build
// up from a single colour digit, through the sequence between two attributes and the full
// sequence, to whole screens, where the current attribute carries from cell to cell and over row
// ends. Tables of cases drive the tests, with a case's name or values printed when it fails. The
// last test takes the encoder's output through a callback and checks how a long row is cut up.
const std::string E = "\x1b";

TEST(AnsiColourDigit, MapsPcColoursModuloEight) {
  // Indexed by the PC colour: the two numberings swap the red and blue bits, so PC 1 (blue) gives
  // 4, PC 3 gives 6 and PC 4 (red) gives 1. The second eight repeat the first, since intensity has
  // no digit of its own.
  const std::string expected = "0426153704261537";
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(AnsiColourDigit(colour), expected.substr(static_cast<std::size_t>(colour), 1)) << "colour " << colour;
  }
}

// Attributes are PC bytes: the low three bits are the foreground, bit 3 its intensity, bits 4 to 6
// the background and bit 7 blink. 0x1E is thus bright yellow on blue, SGR 1, 33 and 44.
struct ChangeCase {
  std::uint8_t from, to;
  std::string bytes;
};

TEST(AnsiAttrChange, GivesTheShortestSequence) {
  // Intensity and blink can be added by themselves, but losing either takes a reset, and whichever
  // of the two remains is then set again: 0x8F to 0x87 gives 0;5. Without a reset, a colour that
  // stays the same is left out, as in 0x03 to 0x13, which sends only 44.
  const std::vector<ChangeCase> cases = {
      {0x07, 0x07, ""},
      {0x07, 0x0F, E + "[1m"},
      {0x0F, 0x07, E + "[0m"},
      {0x07, 0x1E, E + "[1;33;44m"},
      {0x1E, 0x07, E + "[0;37;40m"},
      {0x8F, 0x0F, E + "[0;1m"},
      {0x03, 0x13, E + "[44m"},
      {0x03, 0x07, E + "[37m"},
      {0x07, 0x87, E + "[5m"},
      {0x03, 0x9E, E + "[5;1;33;44m"},
      {0x8F, 0x1E, E + "[0;1;33;44m"},
      {0x8F, 0x87, E + "[0;5m"},
      {0x1E, 0x2F, E + "[37;42m"},
      {0x70, 0x07, E + "[37;40m"},
      {0x0F, 0x00, E + "[0;30m"},
  };
  for (const ChangeCase& c : cases) {
    // The casts to int make the stream print numbers; a std::uint8_t would come out as a
    // character.
    EXPECT_EQ(Visible(AnsiAttrChange(c.from, c.to)), Visible(c.bytes))
        << "from 0x" << std::hex << int(c.from) << " to 0x" << int(c.to);
  }
}

TEST(AnsiAttrChange, BitSevenAsABrightBackground) {
  // Bit 7 is the bright half of the background: SGR 100..107 sets it, a
  // normal background clears it, and only a lost intensity needs a reset.
  const std::vector<ChangeCase> cases = {
      {0x07, 0x87, E + "[100m"},
      {0x0F, 0xFF, E + "[107m"},
      {0x8F, 0x0F, E + "[40m"},
      {0x1F, 0xC7, E + "[0;101m"},
      {0x03, 0xBE, E + "[1;33;106m"},
      {0xC7, 0x47, E + "[41m"},
      {0x9F, 0x9F, ""},
  };
  for (const ChangeCase& c : cases) {
    EXPECT_EQ(Visible(AnsiAttrChange(c.from, c.to, true)), Visible(c.bytes))
        << "from 0x" << std::hex << int(c.from) << " to 0x" << int(c.to);
  }
}

TEST(AnsiAttrFull, ResetsAndSetsBothColours) {
  struct Case {
    int fore, back;
    std::string bytes;
  };
  // Bit 3 of the foreground becomes SGR 1 and bit 3 of the background SGR 5, so background 9 is
  // blue with blink. Here 1 comes before 5, while AnsiAttrChange puts 5 first; the comparison is
  // byte for byte, so the order matters.
  const std::vector<Case> cases = {
      {3, 0, E + "[0;36;40m"},
      {15, 1, E + "[0;1;37;44m"},
      {14, 9, E + "[0;1;5;33;44m"},
      {0, 8, E + "[0;5;30;40m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Visible(AnsiAttrFull(c.fore, c.back)), Visible(c.bytes)) << c.fore << ", " << c.back;
  }
}

struct ScreenCase {
  const char* name;
  CellRows rows;
  StartAction start;
  std::string bytes;
};

// A row of 80 cells alternating A on 0x1E and B on 0x2F.
CellRow Alternating() {
  CellRow row;
  // Forty pairs fill the row to column 80, and both attributes differ in both colours, so a
  // sequence is due at every cell.
  for (int i = 0; i < 40; ++i) row = row + Cells("A", 0x1E) + Cells("B", 0x2F);
  return row;
}

TEST(EncodeAnsiScreen, WritesTheExpectedBytes) {
  const CellRow blank = Repeat(10, ' ', 0x07);
  // Expected bytes count from attribute 3, cyan on black, which is also what the clear-screen
  // start sets with 0;36;40. That is why 0x03 text needs no sequence at first, while 0x07 text
  // begins with 37.
  const std::vector<ScreenCase> cases = {
      {"blank rows on black give only line ends", {blank, blank, blank}, StartAction::None, "\r\n\r\n\r\n"},
      {"home", {blank}, StartAction::Home, E + "[H\r\n"},
      {"clear screen", {blank, blank}, StartAction::ClearScreen, E + "[0;36;40m" + E + "[2J\r\n\r\n"},
      {"no rows give only the start", {}, StartAction::ClearScreen, E + "[0;36;40m" + E + "[2J"},
      {"a coloured space in column 80 is written and the row has no line end",
       {Repeat(79, 'x', 0x03) + Cells(" ", 0x10), Cells("y", 0x03)},
       StartAction::None,
       std::string(79, 'x') + E + "[30;44m " + E + "[36;40my\r\n"},
      {"a black space in column 80 is trimmed and the row has its line end",
       {Repeat(79, 'x', 0x03) + Cells(" ", 0x0F)},
       StartAction::None,
       std::string(79, 'x') + "\r\n"},
      {"a row reaching column 80 has no line end: the terminal is on the next row",
       {Repeat(80, 'x', 0x03), Repeat(80, 'y', 0x03)},
       StartAction::None,
       std::string(80, 'x') + std::string(80, 'y')},
      {"a blank row after a full one keeps its line end",
       {Repeat(80, 'x', 0x03), Repeat(80, ' ', 0x03), Cells("z", 0x03)},
       StartAction::None,
       std::string(80, 'x') + "\r\nz\r\n"},
      {"a 40-cell row keeps its last space on blue",
       {Repeat(39, 'x', 0x03) + Cells(" ", 0x13)},
       StartAction::None,
       std::string(39, 'x') + E + "[44m \r\n"},
      {"a space needs only its background",
       {Cells("a", 0x07) + Cells(" A", 0x0F)},
       StartAction::None,
       E + "[37ma " + E + "[1mA\r\n"},
      {"attribute 3 needs no sequence at the start", {Cells("Hi", 0x03)}, StartAction::Home, E + "[HHi\r\n"},
      {"attribute 3 needs none after clear screen either",
       {Cells("Hi", 0x03)},
       StartAction::ClearScreen,
       E + "[0;36;40m" + E + "[2JHi\r\n"},
      {"trailing spaces on black go whatever their foreground and blink",
       {Cells("AB", 0x03) + Cells("  ", 0x0F) + Cells(" ", 0x87)},
       StartAction::None,
       "AB\r\n"},
      {"trailing spaces on blue stay",
       {Cells("AB", 0x03) + Cells("  ", 0x10)},
       StartAction::None,
       "AB" + E + "[30;44m  \r\n"},
      {"the colour carries over the line end",
       {Cells("A", 0x1E), Cells("B", 0x1E)},
       StartAction::None,
       E + "[1;33;44mA\r\nB\r\n"},
      {"control bytes are written unchanged",
       {Cells("\x1b\x0c\x19\x16", 0x03)},
       StartAction::None,
       "\x1b\x0c\x19\x16\r\n"},
      {"every cell changing colour",
       {Alternating()},
       StartAction::None,
       E + "[1;33;44mA" + E + "[37;42mB" + Times(39, E + "[33;44mA" + E + "[37;42mB")},
  };
  for (const ScreenCase& c : cases) {
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Ansi, c.rows, c.start)), Visible(c.bytes)) << c.name;
  }
}

TEST(EncodeAnsiScreen, IceColours) {
  // Under iCE colours bit 7 is a bright background: a space shows it, so it
  // needs its colour change and is not trimmed; the file switches the
  // terminal to iCE colours after the start sequence.
  const CellRows rows = {Cells("A", 0x07) + Cells(" ", 0x87) + Cells(" ", 0x07)};
  // With iCE the spaces send SGR 5, and the A must then drop bit 7 with a reset, which loses the
  // cyan too, hence 0;36. Without iCE the spaces show only their black background, so no code is
  // due before the A.
  const CellRows spaceFirst = {Cells("  ", 0x83) + Cells("A", 0x03)};
  // The bool is the iCE option passed to the encoder. Even with it on, a whole screen sends bit 7
  // as SGR 5 after the ?33h switch, not as the 100..107 codes that AnsiAttrChange gives when its
  // third argument is true.
  const std::vector<std::pair<ScreenCase, bool>> cases = {
      {{"a space with bit 7 keeps its colour", rows, StartAction::None, E + "[?33h" + E + "[37mA" + E + "[5m \r\n"},
       true},
      {{"without iCE it is a trailing blank", rows, StartAction::None, E + "[37mA\r\n"}, false},
      {{"after the start sequence", {Cells("A", 0x03)}, StartAction::ClearScreen,
        E + "[0;36;40m" + E + "[2J" + E + "[?33hA\r\n"},
       true},
      {{"a leading space with bit 7", spaceFirst, StartAction::Home, E + "[H" + E + "[?33h" + E + "[5m  " + E + "[0;36mA\r\n"},
       true},
      {{"without iCE a blinking space needs no code", spaceFirst, StartAction::Home, E + "[H  A\r\n"}, false},
  };
  for (const auto& [c, ice] : cases) {
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Ansi, c.rows, c.start, EncodeOptions{ice})), Visible(c.bytes))
        << c.name;
  }
}

TEST(EncodeAnsiScreen, LongRowsAreWrittenInPiecesOfOneLine) {
  std::vector<std::string> pieces;
  CellRow row = Alternating();
  row.pop_back();  // 79 cells: the line has its CR LF
  const CellRows rows = {row};
  // Pieces are copied into strings, so the checks below don't depend on the views outliving the
  // callback.
  EncodeAnsiScreen(rows, StartAction::None, [&](std::string_view piece) { pieces.emplace_back(piece); });
  // The row comes to 715 bytes: 11 for the first cell, 9 for each of the other 78 and 2 for the CR
  // LF. It can't fit one piece, so the size limit below is really put to the test.
  ASSERT_GT(pieces.size(), 1u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), 255u) << "a piece is a 255-byte text";
    joined += piece;
  }
  // find gives the first CR LF, so finding it at the very end also proves that no cut between
  // pieces added another.
  EXPECT_EQ(joined.find("\r\n"), joined.size() - 2) << "one line";
}

}  // namespace
}  // namespace canvaro::screenfiles
