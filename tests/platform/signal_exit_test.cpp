#include "platform/signal_exit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

using test::ReadWholeFile;
using test::TempDir;

// Writes slowly: the first write of the new file tells the test it has
// begun, then waits until the test lets it go on (or goes away).
class SlowDos : public Dos {
 public:
  SlowDos(int ready, int go) : ready_(ready), go_(go) {}
  int Write(Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (!begun_) {
      begun_ = true;
      const char byte = 'r';
      if (write(ready_, &byte, 1) != 1) _exit(10);
      char ignored = 0;
      while (read(go_, &ignored, 1) < 0 && errno == EINTR) {
      }
    }
    return Dos::Write(h, buffer, count, put);
  }

 private:
  int ready_, go_;
  bool begun_ = false;
};

std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct SaveCase {
  const char* name;
  int signal;
  bool deferred;         // as in the editor: the save goes on, then the program ends
  const char* contents;  // of the target afterwards
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringASave : public ::testing::TestWithParam<SaveCase> {};

// A signal that ends the program in the middle of a save leaves the old
// file as it was and no temporary file beside it; one the program defers
// lets the save finish first. Either way the program ends by the signal.
TEST_P(SignalDuringASave, LeavesNoTemporaryFile) {
  const SaveCase& c = GetParam();
  TempDir dir;
  const std::string target = dir.Write("PIC.ANS", "old picture");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The signals that dump core leave no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    close(ready[0]);
    close(go[1]);
    SignalExit signals;
    signals.DeferTermination(c.deferred);
    SlowDos dos(ready[1], go[0]);
    AtomicFile file(dos);
    if (file.Create(target) != 0) _exit(11);
    const std::string bytes = "new picture";
    file.Write(bytes.data(), bytes.size());
    if (file.Commit() != 0) _exit(12);
    if (const int pending = signals.PendingTermination()) signals.EndBySignal(pending);
    _exit(0);
  }
  close(ready[1]);
  close(go[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the save began";
  EXPECT_EQ(EntriesOf(dir.path()).size(), 2u) << "the temporary file is there meanwhile";
  ASSERT_EQ(kill(child, c.signal), 0);
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(ready[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"PIC.ANS"});
  EXPECT_EQ(ReadWholeFile(target), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringASave,
                         ::testing::Values(SaveCase{"SIGTERM", SIGTERM, false, "old picture"},
                                           SaveCase{"SIGHUP", SIGHUP, false, "old picture"},
                                           SaveCase{"SIGINT", SIGINT, false, "old picture"},
                                           SaveCase{"SIGQUIT", SIGQUIT, false, "old picture"},
                                           SaveCase{"SIGPIPE", SIGPIPE, false, "old picture"},
                                           SaveCase{"SIGUSR1", SIGUSR1, false, "old picture"},
                                           SaveCase{"SIGABRT", SIGABRT, false, "old picture"},
                                           SaveCase{"SIGABRT_deferring", SIGABRT, true, "old picture"},
                                           SaveCase{"SIGTERM_deferred", SIGTERM, true, "new picture"},
                                           SaveCase{"SIGHUP_deferred", SIGHUP, true, "new picture"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct EndNoteCase {
  const char* name;
  int signal;
  bool cleared;  // the note was set, then cleared
};

class EndNote : public ::testing::TestWithParam<EndNoteCase> {};

// A signal that ends the program at once (a crash, or one not deferred)
// tells standard error the note last set, from whichever thread set it,
// and the program still ends by that signal.
TEST_P(EndNote, ToldWhenASignalEndsTheProgram) {
  const EndNoteCase& c = GetParam();
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    SignalExit signals;
    signals.DeferTermination(true);
    std::thread([] { SignalExit::SetEndNote("canvaro: the last recovery file is /a/PIC.ANS.save"); }).join();
    if (c.cleared) SignalExit::SetEndNote("");
    raise(c.signal);
    _exit(3);
  }
  close(err[1]);
  std::string told;
  char buffer[256];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(told, c.cleared ? "" : "canvaro: the last recovery file is /a/PIC.ANS.save\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndNote,
                         ::testing::Values(EndNoteCase{"SIGSEGV", SIGSEGV, false}, EndNoteCase{"SIGBUS", SIGBUS, false},
                                           EndNoteCase{"SIGFPE", SIGFPE, false}, EndNoteCase{"SIGILL", SIGILL, false},
                                           EndNoteCase{"SIGABRT", SIGABRT, false},
                                           EndNoteCase{"SIGQUIT", SIGQUIT, false},
                                           EndNoteCase{"cleared", SIGSEGV, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Only one set of handlers at a time; the next may be installed once the
// first is gone.
TEST(SignalExitTest, OneAtATime) {
  {
    const SignalExit first;
    EXPECT_THROW(SignalExit second, std::logic_error);
  }
  EXPECT_NO_THROW(SignalExit again);
}

}  // namespace
}  // namespace canvaro::platform
