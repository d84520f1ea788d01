// Alt-J in a real terminal: the command interpreter runs with the editor's
// memory in the swap file, and the picture comes back unchanged.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temp_dir.h"
#include "support/pty_harness.h"

namespace canvaro::test {
namespace {

// A command interpreter that only looks for the swap file in its current
// directory, says what it found and ends.
constexpr char kInterpreter[] =
    "#!/bin/sh\n"
    "if [ -f 'Canvaro.$$$' ]; then echo present > marker; else echo absent > marker; fi\n";

TEST(ShellEndToEndTest, AltJRunsTheInterpreterAndBringsThePictureBack) {
  TempDir dir;
  const std::string interpreter = dir.Write("interpreter.sh", kInterpreter);
  ASSERT_EQ(chmod(interpreter.c_str(), 0755), 0);

  PtyProcess p({.program = BinaryPath("app/canvaro"),
                .args = {dir.Path("picture.ans")},
                .env = {"NBX=" CANVARO_SOURCE_DIR "/examples/board", "TASK=1", "COMSPEC=" + interpreter,
                        "CANVARO_XMS_KB=absent", "CANVARO_EMS_KB=absent"},
                .cwd = dir.path()});
  ASSERT_TRUE(p.WaitForText("Press Alt-H for Help")) << p.ScreenText();
  p.Send("Shell test \xe2\x96\x91\xe2\x96\x92\xe2\x96\x93");  // with three shade characters
  ASSERT_TRUE(p.WaitForText("Shell test ")) << p.ScreenText();
  ASSERT_TRUE(p.WaitSettled());
  const std::string before = p.ScreenText();
  const ScreenCell cellBefore = p.CellAt(12, 3);
  const int cursorCol = p.CursorCol(), cursorRow = p.CursorRow();

  p.Send("\x1bj");
  ASSERT_TRUE(p.WaitUntil([&] { return std::filesystem::exists(dir.Path("marker")); }, 10s))
      << p.ScreenText();
  ASSERT_TRUE(p.WaitUntil([&] { return p.AltScreen() && p.ScreenText() == before; }, 10s)) << p.ScreenText();
  // The cursor and its shape may arrive in a later write than the cells.
  ASSERT_TRUE(p.WaitSettled());
  EXPECT_EQ(ReadWholeFile(dir.Path("marker")), "present\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Canvaro.$$$")));
  EXPECT_EQ(p.CellAt(12, 3).glyph, cellBefore.glyph);
  EXPECT_EQ(p.CellAt(12, 3).fg, cellBefore.fg);
  EXPECT_EQ(p.CellAt(12, 3).bg, cellBefore.bg);
  EXPECT_EQ(p.CursorCol(), cursorCol);
  EXPECT_EQ(p.CursorRow(), cursorRow);
  EXPECT_EQ(p.CursorShape(), 1);  // block
  EXPECT_EQ(p.Bells(), 0);

  // The picture was typed and never saved: only y leaves.
  p.Send("\x1bx");
  ASSERT_TRUE(p.WaitForText("Unsaved changes - exit anyway?")) << p.ScreenText();
  p.Send("y");
  EXPECT_EQ(p.WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p.TerminalRestored());
}

TEST(ShellEndToEndTest, AMissingBoardStopsTheStartWithTheConsoleLines) {
  TempDir dir;
  PtyProcess p({.program = BinaryPath("app/canvaro"),
                .args = {},
                .env = {"NBX=" + dir.Path("nowhere")},
                .cwd = dir.path()});
  EXPECT_EQ(p.WaitExit(), ExitStatus::Code(1));
  EXPECT_TRUE(p.TerminalRestored());
  EXPECT_NE(p.ScreenText().find("\u25A0 System Path Invalid."), std::string::npos) << p.ScreenText();
  EXPECT_NE(p.ScreenText().find("\u25A0 Please Change NBX Environment Variable."), std::string::npos)
      << p.ScreenText();
}

}  // namespace
}  // namespace canvaro::test
