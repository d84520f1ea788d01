// Undo and redo through the keys: every kind of command that changes the
// screen is one step that undo takes back and redo does again, a run of
// typing is one step, a new change drops what could be redone, the memory
// the steps take stays within the budget, and a cancelled command leaves no
// step. Unsaved changes: the "*" on the title row, the terminal's title, and
// the question before a load replaces unsaved work.

#include "core/history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/editor.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "screenfiles/sauce.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
namespace key = kit::key;
using kit::KeyWord;

constexpr KeyWord kUndo = key::kAltBackspace;
constexpr KeyWord kRedo = key::kF12;
constexpr KeyWord E = key::kEnter, R = key::kRight, D = key::kDown;

// What a step restores: the cells and rows, the cursor and the screen
// record.
struct Seen {
  std::vector<kit::Cell> cells;
  int rows = 0;
  int col = 0, row = 0;
  std::optional<screenfiles::SauceRecord> sauce;
  bool ice = false;
  std::string fileName;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen SeenIn(const EditorHarness& h) {
  Seen seen;
  seen.rows = h.editor.PictureRows();
  for (int row = 1; row <= seen.rows; ++row)
    for (int col = 1; col <= kEditCols; ++col) seen.cells.push_back(h.EditCell(col, row));
  seen.col = h.CursorCol();
  seen.row = h.CursorRow();
  seen.sauce = h.editor.Sauce();
  seen.ice = h.editor.IceColours();
  seen.fileName = h.editor.CurrentFileName();
  return seen;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The keys that type a text into an entry field after clearing it.
std::vector<KeyWord> Typed(std::string_view text) {
  std::vector<KeyWord> keys{key::Ctrl('Y')};
  for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
  keys.push_back(E);
  return keys;
}

struct StepCase {
  const char* name;
  std::vector<KeyWord> keys;
  bool drawing = false;  // with line style 1
};

// Each command alone, from a patterned picture with the cursor at (10, 5):
// undo brings back the screen and cursor from before it, redo those after.
TEST(History, EveryKindOfStepIsUndoneAndRedone) {
  std::vector<StepCase> cases = {
      {"a typed character", {'x'}},
      {"a typed control character", {key::Ctrl('A')}},
      {"Backspace", {key::kBackspace}},
      {"Del", {key::kDel}},
      {"a row inserted", {key::Alt('V')}},
      {"a row deleted", {key::Alt('Y')}},
      {"a drawing step", {R}, true},
      {"a function-key character", {key::F(3)}},
      {"a control code", {key::Alt('P'), R, R, E}},
      {"copy", {key::Alt('C'), E, R, E, D, E}},
      {"move", {key::Alt('M'), E, R, D, E, R, E}},
      {"clear", {key::Alt('Z'), E, R, E, E}},
      {"fill", {key::Alt('F'), E, R, E, D, E}},
      {"frame", {key::Alt('E'), E, R, R, D, E}},
      {"double image", {key::Alt('W')}},
      {"a title given in Alt-T", {key::Alt('T'), E, 'H', 'i', E, key::kEnd, E}},
      {"iCE switched in Alt-T", {key::Alt('T'), D, D, D, D, E, key::kEnd, E}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    h.FillPattern();
    if (c.drawing) h.editor.SetLineStyle(1);
    h.SetCursor(10, 5);
    const Seen before = SeenIn(h);
    for (KeyWord k : c.keys) h.Key(k);
    h.Run();
    const Seen after = SeenIn(h);
    ASSERT_NE(after, before) << "the command changed nothing";
    EXPECT_EQ(h.editor.Steps().UndoCount(), 1u);
    h.Press({kUndo});
    EXPECT_EQ(SeenIn(h), before);
    h.Press({kRedo});
    EXPECT_EQ(SeenIn(h), after);
    // And once more both ways, F11 as the second undo key.
    h.Press({key::kF11});
    EXPECT_EQ(SeenIn(h), before);
    h.Press({kRedo});
    EXPECT_EQ(SeenIn(h), after);
    EXPECT_EQ(h.Beeps(), 0);
  }
}

// A load is a step that also brings back the file name and the screen's
// record; so is the start-up screen's replacement by a later load.
TEST(History, ALoadIsUndoneWithItsNameAndRecord) {
  EditorHarness probe;
  const std::string first = probe.PathOf("FIRST.ANS");
  const std::string second = probe.PathOf("SECOND.ANS");
  WriteFile(first, "First screen\r\n");
  screenfiles::SauceRecord record = screenfiles::NewSauceRecord("19991231");
  record.SetTitle("Second");
  WriteFile(second, "\x1b[1;31mSecond\r\n" + record.Serialize());

  test::EditorHarnessOptions options;
  options.args = std::vector<std::string>{first};
  EditorHarness h(std::move(options));
  ASSERT_FALSE(h.Start());
  ASSERT_EQ(h.EditRowText(1, 1, 12), "First screen");
  h.SetCursor(30, 9);
  // The screen's record and iCE flag as the first screen might have them.
  h.editor.SetSauce(screenfiles::NewSauceRecord("20000101"));
  h.editor.SetIceColours(true);
  h.editor.MarkSaved();
  const Seen before = SeenIn(h);
  std::vector<KeyWord> keys{key::Alt('L')};
  for (KeyWord k : Typed(second)) keys.push_back(k);
  for (KeyWord k : keys) h.Key(k);
  h.Run();
  const Seen after = SeenIn(h);
  ASSERT_EQ(h.EditRowText(1, 1, 6), "Second");
  EXPECT_EQ(LastPathPart(after.fileName), "SECOND.ANS");
  EXPECT_FALSE(h.editor.HasUnsavedChanges());
  h.Press({kUndo});
  EXPECT_EQ(SeenIn(h), before);
  EXPECT_EQ(h.editor.CurrentFileName(), first);
  EXPECT_TRUE(h.editor.HasUnsavedChanges()) << "the screen no longer matches the file last loaded";
  h.Press({kRedo});
  EXPECT_EQ(SeenIn(h), after);
  EXPECT_FALSE(h.editor.HasUnsavedChanges());
}

// A run of typed characters along a row is one step; any other key, a
// character typed elsewhere, or the wrap into the next row starts another.
TEST(History, ARunOfTypingIsOneStep) {
  struct Case {
    const char* name;
    std::vector<KeyWord> keys;
    std::size_t steps;
  };
  const Case cases[] = {
      {"a word and a space", {'w', 'o', 'r', 'd', ' '}, 1},
      {"two words", {'t', 'w', 'o', ' ', 'w', 'o', 'r', 'd', 's'}, 1},
      {"a cursor move between", {'a', 'b', key::kLeft, key::kRight, 'c'}, 2},
      {"Backspace between", {'a', 'b', key::kBackspace, 'c'}, 3},
      {"Enter between", {'a', E, 'b'}, 2},
      {"a function-key character is its own step", {'a', key::F(1), 'b'}, 3},
      {"an unbound key between", {'a', key::kCtrlLeft, 'b'}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    h.SetCursor(5, 3);
    const Seen before = SeenIn(h);
    for (KeyWord k : c.keys) h.Key(k);
    h.Run();
    EXPECT_EQ(h.editor.Steps().UndoCount(), c.steps);
    for (std::size_t i = 0; i < c.steps; ++i) h.Press({kUndo});
    EXPECT_EQ(SeenIn(h), before);
    EXPECT_EQ(h.Beeps(), 0);
  }
  // Typing on past column 80 wraps into the next row: a new step there.
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.SetCursor(79, 3);
  h.TypeAndRun("abcd");
  EXPECT_EQ(h.editor.Steps().UndoCount(), 2u);
  h.Press({kUndo});
  EXPECT_EQ(h.EditRowText(3, 79, 80), "ab");
  EXPECT_EQ(h.EditRowText(4, 1, 2), "  ");
}

TEST(History, ANewChangeDropsTheRedoSteps) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.TypeAndRun("one");
  h.Press({E});
  h.TypeAndRun("two");
  h.Press({kUndo});
  EXPECT_EQ(h.editor.Steps().RedoCount(), 1u);
  // Cursor moves and settings are no change: the redo step stays.
  h.Press({key::kHome, key::kUp, key::kDown, key::Alt('B'), key::Alt('B')});
  EXPECT_EQ(h.editor.Steps().RedoCount(), 1u);
  h.Press({kRedo});
  EXPECT_EQ(h.EditRowText(2, 1, 3), "two");
  h.Press({kUndo});
  h.TypeAndRun("X");
  EXPECT_EQ(h.editor.Steps().RedoCount(), 0u);
  h.Press({kRedo});
  EXPECT_EQ(h.Beeps(), 1);
  EXPECT_EQ(h.EditRowText(2, 1, 3), "X  ");
  // Undoing goes back through the new change, then the first word.
  h.Press({kUndo, kUndo});
  EXPECT_EQ(h.EditRowText(1, 1, 3), "   ");
  EXPECT_EQ(h.EditRowText(2, 1, 3), "   ");
}

TEST(History, NothingToUndoOrRedoBeepsOnce) {
  for (KeyWord k : {kUndo, key::kF11, kRedo}) {
    SCOPED_TRACE(k);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    h.FillPattern();
    const std::string before = h.ScreenSnapshot();
    h.Press({k});
    EXPECT_EQ(h.Beeps(), 1);
    EXPECT_EQ(h.ScreenSnapshot(), before);
  }
}

// Commands left with Esc (a mark, a drag, a prompt, a picker, a dialog)
// change nothing and leave no step.
TEST(History, ACancelledCommandLeavesNoStep) {
  const std::vector<std::vector<KeyWord>> cases = {
      {key::Alt('C'), key::kEsc},
      {key::Alt('C'), E, R, E, D, key::kEsc},
      {key::Alt('M'), E, R, D, E, R, key::kEsc},
      {key::Alt('Z'), E, R, E, key::kEsc},
      {key::Alt('L'), key::kEsc},
      {key::Alt('S'), key::kEsc},
      {key::Alt('P'), key::kEsc},
      {key::Alt('T'), E, 'H', 'i', E, key::kEsc},
      {key::kEsc, key::kEsc},
  };
  for (const auto& keys : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << keys.front() << " then " << keys.size() - 1 << " keys");
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    h.FillPattern();
    h.SetCursor(10, 5);
    for (KeyWord k : keys) h.Key(k);
    h.Run();
    EXPECT_EQ(h.editor.Steps().UndoCount(), 0u);
    EXPECT_FALSE(h.editor.HasUnsavedChanges());
  }
}

// A picture of its own for the history alone: a kit window with content.
struct Picture {
  explicit Picture(int rows) {
    window = kit::Window::Create(kit, 1, 3, 80, 25, kit::ColourSet{}, kit::WindowOptions{});
    window->EnableContent(kMaxPictureRows);
    window->SetRows(rows, kit::Cell{});
  }
  // Every cell, or every other cell (the most scattered change), of every row.
  void Change(int n) {
    for (int row = 1; row <= window->Rows(); ++row)
      for (int col = 1 + n % 2; col <= kEditCols; col += 1 + n % 2)
        window->SetCellAt(col, row, kit::Cell{static_cast<std::uint8_t>(n + col), static_cast<std::uint8_t>(n + row)});
  }
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  std::unique_ptr<kit::Window> window;
};

// Many steps that each change every cell or every other cell of a screen,
// or of the tallest picture: the steps' memory never passes the budget, the
// oldest go first, and at least 1,000 steps of one screen, or 25 of every
// row of 999, are kept.
TEST(History, ManyLargeStepsStayWithinTheBudget) {
  struct Case {
    int rows;
    int steps;
    std::size_t kept;
  };
  for (const Case c : {Case{kEditRows, 2500, 1000}, Case{kMaxPictureRows, 60, 25}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    Picture picture(c.rows);
    History history;
    const ScreenState state{};
    for (int n = 0; n < c.steps; ++n) {
      history.Begin(*picture.window, state);
      picture.Change(n);
      history.End(*picture.window, state, false);
      ASSERT_LE(history.MemoryUsed(), history.Budget());
    }
    EXPECT_GE(history.UndoCount(), c.kept);
    EXPECT_LT(history.UndoCount(), static_cast<std::size_t>(c.steps)) << "the oldest steps were dropped";
    EXPECT_TRUE(history.Changed());
  }

  // A smaller budget keeps fewer, never none.
  Picture picture(kEditRows);
  History small(16 * 1024);
  const ScreenState state{};
  for (int n = 0; n < 50; ++n) {
    small.Begin(*picture.window, state);
    picture.Change(2 * n);
    small.End(*picture.window, state, false);
    ASSERT_LE(small.MemoryUsed(), small.Budget());
  }
  EXPECT_GE(small.UndoCount(), 1u);
  EXPECT_LT(small.UndoCount(), 50u);
}

// Undoing more steps than were kept stops at the oldest kept one; the
// screen is then that step's "before" and undo beeps.
TEST(History, UndoStopsAtTheOldestKeptStep) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  for (int n = 0; n < 1100; ++n) {
    h.SetCursor(1 + n % 80, 1 + n / 80 % 23);
    h.Type(std::string(1, static_cast<char>('a' + n % 26)));
    h.Key(key::kHome);  // ends each run of typing
  }
  h.Run();
  EXPECT_EQ(h.editor.Steps().UndoCount(), 1100u);
  for (int n = 0; n < 1100; ++n) h.Key(kUndo);
  h.Run();
  EXPECT_EQ(h.Beeps(), 0);
  for (int row = 1; row <= kEditRows; ++row) ASSERT_EQ(h.EditRowText(row), std::string(kEditCols, ' '));
  h.Press({kUndo});
  EXPECT_EQ(h.Beeps(), 1);
}

// The title row's "*" and the terminal's own title follow the unsaved
// state; undoing back to the saved state counts as unchanged.
TEST(UnsavedChanges, TheTitlesFollowThem) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  const std::string plainRow = h.ScreenRowText(1);
  // At start-up the title row is the plain one.
  EXPECT_EQ(plainRow, "  Canvaro v3.00 - BBS display screen editor" + std::string(15, ' ') + "Press Alt-H for Help  ");
  EXPECT_EQ(h.backend.Title(), "untitled.ans - Canvaro");
  EXPECT_EQ(plainRow.substr(44, 1), " ");
  h.TypeAndRun("a");
  EXPECT_TRUE(h.editor.HasUnsavedChanges());
  EXPECT_EQ(h.ScreenRowText(1, 45, 45), "*");
  EXPECT_EQ(h.backend.Title(), "untitled.ans * - Canvaro");
  h.Press({kUndo});
  EXPECT_FALSE(h.editor.HasUnsavedChanges());
  EXPECT_EQ(h.ScreenRowText(1), plainRow);
  EXPECT_EQ(h.backend.Title(), "untitled.ans - Canvaro");
  h.Press({kRedo});
  EXPECT_EQ(h.ScreenRowText(1, 45, 45), "*");
  // A save marks the screen as saved; undoing past it is a change again.
  h.editor.MarkSaved();
  h.editor.RefreshTitles();
  EXPECT_EQ(h.ScreenRowText(1), plainRow);
  h.Press({kUndo});
  EXPECT_TRUE(h.editor.HasUnsavedChanges());
  EXPECT_EQ(h.backend.Title(), "untitled.ans * - Canvaro");
  // A marking prompt covers the title row; it comes back with the "*".
  h.Press({key::Alt('C'), key::kEsc});
  EXPECT_EQ(h.ScreenRowText(1, 45, 45), "*");
}

// A load over unsaved changes asks once the file is chosen; only y loads.
// Without changes it loads at once. After a load the title row names the
// file until the next key.
TEST(UnsavedChanges, ALoadOverThemAsks) {
  struct Case {
    const char* name;
    bool changed;
    KeyWord answer;  // 0: no question expected
    bool loads;
  };
  const Case cases[] = {
      {"no changes: no question", false, 0, true},
      {"y loads", true, 'y', true},
      {"Y loads", true, 'Y', true},
      {"n keeps the picture", true, 'n', false},
      {"Enter keeps the picture", true, E, false},
      {"Esc keeps the picture", true, key::kEsc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    const std::string file = h.PathOf("WELCOME.ANS");
    WriteFile(file, "Welcome\r\n");
    ASSERT_FALSE(h.Start());
    if (c.changed) h.TypeAndRun("work");
    const Seen before = SeenIn(h);
    h.Key(key::Alt('L'));
    for (KeyWord k : Typed(file)) h.Key(k);
    if (c.answer != 0) h.Key(c.answer);
    h.Run();
    EXPECT_EQ(h.backend.Pending(), 0u);
    if (!c.loads) {
      EXPECT_EQ(SeenIn(h), before);
      EXPECT_TRUE(h.editor.HasUnsavedChanges());
      continue;
    }
    EXPECT_EQ(h.EditRowText(1, 1, 7), "Welcome");
    EXPECT_FALSE(h.editor.HasUnsavedChanges());
    EXPECT_EQ(h.ScreenRowText(1, 44, 78), " Editing WELCOME.ANS" + std::string(15, ' '));
    EXPECT_EQ(h.backend.Title(), "WELCOME.ANS - Canvaro");
    // The next key brings the plain title row back.
    h.Press({key::kHome});
    EXPECT_EQ(h.ScreenRowText(1, 59, 78), "Press Alt-H for Help");
  }
}

// The record dialog: a record the user adds is dated today with the font
// "IBM VGA"; its record and iCE changes are one step; leaving the record
// out takes it off the screen.
TEST(ScreenRecordDialog, AddsEditsAndLeavesOut) {
  EditorHarness h;
  h.clock.SetToday("20261224");
  ASSERT_FALSE(h.Start());
  ASSERT_FALSE(h.editor.Sauce());
  // Items: title, author, group, add a comment line, iCE, leave out, keep;
  // a comment line added comes before "add". The highlight stays on the
  // item last chosen.
  const std::vector<KeyWord> keys = {
      key::Alt('T'), E, 'P', 'i', 'c', E,  // title
      D, E, 'M', 'e', E,                   // author
      D, E, 'C', 'r', 'e', 'w', E,         // group
      D, E, 'N', 'o', 't', 'e', E,         // a comment line
      D, D, E,                             // iCE on
      key::kEnd, E,                        // keep the changes
  };
  for (KeyWord k : keys) h.Key(k);
  h.Run();
  EXPECT_EQ(h.backend.Pending(), 0u);
  ASSERT_TRUE(h.editor.Sauce());
  EXPECT_EQ(h.editor.Sauce()->Title(), "Pic");
  EXPECT_EQ(h.editor.Sauce()->Author(), "Me");
  EXPECT_EQ(h.editor.Sauce()->Group(), "Crew");
  EXPECT_EQ(h.editor.Sauce()->Date(), "20261224");
  EXPECT_EQ(h.editor.Sauce()->FontName(), "IBM VGA");
  EXPECT_EQ(h.editor.Sauce()->comments, std::vector<std::string>{"Note"});
  EXPECT_TRUE(h.editor.Sauce()->IceColours());
  EXPECT_TRUE(h.editor.IceColours());
  EXPECT_EQ(h.ScreenRowText(2, 78, 80), "iCE");
  EXPECT_EQ(h.ScreenRowText(1, 3, 9), "Canvaro") << "the status line did not scroll";
  EXPECT_TRUE(h.editor.HasUnsavedChanges());

  // One step takes back the record and the flag together.
  h.Press({kUndo});
  EXPECT_FALSE(h.editor.Sauce());
  EXPECT_FALSE(h.editor.IceColours());
  EXPECT_EQ(h.ScreenRowText(2, 78, 80), "   ");
  h.Press({kRedo});
  ASSERT_TRUE(h.editor.Sauce());

  // Opening it again edits what it holds: an emptied comment line (item 4)
  // goes.
  h.Keys({key::Alt('T'), D, D, D, E, key::Ctrl('Y'), E, key::kEnd, E});
  h.Run();
  EXPECT_EQ(h.backend.Pending(), 0u);
  ASSERT_TRUE(h.editor.Sauce());
  EXPECT_TRUE(h.editor.Sauce()->comments.empty());
  EXPECT_EQ(h.editor.Sauce()->Title(), "Pic");

  // "Leave the record out" (the item before "Keep the changes") takes the
  // record off; the iCE flag stays with the screen.
  h.Keys({key::Alt('T'), key::kEnd, key::kUp, E, key::kEnd, E});
  h.Run();
  EXPECT_EQ(h.backend.Pending(), 0u);
  EXPECT_FALSE(h.editor.Sauce());
  EXPECT_TRUE(h.editor.IceColours());
  h.Press({kUndo});
  ASSERT_TRUE(h.editor.Sauce());
  EXPECT_EQ(h.editor.Sauce()->Title(), "Pic");
  EXPECT_EQ(h.Beeps(), 0);
}

}  // namespace
}  // namespace canvaro::core
