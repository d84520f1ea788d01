// The recovery file in a real terminal: what kill -9 leaves is offered at the
// next start and comes back; O keeps it, D removes it; an older one says
// so; two editors on one file; Alt-L takes the recovery name along; a full
// disk keeps the last good file; a crash gives the terminal back and says
// where the file is; a planted link as the lock file is not used; Alt-J
// writes first; a clean exit leaves nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/recovery_session.h"
#include "screenfiles/binary_screen.h"
#include "screenfiles/scratch_mount.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

namespace canvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr char kAltX[] = "\x1bx";
constexpr char kAltL[] = "\x1bl";
constexpr char kAltJ[] = "\x1bj";
constexpr char kCtrlY[] = "\x19";
constexpr char kBox[] = "[ Recovery Files ]";

// Leaves with Alt-X and y (the question with unsaved changes, or the plain
// one) and checks the end.
void LeaveWithY(PtyProcess& p) {
  p.Send(kAltX);
  ASSERT_TRUE(p.WaitForText("Exit Canvaro")) << p.ScreenText();
  p.Send("y");
  EXPECT_EQ(p.WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p.TerminalRestored());
}

// Nothing named like a recovery or lock file of `file` is left.
void NothingLeftOf(const TempDir& dir, const std::string& file) {
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(file + ".save")) << name << " is left";
    EXPECT_FALSE(name.starts_with("." + file + ".save")) << name << " is left";
  }
}

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override { NoCoreFiles(); }
  TempDir dir;
  RecoverySession s{dir.path()};
};

struct KillCase {
  const char* name;
  std::string typed;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledSession : public Recovery, public ::testing::WithParamInterface<KillCase> {};

// Typed, written (a second after the typing, or at once after 60 quick
// commands), killed with -9; the next start on the same file offers the
// work, R brings it back unsaved over the file, and a clean exit leaves no
// recovery or lock file.
TEST_P(KilledSession, TheNextStartOffersTheWorkBack) {
  const KillCase& c = GetParam();
  dir.Write("pic.ans", "on disk");
  ASSERT_TRUE(s.Start("pic.ans")) << s.p().ScreenText();
  s.p().Send(c.typed);
  ASSERT_TRUE(s.p().WaitForRowText(3, c.typed)) << s.p().ScreenText();
  ASSERT_TRUE(s.WaitForRecovery("pic.ans.save", c.typed)) << s.p().ScreenText();
  EXPECT_EQ(ModeOf(s.Path("pic.ans.save")), 0600u);
  EXPECT_TRUE(s.Exists("pic.ans.save.lock"));
  EXPECT_EQ(s.Kill(), ExitStatus::Signal(SIGKILL));

  ASSERT_TRUE(s.Start("pic.ans", kBox)) << s.p().ScreenText();
  EXPECT_TRUE(s.p().WaitForText("pic.ans.save")) << s.p().ScreenText();
  s.p().Send("r");
  ASSERT_TRUE(s.p().WaitForRowText(3, c.typed)) << s.p().ScreenText();
  EXPECT_TRUE(s.p().WaitForRowText(1, "Recovered pic.ans")) << s.p().ScreenText();
  EXPECT_EQ(s.p().Title(), "pic.ans * - Canvaro") << "the work is unsaved";
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  EXPECT_EQ(ReadWholeFile(s.Path("pic.ans")), "on disk");
  NothingLeftOf(dir, "pic.ans");
}

INSTANTIATE_TEST_SUITE_P(
    Kill, KilledSession,
    // A few characters are written a second after the typing; sixty quick
    // commands are written as soon as no key is waiting.
    ::testing::Values(KillCase{"AfterASecond", "typed text"}, KillCase{"After60QuickCommands", std::string(60, 'q')}),
    [](const auto& test) { return std::string(test.param.name); });

std::string RecoveryBytes(const std::string& text) {
  std::vector<kit::Cell> cells(80 * 23, kit::Cell{' ', 0x07});
  for (std::size_t i = 0; i < text.size(); ++i) cells[i] = kit::Cell{static_cast<std::uint8_t>(text[i]), 0x0E};
  return screenfiles::EncodeBinaryScreenFile(cells, false, std::nullopt);
}

// O opens the file as it is and keeps the recovery file; D removes the
// chosen one and opens the file. One older than the file says so.
TEST_F(Recovery, OKeepsDRemovesAndAnOlderOneSaysSo) {
  dir.Write("pic.ans", "on disk");
  dir.Write("pic.ans.save", RecoveryBytes("kept"));
  fs::last_write_time(s.Path("pic.ans.save"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_TRUE(s.Start("pic.ans", kBox)) << s.p().ScreenText();
  EXPECT_TRUE(s.p().WaitForText("pic.ans.save  (older than pic.ans)")) << s.p().ScreenText();
  s.p().Send("o");
  ASSERT_TRUE(s.p().WaitForRowText(3, "on disk")) << s.p().ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  EXPECT_EQ(ReadWholeFile(s.Path("pic.ans.save")), RecoveryBytes("kept"));

  ASSERT_TRUE(s.Start("pic.ans", kBox)) << s.p().ScreenText();
  s.p().Send("d");
  ASSERT_TRUE(s.p().WaitForRowText(3, "on disk")) << s.p().ScreenText();
  EXPECT_FALSE(s.Exists("pic.ans.save"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  NothingLeftOf(dir, "pic.ans");
}

// A second Canvaro on the same file is told who has it: Q leaves it, O
// opens the file under a recovery name of its own, and each keeps its own
// work.
TEST_F(Recovery, TwoCanvarosOnOneFile) {
  dir.Write("pic.ans", "on disk");
  RecoverySession first{dir.path()};
  ASSERT_TRUE(first.Start("pic.ans")) << first.p().ScreenText();
  const std::string held = "pic.ans is being edited by another Canvaro (process " +
                           std::to_string(first.p().Pid()) + ")";
  ASSERT_TRUE(s.Start("pic.ans", held)) << s.p().ScreenText();
  s.p().Send("q");
  EXPECT_EQ(s.p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(s.p().TerminalRestored());

  ASSERT_TRUE(s.Start("pic.ans", held)) << s.p().ScreenText();
  s.p().Send("o");
  ASSERT_TRUE(s.p().WaitForRowText(3, "on disk")) << s.p().ScreenText();
  s.p().Send("second");
  first.p().Send("first");
  ASSERT_TRUE(s.WaitForRecovery("pic.ans.save.1", "secondk")) << s.p().ScreenText();
  ASSERT_TRUE(first.WaitForRecovery("pic.ans.save", "firstsk")) << first.p().ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(first.p()));
  NothingLeftOf(dir, "pic.ans");
}

// Alt-L to another file: the old recovery file and its lock go, the new
// file's name is the session's and takes the next work.
TEST_F(Recovery, LoadingAnotherFileTakesTheRecoveryNameAlong) {
  dir.Write("a.ans", "first file");
  dir.Write("b.ans", "second file");
  ASSERT_TRUE(s.Start("a.ans")) << s.p().ScreenText();
  s.p().Send("work");
  ASSERT_TRUE(s.WaitForRecovery("a.ans.save", "work")) << s.p().ScreenText();
  s.p().Send(std::string(kAltL) + kCtrlY + "b.ans\r");
  ASSERT_TRUE(s.p().WaitForText("Unsaved changes - load anyway?")) << s.p().ScreenText();
  s.p().Send("y");
  ASSERT_TRUE(s.p().WaitForRowText(3, "second file")) << s.p().ScreenText();
  ASSERT_TRUE(s.p().WaitUntil([&] { return !s.Exists("a.ans.save") && s.Exists("b.ans.save.lock"); }))
      << s.p().ScreenText();
  EXPECT_FALSE(s.Exists("a.ans.save.lock"));
  s.p().Send("more");
  ASSERT_TRUE(s.WaitForRecovery("b.ans.save", "morend file")) << s.p().ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  NothingLeftOf(dir, "a.ans");
  NothingLeftOf(dir, "b.ans");
}

// A write that meets a full disk leaves the last recovery file as it was
// and says so once on the title row; it is made again once there is room.
TEST_F(Recovery, AFullDiskKeepsTheLastGoodFile) {
  ScratchMount disk("256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs the right to mount)";
  RecoverySession onDisk{disk.path()};
  ASSERT_TRUE(onDisk.Start("pic.ans")) << onDisk.p().ScreenText();
  onDisk.p().Send("first");
  ASSERT_TRUE(onDisk.WaitForRecovery("pic.ans.save", "first")) << onDisk.p().ScreenText();
  const std::string good = ReadWholeFile(onDisk.Path("pic.ans.save"));
  disk.Fill();
  onDisk.p().Send(" second");
  ASSERT_TRUE(onDisk.p().WaitForRowText(1, "Recovery file not saved: disk full")) << onDisk.p().ScreenText();
  EXPECT_EQ(ReadWholeFile(onDisk.Path("pic.ans.save")), good);
  fs::remove(disk.Path("filler"));
  onDisk.p().Send("!");
  ASSERT_TRUE(onDisk.WaitForRecovery("pic.ans.save", "first second!")) << onDisk.p().ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(onDisk.p()));
}

struct CrashCase {
  const char* name;
  int signal;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class Crash : public Recovery, public ::testing::WithParamInterface<CrashCase> {};

// A fatal signal gives the terminal back, leaves the recovery file as it
// was last written, says where it is, and ends the program by the signal.
TEST_P(Crash, TheTerminalComesBackAndTheLastFileStays) {
  ASSERT_TRUE(s.Start("pic.ans")) << s.p().ScreenText();
  s.p().Send("before the crash");
  ASSERT_TRUE(s.WaitForRecovery("pic.ans.save", "before the crash")) << s.p().ScreenText();
  const std::string written = ReadWholeFile(s.Path("pic.ans.save"));
  s.p().SendSignal(GetParam().signal);
  EXPECT_EQ(s.p().WaitExit(), ExitStatus::Signal(GetParam().signal));
  EXPECT_TRUE(s.p().TerminalRestored());
  EXPECT_TRUE(s.p().WaitForText("canvaro: the last recovery file is")) << s.p().ScreenText();
  std::string shown;
  for (int row = 1; row <= s.p().Rows(); ++row) shown += s.p().RowText(row);
  EXPECT_NE(shown.find(s.Path("pic.ans.save")), std::string::npos) << s.p().ScreenText();
  EXPECT_EQ(ReadWholeFile(s.Path("pic.ans.save")), written);
}

INSTANTIATE_TEST_SUITE_P(Signals, Crash,
                         ::testing::Values(CrashCase{"SIGSEGV", SIGSEGV}, CrashCase{"SIGBUS", SIGBUS},
                                           CrashCase{"SIGFPE", SIGFPE}, CrashCase{"SIGILL", SIGILL},
                                           CrashCase{"SIGABRT", SIGABRT}),
                         [](const auto& test) { return std::string(test.param.name); });

// A lock file planted as a link is not opened through: the session takes
// the next name, and the link and what it names stay as they were.
TEST_F(Recovery, APlantedLinkAsTheLockIsRefused) {
  TempDir elsewhere;
  const std::string victim = elsewhere.Write("victim", "not a lock");
  ASSERT_EQ(symlink(victim.c_str(), s.Path("pic.ans.save.lock").c_str()), 0);
  ASSERT_TRUE(s.Start("pic.ans")) << s.p().ScreenText();
  s.p().Send("safe");
  ASSERT_TRUE(s.WaitForRecovery("pic.ans.save.1", "safe")) << s.p().ScreenText();
  EXPECT_EQ(ReadWholeFile(victim), "not a lock");
  EXPECT_FALSE(s.Exists("pic.ans.save"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  EXPECT_TRUE(fs::is_symlink(s.Path("pic.ans.save.lock")));
  EXPECT_FALSE(s.Exists("pic.ans.save.1"));
  EXPECT_FALSE(s.Exists("pic.ans.save.1.lock"));
}

// Alt-J writes the work before the shell has the terminal: the shell finds
// it there at once.
TEST_F(Recovery, TheShellFindsTheWorkWritten) {
  const std::string shell = dir.Write("shell.sh", "#!/bin/sh\ncp pic.ans.save seen 2>/dev/null; echo done > ran\n");
  ASSERT_EQ(chmod(shell.c_str(), 0755), 0);
  ASSERT_TRUE(s.Start("pic.ans", "Press Alt-H for Help", {"COMSPEC=" + shell})) << s.p().ScreenText();
  s.p().Send(std::string("just typed") + kAltJ);
  ASSERT_TRUE(s.p().WaitUntil([&] { return s.Exists("ran"); }, std::chrono::seconds(10))) << s.p().ScreenText();
  EXPECT_NE(RecoveryFileText(s.Path("seen")).value_or("").find("just typed"), std::string::npos);
  ASSERT_TRUE(s.p().WaitForRowText(3, "just typed")) << s.p().ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveWithY(s.p()));
  NothingLeftOf(dir, "pic.ans");
}

// A last part of 251 bytes leaves no room for ".save": the recovery name
// is made of it shortened, and a termination writes it there and says so,
// in words.
TEST_F(Recovery, ALongNameGetsAShortenedRecoveryName) {
  const std::string name = std::string(247, 'n') + ".ans";
  ASSERT_TRUE(s.Start(name)) << s.p().ScreenText();
  s.p().Send("long");
  ASSERT_TRUE(s.p().WaitForRowText(3, "long")) << s.p().ScreenText();
  s.p().SendSignal(SIGTERM);
  EXPECT_EQ(s.p().WaitExit(), ExitStatus::Signal(SIGTERM));
  const std::string recovery = std::string(186, 'n') + ".save";
  std::string shown;
  for (int row = 1; row <= s.p().Rows(); ++row) shown += s.p().RowText(row);
  EXPECT_NE(shown.find("the unsaved picture was written to " + s.Path(recovery)), std::string::npos)
      << s.p().ScreenText();
  EXPECT_EQ(shown.find("DOS error"), std::string::npos) << s.p().ScreenText();
  EXPECT_EQ(RecoveryFileText(s.Path(recovery)).value_or("").substr(0, 5), "long\n");
}

}  // namespace
}  // namespace canvaro::test
