// The editor on terminals of 24 rows and smaller: which screen rows the
// terminal shows while the editor does its everyday work, where a click on
// the terminal lands, and what keys do while the terminal is too small.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
using test::RunEnd;
namespace key = kit::key;

constexpr kit::KeyWord kAltX = key::Alt('X');
constexpr kit::KeyWord kAltZ = key::Alt('Z');
constexpr kit::KeyWord kAltS = key::Alt('S');
constexpr kit::KeyWord kAltL = key::Alt('L');
constexpr kit::KeyWord kAltH = key::Alt('H');
constexpr kit::KeyWord kAltA = key::Alt('A');

struct TerminalRows : ::testing::Test {
  EditorHarness h;
  void SetUp() override {
    h.backend.SetTerminalSize(80, 24);
    ASSERT_FALSE(h.Start());
  }
  // The screen row on the terminal's top row in the frame shown last.
  int TopRow() const { return h.backend.View().firstRow; }
};

// What is on screen row 1 decides: the plain title row is left out, a
// prompt, a message or a window reaching row 1 is shown (and row 25 then
// is not). Each case runs its keys from the start until the editor waits
// for the next one, inside the command the keys opened.
TEST(TerminalRowsAt24, TopRowFollowsWhatRowOneHolds) {
  struct Case {
    const char* name;
    std::vector<kit::KeyWord> keys;
    int topRow;
  };
  const Case cases[] = {
      {"the plain title row at start", {}, 2},
      {"typing", {'a', 'b'}, 2},
      {"first corner prompt", {kAltZ}, 1},
      {"second corner prompt", {kAltZ, key::kEnter}, 1},
      {"marking cancelled", {kAltZ, key::kEnter, key::kEsc}, 2},
      {"save prompt line", {kAltS}, 1},
      {"save prompt cancelled", {kAltS, key::kEsc}, 2},
      {"load prompt line", {kAltL}, 1},
      {"load prompt cancelled", {kAltL, key::kEsc}, 2},
      {"fast menu keeps below row 1", {key::kEsc}, 2},
      {"colour picker", {kAltA}, 2},
      {"help screen reaching row 1", {kAltH}, 1},
      {"help screen closed", {kAltH, key::kEsc}, 2},
      {"exit question", {kAltX}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.backend.SetTerminalSize(80, 24);
    ASSERT_FALSE(h.Start());
    for (kit::KeyWord k : c.keys) h.Key(k);
    EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
    EXPECT_EQ(h.backend.View().firstRow, c.topRow);
    EXPECT_EQ(h.backend.View().rows, 24);
  }
}

TEST_F(TerminalRows, MessageOnTheTitleRowIsShownUntilTheNextKey) {
  h.editor.ShowTitleMessage("Saved WELCOME.ANS");
  h.Run();
  EXPECT_EQ(TopRow(), 1);
  h.Key('x');
  h.Run();
  EXPECT_EQ(TopRow(), 2);
}

// Clicks arrive as terminal rows and land on the screen row shown there.
TEST_F(TerminalRows, ClicksLandOnTheRowTheTerminalShows) {
  h.Run();
  h.backend.PushTerminalClick(key::kMouseLeft, 10, 2);  // screen row 3: edit row 1
  h.Run();
  EXPECT_EQ(h.CursorCol(), 10);
  EXPECT_EQ(h.CursorRow(), 1);
  h.backend.PushTerminalClick(key::kMouseLeft, 20, 24);  // the last edit row
  h.Run();
  EXPECT_EQ(h.CursorCol(), 20);
  EXPECT_EQ(h.CursorRow(), 23);
  // While a message shows row 1, terminal row 24 is screen row 24.
  h.editor.ShowTitleMessage("Saved WELCOME.ANS");
  h.Run();
  ASSERT_EQ(TopRow(), 1);
  h.backend.PushTerminalClick(key::kMouseLeft, 30, 24);
  h.Run();
  EXPECT_EQ(h.CursorCol(), 30);
  EXPECT_EQ(h.CursorRow(), 22);
}

// While the title row holds a prompt on 80 x 24, the view's last row is
// out of sight: over a taller picture the view keeps the cursor on the
// rows the terminal shows, following it one row earlier; a picture that
// fits, and the last rows of a tall one, have no rows to bring it into
// sight. Each case starts on a new editor with the cursor at (1, 1).
TEST(TerminalRowsAt24, TheViewKeepsTheCursorInSightWhileTheTitleRowShows) {
  const std::vector<kit::KeyWord> down21(21, key::kDown);
  const std::vector<kit::KeyWord> down22(22, key::kDown);
  const auto then = [](std::vector<kit::KeyWord> keys, std::initializer_list<kit::KeyWord> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  struct Case {
    const char* name;
    int pictureRows;
    std::vector<kit::KeyWord> keys;
    int cursorRow;
    int viewTop;
    bool inSight;
  };
  // The first corner taken, then the moves of the second.
  const auto marking = [](const std::vector<kit::KeyWord>& moves) {
    std::vector<kit::KeyWord> keys{kAltZ, key::kEnter};
    keys.insert(keys.end(), moves.begin(), moves.end());
    return keys;
  };
  const Case cases[] = {
      {"marking, down to the last row in sight", 100, marking(down21), 22, 1, true},
      {"marking, down onto the row out of sight", 100, marking(down22), 23, 2, true},
      {"marking on a picture that fits", 23, marking(down22), 23, 1, false},
      {"marking on the last rows of a tall picture", 100, {key::kCtrlPgDn, kAltZ, key::kEnter}, 100, 78, false},
      {"marking, PgDn to the last row in sight", 100, marking({key::kPgDn}), 22, 1, true},
      {"marking, PgDn from there a page of the rows in sight", 100, marking({key::kPgDn, key::kPgDn}), 44, 23, true},
      {"the plain title row shows the view's last row", 100, down22, 23, 1, true},
      {"a prompt over the cursor on the view's last row", 100, then(down22, {kAltZ}), 23, 2, true},
      {"the prompt gone, the view stays", 100, then(down22, {kAltZ, key::kEsc}), 23, 2, true},
      {"the same on a picture that fits", 23, then(down22, {kAltZ}), 23, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.backend.SetTerminalSize(80, 24);
    ASSERT_FALSE(h.Start());
    h.editor.SetPictureRows(c.pictureRows);
    for (kit::KeyWord k : c.keys) h.Key(k);
    EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
    EXPECT_EQ(h.CursorRow(), c.cursorRow);
    EXPECT_EQ(h.editor.ViewTop(), c.viewTop);
    EXPECT_EQ(h.backend.View().Shows(core::kEditTopRow + h.CursorRow() - h.editor.ViewTop()), c.inSight);
  }
}

TEST(TerminalSizes, WhatEachSizeShows) {
  struct Case {
    int cols, rows;
    bool topRowPlain;
    bool notice;
    int firstRow, shownRows;
  };
  const Case cases[] = {
      {80, 25, true, false, 1, 25},  {80, 25, false, false, 1, 25}, {132, 50, true, false, 1, 25},
      {80, 24, true, false, 2, 24},  {80, 24, false, false, 1, 24}, {100, 24, true, false, 2, 24},
      {80, 23, true, true, 1, 25},   {79, 24, true, true, 1, 25},   {79, 25, false, true, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << (c.topRowPlain ? " plain" : ""));
    const kit::TerminalView view = kit::ViewFor(c.cols, c.rows, c.topRowPlain);
    EXPECT_EQ(view.notice, c.notice);
    if (c.notice) continue;
    EXPECT_EQ(view.firstRow, c.firstRow);
    EXPECT_EQ(view.rows, c.shownRows);
    EXPECT_TRUE(view.Shows(c.firstRow + c.shownRows - 1));
    EXPECT_FALSE(view.Shows(c.firstRow + c.shownRows));
  }
}

// Too small: the picture is out of sight and keys do nothing; Alt-X leaves
// at once when nothing would be lost.
struct TooSmall : ::testing::Test {
  EditorHarness h;
  void SetUp() override { ASSERT_FALSE(h.Start()); }
};

TEST_F(TooSmall, KeysDoNothingAndAltXLeaves) {
  h.Type("ab");
  h.Run();
  h.editor.MarkSaved();
  const std::string before = h.ScreenSnapshot();
  h.backend.SetTerminalSize(79, 25);
  h.Type("xyz");
  h.Keys({key::kEnter, kAltZ, key::kEsc, key::kDel, key::kMouseRight});
  EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
  EXPECT_EQ(h.ScreenSnapshot(), before);
  EXPECT_EQ(h.CursorCol(), 3);
  EXPECT_EQ(h.Beeps(), 0);
  h.Key(kAltX);
  const test::RunResult result = h.Run();
  EXPECT_EQ(result.end, RunEnd::ProgramExit);
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(TooSmall, KeysInsideADialogDoNothingEither) {
  h.Type("ab");
  h.Run();
  const std::string before = h.ScreenSnapshot();
  // Clearing an area: made too small at the first corner, the keys that
  // would mark and clear are lost; back at full size Esc cancels.
  h.Key(kAltZ);
  h.backend.PushResize(80, 23);
  h.Keys({key::kHome, key::kEnter, key::kEnd, key::kEnter, 'y'});
  h.backend.PushResize(80, 25);
  h.Key(key::kEsc);
  EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
  EXPECT_EQ(h.ScreenSnapshot(), before);
  EXPECT_EQ(h.Beeps(), 0);
  // Alt-X inside the dialog leaves at once too, once nothing is unsaved.
  h.editor.MarkSaved();
  h.Key(kAltZ);
  h.backend.PushResize(60, 20);
  h.Key(kAltX);
  const test::RunResult result = h.Run();
  EXPECT_EQ(result.end, RunEnd::ProgramExit);
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(TooSmall, AltXWithUnsavedChangesBeeps) {
  h.Type("ab");
  h.Run();
  ASSERT_TRUE(h.editor.HasUnsavedChanges());
  h.backend.SetTerminalSize(60, 20);
  h.Key(kAltX);
  EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
  EXPECT_EQ(h.Beeps(), 1);
}

}  // namespace
}  // namespace canvaro::core
