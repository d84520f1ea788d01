// A signal in the middle of a save, with the save slowed down: the program
// runs under strace, which holds every write (or every flush to the disk)
// back for a while, so the hidden new file beside the output is there when
// the signal comes.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

constexpr char kStrace[] = "/usr/bin/strace";
// How long each write is held back, in microseconds.
constexpr char kSlowWrites[] = "inject=write:delay_enter=1500000";

std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

bool HasTemporaryFile(const std::string& dir) {
  for (const std::string& name : EntriesOf(dir))
    if (name.starts_with(".") && name.ends_with(".tmp")) return true;
  return false;
}

// The one child of `parent`: the program strace runs.
pid_t ChildOf(pid_t parent) {
  DIR* proc = opendir("/proc");
  pid_t found = -1;
  while (const dirent* e = proc != nullptr ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      found = std::stoi(e->d_name);
  }
  if (proc != nullptr) closedir(proc);
  return found;
}

// Waits for `condition` for at most 10 seconds.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ConvertSlowedSave : public ::testing::TestWithParam<SignalCase> {};

// The converter ends by the signal, leaving the old output as it was and
// no hidden file beside it.
TEST_P(ConvertSlowedSave, SignalLeavesTheOldOutputAndNoTemporaryFile) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  dir.Write("in.asc", "hello\r\n");
  const std::string output = dir.Write("out.ans", "old output");
  const std::string convert = BinaryPath("app/canvaro-convert");
  const pid_t tracer = fork();
  ASSERT_GE(tracer, 0);
  if (tracer == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(kStrace, kStrace, "-o", "/dev/null", "-e", "trace=write", "-e", kSlowWrites, convert.c_str(),
          "in.asc", "out.ans", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(WaitFor([&] { return HasTemporaryFile(dir.path()); })) << "the save never began";
  const pid_t converter = ChildOf(tracer);
  ASSERT_GT(converter, 0);
  ASSERT_EQ(kill(converter, GetParam().signal), 0);
  int status = 0;
  ASSERT_EQ(waitpid(tracer, &status, 0), tracer);
  // strace ends the way its program ended.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"in.asc", "out.ans"}));
  EXPECT_EQ(ReadWholeFile(output), "old output");
}

INSTANTIATE_TEST_SUITE_P(Signals, ConvertSlowedSave,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGINT", SIGINT}),
                         [](const auto& test) { return std::string(test.param.name); });

// The editor defers a termination that comes in the middle of a save: the
// save (its flush to the disk held back by strace) goes on to its end, the
// new file takes the old one's place and nothing is left beside it; then
// the editor ends by the signal with the terminal given back.
TEST(EditorSlowedSave, TerminationLetsTheSaveFinishAndLeavesNoTemporaryFile) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string output = dir.Write("OUT.ANS", "old output");
  PtyProcess p({.program = kStrace,
                .args = {"-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_enter=1500000",
                         BinaryPath("app/canvaro"), dir.Path("new.ans")},
                .env = {"NBX=" CANVARO_SOURCE_DIR "/examples/board", "TASK="},
                .cwd = dir.path()});
  ASSERT_TRUE(p.WaitForRowText(1, "Press Alt-H for Help")) << p.ScreenText();
  p.Send("saved words");
  ASSERT_TRUE(p.WaitForRowText(3, "saved words")) << p.ScreenText();
  p.Send("\x1bs");
  ASSERT_TRUE(p.WaitForRowText(1, "FileName:")) << p.ScreenText();
  p.Send(std::string("\x19") + "OUT.ANS\r");
  ASSERT_TRUE(p.WaitForText("[ Overwrite File ]")) << p.ScreenText();
  p.Send("y");
  ASSERT_TRUE(p.WaitForRowText(1, "Move to upper left corner and press enter")) << p.ScreenText();
  p.Send("\x1b[5~\x1b[H\r");  // PgUp, Home: column 1 of row 1
  ASSERT_TRUE(p.WaitForRowText(1, "Move to lower right corner and press enter")) << p.ScreenText();
  p.Send("\x1b[C\x1b[C\x1b[C\x1b[C\r");
  ASSERT_TRUE(p.WaitForText("[ Action ]")) << p.ScreenText();
  p.Send("\r");
  ASSERT_TRUE(WaitFor([&] { return HasTemporaryFile(dir.path()); })) << "the save never began";
  const pid_t editor = ChildOf(p.Pid());
  ASSERT_GT(editor, 0);
  ASSERT_EQ(kill(editor, SIGTERM), 0);
  EXPECT_EQ(p.WaitExit(10s), ExitStatus::Signal(SIGTERM));
  EXPECT_TRUE(p.TerminalRestored());
  EXPECT_FALSE(HasTemporaryFile(dir.path()));
  EXPECT_NE(ReadWholeFile(output).find("saved"), std::string::npos)
      << "the save finished: " << ReadWholeFile(output);
}

}  // namespace
}  // namespace canvaro::test
