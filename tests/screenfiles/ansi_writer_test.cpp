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

const std::string E = "\x1b";

TEST(AnsiColourDigit, MapsPcColoursModuloEight) {
  const std::string expected = "0426153704261537";
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(AnsiColourDigit(colour), expected.substr(static_cast<std::size_t>(colour), 1)) << "colour " << colour;
  }
}

struct ChangeCase {
  std::uint8_t from, to;
  std::string bytes;
};

TEST(AnsiAttrChange, GivesTheShortestSequence) {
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
    EXPECT_EQ(Visible(AnsiAttrChange(c.from, c.to)), Visible(c.bytes))
        << "from 0x" << std::hex << int(c.from) << " to 0x" << int(c.to);
  }
}

TEST(AnsiAttrFull, ResetsAndSetsBothColours) {
  struct Case {
    int fore, back;
    std::string bytes;
  };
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
  for (int i = 0; i < 40; ++i) row = row + Cells("A", 0x1E) + Cells("B", 0x2F);
  return row;
}

TEST(EncodeAnsiScreen, WritesTheExpectedBytes) {
  const CellRow blank = Repeat(10, ' ', 0x07);
  const std::vector<ScreenCase> cases = {
      {"blank rows on black give only line ends", {blank, blank, blank}, StartAction::None, "\r\n\r\n\r\n"},
      {"home", {blank}, StartAction::Home, E + "[H\r\n"},
      {"clear screen", {blank, blank}, StartAction::ClearScreen, E + "[0;36;40m" + E + "[2J\r\n\r\n"},
      {"no rows give only the start", {}, StartAction::ClearScreen, E + "[0;36;40m" + E + "[2J"},
      {"a space in column 80 is dropped whatever its colour",
       {Repeat(79, 'x', 0x03) + Cells(" ", 0x10)},
       StartAction::None,
       std::string(79, 'x') + "\r\n"},
      {"a non-space in column 80 is written", {Repeat(80, 'x', 0x03)}, StartAction::None, std::string(80, 'x') + "\r\n"},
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
       E + "[1;33;44mA" + E + "[37;42mB" + Times(39, E + "[33;44mA" + E + "[37;42mB") + "\r\n"},
  };
  for (const ScreenCase& c : cases) {
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Ansi, c.rows, c.start)), Visible(c.bytes)) << c.name;
  }
}

TEST(EncodeAnsiScreen, LongRowsAreWrittenInPiecesOfOneLine) {
  std::vector<std::string> pieces;
  const CellRows rows = {Alternating()};
  EncodeAnsiScreen(rows, StartAction::None, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_GT(pieces.size(), 1u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), 255u) << "a piece is a 255-byte text";
    joined += piece;
  }
  EXPECT_EQ(joined.find("\r\n"), joined.size() - 2) << "one line";
}

}  // namespace
}  // namespace canvaro::screenfiles
