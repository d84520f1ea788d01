// Shelling out with Alt-J and coming back to the picture; leaving with
// Alt-X, and staying when the question is answered No or escaped.

#include <sys/stat.h>

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

// A shell that asks for a line on its terminal and writes it down in its
// working directory, the editor's.
constexpr char kShell[] =
    "#!/bin/sh\n"
    "printf 'Shell here, type a line: '\n"
    "read line\n"
    "printf '%s\\n' \"$line\" > answer\n";

class ShellAndExit : public Scenario {};

TEST_F(ShellAndExit, ShellOutAndComeBack) {
  const TempDir shellDir;
  const std::string shell = shellDir.Write("shell.sh", kShell);
  ASSERT_EQ(chmod(shell.c_str(), 0755), 0);
  ASSERT_NO_FATAL_FAILURE(Start({"shell.ans"}, {"COMSPEC=" + shell}));
  p().Send("Before the shell " + Alt('i') + "\xe2\x96\x93");
  ASSERT_TRUE(p().WaitForRowText(3, "Before the shell \u2593")) << p().ScreenText();
  Settle();
  const Picture before = PictureOf(p());
  const std::string status = p().RowText(2);
  const int col = p().CursorCol(), row = p().CursorRow();

  p().Send(Alt('j'));
  ASSERT_TRUE(p().WaitForText("Shell here, type a line:", 10s)) << p().ScreenText();
  // The shell has the terminal in its normal mode: no mouse reports, and
  // the line is edited by the terminal (the erase key takes the X back)
  // before the shell reads it.
  EXPECT_EQ(p().MouseMode(), 0);
  EXPECT_TRUE(p().LineSettingsRestored());
  p().Send("hello, shelX\x7f" "l\r");
  ASSERT_TRUE(p().WaitUntil([&] { return p().AltScreen() && p().RowText(3).find("Before the shell") == 0; }, 10s))
      << p().ScreenText();
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), before), "");
  EXPECT_EQ(p().RowText(2), status);
  // The title row as before, with the "*" of the unsaved typing.
  EXPECT_EQ(p().RowText(1), "  Canvaro v3.00 - BBS display screen editor *             Press Alt-H for Help");
  EXPECT_EQ(p().CursorCol(), col);
  EXPECT_EQ(p().CursorRow(), row);
  EXPECT_EQ(p().CursorShape(), 1);
  EXPECT_EQ(p().Bells(), 0);

  // Editing goes on where it was, and the history with it: it stayed in
  // place while the shell had the program's image swapped out.
  p().Send("!");
  ASSERT_TRUE(p().WaitForRowText(3, "Before the shell \u2593!")) << p().ScreenText();
  const auto rowIs = [&](const std::string& text) { return p().WaitUntil([&] { return p().RowText(3) == text; }); };
  p().Send("\x1b\x7f");  // Alt-Backspace: the "!"
  ASSERT_TRUE(rowIs("Before the shell \u2593")) << p().ScreenText();
  p().Send("\x1b\x7f");  // the shade, typed after Alt-I
  ASSERT_TRUE(rowIs("Before the shell")) << p().ScreenText();
  p().Send("\x1b[24~\x1b[24~");  // F12 twice
  ASSERT_TRUE(rowIs("Before the shell \u2593!")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), (DirectoryContents{{"answer", "hello, shell\n"}}));
}

TEST_F(ShellAndExit, AltXAsksAndOnlyYesLeaves) {
  ASSERT_NO_FATAL_FAILURE(Start({"exit.ans"}));
  p().Send("Unsaved work");
  ASSERT_TRUE(p().WaitForRowText(3, "Unsaved work")) << p().ScreenText();
  Settle();
  const Picture before = PictureOf(p());

  // With unsaved work, n, Esc, Enter and an arrow then Enter all keep the
  // editor.
  for (const std::string& keysToStay :
       {std::string("n"), std::string(kEsc), std::string(kEnter), std::string(kDown) + kEnter}) {
    p().Send(Alt('x'));
    ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
    ASSERT_TRUE(p().WaitForText("Unsaved changes - exit anyway? (Y/N)")) << p().ScreenText();
    Settle();
    p().Send(keysToStay);
    ASSERT_TRUE(p().WaitUntil([&] { return p().ScreenText().find("Exit Canvaro") == std::string::npos; }))
        << p().ScreenText();
    Settle();
    EXPECT_FALSE(p().WaitExit(0ms));
    // An Enter or arrow left over after the answer is an editing key: only
    // the cursor may have moved.
    EXPECT_EQ(PictureDifferences(PictureOf(p()), before), "");
  }

  // y leaves: code 0, the terminal as it was, and the terminal's own screen
  // back without the editor's.
  p().Send(Alt('x'));
  ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
  p().Send("y");
  EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p().TerminalRestored());
  EXPECT_EQ(p().ScreenText().find("Canvaro"), std::string::npos) << p().ScreenText();
  EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
}

}  // namespace
}  // namespace canvaro::test
