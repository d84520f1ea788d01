// Alt-J in a real terminal: the command interpreter runs with the editor's
// memory in the swap file, and the picture comes back unchanged.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty_harness.h"
#include "support/test_support.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

// A command interpreter that only looks for the swap file in its current
// directory, says what it found and ends.
constexpr char kInterpreter[] =
    "#!/bin/sh\n"
    "if [ -f 'Canvaro.$$$' ]; then echo present > marker; else echo absent > marker; fi\n";

// The editor on picture.ans in `dir`, with `interpreter` as the command
// interpreter and no memory store, so that the shell swaps to the swap file.
PtyOptions WithInterpreter(const TempDir& dir, const std::string& interpreter) {
  return {.program = BinaryPath("app/canvaro"),
          .args = {dir.Path("picture.ans")},
          .env = {"NBX=" CANVARO_SOURCE_DIR "/examples/board", "TASK=1", "COMSPEC=" + interpreter,
                  "CANVARO_XMS_KB=absent", "CANVARO_EMS_KB=absent"},
          .cwd = dir.path()};
}

TEST(ShellEndToEndTest, AltJRunsTheInterpreterAndBringsThePictureBack) {
  TempDir dir;
  // A file of the user's whose name differs from the swap file's only in
  // case is none of the shell's business.
  dir.Write("CANVARO.$$$", "mine");
  const std::string interpreter = dir.Write("interpreter.sh", kInterpreter);
  ASSERT_EQ(chmod(interpreter.c_str(), 0755), 0);

  PtyProcess p(WithInterpreter(dir, interpreter));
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
  EXPECT_EQ(ReadWholeFile(dir.Path("CANVARO.$$$")), "mine");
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

// A command interpreter that says it runs, then waits until a termination
// or hang-up reaches it and says which.
constexpr char kWaitingInterpreter[] =
    "#!/bin/sh\n"
    "trap 'echo TERM > got; exit 0' TERM\n"
    "trap 'echo HUP > got; exit 0' HUP\n"
    "echo running > running\n"
    "while :; do sleep 0.05; done\n";

struct ShellSignalCase {
  const char* name;
  int signal;       // sent to the editor; 0: the terminal is closed instead
  int endedBy;      // the signal the editor ends by
  const char* got;  // what the interpreter was told
};

void PrintTo(const ShellSignalCase& c, std::ostream* os) { *os << c.name; }

class ShellSignal : public ::testing::TestWithParam<ShellSignalCase> {};

// A termination or hang-up (or the terminal closed) while the interpreter
// runs is passed on to it and it is waited for; then the image comes back
// from the swap file, the swap file goes, the unsaved picture is written to
// the recovery file and the editor ends by the signal with the terminal
// given back. A user's file named like the swap file in other letters
// stays.
TEST_P(ShellSignal, PassedToTheInterpreterThenThePictureIsKept) {
  const ShellSignalCase& c = GetParam();
  TempDir dir;
  dir.Write("CANVARO.$$$", "mine");
  const std::string interpreter = dir.Write("interpreter.sh", kWaitingInterpreter);
  ASSERT_EQ(chmod(interpreter.c_str(), 0755), 0);
  PtyProcess p(WithInterpreter(dir, interpreter));
  ASSERT_TRUE(p.WaitForText("Press Alt-H for Help")) << p.ScreenText();
  p.Send("Kept through the shell");
  ASSERT_TRUE(p.WaitForText("Kept through the shell")) << p.ScreenText();
  ASSERT_TRUE(p.WaitSettled());

  p.Send("\x1bj");
  ASSERT_TRUE(p.WaitUntil([&] { return std::filesystem::exists(dir.Path("running")); }, 10s)) << p.ScreenText();
  ASSERT_TRUE(std::filesystem::exists(dir.Path("Canvaro.$$$"))) << "the picture is in the swap file";
  if (c.signal != 0) {
    p.SendSignal(c.signal);
  } else {
    p.Hangup();
  }
  EXPECT_EQ(p.WaitExit(10s), ExitStatus::Signal(c.endedBy));
  EXPECT_EQ(ReadWholeFile(dir.Path("got")), std::string(c.got) + "\n");
  if (c.signal != 0) {
    EXPECT_TRUE(p.TerminalRestored());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Canvaro.$$$")));
  EXPECT_EQ(ReadWholeFile(dir.Path("CANVARO.$$$")), "mine");
  ASSERT_TRUE(std::filesystem::exists(dir.Path("picture.ans.save"))) << p.ScreenText();
  EXPECT_NE(RecoveryFileText(dir.Path("picture.ans.save")).value_or("").find("Kept through the shell"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShellSignal,
                         ::testing::Values(ShellSignalCase{"SIGTERM", SIGTERM, SIGTERM, "TERM"},
                                           ShellSignalCase{"SIGHUP", SIGHUP, SIGHUP, "HUP"},
                                           ShellSignalCase{"ClosedTerminal", 0, SIGHUP, "HUP"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A command interpreter that waits for a line and says what it read.
constexpr char kReadingInterpreter[] =
    "#!/bin/sh\n"
    "read line\n"
    "echo \"$line\" > marker\n";

// The terminal is in its normal mode only once the interpreter exists: a
// Ctrl-C typed the moment it is reaches the interpreter (which ends), never
// only the editor, and the editor comes back with its picture.
TEST(ShellEndToEndTest, ACtrlCTypedAsSoonAsTheTerminalIsHandedOverReachesTheInterpreter) {
  TempDir dir;
  const std::string interpreter = dir.Write("interpreter.sh", kReadingInterpreter);
  ASSERT_EQ(chmod(interpreter.c_str(), 0755), 0);
  PtyProcess p(WithInterpreter(dir, interpreter));
  ASSERT_TRUE(p.WaitForText("Press Alt-H for Help")) << p.ScreenText();
  p.Send("Picture");
  ASSERT_TRUE(p.WaitForText("Picture")) << p.ScreenText();
  ASSERT_TRUE(p.WaitSettled());
  const std::string before = p.ScreenText();

  p.Send("\x1bj");
  ASSERT_TRUE(p.WaitUntil([&] { return !p.AltScreen() && p.LineSettingsRestored(); }, 10s)) << p.ScreenText();
  p.Send("\x03");
  ASSERT_TRUE(p.WaitUntil([&] { return p.AltScreen() && p.ScreenText() == before; }, 10s)) << p.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(dir.Path("marker"))) << "the interpreter read no line";
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Canvaro.$$$")));
  EXPECT_EQ(p.WaitExit(100ms), std::nullopt) << "the editor lives on";
  p.Send("\x1bx");
  ASSERT_TRUE(p.WaitForText("Unsaved changes - exit anyway?")) << p.ScreenText();
  p.Send("y");
  EXPECT_EQ(p.WaitExit(), ExitStatus::Code(0));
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
