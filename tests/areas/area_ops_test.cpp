// Clear, fill, frame and double image, through the editor's keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_test_support.h"
#include "areas/area_commands.h"
#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::areas {
namespace {

namespace key = kit::key;
using canvaro::test::EditorHarness;
using core::Area;
using kit::Cell;
using kit::KeyWord;
using test::CommandOnArea;

// Drives clear, fill, frame and double image with queued keys and compares the edit area's cells
// with a known pattern. CommandOnArea only queues input, so a test adds its answer or picker keys
// after it and then calls Run, which works through the queue. An empty queue afterwards shows that
// the keys were consumed. The table tests share one harness across their cases, so they refill the
// pattern before each case. ExpectPatternOutside then catches writes beyond the marked rectangle.
struct AreaOpsFixture : ::testing::Test {
  EditorHarness h;
  void SetUp() override {
    // A truthy result from Start is a fatal failure here, and gtest then skips the test body.
    ASSERT_FALSE(h.Start());
    h.FillPattern();
  }
  // Every cell of the edit area outside `area` still holds the pattern.
  void ExpectPatternOutside(const Area& area) const {
    // Limits the output to five cells, so a command that spoils the whole screen does not flood
    // the log.
    int reported = 0;
    for (int row = 1; row <= core::kEditRows; ++row)
      for (int col = 1; col <= core::kEditCols; ++col) {
        // Both ends are inclusive. An inverted area such as {1, 1, 0, 0} contains no cell, so the
        // whole edit area is then compared.
        const bool inside = col >= area.left && col <= area.right && row >= area.top && row <= area.bottom;
        // The order of the operands matters: the counter goes up only for a cell that is outside
        // and differs. From the sixth such cell on nothing is printed, but the test has failed
        // already.
        if (!inside && h.EditCell(col, row) != EditorHarness::PatternCell(col, row) && reported++ < 5)
          ADD_FAILURE() << "cell " << col << "," << row << " changed";
      }
  }
};

TEST_F(AreaOpsFixture, ClearAsksFirst) {
  struct Case {
    const char* name;
    Area area;
    // Pressed once the area is marked, so these keys reach the confirm box and not the marking.
    std::vector<KeyWord> answer;
    bool cleared;
  };
  const Case cases[] = {
      {"one cell, Enter on the default Yes", {5, 5, 5, 5}, {key::kEnter}, true},
      {"a block, y", {10, 3, 14, 6}, {'y'}, true},
      {"a block, Y", {10, 3, 14, 6}, {'Y'}, true},
      {"n", {10, 3, 14, 6}, {'n'}, false},
      {"Esc", {5, 5, 5, 5}, {key::kEsc}, false},
      {"the highlight moved to No", {10, 3, 14, 6}, {key::kDown, key::kEnter}, false},
      {"the whole edit area", {1, 1, 80, 23}, {key::kEnter}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A confirmed case leaves blanks behind, and without the refill the next case would find them
    // where it expects the pattern.
    h.FillPattern();
    CommandOnArea(h, key::Alt('Z'), c.area);
    for (KeyWord k : c.answer) h.Key(k);
    h.Run();
    // A key left over would mean that the command did not take the whole answer.
    EXPECT_EQ(h.backend.Pending(), 0u);
    for (int row = c.area.top; row <= c.area.bottom; ++row)
      for (int col = c.area.left; col <= c.area.right; ++col)
        EXPECT_EQ(h.EditCell(col, row), (c.cleared ? Cell{' ', 0x1E} : EditorHarness::PatternCell(col, row)))
            << col << "," << row;
    ExpectPatternOutside(c.area);
  }
}

TEST_F(AreaOpsFixture, ClearAsksUnderItsHeader) {
  CommandOnArea(h, key::Alt('Z'), Area{5, 5, 6, 6});
  h.Run();  // left waiting in the confirm box
  std::string header;
  // Columns 33 to 46 are 14 cells, exactly the length of the expected header.
  for (int col = 33; col <= 46; ++col)
    header.push_back(static_cast<char>(h.backend.PresentedCell(col, 9).ch));
  EXPECT_EQ(header, "[ Clear Area ]");
}

TEST_F(AreaOpsFixture, FillRecoloursAndKeepsTheCharacters) {
  struct Case {
    const char* name;
    // Keys for the colour picker, queued after the marking. Enter at once yields 0x1E, so the
    // picker opens on the current attribute, and one step right raises the high nibble from 1 to
    // 2.
    std::vector<KeyWord> picker;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"Esc fills with the current attribute", {key::kEsc}, 0x1E},
      {"Enter at once", {key::kEnter}, 0x1E},
      {"Home", {key::kHome, key::kEnter}, 0x00},
      {"one background to the right", {key::kRight, key::kEnter}, 0x2E},
      {"End", {key::kEnd, key::kEnter}, 0x7F},
  };
  const Area area{20, 10, 29, 12};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the two special cells are set, because it would overwrite them.
    h.FillPattern();
    // Line-drawing and control-code characters stay as they are.
    h.SetEditCell(20, 10, Cell{0xC5, 0x07});
    // Attribute 0x07 differs from all the expected results in the table, so a cell that was not
    // recoloured cannot pass.
    h.SetEditCell(21, 10, Cell{0x06, 0x07});
    CommandOnArea(h, key::Alt('F'), area);
    for (KeyWord k : c.picker) h.Key(k);
    h.Run();
    EXPECT_EQ(h.backend.Pending(), 0u);
    EXPECT_EQ(h.EditCell(20, 10), (Cell{0xC5, c.attr}));
    EXPECT_EQ(h.EditCell(21, 10), (Cell{0x06, c.attr}));
    // Starts at column 22 because the first two cells of row 10 hold the special characters and
    // were checked above.
    for (int row = area.top; row <= area.bottom; ++row)
      for (int col = 22; col <= area.right; ++col)
        EXPECT_EQ(h.EditCell(col, row), (Cell{EditorHarness::PatternCell(col, row).ch, c.attr}))
            << col << "," << row;
    ExpectPatternOutside(area);
    // The picked colour serves this fill only. After End the area holds 0x7F while the current
    // attribute is still 0x1E, which the next case relies on.
    EXPECT_EQ(h.editor.CurrentAttribute(), 0x1E);
  }
}

// Where edges share cells, the expected rows fix which one wins: in a single row the bottom
// corners replace the top ones, in a single column the right ones replace the left, and a single
// cell ends as the bottom-right corner.
TEST_F(AreaOpsFixture, FrameDrawsAlongTheEdges) {
  struct Case {
    const char* name;
    int charSet;
    Area area;
    // Left empty for the whole edit area, where the row loop then checks nothing and the
    // expectations after the case loop take over. That case must stay last, since they read the
    // screen it leaves.
    std::vector<std::string> rows;  // the area's rows after the frame; '.' keeps the cell
  };
  const Case cases[] = {
      {"three by three in single lines", 1, {10, 5, 12, 7}, {"\xDA\xC4\xBF", "\xB3.\xB3", "\xC0\xC4\xD9"}},
      {"double lines", 2, {10, 5, 13, 7}, {"\xC9\xCD\xCD\xBB", "\xBA..\xBA", "\xC8\xCD\xCD\xBC"}},
      {"double horizontal, single vertical", 3, {10, 5, 12, 6}, {"\xD5\xCD\xB8", "\xD4\xCD\xBE"}},
      {"single horizontal, double vertical",
       4,
       {10, 5, 12, 7},
       {"\xD6\xC4\xB7", "\xBA.\xBA", "\xD3\xC4\xBD"}},
      {"set 7 draws with set 1", 7, {10, 5, 12, 7}, {"\xDA\xC4\xBF", "\xB3.\xB3", "\xC0\xC4\xD9"}},
      {"set 15 draws with set 1", 15, {10, 5, 11, 6}, {"\xDA\xBF", "\xC0\xD9"}},
      {"one row: the bottom corners win", 1, {10, 5, 14, 5}, {"\xC0\xC4\xC4\xC4\xD9"}},
      {"one column: the right corners win", 1, {10, 5, 10, 8}, {"\xBF", "\xB3", "\xB3", "\xD9"}},
      {"one cell: the bottom-right corner", 2, {10, 5, 10, 5}, {"\xBC"}},
      {"two columns: corners and vertical lines",
       1,
       {10, 5, 11, 8},
       {"\xDA\xBF", "\xB3\xB3", "\xB3\xB3", "\xC0\xD9"}},
      {"the whole edit area", 1, {1, 1, 80, 23}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.FillPattern();
    // The set stays in the editor from case to case, so each case chooses its own.
    h.editor.SetCharSet(c.charSet);
    CommandOnArea(h, key::Alt('E'), c.area);
    h.Run();
    EXPECT_EQ(h.backend.Pending(), 0u);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      // For the area {10, 5, 12, 7}, i = 2 gives row 7, the bottom edge.
      const int row = c.area.top + static_cast<int>(i);
      for (std::size_t j = 0; j < c.rows[i].size(); ++j) {
        const int col = c.area.left + static_cast<int>(j);
        // Plain char may be signed, so the cast turns "\xDA" into 0xDA and not a negative number.
        const auto want = static_cast<std::uint8_t>(c.rows[i][j]);
        if (want == '.')
          EXPECT_EQ(h.EditCell(col, row), EditorHarness::PatternCell(col, row)) << col << "," << row;
        else
          EXPECT_EQ(h.EditCell(col, row), (Cell{want, 0x1E})) << col << "," << row;
      }
    }
    ExpectPatternOutside(c.area);
  }
  // The whole edit area: the corners of the screen and an inner cell.
  EXPECT_EQ(h.EditCell(1, 1).ch, 0xDA);
  EXPECT_EQ(h.EditCell(80, 23).ch, 0xD9);
  EXPECT_EQ(h.EditCell(40, 1).ch, 0xC4);
  EXPECT_EQ(h.EditCell(80, 12).ch, 0xB3);
  EXPECT_EQ(h.EditCell(40, 12), EditorHarness::PatternCell(40, 12));
}

TEST_F(AreaOpsFixture, DoubleImageEnlargesTheUpperLeftQuarter) {
  // The first and last cells of the source quarter get their own contents, so both ends of the
  // enlargement can be recognised.
  h.SetEditCell(1, 1, Cell{'A', 0x1E});
  h.SetEditCell(40, 12, Cell{'Z', 0x4F});
  h.SetCursor(33, 17);
  h.Press({key::Alt('W')});
  // Each source cell (c, r) fills (2c - 1 .. 2c, 2r - 1 .. 2r); row 24 does
  // not exist, so source row 12 shows only its upper half on row 23.
  int reported = 0;
  for (int row = 1; row <= core::kEditRows; ++row)
    for (int col = 1; col <= core::kEditCols; ++col) {
      // Integer division maps a target back to its source: columns 79 and 80 both give 40, row 22
      // gives 11 and row 23 gives 12.
      const int c = (col + 1) / 2, r = (row + 1) / 2;
      // Taken from the pattern and not from the screen, because the enlarged image overwrites its
      // own source: (2, 2) now shows (1, 1), yet its old content belongs at (3, 3).
      Cell want = EditorHarness::PatternCell(c, r);
      if (c == 1 && r == 1) want = Cell{'A', 0x1E};
      if (c == 40 && r == 12) want = Cell{'Z', 0x4F};
      if (h.EditCell(col, row) != want && reported++ < 5) ADD_FAILURE() << "cell " << col << "," << row;
    }
  EXPECT_EQ(h.EditCell(2, 2), (Cell{'A', 0x1E}));
  EXPECT_EQ(h.EditCell(79, 23), (Cell{'Z', 0x4F}));
  EXPECT_EQ(h.EditCell(80, 23), (Cell{'Z', 0x4F}));
  // Row 22 comes from source row 11, so the Z must not reach it.
  EXPECT_NE(h.EditCell(80, 22), (Cell{'Z', 0x4F}));
  // No marking, no question, and the cursor stays.
  EXPECT_EQ(h.CursorCol(), 33);
  EXPECT_EQ(h.CursorRow(), 17);
}

TEST_F(AreaOpsFixture, CancelledMarkingChangesNothing) {
  // The pattern is not refilled between commands, so damage done by one would still show in the
  // checks after it.
  for (KeyWord command : {key::Alt('Z'), key::Alt('F'), key::Alt('E'), key::Alt('C'), key::Alt('M')}) {
    SCOPED_TRACE(command);
    h.SetCursor(5, 5);
    // Enter fixes the first corner and the arrows stretch the highlight to two by two cells before
    // Esc, so there is something to undo.
    h.Press({command, key::kEnter, key::kRight, key::kDown, key::kEsc});
    EXPECT_EQ(h.backend.Pending(), 0u);
    // This area is empty, so no cell is exempt from the comparison.
    ExpectPatternOutside(Area{1, 1, 0, 0});
  }
}

}  // namespace
}  // namespace canvaro::areas
