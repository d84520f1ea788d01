#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/temp_dir.h"

namespace canvaro::platform {
namespace {

using test::ModeOf;
using test::ReadWholeFile;
using test::TempDir;

std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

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
  chmod(dir.Path("Pic.ANS").c_str(), 0640);
  AtomicFile file(dos);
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
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.ans")));
  EXPECT_EQ(ReadWholeFile(dir.Path("real/pic.ans")), "new");
  EXPECT_EQ(EntriesOf(dir.Path("real")), std::set<std::string>{"pic.ans"});
}

TEST_F(AtomicFileTest, ReadOnlyTargetIsRefused) {
  dir.Write("locked.ans", "old");
  chmod(dir.Path("locked.ans").c_str(), 0444);
  AtomicFile file(dos);
  EXPECT_EQ(file.Create(dir.Path("locked.ans")), dos_error::kAccessDenied);
  EXPECT_EQ(ReadWholeFile(dir.Path("locked.ans")), "old");
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"locked.ans"});
}

TEST_F(AtomicFileTest, MissingDirectoryIsPathNotFound) {
  AtomicFile file(dos);
  EXPECT_EQ(file.Create(dir.Path("nodir/pic.ans")), dos_error::kPathNotFound);
  EXPECT_EQ(file.Commit(), dos_error::kInvalidHandle);
}

TEST_F(AtomicFileTest, AbandonLeavesTheOldFile) {
  dir.Write("pic.ans", "old");
  {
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
    if (result == 0) temporary_ = out;
    return result;
  }
  int Write(Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (fail_ == Fail::Write && h == temporary_) {
      put = count / 2;
      return dos_error::kWriteFault;
    }
    return Dos::Write(h, buffer, count, put);
  }
  int Close(Handle h) override {
    const int result = Dos::Close(h);
    return (fail_ == Fail::Close && h == temporary_) ? dos_error::kWriteFault : result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return fail_ == Fail::Rename ? dos_error::kAccessDenied : Dos::Rename(from, to);
  }

 private:
  Fail fail_;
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
    dir.Write("pic.ans", "old");
    FailingDos failing(fail);
    AtomicFile file(failing);
    ASSERT_EQ(file.Create(dir.Path("pic.ans")), 0);
    WriteText(file, "new contents");
    EXPECT_EQ(file.Commit(), error);
    EXPECT_EQ(ReadWholeFile(dir.Path("pic.ans")), "old");
    EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"pic.ans"});
  }
}

TEST_F(AtomicFileTest, DevicesAreWrittenInPlace) {
  AtomicFile full(dos);
  ASSERT_EQ(full.Create("/dev/full"), 0);
  EXPECT_EQ(WriteText(full, "x"), dos_error::kWriteFault);
  EXPECT_EQ(full.Commit(), dos_error::kWriteFault);

  AtomicFile null(dos);
  ASSERT_EQ(null.Create("/dev/null"), 0);
  EXPECT_EQ(WriteText(null, "x"), 0);
  EXPECT_EQ(null.Commit(), 0);
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(AtomicFileTest, FifoWithAReaderIsWrittenInPlace) {
  dir.MakeFifo("pipe");
  const int reader = open(dir.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  AtomicFile file(dos);
  ASSERT_EQ(file.Create(dir.Path("PIPE")), 0);
  ASSERT_EQ(WriteText(file, "through"), 0);
  ASSERT_EQ(file.Commit(), 0);
  char buf[16] = {};
  EXPECT_EQ(read(reader, buf, sizeof buf), 7);
  EXPECT_EQ(std::string(buf, 7), "through");
  close(reader);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"pipe"});
}

TEST_F(AtomicFileTest, DirectoryTargetIsRefused) {
  dir.MakeDir("sub");
  AtomicFile file(dos);
  EXPECT_EQ(file.Create(dir.Path("sub")), dos_error::kAccessDenied);
}

}  // namespace
}  // namespace canvaro::platform
