// Marking an area through the headless backend: the keys of both corner
// steps, the temporary bindings, the mouse, the last area, the prompts on
// the title row and the highlight.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <initializer_list>
#include <string>
#include <vector>

#include "areas/mark_area.h"
#include "area_test_support.h"
#include "core/editor.h"
#include "kit/headless_backend.h"
#include "support/editor_harness.h"

namespace canvaro::areas {
namespace {

using canvaro::test::EditorHarness;
namespace key = kit::key;

// Calls MarkArea directly on a headless editor and checks the returned area, the screen and the
// recorded last area. The input has to be queued beforehand, because MarkArea reads it until the
// marking is accepted or cancelled and throws HeadlessInputExhausted if it runs dry. Several tests
// use that exception to look at the screen in the middle of a marking. Each test begins with a
// pattern in the edit area, so a highlight that was not taken back shows up as a changed cell.
constexpr std::uint8_t kTitleAttr = 0x1E;

// A marking's result as text, so that a failure shows it.
std::string Text(const std::optional<core::Area>& area) {
  // An empty result is a cancelled marking. Giving it a text of its own lets accepted and
  // cancelled results be compared as plain strings.
  if (!area) return "not accepted";
  return "(" + std::to_string(area->left) + "," + std::to_string(area->top) + ")-(" + std::to_string(area->right) +
         "," + std::to_string(area->bottom) + ")";
}

using test::EditCells;

struct Marking : ::testing::Test {
  EditorHarness h;
  void SetUp() override {
    ASSERT_FALSE(h.Start());
    h.FillPattern();
  }
  // The marking starts at the editor's cursor, so that is placed first. The keys must carry the
  // marking to its end, since a short list makes MarkArea throw instead of returning.
  std::optional<core::Area> Mark(int col, int row, std::initializer_list<kit::KeyWord> keys) {
    h.SetCursor(col, row);
    h.Keys(keys);
    return MarkArea(h.editor);
  }
};

struct MoveCase {
  const char* name;
  int col, row;                         // where the cursor starts
  std::vector<kit::KeyWord> keys;       // pressed at the step under test
  int toCol, toRow;                     // where they take the cursor
};

// Lets a failed expectation name its case, as the table tests stream the whole case into the
// message.
std::ostream& operator<<(std::ostream& out, const MoveCase& c) { return out << c.name; }

// At the first corner the keys move the cursor; two Enters then mark the
// single cell they reached.
TEST_F(Marking, FirstCornerKeys) {
  // The tab stops seen here are multiples of eight, with 79 as the last one: 75 goes to 79, and 80
  // goes back to it. Left and Right wrap at this corner, while Up and Down stop at the edge.
  const std::vector<MoveCase> cases = {
      {"Home goes to column 1", 30, 5, {key::kHome}, 1, 5},
      {"End goes to column 80", 30, 5, {key::kEnd}, 80, 5},
      {"Left", 30, 5, {key::kLeft}, 29, 5},
      {"Left wraps from column 1 to 80", 1, 5, {key::kLeft}, 80, 5},
      {"Right", 30, 5, {key::kRight}, 31, 5},
      {"Right wraps from column 80 to 1", 80, 5, {key::kRight}, 1, 5},
      {"Up", 30, 5, {key::kUp}, 30, 4},
      {"Up stops at row 1", 30, 1, {key::kUp}, 30, 1},
      {"Down", 30, 5, {key::kDown}, 30, 6},
      {"Down stops at row 23", 30, 23, {key::kDown}, 30, 23},
      {"PgUp goes to row 1", 30, 5, {key::kPgUp}, 30, 1},
      {"PgDn goes to row 23", 30, 5, {key::kPgDn}, 30, 23},
      {"Tab from 1 to 8", 1, 5, {key::kTab}, 8, 5},
      {"Tab from 8 to 16", 8, 5, {key::kTab}, 16, 5},
      {"Tab from 71 to 72", 71, 5, {key::kTab}, 72, 5},
      {"Tab from 75 to 79", 75, 5, {key::kTab}, 79, 5},
      {"Tab from 80 to 79", 80, 5, {key::kTab}, 79, 5},
      {"Shift-Tab from 9 to 8", 9, 5, {key::kShiftTab}, 8, 5},
      {"Shift-Tab from 17 to 16", 17, 5, {key::kShiftTab}, 16, 5},
      {"Shift-Tab from 5 to 1", 5, 5, {key::kShiftTab}, 1, 5},
      {"typed characters are ignored", 30, 5, {'x', key::kIns, key::kDel}, 30, 5},
  };
  for (const MoveCase& c : cases) {
    h.SetCursor(c.col, c.row);
    for (kit::KeyWord k : c.keys) h.Key(k);
    // The cursor does not move between the two, so left equals right and top equals bottom, and
    // the area shows where the keys led.
    h.Keys({key::kEnter, key::kEnter});
    EXPECT_EQ(Text(MarkArea(h.editor)), Text(core::Area{c.toCol, c.toRow, c.toCol, c.toRow})) << c;
  }
}

// At the second corner the keys move the cursor within the quadrant right
// of and below the first corner; Enter then accepts.
TEST_F(Marking, SecondCornerKeys) {
  // The first corner is the lower limit for both coordinates. From column 12, Tab goes to 16 and
  // Shift-Tab would go to 8, but the result is raised to 12. Unlike at the first corner, Left and
  // Right do not wrap.
  const std::vector<MoveCase> cases = {
      {"Home does nothing", 10, 5, {key::kRight, key::kRight, key::kHome}, 12, 5},
      {"PgUp does nothing", 10, 5, {key::kDown, key::kDown, key::kPgUp}, 10, 7},
      {"End goes to column 80", 10, 5, {key::kEnd}, 80, 5},
      {"Left stops at the first corner's column", 10, 5, {key::kRight, key::kLeft, key::kLeft}, 10, 5},
      {"Left does not wrap from column 1", 1, 5, {key::kLeft}, 1, 5},
      {"Right stops at column 80", 79, 5, {key::kRight, key::kRight, key::kRight}, 80, 5},
      {"Up stops at the first corner's row", 10, 5, {key::kDown, key::kUp, key::kUp}, 10, 5},
      {"Down stops at row 23", 10, 22, {key::kDown, key::kDown, key::kDown}, 10, 23},
      {"PgDn goes to row 23", 10, 5, {key::kPgDn}, 10, 23},
      {"Tab goes to the next stop", 3, 5, {key::kTab}, 8, 5},
      {"Tab from 75 to 79", 75, 5, {key::kTab}, 79, 5},
      {"Tab from 80 stays: 79 lies left of the first corner", 80, 5, {key::kTab}, 80, 5},
      {"Shift-Tab goes to the previous stop", 12, 5, {key::kEnd, key::kShiftTab}, 72, 5},
      {"Shift-Tab is raised to the first corner's column", 12, 5, {key::kTab, key::kShiftTab}, 12, 5},
      {"L and l are plain characters again", 10, 5, {'L', 'l'}, 10, 5},
  };
  for (const MoveCase& c : cases) {
    h.SetCursor(c.col, c.row);
    // Fixes the first corner at the starting cell, so the keys that follow belong to the second
    // step.
    h.Key(key::kEnter);
    for (kit::KeyWord k : c.keys) h.Key(k);
    h.Key(key::kEnter);
    // Left and top come from the start and right and bottom from the destination, so a key that
    // moved the first corner would fail too.
    EXPECT_EQ(Text(MarkArea(h.editor)), Text(core::Area{c.col, c.row, c.toCol, c.toRow})) << c;
  }
}

TEST_F(Marking, SpaceAcceptsBothCornersAndTheAreaIsRecorded) {
  // One step right takes column 5 to 6 and two steps down take row 3 to 5. Space stands in for
  // Enter at both corners.
  const auto area = Mark(5, 3, {key::kSpace, key::kRight, key::kDown, key::kDown, key::kSpace});
  EXPECT_EQ(Text(area), Text(core::Area{5, 3, 6, 5}));
  EXPECT_EQ(h.editor.LastArea(), (core::Area{5, 3, 6, 5}));
}

TEST_F(Marking, LTakesTheLastArea) {
  // The last area starts as the single cell (1, 1), so L is accepted even when nothing has been
  // marked yet.
  EXPECT_EQ(Text(Mark(30, 10, {'L'})), Text(core::Area{1, 1, 1, 1})) << "before any marking";
  // Records {4, 2, 6, 3} for the lowercase l below. ASSERT is used because the rest of the test
  // depends on it.
  ASSERT_TRUE(Mark(4, 2, {key::kEnter, key::kRight, key::kRight, key::kDown, key::kEnter}));
  const std::vector<kit::Cell> before = EditCells(h);
  // One key finishes the whole marking, and the cursor at (30, 10) has no influence on the result.
  EXPECT_EQ(Text(Mark(30, 10, {'l'})), Text(core::Area{4, 2, 6, 3}));
  EXPECT_EQ(EditCells(h), before);
  EXPECT_EQ(h.editor.LastArea(), (core::Area{4, 2, 6, 3}));
}

TEST_F(Marking, EscAtEitherCornerLeavesEveryCell) {
  const std::vector<kit::Cell> before = EditCells(h);
  // Text and attributes are joined into one string, so a prompt that left only its colour behind
  // is noticed as well.
  const std::string title = h.ScreenRowText(1) + h.ScreenRowAttrs(1);
  struct Case {
    const char* name;
    std::vector<kit::KeyWord> keys;
  };
  const std::vector<Case> cases = {
      {"Esc at the first corner", {key::kRight, key::kEsc}},
      {"Esc at the second corner", {key::kEnter, key::kRight, key::kDown, key::kDown, key::kEsc}},
      {"right button at the first corner", {key::kMouseRight}},
      {"right button at the second corner", {key::kEnter, key::kEnd, key::kPgDn, key::kMouseRight}},
  };
  for (const Case& c : cases) {
    h.SetCursor(20, 8);
    for (kit::KeyWord k : c.keys) {
      // The table uses the key word as a marker for the button, which has to be sent as a click
      // with a position.
      if (k == key::kMouseRight)
        h.RightClick(40, 12);
      else
        h.Key(k);
    }
    EXPECT_EQ(Text(MarkArea(h.editor)), "not accepted") << c.name;
    EXPECT_EQ(EditCells(h), before) << c.name;
    EXPECT_EQ(h.ScreenRowText(1) + h.ScreenRowAttrs(1), title) << c.name;
    // A cancelled marking is not recorded, so the initial value survives all the cases.
    EXPECT_EQ(h.editor.LastArea(), (core::Area{1, 1, 1, 1})) << c.name;
  }
}

TEST_F(Marking, PromptsOnTheTitleRowAndTheHighlight) {
  const std::vector<kit::Cell> before = EditCells(h);
  h.SetCursor(3, 2);
  // The queue runs out while the first corner waits.
  EXPECT_THROW(MarkArea(h.editor), kit::HeadlessInputExhausted);
  // The prompt has 41 characters and 37 blanks fill it up to 78 columns, so the old title must not
  // show through behind it.
  EXPECT_EQ(h.ScreenRowText(1, 1, 78), std::string("Move to upper left corner and press enter") + std::string(37, ' '));
  EXPECT_EQ(h.ScreenRowAttrs(1, 1, 78), std::string(78, static_cast<char>(kTitleAttr)));
  EXPECT_EQ(EditCells(h), before) << "nothing is highlighted at the first corner";

  // The exception ended the first marking with its prompt still on the screen, so the title row is
  // put back before the second one starts.
  h.editor.RestoreTitleRow();
  h.SetCursor(3, 2);
  // Two steps right and one down stretch the area from (3, 2) to (5, 3). There is no closing
  // Enter, so the queue runs dry with the highlight showing.
  h.Keys({key::kEnter, key::kRight, key::kRight, key::kDown});
  EXPECT_THROW(MarkArea(h.editor), kit::HeadlessInputExhausted);
  // This prompt is one character longer, so 42 + 35 makes 77 columns.
  EXPECT_EQ(h.ScreenRowText(1, 1, 77),
            std::string("Move to lower right corner and press enter") + std::string(35, ' '));
  EXPECT_EQ(h.ScreenRowAttrs(1, 1, 77), std::string(77, static_cast<char>(kTitleAttr)));
  // Columns 3..5 of rows 2..3 are reversed; every other cell is as it was.
  for (int row = 1; row <= core::kEditRows; ++row) {
    for (int col = 1; col <= core::kEditCols; ++col) {
      const kit::Cell was = EditorHarness::PatternCell(col, row);
      const bool inside = col >= 3 && col <= 5 && row >= 2 && row <= 3;
      // Swapping the nibbles exchanges foreground and background, and the cast removes what the
      // left shift moves above the byte.
      const auto reversed = static_cast<std::uint8_t>((was.attr << 4) | (was.attr >> 4));
      EXPECT_EQ(h.EditCell(col, row), (kit::Cell{was.ch, inside ? reversed : was.attr})) << col << "," << row;
    }
  }
}

TEST_F(Marking, TitleRowComesBackAfterMarking) {
  // Taken before the marking, since the prompts overwrite this row.
  const std::string title = h.ScreenRowText(1) + h.ScreenRowAttrs(1);
  ASSERT_TRUE(Mark(3, 2, {key::kEnter, key::kEnter}));
  EXPECT_EQ(h.ScreenRowText(1) + h.ScreenRowAttrs(1), title);
}

// During a marking, Space accepts and L takes the last area. Both ways out, accepting two corners
// and taking the last area, have to give these keys back to the editor, so the test goes through
// each before it types.
TEST_F(Marking, SpaceAndLTypeAgainAfterMarking) {
  ASSERT_TRUE(Mark(3, 2, {key::kEnter, key::kEnter}));
  ASSERT_TRUE(Mark(3, 2, {'L'}));
  h.SetCursor(1, 20);
  // If a binding had survived, its character would be missing from row 20.
  h.TypeAndRun(" Ll");
  EXPECT_EQ(h.EditRowText(20, 1, 3), " Ll");
}

// Screen rows are edit rows + 2.
TEST_F(Marking, MouseClicks) {
  struct Click {
    int col, screenRow;
  };
  struct Case {
    const char* name;
    // The clicks of both corners are queued together, so the first list must end with a click on
    // the cursor's cell. Otherwise the second list would still be moving the first corner.
    std::vector<Click> first, second;  // clicks at each corner; the last one accepts
    std::optional<core::Area> area;
  };
  // Screen row 7 is edit row 5. With the first corner at (20, 5), a click at screen (10, 4) means
  // edit cell (10, 2) and is raised to (20, 5) in both coordinates, so the next click at screen
  // (20, 7) hits the cursor and accepts.
  const std::vector<Case> cases = {
      {"click moves, click on the cursor accepts", {{20, 7}, {20, 7}}, {{30, 10}, {30, 10}}, core::Area{20, 5, 30, 8}},
      {"clicks on the status line move nothing", {{50, 1}, {60, 2}, {10, 3}}, {{70, 2}, {10, 3}}, core::Area{10, 1, 10, 1}},
      {"a click above and left of the first corner stays at its row and column",
       {{20, 7}, {20, 7}},
       {{10, 4}, {20, 7}},
       core::Area{20, 5, 20, 5}},
      {"a click left of the first corner keeps its column", {{20, 7}, {20, 7}}, {{10, 12}, {20, 12}}, core::Area{20, 5, 20, 10}},
      {"a click above the first corner keeps its row", {{20, 7}, {20, 7}}, {{40, 4}, {40, 7}}, core::Area{20, 5, 40, 5}},
  };
  for (const Case& c : cases) {
    // The status-line case depends on this start: its clicks on screen rows 1 and 2 are ignored,
    // and the one at (10, 3) then falls on the cursor at edit cell (10, 1).
    h.SetCursor(10, 1);
    for (const Click& k : c.first) h.LeftClick(k.col, k.screenRow);
    for (const Click& k : c.second) h.LeftClick(k.col, k.screenRow);
    EXPECT_EQ(Text(MarkArea(h.editor)), Text(c.area)) << c.name;
  }
}

TEST_F(Marking, ToggleHighlightSwapsNibblesAndUndoesItself) {
  const std::vector<kit::Cell> before = EditCells(h);
  // Of columns 78 to 85 only 78, 79 and 80 exist, so the rest must be passed over without touching
  // other cells.
  ToggleHighlight(h.editor, core::Area{78, 22, 85, 23});  // past column 80: skipped
  EXPECT_EQ(h.EditCell(79, 22), (kit::Cell{EditorHarness::PatternCell(79, 22).ch, 0xF6})) << "0x6F reversed";
  // Swapping the nibbles twice gives the old value (0x6F to 0xF6 and back), so the same call that
  // highlights an area also takes the highlight away.
  ToggleHighlight(h.editor, core::Area{78, 22, 85, 23});
  EXPECT_EQ(EditCells(h), before);
  // With top 9 and bottom 8 there is no row to visit, so an inverted area is accepted and changes
  // nothing.
  ToggleHighlight(h.editor, core::Area{5, 9, 6, 8});  // bottom above top: nothing
  EXPECT_EQ(EditCells(h), before);
}

}  // namespace
}  // namespace canvaro::areas
