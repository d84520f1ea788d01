// Start-up with a FIFO in the place of a file the program reads, a writer
// holding it open and writing nothing: the program never waits on it. A
// board file that is not a regular file is a missing one (the console
// lines, exit code 1); the user code file and the screen named on the
// command line are left unread and the editor opens.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

struct FifoCase {
  const char* name;
  const char* fifo;      // relative to the case's directory
  const char* argument;  // the screen named on the command line
  int exitCode;          // -1: the editor opens
  const char* lines;     // the console lines of a refused start
};

void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class FifoAtStart : public ::testing::TestWithParam<FifoCase> {};

TEST_P(FifoAtStart, NeverWaitsOnIt) {
  const FifoCase& c = GetParam();
  TempDir dir;
  dir.MakeDir("board");
  for (const char* board : {"CONFIG.NBX", "CONSTANT.NBX"}) {
    std::filesystem::copy_file(std::string(CANVARO_SOURCE_DIR "/examples/board/") + board,
                               dir.Path(std::string("board/") + board));
  }
  const std::string fifo = dir.Path(c.fifo);
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer that holds the FIFO open and never writes.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);

  PtyProcess p({.program = BinaryPath("app/canvaro"),
                .args = {dir.Path(c.argument)},
                .env = {"NBX=" + dir.Path("board"), "TASK="},
                .cwd = dir.path()});
  if (c.exitCode >= 0) {
    EXPECT_EQ(p.WaitExit(), ExitStatus::Code(c.exitCode)) << p.ScreenText();
    EXPECT_NE(p.ScreenText().find(c.lines), std::string::npos) << p.ScreenText();
  } else {
    ASSERT_TRUE(p.WaitForRowText(1, "Press Alt-H for Help")) << p.ScreenText();
    ASSERT_TRUE(p.WaitSettled());
    p.Send("\x1bx");
    ASSERT_TRUE(p.WaitForText("[ Exit Canvaro ]")) << p.ScreenText();
    p.Send("y");
    EXPECT_EQ(p.WaitExit(), ExitStatus::Code(0));
  }
  EXPECT_TRUE(p.TerminalRestored());
  close(writer);
}

INSTANTIATE_TEST_SUITE_P(Files, FifoAtStart,
                         ::testing::Values(FifoCase{"CONFIG", "board/CONFIG.NBX", "new.ans", 1,
                                                    "\u25A0 CONFIG.NBX not found\n\u25A0 Use NBXCFG.EXE"},
                                           FifoCase{"CONSTANT", "board/CONSTANT.NBX", "new.ans", 1,
                                                    "\u25A0 CONSTANT.NBX not found\n\u25A0 Use NBXCFG.EXE"},
                                           FifoCase{"UserCodes", "Codes.NBX", "new.ans", -1, ""},
                                           FifoCase{"Screen", "pipe.ans", "pipe.ans", -1, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace canvaro::test
