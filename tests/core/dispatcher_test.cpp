// The key table and the dispatcher: the cursor moves, the mouse, the keys
// that do nothing, the character-set keys and the exit question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_codes.h"
#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
using test::RunEnd;
namespace key = kit::key;

constexpr kit::KeyWord kAltX = key::Alt('X');

// SetUp brings up a fresh editor for each test, and a failed Start stops there, since gtest skips
// the body after a fatal failure in SetUp. Tests that loop over cases on this one `h` carry its
// state from case to case, so they reset what matters or build a harness of their own.
struct Dispatcher : ::testing::Test {
  EditorHarness h;
  void SetUp() override { ASSERT_FALSE(h.Start()); }
};

// Positions are 1-based, in columns 1 to 80 and rows 1 to 23 of the edit area. A new harness for
// each case keeps one move from shifting the start of the next.
TEST(CursorMoves, EveryMoveKeyFromItsEdges) {
  struct Case {
    const char* name;
    kit::KeyWord key;
    int col, row;
    int toCol, toRow;
  };
  // The tab cases pin stops at 1, 8, 16 and 72, with 79 as the last one for Tab. From column 80
  // Tab therefore goes back to 79, while Shift-Tab goes to 72 and passes over 79. Left and Right
  // wrap inside their row, but Up, Down, PgUp and PgDn stop at rows 1 and 23.
  const Case cases[] = {
      {"Enter", key::kEnter, 30, 5, 1, 6},
      {"Enter on row 23", key::kEnter, 30, 23, 1, 23},
      {"Ctrl-M is Enter", key::Ctrl('M'), 30, 5, 1, 6},
      {"Home", key::kHome, 30, 5, 1, 5},
      {"End", key::kEnd, 30, 5, 80, 5},
      {"Left", key::kLeft, 30, 5, 29, 5},
      {"Left from column 1 wraps in the row", key::kLeft, 1, 5, 80, 5},
      {"Right", key::kRight, 30, 5, 31, 5},
      {"Right from column 80 wraps in the row", key::kRight, 80, 5, 1, 5},
      {"Up", key::kUp, 30, 5, 30, 4},
      {"Up on row 1", key::kUp, 30, 1, 30, 1},
      {"Down", key::kDown, 30, 5, 30, 6},
      {"Down on row 23", key::kDown, 30, 23, 30, 23},
      {"PgUp", key::kPgUp, 30, 5, 30, 1},
      {"PgDn", key::kPgDn, 30, 5, 30, 23},
      {"Tab from column 1", key::kTab, 1, 5, 8, 5},
      {"Tab from column 8", key::kTab, 8, 5, 16, 5},
      {"Tab from column 9", key::kTab, 9, 5, 16, 5},
      {"Tab from column 71", key::kTab, 71, 5, 72, 5},
      {"Tab from column 72", key::kTab, 72, 5, 79, 5},
      {"Tab from column 80", key::kTab, 80, 5, 79, 5},
      {"Ctrl-I is Tab", key::Ctrl('I'), 1, 5, 8, 5},
      {"Shift-Tab from column 1", key::kShiftTab, 1, 5, 1, 5},
      {"Shift-Tab from column 8", key::kShiftTab, 8, 5, 1, 5},
      {"Shift-Tab from column 9", key::kShiftTab, 9, 5, 8, 5},
      {"Shift-Tab from column 17", key::kShiftTab, 17, 5, 16, 5},
      {"Shift-Tab from column 80", key::kShiftTab, 80, 5, 72, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    // The pattern gives the cells known contents, so a scrolled or split row shows up in the
    // comparison below; on a blank picture it would go unseen.
    h.FillPattern();
    h.SetCursor(c.col, c.row);
    h.Press({c.key});
    EXPECT_EQ(h.CursorCol(), c.toCol);
    EXPECT_EQ(h.CursorRow(), c.toRow);
    // A move changes no cell: Enter neither splits the row nor scrolls.
    for (int row = 1; row <= kEditRows; ++row)
      for (int col = 1; col <= kEditCols; ++col)
        ASSERT_EQ(h.EditCell(col, row), EditorHarness::PatternCell(col, row)) << col << "," << row;
  }
}

TEST_F(Dispatcher, KeysThatDoNothing) {
  struct Case {
    const char* name;
    kit::KeyWord key;
  };
  // The DEL character differs from other unbound characters: 0x41 looks up as code 1 and is typed,
  // while DEL looks up as kNone. The value 0x7F can still be entered, through F8 in character set
  // 7.
  const Case cases[] = {
      {"Ctrl-Left", key::kCtrlLeft}, {"Ctrl-Home", key::kCtrlHome}, {"DEL character 0x7F", key::kDelChar},
      {"Shift-F1", key::ShiftF(1)},  {"Ctrl-F6", key::CtrlF(6)},
  };
  h.FillPattern();
  h.SetCursor(40, 12);
  h.Run();  // the status row shows the position
  // Taken once for the whole loop, so a change left behind by one key also fails the cases after
  // it.
  const std::string before = h.ScreenSnapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(h.editor.Commands().Lookup(c.key), command::kNone);
    const test::RunResult result = h.Press({c.key});
    EXPECT_EQ(result.end, RunEnd::InputExhausted);
    EXPECT_EQ(h.ScreenSnapshot(), before);
    EXPECT_EQ(h.CursorCol(), 40);
    EXPECT_EQ(h.CursorRow(), 12);
    EXPECT_EQ(h.Beeps(), 0);
  }
}

// Key words and command codes are written as plain numbers, so changing a constant on either side
// fails here instead of moving the table along with it.
TEST_F(Dispatcher, TheKeyTable) {
  struct Case {
    kit::KeyWord key;
    std::uint8_t code;
  };
  // A key word with a nonzero low byte is looked up by that byte alone; with a zero low byte the
  // whole word counts. So 0x1700 gives 241, but 0x1709 has the low byte 0x09 and gives 32, the
  // same as 0x0009.
  const Case cases[] = {
      {0x000D, 3},   {0x001B, 4},   {0xEE00, 4},   {0xEF00, 6},   {0x4700, 8},   {0x4F00, 9},
      {0x4B00, 10},  {0x4D00, 11},  {0x4800, 12},  {0x5000, 13},  {0x4900, 18},  {0x5100, 19},
      {0x0008, 24},  {0x5300, 25},  {0x5200, 30},  {0x2300, 31},  {0x0009, 32},  {0x0F00, 33},
      {0x2D00, 47},  {0x1F00, 113}, {0x1E00, 201}, {0x1600, 202}, {0x3000, 203}, {0x2600, 204},
      {0x2C00, 205}, {0x2100, 206}, {0x3200, 207}, {0x2E00, 208}, {0x1300, 209}, {0x2400, 210},
      {0x3B00, 211}, {0x4400, 220}, {0x6800, 221}, {0x7100, 230}, {0x5E00, 231}, {0x6200, 235},
      {0x1900, 240}, {0x1700, 241}, {0x2200, 242}, {0x2F00, 243}, {0x1500, 244}, {0x2000, 245},
      {0x1200, 246}, {0x1100, 247}, {0x0E00, 248}, {0x8500, 248}, {0x8600, 249}, {0x1400, 251},
      // The picture's first and last row, and the mouse wheel.
      {0x8400, 252}, {0x9900, 252}, {0x7600, 253}, {0xA100, 253}, {0xED00, 237}, {0xEC00, 238},
      // Characters are matched alone: Ctrl-H, Ctrl-I, Ctrl-M, Ctrl-[ are bound.
      {0x0E08, 24},  {0x1709, 32},  {0x1C0D, 3},   {0x011B, 4},
      // Unbound characters are typed.
      {0x0001, 1},   {0x0041, 1},   {0x00B0, 1},   {0x001F, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "key word 0x" << c.key);
    EXPECT_EQ(h.editor.Commands().Lookup(c.key), c.code);
  }
  // F1..F10 (and Alt-1..Alt-9, Alt-0 beside them), Alt-F1..F10 and
  // Ctrl-F1..F5 in order.
  for (int n = 1; n <= 10; ++n) {
    // The codes run on without a gap: F1 to F10 give 211 to 220, Alt-F1 to Alt-F10 give 221 to
    // 230, and Ctrl-F1 to Ctrl-F5 give 231 to 235.
    EXPECT_EQ(h.editor.Commands().Lookup(key::F(n)), 210 + n) << "F" << n;
    // The remainder turns n = 10 into the digit 0, so Alt-0 shares code 220 with F10.
    EXPECT_EQ(h.editor.Commands().Lookup(key::AltDigit(static_cast<char>('0' + n % 10))), 210 + n) << "Alt-" << n % 10;
    EXPECT_EQ(h.editor.Commands().Lookup(key::AltF(n)), 220 + n) << "Alt-F" << n;
  }
  // Stops at 5 because Ctrl-F6 is unbound, as KeysThatDoNothing checks.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(h.editor.Commands().Lookup(key::CtrlF(n)), 230 + n) << "Ctrl-F" << n;
}

TEST_F(Dispatcher, LeftClickMovesTheCursorToTheClickedCell) {
  struct Case {
    const char* name;
    int col, row;  // screen position
    int toCol, toRow;
  };
  // The edit area starts on screen row 3, so a click's row is two more than the cursor's: screen
  // row 9 is edit row 7, and 25 is 23. Clicks on the two rows above it leave the cursor at (40,
  // 12).
  const Case cases[] = {
      {"in the edit area", 17, 9, 17, 7},
      {"top-left cell", 1, 3, 1, 1},
      {"bottom-right cell", 80, 25, 80, 23},
      {"title row", 10, 1, 40, 12},
      {"status row", 10, 2, 40, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The harness is shared by the cases, so the cursor goes back to a cell that none of the
    // clicks inside the edit area points at.
    h.SetCursor(40, 12);
    h.LeftClick(c.col, c.row);
    h.Run();
    EXPECT_EQ(h.CursorCol(), c.toCol);
    EXPECT_EQ(h.CursorRow(), c.toRow);
  }
}

// Builds its own harness because the mouse option has to be set before Start. With a mouse, the
// click at screen (5, 5) would move the cursor to (5, 3).
TEST(DispatcherMouse, WithoutAMouseClicksAreNotKeys) {
  test::EditorHarnessOptions options;
  options.mouse = false;
  EditorHarness h(std::move(options));
  ASSERT_FALSE(h.Start());
  EXPECT_FALSE(h.editor.Commands().MouseButtonsAreKeys());
  h.SetCursor(40, 12);
  h.LeftClick(5, 5);
  h.Run();
  EXPECT_EQ(h.CursorCol(), 40);
  EXPECT_EQ(h.CursorRow(), 12);
}

// No input is run first, so Start alone must have set and shown the pointer.
TEST_F(Dispatcher, MousePointerIsShownInTheSchemesPointerPair) {
  EXPECT_EQ(h.kit.MousePointer(), (kit::Cell{0x04, 0x4F}));
  EXPECT_TRUE(h.kit.MouseVisible());
}

TEST_F(Dispatcher, FunctionKeysEnterTheCharactersOfTheCurrentSet) {
  struct Case {
    const char* name;
    std::vector<kit::KeyWord> keys;
    std::uint8_t entered;
    int set;
  };
  // Set 1 is current at start. In these cases the chosen set is the selecting key's command code
  // less 220: Alt-F7 has code 227 and selects set 7, Ctrl-F5 has 235 and selects set 15.
  const Case cases[] = {
      {"F1 at start", {key::F(1)}, 0xDA, 1},
      {"F10 at start", {key::F(10)}, 0xC2, 1},
      {"Alt-F7 then F8", {key::AltF(7), key::F(8)}, 0x7F, 7},
      {"Ctrl-F5 then F7", {key::CtrlF(5), key::F(7)}, 0x81, 15},
      {"Alt-F10 then F1", {key::AltF(10), key::F(1)}, 0xE3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A selected set stays current, so a shared editor would let one case decide which character
    // the next one enters.
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    e.SetCursor(5, 5);
    for (kit::KeyWord k : c.keys) e.Key(k);
    e.Run();
    EXPECT_EQ(e.EditCell(5, 5), (kit::Cell{c.entered, 0x1E}));
    EXPECT_EQ(e.editor.CharSet(), c.set);
    EXPECT_EQ(e.CursorCol(), 6);
  }
}

TEST_F(Dispatcher, FunctionKeyCharactersFollowTheTypingMode) {
  h.FillPattern();
  h.editor.SetTyping(TypingMode::Insert);
  h.SetCursor(5, 5);
  // Read before the key is pressed, because the insert moves this cell one column right, to column
  // 6, where it is looked for afterwards.
  const kit::Cell was = h.EditCell(5, 5);
  h.Press({key::F(2)});
  EXPECT_EQ(h.EditCell(5, 5), (kit::Cell{0xBF, 0x1E}));
  EXPECT_EQ(h.EditCell(6, 5), was);
}

// Alt-X asks "[ Exit Canvaro ]"; only Yes ends the edit loop.
// Without unsaved changes the exit question is the Yes/No box; with them
// only Y or y leaves, and Enter, Esc and clicks never do.
TEST(ExitQuestion, Answers) {
  struct Case {
    const char* name;
    bool changed;
    std::vector<kit::KeyWord> answer;
    bool exits;
  };
  // With unsaved changes, the listed answers other than y and Y also close the question and count
  // as No: the "d" sent after them reaches the picture.
  const Case cases[] = {
      {"y", false, {'y'}, true},
      {"Y", false, {'Y'}, true},
      {"Enter takes the default Yes", false, {key::kEnter}, true},
      {"n", false, {'n'}, false},
      {"N", false, {'N'}, false},
      {"Esc", false, {key::kEsc}, false},
      {"Down then Enter is No", false, {key::kDown, key::kEnter}, false},
      {"unsaved: y", true, {'y'}, true},
      {"unsaved: Y", true, {'Y'}, true},
      {"unsaved: Enter stays", true, {key::kEnter}, false},
      {"unsaved: Esc stays", true, {key::kEsc}, false},
      {"unsaved: n stays", true, {'n'}, false},
      {"unsaved: Up stays", true, {key::kUp}, false},
      {"unsaved: a click stays", true, {key::kMouseLeft}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    if (c.changed) h.Type("abc");
    h.Key(kAltX);
    for (kit::KeyWord k : c.answer) {
      // In the table kMouseLeft only stands for a click; a click also needs a position, so it is
      // sent through LeftClick.
      if (k == key::kMouseLeft)
        h.LeftClick(40, 12);  // on the question itself
      else
        h.Key(k);
    }
    // A probe for where input goes after the answer. If the editor stays, "d" is typed into the
    // picture; if it exits, the key is left unread and Pending gives 1.
    h.Type("d");
    const test::RunResult result = h.Run();
    EXPECT_EQ(result.end, c.exits ? RunEnd::Exited : RunEnd::InputExhausted);
    // Leaving does not clear the unsaved state, so "abc" then y still reports changes. After No on
    // an unchanged picture, the typed "d" is itself the change.
    EXPECT_EQ(h.editor.HasUnsavedChanges(), c.changed || !c.exits);
    // Editing goes on after No: the next key is typed.
    const std::string typed = c.changed ? "abc" : "";
    // Padding and cutting to four characters lets one expression cover the cases: "abc " after
    // leaving with changes, "abcd" after staying with them, "d   " after staying without.
    EXPECT_EQ(h.EditRowText(1, 1, 4), (typed + (c.exits ? "" : "d") + "    ").substr(0, 4));
    EXPECT_EQ(h.backend.Pending(), c.exits ? 1u : 0u);
    if (c.exits) {
      EXPECT_EQ(h.Shutdown(), 0);
    }
  }
}

TEST(ExitQuestion, UnsavedChangesAreNamed) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.Type("a");
  // No answer follows, so the input runs out while the question is still open and its text can be
  // read from the screen.
  h.Key(kAltX);
  h.Run();
  // The box as the terminal was last shown it, while it waited for the
  // answer.
  std::string screen;
  for (int row = 1; row <= kit::kScreenHeight; ++row) {
    for (int col = 1; col <= kit::kScreenWidth; ++col)
      screen.push_back(static_cast<char>(h.backend.PresentedCell(col, row).ch));
    // The line breaks keep a search from matching text that runs from one row into the next, and
    // make the screen readable in a failure message.
    screen.push_back('\n');
  }
  EXPECT_NE(screen.find("Unsaved changes - exit anyway? (Y/N)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[ Exit Canvaro ]"), std::string::npos) << screen;
}

TEST(ExitQuestion, NoAndEscPutBackTheScreenExactly) {
  for (kit::KeyWord answer : {kit::KeyWord{'n'}, key::kEsc}) {
    SCOPED_TRACE(answer);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    // Filling the picture does not count as an unsaved change, so this covers the Yes/No box; the
    // pattern also exposes any cell under the box that is not put back.
    h.FillPattern();
    h.SetCursor(35, 11);
    h.Run();
    const std::string before = h.ScreenSnapshot();
    h.Press({kAltX, answer});
    EXPECT_EQ(h.ScreenSnapshot(), before);
    EXPECT_EQ(h.CursorCol(), 35);
    EXPECT_EQ(h.CursorRow(), 11);
  }
}

// The question about unsaved changes never ends the program by itself: a
// box the kit cannot create answers No.
TEST(ExitQuestion, AnUnsavedQuestionTheKitCannotCreateKeepsTheEditor) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  // Run before creation is made to fail, so the text is already in the picture and the failure
  // falls on the question.
  h.TypeAndRun("work");
  h.kit.FailCreationAfter(0);
  h.Key(kAltX);
  h.Type("!");
  EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
  EXPECT_EQ(h.EditRowText(1, 1, 5), "work!");
}

TEST(ExitQuestion, AConfirmBoxTheKitCannotCreateEndsTheProgramWithCode0) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.kit.FailCreationAfter(0);
  const test::RunResult result = h.Press({kAltX});
  // ProgramExit, not the Exited that a Yes gives: the run ends without an answer. Nothing has been
  // typed here, so no work is lost, unlike in the unsaved case above, which must stay in the
  // editor.
  EXPECT_EQ(result.end, RunEnd::ProgramExit);
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace canvaro::core
