// The Avatar writer's encoder: attribute codes, repeats and start codes, as
// cells in and bytes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenfiles/avatar_writer.h"
#include "screenfiles/screen_file.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using namespace test_rows;

// 0x16 0x01 a: set attribute a.
std::string Attr(std::uint8_t a) { return std::string{0x16, 0x01, static_cast<char>(a)}; }
// 0x19 c n: c repeated n times.
std::string Repeats(char c, int n) { return std::string{0x19, c, static_cast<char>(n)}; }

// One row of the table below: rows and start go into EncodeScreen, and bytes is the whole output
// expected, start code and line ends included.
struct ScreenCase {
  const char* name;
  // A row may hold fewer than 80 cells. It then ends in a line end, while a row whose written
  // cells reach column 80 gets none.
  CellRows rows;
  StartAction start;
  // A std::string rather than a char pointer, because Attr(0x00) puts a zero byte in the middle
  // that must count as content.
  std::string bytes;
};

// A repeat takes three bytes, so two equal cells are shorter written plainly and three come out
// even. Spaces on black show no foreground, so they need no attribute code: "AA" in 0x07 and "A"
// in 0x0F give 16 01 07 41 41 16 01 0F 41 0D 0A, but " X" in 0x07 starts with the bare space.
TEST(EncodeAvatarScreen, WritesTheExpectedBytes) {
  CellRow changing;
  // Forty pairs fill all 80 columns and no two neighbours share an attribute, so nothing can be
  // repeated and the full row has no line end.
  for (int i = 0; i < 40; ++i) changing = changing + Cells("A", 0x1E) + Cells("B", 0x2F);
  const std::vector<ScreenCase> cases = {
      {"five equal cells are one repeat", {Repeat(5, '=', 0x07)}, StartAction::None, Attr(0x07) + Repeats('=', 5) + "\r\n"},
      {"two equal cells are written as they come", {Cells("==", 0x07)}, StartAction::None, Attr(0x07) + "==\r\n"},
      {"three equal cells at the end are a run of three",
       {Cells("ab===", 0x07)},
       StartAction::None,
       Attr(0x07) + "ab" + Repeats('=', 3) + "\r\n"},
      {"a run never spans an attribute change",
       {Cells("AA", 0x07) + Cells("A", 0x0F)},
       StartAction::None,
       Attr(0x07) + "AA" + Attr(0x0F) + "A\r\n"},
      {"a leading space on black needs no code",
       {Cells(" X", 0x07)},
       StartAction::None,
       " " + Attr(0x07) + "X\r\n"},
      {"a run of spaces on black before text",
       {Cells("   X", 0x07)},
       StartAction::None,
       Repeats(' ', 3) + Attr(0x07) + "X\r\n"},
      {"a whole row of one cell reaches column 80: no line end",
       {Repeat(80, '-', 0x1E), Cells("x", 0x1E)},
       StartAction::None,
       Attr(0x1E) + Repeats('-', 80) + "x\r\n"},
      {"a coloured space in column 80 is written and the row has no line end",
       {Repeat(79, 'x', 0x07) + Cells(" ", 0x17)},
       StartAction::None,
       Attr(0x07) + Repeats('x', 79) + Attr(0x17) + " "},
      {"a black space in column 80 is trimmed and the row has its line end",
       {Repeat(79, 'x', 0x07) + Cells(" ", 0x0F)},
       StartAction::None,
       Attr(0x07) + Repeats('x', 79) + "\r\n"},
      {"trailing spaces on black are dropped",
       {Cells("AB", 0x07) + Cells("   ", 0x0F)},
       StartAction::None,
       Attr(0x07) + "AB\r\n"},
      {"blank rows give line ends only", {Repeat(80, ' ', 0x07), Repeat(3, ' ', 0x0C)}, StartAction::None, "\r\n\r\n"},
      {"the attribute carries over the line end",
       {Cells("A", 0x1E), Cells("B", 0x1E)},
       StartAction::None,
       Attr(0x1E) + "A\r\nB\r\n"},
      {"attribute 3 needs no code at the start",
       {Cells("Hi", 0x03)},
       StartAction::Home,
       std::string{0x16, 0x08, 0x01, 0x01} + "Hi\r\n"},
      {"attribute 0 at the start is coded", {Cells("Hi", 0x00)}, StartAction::None, Attr(0x00) + "Hi\r\n"},
      {"clear screen", {Cells("Hi", 0x03)}, StartAction::ClearScreen, "\x0CHi\r\n"},
      {"a cell that would act is a repeat of one",
       {Cells("\x16\x19\x0c\t\x1b`", 0x03)},
       StartAction::None,
       Repeats('\x16', 1) + Repeats('\x19', 1) + Repeats('\x0c', 1) + Repeats('\t', 1) + Repeats('\x1b', 1) +
           Repeats('`', 1) + "\r\n"},
      {"two of them are two repeats, three a run", {Cells("\x19\x19", 0x03), Cells("\t\t\t", 0x03)},
       StartAction::None, Repeats('\x19', 1) + Repeats('\x19', 1) + "\r\n" + Repeats('\t', 3) + "\r\n"},
      {"other control bytes and 0x1A are written unchanged",
       {Cells("\x01\x0e\x1a\x7f\x07\x0a\x0d", 0x03)},
       StartAction::None,
       "\x01\x0e\x1a\x7f\x07\x0a\x0d\r\n"},
      {"every cell changing colour",
       {changing},
       StartAction::None,
       Times(40, Attr(0x1E) + "A" + Attr(0x2F) + "B")},
  };
  for (const ScreenCase& c : cases) {
    // No EncodeOptions are passed, so the whole table runs with the default, in which bit 7 of a
    // space's attribute does not keep it.
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Avatar, c.rows, c.start)), Visible(c.bytes)) << c.name;
  }
}

TEST(EncodeAvatarScreen, IceColours) {
  // Under iCE colours a space with bit 7 shows a bright background: it is
  // coded and kept, and the file switches the terminal after its start.
  const CellRows rows = {Cells("A", 0x07) + Cells("   ", 0x87) + Cells(" ", 0x07)};
  // The three 0x87 spaces become one coded repeat; the last space, in 0x07, is still black and is
  // trimmed before the line end.
  EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Avatar, rows, StartAction::ClearScreen, EncodeOptions{true})),
            Visible("\x0C\x1b[?33h" + Attr(0x07) + "A" + Attr(0x87) + Repeats(' ', 3) + "\r\n"));
  // Without the option the background of 0x87 is 0x87 & 0x70 = 0, black, so all four trailing
  // spaces are dropped and no switch is written.
  EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Avatar, rows, StartAction::ClearScreen)),
            Visible("\x0C" + Attr(0x07) + "A\r\n"));
}

// Each of the 80 cells costs a three-byte attribute code and its character, 320 bytes in all, so a
// limit of 255 forces at least two pieces.
TEST(EncodeAvatarScreen, LongRowsAreWrittenInPiecesOfOneLine) {
  CellRow changing;
  for (int i = 0; i < 40; ++i) changing = changing + Cells("A", 0x1E) + Cells("B", 0x2F);
  const CellRows rows = {changing};
  std::vector<std::string> pieces;
  // Each piece is copied into a string of its own, so the checks do not depend on the view staying
  // valid after the call.
  EncodeAvatarScreen(rows, StartAction::None, [&](std::string_view piece) { pieces.emplace_back(piece); });
  // Must come before the loop, which would pass without checking anything if no piece had arrived.
  ASSERT_GT(pieces.size(), 1u);
  for (const std::string& piece : pieces) EXPECT_LE(piece.size(), 255u);
}

}  // namespace
}  // namespace canvaro::screenfiles
