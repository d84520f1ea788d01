// The console of the current output window: bytes in, cells and cursor out.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace canvaro::kit {
namespace {

using test::ScreenRowAttrs;
using test::ScreenRowText;

// Writes bytes to the kit's console and reads the resulting screen cells, attributes and cursor
// back from the kit. Each test first sets an output window, a text attribute and a cleared area,
// in that order, because clearing and cursor moves work on the current window with the current
// attribute. Window positions count from 1 inside the window, while the screen helpers take screen
// positions, so the tests convert between the two. One table covers single bytes and the window's
// edges, and the remaining tests cover scrolling colours and shifting cells.
struct ConsoleFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
};

// Output window is screen columns 3..7, rows 2..4 (5 x 3) in every case.
struct ConsoleCase {
  const char* name;
  int startCol, startRow;         // GotoXY before writing
  // A std::string rather than a C string, since one case writes a NUL byte that would otherwise
  // end the text.
  std::string bytes;              // written with Write
  std::vector<std::string> rows;  // screen rows 2..4, columns 3..7
  int col, row;                   // cursor afterwards
  int beeps;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleRules : public ConsoleFixture, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleRules, BytesGiveCellsAndCursor) {
  const ConsoleCase& c = GetParam();
  kit.SetOutputWindow(3, 2, 7, 4);
  kit.SetTextAttr(0x1E);
  kit.ClrScr();
  // Window column 1, row 1 is screen column 3, row 2. A position outside the window leaves the
  // cursor where ClrScr put it, at 1, 1.
  kit.GotoXY(c.startCol, c.startRow);
  kit.Write(c.bytes);
  SCOPED_TRACE(std::string("case ") + c.name + ", bytes \"" + c.bytes + "\"");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ScreenRowText(kit, 2 + i, 3, 7), c.rows[static_cast<std::size_t>(i)]) << "row " << i + 1;
  EXPECT_EQ(kit.WhereX(), c.col);
  EXPECT_EQ(kit.WhereY(), c.row);
  EXPECT_EQ(backend.Beeps(), c.beeps);
  // Nothing outside the output window changes.
  EXPECT_EQ(ScreenRowText(kit, 1), std::string(80, ' '));
  EXPECT_EQ(ScreenRowText(kit, 5), std::string(80, ' '));
  EXPECT_EQ(ScreenRowText(kit, 3, 1, 2), "  ");
  EXPECT_EQ(ScreenRowText(kit, 3, 8, 80), std::string(73, ' '));
}

// Filling the last cell scrolls at once: "xy" from column 4 of row 3 moves up to row 2 and leaves
// the cursor at 1, 3. The literal after \x07 is split because a following b would be read as
// another hex digit. Strings holding a NUL carry an explicit length.
INSTANTIATE_TEST_SUITE_P(
    Edges, ConsoleRules,
    ::testing::Values(
        ConsoleCase{"plain", 1, 1, "ab", {"ab   ", "     ", "     "}, 3, 1, 0},
        ConsoleCase{"bel beeps, stays",
                    2,
                    1,
                    "a\x07"
                    "b",
                    {" ab  ", "     ", "     "},
                    4,
                    1,
                    1},
        ConsoleCase{"bs moves left, erases nothing", 3, 1, "\x08", {"     ", "     ", "     "}, 2, 1, 0},
        ConsoleCase{"bs stops at column 1", 1, 2, "\x08\x08x", {"     ", "x    ", "     "}, 2, 2, 0},
        ConsoleCase{"cr to column 1", 4, 2, "\rz", {"     ", "z    ", "     "}, 2, 2, 0},
        ConsoleCase{"lf keeps column", 2, 1, "\nq", {"     ", " q   ", "     "}, 3, 2, 0},
        ConsoleCase{"lf on last row scrolls", 1, 1, "top\r\n2\r\n3\n", {"2    ", "3    ", "     "}, 2, 3, 0},
        ConsoleCase{"wrap after last column", 4, 1, "abc", {"   ab", "c    ", "     "}, 2, 2, 0},
        ConsoleCase{"last cell scrolls at once", 4, 3, "xy", {"     ", "   xy", "     "}, 1, 3, 0},
        ConsoleCase{"wrap on last row scrolls", 4, 3, "xyz", {"     ", "   xy", "z    "}, 2, 3, 0},
        ConsoleCase{"other control bytes stored",
                    1,
                    1,
                    std::string("\x01\x1b\x0c\x09", 4),
                    {std::string("\x01\x1b\x0c\x09 ", 5), "     ", "     "},
                    5,
                    1,
                    0},
        ConsoleCase{
            "nul stored", 1, 1, std::string("\0a", 2), {std::string("\0a   ", 5), "     ", "     "}, 3, 1, 0},
        ConsoleCase{"goto outside ignored", 9, 1, "k", {"k    ", "     ", "     "}, 2, 1, 0},
        ConsoleCase{"goto row outside ignored", 2, 4, "k", {"k    ", "     ", "     "}, 2, 1, 0}),
    [](const ::testing::TestParamInfo<ConsoleCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in a test name, so "cr to column
      // 1" becomes "cr_to_column_1". Case names must stay distinct after this replacement. The
      // cast keeps isalnum away from negative values.
      std::string n = param.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(ConsoleFixture, ScrolledRowIsBlankInOutputAttribute) {
  kit.SetOutputWindow(1, 1, 80, 25);
  kit.SetTextAttr(0x1E);
  kit.ClrScr();
  // Changed after clearing, so the new bottom row (0x4F) can be told from the old row that moved
  // up to 24 (0x1E).
  kit.SetTextAttr(0x4F);
  kit.GotoXY(1, 25);
  kit.Write("\n");
  EXPECT_EQ(ScreenRowAttrs(kit, 25), std::string(80, '\x4F'));
  EXPECT_EQ(ScreenRowAttrs(kit, 24), std::string(80, '\x1E'));
}

// Inserting and deleting cells in the output window (screen columns 3..8 of
// row 2 holding "abcdef"): the row shifts inside the window, the room and the
// freed cells take the fill, and nothing beside the window moves.
TEST_F(ConsoleFixture, InsertAndDeleteCellsStayInTheOutputWindow) {
  struct Case {
    const char* name;
    bool insert;
    int col, row, count;
    const char* cells;  // screen columns 2..9 of row 2
  };
  // Inserting two cells at column 3 of "abcdef" pushes c and d to the end and drops e and f. A
  // count of 9 is cut to the cells left in the row: from column 5 only two are filled. A start
  // outside the window changes nothing.
  const Case cases[] = {
      {"insert two in the middle", true, 3, 1, 2, "-ab..cd-"},
      {"insert past the end of the row", true, 5, 1, 9, "-abcd..-"},
      {"insert outside the window", true, 7, 1, 1, "-abcdef-"},
      {"delete one at the start", false, 1, 1, 1, "-bcdef.-"},
      {"delete past the end of the row", false, 4, 1, 9, "-abc...-"},
      {"delete on a row outside the window", false, 1, 2, 1, "-abcdef-"},
  };
  for (const Case& c : cases) {
    // Back to the full screen for each case, so that the dashes can be written at screen columns 2
    // and 9, just outside the window set below.
    kit.SetOutputWindow(1, 1, 80, 25);
    kit.SetTextAttr(0x07);
    kit.ClrScr();
    kit.GotoXY(2, 2);
    kit.Write("-abcdef-");
    kit.SetOutputWindow(3, 2, 8, 2);
    if (c.insert)
      kit.InsertCells(c.col, c.row, c.count, Cell{'.', 0x4F});
    else
      kit.DeleteCells(c.col, c.row, c.count, Cell{'.', 0x4F});
    EXPECT_EQ(ScreenRowText(kit, 2, 2, 9), c.cells) << c.name;
    const std::string attrs = ScreenRowAttrs(kit, 2, 2, 9);
    // The expected text doubles as the attribute map: a dot must have the fill's 0x4F, and the
    // other cells must keep 0x07 even after moving.
    for (std::size_t k = 0; k < attrs.size(); ++k)
      EXPECT_EQ(static_cast<std::uint8_t>(attrs[k]), c.cells[k] == '.' ? 0x4F : 0x07) << c.name << " at " << k + 2;
  }
}

}  // namespace
}  // namespace canvaro::kit
