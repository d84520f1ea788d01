/*
 * Checks that a file is replaced as a whole or not at all: Create opens a temporary, Write fills
 * it, and Commit moves it into the target's place, each returning 0 or a DOS error code. Devices
 * and FIFOs are written in place instead. All file calls go through a Dos object, whose virtual
 * methods are overridden here to inject failures and to record the order of calls. Many cases end
 * by listing the directory, so that a temporary left behind fails the test. The cases about owners
 * and groups need root and are skipped without it.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

using test::ModeOf;
using test::ReadWholeFile;
using test::TempDir;

// A directory is read in no fixed order; the set makes the comparison independent of it. Comparing
// all the names, rather than looking for one, is what reveals leftovers.
std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Writes the bytes of the text without a terminating NUL.
int WriteText(AtomicFile& file, const std::string& text) { return file.Write(text.data(), text.size()); }

class AtomicFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  Dos dos;
};

TEST_F(AtomicFileTest, NewFileGetsTheUsualPermissions) {
  AtomicFile file(dos);
  ASSERT_EQ(file.Create(dir.Path("new.ans")), 0);
  ASSERT_EQ(WriteText(file, "picture"), 0);
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadWholeFile(dir.Path("new.ans")), "picture");
  EXPECT_EQ(ModeOf(dir.Path("new.ans")), dos.CreatePermissions());
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"new.ans"});
}

TEST_F(AtomicFileTest, ReplacementKeepsPermissionsAndCase) {
  dir.Write("Pic.ANS", "old contents");
  // A mode other than the usual one for new files, so that keeping it can be told from creating
  // the file afresh.
  chmod(dir.Path("Pic.ANS").c_str(), 0640);
  AtomicFile file(dos);
  // The name differs from the one on disk in case only. It must find Pic.ANS and keep that
  // spelling; the listing at the end would show a second file if it did not.
  ASSERT_EQ(file.Create(dir.Path("pic.ans")), 0);
  // Until the commit the old file stands as it was.
  ASSERT_EQ(WriteText(file, "new"), 0);
  EXPECT_EQ(ReadWholeFile(dir.Path("Pic.ANS")), "old contents");
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadWholeFile(dir.Path("Pic.ANS")), "new");
  EXPECT_EQ(ModeOf(dir.Path("Pic.ANS")), 0640u);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"Pic.ANS"});
}

TEST_F(AtomicFileTest, ThroughALinkTheLinkedFileIsReplaced) {
  dir.MakeDir("real");
  dir.Write("real/pic.ans", "old");
  symlink(dir.Path("real/pic.ans").c_str(), dir.Path("link.ans").c_str());
  AtomicFile file(dos);
  ASSERT_EQ(file.Create(dir.Path("link.ans")), 0);
  WriteText(file, "new");
  ASSERT_EQ(file.Commit(), 0);
  // A rename onto the link's own name would have put a regular file there and left the linked file
  // old.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.ans")));
  EXPECT_EQ(ReadWholeFile(dir.Path("real/pic.ans")), "new");
  EXPECT_EQ(EntriesOf(dir.Path("real")), std::set<std::string>{"pic.ans"});
}

TEST_F(AtomicFileTest, ReadOnlyTargetIsRefused) {
  dir.Write("locked.ans", "old");
  chmod(dir.Path("locked.ans").c_str(), 0444);
  AtomicFile file(dos);
  // Renaming over a file needs write permission on the directory, not on the file, so the rename
  // alone would not stop this. The refusal comes from Create, before anything is written.
  EXPECT_EQ(file.Create(dir.Path("locked.ans")), dos_error::kAccessDenied);
  EXPECT_EQ(ReadWholeFile(dir.Path("locked.ans")), "old");
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"locked.ans"});
}

TEST_F(AtomicFileTest, MissingDirectoryIsPathNotFound) {
  AtomicFile file(dos);
  EXPECT_EQ(file.Create(dir.Path("nodir/pic.ans")), dos_error::kPathNotFound);
  // After a failed Create there is no file open, and Commit reports that instead of touching the
  // disk.
  EXPECT_EQ(file.Commit(), dos_error::kInvalidHandle);
}

TEST_F(AtomicFileTest, AbandonLeavesTheOldFile) {
  dir.Write("pic.ans", "old");
  {
    // The inner block ends the object's life before the checks, so its destructor has already
    // removed the temporary when the directory is listed.
    AtomicFile file(dos);
    ASSERT_EQ(file.Create(dir.Path("pic.ans")), 0);
    WriteText(file, "half");
  }  // dropped without a commit
  EXPECT_EQ(ReadWholeFile(dir.Path("pic.ans")), "old");
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"pic.ans"});
}

// Fails the writes or the close of the new file, as a full disk would.
class FailingDos : public Dos {
 public:
  enum class Fail { Write, Close, Rename };
  explicit FailingDos(Fail fail) : fail_(fail) {}
  int CreateExclusive(const std::string& name, Handle& out) override {
    const int result = Dos::CreateExclusive(name, out);
    // Remembers the handle of the temporary, so that the write and close failures hit this file
    // and no other handle.
    if (result == 0) temporary_ = out;
    return result;
  }
  int Write(Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (fail_ == Fail::Write && h == temporary_) {
      // Reports half the bytes as put along with the error, as when space runs out midway: for
      // "new contents", 6 of 12. Nothing is passed on to the real write.
      put = count / 2;
      return dos_error::kWriteFault;
    }
    return Dos::Write(h, buffer, count, put);
  }
  int Close(Handle h) override {
    // The real close is done first, so the handle is not leaked; just the result is changed.
    const int result = Dos::Close(h);
    return (fail_ == Fail::Close && h == temporary_) ? dos_error::kWriteFault : result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return fail_ == Fail::Rename ? dos_error::kAccessDenied : Dos::Rename(from, to);
  }

 private:
  Fail fail_;
  // Matches no open file until CreateExclusive has succeeded.
  Handle temporary_ = kNoHandle;
};

TEST_F(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporary) {
  const std::pair<FailingDos::Fail, int> cases[] = {
      {FailingDos::Fail::Write, dos_error::kWriteFault},
      {FailingDos::Fail::Close, dos_error::kWriteFault},
      {FailingDos::Fail::Rename, dos_error::kAccessDenied},
  };
  for (auto [fail, error] : cases) {
    SCOPED_TRACE(static_cast<int>(fail));
    // Puts the old contents back for each round, so that every failure is tried against the same
    // start.
    dir.Write("pic.ans", "old");
    FailingDos failing(fail);
    // Declared after failing, so it is destroyed first and its cleanup can still call it.
    AtomicFile file(failing);
    ASSERT_EQ(file.Create(dir.Path("pic.ans")), 0);
    // The result is not checked because it differs by case: the write failure already shows here,
    // the other two not before Commit. Commit must report the error in all three, so a caller may
    // check that alone.
    WriteText(file, "new contents");
    EXPECT_EQ(file.Commit(), error);
    EXPECT_EQ(ReadWholeFile(dir.Path("pic.ans")), "old");
    EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"pic.ans"});
  }
}

TEST_F(AtomicFileTest, DevicesAreWrittenInPlace) {
  AtomicFile full(dos);
  // /dev/full accepts being opened and fails each write for lack of space. The error of the write
  // is given again by Commit.
  ASSERT_EQ(full.Create("/dev/full"), 0);
  EXPECT_EQ(WriteText(full, "x"), dos_error::kWriteFault);
  EXPECT_EQ(full.Commit(), dos_error::kWriteFault);

  AtomicFile null(dos);
  ASSERT_EQ(null.Create("/dev/null"), 0);
  EXPECT_EQ(WriteText(null, "x"), 0);
  EXPECT_EQ(null.Commit(), 0);
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // Still a character device: run as root, a rename onto this name would have put a regular file
  // in its place.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(AtomicFileTest, FifoWithAReaderIsWrittenInPlace) {
  dir.MakeFifo("pipe");
  // The reader is opened first and without blocking, which succeeds with no writer yet. Opening a
  // FIFO for writing with no reader would block or fail.
  const int reader = open(dir.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  AtomicFile file(dos);
  ASSERT_EQ(file.Create(dir.Path("PIPE")), 0);
  ASSERT_EQ(WriteText(file, "through"), 0);
  ASSERT_EQ(file.Commit(), 0);
  char buf[16] = {};
  // The seven bytes of "through" wait in the pipe after the writer has closed it, as long as the
  // reader stays open.
  EXPECT_EQ(read(reader, buf, sizeof buf), 7);
  EXPECT_EQ(std::string(buf, 7), "through");
  close(reader);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"pipe"});
}

// A replaced file's permission bits come back without setuid, setgid and
// sticky; as root its owner and group come back too, so that converting
// over another user's file neither makes a setuid-root file nor takes the
// file away from its owner.
TEST_F(AtomicFileTest, AsRootTheReplacementKeepsOwnerAndGroupButNoSpecialBits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file another owner";
  struct OwnerCase {
    unsigned oldMode;
    uid_t uid;
    gid_t gid;
    unsigned newMode;
  };
  // Only the lower nine bits survive: 06755 becomes 0755 and 01777 becomes 0777, while 0640 has no
  // special bits to lose.
  const OwnerCase cases[] = {
      {06755, 4321, 4322, 0755},  // setuid and setgid of another user
      {01777, 4321, 0, 0777},     // sticky
      {0640, 0, 4322, 0640},      // root's file in another group
      {04711, 0, 0, 0711},        // root's own setuid file
  };
  for (const OwnerCase& c : cases) {
    // The trace shows the mode in decimal, so 06755 appears as 3565.
    SCOPED_TRACE(std::to_string(c.oldMode));
    const std::string target = dir.Write("tool.ans", "old");
    // The owner is set before the mode because chown can clear the setuid and setgid bits.
    ASSERT_EQ(chown(target.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(target.c_str(), c.oldMode), 0);
    AtomicFile file(dos);
    ASSERT_EQ(file.Create(target), 0);
    ASSERT_EQ(WriteText(file, "new"), 0);
    ASSERT_EQ(file.Commit(), 0);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask takes in the three special bits too, so one that was kept makes the comparison
    // fail.
    EXPECT_EQ(st.st_mode & 07777, c.newMode);
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(ReadWholeFile(target), "new");
  }
}

// A user who may not give the file its group back keeps the permissions as
// far as the new owner allows: the group gets what others had, so nobody
// gains access. The replacing is done by a process that has given root up.
TEST_F(AtomicFileTest, WithoutRootTheGroupGetsWhatOthersHad) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kUser = 65534;
  struct GroupCase {
    unsigned oldMode;
    unsigned newMode;
  };
  // The group digit is replaced by the digit for others: 0664 gives 0644 and 0660 gives 0600.
  // 06775 first loses its special bits and then its group's write bit, giving 0755.
  const GroupCase cases[] = {{0664, 0644}, {0660, 0600}, {06775, 0755}};
  // The child runs as another user and must be able to create and rename files in this directory.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldMode));
    const std::string target = dir.Write("shared.ans", "old");
    ASSERT_EQ(chown(target.c_str(), 0, 4322), 0);
    ASSERT_EQ(chmod(target.c_str(), c.oldMode), 0);
    // Root given up with setuid cannot be taken back, so a child does it and the parent stays root
    // to prepare the next case.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Groups go first and the user last: once the user id has changed, the process may no longer
      // change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0) _exit(2);
      Dos user;
      AtomicFile file(user);
      if (file.Create(target) != 0 || WriteText(file, "new") != 0) _exit(3);
      // _exit ends the child without running destructors or the test framework's exit code, which
      // would otherwise clean up the parent's directory. The codes 2, 3 and 4 tell which stage
      // failed.
      _exit(file.Commit() == 0 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.newMode);
    // The replacement is a new file, so it belongs to the user who wrote it and not to root as
    // before.
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(ReadWholeFile(target), "new");
  }
}

// The new file's data reaches the disk before it takes the old one's place,
// and the directory after.
TEST_F(AtomicFileTest, DataReachesTheDiskBeforeTheRenameAndTheDirectoryAfter) {
  // Each override notes its name and then does the real work, so the order is taken from a
  // replacement that really happens.
  class RecordingDos : public Dos {
   public:
    int TakeOverMode(Handle h, const std::string& replaced) override {
      calls += "mode ";
      return Dos::TakeOverMode(h, replaced);
    }
    int Flush(Handle h) override {
      calls += "flush ";
      return Dos::Flush(h);
    }
    int Close(Handle h) override {
      calls += "close ";
      return Dos::Close(h);
    }
    int Rename(const std::string& from, const std::string& to) override {
      calls += "rename ";
      return Dos::Rename(from, to);
    }
    int FlushDirectoryOf(const std::string& name) override {
      calls += "flush-directory";
      return Dos::FlushDirectoryOf(name);
    }
    std::string calls;
  };
  // An existing file is needed for there to be a mode to take over.
  dir.Write("pic.ans", "old");
  RecordingDos recording;
  AtomicFile file(recording);
  ASSERT_EQ(file.Create(dir.Path("pic.ans")), 0);
  ASSERT_EQ(WriteText(file, "new"), 0);
  ASSERT_EQ(file.Commit(), 0);
  // The mode is set while the file still has its temporary name, so the target is not seen with
  // other permissions. Flushing the directory last makes the rename itself last through a crash.
  EXPECT_EQ(recording.calls, "mode flush close rename flush-directory");
}

TEST_F(AtomicFileTest, DirectoryTargetIsRefused) {
  dir.MakeDir("sub");
  AtomicFile file(dos);
  EXPECT_EQ(file.Create(dir.Path("sub")), dos_error::kAccessDenied);
}

}  // namespace
}  // namespace canvaro::platform

namespace canvaro::platform {
namespace {

// Exactly the name given: a link there is replaced itself (the file it
// names stays), a name in another case is another file, only a regular
// file or a link may stand in the way, and the new file gets the mode
// asked for.
TEST(AtomicFileExactName, TheNameItselfIsReplaced) {
  TempDir dir;
  Dos dos;
  const AtomicOptions exact{.exactName = true, .mode = 0600};
  const std::string victim = dir.Write("victim", "not mine");
  const std::string link = dir.Path("PIC.ANS.save");
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  dir.Write("pic.ans.save", "another session's");
  // With no mask, a file created with wider permissions than asked for keeps them and fails the
  // mode check.
  const mode_t previous = umask(0);
  AtomicFile file(dos);
  ASSERT_EQ(file.Create(link, exact), 0);
  ASSERT_EQ(WriteText(file, "recovered"), 0);
  ASSERT_EQ(file.Commit(), 0);
  // The mask belongs to the whole process, so later tests would create their files under it.
  umask(previous);
  // The link itself gave way to a regular file; had it been followed, the victim would hold
  // "recovered".
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(link), "recovered");
  EXPECT_EQ(ModeOf(link), 0600u);
  EXPECT_EQ(ReadWholeFile(victim), "not mine");
  EXPECT_EQ(ReadWholeFile(dir.Path("pic.ans.save")), "another session's");
  EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"PIC.ANS.save", "pic.ans.save", "victim"}));

  dir.MakeDir("dir.save");
  dir.MakeFifo("fifo.save");
  // With the default options a FIFO is written in place; under an exact name it is refused, as a
  // directory is.
  for (const char* name : {"dir.save", "fifo.save"}) {
    AtomicFile other(dos);
    EXPECT_EQ(other.Create(dir.Path(name), exact), dos_error::kAccessDenied) << name;
  }
}

TEST(AtomicFileNames, TemporaryNamesAreKnownAgainAndLongNamesCutWhole) {
  // The form is a dot, the whole base name, a dot, eight lower-case hex digits and ".tmp". The
  // refusals each break one part: another base, capital digits, seven digits, no leading dot.
  EXPECT_TRUE(IsTemporaryNameFor(".PIC.ANS.save.0123abcd.tmp", "PIC.ANS.save"));
  EXPECT_FALSE(IsTemporaryNameFor(".PIC.ANS.save.0123abcd.tmp", "PIC.ANS"));
  EXPECT_FALSE(IsTemporaryNameFor(".PIC.ANS.save.0123ABCD.tmp", "PIC.ANS.save"));
  EXPECT_FALSE(IsTemporaryNameFor(".PIC.ANS.save.0123abc.tmp", "PIC.ANS.save"));
  EXPECT_FALSE(IsTemporaryNameFor("PIC.ANS.save.0123abcd.tmp", "PIC.ANS.save"));
  const std::string longName(300, 'n');
  // A base over the limit is shortened before it is compared, so the temporary of a 300-letter
  // name is still matched to it.
  EXPECT_TRUE(IsTemporaryNameFor("." + std::string(kMaxBaseLength, 'n') + ".ffffffff.tmp", longName));

  EXPECT_EQ(ShortenName("short"), "short");
  EXPECT_EQ(ShortenName(longName).size(), kMaxBaseLength);
  // "é" is two bytes: a cut between them moves before the letter.
  const std::string accents = std::string(kMaxBaseLength - 1, 'a') + "\xC3\xA9" + "tail";
  // The limit falls after the first byte of the accented letter, so the whole letter is dropped
  // and the result is one byte shorter than the limit.
  EXPECT_EQ(ShortenName(accents), std::string(kMaxBaseLength - 1, 'a'));
}

}  // namespace
}  // namespace canvaro::platform
