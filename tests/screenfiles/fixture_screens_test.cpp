// The project's own screen files (tests/fixtures), loaded from disk as the
// editor loads them, so that what the real screens of the corpus show is
// tested in a clone without it.
//
// avatar_repeats.avt is an Avatar screen of 27 lines: a form feed, then
//   line 1: attribute 0x0A (the byte LF as an argument), "Ten" and a repeat
//           of 0xDB with the count 0x0A (ten, not a line feed);
//   line 2: attribute 0x1E and a repeat of 85 "=", which fills row 2 and
//           wraps five of them onto row 3;
//   lines 3..25: attribute 0x0B, "Row NN" and a repeat of NN dots for NN =
//           4..26 on row NN, so that the counts run through CR (13) and
//           SUB (26); the lines past row 23 make the picture taller;
//   line 26: attribute 0x0F and "End", on row 27, the picture's last.
//
// tall_bulletin.ans is a bulletin of 60 rows with a SAUCE record (title
// "Tall bulletin") whose height is 64: row 1 a full-width title in 0x1E,
// rows 2..59 news items "News item NN: " and NN mod 50 letters in colours
// that change from row to row (every fifth on blue), row 30 a full-width
// row of shades in 0x4F, row 60 full width in 0x70 ending with "|" in
// column 80; full-width rows have no line end after them. The picture is
// 64 rows: the record's height.
//
// menu_after_lf_conversion.ans is a board menu of 23 lines as version
// control leaves it: every CR LF turned into a bare LF, so its SAUCE record
// (title "Main menu", one comment line) says 23 bytes more than the bytes
// before it. Row 1 is a title in 0x1F; rows 2 and 23 are bars of 0x16 in
// cyan (0x03), and row 22 is the help line, with the arrows 0x18 and 0x19,
// in 0x0E: an ANSI file shows them all as characters. Rows 3..21 are menu
// items, each with a 0x10 in 0x0A in column 16. Every line ends ESC [0m.
//
// blinking_cells.ans is a screen without iCE colours whose blinking cells
// show their background: row 1 the half and full blocks 0xDF 0xDB in
// 0x85, 0xDB 0xDC in 0x84, 0xDC 0xDF and a space in 0x9E, then
// " Blinking halves" in 0x07; row 2 three blinking spaces (0x87) and
// "Steady after them" in 0x03; row 3 0xDF in 0xF0.
//
// binary_codes.BIN is a binary screen of two rows and no record: row 1
// "Bin " and the bytes that act in a stream (FF, ESC, "[", BEL, BS, TAB,
// LF, CR, 0x16, 0x19, 0x1A and the backquote) as cells in 0x1E, then
// spaces in 0x07; row 2 79 "z" in 0x4F and "!" in 0x1A, so that the
// file's last byte is 0x1A, an attribute.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "commands/load.h"
#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::screenfiles {
namespace {

// Cells from (col, row) on, one per character, all in one attribute.
struct Cells {
  int col, row;
  std::string chars;
  std::uint8_t attr;
};

struct FixtureCase {
  const char* file;    // under tests/fixtures
  std::uint8_t attr;   // the current attribute after the load
  std::vector<Cells> cells;
  const char* title = nullptr;  // of its SAUCE record; none without one
  int rows = 23;                // the picture's rows
};

const FixtureCase kFixtureCases[] = {
    {"avatar_repeats.avt",
     0x0F,
     {
         {1, 1, "Ten" + std::string(10, '\xdb'), 0x0A},
         {14, 1, " ", 0x03},
         {1, 2, std::string(80, '='), 0x1E},
         {1, 3, "=====", 0x1E},
         {6, 3, " ", 0x03},
         {1, 4, "Row 04....", 0x0B},
         {1, 10, "Row 10" + std::string(10, '.'), 0x0B},
         {17, 10, " ", 0x03},
         {1, 13, "Row 13" + std::string(13, '.'), 0x0B},
         {1, 22, "Row 22" + std::string(22, '.'), 0x0B},
         {1, 23, "Row 23" + std::string(23, '.'), 0x0B},
         {1, 26, "Row 26" + std::string(26, '.'), 0x0B},
         {33, 26, " ", 0x03},
         {1, 27, "End", 0x0F},
         {4, 27, " ", 0x03},
     },
     nullptr,
     27},
    {"menu_after_lf_conversion.ans",
     0x07,
     {
         {1, 1, " Main menu ", 0x1F},
         {12, 1, " ", 0x03},
         {1, 2, std::string(20, '\x16'), 0x03},
         {1, 3, "  [A] Item 03  ", 0x07},
         {16, 3, "\x10", 0x0A},
         {1, 21, "  [S] Item 21  ", 0x07},
         {1, 22, "\x18\x19: move   \x11\xd9: select   Esc: back", 0x0E},
         {1, 23, std::string(20, '\x16'), 0x03},
         {21, 23, " ", 0x03},
     },
     "Main menu"},
    {"tall_bulletin.ans",
     0x70,
     {
         {1, 1, "  Tall bulletin: the news", 0x1E},
         {80, 1, " ", 0x1E},
         {1, 2, "News item 02: cd", 0x06},
         {1, 29, "News item 29: ", 0x02},
         {1, 30, "\xb0\xb1\xb2\xb0", 0x4F},
         {80, 30, "\xb1", 0x4F},
         {1, 31, "News item 31: ", 0x01},
         {1, 45, "News item 45: ", 0x11},
         {1, 59, "News item 59: ", 0x01},
         {1, 60, "End of the news", 0x70},
         {79, 60, ".|", 0x70},
         {1, 61, " ", 0x03},
         {80, 64, " ", 0x03},
     },
     "Tall bulletin",
     64},
    {"blinking_cells.ans",
     0x07,
     {
         {1, 1, "\xdf\xdb", 0x85},
         {3, 1, "\xdb\xdc", 0x84},
         {5, 1, "\xdc\xdf ", 0x9E},
         {8, 1, " Blinking halves", 0x07},
         {1, 2, "   ", 0x87},
         {4, 2, "Steady after them", 0x03},
         {1, 3, "\xdf", 0xF0},
         {2, 3, " ", 0x03},
     }},
    {"binary_codes.BIN",
     0x03,
     {
         {1, 1, std::string("Bin \x0c\x1b[\x07\x08\x09\x0a\x0d\x16\x19\x1a`"), 0x1E},
         {17, 1, std::string(64, ' '), 0x07},
         {1, 2, std::string(79, 'z'), 0x4F},
         {80, 2, "!", 0x1A},
         {1, 3, " ", 0x03},
     }},
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class FixtureScreen : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureScreen, ChosenCellsAndTheCurrentAttribute) {
  const FixtureCase& c = GetParam();
  test::EditorHarness h;
  ASSERT_FALSE(h.Start());
  commands::LoadScreenFile(h.editor, std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/" + c.file);
  for (const Cells& cells : c.cells) {
    std::string expectedAttrs(cells.chars.size(), static_cast<char>(cells.attr));
    const int right = cells.col + static_cast<int>(cells.chars.size()) - 1;
    EXPECT_EQ(h.EditRowText(cells.row, cells.col, right), cells.chars) << c.file << " at " << cells.col << "," << cells.row;
    EXPECT_EQ(h.EditRowAttrs(cells.row, cells.col, right), expectedAttrs)
        << c.file << " at " << cells.col << "," << cells.row;
  }
  EXPECT_EQ(h.editor.PictureRows(), c.rows) << c.file;
  EXPECT_EQ(h.CursorCol(), 1) << c.file;
  EXPECT_EQ(h.CursorRow(), 1) << c.file;
  EXPECT_EQ(int{h.editor.CurrentAttribute()}, int{c.attr}) << c.file;
  ASSERT_EQ(h.editor.Sauce().has_value(), c.title != nullptr) << c.file;
  if (c.title) {
    EXPECT_EQ(h.editor.Sauce()->Title(), c.title) << c.file;
  }
}

std::string FixtureName(const testing::TestParamInfo<FixtureCase>& info) {
  std::string name;
  for (const char* p = info.param.file; *p != '\0'; ++p)
    name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureScreen, testing::ValuesIn(kFixtureCases), FixtureName);

}  // namespace
}  // namespace canvaro::screenfiles
