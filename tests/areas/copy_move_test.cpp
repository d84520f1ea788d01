// Copy and move: the ghost dragged with the keys and the mouse, the drop,
// the blanks a move leaves, Esc putting everything back, and the last area.

#include <gtest/gtest.h>

#include <functional>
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

// Checks copy and move by dragging a marked area with queued keys or clicks and comparing the edit
// area with a computed result. CommandOnArea queues the command and the marking, the test adds the
// drag, and a final Enter drops the ghost while Esc or the right button cancels it. AfterDrop
// predicts a finished drop from the pattern, and ExpectEditArea compares the prediction cell by
// cell. A test that runs out of keys before the drop sees the ghost itself. The last area is
// checked too, because a drop changes it and a cancel does not.
const KeyWord kCopy = key::Alt('C');
const KeyWord kMove = key::Alt('M');

// Swaps the two nibbles of the attribute: 0x1E becomes 0xE0 | 0x01 = 0xE1. The cast drops the bits
// that the left shift pushes above the byte.
Cell Reversed(Cell c) { return Cell{c.ch, static_cast<std::uint8_t>((c.attr << 4) | (c.attr >> 4))}; }

// Both ends are inclusive, and the area may reach past the screen, as the ghost at columns 80 to
// 83 does.
bool Inside(const Area& a, int col, int row) {
  return col >= a.left && col <= a.right && row >= a.top && row <= a.bottom;
}

// Compares every cell of the edit area with `expected`, reporting the
// first few that differ.
void ExpectEditArea(const EditorHarness& h, const std::function<Cell(int col, int row)>& expected) {
  int reported = 0;
  for (int row = 1; row <= core::kEditRows; ++row) {
    for (int col = 1; col <= core::kEditCols; ++col) {
      // Called for cells of the edit area only, so a prediction may describe a rectangle that
      // hangs over an edge without clipping it.
      const Cell want = expected(col, row);
      const Cell got = h.EditCell(col, row);
      // The counter is touched only when a cell differs, so five failures are printed and the rest
      // stay silent.
      if (got != want && reported++ < 5) {
        // The attribute is widened to int because a uint8_t would be streamed as a character.
        ADD_FAILURE() << "cell " << col << "," << row << ": got '" << got.ch << "'/" << int{got.attr}
                      << ", want '" << want.ch << "'/" << int{want.attr};
      }
    }
  }
}

struct CopyMoveFixture : ::testing::Test {
  EditorHarness h;
  void SetUp() override {
    ASSERT_FALSE(h.Start());
    h.FillPattern();
  }
  // What a finished drop leaves: the area (source) dropped with its upper
  // left corner at (x, y); for a move the rest of the source is blank in
  // the current attribute.
  Cell AfterDrop(const Area& source, int x, int y, bool move, int col, int row) const {
    // Offsets from the dropped corner. For {10, 5, 19, 8} moved to (11, 5), column 11 has j = 0
    // and shows source column 10, while column 10 has j = -1 and falls through to the blank.
    const int i = row - y, j = col - x;
    if (i >= 0 && j >= 0 && i <= source.bottom - source.top && j <= source.right - source.left)
      return EditorHarness::PatternCell(source.left + j, source.top + i);
    // Comes after the test for the dropped rectangle, because where the two overlap the dropped
    // cell wins over the blank. The blank assumes the attribute 0x1E, so a test that changes the
    // current attribute has to check its cells directly.
    if (move && Inside(source, col, row)) return Cell{' ', 0x1E};
    return EditorHarness::PatternCell(col, row);
  }
};

TEST_F(CopyMoveFixture, Drops) {
  struct Case {
    const char* name;
    bool move;
    Area source;
    std::vector<KeyWord> drag;  // before the Enter that drops
    int x, y;                   // where the ghost's corner ends
    // The dropped rectangle cut at the edges: 20 columns dropped at column 70 would reach 89 but
    // are recorded as 70 to 80, and five rows dropped at row 22 end at 23.
    Area lastArea;
  };
  const KeyWord R = key::kRight, L = key::kLeft, D = key::kDown, U = key::kUp;
  // The drag starts with the ghost's corner on the source's upper-left corner, not where the
  // marking ended, so Enter at once gives x and y equal to left and top. The limits apply to that
  // corner alone: it may stop at row 23 with the ghost's lower rows off the screen.
  const Case cases[] = {
      {"copy, Enter at once", false, {10, 5, 19, 8}, {}, 10, 5, {10, 5, 19, 8}},
      {"move, Enter at once", true, {10, 5, 19, 8}, {}, 10, 5, {10, 5, 19, 8}},
      {"move right by one column", true, {10, 5, 19, 8}, {R}, 11, 5, {11, 5, 20, 8}},
      {"move left by one column", true, {10, 5, 19, 8}, {L}, 9, 5, {9, 5, 18, 8}},
      {"move down by one row", true, {10, 5, 19, 8}, {D}, 10, 6, {10, 6, 19, 9}},
      {"copy overlapping down and right", false, {10, 5, 19, 8}, {R, R, D}, 12, 6, {12, 6, 21, 9}},
      {"copy of 20 columns dropped at column 70",
       false,
       {1, 1, 20, 3},
       {key::kEnd, L, L, L, L, L, L, L, L, L, L},
       70,
       1,
       {70, 1, 80, 3}},
      {"move of 20 columns dropped at column 70",
       true,
       {1, 1, 20, 3},
       {key::kEnd, L, L, L, L, L, L, L, L, L, L},
       70,
       1,
       {70, 1, 80, 3}},
      {"move past the bottom row", true, {5, 10, 8, 14}, {key::kPgDn, U}, 5, 22, {5, 22, 8, 23}},
      {"Up stops at row 1", false, {5, 3, 6, 4}, {U, U, U, U, U}, 5, 1, {5, 1, 6, 2}},
      {"Down stops at row 23", false, {5, 20, 6, 21}, {D, D, D, D, D}, 5, 23, {5, 23, 6, 23}},
      {"Right from column 80 wraps to 1", false, {70, 5, 72, 6}, {key::kEnd, R}, 1, 5, {1, 5, 3, 6}},
      {"Home and PgUp", true, {30, 10, 32, 11}, {key::kHome, key::kPgUp}, 1, 1, {1, 1, 3, 2}},
      {"Tab from 30 to 32, Shift-Tab twice to 16",
       false,
       {30, 10, 31, 10},
       {key::kTab, key::kShiftTab, key::kShiftTab},
       16,
       10,
       {16, 10, 17, 10}},
      {"Tab at 72 goes to 79", false, {72, 2, 72, 2}, {key::kTab}, 79, 2, {79, 2, 79, 2}},
      {"keys that mean nothing here",
       false,
       {10, 5, 11, 6},
       {'x', key::F(1), key::kDel},
       10,
       5,
       {10, 5, 11, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous drop changed the screen, while AfterDrop predicts from an untouched pattern.
    h.FillPattern();
    CommandOnArea(h, c.move ? kMove : kCopy, c.source);
    for (KeyWord k : c.drag) h.Key(k);
    h.Key(key::kEnter);
    h.Run();
    EXPECT_EQ(h.backend.Pending(), 0u);
    ExpectEditArea(h, [&](int col, int row) { return AfterDrop(c.source, c.x, c.y, c.move, col, row); });
    // The cursor stays on the dropped corner, even when the rest of the area was cut off.
    EXPECT_EQ(h.CursorCol(), c.x);
    EXPECT_EQ(h.CursorRow(), c.y);
    EXPECT_EQ(h.editor.LastArea(), c.lastArea);
  }
}

// Source and target share columns 11 to 19, so only column 10 is vacated. Copying in place from
// left to right would smear column 10 across the row, which the shifted comparison would reveal.
TEST_F(CopyMoveFixture, MoveByOneColumnLeavesOneBlankColumn) {
  const Area source{10, 5, 19, 8};
  CommandOnArea(h, kMove, source);
  h.Press({key::kRight, key::kEnter});
  for (int row = 5; row <= 8; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(h.EditCell(10, row), (Cell{' ', 0x1E}));
    for (int col = 11; col <= 20; ++col)
      EXPECT_EQ(h.EditCell(col, row), EditorHarness::PatternCell(col - 1, row));
    EXPECT_EQ(h.EditCell(21, row), EditorHarness::PatternCell(21, row));
  }
}

TEST_F(CopyMoveFixture, BlanksOfAMoveTakeTheCurrentAttribute) {
  // Set before the command runs, and different from the usual 0x1E, so a fixed blank colour would
  // fail.
  h.editor.SetCurrentAttribute(0x4F);
  const Area source{10, 5, 12, 6};
  CommandOnArea(h, kMove, source);
  // Three rows down puts the two-row area on rows 8 and 9, clear of the source, so both of its
  // corners must be blank.
  h.Press({key::kDown, key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(h.EditCell(10, 5), (Cell{' ', 0x4F}));
  EXPECT_EQ(h.EditCell(12, 6), (Cell{' ', 0x4F}));
  EXPECT_EQ(h.EditCell(10, 8), EditorHarness::PatternCell(10, 5));
}

TEST_F(CopyMoveFixture, TheGhostIsTheAreaInReverseVideo) {
  struct Case {
    const char* name;
    bool move;
    std::vector<KeyWord> drag;
    int x, y;
  };
  const Case cases[] = {
      {"copy dragged down", false, {key::kDown, key::kDown, key::kDown}, 10, 8},
      {"move dragged right", true, {key::kRight, key::kRight, key::kRight, key::kRight, key::kRight}, 15, 5},
      {"Left from column 1 hangs over the right edge", false, {key::kHome, key::kLeft}, 80, 5},
  };
  const Area source{10, 5, 13, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.FillPattern();
    // The drag is left waiting for its next key.
    CommandOnArea(h, c.move ? kMove : kCopy, source);
    for (KeyWord k : c.drag) h.Key(k);
    h.Run();
    // The source is four columns by two rows, hence + 3 and + 1. In the last case this is {80, 5,
    // 83, 6}, of which only column 80 is on the screen.
    const Area ghost{c.x, c.y, c.x + 3, c.y + 1};
    ExpectEditArea(h, [&](int col, int row) {
      if (Inside(ghost, col, row))
        return Reversed(EditorHarness::PatternCell(source.left + col - c.x, source.top + row - c.y));
      // A move shows the source blank during the drag already, whereas a copy shows it in its
      // normal colours.
      if (c.move && Inside(source, col, row)) return Cell{' ', 0x1E};
      return EditorHarness::PatternCell(col, row);
    });
  }
}

TEST_F(CopyMoveFixture, EscAfterADragRestoresEveryCell) {
  const std::vector<kit::Cell> before = test::EditCells(h);
  // The route takes the ghost over the right and bottom edges and through the wrap in both
  // directions, so restoring has to cope with positions where part of it was cut off.
  const std::vector<KeyWord> drag = {key::kRight, key::kRight, key::kDown, key::kDown,  key::kDown,
                                     key::kLeft,  key::kTab,   key::kEnd,  key::kPgDn,  key::kUp,
                                     key::kHome,  key::kLeft,  key::kPgUp, key::kRight, key::kShiftTab};
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    // All four runs compare with one snapshot and nothing is refilled, so a cell missed by one
    // cancel would also fail the runs after it.
    for (KeyWord quit : {key::kEsc, key::kMouseRight}) {
      CommandOnArea(h, move ? kMove : kCopy, Area{30, 10, 49, 15});
      for (KeyWord k : drag) h.Key(k);
      // The button needs a position, so it goes in as a click and not as a plain key.
      if (quit == key::kMouseRight)
        h.RightClick(40, 12);
      else
        h.Key(quit);
      h.Run();
      EXPECT_EQ(h.backend.Pending(), 0u);
      EXPECT_EQ(test::EditCells(h), before);
      EXPECT_EQ(h.editor.LastArea(), (Area{30, 10, 49, 15}));  // the marked one
    }
  }
}

TEST_F(CopyMoveFixture, MouseMovesTheGhostAndDropsOnTheCursorCell) {
  const Area source{10, 5, 11, 5};
  CommandOnArea(h, kMove, source);
  h.LeftClick(40, 1);       // the title row: ignored
  h.LeftClick(30, 2 + 12);  // edit cell (30, 12): the ghost goes there
  h.LeftClick(31, 2 + 12);  // (31, 12): moves again
  h.LeftClick(31, 2 + 12);  // on the cursor cell: drops
  h.Run();
  EXPECT_EQ(h.backend.Pending(), 0u);
  // The pattern must also be back at (30, 12), where the ghost rested before its second move.
  ExpectEditArea(h, [&](int col, int row) { return AfterDrop(source, 31, 12, true, col, row); });
  EXPECT_EQ(h.editor.LastArea(), (Area{31, 12, 32, 12}));
}

TEST_F(CopyMoveFixture, TheLastAreaAfterADropIsTheDroppedRectangle) {
  CommandOnArea(h, kCopy, Area{1, 1, 3, 2});
  // Takes the copy from rows 1 and 2 to rows 4 and 5. The Enter drops it and so records {1, 4, 3,
  // 5}.
  h.Press({key::kDown, key::kDown, key::kDown, key::kEnter});
  // Clear with L at the first corner takes the dropped rectangle.
  h.Press({key::Alt('Z'), 'L', key::kEnter});
  for (int row = 4; row <= 5; ++row)
    EXPECT_EQ(h.EditRowText(row, 1, 4),
              "   " + std::string(1, static_cast<char>(EditorHarness::PatternCell(4, row).ch)));
  // Had L taken the marked rectangle instead of the dropped one, this cell would be blank.
  EXPECT_EQ(h.EditCell(1, 1), EditorHarness::PatternCell(1, 1));
}

TEST_F(CopyMoveFixture, WithoutStorageNothingHappens) {
  const std::vector<kit::Cell> before = test::EditCells(h);
  // With 1 the failure comes after one creation has succeeded, so a half-prepared command must
  // back out as cleanly as one that got nothing.
  for (int successes : {0, 1}) {
    SCOPED_TRACE(successes);
    for (KeyWord command : {kCopy, kMove}) {
      // The Enter below moves the cursor, so each command needs its starting cell again.
      h.SetCursor(10, 10);
      h.kit.FailCreationAfter(successes);
      // Without marking, Enter is the editor's own: the next row.
      h.Press({command, key::kEnter});
      EXPECT_EQ(test::EditCells(h), before);
      EXPECT_EQ(h.CursorCol(), 1);
      EXPECT_EQ(h.CursorRow(), 11);
      // The title is still in place, so no marking prompt was left there.
      EXPECT_EQ(h.ScreenRowText(1, 1, 13), "  Canvaro v3.");
    }
  }
}

}  // namespace
}  // namespace canvaro::areas
