/*
 * Checks the Dos class and its helper functions, which give DOS-style results on a POSIX system:
 * small error numbers, attribute bytes, wildcard searches and names matched without regard to
 * case. The helpers for masks, error numbers and messages are called directly with tables of
 * inputs and expected results. The other tests mostly build files, links and FIFOs in a temporary
 * directory, call a real Dos on them and look at the disk afterwards. Tests of relative names
 * switch the current directory, which the whole process shares, so they must not run in parallel
 * threads.
 */
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

using test::CurrentDirectoryGuard;
using test::TempDir;

TEST(MatchMaskTest, WildcardsAgainstTheWholeNameIgnoringCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  // As in DOS, "*.*" also matches names without a dot, such as README, but "*.A*" does need the
  // dot. A star may stand for nothing, so "w*e.ans" matches WE.ANS, while "?" takes exactly one
  // character. The mask must cover the name to its end, which is why "*.ANS" rejects welcome.ansi.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "..", true},
      {"*.*", "a.b.c", true},
      {"*", "anything.at.all", true},
      {"*.ANS", "welcome.ans", true},
      {"*.ANS", "welcome.ansi", false},
      {"*.A*", "pic.avt", true},
      {"*.A*", "pic", false},
      {"*.A??", "pic.ans", true},
      {"*.A??", "pic.an", false},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"W*E.ANS", "Welcome.Ans", true},
      {"w*e.ans", "WE.ANS", true},
      {"*a*b*", "xxaYYbzz", true},
      {"*a*b*", "xxbYYazz", false},
      {"PIC.ANS", "pic.ans", true},
      {"pic.ans", "pic.ans.bak", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchMask(c.mask, c.name), c.match) << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
  }
}

TEST(DosErrorTest, ErrnoToDosError) {
  // Several errno values share one result, for example ENOSPC, EIO and EFBIG all give 29, so the
  // errno cannot be recovered from it. ENOENT and ENOTDIR stay apart as 2 and 3.
  const std::pair<int, int> cases[] = {
      {0, 0},     {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4}, {EACCES, 5},
      {EPERM, 5}, {EROFS, 5},  {EISDIR, 5},  {EBADF, 6},   {ENOMEM, 8}, {ENOSPC, 29},
      {EIO, 29},  {EFBIG, 29}, {EEXIST, 80}, {EINVAL, 31}, {ENXIO, 31}, {EXDEV, 31},
  };
  for (auto [err, dos] : cases) EXPECT_EQ(DosErrorFromErrno(err), dos) << "errno " << err;
}

TEST(RuntimeErrorTest, ReportText) {
  EXPECT_EQ(RuntimeErrorText({100, "LoadBoardConfig"}), "Runtime error 100 at LoadBoardConfig");
  EXPECT_EQ(RuntimeErrorText({203, "NewLineReader"}), "Runtime error 203 at NewLineReader");
}

// A directory holding one entry of every kind the attribute mask tells apart.
class DosFindTest : public ::testing::Test {
 protected:
  DosFindTest() {
    // Five bytes, so that the size check has a value other than zero to find.
    dir.Write("plain.ans", "12345");
    dir.Write(".hidden", "");
    dir.Write("ReadOnly.TXT", "");
    chmod(dir.Path("ReadOnly.TXT").c_str(), 0444);
    dir.MakeDir("Sub");
    dir.Write("Sub/Inner.txt", "");
    // Hidden and a directory at once, to show that a search must ask for both before the entry is
    // listed.
    dir.MakeDir(".hdir");
    dir.MakeFifo("pipe");
  }
  // Runs one search and returns the names in the order Find gave them, so comparing the result
  // checks the sorting as well. The result code is checked with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  std::vector<std::string> Names(const std::string& mask, std::uint8_t attrMask, int expectedResult = 0) {
    std::vector<FindEntry> found;
    EXPECT_EQ(dos.Find(mask, attrMask, found), expectedResult) << mask;
    std::vector<std::string> names;
    for (const FindEntry& e : found) names.push_back(e.name);
    return names;
  }
  // Returns a reference into the given vector, which must outlive it and must not be empty: a
  // missing name records a failure and falls back to the first entry.
  const FindEntry& Entry(const std::vector<FindEntry>& entries, const std::string& name) {
    for (const FindEntry& e : entries) {
      if (e.name == name) return e;
    }
    ADD_FAILURE() << "no entry " << name;
    return entries.front();
  }
  TempDir dir;
  Dos dos;
};

TEST_F(DosFindTest, AttributeMaskSelectsEntries) {
  using V = std::vector<std::string>;
  struct Case {
    const char* mask;
    std::uint8_t attrMask;
    V names;
  };
  // The attribute mask adds kinds of entries to the ordinary files and does not filter those out:
  // 0x02 adds hidden ones, 0x04 the FIFO and 0x10 directories. Read-only files are listed even
  // with 0x00, so 0x21 finds the same as 0x00. The order is by byte value, with ReadOnly.TXT
  // before plain.ans, and ".." counts as a directory but not as hidden.
  const Case cases[] = {
      {"*", 0x00, V{"ReadOnly.TXT", "plain.ans"}},
      {"*", 0x21, V{"ReadOnly.TXT", "plain.ans"}},
      {"*", 0x23, V{".hidden", "ReadOnly.TXT", "plain.ans"}},
      {"*", 0x10, V{"..", "ReadOnly.TXT", "Sub", "plain.ans"}},
      {"*", 0x12, V{"..", ".hdir", ".hidden", "ReadOnly.TXT", "Sub", "plain.ans"}},
      {"*", 0x04, V{"ReadOnly.TXT", "pipe", "plain.ans"}},
      {"*.*", 0x3F, V{"..", ".hdir", ".hidden", "ReadOnly.TXT", "Sub", "pipe", "plain.ans"}},
      {"*.ANS", 0x3F, V{"plain.ans"}},
      {"PLAIN.ANS", 0x00, V{"plain.ans"}},
      {"readonly.txt", 0x23, V{"ReadOnly.TXT"}},
      {"sub", 0x10, V{"Sub"}},
      {"sub/*.TXT", 0x00, V{"Inner.txt"}},
      {"SUB/*", 0x10, V{"..", "Inner.txt"}},
      {"..", 0x10, V{".."}},
  };
  for (const Case& c : cases) {
    // The cast is needed because a uint8_t would be printed as a character.
    EXPECT_EQ(Names(dir.Path(c.mask), c.attrMask), c.names) << c.mask << " attr " << int(c.attrMask);
  }
}

TEST_F(DosFindTest, NothingMatches) {
  // The first three entries exist but their kind is not asked for: 0x23 lacks both 0x04 for the
  // FIFO and 0x10 for the directory. "." is not reported even when 0x3F asks for everything.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"pipe", 0x23}, {"sub", 0x23}, {".hidden", 0x00}, {"*.zzz", 0x3F}, {"missing", 0x3F}, {".", 0x3F}, {"", 0x3F},
  };
  for (auto [mask, attrMask] : cases) {
    EXPECT_TRUE(Names(dir.Path(mask), attrMask, dos_error::kNoMoreFiles).empty()) << mask;
  }
}

TEST_F(DosFindTest, MissingDirectoryIsPathNotFound) {
  for (const char* mask : {"nodir/*.*", "plain.ans/*", "nodir/x/y"}) {
    EXPECT_TRUE(Names(dir.Path(mask), 0x3F, dos_error::kPathNotFound).empty()) << mask;
  }
}

TEST_F(DosFindTest, EntriesCarryAttributesAndSizes) {
  std::vector<FindEntry> found;
  ASSERT_EQ(dos.Find(dir.Path("*.*"), 0x3F, found), 0);
  EXPECT_EQ(Entry(found, "plain.ans").attr, attr::kArchive);
  EXPECT_EQ(Entry(found, "plain.ans").size, 5u);
  EXPECT_EQ(Entry(found, "ReadOnly.TXT").attr, attr::kArchive | attr::kReadOnly);
  EXPECT_EQ(Entry(found, ".hidden").attr, attr::kArchive | attr::kHidden);
  EXPECT_EQ(Entry(found, ".hdir").attr, attr::kDirectory | attr::kHidden);
  EXPECT_EQ(Entry(found, "Sub").attr, attr::kDirectory);
  EXPECT_EQ(Entry(found, "..").attr, attr::kDirectory);
  // Only these three bits are compared, so a read-only or hidden bit on the FIFO would not fail
  // the test.
  EXPECT_EQ(Entry(found, "pipe").attr & (attr::kSystem | attr::kDirectory | attr::kArchive), attr::kSystem);
}

TEST_F(DosFindTest, RootHasNoParentEntry) {
  std::vector<FindEntry> found;
  // The root is its own parent on POSIX, so a plain directory listing would contain ".." here as
  // well.
  dos.Find("/*", 0x3F, found);
  for (const FindEntry& e : found) EXPECT_NE(e.name, "..");
}

TEST_F(DosFindTest, RelativeMaskSearchesTheCurrentDirectory) {
  CurrentDirectoryGuard cwd(dir.path());
  EXPECT_EQ(Names("*.ans", 0x00), std::vector<std::string>{"plain.ans"});
}

TEST(DosNameTest, ResolveNameIgnoresCaseWhenUnique) {
  TempDir dir;
  dir.Write("plain.ans", "");
  // Two names that differ only in case need a case-sensitive file system under the temporary
  // directory.
  dir.Write("Dup", "");
  dir.Write("dUP", "");
  dir.MakeDir("Sub/Deep");
  dir.Write("Sub/Deep/Inner.TXT", "");
  Dos dos;
  struct Case {
    const char* name;
    const char* resolved;
  };
  // An exact name wins, so Dup is found despite dUP, while DUP fits both and comes back unchanged.
  // Only the last part may be missing: "SUB/DEEP/NEW.TXT" gets its directories corrected, but
  // "sub/missing/x" is returned as given, even though Sub exists. Dots and a trailing slash are
  // kept.
  const Case cases[] = {
      {"plain.ans", "plain.ans"},
      {"PLAIN.ANS", "plain.ans"},
      {"Dup", "Dup"},
      {"DUP", "DUP"},
      {"missing.ans", "missing.ans"},
      {"sub/deep/inner.txt", "Sub/Deep/Inner.TXT"},
      {"SUB/Deep/", "Sub/Deep/"},
      {"sub/./DEEP/../deep", "Sub/./Deep/../Deep"},
      {"sub/missing/x", "sub/missing/x"},
      {"SUB/DEEP/NEW.TXT", "Sub/Deep/NEW.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos.ResolveName(dir.Path(c.name)), dir.Path(c.resolved)) << c.name;
  }
  CurrentDirectoryGuard cwd(dir.path());
  EXPECT_EQ(dos.ResolveName("SUB/DEEP/INNER.TXT"), "Sub/Deep/Inner.TXT");
  EXPECT_TRUE(dos.Exists("Plain.Ans"));
  EXPECT_TRUE(dos.IsRegularFile("Plain.Ans"));
  EXPECT_FALSE(dos.IsRegularFile("sub"));
  // Neither Dup nor dUP is an exact match and both fit, so the name stays "dup", which is not on
  // the disk.
  EXPECT_FALSE(dos.Exists("dup"));
}

TEST(DosNameTest, FullPathIsLexicallyNormalised) {
  TempDir dir;
  // Declared after dir and therefore destroyed first, while the directory still exists.
  CurrentDirectoryGuard cwd(dir.path());
  symlink("/usr/share", dir.Path("link").c_str());
  Dos dos;
  const std::string here = dir.path();
  const std::string parent = std::filesystem::path(here).parent_path().string();
  struct Case {
    std::string name;
    std::string full;
  };
  // The work is done on the text alone: "link/.." gives the current directory, although following
  // the link to /usr/share would lead to /usr. Going above the root stays at the root, a trailing
  // slash survives but a trailing "/." does not, and wildcards pass through untouched.
  const Case cases[] = {
      {"/a/b/../c", "/a/c"},
      {"//a///b", "/a/b"},
      {"/..", "/"},
      {"/../../x", "/x"},
      {"/", "/"},
      {"/a/./b/", "/a/b/"},
      {"/a/b/.", "/a/b"},
      {"", here},
      {".", here},
      {"pic.ans", here + "/pic.ans"},
      {"./x//y/", here + "/x/y/"},
      {"../x", parent + "/x"},
      {"link/..", here},
      {"*.A*", here + "/*.A*"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos.FullPath(c.name), c.full) << "\"" << c.name << "\"";
  EXPECT_EQ(dos.CurrentDirectory(), here);
}

class DosFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  Dos dos;
};

TEST_F(DosFileTest, OpenResults) {
  dir.Write("Pic.ans", "x");
  dir.MakeDir("sub");
  struct Case {
    const char* name;
    std::uint8_t mode;
    int result;
  };
  // A missing last part and a missing directory give different errors, and "pic.ans/x" counts as
  // the latter because a file stands where a directory is needed. Opening a directory is refused
  // as access denied, and mode 0x03 is rejected as an invalid access.
  const Case cases[] = {
      {"Pic.ans", open_mode::kReadDenyNone, 0},
      {"PIC.ANS", open_mode::kRead, 0},
      {"pic.ans", open_mode::kWrite, 0},
      {"pic.ans", open_mode::kReadWrite, 0},
      {"pic.ans", open_mode::kReadWriteDenyAllNoInherit, 0},
      {"pic.ans", 0x03, dos_error::kInvalidAccess},
      {"missing", open_mode::kReadDenyNone, dos_error::kFileNotFound},
      {"nodir/missing", open_mode::kReadDenyNone, dos_error::kPathNotFound},
      {"pic.ans/x", open_mode::kReadDenyNone, dos_error::kPathNotFound},
      {"sub", open_mode::kReadDenyNone, dos_error::kAccessDenied},
  };
  for (const Case& c : cases) {
    Handle h = kNoHandle;
    EXPECT_EQ(dos.Open(dir.Path(c.name), c.mode, h), c.result) << c.name << " mode " << int(c.mode);
    // A failed Open must leave the handle at kNoHandle; callers can then tell from the handle
    // alone whether there is something to close.
    EXPECT_EQ(h != kNoHandle, c.result == 0) << c.name;
    if (h != kNoHandle) dos.Close(h);
  }
}

TEST_F(DosFileTest, WriteSeekReadDuplicate) {
  Handle h = kNoHandle;
  ASSERT_EQ(dos.Create(dir.Path("new.bin"), h), 0);
  std::size_t put = 0;
  ASSERT_EQ(dos.Write(h, "hello world", 11, put), 0);
  EXPECT_EQ(put, 11u);
  ASSERT_EQ(dos.Close(h), 0);

  ASSERT_EQ(dos.Open(dir.Path("NEW.BIN"), open_mode::kReadDenyNone, h), 0);
  std::int64_t pos = -1;
  // Origin 2 counts from the end of the file: 11 bytes minus 5 gives position 6, where "world"
  // starts.
  ASSERT_EQ(dos.Seek(h, -5, 2, pos), 0);
  EXPECT_EQ(pos, 6);
  char buf[16] = {};
  std::size_t got = 0;
  ASSERT_EQ(dos.Read(h, buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "world");
  // Reading at the end of the file is a success with zero bytes, not an error.
  ASSERT_EQ(dos.Read(h, buf, sizeof buf, got), 0);
  EXPECT_EQ(got, 0u);

  Handle copy = kNoHandle;
  ASSERT_EQ(dos.Duplicate(h, copy), 0);
  ASSERT_EQ(dos.Seek(copy, 0, 0, pos), 0);
  // Closing the original must leave the duplicate usable; the read below goes through the copy.
  ASSERT_EQ(dos.Close(h), 0);
  ASSERT_EQ(dos.Read(copy, buf, 5, got), 0);
  EXPECT_EQ(std::string(buf, got), "hello");
  EXPECT_EQ(dos.Close(copy), 0);
  EXPECT_EQ(dos.Close(copy), dos_error::kInvalidHandle);
  EXPECT_EQ(dos.Read(copy, buf, 1, got), dos_error::kInvalidHandle);
}

TEST_F(DosFileTest, CreateTruncatesTheCaseResolvedFile) {
  dir.Write("Old.TXT", "long old contents");
  Handle h = kNoHandle;
  ASSERT_EQ(dos.Create(dir.Path("old.txt"), h), 0);
  std::size_t put = 0;
  dos.Write(h, "new", 3, put);
  dos.Close(h);
  // The old text was 17 bytes long, so anything after "new" would mean the file was overwritten
  // without being truncated.
  EXPECT_EQ(test::ReadWholeFile(dir.Path("Old.TXT")), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("old.txt")));
  EXPECT_EQ(dos.Create(dir.Path("nodir/x"), h), dos_error::kPathNotFound);
}

TEST_F(DosFileTest, CreateExclusiveNeverReplacesNorFollowsLinks) {
  Handle h = kNoHandle;
  ASSERT_EQ(dos.CreateExclusive(dir.Path("swap.$$$"), h), 0);
  dos.Close(h);
  EXPECT_EQ(test::ModeOf(dir.Path("swap.$$$")), 0600u);
  EXPECT_EQ(dos.CreateExclusive(dir.Path("swap.$$$"), h), dos_error::kFileExists);
  // The link points to a file that does not exist. An ordinary creating open would follow it and
  // make "elsewhere", so the exclusive one has to fail on the link itself.
  symlink(dir.Path("elsewhere").c_str(), dir.Path("planted").c_str());
  EXPECT_EQ(dos.CreateExclusive(dir.Path("planted"), h), dos_error::kFileExists);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("elsewhere")));
}

TEST_F(DosFileTest, FifoOpensWithoutWaitingAndIsADevice) {
  dir.MakeFifo("pipe");
  Handle h = kNoHandle;
  // A blocking open for reading would wait here for ever, since nothing has the FIFO open for
  // writing.
  ASSERT_EQ(dos.Open(dir.Path("pipe"), open_mode::kReadDenyNone, h), 0);
  std::uint16_t info = 0;
  ASSERT_EQ(dos.DeviceInfo(h, info), 0);
  EXPECT_EQ(info & 0x80, 0x80);
  dos.Close(h);
  // A FIFO nobody reads cannot take bytes: the open fails instead of waiting.
  EXPECT_NE(dos.Open(dir.Path("pipe"), open_mode::kWrite, h), 0);
}

TEST_F(DosFileTest, DeviceInfoTellsDevicesFromFiles) {
  const std::pair<std::string, bool> cases[] = {
      {"/dev/null", true}, {"/dev/zero", true}, {dir.Write("file", "x"), false}};
  for (const auto& [name, device] : cases) {
    Handle h = kNoHandle;
    ASSERT_EQ(dos.Open(name, open_mode::kReadDenyNone, h), 0) << name;
    // Starts with all bits set, so the regular file passes only if DeviceInfo really clears 0x80.
    std::uint16_t info = 0xFFFF;
    EXPECT_EQ(dos.DeviceInfo(h, info), 0);
    EXPECT_EQ((info & 0x80) != 0, device) << name;
    dos.Close(h);
  }
}

TEST_F(DosFileTest, AttributesFollowNameTypeAndWritePermission) {
  dir.Write("Pic.ans", "");
  dir.Write(".profile", "");
  dir.MakeFifo("pipe");
  dir.MakeDir("sub");
  std::uint8_t a = 0;
  ASSERT_EQ(dos.GetAttributes(dir.Path("pic.ans"), a), 0);
  EXPECT_EQ(a, attr::kArchive);
  ASSERT_EQ(dos.SetAttributes(dir.Path("pic.ans"), attr::kReadOnly | attr::kHidden), 0);
  ASSERT_EQ(dos.GetAttributes(dir.Path("Pic.ans"), a), 0);
  // The hidden bit asked for above is not stored, because it follows from a leading dot in the
  // name; only the read-only bit changes the file, through its write permission. The archive bit
  // is reported for regular files even though it was not passed in.
  EXPECT_EQ(a, attr::kArchive | attr::kReadOnly);
  ASSERT_EQ(dos.SetAttributes(dir.Path("pic.ans"), 0), 0);
  ASSERT_EQ(dos.GetAttributes(dir.Path("Pic.ans"), a), 0);
  EXPECT_EQ(a, attr::kArchive);
  ASSERT_EQ(dos.GetAttributes(dir.Path(".profile"), a), 0);
  EXPECT_EQ(a, attr::kArchive | attr::kHidden);
  ASSERT_EQ(dos.GetAttributes(dir.Path("pipe"), a), 0);
  // Read-only is masked out, so the check does not depend on the FIFO's write permission.
  EXPECT_EQ(a & ~attr::kReadOnly, attr::kSystem);
  ASSERT_EQ(dos.GetAttributes(dir.Path("sub/"), a), 0);
  EXPECT_EQ(a, attr::kDirectory);
  EXPECT_EQ(dos.GetAttributes(dir.Path("missing"), a), dos_error::kFileNotFound);
  EXPECT_EQ(dos.GetAttributes(dir.Path("nodir/missing"), a), dos_error::kPathNotFound);
}

TEST_F(DosFileTest, DeleteAndRenameResolveCase) {
  dir.Write("One.TXT", "1");
  dir.Write("Two.TXT", "2");
  dir.MakeDir("sub");
  // Both names are resolved, so the existing Two.TXT is replaced under its own spelling and no
  // separate two.txt appears.
  EXPECT_EQ(dos.Rename(dir.Path("one.txt"), dir.Path("two.txt")), 0);
  EXPECT_EQ(test::ReadWholeFile(dir.Path("Two.TXT")), "1");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("One.TXT")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("two.txt")));
  EXPECT_EQ(dos.Rename(dir.Path("missing"), dir.Path("x")), dos_error::kFileNotFound);
  EXPECT_EQ(dos.Rename(dir.Path("Two.TXT"), dir.Path("nodir/x")), dos_error::kPathNotFound);
  EXPECT_EQ(dos.Delete(dir.Path("TWO.txt")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Two.TXT")));
  EXPECT_EQ(dos.Delete(dir.Path("two.txt")), dos_error::kFileNotFound);
  EXPECT_EQ(dos.Delete(dir.Path("sub")), dos_error::kAccessDenied);
}

TEST_F(DosFileTest, PermissionsAndLinks) {
  const std::string file = dir.Write("pic.ans", "");
  ASSERT_EQ(dos.SetPermissions(dir.Path("PIC.ANS"), 0640), 0);
  EXPECT_EQ(dos.Permissions(dir.Path("Pic.Ans")), 0640u);
  EXPECT_EQ(dos.Permissions(dir.Path("missing")), std::nullopt);
  // The exact value depends on the umask, so the test only demands that no execute or special bits
  // are set.
  EXPECT_EQ(dos.CreatePermissions() & ~0666u, 0u);
  symlink(file.c_str(), dir.Path("link").c_str());
  // The link is found despite the different case and then followed to its target; a name that does
  // not exist yet comes back unchanged, as the next check shows.
  EXPECT_EQ(dos.FinalPath(dir.Path("LINK")), file);
  EXPECT_EQ(dos.FinalPath(dir.Path("new")), dir.Path("new"));
}

TEST(DosProcessTest, DriveDirectoryAndProgram) {
  Dos dos;
  EXPECT_GT(dos.FreeSpace(), 0);
  const std::string program = dos.ProgramPath();
  // Stops the test here on an empty path, because the next line looks at its first character.
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program[0], '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(program));
  // The backslash and the trailing space must come back exactly, without trimming or path
  // conversion. Once the variable is removed, the answer is nullopt and not an empty string.
  setenv("CANVARO_TEST_VARIABLE", "d:\\bbs ", 1);
  EXPECT_EQ(dos.Env("CANVARO_TEST_VARIABLE"), "d:\\bbs ");
  unsetenv("CANVARO_TEST_VARIABLE");
  EXPECT_EQ(dos.Env("CANVARO_TEST_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace canvaro::platform
