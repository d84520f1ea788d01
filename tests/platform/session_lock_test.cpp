// The session's lock on its recovery name: taken once, found held by a
// second opener (who learns the holder's process and host), never through
// a planted link or another user's file, and removed only while it is still
// the holder's file.

#include "platform/session_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

using test::ReadWholeFile;
using test::TempDir;

TEST(SessionLock, ASecondOpenerFindsItHeldAndWhoHoldsIt) {
  TempDir dir;
  const std::string path = dir.Path("PIC.ANS.save.lock");
  SessionLock first;
  ASSERT_EQ(first.Acquire(path), SessionLock::Outcome::Held);
  EXPECT_EQ(test::ModeOf(path), 0600u);
  EXPECT_NE(fcntl(first.Fd(), F_GETFD) & FD_CLOEXEC, 0) << "a shell's child does not get it";
  const LockHolder self = SessionLock::Self();
  EXPECT_EQ(ReadWholeFile(path), std::to_string(self.pid) + " " + self.host + "\n");

  SessionLock second;
  LockHolder holder;
  EXPECT_EQ(second.Acquire(path, &holder), SessionLock::Outcome::Busy);
  EXPECT_EQ(holder.pid, self.pid);
  EXPECT_EQ(holder.host, self.host);
  EXPECT_FALSE(second.Held());
  ASSERT_TRUE(SessionLock::Holder(path).has_value());
  EXPECT_EQ(ReadWholeFile(path), std::to_string(self.pid) + " " + self.host + "\n") << "the opener wiped nothing";

  first.Release();
  EXPECT_FALSE(SessionLock::Holder(path).has_value()) << "a lock file nobody holds is no lock";
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(second.Acquire(path), SessionLock::Outcome::Held);
  second.Remove();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A process that dies (kill -9) holds nothing: its lock file stays, and the
// next session takes it over, writing its own process id over the old one.
TEST(SessionLock, ADeadHoldersLockIsTakenOver) {
  TempDir dir;
  const std::string path = dir.Path("x.save.lock");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SessionLock lock;
    if (lock.Acquire(path) != SessionLock::Outcome::Held) _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(std::filesystem::exists(path));
  // A longer line of an earlier holder stays after the new one (the file
  // is never truncated); the first line tells the holder.
  const std::string older = "4294967 a-very-long-host-name-of-an-earlier-holder.example\n";
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << older; }
  SessionLock lock;
  EXPECT_EQ(lock.Acquire(path), SessionLock::Outcome::Held);
  const LockHolder self = SessionLock::Self();
  const std::string line = std::to_string(self.pid) + " " + self.host + "\n";
  EXPECT_EQ(ReadWholeFile(path).substr(0, line.size()), line);
  EXPECT_EQ(ReadWholeFile(path).size(), std::max(line.size(), older.size()));
  SessionLock second;
  LockHolder holder;
  ASSERT_EQ(second.Acquire(path, &holder), SessionLock::Outcome::Busy);
  EXPECT_EQ(holder.pid, self.pid);
  EXPECT_EQ(holder.host, self.host);
}

TEST(SessionLock, ALinkOrSomethingElseInItsPlaceIsRefused) {
  TempDir dir;
  const std::string victim = dir.Write("victim", "not a lock");
  const std::string link = dir.Path("link.save.lock");
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  const std::string dangling = dir.Path("dangling.save.lock");
  ASSERT_EQ(symlink(dir.Path("nothing").c_str(), dangling.c_str()), 0);
  const std::string directory = dir.MakeDir("dir.save.lock");
  const std::string fifo = dir.MakeFifo("fifo.save.lock");
  for (const std::string& path : {link, dangling, directory, fifo}) {
    SCOPED_TRACE(path);
    SessionLock lock;
    EXPECT_NE(lock.Acquire(path), SessionLock::Outcome::Held);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(SessionLock::Holder(path).has_value());
  }
  EXPECT_EQ(ReadWholeFile(victim), "not a lock");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("nothing"))) << "no file is created through a link";

  SessionLock lock;
  Failure failure;
  EXPECT_EQ(lock.Acquire(dir.Path("no/such/dir.save.lock"), nullptr, &failure), SessionLock::Outcome::Failed);
  EXPECT_EQ(failure.systemError, ENOENT);
}

// Another user's file is no lock of this session's; root can make one.
TEST(SessionLock, AnotherUsersFileIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempDir dir;
  const std::string path = dir.Write("theirs.save.lock", "");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  SessionLock lock;
  EXPECT_EQ(lock.Acquire(path), SessionLock::Outcome::Refused);
}

// A removal takes away only the holder's own file: one put in its place
// meanwhile stays.
TEST(SessionLock, RemoveLeavesAFilePutInItsPlace) {
  TempDir dir;
  const std::string path = dir.Path("x.save.lock");
  SessionLock lock;
  ASSERT_EQ(lock.Acquire(path), SessionLock::Outcome::Held);
  std::filesystem::remove(path);
  dir.Write("x.save.lock", "someone else's");
  lock.Remove();
  EXPECT_EQ(ReadWholeFile(path), "someone else's");
}

}  // namespace
}  // namespace canvaro::platform
