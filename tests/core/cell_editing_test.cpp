// Cell editing through the keys: typing in both modes at the edges of the
// edit area, the control bytes that act instead of being stored, Backspace,
// Del and the row commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
namespace key = kit::key;

constexpr kit::KeyWord kAltV = 0x2F00;  // InsertLine
constexpr kit::KeyWord kAltY = 0x1500;  // DeleteLine

struct CellEditing : ::testing::Test {
  EditorHarness h;
  void SetUp() override { ASSERT_FALSE(h.Start()); }
  void Insert() { h.editor.SetTyping(TypingMode::Insert); }
  std::string PatternRow(int row, int left = 1, int right = kEditCols) {
    std::string text;
    for (int col = left; col <= right; ++col)
      text.push_back(static_cast<char>(EditorHarness::PatternCell(col, row).ch));
    return text;
  }
  std::string PatternAttrs(int row, int left = 1, int right = kEditCols) {
    std::string attrs;
    for (int col = left; col <= right; ++col)
      attrs.push_back(static_cast<char>(EditorHarness::PatternCell(col, row).attr));
    return attrs;
  }
};

TEST_F(CellEditing, TypedTextGoesInTheCurrentAttribute) {
  h.TypeAndRun("Hi!");
  EXPECT_EQ(h.EditRowText(1, 1, 4), "Hi! ");
  EXPECT_EQ(h.EditRowAttrs(1, 1, 4), "\x1E\x1E\x1E\x03");
  EXPECT_EQ(h.CursorCol(), 4);
  EXPECT_EQ(h.CursorRow(), 1);
}

// Where typing one character leaves the cursor, and what it does to the
// cells, at the edges in both modes. The last cell (80, 23) keeps the
// character and the cursor: typing never scrolls the picture.
TEST_F(CellEditing, TypingAtTheEdges) {
  struct Case {
    const char* name;
    bool insert;
    int col, row;
    int toCol, toRow;
  };
  const Case cases[] = {
      {"overwrite mid-row", false, 10, 5, 11, 5},
      {"overwrite at column 80 wraps", false, 80, 5, 1, 6},
      {"overwrite at (80, 23) stays", false, 80, 23, 80, 23},
      {"insert at column 80 wraps", true, 80, 5, 1, 6},
      {"insert at (80, 23) stays", true, 80, 23, 80, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    e.editor.SetTyping(c.insert ? TypingMode::Insert : TypingMode::Overwrite);
    e.FillPattern();
    e.SetCursor(c.col, c.row);
    e.TypeAndRun("#");
    EXPECT_EQ(e.CursorCol(), c.toCol);
    EXPECT_EQ(e.CursorRow(), c.toRow);
    EXPECT_EQ(e.EditCell(c.col, c.row), (kit::Cell{'#', 0x1E}));
    // Nothing scrolled: every other cell is the pattern's.
    for (int row = 1; row <= kEditRows; ++row)
      for (int col = 1; col <= kEditCols; ++col)
        if (col != c.col || row != c.row) {
          ASSERT_EQ(e.EditCell(col, row), EditorHarness::PatternCell(col, row));
        }
  }
}

// What follows a character stored in the last cell, in both typing modes:
// the next one replaces it, a Backspace right after it erases it, and a
// typed line feed still scrolls the picture as it always did.
TEST_F(CellEditing, AfterTheLastCell) {
  struct Case {
    const char* name;
    std::vector<kit::KeyWord> keys;
    kit::Cell lastCell, cellBefore;  // (80, 23) and (79, 23)
    int toCol;
    bool scrolled;
  };
  const kit::Cell blank{' ', 0x1E};
  const kit::Cell pattern79 = EditorHarness::PatternCell(79, 23);
  const Case cases[] = {
      {"a text past the end keeps its last character", {'a', 'b', 'c'}, {'c', 0x1E}, pattern79, 80, false},
      {"Backspace right after erases it", {'a', key::kBackspace}, blank, pattern79, 80, false},
      {"a second Backspace erases the cell before", {'a', key::kBackspace, key::kBackspace}, blank, blank, 79, false},
      {"a typed Ctrl-J scrolls", {'a', key::Ctrl('J')}, EditorHarness::PatternCell(80, 23), {' ', 0x1E}, 80, true},
  };
  for (const bool insert : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (insert ? " (insert)" : " (overwrite)"));
      EditorHarness e;
      ASSERT_FALSE(e.Start());
      e.editor.SetTyping(insert ? TypingMode::Insert : TypingMode::Overwrite);
      e.FillPattern();
      e.SetCursor(80, 23);
      for (const kit::KeyWord k : c.keys) e.Key(k);
      e.Run();
      EXPECT_EQ(e.CursorCol(), c.toCol);
      EXPECT_EQ(e.CursorRow(), 23);
      if (c.scrolled) {
        // Row 1 is lost and row 22 holds what row 23 held, 'a' in its last
        // cell; the new row 23 is blank in the current attribute.
        EXPECT_EQ(e.EditCell(80, 22), (kit::Cell{'a', 0x1E}));
        EXPECT_EQ(e.EditCell(1, 1), EditorHarness::PatternCell(1, 2));
        EXPECT_EQ(e.EditRowText(23), std::string(kEditCols, ' '));
        continue;
      }
      EXPECT_EQ(e.EditCell(80, 23), c.lastCell);
      EXPECT_EQ(e.EditCell(79, 23), c.cellBefore);
      EXPECT_EQ(e.EditCell(1, 1), EditorHarness::PatternCell(1, 1));
    }
  }
}

TEST_F(CellEditing, InsertModeShiftsTheRestOfTheRowRight) {
  h.FillPattern();
  Insert();
  h.SetCursor(10, 4);
  h.TypeAndRun("xy");
  EXPECT_EQ(h.EditRowText(4, 1, 9), PatternRow(4, 1, 9));
  EXPECT_EQ(h.EditRowText(4, 10, 11), "xy");
  EXPECT_EQ(h.EditRowAttrs(4, 10, 11), "\x1E\x1E");
  // The cells move with their own attributes; the last two are lost.
  EXPECT_EQ(h.EditRowText(4, 12, 80), PatternRow(4, 10, 78));
  EXPECT_EQ(h.EditRowAttrs(4, 12, 80), PatternAttrs(4, 10, 78));
  EXPECT_EQ(h.CursorCol(), 12);
}

TEST_F(CellEditing, InsertingTwoBytesAtColumn80KeepsOnlyTheFirst) {
  h.FillPattern();
  Insert();
  h.SetCursor(80, 7);
  h.editor.PutText("\x01Q");
  EXPECT_EQ(h.EditCell(80, 7), (kit::Cell{0x01, 0x1E}));
  EXPECT_EQ(h.EditRowText(7, 1, 79), PatternRow(7, 1, 79));
  EXPECT_EQ(h.EditRowText(8), PatternRow(8));
  EXPECT_EQ(h.CursorCol(), 1);
  EXPECT_EQ(h.CursorRow(), 8);
}

// The control bytes 0x07, 0x08, 0x0A and 0x0D act on the cursor and are not
// stored; every other control byte is. In insert mode they open no room
// either, so no cell of the row moves.
TEST_F(CellEditing, ControlBytesInEitherMode) {
  struct Case {
    const char* name;
    std::string text;
    int toCol, toRow, beeps;
  };
  const Case cases[] = {
      {"BEL beeps", "\x07", 10, 5, 1},
      {"BS moves left", "\x08", 9, 5, 0},
      {"LF moves down", "\x0A", 10, 6, 0},
      {"CR goes to column 1", "\x0D", 1, 5, 0},
  };
  for (const bool insert : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (insert ? " (insert)" : " (overwrite)"));
      EditorHarness e;
      ASSERT_FALSE(e.Start());
      e.FillPattern();
      e.SetCursor(10, 5);
      if (insert) e.editor.SetTyping(TypingMode::Insert);
      e.editor.PutText(c.text);
      EXPECT_EQ(e.CursorCol(), c.toCol);
      EXPECT_EQ(e.CursorRow(), c.toRow);
      EXPECT_EQ(e.Beeps(), c.beeps);
      for (int row = 1; row <= kEditRows; ++row)
        ASSERT_EQ(e.EditRowText(row), PatternRow(row)) << "row " << row;
    }
}

// At the edges: BS stops at column 1 and LF on row 23 scrolls the edit
// area up one row, the new row 23 blank in the current attribute.
TEST_F(CellEditing, ControlBytesAtTheEdges) {
  struct Case {
    const char* name;
    std::string text;
    int col, row;
    int toCol, toRow;
    bool scrolls;
  };
  const Case cases[] = {
      {"BS at column 1 stays", "\x08", 1, 5, 1, 5, false},
      {"LF on row 23 scrolls", "\x0A", 10, 23, 10, 23, true},
      {"CR LF on row 23 scrolls", "\x0D\x0A", 10, 23, 1, 23, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    e.FillPattern();
    e.SetCursor(c.col, c.row);
    e.editor.PutText(c.text);
    EXPECT_EQ(e.CursorCol(), c.toCol);
    EXPECT_EQ(e.CursorRow(), c.toRow);
    const int shift = c.scrolls ? 1 : 0;
    for (int row = 1; row <= kEditRows - shift; ++row)
      ASSERT_EQ(e.EditRowText(row), PatternRow(row + shift)) << "row " << row;
    if (c.scrolls) {
      EXPECT_EQ(e.EditRowText(kEditRows), std::string(kEditCols, ' '));
      EXPECT_EQ(e.EditRowAttrs(kEditRows), std::string(kEditCols, '\x1E'));
    }
  }
}

TEST_F(CellEditing, CtrlGBeepsAndCtrlJMovesDownWhenTyped) {
  h.SetCursor(4, 4);
  h.Press({key::Ctrl('G')});
  EXPECT_EQ(h.Beeps(), 1);
  EXPECT_EQ(h.EditCell(4, 4), (kit::Cell{' ', 0x03}));
  h.Press({key::Ctrl('J')});
  EXPECT_EQ(h.CursorCol(), 4);
  EXPECT_EQ(h.CursorRow(), 5);
}

TEST_F(CellEditing, CtrlAStoresTheByte01) {
  h.SetCursor(3, 2);
  h.Press({key::Ctrl('A')});
  EXPECT_EQ(h.EditCell(3, 2), (kit::Cell{0x01, 0x1E}));
  EXPECT_EQ(h.CursorCol(), 4);
}

// Glyphs typed or pasted through a terminal whose bytes are those of the
// control keys are stored as those bytes, in the current attribute, and
// move the cursor on like any character, in both typing modes: never a
// beep, a Backspace, a Tab, an Enter, the fast menu or a DEL.
TEST_F(CellEditing, GlyphsThatCameAsTextAreStoredWhateverTheirByte) {
  // • ◘ ○ ◙ ♪ ← ⌂ ☺
  const std::string pasted =
      "\xE2\x80\xA2\xE2\x97\x98\xE2\x97\x8B\xE2\x97\x99\xE2\x99\xAA\xE2\x86\x90\xE2\x8C\x82\xE2\x98\xBA";
  const std::string stored = "\x07\x08\x09\x0A\x0D\x1B\x7F\x01";
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "overwrite");
    h.editor.SetTyping(insert ? TypingMode::Insert : TypingMode::Overwrite);
    h.FillPattern();
    h.SetCursor(5, 7);
    h.backend.PushTerminalInput(pasted);
    h.Run();
    EXPECT_EQ(h.EditRowText(7, 5, 12), stored);
    EXPECT_EQ(h.EditRowAttrs(7, 5, 12), std::string(8, '\x1E'));
    EXPECT_EQ(h.EditRowText(7, 1, 4), PatternRow(7, 1, 4));
    EXPECT_EQ(h.EditRowText(7, 13, 80), insert ? PatternRow(7, 5, 72) : PatternRow(7, 13, 80));
    EXPECT_EQ(h.EditRowText(8), PatternRow(8));
    EXPECT_EQ(h.CursorCol(), 13);
    EXPECT_EQ(h.CursorRow(), 7);
    EXPECT_EQ(h.Beeps(), 0);
  }
}

TEST_F(CellEditing, Backspace) {
  struct Case {
    const char* name;
    bool insert;
    int col;
    std::string row;  // columns 1..6 after the key
    int toCol;
  };
  // The pattern row 3 starts "KLMNOPQ".
  const Case cases[] = {
      {"overwrite blanks the cell on the left", false, 4, "KL NOP", 3},
      {"overwrite at column 1 blanks column 1", false, 1, " LMNOP", 1},
      {"insert pulls the row left", true, 4, "KLNOPQ", 3},
      {"insert at column 1 deletes the cell", true, 1, "LMNOPQ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    e.editor.SetTyping(c.insert ? TypingMode::Insert : TypingMode::Overwrite);
    e.FillPattern();
    ASSERT_EQ(e.EditRowText(3, 1, 7), "KLMNOPQ");
    e.SetCursor(c.col, 3);
    e.Press({key::kBackspace});
    EXPECT_EQ(e.EditRowText(3, 1, 6), c.row);
    EXPECT_EQ(e.CursorCol(), c.toCol);
    EXPECT_EQ(e.CursorRow(), 3);
  }
}

TEST_F(CellEditing, BackspaceBlankTakesTheCurrentAttribute) {
  h.FillPattern();
  h.SetCursor(1, 3);
  h.Press({key::kBackspace});
  EXPECT_EQ(h.EditCell(1, 3), (kit::Cell{' ', 0x1E}));
}

TEST_F(CellEditing, DelPullsTheRowLeftAndBlanksColumn80) {
  h.FillPattern();
  h.SetCursor(5, 9);
  h.Press({key::kDel});
  EXPECT_EQ(h.EditRowText(9, 1, 4), PatternRow(9, 1, 4));
  EXPECT_EQ(h.EditRowText(9, 5, 79), PatternRow(9, 6, 80));
  EXPECT_EQ(h.EditRowAttrs(9, 5, 79), PatternAttrs(9, 6, 80));
  EXPECT_EQ(h.EditCell(80, 9), (kit::Cell{' ', 0x1E}));
  EXPECT_EQ(h.CursorCol(), 5);
}

TEST_F(CellEditing, DelAtColumn80BlanksIt) {
  h.FillPattern();
  h.SetCursor(80, 9);
  h.Press({key::kDel});
  EXPECT_EQ(h.EditRowText(9, 1, 79), PatternRow(9, 1, 79));
  EXPECT_EQ(h.EditCell(80, 9), (kit::Cell{' ', 0x1E}));
}

TEST_F(CellEditing, InsertLine) {
  struct Case {
    int row;
  };
  for (const Case& c : {Case{1}, Case{12}, Case{23}}) {
    SCOPED_TRACE(c.row);
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    e.FillPattern();
    e.SetCursor(7, c.row);
    e.Press({kAltV});
    for (int row = 1; row < c.row; ++row) ASSERT_EQ(e.EditRowText(row), PatternRow(row)) << row;
    EXPECT_EQ(e.EditRowText(c.row), std::string(kEditCols, ' '));
    EXPECT_EQ(e.EditRowAttrs(c.row), std::string(kEditCols, '\x1E'));
    for (int row = c.row + 1; row <= kEditRows; ++row) {
      ASSERT_EQ(e.EditRowText(row), PatternRow(row - 1)) << row;
      ASSERT_EQ(e.EditRowAttrs(row), PatternAttrs(row - 1)) << row;
    }
    EXPECT_EQ(e.CursorCol(), 7);
    EXPECT_EQ(e.CursorRow(), c.row);
  }
}

TEST_F(CellEditing, DeleteLine) {
  struct Case {
    int row;
  };
  for (const Case& c : {Case{1}, Case{12}, Case{23}}) {
    SCOPED_TRACE(c.row);
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    e.FillPattern();
    e.SetCursor(7, c.row);
    e.Press({kAltY});
    for (int row = 1; row < c.row; ++row) ASSERT_EQ(e.EditRowText(row), PatternRow(row)) << row;
    for (int row = c.row; row < kEditRows; ++row) {
      ASSERT_EQ(e.EditRowText(row), PatternRow(row + 1)) << row;
      ASSERT_EQ(e.EditRowAttrs(row), PatternAttrs(row + 1)) << row;
    }
    // Row 23 becomes spaces and keeps the attributes it had.
    EXPECT_EQ(e.EditRowText(kEditRows), std::string(kEditCols, ' '));
    EXPECT_EQ(e.EditRowAttrs(kEditRows), PatternAttrs(kEditRows));
    EXPECT_EQ(e.CursorCol(), 7);
    EXPECT_EQ(e.CursorRow(), c.row);
  }
}

TEST_F(CellEditing, InsSwitchesTheTypingMode) {
  h.Press({key::kIns});
  EXPECT_EQ(h.editor.Typing(), TypingMode::Insert);
  h.Press({key::kIns});
  EXPECT_EQ(h.editor.Typing(), TypingMode::Overwrite);
}

}  // namespace
}  // namespace canvaro::core
