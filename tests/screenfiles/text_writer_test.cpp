// The plain-text writer's encoder, as cells in and bytes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenfiles/screen_file.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using namespace test_rows;

TEST(EncodeTextScreen, WritesCharactersOnly) {
  struct Case {
    const char* name;
    CellRows rows;
    StartAction start;
    std::string bytes;
  };
  // Trimming comes before the width is judged: 79 marks and a space shrink to 79 and get a line
  // end, while 80 marks stay full width and get none. The NUL cell is built with a counted string,
  // because a plain literal would end at it.
  const std::vector<Case> cases = {
      {"trailing spaces go whatever their colour, leading ones stay",
       {Cells("  AB  ", 0x17)},
       StartAction::None,
       "  AB\r\n"},
      {"attributes are not written", {Cells("A", 0x1E) + Cells("B", 0x4F)}, StartAction::None, "AB\r\n"},
      {"blank rows are empty lines", {Repeat(80, ' ', 0x70), Repeat(80, ' ', 0x07)}, StartAction::None, "\r\n\r\n"},
      {"home begins with a form feed", {Cells("x", 0x07)}, StartAction::Home, "\x0Cx\r\n"},
      {"clear screen begins with a form feed", {Cells("x", 0x07)}, StartAction::ClearScreen, "\x0Cx\r\n"},
      {"a row reaching column 80 has no line end: the terminal is on the next row",
       {Repeat(80, '#', 0x07), Cells("x", 0x07)},
       StartAction::None,
       std::string(80, '#') + "x\r\n"},
      {"a space in column 80 is trailing whatever its colour",
       {Repeat(79, '#', 0x07) + Cells(" ", 0x70)},
       StartAction::None,
       std::string(79, '#') + "\r\n"},
      {"a 79-cell area is never full width", {Repeat(79, '#', 0x07)}, StartAction::None, std::string(79, '#') + "\r\n"},
      {"control bytes are written unchanged", {Cells("\x1b[0m\x0c", 0x07)}, StartAction::None, "\x1b[0m\x0c\r\n"},
      {"only 0x20 counts as a space", {Cells("a\xFF", 0x07) + Cells(std::string(1, '\0'), 0x07)}, StartAction::None,
       std::string("a\xFF") + std::string(1, '\0') + "\r\n"},
  };
  for (const Case& c : cases) {
    // Visible turns control and high bytes into \xNN on both sides, so a mismatch can be read in
    // the failure message.
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Text, c.rows, c.start)), Visible(c.bytes)) << c.name;
  }
}

// Four cells give eight bytes: nothing is trimmed, no line end parts the rows, and the
// clear-screen start adds nothing.
TEST(EncodeBinaryScreen, CellsAsCharacterAndAttributePairs) {
  const CellRows rows = {Cells("AB", 0x1E), Cells(" \x1b", 0x07)};
  // The literal is split after the first \x1E because B is a hex digit and would be read as part
  // of the escape.
  EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Binary, rows, StartAction::ClearScreen)),
            Visible(std::string("A\x1E" "B\x1E \x07\x1b\x07")));
}

}  // namespace
}  // namespace canvaro::screenfiles
