// Drawing mode and the special character sets, through the editor: the
// arrow keys join box lines in the chosen style, the function keys enter
// the characters of the current set.

#include "core/drawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/char_sets.h"
#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

namespace key = kit::key;
using kit::KeyWord;
using test::EditorHarness;

// Checks the box-drawing tables by themselves, then sends keys to an editor and compares the cells
// they leave. In drawing mode an arrow key writes into the cell being left: the arms that
// neighbouring cells point at it, plus the arm in the direction of travel, pick a character from
// the junction table of the style. ArmsOfChar goes the other way, from character to arms, so it
// and the tables must agree. Function keys take their characters from the current set instead.
// Codes are compared as hex text to keep failures readable.
std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

struct Pos {
  int col, row;
};
// Holds no attribute: the arrow key cases compare characters alone, and
// LinesAreDrawnInTheCurrentAttribute covers the colours.
struct CellAt {
  int col, row;
  std::uint8_t ch;
};

TEST(JunctionTables, EveryLineCharacterReadsBackItsArms) {
  // A character that stands in two tables stands at the same position in
  // both, so the arms read do not depend on the line style.
  for (int style = 1; style <= 4; ++style) {
    // The four arms are separate bits, so the masks 0 to 15 are all their combinations.
    for (int mask = 0; mask < 16; ++mask) {
      const std::uint8_t ch = kJunctionTables[style - 1][mask];
      // No arm and a single arm have no line character of their own, so those five entries must
      // read back as 0. The other eleven must return exactly their mask.
      const bool drawn =
          mask != 0 && mask != kArmLeft && mask != kArmRight && mask != kArmDown && mask != kArmUp;
      EXPECT_EQ(ArmsOfChar(ch), drawn ? mask : 0) << "style " << style << " mask " << mask;
    }
  }
  EXPECT_EQ(ArmsOfChar('A'), 0);
  EXPECT_EQ(ArmsOfChar(0xDB), 0);
}

TEST(JunctionTables, SetsOneToFourHoldTheCornersAndLinesOfTheirStyle) {
  // Characters 1..6 of set s: the corners and the two lines of style s.
  const CharSets sets = BuildCharSets();
  // The order has to match the characters in the set: in set 1 the first is right and down, 0xDA,
  // and the second left and down, 0xBF.
  const int masks[6] = {kArmRight | kArmDown, kArmLeft | kArmDown,  kArmRight | kArmUp,
                        kArmLeft | kArmUp,    kArmLeft | kArmRight, kArmUp | kArmDown};
  // Set and style share one number, and both tables count from 0. The cast to uint8_t matters
  // where char is signed: 0xDA would otherwise reach Hex as a negative number and not compare
  // equal.
  for (int style = 1; style <= 4; ++style)
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(Hex(static_cast<std::uint8_t>(
                    sets[static_cast<std::size_t>(style - 1)][static_cast<std::size_t>(k)])),
                Hex(kJunctionTables[style - 1][masks[k]]))
          << "style " << style << " character " << k + 1;
}

struct DrawFixture : ::testing::Test {
  EditorHarness h;
  void SetUp() override { ASSERT_FALSE(h.Start()); }
};

TEST_F(DrawFixture, ArrowKeysDrawJoinedLines) {
  struct Case {
    const char* name;
    int style;
    std::vector<CellAt> picture;  // cells set before the keys
    Pos start;
    std::vector<KeyWord> keys;
    // Cells that are not listed are not compared, so a case has to name a blank cell if it must
    // stay blank.
    std::vector<CellAt> expected;
    Pos cursor;
  };
  const KeyWord R = key::kRight, L = key::kLeft, U = key::kUp, D = key::kDown;
  const Case cases[] = {
      {"right, right, down, down",
       1,
       {},
       {10, 5},
       {R, R, D, D},
       {{10, 5, 0xC4}, {11, 5, 0xC4}, {12, 5, 0xBF}, {12, 6, 0xB3}, {12, 7, ' '}},
       {12, 7}},
      {"a closed single box",
       1,
       {},
       {10, 5},
       {R, R, D, D, L, L, U, U, R},
       {{10, 5, 0xDA},
        {11, 5, 0xC4},
        {12, 5, 0xBF},
        {10, 6, 0xB3},
        {11, 6, ' '},
        {12, 6, 0xB3},
        {10, 7, 0xC0},
        {11, 7, 0xC4},
        {12, 7, 0xD9}},
       {11, 5}},
      {"a closed double box",
       2,
       {},
       {10, 5},
       {R, R, D, D, L, L, U, U, R},
       {{10, 5, 0xC9},
        {11, 5, 0xCD},
        {12, 5, 0xBB},
        {10, 6, 0xBA},
        {12, 6, 0xBA},
        {10, 7, 0xC8},
        {12, 7, 0xBC}},
       {11, 5}},
      {"double across a single vertical line",
       2,
       {{20, 4, 0xB3}, {20, 6, 0xB3}},
       {19, 5},
       {R, R},
       {{19, 5, 0xCD}, {20, 5, 0xCE}, {20, 4, 0xB3}, {20, 6, 0xB3}},
       {21, 5}},
      {"single across a double vertical line",
       1,
       {{20, 4, 0xBA}, {20, 6, 0xBA}},
       {19, 5},
       {R, R},
       {{20, 5, 0xC5}},
       {21, 5}},
      {"double horizontal meets a single line from above",
       3,
       {{30, 9, 0xB3}},
       {29, 10},
       {R, R},
       {{29, 10, 0xCD}, {30, 10, 0xCF}},
       {31, 10}},
      {"a tee into a double vertical in style 4",
       4,
       {{40, 11, 0xBA}, {40, 13, 0xBA}, {39, 12, 0xC4}},
       {40, 12},
       {L},
       {{40, 12, 0xB6}},
       {39, 12}},
      {"left from column 1 wraps to column 80", 1, {}, {1, 5}, {L}, {{1, 5, 0xC4}, {80, 5, ' '}}, {80, 5}},
      {"right from column 80 wraps to column 1", 1, {}, {80, 8}, {R}, {{80, 8, 0xC4}, {1, 8, ' '}}, {1, 8}},
      {"up on row 1 draws and stays", 1, {}, {5, 1}, {U}, {{5, 1, 0xB3}}, {5, 1}},
      {"down on row 23 draws and stays", 1, {}, {5, 23}, {D}, {{5, 23, 0xB3}}, {5, 23}},
      {"drawing off only moves",
       kDrawingOff,
       {},
       {10, 5},
       {R, D, L, U},
       {{10, 5, ' '}, {11, 5, ' '}, {11, 6, ' '}},
       {10, 5}},
      {"a letter beside the path is not joined",
       1,
       {{11, 6, 'X'}, {11, 4, 'Y'}},
       {10, 5},
       {R, R},
       {{11, 5, 0xC4}, {11, 6, 'X'}, {11, 4, 'Y'}},
       {12, 5}},
      {"a letter in the cell being left is replaced",
       1,
       {{10, 5, 'Q'}},
       {10, 5},
       {R},
       {{10, 5, 0xC4}},
       {11, 5}},
      {"the cell's own character plays no part", 1, {{10, 5, 0xC5}}, {10, 5}, {D}, {{10, 5, 0xB3}}, {10, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One editor serves all the cases, and lines left over from one would join those of the next,
    // so the whole edit area is blanked first.
    for (int row = 1; row <= kEditRows; ++row)
      for (int col = 1; col <= kEditCols; ++col) h.SetEditCell(col, row, kit::Cell{' ', 0x03});
    for (const CellAt& cell : c.picture) h.SetEditCell(cell.col, cell.row, kit::Cell{cell.ch, 0x07});
    // Set for every case because the style stays with the editor: the drawing-off case would
    // otherwise stop the ones after it from drawing.
    h.editor.SetLineStyle(c.style);
    h.SetCursor(c.start.col, c.start.row);
    for (KeyWord k : c.keys) h.Key(k);
    h.Run();
    for (const CellAt& cell : c.expected)
      EXPECT_EQ(Hex(h.EditCell(cell.col, cell.row).ch), Hex(cell.ch)) << "at " << cell.col << "," << cell.row;
    EXPECT_EQ(h.CursorCol(), c.cursor.col);
    EXPECT_EQ(h.CursorRow(), c.cursor.row);
  }
}

TEST_F(DrawFixture, LinesAreDrawnInTheCurrentAttribute) {
  h.editor.SetLineStyle(1);
  h.editor.SetCurrentAttribute(0x4F);
  h.SetCursor(3, 3);
  // Right leaves (3, 3) as a horizontal line. Down then leaves (4, 3), which has an arm to the
  // left, as the corner 0xBF. The cursor ends on (4, 4), which keeps its old attribute because
  // nothing has been drawn there.
  h.Press({key::kRight, key::kDown});
  EXPECT_EQ(h.EditCell(3, 3), (kit::Cell{0xC4, 0x4F}));
  EXPECT_EQ(h.EditCell(4, 3), (kit::Cell{0xBF, 0x4F}));
  EXPECT_EQ(h.EditCell(4, 4), (kit::Cell{' ', 0x03}));
}

TEST_F(DrawFixture, ArmsOfCellOutsideTheEditAreaAreNone) {
  // 0xC5 has all four arms. With it in both corners, a lookup that clamped (0, 1) to (1, 1) or
  // (81, 23) to (80, 23) would return 15 and not the expected 0.
  h.SetEditCell(1, 1, kit::Cell{0xC5, 0x07});
  h.SetEditCell(80, 23, kit::Cell{0xC5, 0x07});
  const Pos outside[] = {{0, 1}, {1, 0}, {81, 23}, {80, 24}, {-5, -5}};
  for (const Pos& p : outside) EXPECT_EQ(ArmsOfCell(h.editor, p.col, p.row), 0) << p.col << "," << p.row;
  EXPECT_EQ(ArmsOfCell(h.editor, 1, 1), 15);
  EXPECT_EQ(ArmsOfCell(h.editor, 80, 23), 15);
}

TEST_F(DrawFixture, FunctionKeysEnterCharactersOfTheCurrentSet) {
  struct Case {
    const char* name;
    std::vector<KeyWord> keys;
    std::string entered;  // the cells from (1, 1) on
    int set;
  };
  const Case cases[] = {
      {"F1 at start", {key::F(1)}, "\xDA", 1},
      {"F10 at start", {key::F(10)}, "\xC2", 1},
      {"Alt-F7 then F8", {key::AltF(7), key::F(8)}, "\x7F", 7},
      {"Ctrl-F5 then F7", {key::CtrlF(5), key::F(7)}, "\x81", 15},
      {"Alt-F2 then F1 to F3", {key::AltF(2), key::F(1), key::F(2), key::F(3)}, "\xC9\xBB\xC8", 2},
      {"Alt-F10 then F10", {key::AltF(10), key::F(10)}, "\xFC", 10},
      {"Ctrl-F1 then F1", {key::CtrlF(1), key::F(1)}, "\xE0", 11},
      {"set 7's control characters are stored", {key::AltF(7), key::F(1), key::F(6)}, "\x01\x06", 7},
      // Alt-1..Alt-9 and Alt-0 enter the same characters as F1..F10.
      {"Alt-1 at start", {key::AltDigit('1')}, "\xDA", 1},
      {"Alt-0 at start", {key::AltDigit('0')}, "\xC2", 1},
      {"Alt-F2 then Alt-1 to Alt-3", {key::AltF(2), key::AltDigit('1'), key::AltDigit('2'), key::AltDigit('3')},
       "\xC9\xBB\xC8", 2},
      {"Ctrl-F5 then Alt-7", {key::CtrlF(5), key::AltDigit('7')}, "\x81", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The editor is shared, so the cells, the set and the cursor all go back to a known state. A
    // set chosen in one case would otherwise still be current for the cases that expect set 1 at
    // the start.
    for (int col = 1; col <= 10; ++col) h.SetEditCell(col, 1, kit::Cell{' ', 0x03});
    h.editor.SetCharSet(1);
    h.SetCursor(1, 1);
    for (KeyWord k : c.keys) h.Key(k);
    h.Run();
    EXPECT_EQ(h.EditRowText(1, 1, static_cast<int>(c.entered.size())), c.entered);
    // The cells were reset with attribute 0x03, so 0x1E shows that the key really wrote this one.
    EXPECT_EQ(h.EditCell(1, 1).attr, 0x1E);
    EXPECT_EQ(h.CursorCol(), static_cast<int>(c.entered.size()) + 1);
    EXPECT_EQ(h.editor.CharSet(), c.set);
  }
}

TEST_F(DrawFixture, SetCharactersFollowTheTypingMode) {
  h.Type("ab");
  // Home returns to column 1 and Ins turns insert mode on, so F1 pushes "ab" one cell to the right
  // and leaves the cursor on the 'a' in column 2.
  h.Press({key::kHome, key::kIns, key::F(1)});
  // The literal is split because a hex escape takes in every hex digit that follows: in one piece,
  // the 'a' and 'b' would become part of the escape.
  EXPECT_EQ(h.EditRowText(1, 1, 3),
            "\xDA"
            "ab");
  // Ins switches back to overwriting, so F2 replaces the 'a' under the cursor and the 'b' stays
  // where it is.
  h.Press({key::kIns, key::F(2)});
  EXPECT_EQ(h.EditRowText(1, 1, 3),
            "\xDA\xBF"
            "b");
}

TEST_F(DrawFixture, ChoosingASetShowsItOnTheStatusRow) {
  struct Case {
    KeyWord key;
    const char* number;
    int set;
  };
  // The set number is right-aligned in two columns, hence the blank before 3 and 1. The last case
  // goes back to set 1, so the row must also follow a return to the starting set.
  const Case cases[] = {{key::AltF(3), " 3", 3}, {key::CtrlF(2), "12", 12}, {key::AltF(1), " 1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    h.Press({c.key});
    EXPECT_EQ(h.ScreenRowText(2, 30, 31), c.number);
    // Set numbers start at 1 and the table index at 0: set 12 is entry 11.
    const std::string& chars = h.editor.CharSetTable()[static_cast<std::size_t>(c.set - 1)];
    // Character k stands in column 4 * k + 34: the first in 38, the ninth in 70.
    for (int k = 1; k <= 9; ++k)
      EXPECT_EQ(Hex(h.kit.ScreenCell(4 * k + 34, 2).ch), Hex(static_cast<std::uint8_t>(chars[k - 1]))) << k;
    // The tenth character is checked apart because it stands in column 75, one further right than
    // the 74 that the formula would give.
    EXPECT_EQ(Hex(h.kit.ScreenCell(75, 2).ch), Hex(static_cast<std::uint8_t>(chars[9])));
  }
}

}  // namespace
}  // namespace canvaro::core
