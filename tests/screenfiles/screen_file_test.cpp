// Writing screen files when something fails: the old file stays as it was,
// no new file is left behind, and the beeps tell the user. Real read-only
// and full disks are used where the test may mount them; a DOS whose calls
// fail stands in for the rest.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/area_file.h"
#include "core/editor.h"
#include "platform/dos.h"
#include "scratch_mount.h"
#include "screenfiles/screen_file.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::screenfiles {
namespace {

using test::EditorHarness;
using test::ModeOf;
using test::ReadWholeFile;
namespace key = kit::key;

// Columns 1 to 2 of row 1: the two cells that SetUp fills with H and i.
const core::Area kHi{1, 1, 2, 1};

// An area of the edit window written as the save command writes it.
void WriteArea(EditorHarness& h, const std::string& name, const core::Area& area,
               ScreenFormat format = ScreenFormat::Ansi) {
  // The write goes through the harness's own DOS, so a FailingDos handed to the harness decides
  // which calls fail.
  commands::WriteWindowArea(h.editor.kit, h.editor.dos, h.editor.EditWindow(), name, format, area,
                            StartAction::None, commands::EditorScreenExtras(h.editor));
}
// Attribute 0x0F is bright white on black: 1 gives the bright bit, 37 the white, and the black
// background needs no code.
const std::string kAns = "\x1b[1;37mHi\r\n";

// A directory is listed in no fixed order; the set sorts the names, so a comparison with a literal
// set is exact and catches any stray file.
std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The stream is a temporary that dies at the end of the statement, so the bytes are flushed and
// the file closed before the next step looks at it.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A DOS whose calls on new files fail: the file system refuses the new file
// beside the target, or its writes, close or rename fail. Only new files
// whose name holds `only` are touched.
class FailingDos : public platform::Dos {
 public:
  enum class Fail { None, Create, Write, Close, Rename };
  Fail fail = Fail::None;
  std::string only;

  int CreateExclusive(const std::string& name, platform::Handle& out) override {
    // Refused before the real call, so nothing appears on the disk.
    if (fail == Fail::Create && Hit(name)) return platform::dos_error::kAccessDenied;
    const int result = Dos::CreateExclusive(name, out);
    // Write and Close get a handle but no name, so the handle of a matching new file is remembered
    // here for them to recognise.
    if (result == 0 && Hit(name)) failing_ = out;
    return result;
  }
  int Write(platform::Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (fail == Fail::Write && h == failing_) {
      // No byte reaches the file, and the count put agrees with the error.
      put = 0;
      return platform::dos_error::kWriteFault;
    }
    return Dos::Write(h, buffer, count, put);
  }
  int Close(platform::Handle h) override {
    // The real close runs first, so the handle is released even when a failure is reported;
    // otherwise the file would stay open.
    const int result = Dos::Close(h);
    return fail == Fail::Close && h == failing_ ? platform::dos_error::kWriteFault : result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    // The name tested is the one being moved, so `only` has to match the new file and not just the
    // target.
    if (fail == Fail::Rename && Hit(from)) return platform::dos_error::kAccessDenied;
    return Dos::Rename(from, to);
  }

 private:
  // An empty `only` matches every name; otherwise it may stand anywhere in the name, directory
  // part included.
  bool Hit(const std::string& name) const { return only.empty() || name.find(only) != std::string::npos; }
  platform::Handle failing_ = platform::kNoHandle;
};

struct Failures : ::testing::Test {
  // Not owned: the harness takes the FailingDos over. This member must stay declared before `h`,
  // because the initialiser of `h` sets it; declared after, its own nullptr would overwrite the
  // pointer.
  FailingDos* dos = nullptr;
  EditorHarness h{[this] {
    test::EditorHarnessOptions options;
    auto failing = std::make_unique<FailingDos>();
    dos = failing.get();
    options.dos = std::move(failing);
    return options;
  }()};
  void SetUp() override {
    // Start gives a value only when the program ended during startup, so an empty result means the
    // editor is up.
    ASSERT_FALSE(h.Start());
    h.SetEditCell(1, 1, {'H', 0x0F});
    h.SetEditCell(2, 1, {'i', 0x0F});
    // Only the beeps of the save under test are to count.
    h.backend.ResetBeeps();
  }
};

// A refused creation gives 3 beeps; a failure once the new file exists gives 1. In each case the
// target keeps its bytes and the new file is gone.
TEST_F(Failures, TheOldFileStaysAndTheBeepsTell) {
  struct Case {
    const char* name;
    FailingDos::Fail fail;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"the directory takes no new file", FailingDos::Fail::Create, 3},
      {"writing fails", FailingDos::Fail::Write, 1},
      {"closing fails", FailingDos::Fail::Close, 1},
      {"putting the new file in place fails", FailingDos::Fail::Rename, 1},
  };
  for (const Case& c : cases) {
    const std::string target = h.PathOf("OLD.ANS");
    WriteFile(target, "old picture");
    dos->fail = c.fail;
    h.backend.ResetBeeps();
    WriteArea(h, target, kHi);
    EXPECT_EQ(h.Beeps(), c.beeps) << c.name;
    EXPECT_EQ(ReadWholeFile(target), "old picture") << c.name;
    EXPECT_EQ(EntriesOf(h.dir), std::set<std::string>{"OLD.ANS"}) << c.name << ": nothing left beside it";
  }
}

// The directory still allows new files and renames, so the refusal has to come from the target's
// own mode. It beeps 3 times, like a refused creation.
TEST_F(Failures, ReadOnlyTargetIsNotReplaced) {
  const std::string target = h.PathOf("LOCKED.ANS");
  WriteFile(target, "old picture");
  chmod(target.c_str(), 0444);
  WriteArea(h, target, kHi);
  EXPECT_EQ(h.Beeps(), 3);
  EXPECT_EQ(ReadWholeFile(target), "old picture");
}

// No call fails here. A file made with mode 0666 under the usual umask 022 would end as 0644, so
// 0640 shows that the old mode was carried over.
TEST_F(Failures, ReplacedFileKeepsItsPermissions) {
  const std::string target = h.PathOf("KEEP.ANS");
  WriteFile(target, "old picture");
  chmod(target.c_str(), 0640);
  WriteArea(h, target, kHi);
  EXPECT_EQ(h.Beeps(), 0);
  EXPECT_EQ(ReadWholeFile(target), kAns);
  EXPECT_EQ(ModeOf(target), 0640u);
}

// POSIX file systems accept an asterisk in a name, so the refusal comes from the program and not
// from the disk.
TEST_F(Failures, MaskCannotBeCreated) {
  WriteArea(h, h.PathOf("*.ANS"), kHi);
  EXPECT_EQ(h.Beeps(), 3);
  EXPECT_TRUE(EntriesOf(h.dir).empty());
}

// A device is written in place: /dev/full takes no byte.
TEST_F(Failures, FullDeviceWrittenInPlace) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string link = h.PathOf("FULL.ANS");
  // The link gives the device a name inside the test directory, where a new file left beside it
  // would show up.
  std::filesystem::create_symlink("/dev/full", link);
  WriteArea(h, link, kHi);
  EXPECT_EQ(h.Beeps(), 1);
  EXPECT_EQ(EntriesOf(h.dir), std::set<std::string>{"FULL.ANS"});
}

TEST_F(Failures, FullDiskKeepsTheOldFile) {
  test::ScratchMount disk("16k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string target = disk.Path("OLD.ANS");
  WriteFile(target, "old picture");
  // The old file has to be written first: after Fill there is no room for it.
  disk.Fill();
  // A whole screen's worth of bytes, more than the last free bytes.
  for (int row = 1; row <= core::kEditRows; ++row)
    for (int col = 1; col <= core::kEditCols; ++col)
      h.SetEditCell(col, row, {static_cast<std::uint8_t>('A' + col % 26), static_cast<std::uint8_t>(col + row)});
  // 80 x 23 is 1840 cells, and the attribute changes from column to column, which adds colour
  // sequences to the characters.
  WriteArea(h, target, core::Area{1, 1, 80, 23});
  // One beep, as for a failed write: creating the new file still works and its data finds no room.
  EXPECT_EQ(h.Beeps(), 1);
  EXPECT_EQ(ReadWholeFile(target), "old picture");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(EntriesOf(disk.path()), (std::set<std::string>{"OLD.ANS", "filler"}));
}

TEST_F(Failures, ReadOnlyDiskKeepsTheOldFile) {
  test::ScratchMount disk("64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string target = disk.Path("OLD.ANS");
  WriteFile(target, "old picture");
  // Only after the old file is written, since nothing can be created from here on.
  ASSERT_TRUE(disk.MakeReadOnly());
  WriteArea(h, target, kHi);
  WriteArea(h, disk.Path("NEW.AVT"), kHi, ScreenFormat::Avatar);
  // Two refused creations at 3 beeps each: one for an existing target, one for a new name.
  EXPECT_EQ(h.Beeps(), 6);
  EXPECT_EQ(ReadWholeFile(target), "old picture");
  EXPECT_EQ(EntriesOf(disk.path()), std::set<std::string>{"OLD.ANS"});
}

// In the three-file save a failing file does not stop the other two.
TEST_F(Failures, ThreeFileSaveGoesOnPastAFailure) {
  // PIC is typed without a directory, so the files land in the current one, which has to be the
  // test's own.
  test::CurrentDirectoryGuard cwd(h.dir);
  dos->fail = FailingDos::Fail::Create;
  // Limits the refusal to the ANSI file; with `only` empty all three would fail.
  dos->only = ".ANS";
  h.SetCursor(1, 1);
  h.Keys({0x1F00, key::Ctrl('Y'), 'P', 'I', 'C', key::kEnter, key::kEnter, key::kRight, key::kEnter, key::kEnter});
  h.Run();
  EXPECT_EQ(h.Beeps(), 3);
  EXPECT_EQ(EntriesOf(h.dir), (std::set<std::string>{"PIC.ASC", "PIC.AVT"}));
  EXPECT_EQ(ReadWholeFile(h.PathOf("PIC.ASC")), "Hi\r\n");
  // 0x16 0x01 is AVATAR's set-attribute command and 0x0F its argument. H is no hex digit, so the
  // escape ends before it.
  EXPECT_EQ(ReadWholeFile(h.PathOf("PIC.AVT")), "\x16\x01\x0FHi\r\n");
}

TEST(WriteScreenFile, ReportsWhatFailed) {
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit(backend, clock);
  platform::Dos dos;
  test::TempDir dir;
  const CellRows rows = {{{'A', 0x07}}};
  EXPECT_TRUE(WriteScreenFile(kit, dos, dir.Path("OK.BIN"), ScreenFormat::Binary, rows, StartAction::None).ok());
  EXPECT_EQ(ReadWholeFile(dir.Path("OK.BIN")), std::string("A\x07"));
  const ScreenFileResult missing =
      WriteScreenFile(kit, dos, dir.Path("no/such/dir/X.ANS"), ScreenFormat::Ansi, rows, StartAction::None);
  EXPECT_EQ(missing.stage, ScreenFileResult::Stage::NotCreated);
  EXPECT_EQ(missing.dosError, platform::dos_error::kPathNotFound);
  // The count is not reset between the two writes, so 3 also shows that the successful one was
  // silent.
  EXPECT_EQ(backend.Beeps(), 3);
}

}  // namespace
}  // namespace canvaro::screenfiles
